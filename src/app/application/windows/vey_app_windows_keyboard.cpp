// The keyboard of the application windows: whether a key belongs to text
// being edited, window cycling with control+Tab, the timeline zoom keys,
// and the shortcut table with its two-key chords, which turns keys into the
// actions of menu items.
#include "app/application/windows/vey_app_windows.h"

#include "app/core/vey_app_factories.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The shortcut table: menu item -> [modifiers key] or [modifiers key
// leadModifiers leadKey], in the order that settles shared bindings.
const char16_t kKeyboardShortcuts[] =
#include "app/application/windows/keyboard_shortcuts.inc"
    ;

constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 2;
constexpr int32_t kTabKey = 9;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kSpaceKey = 32;
constexpr int32_t kIKey = 73;
constexpr int32_t kPadPlus = 107;
constexpr int32_t kPlus = 187;
constexpr int32_t kPadMinus = 109;
constexpr int32_t kMinus = 189;
// The keys that can lead a chord, in the order they are offered.
constexpr int32_t kChordLeads[] = {'F', 'E', 'T', 'J', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// The joists whose windows decide about text when they have the focus, in
// the order they are asked.
U_symbolConstant* const kTextFocusOrder[] = {&S::script,     &S::layout,          &S::positions, &S::models, &S::songs,
                                             &S::blueprints, &S::perShowSettings, &S::camera,    &S::design, &S::parts};
// The windows control+Tab cycles through after the app window.
U_symbolConstant* const kCycleOrder[] = {&S::design, &S::script,     &S::layout,          &S::positions, &S::models,
                                         &S::songs,  &S::blueprints, &S::perShowSettings, &S::camera,    &S::parts};

// A missing session counts as not editing, which leaves the key to the shortcuts.
bool sessionEditsText(Vey_editSessionApi* session) { return session && session->isEditingText(); }

}  // namespace

U_val Vey_appWindows::newShortcutTable() {
  U_val table = U::read(kKeyboardShortcuts);
  // Text that does not read as a map gives an empty table, so callers can rely on getting a map.
  return table.isMap() ? table : U_val::newMap();
}

void Vey_appWindows::resetShortcutChord() {
  pendingChordKey_ = 0;
  pendingChordModifiers_ = 0;
}

// True keeps the key from the shortcuts: handleKeyPress then returns at once with the key marked
// as handled. Control is tested first, so control shortcuts and control+Tab work even while text
// is edited.
bool Vey_appWindows::keyGoesToText(int32_t, uint32_t modifiers) {
  if (modifiers & kControl) return false;
  if (!appWindow_) return true;
  Vey_show* show = host_.activeShow();
  Vey_auxParts* collection = host_.activePartsCollection();
  // The app window is asked before the joists; when it has the focus its content alone decides.
  if (appWindow_->hasFocus()) {
    U_symbol* type = effectiveAppWindowType();
    if (type == S::design.get() || type == S::emptyPage.get()) return false;
    if (appWindowShowsShowContent()) return sessionEditsText(show->tables().editSessionOfTable(type));
    if (collection) return sessionEditsText(collection->editSession());
    return false;
  }
  for (U_symbolConstant* type : kTextFocusOrder) {
    Vey_windowJoist* joist = windowJoistOfType(type->get());
    // Only a detached window with the focus may answer, and the first one found settles it. The
    // joist is used unchecked, so each entry of kTextFocusOrder must be a window type.
    if (!joist->detached() || !joist->window() || !joist->window()->hasFocus()) continue;
    if (type == &S::design) return false;
    if (type == &S::parts) {
      // With id 2 and an open show the show's own parts table is asked; otherwise the active
      // collection is, and without one the key is kept from the shortcuts.
      if (host_.activePartsCollectionId() == 2 && show)
        return sessionEditsText(show->tables().editSessionOfTable(S::parts.get()));
      if (collection) return sessionEditsText(collection->editSession());
      return true;
    }
    // Without a show the window holds no table, so nothing of it edits
    // text: the shortcuts work.
    return show && sessionEditsText(show->tables().editSessionOfTable(type->get()));
  }
  // None of these windows has the focus, so the key is not taken as a shortcut.
  return true;
}

int Vey_appWindows::cycleWindows(bool backwards) {
  K_platformApi* platform = host_.platform();
  if (!platform || !appWindow_) return 1;
  // The app window is placed first, so index 0 stands for it and the detached windows follow in
  // kCycleOrder.
  std::vector<K_windowApi*> windows{appWindow_};
  for (U_symbolConstant* type : kCycleOrder)
    if (K_windowApi* window = windowJoistOfType(type->get())->visibleDetachedWindow()) windows.push_back(window);
  if (windows.size() < 2) return Ok;
  K_windowApi* active = platform->activeWindow();
  // When the active window is not in the list the cycle starts from the app window.
  size_t index = 0;
  for (size_t i = 0; i < windows.size(); ++i)
    if (windows[i] == active) index = i;
  const size_t n = windows.size();
  // n is added before subtracting because the index is unsigned. With three windows, backwards
  // from 0 gives (0 + 3 - 1) % 3 = 2, and forwards from 2 gives 3 % 3 = 0.
  index = backwards ? (index + n - 1) % n : (index + 1) % n;
  platform->activateWindow(windows[index]);
  return Ok;
}

// handled must not be null. It starts true and turns false only when the menu bar is not built or
// no menu item matches. The early returns come before the chord tracking, so those keys leave a
// pending lead as it is.
int Vey_appWindows::handleKeyPress(const K_platformEvent& event, bool* handled) {
  *handled = true;
  const int32_t key = event.x;
  // Other modifier bits are dropped, so they neither block nor select a shortcut.
  const uint32_t modifiers = event.modifiers & (kShift | kControl);
  if (keyGoesToText(key, modifiers) || host_.modalWindowIsOpen()) return Ok;
  // Cycling and the zoom keys come before the menu test, so they work without a built menu bar.
  if (key == kTabKey && (modifiers & kControl)) return cycleWindows((modifiers & kShift) != 0);
  // These keys are taken whatever the modifiers, and even without a timeline, so a table entry
  // bound to one of them is not reached from here. Plus zooms by -1 step, minus by 1.
  if (key == kPadPlus || key == kPlus || key == kPadMinus || key == kMinus) {
    Vey_show* show = host_.activeShow();
    Vey_designWindow* design = show ? show->designWindow() : nullptr;
    Vey_timelineApi* timeline = design ? design->timeline() : nullptr;
    if (timeline) timeline->zoomBySteps(key == kPadPlus || key == kPlus ? -1 : 1);
    return Ok;
  }
  Vey_menuSetApi* menus = host_.menus();
  // runShortcutItem uses the menus without a null test and depends on this one.
  if (!menus || !menus->menuBarBuilt()) {
    *handled = false;
    return Ok;
  }
  int32_t code = key;
  if (modifiers == 0 && host_.perUserSettingValue(S::swapInsertAndPlayKeys.get()).isTruthy()) {
    // The else matters: two separate tests would turn 32 into 73 and straight back into 32. The
    // swap precedes the chord tracking, so chords see the swapped key too.
    if (code == kSpaceKey) code = kIKey;
    else if (code == kIKey) code = kSpaceKey;
  }
  int32_t leadKey = 0;
  uint32_t leadModifiers = 0;
  // Each candidate is tried against the same code and pending lead. The loop stops once a lead is
  // reported or the code has become 0, so later candidates cannot disturb that outcome; a code of
  // 0 then skips the lookup.
  for (int32_t candidate : kChordLeads) {
    K_windowApi::trackShortcutChord(&code, &pendingChordKey_, &pendingChordModifiers_, &leadKey, &leadModifiers,
                                    modifiers, candidate, kControl, kEscapeKey, 0);
    if (leadKey != 0 || code == 0) break;
  }
  U_map* table = shortcutTable_.isMap() ? shortcutTable_.getMapZ() : nullptr;
  U_symbol* item =
      code == 0 ? nullptr : K_windowApi::menuItemForShortcut(table, code, modifiers, leadKey, leadModifiers);
  if (!item) {
    *handled = false;
    return Ok;
  }
  runShortcutItem(item, event.time);
  return Ok;
}

void Vey_appWindows::runShortcutItem(U_symbol* item, double time) {
  // Popups are closed and the design view's held flag is cleared before the action is looked up,
  // so this happens even for an item that turns out to have no action.
  host_.closeContextMenuOrChooser();
  clearDesignViewClickFlag();
  Vey_menuSetApi* menus = host_.menus();
  // tree has to stay in scope as long as items, which is a bare pointer into it.
  U_val tree = menus->menuTree();
  U_array* items = tree.isArray() ? tree.getArrayZ() : nullptr;
  if (U_symbol* sound = items ? K_windowApi::menuItemSoundById(items, item) : nullptr) host_.playUiSound(sound);
  U_val action;
  // The menu tree's action comes first; the built-in one serves when there is no tree or the tree
  // gives none for the item.
  if (!items || K_windowApi::menuItemActionById(&action, items, item) != Ok) action = menus->builtInItemAction(item);
  if (!action.isArray()) return;
  U_val context = U_val::newMap();
  // The action is bound with the time of the key event, not the time at which the queue gets to
  // it.
  context.setAtKey(U_val(S::timestamp.get()), U_val(time));
  host_.queueCommandFromPrototype(action, context.getMapZ());
}
