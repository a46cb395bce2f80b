// K_win32Platform: the desktop platform object, the one K_platformApi the
// programs create (newWin32Platform). It owns the run loop that the
// read-eval-print loop pumps, the platform timers addressed by id, and the
// console: standard input queues commands (key by key through the line
// editor, K_lineEditor, on a terminal; line by line otherwise), standard
// output shows the results. The operating-system calls go through the layer
// in linux/.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "k/platform/k_platform_api.h"
#include "k/win32/k_line_editor.h"
#include "k/win32/linux/k_linux_console.h"
#include "k/win32/linux/k_linux_timers.h"
#include "k/win32/linux/k_linux_wait.h"
#include "u/value/u_val.h"

class K_win32Platform : public K_platformApi {
 public:
  // The longest the idle run loop sleeps before it looks around again.
  static constexpr int kIdleWaitMs = 500;

  // The console is the process's standard input and output unless other
  // descriptors are given (tests).
  explicit K_win32Platform(int consoleInputFd = 0, int consoleOutputFd = 1);
  ~K_win32Platform() override;

  // ---- Platform operations ---------------------------------------------------
  int newRandomSeed() override;
  int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double intervalSeconds) override;
  int killTimer(uint32_t timerId) override;
  char16_t* currentDirectory() override;
  int setCurrentDirectory(const char16_t* pathname) override;
  void sleep(int milliseconds) override;
  int nowSeconds(double* out) override;
  uint32_t modifierKeys() override;
  uint32_t mouseButtons() override;
  glm::dvec2 cursorPosition() override;
  int writeConsole(const char16_t* text) override;
  bool isMainThread() override;
  void exitProcess(int status) override;
  void setConsoleInputMode(bool ctrlCAsInput) override;
  void pumpMessage(int milliseconds) override;
  int pumpMessagesUntilCommandIsQueued(U_array* commandQueue) override;
  const char16_t* appDirectoryPath() override;

  // ---- Files, folders and memory maps (k_win32_files.cpp) ----
  std::shared_ptr<K_mmap> mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) override;
  bool isDirectory(const char16_t* pathname) override;
  void listDirectory(U_val* out, const char16_t* pattern) override;
  bool fileExists(const char16_t* pathname) override;
  int moveFile(const char16_t* from, const char16_t* to) override;
  int copyFile(const char16_t* from, const char16_t* to, bool failIfExists, bool copyByReading) override;
  int deleteFile(const char16_t* pathname) override;
  int fileSize(int32_t* out, const char16_t* pathname) override;
  int uncachedFileModTime(uint64_t* out, const char16_t* pathname) override;

  // ---- Run loop (k_win32_run_loop.cpp) -------------------------------------------
  // Runs passes of the loop until the predicate holds (Ok). With a command
  // queue the console's lines are read and queued; when the console input
  // ended, or nothing is left that could ever make the predicate hold, the
  // loop ends with 1.
  int runUntil(U_array* commandQueue, const std::function<bool()>& predicate);
  // Milliseconds the system uses for a timer of that many seconds (rounded
  // half up, at least the system's minimum); 0 when no timer can have it.
  static uint32_t timerPeriodMilliseconds(double seconds);
  // The period the timer with the id runs with, 0 for none.
  uint32_t timerPeriod(uint32_t timerId) const { return systemTimers_.periodOf(timerId); }
  size_t numTimers() const { return timerIds_.size(); }

  // ---- Console (k_win32_console.cpp) -------------------------------------------
  // One key of the terminal: edits the pending line, and queues each line it
  // completes (read as a value, or the symbol error when it does not read).
  void handleConsoleKey(const K_linuxKeyRecord& key, U_array* commandQueue);
  // One whole line of non-terminal input, queued the same way.
  void handleConsoleLine(const char16_t* line, U_array* commandQueue);
  // The history, newest first, and the line being typed.
  const K_lineEditor& lineEditor() const { return editor_; }
  // Echo of typing goes to standard output; off for input that is not typed.
  void setConsoleEcho(bool echo) { echo_ = echo; }
  K_linuxConsole& console() { return console_; }

 private:
  // Run loop.
  bool handleConsoleInput(U_array* commandQueue, const std::function<bool()>& predicate, bool* ended);
  void dispatchTimer(uint32_t timerId);

  // Console.
  void echo(const std::u16string& text);

  K_linuxConsole console_;
  K_linuxWaiter waiter_;
  K_linuxTimers systemTimers_;
  std::vector<uint32_t> timerIds_;
  std::vector<K_eventHandlerApi*> timerHandlers_;
  int mainThreadId_ = 0;
  const char16_t* appDirectory_ = nullptr;
  std::u16string currentDirectory_;

  K_lineEditor editor_;
  bool echo_ = true;
};

// The program's one platform; null when it cannot be made.
K_win32Platform* newWin32Platform();
