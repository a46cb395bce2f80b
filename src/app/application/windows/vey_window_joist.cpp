// The window joists: one window type's own window, its events, its content,
// its title and its visibility.
#include "app/application/windows/vey_window_joist.h"

#include "app/application/windows/vey_app_windows.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/text/u_char.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int32_t kEventCloseRequested = 8;
constexpr uint32_t kAboveParent = 32;
// The capacity of a collection's display title, terminator included.
constexpr size_t kCollectionTitleCapacity = 1000;

// Two undefined values are equal, and an undefined one differs from any text. A value without a
// text buffer equals nothing, so the title is then set anew.
bool sameText(const U_val& a, const U_val& b) {
  if (a.isUndefined() || b.isUndefined()) return a.isUndefined() && b.isUndefined();
  const char16_t* textA = a.stringOrArrayStringBuffer();
  const char16_t* textB = b.stringOrArrayStringBuffer();
  return textA && textB && U_char::sameWcs(textA, textB);
}

}  // namespace

// The window holds this object as its event and callback handler, so it has to let go before the
// joist's memory does.
Vey_windowJoist::~Vey_windowJoist() { destroyWindow(); }

// Must run before the other methods: the content, title and event code reads windows_ without a
// test, and createWindow fails without a platform.
void Vey_windowJoist::init(Vey_appWindows* windows, U_symbol* type, K_platformApi* platform) {
  windows_ = windows;
  type_ = type;
  platform_ = platform;
}

// ---- The window --------------------------------------------------------------------------

int Vey_windowJoist::createWindow(const char16_t* name) {
  // A second call without destroyWindow in between returns 1 and keeps the existing window, so
  // neither it nor its handlers are lost.
  if (window_ || !platform_) return 1;
  // Kept above the app window (style bit 32: above it, not one of its owned
  // windows, which count as open dialogs): a click on a maximised app
  // window would otherwise hide a table window opened from its menus.
  window_ = platform_->createWindow(false, kAboveParent, windows_ ? windows_->appWindow() : nullptr);
  if (!window_) return 1;
  window_->setDebugName(name);
  window_->addEventHandlerObject(this);
  window_->setCallbackHandler(this);
  if (windows_->currentLanguage()) window_->setLanguage(windows_->currentLanguage());
  // The document belongs to the window. It is borrowed here and must be cleared together with
  // window_.
  document_ = window_->dom();
  return 0;
}

void Vey_windowJoist::destroyWindow() {
  if (window_) {
    // Both handlers are taken off first, so that closing the owned windows, hiding and releasing
    // no longer call back into this joist. Calling the method again does no harm, as window_ is
    // null by then.
    window_->removeEventHandlerObject(this);
    window_->setCallbackHandler(nullptr);
    window_->closeOwnedWindows(nullptr, nullptr);
    window_->setVisible(false);
    window_->release();
    window_ = nullptr;
    document_ = nullptr;
  }
  // Forgetting the title makes refreshTitle set it on a window created later; an equal remembered
  // text would make it return early.
  title_ = U_val();
}

// Returns 1 and leaves the output untouched without a window, so the caller must test the status
// before it reads the state.
int Vey_windowJoist::showState(U_symbol** out) {
  if (!window_ || !out) return 1;
  *out = window_->sizingState();
  return 0;
}

void Vey_windowJoist::setShowState(U_symbol* state) {
  if (window_) window_->setSizingState(state);
}

void Vey_windowJoist::placeWindow(double x, double y, double width, double height) {
  if (!window_) return;
  // Recorded only when there is a window to place. detachOrReattachWindowType reads it to decide
  // whether a first position is still needed.
  placed_ = true;
  // The platform applies position and size only in the normal state.
  window_->setSizingState(S::normal.get());
  window_->setFramePos(glm::dvec2(x, y));
  window_->setFrameRect(glm::dvec2(width, height));
}

void Vey_windowJoist::setTextSize(double points) {
  if (window_) window_->setEmToPoints(points);
}

// Detaching and showing are two steps: detached_ is the wish and shown_ what was last applied.
// Several changes before a sync cost one call at most, and detaching and reattaching in between
// costs none.
void Vey_windowJoist::syncVisibility() {
  if (shown_ == detached_) return;
  shown_ = detached_;
  if (!window_) return;
  window_->setVisible(shown_);
  K_windowApi::invalidateInnermost(window_);
}

void Vey_windowJoist::applyLanguage() {
  U_symbol* language = windows_->currentLanguage();
  // The window is told only when its language really differs, so the call can be repeated freely.
  if (window_ && language && window_->language() != language) window_->setLanguage(language);
}

// Both flags must hold. A type just detached but not yet synced gives null, and so does one just
// reattached whose window is still on the screen.
K_windowApi* Vey_windowJoist::visibleDetachedWindow() { return detached_ && shown_ ? window_ : nullptr; }

// ---- Content -------------------------------------------------------------------------------

bool Vey_windowJoist::isPartsShowingCollection() {
  // True for the parts type while a collection is active under an id other than 2. It does not
  // look at detached_, so callers that need a detached window test that themselves.
  return type_ == S::parts.get() && windows_->host().activePartsCollection() &&
         windows_->host().activePartsCollectionId() != 2;
}

bool Vey_windowJoist::showsShowContent() {
  // For parts this takes exactly the id that isPartsShowingCollection leaves out, so the two never
  // both hold. With neither, the window shows its placeholder.
  return windows_->host().activeShow() && detached_ &&
         (type_ != S::parts.get() || windows_->host().activePartsCollectionId() == 2);
}

void Vey_windowJoist::content(Vey_editSessionApi** outSession, U_map** outNode) {
  Vey_editSessionApi* session = nullptr;
  // The default is the window's own document without a session, which is what the placeholder
  // needs. A collection without a session gives a null node instead.
  U_map* node = document_ ? document_->root() : nullptr;
  if (isPartsShowingCollection() && detached_) {
    session = windows_->host().activePartsCollection()->editSession();
    node = session ? session->documentNode() : nullptr;
  } else if (showsShowContent()) {
    Vey_appWindows::showContent(windows_->host().activeShow(), type_, &session, &node);
  }
  if (outSession) *outSession = session;
  if (outNode) *outNode = node;
}

int Vey_windowJoist::refreshContent() {
  if (!document_) return 1;
  // language_ is the language the placeholder was last built in. After a switch the document is
  // invalidated, and the placeholder is rebuilt when there is no root.
  if (language_ != windows_->currentLanguage()) document_->invalidate();
  if (!document_->root()) return rebuildPlaceholder();
  return 0;
}

int Vey_windowJoist::rebuildPlaceholder() {
  if (!document_) return 1;
  language_ = windows_->currentLanguage();
  int status = windows_->pleaseWaitDocument(document_, kPlaceholderFontSize);
  document_->requestContentUpdate();
  return status;
}

// ---- Title ----------------------------------------------------------------------------------

U_val Vey_windowJoist::partsCollectionTitle(bool capitalised, bool withUnsavedMark) {
  Vey_auxParts* collection = windows_->host().activePartsCollection();
  if (!collection) return U_val();
  char16_t buffer[kCollectionTitleCapacity] = {};
  collection->title(buffer, kCollectionTitleCapacity, capitalised);
  // The last place is forced to zero, so the string built below ends inside the buffer whatever
  // title() wrote. At most 999 characters are kept, and the unsaved mark is added after that, so
  // it is never cut off.
  buffer[kCollectionTitleCapacity - 1] = 0;
  std::u16string text(buffer);
  if (withUnsavedMark && collection->hasUnsavedChanges()) text += u" *";
  return U_val::newText(text.c_str());
}

U_val Vey_windowJoist::title(bool capitalised, bool withUnsavedMark) {
  // An attached type has no title of its own, so the value is undefined.
  if (!detached_) return U_val();
  if (isPartsShowingCollection()) return partsCollectionTitle(capitalised, withUnsavedMark);
  return windows_->windowTypeTitle(type_, capitalised);
}

int Vey_windowJoist::refreshTitle() {
  if (!detached_) return 1;
  U_val text = title(true, true);
  // An unchanged title ends here, so a frequent refresh neither sets the window's title again nor
  // invalidates the parts document.
  if (sameText(text, title_)) return 0;
  title_ = text;
  if (window_) {
    const char16_t* chars = text.isUndefined() ? nullptr : text.stringOrArrayStringBuffer();
    window_->setTitle(chars ? chars : u"");
    // The parts window can change between a collection's content and the show's, and a new title
    // is the sign of it, so the document is invalidated as well.
    if (type_ == S::parts.get() && document_) document_->invalidate();
  }
  return 0;
}

// ---- Events and callbacks -----------------------------------------------------------------

int Vey_windowJoist::handleEvent(const K_platformEvent& event, bool* handled) {
  if (event.type == kEventCloseRequested) {
    // The window stays; the next visibility sync hides it.
    windows_->reattachWindowType(type_);
    // Marking the event as handled tells the sender that the close request has been dealt with
    // here by reattaching the type. All other events go to the host's handler, with its status
    // passed on.
    if (handled) *handled = true;
    return 0;
  }
  return windows_->host().eventHandler()->handleEvent(event, handled);
}

int Vey_windowJoist::handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& argument) {
  if (out) *out = U_val();
  // 1 means that the subject is not one this object answers. An argument it doesn't know still
  // returns 0, with an undefined result.
  if (subject != S::window.get()) return 1;
  if (!argument.isSymbol()) return 0;
  if (argument.getSymbolZ() == S::testAndUpdateWindowContent.get()) {
    // The sources are tested in the same order as in content(), so that the content updated here
    // and the session used for the cursor belong together.
    if (isPartsShowingCollection() && detached_) {
      windows_->host().activePartsCollection()->updateWindowContent(document_);
    } else if (showsShowContent()) {
      Vey_show* show = windows_->host().activeShow();
      if (type_ == S::design.get()) {
        // The design has no table session; its views are laid out straight into this window's
        // document.
        if (show->designWindow()) show->designWindow()->layoutViews(document_);
      } else if (Vey_editSessionApi* session = show->tables().editSessionOfTable(type_)) {
        // As in the app window: the session checks its page first (the
        // racks table redraws its map there).
        session->testAndUpdateWindowContent();
      }
    } else {
      // Reached while the type is attached or has neither a collection nor a show to present; the
      // placeholder is kept up to date instead.
      refreshContent();
    }
  } else if (argument.getSymbolZ() == S::setCursorImage.get()) {
    Vey_editSessionApi* session = nullptr;
    // Only the session is wanted, so the node is passed as null, which content() allows. The
    // session stays null for a placeholder.
    content(&session, nullptr);
    windows_->updateCursor(session, window_);
  }
  return 0;
}
