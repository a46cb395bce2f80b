// The console line reader: one line of UTF-8 a read, without its line end,
// a line that does not fit refused whole, and a report of every failure.
#include <catch.hpp>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "console_test_support.h"
#include "test_support.h"
#include "u/base/u_console.h"

TEST_CASE("console lines: one line per read, null at the end of input", "[console]") {
  std::FILE* in = std::tmpfile();
  REQUIRE(in);
  const char text[] = "abc\n\ncaf\xc3\xa9\r\nlast";
  // The minus one keeps the literal's terminating null out of the input.
  std::fwrite(text, 1, sizeof text - 1, in);
  std::rewind(in);
  char16_t buffer[8];
  StdoutCapture out;
  CHECK((U::readConsoleLineFrom(in, buffer, 8) == buffer));
  CHECK(u8(buffer) == "abc");
  CHECK((U::readConsoleLineFrom(in, buffer, 8) == buffer));
  // An empty line still returns the buffer; only null means that there was no line.
  CHECK(u8(buffer).empty());
  CHECK((U::readConsoleLineFrom(in, buffer, 8) == buffer));
  // Both the carriage return and the line feed are gone, and the two UTF-8 bytes of the accented
  // letter have come back intact.
  CHECK(u8(buffer) == "caf\xc3\xa9");
  CHECK((U::readConsoleLineFrom(in, buffer, 8) == buffer));
  CHECK(u8(buffer) == "last");
  CHECK((U::readConsoleLineFrom(in, buffer, 8) == nullptr));
  // Only the fifth read failed, so there is one report, with feof at 1 because the input had run
  // out.
  CHECK(out.finish() == "_getws_s() or fgetws() failed.  ferror(stdin): 0 feof(stdin): 1\n");
  std::fclose(in);
}

TEST_CASE("console lines: a line longer than the buffer is refused whole", "[console]") {
  std::FILE* in = std::tmpfile();
  REQUIRE(in);
  const char text[] = "abcdefgh\nok\n";
  std::fwrite(text, 1, sizeof text - 1, in);
  std::rewind(in);
  // Known contents, to show that a refused line leaves no partial text behind.
  char16_t buffer[8] = u"keep";
  StdoutCapture out;
  CHECK((U::readConsoleLineFrom(in, buffer, 8) == nullptr));
  CHECK(u8(buffer) == "keep");
  // The refused line was consumed to its end: this read starts at "ok", not at the leftover
  // letters.
  CHECK((U::readConsoleLineFrom(in, buffer, 8) == buffer));
  CHECK(u8(buffer) == "ok");
  // Here feof is 0, which tells a line that was too long from the end of the input.
  CHECK(out.finish() == "_getws_s() or fgetws() failed.  ferror(stdin): 0 feof(stdin): 0\n");
  std::fclose(in);
}

TEST_CASE("Console lines are read without their line end", "[console]") {
  struct Case {
    const char* name;
    std::string input;
    // Counts the terminator: with 4, "abc" just fits and "abcd" is refused.
    int capacity;
    // Status 0 expects the buffer back and 1 expects null; a final 1 after the last line checks
    // the end of the input.
    std::vector<std::pair<int, std::string>> lines;  // status and text, in order
  };
  const Case cases[] = {
      {"two lines", "owl\ndog\n", 16, {{0, "owl"}, {0, "dog"}, {1, ""}}},
      {"last line without line feed", "owl", 16, {{0, "owl"}, {1, ""}}},
      {"carriage return before the line feed", "owl\r\n", 16, {{0, "owl"}}},
      {"empty line", "\nx\n", 16, {{0, ""}, {0, "x"}}},
      {"UTF-8", "caf\xc3\xa9\n", 16, {{0, "caf\xc3\xa9"}}},
      {"exactly fits", "abc\n", 4, {{0, "abc"}}},
      {"too long", "abcd\n", 4, {{1, ""}}},
      {"no input", "", 16, {{1, ""}}},
  };
  StdoutCapture out;  // each failure is reported there
  for (const Case& c : cases) {
    INFO(c.name);
    std::FILE* in = std::tmpfile();
    REQUIRE(in);
    std::fwrite(c.input.data(), 1, c.input.size(), in);
    std::rewind(in);
    for (const auto& [status, text] : c.lines) {
      // Made anew for each read, so text from the line before cannot pass for an untouched buffer.
      // Its 16 units are the largest capacity in the table.
      char16_t buffer[16] = u"untouched";
      CHECK((U::readConsoleLineFrom(in, buffer, c.capacity) == (status == 0 ? buffer : nullptr)));
      if (status == 0) CHECK(u8(buffer) == text);
      else CHECK(u8(buffer) == "untouched");
    }
    std::fclose(in);
  }
  char16_t buffer[4];
  // A null stream or a null buffer is answered with null.
  CHECK(U::readConsoleLineFrom(nullptr, buffer, 4) == nullptr);
  CHECK(U::readConsoleLineFrom(stdin, nullptr, 4) == nullptr);
}
