// Built-in self-tests of shot categories, shot description labels, colour
// expansion and shot parts, on the shipped vocabulary.
#include <string>
#include <vector>

#include "u/base/u_unit_test.h"
#include "u/value/u_symbols.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_self_test_support.h"

using U_selfTest::expect;
using Vdl_selfTest::ListCase;
using Vdl_selfTest::valueOf;
using Vdl_selfTest::withShippedParser;

namespace {

struct CategoryCase {
  // Null marks the one entry that is not a category case but the place where the w-slash rewrite
  // is tested.
  const char16_t* tokens;
  // This changes the category when the tokens leave it open: [red ] is rising in a cake or candle
  // and a shell elsewhere. Words such as aerial, ring, salute or mine decide it by themselves.
  bool cakeOrCandle;
  const char16_t* expected;
};

// clang-format off
const CategoryCase kCategoryCases[] = {
    {u"[red peony]", false, u"shell"},                   {u"[red comet]", false, u"rising"},
    {u"[red ]", true, u"rising"},                        {u"[aerial red ]", true, u"shell"},
    {u"[crossette ]", true, u"rising"},                  {u"[aerial crossette ]", true, u"shell"},
    {u"[crossette ring]", true, u"shell"},               {u"[]", true, u"rising"},
    {u"[salute ]", true, u"shell"},                      {u"[brocade ]", true, u"shell"},
    {u"[comet w/ brocade tail ]", true, u"rising"},      {u"[brocade mine ]", true, u"mine"},
    {u"[red ]", false, u"shell"},                        {u"[aerial red ]", true, u"shell"},
    {u"[crossette ]", false, u"shell"},                  {u"[aerial crossette ]", true, u"shell"},
    {u"[crossette ring]", true, u"shell"},               {u"[]", false, u"shell"},
    {u"[salute ]", false, u"shell"},                     {u"[brocade ]", false, u"shell"},
    {u"[comet w/ brocade tail ]", false, u"rising"},     {u"[brocade mine ]", true, u"mine"},
    {u"[red aerial comet crossette]", false, u"shell"},  {u"[red mine]", false, u"mine"},
    {u"[red chrysanthemum mine]", false, u"mine"},
    // The w-slash rewrite is checked here, between rows 25 and 26.
    {nullptr, false, nullptr},
    {u"[red peony wi comet pistil]", false, u"shell"},   {u"[red mine to aerial blue peony]", false, u"mine"},
    {u"[blue peony wi red mine]", false, u"shell"},      {u"[]", false, u"shell"},
    {u"[rising willow]", false, u"rising"},              {u"[willow rising]", false, u"rising"},
    {u"[willow rising to report]", false, u"rising"},    {u"[willow tail to report]", false, u"rising"},
    {u"[rising to report]", false, u"rising"},           {u"[rising willow to aerial red]", false, u"shell"},
    {u"[mine to aerial red]", false, u"mine"},           {u"[comet to peony]", false, u"shell"},
    {u"[rising red to blue crossette]", false, u"rising"}, {u"[red to blue crossette]", false, u"shell"},
    {u"[rising red to chrysanthemum]", false, u"shell"}, {u"[rising red to blue]", false, u"rising"},
    {u"[ring tail to chrysanthemum]", false, u"shell"},  {u"[red to chrysanthemum rising]", false, u"rising"},
    {u"[red mine to brocade]", false, u"mine"},          {u"[red mine w/ aerial brocade]", false, u"mine"},
    {u"[red mine to aerial brocade]", false, u"mine"},   {u"[red to brocade mine]", false, u"mine"},
};
// clang-format on

// The shot description {tokens ...} of a token list's text.
U_val shotDescOf(const char16_t* tokens) {
  // The category is shell whatever the tokens say, even for a comet, so these tests must not be
  // read as showing how a category is chosen. Each call makes a description of its own, which
  // matters because several operations below edit it.
  return U_val::newMap({S::tokens.get(), valueOf(tokens), S::shot_category.get(), U_val(S::shell.get())});
}

// The token lists of an array of shot descriptions, as one text.
U_val tokensOfShotDescs(const U_val& shotDescs) {
  // Gathering the lists into one value lets a single comparison check the number of shots, their
  // order and their words.
  U_val lists = U_val::newArray();
  for (uint32_t i = 0; i < shotDescs.length(); ++i) lists.push(shotDescs[int(i)][U_val(S::tokens.get())]);
  return lists;
}

}  // namespace

int Vdl_parser::testNominalShotCategoryFromShotTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    // Counts the category cases alone; the null entry is skipped before the increment, so the
    // number in a failure message matches the row numbering of the table.
    int row = 0;
    for (const CategoryCase& c : kCategoryCases) {
      if (!c.tokens) {
        std::u16string text = u"red w/ blue w/ green";
        // The rewrite works inside the string's own buffer. That is possible because "w/" and "wi"
        // have the same length, so nothing has to move or grow.
        Vdl_tokens::convertWSlashToWi(text.data());
        if (testWcscmp(text.c_str(), u"red wi blue wi green")) return 1;
        continue;
      }
      ++row;
      // The rows are written as people type them: "w/" reads as the with-word.
      std::u16string text = c.tokens;
      // The rewrite must come before the text is turned into tokens, and it needs this copy
      // because the table's literals cannot be written to.
      Vdl_tokens::convertWSlashToWi(text.data());
      U_symbol* category =
          Vdl_shots::nominalShotCategoryFromShotTokens(parser.vocabulary(), valueOf(text.c_str()), c.cakeOrCandle);
      // The names are compared as text, since the table holds plain strings and not symbols.
      // Unlike the tests that add up failures, this one stops at the first wrong row and logs its
      // number.
      if (std::u16string(category->name_) != c.expected) {
        U_LOG(u"self-test check failed: category row ~p ~p: expected ~p, was ~p", U_val(row), U_val(c.tokens),
              U_val(c.expected), U_val(category));
        return 1;
      }
    }
    // Guards the table itself: a row added or lost fails here until the number is changed with it.
    return expect(row == 47, u"the 47 rows");
  });
}

int Vdl_parser::testBlessShotDescLabels() {
  return withShippedParser([](Vdl_parser& parser) {
    // clang-format off
    const ListCase cases[] = {
        {u"[undefined a b undefined]", u"[undefined a b undefined]"},
        {u"[undefined undefined]", u"[a b]"},
        {u"[undefined b c]", u"[a b c]"},
        {u"[]", u"[]"},
    };
    // clang-format on
    int failures = 0;
    for (const ListCase& c : cases)
      failures += Vdl_selfTest::checkInPlace(
          c, [&](const U_val& labels) { Vdl_shots::blessShotDescLabels(parser.vocabulary(), labels); });
    return failures;
  });
}

int Vdl_parser::testExtractLabelFromShotDesc() {
  return withShippedParser([](Vdl_parser& parser) {
    // The call both returns the label and removes it from the list, so each step checks the result
    // and then what is left. Only a lone letter counts as a label: cake, 3 and ab stay.
    U_val tokens = valueOf(u"[red x cake peony]");
    int failures = testStringified(Vdl_shots::extractLabelFromShotDesc(parser.vocabulary(), tokens), u"x");
    failures += testStringified(tokens, u"[red cake peony]");
    // With two lone letters the later one, c, is returned, yet b is removed as well: neither is
    // left in the list checked below.
    tokens = valueOf(u"[b red 3 c peony ab]");
    failures += testStringified(Vdl_shots::extractLabelFromShotDesc(parser.vocabulary(), tokens), u"c");
    failures += testStringified(tokens, u"[red 3 peony ab]");
    tokens = valueOf(u"[red peony]");
    // A missing label comes back as undefined, which is the blank that the label lists of the
    // other tests show.
    failures += expect(Vdl_shots::extractLabelFromShotDesc(parser.vocabulary(), tokens).isUndefined(), u"no label");
    return failures;
  });
}

int Vdl_parser::testNewPartsFromShotDesc() {
  return withShippedParser([](Vdl_parser& parser) {
    // clang-format off
    const ListCase cases[] = {
        {u"{[tokens [red peony wi gold tail wi blue mine]]}", u"[[red peony wi gold tail] [blue mine]]"},
        {u"{[tokens [red mine to aerial blue peony wi gold tail]]}", u"[[red mine] [aerial blue peony wi gold tail]]"},
        {u"{[tokens [red mine wi aerial blue peony wi gold tail]]}", u"[[red mine] [aerial blue peony wi gold tail]]"},
        {u"{[tokens [red crossette mine wi green wi aerial blue peony wi gold tail]]}",
         u"[[red crossette mine wi green] [aerial blue peony wi gold tail]]"},
        {u"{[tokens [red crossette mine wi green crossette wi aerial blue peony wi gold tail]]}",
         u"[[red crossette mine wi green crossette] [aerial blue peony wi gold tail]]"},
        {u"{[tokens []]}", u"[[]]"},
        {u"{[tokens [red mine to blue]]}", u"[[red mine to blue]]"},
        {u"{[tokens [red mine to blue peony]]}", u"[[red mine] [blue peony]]"},
        {u"{[tokens [red mine to salute]]}", u"[[red mine] [salute]]"},
        {u"{[tokens [red mine to ring]]}", u"[[red mine] [ring]]"},
        {u"{[tokens [red mine to report]]}", u"[[red mine to report]]"},
    };
    // clang-format on
    int failures = 0;
    for (const ListCase& c : cases)
      failures += testStringified(Vdl_shots::newPartsFromShotDesc(parser.vocabulary(), valueOf(c.list)), c.expected);
    return failures;
  });
}

int Vdl_parser::testNewShotComponents() {
  return withShippedParser([](Vdl_parser& parser) {
    // A run of tip colours joined by ampersands: one shot per colour.
    U_val run = shotDescOf(u"[red & blue & green tip comet]");
    U_val shots = Vdl_shots::newShotDescsFromTipColorRun(parser.vocabulary(), run);
    int failures = testStringified(tokensOfShotDescs(shots), u"[[red tip comet] [blue tip comet] [green tip comet]]");
    // The expansion works on copies: the description passed in still holds its whole run
    // afterwards.
    failures += testStringified(run[U_val(S::tokens.get())], u"[red & blue & green tip comet]");
    U_val single = shotDescOf(u"[red tip comet]");
    shots = Vdl_shots::newShotDescsFromTipColorRun(parser.vocabulary(), single);
    // With nothing to expand, the result holds the very same map and not an equal copy, so a later
    // edit of the result would also show in the description passed in.
    failures += expect(shots.length() == 1 && shots[0].getMapZ() == single.getMapZ(), u"a lone colour stays");
    // Tip colours after the first run are left alone.
    shots = Vdl_shots::newShotDescsFromTipColorRun(parser.vocabulary(),
                                                   shotDescOf(u"[peony red & blue wi green & yellow]"));
    // Only red & blue is expanded. Each of the two shots keeps the words before and after that
    // run, "wi green & yellow" included.
    failures +=
        testStringified(tokensOfShotDescs(shots), u"[[peony red wi green & yellow] [peony blue wi green & yellow]]");
    // A word for several colours: the given description takes the first.
    U_val variegated = shotDescOf(u"[variegated peony]");
    // Here the word variegated is replaced by one colour per shot. Unlike the ampersand run above,
    // the description passed in is edited and becomes the first shot, so it no longer says
    // variegated after the call.
    shots = Vdl_shots::newShotDescsExpandedByProperty(parser.vocabulary(), variegated, S::multipleTipColors.get());
    failures += testStringified(tokensOfShotDescs(shots), u"[[red peony] [green peony] [blue peony]]");
    failures += expect(shots[0].getMapZ() == variegated.getMapZ(), u"the first is the given description");
    // A description without such a word comes back as one unchanged shot.
    shots = Vdl_shots::newShotDescsExpandedByProperty(parser.vocabulary(), shotDescOf(u"[red peony]"),
                                                      S::multipleTipColors.get());
    failures += testStringified(tokensOfShotDescs(shots), u"[[red peony]]");
    return failures;
  });
}

int Vdl_parser::testnewShotDescLabelsFromShotDescs() {
  return withShippedParser([](Vdl_parser& parser) {
    // The labels found in the shots are taken first and blanks are filled afterwards. No labels at
    // all give a, b, c; a blank before c becomes a; but a blank after a or b stays undefined. No
    // shots give an empty list.
    struct Case {
      std::vector<const char16_t*> shots;
      const char16_t* labels;
      const char16_t* left;
    } cases[] = {
        {{u"[red a peony]", u"[blue peony]"}, u"[a undefined]", u"[[red peony] [blue peony]]"},
        {{u"[blue peony]", u"[c red]"}, u"[a c]", u"[[blue peony] [red]]"},
        {{u"[b blue]", u"[red]"}, u"[b undefined]", u"[[blue] [red]]"},
        {{u"[blue]", u"[red]", u"[green]"}, u"[a b c]", u"[[blue] [red] [green]]"},
        {{}, u"[]", u"[]"},
    };
    int failures = 0;
    for (const Case& c : cases) {
      U_val shots = U_val::newArray();
      for (const char16_t* tokens : c.shots) shots.push(shotDescOf(tokens));
      // This call must come before the next check, as it strips each label out of its shot's
      // tokens and the field left describes the lists after that.
      failures += testStringified(Vdl_shots::newShotDescLabels(parser.vocabulary(), shots), c.labels);
      failures += testStringified(tokensOfShotDescs(shots), c.left);
    }
    // Beyond the alphabet every label is z.
    U_val labels = U_val::newArray();
    // 27 is the shortest length that runs past the 26 letters. The last two labels are then both
    // z, so labels are not unique in a list this long.
    labels.setLength(27);
    Vdl_shots::blessShotDescLabels(parser.vocabulary(), labels);
    failures += testStringified(labels, u"[a b c d e f g h i j k l m n o p q r s t u v w x y z z]");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testNominalShotCategoryFromShotTokens);
U_REGISTER_SELF_TEST(Vdl_parser, testBlessShotDescLabels);
U_REGISTER_SELF_TEST(Vdl_parser, testExtractLabelFromShotDesc);
U_REGISTER_SELF_TEST(Vdl_parser, testNewPartsFromShotDesc);
U_REGISTER_SELF_TEST(Vdl_parser, testNewShotComponents);
U_REGISTER_SELF_TEST(Vdl_parser, testnewShotDescLabelsFromShotDescs);
