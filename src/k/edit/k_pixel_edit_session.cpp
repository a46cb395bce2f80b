// The pixel viewer's life, its opener, the window document, callbacks,
// menu commands and shortcuts, the title, close and quit.
#include "k/edit/k_pixel_edit_session.h"

#include <cstring>

#include <glm/vec2.hpp>

#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_style_rules.h"
#include "k/edit/k_edit_windows.h"
#include "k/edit/k_pixel_store.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The table editor's menus without Add rows, and a View menu of the zoom.
constexpr char16_t kMenus[] =
    u"[[\"||File\" false false menuItemFile [children"
    u" [\"||New\" false false menuItemNew [pixelEdit] undefined]"
    u" [\"||Open...\" false false menuItemOpen [pixelEditOpen] undefined]"
    u" [\"||Save\" false false menuItemSave [save this :dontAskPathname] undefined]"
    u" [\"||Save as...\" false false menuItemSaveAs [save this] undefined]"
    u" [\"||Close\" false false menuItemClose [close this] undefined]"
    u" [\"||Quit\" false false menuItemQuit [quit this] undefined]]]"
    u" [\"||Edit\" false false menuItemEdit [children"
    u" [\"||Undo\" false false menuItemUndo [undo this] undo]"
    u" [\"||Redo\" false false menuItemRedo [redo this] redo]"
    u" [separator]"
    u" [\"||Cut\" false false menuItemCut [cut this] operation]"
    u" [\"||Copy\" false false menuItemCopy [copy this] copy]"
    u" [\"||Paste\" false false menuItemPaste [paste this] operation]"
    u" [\"||Select all\" false false menuItemSelectAll [selectAll this] undefined]]]"
    u" [\"||View\" false false menuItemView [children"
    u" [\"||Scale up\" false false menuItemScaleUp [incrementScaleIndex this 1] undo]"
    u" [\"||Scale down\" false false menuItemScaleDown [incrementScaleIndex this -1] redo]]]]";

// The close shortcut shares Open's letter, with shift.
constexpr char16_t kShortcuts[] =
    u"{[menuItemNew [\"control\" \"n\"]] [menuItemOpen [\"control\" \"o\"]] [menuItemSave [\"control\" \"s\"]]"
    u" [menuItemSaveAs [\"control-shift\" \"s\"]] [menuItemClose [\"control-shift\" \"o\"]]"
    u" [menuItemQuit [\"control\" \"q\"]] [menuItemUndo [\"control\" \"z\"]] [menuItemRedo [\"control-shift\" \"z\"]]"
    u" [menuItemCut [\"control\" \"x\"]] [menuItemCopy [\"control\" \"c\"]] [menuItemPaste [\"control\" \"v\"]]"
    u" [menuItemSelectAll [\"control\" \"a\"]] [menuItemScaleUp [\"control\" \"p\"]]"
    u" [menuItemScaleDown [\"control\" \"l\"]]}";

// The result is [handleDomEvent <object> event_], with event_ left as a plain symbol.
U_val domEventAction(U_map* object) {
  return U_val::newArray({U_val(S::handleDomEvent.get()), U_val(object), U_val(S::event_.get())});
}

}  // namespace

// ---- Life --------------------------------------------------------------------------------------

K_pixelEditSession::K_pixelEditSession(const Setup& setup)
    : translationTableHandle_(setup.translationTableHandle),
      platform_(setup.platform),
      commandQueue_(setup.commandQueue),
      uiSoundPlayer_(setup.uiSoundPlayer),
      windowSuppliedByCaller_(setup.windowSuppliedByCaller),
      styleList_(setup.styleList),
      noScrollBars_(setup.noScrollBars),
      appWindows_(setup.appWindows),
      doNotChainQuit_(setup.doNotChainQuit) {
  fileType_ = S::png.get();
  // A value that carries no store is replaced by a default store, so the canvas has something to
  // draw from the start.
  pixelStore_ = K_pixelStore::ofMap(setup.pixelStore) ? setup.pixelStore : K_pixelStores::newDefaultPixelStoreMap();
  U_val menus = U::read(kMenus);
  U_val shortcuts = U::read(kShortcuts);
  // The members are raw pointers into values that end with this constructor, so the menus and the
  // shortcuts each get a reference here, given back in the destructor.
  menus_ = menus.getArrayZ();
  menus_->retain();
  shortcuts_ = shortcuts.getMapZ();
  ++shortcuts_->refCount_;
  if (setup.window) {
    window_ = setup.window;
    window_->retain();
  }
  if (window_) {
    // The window now holds plain pointers to this session; detachWindow must take them off before
    // the session goes.
    window_->addEventHandlerObject(this);
    window_->setCallbackHandler(this);
    dom_ = window_->dom();
    if (dom_) dom_->setOwner(uiSoundPlayer_);
  }
  playUiSound(S::welcome.get());
  // Making the map calls objectAttached while ownObject_ is still null, so it counts as a
  // reference like any other map. The decrement below takes that count back, and from then on both
  // objectAttached and releaseObject pass over this map.
  ownObject_ = U_map::newObjectMap(S::pixelEditSession.get(), this, this);
  // The own map does not keep the session alive.
  --refCount_;
  // This entry is a counted reference: it keeps a session with its own window alive until close or
  // quit removes it, even if the script drops the opener's result.
  if (appWindows_ && !windowSuppliedByCaller_)
    appWindows_->push(U_val(false, U_map::newObjectMap(S::pixelEditSession.get(), this, this)));
}

K_pixelEditSession::~K_pixelEditSession() {
  // The store goes first: no other map may carry it.
  pixelStore_ = U_val();
  // After a close or quit the window is already gone and this does nothing.
  detachWindow();
  U_array::release(menus_);
  U_map::release(shortcuts_);
  // Queued commands that still hold the own map reach nothing.
  U_map::setObjectPointer(ownObject_, nullptr);
  U_map::release(ownObject_);
}

// The session may be deleted here, so a caller must not touch it afterwards unless it holds
// another reference.
void K_pixelEditSession::release() {
  if (--refCount_ == 0) delete this;
}

// Each map that carries the session holds one reference, except its own map. Were that one
// counted, the session would hold itself and never reach zero.
int K_pixelEditSession::objectAttached(U_map* map, void*) {
  if (map != ownObject_ || ownObject_ == nullptr) ++refCount_;
  return Ok;
}

int K_pixelEditSession::releaseObject(U_map* map, void*) {
  if (map != ownObject_) release();
  return Ok;
}

// Each interface is a separate base of the session with its own address, so the cast has to happen
// before the pointer becomes void*. The caller casts back to exactly the type that belongs to the
// name.
void* K_pixelEditSession::queryInterface(U_symbol* name, U_map*, void*) {
  if (name == S::pasteApi.get()) return static_cast<K_pasteApi*>(this);
  if (name == S::saveApi.get()) return static_cast<K_saveApi*>(this);
  if (name == S::quitApi.get()) return static_cast<K_quitApi*>(this);
  if (name == S::closeApi.get()) return static_cast<K_closeApi*>(this);
  if (name == S::incrementScaleIndexApi.get()) return static_cast<K_incrementScaleIndexApi*>(this);
  return nullptr;
}

void K_pixelEditSession::playUiSound(U_symbol* sound) { K_editWindows::playUiSound(uiSoundPlayer_, sound); }

// ---- Window ------------------------------------------------------------------------------------

void K_pixelEditSession::updateTitle() {
  if (!window_) return;
  const char16_t* path = pathname_.isDefined() ? pathname_.getWcsPermissive() : nullptr;
  // The modified mark needs both a non-zero modified_ and a value that really carries a store.
  const bool modified = modified_ != 0 && K_pixelStore::ofMap(pixelStore_);
  char16_t* title = K_fileNames::newDisplayFilename(path, translationTableHandle_, modified);
  if (title) window_->setTitle(title);
  delete[] title;
}

void K_pixelEditSession::addMenus() {
  if (!window_) return;
  bool error = false;
  U_map* translations = translationTableHandle_ ? translationTableHandle_->mapAtIndexZ(0) : nullptr;
  K_windowApi::setMenuBarItems(window_, &error, menus_, shortcuts_, translations);
  // Until this is set handleMenuEvent ignores key events, so a supplied window opened without
  // :addMenus has no shortcuts from this session.
  menusAdded_ = true;
}

// The document must exist and ownObject_ must be set. The handler set here is what brings
// updateCanvas to handleCallback, where the painting starts.
U_map* K_pixelEditSession::newCanvasElement() {
  U_map* canvas = dom_->newElementWithClass(S::canvas.get(), S::pixelEdit.get());
  dom_->setAttribute(canvas, S::creator.get(), U_val(static_cast<void*>(this)));
  dom_->setNodeCallbackHandler(canvas, 1, this);
  // The actions hold the own map, which does not count as a reference, so the document's nodes
  // cannot keep the session alive in a circle.
  for (U_symbol* event : {S::buttonDown.get(), S::rightButtonDown.get(), S::buttonStateUp.get(),
                          S::scrollWheelDelta.get(), S::cursorPosition.get()})
    dom_->setAttribute(canvas, event, domEventAction(ownObject_));
  return canvas;
}

void K_pixelEditSession::buildWindowDocument() {
  K_domRendererApi* renderer = dom_->renderer();
  const double height = renderer ? renderer->pageHeight() : 0;
  canvasElement_ = newCanvasElement();
  kmlElement_ = dom_->newElementWithClass(S::kml.get(), S::pixelEdit.get());
  // With :noScrollBars the panel and the bar stay null, and the canvas goes straight into the body
  // below. Otherwise the panel holds the canvas and the bar stands beside it.
  if (!noScrollBars_) dom_->newVerticalScrollBar(&scrollPanelElement_, &scrollBarElement_, nullptr);
  dom_->setAttribute(kmlElement_, S::buttonDown.get(), domEventAction(ownObject_));
  bodyElement_ = dom_->newElement(S::body.get());
  dom_->appendChild(kmlElement_, bodyElement_);
  if (noScrollBars_) {
    dom_->appendChild(bodyElement_, canvasElement_);
  } else {
    dom_->appendChild(bodyElement_, scrollPanelElement_);
    dom_->appendChild(bodyElement_, scrollBarElement_);
    dom_->appendChild(scrollPanelElement_, canvasElement_);
    lastLayoutHeight_ = height;
  }
  dom_->setDocument(kmlElement_, true);
  K_domApi::applyHotReloadStyles(dom_, styleList_);
}

void K_pixelEditSession::testAndUpdateWindowContent() {
  // A request already pending is enough, so repeated calls do not pile up. After detachWindow dom_
  // is null, which also keeps a closed session from building its document again.
  if (!dom_ || dom_->isContentUpdateRequested()) return;
  // canvasElement_ doubles as the sign that the document is built: the first call builds it, later
  // ones only ask for an update.
  if (!canvasElement_) buildWindowDocument();
  dom_->requestContentUpdate();
}

// ---- Callbacks and events ------------------------------------------------------------------------

int K_pixelEditSession::handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& data) {
  if (out) *out = U_val();
  if (subject == S::window.get()) {
    if (data.isSymbol() && data.getSymbolZ() == S::testAndUpdateWindowContent.get()) testAndUpdateWindowContent();
    return Ok;
  }
  if (subject != S::updateCanvas.get()) return Ok;
  if (data.isPointer() && data.getPointerZ()) {
    auto* canvas = static_cast<K_canvasApi*>(data.getPointerZ());
    int32_t size[2] = {0, 0};
    const bool sized = canvas->canvasSize(&size[0], &size[1]) == Ok;
    // The pixels are drawn again only when they may be stale: after a zoom step cleared
    // canvasPainted_, when the size is unknown, or when it changed. A canvas painted at 800 x 600
    // is skipped at the same size and painted at 801 x 600. A paint that could not lock the pixels
    // records nothing, so the next callback tries again.
    if (!canvasPainted_ || !sized || size[0] != canvasSize_[0] || size[1] != canvasSize_[1]) paintCanvas(canvas);
  }
  if (out) *out = U_val(S::ok.get());
  return Ok;
}

void K_pixelEditSession::queueAction(U_symbol* itemId) {
  U_val action, command;
  if (K_windowApi::menuItemActionById(&action, menus_, itemId) != Ok) return;
  // The command carries the own map, so waiting in the queue does not prolong the session. For the
  // Scale up item [incrementScaleIndex this 1] becomes [incrementScaleIndex <own map> 1].
  if (K_editWindows::newActionWithThis(action, ownObject_, &command) != Ok || !commandQueue_) return;
  commandQueue_->push(command);
}

int K_pixelEditSession::handleEvent(const K_platformEvent& event, bool* handled) {
  // Without a command queue nothing here could run: every event is taken
  // and left alone.
  if (!commandQueue_) {
    if (handled) *handled = true;
    return Ok;
  }
  // The close hook can delete this session while the event is being handled. The hooks are
  // therefore a local object, and after the call only locals and the handled pointer are used.
  const K_editWindows::MenuEventHooks hooks{[this](U_symbol* itemId) { queueAction(itemId); },
                                            [this](U_symbol* sound) { playUiSound(sound); },
                                            [this] { closeForScript(); }};
  const bool taken =
      K_editWindows::handleMenuEvent(event, menus_, shortcuts_, menusAdded_, &chordKey_, &chordModifiers_, hooks);
  if (handled) *handled = taken;
  return Ok;
}

// ---- Close and quit -------------------------------------------------------------------------------

int K_pixelEditSession::detachWindow() {
  // A second call finds no window and returns 1, so close, quit and the destructor can each call
  // this without checking first.
  if (!window_) return 1;
  playUiSound(S::windowClose.get());
  // The callbacks come off while the window and the canvas node are still held; left in place,
  // they would point to a session that may be gone.
  window_->removeEventHandlerObject(this);
  window_->setCallbackHandler(nullptr);
  if (dom_ && canvasElement_) dom_->setNodeCallbackHandler(canvasElement_, 1, nullptr);
  for (U_map** node : {&canvasElement_, &scrollPanelElement_, &scrollBarElement_, &bodyElement_, &kmlElement_})
    K_domApi::releaseNode(node);
  dom_ = nullptr;
  // The member is cleared before the reference is given up, so anything that calls back during the
  // release finds the session already detached.
  K_windowApi* window = window_;
  window_ = nullptr;
  window->release();
  return Ok;
}

U_val K_pixelEditSession::closeForScript() {
  // A window that the caller supplied is not the session's to close.
  if (windowSuppliedByCaller_) return U_val(S::error.get());
  // The entry goes last: it may hold the last reference.
  retain();
  detachWindow();
  // The result is not looked at: a session that is no longer listed, as on a second close, still
  // answers ok.
  K_editWindows::removeObjectMap(appWindows_, S::pixelEditSession.get(), this);
  release();
  return U_val(S::ok.get());
}

U_val K_pixelEditSession::quitForScript() {
  if (windowSuppliedByCaller_) return U_val(S::error.get());
  // The chain below still reads members after the entry is gone, so this reference must last until
  // the end.
  retain();
  detachWindow();
  K_editWindows::removeObjectMap(appWindows_, S::pixelEditSession.get(), this);
  // This works only once the own entry is out. With appWindows [A, B, this] the removal leaves B
  // last and [quit B] is queued; if B is an editor that chains as well, its quit then passes on to
  // A.
  if (!doNotChainQuit_) K_editWindows::chainQuitToLastWindow(appWindows_, commandQueue_);
  release();
  return U_val(S::ok.get());
}

U_val K_pixelEditSession::pasteForScript(K_platformApi*, U_array*) { return K_pixelStores::unimplementedOperation(); }

// ---- The opener ---------------------------------------------------------------------------------------

K_pixelEditSession* K_pixelEdit::sessionOfMap(const U_val& value) {
  if (!value.isMap()) return nullptr;
  void* object = nullptr;
  // Two kinds of map carry a session: the opener's result is a pixelEdit map, while the own map
  // and the appWindows entry are pixelEditSession maps. The own map of a session that has ended
  // gives null.
  if (U_map::getObjectPointerOfType(value.getMapZ(), S::pixelEdit.get(), &object) != Ok &&
      U_map::getObjectPointerOfType(value.getMapZ(), S::pixelEditSession.get(), &object) != Ok)
    return nullptr;
  return static_cast<K_pixelEditSession*>(object);
}

U_val K_pixelEdit::openPixelEditSession(K_platformApi* platform, U_evaluator* ev, U_array* args) {
  using K_editWindows::hasSymbol;
  if (!platform) return U_val(S::error.get());
  U_val first = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  if (first.isArray() && !looksLikeStyleRules(first)) return U_val(S::error.get());
  const bool hasStore = K_pixelStore::ofMap(first) != nullptr;
  // A store in first place is used up, so the search for a window starts at 1; a window map in
  // first place is looked at from 0.
  const uint32_t scan = hasStore || first.isArray() ? 1 : 0;
  K_windowApi* window = K_editWindows::windowArgument(args, scan);
  // This must be noted before a window is created below, since the pointer is non-null in both
  // cases afterwards.
  const bool supplied = window != nullptr;
  if (!window) {
    window = platform->createWindow(false, 0, nullptr);
    if (window) window->setClientRect(glm::dvec2(K_pixelEditSession::kClientWidth, K_pixelEditSession::kClientHeight));
  }
  if (!window || !window->dom()) {
    // Only a window created here is released; one from the arguments stays with its owner.
    if (window && !supplied) window->release();
    return U_val(S::error.get());
  }
  // The old rules go before the session exists, so that its own style list, applied when the
  // document is built, does not mix with them. This holds for a supplied window too.
  window->dom()->clearStyleRules(true);
  K_pixelEditSession::Setup setup;
  K_editWindows::fillWindowSetup(&setup, platform, window, supplied, ev, args, scan);
  setup.pixelStore = hasStore ? first : U_val();
  auto* session = new K_pixelEditSession(setup);
  // This map adds a reference of its own, which is what the script holds through the result.
  U_val result(false, U_map::newObjectMap(S::pixelEdit.get(), session, session));
  if (!supplied || hasSymbol(args, S::kw_addMenus.get())) session->addMenus();
  if (!supplied) {
    // A menu bar takes its height from the client area: the client keeps
    // its size below the bar.
    window->setClientRect(glm::dvec2(K_pixelEditSession::kClientWidth, K_pixelEditSession::kClientHeight));
    session->updateTitle();
    // Showing the window comes after the menus, size and title, so it appears complete.
    if (!hasSymbol(args, S::kw_doNotSetVisible.get())) window->setVisible(true);
    // The session took its own reference to the window in its constructor, so the one from
    // createWindow can go.
    window->release();
  }
  // The creation reference ends here. The result's map keeps the session alive, together with the
  // appWindows entry when there is one.
  session->release();
  return result;
}
