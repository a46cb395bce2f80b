// Helpers for the platform library's tests: a platform whose clock, clipboard,
// timers and application folder the test controls, a scratch folder, and a
// log sink that keeps the lines.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_session_log.h"
#include "test_support.h"
#include "u/base/u_log.h"
#include "u/map_test_support.h"
#include "u/text/u_string.h"

// Paths and names from the system are UTF-8.
inline std::u16string wide(const std::string& s) { return U_string::fromUtf8String(s); }

// The scratch folders a test program made, removed when it ends, so that
// runs do not pile folders up in the build's user folders. Only the process
// that made a folder removes it: a forked child that exits normally leaves
// its parent's folders alone.
class ScratchFolders {
 public:
  void add(const std::string& path) { paths_.push_back(path); }
  ~ScratchFolders() {
    if (getpid() != owner_) return;
    for (const std::string& path : paths_) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }

 private:
  pid_t owner_ = getpid();
  std::vector<std::string> paths_;
};

// A new empty folder under the tests' user folder, removed when the test
// program ends. The user folder is made with its parents: a fresh build
// folder has no test-user-dir yet.
inline std::string newScratchFolder() {
  static ScratchFolders made;
  const char* base = getenv("CORVEL3D_USER_DIR");
  std::string root = base && *base ? base : "/tmp";
  std::error_code ignored;
  std::filesystem::create_directories(root, ignored);
  std::string pattern = root + "/k_tests_XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) return std::string();
  made.add(buf.data());
  return std::string(buf.data());
}

// Keeps every log line written while it lives (the retirement notices of
// replaced sinks included).
class LogCapture {
 public:
  LogCapture() {
    U::setLogSink([this](const char* bytes, int count) { text_.append(bytes, count); });
  }
  ~LogCapture() { U::setLogSink(nullptr); }
  bool contains(const std::string& part) const { return text_.find(part) != std::string::npos; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The value a provider answers, set by the test.
class FixedProvider : public U_valProvider {
 public:
  explicit FixedProvider(U_val value) : value_(std::move(value)) {}
  void getValue(U_val* out) override { *out = value_; }
  U_val value_;
};

class TestPlatform : public K_platformApi {
 public:
  // The clock nowSeconds answers; it answers 1 while clockWorks is false.
  double clock = 100.0;
  bool clockWorks = true;
  // The application folder (and so the base's current directory).
  std::u16string appDirectory = u"X:";
  // What writeClipboardWchars received, in order.
  std::vector<std::u16string> clipboardWrites;
  // Timers: id → handler, ids from 1; every id killed.
  std::map<uint32_t, K_eventHandlerApi*> timers;
  std::vector<uint32_t> killedTimers;
  uint32_t nextTimerId = 1;
  bool timersWork = true;
  // uncachedFileModTime answers this time and counts its calls.
  uint64_t fileTime = 42;
  int fileTimeQueries = 0;

  int nowSeconds(double* out) override {
    if (!clockWorks) return 1;
    *out = clock;
    return Ok;
  }
  const char16_t* appDirectoryPath() override { return appDirectory.c_str(); }
  int writeClipboardWchars(const char16_t* text, uint32_t length) override {
    clipboardWrites.emplace_back(text, length);
    return Ok;
  }
  int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double) override {
    if (!timersWork) return 1;
    *outTimerId = nextTimerId++;
    timers[*outTimerId] = handler;
    return Ok;
  }
  int killTimer(uint32_t timerId) override {
    if (!timers.erase(timerId)) return 1;
    killedTimers.push_back(timerId);
    return Ok;
  }
  int uncachedFileModTime(uint64_t* out, const char16_t*) override {
    ++fileTimeQueries;
    *out = fileTime;
    return Ok;
  }

  // Access for the tests to what the file value providers and the per-user
  // folder services set in a whole program.
  void setVdlPropsProvider(std::shared_ptr<U_valProvider> p) {
    K_fileProviderState::of(*this).vdlPropsProvider = std::move(p);
  }
  void setCacheClock(double (*now)()) { cacheClock_ = now; }
  void setSessionIds(U_val session, U_val machine, U_val build) {
    K_sessionState& state = K_sessionState::of(*this);
    state.sessionId = std::move(session);
    state.machineId = std::move(machine);
    state.buildId = std::move(build);
  }
};

// The value at a symbol key of a map, or null.
inline const U_val* valueAt(U_map* map, U_symbol* key) {
  const U_mapSlot* slot = map ? map->findSlot(U_mapKey(key)) : nullptr;
  return slot ? &slot->value : nullptr;
}
