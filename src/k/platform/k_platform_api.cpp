// The platform base: construction and destruction, and the defaults of the
// operations that do not touch files (those are in k_platform_api_files.cpp,
// the dialogs in k_platform_api_dialogs.cpp).
#include "k/platform/k_platform_api.h"

#include <cxxabi.h>

#include <cstdlib>
#include <vector>

#include "k/platform/k_event_bus.h"
#include "k/platform/k_folders.h"
#include "os/os_ids.h"
#include "os/os_io.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/base/u_user_folder.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

void logAudioMessage(const std::string& message) {
  if (U::runningTests) return;
  U_LOG(u"audiere_log_endpoint: ~p", U_val::newTextFromUtf8(message.c_str(), static_cast<int>(message.size())));
}

// The platforms alive now (UI thread only; never freed, as platforms may go
// during exit). Scripts can rebind platform_ to any pointer, so the built-ins
// use one only when it names one of these.
std::vector<const K_platformApi*>& livePlatforms() {
  static auto* platforms = new std::vector<const K_platformApi*>;
  return *platforms;
}

}  // namespace

// ---- Construction and destruction ----------------------------------------------

K_platformApi::K_platformApi()
    : listenerRegistrations_(false, new U_array()),
      fileTimeCache_(false, new U_map()),
      eventSubject_(std::make_shared<int32_t>(0)),
      fileChangeSubjects_(false, new U_map()),
      services_(K_platformServices::installed()) {
  scriptObjectHandler_ = new MyObjectHandler(this);
  scriptObject_ = U_map::newObjectMap(S::platform.get(), scriptObjectHandler_, scriptObjectHandler_);
  domEventExpression_ =
      new U_array{U_val(S::handleDomEventOptionalArgs.get()), U_val(scriptObject_), U_val(S::event_.get())};
  audiere_log_endpoint = logAudioMessage;
  livePlatforms().push_back(this);
}

K_platformApi::~K_platformApi() {
  std::erase(livePlatforms(), this);
  destroyRenderer();

  U_array::release(domEventExpression_);
  domEventExpression_ = nullptr;
  U_map::setObjectPointer(scriptObject_, nullptr);
  U_map::release(scriptObject_);
  scriptObject_ = nullptr;
  delete scriptObjectHandler_;
  scriptObjectHandler_ = nullptr;

  // Nothing may be written into the session log's memory from here on: the
  // session's state (which marks the log cleanly ended) goes first.
  audiere_log_endpoint = nullptr;
  for (std::unique_ptr<K_platformAttachment>& attachment : attachments_) attachment.reset();

  fileChangeSubjects_ = U_val();
  fileTimeCache_ = U_val();
  listenerRegistrations_ = U_val();
  eventSubject_.reset();
  particleDefinitionBuilder_.reset();
  parseCache_.reset();
  launchDefCompiler_.reset();
  particleStaticData_.reset();
  sessionEventRecorder_.reset();
  eventBus_.reset();
}

// The renderer owns OpenGL objects: it goes with the master context current.
void K_platformApi::destroyRenderer() {
  if (!renderer_) return;
  const K_platformServices& s = services_;
  bool switchContexts = s.masterGlContext && s.currentGlContext && s.makeGlContextCurrent;
  K_glContext* previous = switchContexts ? s.currentGlContext() : nullptr;
  if (switchContexts) s.makeGlContextCurrent(s.masterGlContext());
  renderer_.reset();
  if (switchContexts) s.makeGlContextCurrent(previous);
}

void K_platformApi::pureCall(const char16_t* operation) {
  U_LOG(u"K_platformApi: pure call of ~p, exception 0xE0000002", U_val(operation));
  // The run time's pure-call path: the crash handler, once installed, takes
  // it over.
  abi::__cxa_pure_virtual();
  std::abort();
}

bool K_platformApi::isLivePlatform(const void* pointer) {
  if (!pointer) return false;
  for (const K_platformApi* platform : livePlatforms())
    if (static_cast<const void*>(platform) == pointer) return true;
  return false;
}

K_platformApi* K_platformApi::boundPlatform(const U_evaluator* ev) {
  void* pointer = nullptr;
  if (!ev || ev->lookupPointer(&pointer, S::platform_) != Ok || !isLivePlatform(pointer)) return nullptr;
  return static_cast<K_platformApi*>(pointer);
}

int K_platformApi::releasePlatform(K_platformApi** platform) {
  if (!platform) return 1;
  if (*platform) {
    (*platform)->release();
    *platform = nullptr;
  }
  return Ok;
}

// ---- Operations ------------------------------------------------------------------

// Counts in unsigned arithmetic: wrapping after 2^31 seeds is harmless.
int K_platformApi::newRandomSeed() {
  int seed = randomSeedCounter_;
  randomSeedCounter_ = static_cast<int32_t>(static_cast<uint32_t>(randomSeedCounter_) + 1u);
  return seed;
}

U_array* K_platformApi::displays() { pureCall(u"displays"); }

int K_platformApi::mdbInsertRows(const char16_t*, const char16_t*, const char16_t*) { return 1; }
bool K_platformApi::canWriteAccessDatabases() { return false; }

int K_platformApi::rasterImage(const U_val&, const U_val&, glm::ivec2, K_pixmap**, bool*, const U_val&) { return 1; }

int K_platformApi::rasterImageSize(const U_val&, glm::ivec2*) { return 1; }

int K_platformApi::resetRasterImageProvider() { return 1; }

K_platformApi* K_platformApi::asPlatform() { return this; }

K_timerApi* K_platformApi::createTimer() { return nullptr; }

int K_platformApi::utcTimestampText(char16_t* buffer, int capacity) {
  static const char16_t kFixed[] = u"2017-07-12T12:00:00Z";
  if (!buffer || capacity < 32) return 1;
  for (size_t i = 0; i < sizeof kFixed / sizeof kFixed[0]; ++i) buffer[i] = kFixed[i];
  return Ok;
}

K_canvasApi* K_platformApi::createCanvas() { return nullptr; }

K_soundPlayerApi* K_platformApi::createSoundPlayer() { return nullptr; }

int K_platformApi::setTimer(uint32_t*, K_eventHandlerApi*, double) { return 1; }

int K_platformApi::killTimer(uint32_t) { return 1; }

K_windowApi* K_platformApi::createWindow(bool, uint32_t, K_windowApi*) { return nullptr; }

K_printerApi* K_platformApi::createPrinter() { return nullptr; }

int K_platformApi::release() {
  delete this;
  return Ok;
}

int K_platformApi::nudgeCursor() { return 1; }

int K_platformApi::setCursor(int) { return 1; }

int K_platformApi::cursorSetCount() { return -1; }

char16_t* K_platformApi::currentDirectory() {
  const char16_t* dir = appDirectoryPath();
  size_t n = 0;
  while (dir && dir[n]) ++n;
  return U_string::newWcsFromWchars(dir, n);
}

int K_platformApi::setCurrentDirectory(const char16_t*) { return 1; }

void K_platformApi::forgetRasterImages(const U_val&) {}

void K_platformApi::folderPathname(U_val* out, U_symbol* folder) {
  if (folder == S::appDir.get()) {
    *out = U_val::newText(appDirectoryPath());
  } else if (folder == S::appDataRoamingCorvel3d.get()) {
    U_val path = K_folders::userFolder();
    if (U::makeFolders(path.toStdString()) != Ok) U_PANIC(u"cannot make the per-user folder ~p", path);
    *out = path;
  } else {
    U_PANIC(u"unhandled folder_name ~p", U_val(folder));
  }
}

int K_platformApi::freezeCursor(bool) { return 1; }

std::shared_ptr<K_mmap> K_platformApi::mmapFile(const char16_t*, uint32_t, bool) {
  U_LOG(u"DIE: ERROR: K_platformApi::mmapFile() has not been overridden");
  std::abort();
}

int K_platformApi::nominalDpi() { return 120; }

int K_platformApi::screenDpi(double*) { return 1; }

void K_platformApi::waitForMessages(int milliseconds) {
  sleep(milliseconds);
  pumpMessage(milliseconds);
}

char16_t K_platformApi::pathSeparator() { return u'/'; }

char16_t K_platformApi::driveSeparator() { return u':'; }

char16_t* K_platformApi::newClipboardWcs() { return new char16_t[1]{0}; }

int K_platformApi::writeClipboardWchars(const char16_t*, uint32_t) { return Ok; }

void K_platformApi::sleep(int) {}

int K_platformApi::nowSeconds(double*) { return 1; }

uint32_t K_platformApi::modifierKeys() { pureCall(u"modifierKeys"); }

uint32_t K_platformApi::mouseButtons() { pureCall(u"mouseButtons"); }

glm::dvec2 K_platformApi::cursorPosition() { pureCall(u"cursorPosition"); }

K_windowApi* K_platformApi::activeWindow() { return nullptr; }

int K_platformApi::activateWindow(K_windowApi*) { return Ok; }

void K_platformApi::systemInfo(U_val* out) {
  if (out) *out = U_val(false, new U_array{U_val(S::null_system_info.get())});
}

int K_platformApi::openFolder(U_evaluator*, U_array*) { return 1; }

// The base knows no encodings: each character becomes its low byte.
char* K_platformApi::newMultiByteText(const char16_t* text, int length, const char16_t* encodingName) {
  if (!text || !encodingName || length < 0) return nullptr;
  char* bytes = new char[static_cast<size_t>(length) + 1];
  for (int i = 0; i < length; ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
  bytes[length] = 0;
  return bytes;
}

bool K_platformApi::isMainThread() { pureCall(u"isMainThread"); }

void K_platformApi::exitProcess(int status) { std::exit(status); }

void K_platformApi::pumpMessage(int) {}

int K_platformApi::pumpMessagesUntil(const std::function<bool()>&) { return 1; }

void K_platformApi::recordSessionEvent(U_symbol* eventName, const U_val& data) {
  std::shared_ptr<K_sessionEventRecorder> recorder = sessionEventRecorder();
  if (recorder && services_.recordSessionEvent) services_.recordSessionEvent(*recorder, eventName, data);
}

void K_platformApi::startHeartbeatMonitor() {}

void K_platformApi::stopHeartbeatMonitor() {}

void K_platformApi::logCurrentStackTrace() {}

bool K_platformApi::isDirectory(const char16_t*) { return false; }

void K_platformApi::listDirectory(U_val* out, const char16_t*) {
  if (out) *out = U_val();
}

bool K_platformApi::fileExists(const char16_t*) { return false; }

int K_platformApi::moveFile(const char16_t*, const char16_t*) { return 1; }

int K_platformApi::copyFile(const char16_t*, const char16_t*, bool, bool) { return 1; }

int K_platformApi::deleteFile(const char16_t*) { return 1; }

int K_platformApi::fileSize(int32_t* out, const char16_t*) {
  if (out) *out = 0;
  return 1;
}

int K_platformApi::lineEndingKind() { return 2; }

void K_platformApi::openFileWithDefaultApp(U_val* out, const char16_t*) {
  if (out) *out = U_val(S::error.get());
}

void K_platformApi::openUrl(U_val* out, const char16_t*) {
  if (out) *out = U_val(S::error.get());
}

void K_platformApi::processInfo(U_val* out) {
  if (!out) return;
  U_map* info = new U_map();
  info->setAtKey(S::null_platform.get(), U_val(S::invalid.get()));
  *out = U_val(false, info);
}

int K_platformApi::uncachedFileModTime(uint64_t*, const char16_t*) { return 1; }

const char16_t* K_platformApi::appDirectoryPath() { return u"X:"; }

int K_platformApi::processId() { return Os::processId(); }
