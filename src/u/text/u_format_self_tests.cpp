// The built-in self-tests of the text forms of values: the ~ format engine,
// the readable and display forms, and joining elements. Each answers the
// number of failed checks (0 passed); every failure is logged.
#include <memory>
#include <string_view>
#include <vector>

#include "u/base/u_unit_test.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// Compares a new text with the expected one and releases it.
int checkNewText(U_array* text, const char16_t* expected) {
  if (!text) return testCheck(false, expected);
  int failures = testWcscmp(text->stringBuffer(), expected);
  U_array::release(text);
  return failures;
}

struct FormatCase {
  const char16_t* format;
  std::vector<U_val> args;
  const char16_t* expected;
  int consumed;
};

int checkFormats(std::initializer_list<FormatCase> cases) {
  int failures = 0;
  for (const FormatCase& c : cases) {
    U_array args;
    for (const U_val& v : c.args) args.push(v);
    U_array* out = nullptr;
    failures += testInt(U::formatEngine(c.format, args, 0, &out), c.consumed, c.format);
    failures += checkNewText(out, c.expected);
  }
  return failures;
}

int checkBuffered() {
  int failures = 0;
  char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', 0};
  failures += testInt(U::formatIntoBuffer(buffer, 4, u"~p", U_val(u"hello")), -6, u"hello into 4 units");
  failures += testWcscmp(buffer, u"hel");
  failures += testInt(U::formatIntoBuffer(buffer, 6, u"~p", U_val(u"hello")), 5, u"hello into 6 units");
  failures += testWcscmp(buffer, u"hello");
  failures += testInt(U::formatIntoBuffer(nullptr, 0, u"~p", U_val(u"hello")), -6, u"hello without a buffer");
  return failures;
}

int checkArgsAndLogParts() {
  int failures = 0;
  U_val out;
  U::formatArgs(&out, U_array{U_val(u"n=~p"), U_val(3)});
  failures += testStringified(out, u"#[\"n=3\"]");
  U::formatArgs(&out, U_array{U_val(5), U_val(3)});
  failures += testStringified(out, u"error");
  U_array* text = nullptr;
  failures += testInt(U::formatLogParts(U_array{U_val(u"x"), U_val(1)}, &text), 1, u"no directive consumed");
  failures += testCheck(text == nullptr, u"no text without a consumed part");
  failures += testInt(U::formatLogParts(U_array{U_val(u"x=~p"), U_val(1)}, &text), Ok, u"x=~p with 1");
  failures += checkNewText(text, u"x=1");
  return failures;
}

U_val textArray(const char16_t* wcs) { return U_val(false, U_array::newStringFromWcs(wcs)); }

int checkReadable(const U_val& v, const char16_t* expected) { return checkNewText(U::newStringifiedText(v), expected); }
int checkDisplay(const U_val& v, const char16_t* expected) { return checkNewText(U::newPrintifiedText(v), expected); }

}  // namespace

int U::testFormat() {
  U_val nested = U::readTrusted(u"[\"hello\" [1 \"hello\"]]");
  // clang-format off
  int failures = checkFormats({
      {u"hello world", {U_val(1)}, u"hello world", 0},
      {u"hello ~p", {U_val(u"apple")}, u"hello apple", 1},
      {u"hello ~s world", {U_val(u"apple")}, u"hello \"apple\" world", 1},
      {u"hello \\\\ ~s ~s \\\\\\\\ \\~world", {U_val(5), U_val(u"apple")}, u"hello \\ 5 \"apple\" \\\\ ~world", 2},
      {u"hello \\\\ ~s ~s \\\\\\\\ \\~world", {U_val(5), U_val(u"apple"), U_val(6)},
       u"hello \\ 5 \"apple\" \\\\ ~world", 2},
      {u"hello \\\\ ~s ~s \\\\\\\\ \\~world", {U_val(5)}, u"hello \\ 5 ~s \\\\ ~world", 1},
      {u"hello ~s world", {U_val(static_cast<void*>(nullptr))}, u"hello #<0x0> world", 1},
      {u"hello\\~ ~q world\\~", {U_val(1)}, u"hello~ ~q world~", 0},
      {u"~p", {nested}, u"[\"hello\" [1 \"hello\"]]", 1},
      {u"~00d", {U_val(7)}, u"07", 1},
      {u"~00d", {U_val(123)}, u"123", 1},
      {u"~000d", {U_val(-5)}, u"0-5", 1},
      {u"~d", {U_val(2.5)}, u"2.5", 1},
      {u"~00f", {U_val(5)}, u"5.00", 1},
      {u"~00f", {U_val(0.125)}, u"0.13", 1},
      {u"~00f", {U_val(-0.125)}, u"-0.12", 1},
      {u"~00f", {U_val(2.665)}, u"2.67", 1},
      {u"~f", {U_val(2.5)}, u"2.5", 1},
      {u"~00f", {U_val(u"abc")}, u"-1.00", 1},
      {u"~x", {U_val(255)}, u"FF", 1},
      {u"~0000x", {U_val(255)}, u"00FF", 1},
      {u"~x", {U_val(-1)}, u"FFFFFFFF", 1},
      {u"~x", {U_val(2.9)}, u"2", 1},
      {u"~p ~d", {U_val(1)}, u"1 ~d", 1},
      {u"~p ~00d", {U_val(1)}, u"1 ~d", 1},
      {u"~p~0", {U_val(1)}, u"1~", 1},
      {u"a\\b", {U_val(1)}, u"ab", 0},
      {u"ab\\", {U_val(1)}, u"ab", 0},
      {u"~v", {U_val(u"\"\\\n\t")}, u"\\\"\\\\\\n\\t", 1},
      {u"~v", {U_val(U::internSymbol(u"a\"b"))}, u"a\"b", 1},
      {u"~v", {U_val(5)}, u"5", 1},
  });
  // clang-format on
  failures += checkNewText(U::format(u"a\\\\b ~p"), u"a\\\\b ~p");
  U_val formatted;
  U_val::newFormatted(&formatted, u"a\\\\b ~p");
  failures += testWcscmp(formatted.getWcsPermissive(), u"a\\b ~p");
  return failures + checkBuffered() + checkArgsAndLogParts();
}

int U::testStringify() {
  int failures = 0;
  failures += checkReadable(U_val(), u"undefined") + checkReadable(U_val(false), u"false") +
              checkReadable(U_val(true), u"true") + checkReadable(U_val(U::internSymbol(u"foo")), u"foo") +
              checkReadable(U_val(u"foo"), u"\"foo\"");
  const double reals[] = {2.6, 15000000.0, 1.5e18, 1.0, 1e14, 1e15};
  const char16_t* realTexts[] = {u"2.6", u"15000000.0", u"1.5e18", u"1.0", u"1.00000000000000e14", u"1.0e15"};
  for (int i = 0; i < 6; ++i) failures += checkReadable(U_val(reals[i]), realTexts[i]);
  failures += checkReadable(textArray(u"3\n pie"), u"#[\"3\\n pie\"]");
  failures += checkReadable(textArray(u"3\t pie"), u"#[\"3\\t pie\"]");
  failures += checkReadable(textArray(u"3\" pie"), u"#[\"3\\\" pie\"]");
  const uint8_t ones[] = {1, 1, 1, 1};
  failures += checkReadable(U_val(false, new U_array(ones, 4)), u"#[01010101]");
  failures += checkReadable(U_val(U::internSymbol(u"apple")), u"apple");
  failures += checkReadable(U_val(reinterpret_cast<void*>(0x600)), u"#<0x600>");
  U_array* shared = U::newStringifiedText(U_val(std::make_shared<int>(3)));
  failures += testCheck(std::u16string_view(shared->stringBuffer()).starts_with(u"#{shared_ptr<"),
                        u"a shared object prints #{shared_ptr<...");
  U_array::release(shared);
  U_val empty = U_val::newArray();
  failures += checkReadable(U_val::newArray({empty, empty}), u"[[] #<@1>]");
  const char16_t* roundTrips[] = {u"['1]", u"[`1]", u"[1 2 3 [1 [2 2]]]", u"{[a 1] [b \"x\"]}"};
  for (const char16_t* text : roundTrips) failures += checkReadable(U::readTrusted(text), text);
  return failures;
}

int U::testPrintify() {
  int failures = 0;
  failures += checkDisplay(U_val(), u"undefined") + checkDisplay(U_val(5), u"5") +
              checkDisplay(U_val(U::internSymbol(u"foo")), u"foo") + checkDisplay(U_val(u"hello"), u"hello") +
              checkDisplay(textArray(u"hello"), u"hello") + checkDisplay(U_val(2.5), u"2.5");
  failures += checkDisplay(U::readTrusted(u"[\"hello\" [1 \"hello\"]]"), u"[\"hello\" [1 \"hello\"]]");
  failures += checkDisplay(U::readTrusted(u"{[a \"x\"]}"), u"{[a \"x\"]}");
  failures += checkDisplay(U_val(u"a\"b\nc"), u"a\"b\nc");
  return failures;
}

int U::testJoin() {
  int failures = 0;
  U_val symbols = U::readTrusted(u"[a b]");
  failures += checkNewText(U::join(symbols.u_.array, u", "), u"a, b");
  U_val texts = U::readTrusted(u"[\"x\" #[\"y\"] 3 [1 \"z\"]]");
  failures += checkNewText(U::join(texts.u_.array, u"-"), u"x-y-3-[1 \"z\"]");
  U_val one = U::readTrusted(u"[only]");
  failures += checkNewText(U::join(one.u_.array, u", "), u"only");
  U_val none = U_val::newArray();
  failures += checkNewText(U::join(none.u_.array, u", "), u"");
  return failures;
}

U_REGISTER_SELF_TEST(U, testFormat);
U_REGISTER_SELF_TEST(U, testStringify);
U_REGISTER_SELF_TEST(U, testPrintify);
U_REGISTER_SELF_TEST(U, testJoin);
