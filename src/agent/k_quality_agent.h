// The quality agent's run: it watches one run of the interactive program,
// started beside it by the crash handler with "-pid <id> -sid <session id>",
// and after an abnormal end sends one crash report (k_quality_agent_report.h,
// k_quality_agent_upload.h). Only a parent can read a process's exit code, so
// the program's named events carry what its end was: "last chance" set by
// the crash handler after its crash log is written, "clean shutdown" set by
// an orderly end. The process is watched through a handle that stays with it
// even when its id is reused, and the wait blocks without a time-out.
//
// A report that could not be delivered is kept in the logs folder
// ("crash-report.<session id>.txt", with the logs it was made of), and every
// agent sends the kept reports of earlier sessions again when it starts, that
// is at the program's next start, before it waits for its own program.
//
// Exit codes: 0 when nothing was to be reported or the report was delivered
// (or, without upload settings, saved in the logs folder); 1 when the report
// could not be delivered (kept, with its logs, for a later try); 2 for a
// session id that is neither 40 lower-case hexadecimal digits nor
// kUninitializedSessionId (it would build paths and the object's name).
#pragma once

#include <string>

namespace Os {
class NamedSemaphore;
}
class K_platformApi;

namespace K_qualityAgent {

constexpr int kExitDone = 0;
constexpr int kExitNotDelivered = 1;
constexpr int kExitRefused = 2;

// The crash types.
extern const char16_t* const kOpenProcessFailed;
extern const char16_t* const kWaitError;
extern const char16_t* const kLastChanceException;
extern const char16_t* const kBadExitCode;
// The session id of a crash before the session had one.
extern const char16_t* const kUninitializedSessionId;

struct CommandLine {
  int pid = 0;  // 0: nothing to watch
  std::u16string sessionId;
};
// "-pid " and a decimal number (one above the largest int counts as the
// largest), "-sid " and the text up to the next blank or the end, at most
// 511 bytes, each widened to one unit.
CommandLine parseCommandLine(const char* commandLine);
bool isAcceptedSessionId(const std::u16string& sessionId);

// True when the event was set; it is unset afterwards (every count taken).
bool consumeEvent(Os::NamedSemaphore* event);
// The crash type of a process that ended with these events, null for an
// orderly end.
const char16_t* crashTypeOfEnd(bool lastChance, bool cleanShutdown);

// How many kept reports one start sends at most, and the largest it reads.
constexpr int kMaxRetriedReports = 8;
constexpr size_t kMaxKeptReportBytes = 16 << 20;
// Sends the reports kept in the logs folder for sessions other than this
// one, oldest name first, again redacted; a delivered one goes with its
// session's logs. The first that is not delivered ends the try (the store is
// out of reach for the others too). Without valid upload settings nothing
// is sent. Answers how many were delivered.
int retryKeptReports(K_platformApi* platform, const char16_t* ownSessionId);
// Builds the report and delivers it: an exit code.
int report_crash(K_platformApi* platform, const char16_t* crashType, const char16_t* sessionId);
// The whole run, from the command line (the arguments after the program's
// name, joined by blanks): an exit code.
int quality_agent_main(const char* commandLine);

}  // namespace K_qualityAgent
