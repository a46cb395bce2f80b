// Starting other programs and waiting for them, and ending this one.
// Programs start from an argument vector (posix_spawn), never through a
// shell, so no character of a pathname or address is interpreted. A wait
// with a time-out kills a child that outlives it and reaps it, so that a hung
// helper program can neither block the caller nor linger as a zombie.
#pragma once

#include <string>
#include <vector>

namespace Os {

// Starts the program with the arguments (argv[0] included) and this
// process's environment; with searchPath a program name without '/' is
// looked up on PATH. 0 and *pid, or the error number (ENOENT for a program
// that is not there, EINVAL for an empty program or argument vector).
int spawn(const std::string& program, const std::vector<std::string>& argv, bool searchPath, int* pid);

// Runs the program found on PATH to its end (for a dialog program that
// waits on a person: no time limit) and collects what it writes to standard
// output, at most maxOutput bytes (the rest is read and dropped). 0 with
// *exitCode its exit status (128 + the signal that ended it), or the error
// number when it could not be started.
int runCollectingOutput(const std::vector<std::string>& argv, size_t maxOutput, std::string* output, int* exitCode);

enum class Ended { Exited, TimedOut, Failed };
// Waits for the child at most timeoutSeconds; past that it is killed
// (SIGKILL) and reaped. On Exited *exitCode is its exit status, or 128 + the
// signal that ended it; on Failed *error is the error number.
Ended waitFor(int pid, double timeoutSeconds, int* exitCode, int* error);
// Reaps the child whenever it ends, on a thread of its own, for children
// nobody waits for (the desktop's handler program).
void reapInBackground(int pid);

// False when no process with the id runs (a process of another user counts
// as running).
bool processIsRunning(int pid);

// A handle on another process that tells when it ends: a pidfd, which stays
// with that process even when its id is later given to another one. 0 and
// *fd (close it with closeFd), or the error number (ESRCH for no such
// process, EINVAL for an id that cannot be one).
int openProcessWatch(int pid, int* fd);
// Blocks until the watched process has ended (a zombie counts), however
// long that is; signals do not end the wait. 0, or the error number.
int waitProcessEnd(int fd);

// Ends the process at once with the status: no exit handlers, no flushing of
// C streams (the caller flushes what must be kept).
[[noreturn]] void exitNow(int status);
// The process id of the debugger or tracer attached to this process, 0 when
// there is none (or the system cannot tell).
int tracerProcessId();
// Stops in the debugger when one is attached (SIGTRAP); nothing otherwise.
void stopIfTraced();

}  // namespace Os
