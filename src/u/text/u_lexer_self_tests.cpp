// The built-in self-tests of the lexer: token sequences, the number, string
// and symbol scanners, the bare-symbol test, pointers and byte arrays. Each
// answers the number of failed checks (0 passed); every failure is logged.
#include "u/base/u_unit_test.h"
#include "u/text/u_lexer.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_writer.h"
#include "u/value/u_val.h"

namespace {

const char16_t* const kTokenNames[] = {u"error", u"symbol", u"(",     u")",       u"{",  u"}",      u"[",
                                       u"]",     u"<",      u">",     u"#[",      u"#<", u"string", u"int",
                                       u"real",  u"hex",    u"chunk", u"pointer", u"end"};

// Every token up to an error or the end, as one line: kind names separated
// by blanks, a token with a value followed by = and the value's readable form.
U_val describeTokens(const char16_t* text) {
  U_lexer lexer(text);
  U_val out(false, U_array::newEmptyString());
  for (int guard = 0; guard < 50; ++guard) {
    U_val v;
    int kind = lexer.nextToken(v);
    if (guard) out.u_.array->appendWcs(u" ");
    out.u_.array->appendWcs(kind >= 0 && kind <= U_lexer::TokenEnd ? kTokenNames[kind] : u"?");
    if (kind == U_lexer::TokenSymbol && v.isSymbol()) {
      // By name: how the writer marks a symbol is not the lexer's concern.
      out.u_.array->appendWcs(u"=");
      out.u_.array->appendWcs(v.u_.sym->name_);
    } else if (v.isDefined()) {
      U_array* printed = U::newStringifiedText(v);
      out.u_.array->appendWcs(u"=");
      out.u_.array->appendWcs(printed->stringBuffer());
      U_array::release(printed);
    }
    if (kind == U_lexer::TokenError || kind == U_lexer::TokenEnd) break;
  }
  return out;
}

struct TokenCase {
  const char16_t* text;
  const char16_t* tokens;
};

int checkTokens(std::initializer_list<TokenCase> cases) {
  int failures = 0;
  for (const TokenCase& c : cases) failures += testWcscmp(describeTokens(c.text).getWcsPermissive(), c.tokens);
  return failures;
}

// The bytes collected inside #[...] as upper-case hexadecimal pairs.
int checkBytes(const char16_t* text, const char16_t* tokens, const char16_t* expected) {
  U_lexer lexer(text);
  for (int guard = 0; guard < 50; ++guard) {
    U_val v;
    int kind = lexer.nextToken(v);
    if (kind == U_lexer::TokenError || kind == U_lexer::TokenEnd || kind == U_lexer::TokenCloseBracket) break;
  }
  const uint8_t* bytes = nullptr;
  uint32_t count = 0;
  U_array hex;
  hex.setEmptyString();
  if (lexer.byteBuffer(&bytes, &count) == Ok) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    for (uint32_t i = 0; i < count; ++i) {
      const char16_t pair[3] = {digits[bytes[i] >> 4], digits[bytes[i] & 15], 0};
      hex.appendWcs(pair);
    }
  }
  return testWcscmp(describeTokens(text).getWcsPermissive(), tokens) + testWcscmp(hex.stringBuffer(), expected);
}

}  // namespace

int U_lexer::testBasics() {
  return checkTokens({{u"hello", u"symbol=hello end"},
                      {u"!", u"symbol=! end"},
                      {u"!!", u"symbol=!! end"},
                      {u"!!!", u"symbol=!!! end"},
                      {u"!!!!!!!!", u"symbol=!!!!!!!! end"},
                      {u"!!!!!!!!!", u"symbol=!!!!!!!! symbol=! end"},
                      {u"\"hello\"", u"string=\"hello\" end"},
                      {u"123", u"int=123 end"},
                      {u"123.", u"real=123.0 end"},
                      {u"", u"end"},
                      {u"#", u"error"},
                      {u"#<\"ab\"", u"#< string=\"ab\" end"},
                      {u"{\"ab\"}", u"{ string=\"ab\" } end"},
                      {u"+1", u"symbol=+ int=1 end"},
                      {u"1e5", u"error"},
                      {u"0x10", u"error"},
                      {u".5", u"real=0.5 end"},
                      {u"-.5", u"real=-0.5 end"},
                      {u"a-b", u"error"},
                      {u"-abc", u"symbol=-abc end"},
                      {u"<=a", u"symbol=<= symbol=a end"},
                      {u"(a [1] <2>)", u"( symbol=a [ int=1 ] < int=2 > ) end"},
                      {u"1\r\n", u"error"},
                      {u"\r", u"error"}});
}

int U_lexer::testDouble() {
  int failures = 0;
  const char16_t* refused[] = {u"9.e+10", u"1e+10", u"1e", u"1e+", u"1e+-10", u"0.0x", u".", u"9 ."};
  for (const char16_t* text : refused) {
    double out = -7.0;
    failures += ::testInt(lexDouble(text, &out), 0, text);
  }
  struct Case {
    const char16_t* text;
    int units;
    double value;
  } cases[] = {{u"0.0", 3, 0.0},
               {u".9", 2, 0.9},
               {u"9.", 2, 9.0},
               {u"0.9e10", 6, 9e9},
               {u"0.9e-111", 8, 9e-112},
               {u"12345678.12345678", 17, 12345678.12345678},
               {u"12345678.12345678e+10", 21, 1.234567812345678e17},
               {u"1.0e10", 6, 1e10},
               {u"1.0E10", 6, 1e10},
               {u"1.0e10(", 6, 1e10},
               {u"9.[", 2, 9.0},
               {u"9. [", 2, 9.0}};
  for (const Case& c : cases) {
    double out = -7.0;
    failures += ::testInt(lexDouble(c.text, &out), c.units, c.text) + testReal(out, c.value, c.text);
  }
  return failures;
}

int U_lexer::testInt() {
  int failures = 0;
  const char16_t* refused[] = {u"123x", u"--1", u"-", u"+1", u" 1"};
  for (const char16_t* text : refused) {
    int32_t out = -7;
    failures += ::testInt(lexInt(text, &out), 0, text);
  }
  struct Case {
    const char16_t* text;
    int units;
    int32_t value;
  } cases[] = {{u"1<", 1, 1}, {u"-21<", 3, -21}, {u"123<", 3, 123}, {u"0)", 1, 0}};
  for (const Case& c : cases) {
    int32_t out = -7;
    failures += ::testInt(lexInt(c.text, &out), c.units, c.text) + ::testInt(out, c.value, c.text);
  }
  return failures;
}

int U_lexer::testString() {
  int failures = 0;
  struct Case {
    const char16_t* text;  // after the opening quote
    int units;
    const char16_t* decoded;  // checked when units is not -1
  } cases[] = {{u"\"", 0, u""},          {u"", -1, nullptr},     {u"12\\3\"", -1, nullptr}, {u"\\\t\"", -1, nullptr},
               {u"-xxx", -1, nullptr},   {u"1<\"", 2, u"1<"},    {u"1\\\\<\"", 4, u"1\\<"}, {u"1\\t<\"", 4, u"1\t<"},
               {u"1\\n<\"", 4, u"1\n<"}, {u"1\\\n<\"", 4, u"1<"}};
  for (const Case& c : cases) {
    U_array out;
    failures += ::testInt(lexString(c.text, &out), c.units, c.text);
    if (c.decoded) failures += testWcscmp(out.stringBuffer(), c.decoded);
  }
  return failures;
}

int U_lexer::testLex() {
  int failures = 0;
  struct Case {
    const char16_t* text;
    int units;
    const char16_t* name;
  } cases[] = {{u".foo", 1, u"."}, {u"..", 1, u"."},       {u".[", 1, u"."}, {u",foo", 1, u","}, {u"*foo", 1, u"*"},
               {u"*1", 1, u"*"},   {u"_foo<", 4, u"_foo"}, {u"<<", 1, u"<"}, {u"<[", 1, u"<"},   {u"a[", 1, u"a"}};
  for (const Case& c : cases) {
    U_array out;
    failures += ::testInt(lexSymbol(c.text, &out), c.units, c.text) + testWcscmp(out.stringBuffer(), c.name);
  }
  const char16_t* symbols[] = {u"(", u")", u"<", u">", u"_foo", u"foo", u".", u",", u"*"};
  for (const char16_t* text : symbols) failures += testCheck(isSymbolText(text), text);
  const char16_t* notSymbols[] = {u"<x",  u"x>", u"(x", u"x(",  u"",    u"foo\\", u"foo#", u"1foo", u".foo",
                                  u"...", u".x", u"x.", u"***", u"*a*", u"*1",    u"1*",   u"1a",   u"1."};
  for (const char16_t* text : notSymbols) failures += testCheck(!isSymbolText(text), text);
  return failures;
}

int U_lexer::testAddress() {
  int failures = checkTokens({{u"#<0x1f>", u"#< pointer=#<0x1f> > end"},
                              {u"#< 0x1f >", u"#< pointer=#<0x1f> > end"},
                              {u"[#<0x800> #<0x0>]", u"[ #< pointer=#<0x800> > #< pointer=#<0x0> > ] end"}});
  int64_t hex = -1;
  failures += ::testInt(lexHex(u"1f>", &hex), 2, u"lexHex of 1f") + ::testInt(hex, 0x1f, u"its value");
  int32_t colour = -1;
  failures +=
      ::testInt(lexHexInt(u"ff00ff", &colour), 6, u"lexHexInt of ff00ff") + ::testInt(colour, 0xff00ff, u"its value");
  return failures;
}

int U_lexer::testBinary() {
  return checkBytes(u"#[fffffe]", u"#[ hex ] end", u"FFFFFE") +
         checkBytes(u"#[ 1f ff0f ]", u"#[ hex hex ] end", u"1FFF0F") +
         checkBytes(u"#[abcd abc", u"#[ hex error", u"ABCD") + checkBytes(u"#[]", u"#[ ] end", u"");
}

U_REGISTER_SELF_TEST(U_lexer, testBasics);
U_REGISTER_SELF_TEST(U_lexer, testDouble);
U_REGISTER_SELF_TEST(U_lexer, testInt);
U_REGISTER_SELF_TEST(U_lexer, testString);
U_REGISTER_SELF_TEST(U_lexer, testLex);
U_REGISTER_SELF_TEST(U_lexer, testAddress);
U_REGISTER_SELF_TEST(U_lexer, testBinary);
