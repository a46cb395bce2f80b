// Basic definitions shared by the whole value library: the status code, the
// assertion macro and the logging macros.
#pragma once

#include <cstddef>
#include <cstdint>

// Status results: 0 done; 1 refused with the object unchanged.
constexpr int Ok = 0;

class U_val;
class U_array;
class U_map;
struct U_symbol;
class U_testerApi;
class U_comparatorApi;

namespace U {

// Counts the failure and stops the program through U::panic. Never returns.
[[noreturn]] void triggerAssert(const char* file, int line, const char16_t* message);
// Logs "U_PANIC" and the parts, breaks into an attached debugger, aborts.
[[noreturn]] void panic(const char* file, int line, const U_array& parts);
// Writes one log line: prefix, a space, the text of the parts.
void log(const char* file, int line, const U_array& parts);
int numTriggeredAsserts();

}  // namespace U

// The message is a compile-time constant so that a call site stays small.
#define U_VERIFY(cond) \
  do { \
    if (!(cond)) \
      ::U::triggerAssert(__FILE__, __LINE__, u"BAD U_VERIFY: " #cond "\nPut breakpoint in U::triggerAssert().\n"); \
  } while (0)

// U_LOG(u"format ~p", value) or U_LOG(part, part, ...): builds the parts array
// in place. U_PANIC does the same and stops the program.
#define U_LOG(...) ::U::log(__FILE__, __LINE__, U_array{__VA_ARGS__})
#define U_PANIC(...) ::U::panic(__FILE__, __LINE__, U_array{__VA_ARGS__})
