// The application's windows: the app window and the ten window joists, what
// each shows, their titles and visibility, the placeholder page, the cursor
// and the holding of windows during a view drag.
#include "app/application/windows/vey_app_windows.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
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
// An em of 12 points gives the layout window 9, while an em of 6 would give 4.5 and is raised to
// 5.
constexpr double kLayoutTextMinimum = 5;

// The joists in their fixed order, with their windows' debugging names.
struct JoistRow {
  U_symbolConstant* type;
  const char16_t* name;
};
// Row i describes joists_[i]: type, window name and joist are matched by index alone, so a change
// of order must hold for all of them.
const JoistRow kJoists[Vey_appWindows::kNumJoists] = {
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
// Used for a type that has no row in the table above, a null type included.
const char16_t* const kUnknownTypeTitle = u"||Error";

// Two undefined values count as the same, and one undefined value differs from a defined one. A
// defined value without text equals nothing, not even itself, so a title of that sort is always
// taken as changed.
bool sameText(const U_val& a, const U_val& b) {
  if (a.isUndefined() || b.isUndefined()) return a.isUndefined() && b.isUndefined();
  const char16_t* textA = a.stringOrArrayStringBuffer();
  const char16_t* textB = b.stringOrArrayStringBuffer();
  return textA && textB && U_char::sameWcs(textA, textB);
}

// The last part of a pathname, either separator counting.
std::u16string lastPathComponent(const char16_t* path) {
  // A null path is read as empty text, since a string cannot be built from a null pointer.
  std::u16string text(path ? path : u"");
  size_t cut = text.find_last_of(u"/\\");
  // shows/tour.x gives tour.x. A name without a separator comes back whole, and a path ending in
  // one gives empty text.
  return cut == std::u16string::npos ? text : text.substr(cut + 1);
}

}  // namespace

// ---- The window types ----------------------------------------------------------------------

U_symbol* Vey_appWindows::joistType(int index) {
  // An index outside the table gives null, which the type lookups below treat as matching nothing.
  return index >= 0 && index < kNumJoists ? kJoists[index].type->get() : nullptr;
}

bool Vey_appWindows::isWindowType(U_symbol* type) {
  for (const JoistRow& row : kJoists)
    if (type && row.type->get() == type) return true;
  return false;
}

// Symbols are compared by address. The result points into joists_, so it belongs to this object,
// and it is null for a type with no joist, such as the empty page.
Vey_windowJoist* Vey_appWindows::windowJoistOfType(U_symbol* type) {
  for (int i = 0; i < kNumJoists; ++i)
    if (type && kJoists[i].type->get() == type) return &joists_[i];
  return nullptr;
}

bool Vey_appWindows::isWindowTypeDetached(U_symbol* type) {
  Vey_windowJoist* joist = windowJoistOfType(type);
  return joist && joist->detached();
}

// While the chosen type has a window of its own, the app window counts as an empty page.
// appWindowType_ keeps the choice, so the content returns to the app window once the type is
// attached again.
U_symbol* Vey_appWindows::effectiveAppWindowType() {
  return isWindowTypeDetached(appWindowType_) ? S::emptyPage.get() : appWindowType_;
}

// ---- The app window --------------------------------------------------------------------------

Vey_appWindows::Vey_appWindows(Vey_appWindowsHost& host)
    : host_(host), appWindowType_(S::design.get()), shortcutTable_(newShortcutTable()) {}

// Gives the joists their types and their way back to this object. Their windows come later, from
// addAppWindow.
void Vey_appWindows::initJoists(K_platformApi* platform) {
  for (int i = 0; i < kNumJoists; ++i) joists_[i].init(this, joistType(i), platform);
}

int Vey_appWindows::addAppWindow() {
  // A second call changes nothing and returns 1, so the existing window is not lost.
  if (appWindow_ || !host_.platform()) return 1;
  appWindow_ = host_.platform()->createWindow(false, 0, nullptr);
  if (!appWindow_) return 1;
  appWindow_->setDebugName(u"appWindow");
  // Its close box asks about unsaved changes first (safeQuit): the window
  // stays until the answer lets the program end.
  appWindow_->setProperty(K_windowApi::closeAsksProperty(), U_val(true));
  appWindow_->addEventHandlerObject(host_.eventHandler());
  appWindow_->setCallbackHandler(host_.callbackHandler());
  // The app window's own page filters its input as the table windows do: a
  // press there closes the popup and the chooser.
  if (K_domApi* document = appWindow_->dom()) document->setDialogObject(2, host_.callbackHandler());
  if (currentLanguage_) appWindow_->setLanguage(currentLanguage_);
  // The joists' windows must exist before the text size is applied and the views are refreshed, as
  // both go through the joists.
  for (int i = 0; i < kNumJoists; ++i) joists_[i].createWindow(kJoists[i].name);
  applyEmToPoints();
  refreshAllViews();
  host_.invalidateMenus();
  // The window is shown last, with its text size set and its views refreshed, so that it does not
  // appear half built.
  appWindow_->setVisible(true);
  return Ok;
}

int Vey_appWindows::releaseWindows() {
  if (!appWindow_) return 1;
  // The handlers come off before anything closes, so the closing of the windows is no longer
  // reported to the application through them.
  appWindow_->removeEventHandlerObject(host_.eventHandler());
  appWindow_->setCallbackHandler(nullptr);
  appWindow_->closeOwnedWindows(nullptr, nullptr);
  appWindow_->setVisible(false);
  appWindow_->release();
  // Clearing the pointer makes a second release return 1 and lets addAppWindow make a new window.
  appWindow_ = nullptr;
  for (Vey_windowJoist& joist : joists_) joist.destroyWindow();
  return Ok;
}

int Vey_appWindows::applyEmToPoints() {
  double emToPoints = kDefaultEmToPoints;
  // The default is put back after a failed lookup, whatever the lookup may have left in the
  // variable.
  if (host_.evaluator()->lookupDouble(S::emToPoints_.get(), &emToPoints) != Ok) emToPoints = kDefaultEmToPoints;
  if (appWindow_) appWindow_->setEmToPoints(emToPoints);
  for (Vey_windowJoist& joist : joists_)
    joist.setTextSize(joist.type() == S::layout.get() ? std::max(kLayoutTextMinimum, kLayoutTextScale * emToPoints)
                                                      : emToPoints);
  return Ok;
}

void Vey_appWindows::setAppWindowRect(double x, double y, double width, double height) {
  if (!appWindow_) return;
  appWindow_->setSizingState(S::normal.get());
  appWindow_->setFramePos(glm::dvec2(x, y));
  // The frame rect carries a size here, width and height, and not a second corner.
  appWindow_->setFrameRect(glm::dvec2(width, height));
}

// ---- What the app window shows ---------------------------------------------------------------

namespace {

// The app window shows a parts collection of its own.
bool showsOwnPartsCollection(Vey_appWindows* windows) {
  // A collection counts as the app window's own content when parts is the chosen type, parts is
  // not detached and the active collection has an id other than 2. With id 2 the parts view is
  // taken from the active show's tables instead, like the other table windows.
  Vey_appWindowsHost& host = windows->host();
  return windows->appWindowType() == S::parts.get() && host.activePartsCollection() &&
         host.activePartsCollectionId() != 2 && !windows->isWindowTypeDetached(S::parts.get());
}

}  // namespace

bool Vey_appWindows::appWindowShowsShowContent() {
  // False as well when no show is active or when the chosen type is shown in its own window.
  return !showsOwnPartsCollection(this) && host_.activeShow() && effectiveAppWindowType() != S::emptyPage.get();
}

// Finds the session and root node of what the app window shows: a collection of its own, the
// active show's view, or otherwise whatever its document holds, with no session. Either output may
// be null when the caller does not need it. relayoutActiveView makes the same three-way choice, so
// the two must change together.
void Vey_appWindows::appWindowContent(Vey_editSessionApi** outSession, U_map** outNode) {
  Vey_editSessionApi* session = nullptr;
  K_domApi* document = appWindow_ ? appWindow_->dom() : nullptr;
  U_map* node = document ? document->root() : nullptr;
  U_symbol* type = effectiveAppWindowType();
  Vey_show* show = host_.activeShow();
  if (showsOwnPartsCollection(this)) {
    session = host_.activePartsCollection()->editSession();
    // A collection without a session gives a null node here, not the document's root set above.
    node = session ? session->documentNode() : nullptr;
  } else if (show && type != S::emptyPage.get()) {
    showContent(show, type, &session, &node);
  }
  if (outSession) *outSession = session;
  if (outNode) *outNode = node;
}

// The design window has no edit session, so for it *session is left untouched; the caller must
// have set it to null.
void Vey_appWindows::showContent(Vey_show* show, U_symbol* type, Vey_editSessionApi** session, U_map** node) {
  if (type == S::design.get()) {
    *node = show->designWindow() ? show->designWindow()->documentNode() : nullptr;
  } else {
    *session = show->tables().editSessionOfTable(type);
    *node = *session ? (*session)->documentNode() : nullptr;
  }
}

int Vey_appWindows::refreshAppWindowContent() {
  K_domApi* document = appWindow_ ? appWindow_->dom() : nullptr;
  if (!document) return 1;
  // The page holds translated text, so a change of language invalidates it.
  if (appWindowLanguage_ != currentLanguage_) document->invalidate();
  // A document that still has a root keeps its page; the placeholder is built only for one
  // without.
  if (document->root()) return Ok;
  appWindowLanguage_ = currentLanguage_;
  int status = pleaseWaitDocument(document, kAppWindowPlaceholderFontSize);
  document->requestContentUpdate();
  return status;
}

// Lays out whichever view the app window shows at the moment, and returns 1 when that view has no
// session or design window to do it. With neither a collection nor a show to display it falls back
// to the placeholder page.
int Vey_appWindows::relayoutActiveView() {
  U_symbol* type = effectiveAppWindowType();
  if (showsOwnPartsCollection(this)) {
    Vey_editSessionApi* session = host_.activePartsCollection()->editSession();
    return session ? session->testAndUpdateWindowContent() : 1;
  }
  Vey_show* show = host_.activeShow();
  if (show && type != S::emptyPage.get()) {
    if (type == S::design.get()) {
      Vey_designWindow* design = show->designWindow();
      // The design window lays its views out in the app window's document, unlike the tables,
      // whose sessions update their own content.
      return design ? design->layoutViews(appWindow_ ? appWindow_->dom() : nullptr) : 1;
    }
    Vey_editSessionApi* session = show->tables().editSessionOfTable(type);
    return session ? session->testAndUpdateWindowContent() : 1;
  }
  return refreshAppWindowContent();
}

// ---- The placeholder page ----------------------------------------------------------------------

std::u16string Vey_appWindows::pleaseWaitKml(double fontSize, const char16_t* text) {
  char size[64];
  // A size of 40 is written as 40.000000.
  std::snprintf(size, sizeof size, "%f", fontSize);
  std::u16string quoted;
  // The limit counts characters of the translation, before quoting. An escaped character takes two
  // places, so the quoted text can be longer than the limit.
  for (size_t i = 0; text && text[i] && i < kPleaseWaitTextLimit; ++i) {
    // A translation may hold quotes: the page must still read.
    if (text[i] == u'"' || text[i] == u'\\') quoted += u'\\';
    quoted += text[i];
  }
  std::u16string kml =
      u"[kml [body [style {[fontColor \"ddd\"] [paddingSize [180 0 0 0]] [fontWeight bold] [backgroundColor \"fff\"] "
      u"[textAlign center] [fontSize ";
  // The formatted number is plain ASCII, so widening it one char at a time gives the same text in
  // UTF-16.
  for (const char* c = size; *c; ++c) kml += static_cast<char16_t>(*c);
  kml += u"] [widthFraction 1.0] [height 5000]}] \"" + quoted + u"\"]]";
  return kml;
}

int Vey_appWindows::pleaseWaitDocument(K_domApi* document, double fontSize) {
  if (!document) return 1;
  const char16_t* text =
      K_translate::translateSymbol(U::internSymbol(u"||(one minute, please...)"), translationTable(), true);
  U_map* node = document->newNodeFromKmlText(pleaseWaitKml(fontSize, text).c_str());
  // Text that does not parse leaves the document with the page it had.
  if (!node) return 1;
  document->setDocument(node, true);
  // The function gives up its own hold on the node only after the document has been given it.
  K_domApi::releaseNode(&node);
  return Ok;
}

int Vey_appWindows::showPleaseWaitPage() {
  K_domApi* document = appWindow_ ? appWindow_->dom() : nullptr;
  if (!document) return 1;
  // Unlike refreshAppWindowContent, this replaces the page even when the document has a root.
  // Recording the language keeps the next refresh from taking the new page for an outdated one.
  appWindowLanguage_ = currentLanguage_;
  int status = pleaseWaitDocument(document, kAppWindowPlaceholderFontSize);
  document->requestContentUpdate();
  appWindow_->invalidateWindow();
  return status;
}

// ---- Titles -------------------------------------------------------------------------------------

U_val Vey_appWindows::windowTypeTitle(U_symbol* type, bool capitalised) {
  // The error title stands until a row matches, so an unknown type still gets a text.
  const char16_t* title = kUnknownTypeTitle;
  for (const TypeTitle& row : kTypeTitles)
    if (type && row.type->get() == type) title = capitalised ? row.capitalised : row.title;
  return U_val::newText(localize(title));
}

U_val Vey_appWindows::windowTitle(Vey_show* show, U_symbol* type, bool withType, bool capitalised,
                                  bool withUnsavedMark) {
  // Without a show the title is the bare program name; the type and the unsaved mark are not
  // considered.
  if (!show) return U_val::newText(u"Corvel");
  U_val path = show->filePath();
  const char16_t* pathText = path.isUndefined() ? nullptr : path.stringOrArrayStringBuffer();
  std::u16string text = pathText && pathText[0] ? lastPathComponent(pathText) : localize(u"||Unnamed show");
  // For shows/tour.x with the camera type, all flags set and unsaved changes, the title is tour.x
  // (T) *, where T is the localized camera title. The empty page adds no brackets.
  if (withType && type && type != S::emptyPage.get()) {
    U_val typeTitle = windowTypeTitle(type, capitalised);
    text += u" (";
    text += typeTitle.stringOrArrayStringBuffer();
    text += u")";
  }
  if (withUnsavedMark && show->tables().hasUnsavedChanges()) text += u" *";
  return U_val::newText(text.c_str());
}

U_val Vey_appWindows::windowTitleForEffectiveType(Vey_show* show, bool withType, bool capitalised,
                                                  bool withUnsavedMark) {
  // When the chosen type is detached the effective type is the empty page, so the app window's
  // title then names the show alone.
  return windowTitle(show, effectiveAppWindowType(), withType, capitalised, withUnsavedMark);
}

int Vey_appWindows::updateAppWindowTitle(const U_val& title, bool unsaved) {
  // The flag is recorded even without a window, but the title only when there is a window to show
  // it.
  appWindowTitleUnsaved_ = unsaved;
  if (!appWindow_) return Ok;
  appWindowTitle_ = title;
  const char16_t* text = title.isUndefined() ? nullptr : title.stringOrArrayStringBuffer();
  appWindow_->setTitle(text ? text : u"");
  // The document is invalidated along with the title when parts is the chosen type, so its content
  // is built again.
  if (appWindowType_ == S::parts.get() && appWindow_->dom()) appWindow_->dom()->invalidate();
  return Ok;
}

void Vey_appWindows::refreshAppWindowTitleIfStale() {
  bool unsaved = false;
  U_val title;
  if (showsOwnPartsCollection(this)) {
    unsaved = host_.activePartsCollection()->hasUnsavedChanges();
    // parts has a row in kJoists, so the lookup cannot return null here.
    title = windowJoistOfType(S::parts.get())->partsCollectionTitle(true, true);
  } else {
    Vey_show* show = host_.activeShow();
    unsaved = show && show->tables().hasUnsavedChanges();
    title = windowTitleForEffectiveType(show, true, true, true);
  }
  // Comparing first keeps an unchanged title from being set at every refresh, and spares the parts
  // document the invalidation that comes with setting it.
  if (unsaved != appWindowTitleUnsaved_ || !sameText(title, appWindowTitle_)) updateAppWindowTitle(title, unsaved);
}

int Vey_appWindows::refreshWindows() {
  if (!appWindow_) return 1;
  refreshAppWindowTitleIfStale();
  // These are the ten types of kJoists in another order, so each lookup finds its joist.
  for (U_symbolConstant* type : {&S::parts, &S::script, &S::layout, &S::positions, &S::models, &S::songs,
                                 &S::blueprints, &S::perShowSettings, &S::camera, &S::design})
    windowJoistOfType(type->get())->refreshTitle();
  upToDate_ = true;
  return Ok;
}

void Vey_appWindows::refreshAllViews() {
  // The list is this function's own copy: a refresh that opens or closes a show cannot upset the
  // loop, and the search below runs over the same list.
  const std::vector<Vey_show*> shows = host_.openShows();
  for (Vey_show* show : shows) show->refreshAllViews();
  // A show made active from outside the list (the views' tests hand one
  // in) is refreshed as well.
  Vey_show* active = host_.activeShow();
  if (active && std::find(shows.begin(), shows.end(), active) == shows.end()) active->refreshAllViews();
  for (Vey_auxParts* collection : host_.partsCollections())
    if (collection) collection->refreshView();
  refreshWindows();
  // Visibility follows last, after the contents and titles have been refreshed.
  for (Vey_windowJoist& joist : joists_) joist.syncVisibility();
}

int Vey_appWindows::setAppWindowType(U_symbol* type) {
  // Choosing the current type again is not always idle: if it is detached, the call goes on and
  // brings it back into the app window.
  if (type == appWindowType_ && !isWindowTypeDetached(type)) return Ok;
  Vey_windowJoist* joist = windowJoistOfType(type);
  // The empty page has no joist, so it cannot be chosen; it only results from detaching.
  if (!joist) return 1;
  appWindowType_ = type;
  joist->setDetached(false);
  refreshAllViews();
  host_.invalidateMenus();
  return Ok;
}

// Ends the detached state without changing what the app window is set to. The type shows up there
// only if it is the one already chosen; otherwise use setAppWindowType.
int Vey_appWindows::reattachWindowType(U_symbol* type) {
  Vey_windowJoist* joist = windowJoistOfType(type);
  if (!joist) return 1;
  joist->setDetached(false);
  refreshAllViews();
  host_.invalidateMenus();
  return Ok;
}

U_val Vey_appWindows::visibleWindowsBounds() {
  // The large starting values for left and top double as the sign that no visible window was
  // found.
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
  if (left == 1000000 || top == 1000000) return U_val();
  // The result is left, top, width and height. Windows at (100, 50) sized 800 by 600 and at (700,
  // 200) sized 400 by 300 reach to 1100 and 650, which gives 100, 50, 1000, 600.
  return U_val::newArray({U_val(left), U_val(top), U_val(right - left), U_val(bottom - top)});
}

// ---- Cursor and view drags ------------------------------------------------------------------------

int Vey_appWindows::updateCursor(Vey_editSessionApi* session, K_windowApi* window) {
  // Cursor 1 doubles as the sign that nothing has been chosen yet. The hovered design item is
  // asked first, then the window's document, and the session may override either.
  int cursorId = 1;
  Vey_show* show = host_.activeShow();
  Vey_designWindow* design = show ? show->designWindow() : nullptr;
  // The design window's own window, or the window it is shown in.
  K_windowApi* designWindow = design ? design->designViewWindow() : nullptr;
  const bool overDesign = window && designWindow && (window == designWindow || designWindow->host() == window);
  if (overDesign && design->hasHoverTarget()) {
    // Only the code is used; the other variables are there because hoveredItem fills them in the
    // same call. If it fails, the cursor stays 1 and the document below is asked.
    int sid = 0, number = 0, timeMs = 0, code = 1;
    U_symbol* reference = nullptr;
    U_symbol* name = nullptr;
    char16_t text[Vey_show::kHoverTextCapacity] = {};
    if (show->hoveredItem(&sid, &reference, &name, &number, &timeMs, text, Vey_show::kHoverTextCapacity, &code) == Ok)
      cursorId = code;
  }
  if (cursorId == 1 && window) {
    // The window's own cursor: the one its document asked for.
    K_domApi* document = K_windowApi::innermostDom(window);
    if (document && document->cursorImage() > 0) cursorId = document->cursorImage();
  }
  // The session comes last, so its choice wins over both earlier ones.
  if (session) session->overrideCursor(&cursorId);
  if (host_.platform()) host_.platform()->setCursor(cursorId);
  return Ok;
}

bool Vey_appWindows::designViewMouseHeld() {
  Vey_show* show = host_.activeShow();
  Vey_designWindow* design = show ? show->designWindow() : nullptr;
  return design && design->designViewMouseHeld();
}

void Vey_appWindows::setViewDragActive(bool active) {
  // Only a change of state goes further, so repeated calls during a drag do not hold the windows
  // again.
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
