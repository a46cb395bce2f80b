// Base64 decoding of untrusted text.
#include <catch.hpp>

#include <string>
#include <vector>

#include "u/text/u_base64.h"

namespace {

// The decoded text, or "FAIL" when the decode refuses.
std::string decoded(const std::string& text) {
  std::vector<uint8_t> out{1, 2, 3};
  if (!U::unbase64(text.data(), text.size(), &out)) return out.empty() ? "FAIL" : "FAIL, output left behind";
  return std::string(out.begin(), out.end());
}

}  // namespace

TEST_CASE("Base64 decodes the standard alphabet with its fill", "[base64]") {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"W1tlMiBsYXVuY2hTcGVlZCAzMC4wXV0=", "[[e2 launchSpeed 30.0]]"},
      {"WzEgMl0=", "[1 2]"},
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YWJj", "abc"},
      {"+/+/", "\xfb\xff\xbf"},
      // Not whole groups, characters outside the alphabet, "=" before the end.
      {"YWJ", "FAIL"},
      {"YW=j", "FAIL"},
      {"YQ==YWJj", "FAIL"},
      {"Y===", "FAIL"},
      {"YWJ\xc3", "FAIL"},
      {"YW Jj", "FAIL"},
      {"YWJ-", "FAIL"},
      {"YWJ_", "FAIL"},
  };
  for (const Case& c : cases) {
    INFO(c.text);
    CHECK(decoded(c.text) == c.expected);
  }
  CHECK(decoded(std::string("YQ\0\0", 4)) == "FAIL");
}

TEST_CASE("Base64 refuses short and oversized text", "[base64]") {
  CHECK(decoded("") == "FAIL");
  CHECK(decoded("Y") == "FAIL");
  std::vector<uint8_t> out;
  CHECK_FALSE(U::unbase64(nullptr, 8, &out));
  const std::string atLimit(U::kMaxBase64Length, 'A');
  CHECK(decoded(atLimit).size() == U::kMaxBase64Length / 4 * 3);
  CHECK(decoded(atLimit + "AAAA") == "FAIL");
}

TEST_CASE("Base64 encodes with its fill, and decodes back", "[base64]") {
  struct Case {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"[[e2 launchSpeed 30.0]]", "W1tlMiBsYXVuY2hTcGVlZCAzMC4wXV0="},
      {"\xfb\xff\xbf", "+/+/"},
  };
  for (const Case& c : cases) {
    INFO(c.bytes);
    const std::string bytes(c.bytes);
    const std::string text = U::base64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    CHECK(text == c.text);
    if (!bytes.empty()) CHECK(decoded(text) == bytes);
  }
}
