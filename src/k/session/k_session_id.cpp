// Who this run is: the session id (new each run), the machine id (the same
// on every run on one machine) and the build id, and the process-wide copy of
// the session id that the crash handler reads.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "k/platform/k_folders.h"
#include "k/platform/k_platform_services.h"
#include "k/session/k_machine_record.h"
#include "k/session/k_session_log.h"
#include "k/session/k_sha1.h"
#include "os/os_random.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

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

const char16_t* K_sessionId::crashLogSessionId() { return gCrashLogSessionId; }

const U_val& K_sessionState::madeSessionId() {
  if (sessionId.isUndefined()) {
    uint32_t r1 = randomWord(), r2 = randomWord(), r3 = randomWord(), r4 = randomWord();
    double seconds = U::nowSeconds();
    const U_val& machine = madeMachineId();
    U_val text = U_val::newFormatted(
        u"~p ~p ~p ~p\n~p\n~p",
        {U_val(int32_t(r4)), U_val(int32_t(r3)), U_val(int32_t(r2)), U_val(int32_t(r1)), U_val(seconds), machine});
    std::string utf8 = text.toStdString();
    sessionId = hexDigestText(utf8.data(), utf8.size());
    const char16_t* id = sessionId.getWcsPermissive();
    size_t n = std::min(std::char_traits<char16_t>::length(id), std::size(gCrashLogSessionId) - 1);
    std::char_traits<char16_t>::copy(gCrashLogSessionId, id, n);
    gCrashLogSessionId[n] = 0;
  }
  return sessionId;
}

const U_val& K_sessionState::madeMachineId() {
  if (machineId.isUndefined()) {
    uint8_t record[K_machineRecord::Size];
    K_machineRecord::fill(record);
    machineId = hexDigestText(record, sizeof record);
  }
  return machineId;
}

void K_sessionId::sessionInfo(K_platformApi& platform, U_val* out) {
  *out = K_sessionState::of(platform).madeSessionId();
}

void K_sessionId::machineInfo(K_platformApi& platform, U_val* out) {
  *out = K_sessionState::of(platform).madeMachineId();
}

void K_sessionId::buildId(K_platformApi& platform, U_val* out) {
  U_val& id = K_sessionState::of(platform).buildId;
  if (id.isUndefined())
    id = U_val::newFormatted(u"~p-~p", U_val::newTextFromUtf8(K_BUILD_DATE), U_val::newTextFromUtf8(K_BUILD_REVISION));
  *out = id;
}

U_val K_sessionId::sessionStartData(K_platformApi* platform) {
  U_val session, machine, build;
  K_sessionId::sessionInfo(*platform, &session);
  K_sessionId::machineInfo(*platform, &machine);
  K_sessionId::buildId(*platform, &build);
  U_map* start = new U_map();
  start->setAtKey(S::sessionId.get(), session);
  start->setAtKey(S::machineId.get(), machine);
  start->setAtKey(S::buildId.get(), build);
  return U_val(false, start);
}

namespace {

// Filled before main, so that every platform (each copies the table when it
// is made) has it.
const bool kSessionStartDataInstalled = [] {
  K_platformServices::installed().sessionStartData = K_sessionId::sessionStartData;
  return true;
}();

}  // namespace
