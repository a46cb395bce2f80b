// K_sessionLog: the session log, a 5 MiB file in the per-user logs folder
// mapped into memory and written as a ring by the log sink, and the clean-up
// of the logs of earlier runs. K_sessionId: who this run is (the session,
// machine and build ids). Both keep their state with the platform, in a
// K_sessionState it ends when it goes: that end marks the log as the log of
// a run that ended cleanly.
#pragma once

#include <cstdint>
#include <memory>

#include "k/platform/k_platform_api.h"
#include "u/value/u_val.h"

class K_byteRing;

// What the session services keep with a platform.
class K_sessionState : public K_platformAttachment {
 public:
  K_sessionState() = default;
  K_sessionState(const K_sessionState&) = delete;
  K_sessionState& operator=(const K_sessionState&) = delete;
  // Marks the open log cleanly ended, detaches the log sink from it and
  // unmaps it.
  ~K_sessionState() override;

  // The state of the platform, made on first use.
  static K_sessionState& of(K_platformApi& platform);

  // The ids, each made on the first call (k_session_id.cpp).
  const U_val& madeSessionId();
  const U_val& madeMachineId();

  U_val sessionId;
  U_val machineId;
  U_val buildId;
  std::shared_ptr<K_byteRing> logRing;
  U_array* logFileName = nullptr;
  std::shared_ptr<K_mmap> logMapping;
  // Held (flock) while the session log is open, so that no other run deletes it.
  int logLockFd = -1;
};

namespace K_sessionLog {

// The session log's length in bytes.
constexpr uint32_t LogFileSize = 0x500000;
// How long the log of a run without a clean end is kept.
constexpr int64_t kUncleanLogRetentionSeconds = 14 * 24 * 3600;

// Maps the session log and points the log sink at it; once per platform.
void openLogFile(K_platformApi& platform);
// The session log's pathname; undefined before openLogFile.
U_val logFilePathname(K_platformApi& platform);
// Deletes the log files of earlier runs, except logs that a live process
// holds, crash logs (with their session logs and the crash reports the
// agent kept here) not yet reported, and the logs of runs that did not end
// cleanly (killed, or crashed before they could write a crash log) until
// they are older than kUncleanLogRetentionSeconds: those logs are all that
// is left to tell what happened.
void deleteOldLogFiles(K_platformApi& platform);
// The crash log of the session (40 hexadecimal digits) was reported: it
// and that session's log may go. 1 for a malformed id.
int crashLogReported(K_platformApi& platform, const char16_t* sessionId);
// A session id: 40 lower-case hexadecimal digits.
bool isSessionId(const char16_t* id);

}  // namespace K_sessionLog

namespace K_sessionId {

// Texts of 40, 40 and 19 characters, each made on the first call.
void sessionInfo(K_platformApi& platform, U_val* out);
void machineInfo(K_platformApi& platform, U_val* out);
void buildId(K_platformApi& platform, U_val* out);
// The session id once made, before that "uninitialized_crashlog_session_id":
// a process-wide buffer the crash handler may read at any time.
const char16_t* crashLogSessionId();
// {sessionId machineId buildId}: the data of the platform's sessionStart event
// (K_platformServices::sessionStartData).
U_val sessionStartData(K_platformApi* platform);

}  // namespace K_sessionId
