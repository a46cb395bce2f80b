// The shared small functions: number and vector texts, trimming, GL error
// names, SHA-1 texts, log lines and the fatal-error path.
#include <catch.hpp>

#include <clocale>
#include <string>
#include <vector>

#include "child_process.h"
#include "k/k_test_support.h"
#include "k/util/k_fireworks_util.h"
#include "k/util/log_lines.h"

TEST_CASE("Numbers and vectors become short texts", "[util]") {
  struct Case {
    double value;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
      {1.5, "1.5"}, {2.0, "2"}, {0.25, "0.25"}, {1e-7, "0"}, {100, "100"}, {-0.5, "-0.5"},
      {-1e-7, "0"},  // rounds to nothing: no "-0"
      {1234567.125, "1234567.125"}, {0, "0"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.value);
    // Fixed notation with the trailing zeros dropped: 2.0 gives "2", and 1234567.125 keeps its
    // digits instead of turning to an exponent. 1e-7 falls below the places kept and gives "0".
    CHECK(doubleToStdString(c.value) == c.text);
  }
  CHECK(floatToStdString(2.5f) == "2.5");
  CHECK(intToStdString(-42) == "-42");
  CHECK(vec2ToStdString(glm::vec2(1, 2.5f)) == "(1 2.5)");
  CHECK(vec3ToStdString(glm::vec3(1, 2.5f, -3)) == "(1 2.5 -3)");
}

TEST_CASE("Number texts keep the point in a locale with a decimal comma", "[util]") {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // A copy, because the string setlocale() returns may be overwritten by the next call, and the
  // restore at the end needs the old name.
  std::string saved = previous ? previous : "C";
  // de_DE writes 1,5; when it is not installed the check still runs in C.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  CHECK(doubleToStdString(1.5) == "1.5");
  CHECK(vec2ToStdString(glm::vec2(0.25f, 1)) == "(0.25 1)");
  // The locale belongs to the whole process, so later tests would otherwise run with it. The
  // checks above are CHECK, which goes on after a failure, so the restore is still reached.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_CASE("Trimming removes C white space and NUL bytes at both ends only", "[util]") {
  struct Case {
    // A std::string can hold NULs: "\0a\0" is built with its length 3, where a plain literal would
    // end at the first byte. The literals after \xA0 are split because the hexadecimal escape
    // would otherwise take the letter a as another digit.
    std::string text;
    std::string trimmed;
  };
  // clang-format off
  const Case cases[] = {
      {"   ", ""}, {" a b ", "a b"}, {"", ""}, {"\t\n\v\f\rx\r\n", "x"}, {std::string("\0a\0", 3), "a"},
      {"\xC2\xA0" "a\xC2\xA0", "\xC2\xA0" "a\xC2\xA0"},  // bytes from 0x80 up stay
      {"a", "a"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.text);
    CHECK(trimStdString(c.text) == c.trimmed);
  }
}

TEST_CASE("GL error names", "[util]") {
  struct Case {
    uint32_t code;
    const char* name;
  };
  // clang-format off
  const Case cases[] = {
      {0, "GL_NO_ERROR"}, {0x500, "GL_INVALID_ENUM"}, {0x501, "GL_INVALID_VALUE"},
      {0x502, "GL_INVALID_OPERATION"}, {0x505, "GL_OUT_OF_MEMORY"}, {0x506, "GL_INVALID_FRAMEBUFFER_OPERATION"},
      {0x503, "<no string for enum value>"}, {0x504, "<no string for enum value>"},
  };
  // clang-format on
  for (const Case& c : cases) CHECK(std::string(glErrorName(c.code)) == c.name);
}

TEST_CASE("SHA-1 digests as hexadecimal text", "[util]") {
  K_sha1Digest abc = sha1OfStdString("abc");
  CHECK(formatSha1Digest(abc, false) == "a9993e364706816aba3e25717850c26c9cd0d89d");
  // The short form is the first 8 of the 40 digits, that is 4 of the 20 bytes.
  CHECK(formatSha1Digest(abc, true) == "a9993e36");
  CHECK(u8(sha1DigestToUval(abc).getWcsPermissive()) == "a9993e364706816aba3e25717850c26c9cd0d89d");
  K_sha1Digest copied, direct;
  sha1OfBytes("abc", 3, &copied);
  sha1OfBytesToDigest("abc", 3, &direct);
  CHECK(formatSha1Digest(copied, false) == formatSha1Digest(abc, false));
  CHECK(formatSha1Digest(direct, false) == formatSha1Digest(abc, false));
  CHECK(formatSha1Digest(sha1OfStdString(""), false) == "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  // The bytes count, NULs included.
  CHECK(formatSha1Digest(sha1OfStdString(std::string("a\0b", 3)), false) !=
        formatSha1Digest(sha1OfStdString("a"), false));
}

TEST_CASE("logPrintf writes one log line per line of its text", "[util]") {
  struct Case {
    std::string text;
    // A newline ends a line and does not open another: "a\n" is one line, and "\n" is one empty
    // line.
    std::vector<std::string> lines;
  };
  // clang-format off
  const Case cases[] = {
      {"a\n\nb", {"a", "", "b"}},
      {"a\n", {"a"}},
      {"", {}},
      {"\n", {""}},
      {"one line", {"one line"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.text);
    LogCapture log;
    K_LOG_PRINTF("%s", c.text.c_str());
    CHECK(logLineTexts(log.text()) == c.lines);
  }
}

TEST_CASE("logPrintf keeps long texts whole up to its limit", "[util]") {
  SECTION("2000 characters") {
    std::string text(2000, 'x');
    LogCapture log;
    K_LOG_PRINTF("%s", text.c_str());
    CHECK(logLineTexts(log.text()) == std::vector<std::string>{text});
  }
  SECTION("over the limit, cut to it") {
    std::string text(kLogPrintfLimit + 10, 'y');
    // Marks the last character that may survive. The size alone would also fit a text cut at the
    // front; the z at the end shows that the first kLogPrintfLimit characters were kept.
    text[kLogPrintfLimit - 1] = 'z';
    LogCapture log;
    K_LOG_PRINTF("%s", text.c_str());
    std::vector<std::string> lines = logLineTexts(log.text());
    REQUIRE(lines.size() == 1);
    CHECK(lines[0].size() == kLogPrintfLimit);
    CHECK(lines[0].back() == 'z');
  }
  SECTION("numbers in the C locale, with the source position") {
    LogCapture log;
    // Called without the macro so that the file name and line are fixed values; the line number is
    // padded to five places.
    logPrintf("some_file.cpp", 77, "%d %.2f", 5, 0.5);
    CHECK(log.contains("some_file.cpp[   77] 5 0.50\n"));
  }
}

TEST_CASE("die logs its text and aborts", "[util]") {
  // die() ends its process, so it runs in a child, and the parent reads the child's error output
  // and status.
  ChildResult result = runInChild([] { die("x %d", 5); });
  CHECK(result.aborted());
  CHECK(result.err.find("DIE: x 5\n") != std::string::npos);

  ChildResult error = runInChild([] { dieIfWin32Error(2); });
  CHECK(error.aborted());
  CHECK(error.err.find("DIE: win32 error: 0x2 2 - No such file or directory") != std::string::npos);

  ChildResult none = runInChild([] { dieIfWin32Error(0); });
  // 0 means no error: the call returns and the child ends normally. WEXITSTATUS has a meaning only
  // when WIFEXITED holds.
  CHECK(WIFEXITED(none.status));
  CHECK(WEXITSTATUS(none.status) == 0);
}
