// The crash log's building blocks that need no crash: code and facility
// names, how signals become exception codes, the line builder and the time
// line.
#include <catch.hpp>

#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include "k/win32/crash/k_win32_crash_handler.h"
#include "k/win32/crash/k_win32_crash_log.h"
#include "k/win32/crash/k_win32_crash_names.h"
#include "k/win32/linux/k_linux_crash_signals.h"

// Checks the crash log's helpers as plain functions fed from tables, so no signal is raised and no
// crash happens. Name lookups must give the listed text, or a fixed fallback for numbers they
// don't know. The signal test fills a crash record by hand, classifies it first and then
// translates it, in the order the two functions depend on. The last test covers text building at
// its limits and compares formatted times with the C library's. Each row adds its own INFO, so a
// failing check tells which row broke.
TEST_CASE("Exception codes, facilities and architectures have the SDK's names", "[k_win32_crash]") {
  struct Case {
    uint32_t code;
    const char* name;
  };
  const Case codes[] = {
      {0xE0000001u, "EXC_SIGNAL_ABORT"},
      {0xE0000002u, "EXC_PURE_CALL"},
      {0xE0000003u, "EXC_TERMINATE"},
      {0xE0000004u, "EXC_UNEXPECTED"},
      {0xE0000007u, "EXC_INVALID_PARAMETER"},
      {0xE0001000u, "EXC_RTC_BASE"},
      {0xE06D7363u, "EXC_UNCAUGHT_CPP_EXCEPTION"},
      {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION"},
      {0xC00000FDu, "EXCEPTION_STACK_OVERFLOW"},
      {0x80000003u, "EXCEPTION_BREAKPOINT"},
      {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {0xC000008Fu, "EXCEPTION_FLT_INEXACT_RESULT"},
      {0x80000002u, "EXCEPTION_DATATYPE_MISALIGNMENT"},
      {0xC0000096u, "EXCEPTION_PRIV_INSTRUCTION"},
      {0xC0000006u, "EXCEPTION_IN_PAGE_ERROR"},
      {0x12345678u, "???"},
      {0u, "???"},
  };
  for (const Case& c : codes) {
    INFO(std::hex << c.code);
    // The lookup is wrapped in std::string so that the characters are compared; two char pointers
    // would compare by address.
    CHECK(std::string(exceptionCodeName(c.code)) == c.name);
  }
  // Here code holds a facility number. 5 has no name, and 8191 is the largest value the 13-bit
  // facility field of an HRESULT can hold, so both must reach the fallback instead of a
  // neighbouring entry.
  const Case facilities[] = {
      {0, "FACILITY_NULL"},
      {7, "FACILITY_WIN32"},
      {9, "FACILITY_SECURITY"},
      {27, "FACILITY_WER"},
      {31, "FACILITY_USERMODE_FILTER_MANAGER"},
      {48, "FACILITY_WINDOWS_SETUP"},
      {2168, "FACILITY_DIRECTMUSIC"},
      {2185, "FACILITY_AUDCLNT"},
      {2561, "FACILITY_PIDGENX"},
      {5, "<Unknown facility>"},
      {8191, "<Unknown facility>"},
  };
  for (const Case& c : facilities) {
    INFO(c.code);
    CHECK(std::string(hresultFacilityName(c.code)) == c.name);
  }
  // Pins the size of the whole table, since the rows above sample only a few entries: adding or
  // dropping a facility has to change this number too.
  CHECK(hresultFacilityCount() == 118);
  CHECK(std::string(processorArchitectureName(9)) == "_PROCESSOR_ARCHITECTURE_AMD64");
  CHECK(std::string(processorArchitectureName(0)) == "_PROCESSOR_ARCHITECTURE_INTEL");
  CHECK(std::string(processorArchitectureName(0xFFFF)) == "_PROCESSOR_ARCHITECTURE_UNKNOWN");
  // A value without a name gets a different text from 0xFFFF, which has the SDK name for an
  // unknown architecture.
  CHECK(std::string(processorArchitectureName(11)) == "<unknown value>");
}

TEST_CASE("Signals become the exception codes of the same faults", "[k_win32_crash]") {
  using K_linux::CrashKind;
  // A made-up stack pointer. Only a fault's distance from it matters: 8 and 4096 bytes below count
  // as a stack overflow, 1 MiB below is an ordinary access violation.
  const uint64_t sp = 0x7ffc00100000ull;
  struct Case {
    int signal;
    int code;
    uint64_t address;
    uint32_t pending;
    uint32_t expected;
    int parameters;
  };
  const Case cases[] = {
      {SIGSEGV, SEGV_MAPERR, 0, 0, 0xC0000005u, 2},
      // Just below the stack pointer: the stack ran into its guard.
      {SIGSEGV, SEGV_MAPERR, sp - 8, 0, 0xC00000FDu, 2},
      {SIGSEGV, SEGV_ACCERR, sp - 4096, 0, 0xC00000FDu, 2},
      {SIGSEGV, SEGV_MAPERR, sp - 1024 * 1024, 0, 0xC0000005u, 2},
      {SIGBUS, BUS_ADRERR, 0x1000, 0, 0xC0000006u, 2},
      {SIGILL, ILL_ILLOPN, 0x1000, 0, 0xC000001Du, 0},
      {SIGILL, ILL_PRVOPC, 0x1000, 0, 0xC0000096u, 0},
      {SIGFPE, FPE_INTDIV, 0x1000, 0, 0xC0000094u, 0},
      {SIGFPE, FPE_INTOVF, 0x1000, 0, 0xC0000095u, 0},
      {SIGFPE, FPE_FLTDIV, 0x1000, 0, 0xC000008Eu, 0},
      {SIGFPE, FPE_FLTOVF, 0x1000, 0, 0xC0000091u, 0},
      {SIGFPE, FPE_FLTUND, 0x1000, 0, 0xC0000093u, 0},
      {SIGFPE, FPE_FLTRES, 0x1000, 0, 0xC000008Fu, 0},
      {SIGFPE, FPE_FLTINV, 0x1000, 0, 0xC0000090u, 0},
      {SIGFPE, FPE_FLTSUB, 0x1000, 0, 0xC000008Cu, 0},
      {SIGTRAP, 0, 0, 0, 0x80000003u, 0},
      {SIGABRT, 0, 0, 0, 0xE0000001u, 0},
      // The program's own paths say what led to the abort.
      {SIGABRT, 0, 0, 0xE0000002u, 0xE0000002u, 0},
      {SIGABRT, 0, 0, 0xE06D7363u, 0xE06D7363u, 0},
      {SIGSYS, 0, 0, 0, 0xC0000096u, 0},
  };
  for (const Case& c : cases) {
    INFO("signal " << c.signal << " code " << c.code);
    K_linux::CrashSignal crash;
    crash.signal = c.signal;
    crash.faultAddress = c.address;
    crash.faultIsWrite = true;
    // The stack pointer is passed only here, so the overflow rows depend on the kind being set
    // before the exception code is asked for.
    crash.kind = K_linux::crashKindOf(c.signal, c.code, c.address, sp);
    // The 7s and the -1 are values no row expects, so an output that was never written shows up as
    // a failure.
    uint64_t parameters[2] = {7, 7};
    int count = -1;
    CHECK(crashExceptionCode(crash, c.pending, parameters, &count) == c.expected);
    REQUIRE(count == c.parameters);
    if (count == 2) {
      // 1 stands for a write, matching faultIsWrite above; the second parameter is the faulting
      // address.
      CHECK(parameters[0] == 1);
      CHECK(parameters[1] == c.address);
    }
  }
}

TEST_CASE("The crash log's line builder and time line", "[k_win32_crash]") {
  K_crashText line;
  // Without a width hex drops leading zeros (2a); with one it pads to it (0000002a).
  line.text("a").hex(0x2a).character(' ').hex(0x2a, 8).character(' ').hex(~uint64_t(0), 16);
  // INT64_MIN is the edge case for dec, as its magnitude doesn't fit in an int64_t.
  line.character(' ').dec(0).character(' ').dec(-17).character(' ').dec(INT64_MIN);
  // "libc.so.6" has 9 characters, so a width of 12 puts three spaces before it. A text longer than
  // its width is kept whole, not cut.
  line.character('|').rightAligned("libc.so.6", 12).character('|').rightAligned("longer than four", 4).spaces(2);
  CHECK(std::string(line.data(), line.size()) ==
        "a2a 0000002a ffffffffffffffff 0 -17 -9223372036854775808|   libc.so.6|longer than four  ");

  K_crashText full;
  for (int i = 0; i < 2000; ++i) full.character('x');
  // Characters past the capacity are dropped and the size stops there, so an overlong line can't
  // write beyond the buffer.
  CHECK(full.size() == K_crashText::kCapacity);

  // The same text as the C library's ctime for UTC, over leap years, the
  // turn of centuries and times before 1970.
  const int64_t times[] = {0, 951782400, 951868799, 4107542400, 1700000000, -86400, -2208988800, 253402300799};
  // 951782400 and 951868799 are the first and last second of 29 February 2000, while 4107542400 is
  // 1 March 2100, a year without a leap day.
  for (int64_t t : times) {
    char ours[32];
    formatCrashTime(t, 0, ours);
    std::time_t tt = std::time_t(t);
    std::tm utc;
    REQUIRE(gmtime_r(&tt, &utc));
    char expected[64];
    std::strftime(expected, sizeof expected, "%a %b %e %H:%M:%S %Y\n", &utc);
    INFO(t);
    CHECK(std::string(ours) == expected);
  }
  char shifted[32];
  // The offset is in seconds and is added to the time: 3660 moves midnight to 01:01:00.
  formatCrashTime(0, 3600 + 60, shifted);
  CHECK(std::string(shifted) == "Thu Jan  1 01:01:00 1970\n");
}
