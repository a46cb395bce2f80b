// Built-in self-tests of the row, label and count rewrites, and of the
// firing-pattern code test they rely on.
#include "u/base/u_unit_test.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_functions.h"
#include "vdl/vdl_parser.h"
#include "vdl/vdl_self_test_support.h"

using U_selfTest::expect;
using U_selfTest::expectInt;
using Vdl_selfTest::checkRewrite;
using Vdl_selfTest::RewriteCase;

namespace {

int checkTubeLabels(const char16_t* source, size_t capacity, const char16_t* expected) {
  std::vector<char16_t> out(capacity + 1, u'#');
  int failures = expectInt(Vdl_tokens::fixMissingTubeLabelsInRowDescriptions(out.data(), capacity, source), 0,
                           u"fixMissingTubeLabelsInRowDescriptions status");
  failures += testWcscmp(out.data(), expected);
  // Nothing is written past the capacity.
  failures += expect(out[capacity] == u'#', u"fixMissingTubeLabelsInRowDescriptions stays within capacity");
  return failures;
}

}  // namespace

int Vdl_parser::testFixMissingTubeLabelsInRowDescriptions() {
  int failures = 0;
  const char16_t* cake = u"50mm 25 shot gold comet cake 5 rows row 1 (fnl) row2 (fnr) row3 (fnl) row4 (fnr) ";
  struct Case {
    const char16_t* source;
    size_t capacity;
    const char16_t* expected;
  } cases[] = {
      {u"", 200, u""},
      {u"(str)", 200, u"(a/str)"},
      {u"(a) (str)", 200, u"(a) (str)"},
      {u"(str)(cto)", 200, u"(a/str)(a/cto)"},
      {u"(str)(xxx", 200, u"(a/str)(xxx"},
      {u"aaa(str)bbb(cto)xxx", 200, u"aaa(a/str)bbb(a/cto)xxx"},
      {u"aaa(str)bbb(cto)xxx", 3, u"aa"},
      {u"aaa(str)bbb(cto)xxx", 6, u"aaa(a"},
      {u"aaa(str)bbb(cto)xxx", 9, u"aaa(a/st"},
      {u"aaa(str)bbb(cto)xxx", 11, u"aaa(a/str)"},
      {u"aaa(strx)", 7, u"aaa(st"},
  };
  for (const Case& c : cases) failures += checkTubeLabels(c.source, c.capacity, c.expected);
  struct RowCase {
    const char16_t* last;
    const char16_t* expected;
  } rows[] = {
      {u"row5 (3.0/fnt)", u"row5 (3.0/a/fnt)"},
      {u"row5 (3.0/30mm/fnt)", u"row5 (3.0/30mm/a/fnt)"},
      {u"row5 (3.0/mm/fnt)", u"row5 (3.0/mm/fnt)"},
  };
  for (const RowCase& r : rows) {
    std::u16string source = std::u16string(cake) + r.last;
    std::u16string expected =
        u"50mm 25 shot gold comet cake 5 rows row 1 (a/fnl) row2 (a/fnr) row3 (a/fnl) row4 (a/fnr) ";
    failures += checkTubeLabels(source.c_str(), 200, (expected + r.expected).c_str());
  }
  std::vector<char16_t> none(1, u'#');
  failures += expectInt(Vdl_tokens::fixMissingTubeLabelsInRowDescriptions(none.data(), 0, u"(str)"), 1, u"capacity 0");
  failures += expect(none[0] == u'#', u"capacity 0 writes nothing");

  struct CodeCase {
    const char16_t* group;
    size_t length;
    int status;
    size_t position;
  } codes[] = {
      {u"fnl", 3, 0, 0},       {u"fnl", 2, 1, 0},     {u"  fnl  ", 7, 0, 2},  {u"  fnl a", 7, 1, 0},
      {u"a fnl  ", 7, 1, 0},   {u"q fnl  ", 7, 1, 0}, {u"m fnl  ", 7, 1, 0},  {u"in/fnl  ", 8, 1, 0},
      {u" in/fnl  ", 9, 1, 0}, {u"3in/fnl", 7, 0, 4}, {u"30mm/otc", 8, 0, 5}, {u"30mm/otc", 7, 1, 0},
      {u"3.0/FNT", 7, 0, 4},
  };
  for (const CodeCase& c : codes) {
    size_t position = 99;
    failures += expectInt(Vdl_tokens::bareFiringPatternCodePosition(c.group, c.length, &position), c.status,
                          u"bareFiringPatternCodePosition");
    if (c.status == 0) failures += expectInt(int64_t(position), int64_t(c.position), u"code position");
  }
  std::u16string longGroup(100, u' ');
  longGroup.replace(0, 3, u"fnl");
  failures += expectInt(Vdl_tokens::bareFiringPatternCodePosition(longGroup.c_str(), 100, nullptr), 1, u"100 units");
  failures += expectInt(Vdl_tokens::bareFiringPatternCodePosition(longGroup.c_str(), 99, nullptr), 0, u"99 units");

  failures += expect(Vdl_functions::isFiringPatternCode(u"Str"), u"isFiringPatternCode Str");
  failures += expect(Vdl_functions::isFiringPatternCode(u"CTO"), u"isFiringPatternCode CTO");
  failures += expect(Vdl_functions::isFiringPatternCode(u"vstx"), u"isFiringPatternCode vstx");
  failures += expect(!Vdl_functions::isFiringPatternCode(u"CT"), u"isFiringPatternCode CT");
  failures += expect(!Vdl_functions::isFiringPatternCode(u""), u"isFiringPatternCode empty");
  failures += expect(!Vdl_functions::isFiringPatternCode(u"fan"), u"isFiringPatternCode fan");
  return failures;
}

int Vdl_parser::testFixNByM() {
  // clang-format off
  const RewriteCase cases[] = {
      {u"3x4 cake", 100, 0, u" 12 shot  cake"},
      {u"3 *", 100, 1, nullptr},
      {u"3 *4  s", 100, 1, nullptr},
      {u"3 *4  ft", 100, 1, nullptr},
      {u"3 *4  '", 100, 1, nullptr},
      {u"3 *4  m", 100, 1, nullptr},
      {u"3*4m ", 100, 1, nullptr},
      {u"3*4mine", 100, 0, u" 12 shot mine"},
      {u"3*4 mine shot", 100, 1, nullptr},
      {u"3*4shot mine", 100, 0, u" 12 shot  mine"},
      {u"3*4 silly", 100, 0, u" 12 shot  silly"},
      {u" 3 * 4 cake", 100, 0, u"  12 shot  cake"},
      {u"2 30 * 4 cake", 100, 0, u"2  120 shot  cake"},
      {u"x3 \u00D7 40cake", 100, 0, u"x 120 shot cake"},
      {u"3x4", 100, 1, nullptr},
      {u"30x40 cake", 100, 1, nullptr},
      {u"cake row 3x4 x", 100, 1, nullptr},
      {u"3x4 cake", 13, 1, nullptr},
      {u"", 100, 1, nullptr},
  };
  // clang-format on
  int failures = 0;
  for (const RewriteCase& c : cases) failures += checkRewrite(c, u"fixNByM", Vdl_tokens::fixNByM);
  return failures;
}

int Vdl_parser::testAddShapeToSingletonLettersThatCouldOnlyBeShapes() {
  // clang-format off
  const RewriteCase cases[] = {
      {u"z", 100, 0, u"z_shape"},
      {u"z", 7, 0, nullptr},
      {u"z", 8, 0, u"z_shape"},
      {u"cake w   shape", 100, 0, nullptr},
      {u"philz", 100, 0, nullptr},
      {u"zzz zzz z", 100, 0, u"zzz zzz z_shape"},
      {u"v x w", 14, 0, u"v_shape x w"},
  };
  // clang-format on
  int failures = 0;
  for (const RewriteCase& c : cases)
    failures += checkRewrite(c, u"addShapeToSingletonLettersThatCouldOnlyBeShapes",
                             Vdl_tokens::addShapeToSingletonLettersThatCouldOnlyBeShapes);
  return failures;
}

int Vdl_parser::testFixFirstRowToken() {
  // clang-format off
  const RewriteCase cases[] = {
      {u"row foo 1", 100, 0, u"1 row foo 1"}, {u"brow row", 100, 0, u"brow 1 row"},
      {u"row row", 100, 0, u"1 row row"},     {u"f1 row", 100, 0, u"f1 1 row"},
      {u"row 1/foo", 100, 0, u"1 row 1/foo"}, {u"row 9 foo", 100, 0, nullptr},
      {u"2 row foo", 100, 0, nullptr},        {u"row 99 foo", 100, 0, nullptr},
      {u"22 row foo", 100, 0, nullptr},       {u"red peony", 100, 0, nullptr},
      {u"row x", 8, 0, u"1 row x"},           {u"row x", 7, 0, nullptr},
  };
  // clang-format on
  int failures = 0;
  for (const RewriteCase& c : cases) failures += checkRewrite(c, u"fixFirstRowToken", Vdl_tokens::fixFirstRowToken);
  return failures;
}

int Vdl_parser::testAddMissingPlusses() {
  const char16_t* three = u"a red peony (b) blue peony c green peony";
  size_t length = std::char_traits<char16_t>::length(three);
  // clang-format off
  const RewriteCase cases[] = {
      {three, 100, 0, u"a red peony + (b) blue peony + c green peony"},
      {three, length + 2, 1, nullptr},
      {three, length + 5, 0, u"a red peony + (b) blue peony + c green peony"},
      {u"red peony (b) blue peony c green peony", 100, 0, nullptr},
      {u"red peony (a) blue peony b green peony", 100, 0, u"red peony (a) blue peony + b green peony"},
      {u"a red peony + (b) blue peony c green peony", 100, 0, u"a red peony + (b) blue peony + c green peony"},
      {u"a red b blue 2 rows row 1 c", 100, 0, u"a red + b blue 2 rows row 1 c"},
  };
  // clang-format on
  int failures = 0;
  for (const RewriteCase& c : cases) failures += checkRewrite(c, u"addMissingPlusses", Vdl_tokens::addMissingPlusses);
  return failures;
}

int Vdl_parser::testConvertCAndTAndLAndDToShotAndMtToM() {
  struct Case {
    const char16_t* text;
    int status;
    const char16_t* expected;
  } cases[] = {
      {u"", 1, u""},
      {u"6c", 0, u"6shot comet"},
      {u"6 M", 1, u"6 M"},
      {u"6 MT", 0, u"6 M "},
      {u"6 mt", 0, u"6 m "},
      {u"6 mtbanana", 1, u"6 mtbanana"},
      {u"6a mt", 1, u"6a mt"},
      {u"6 T", 0, u"6 shot"},
      {u"6 D", 0, u"6 shot"},
      {u"6 Times", 1, u"6 Times"},
      {u"1 row 6t", 1, u"1 row 6t"},
      {u"6 l 7 t", 0, u"6 shot 7 t"},
      {u"5 mt 6c", 0, u"5 m  6shot comet"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_val text = U_val::newText(c.text);
    failures += expectInt(Vdl_tokens::convertCAndTAndLAndDToShotAndMtToM(text), c.status,
                          u"convertCAndTAndLAndDToShotAndMtToM");
    failures += testWcscmp(text.getArrayZ()->stringBuffer(), c.expected);
  }
  return failures;
}

U_REGISTER_SELF_TEST(Vdl_parser, testFixFirstRowToken);
U_REGISTER_SELF_TEST(Vdl_parser, testFixMissingTubeLabelsInRowDescriptions);
U_REGISTER_SELF_TEST(Vdl_parser, testAddMissingPlusses);
U_REGISTER_SELF_TEST(Vdl_parser, testAddShapeToSingletonLettersThatCouldOnlyBeShapes);
U_REGISTER_SELF_TEST(Vdl_parser, testFixNByM);
U_REGISTER_SELF_TEST(Vdl_parser, testConvertCAndTAndLAndDToShotAndMtToM);
