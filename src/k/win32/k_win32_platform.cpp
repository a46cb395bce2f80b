// The platform object: construction and destruction, clocks, the current
// directory and the small operations that belong to no other part of the
// platform.
#include "k/win32/k_win32_platform.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "k/files/k_app_folders.h"
#include "k/platform/k_folders.h"
#include "k/sound/k_audiere_sound_player.h"
#include "k/text/k_code_pages.h"
#include "k/win32/crash/k_quality_agent.h"
#include "k/win32/crash/k_win32_crash_handler.h"
#include "k/win32/crash/k_win32_stacktrace.h"
#include "k/win32/k_win32_canvas.h"
#include "k/win32/k_win32_heartbeat.h"
#include "k/win32/k_win32_sound_output.h"
#include "k/win32/k_win32_timer.h"
#include "k/win32/linux/k_linux_time.h"
#include "os/os_ids.h"
#include "os/os_named_semaphore.h"
#include "os/os_process.h"
#include "u/base/u_interrupt.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

std::atomic<int> gLivePlatforms{0};

// The console whose Ctrl-C a long operation inside one step looks for (the
// run loop looks for it only between steps): the last platform made.
K_console* gInterruptConsole = nullptr;

void pollConsoleForInterrupt() {
  if (gInterruptConsole && gInterruptConsole->takeInterruptKey()) U::requestInterrupt();
}

}  // namespace

K_win32Platform::K_win32Platform(int consoleInputFd, int consoleOutputFd, const char16_t* appDirectory)
    : ownConsole_(consoleInputFd == 0 && consoleOutputFd == 1
                      ? nullptr
                      : std::make_unique<K_console>(consoleInputFd, consoleOutputFd)),
      console_(ownConsole_ ? ownConsole_.get() : &K_console::standard()),
      mainThreadId_(U::currentThreadId()) {
  // The folder given, else the folder marked by k_sig above the executable,
  // else the source tree's application folder that the build named (a build
  // folder outside the tree), else the executable's folder.
  std::u16string app =
      appDirectory ? std::u16string(appDirectory) : U_string::fromUtf8String(K_folders::programFolder());
  for (const std::string& start : {K_folders::programFolder(), K_folders::builtAppFolder()}) {
    if (appDirectory) break;
    if (start.empty()) continue;
    std::u16string from = U_string::fromUtf8String(start);
    std::vector<char16_t> marked(from.begin(), from.end());
    marked.resize(4096, 0);
    if (K_appFolders::findAppDirectory(*this, marked.data(), int(marked.size())) == Ok) {
      app = marked.data();
      break;
    }
  }
  appDirectory_ = U::internString(app.c_str());
  std::string cwd = Os::workingDirectory();
  currentDirectory_ = cwd.empty() ? app : U_string::fromUtf8String(cwd);
  startAppFolderWatch();
  clock_ = new K_win32Timer();
  computeAutomaticPixelsPerInchScaleFactor(&automaticPixelsPerInchScaleFactor_);
  if (!U::runningTests) U_LOG(u"automaticPixelsPerInchScaleFactor = ~p", U_val(automaticPixelsPerInchScaleFactor_));
  ++gLivePlatforms;
  heartbeat_ = std::make_shared<HeartbeatState>();
  heartbeat_->event = createProcessEvent(kHeartbeatEventWord, Os::processId());
  heartbeat_->mainThreadId = mainThreadId_;
  gInterruptConsole = console_;
  U::setInterruptPoll(pollConsoleForInterrupt);
}

K_win32Platform::~K_win32Platform() {
  if (gInterruptConsole == console_) {
    U::setInterruptPoll(nullptr);
    gInterruptConsole = nullptr;
  }
  stopHeartbeatMonitor();
  freeCursors();
  heartbeatTimer_.reset();
  clock_->release();
  clock_ = nullptr;
  for (uint32_t id : timerIds_) systemTimers_.kill(id);
  timerIds_.clear();
  timerHandlers_.clear();
  stopAppFolderWatch();
  // The name goes with the process's last platform (a self-test makes a
  // second one for a while); a monitor thread that outlived its stop keeps
  // its own handle.
  if (--gLivePlatforms == 0) Os::unlinkNamedSemaphore(heartbeatEventName());
}

// The program's start-up: the names of earlier runs' events go first.
K_win32Platform* newWin32Platform() {
  removeStaleProcessEvents();
  initStackTraceSymbols();
  return new (std::nothrow) K_win32Platform();
}

K_timerApi* K_win32Platform::createTimer() { return new K_win32Timer(); }

K_soundPlayerApi* K_win32Platform::createSoundPlayer() {
  K_win32SoundOutput::install();
  K_timerApi* timer = createTimer();
  auto* player = new K_audiereSoundPlayer(timer);
  timer->release();
  return player;
}
K_canvasApi* K_win32Platform::createCanvas() { return new K_win32Canvas(this); }

char* K_win32Platform::newMultiByteText(const char16_t* text, int length, const char16_t* encodingName) {
  return K_codePages::newMultiByteText(text, length, encodingName);
}

int K_win32Platform::newRandomSeed() {
  double now = 0;
  nowSeconds(&now);
  uint32_t millis = static_cast<uint32_t>(static_cast<int64_t>(std::floor(now * 1000.0 + 0.5)));
  return static_cast<int>(static_cast<uint32_t>(K_platformApi::newRandomSeed()) + millis);
}

char16_t* K_win32Platform::currentDirectory() {
  return U_string::newWcsFromWchars(currentDirectory_.c_str(), currentDirectory_.size());
}

// The platform's own notion: the process's working directory is not changed.
int K_win32Platform::setCurrentDirectory(const char16_t* pathname) {
  if (!pathname) return 1;
  currentDirectory_ = pathname;
  return Ok;
}

void K_win32Platform::sleep(int milliseconds) { K_linux::sleepMilliseconds(milliseconds); }

int K_win32Platform::nowSeconds(double* out) {
  if (!out) return 1;
  *out = U::nowSeconds();
  return Ok;
}

bool K_win32Platform::isMainThread() { return U::currentThreadId() == mainThreadId_; }

// At once, without running exit handlers; what the program wrote is kept.
void K_win32Platform::exitProcess(int status) {
  // The agent learns of the exit code only through the events.
  if (status == 0) signalCleanShutdown();
  std::fflush(stdout);
  std::fflush(stderr);
  Os::exitNow(status);
}

const char16_t* K_win32Platform::appDirectoryPath() { return appDirectory_; }
