// The agent's run: the command line, the watch, the end's classification and
// the report's delivery.
#include "agent/k_quality_agent.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "agent/k_quality_agent_report.h"
#include "agent/k_quality_agent_upload.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_secret_redaction.h"
#include "k/session/k_session_log.h"
#include "k/session/k_web_service.h"
#include "k/util/k_fireworks_util.h"
#include "k/win32/crash/k_quality_agent.h"
#include "k/win32/k_win32_platform.h"
#include "os/os_files.h"
#include "os/os_io.h"
#include "os/os_named_semaphore.h"
#include "os/os_process.h"
#include "u/text/u_string.h"

namespace {

// Bounds the copy in parseCommandLine. Both accepted forms of an id are far shorter, so an
// overlong argument is cut here and still refused by isAcceptedSessionId.
constexpr size_t kMaxSessionIdBytes = 511;

// The decimal number at the start of the text (after blanks, with a sign), as
// atoi reads it but without overflow.
int leadingNumber(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  char* end = nullptr;
  // Text without digits gives 0, which quality_agent_main takes as no pid. On overflow strtoll
  // answers its nearest limit, so the tests below catch that too: 99999999999 ends as INT_MAX.
  long long value = std::strtoll(text, &end, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}

std::string utf8(const std::u16string& text) { return U_string::toUtf8String(text.c_str()); }

// The program's own platform: no console (the terminal stays the watched
// program's), the folders and the file reader.
std::unique_ptr<K_win32Platform> newAgentPlatform() {
  return std::unique_ptr<K_win32Platform>(new K_win32Platform(-1, -1));
}

// The session id of a kept report's name ("crash-report.<id>.txt"), or empty.
std::string keptReportSession(const std::string& name) {
  const std::string prefix = "crash-report.", suffix = ".txt";
  // The size test refuses an empty id and keeps prefix and suffix from sharing characters:
  // "crash-report..txt" has 17, exactly 13 + 4, and fails, as does "crash-report.txt" with 16. It
  // also keeps the subtractions below from wrapping.
  if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::string();
  std::string id = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return K_qualityAgent::isAcceptedSessionId(U_string::fromUtf8String(id)) ? id : std::string();
}

// Owns both handles until quality_agent_main returns. A null one could not be opened, and
// consumeEvent reads it as not set.
struct Events {
  std::unique_ptr<Os::NamedSemaphore> lastChance;
  std::unique_ptr<Os::NamedSemaphore> cleanShutdown;
};

}  // namespace

const char16_t* const K_qualityAgent::kOpenProcessFailed = u"OPEN_PROCESS_FAILED";
const char16_t* const K_qualityAgent::kWaitError = u"WAIT_ERROR";
const char16_t* const K_qualityAgent::kLastChanceException = u"LAST_CHANCE_EXCEPTION";
const char16_t* const K_qualityAgent::kBadExitCode = u"BAD_EXIT_CODE";
const char16_t* const K_qualityAgent::kUninitializedSessionId = u"uninitialized_crashlog_session_id";

// Each option is searched for by itself, so their order is free and a missing one leaves its
// default, pid 0 or an empty id. Validation is left to quality_agent_main.
K_qualityAgent::CommandLine K_qualityAgent::parseCommandLine(const char* commandLine) {
  CommandLine out;
  if (!commandLine) return out;
  if (const char* pid = std::strstr(commandLine, "-pid ")) out.pid = leadingNumber(pid + 5);
  if (const char* sid = std::strstr(commandLine, "-sid ")) {
    sid += 5;
    // The cast below keeps a byte above 0x7F from being sign-extended where char is signed: 0xE9
    // becomes 0x00E9, not 0xFFE9.
    for (size_t i = 0; sid[i] && sid[i] != ' ' && i < kMaxSessionIdBytes; ++i)
      out.sessionId += char16_t(static_cast<unsigned char>(sid[i]));
  }
  return out;
}

bool K_qualityAgent::isAcceptedSessionId(const std::u16string& sessionId) {
  return sessionId == kUninitializedSessionId || K_sessionLog::isSessionId(sessionId.c_str());
}

bool K_qualityAgent::consumeEvent(Os::NamedSemaphore* event) {
  if (!event) return false;
  bool set = false;
  while (event->tryWait()) set = true;
  return set;
}

// Last chance outweighs a clean shutdown when both are set. With neither set the process ended
// without a word, as a killed one does, and that counts as a bad exit.
const char16_t* K_qualityAgent::crashTypeOfEnd(bool lastChance, bool cleanShutdown) {
  if (lastChance) return kLastChanceException;
  return cleanShutdown ? nullptr : kBadExitCode;
}

// A report is deleted here only after a 2xx answer, so stopping early leaves the rest in the
// folder for another start.
int K_qualityAgent::retryKeptReports(K_platformApi* platform, const char16_t* ownSessionId) {
  K_qualityAgentUpload::Credentials credentials;
  std::string reason;
  if (K_qualityAgentUpload::loadCredentials(platform, &credentials, &reason) != Ok) return 0;
  const std::string folder = K_folders::logsFolder().toStdString();
  std::vector<std::string> names;
  if (Os::listFolder(folder, &names) != 0) return 0;
  // Sorted so that the choice of reports under the limit does not depend on the order of the
  // folder listing.
  std::sort(names.begin(), names.end());
  const std::string own = ownSessionId ? U_string::toUtf8String(ownSessionId) : std::string();
  const std::string url = K_webService::apiUrlFor(u"/crash-report").toStdString();
  int tried = 0, delivered = 0;
  for (const std::string& name : names) {
    std::string session = keptReportSession(name);
    if (session.empty() || session == own) continue;
    // The old value is compared, so eight reports are tried and the ninth ends the loop. Names
    // skipped above do not count towards the limit, but a report that cannot be read does.
    if (tried++ == kMaxRetriedReports) break;
    const std::string path = folder + "/" + name;
    std::string bytes;
    // A read error concerns this one file, so the loop goes on to the next report, whereas a
    // failed upload below ends it.
    if (int error = Os::readWholeFile(path, &bytes, kMaxKeptReportBytes)) {
      K_LOG_PRINTF("retryKeptReports(): %s cannot be read: %d", path.c_str(), error);
      continue;
    }
    // Kept by an earlier build perhaps: redacted again as today's are.
    std::string report = utf8(K_secretRedaction::redactedText(K_qualityAgentReport::decodeUtf8(bytes)));
    K_LOG_PRINTF("retryKeptReports(): sending %s", path.c_str());
    long status = K_qualityAgentUpload::uploadLogfile(url, session, credentials, report);
    if (status < 200 || status >= 300) {
      K_LOG_PRINTF("retryKeptReports(): not delivered, kept for the next start");
      break;
    }
    std::u16string wideSession = U_string::fromUtf8String(session);
    platform->deleteFile(U_string::fromUtf8String(path).c_str());
    K_sessionLog::crashLogReported(*platform, wideSession.c_str());
    ++delivered;
  }
  return delivered;
}

// The text comes redacted from reportText, so the uploaded and the locally saved copy are the
// same. The session's logs are marked as reported only on the path where the upload succeeded.
int K_qualityAgent::report_crash(K_platformApi* platform, const char16_t* crashType, const char16_t* sessionId) {
  K_LOG_PRINTF("report_crash(): %s", U_string::toUtf8String(crashType).c_str());
  std::string report = utf8(K_qualityAgentReport::reportText(platform, crashType, sessionId));
  // Counted with the terminating 0, as the text is handed over.
  K_LOG_PRINTF("report_crash(): utf8_report_len: %zu", report.size() + 1);
  std::string session = U_string::toUtf8String(sessionId);
  K_qualityAgentUpload::Credentials credentials;
  std::string reason;
  // Having no upload settings is not a failed delivery: a report saved locally then gives
  // kExitDone. When settings exist and the upload fails, the exit code is kExitNotDelivered even
  // if the report was kept.
  if (K_qualityAgentUpload::loadCredentials(platform, &credentials, &reason) != Ok) {
    std::string path;
    if (K_qualityAgentUpload::saveReportLocally(platform, session, report, &path) != Ok) {
      K_LOG_PRINTF("report_crash(): no upload (%s), and the report could not be saved", reason.c_str());
      return kExitNotDelivered;
    }
    K_LOG_PRINTF("report_crash(): no upload (%s), report saved as %s", reason.c_str(), path.c_str());
    return kExitDone;
  }
  std::string url = K_webService::apiUrlFor(u"/crash-report").toStdString();
  long status = K_qualityAgentUpload::uploadLogfile(url, session, credentials, report);
  if (status < 200 || status >= 300) {
    std::string path;
    if (K_qualityAgentUpload::saveReportLocally(platform, session, report, &path) == Ok)
      K_LOG_PRINTF("report_crash(): not delivered, report kept as %s for the next start", path.c_str());
    else K_LOG_PRINTF("report_crash(): not delivered, and the report could not be kept");
    return kExitNotDelivered;
  }
  // Delivered: a later start may delete the crash log and its session log.
  K_sessionLog::crashLogReported(*platform, sessionId);
  return kExitDone;
}

// The order matters: the arguments are checked before the session id reaches a path, the watch and
// the events are opened before the slow uploads of kept reports, and the events are read only
// after the process has ended.
int K_qualityAgent::quality_agent_main(const char* commandLine) {
  std::unique_ptr<K_win32Platform> platform = newAgentPlatform();
  CommandLine parsed = parseCommandLine(commandLine);
  std::string session = utf8(parsed.sessionId);
  K_LOG_PRINTF("quality_agent_main() cmdline: '%s' pid: %d session_id: '%s'", commandLine ? commandLine : "",
               parsed.pid, session.c_str());
  if (parsed.pid == 0) {
    K_LOG_PRINTF("quality_agent_main() exiting, no pid to watch");
    return kExitDone;
  }
  if (!isAcceptedSessionId(parsed.sessionId)) {
    K_LOG_PRINTF("quality_agent_main(): the session id is not one, exiting without a report");
    return kExitRefused;
  }
  int watch = -1;
  const char16_t* crashType = nullptr;
  // Opened before retryKeptReports, whose uploads may outlast the watched program. If it ends
  // meanwhile, the watch still refers to it and the wait below returns at once. On failure
  // crashType is set, which skips the wait.
  if (Os::openProcessWatch(parsed.pid, &watch) != 0) {
    K_LOG_PRINTF("quality_agent_main(): no corvel_process to watch");
    crashType = kOpenProcessFailed;
  }
  // Held open, a later start's clean-up of ended processes' names cannot
  // take them from under the agent.
  Events events;
  events.lastChance = createProcessEvent(kLastChanceExceptionEventWord, parsed.pid);
  events.cleanShutdown = createProcessEvent(kCleanShutdownEventWord, parsed.pid);
  if (!events.lastChance || !events.cleanShutdown) K_LOG_PRINTF("quality_agent_main(): the events cannot be opened");
  // The program has just started: what earlier agents could not deliver goes
  // now, while this one's program runs.
  if (int sent = retryKeptReports(platform.get(), parsed.sessionId.c_str()))
    K_LOG_PRINTF("quality_agent_main(): %d kept crash reports delivered", sent);
  if (!crashType) {
    if (int error = Os::waitProcessEnd(watch)) {
      K_LOG_PRINTF("quality_agent_main(): wait error: %d", error);
      crashType = kWaitError;
    }
  }
  if (watch >= 0) Os::closeFd(watch);
  // Read after the wait, because the program may set either event right up to its end. Both are
  // drained before their names are removed.
  bool lastChance = consumeEvent(events.lastChance.get());
  bool cleanShutdown = consumeEvent(events.cleanShutdown.get());
  Os::unlinkNamedSemaphore(processEventName(kLastChanceExceptionEventWord, parsed.pid));
  Os::unlinkNamedSemaphore(processEventName(kCleanShutdownEventWord, parsed.pid));
  // No crash type yet means the wait succeeded and the events alone decide. After a failed open or
  // wait, the earlier type stands unless clean shutdown is set without last chance; with last
  // chance set, the report still says OPEN_PROCESS_FAILED or WAIT_ERROR.
  if (!crashType) {
    K_LOG_PRINTF("quality_agent_main(): process ended, clean_shutdown %d last_chance_exception %d", int(cleanShutdown),
                 int(lastChance));
    if (lastChance) K_LOG_PRINTF("quality_agent_main(): process signalled last_chance_exception_event");
    crashType = crashTypeOfEnd(lastChance, cleanShutdown);
  } else if (cleanShutdown && !lastChance) {
    // The program said it ended in order: whatever kept the agent from
    // watching, there is nothing to report.
    K_LOG_PRINTF("quality_agent_main(): the process ended cleanly, no report");
    crashType = nullptr;
  }
  if (!crashType) return kExitDone;
  return report_crash(platform.get(), crashType, parsed.sessionId.c_str());
}
