// The table edit session's life, its opener, the window document, the
// table's and the window's callbacks, menu commands and shortcuts, the
// title and detaching the window (close and quit, with their question
// about unsaved changes, are in k_table_edit_session_closing.cpp).
#include "k/edit/k_table_edit_session.h"

#include <cstring>
#include <set>

#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_scroll_bar.h"
#include "k/dom/k_style_rules.h"
#include "k/edit/k_edit_windows.h"
#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The menu bar: [label disabled checked id action sound], sub-menus as
// [children item ...].
constexpr char16_t kMenus[] =
    u"[[\"||File\" false false menuItemFile [children"
    u" [\"||New\" false false menuItemNew [tableEdit] undefined]"
    u" [\"||Open...\" false false menuItemOpen [tableEditOpen] undefined]"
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
    u" [\"||Select all\" false false menuItemSelectAll [selectAll this] undefined]"
    u" [\"||Add rows\" false false menuItemAddRows [addEmptyRows this] undefined]]]]";

// The close shortcut shares Open's letter, with shift.
constexpr char16_t kShortcuts[] =
    u"{[menuItemNew [\"control\" \"n\"]] [menuItemOpen [\"control\" \"o\"]] [menuItemSave [\"control\" \"s\"]]"
    u" [menuItemSaveAs [\"control-shift\" \"s\"]] [menuItemClose [\"control-shift\" \"o\"]]"
    u" [menuItemQuit [\"control\" \"q\"]] [menuItemUndo [\"control\" \"z\"]] [menuItemRedo [\"control-shift\" \"z\"]]"
    u" [menuItemCut [\"control\" \"x\"]] [menuItemCopy [\"control\" \"c\"]] [menuItemPaste [\"control\" \"v\"]]"
    u" [menuItemSelectAll [\"control\" \"a\"]] [menuItemAddRows [\"control\" \"r\"]]}";

// Ten columns A to J over ten empty rows.
constexpr char16_t kDefaultGrid[] =
    u"A\tB\tC\tD\tE\tF\tG\tH\tI\tJ\n\t\t\t\t\t\t\t\t\t\n\t\t\t\t\t\t\t\t\t\n\t\t\t\t\t\t\t\t\t\n\t\t\t\t\t\t\t\t\t\n"
    u"\t\t\t\t\t\t\t\t\t\n\t\t\t\t\t\t\t\t\t\n\t\t\t\t\t\t\t\t\t\n\t\t\t\t\t\t\t\t\t\n\t\t\t\t\t\t\t\t\t\n"
    u"\t\t\t\t\t\t\t\t\t\n";

constexpr double kScrollButtonPoints = 14;

using K_editWindows::hasSymbol;

}  // namespace

// ---- Life --------------------------------------------------------------------------------------

K_tableEditSession::K_tableEditSession(const Setup& setup)
    : translationTableHandle_(setup.translationTableHandle),
      platform_(setup.platform),
      commandQueue_(setup.commandQueue),
      uiSoundPlayer_(setup.uiSoundPlayer),
      windowSuppliedByCaller_(setup.windowSuppliedByCaller),
      styleList_(setup.styleList),
      noScrollBars_(setup.noScrollBars),
      appWindows_(setup.appWindows),
      doNotChainQuit_(setup.doNotChainQuit) {
  encoding_ = S::ascii.get();
  fileType_ = S::txt.get();
  U_symbol* ending = S::crLf.get();
  // CR LF stands when there is no platform to ask.
  if (platform_) K_file::lineEndingSymbol(platform_->lineEndingKind(), &ending);
  lineEnding_ = ending;
  table_ = new K_table(commandQueue_);
  table_->setScrollRangeExtensionY(1);
  domRowFlags_ = new U_array();
  // dirty() compares the table's count with this one, so taking it right after the table is made
  // lets the session start without unsaved changes.
  savedChangeCount_ = table_->rowsDataChangeCount();
  table_->setUiSoundPlayer(uiSoundPlayer_);
  U_val menus = U::read(kMenus);
  U_val shortcuts = U::read(kShortcuts);
  menus_ = menus.getArrayZ();
  // The local values give up their references when the constructor ends, so the members take their
  // own; the destructor returns them.
  menus_->retain();
  shortcuts_ = shortcuts.getMapZ();
  ++shortcuts_->refCount_;
  if (setup.window) {
    window_ = setup.window;
    window_->retain();
  }
  if (window_) {
    // The window now holds plain pointers to this session. detachWindow takes both back, and the
    // destructor calls it, so the window is not left calling a deleted object.
    window_->addEventHandlerObject(this);
    window_->setCallbackHandler(this);
    dom_ = window_->dom();
    if (dom_) dom_->setOwner(uiSoundPlayer_);
    table_->setTableDom(dom_);
    table_->setInvalidatedDom(dom_);
  }
  table_->setAssemblyCallbackHandler(this);
  playUiSound(S::welcome.get());
  // While this map is being made ownObject_ is still null, so objectAttached counts it like any
  // other map. The decrement below takes that one reference back, and from then on both attach and
  // release skip this map.
  ownObject_ = U_map::newObjectMap(S::tableEditSession.get(), this, this);
  // The own map does not keep the session alive.
  --refCount_;
  // Unlike the own map, the map pushed here counts, so a session with a window of its own stays
  // alive while it is listed, even if the script drops the opener's result. removeFromAppWindows
  // ends that.
  if (appWindows_ && !windowSuppliedByCaller_)
    appWindows_->push(U_val(false, U_map::newObjectMap(S::tableEditSession.get(), this, this)));
  // The close box of a window of its own asks about unsaved changes first.
  if (window_ && !windowSuppliedByCaller_) window_->setProperty(K_windowApi::closeAsksProperty(), U_val(true));
}

K_tableEditSession::~K_tableEditSession() {
  // This has to run before the table is released, since it still clears the table's dom pointers.
  // After an earlier close it finds no window and does nothing.
  detachWindow();
  U_array::release(menus_);
  U_map::release(shortcuts_);
  U_array::release(domRowFlags_);
  // Queued commands that still hold the own map reach nothing.
  U_map::setObjectPointer(ownObject_, nullptr);
  U_map::release(ownObject_);
  // The table is reference counted and scripts can hold it through activeTableForScript, so it may
  // outlive the session; it must not keep a handler that is gone.
  table_->setAssemblyCallbackHandler(nullptr);
  table_->release();
}

void K_tableEditSession::release() {
  if (--refCount_ == 0) delete this;
}

// If the own map counted too, the session and its map would keep each other alive: the map is
// released only in the destructor, which would then never run. releaseObject makes the same
// exception, and the two must stay in step.
int K_tableEditSession::objectAttached(U_map* map, void*) {
  if (map != ownObject_ || ownObject_ == nullptr) ++refCount_;
  return Ok;
}

int K_tableEditSession::releaseObject(U_map* map, void*) {
  if (map != ownObject_) release();
  return Ok;
}

// The session answers first and leaves every other name to the table. That is how menu actions
// such as [undo this] or [selectAll this], whose `this` is the session's own map, come to the
// table, while paste, save, close and quit stop here.
void* K_tableEditSession::queryInterface(U_symbol* name, U_map* map, void*) {
  if (name == S::activeTableApi.get()) return static_cast<K_activeTableApi*>(this);
  if (name == S::pasteApi.get()) return static_cast<K_pasteApi*>(this);
  if (name == S::saveApi.get()) return static_cast<K_saveApi*>(this);
  if (name == S::addEmptyRowsApi.get()) return static_cast<K_addEmptyRowsApi*>(this);
  if (name == S::quitApi.get()) return static_cast<K_quitApi*>(this);
  if (name == S::closeApi.get()) return static_cast<K_closeApi*>(this);
  return table_->interfaces().queryInterface(name, map, table_);
}

// ---- Small services --------------------------------------------------------------------------

void K_tableEditSession::playUiSound(U_symbol* sound) { K_editWindows::playUiSound(uiSoundPlayer_, sound); }

// This compares change counts, not contents: after an undo the table is clean again only if its
// count is back at the saved value.
bool K_tableEditSession::dirty() const { return table_->rowsDataChangeCount() != savedChangeCount_; }

// Null stands for a table without a file name. The text is lent by pathname_, so it must not be
// used after setPathname.
const char16_t* K_tableEditSession::pathname() const {
  return pathname_.isArray() || pathname_.isWcs() ? pathname_.stringOrArrayStringBuffer() : nullptr;
}

void K_tableEditSession::setPathname(const char16_t* pathname) {
  pathname_ = pathname ? U_val::newText(pathname) : U_val();
}

// A null argument leaves that part as it was, so one of the three can be changed alone.
void K_tableEditSession::setFileForm(U_symbol* fileType, U_symbol* encoding, U_symbol* lineEnding) {
  if (fileType) fileType_ = fileType;
  if (encoding) encoding_ = encoding;
  if (lineEnding) lineEnding_ = lineEnding;
}

void K_tableEditSession::updateTitle() {
  // The state is recorded even without a window; otherwise updateTitleIfDirtyChanged would see a
  // difference at each call and try again.
  shownDirty_ = dirty();
  if (!window_) return;
  char16_t* title = K_fileNames::newDisplayFilename(pathname(), translationTableHandle_, shownDirty_);
  if (title) window_->setTitle(title);
  delete[] title;
}

void K_tableEditSession::updateTitleIfDirtyChanged() {
  // Row redraws, selection changes and paints all come through here, so the title is built anew
  // only when the unsaved state flips.
  if (dirty() != shownDirty_) updateTitle();
}

void K_tableEditSession::addMenus() {
  if (!window_) return;
  bool error = false;
  U_map* translations = translationTableHandle_ ? translationTableHandle_->mapAtIndexZ(0) : nullptr;
  K_windowApi::setMenuBarItems(window_, &error, menus_, shortcuts_, translations);
  menusAdded_ = true;
}

void K_tableEditSession::removeFromAppWindows() {
  K_editWindows::removeObjectMap(appWindows_, S::tableEditSession.get(), this);
}

// ---- The window document ------------------------------------------------------------------------

double K_tableEditSession::clientHeight() const {
  K_domRendererApi* renderer = dom_ ? dom_->renderer() : nullptr;
  return renderer ? renderer->pageHeight() : 0;
}

int32_t K_tableEditSession::numRowsThatFit(double height) {
  K_domRendererApi* renderer = dom_ ? dom_->renderer() : nullptr;
  // Without a renderer an em counts as 12 points at 96 pixels per inch. The 0.75 em padding is
  // then 9 points, exactly 12 pixels, while 5.5 points is 7.33 pixels and is rounded to 7.
  // Rounding each part keeps the row count in line with whole pixels.
  const double em = renderer ? renderer->emToPoints() : 12;
  const double dpi = renderer ? renderer->pixelsPerInch() : 96;
  auto r = [dpi](double x) { return roundedToNearestPixel(x, dpi); };
  int32_t count = 1;
  const double pad = r(0.75 * em);
  K_table::numVisibleRowsForHeight(&count, height, r(1), pad, pad, pad, pad, r(em), r(em), r(5.5), 0, true);
  return count;
}

void K_tableEditSession::sizeThumb(double height) {
  if (!scrollBarElement_ || !dom_) return;
  table_->setScrollBarPosition(dom_, scrollBarElement_, scrollThumbFraction(height, kScrollButtonPoints));
  // This height is what testAndUpdateWindowContent compares with later. Without scroll bars the
  // early return above leaves it unset, which is why that method checks noScrollBars_ first.
  lastLayoutHeight_ = height;
}

void K_tableEditSession::buildWindowDocument() {
  const double height = clientHeight();
  table_->setNumVisibleRows(numRowsThatFit(height));
  domRowFlags_->setLength(0);
  K_domApi::releaseNode(&tableElement_);
  // The row flags, build count and first row filled in here describe the rows just built.
  // refreshTableDocument hands the same three to updateDomTable, so they must stay paired with
  // tableElement_.
  tableElement_ = table_->newDomTableElementAndLastDomRowFlags(dom_, domRowFlags_, &domBuildCount_, &domBuildFirst_);
  K_domApi::releaseNode(&kmlElement_);
  kmlElement_ = dom_->newElementWithClass(S::kml.get(), S::tableEdit.get());
  if (!noScrollBars_) {
    dom_->newVerticalScrollBar(&scrollPanelElement_, &scrollBarElement_, nullptr);
    table_->updateScrollBars(dom_, scrollBarElement_);
  }
  U_map* tableObject = table_->scriptObject();
  dom_->setAttribute(kmlElement_, S::buttonDown.get(),
                     U_val::newArray({U_val(S::handleDomEvent.get()), U_val(tableObject), U_val(S::event_.get())}));
  bodyElement_ = dom_->newElement(S::body.get());
  bottomCoverElement_ = dom_->newElementWithClass(S::n_div.get(), S::bottomCover.get());
  dom_->appendChild(kmlElement_, bodyElement_);
  if (noScrollBars_) {
    if (tableElement_) dom_->appendChild(bodyElement_, tableElement_);
    dom_->appendChild(bodyElement_, bottomCoverElement_);
  } else {
    // The table and the cover go inside the panel and the bar beside it, both under the body;
    // without scroll bars the body holds the table and cover directly.
    dom_->appendChild(bodyElement_, scrollPanelElement_);
    dom_->appendChild(bodyElement_, scrollBarElement_);
    if (tableElement_) dom_->appendChild(scrollPanelElement_, tableElement_);
    dom_->appendChild(scrollPanelElement_, bottomCoverElement_);
    sizeThumb(height);
  }
  dom_->setDocument(kmlElement_, true);
  K_domApi::applyHotReloadStyles(dom_, styleList_);
}

int K_tableEditSession::refreshTableDocument() {
  if (!dom_) return 1;
  // Only the first call, or one after a build that gave no table element, builds the whole
  // document; later calls update the existing rows in place.
  if (!tableElement_) {
    buildWindowDocument();
  } else {
    const double height = clientHeight();
    table_->setNumVisibleRows(numRowsThatFit(height));
    // Setting the row to itself is not idle: it runs the setter again under the number of visible
    // rows just set, so it has to follow that line.
    table_->setFirstVisibleRow(table_->firstVisibleRow());
    table_->updateDomTable(dom_, tableElement_, domRowFlags_, &domBuildCount_, &domBuildFirst_);
    if (!noScrollBars_) sizeThumb(height);
  }
  // testAndUpdateWindowContent looks for this request: while it stands, the next check does not
  // refresh the table again.
  dom_->requestContentUpdate();
  return Ok;
}

void K_tableEditSession::testAndUpdateWindowContent() {
  if (!dom_) return;
  // Edits that reach the store while a notification of the table is under
  // way send none of their own; the title catches up before the paint.
  updateTitleIfDirtyChanged();
  const double height = clientHeight();
  // A new height matters to the rows only when a different number fits, say 14 instead of 10. The
  // invalidation must come before the test below, which then leads to a refresh.
  if (numRowsThatFit(height) != table_->interfaces().tableRectYForScript().getIntZ()) dom_->invalidate();
  if (!dom_->isContentUpdateRequested()) {
    refreshTableDocument();
  } else if (!noScrollBars_ && height != lastLayoutHeight_) {
    // The height changed but the same number of rows fits, so moving the thumb is enough.
    sizeThumb(height);
  }
}

// ---- Callbacks ------------------------------------------------------------------------------------

int K_tableEditSession::handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& data) {
  // Clearing the answer first gives each return below a defined result, undefined unless a branch
  // sets another.
  if (out) *out = U_val();
  if (subject == S::window.get()) {
    if (data.isSymbol() && data.getSymbolZ() == S::testAndUpdateWindowContent.get()) {
      testAndUpdateWindowContent();
      return Ok;
    }
    if (data.isSymbol() && data.getSymbolZ() == S::setCursorImage.get()) {
      U_val ignored;
      // The dom's answer is dropped and only its status passed on; without a dom the status is 1.
      return dom_ ? dom_->windowCallback(&ignored, id, subject, data) : 1;
    }
    return Ok;
  }
  if (subject != S::table.get()) return Ok;
  // The table sends either a bare symbol or an array that starts with one, with details after it.
  // Anything else gives a null name, which matches no branch and ends as Ok.
  U_symbol* name = data.isSymbol() ? data.getSymbolZ() : data.isArray() ? data.getArrayZ()->symbolAtIndexZ(0) : nullptr;
  if (name == S::beginningTextIndexUpdate.get() || name == S::endingTextIndexUpdate.get() ||
      name == S::lastIndicatedAssembledRowChange.get())
    return Ok;
  if (name == S::firstChanceButtonDown.get()) {
    if (out) *out = U_val(false);
    return Ok;
  }
  if (name == S::invalidateDomRows.get() || name == S::selectionChange.get()) {
    // Flags are merged, not replaced, because several edits can arrive before the next paint and
    // each one's rows must still be redrawn. A bare symbol brings no flags, so an empty value is
    // merged.
    K_table::mergeRowFlagsValue(data.isArray() ? data.getArrayZ()->valAtIndex(1) : U_val(), domRowFlags_);
    if (dom_) dom_->invalidate();
    // An edit of a cell redraws its row alone: the title follows it too.
    updateTitleIfDirtyChanged();
    return Ok;
  }
  if (name == S::change.get()) {
    // Flags gathered so far may refer to rows that the change has moved or removed, so they are
    // dropped here, where the branch above adds to them.
    domRowFlags_->setLength(0);
    if (dom_) dom_->invalidate();
    updateTitleIfDirtyChanged();
    return Ok;
  }
  // Once per event name: some are asked before every paint.
  static std::set<U_symbol*> logged;
  // The set is shared by all sessions, so a name is logged once per run. Names met during tests
  // are not entered, since that condition is checked first.
  if (!U::runningTests && name && logged.insert(name).second) U_LOG(u"Unhandled event from table");
  return Ok;
}

// ---- Events -----------------------------------------------------------------------------------------

void K_tableEditSession::queueAction(U_symbol* itemId) {
  U_val action, command;
  // An id that the menus do not hold is ignored, which also covers a shortcut without a menu item.
  if (K_windowApi::menuItemActionById(&action, menus_, itemId) != Ok) return;
  if (K_editWindows::newActionWithThis(action, ownObject_, &command) != Ok || !commandQueue_) return;
  // For menuItemClose, [close this] is queued with the own map in place of `this`. The command
  // runs when the queue is read, not inside the window's event call; if the session has ended by
  // then, the destructor has already emptied that map's pointer.
  commandQueue_->push(command);
}

int K_tableEditSession::handleEvent(const K_platformEvent& event, bool* handled) {
  // The hooks capture this session and are meant for this one call. Menu items go through the
  // command queue, while the third hook calls closeForScript directly.
  const K_editWindows::MenuEventHooks hooks{[this](U_symbol* itemId) { queueAction(itemId); },
                                            [this](U_symbol* sound) { playUiSound(sound); },
                                            [this] { closeForScript(); }};
  // The chord key and modifiers live in the session because a chord spans several events; each
  // call picks up where the last one stopped.
  const bool taken =
      K_editWindows::handleMenuEvent(event, menus_, shortcuts_, menusAdded_, &chordKey_, &chordModifiers_, hooks);
  if (handled) *handled = taken;
  return Ok;
}

// ---- Close and quit -------------------------------------------------------------------------------------

int K_tableEditSession::detachWindow() {
  // Closing detaches the window and the destructor tries again, so a second call has to end here
  // before touching anything.
  if (!window_) return 1;
  playUiSound(S::windowClose.get());
  // Only a window of its own had this property set by the constructor; with the session gone from
  // it, there is nobody left to ask.
  if (!windowSuppliedByCaller_) window_->setProperty(K_windowApi::closeAsksProperty(), U_val(false));
  window_->removeEventHandlerObject(this);
  window_->setCallbackHandler(nullptr);
  // The table can live on in scripts, so it must forget the dom before the window that lends it is
  // released.
  table_->setTableDom(nullptr);
  table_->setInvalidatedDom(nullptr);
  for (U_map** node :
       {&tableElement_, &bottomCoverElement_, &scrollPanelElement_, &scrollBarElement_, &bodyElement_, &kmlElement_})
    K_domApi::releaseNode(node);
  // The dom is borrowed from the window and only forgotten, whereas the nodes above were held and
  // had to be released while it was still there.
  dom_ = nullptr;
  K_windowApi* window = window_;
  // The member is cleared before the release, so if that leads back into the session it already
  // finds no window.
  window_ = nullptr;
  window->release();
  return Ok;
}

U_val K_tableEditSession::activeTableForScript(U_array*) { return table_->newScriptObject(); }

// ---- The opener ---------------------------------------------------------------------------------------

K_tableEditSession* K_tableEdit::sessionOfMap(const U_val& value) {
  if (!value.isMap()) return nullptr;
  void* object = nullptr;
  // The opener's result has type tableEdit, while the own map and the window list's entry have
  // type tableEditSession; all of them carry the same pointer. Callers must be ready for null.
  if (U_map::getObjectPointerOfType(value.getMapZ(), S::tableEdit.get(), &object) != Ok &&
      U_map::getObjectPointerOfType(value.getMapZ(), S::tableEditSession.get(), &object) != Ok)
    return nullptr;
  return static_cast<K_tableEditSession*>(object);
}

U_val K_tableEdit::openTableEditSession(K_platformApi* platform, U_evaluator* ev, U_array* args) {
  if (!platform) return U_val(S::error.get());
  U_val first = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  U_array* rows = nullptr;
  uint32_t scan = 0;
  // A leading array may be rows or style rules. Rows are checked here, before any window exists,
  // and skipped by setting scan to 1; style rules stay at index 0 for fillWindowSetup to find.
  if (first.isArray() && !looksLikeStyleRules(first)) {
    rows = first.getArrayZ();
    if (!K_file::isRectangularCsv(rows)) return U_val(S::error.get());
    scan = 1;
  }
  K_windowApi* window = K_editWindows::windowArgument(args, scan);
  const bool supplied = window != nullptr;
  if (!window) window = platform->createWindow(false, 0, nullptr);
  if (!window || !window->dom()) {
    // Only a window created here is given back on failure; one passed in still belongs to the
    // caller.
    if (window && !supplied) window->release();
    return U_val(S::error.get());
  }
  K_tableEditSession::Setup setup;
  K_editWindows::fillWindowSetup(&setup, platform, window, supplied, ev, args, scan);
  auto* session = new K_tableEditSession(setup);
  U_val result(false, U_map::newObjectMap(S::tableEdit.get(), session, session));
  if (rows) {
    // Given rows win over `clean`, which is looked at only when there are none and then keeps the
    // default grid out.
    session->loadCsv(rows, true);
  } else if (!hasSymbol(args, S::clean.get())) {
    U_val grid(false, K_file::newCsvFromText(kDefaultGrid, K_file::CsvTab, false));
    session->loadCsv(grid.getArrayZ(), true);
  }
  // A window passed in keeps its menu bar unless the caller asks for the editor's menus.
  if (!supplied || hasSymbol(args, S::kw_addMenus.get())) session->addMenus();
  if (!supplied) {
    session->updateTitle();
    // The window is shown after the rows, menus and title are in place, so it does not appear half
    // filled.
    if (!hasSymbol(args, S::kw_doNotSetVisible.get())) window->setVisible(true);
    // The session took its own reference in the constructor, so the one from createWindow can go.
    // A supplied window never gave the opener one.
    window->release();
  }
  // This drops the reference the session was born with. With a window of its own and a window list
  // the count goes 1, 2 for the list's map, 3 for the result and back to 2. With a supplied window
  // only the result keeps the session alive.
  session->release();
  return result;
}

U_REGISTER_SELF_TEST(K_tableEditSession, testSortIndexes);
U_REGISTER_SELF_TEST(K_tableEditSession, testNewTableTemplate);
U_REGISTER_SELF_TEST(K_tableEditSession, testBasics);
U_REGISTER_SELF_TEST(K_tableEditSession, testTableEdit);
U_REGISTER_SELF_TEST(K_tableEditSession, testEvents);
U_REGISTER_SELF_TEST(K_tableEditSession, testMenus);
U_REGISTER_SELF_TEST(K_tableEditSession, testEditCell);
