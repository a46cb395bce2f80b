// Stack traces of the calling thread, printed into the log one frame a line.
#include <catch.hpp>

#include <regex>
#include <string>
#include <vector>

#include "k/k_test_support.h"
#include "k/util/log_lines.h"
#include "k/win32/crash/k_win32_stacktrace.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/linux/k_linux_symbols.h"

namespace {

// Kept out of line and not turned into a loop: each level is a frame.
__attribute__((noinline)) int recurseThenLog(K_win32Platform* platform, int depth) {
  if (depth <= 1) {
    platform->logCurrentStackTrace();
    return 1;
  }
  int below = recurseThenLog(platform, depth - 1);
  asm volatile("" ::: "memory");
  return below + 1;
}

__attribute__((noinline)) void captureHere(K_stackTrace* trace) {
  captureCurrentStackTrace(trace);
  asm volatile("" ::: "memory");
}

}  // namespace

TEST_CASE("logCurrentStackTrace logs 62 frames, innermost first, with names, files and lines", "[win32][stack]") {
  REQUIRE(initStackTraceSymbols() == 0);
  K_win32Platform platform(-1, -1);
  LogCapture log;
  REQUIRE(recurseThenLog(&platform, 100) == 100);
  std::vector<std::string> lines = logLineTexts(log.text());
  REQUIRE(lines.size() == 62);
  const std::regex frame(R"(^    \.[0-9a-f]{16} (.+) \+[0-9]+ \((.+): [0-9]+\)$)");
  for (const std::string& line : lines) {
    INFO(line);
    CHECK(std::regex_match(line, frame));
  }
  CHECK(lines[0].find("K_win32Platform::logCurrentStackTrace()") != std::string::npos);
  // Demangled, with the test's own source file.
  for (size_t i = 1; i < lines.size(); ++i) {
    INFO(lines[i]);
    CHECK(lines[i].find("recurseThenLog(K_win32Platform*, int)") != std::string::npos);
    CHECK(lines[i].find("test_k_win32_stacktrace.cpp: ") != std::string::npos);
  }
}

TEST_CASE("A trace starts at the capture point and walks outward", "[win32][stack]") {
  K_stackTrace trace;
  captureHere(&trace);
  REQUIRE(trace.count >= 3);
  CHECK(trace.count <= K_stackTrace::kCapacity);
  CHECK(stackFrameText(trace.addresses[0], true).find("captureHere(K_stackTrace*)") != std::string::npos);
  CHECK(stackFrameText(trace.addresses[1], true).find("test_k_win32_stacktrace.cpp: ") != std::string::npos);
}

TEST_CASE("Frames without symbols, and traces without symbol lookup", "[win32][stack]") {
  // An address in no module.
  CHECK(stackFrameText(0x10, false) == "    .0000000000000010 <No_Symbol>");
  K_stackTrace trace;
  trace.addresses[0] = 0x1234abcd;
  trace.addresses[1] = 0xffff;
  trace.count = 2;
  LogCapture log;
  logStackTrace(38, trace);
  const std::vector<std::string> expected = {
      "Error initializing symbols (38). Dumping unresolved backtrace:",
      "    0x1234abcd",
      "    0xffff",
  };
  CHECK(logLineTexts(log.text()) == expected);
}

TEST_CASE("The crash log's symbol table answers no names until it is ready, then the function's", "[win32][stack]") {
  K_stackTrace trace;
  captureHere(&trace);
  REQUIRE(trace.count >= 1);
  uint64_t offset = 7;
  // Made on its own thread and held back from publishing: pending meanwhile.
  holdCrashLogSymbolsForTesting(true);
  const bool startedEarlier = crashLogSymbolStatus() != kCrashLogSymbolsPending;
  startCrashLogSymbols(nullptr);
  if (startedEarlier) {
    WARN("the table was ready before this case: its pending state is not checked");
  } else {
    CHECK(crashLogSymbolStatus() == kCrashLogSymbolsPending);
    CHECK(K_linux::signalSafeSymbolName(trace.addresses[0], true, &offset) == nullptr);
    CHECK(offset == 7);
  }
  holdCrashLogSymbolsForTesting(false);
  REQUIRE(waitForCrashLogSymbols() == 0);
  CHECK(crashLogSymbolStatus() == 0);
  const char* name = K_linux::signalSafeSymbolName(trace.addresses[0], true, &offset);
  REQUIRE(name);
  CHECK(std::string(name).find("captureHere(K_stackTrace*)") != std::string::npos);
  CHECK(offset > 0);
  // The entry point of a function is at its offset 0; an address in no
  // module has no name.
  const uint64_t entry = uint64_t(reinterpret_cast<uintptr_t>(&captureHere));
  name = K_linux::signalSafeSymbolName(entry, false, &offset);
  REQUIRE(name);
  CHECK(std::string(name).find("captureHere(K_stackTrace*)") != std::string::npos);
  CHECK(offset == 0);
  CHECK(K_linux::signalSafeSymbolName(0x10, false, &offset) == nullptr);
  // A second start changes nothing.
  startCrashLogSymbols(nullptr);
  CHECK(waitForCrashLogSymbols() == 0);
}
