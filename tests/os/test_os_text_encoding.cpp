// Code points into named character sets through the system's converter.
#include <catch.hpp>

#include <cerrno>
#include <string>

#include "os/os_text_encoding.h"

namespace {

std::string encoded(const char* charset, const std::u32string& text, size_t* replaced) {
  std::string out;
  REQUIRE(Os::encodeCodePoints(&out, replaced, charset, text.data(), text.size()) == 0);
  return out;
}

}  // namespace

TEST_CASE("Code points become the character set's bytes, and what it lacks a question mark", "[os][encoding]") {
  size_t replaced = 0;
  CHECK(encoded("CP1252", U"\u00C1\u20AC", &replaced) == "\xC1\x80");
  CHECK(encoded("UTF-8", U"\u00C1\U0001D11E", &replaced) == "\xC3\x81\xF0\x9D\x84\x9E");
  CHECK(encoded("CP932", U"\u65E5\u672C", &replaced) == "\x93\xFA\x96\x7B");
  CHECK(replaced == 0);
  // Each character the set lacks is one '?', counted on top of what was counted before.
  replaced = 5;
  CHECK(encoded("CP1252", U"a\u0416\u0416b\u65E5", &replaced) == "a??b?");
  CHECK(replaced == 8);
  // A surrogate and a number beyond Unicode are no characters in any set.
  replaced = 0;
  CHECK(encoded("UTF-8", std::u32string{U'x', char32_t(0xD800), U'y', char32_t(0x110000)}, &replaced) == "x?y?");
  CHECK(replaced == 2);
  // Texts longer than the converter's buffer come through whole.
  std::u32string longText(100000, U'\u00E9');
  longText += U"\u0416end";
  replaced = 0;
  std::string bytes = encoded("CP1252", longText, &replaced);
  CHECK(bytes.size() == 100004);
  CHECK(bytes.substr(99998) == "\xE9\xE9?end");
  CHECK(replaced == 1);
  CHECK(encoded("CP437", U"", &replaced).empty());
}

TEST_CASE("An unknown character set is an error that leaves the output alone", "[os][encoding]") {
  std::string out = "kept";
  size_t replaced = 3;
  CHECK(Os::encodeCodePoints(&out, &replaced, "NO-SUCH-CHARSET", U"a", 1) == EINVAL);
  CHECK(out == "kept");
  CHECK(replaced == 3);
  CHECK(Os::encodeCodePoints(nullptr, &replaced, "UTF-8", U"a", 1) == EINVAL);
  CHECK(Os::encodeCodePoints(&out, &replaced, "UTF-8", nullptr, 1) == EINVAL);
}
