// Built-in self-tests of token lists, piece tokens and the phrases of a
// clause, on the shipped vocabulary.
#include <string>

#include "u/base/u_unit_test.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_self_test_support.h"

using U_selfTest::expect;
using U_selfTest::expectInt;
using Vdl_selfTest::checkInPlace;
using Vdl_selfTest::ListCase;
using Vdl_selfTest::valueOf;
using Vdl_selfTest::withShippedParser;

namespace {

const char16_t* const kLongDescription =
    u"3\" 50 Shot 5s 100' (a) Red-Green Peony (3 Rows, Fan, Row 1,2,3 (3.2/abababa/FNT))";
const char16_t* const kLongDescriptionWithLists =
    u"3\" 50 Shot {emitRate 0.5} 5s 100' (a) {size 0.5} Red-Green Peony (3 Rows, Fan, Row 1,2,3 (3.2/abababa/FNT))";
const char16_t* const kLongPieceTokens = u"[3 in 50 shot 5 s 100 ft 3 row fan row 1 2 3 3.2 / abababa / fnt]";

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

struct ExtractCase {
  const char16_t* list;
  const char16_t* extracted;
  const char16_t* left;
};

}  // namespace

int Vdl_parser::testNewTokenList() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = testStringified(Vdl_tokens::newTokenList(parser.vocabulary(), false, u"red peony", U_val(), true, 0),
                                   u"[red peony]");
    U_val tokens = Vdl_tokens::newTokenList(parser.vocabulary(), false, kLongDescription, U_val(), true, 0);
    failures += testStringified(Vdl_shots::newExtractedPieceTokens(parser.vocabulary(), tokens, false, false, false),
                                kLongPieceTokens);
    failures += testStringified(tokens, u"[a red_green peony]");
    tokens = Vdl_tokens::newTokenList(parser.vocabulary(), false, kLongDescriptionWithLists, U_val(), true, 0);
    failures += testStringified(tokens,
                                u"[3 in 50 shot [emitrate 0.5] 5 s 100 ft a [size 0.5] red_green peony 3 row "
                                u"fan row 1 2 3 3.2 / abababa / fnt]");
    failures += testStringified(Vdl_shots::newExtractedPieceTokens(parser.vocabulary(), tokens, false, false, false),
                                kLongPieceTokens);
    failures += testStringified(tokens, u"[[emitrate 0.5] a [size 0.5] red_green peony]");
    return failures;
  });
}

int Vdl_parser::testCompoundTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    const ListCase cases[] = {
        {u"[red gold tip red]", u"[red gold_tip red]"},
        {u"[red slightly thin flow slightly thick sparks slightly banana slightly big red]",
         u"[red slightly_thin_flow slightly_thick_sparks slightly banana slightly_big red]"},
        {u"[]", u"[]"},
        {u"[slightly thin flow]", u"[slightly_thin_flow]"},
        {u"[slightly thin]", u"[slightly thin]"},
        {u"[gold 3 tip gold]", u"[gold 3 tip gold]"},
    };
    int failures = 0;
    for (const ListCase& c : cases)
      failures +=
          checkInPlace(c, [&](const U_val& list) { Vdl_tokens::compoundTokens(parser.vocabulary(), list, nullptr); });
    // A term of three words records its last two words, one of two both.
    U_val consumed = U_val::newMap();
    Vdl_tokens::compoundTokens(parser.vocabulary(), valueOf(u"[slightly thin flow gold tip]"), consumed.getMapZ());
    failures += testStringified(consumed, u"{[thin true] [flow true] [gold true] [tip true]}");
    return failures;
  });
}

int Vdl_parser::testConvertAndToAmpersand() {
  return withShippedParser([](Vdl_parser& parser) {
    const ListCase cases[] = {
        {u"[red and blue peony]", u"[red & blue peony]"},
        {u"[red and crackling peony]", u"[red + crackling peony]"},
        {u"[]", u"[]"},
        {u"[and red and]", u"[and red and]"},
        {u"[red and]", u"[red and]"},
    };
    int failures = 0;
    for (const ListCase& c : cases)
      failures +=
          checkInPlace(c, [&](const U_val& list) { Vdl_tokens::convertAndToAmpersand(parser.vocabulary(), list); });
    return failures;
  });
}

int Vdl_parser::testFixToTo() {
  return withShippedParser([](Vdl_parser& parser) {
    const ListCase cases[] = {
        {u"[red to to blue to to green]", u"[red to blue to green]"},
        {u"[red to to to green]", u"[red to green]"},
        {u"[]", u"[]"},
    };
    int failures = 0;
    for (const ListCase& c : cases)
      failures += checkInPlace(c, [&](const U_val& list) { Vdl_tokens::fixToTo(parser.vocabulary(), list); });
    return failures;
  });
}

int Vdl_parser::testFirstTokenWithProperty() {
  return withShippedParser([](Vdl_parser& parser) {
    U_val tokens = valueOf(u"[3 2.7 red cake peony]");
    int failures = testSame(Vdl_tokens::firstTokenValWithProperty(parser.vocabulary(), tokens, S::impliesCake.get()),
                            U_val(S::cake.get()), u"firstTokenValWithProperty");
    failures +=
        expect(Vdl_tokens::firstTokenWithProperty(parser.vocabulary(), tokens, S::impliesCake.get()) == S::cake.get(),
               u"firstTokenWithProperty");
    failures += expect(Vdl_tokens::firstTokenWithProperty(parser.vocabulary(), tokens, sym(u"banana")) == nullptr,
                       u"no token has banana");
    failures += expect(Vdl_tokens::firstTokenValWithProperty(parser.vocabulary(), tokens, sym(u"banana")).isUndefined(),
                       u"none as a value");
    return failures;
  });
}

int Vdl_parser::testNewSplitOnTokensWithProperty() {
  return withShippedParser([](Vdl_parser& parser) {
    const ListCase cases[] = {
        {u"[]", u"[[]]"},
        {u"[red & blue & green strobing crossette &]", u"[[red] [blue] [green strobing crossette] []]"},
        {u"[& & red & blue & green strobing crossette &]", u"[[] [] [red] [blue] [green strobing crossette] []]"},
    };
    int failures = 0;
    for (const ListCase& c : cases)
      failures += testStringified(
          Vdl_tokens::newSplitOnTokensWithProperty(parser.vocabulary(), valueOf(c.list), S::isAmpersand.get()),
          c.expected);
    return failures;
  });
}

int Vdl_parser::testSubstituteForTokensWithProperty() {
  return withShippedParser([](Vdl_parser& parser) {
    struct Case {
      ListCase list;
      int count;
    } cases[] = {
        {{u"[]", u"[]"}, 0},
        {{u"[red & blue & green strobing crossette]", u"[dark & dark & dark strobing crossette]"}, 3},
        {{u"[red blue]", u"[dark dark]"}, 2},
    };
    int failures = 0;
    for (const Case& c : cases) {
      int count = -1;
      failures += checkInPlace(c.list, [&](const U_val& list) {
        count = Vdl_tokens::substituteForTokensWithProperty(parser.vocabulary(), list, S::isTipColor.get(),
                                                            U_val(S::dark.get()));
      });
      failures += expectInt(count, c.count, c.list.list);
    }
    return failures;
  });
}

int Vdl_parser::testNewExtractedPieceTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    const ExtractCase cases[] = {
        {u"[3 2.7 red cake peony]", u"[3 2.7 cake]", u"[red peony]"},
        {u"[4 in red_peony 3 prefire]", u"[4 in 3 prefire]", u"[red_peony]"},
        // Bracketed lists stay with the effect, even among the rows.
        {u"[cake 3 row row 1 [size 0.5] a]", u"[cake 3 row row 1 a]", u"[[size 0.5]]"},
        {u"[]", u"[]", u"[]"},
    };
    int failures = 0;
    for (const ExtractCase& c : cases) {
      U_val list = valueOf(c.list);
      failures += testStringified(Vdl_shots::newExtractedPieceTokens(parser.vocabulary(), list, false, false, false),
                                  c.extracted);
      failures += testStringified(list, c.left);
    }
    return failures;
  });
}

int Vdl_parser::testExtractedQualifiedUintFromFront() {
  struct Case {
    const char16_t* text;
    int status;
    int count;
    const char16_t* left;
  } cases[] = {
      {u"", 1, 0, u""},
      {u"1 tube", 0, 1, u""},
      {u"5tubes", 0, 5, u""},
      {u"30mm   5tubes apples", 0, 5, u"30mm apples"},
      {u"15TUBES apples", 0, 15, u"apples"},
      {u"(hello)15TUBES apples", 0, 15, u"(hello) apples"},
      {u"hello15 tubes", 1, 0, u"hello15 tubes"},
      {u"tubes 5", 1, 0, u"tubes 5"},
      {u"x 99999999999 tubes", 0, 2147483647, u"x"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_val text = U_val::newText(c.text);
    int32_t count = -7;
    failures += expectInt(Vdl_shots::extractedQualifiedUintFromFront(&count, text.getArrayZ(), u"tube", u"tubes"),
                          c.status, c.text);
    failures += expectInt(count, c.status == Ok ? c.count : -7, c.text);
    failures += testWcscmp(text.getArrayZ()->stringBuffer(), c.left);
  }
  U_val empty = U_val::newText(u"");
  int32_t count = 0;
  failures += expectInt(Vdl_shots::extractedQualifiedUintFromFront(&count, empty.getArrayZ(), nullptr, nullptr), 1,
                        u"no qualifiers");
  return failures;
}

int Vdl_parser::testnewExtractedFixedSizeFromFront() {
  struct Case {
    const char16_t* text;
    const char16_t* size;  // null: none
    const char16_t* left;
  } cases[] = {
      {u"", nullptr, u""},
      {u" mm \" peony", nullptr, u" mm \" peony"},
      {u"123foomm peony", nullptr, u"123foomm peony"},
      {u"123foo\" peony", nullptr, u"123foo\" peony"},
      {u"123\" peony", u"123\"", u"peony"},
      {u" 1.23\" peony", u"1.23\"", u"peony"},
      {u" 1.23  mm peony", u"1.23mm", u"peony"},
      {u"2,5\" peony", u"2,5\"", u"peony"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_val text = U_val::newText(c.text);
    U_array* size = Vdl_shots::newExtractedFixedSizeFromFront(text);
    if (c.size) {
      failures += U_selfTest::expectNewText(size, c.size, c.text);
    } else {
      failures += expect(size == nullptr, c.text);
      if (size) U_array::release(size);
    }
    failures += testWcscmp(text.getArrayZ()->stringBuffer(), c.left);
  }
  return failures;
}

int Vdl_parser::testNewPhrasesFromClauseTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures =
        testStringified(Vdl_tokens::newPhrasesFromClauseTokens(parser.vocabulary(), valueOf(u"[]")), u"[[]]");
    U_val clause = valueOf(u"[red to blue to green]");
    for (int run = 0; run < 2; ++run)
      failures += testStringified(Vdl_tokens::newPhrasesFromClauseTokens(parser.vocabulary(), clause),
                                  u"[[red] [blue] [green]]");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testNewTokenList);
U_REGISTER_SELF_TEST(Vdl_parser, testCompoundTokens);
U_REGISTER_SELF_TEST(Vdl_parser, testConvertAndToAmpersand);
U_REGISTER_SELF_TEST(Vdl_parser, testFixToTo);
U_REGISTER_SELF_TEST(Vdl_parser, testFirstTokenWithProperty);
U_REGISTER_SELF_TEST(Vdl_parser, testNewSplitOnTokensWithProperty);
U_REGISTER_SELF_TEST(Vdl_parser, testSubstituteForTokensWithProperty);
U_REGISTER_SELF_TEST(Vdl_parser, testNewExtractedPieceTokens);
U_REGISTER_SELF_TEST(Vdl_parser, testExtractedQualifiedUintFromFront);
U_REGISTER_SELF_TEST(Vdl_parser, testnewExtractedFixedSizeFromFront);
U_REGISTER_SELF_TEST(Vdl_parser, testNewPhrasesFromClauseTokens);
