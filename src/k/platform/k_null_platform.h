// K_nullPlatform: the headless platform. It touches no screen, no input device
// and no file it is asked to write, so that self-tests and tools run without a
// display: no key or button is ever held, the one display is a fixed record,
// the clipboard is a text of its own, file writes succeed without writing and
// whole-file reads answer an empty buffer. Its timers are K_nullTimer objects.
// It is also its own inert canvas: createCanvas hands out its K_canvasApi face,
// which refuses every drawing operation and is never destroyed through it.
// Its windows and printers are K_nullWindow objects (k/dom), which record
// what they are asked to draw; the document library makes them through the
// platform services' makeHeadlessWindow and makeHeadlessPrinter. Every other
// operation keeps the base behaviour.
#pragma once

#include <string>
#include <vector>

#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"

// What the headless platform asks of the windows it made while they live:
// to forget it when it goes first.
class K_nullPlatformWindow {
 public:
  virtual void forgetPlatform() = 0;
  virtual ~K_nullPlatformWindow() = default;
};

class K_nullPlatform : public K_platformApi, public K_canvasApi {
 public:
  // Releasing the platform; the canvas face's release refuses (1).
  using K_platformApi::release;

  // A new headless platform; release it with K_platformApi::releasePlatform.
  static K_nullPlatform* create();

  ~K_nullPlatform() override;
  // [[-100.0 -100.0 1600.0 900.0 true]]: left, top, width, height, main.
  U_array* displays() override;
  K_timerApi* createTimer() override;
  // The platform's own canvas face.
  K_canvasApi* createCanvas() override;
  // A new headless window (one window reference); the show command and the
  // style bits are ignored. Null without the services' makeHeadlessWindow.
  K_windowApi* createWindow(bool visible, uint32_t styleFlags, K_windowApi* parent) override;
  // A new headless window made as a printer, held through its printer face.
  // Null without the services' makeHeadlessPrinter.
  K_printerApi* createPrinter() override;
  int writeBinaryFile(const uint8_t* bytes, uint32_t length, const char16_t* pathname) override;
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override;
  // Always "they differ": comparison 1.
  int compareFiles(int* outComparison, const char16_t* pathnameA, const char16_t* pathnameB) override;
  char16_t* newClipboardWcs() override;
  // 1 for a null text.
  int writeClipboardWchars(const char16_t* text, uint32_t length) override;
  uint32_t modifierKeys() override;
  uint32_t mouseButtons() override;
  glm::dvec2 cursorPosition() override;
  bool isMainThread() override;
  // 1 (no screen) unless a test set a value.
  int screenDpi(double* out) override;
  // A positive value answers from now on; 0 or less: none again.
  void setScreenDpi(double dpi) { screenDpi_ = dpi; }

  // ---- Self-tests (k_null_platform_self_tests.cpp) ----------------------------
  static int testBasics();
  static int testMultiByteConversions();
  static int testStringToMultiByte();
  static int testNumCodePointsStr();
  static int testNewUtf8StrFromUtf16Or32Wcs();
  static int testDisplay();

  // ---- Headless windows ------------------------------------------------------------
  // Live headless windows (each counts itself while it lives).
  int32_t windowCount() const { return windowCount_; }
  void windowCreated(K_nullPlatformWindow* window);
  // The window's records, deep-copied, replace the ones kept before.
  void windowDestroyed(K_nullPlatformWindow* window, const U_array* records);
  // The records of the last headless window destroyed, or null.
  U_array* lastWindowRecording() const { return lastWindowRecording_; }

 protected:
  // Tests derive platforms that read real files in a folder of their own.
  K_nullPlatform() = default;

 private:
  // Tells every live window that the platform goes, so that none reaches it
  // when it is released later.
  void forgetLiveWindows();

  int32_t windowCount_ = 0;
  double screenDpi_ = 0;
  std::u16string clipboardText_;
  U_array* lastWindowRecording_ = nullptr;
  std::vector<K_nullPlatformWindow*> liveWindows_;
};
