// The parenthesised text pretty printer: tokens, indents and line breaks.
#include <catch.hpp>

#include <string>

#include "test_support.h"
#include "u/text/u_pretty_print.h"

namespace {

// Laid out with the indent text "X" of width 1 and a maximum indent of 50.
std::string layout(const char16_t* text, int width) {
  return takeText(U_string::prettyPrintLisp(text, width, 50, u"X", 1));
}

// What one tokenizing pass gives. The written text is rebuilt from the tokens alone, so it shows
// where spaces are put back, while rest shows where in the input the pass stopped.
struct Tokenized {
  uint32_t count;
  int64_t width;
  std::string written;
  std::string rest;
};

Tokenized tokenize(const char16_t* text, int width) {
  U_array tokens;
  const char16_t* rest = U_string::tokenizeLispLine(&tokens, text, width);
  U_array written;
  // Starting as an empty text, the array still yields an empty string when there are no tokens to
  // append.
  written.setEmptyString();
  U_string::appendLispTokens(&written, tokens);
  // A token takes three entries in the array, so "(1 2 3)" fills 15 entries and counts as 5
  // tokens.
  return {tokens.length() / 3, U_string::lispTokensWidth(tokens), u8(written.stringBuffer()), u8(rest)};
}

}  // namespace

TEST_CASE("prettyPrintLisp keeps texts that fit", "[u_pretty_print]") {
  for (const char16_t* text : {u"hello", u"(hello)", u"(((hello)))", u"(((hello 1 2 3 () 4)))", u"(a \"b c\" :d)"}) {
    INFO(u8(text));
    CHECK(layout(text, 100) == u8(text));
  }
  // Runs of whitespace between tokens become one space, or none where a
  // parenthesis makes the boundary.
  CHECK(layout(u"  (a\t\tb\n(  c ) )  ", 100) == "(a b (c))");
  CHECK(layout(u"", 100).empty());
  CHECK(layout(u" \n\t ", 100).empty());
  // A null text is accepted and gives the same empty result as a text of whitespace.
  CHECK(takeText(U_string::prettyPrintLisp(nullptr, 100, 50, u"X", 1)).empty());
}

// A token wider than the line is kept whole, as "hello" at width 3 shows. A closing parenthesis
// that starts a line is indented like the contents it closes, not like its opener: "(hello kitty)"
// at width 3 opens at column 0 and ends with "X)".
TEST_CASE("prettyPrintLisp breaks lines that do not fit", "[u_pretty_print]") {
  struct Case {
    const char16_t* text;
    int width;
    const char* expected;
  } cases[] = {
      {u"hello", 3, "hello"},
      {u"hello kitty", 3, "hello\nkitty"},
      {u"(hello kitty)", 3, "(\nXhello\nXkitty\nX)"},
      {u"((hello kitty))", 3, "((\nXXhello\nXXkitty\nXX)\nX)"},
      {u"((((hello kitty))))", 3, "(((\nXXX(\nXXXXhello\nXXXXkitty\nXXXX)\nXXX)\nXX)\nX)"},
      {u"(hello(kitty))", 3, "(\nXhello\nX(\nXXkitty\nXX)\nX)"},
      {u"(hello(kitty))", 8, "(hello\nX(\nXXkitty)\nX)"},
      {u"(((hello))()(kit))", 8, "(((\nXXXhello\nXXX)) ()\nX(kit))"},
      {u"((hello))()(kitty)", 8, "((\nXXhello)\nX) ()\n(kitty)"},
      {u"hello(kitty)", 8, "hello\n(kitty)"},
      // A keyword does not end a line: it stays with the value after it.
      {u"a :key value more", 10, "a\n:key value\nmore"},
      // Width 0 still takes one token a line.
      {u"(a b)", 0, "(\nXa\nXb\nX)"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text) << " at width " << c.width);
    CHECK(layout(c.text, c.width) == c.expected);
  }
}

// The limit is in columns, not levels. With a maximum of 2 and an indent 1 wide, a and b sit four
// levels deep but get "XX"; the last closer is at level 1, below the limit, and gets "X".
TEST_CASE("prettyPrintLisp limits the indent to its maximum width", "[u_pretty_print]") {
  CHECK(takeText(U_string::prettyPrintLisp(u"((((a b))))", 3, 2, u"X", 1)) == "(((\nXX(\nXXa\nXXb\nXX)\nXX)\nXX)\nX)");
  CHECK(takeText(U_string::prettyPrintLisp(u"(hello kitty)", 3, 50, u"--", 2)) == "(\n--hello\n--kitty\n--)");
  // An indent that takes no columns is written in full.
  CHECK(takeText(U_string::prettyPrintLisp(u"((a b))", 2, 0, u".", 0)) == "((\n..a\n..b)\n.)");
}

TEST_CASE("tokenizeLispLine cuts tokens and counts their spaces", "[u_pretty_print]") {
  struct Case {
    const char16_t* text;
    int width;
    uint32_t count;
    // Can exceed the width asked for, because the token that crosses the limit is still taken. At
    // width 2, "(1" is exactly 2 wide, so " 2" is added as well and the total is 4; at width 1 the
    // pass stops after "(1".
    int64_t tokensWidth;
    const char* written;
  } cases[] = {
      {u"(1 2 3)", 100, 5, 7, "(1 2 3)"},
      {u"(1 \"banana\" 3)", 100, 5, 14, "(1 \"banana\" 3)"},
      {u"(1 (((2)) \"banana\") 3)", 100, 12, 22, "(1 (((2)) \"banana\") 3)"},
      {u"(1 2 3)", 0, 1, 1, "("},
      {u"(1 2 3)", 1, 2, 2, "(1"},
      {u"(1 2 3)", 2, 3, 4, "(1 2"},
      {u"(1 2 3)", 3, 3, 4, "(1 2"},
      {u"(1 2 3)", 4, 4, 6, "(1 2 3"},
      // Quotes: an escaped quote or backslash stays inside; unclosed runs to the end.
      {u"\"a\\\"b\" c", 100, 2, 8, "\"a\\\"b\" c"},
      {u"\"a\\\\\" c", 100, 2, 7, "\"a\\\\\" c"},
      {u"\"open (x y", 100, 1, 10, "\"open (x y"},
      {u"a\"b\"c", 100, 3, 7, "a \"b\" c"},
      {u"", 100, 0, 0, ""},
      {u"   ", 100, 0, 0, ""},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text) << " at width " << c.width);
    Tokenized t = tokenize(c.text, c.width);
    CHECK(t.count == c.count);
    CHECK(t.width == c.tokensWidth);
    CHECK(t.written == c.written);
  }
  // The position returned is just after the last token taken.
  CHECK(tokenize(u"(1 2 3)", 2).rest == " 3)");
  // Whitespace after the last token is left in the rest, not swallowed with the token.
  CHECK(tokenize(u"ab  ", 100).rest == "  ");
}

// Whole copies are written, as many as the level asks for and the maximum has room for: level 3,
// maximum 5 and the 2-wide "ab" leave room for 5 / 2 = 2 copies, so "abab". A negative level or a
// null indent text writes nothing.
TEST_CASE("appendIndent repeats the indent text within the maximum width", "[u_pretty_print]") {
  struct Case {
    int level, maxWidth;
    const char16_t* indent;
    int indentWidth;
    const char* expected;
  } cases[] = {
      {2, 100, u"X", 1, "XX"}, {2, 1, u"X", 1, "X"},   {2, 100, u"XXX", 3, "XXXXXX"}, {2, 0, u"XXX", 3, ""},
      {0, 100, u"X", 1, ""},   {-3, 100, u"X", 1, ""}, {3, 5, u"ab", 2, "abab"},      {2, 100, nullptr, 1, ""},
  };
  for (const Case& c : cases) {
    INFO("level " << c.level << " max " << c.maxWidth << " width " << c.indentWidth);
    U_array text;
    text.setEmptyString();
    U_string::appendIndent(&text, c.level, c.maxWidth, c.indent, c.indentWidth);
    CHECK(u8(text.stringBuffer()) == c.expected);
  }
}

TEST_CASE("appendLispTokens skips a token list of the wrong shape", "[u_pretty_print]") {
  U_array text;
  text.setEmptyString();
  // Both arrays have three entries, the right length for one token, so the length cannot be what
  // rejects them; the entries themselves do not form a token.
  U_array notTokens{U_val(1), U_val(2), U_val(3)};
  U_string::appendLispTokens(&text, notTokens);
  U_array ints(1, 2, 3);
  U_string::appendLispTokens(&text, ints);
  CHECK(u8(text.stringBuffer()).empty());
}
