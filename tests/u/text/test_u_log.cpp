// Assertions and log lines.
#include <catch.hpp>

#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <regex>
#include <string>
#include <thread>

#include "test_support.h"
#include "u/base/u_log.h"
#include "u/text/u_log_text.h"
#include "u/value/u_intern.h"

// Captures what assertions and logging write and compares it with exact text. Code that aborts, or
// whose standard error matters, runs in a child process; the rest is caught by a sink callback in
// the test process. parseLine splits captured lines so that thread id and time need not be
// predicted. The sink is shared by all threads, so a test that replaces it installs U_logSink()
// again before its captured strings die.
TEST_CASE("a failed U_VERIFY logs U_PANIC and the message, then aborts", "[u_log]") {
  ChildResult r = runInChild([] {
    // With the default action the child dies from the signal itself, without first running a
    // handler inherited from the test runner.
    signal(SIGABRT, SIG_DFL);
    U_VERIFY(false);
  });
  REQUIRE(WIFSIGNALED(r.status));
  CHECK(WTERMSIG(r.status) == SIGABRT);
  size_t panicAt = r.err.find("U_PANIC");
  size_t msgAt = r.err.find("BAD U_VERIFY: false\nPut breakpoint in U::triggerAssert().\n");
  // Both searches must succeed before the order is compared: npos is the largest size_t, so a
  // missing message would otherwise pass as coming later.
  REQUIRE(panicAt != std::string::npos);
  REQUIRE(msgAt != std::string::npos);
  CHECK(panicAt < msgAt);
}

TEST_CASE("asserting getters stop the program on another kind", "[u_log]") {
  // Every row needs its own child, since the first failed check ends the process. The last row
  // shows that the strict getter goes by kind, not value: 2.0 is whole but still refused.
  struct Case {
    const char* check;
    void (*fn)();
  } cases[] = {
      {"BAD U_VERIFY: isInt()", [] { (void)U_val(1.5).getIntZ(); }},
      {"BAD U_VERIFY: isMap()", [] { (void)U_val(3).getMapZ(); }},
      {"BAD U_VERIFY: isArray()", [] { (void)U_val().getArrayZ(); }},
      {"BAD U_VERIFY: Ok == intStrict(&result)", [] { (void)U_val(2.0).intStrictZ(); }},
  };
  for (const Case& c : cases) {
    ChildResult r = runInChild(c.fn);
    INFO(c.check);
    CHECK(WIFSIGNALED(r.status));
    CHECK(r.err.find(c.check) != std::string::npos);
  }
}

TEST_CASE("log line prefix", "[u_log]") {
  struct Case {
    const char* file;
    int line;
    int thread;
    int64_t ms;
    // 65432 ms splits into 65 and 432. The file name is right-aligned in 24 columns, and a longer
    // one keeps its end: the 30-character name loses its first six.
    const char* expected;
  } cases[] = {
      {"abcdefghij", 188, 4242, 65432, "[ 4242]   65.432               abcdefghij[  188]"},
      {"123456789012345678901234567890", 7, 1, 5, "[    1]    0.005 789012345678901234567890[    7]"},
      {"f.cpp", 12345, 99999, 1234567, "[99999] 1234.567                    f.cpp[12345]"},
  };
  for (const Case& c : cases) {
    U_logLine line;
    line.file_ = c.file;
    line.line_ = c.line;
    line.threadId_ = c.thread;
    line.milliseconds_ = c.ms;
    char buf[128];
    line.formatPrefix(buf, sizeof buf);
    CHECK(std::string(buf) == c.expected);
  }
}

TEST_CASE("log sink receives the line in four pieces and a retirement notice", "[u_log]") {
  std::string first, second;
  U::setLogSink([&](const char* b, int n) { first.append(b, size_t(n)); });
  U_LOG(u"apple ", 3, u" pie");
  CHECK(first.size() > 3);
  // These 13 characters are the space after the prefix, the 11 of the text and the line feed.
  // Comparing only the tail avoids the varying thread and time.
  CHECK(first.substr(first.size() - 13) == " apple 3 pie\n");
  first.clear();
  U::setLogSink([&](const char* b, int n) { second.append(b, size_t(n)); });
  // The outgoing sink is called once more from inside setLogSink(), so whatever it captures must
  // still be alive at that point.
  CHECK(first == "\nU::setLogSink() called, this sink is being retired\n");
  CHECK(first.size() == 52);
  U_LOG(U_val(u"x"));
  CHECK(second.substr(second.size() - 3) == " x\n");
  U::setLogSink(U_logSink());
}

namespace {

// Collects what the sink receives.
struct SinkText {
  std::string text;
  SinkText() {
    // The callback holds this object's address, so the object must stay where it was built while
    // its sink is installed.
    U::setLogSink([this](const char* b, int n) { text.append(b, size_t(n)); });
  }
  // The retirement notice is still appended to text here, which works because members are
  // destroyed only after the destructor body has run.
  ~SinkText() { U::setLogSink(U_logSink()); }
};

std::string logText(const U_array& parts) {
  U_array* text = U::newLogText(parts);
  std::string s = u8(text->stringBuffer());
  // newLogText() hands over an array the caller must release, so the text is copied out first.
  U_array::release(text);
  return s;
}

U_val arr(std::initializer_list<U_val> elements) { return U_val(false, new U_array(elements)); }

// Splits a line into its prefix fields and text; false when it does not have
// the prefix's shape "[%5d] %4d.%03d %24s[%5d] ".
bool parseLine(const std::string& line, int* thread, std::string* file, int* lineNo, std::string* text) {
  // Thread ids and line numbers fill at least five columns, more when longer.
  static const std::regex shape(R"(^\[( {0,4}\d+)\] ( {0,3}\d+)\.(\d{3}) (.{24})\[( {0,4}\d+)\] ([^]*)\n$)");
  std::smatch m;
  if (!std::regex_match(line, m, shape)) return false;
  // The pattern lets the padding be absent, so "[7]" would match; the lengths enforce the minimum
  // widths. The outputs are written only after this, so a rejected line leaves them untouched.
  if (m[1].length() < 5 || m[2].length() < 4 || m[5].length() < 5) return false;
  *thread = std::stoi(m[1]);
  *file = m[4];
  *lineNo = std::stoi(m[5]);
  *text = m[6];
  return true;
}

std::string lastChars(const char* path, size_t n) {
  std::string s(path);
  return s.size() > n ? s.substr(s.size() - n) : std::string(n - s.size(), ' ') + s;
}

}  // namespace

TEST_CASE("what a parts array logs as", "[u_log]") {
  U_val b(false, new U_array{U_val(u"b")});
  struct Case {
    U_val parts;
    // A leading string with ~p or ~s acts as a format and surplus values are dropped: "~p ~p" with
    // 1, 2, 3 gives "1 2". Without a known directive the parts are simply joined. A string held in
    // an array is not taken as a format, hence "~p5". Strings are bare at the top level but quoted
    // inside a nested array.
    const char* text;
  } cases[] = {
      {arr({U_val(u"~p"), U_val(u"abc")}), "abc"},
      {arr({U_val(u"~p"), U_val(false, new U_array(1, 2))}), "[1 2]"},
      {arr({U_val(u"~s"), U_val(u"abc")}), "\"abc\""},
      {arr({U_val(u"apple "), U_val(3), U_val(u" pie")}), "apple 3 pie"},
      {arr({U_val(u"~p ~p"), U_val(1), U_val(2), U_val(3)}), "1 2"},
      {arr({U_val(false, new U_array(u"~p")), U_val(5)}), "~p5"},
      {arr({U_val(u"a"), b}), "a[\"b\"]"},
      {arr({}), ""},
      {arr({U_val(1.5), U_val(true), U_val()}), "1.5trueundefined"},
      {arr({U_val(u"~p"), U_val(u"x"), U_val(u"y")}), "x"},
      {arr({U_val(u"no ~q directive"), U_val(u"x")}), "no ~q directivex"},
  };
  for (const Case& c : cases) {
    INFO(c.text);
    CHECK(logText(*c.parts.u_.array) == c.text);
  }
}

TEST_CASE("a log line reaches standard error and the sink alike", "[u_log]") {
  // Must equal the line of the U_LOG call below; adding or removing any line in between, even a
  // comment, means changing the offset.
  static const int kLine = __LINE__ + 5;
  ChildResult r = runInChild([] {
    std::string sunk;
    U::setLogSink([&](const char* b, int n) { sunk.append(b, size_t(n)); });
    U::nowMicroseconds();
    U_LOG(u"~p and ~s", U_val(u"caf\u00E9"), U_val(u"x"));
    U::setLogSink(U_logSink());
    // The sink's copy follows the retirement notice; write it after the line.
    std::fputs(sunk.c_str(), stderr);
  });
  REQUIRE(WIFEXITED(r.status));
  size_t end = r.err.find('\n');
  REQUIRE(end != std::string::npos);
  std::string line = r.err.substr(0, end + 1);
  int thread = 0, lineNo = 0;
  std::string file, text;
  REQUIRE(parseLine(line, &thread, &file, &lineNo, &text));
  CHECK(text == "caf\xC3\xA9 and \"x\"");
  CHECK(file == lastChars(__FILE__, 24));
  CHECK(lineNo == kLine);
  CHECK(thread > 0);
  // The child's output is the line written directly, then the sink's copy of it, then the notice
  // the sink got on being replaced.
  CHECK(r.err.substr(end + 1) == line + "\nU::setLogSink() called, this sink is being retired\n");
}

TEST_CASE("logging from another thread stamps that thread", "[u_log]") {
  SinkText sink;
  int mainThread = U::currentThreadId();
  int otherThread = 0;
  std::thread worker([&] {
    otherThread = U::currentThreadId();
    U_LOG(u"from ~p: ~p", U_val(u"worker"), U_val(false, new U_array{U_val(1), U_val(u"a")}));
  });
  // The worker writes otherThread and the sink's text without a lock; joining makes both safe to
  // read here.
  worker.join();
  CHECK(otherThread != mainThread);
  int thread = 0, lineNo = 0;
  std::string file, text;
  REQUIRE(parseLine(sink.text, &thread, &file, &lineNo, &text));
  CHECK(thread == otherThread);
  CHECK(text == "from worker: [1 \"a\"]");
}

TEST_CASE("log lines keep line feeds and drop broken code units", "[u_log]") {
  SinkText sink;
  // 0xD800 is a high surrogate with no low one after it. Only that unit is dropped; the b that
  // follows stays.
  const char16_t broken[] = {u'a', 0xD800, u'b', u'\n', u'c', 0};
  U_LOG(U_val(broken));
  int thread = 0, lineNo = 0;
  std::string file, text;
  REQUIRE(parseLine(sink.text, &thread, &file, &lineNo, &text));
  CHECK(text == "ab\nc");
}

TEST_CASE("the live-value count leaves the intern tables out", "[u_log]") {
  U::internSymbol(u"numLiveValues-test");
  U::internString(u"numLiveValues-test");
  int before = U::numLiveValues();
  CHECK(before % 18 == 0);
  CHECK(before <= -36);
  for (int i = 0; i < 200; ++i) {
    // The two letters keep all 200 names distinct: i = 27 gives "Bb", i = 199 gives "Rh". A
    // repeated name would not have to add an entry.
    std::u16string name = u"numLiveValues-" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'a' + i / 26);
    U::internSymbol(name.c_str());
  }
  int after = U::numLiveValues();
  // New symbols must lower the count, so it can be negative and is no plain tally of values.
  CHECK(after < before);
  CHECK(after % 18 == 0);
}
