// What the application's windows see of the application object (the adapter
// app/application/windows works through), and the app window's callbacks and
// script object, which stay the application's own.
#include <memory>
#include <vector>

#include "app/application/vey_app.h"
#include "app/application/windows/vey_app_windows.h"
#include "app/popups/vey_transient_windows.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

// The application as its windows see it.
class AppWindowsHost final : public Vey_appWindowsHost {
 public:
  // The reference is not owned: the application must outlive its windows' adapter.
  explicit AppWindowsHost(Vey_app& app) : app_(app) {}
  K_platformApi* platform() override { return app_.platform(); }
  U_evaluator* evaluator() override { return app_.evaluator(); }
  // The application itself handles events and callbacks. Adding and removing the handler both ask
  // here, so the removal names the same object that was added.
  K_eventHandlerApi* eventHandler() override { return &app_; }
  K_callbackHandlerApi* callbackHandler() override { return &app_; }
  Vey_show* activeShow() override { return app_.activeShow(); }
  std::vector<Vey_show*> openShows() override { return app_.openShows(); }
  std::vector<Vey_auxParts*> partsCollections() override { return app_.partsCollections(); }
  Vey_auxParts* activePartsCollection() override { return app_.collections()->activePartsCollection(); }
  int32_t activePartsCollectionId() override { return app_.activePartsCollectionId(); }
  Vey_editSessionApi* editSessionOfKind(U_symbol* kind) override { return app_.editSessionOfKind(kind); }
  void invalidateWindows() override { app_.invalidateWindows(); }
  void invalidateMenus() override { app_.invalidateMenus(); }
  K_timerApi* clock() override { return app_.clock(); }
  bool modalWindowIsOpen() override { return app_.modalWindowIsOpen(); }
  Vey_menuSetApi* menus() override { return app_.menuSet(); }
  U_val perUserSettingValue(U_symbol* name) override { return app_.face().perUserSettingValue(name); }
  void closeContextMenuOrChooser() override { app_.face().closeContextMenuOrChooser(); }
  void playUiSound(U_symbol* sound) override { app_.playUiSound(sound); }
  // Binds a prototype and queues the result in one call, where the transient windows' host keeps
  // the two steps apart.
  int queueCommandFromPrototype(const U_val& prototype, U_map* context) override {
    // The queue is looked up before the binding, so nothing is bound when there is nowhere to put
    // it.
    U_array* queue = app_.commandQueue();
    if (!queue) return 1;
    U_val command;
    // Only a command that was bound successfully reaches the queue; a failed binding leaves the
    // queue as it was.
    if (app_.enqueueCommandFromPrototype(&command, prototype, context, nullptr) != Ok) return 1;
    queue->push(command);
    return Ok;
  }
  void closeTransientsAndLeaveEditing() override {
    // Without transient windows the whole call does nothing, and that includes leaving the edited
    // box.
    if (Vey_transientWindows* transients = app_.transients()) transients->closeTransientsAndLeaveEditing();
  }

 private:
  Vey_app& app_;
};

}  // namespace

std::unique_ptr<Vey_appWindowsHost> newAppWindowsHost(Vey_app& app) { return std::make_unique<AppWindowsHost>(app); }

U_val Vey_app::appWindowObject() {
  K_windowApi* window = windows_.appWindow();
  // With no app window the value is the error symbol, so a script gets something it can tell apart
  // from a window object.
  if (!window) return U_val(S::error.get());
  return U_val::newObjectMap(S::window.get(), static_cast<void*>(window), static_cast<U_objectApi*>(window));
}

// Routes a callback by its subject. Subjects other than the window go to the transient windows if
// these exist, and the window's own requests are answered below. The result is 1 for a request
// nobody here knows.
int Vey_app::handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) {
  // The result is cleared first, so the paths that only return a status still leave out in a known
  // state.
  if (out) *out = U_val();
  // The popups, choosers and event filters (the window's own kind below).
  if (transients_ && subject != S::window.get()) return transients_->handleCallback(out, id, subject, argument);
  // A window passes its own id, which may be any number (1 included): the
  // subject alone decides.
  if (subject != S::window.get() || !argument.isSymbol()) return 1;
  // The window asks for its content to be brought up to date; relayoutActiveView picks the view by
  // what the app window shows at that moment.
  if (argument.getSymbolZ() == S::testAndUpdateWindowContent.get()) {
    windows_.relayoutActiveView();
    return Ok;
  }
  if (argument.getSymbolZ() == S::setCursorImage.get()) {
    // The session has to be found first because it has the last word on the cursor in
    // updateCursor.
    Vey_editSessionApi* session = nullptr;
    windows_.appWindowContent(&session, nullptr);
    windows_.updateCursor(session, windows_.appWindow());
    return Ok;
  }
  return 1;
}
