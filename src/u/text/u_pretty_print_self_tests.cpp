// Built-in self-test of the parenthesised-text pretty printer: texts that fit
// stay as they are, and overflowing lines break with opening parentheses at
// line ends and closing ones beside what they close. It answers the number of
// checks that failed, each logged.
#include "u/base/u_unit_test.h"
#include "u/text/u_pretty_print.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string_self_tests.h"

using U_selfTest::expectInt;
using U_selfTest::expectNewText;

namespace {

struct LayoutCase {
  const char16_t* text;
  int width;
  const char16_t* expected;
};

// Indent text "X" of width 1, indents up to 50 columns.
const LayoutCase kLayouts[] = {
    {u"hello", 100, u"hello"},
    {u"(hello)", 100, u"(hello)"},
    {u"(((hello)))", 100, u"(((hello)))"},
    {u"(((hello 1 2 3 () 4)))", 100, u"(((hello 1 2 3 () 4)))"},
    {u"hello", 3, u"hello"},
    {u"hello kitty", 3, u"hello\nkitty"},
    {u"(hello kitty)", 3, u"(\nXhello\nXkitty\nX)"},
    {u"((hello kitty))", 3, u"((\nXXhello\nXXkitty\nXX)\nX)"},
    {u"((((hello kitty))))", 3, u"(((\nXXX(\nXXXXhello\nXXXXkitty\nXXXX)\nXXX)\nXX)\nX)"},
    {u"(hello(kitty))", 3, u"(\nXhello\nX(\nXXkitty\nXX)\nX)"},
    {u"(hello(kitty))", 8, u"(hello\nX(\nXXkitty)\nX)"},
    {u"(((hello))()(kit))", 8, u"(((\nXXXhello\nXXX)) ()\nX(kit))"},
    {u"((hello))()(kitty)", 8, u"((\nXXhello)\nX) ()\n(kitty)"},
    {u"hello(kitty)", 8, u"hello\n(kitty)"},
    {u"", 8, u""},
};

struct TokenCase {
  const char16_t* text;
  int width;
  int64_t count;
  int64_t tokensWidth;
};

const TokenCase kTokenizings[] = {
    {u"(1 2 3)", 100, 5, 7},
    {u"(1 \"banana\" 3)", 100, 5, 14},
    {u"(1 (((2)) \"banana\") 3)", 100, 12, 22},
    {u"(\"a \\\"b\\\" c\" \"d\\\\\")", 100, 4, 19},
    {u"(1 2 3)", 0, 1, 1},
    {u"(1 2 3)", 1, 2, 2},
    {u"(1 2 3)", 2, 3, 4},
    {u"(1 2 3)", 3, 3, 4},
    {u"(1 2 3)", 4, 4, 6},
};

}  // namespace

int U_string::testPrettyPrintLisp() {
  int failures = 0;
  for (const LayoutCase& c : kLayouts)
    failures += expectNewText(prettyPrintLisp(c.text, c.width, 50, u"X", 1), c.expected, c.text);
  // Indents never pass the maximum width, in whole indent texts; the room
  // left on the line grows with it.
  failures += expectNewText(prettyPrintLisp(u"((hello kitty))", 3, 1, u"X", 1), u"((\nXhello\nXkitty\nX))",
                            u"maximum indent 1");
  failures += expectNewText(prettyPrintLisp(u"(hello kitty)", 3, 100, u"XXX", 3), u"(\nXXXhello\nXXXkitty\nXXX)",
                            u"indent text of width 3");
  for (const TokenCase& c : kTokenizings) {
    U_array tokens;
    tokenizeLispLine(&tokens, c.text, c.width);
    failures += expectInt(tokens.length() / 3, c.count, c.text);
    failures += expectInt(lispTokensWidth(tokens), c.tokensWidth, c.text);
  }
  return failures;
}

U_REGISTER_SELF_TEST(U_string, testPrettyPrintLisp);
