// K_platformApi: the one object through which the rest of the program reaches
// the operating system. The base class fixes the order of the operations,
// gives each one a default so that a partial platform (the headless one) works,
// and keeps the shared services that do not depend on the operating system:
// the event bus, the session-event recorder, the renderer and the particle
// services, made on first use. Everything here runs on the UI thread.
//
// Status results: Ok (0) for success, 1 for failure or "not supported".
// Texts are 0-terminated UTF-16; a "new" text or buffer belongs to the caller
// (delete[]).
#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <memory>

#include "k/platform/k_event_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "k/platform/k_platform_services.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_canvasApi;
class K_soundPlayerApi;
class K_timerApi;
class K_windowApi;
class K_printerApi;
class K_pixmap;
class K_eventBus;
class U_evaluator;
class K_domApi;

// A file mapped into memory; destroying it unmaps and closes the file.
class K_mmap {
 public:
  virtual void* data() = 0;
  virtual ~K_mmap() = default;
};

// The state a service built on the platform keeps with it (see
// K_platformApi::attachment).
class K_platformAttachment {
 public:
  virtual ~K_platformAttachment() = default;
};

class K_randomGeneratorApi {
 public:
  // Successive calls answer different numbers.
  virtual int newRandomSeed() = 0;
  virtual ~K_randomGeneratorApi() = default;
};

class K_platformApi : public K_randomGeneratorApi {
 public:
  // The exception code that ends the program when a platform leaves an
  // operation that every platform must supply to the base.
  static constexpr uint32_t kPureCallExceptionCode = 0xE0000002;

  K_platformApi();
  K_platformApi(const K_platformApi&) = delete;
  K_platformApi& operator=(const K_platformApi&) = delete;

  // ---- Operations, in the order every platform keeps them --------------------
  /* 0 */ int newRandomSeed() override;
  /* 1 */ ~K_platformApi() override;
  // New array of [left top width height isPrimary] per display (work areas).
  /* 2 */ virtual U_array* displays();
  /* 3 */ virtual int mdbInsertRows(const char16_t* databasePathname, const char16_t* sqlInsertFormat,
                                    const char16_t* rowsText);
  /* 4 */ virtual int rasterImage(const U_val& image, const U_val& imageKey, glm::ivec2 requestedSize,
                                  K_pixmap** outImage, bool* outHasAlpha, const U_val& drawingContext);
  /* 5 */ virtual int rasterImageSize(const U_val& image, glm::ivec2* outSize);
  /* 6 */ virtual int resetRasterImageProvider();
  /* 7 */ virtual K_platformApi* asPlatform();
  /* 8 */ virtual K_timerApi* createTimer();
  // Writes "2017-07-12T12:00:00Z" on every platform, never the current time;
  // 1, writing nothing, below 32 characters of capacity.
  /* 9 */ virtual int utcTimestampText(char16_t* buffer, int capacity);
  /* 10 */ virtual K_canvasApi* createCanvas();
  /* 11 */ virtual K_soundPlayerApi* createSoundPlayer();
  // A repeating timer whose handler receives events of type 1 carrying the id.
  /* 12 */ virtual int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double intervalSeconds);
  /* 13 */ virtual int killTimer(uint32_t timerId);
  // Style bits: 1 no title bar, 2 no border, 4 thin border, 8 child of the
  // parent, 16 not activated when clicked. The caller owns one reference.
  /* 14 */ virtual K_windowApi* createWindow(bool visible, uint32_t styleFlags, K_windowApi* parent);
  /* 15 */ virtual K_printerApi* createPrinter();
  // Deletes the platform.
  /* 16 */ virtual int release();
  /* 17 */ virtual int nudgeCursor();
  /* 18 */ virtual int setCursor(int kind);
  /* 19 */ virtual int cursorSetCount();
  // New text: the directory relative pathnames are resolved against.
  /* 20 */ virtual char16_t* currentDirectory();
  /* 21 */ virtual int setCurrentDirectory(const char16_t* pathname);
  // Replaces the file (resolved against the current directory) by the bytes
  // (a length of 0 leaves an empty file).
  /* 22 */ virtual int writeBinaryFile(const uint8_t* bytes, uint32_t length, const char16_t* pathname);
  /* 23 */ virtual void forgetRasterImages(const U_val& drawingContext);
  /* 24 */ virtual void folderPathname(U_val* out, U_symbol* folder);
  /* 25 */ virtual int freezeCursor(bool freeze);
  // The whole file as a new byte array; on failure *out is left alone.
  /* 26 */ virtual int readBinaryFile(U_val* out, const U_val& pathname);
  // The whole file (resolved against the current directory) in a new buffer.
  /* 27 */ virtual int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname);
  /* 28 */ virtual int compareFiles(int* outComparison, const char16_t* pathnameA, const char16_t* pathnameB);
  /* 29 */ virtual std::shared_ptr<K_mmap> mmapFile(const char16_t* pathname, uint32_t length, bool readOnly);
  /* 30 */ virtual int nominalDpi();
  /* 31 */ virtual char16_t pathSeparator();
  /* 32 */ virtual char16_t driveSeparator();
  /* 33 */ virtual char16_t* newClipboardWcs();
  /* 34 */ virtual int writeClipboardWchars(const char16_t* text, uint32_t length);
  /* 35 */ virtual void sleep(int milliseconds);
  // Seconds of a monotonic clock from an arbitrary start.
  /* 36 */ virtual int nowSeconds(double* out);
  // Bit 0 a shift key, bit 1 a control key.
  /* 37 */ virtual uint32_t modifierKeys();
  // Bit 0 the primary button, bit 1 the secondary one.
  /* 38 */ virtual uint32_t mouseButtons();
  /* 39 */ virtual glm::dvec2 cursorPosition();
  /* 40 */ virtual K_windowApi* activeWindow();
  /* 41 */ virtual int activateWindow(K_windowApi* window);
  /* 42 */ virtual void systemInfo(U_val* out);
  /* 43 */ virtual int openFolder(U_evaluator* context, U_array* arguments);
  // New byte string of the first length characters in the named encoding.
  /* 44 */ virtual char* newMultiByteText(const char16_t* text, int length, const char16_t* encodingName);
  /* 45 */ virtual bool isMainThread();
  /* 46 */ virtual void exitProcess(int status);
  /* 47 */ virtual void pumpMessage(int milliseconds);
  // Handles messages, the console's ready input among them, until done
  // holds (Ok); 1 when nothing is left that could make it hold.
  /* 48 */ virtual int pumpMessagesUntil(const std::function<bool()>& done);
  /* 49 */ virtual void recordSessionEvent(U_symbol* eventName, const U_val& data);
  /* 50 */ virtual void startHeartbeatMonitor();
  /* 51 */ virtual void stopHeartbeatMonitor();
  /* 52 */ virtual void logCurrentStackTrace();
  /* 53 */ virtual bool isDirectory(const char16_t* pathname);
  // Array of the names matching "folder/wildcard"; undefined when none match.
  /* 54 */ virtual void listDirectory(U_val* out, const char16_t* pattern);
  // One level; an existing directory counts as success.
  /* 55 */ virtual int makeDirectory(const char16_t* pathname);
  /* 56 */ virtual bool fileExists(const char16_t* pathname);
  /* 57 */ virtual int moveFile(const char16_t* from, const char16_t* to);
  /* 58 */ virtual int copyFile(const char16_t* from, const char16_t* to, bool failIfExists, bool copyByReading);
  /* 59 */ virtual int deleteFile(const char16_t* pathname);
  /* 60 */ virtual int fileSize(int32_t* out, const char16_t* pathname);
  // The last-write time, asking the file system at most once a second.
  /* 61 */ virtual int fileModTime(uint64_t* out, const char16_t* pathname);
  // 1 cr, 2 crLf, 3 lf.
  /* 62 */ virtual int lineEndingKind();
  /* 63 */ virtual void openFileWithDefaultApp(U_val* out, const char16_t* pathname);
  /* 64 */ virtual void openUrl(U_val* out, const char16_t* address);
  /* 65 */ virtual void processInfo(U_val* out);
  /* 66 */ virtual int uncachedFileModTime(uint64_t* out, const char16_t* pathname);
  /* 67 */ virtual const char16_t* appDirectoryPath();
  /* 68 */ virtual int getFilenameToOpen(char16_t* buffer, int capacity, const char16_t* filter,
                                         const char16_t* initialFolder, const char16_t* title,
                                         const char16_t* defaultExtension, int filterIndex, int* chosenFilterIndex,
                                         K_windowApi* parent);
  /* 69 */ virtual int getFilenameToSave(char16_t* buffer, int capacity, const char16_t* filter,
                                         const char16_t* initialFolder, const char16_t* title,
                                         const char16_t* defaultExtension, const char16_t* suggestedName,
                                         int filterIndex, int* chosenFilterIndex, K_windowApi* parent);
  // True when mdbInsertRows can write into an Access database here; the
  // base (and every platform on Linux, where no driver writes Access files)
  // answers false.
  /* 70 */ virtual bool canWriteAccessDatabases();
  // Ok and the screen's dots per inch; 1 (out untouched) when the platform
  // has none (the base).
  /* 71 */ virtual int screenDpi(double* out);
  // Waits at most the time for window input or a due timer, then handles
  // what came as pumpMessage does: how a loop that waits for the user
  // keeps the windows alive without spinning. The base calls sleep, then
  // pumpMessage.
  /* 72 */ virtual void waitForMessages(int milliseconds);

  // ---- Shared services, made on first use -------------------------------------
  std::shared_ptr<K_eventBus> eventBus();
  // Empty when the program has no recorder.
  std::shared_ptr<K_sessionEventRecorder> sessionEventRecorder();
  // Empty while no master OpenGL context exists; a later call tries again.
  std::shared_ptr<Renderer> getRenderer();
  // The renderer's face for the 3D canvases (the rendererApi service);
  // empty without one.
  std::shared_ptr<K_rendererApi> rendererApi();
  std::shared_ptr<Vey_launchDefCompiler> launchDefCompiler();
  std::shared_ptr<Vey_particleDefinitionBuilder> particleDefinitionBuilder();
  std::shared_ptr<Vey_parseCache> parseCache();
  // The renderer and the parse cache when they were made, without making
  // them (and, for the renderer, the master OpenGL context) on the way.
  std::shared_ptr<Renderer> existingRenderer() const { return renderer_; }
  std::shared_ptr<Vey_parseCache> existingParseCache() const { return parseCache_; }
  std::shared_ptr<Vey_particleStaticData> particleStaticData();
  K_platformServices& services() { return services_; }

  // The subject of the change events of an application-relative file: one
  // object per absolute pathname, kept for the platform's life.
  std::shared_ptr<int32_t> fileChangeSubject(const char16_t* pathname);
  // Posts change with {pathname} for a file the directory watch saw written.
  void postFileChange(const U_val& pathname);
  // The subject under which the run loop posts animation.
  const std::shared_ptr<int32_t>& eventSubject() const { return eventSubject_; }
  // Registrations the platform keeps alive for the listeners of its files.
  U_array* listenerRegistrations() const { return listenerRegistrations_.getArrayZ(); }

  // ---- State of the services built on the platform ----------------------------
  // The folders above keep their state with the platform they serve, made on
  // first use: the session log and ids (k/session), the file providers and
  // watch (k/files). The platform ends them in this order when it goes,
  // before its own shared services.
  enum class Attachment { session, fileProviders, count };
  std::unique_ptr<K_platformAttachment>& attachment(Attachment which) { return attachments_[size_t(which)]; }
  const K_platformAttachment* attachment(Attachment which) const { return attachments_[size_t(which)].get(); }

  // ---- Script object -----------------------------------------------------------
  // The map of type platform that scripts hold; it carries the handler.
  U_map* scriptObject() const { return scriptObject_; }
  // [handleDomEventOptionalArgs scriptObject event_].
  U_array* domEventExpression() const { return domEventExpression_; }

  // ---- Windows and input ---------------------------------------------------------
  // The window entered under the id, or null.
  K_windowApi* windowById(int32_t id);
  // Windows enter themselves when made and clear their entry when destroyed.
  void setWindowEntry(int32_t id, K_windowApi* window);
  bool isShiftDown() { return (modifierKeys() & 1) != 0; }
  int processId();
  int buttonDownCount() const { return buttonDownCount_; }
  int specialKeyCount() const { return specialKeyCount_; }
  void countButtonDown() { ++buttonDownCount_; }
  void countSpecialKey() { ++specialKeyCount_; }
  // True at most once every 0.05 s (and whenever the clock cannot be read or
  // went back).
  bool throttleElapsed();

  // ---- Dragging between windows ---------------------------------------------------
  int setDragPayload(U_symbol* type, const U_val& data);
  // 1 while nothing is being dragged, else Ok with copies of both.
  int dragPayload(U_symbol** outType, U_val* outData);
  int clearDragPayload();
  // The release of the drag was handed to that window (the target): from
  // now on the source's own release no longer ends the drag, only the
  // target's drop, a release the target handled, or the next press.
  void setDragDropWindow(K_windowApi* window) { dragDropWindow_ = window; }
  // A window handled a release: the drag ends, unless its release went to
  // another window. Ok.
  int endDragAtRelease(const K_windowApi* window);

  // ---- Clipboard shortcuts -----------------------------------------------------------
  int emptyClipboard();
  int setClipboardText(const char16_t* text);
  // ok, or error for a null text.
  U_val setClipboardChars(const char16_t* text, uint32_t length);

  // ---- Timers -------------------------------------------------------------------------
  class MyTimerEventHandler;
  // A timer that calls the function every interval until the handler goes.
  std::shared_ptr<MyTimerEventHandler> newRepeatingTimer(double intervalSeconds,
                                                         std::function<void(const K_platformEvent&)> function);

  // Whether the pointer names a platform that exists now.
  static bool isLivePlatform(const void* pointer);
  // The platform the evaluator's platform_ names (the innermost binding
  // decides, and it must be a pointer to a live platform); else null.
  static K_platformApi* boundPlatform(const U_evaluator* ev);

  // Releases the platform and clears the pointer; 1 for a null address.
  static int releasePlatform(K_platformApi** platform);

  // Ends the program through the crash handler: the operation is one that
  // every platform must supply.
  [[noreturn]] static void pureCall(const char16_t* operation);

  // ---- Self-tests (k_platform_api_self_tests.cpp) --------------------------------
  static int testBasics();
  static int testReadTextFile();
  static int testReadBinaryFile();
  static int testEventTimer();
  static int testElapsed();
  static int testSleep();

  class MyObjectHandler;

 protected:
  MyObjectHandler* scriptObjectHandler_ = nullptr;
  U_map* scriptObject_ = nullptr;
  U_array* domEventExpression_ = nullptr;
  U_val listenerRegistrations_;
  int32_t buttonDownCount_ = 0;
  int32_t specialKeyCount_ = 0;
  U_map windowTable_;
  int32_t randomSeedCounter_ = 1000;
  U_val dragPayloadData_;
  U_symbol* dragPayloadType_ = nullptr;
  // Compared only, never reached through.
  const K_windowApi* dragDropWindow_ = nullptr;
  double lastThrottleTime_ = 0;
  std::shared_ptr<Renderer> renderer_;
  std::shared_ptr<K_eventBus> eventBus_;
  std::shared_ptr<K_sessionEventRecorder> sessionEventRecorder_;
  U_val fileTimeCache_;
  std::shared_ptr<Vey_particleStaticData> particleStaticData_;
  std::shared_ptr<Vey_launchDefCompiler> launchDefCompiler_;
  std::shared_ptr<Vey_parseCache> parseCache_;
  std::shared_ptr<Vey_particleDefinitionBuilder> particleDefinitionBuilder_;
  std::shared_ptr<int32_t> eventSubject_;
  U_val fileChangeSubjects_;
  K_platformServices services_;
  std::unique_ptr<K_platformAttachment> attachments_[size_t(Attachment::count)];
  // The process clock the file time cache reads; null: U::nowSeconds.
  double (*cacheClock_)() = nullptr;

 private:
  void resetParticleCaches(const U_val& event);
  void destroyRenderer();
  // The pathname resolved against the application directory.
  U_val appRelativePathname(const char16_t* pathname);
  // The pathname resolved against the current directory, as UTF-8.
  std::string systemPathname(const char16_t* pathname);
};

// Owns a platform made for a while (a test, a tool) and releases it the way
// the program does.
template <class Platform>
struct K_platformReleaser {
  void operator()(Platform* platform) const {
    K_platformApi* base = platform;
    K_platformApi::releasePlatform(&base);
  }
};
template <class Platform>
using K_platformHolder = std::unique_ptr<Platform, K_platformReleaser<Platform>>;

// The native object behind the platform's script object: it refuses to be
// copied, ignores being dropped, and answers handleDomEventOptionalArgsApi.
class K_platformApi::MyObjectHandler : public U_objectApi, public K_handleDomEventOptionalArgsApi {
 public:
  explicit MyObjectHandler(K_platformApi* platform) : platform_(platform) {}

  int copyObject(U_map* map, void* object, void** newObject, U_objectApi** newApi) override;
  int releaseObject(U_map* map, void* object) override;
  int objectAttached(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  ~MyObjectHandler() override = default;

  // args [event map, window id]: the services' domEventOperation (Escape
  // closes the window, Tab gives the focus to the first focusable node when
  // none holds it). Always true.
  U_val handleDomEventOptionalArgs(U_array* args) override;

 private:
  K_platformApi* platform_;
};

// Calls a function with every event of a platform timer; destroying the
// handler kills the timer.
class K_platformApi::MyTimerEventHandler : public K_eventHandlerApi {
 public:
  MyTimerEventHandler(K_platformApi* platform, double intervalSeconds,
                      std::function<void(const K_platformEvent&)> function);
  MyTimerEventHandler(const MyTimerEventHandler&) = delete;
  MyTimerEventHandler& operator=(const MyTimerEventHandler&) = delete;

  int handleEvent(const K_platformEvent& event, bool* handled) override;
  ~MyTimerEventHandler() override;

  // 0 while no timer is set.
  uint32_t timerId() const { return timerId_; }

 private:
  K_platformApi* platform_;
  std::function<void(const K_platformEvent&)> function_;
  uint32_t timerId_ = 0;
};
