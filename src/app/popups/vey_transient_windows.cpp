// The popup of the application: opening a context menu for what was clicked
// and the hover previewer of an effect, closing them, the callbacks and event
// filters that close them, and a chosen menu item's command (see
// vey_transient_windows.h).
#include "app/popups/vey_transient_windows.h"

#include <cmath>
#include <string>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/core/vey_app_factories.h"
#include "app/popups/vey_popup_symbols.h"
#include "app/popups/vey_transient_host_api.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "k/api/k_capability_apis.h"
#include "k/dialog/k_chooser.h"
#include "k/dialog/k_context_menu.h"
#include "k/dialog/k_custom_selector_bar.h"
#include "k/dialog/k_dialog_options.h"
#include "k/dom/k_input_event.h"
#include "k/script/k_operation_slots.h"
#include "k/text/k_number_text.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

using K_dialogOptions::windowOfValue;

// ---- The dialog layer's openers ---------------------------------------------------------------

U_val Vey_transientOpenerApi::openContextMenu(K_platformApi* platform, U_evaluator* ev, const U_array* options) {
  // Keeps at most one popup, a context menu or the effect previewer, beside at most one chooser,
  // and decides when each of them closes. The opening methods first drop windows that have closed
  // by themselves, then build an option list, hand it to openers_ and keep the result only if it
  // is a window. popup_ with popupKind_ and chooser_ with chooserContext_ are set and cleared in
  // pairs. Presses and keys come in through handleCallback and handleDomEvent and may close what
  // is open. A chosen menu item ends in contextMenuItemAction, which forgets the popup and queues
  // the bound command.
  return K_dialog::openContextMenu(platform, ev, options);
}

U_val Vey_transientOpenerApi::openChooser(K_platformApi* platform, U_evaluator* ev, const U_array* options) {
  return K_dialog::openChooser(platform, ev, options);
}

U_val Vey_transientOpenerApi::newVdlPreviewerWindow(K_platformApi* platform, U_evaluator* ev, const U_array* options) {
  // Undefined is no window, so the caller reports that nothing was opened.
  if (!ev || !options || !K_operationSlots::isFilled(K_operationSlots::Slot::vdlPreviewer)) return U_val();
  U_val args = U_val::newArray();
  // The call takes an array it may change, while options is const, so the built-in gets its own
  // list.
  for (uint32_t i = 0; i < options->length(); ++i) args.push(options->valAtIndex(i));
  // The built-in answers through the evaluator's value: the caller's is put
  // back afterwards.
  U_val saved;
  ev->getValue(&saved);
  K_operationSlots::call(K_operationSlots::Slot::vdlPreviewer, platform, ev, args.getArrayZ());
  U_val window;
  ev->getValue(&window);
  ev->setValue(saved);
  return window;
}

// ---- The object ---------------------------------------------------------------------------------

Vey_transientWindows::Vey_transientWindows(Vey_transientHostApi* host)
    : host_(host), openers_(std::make_unique<Vey_transientOpenerApi>()) {}

// closeForQuit makes no call on host_, so the object can be destroyed without the host being asked
// for anything.
Vey_transientWindows::~Vey_transientWindows() { closeForQuit(); }

// A null argument brings the default openers back, so openers_ is never null and is used without a
// check.
void Vey_transientWindows::setOpeners(std::unique_ptr<Vey_transientOpenerApi> openers) {
  openers_ = openers ? std::move(openers) : std::make_unique<Vey_transientOpenerApi>();
}

namespace {

// A window's value for the options of what opens over it.
U_val windowValue(K_windowApi* window) {
  return window ? U_val::newObjectMap(S::window.get(), static_cast<void*>(window), static_cast<U_objectApi*>(window))
                : U_val();
}

// A held value can still name a window after that window has closed, so both have to be tested.
bool isOpenWindow(const U_val& value) {
  K_windowApi* window = windowOfValue(value);
  return window && !window->closed();
}

void redrawChooserOf(const U_val& chooser) {
  if (K_chooserObject* object = K_dialog::chooserObjectOfWindow(chooser)) object->invalidate();
  if (K_windowApi* window = windowOfValue(chooser)) window->invalidateWindow();
}

// The context types whose menus the session menus build from the context
// alone, and whether each needs an active show.
struct FixedType {
  // Compared with the whole text of the context type, so an entry must match the symbol's name
  // exactly.
  const char16_t* name;
  // When set and no show is active, newMenuItems gives no items and the menu does not open.
  bool needsShow;
};
// clang-format off
const FixedType kFixedTypes[] = {
    {u"terrain", false},          {u"timeline", false},
    {u"partsCollectionSelector", false}, {u"designWindowPartsCollectionSelector", false},
    {u"layoutCollectionSelector", true}, {u"blueprintSelector", false},
    {u"gear", false},             {u"addressing", false},
    {u"tableDataCell", false},    {u"tableDataCellParts", false},
    {u"filterBar", false},        {u"tableDataCellScript", false},
    {u"tableDataCellScriptEffect", false}, {u"tableFirstColumn", false},
    {u"tableFirstColumnParts", false}, {u"tableFirstColumnEvent", false},
    {u"tableHeaderCell", false},  {u"tableHeaderCellScript", false},
    {u"position", false},         {u"event", false},
    {u"originMan", false},        {u"song", false},
    {u"model", false},
};
// clang-format on

const FixedType* fixedType(U_symbol* type) {
  // A null result sends newMenuItems on to the menus that depend on a table.
  if (!type) return nullptr;
  for (const FixedType& entry : kFixedTypes)
    if (std::u16string_view(type->name_) == entry.name) return &entry;
  return nullptr;
}

// The event record of a filter's data: [record window] as the documents
// hand it on, or a bare record pointer.
const K_platformEvent* filterEventRecord(const U_val& data, K_windowApi** outWindow) {
  // Cleared first, so that a bare record, which names no window, leaves the caller with null and
  // not with an old pointer.
  if (outWindow) *outWindow = nullptr;
  U_val record = data;
  if (data.isArray()) {
    const U_array* pair = data.getArrayZ();
    record = pair->valAtIndex(0);
    U_val window = pair->length() > 1 ? pair->valAtIndex(1) : U_val();
    // The window may come as a raw pointer or as a window's object map; both forms are accepted.
    if (outWindow && window.isPointer()) *outWindow = static_cast<K_windowApi*>(window.u_.ptr);
    if (outWindow && window.isMap()) *outWindow = windowOfValue(window);
  }
  // Null for anything that is no pointer. closesPopups takes a null event and answers false.
  return record.isPointer() && record.u_.ptr ? static_cast<const K_platformEvent*>(record.u_.ptr) : nullptr;
}

constexpr int32_t kEscapeKey = 27;

// Any button press or the Escape key closes; for a special key the event's x holds the key code.
// Moves, releases and other keys leave popups open.
bool closesPopups(const K_platformEvent* event) {
  return event && (event->type == K_platformEvent::TypeButtonDown ||
                   (event->type == K_platformEvent::TypeSpecialKey && event->x == kEscapeKey));
}

}  // namespace

// ---- Context menus ---------------------------------------------------------------------------------

int Vey_transientWindows::openContextMenu(U_map* context, K_windowApi* parent, glm::dvec2 position, bool nudgeAndFlip,
                                          double widthPoints) {
  // Opens a menu only when no other popup is up, and answers 1 otherwise. A chooser may stay open
  // beneath it. Closed windows are dropped before the test, so they do not block the new menu.
  host_->keepTickAlive();
  dropClosedPopups();
  if (popupOpen() || !context) return 1;
  double width = 0;
  U_array* items = newMenuItems(context, &width);
  if (!items) return 1;
  // The width that came with the items wins; the caller's width is only the fallback. If neither
  // is above zero, the option is left out.
  if (!(width > 0) && widthPoints > 0) width = widthPoints;
  // The items must be the first entry, ahead of the keyword options.
  U_val options = U_val::newArray({U_val(false, items)});
  options.push(POP_KEYWORD(menuItemHeightRemp));
  options.push(U_val(kMenuItemHeightRem));
  options.push(POP_KEYWORD(dividerHeightPrp));
  options.push(U_val(kDividerHeightPoints));
  U_val em = context->valAtKey(S::emToPoints.get());
  if (em.isNumber()) {
    options.push(POP_KEYWORD(emToPoints));
    options.push(em);
  }
  if (width > 0) {
    options.push(POP_KEYWORD(widthPoints));
    options.push(U_val(width));
  }
  options.push(POP_KEYWORD(nudgeAndFlip));
  options.push(U_val(nudgeAndFlip));
  // The given parent is preferred to the app window, but without an app window no parent is passed
  // at all.
  if (K_windowApi* app = host_->appWindow()) {
    options.push(POP_KEYWORD(parent));
    options.push(windowValue(parent ? parent : app));
  }
  options.push(POP_KEYWORD(x));
  options.push(U_val(position.x));
  options.push(POP_KEYWORD(y));
  options.push(U_val(position.y));
  U_val window = openers_->openContextMenu(host_->platform(), host_->evaluator(), options.getArrayZ());
  // State is set only for a real window. popupKind_ takes the context type, which later tells
  // whose menu is open.
  if (!windowOfValue(window)) return 1;
  popup_ = window;
  popupKind_ = context->symbolAtKey(S::contextType.get());
  return Ok;
}

// Chooses the source of the items. Fixed types need only the context; the chooser's collection
// selector has a menu of its own; every other type must name a column of a table, taken from the
// window type's edit session or from the open chooser. Null means no menu.
U_array* Vey_transientWindows::newMenuItems(U_map* context, double* width) {
  Vey_menuSetApi* menus = host_->menus();
  U_symbol* type = context->symbolAtKey(S::contextType.get());
  U_symbol* windowType = context->symbolAtKey(S::windowType.get());
  if (!menus || !type) return nullptr;
  if (const FixedType* fixed = fixedType(type)) {
    if (fixed->needsShow && !host_->activeShow()) return nullptr;
    return menus->newContextMenu(context, width);
  }
  K_table* source = nullptr;
  // A session found for the window type settles the table, and the chooser branch is then not
  // tried.
  if (Vey_editSessionApi* session = windowType ? host_->editSessionOfKind(windowType) : nullptr) {
    source = session->table();
  } else if (windowType == S::chooser.get() && chooserOpen()) {
    if (type == S::effectChooserCollectionSelector.get()) {
      *width = kCollectionSelectorWidth;
      return menus->newCollectionSelectorMenu(context, POP_SYM(effectChooserSelectParts),
                                              validatedChooserCollection(chooserCollectionId_));
    }
    source = chooserTable();
  }
  return source ? newColumnMenuItems(context, source, type, width) : nullptr;
}

K_table* Vey_transientWindows::chooserTable() {
  // The chooser shows the last table of its collection.
  K_table* tables[8] = {};
  const int count = chooserTables(tables, 8);
  return count > 0 ? tables[count - 1] : nullptr;
}

// Answers how many tables were written to out, and 0 when no chooser is open, there is no room, or
// the host fails. Entries of out may be used only up to that count.
int Vey_transientWindows::chooserTables(K_table** out, int capacity) {
  int count = 0;
  if (!chooserOpen() || !out || capacity <= 0 ||
      host_->tablesOfCollection(out, capacity, &count, validatedChooserCollection(chooserCollectionId_)) != Ok)
    return 0;
  return count;
}

U_array* Vey_transientWindows::newColumnMenuItems(U_map* context, K_table* table, U_symbol* type, double* width) {
  const std::u16string name(type->name_);
  // A column's type is its key, then ## and more text: a type size##1 belongs to the column size.
  // A type without the mark, or with a key of kColumnKeyLimit characters or more, gets no menu.
  const size_t mark = name.find(u"##");
  if (mark == std::u16string::npos || mark >= kColumnKeyLimit) return nullptr;
  U_symbol* key = U::internSymbol(name.substr(0, mark).c_str());
  uint32_t column = 0;
  if (table->columnIndexOfKey(key, &column) != Ok) return nullptr;
  // newMenuItems has already made sure that menus() is not null. The width is set only when there
  // are items.
  U_array* items = host_->menus()->newColumnMenu(context, key);
  if (items) *width = kCollectionSelectorWidth;
  return items;
}

// ---- The previewer ---------------------------------------------------------------------------------

int32_t Vey_transientWindows::previewerSizePixels(double fontPixels) {
  // Rounding down before doubling keeps the size even: 16 pixels give 16.89, then 16, then 32,
  // where doubling first would end at 33.
  return 2 * static_cast<int32_t>(std::floor(fontPixels * 1.0555555555555556));
}

namespace {

// Null and empty text count as blank too.
bool onlyWhiteSpace(const char16_t* text) {
  for (; text && *text; ++text)
    if (*text != u' ' && *text != u'\t' && *text != u'\r' && *text != u'\n') return false;
  return true;
}

}  // namespace

int Vey_transientWindows::openVdlPreviewer(U_map* row, glm::dvec2 position, K_windowApi* parent) {
  if (!row) return 1;
  // Points to pixels at 72 points to the inch: an em of 12 points at 96 pixels per inch is 16
  // pixels.
  const double fontPixels = parent ? parent->emToPoints() * parent->pixelsPerInch() / 72 : 0;
  U_val description = row->valAtKey(S::vdl.get());
  const char16_t* text = description.getWcsPermissive();
  // A blank vdl falls back to the plain description. text is read again together with the value it
  // came from, so the pair always belongs together.
  if (!text || onlyWhiteSpace(text)) {
    description = row->valAtKey(S::description.get());
    text = description.getWcsPermissive();
  }
  U_symbol* partType = row->symbolAtKey(S::partType.get());
  // Nothing opens when both texts are blank, or when the row states a part type that is not one of
  // the effects. A row without any part type is let through.
  if (!text || onlyWhiteSpace(text) ||
      (row->valAtKey(S::partType.get()).isDefined() && (!partType || !Vey_functions::isPartType(partType))))
    return 1;
  // Only values the row holds as numbers are passed on; the others are simply absent from the map.
  U_val parameters = U_val::newMap();
  double number = 0;
  U_val height = row->valAtKey(S::height.get());
  if (height.isNumber() && height.doublePermissive(&number) == Ok)
    parameters.getMapZ()->setAtKey(S::height.get(), U_val(number));
  U_val duration = row->valAtKey(S::duration.get());
  // Rows keep duration and delay in thousandths of the unit the previewer is given: 2500 becomes
  // 2.5.
  if (duration.isNumber() && duration.doublePermissive(&number) == Ok)
    parameters.getMapZ()->setAtKey(S::duration.get(), U_val(number / 1000));
  U_val delay = row->valAtKey(S::internalDelay.get());
  if (delay.isNumber() && delay.doublePermissive(&number) == Ok)
    parameters.getMapZ()->setAtKey(POP_SYM(prefire), U_val(number / 1000));
  U_val size = row->valAtKey(S::size.get());
  // The size goes from microns to metres, so 76200 becomes 0.0762.
  if (size.isNumber() && size.doublePermissive(&number) == Ok)
    parameters.getMapZ()->setAtKey(POP_SYM(caliber), U_val(K_string::metersFromMicrons(number)));
  return openVdlPreviewerWindow(description, parameters, position, previewerSizePixels(fontPixels), parent);
}

int Vey_transientWindows::openVdlPreviewerWindow(const U_val& description, const U_val& parameters, glm::dvec2 position,
                                                 int32_t sizePixels, K_windowApi* parent) {
  host_->keepTickAlive();
  dropClosedPopups();
  // A hover never replaces an open popup; whatever is up has to close first.
  if (popupOpen()) return 1;
  // Description and parameters are taken by position, so they come before all keywords.
  U_val options = U_val::newArray({description, parameters});
  options.push(POP_KEYWORD(widthPixels));
  options.push(U_val(sizePixels));
  options.push(POP_KEYWORD(heightPixels));
  options.push(U_val(sizePixels));
  options.push(POP_KEYWORD(xPixels));
  options.push(U_val(position.x));
  options.push(POP_KEYWORD(yPixels));
  options.push(U_val(position.y));
  options.push(POP_KEYWORD(appPointer));
  // The previewer takes the application's face itself, a pointer no script
  // can write; a host without one hands its script object.
  if (Vey_appApi* app = host_->appApi()) options.push(U_val(static_cast<void*>(app)));
  else options.push(U_val(true, host_->scriptObject()));
  options.push(POP_KEYWORD(parent));
  options.push(windowValue(parent));
  U_val window = openers_->newVdlPreviewerWindow(host_->platform(), host_->evaluator(), options.getArrayZ());
  if (!windowOfValue(window)) return 1;
  popup_ = window;
  popupKind_ = S::vdlPreviewer.get();
  return Ok;
}

// ---- Closing ----------------------------------------------------------------------------------------

void Vey_transientWindows::forgetPopup() {
  // Gives up the held window and its kind, with no sound and no refresh of the views; callers that
  // need those do them.
  popup_ = U_val();
  popupKind_ = nullptr;
  // The redraw must follow the clearing: the chooser asks which selector is being changed, and the
  // answer comes from the popup state. Drawn earlier, the selector would still be marked.
  if (chooserOpen()) redrawChooserOf(chooser_);
}

int Vey_transientWindows::closeContextMenuOrChooser(bool sound, bool popup, bool chooser) {
  host_->keepTickAlive();
  // Closing the chooser takes its popup along even when the caller asked for the chooser alone.
  // Asking for the chooser while only a popup is open closes nothing and answers 1.
  if (chooser && chooserOpen()) popup = true;
  if (!(popup && popupOpen()) && !(chooser && chooserOpen())) return 1;
  // Reached only when something will close, so a call without effect makes no sound.
  if (sound) host_->playUiSound(S::contextMenuClose.get());
  if (popup && popupOpen()) forgetPopup();
  if (chooser) {
    chooser_ = U_val();
    chooserContext_ = nullptr;
  }
  host_->refreshAfterClose();
  return Ok;
}

// Leaves the chooser open and, unlike closeContextMenuOrChooser, neither plays a sound nor asks
// the host to refresh.
int Vey_transientWindows::closePopupSilently() {
  host_->keepTickAlive();
  if (!popupOpen()) return 1;
  forgetPopup();
  return Ok;
}

// Empties everything for the end of the program, whether or not the windows are still open. It
// plays no sound, redraws no chooser and does not refresh the views.
void Vey_transientWindows::closeForQuit() {
  for (U_val* held : {&popup_, &chooser_}) {
    // The previewer answers closeApi: its timer stops and it lets its
    // window go, though its map may live on in a script's value. The menus
    // and the chooser go with the last reference to their windows.
    K_closeApi* close =
        held->isMap() ? static_cast<K_closeApi*>(U::apiFromObjectMap(held->getMapZ(), S::closeApi.get())) : nullptr;
    if (close) close->closeForScript();
  }
  popup_ = U_val();
  popupKind_ = nullptr;
  chooser_ = U_val();
  chooserContext_ = nullptr;
}

bool Vey_transientWindows::closePopupAndChooserWithRefresh() {
  host_->keepTickAlive();
  // Noted before anything is closed, because it decides the refresh and is the answer.
  const bool anything = popupOpen() || chooserOpen();
  if (popupOpen()) forgetPopup();
  if (anything) {
    chooser_ = U_val();
    chooserContext_ = nullptr;
    host_->refreshAfterClose();
  }
  return anything;
}

bool Vey_transientWindows::closeContextMenuOrChooserOrPreviewer() {
  const bool anything = closePopupAndChooserWithRefresh();
  Vey_show* show = host_->activeShow();
  // Special interaction mode is reset even when no popup or chooser was open, and the return value
  // says nothing about it.
  if (Vey_designWindow* design = show ? show->designWindow() : nullptr) design->setSpecialInteractionMode(0);
  return anything;
}

void Vey_transientWindows::closeTransientsAndLeaveEditing() {
  closeContextMenuOrChooserOrPreviewer();
  host_->leaveEditing();
}

// Answers Ok only when a left or right press really closed something. Windows that have already
// closed by themselves are dropped first, so a press after that does not count as a closing.
int Vey_transientWindows::closePopupsOnButtonDown(U_map* event) {
  U_symbol* type = event ? event->symbolAtKey(S::eventType.get()) : nullptr;
  if (type != S::buttonDown.get() && type != S::rightButtonDown.get()) return 1;
  dropClosedPopups();
  if (!popupOpen() && !chooserOpen()) return 1;
  closePopupAndChooser(true);
  return Ok;
}

// Brings the held state in line with windows that were closed without this object being told. The
// views are refreshed once at most, even if popup and chooser are both gone.
void Vey_transientWindows::dropClosedPopups() {
  bool dropped = false;
  if (popupOpen() && !isOpenWindow(popup_)) {
    popup_ = U_val();
    popupKind_ = nullptr;
    dropped = true;
  }
  // When the chooser's window is gone its popup is given up as well, even if the popup's own
  // window is still open.
  if (chooserOpen() && !isOpenWindow(chooser_)) {
    chooser_ = U_val();
    chooserContext_ = nullptr;
    popup_ = U_val();
    popupKind_ = nullptr;
    dropped = true;
  }
  if (dropped) host_->refreshAfterClose();
}

// A null owner asks whether anything is open. Otherwise the popup is matched by its kind and the
// chooser by its context, not by its chooser kind.
bool Vey_transientWindows::isPopupOpenFor(U_symbol* owner) {
  if (!popupOpen() && !chooserOpen()) return false;
  if (!owner) return true;
  return (popupOpen() && popupKind_ == owner) || (chooserOpen() && chooserContext_ == owner);
}

// The previewer counts as well, since it is held as a popup; pass a kind to ask for one menu.
bool Vey_transientWindows::isContextMenuOpenFor(U_symbol* kind) { return popupOpen() && (!kind || popupKind_ == kind); }

// ---- Callbacks and events ------------------------------------------------------------------------

int Vey_transientWindows::handleCallback(U_val* out, int32_t type, U_symbol* kind, const U_val& data) {
  // Ok with an undefined answer means the call was taken and has nothing to report. 1 means it was
  // not recognised, and out is then left as it was.
  U_val answer;
  if (kind == S::vdlPreviewer.get()) {
    // The previewer's own notices need nothing of the application.
  } else if (kind == S::chooser.get()) {
    if (data.isMap()) answer = chooserCommand(type, data.getMapZ());
  } else if (kind == S::eventFilter.get() && type == Vey_transientWindows::kEffectRowSourceId) {
    // For a filter, true says that the event has been dealt with. The chooser's events and the
    // main window's are told apart by type.
    answer = U_val(filterChooserEvent(data));
  } else if (kind == S::eventFilter.get() && type == 2) {
    answer = U_val(filterMainWindowEvent(data));
  } else if (kind == S::invalidateAuxPartsExtendedRows.get() && type == 1) {
    int32_t collection = 0;
    // Data that is no integer is treated as collection 0, whatever the failed read left behind.
    if (data.intStrict(&collection) != Ok) collection = 0;
    host_->invalidateAuxPartsExtendedRows(collection);
  } else if (kind == S::window.get() && type != 1 && data.isSymbol()) {
    if (data.getSymbolZ() == S::testAndUpdateWindowContent.get()) host_->relayoutActiveView();
    else if (data.getSymbolZ() == S::setCursorImage.get()) host_->updateAppWindowCursor();
    else return 1;
  } else {
    return 1;
  }
  if (out) *out = answer;
  return Ok;
}

// A press or Escape in the chooser closes only the popup over it and is used up by that. With no
// popup open the chooser gets the event itself.
bool Vey_transientWindows::filterChooserEvent(const U_val& data) {
  if (!popupOpen() || !closesPopups(filterEventRecord(data, nullptr))) return false;
  closePopupSilently();
  return true;
}

bool Vey_transientWindows::filterMainWindowEvent(const U_val& data) {
  K_windowApi* window = nullptr;
  const K_platformEvent* event = filterEventRecord(data, &window);
  if ((popupOpen() || chooserOpen()) && closesPopups(event)) {
    const bool press = event->type == K_platformEvent::TypeButtonDown;
    Vey_show* show = host_->activeShow();
    Vey_designWindow* design = show ? show->designWindow() : nullptr;
    K_windowApi* designWindow = design ? design->designViewWindow() : nullptr;
    // A press in the visible design window closes nothing here and is passed on. Escape does not
    // take this way out.
    if (press && designWindow && window == designWindow && designWindow->visible()) return false;
    // Must be read before closing, which clears popupKind_.
    const bool onlyPreviewer = popupOpen() && popupKind_ == S::vdlPreviewer.get() && !chooserOpen();
    closePopupAndChooser(true);
    // A press that closed nothing but the previewer goes on to what was clicked, so a hover window
    // does not cost the user a click. Escape, and presses that closed a menu or a chooser, are
    // used up.
    return !(press && onlyPreviewer);
  }
  // While a modal window is open every event is held back from the main window. A button press
  // also asks the input dialogs to close.
  if (modalWindowIsOpen()) {
    if (event && event->type == K_platformEvent::TypeButtonDown)
      if (K_windowApi* app = host_->appWindow()) app->closeOwnedWindows(S::getUserInputDialog.get(), POP_SYM(close));
    return true;
  }
  return false;
}

bool Vey_transientWindows::modalWindowIsOpen() {
  K_windowApi* app = host_->appWindow();
  if (!app) return false;
  // A special interaction mode's hint window is the program's own, however
  // the window counts turn out.
  Vey_show* show = host_->activeShow();
  if (show && show->designWindow() && show->designWindow()->showsModeHint()) return false;
  // Counts the owned windows that may be there without being modal: one on the design page with an
  // active show and one for an open previewer. With both, two owned windows are normal and a third
  // means a modal one. Menus and choosers are not allowed for, so an owned one counts as modal.
  int32_t expected = host_->appWindowType() == S::design.get() && host_->activeShow() ? 1 : 0;
  if (popupOpen() && popupKind_ == S::vdlPreviewer.get()) ++expected;
  return app->ownedWindowCount() > expected;
}

bool Vey_transientWindows::handleDomEvent(U_map* event) {
  // The result is true on every path. Events without integer modifiers are not looked at.
  if (!event || !event->valAtKey(S::modifiers.get()).isInt()) return true;
  U_symbol* type = event->symbolAtKey(S::eventType.get());
  // The press is used up by closing the popup; a second press is needed to open another menu.
  if (type == S::buttonDown.get() && popupOpen()) {
    host_->playUiSound(S::contextMenuClose.get());
    forgetPopup();
    host_->refreshAfterClose();
    return true;
  }
  // The order choosers are left out because they have neither a collection selector nor facet
  // selectors.
  if (type == S::buttonDown.get() && chooserOpen() && isOpenWindow(chooser_) &&
      chooserRequest_ != S::chooseOrderForQuotas.get() && chooserRequest_ != S::chooseOrderToUpdate.get()) {
    K_chooserObject* chooser = K_dialog::chooserObjectOfWindow(chooser_);
    U_map* node = eventDeepestHandlerNode(event);
    if (chooser && node && node == chooser->collectionNode()) {
      // newMenuItems finds its way by these two entries: the window type leads to the chooser and
      // the context type to its collection menu.
      U_val context = U_val::newMap();
      context.getMapZ()->setAtKey(S::contextType.get(), U_val(S::effectChooserCollectionSelector.get()));
      context.getMapZ()->setAtKey(S::windowType.get(), U_val(S::chooser.get()));
      glm::dvec2 at{0, 0}, size{0, 0};
      K_windowApi* window = windowOfValue(chooser_);
      // Below the node (its box is in points), the menu's right edge on the
      // node's.
      if (nodeVisibleBorderBoxRect(node, &at, &size, 0) == Ok && window) {
        // Boxes are in points and the window in pixels. At 96 pixels per inch the factor is 4/3,
        // so a lower edge at 42 points puts the menu at 56 + 1 = 57 pixels.
        const double perPoint = window->pixelsPerInch() / 72;
        at = window->clientToScreen(
            {(at.x + size.x - kCollectionSelectorWidth) * perPoint, (at.y + size.y) * perPoint + 1});
      }
      // The chooser draws again, its selector marked as being changed.
      if (openContextMenu(context.getMapZ(), window, at, false) == Ok) invalidateChooser();
      return true;
    }
    // A header cell names its column; a custom selector of the filter bar
    // carries its column's context type in the bar.
    U_symbol* columnType = nullptr;
    // Header cells are tried first, and the filter bar is searched only if they give no type.
    if (U_symbol* key = chooser && node ? K_dialog::chooserHeaderColumnKey(node) : nullptr)
      columnType = customSelectorContextMenuType(key, kCustomSelectorsId);
    if (K_customSelectorBar* bar = chooser && node && !columnType ? chooser->customSelectorBar() : nullptr)
      for (uint32_t i = 0; i < bar->numSelectors() && !columnType; ++i) {
        U_map* selector = nullptr;
        // Selectors and context types run in parallel, so selector i takes type i.
        if (bar->selectorNodeAt(i, &selector) == Ok && selector == node && bar->contextTypes())
          columnType = bar->contextTypes()->symbolAtIndexZ(i);
      }
    if (columnType) {
      // The column's menu below the pressed cell or selector, left edges
      // together.
      U_val context = U_val::newMap();
      // This type goes through newColumnMenuItems, which needs a column key followed by ##; any
      // other form opens no menu.
      context.getMapZ()->setAtKey(S::contextType.get(), U_val(columnType));
      context.getMapZ()->setAtKey(S::windowType.get(), U_val(S::chooser.get()));
      glm::dvec2 at{0, 0}, size{0, 0};
      K_windowApi* window = windowOfValue(chooser_);
      if (nodeVisibleBorderBoxRect(node, &at, &size, 0) == Ok && window) {
        const double perPoint = window->pixelsPerInch() / 72;
        at = window->clientToScreen({at.x * perPoint, (at.y + size.y) * perPoint + 1});
      }
      // The chooser draws again, its selector marked as being changed.
      if (openContextMenu(context.getMapZ(), window, at, false) == Ok) invalidateChooser();
      return true;
    }
  }
  // Only events that no branch above has taken get this far.
  clearEventNodePaths(event);
  return true;
}

U_val Vey_transientWindows::contextMenuItemAction(U_array* args) {
  // The arguments are context, command prototype and sound, in that order. The sound may be
  // missing.
  U_val sound = args && args->length() > 2 ? args->valAtIndex(2) : U_val();
  if (sound.isSymbol()) host_->playUiSound(sound.getSymbolZ());
  // The popup is forgotten before the command is bound and queued, so the command finds it already
  // closed. It stays closed if binding fails.
  if (popupOpen()) forgetPopup();
  U_val context = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  U_val prototype = args && args->length() > 1 ? args->valAtIndex(1) : U_val();
  U_val command;
  // The command is only queued here, not run. It goes through queueBoundCommand because it is
  // already complete, and enqueueCommand would insert the script object as a further argument.
  if (!prototype.isArray() ||
      host_->bindCommand(&command, prototype, context.isMap() ? context.getMapZ() : nullptr, nullptr) != Ok ||
      host_->queueBoundCommand(command) != Ok)
    return U_val(S::error.get());
  return U_val(S::ok.get());
}
