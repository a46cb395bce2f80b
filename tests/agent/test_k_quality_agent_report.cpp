// The report's text: the session log's ring put back in order, the newest
// part kept, bytes decoded, files that cannot be read named as such, and
// secrets taken out.
#include <catch.hpp>

#include "agent/k_quality_agent_report.h"
#include "agent_test_support.h"
#include "k/win32/k_win32_platform.h"
#include "test_support.h"
#include "u/text/u_string.h"

using namespace agent_test;
using namespace K_qualityAgentReport;

namespace {

std::string bytes(const char* text, size_t n) { return std::string(text, n); }

}  // namespace

TEST_CASE("ringOrdered puts the text after the first run of 0 bytes first", "[k_quality_agent_report]") {
  struct Case {
    std::string ring;
    std::string expected;
  };
  const Case cases[] = {
      {"no zero byte\n", "no zero byte\n"},
      {bytes("new\n\0\0\0\0\0old\n", 13), "old\nnew\n"},
      {bytes("only new\n\0\0\0", 12), "only new\n"},
      {bytes("\0\0older", 7), "older"},
      // The text after the wrap ends at the next 0 byte.
      {bytes("a\0b\0c", 5), "ba"},
      {bytes("\0\0\0", 3), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    INFO(c.expected);
    CHECK(ringOrdered(c.ring) == c.expected);
  }
}

TEST_CASE("newestBytes keeps whole lines at the end and says what went", "[k_quality_agent_report]") {
  size_t leftOut = 99;
  CHECK(newestBytes("short\n", 100, &leftOut) == "short\n");
  CHECK(leftOut == 0);
  // The cut moves forward to the next line's start.
  CHECK(newestBytes("first line\nsecond\nthird\n", 10, &leftOut) == "third\n");
  CHECK(leftOut == 18);
  // At a line's start already: nothing more goes.
  CHECK(newestBytes("abc\ndef\n", 4, &leftOut) == "def\n");
  CHECK(leftOut == 4);
  // No line feed to move to: the cut skips the rest of a UTF-8 sequence.
  CHECK(newestBytes("xx\xc3\xa9yz", 3, &leftOut) == "yz");
  CHECK(leftOut == 4);
  CHECK(newestBytes("xx\xc3\xa9yz", 4, &leftOut) == "\xc3\xa9yz");
  CHECK(leftOut == 2);
}

TEST_CASE("decodeUtf8 keeps valid text and marks each byte that does not decode", "[k_quality_agent_report]") {
  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {"\xc3\xa9", u"\u00e9"},
      {"a\xff"
       "b",
       u"a\uFFFDb"},
      {"\xc3", u"\uFFFD"},
      // An overlong form is two bad bytes.
      {"\xc0\xaf", u"\uFFFD\uFFFD"},
      {"\xf0\x9f\x8e\x86", u"\U0001F386"},
  };
  for (const Case& c : cases) {
    INFO(c.bytes);
    CHECK(u8(decodeUtf8(c.bytes)) == u8(c.expected));
  }
}

TEST_CASE("The report holds the crash log, then the session log, in order and redacted", "[k_quality_agent_report]") {
  fs::path user = caseFolder("report_text");
  ScopedEnv userDir("CORVEL3D_USER_DIR", user.string());
  K_win32Platform platform(-1, -1);
  std::u16string id = U_string::fromUtf8String(kSessionId);
  fs::path crashLog = logsOf(user) / ("crashlog." + std::string(kSessionId) + ".txt");
  fs::path sessionLog = logsOf(user) / ("log." + std::string(kSessionId) + ".txt");

  SECTION("a missing crash log is named, the session log follows") {
    writeBytes(sessionLog, "plain log\n");
    std::string text = u8(reportText(&platform, u"BAD_EXIT_CODE", id.c_str()));
    CHECK(text == "crash_type: BAD_EXIT_CODE\n" + crashLog.string() + ": (file not found)\n" + sessionLog.string() +
                      ":\nplain log\n\n");
  }
  SECTION("both logs, the ring reordered, text decoded") {
    writeBytes(crashLog, "CORVEL CRASH LOG\n\xc3\xa9\n");
    writeBytes(sessionLog, bytes("new\n\0\0\0\0\0old\n", 13));
    std::string text = u8(reportText(&platform, u"LAST_CHANCE_EXCEPTION", id.c_str()));
    CHECK(text == "crash_type: LAST_CHANCE_EXCEPTION\n" + crashLog.string() + ":\nCORVEL CRASH LOG\n\xc3\xa9\n\n" +
                      sessionLog.string() + ":\nold\nnew\n\n");
  }
  SECTION("neither log") {
    std::string text = u8(reportText(&platform, u"OPEN_PROCESS_FAILED", id.c_str()));
    CHECK(text == "crash_type: OPEN_PROCESS_FAILED\n" + crashLog.string() + ": (file not found)\n" +
                      sessionLog.string() + ": (file not found)\n");
  }
  SECTION("secrets of either log go") {
    writeBytes(crashLog, "password=hunter2\n");
    writeBytes(sessionLog, "{loginTicket \"T-0001\" user \"ann\"}\n\"apiKey\": \"k-42\"\n");
    std::string text = u8(reportText(&platform, u"BAD_EXIT_CODE", id.c_str()));
    for (const char* secret : {"hunter2", "T-0001", "k-42"}) CHECK(text.find(secret) == std::string::npos);
    CHECK(occurrences(text, "<redacted>") == 3);
    CHECK(text.find("user \"ann\"") != std::string::npos);
  }
  SECTION("only the session log's newest MiB, after a line saying how much went") {
    std::string line(99, 'x');
    line += '\n';
    std::string log;
    for (int i = 0; i < 12000; ++i) log += line;  // 1.2 MB of 100-byte lines
    log += "the last line\n";
    writeBytes(sessionLog, log);
    std::string text = u8(reportText(&platform, u"BAD_EXIT_CODE", id.c_str()));
    size_t leftOut = log.size() - kSessionLogKeptBytes;
    leftOut = (leftOut + 99) / 100 * 100;  // up to the next line's start
    std::string header = sessionLog.string() + ":\n(" + std::to_string(leftOut) + " bytes of older text left out)\n";
    size_t at = text.find(header);
    REQUIRE(at != std::string::npos);
    CHECK(text.size() - (at + header.size()) == log.size() - leftOut + 1);
    CHECK(text.substr(text.size() - 15) == "the last line\n\n");
  }
  // The crash log comes whole, however long.
  SECTION("a long crash log is not cut") {
    std::string log(kSessionLogKeptBytes + 10, 'c');
    writeBytes(crashLog, log);
    std::string text = u8(reportText(&platform, u"BAD_EXIT_CODE", id.c_str()));
    CHECK(text.find(crashLog.string() + ":\n" + log + "\n") != std::string::npos);
  }
}
