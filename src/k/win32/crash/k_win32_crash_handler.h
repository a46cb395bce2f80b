// The crash handler: after init_win32_crash_handler every abnormal end of the
// program (a fault, abort and with it die and panics, an exception nobody
// catches, terminate, a pure virtual call) leaves one crash log in the
// per-user logs folder and sets the named events the quality agent watches;
// the process then ends by the signal that ended it, as it would have
// without the handler. The quality agent is started beside the program at
// installation. Under a debugger nothing is installed: the debugger sees the
// crash as it happens.
//
// The report runs in a signal handler of a process that may be in any state:
// the events, the symbol table, the log folder and the system information are
// prepared at installation, and the report only reads them.
#pragma once

#include <cstdint>

namespace K_linux {
struct CrashSignal;
}

// Once, on the main thread, right after the session log is opened. Later
// calls do nothing.
void init_win32_crash_handler();
// Starts the agent program "corvel_quality_agent" of the program's folder
// (or the one CORVEL3D_QUALITY_AGENT names) with -pid <process id> -sid
// <session id>, and does not wait for it.
void launch_win32_quality_agent();
// An orderly end of the program, told to the agent (which cannot read the
// exit code): sets the event "CORVEL_clean_shutdown" once the agent was
// started, else does nothing.
void signalCleanShutdown();
// True once the handlers are in place.
bool crashHandlerInstalled();

// The exception code of a crash and its parameters (at most two): the
// pending code of the program's own fatal paths, else the signal's.
uint32_t crashExceptionCode(const K_linux::CrashSignal& crash, uint32_t pendingCode, uint64_t* parameters,
                            int* parameterCount);
// Writes the whole log for the crash and closes it.
void writeCrashLog(const K_linux::CrashSignal& crash);

// For the tests: a fault inside the report, in its modules section.
void setCrashLogFaultForTesting(bool on);
