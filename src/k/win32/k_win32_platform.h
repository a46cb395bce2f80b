// K_win32Platform: the desktop platform object, the one K_platformApi the
// programs create (newWin32Platform). It owns the run loop that the
// read-eval-print loop pumps, the platform timers addressed by id, and the
// console, the loop's conversation (K_console), whose ready input the run
// loop hands it: standard input queues commands (key by key through the line
// editor, K_lineEditor, on a terminal; line by line otherwise), standard
// output shows the results. The operating-system calls go through the layer
// in linux/.
//
// Construction, in order: the console, the application folder, its watch
// (every change under the folder's own files and data folders is logged,
// queued and posted as change by the run loop), the clock, the automatic
// scale factor (from probe windows on the displays) and the heartbeat event
// "/CORVEL_heartbeat-<pid>". Destruction, in order: the heartbeat monitor
// stops, the beat timer and the clock go, the platform timers are killed,
// the folder watch ends, and the heartbeat event's name is removed.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "k/console/k_console.h"
#include "k/platform/k_platform_api.h"
#include "k/win32/linux/k_linux_console.h"
#include "k/win32/linux/k_linux_timers.h"
#include "k/win32/linux/k_linux_wait.h"
#include "u/value/u_val.h"

namespace Os {
class NamedSemaphore;
}
class K_insertionPoint;
class K_win32GdiImageDrawer;
class K_win32RasterImageProvider;
class K_win32Timer;
class K_win32WindowApi;
struct K_linuxEvent;

// The heartbeat's times: the beat, the silence after which the main thread
// counts as hung, and the monitor's wait slice. Tests shorten them.
struct K_heartbeatTiming {
  double beatSeconds = 1.0;
  double limitSeconds = 10.0;
  int sliceMilliseconds = 1000;
};

class K_win32Platform : public K_platformApi, public K_eventHandlerApi {
 public:
  // The longest the idle run loop sleeps before it looks around again.
  static constexpr int kIdleWaitMs = 500;

  // The console is the process's standard input and output unless other
  // descriptors are given (tests). The application folder is the one marked
  // by k_sig above the executable unless one is given (tests).
  explicit K_win32Platform(int consoleInputFd = 0, int consoleOutputFd = 1, const char16_t* appDirectory = nullptr);
  ~K_win32Platform() override;

  // ---- Platform operations ---------------------------------------------------
  int newRandomSeed() override;
  int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double intervalSeconds) override;
  int killTimer(uint32_t timerId) override;
  char16_t* currentDirectory() override;
  int setCurrentDirectory(const char16_t* pathname) override;
  void sleep(int milliseconds) override;
  int nowSeconds(double* out) override;
  // On a display: the modifiers of the last input event (the pointer's
  // state before any), the buttons down and the pointer on the screen.
  // Without one: 0, 0 and (0, 0).
  uint32_t modifierKeys() override;
  uint32_t mouseButtons() override;
  glm::dvec2 cursorPosition() override;
  bool isMainThread() override;
  void exitProcess(int status) override;
  void pumpMessage(int milliseconds) override;
  int pumpMessagesUntil(const std::function<bool()>& done) override;
  // Polls the display connection (not the console) until input comes, a
  // timer falls due or the time passes, then pumps.
  void waitForMessages(int milliseconds) override;
  const char16_t* appDirectoryPath() override;
  K_timerApi* createTimer() override;
  // A player on the sound card, clocked by a timer of its own.
  K_soundPlayerApi* createSoundPlayer() override;
  // A new K_win32Canvas for a document's canvas element; the caller holds
  // its one reference.
  K_canvasApi* createCanvas() override;
  // Through the system's converter (K_codePages): a character the code page
  // lacks becomes "?", and a call that replaced any logs how many.
  char* newMultiByteText(const char16_t* text, int length, const char16_t* encodingName) override;

  // ---- Windows (k_win32_platform_windows.cpp) ------------------------------------------
  // A window on the display (null without one, or for a child window
  // without a parent window): flags 1 no title (a popup the window manager
  // leaves alone unless 8), 2 no border, 4 thin border, 8 a child window of
  // the parent, 16 never activated by clicks or when shown; another parent
  // owns the new top-level window.
  K_windowApi* createWindow(bool visible, uint32_t styleFlags, K_windowApi* parent) override;
  // The window holding the keyboard focus, when it is one of ours.
  K_windowApi* activeWindow() override;
  // Raises the window and gives it the focus; 1 for no window, one of
  // another platform kind, or one without an X window.
  int activateWindow(K_windowApi* window) override;
  // ---- Printing (k_win32_dom_printer.cpp) ------------------------------------------------
  // A printer that lays its document out into PDF pages (K_win32DomPrinter);
  // the caller owns its one reference.
  K_printerApi* createPrinter() override;
  // The platform's own handler: the timer that delivers deferred
  // activation notices (events 9 and 10) about 10 ms after the focus moved.
  int handleEvent(const K_platformEvent& event, bool* handled) override;
  void queueActivation(K_win32WindowApi* window, bool activated);
  // A window that goes receives none of its queued notices.
  void forgetDeferredNotifications(K_win32WindowApi* window);
  size_t numDeferredNotifications() const { return deferred_.size(); }
  void noteInputModifiers(uint32_t modifiers);
  // One X event to the window procedure of its window (none: dropped).
  static void dispatchDisplayEvent(const K_linuxEvent& event);
  // Live windows of this platform (each decrements it as it goes).
  int32_t numWin32Windows_ = 0;

  // ---- Raster images (k_win32_platform_images.cpp) --------------------------------
  // The image's key (a file name symbol itself, a drawing map's identifier)
  // is computed here; an image without one answers 1.
  int rasterImage(const U_val& image, const U_val& imageKey, glm::ivec2 requestedSize, K_pixmap** outImage,
                  bool* outHasAlpha, const U_val& drawingContext) override;
  int rasterImageSize(const U_val& image, glm::ivec2* outSize) override;
  // A new provider in place of the old one (every cache and bad name gone).
  int resetRasterImageProvider() override;
  // A file name symbol may be tried again.
  void forgetRasterImages(const U_val& name) override;
  // Made on first use, kept for the platform's life.
  K_win32RasterImageProvider* rasterImageProvider();
  K_win32GdiImageDrawer* imageDrawer();
  // The caret blinker the GDI windows paint their caret through.
  K_insertionPoint* insertionPoint();

  // ---- Access databases, through the bridge (k_win32_mdb.cpp) ----------------
  // Ok only when the bridge answers ok; on Linux the bridge refuses inserts.
  int mdbInsertRows(const char16_t* databasePathname, const char16_t* sqlInsertFormat,
                    const char16_t* rowsText) override;

  // ---- System information (k_win32_system_info.cpp) ------------------------------------
  // The work areas of the display's monitors, ordered by left edge; none
  // without a display.
  U_array* displays() override;
  // The X screen's dots per inch, in whole dots as the server reports them;
  // 1 without a display.
  int screenDpi(double* out) override;
  // computer_name, machine_id, version_info, display_devices (with
  // primary_display_device when a device is primary) and cuda_devices.
  void systemInfo(U_val* out) override;
  // The video-memory values of the master GL context (-1 without them), the
  // working-set bounds (-1: the system keeps none) and the open descriptors.
  void processInfo(U_val* out) override;
  // From probe windows on every display: 1 (the output untouched) without
  // displays.
  int computeAutomaticPixelsPerInchScaleFactor(double* out);
  // Computed once, by the constructor; 1 until then and without a display.
  double automaticPixelsPerInchScaleFactor() const { return automaticPixelsPerInchScaleFactor_; }

  // ---- Heartbeat monitor and stack traces (k_win32_heartbeat.cpp) ----------------
  void startHeartbeatMonitor() override;
  void stopHeartbeatMonitor() override;
  // The calling thread's stack, at most 62 frames, into the log.
  void logCurrentStackTrace() override;
  // Takes effect at the next start.
  void setHeartbeatTiming(const K_heartbeatTiming& timing) { heartbeatTiming_ = timing; }
  // The hang reports the running (or last) monitor has written in full.
  int heartbeatReportsWritten() const;
  // The heartbeat event's name, "/CORVEL_heartbeat-<pid>".
  static std::string heartbeatEventName();
  struct HeartbeatState;

  // ---- The application folder's watch (k_win32_app_folder_watch.cpp) ------------
  // The data folders watched with every folder inside them.
  static const std::vector<std::string>& watchedDataFolders();
  // Posts change for each queued notification, in order, with its name
  // relative to the application folder; answers how many.
  int postPendingFileChanges();
  size_t numPendingFileChanges() const { return pendingFileChanges_.size(); }
  bool watchesAppFolder() const { return appWatchToken_ != nullptr; }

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

  // ---- Clipboard (k_win32_clipboard.cpp) -------------------------------------------
  // On a display the X clipboard, with line feeds; without one the base's.
  char16_t* newClipboardWcs() override;
  int writeClipboardWchars(const char16_t* text, uint32_t length) override;

  // ---- Cursors (k_win32_cursors.cpp) -------------------------------------------------------
  // 1 to 8 the system cursors, 9 to 17 the cursor files of icons/ (a file
  // that cannot be read gives the system arrow, logged once), shown on the window
  // under the pointer; every call counts, 0 for 1 to 17, else 1.
  int setCursor(int kind) override;
  int cursorSetCount() override;
  // The window of ours under the pointer gets a motion event at the
  // pointer, and so chooses its cursor again; 1 when there is none.
  int nudgeCursor() override;
  // Logs "calling freeze ~p"; nothing else.
  int freezeCursor(bool freeze) override;
  // The file names of cursors 9 to 17, relative to the application folder.
  static const char16_t* const kCursorFiles[9];

  // ---- Files, folders and addresses to the desktop (k_win32_shell.cpp) -----------
  // xdg-open from an argument vector: only an existing regular file (resolved
  // against the current directory and logged), an existing folder (the
  // arguments' first text), or an http, https or file address.
  void openFileWithDefaultApp(U_val* out, const char16_t* pathname) override;
  void openUrl(U_val* out, const char16_t* address) override;
  int openFolder(U_evaluator* context, U_array* arguments) override;

  // ---- Run loop (k_win32_run_loop.cpp) -------------------------------------------
  // Runs passes of the loop until the predicate holds (Ok). With a console
  // its ready input is handed to it; when the console input ended, or
  // nothing is left that could ever make the predicate hold, the loop ends
  // with 1.
  int runUntil(K_console* console, const std::function<bool()>& predicate);
  // Milliseconds the system uses for a timer of that many seconds (rounded
  // half up, at least the system's minimum); 0 when no timer can have it.
  static uint32_t timerPeriodMilliseconds(double seconds);
  // The period the timer with the id runs with, 0 for none.
  uint32_t timerPeriod(uint32_t timerId) const { return systemTimers_.periodOf(timerId); }
  size_t numTimers() const { return timerIds_.size(); }

  // ---- Built-in self-tests (k_win32_platform_self_tests.cpp) ----------------------
  static int testBasics();
  // The menu building state's answers; with a display also a window's bar.
  static int testWin32Menus();
  // The en font table: the twelve keys on sans, monospace and serif faces.
  static int testFontTranslationTable();
  // The ja font table: faces that cover Japanese.
  static int testJapaneseFonts();
  // A document painted in a GDI window (on a display only).
  static int testBasicDom();
  static int testFileSystem();
  static int testPathnamesBasic();
  // The code pages (k_win32_text_self_tests.cpp).
  static int testMultiByteConversions();
  static int testStringToMultiByte();
  static int testNumCodePointsStr();
  static int testNewUtf8StrFromUtf16Or32Wcs();
  // Canvases of a window and of a document (on a display only;
  // k_win32_canvas_self_tests.cpp).
  static int testWin32CanvasBasics();

  // ---- Console ------------------------------------------------------------------
  // The process's console on the standard streams, else one of the
  // platform's own on the descriptors it was made with.
  K_console& conversation() { return *console_; }
  K_linuxConsole& console() { return console_->streams(); }

 private:
  // Run loop.
  void dispatchTimer(uint32_t timerId);

  // Windows.
  struct DeferredNotification {
    K_win32WindowApi* window;
    bool activated;
  };
  std::vector<DeferredNotification> deferred_;
  uint32_t deferredTimerId_ = 0;
  uint32_t deferredStampMs_ = 0;
  bool haveInputModifiers_ = false;
  uint32_t inputModifiers_ = 0;

  // The application folder's watch.
  void startAppFolderWatch();
  void stopAppFolderWatch();
  void queueFileChange(int action, const std::string& relativeName);
  // The descriptor the run loop polls: the file watch's, whether or not
  // anything but the application folder is watched.
  int fileWatchDescriptorToPoll() const;

  struct PendingFileChange {
    U_symbol* action;
    std::string name;
  };

  std::unique_ptr<K_console> ownConsole_;
  K_console* console_;
  K_linuxWaiter waiter_;
  K_linuxTimers systemTimers_;
  std::vector<uint32_t> timerIds_;
  std::vector<K_eventHandlerApi*> timerHandlers_;
  int mainThreadId_ = 0;
  const char16_t* appDirectory_ = nullptr;
  std::u16string currentDirectory_;

  // The watch runs while the token lives; only the platform owns it.
  std::shared_ptr<int> appWatchToken_;
  std::vector<PendingFileChange> pendingFileChanges_;
  K_win32Timer* clock_ = nullptr;
  double automaticPixelsPerInchScaleFactor_ = 1.0;
  // Cursors, loaded on first use; index 0 unused.
  void loadCursors();
  void freeCursors();
  bool cursorsLoaded_ = false;
  uint64_t cursors_[18] = {};
  uint32_t cursorSetCount_ = 0;

  // Shared with the monitor thread, which holds it for as long as it runs.
  std::shared_ptr<HeartbeatState> heartbeat_;
  std::thread heartbeatThread_;
  std::shared_ptr<MyTimerEventHandler> heartbeatTimer_;
  K_heartbeatTiming heartbeatTiming_;

  // Raster images and the caret: last, so that they go first, while the
  // timers they may kill still exist.
  std::shared_ptr<K_win32RasterImageProvider> rasterImageProvider_;
  std::shared_ptr<K_win32GdiImageDrawer> imageDrawer_;
  std::shared_ptr<K_insertionPoint> insertionPoint_;
};

// The program's one platform; null when it cannot be made.
K_win32Platform* newWin32Platform();

// Hands the window events waiting on the display to their windows and paints
// what is invalid, for at most about that long (no timers run, nothing is
// logged); for the program's start and end, around the platform's life.
void pumpWindowMessagesFor(int milliseconds);
