// The addressing form, its choice lists and sort mappings, the per-show
// addressing defaults its answers write, the clauses made of them, and the
// fill-down's suggested starting address.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/show/vey_blueprint_data.h"
#include "app/show/vey_form_fields.h"
#include "k/table/k_linked_rows.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Strings = std::vector<std::string>;
using Vey_tables::KindBlueprints;
using Vey_tables::KindLayout;
using Vey_tables::KindParts;
using Vey_tables::KindPerShowSettings;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The form row of the key, or null.
U_array* rowOf(const U_val& form, const char16_t* key) {
  // The form must be an array whose elements are arrays; the first element of each is its key.
  U_array* rows = form.getArrayZ();
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (rows->arrayAtIndexZ(i)->symbolAtIndexZ(0) == sym(key)) return rows->arrayAtIndexZ(i);
  return nullptr;
}

// A row's initial value (its third element) as text.
std::string initial(const U_val& form, const char16_t* key) {
  U_array* row = rowOf(form, key);
  // A missing row gives a readable text, so the check that uses it fails with the key's name
  // instead of reading through null.
  if (!row) return "(no row " + u8(key) + ")";
  U_val v = row->valAtIndex(2);
  // Symbols give their name and texts their content without quotes; anything else, such as a
  // boolean, is stringified.
  return v.isSymbol() ? nameOf(v.getSymbolZ()) : v.getWcsPermissive() ? u8(v.getWcsPermissive()) : stringified(v);
}

Strings initials(const U_val& form, std::initializer_list<const char16_t*> keys) {
  Strings out;
  for (const char16_t* key : keys) out.push_back(initial(form, key));
  return out;
}

// Keeps the order of the list, which lets the tests check its first and last entries. Each choice
// must be an array that starts with a symbol.
Strings keysOf(const U_val& choices) {
  Strings out;
  for (uint32_t i = 0; i < choices.getArrayZ()->length(); ++i)
    out.push_back(nameOf(choices.getArrayZ()->arrayAtIndexZ(i)->symbolAtIndexZ(0)));
  return out;
}

// The options of a row after its value, as text.
std::string optionsOf(const U_val& form, const char16_t* key) {
  U_array* row = rowOf(form, key);
  std::string out;
  // A row is key, label and value, so its options begin at the fourth element.
  for (uint32_t i = 3; row && i < row->length(); ++i) {
    U_val v = row->valAtIndex(i);
    // An array whose first element is an array too is taken for a choice list and shortened to
    // "[choices]", so the expected texts do not have to spell out the choices.
    if (v.isArray() && v.getArrayZ()->length() > 0 && v.getArrayZ()->arrayAtIndexZ(0)) {
      out += "[choices] ";
      continue;
    }
    // Each option is followed by a blank, which is why the expected texts end in one.
    out += stringified(v) + " ";
  }
  return out;
}

// A new show with its initial settings and blueprints.
void newShow(ShowFixture& f) {
  // Failing here stops the test case, since all its later checks build on these defaults.
  REQUIRE(f.show->settings().writeInitialPerShowSettings(false, -1) == Ok);
  REQUIRE(f.show->parts().addInitialBlueprints() == Ok);
}

U_val answers(const char16_t* text) {
  U_val v = U::read(text);
  // A literal that does not read as an array ends the test here, before its null array could reach
  // the show.
  REQUIRE(v.isArray());
  return v;
}

std::string setting(ShowFixture& f, const U_symbolConstant& name) {
  U_val v;
  // Tells a setting without a row from one whose row holds a blank value; several tests below
  // depend on that difference.
  if (f.show->settings().perShowSettingValue(name.get(), &v) != Ok) return "(no row)";
  return stringified(v);
}

// The test's firing system: one controller with a module type of up to 99
// modules of 18 pins.
void addModuleTypes(ShowFixture& f) {
  // Two firing systems with one module type each: cobra has m18 and fireone has m32. With one type
  // on each side, a test can see which controller a form has followed.
  RecordingAddresser& a = f.app.addresser_;
  a.controllerOrder = {"cobra", "fireone"};
  a.capitalNames = {{"cobra", u"Cobra"}, {"fireone", u"FireOne"}, {"m18", u"18 Cue"}, {"m32", u"32 Cue"}};
  a.moduleOrder = {"m18", "m32"};
  a.moduleTemplates = {{"m18", u"#99-#18"}, {"m32", u"#99-#32"}};
  a.moduleControllers = {{"m18", sym(u"cobra")}, {"m32", sym(u"fireone")}};
}

}  // namespace

TEST_CASE("Form choice lists by number", "[show][addressing][forms]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  Vey_editSessionApi* script = f.show->tables().session(KindScript);
  Vey_editSessionApi* layout = f.show->tables().session(KindLayout);
  struct Case {
    int number;
    size_t length;
    const char* first;
    const char* last;
  };
  // These lists have fixed contents for the script session. Numbers 7, 8, 9 and 14 are not here
  // because they follow the table's columns and are checked further down.
  const Case cases[] = {{1, 26, "blank", "roll"},
                        {2, 35, "blank", "roll"},
                        {3, 27, "blank", "customPositionField"},
                        {4, 27, "blank", "customPositionField"},
                        {5, 27, "blank", "customPositionField"},
                        {6, 21, "blank", "track"},
                        {10, 2, "rackLayout", "siteLayout"},
                        {11, 2, "letter", "a4"},
                        {12, 4, "letter", "useLabelSizeRotated90DegreesClockwise"},
                        {13, 2, "landscape", "portrait"},
                        {15, 33, "blackTextOnWhite", "blackOutlineOnYellow"}};
  for (const Case& c : cases) {
    INFO("list " << c.number);
    Strings keys = keysOf(Vey_form::formChoiceList(c.number, script));
    // Required, not just checked, because front and back below need a list that is not empty.
    REQUIRE(keys.size() == c.length);
    CHECK(keys.front() == c.first);
    CHECK(keys.back() == c.last);
  }
  // Checks one whole choice, key and title, where the loop above looks at keys alone.
  CHECK(stringified(U_val(Vey_form::formChoiceList(1, script).getArrayZ()->arrayAtIndexZ(14))) ==
        "[pairsFirstComposite \"||Pairs First\"]");
  // The table's own columns, the computed ones left out.
  for (int n : {7, 8, 9, 14}) {
    Strings keys = keysOf(Vey_form::formChoiceList(n, script));
    // The 45 include the blank choice that comes first.
    CHECK(keys.size() == 45);
    CHECK(keys[0] == "blank");
    CHECK(keys[1] == "eventTime");
  }
  // The same list number asked of another session gives that table's sort keys: rackAngle is found
  // in the layout's list.
  Strings layoutSort = keysOf(Vey_form::formChoiceList(2, layout));
  CHECK(layoutSort.front() == "blank");
  CHECK(std::find(layoutSort.begin(), layoutSort.end(), "rackAngle") != layoutSort.end());
  Strings parts = keysOf(Vey_form::formChoiceList(9, f.show->tables().session(KindParts)));
  // quota is a parts column that does not reach the choices, while a plain one such as description
  // does.
  CHECK(std::find(parts.begin(), parts.end(), "quota") == parts.end());
  CHECK(std::find(parts.begin(), parts.end(), "description") != parts.end());
  // The numbers just outside 1 to 15 give undefined, not an empty list.
  CHECK(Vey_form::formChoiceList(0, script).isUndefined());
  CHECK(Vey_form::formChoiceList(16, script).isUndefined());
}

// A composite choice stands for several sort keys or for a direction. Each phrase is read into
// keys, mapped to choices and mapped back, so the last column shows what survives the round trip.
TEST_CASE("Sort keys and sort choices map both ways", "[show][addressing][forms]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  Vey_editSessionApi* script = f.show->tables().session(KindScript);
  struct Case {
    const char16_t* phrase;
    const char* choices;
    const char* phraseBack;
  };
  // An ascending flightCount and the railAddress have no choice in list 1, so they give no choices
  // and come back as the empty phrase. A minus may stand with or without a blank after it, and is
  // written back with one.
  const Case cases[] = {
      {u"sort( pan tilt spin )", "[angleComposite]", "pan tilt spin"},
      {u"sort( - pan - tilt - spin )", "[reverseAngleComposite]", "- pan - tilt - spin"},
      {u"sort( - straightUp )", "[anglesLastComposite]", "- straightUp"},
      {u"sort( straightUp )", "[straightUp]", "straightUp"},
      {u"sort( - flightCount )", "[reverseFlightCountComposite]", "- flightCount"},
      {u"sort( flightCount )", "[]", ""},
      {u"sort( -size -pair position )", "[reverseSizeComposite pairsFirstComposite position]",
       "- size - pair position"},
      {u"sort( pair size eventTime )", "[pair size eventTime]", "pair size eventTime"},
      {u"sort( railAddress )", "[]", ""},
  };
  for (const Case& c : cases) {
    INFO(u8(c.phrase));
    U_val keys, descending;
    REQUIRE(script->table()->phraseOps().sortFromFilterPhrase(c.phrase, &keys, &descending) == Ok);
    // The 1 picks the choice list that the keys are matched against; the same railAddress finds
    // its choice below with list 2.
    U_val choices = Vey_form::sortChoicesFromSortKeys(keys.getArrayZ(), descending.getArrayZ(), 1, script);
    CHECK(stringified(choices) == c.choices);
    CHECK(u8(Vey_form::sortPhraseFromSortChoices(choices)) == c.phraseBack);
  }
  // The report list has the rail.
  U_val keys = U::read(u"[railAddress]");
  // Passing null for the descending flags is allowed and reads the keys as ascending.
  CHECK(stringified(Vey_form::sortChoicesFromSortKeys(keys.getArrayZ(), nullptr, 2, script)) == "[railAddress]");

  // Through the form, with the rest of the sort rows blank.
  newShow(f);
  // The phrase takes the place of the show's defaults: the second sort row is blank here, although
  // a new show's default for it is eventTime.
  for (const auto& [phrase, angle] : {std::pair{u"sort( pan tilt spin )", "angleComposite"},
                                      std::pair{u"sort( - pan - tilt - spin )", "reverseAngleComposite"},
                                      std::pair{u"sort( - straightUp )", "anglesLastComposite"},
                                      std::pair{u"sort( - flightCount )", "reverseFlightCountComposite"}}) {
    U_val form = f.show->readdressFormFields(1, phrase, nullptr);
    CHECK(initials(form, {u"addressingDefaultSortBy1", u"addressingDefaultSortBy2"}) == Strings({angle, "blank"}));
  }
  U_val form = f.show->readdressFormFields(1, u"sort( flightCount )", nullptr);
  // A sort key that has no choice leaves the first row blank, rather than bringing back the
  // default position.
  CHECK(initial(form, u"addressingDefaultSortBy1") == "blank");
}

TEST_CASE("The whole-show addressing form of a new show", "[show][addressing][forms]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  addModuleTypes(f);
  newShow(f);
  // m32 belongs to the second controller, so the checks below cannot pass by taking the first
  // controller or module type in the list.
  REQUIRE(f.show->settings().setPerShowSetting(S::defaultModuleType.get(), U_val(sym(u"m32"))) == Ok);
  U_val form = f.show->readdressFormFields(1, nullptr, nullptr);
  // Mode 1 is for the whole show and edits no blueprint, so it has neither a name row nor, further
  // down, a make-default box.
  CHECK(rowOf(form, u"name") == nullptr);
  CHECK(initials(form, {u"addressingDefaultSortBy1", u"addressingDefaultSortBy2", u"addressingDefaultSortBy3",
                        u"addressingDefaultSortBy4"}) == Strings({"position", "eventTime", "blank", "blank"}));
  CHECK(initials(form, {u"addressingDefaultModuleConstraint1", u"addressingDefaultModuleConstraint2",
                        u"addressingDefaultModuleConstraint3"}) == Strings({"position", "blank", "blank"}));
  for (const char16_t* key :
       {u"addressingDefaultSlatConstraint1", u"addressingDefaultSlatConstraint2", u"addressingDefaultSlatConstraint3",
        u"addressingDefaultPinConstraint1", u"addressingDefaultPinConstraint2", u"addressingDefaultPinConstraint3",
        u"addressingDefaultRackConstraint1", u"addressingDefaultRackConstraint2", u"addressingDefaultRackConstraint3"})
    CHECK(initial(form, key) == "blank");
  CHECK(initial(form, u"addressingDefaultMaxEmatchesPerPin") == "1");
  // The firing system follows the default module type.
  CHECK(initial(form, u"controllerType") == "fireone");
  CHECK(initial(form, u"moduleType") == "m32");
  // Element 8 holds the choices: after key, label and value come the width, the menu item height
  // and the :selectorValues key, two elements for each of the first two. The list holds m32 alone
  // because m18 belongs to the other controller.
  CHECK(keysOf(rowOf(form, u"moduleType")->valAtIndex(8)) == Strings({"m32"}));
  CHECK(
      optionsOf(form, u"moduleType") ==
      ":width 30.0 :menuItemHeightRemp 2.5 :selectorValues [choices] :selectorValue m32 :class moduleType :sameLine ");
  // The selector value repeats the row's initial value, here the default eventTime; the two have
  // to agree.
  CHECK(optionsOf(form, u"addressingDefaultSortBy2") ==
        ":width 14.0 :menuItemHeightRemp 2.5 :selectorValues [choices] :selectorValue eventTime "
        ":class addressingDefaultSortBy2 :sameLine ");
  CHECK(optionsOf(form, u"addressingDefaultMaxEmatchesPerPin") ==
        ":width 6.0 :indent :class addressingDefaultMaxEmatchesPerPin ");
  // The first constraint row's label carries the whole sentence and the later rows only the
  // joining word.
  CHECK(u8(rowOf(form, u"addressingDefaultModuleConstraint1")->valAtIndex(1).getWcsPermissive()) ==
        "||Each module is restricted to a single section and");
  CHECK(u8(rowOf(form, u"addressingDefaultModuleConstraint2")->valAtIndex(1).getWcsPermissive()) == "||and");
  CHECK(rowOf(form, u"makeDefault") == nullptr);

  // The fill-down form: "or" between the constraints and the backfilling box.
  U_val fill = f.show->readdressFormFields(2, nullptr, nullptr);
  CHECK(rowOf(fill, u"addressingDefaultSortBy1") == nullptr);
  CHECK(u8(rowOf(fill, u"addressingDefaultPinConstraint2")->valAtIndex(1).getWcsPermissive()) == "||or");
  CHECK(initial(fill, u"addressingFillDownBackfillingAllowed") == "false");
  CHECK(optionsOf(fill, u"addressingFillDownBackfillingAllowed") ==
        ":isCheckbox :class addressingFillDownBackfillingAllowed :footnoteRow :labelFollowsField ");
  // The default module type's first module.
  CHECK(initial(fill, u"startingRailAddress") == "01");
  CHECK(initial(fill, u"startingPinAddress") == "01");
}

// Each clause goes to its own group of rows, in the order its words are written, and the remaining
// rows of the group turn blank.
TEST_CASE("A phrase sets the form's constraints and e-matches", "[show][addressing][forms]") {
  ShowFixture f;
  newShow(f);
  // The words are written in mixed case on purpose: SIZE, chainnochain and MODULE must come out as
  // size, chainNoChain and module.
  U_val form =
      f.show->readdressFormFields(1,
                                  u"sort( size ) // pin( 3 SIZE ) slat( chainnochain ) module( position rack ) "
                                  u"rck( MODULE partType )",
                                  nullptr);
  CHECK(initials(form, {u"addressingDefaultSortBy1", u"addressingDefaultSortBy2"}) == Strings({"size", "blank"}));
  // The 3 in "pin( 3 SIZE )" is the e-match count and does not take up a constraint row, so size
  // lands in the first one.
  CHECK(initials(form, {u"addressingDefaultPinConstraint1", u"addressingDefaultPinConstraint2"}) ==
        Strings({"size", "blank"}));
  CHECK(initial(form, u"addressingDefaultSlatConstraint1") == "chainNoChain");
  CHECK(initials(form, {u"addressingDefaultModuleConstraint1", u"addressingDefaultModuleConstraint2",
                        u"addressingDefaultModuleConstraint3"}) == Strings({"position", "rack", "blank"}));
  CHECK(initials(form, {u"addressingDefaultRackConstraint1", u"addressingDefaultRackConstraint2"}) ==
        Strings({"module", "partType"}));
  CHECK(initial(form, u"addressingDefaultMaxEmatchesPerPin") == "3");
  // A phrase whose clauses do not read leaves the defaults.
  U_val broken = f.show->readdressFormFields(1, u"// pin( 3", nullptr);
  CHECK(initial(broken, u"addressingDefaultModuleConstraint1") == "position");
  CHECK(initial(broken, u"addressingDefaultMaxEmatchesPerPin") == "1");
}

TEST_CASE("The addressing blueprint form's make-default box", "[show][addressing][forms]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  newShow(f);
  REQUIRE(f.addRows(KindBlueprints, u"[{[blueprint alpha] [type addressing]} {[blueprint beta] [type addressing]}]") ==
          Ok);
  // Builds the form anew on each call, so every check sees the setting as it stands at that
  // moment.
  auto box = [&] { return initial(f.show->readdressFormFields(0, nullptr, u"alpha"), u"makeDefault"); };
  CHECK(box() == "true");
  REQUIRE(f.show->settings().setPerShowSetting(S::defaultAddressingBlueprint.get(), U_val(sym(u"beta"))) == Ok);
  // The default now names beta, another blueprint that exists, so alpha's box is clear.
  CHECK(box() == "false");
  REQUIRE(f.show->settings().setPerShowSetting(S::defaultAddressingBlueprint.get(), U_val(sym(u"alpha"))) == Ok);
  CHECK(box() == "true");
  // No blueprint is called gone. A default that points nowhere counts like no default, and the box
  // is ticked again.
  REQUIRE(f.show->settings().setPerShowSetting(S::defaultAddressingBlueprint.get(), U_val(sym(u"gone"))) == Ok);
  CHECK(box() == "true");
  U_val form = f.show->readdressFormFields(0, nullptr, u"alpha");
  CHECK(initial(form, u"name") == "alpha");
  // A blueprint's form has no firing system rows, unlike the form for the whole show.
  CHECK(rowOf(form, u"controllerType") == nullptr);
  CHECK(optionsOf(form, u"makeDefault") == ":isCheckbox :class makeDefault :footnoteRow :labelFollowsField ");
  // newShow added blueprints of its own; a count of 2 shows that the list is filtered by type.
  CHECK(f.show->blueprintChoicesOfType(sym(u"addressing")).getArrayZ()->length() == 2);
  CHECK(stringified(f.show->blueprintChoicesOfType(sym(u"addressing"))) == "[[alpha #[\"alpha\"]] [beta #[\"beta\"]]]");
}

TEST_CASE("Storing addressing answers", "[show][addressing]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  newShow(f);
  SECTION("unreadable or out-of-range e-match counts change nothing") {
    // Covers both ends of the range, 0 and 10000, as well as a word, the empty text and a negative
    // number.
    for (const char16_t* text : {u"0", u"10000", u"abc", u"", u"-3"}) {
      std::u16string a = u"[[addressingDefaultMaxEmatchesPerPin \"";
      a += text;
      a += u"\"]]";
      // Starts at -1 so that a 0 afterwards proves that the call has set the count.
      int steps = -1;
      f.show->storeAddressingAnswers(answers(a.c_str()).getArrayZ(), &steps);
      CHECK(steps == 0);
      CHECK(setting(f, S::addressingDefaultMaxEmatchesPerPin) == "1");
    }
    int steps = -1;
    // A count with a fraction is rounded, 2.6 to 3, and counts as one step.
    f.show->storeAddressingAnswers(answers(u"[[addressingDefaultMaxEmatchesPerPin \"2.6\"]]").getArrayZ(), &steps);
    CHECK(steps == 1);
    CHECK(setting(f, S::addressingDefaultMaxEmatchesPerPin) == "3");
  }
  SECTION("symbols are written, the controller is not, the module type as the default") {
    int steps = -1;
    // Five answers make three steps: the two sort symbols and the module type. The constraint
    // given as a text is not a symbol and is passed over, and the controller has no setting of its
    // own.
    f.show->storeAddressingAnswers(answers(u"[[addressingDefaultSortBy1 size] [addressingDefaultSortBy2 blank] "
                                           u"[addressingDefaultPinConstraint3 \"text\"] [controllerType cobra] "
                                           u"[moduleType m18]]")
                                       .getArrayZ(),
                                   &steps);
    CHECK(steps == 3);
    CHECK(setting(f, S::addressingDefaultSortBy1) == "size");
    CHECK(setting(f, S::addressingDefaultSortBy2) == "blank");
    CHECK(setting(f, S::addressingDefaultPinConstraint3) == "blank");
    CHECK(setting(f, S::defaultModuleType) == "m18");
    // The controller follows from the default module type, so storing it would leave two settings
    // that could disagree.
    CHECK(setting(f, S::controllerType) == "(no row)");
  }
  SECTION("the fill-down answers add the backfilling box") {
    f.show->storeFillDownAnswers(answers(u"[[addressingFillDownBackfillingAllowed true]]").getArrayZ());
    CHECK(setting(f, S::addressingFillDownBackfillingAllowed) == "true");
    // The text "no" is not a boolean, so the true stored just before must stay.
    f.show->storeFillDownAnswers(answers(u"[[addressingFillDownBackfillingAllowed \"no\"]]").getArrayZ());
    CHECK(setting(f, S::addressingFillDownBackfillingAllowed) == "true");
  }
}

TEST_CASE("Addressing phrases from answers and from the per-show defaults", "[show][addressing]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  newShow(f);
  auto phrase = [&](const char16_t* text) { return u8(f.show->addressingDefaults(answers(text).getArrayZ())); };
  // The two composites merge into one sort clause, in row order: the reversed angles give three
  // descending keys, and pairs first gives "- pair". The blank third row adds nothing.
  CHECK(phrase(u"[[addressingDefaultSortBy1 reverseAngleComposite] [addressingDefaultSortBy2 pairsFirstComposite] "
               u"[addressingDefaultSortBy3 blank] [addressingDefaultMaxEmatchesPerPin \"2\"]]") ==
        "sort( - pan - tilt - spin - pair ) // pin( 2 )");
  CHECK(phrase(u"[]") == "");
  // Blank sorts and a count of 0 give no clause, and with no clauses there are no slashes either.
  CHECK(phrase(u"[[addressingDefaultSortBy1 blank] [addressingDefaultMaxEmatchesPerPin \"0\"]]") == "");
  // The clauses come out as pin, slat, module and rck whatever the order of the answers. A second
  // constraint works without a first, and the e-match count follows the pin constraint.
  CHECK(phrase(u"[[addressingDefaultSortBy1 position] [addressingDefaultSortBy2 eventTime] "
               u"[addressingDefaultModuleConstraint1 position] [addressingDefaultRackConstraint1 module] "
               u"[addressingDefaultSlatConstraint2 size] [addressingDefaultPinConstraint1 chainRef] "
               u"[addressingDefaultMaxEmatchesPerPin \"4\"]]") ==
        "sort( position eventTime ) // pin( chainRef 4 ) slat( size ) module( position ) rck( module )");

  auto withDefaults = [&](const char16_t* p) { return u8(f.show->phraseWithAddressingDefaults(p)); };
  // Two blanks before each clause added; a phrase with "//" keeps its own
  // clauses ahead of the defaults, which a split then finds first.
  CHECK(withDefaults(u"") == "//  pin( 1 )  module( position )");
  CHECK(withDefaults(u"sort( size )") == "sort( size ) //  pin( 1 )  module( position )");
  CHECK(withDefaults(u"sort( size ) // pin( 2 )") == "sort( size ) // pin( 2 )  pin( 1 )  module( position )");
  // A fraction in the setting itself is cut off, 7.9 to 7, whereas an answer from the form was
  // rounded before it was stored.
  REQUIRE(f.show->settings().setPerShowSetting(S::addressingDefaultMaxEmatchesPerPin.get(), U_val(7.9)) == Ok);
  REQUIRE(f.show->settings().setPerShowSetting(S::addressingDefaultSlatConstraint2.get(), U_val(S::size.get())) == Ok);
  CHECK(withDefaults(u"") == "//  pin( 7 )  slat( size )  module( position )");
  // A stored count beyond the range is read as 1, as the next check shows; the clause is not
  // dropped.
  REQUIRE(f.show->settings().setPerShowSetting(S::addressingDefaultMaxEmatchesPerPin.get(), U_val(20000)) == Ok);
  REQUIRE(f.show->settings().setPerShowSetting(S::addressingDefaultModuleConstraint1.get(), U_val(S::blank.get())) ==
          Ok);
  // A blank first module constraint gives no module clause from it...
  CHECK(withDefaults(u"") == "//  pin( 1 )  slat( size )");
  // ...while a show without that row keeps its modules to one position.
  REQUIRE(f.removePerShowSetting(S::addressingDefaultModuleConstraint1.get()) == Ok);
  CHECK(withDefaults(u"") == "//  pin( 1 )  slat( size )  module( position )");
}

TEST_CASE("The first run of selected events", "[show][addressing]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  REQUIRE(f.addRows(KindScript, u"[{[eventTime 100]} {[eventTime 200]} {[eventTime 300]} {[eventTime 400]}]") == Ok);
  // Adding the rows may have changed the selection, so the test clears it before checking the case
  // with nothing selected.
  f.show->tables().session(KindScript)->unselectAll();
  int firstSid = 0, firstIndex = 0, lastSid = 0, lastIndex = 0;
  f.show->firstSelectedEventRun(&firstSid, &firstIndex, &lastSid, &lastIndex);
  // With no selection all four outputs are -1. They start at 0, so the call must have written
  // them.
  CHECK((firstSid == -1 && firstIndex == -1 && lastSid == -1 && lastIndex == -1));
  // The indexes that firstSelectedEventRun gives are compared with places in this assembled order,
  // not in the store's.
  U_array* rows = f.show->tables().session(KindScript)->table()->assembledRows();
  auto sidAt = [&](uint32_t i) {
    int32_t sid = 0;
    rows->mapAtIndexZ(i)->intAtKeyPermissive(S::sid.get(), &sid);
    return sid;
  };
  // The shown rows are linked copies: the flag that selects is their stored
  // row's.
  auto select = [&](uint32_t i) {
    K_linkedRows::storedRowOf(rows->mapAtIndexZ(i))->setAtKey(S::k_localSelected.get(), U_val(true));
  };
  for (uint32_t i : {1u, 2u}) select(i);
  // A second run does not count.
  select(3);
  // Row 2 is selected already, so this changes nothing: the flags now cover rows 1 to 3 without a
  // gap, and the run below goes from 1 to 3.
  select(2);
  f.show->firstSelectedEventRun(&firstSid, &firstIndex, &lastSid, &lastIndex);
  CHECK((firstIndex == 1 && lastIndex == 3));
  CHECK((firstSid == sidAt(1) && lastSid == sidAt(3)));
}

TEST_CASE("The fill-down's suggested starting address", "[show][addressing]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  addModuleTypes(f);
  newShow(f);
  // Exactly the assembled script row at the index is selected.
  auto selectOnly = [&](uint32_t index) {
    // Clearing first matters, because the suggestion depends on which events are selected and
    // adding rows may leave some selected.
    f.show->tables().session(KindScript)->unselectAll();
    U_map* row = f.show->tables().session(KindScript)->table()->assembledRows()->mapAtIndexZ(index);
    K_linkedRows::storedRowOf(row)->setAtKey(S::k_localSelected.get(), U_val(true));
  };
  auto suggestion = [&] {
    // Both texts start empty, so a result of "/" means that neither address was suggested.
    std::u16string rail, pin;
    f.show->suggestedStartingAddress(&rail, &pin);
    return u8(rail) + "/" + u8(pin);
  };
  SECTION("nothing addressed: the default module type's first address, or nothing") {
    REQUIRE(f.show->settings().setPerShowSetting(S::defaultModuleType.get(), U_val(sym(u"m18"))) == Ok);
    CHECK(suggestion() == "01/01");
    // Without a default module type there is no template to build a first address from, so both
    // parts stay empty.
    REQUIRE(f.removePerShowSetting(S::defaultModuleType.get()) == Ok);
    CHECK(suggestion() == "/");
  }
  SECTION("no selection: the module after the highest one used anywhere") {
    // The highest rail, 7, is neither first nor last in time, so the answer 08 must come from
    // comparing all the rows. The fourth row's rail is just a blank and does not count as an
    // address.
    REQUIRE(f.addRows(KindScript,
                      u"[{[eventTime 100] [railAddress \"3\"] [pinAddress \"2\"] [moduleType m18]}"
                      u" {[eventTime 200] [railAddress \"7\"] [pinAddress \"1\"] [moduleType m18]}"
                      u" {[eventTime 300] [railAddress \"5\"] [pinAddress \"4\"] [moduleType m18]}"
                      u" {[eventTime 400] [railAddress \" \"] [moduleType m18]}]") == Ok);
    f.show->tables().session(KindScript)->unselectAll();
    CHECK(suggestion() == "08/01");
  }
  SECTION("a selected addressed event: its own rail and pin") {
    // The rail "4" is written in the module's form as 04, and the pin "07" stays as it is. The
    // neighbouring rails 3 and 9 play no part.
    REQUIRE(f.addRows(KindScript,
                      u"[{[eventTime 100] [railAddress \"3\"] [pinAddress \"2\"] [moduleType m18]}"
                      u" {[eventTime 200] [railAddress \"4\"] [pinAddress \"07\"] [moduleType m18]}"
                      u" {[eventTime 300] [railAddress \"9\"] [pinAddress \"1\"] [moduleType m18]}]") == Ok);
    selectOnly(1);
    CHECK(suggestion() == "04/07");
  }
  SECTION("a selected event without an address: the module after the last one before it") {
    // The rail 3 before the selected event leads to 04. The later event's rail 9 is higher but
    // must not count here, or the answer would be 10.
    REQUIRE(f.addRows(KindScript,
                      u"[{[eventTime 100] [railAddress \"3\"] [pinAddress \"2\"] [moduleType m18]}"
                      u" {[eventTime 200]}"
                      u" {[eventTime 300] [railAddress \"9\"] [pinAddress \"1\"] [moduleType m18]}]") == Ok);
    selectOnly(1);
    CHECK(suggestion() == "04/01");
  }
}

TEST_CASE("Positions' addressing blueprints and rack clusters", "[show][addressing]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  newShow(f);
  // No positions have been added yet, so there is none that lacks a blueprint and the check holds.
  CHECK(f.show->allPositionsHaveValidAddressingBlueprints());
  REQUIRE(f.addRows(KindBlueprints, u"[{[blueprint alpha] [type addressing]}]") == Ok);
  REQUIRE(f.addRows(KindPositions, u"[{[position P1] [addressingBlueprint alpha]}]") == Ok);
  CHECK(f.show->allPositionsHaveValidAddressingBlueprints());
  // One position without a blueprint is enough to make the answer false, although P1 is still in
  // order.
  REQUIRE(f.addRows(KindPositions, u"[{[position P2]}]") == Ok);
  CHECK_FALSE(f.show->allPositionsHaveValidAddressingBlueprints());

  REQUIRE(f.addRows(KindLayout,
                    u"[{[rack 1] [clusterRef 4]} {[rack 2]} {[rack 3] [clusterRef 6]} {[rack 4] "
                    u"[clusterRef 5]}]") == Ok);
  // Racks named by no integer, and racks without a cluster, get no entry.
  U_val rows = U::read(u"[{[rack 1]} {[rack 2]} {[rack \"3\"]} {[tube 4]} {[rack 4]}]");
  CHECK(stringified(f.show->rackClustersOfRows(rows.getArrayZ())) == "{[1 4] [4 5]}");
}
