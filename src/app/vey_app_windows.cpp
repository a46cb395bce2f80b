// The application's windows: the app window and the ten window joists, what
// each shows, their titles and visibility, the placeholder page, the cursor,
// the holding of windows during a view drag, and the translation of the
// interface's texts.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/popups/vey_transient_windows.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/vey_app.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "k/window/k_window_api.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_char.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The app window's placeholder page is larger than a joist window's.
constexpr double kAppWindowPlaceholderFontSize = 40;
// The longest placeholder text.
constexpr size_t kPleaseWaitTextLimit = 5000;
// The layout window's text is smaller, but not below this.
constexpr double kLayoutTextScale = 0.75;
constexpr double kLayoutTextMinimum = 5;

// The joists in their fixed order, with their windows' debugging names.
struct JoistRow {
  // The table stores the address of each symbol constant, and get() is called at every comparison,
  // so building the table needs no symbol.
  U_symbolConstant* type;
  const char16_t* name;
};
// A row's position is also the index into joists_: windowJoistOfType finds the row here and
// returns joists_ at the same index, and addAppWindow names the windows the same way. Keep both in
// one order. A row left out would have a null type, which the loops below dereference.
const JoistRow kJoists[Vey_app::kNumJoists] = {
    {&S::layout, u"layoutJoist"}, {&S::positions, u"positionsJoist"},   {&S::models, u"modelsJoist"},
    {&S::songs, u"audioJoist"},   {&S::blueprints, u"blueprintsJoist"}, {&S::perShowSettings, u"perShowSettingsJoist"},
    {&S::camera, u"cameraJoist"}, {&S::parts, u"partsJoist"},           {&S::script, u"scriptJoist"},
    {&S::design, u"designJoist"},
};

// The window types' titles, plain and capitalised.
struct TypeTitle {
  U_symbolConstant* type;
  const char16_t* title;
  const char16_t* capitalised;
};
// These are texts to pass through localize, not finished titles. They cannot be derived from the
// symbols: layout is titled Racks, and parts is titled Per-show effects.
const TypeTitle kTypeTitles[] = {
    {&S::script, u"||Script", u"||Script"},
    {&S::design, u"||Design", u"||Design"},
    {&S::layout, u"||Racks", u"||Racks"},
    {&S::positions, u"||Positions", u"||Positions"},
    {&S::models, u"||Models", u"||Models"},
    {&S::songs, u"||Songs", u"||Songs"},
    {&S::blueprints, u"||Blueprints", u"||Blueprints"},
    {&S::perShowSettings, u"||Per-show settings", u"||Per-Show Settings"},
    {&S::camera, u"||Camera", u"||Camera"},
    {&S::parts, u"||Per-show effects", u"||Per-Show Effects"},
};
const char16_t* const kUnknownTypeTitle = u"||Error";

// Two undefined values count as the same, an undefined and a defined one as different. A defined
// value without a text buffer equals nothing, so a title of that kind would be set again at each
// refresh.
bool sameText(const U_val& a, const U_val& b) {
  if (a.isUndefined() || b.isUndefined()) return a.isUndefined() && b.isUndefined();
  const char16_t* textA = a.stringOrArrayStringBuffer();
  const char16_t* textB = b.stringOrArrayStringBuffer();
  return textA && textB && U_char::sameWcs(textA, textB);
}

// The last part of a pathname, either separator counting.
std::u16string lastPathComponent(const char16_t* path) {
  std::u16string text(path ? path : u"");
  // find_last_of looks for either character of the set, so "a/b\c" is cut at index 3 and gives
  // "c". A path without a separator is returned whole, and one that ends in a separator gives an
  // empty text.
  size_t cut = text.find_last_of(u"/\\");
  return cut == std::u16string::npos ? text : text.substr(cut + 1);
}

}  // namespace

// ---- The window types ----------------------------------------------------------------------

U_symbol* Vey_app::joistType(int index) {
  return index >= 0 && index < kNumJoists ? kJoists[index].type->get() : nullptr;
}

bool Vey_app::isWindowType(U_symbol* type) {
  for (const JoistRow& row : kJoists)
    if (type && row.type->get() == type) return true;
  return false;
}

// The result points into joists_, so it stays the app's own and must not be deleted. A null type
// or one outside the table, such as emptyPage, gives null.
Vey_windowJoist* Vey_app::windowJoistOfType(U_symbol* type) {
  for (int i = 0; i < kNumJoists; ++i)
    if (type && kJoists[i].type->get() == type) return &joists_[i];
  return nullptr;
}

bool Vey_app::isWindowTypeDetached(U_symbol* type) {
  Vey_windowJoist* joist = windowJoistOfType(type);
  return joist && joist->detached();
}

// While a joist of its own shows the app window's type, the app window falls back to the empty
// page. appWindowType_ itself is kept, so the content returns once the joist is attached again.
U_symbol* Vey_app::effectiveAppWindowType() {
  return isWindowTypeDetached(appWindowType_) ? S::emptyPage.get() : appWindowType_;
}

// ---- The app window --------------------------------------------------------------------------

int Vey_app::addAppWindow() {
  // A second call is refused with 1, so the window and its handlers are set up once.
  if (appWindow_ || !platform_) return 1;
  appWindow_ = platform_->createWindow(false, 0, nullptr);
  if (!appWindow_) return 1;
  appWindow_->setDebugName(u"appWindow");
  // Its close box asks about unsaved changes first (safeQuit): the window
  // stays until the answer lets the program end.
  appWindow_->setProperty(K_windowApi::closeAsksProperty(), U_val(true));
  appWindow_->addEventHandlerObject(this);
  appWindow_->setCallbackHandler(this);
  // The app window's own page filters its input as the table windows do: a
  // press there closes the popup and the chooser.
  if (K_domApi* document = appWindow_->dom()) document->setDialogObject(2, this);
  if (currentLanguage_) appWindow_->setLanguage(currentLanguage_);
  for (int i = 0; i < kNumJoists; ++i) joists_[i].createWindow(kJoists[i].name);
  // The text sizes, contents and titles are set only after all the windows have been created, and
  // the app window is made visible last, when its content and title have been refreshed.
  applyEmToPoints();
  refreshAllViews();
  invalidateMenus();
  appWindow_->setVisible(true);
  return Ok;
}

int Vey_app::applyEmToPoints() {
  double emToPoints = kDefaultEmToPoints;
  // The default is assigned again on failure, so nothing a failed lookup may have left in the
  // variable is used.
  if (evaluator_->lookupDouble(S::emToPoints_.get(), &emToPoints) != Ok) emToPoints = kDefaultEmToPoints;
  if (appWindow_) appWindow_->setEmToPoints(emToPoints);
  // With an em of 12 the layout joist gets 0.75 * 12 = 9. With an em of 6 it would get 4.5 and is
  // raised to 5. The other joists take the em unscaled.
  for (Vey_windowJoist& joist : joists_)
    joist.setTextSize(joist.type() == S::layout.get() ? std::max(kLayoutTextMinimum, kLayoutTextScale * emToPoints)
                                                      : emToPoints);
  return Ok;
}

U_val Vey_app::appWindowObject() {
  if (!appWindow_) return U_val(S::error.get());
  // The window is passed both as a plain address and as its object interface. The casts must stay
  // explicit, since under multiple inheritance the two addresses can differ.
  return U_val::newObjectMap(S::window.get(), static_cast<void*>(appWindow_), static_cast<U_objectApi*>(appWindow_));
}

void Vey_app::setAppWindowRect(double x, double y, double width, double height) {
  if (!appWindow_) return;
  // The sizing state is set to normal before the frame is placed, so the position and size go to a
  // window in that state.
  appWindow_->setSizingState(S::normal.get());
  appWindow_->setFramePos(glm::dvec2(x, y));
  appWindow_->setFrameRect(glm::dvec2(width, height));
}

// ---- What the app window shows ---------------------------------------------------------------

namespace {

// The app window shows a parts collection of its own.
bool showsOwnPartsCollection(Vey_app* app) {
  // When this holds there is an active collection, so the callers use activePartsCollection_
  // without a null test of their own. The collection with id 2 does not count: for it they go on
  // to the active show's parts table.
  return app->appWindowType() == S::parts.get() && app->activePartsCollection() &&
         app->activePartsCollectionId() != 2 && !app->isWindowTypeDetached(S::parts.get());
}

}  // namespace

bool Vey_app::appWindowShowsShowContent() {
  return !showsOwnPartsCollection(this) && activeShow() && effectiveAppWindowType() != S::emptyPage.get();
}

// The choice runs in a fixed order: the app window's own parts collection, then the active show's
// design view or table, then the page already in the window's document. relayoutActiveView chooses
// in the same order and must be kept in step. Either out pointer may be null.
void Vey_app::appWindowContent(Vey_editSessionApi** outSession, U_map** outNode) {
  Vey_editSessionApi* session = nullptr;
  K_domApi* document = appWindow_ ? appWindow_->dom() : nullptr;
  U_map* node = document ? document->root() : nullptr;
  U_symbol* type = effectiveAppWindowType();
  if (showsOwnPartsCollection(this)) {
    session = activePartsCollection_->editSession();
    node = session ? session->documentNode() : nullptr;
  } else if (activeShow() && type != S::emptyPage.get()) {
    // The design view has no edit session here, so the session stays null and only the node is
    // filled in.
    if (type == S::design.get()) {
      node = activeShow()->designWindow() ? activeShow()->designWindow()->documentNode() : nullptr;
    } else {
      session = activeShow()->editSessionOfTable(type);
      node = session ? session->documentNode() : nullptr;
    }
  }
  if (outSession) *outSession = session;
  if (outNode) *outNode = node;
}

int Vey_app::refreshAppWindowContent() {
  K_domApi* document = appWindow_ ? appWindow_->dom() : nullptr;
  if (!document) return 1;
  // The language recorded when the placeholder was built is compared first, so a change of
  // language invalidates the document before its root is tested.
  if (appWindowLanguage_ != currentLanguage_) document->invalidate();
  // A document that has a root is left as it is. The placeholder is built only for an empty one,
  // unlike in showPleaseWaitPage, which replaces whatever is there.
  if (document->root()) return Ok;
  appWindowLanguage_ = currentLanguage_;
  int status = pleaseWaitDocument(document, kAppWindowPlaceholderFontSize);
  document->requestContentUpdate();
  return status;
}

// A missing session or design window gives 1 and does not fall back to the placeholder. That page
// is only for the case where neither a collection nor a show has content for the window.
int Vey_app::relayoutActiveView() {
  U_symbol* type = effectiveAppWindowType();
  if (showsOwnPartsCollection(this)) {
    Vey_editSessionApi* session = activePartsCollection_->editSession();
    return session ? session->testAndUpdateWindowContent() : 1;
  }
  if (activeShow() && type != S::emptyPage.get()) {
    if (type == S::design.get()) {
      Vey_designWindow* design = activeShow()->designWindow();
      return design ? design->layoutViews(appWindow_ ? appWindow_->dom() : nullptr) : 1;
    }
    Vey_editSessionApi* session = activeShow()->editSessionOfTable(type);
    return session ? session->testAndUpdateWindowContent() : 1;
  }
  return refreshAppWindowContent();
}

int Vey_app::handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) {
  // The result is cleared before any test, so the caller finds undefined in it on each path that
  // sets nothing.
  if (out) *out = U_val();
  // The popups, choosers and event filters (the window's own kind below).
  if (transients_ && subject != S::window.get()) return transients_->handleCallback(out, id, subject, argument);
  // A window passes its own id, which may be any number (1 included): the
  // subject alone decides.
  if (subject != S::window.get() || !argument.isSymbol()) return 1;
  if (argument.getSymbolZ() == S::testAndUpdateWindowContent.get()) {
    relayoutActiveView();
    return Ok;
  }
  if (argument.getSymbolZ() == S::setCursorImage.get()) {
    Vey_editSessionApi* session = nullptr;
    appWindowContent(&session, nullptr);
    updateCursor(session, appWindow_);
    return Ok;
  }
  return 1;
}

// ---- The placeholder page ----------------------------------------------------------------------

std::u16string Vey_app::pleaseWaitKml(double fontSize, const char16_t* text) {
  char size[64];
  std::snprintf(size, sizeof size, "%f", fontSize);
  std::u16string quoted;
  // The limit counts characters of the source text, before escaping, so a text full of quotes can
  // grow to twice that length.
  for (size_t i = 0; text && text[i] && i < kPleaseWaitTextLimit; ++i) {
    // A translation may hold quotes: the page must still read.
    if (text[i] == u'"' || text[i] == u'\\') quoted += u'\\';
    quoted += text[i];
  }
  std::u16string kml =
      u"[kml [body [style {[fontColor \"ddd\"] [paddingSize [180 0 0 0]] [fontWeight bold] [backgroundColor \"fff\"] "
      u"[textAlign center] [fontSize ";
  // The number is plain ASCII, so each char can be widened by itself: 40 is formatted as
  // "40.000000" and copied digit by digit.
  for (const char* c = size; *c; ++c) kml += static_cast<char16_t>(*c);
  kml += u"] [widthFraction 1.0] [height 5000]}] \"" + quoted + u"\"]]";
  return kml;
}

int Vey_app::pleaseWaitDocument(K_domApi* document, double fontSize) {
  if (!document) return 1;
  const char16_t* text =
      K_translate::translateSymbol(U::internSymbol(u"||(one minute, please...)"), translationTable(), true);
  U_map* node = document->newNodeFromKmlText(pleaseWaitKml(fontSize, text).c_str());
  if (!node) return 1;
  document->setDocument(node, true);
  // This function lets go of its own hold on the node only after the document has been given it.
  K_domApi::releaseNode(&node);
  return Ok;
}

int Vey_app::showPleaseWaitPage() {
  K_domApi* document = appWindow_ ? appWindow_->dom() : nullptr;
  if (!document) return 1;
  // Recording the language here keeps refreshAppWindowContent from taking the new page for one in
  // an old language.
  appWindowLanguage_ = currentLanguage_;
  int status = pleaseWaitDocument(document, kAppWindowPlaceholderFontSize);
  document->requestContentUpdate();
  appWindow_->invalidateWindow();
  return status;
}

// ---- Titles -------------------------------------------------------------------------------------

U_val Vey_app::windowTypeTitle(U_symbol* type, bool capitalised) {
  // A null type or one without a row keeps this title, so the function always has a text to
  // localize.
  const char16_t* title = kUnknownTypeTitle;
  for (const TypeTitle& row : kTypeTitles)
    if (type && row.type->get() == type) title = capitalised ? row.capitalised : row.title;
  return U_val::newText(localize(title));
}

// Without a show the title is the program's name alone. With the path "shows/night.abc", type
// script, the type wanted and unsaved changes, the result is "night.abc (T) *", where T is the
// localized type title.
U_val Vey_app::windowTitle(Vey_show* show, U_symbol* type, bool withType, bool capitalised, bool withUnsavedMark) {
  if (!show) return U_val::newText(u"Corvel");
  U_val path = show->filePath();
  const char16_t* pathText = path.isUndefined() ? nullptr : path.stringOrArrayStringBuffer();
  std::u16string text = pathText && pathText[0] ? lastPathComponent(pathText) : localize(u"||Unnamed show");
  // The empty page has no row among the titles and would come out as the error title, so its type
  // is left off.
  if (withType && type && type != S::emptyPage.get()) {
    U_val typeTitle = windowTypeTitle(type, capitalised);
    text += u" (";
    text += typeTitle.stringOrArrayStringBuffer();
    text += u")";
  }
  if (withUnsavedMark && show->hasUnsavedChanges()) text += u" *";
  return U_val::newText(text.c_str());
}

U_val Vey_app::windowTitleForEffectiveType(Vey_show* show, bool withType, bool capitalised, bool withUnsavedMark) {
  return windowTitle(show, effectiveAppWindowType(), withType, capitalised, withUnsavedMark);
}

int Vey_app::updateAppWindowTitle(const U_val& title, bool unsaved) {
  // The flag is recorded even when there is no window yet, but the title only when there is one to
  // carry it.
  appWindowTitleUnsaved_ = unsaved;
  if (!appWindow_) return Ok;
  appWindowTitle_ = title;
  const char16_t* text = title.isUndefined() ? nullptr : title.stringOrArrayStringBuffer();
  appWindow_->setTitle(text ? text : u"");
  // With the parts type, the document is invalidated along with the title.
  if (appWindowType_ == S::parts.get() && appWindow_->dom()) appWindow_->dom()->invalidate();
  return Ok;
}

void Vey_app::refreshAppWindowTitleIfStale() {
  bool unsaved = false;
  U_val title;
  if (showsOwnPartsCollection(this)) {
    unsaved = activePartsCollection_->hasUnsavedChanges();
    // The parts type has a row in kJoists, so this lookup cannot give null.
    title = windowJoistOfType(S::parts.get())->partsCollectionTitle(true, true);
  } else {
    unsaved = activeShow() && activeShow()->hasUnsavedChanges();
    title = windowTitleForEffectiveType(activeShow(), true, true, true);
  }
  // Updating only on a real difference matters because updateAppWindowTitle may also invalidate
  // the document, which would otherwise happen at every refresh.
  if (unsaved != appWindowTitleUnsaved_ || !sameText(title, appWindowTitle_)) updateAppWindowTitle(title, unsaved);
}

int Vey_app::refreshWindows() {
  if (!appWindow_) return 1;
  refreshAppWindowTitleIfStale();
  // Each type in this list has a row in kJoists, so the joist is used without a null test. A type
  // added here needs its row there first.
  for (U_symbolConstant* type : {&S::parts, &S::script, &S::layout, &S::positions, &S::models, &S::songs,
                                 &S::blueprints, &S::perShowSettings, &S::camera, &S::design})
    windowJoistOfType(type->get())->refreshTitle();
  windowsUpToDate_ = true;
  return Ok;
}

void Vey_app::refreshAllViews() {
  for (Vey_show* show : shows_.list()) show->refreshAllViews();
  // A show made active from outside the list (the views' tests hand one
  // in) is refreshed as well.
  if (activeShow() && std::find(shows_.list().begin(), shows_.list().end(), activeShow()) == shows_.list().end())
    activeShow()->refreshAllViews();
  for (Vey_auxParts* collection : partsCollections())
    if (collection) collection->refreshView();
  refreshWindows();
  for (Vey_windowJoist& joist : joists_) joist.syncVisibility();
}

int Vey_app::setAppWindowType(U_symbol* type) {
  // Asking for the type already set does nothing unless it is detached. In that case the call goes
  // on and brings it back into the app window.
  if (type == appWindowType_ && !isWindowTypeDetached(type)) return Ok;
  Vey_windowJoist* joist = windowJoistOfType(type);
  if (!joist) return 1;
  appWindowType_ = type;
  // A type is shown either in the app window or in its own joist, so choosing it for the app
  // window ends its detachment.
  joist->setDetached(false);
  refreshAllViews();
  invalidateMenus();
  return Ok;
}

// Unlike setAppWindowType this leaves the app window's type alone. If the reattached type is the
// one set there, the effective type changes from the empty page back to it.
int Vey_app::reattachWindowType(U_symbol* type) {
  Vey_windowJoist* joist = windowJoistOfType(type);
  if (!joist) return 1;
  joist->setDetached(false);
  refreshAllViews();
  invalidateMenus();
  return Ok;
}

// The result is [left, top, width, height]. Windows at (100, 50) sized 800 by 600 and at (700,
// 300) sized 400 by 500 give right 1100 and bottom 800, hence [100, 50, 1000, 750].
U_val Vey_app::visibleWindowsBounds() {
  double left = 1000000, top = 1000000, right = 0, bottom = 0;
  auto add = [&](K_windowApi* window) {
    if (!window || !window->visible()) return;
    glm::dvec2 position = window->framePos();
    glm::dvec2 size = window->frameRect();
    left = std::min(left, position.x);
    top = std::min(top, position.y);
    right = std::max(right, position.x + size.x);
    bottom = std::max(bottom, position.y + size.y);
  };
  add(appWindow_);
  for (Vey_windowJoist& joist : joists_) add(joist.window());
  // A start value still in place means no visible window was added, and the result is undefined.
  if (left == 1000000 || top == 1000000) return U_val();
  return U_val::newArray({U_val(left), U_val(top), U_val(right - left), U_val(bottom - top)});
}

// ---- Cursor and view drags ------------------------------------------------------------------------

int Vey_app::updateCursor(Vey_editSessionApi* session, K_windowApi* window) {
  // The value 1 also stands for nothing chosen yet: only while it is still 1 is the window's
  // document asked for a cursor.
  int cursorId = 1;
  Vey_designWindow* design = activeShow() ? activeShow()->designWindow() : nullptr;
  // The design window's own window, or the window it is shown in.
  K_windowApi* designWindow = design ? design->designViewWindow() : nullptr;
  const bool overDesign = window && designWindow && (window == designWindow || designWindow->host() == window);
  if (overDesign && design->hasHoverTarget()) {
    int sid = 0, number = 0, timeMs = 0, code = 1;
    U_symbol* reference = nullptr;
    U_symbol* name = nullptr;
    char16_t text[Vey_show::kHoverTextCapacity] = {};
    // Of all that hoveredItem fills in, only the cursor code is used. The other variables are
    // there because the call needs somewhere to write.
    if (activeShow()->hoveredItem(&sid, &reference, &name, &number, &timeMs, text, Vey_show::kHoverTextCapacity,
                                  &code) == Ok)
      cursorId = code;
  }
  if (cursorId == 1 && window) {
    // The window's own cursor: the one its document asked for.
    K_domApi* document = K_windowApi::innermostDom(window);
    if (document && document->cursorImage() > 0) cursorId = document->cursorImage();
  }
  // The session comes last and may replace whatever was chosen above, so this must stay after both
  // earlier choices.
  if (session) session->overrideCursor(&cursorId);
  if (platform_) platform_->setCursor(cursorId);
  return Ok;
}

void Vey_app::nudgeCursor() {
  if (platform_) platform_->nudgeCursor();
}

bool Vey_app::designViewMouseHeld() {
  Vey_designWindow* design = activeShow() ? activeShow()->designWindow() : nullptr;
  return design && design->designViewMouseHeld();
}

void Vey_app::setViewDragActive(bool active) {
  // A repeated call with the same state does nothing, so the windows are held and released once
  // per drag.
  if (active == viewDragActive_) return;
  viewDragActive_ = active;
  // The nine table windows, layout to script, follow the drag; the design
  // window and the app window are only let go.
  for (int i = 0; i < kNumJoists; ++i) {
    K_windowApi* window = joists_[i].window();
    if (!window) continue;
    if (joists_[i].type() != S::design.get() || !active) K_windowApi::setUpdatesHeld(window, active);
  }
  if (!active && appWindow_) K_windowApi::setUpdatesHeld(appWindow_, false);
}

// ---- Language ---------------------------------------------------------------------------------------

const char16_t* Vey_app::localize(const char16_t* text) { return localizeForApp(this, text); }

// Without an app or a table the text comes back untranslated, as an interned string. A null text
// gives null.
const char16_t* Vey_app::localizeForApp(Vey_app* app, const char16_t* text) {
  U_map* table = app ? app->translationTable() : nullptr;
  if (!text) return nullptr;
  return table ? K_translate::translate(text, table) : U::internString(text);
}

const char16_t* Vey_app::localizedSymbolName(U_symbol* symbol) {
  if (!symbol) return nullptr;
  U_map* table = translationTable();
  return table ? K_translate::translateWithHoles(symbol, table) : symbol->name_;
}

// The symbol is made from the translated text, so with a table in use it may differ from the
// symbol of the text passed in.
U_symbol* Vey_app::localizedSymbol(const char16_t* text) {
  if (!text) return nullptr;
  U_map* table = translationTable();
  return U::internSymbol(table ? K_translate::translate(text, table) : text);
}

const char16_t* Vey_app::nameLabel() { return localize(u"||Name"); }
