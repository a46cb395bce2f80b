// The headless platform's operations.
#include "k/platform/k_null_platform.h"

#include <new>

#include "k/platform/k_null_timer.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

K_nullPlatform* K_nullPlatform::create() { return new (std::nothrow) K_nullPlatform(); }

// Windows must go before their platform; one that outlives it is cut loose
// (and logged) instead of writing into the freed platform later.
K_nullPlatform::~K_nullPlatform() {
  forgetLiveWindows();
  U::releaseArray(&lastWindowRecording_);
}

void K_nullPlatform::windowCreated(K_nullPlatformWindow* window) {
  ++windowCount_;
  liveWindows_.push_back(window);
}

void K_nullPlatform::windowDestroyed(K_nullPlatformWindow* window, const U_array* records) {
  --windowCount_;
  std::erase(liveWindows_, window);
  U::releaseArray(&lastWindowRecording_);
  U_val copy = records ? U_val(const_cast<U_array*>(records)).clone(2) : U_val();
  if (copy.isArray()) {
    lastWindowRecording_ = copy.u_.array;
    copy.tag_ = U_val::TagUndefined;  // the platform keeps the reference
  }
}

U_array* K_nullPlatform::displays() {
  U_array* display = new U_array{U_val(-100.0), U_val(-100.0), U_val(1600.0), U_val(900.0), U_val(true)};
  return new U_array{U_val(false, display)};
}

int K_nullPlatform::screenDpi(double* out) {
  if (screenDpi_ <= 0 || !out) return 1;
  *out = screenDpi_;
  return Ok;
}

K_timerApi* K_nullPlatform::createTimer() { return new K_nullTimer(); }

K_windowApi* K_nullPlatform::createWindow(bool, uint32_t styleFlags, K_windowApi* parent) {
  // Style bit 32 keeps a window above its parent on a desktop; headless,
  // where nothing stacks, it is a window of its own, as on the desktop it
  // is none of the parent's owned windows.
  if ((styleFlags & 32) != 0) parent = nullptr;
  return services().makeHeadlessWindow ? services().makeHeadlessWindow(this, parent) : nullptr;
}

K_printerApi* K_nullPlatform::createPrinter() {
  return services().makeHeadlessPrinter ? services().makeHeadlessPrinter(this) : nullptr;
}

void K_nullPlatform::forgetLiveWindows() {
  if (liveWindows_.empty()) return;
  U_LOG(u"K_nullPlatform: released while ~p of its windows live; they no longer reach it",
        static_cast<int>(liveWindows_.size()));
  for (K_nullPlatformWindow* window : liveWindows_) window->forgetPlatform();
  liveWindows_.clear();
}

K_canvasApi* K_nullPlatform::createCanvas() { return this; }

int K_nullPlatform::writeBinaryFile(const uint8_t*, uint32_t, const char16_t*) { return Ok; }

int K_nullPlatform::newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t*) {
  if (!outBytes || !outLength) return 1;
  *outBytes = new uint8_t[1];
  *outLength = 0;
  return Ok;
}

int K_nullPlatform::compareFiles(int* outComparison, const char16_t*, const char16_t*) {
  if (!outComparison) return 1;
  *outComparison = 1;
  return Ok;
}

char16_t* K_nullPlatform::newClipboardWcs() {
  return U_string::newWcsFromWchars(clipboardText_.data(), clipboardText_.size());
}

int K_nullPlatform::writeClipboardWchars(const char16_t* text, uint32_t length) {
  if (!text) return 1;
  clipboardText_.assign(text, length);
  return Ok;
}

uint32_t K_nullPlatform::modifierKeys() { return 0; }

uint32_t K_nullPlatform::mouseButtons() { return 0; }

glm::dvec2 K_nullPlatform::cursorPosition() { return glm::dvec2(0, 0); }

bool K_nullPlatform::isMainThread() { return false; }
