// Who this run is: the session id (new each run), the machine id (the same
// on every run on one machine) and the build id, and the process-wide copy of
// the session id that the crash handler reads.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "k/files/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_machine_record.h"
#include "k/session/k_sha1.h"
#include "os/os_random.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

#ifndef K_BUILD_DATE
#define K_BUILD_DATE "0000.00.00"
#endif
#ifndef K_BUILD_REVISION
#define K_BUILD_REVISION "00000000"
#endif

namespace {

// Plain storage: a crash handler may read it from a signal handler.
char16_t gCrashLogSessionId[256] = u"uninitialized_crashlog_session_id";

uint32_t randomWord() {
  uint32_t word = 0;
  if (Os::randomBytes(&word, sizeof word) == 0) return word;
  std::random_device device;
  return device();
}

U_val hexDigestText(const void* bytes, size_t count) {
  return U_val::newTextFromUtf8(K_sha1::hexDigest(bytes, count).c_str());
}

}  // namespace

const char16_t* K_platformApi::crashLogSessionId() { return gCrashLogSessionId; }

void K_platformApi::sessionInfo(U_val* out) {
  if (sessionId_.isUndefined()) {
    uint32_t r1 = randomWord(), r2 = randomWord(), r3 = randomWord(), r4 = randomWord();
    double seconds = U::nowSeconds();
    U_val machine;
    machineInfo(&machine);
    U_val text = U_val::newFormatted(
        u"~p ~p ~p ~p\n~p\n~p",
        {U_val(int32_t(r4)), U_val(int32_t(r3)), U_val(int32_t(r2)), U_val(int32_t(r1)), U_val(seconds), machine});
    std::string utf8 = text.toStdString();
    sessionId_ = hexDigestText(utf8.data(), utf8.size());
    const char16_t* id = sessionId_.getWcsPermissive();
    size_t n = std::min(std::char_traits<char16_t>::length(id), std::size(gCrashLogSessionId) - 1);
    std::char_traits<char16_t>::copy(gCrashLogSessionId, id, n);
    gCrashLogSessionId[n] = 0;
  }
  *out = sessionId_;
}

void K_platformApi::machineInfo(U_val* out) {
  if (machineId_.isUndefined()) {
    uint8_t record[K_machineRecord::Size];
    K_machineRecord::fill(record);
    machineId_ = hexDigestText(record, sizeof record);
  }
  *out = machineId_;
}

void K_platformApi::buildId(U_val* out) {
  if (buildId_.isUndefined())
    buildId_ =
        U_val::newFormatted(u"~p-~p", U_val::newTextFromUtf8(K_BUILD_DATE), U_val::newTextFromUtf8(K_BUILD_REVISION));
  *out = buildId_;
}
