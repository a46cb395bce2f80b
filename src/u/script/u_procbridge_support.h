// The operating-system side of the bridge launcher: starting the bridge
// without a shell, waiting for it with a deadline, and the exchange files.
#pragma once

#include <sys/types.h>

#include <string>

namespace U_procbridge {

// Starts the program with the argument vector [argv0, requestPath]: 0 and
// the process id, or the error number.
int spawn(const std::string& program, const char* argv0, const std::string& requestPath, pid_t* pid);

enum class Ended { Exited, TimedOut, Failed };
// Waits for the process; past the deadline it is killed (and reaped). On
// Exited *exitCode is its exit status (128 + the signal when a signal ended
// it); on Failed *error is the error number.
Ended waitFor(pid_t pid, double timeoutSeconds, int* exitCode, int* error);

// Writes the code units little-endian; 0, or 1 when not all were written.
int writeUtf16(int fd, const char16_t* units, size_t count);
// The whole file: 0, or 1 when it cannot be opened or read or is too large.
int readWholeFile(const std::string& path, std::string* bytes);
// The code units of UTF-16LE bytes up to the first 0 unit or the end (an odd
// last byte is dropped), 0-terminated.
std::u16string unitsFromUtf16le(const std::string& bytes);

}  // namespace U_procbridge
