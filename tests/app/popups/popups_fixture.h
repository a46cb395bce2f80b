// What the tests of the application's popup and choosers share: the
// application with its real session menus on a headless platform whose
// windows count the windows they own, a recorder of interface sounds, and
// window openers that record the options they are given and answer a
// headless window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/application/menus/vey_app_session_menus.h"
#include "app/application/vey_app.h"
#include "app/popups/vey_transient_host_api.h"
#include "app/popups/vey_transient_windows.h"
#include "app_windows_fixture.h"
#include "k/dialog/k_dialog_options.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "u/text/u_writer.h"

namespace popupsTest {

using appWindowsTest::WindowsPlatform;

// A headless window that owns as many windows as the test says and records
// what it is asked to close.
class OwnerWindow : public appWindowsTest::FocusWindow {
 public:
  OwnerWindow(WindowsPlatform* platform, K_windowApi* parent) : FocusWindow(platform, parent) {}
  int32_t owned = 0;
  std::vector<std::string> closes;
  int32_t ownedWindowCount() override { return owned; }
  int closeOwnedWindows(U_symbol* provenance, U_symbol* command) override {
    closes.push_back(std::string(provenance ? U_val(provenance->name_).toStdString() : "-") + " " +
                     (command ? U_val(command->name_).toStdString() : "-"));
    return Ok;
  }
  // The emToPoints and resolution the previewer's font size comes from.
  double em = 13.5;
  double emToPoints() override { return em; }
  double pixelsPerInch() override { return 96; }
};

class PopupPlatform : public WindowsPlatform {
 public:
  K_windowApi* createWindow(bool, uint32_t, K_windowApi* parent) override { return new OwnerWindow(this, parent); }
};

class SoundRecorder : public K_uiSoundPlayerApi, public U_objectApi {
 public:
  std::vector<std::string> played;
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(U_val(sound->name_).toStdString());
    return Ok;
  }
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
};

struct Opening {
  std::string kind;
  U_val options;
};

// Each opening is recorded and answered with a new headless window (none
// for the previewer when the test says so).
class RecordingOpeners : public Vey_transientOpenerApi {
 public:
  explicit RecordingOpeners(std::vector<Opening>* log) : log_(log) {}
  bool previewerExists = true;
  U_val openContextMenu(K_platformApi* platform, U_evaluator*, const U_array* options) override {
    return opened("menu", platform, options);
  }
  U_val openChooser(K_platformApi* platform, U_evaluator*, const U_array* options) override {
    return opened("chooser", platform, options);
  }
  U_val newVdlPreviewerWindow(K_platformApi* platform, U_evaluator*, const U_array* options) override {
    return previewerExists ? opened("previewer", platform, options) : U_val();
  }

 private:
  U_val opened(const char* kind, K_platformApi* platform, const U_array* options) {
    log_->push_back({kind, U_val(true, const_cast<U_array*>(options))});
    K_windowApi* window = platform->createWindow(false, 0, nullptr);
    U_val value = U_val::newObjectMap(S::window.get(), static_cast<void*>(window), static_cast<U_objectApi*>(window));
    window->release();
    return value;
  }
  std::vector<Opening>* log_;
};

inline std::string printed(const U_val& value) { return U_val(false, U::newStringifiedText(value)).toStdString(); }

// The value after the option keyword ("widthPoints" for :widthPoints).
inline U_val option(const U_val& options, const char16_t* keyword, uint32_t offset = 1) {
  return K_dialogOptions::after(options.getArrayZ(), U::read((std::u16string(u":") + keyword).c_str()).getSymbolZ(),
                                offset);
}

inline bool hasOption(const U_val& options, const char16_t* keyword) {
  return options.getArrayZ()->indexOf(U::read((std::u16string(u":") + keyword).c_str())) >= 0;
}

// The application with the session menus, the interface sounds recorded
// and the openers recording.
struct PopupsFixture {
  PopupPlatform* platform = new PopupPlatform();
  U_evaluator ev;
  U_array* queue = new U_array();
  U_array* windows = new U_array();
  SoundRecorder sounds;
  std::vector<Opening> opened;
  RecordingOpeners* openers = nullptr;
  Vey_app* app = nullptr;
  explicit PopupsFixture(bool noWindow = false) {
    installSessionMenus(Vey_appFactories::installed());
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(true, queue), false);
    ev.setVariable(S::appWindows_.get(), U_val(true, windows), false);
    ev.setVariable(S::uiSoundPlayer_.get(),
                   U_val::newObjectMap(S::uiSoundPlayerApi.get(), static_cast<K_uiSoundPlayerApi*>(&sounds), &sounds),
                   false);
    U_val args = U_val::newArray({});
    if (noWindow) args.push(U_val(S::noWindow.get()));
    U_val map = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    void* object = nullptr;
    if (map.isMap() && U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok)
      app = static_cast<Vey_app*>(object);
    if (app) {
      auto recording = std::make_unique<RecordingOpeners>(&opened);
      openers = recording.get();
      app->transients()->setOpeners(std::move(recording));
    }
  }
  ~PopupsFixture() {
    opened.clear();
    while (windows->length() > 0) windows->removeAtIndex(0);
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    ev.setVariable(S::uiSoundPlayer_.get(), U_val(), false);
    U_array::release(queue);
    U_array::release(windows);
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
    Vey_appFactories::installed() = Vey_appFactories();
  }
  Vey_transientWindows* transients() { return app->transients(); }
  OwnerWindow* appWindow() { return dynamic_cast<OwnerWindow*>(app->appWindow()); }
  int32_t newShow() {
    U_val args = U_val::newArray({});
    return app->shows()->newShow(args.getArrayZ());
  }
  // The last queued command with the application printed as <application>.
  std::string lastQueued() {
    if (queue->length() == 0) return "<none>";
    U_val command = U_val::newArray();
    U_array* last = queue->valAtIndex(queue->length() - 1).getArrayZ();
    for (uint32_t i = 0; i < last->length(); ++i) {
      U_val element = last->valAtIndex(i);
      if (element.isMap() && element.getMapZ() == app->scriptObjectMap())
        element = U_val(U::internSymbol(u"vey_applicationMarker"));
      command.push(element);
    }
    std::string text = printed(command);
    const std::string marker = "vey_applicationMarker";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker))
      text.replace(at, marker.size(), "<application>");
    return text;
  }
  // The context of a text, e.g. {[contextType terrain]}.
  static U_val context(const char16_t* text) { return U::read(text); }
  int openMenu(const char16_t* contextText) {
    U_val c = context(contextText);
    return transients()->openContextMenu(c.getMapZ(), app->appWindow(), {200, 200}, true);
  }
  // A context of the type and window type (names the reader would not take).
  int openTyped(const char16_t* type, U_symbol* windowType) {
    U_val c = U_val::newMap();
    c.getMapZ()->setAtKey(S::contextType.get(), U_val(U::internSymbol(type)));
    if (windowType) c.getMapZ()->setAtKey(S::windowType.get(), U_val(windowType));
    return transients()->openContextMenu(c.getMapZ(), app->appWindow(), {200, 200}, true);
  }
};

}  // namespace popupsTest
