// Exception codes of the crash log and their names. A crash on this system is
// a signal; the log names it by the code the same fault has on Windows
// (SIGSEGV is 0xC0000005), and the program's own fatal paths (abort,
// terminate, pure virtual calls) by codes of their own, 0xE0000001 upward.
#pragma once

#include <cstdint>

// The program's own codes.
constexpr uint32_t kExcSignalAbort = 0xE0000001u;
constexpr uint32_t kExcPureCall = 0xE0000002u;
constexpr uint32_t kExcTerminate = 0xE0000003u;
// No counterpart on this system: named in logs, never raised.
constexpr uint32_t kExcUnexpected = 0xE0000004u;
constexpr uint32_t kExcInvalidParameter = 0xE0000007u;
// A C++ exception that nobody caught (the compiler's code on Windows).
constexpr uint32_t kExcUncaughtCppException = 0xE06D7363u;

// The code's name; "???" for a code of no table.
const char* exceptionCodeName(uint32_t code);
// The name of the facility number (bits 16 to 28 of a code);
// "<Unknown facility>" for others.
const char* hresultFacilityName(uint32_t facility);
// "_PROCESSOR_ARCHITECTURE_AMD64" for 9 and the like; "<unknown value>".
const char* processorArchitectureName(uint32_t architecture);
// How many facilities have names (for the tests).
int hresultFacilityCount();
