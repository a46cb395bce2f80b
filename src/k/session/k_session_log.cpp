// The session log: a 5 MiB file in the per-user logs folder, mapped into
// memory and written as a ring by the log sink, so that the last lines of a
// run that crashed can be read after it; its end with the platform; the
// clean-up of the logs of earlier runs.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "k/session/k_session_log.h"

#include "k/files/k_posix_files.h"
#include "k/platform/k_folders.h"
#include "k/session/k_byte_ring.h"
#include "os/os_files.h"
#include "os/os_io.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

bool startsWith(const std::u16string& text, const char16_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The session id of a log named kind.id.txt, or empty.
std::u16string sessionOfLog(const std::u16string& name, const char16_t* kind) {
  std::u16string prefix = std::u16string(kind) + u".";
  if (!startsWith(name, prefix.c_str()) || name.size() != prefix.size() + 44) return std::u16string();
  std::u16string id = name.substr(prefix.size(), 40);
  return K_sessionLog::isSessionId(id.c_str()) && name.compare(prefix.size() + 40, 4, u".txt") == 0 ? id
                                                                                                    : std::u16string();
}

// The clean-up of later runs keeps the log of a run that did not end
// cleanly for a while: this mark ("cleanlog.<session>.txt" beside the log)
// lets it go at once.
void markCleanEnd(const U_val& id) {
  U_val mark = K_folders::sessionLogPathname(u"cleanlog", id.getWcsPermissive(), u"txt");
  int fd = -1;
  if (Os::createNew(U_string::toUtf8String(mark.getWcsPermissive()), 0600, &fd) == 0) Os::closeFd(fd);
}

}  // namespace

// ---- The state kept with the platform ---------------------------------------------

K_sessionState& K_sessionState::of(K_platformApi& platform) {
  std::unique_ptr<K_platformAttachment>& slot = platform.attachment(K_platformApi::Attachment::session);
  if (!slot) slot = std::make_unique<K_sessionState>();
  return static_cast<K_sessionState&>(*slot);
}

// Nothing may be written into the session log's memory from here on. A
// platform that never opened the log leaves alone a sink someone else set.
K_sessionState::~K_sessionState() {
  if (logFileName) markCleanEnd(madeSessionId());
  if (logRing || logMapping) U::setLogSink(nullptr);
  logMapping.reset();
  logRing.reset();
  if (logFileName) U_array::release(logFileName);
  logFileName = nullptr;
  if (logLockFd >= 0) Os::closeFd(logLockFd);
  logLockFd = -1;
}

// ---- The log ------------------------------------------------------------------------

void K_sessionLog::openLogFile(K_platformApi& platform) {
  K_sessionState& state = K_sessionState::of(platform);
  if (state.logMapping) return;
  if (state.logRing) U_PANIC(u"!log_buffer_");
  if (state.logFileName) U_PANIC(u"!log_filename_");
  K_folders::makeUserFolders();
  U_val id;
  K_sessionId::sessionInfo(platform, &id);
  U_val pathname = K_folders::sessionLogPathname(u"log", id.getWcsPermissive(), u"txt");
  state.logFileName = new U_array(pathname.getWcsPermissive());
  state.logMapping = platform.mmapFile(state.logFileName->stringBuffer(), LogFileSize, false);
  if (!state.logMapping) U_PANIC(u"log_mmap_ = mmapFile(log_filename_->stringBuffer(), LogFileSize, false)");
  state.logRing = std::make_shared<K_byteRing>(static_cast<uint8_t*>(state.logMapping->data()), LogFileSize);
  // Marks the log as this live run's for the clean-up of other runs.
  state.logLockFd = K_posix::openLocked(state.logFileName->stringBuffer());
  // The sink keeps the ring and the mapping alive for as long as it is set,
  // also on a thread that is logging while the platform goes.
  std::shared_ptr<K_byteRing> ring = state.logRing;
  std::shared_ptr<K_mmap> mapping = state.logMapping;
  U::setLogSink([ring, mapping](const char* bytes, int count) {
    if (count > 0) ring->write(bytes, static_cast<uint32_t>(count));
  });
  U_LOG(u"logging to ~p", pathname);
}

U_val K_sessionLog::logFilePathname(K_platformApi& platform) {
  const K_sessionState& state = K_sessionState::of(platform);
  return state.logFileName ? U_val::newText(state.logFileName->stringBuffer()) : U_val();
}

// Kept: this run's log, a log some live process holds, a crash log with its
// session's log until the crash has been reported, and the log of a run that
// did not end cleanly until it is older than the retention. A clean end's
// mark goes with its log.
void K_sessionLog::deleteOldLogFiles(K_platformApi& platform) {
  const K_sessionState& state = K_sessionState::of(platform);
  K_folders::makeUserFolders();
  U_val folder = K_folders::logsFolder();
  U_val names;
  platform.listDirectory(&names, K_folders::joined(folder, u"*.txt").getWcsPermissive());
  if (!names.isArray()) return;
  U_array* list = names.getArrayZ();
  std::vector<std::u16string> crashed, clean;
  for (uint32_t i = 0; i < list->length(); ++i) {
    const char16_t* name = list->elementAsValue(i).getWcsPermissive();
    std::u16string id = name ? sessionOfLog(name, u"crashlog") : std::u16string();
    if (!id.empty()) crashed.push_back(id);
    id = name ? sessionOfLog(name, u"cleanlog") : std::u16string();
    if (!id.empty()) clean.push_back(id);
  }
  auto holds = [](const std::vector<std::u16string>& ids, const std::u16string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::u16string own = state.logFileName ? state.logFileName->stringBuffer() : u"";
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val entry = list->elementAsValue(i);
    const char16_t* name = entry.getWcsPermissive();
    if (!name || startsWith(name, u"crashlog.")) continue;
    std::u16string logSession = sessionOfLog(name, u"log");
    std::u16string session = logSession;
    // A crash report the agent could not send stays as long as its crash log.
    if (session.empty()) session = sessionOfLog(name, u"crash-report");
    if (!session.empty() && holds(crashed, session)) continue;
    U_val pathname = K_folders::joined(folder, name);
    if (own == pathname.getWcsPermissive() || K_posix::isLockedElsewhere(pathname.getWcsPermissive())) continue;
    // A mark goes once its log is gone (or goes now).
    std::u16string marked = sessionOfLog(name, u"cleanlog");
    if (!marked.empty() && state.sessionId.isDefined() && marked == state.sessionId.getWcsPermissive()) continue;
    if (!logSession.empty() && !holds(clean, logSession)) {
      Os::FileInfo info;
      bool young = Os::stat(U_string::toUtf8String(pathname.getWcsPermissive()), &info) == 0 &&
                   now - info.modifiedSeconds < K_sessionLog::kUncleanLogRetentionSeconds;
      if (young) {
        U_LOG(u"keeping ~p: its run did not end cleanly", pathname);
        continue;
      }
    }
    U_LOG(u"deleting ~p", pathname);
    platform.deleteFile(pathname.getWcsPermissive());
  }
}

bool K_sessionLog::isSessionId(const char16_t* id) {
  if (!id) return false;
  size_t n = 0;
  for (; id[n]; ++n)
    if (n >= 40 || !((id[n] >= u'0' && id[n] <= u'9') || (id[n] >= u'a' && id[n] <= u'f'))) return false;
  return n == 40;
}

int K_sessionLog::crashLogReported(K_platformApi& platform, const char16_t* sessionId) {
  const K_sessionState& state = K_sessionState::of(platform);
  if (!sessionId || !isSessionId(sessionId)) return 1;
  // This run's log stays while it is written.
  if (state.sessionId.isDefined() && std::u16string(sessionId) == state.sessionId.getWcsPermissive()) return 1;
  platform.deleteFile(K_folders::sessionLogPathname(u"crashlog", sessionId, u"txt").getWcsPermissive());
  platform.deleteFile(K_folders::sessionLogPathname(u"log", sessionId, u"txt").getWcsPermissive());
  platform.deleteFile(K_folders::sessionLogPathname(u"cleanlog", sessionId, u"txt").getWcsPermissive());
  return Ok;
}
