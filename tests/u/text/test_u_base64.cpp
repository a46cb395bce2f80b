// Base64 decoding of untrusted text.
#include <catch.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "u/base/u_log.h"
#include "u/text/u_base64.h"

namespace {

// The decoded text, or "FAIL" when the decode refuses.
std::string decoded(const std::string& text) {
  // The vector starts with stale bytes, so a decode must replace the contents rather than append
  // to them, and a refusal must clear them.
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
  // The explicit length keeps the two NUL characters. With four characters the group is whole, so
  // it is the NULs that cause the refusal.
  CHECK(decoded(std::string("YQ\0\0", 4)) == "FAIL");
}

TEST_CASE("Base64 refuses short and oversized text", "[base64]") {
  CHECK(decoded("") == "FAIL");
  CHECK(decoded("Y") == "FAIL");
  std::vector<uint8_t> out;
  CHECK_FALSE(U::unbase64(nullptr, 8, &out));
  // 'A' stands for six zero bits, so text at the limit decodes to zero bytes, three for every four
  // characters.
  const std::string atLimit(U::kMaxBase64Length, 'A');
  CHECK(decoded(atLimit).size() == U::kMaxBase64Length / 4 * 3);
  // Adding a whole group keeps the length a multiple of four, so only the limit can refuse it.
  CHECK(decoded(atLimit + "AAAA") == "FAIL");
}

TEST_CASE("Base64 refusals go to the log, never to standard output", "[base64]") {
  // Standard output points at a scratch file while the refusals happen.
  std::FILE* scratch = std::tmpfile();
  REQUIRE(scratch);
  // Text already buffered must reach the real output before descriptor 1 is redirected, or it
  // would count as written by the decoder.
  std::fflush(stdout);
  const int saved = dup(1);
  REQUIRE(saved >= 0);
  REQUIRE(dup2(fileno(scratch), 1) == 1);
  std::string logged;
  U::setLogSink([&](const char* bytes, int count) { logged.append(bytes, size_t(count)); });
  std::vector<uint8_t> out;
  // Results are kept in variables and checked only after the output is restored, since a failing
  // check in between could report into the scratch file.
  const bool empty = U::unbase64("", 0, &out);
  const bool single = U::unbase64("Y", 1, &out);
  const bool none = U::unbase64(nullptr, 8, &out);
  // The temporary sink holds a reference to the local string, so it must be replaced before the
  // test returns.
  U::setLogSink(U_logSink());
  // This flush has to come before descriptor 1 is restored, so that any buffered output lands in
  // the scratch file and is measured.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  CHECK_FALSE(empty);
  CHECK_FALSE(single);
  CHECK_FALSE(none);
  struct stat written {};
  REQUIRE(fstat(fileno(scratch), &written) == 0);
  CHECK(written.st_size == 0);
  std::fclose(scratch);
  size_t lines = 0;
  for (size_t at = logged.find("invalid base64 string (too short)"); at != std::string::npos;
       at = logged.find("invalid base64 string (too short)", at + 1))
    ++lines;
  // One message per refusal: empty, single character and null.
  CHECK(lines == 3);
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
    // Empty input encodes to empty text, which the decoder refuses, so that row has no round trip.
    if (!bytes.empty()) CHECK(decoded(text) == bytes);
  }
}
