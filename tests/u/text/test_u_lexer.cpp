// The text-form lexer: token sequences and modes, the scanners, the
// character classes, the bare-symbol test, and reading at the very end of
// exactly sized texts.
#include <catch.hpp>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "u/text/u_lexer.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// One token as text: the kind, and for the kinds that carry a value, the value.
std::string describe(int kind, const U_val& v) {
  char buf[64];
  switch (kind) {
    case U_lexer::TokenSymbol: return "sym:" + u8(v.getSymbolZ()->name_);
    // A string token whose value is not a wide text shows as "str?", which matches no row and so
    // fails the comparison.
    case U_lexer::TokenString: return v.isWcs() ? "str:" + u8(v.u_.wcs) : "str?";
    case U_lexer::TokenInt: return "int:" + std::to_string(v.getIntZ());
    // Seventeen significant digits tell any two doubles apart, which is why the row for "x.10"
    // expects 0.10000000000000001.
    case U_lexer::TokenReal: std::snprintf(buf, sizeof buf, "real:%.17g", v.getDoubleZ()); return buf;
    case U_lexer::TokenPointer:
      std::snprintf(buf, sizeof buf, "ptr:%llx",
                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v.getPointerZ())));
      return buf;
    // Tokens without a value appear as their bare number in the tables below.
    default: return std::to_string(kind);
  }
}

// Every token up to and including an error or the end.
std::vector<std::string> tokens(U_lexer& lexer) {
  std::vector<std::string> out;
  // The bound keeps a lexer that stops advancing from hanging the test; the list would then be too
  // long to match.
  for (int guard = 0; guard < 100; ++guard) {
    // A fresh value for each token, so that one left over from an earlier token cannot pass for a
    // new one.
    U_val v;
    int kind = lexer.nextToken(v);
    out.push_back(describe(kind, v));
    if (kind == U_lexer::TokenError || kind == U_lexer::TokenEnd) break;
  }
  return out;
}

// Reads the bytes gathered by the lexer as spaced hex pairs, or "none" when the lexer reports that
// it has none.
std::string collectedBytes(U_lexer& lexer) {
  const uint8_t* bytes = nullptr;
  uint32_t count = 0;
  if (lexer.byteBuffer(&bytes, &count) != Ok) return "none";
  std::string out;
  // Room for exactly two hex digits and the terminating 0.
  char buf[4];
  for (uint32_t i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    out += (i ? " " : "") + std::string(buf);
  }
  return out;
}

std::string collectedText(U_lexer& lexer) {
  const char16_t* text = nullptr;
  uint32_t length = 0;
  if (lexer.textBuffer(&text, &length) != Ok) return "none";
  // The reported length must match the distance to the terminator, so the collected text is
  // terminated and holds no 0 inside.
  CHECK(std::char_traits<char16_t>::length(text) == length);
  return u8(text);
}

using Tokens = std::vector<std::string>;

}  // namespace

// In the expected lists 18 is the end and 0 an error, and both finish a list. 10 and 11 are the
// openers #[ and #<, while 15 and 16 are one chunk of bytes or of quoted text inside #[. The row
// of plain punctuation gives the numbers 2 to 9.
TEST_CASE("token sequences", "[u_lexer]") {
  // Some limits the rows fix: a run of operator units is cut at 8, so nine exclamation marks give
  // two symbols. A byte chunk with an odd number of digits is an error and adds nothing, so "abc"
  // after "abcd" leaves AB CD. An empty quoted chunk still gives token 16, though no text is
  // collected. A minus inside a name is an error, but one in front of it belongs to the name.
  struct Case {
    const char16_t* text;
    Tokens tokens;
    const char* bytes;  // collected bytes afterwards, unless null
    const char* text_;  // collected text chunks afterwards, unless null
  } cases[] = {
      // Byte arrays.
      {u"#[ 1f ff0f ]", {"10", "15", "15", "7", "18"}, "1F FF 0F", nullptr},
      {u"#[fffffe]", {"10", "15", "7", "18"}, "FF FF FE", nullptr},
      {u"#[abcd abc", {"10", "15", "0"}, "AB CD", nullptr},
      {u"#[]", {"10", "7", "18"}, "none", nullptr},
      {u"#[ AbCd // bytes\n 00 ]x", {"10", "15", "15", "7", "sym:x", "18"}, "AB CD 00", nullptr},
      {u"#[ab", {"10", "15", "0"}, "AB", nullptr},  // unclosed
      {u"#[-f]", {"10", "0"}, "none", nullptr},
      {u"#[fg]", {"10", "0"}, "none", nullptr},
      {u"#[ab \"x\"]", {"10", "15", "0"}, "AB", nullptr},
      // Text arrays.
      {u"#[\"ab\" \"c\\n\"]",
       {"10", "16", "16", "7", "18"},
       nullptr,
       "ab"
       "c\n"},
      {u"#[ \"\" ]", {"10", "16", "7", "18"}, nullptr, "none"},
      {u"#[\"ab\" ff]", {"10", "16", "0"}, nullptr, "ab"},
      {u"#[\"ab", {"10", "0"}, nullptr, "none"},
      // Angle brackets.
      {u"#<0x1f>", {"11", "ptr:1f", "9", "18"}, nullptr, nullptr},
      {u"#< 0x1f >", {"11", "ptr:1f", "9", "18"}, nullptr, nullptr},
      {u"#<0xDEADbeef>", {"11", "ptr:deadbeef", "9", "18"}, nullptr, nullptr},
      {u"#<\"ab\">", {"11", "str:ab", "9", "18"}, nullptr, nullptr},
      {u"#< \"a b\" >", {"11", "str:a b", "9", "18"}, nullptr, nullptr},
      {u"#<0x-1f>", {"11", "0"}, nullptr, nullptr},
      {u"#<0X1f>", {"11", "0"}, nullptr, nullptr},
      {u"#<1f>", {"11", "0"}, nullptr, nullptr},
      {u"#<0x>", {"11", "0"}, nullptr, nullptr},
      {u"#<", {"11", "0"}, nullptr, nullptr},
      // Punctuation.
      {u"( ) [ ] { } < >", {"2", "3", "6", "7", "4", "5", "8", "9", "18"}, nullptr, nullptr},
      {u"{\"ab\"}", {"4", "str:ab", "5", "18"}, nullptr, nullptr},
      {u"<=a", {"sym:<=", "sym:a", "18"}, nullptr, nullptr},
      {u"> = >=", {"9", "sym:=", "sym:>=", "18"}, nullptr, nullptr},
      // Symbols.
      {u"hello", {"sym:hello", "18"}, nullptr, nullptr},
      {u"!", {"sym:!", "18"}, nullptr, nullptr},
      {u"!!", {"sym:!!", "18"}, nullptr, nullptr},
      {u"!!!", {"sym:!!!", "18"}, nullptr, nullptr},
      {u"!!!!!!!!", {"sym:!!!!!!!!", "18"}, nullptr, nullptr},
      {u"!!!!!!!!!", {"sym:!!!!!!!!", "sym:!", "18"}, nullptr, nullptr},
      {u"-abc", {"sym:-abc", "18"}, nullptr, nullptr},
      {u"-1x", {"sym:-1x", "18"}, nullptr, nullptr},
      {u"a-b", {"0"}, nullptr, nullptr},
      {u"- 5", {"sym:-", "int:5", "18"}, nullptr, nullptr},
      {u"+1", {"sym:+", "int:1", "18"}, nullptr, nullptr},
      {u"-=x", {"sym:-=", "sym:x", "18"}, nullptr, nullptr},
      {u"*foo", {"sym:*", "sym:foo", "18"}, nullptr, nullptr},
      {u"x.a", {"sym:x", "sym:.", "sym:a", "18"}, nullptr, nullptr},
      {u"x.10", {"sym:x", "real:0.10000000000000001", "18"}, nullptr, nullptr},
      {u"_foo :absolute", {"sym:_foo", "sym::absolute", "18"}, nullptr, nullptr},
      {u"a\"b\"", {"sym:a", "str:b", "18"}, nullptr, nullptr},
      {u"\u00e9t\u00e9 \xd83d\xde00", {"sym:\u00e9t\u00e9", "sym:\U0001F600", "18"}, nullptr, nullptr},
      // Numbers.
      {u"123", {"int:123", "18"}, nullptr, nullptr},
      {u"-21 0", {"int:-21", "int:0", "18"}, nullptr, nullptr},
      {u"123.", {"real:123", "18"}, nullptr, nullptr},
      {u".5", {"real:0.5", "18"}, nullptr, nullptr},
      {u"-.5", {"real:-0.5", "18"}, nullptr, nullptr},
      {u"1.5e3)", {"real:1500", "3", "18"}, nullptr, nullptr},
      {u"1e5", {"0"}, nullptr, nullptr},
      {u"0x10", {"0"}, nullptr, nullptr},
      {u"1.5.3", {"0"}, nullptr, nullptr},
      // Integer literals beyond 32 bits read as reals of their exact value, never wrapped.
      {u"2147483647 2147483648", {"int:2147483647", "real:2147483648", "18"}, nullptr, nullptr},
      {u"-2147483648 -2147483649 4294967296",
       {"int:-2147483648", "real:-2147483649", "real:4294967296", "18"},
       nullptr,
       nullptr},
      {u"99999999999999999999", {"real:1e+20", "18"}, nullptr, nullptr},
      // Strings.
      {u"\"hello\"", {"str:hello", "18"}, nullptr, nullptr},
      {u"\"a\\\"b\\\\\"", {"str:a\"b\\", "18"}, nullptr, nullptr},
      {u"\"abc", {"0"}, nullptr, nullptr},
      {u"\"a\tb\"", {"0"}, nullptr, nullptr},
      // Comments, whitespace, end and errors.
      {u"", {"18"}, nullptr, nullptr},
      {u"  \t\n // only a comment", {"18"}, nullptr, nullptr},
      {u"x // comment\ny//\nz", {"sym:x", "sym:y", "sym:z", "18"}, nullptr, nullptr},
      {u"a / b", {"sym:a", "sym:/", "sym:b", "18"}, nullptr, nullptr},
      {u"#", {"0"}, nullptr, nullptr},
      {u"#x", {"0"}, nullptr, nullptr},
      {u";", {"0"}, nullptr, nullptr},
      {u"\\", {"0"}, nullptr, nullptr},
      {u"1\r\n", {"0"}, nullptr, nullptr},
      {u"a\r\n", {"0"}, nullptr, nullptr},
      {u"\r", {"0"}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    U_lexer lexer(c.text);
    CHECK(tokens(lexer) == c.tokens);
    // Read after the whole text is done, so what was collected must survive the closing bracket
    // and the tokens after it.
    if (c.bytes) CHECK(collectedBytes(lexer) == c.bytes);
    if (c.text_) CHECK(collectedText(lexer) == c.text_);
  }
}

// Mode 1 is the normal one. The opener already looks ahead: #[ goes to 3 when a quote follows and
// to 2 otherwise, even for an empty pair, and #< goes to 4 unless a quote follows. A pointer
// returns to mode 1 once it is read, before the closing bracket, whereas the chunk modes last
// until that bracket.
TEST_CASE("modes move with #[, #< and their closers", "[u_lexer]") {
  struct Case {
    const char16_t* text;
    std::vector<int> modes;  // mode after each token
  } cases[] = {
      {u"#[ab]", {2, 2, 1, 1}},  {u"#[\"x\"]", {3, 3, 1, 1}}, {u"#[]x", {2, 1, 1, 1}},
      {u"#<0x1>", {4, 1, 1, 1}}, {u"#<\"a\">", {1, 1, 1, 1}}, {u"#<x", {4, 4}},  // a bad pointer keeps the pointer mode
      {u"#[ab x", {2, 2, 2}},                                                    // a bad chunk keeps the chunk mode
  };
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    U_lexer lexer(c.text);
    std::vector<int> modes;
    // Runs for as many tokens as the row has modes and does not stop at the end or at an error, so
    // those calls must keep the mode too.
    for (size_t i = 0; i < c.modes.size(); ++i) {
      U_val v;
      lexer.nextToken(v);
      modes.push_back(lexer.mode_);
    }
    CHECK(modes == c.modes);
  }
}

TEST_CASE("an error leaves the position at the bad token; the end repeats", "[u_lexer]") {
  const char16_t* text = u"x  #y";
  U_lexer lexer(text);
  U_val v;
  CHECK(lexer.nextToken(v) == U_lexer::TokenSymbol);
  // A known value, set to show that neither an error nor the end writes to the output.
  v = U_val(42);
  CHECK(lexer.nextToken(v) == U_lexer::TokenError);
  // The x and two spaces are 3 units: blanks before the bad token are passed, the token itself is
  // not.
  CHECK(lexer.pos_ == text + 3);
  CHECK(v.getIntZ() == 42);  // left alone

  U_lexer done(u"  ");
  for (int i = 0; i < 3; ++i) CHECK(done.nextToken(v) == U_lexer::TokenEnd);
  CHECK(v.getIntZ() == 42);

  // A null text behaves like an empty one.
  U_lexer null(nullptr);
  CHECK(null.nextToken(v) == U_lexer::TokenEnd);

  U_lexer badMode(u"x");
  // A mode outside the known ones makes even a good text an error.
  badMode.mode_ = 9;
  CHECK(badMode.nextToken(v) == U_lexer::TokenError);
}

TEST_CASE("values are interned and independent of the source text", "[u_lexer]") {
  char16_t source[] = u"apple \"pie\" apple \"pie\"";
  U_lexer lexer(source);
  U_val sym1, str1, sym2, str2;
  REQUIRE(lexer.nextToken(sym1) == U_lexer::TokenSymbol);
  REQUIRE(lexer.nextToken(str1) == U_lexer::TokenString);
  REQUIRE(lexer.nextToken(sym2) == U_lexer::TokenSymbol);
  REQUIRE(lexer.nextToken(str2) == U_lexer::TokenString);
  CHECK(sym1.getSymbolZ() == sym2.getSymbolZ());
  CHECK(sym1.getSymbolZ() == U::internSymbol(u"apple"));
  REQUIRE(str1.isWcs());
  // Compares addresses, not contents: equal strings must share one interned copy.
  CHECK(str1.u_.wcs == str2.u_.wcs);
  CHECK(str1.u_.wcs == U::internString(u"pie"));
  // Wipes the source so that a value still pointing into it would no longer read correctly below.
  std::memset(source, 0, sizeof source);
  CHECK(u8(sym1.getSymbolZ()->name_) == "apple");
  CHECK(u8(str1.u_.wcs) == "pie");
}

TEST_CASE("a second lexer peeks from another's position", "[u_lexer]") {
  U_lexer main(u"x.a y");
  U_val v;
  REQUIRE(main.nextToken(v) == U_lexer::TokenSymbol);
  CHECK(U_lexer::accessorMayFollow(main.pos_));
  // The text given here does not matter, as the position is replaced at once. Position and mode
  // have to be set together, because the mode decides how the next units are read.
  U_lexer peek(u"");
  peek.pos_ = main.pos_;
  peek.mode_ = U_lexer::ModeNormal;
  REQUIRE(peek.nextToken(v) == U_lexer::TokenSymbol);
  CHECK(u8(v.getSymbolZ()->name_) == ".");
  // The main lexer reads the point again, which shows that the peek did not move it.
  REQUIRE(main.nextToken(v) == U_lexer::TokenSymbol);
  CHECK(u8(v.getSymbolZ()->name_) == ".");
}

// Returns the number of units read, or 0 for failure. The int must be followed by a delimiter or
// the end, so "1<" gives 1 but "123x" and "1." give 0. A minus is part of the number, a plus is
// not.
TEST_CASE("lexInt", "[u_lexer]") {
  struct Case {
    const char16_t* text;
    int length;
    int32_t value;  // expected when length > 0; else the output stays -7
  } cases[] = {
      {u"123x", 0, -7},
      {u"--1", 0, -7},
      {u"-", 0, -7},
      {u"+1", 0, -7},
      {u" 1", 0, -7},
      {u"1.", 0, -7},
      {u"", 0, -7},
      {u"1<", 1, 1},
      {u"-21<", 3, -21},
      {u"123<", 3, 123},
      {u"0", 1, 0},
      {u"-0 ", 2, 0},
      {u"7\n", 1, 7},
      {u"9(", 1, 9},
      {u"2147483647", 10, 2147483647},
      {u"-2147483648", 11, -2147483647 - 1},
      // Outside 32 bits: no int (the reader takes them as reals).
      {u"2147483648", 0, -7},
      {u"4294967295", 0, -7},
      {u"-2147483649", 0, -7},
      {u"99999999999", 0, -7},
      {u"99999999999999999999", 0, -7},
  };
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    // The marker -7 is no row's real value, so finding it afterwards proves that a failed scan
    // leaves the output alone.
    int32_t v = -7;
    CHECK(U_lexer::lexInt(c.text, &v) == c.length);
    CHECK(v == c.value);
  }
}

// A point needs a digit after it before an exponent may follow, and an exponent needs a point
// before it and digits of its own; otherwise the result is 0 units. Overflow is no failure:
// "1.5e999" is read in full as infinity. Unlike fastWcstod there is no 22-unit limit: in the
// 25-unit row the exponent comes after unit 23 and still turns 1e-21 into 1e-16.
TEST_CASE("lexDouble", "[u_lexer]") {
  struct Case {
    const char16_t* text;
    int length;
    double value;  // expected when length > 0; else the output stays -7
  } cases[] = {
      // The rows beyond those of U_lexer::testDouble(), which runs as a self-test.
      {u"9.e+10", 0, -7},
      {u"1e+10", 0, -7},
      {u"1e", 0, -7},
      {u"1e+", 0, -7},
      {u"1e+-10", 0, -7},
      {u"0.0x", 0, -7},
      {u".", 0, -7},
      {u"9 .", 0, -7},
      {u"-.", 0, -7},
      {u"1.0e", 0, -7},
      {u"1.0e+", 0, -7},
      {u"1.5.3", 0, -7},
      {u"", 0, -7},
      {u"0.0", 3, 0.0},
      {u"-2.5", 4, -2.5},
      {u"1.5e999", 7, HUGE_VAL},
      // The whole token takes part in the value, however long.
      {u"1.000000000000000000009", 23, 1.0},
      {u"0.000000000000000000001e5", 25, 1e-16},
      {u"1234567890123456789012345.0", 27, 1234567890123456789012345.0},
  };
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    double v = -7;
    CHECK(U_lexer::lexDouble(c.text, &v) == c.length);
    CHECK(v == c.value);
  }
}

TEST_CASE("lexDouble ignores the process locale", "[u_lexer]") {
  // A null name only asks for the current locale. The answer is copied because later setlocale
  // calls may overwrite the library's string.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "C"};
  // "C" comes last and is always available, so the loop ends with a known locale even when no
  // comma locale is installed.
  for (const char* name : commaLocales)
    if (std::setlocale(LC_ALL, name)) break;
  INFO("locale: " << std::setlocale(LC_ALL, nullptr));
  double v = 0;
  // A scan that followed a comma locale would stop at the point and get 1.
  CHECK(U_lexer::lexDouble(u"1.5", &v) == 3);
  CHECK(v == 1.5);
  CHECK(U_lexer::lexDouble(u"-12.25e1", &v) == 8);
  CHECK(v == -122.5);
  std::setlocale(LC_ALL, saved.c_str());
}

// Takes bare hex digits with an optional minus and no 0x. Both scanners read the same units, but
// lexHexInt keeps just the low 32 bits: 123456789abc gives 0x56789abc, and ffffffff gives -1. A 1
// followed by sixteen zeros is 2 to the 64th, so nothing of it remains in 64 bits.
TEST_CASE("lexHex and lexHexInt", "[u_lexer]") {
  struct Case {
    const char16_t* text;
    int length;
    int64_t value;
    int32_t low;  // lexHexInt's value
  } cases[] = {
      {u"", 0, -7, -7},
      {u"-", 0, -7, -7},
      {u"g", 0, -7, -7},
      {u"1fz", 0, -7, -7},
      {u"ff.", 0, -7, -7},
      {u"1f", 2, 0x1f, 0x1f},
      {u"aBcD ", 4, 0xabcd, 0xabcd},
      {u"-1f]", 3, -0x1f, -0x1f},
      {u"ffffffff", 8, 0xffffffffLL, -1},
      {u"123456789abc)", 12, 0x123456789abcLL, 0x56789abc},
      {u"ffffffffffffffff", 16, -1, -1},
      {u"10000000000000000", 17, 0, 0},  // beyond 64 bits wraps
  };
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    int64_t v = -7;
    CHECK(U_lexer::lexHex(c.text, &v) == c.length);
    CHECK(v == c.value);
    int32_t low = -7;
    CHECK(U_lexer::lexHexInt(c.text, &low) == c.length);
    CHECK(low == c.low);
  }
}

TEST_CASE("lexString", "[u_lexer]") {
  struct Case {
    const char16_t* text;  // after the opening quote
    int length;
    const char16_t* decoded;  // when length >= 0
  } cases[] = {
      {u"\"", 0, u""},
      {u"", -1, nullptr},
      {u"12\\3\"", -1, nullptr},
      {u"\\\t\"", -1, nullptr},
      {u"\\", -1, nullptr},
      {u"-xxx", -1, nullptr},
      {u"a\nb\"", -1, nullptr},
      {u"a\rb\"", -1, nullptr},
      {u"a\x7f\"", -1, nullptr},
      {u"1<\"", 2, u"1<"},
      {u"1\\\\<\"", 4, u"1\\<"},
      {u"1\\t<\"", 4, u"1\t<"},
      {u"1\\n<\"", 4, u"1\n<"},
      {u"1\\r<\"", 4, u"1\r<"},
      {u"\\\"q\\\"\"", 5, u"\"q\""},
      {u"1\\\n<\"", 4, u"1<"},
      {u"\u00e9\xd83d\xde00\"rest", 3, u"\u00e9\xd83d\xde00"},
      {u"a;#()//\"", 7, u"a;#()//"},
      {u"a\\u0001b\"", 8,
       u"a\x01"
       u"b"},
      {u"\\u00e9\\u00C9\\u007F\"", 18, u"\u00e9\u00c9\x7f"},
      {u"\\u12\"", -1, nullptr},
      {u"\\u12", -1, nullptr},
      {u"\\uZZZZ\"", -1, nullptr},
      {u"\\u0000\"", -1, nullptr},
  };
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    U_array out;
    // Earlier content shows that a successful scan replaces the output instead of adding to it.
    out.appendWcs(u"old");
    CHECK(U_lexer::lexString(c.text, &out) == c.length);
    if (c.length >= 0) CHECK(u8(out.stringBuffer()) == u8(c.decoded));
  }
}

// Every seventh unit is an escape, 43 of the 300, so the source has 343 units and the decoded text
// 300. The returned length must be the 343.
TEST_CASE("lexString decodes texts longer than one run", "[u_lexer]") {
  std::u16string text, expected;
  for (int i = 0; i < 300; ++i) {
    text += (i % 7 == 0) ? u"\\n" : u"x";
    expected += (i % 7 == 0) ? u'\n' : u'x';
  }
  std::u16string quoted = text + u"\"";
  U_array out;
  CHECK(U_lexer::lexString(quoted.c_str(), &out) == static_cast<int>(text.size()));
  CHECK(u8(out.stringBuffer()) == u8(expected));
}

// Returns the length of the symbol at the start, or 0. Unlike the number scanners, a failure
// empties the output, so the old content must be gone in every row. What follows decides too:
// "a.b" gives "a", since a point ends a name, but "a-b" is no symbol at all.
TEST_CASE("lexSymbol", "[u_lexer]") {
  struct Case {
    const char16_t* text;
    int length;
    const char* name;  // when length > 0
  } cases[] = {
      {u".foo", 1, "."},    {u"..", 1, "."},       {u".[", 1, "."},       {u",foo", 1, ","},
      {u"*foo", 1, "*"},    {u"*1", 1, "*"},       {u"_foo<", 4, "_foo"}, {u"<<", 1, "<"},
      {u"<[", 1, "<"},      {u"a[", 1, "a"},       {u"!=x", 2, "!="},     {u"||a", 2, "||"},
      {u"+=", 2, "+="},     {u">=>", 2, ">="},     {u"!!x", 2, "!!"},     {u"!!!!x", 4, "!!!!"},
      {u"-", 1, "-"},       {u"-)", 1, "-"},       {u"-.", 1, "-"},       {u"-x", 2, "-x"},
      {u"-1x", 3, "-1x"},   {u"a.b", 1, "a"},      {u"a:b c", 3, "a:b"},  {u"x\u00e9", 2, "x\u00e9"},
      {u"a-b", 0, nullptr}, {u"--", 0, nullptr},   {u"1a", 0, nullptr},   {u"", 0, nullptr},
      {u" a", 0, nullptr},  {u"#a", 0, nullptr},   {u";", 0, nullptr},    {u"\"a", 0, nullptr},
      {u"\\a", 0, nullptr}, {u"a\\b", 0, nullptr}, {u"a\rb", 0, nullptr}, {u"\x01", 0, nullptr},
  };
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    U_array out;
    out.appendWcs(u"old");
    CHECK(U_lexer::lexSymbol(c.text, &out) == c.length);
    CHECK(u8(out.stringBuffer()) == (c.name ? c.name : ""));
  }
}

// The whole text has to be one symbol, so "<x" fails although lexSymbol would take the "<". The
// test is also stricter than the scanner: lexSymbol reads "-x" as a symbol, but here it is not
// bare.
TEST_CASE("isSymbolText decides which names print bare", "[u_lexer]") {
  struct Case {
    const char16_t* text;
    bool bare;
  } cases[] = {
      {u"(", true},
      {u")", true},
      {u"<", true},
      {u">", true},
      {u"_foo", true},
      {u"foo", true},
      {u".", true},
      {u",", true},
      {u"*", true},
      {u"-", true},
      {u"!!!", true},
      {u"!!!!!!!!", true},
      {u"!=", true},
      {u"<=", true},
      {u":key", true},
      {u"true", true},
      {u"\u00e9t\u00e9", true},
      {u"<x", false},
      {u"x>", false},
      {u"(x", false},
      {u"x(", false},
      {u"", false},
      {u"foo\\", false},
      {u"foo#", false},
      {u"1foo", false},
      {u".foo", false},
      {u"...", false},
      {u".x", false},
      {u"x.", false},
      {u"***", false},
      {u"*a*", false},
      {u"*1", false},
      {u"1*", false},
      {u"1a", false},
      {u"1.", false},
      {u"-x", false},
      {u"a-b", false},
      {u"!!!!!!!!!", false},
      {u"!!!x", false},
      {u"!=x", false},
      {u"a b", false},
      {u"a\rb", false},
      {u"\"a", false},
      {u";a", false},
      {u"a;", false},
      {u"10", false},
  };
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    CHECK(U_lexer::isSymbolText(c.text) == c.bare);
  }
  CHECK_FALSE(U_lexer::isSymbolText(nullptr));
}

TEST_CASE("character classes", "[u_lexer]") {
  // The 0 unit is added as a counted string, because a literal holding it would be cut at that
  // point.
  const std::u16string delimiters = std::u16string(1, u'\0') + u"\t\n \"#();<>[]{}~!$%&'*+,/=?@^|`";
  const std::u16string operators = u"!$%&'*+,./=?@^~|`()[]{}<>";
  // The counter is wider than char16_t; a 16-bit one would wrap to 0 after 0xFFFF and the loop
  // would never end.
  for (uint32_t c = 0; c < 0x10000; ++c) {
    char16_t u = static_cast<char16_t>(c);
    bool delimiter = c < 0x80 && delimiters.find(u) != std::u16string::npos;
    bool op = c < 0x80 && operators.find(u) != std::u16string::npos;
    INFO("unit " << c);
    // Asserts only on a mismatch, which spares Catch three assertions for each of the 65536 units.
    if (U_lexer::isDelimiter(u) != delimiter) CHECK(U_lexer::isDelimiter(u) == delimiter);
    // The point is the one unit that breaks a symbol without being a delimiter, which lets a
    // number such as "1.5" run on through it.
    if (U_lexer::isSymbolBreak(u) != (delimiter || u == u'.'))
      CHECK(U_lexer::isSymbolBreak(u) == (delimiter || u == u'.'));
    if (U_lexer::isOperatorChar(u) != op) CHECK(U_lexer::isOperatorChar(u) == op);
  }
  CHECK_FALSE(U_lexer::isDelimiter(u'\r'));
  CHECK_FALSE(U_lexer::isDelimiter(u'.'));
  CHECK(U_lexer::isSymbolBreak(u'.'));
  CHECK_FALSE(U_lexer::isOperatorChar(u'-'));
}

// A comment runs to the line break or to the end of the text, and a carriage return is not blank,
// so nothing is skipped before it. A lone slash is left for the lexer to read as a symbol.
TEST_CASE("whitespace, comments, the end and a following point", "[u_lexer]") {
  struct Case {
    const char16_t* text;
    int skipped;  // units skipSpaceAndComments passes over
    bool atEnd;
    bool accessor;
  } cases[] = {
      {u"", 0, true, false},           {u" \t\n", 3, true, false},    {u"// c", 4, true, false},
      {u"// c\n  x", 7, false, false}, {u"/ x", 0, false, false},     {u"\r", 0, false, false},
      {u"  .a", 2, false, true},       {u"// c\n.a", 5, false, true}, {u"x.a", 0, false, false},
  };
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    CHECK(U_lexer::skipSpaceAndComments(c.text) == c.text + c.skipped);
    U_lexer lexer(c.text);
    CHECK(lexer.atEnd() == c.atEnd);
    // Asking for the end must not move the lexer, even when there are blanks it had to look past.
    CHECK(lexer.pos_ == c.text);
    CHECK(U_lexer::accessorMayFollow(c.text) == c.accessor);
  }
}

// The count is in digits, not bytes, and only whole pairs are stored: 5 digits of "a1b2c3" give
// two bytes. It may exceed the text, since the terminator is no hex digit and stops the scan.
TEST_CASE("lexHexBytes appends digit pairs and stops at anything else", "[u_lexer]") {
  struct Case {
    const char16_t* text;
    int count;
    const char* bytes;
  } cases[] = {
      {u"a1b2c3", 6, "A1 B2 C3"}, {u"a1b2c3", 4, "A1 B2"}, {u"a1b2c3", 5, "A1 B2"}, {u"a1", 8, "A1"},
      {u"a", 2, "none"},          {u"", 4, "none"},        {u"0g", 2, "none"},
  };
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text) << " count " << c.count);
    U_lexer lexer(c.text);
    lexer.lexHexBytes(c.count);
    // The call leaves the position where it was, so moving past the digits is up to the caller.
    CHECK(lexer.pos_ == c.text);
    CHECK(collectedBytes(lexer) == c.bytes);
  }
}

TEST_CASE("collected bytes and text start afresh at each #[", "[u_lexer]") {
  U_lexer lexer(u"#[ab] #[cd] #[\"x\"] #[\"y\" \"z\"]");
  U_val v;
  CHECK(collectedBytes(lexer) == "none");
  CHECK(collectedText(lexer) == "none");
  // Three tokens make up one array: the opener, one chunk and the closer. The last array has two
  // chunks and so takes four, and its texts are joined as "yz".
  for (int i = 0; i < 3; ++i) lexer.nextToken(v);
  CHECK(collectedBytes(lexer) == "AB");
  for (int i = 0; i < 3; ++i) lexer.nextToken(v);
  CHECK(collectedBytes(lexer) == "CD");
  for (int i = 0; i < 3; ++i) lexer.nextToken(v);
  CHECK(collectedText(lexer) == "x");
  for (int i = 0; i < 4; ++i) lexer.nextToken(v);
  CHECK(collectedText(lexer) == "yz");
  CHECK(lexer.nextToken(v) == U_lexer::TokenEnd);
}

// Every prefix of these texts is copied into a heap block of exactly its size,
// so that a read past the terminating 0 shows under the address sanitizer.
TEST_CASE("no scan reads past the end of its text", "[u_lexer]") {
  // Together the texts cover each kind of token, and their prefixes break off inside escapes,
  // exponents, comments and brackets.
  const char16_t* texts[] = {
      u"#<0x1f> #< \"ab\" > #[ 1f ff0f ] #[\"a\\n\" \"b\"]",
      u"\"esc \\\" \\\\ \\n \\r \\t \\\n\" \"\\",
      u"-1.5e+10 -.5 9. 1e 0x -- -= != !! !!!!!!!!! || += <= >= < > .. , ` ' ~",
      u"a-b -x -1x foo\\ foo; // comment\n // tail",
      u"12345678.12345678e+10 4294967296 -",
  };
  for (const char16_t* full : texts) {
    size_t n = std::char_traits<char16_t>::length(full);
    for (size_t len = 0; len <= n; ++len) {
      // The block has room for the prefix and its terminator alone, so even one unit read too far
      // leaves the allocation.
      std::unique_ptr<char16_t[]> text(new char16_t[len + 1]);
      std::memcpy(text.get(), full, len * sizeof(char16_t));
      text[len] = 0;
      INFO("prefix: " << u8(text.get()));
      U_lexer lexer(text.get());
      int last = U_lexer::TokenError;
      for (int guard = 0; guard < 200; ++guard) {
        U_val v;
        last = lexer.nextToken(v);
        CHECK(lexer.pos_ >= text.get());
        CHECK(lexer.pos_ <= text.get() + len);
        if (last == U_lexer::TokenError || last == U_lexer::TokenEnd) break;
      }
      // Fails if the loop above ran out of rounds, that is, if the lexer never came to an error or
      // the end.
      CHECK((last == U_lexer::TokenError || last == U_lexer::TokenEnd));
      // Starts every scanner at every unit as well, the terminator included, so they also meet
      // places no token would begin at, such as the middle of an escape.
      for (size_t at = 0; at <= len; ++at) {
        const char16_t* p = text.get() + at;
        int32_t i;
        double d;
        int64_t h;
        U_array scratch;
        CHECK(U_lexer::lexInt(p, &i) <= static_cast<int>(len - at));
        CHECK(U_lexer::lexDouble(p, &d) <= static_cast<int>(len - at));
        CHECK(U_lexer::lexHex(p, &h) <= static_cast<int>(len - at));
        CHECK(U_lexer::lexString(p, &scratch) < static_cast<int>(len - at + 1));
        CHECK(U_lexer::lexSymbol(p, &scratch) <= static_cast<int>(len - at));
        CHECK(U_lexer::skipSpaceAndComments(p) <= text.get() + len);
        // The results of this call and the next do not matter; they are made for the memory they
        // read.
        U_lexer::isSymbolText(p);
        U_lexer::accessorMayFollow(p);
        U_lexer pointerLexer(p);
        // Sets the pointer mode by hand, because ordinary lexing enters it only after #<, and here
        // it has to cope with any text.
        pointerLexer.mode_ = U_lexer::ModePointer;
        U_val v;
        pointerLexer.nextToken(v);
        // Asks for four digits more than the text has left, so the scan must stop at the
        // terminator by itself.
        pointerLexer.lexHexBytes(static_cast<int>(len - at) + 4);
      }
    }
  }
}
