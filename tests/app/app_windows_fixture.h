// What the tests of the application's windows and views share: a headless
// platform that keeps tick timers and the cursor, an effects collection
// double, and an evaluator with the application made on it.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/show/parts/vey_aux_parts.h"
#include "k/api/k_capability_apis.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/files/k_posix_files.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/k_timer_api.h"
#include "k/text/k_translate.h"
#include "k/window/k_window_api.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace appWindowsTest {

class WindowsPlatform;

// A headless window that has the keyboard focus while it is the platform's
// active window.
class FocusWindow : public K_nullWindow {
 public:
  FocusWindow(WindowsPlatform* platform, K_windowApi* parent);
  bool hasFocus() override;

 private:
  WindowsPlatform* owner_;
};

// A headless platform that keeps its tick timers, remembers the cursor last
// set and the window last activated, maps files as the real platform does,
// and lays windows out on the displays
// the test gives ([x y width height] each; none: the headless default).
class WindowsPlatform : public K_nullPlatform {
 public:
  int cursor = 0;
  int cursorSets = 0;
  bool refuseWindows = false;
  uint32_t nextTimer = 1;
  K_windowApi* active = nullptr;
  int activations = 0;
  std::vector<std::vector<double>> screens;
  // The application folder when set (tests that write into it).
  std::u16string appDirectory;
  const char16_t* appDirectoryPath() override {
    return appDirectory.empty() ? K_nullPlatform::appDirectoryPath() : appDirectory.c_str();
  }
  // Whether files are read and written for real (else they read empty).
  bool realFiles = false;
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    return realFiles ? K_platformApi::newReadBinaryFile(outBytes, outLength, pathname)
                     : K_nullPlatform::newReadBinaryFile(outBytes, outLength, pathname);
  }
  int writeBinaryFile(const uint8_t* bytes, uint32_t length, const char16_t* pathname) override {
    return realFiles ? K_platformApi::writeBinaryFile(bytes, length, pathname)
                     : K_nullPlatform::writeBinaryFile(bytes, length, pathname);
  }
  // With real files the questions about them are answered from the disk too.
  bool fileExists(const char16_t* pathname) override {
    return realFiles ? K_posix::fileExists(pathname) : K_nullPlatform::fileExists(pathname);
  }
  int fileSize(int32_t* out, const char16_t* pathname) override {
    return realFiles ? K_posix::fileSize(out, pathname) : K_nullPlatform::fileSize(out, pathname);
  }
  K_windowApi* createWindow(bool, uint32_t, K_windowApi* parent) override {
    return refuseWindows ? nullptr : new FocusWindow(this, parent);
  }
  K_windowApi* activeWindow() override { return active; }
  int activateWindow(K_windowApi* window) override {
    active = window;
    ++activations;
    return Ok;
  }
  U_array* displays() override {
    if (screens.empty()) return K_nullPlatform::displays();
    U_array* list = new U_array();
    for (const std::vector<double>& screen : screens) {
      U_val record = U_val::newArray({});
      for (double v : screen) record.push(U_val(v));
      list->push(record);
    }
    return list;
  }
  int setTimer(uint32_t* outTimerId, K_eventHandlerApi*, double) override {
    *outTimerId = nextTimer++;
    return Ok;
  }
  int killTimer(uint32_t) override { return Ok; }
  // Files map as on the real platform (the model loader maps mesh lists).
  std::shared_ptr<K_mmap> mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) override {
    return K_posix::mmapFile(pathname, length, readOnly);
  }
  int setCursor(int kind) override {
    cursor = kind;
    ++cursorSets;
    return Ok;
  }
  // The modifier keys held (bit 0 shift, bit 1 control).
  uint32_t modifiers = 0;
  uint32_t modifierKeys() override { return modifiers; }
};

inline FocusWindow::FocusWindow(WindowsPlatform* platform, K_windowApi* parent)
    : K_nullWindow(platform, false, parent), owner_(platform) {}
inline bool FocusWindow::hasFocus() { return owner_->active == this; }

// An effects collection of its own session whose title and unsaved state
// the test sets; its window fills are counted.
class CollectionDouble : public Vey_auxParts {
 public:
  Vey_editSessionApi* session = nullptr;
  std::u16string name = u"Generic effects";
  bool unsaved = false;
  int windowFills = 0;
  Vey_editSessionApi* editSession() override { return session; }
  bool hasUnsavedChanges() override { return unsaved; }
  void title(char16_t* buffer, size_t capacity, bool capitalised) override {
    std::u16string text = capitalised ? name + u" (C)" : name;
    size_t n = std::min(text.size(), capacity - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
  }
  int updateWindowContent(K_domApi*) override {
    ++windowFills;
    return 0;
  }
  void refreshView() override { ++viewRefreshes; }
  int viewRefreshes = 0;
  void setTranslationTable(U_map*) override {}
  int loadRows(U_array*) override { return 0; }
};

// An evaluator with the platform, a command queue, a window list and
// (when given) a translation table bound, and the application made on it.
struct AppFixture {
  WindowsPlatform* platform = new WindowsPlatform();
  U_evaluator ev;
  U_array* queue = new U_array();
  U_array* windows = new U_array();
  Vey_app* app = nullptr;
  explicit AppFixture(bool noWindow, const char16_t* phrases = nullptr, double emToPoints = 0) {
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(true, queue), false);
    ev.setVariable(S::appWindows_.get(), U_val(true, windows), false);
    if (emToPoints > 0) ev.setVariable(S::emToPoints_.get(), U_val(emToPoints), false);
    if (phrases) {
      U_val map = U::read(phrases);
      U_val table(false, K_translate::newTranslationTable(map.getMapZ()));
      ev.setVariable(S::translationTableHandle_.get(), U_val::newArray({table, U_val(S::de.get())}), false);
    }
    U_val args = U_val::newArray({});
    if (noWindow) args.push(U_val(S::noWindow.get()));
    U_val map = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    void* object = nullptr;
    if (map.isMap() && U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok)
      app = static_cast<Vey_app*>(object);
  }
  ~AppFixture() {
    // The window list's entry holds the application as a script does.
    while (windows->length() > 0) windows->removeAtIndex(0);
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    U_array::release(queue);
    U_array::release(windows);
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  template <class Api>
  Api* api(const char16_t* name) {
    return static_cast<Api*>(app->queryInterface(U::internSymbol(name), app->scriptObjectMap(), app));
  }
};

inline std::string text(const U_val& value) {
  if (value.isUndefined()) return "<undefined>";
  return U_val(value).toStdString();
}

inline std::string debugName(K_windowApi* window) {
  char16_t buffer[K_windowApi::kDebugNameCapacity] = {};
  int32_t capacity = 0;
  window->debugName(buffer, K_windowApi::kDebugNameCapacity, &capacity);
  return U_val(buffer).toStdString();
}

inline std::string titleOf(K_windowApi* window) {
  U_array* title = window->title();
  return title ? text(U_val(false, title)) : "<none>";
}

inline const char16_t* const kGermanPhrases =
    u"{[\"||Script\" \"Skript\"] [\"||Per-Show Settings\" \"Einstellungen je Show\"] [\"||Unnamed show\" "
    u"\"Unbenannte Show\"] [\"||Name\" \"Bezeichnung\"] [\"||(one minute, please...)\" \"(einen Moment...)\"]}";

inline K_platformEvent eventOfType(int32_t type, int32_t x = 0) {
  K_platformEvent event;
  event.type = type;
  event.x = x;
  return event;
}

}  // namespace appWindowsTest
