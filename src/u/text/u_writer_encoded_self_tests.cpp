// Built-in self-test of a value's readable form as UTF-8 bytes: the bytes
// hold the print, without a mark, and read back to an equal value.
#include <string>

#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/text/u_string_self_tests.h"
#include "u/text/u_writer.h"

using U_selfTest::expect;
using U_selfTest::expectInt;

int U_string::testNewStandardEncodedTextFromVal() {
  struct Case {
    const char16_t* source;  // read to make the value
    const char* utf8;        // the bytes expected
  };
  const Case cases[] = {
      {u"42", "42"},
      {u"-2.5", "-2.5"},
      {u"\"caf\u00E9\"", "\"caf\xC3\xA9\""},
      {u"[1 [2 3] \"a\\nb\"]", "[1 [2 3] \"a\\nb\"]"},
      {u"{[a 1] [b [2]]}", "{[a 1] [b [2]]}"},
      {u"banana", "banana"},
      {u"\"\xD83D\xDE00\"", "\"\xF0\x9F\x98\x80\""},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_val value = U::read(c.source);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    failures += expectInt(newStandardEncodedTextFromVal(&bytes, &size, value), Ok, c.source);
    std::string text(reinterpret_cast<const char*>(bytes), size);
    if (text != c.utf8) {
      U_LOG(u"self-test check failed: ~p: encoded as ~p", U_val(c.source),
            U_val(std::u16string(text.begin(), text.end()).c_str()));
      ++failures;
    }
    U_val back;
    failures += expectInt(readUtf8Text(bytes, size, &back), Ok, c.source);
    failures += expect(U_val::equalDeep(back, value), c.source);
    releaseChars(&bytes);
  }
  // Nothing to read fails, and so does an unclosed array.
  U_val untouched(7);
  failures += expectInt(readUtf8Text(reinterpret_cast<const uint8_t*>(""), 0, &untouched), 1, u"no bytes");
  failures += expectInt(readUtf8Text(reinterpret_cast<const uint8_t*>("["), 1, &untouched), 1, u"[ alone");
  failures += expect(untouched.isInt() && untouched.getIntZ() == 7, u"the value is untouched on failure");
  return failures;
}

U_REGISTER_SELF_TEST(U_string, testNewStandardEncodedTextFromVal);
