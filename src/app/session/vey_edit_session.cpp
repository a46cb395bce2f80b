// The edit session's life: construction in its fifteen steps, the window's
// attachment and the destruction order, the capability query, and the change
// counts and marks.
#include "app/session/vey_edit_session.h"
#include "k/table/k_filter_bar_layout.h"

#include "app/show/vey_app_api.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/table/k_undo_saved_point.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_live_objects.h"
#include "u/value/u_symbols.h"

namespace {

// The program-wide counter both ids of every session come from.
int32_t gSessionIdCounter = 0;

// The template of the kind with its forms read from their texts, as the
// table evaluates them.
U_map* newReadTemplate(int kind) {
  U_map* t = newTableTemplateForKind(kind);
  if (!t) return nullptr;
  for (const U_symbolConstant* key : {&S::extensionForm, &S::assemblyForm})
    if (const char16_t* text = t->wcsAtKey(key->get())) t->setAtKey(key->get(), U::read(text));
  return t;
}

}  // namespace

int32_t Vey_editSession::nextSessionId() { return gSessionIdCounter; }

std::unique_ptr<Vey_sessionFace> Vey_sessionFace::newSession(const Vey_editSessionParams& params) {
  return std::make_unique<Vey_editSession>(params);
}

Vey_editSession::Vey_editSession(const Vey_editSessionParams& params, K_table* tableView)
    : tableEditor_(std::make_unique<Vey_tableEditor>(*this)),
      rowInsertion_(std::make_unique<Vey_rowInsertion>(*this)),
      rowNaming_(std::make_unique<Vey_rowNaming>(*this)),
      clipboard_(std::make_unique<Vey_sessionClipboard>(*this)),
      selection_(std::make_unique<Vey_sessionSelection>(*this)),
      columns_(std::make_unique<Vey_sessionColumns>(*this)),
      printing_(std::make_unique<Vey_sessionPrinting>(*this)),
      layoutCanvas_(std::make_unique<Vey_layoutCanvas>(*this)),
      properties_(std::make_unique<Vey_sessionProperties>(*this)),
      forms_(std::make_unique<Vey_sessionForms>(*this)) {
  // 1. Start values and the two ids.
  layoutGuiId_ = gSessionIdCounter;
  printId_ = gSessionIdCounter + 1;
  gSessionIdCounter += 2;
  app_ = params.app;
  show_ = params.show;
  collection_ = static_cast<Vey_auxParts*>(params.partsCollection);
  collectionId_ = params.partsSource;
  U_symbol* tableName = Vey_tables::tableNameFromSessionKind(params.kind);

  // 2. The layout map and its view state.
  if (params.kind == Vey_tables::KindLayout && app_) {
    layoutGui_ = app_->newLayoutGui(layoutGuiId_);
    if (layoutGui_) layoutGui_->setEditSession(this);
    layoutViewState_ = app_->newLayoutViewState();
    if (layoutViewState_) {
      layoutViewState_->init();
      layoutViewState_->setPositionFilter(S::vey_allPositions.get());
      layoutViewState_->resetZoom();
    }
  }

  // 3. The table-format slot, the filter and the column arrays.
  tableFormat_ = U_val::newArray({U_val()});
  filterTokens_ = U_val::newArray();
  tablePhrase_ = U_val::newText(u"");

  // 4. What the session belongs to.
  kind_ = params.kind;
  platform_ = app_ ? app_->platform() : nullptr;
  evaluator_ = app_ ? app_->evaluator() : nullptr;
  dataMap_ = params.stateMap;

  // 5. and 6. The selection count, then the row store on the data map.
  if (dataMap_ && params.selectionCountKey) dataMap_->setAtKey(params.selectionCountKey, U_val(0));
  rowStore_ = new K_rowStoreApi();
  rowStore_->setStateMap(dataMap_);
  rowStore_->init(params.rowsKey, params.selectionCountKey, params.keyIndexMapKey, params.keyProperty,
                  S::undoStack.get(), S::redoStack.get(), S::undoState.get());
  rowStore_->initState();

  // 7. The interface sound player, when the scripts bound one.
  if (evaluator_) evaluator_->lookupInto(&uiSoundPlayer_, S::uiSoundPlayer_.get());

  // 8. to 10. The table view, unmodified.
  makeTableView(tableView, tableName);
  saveMarkCount_ = idleMarkCount_ = tableView_->rowsDataChangeCount();
  tableView_->setUiSoundPlayer(uiSoundPlayer_);

  // 11. and 12. The window and its place.
  makeWindow();
  attachWindow(params.detached, params.appWindowType, params.byteArgument != 0, params.partsSourceArgument);

  // 13. to 15. The actions and the script object.
  addRowAction_ = U_val(false, newAddRowAction());
  scriptObject_ = U_map::newObjectMap(S::editSession.get(), this, static_cast<U_objectApi*>(this));
  gearButtonAction_ = U_val::newArray(
      {U_val(S::executeSynchronousCommand.get()), U_val(true, scriptObject_), U_val(S::kw_gearButtonAction.get())});
  addressingButtonAction_ = U_val::newArray({U_val(S::executeSynchronousCommand.get()), U_val(true, scriptObject_),
                                             U_val(S::kw_addressingButtonAction.get())});
}

void Vey_editSession::makeTableView(K_table* given, U_symbol* tableName) {
  tableView_ = given ? given : new K_table();
  if (tableName) tableView_->setName(tableName->name_);
  domRows_ = U_val::newArray();
  tableView_->setHeaderControlsEnabled(true);
  if (U_map* t = newReadTemplate(kind_)) {
    tableView_->setTableTemplate(t);
    U::releaseMap(&t);
  }
  tableView_->setRowStore(rowStore_);
  tableView_->interfaces().setScrollRangeExtensionYForScript(1);
}

void Vey_editSession::makeWindow() {
  window_ = platform_ ? platform_->createWindow(false, 0, nullptr) : nullptr;
  if (!window_) return;
  if (K_eventHandlerApi* handler = app_->windowEventHandler()) window_->addEventHandlerObject(handler);
  window_->setCallbackHandler(this);
  dom_ = window_->dom();
  if (dom_) {
    dom_->setDialogObject(2, app_->dialogCallbackHandler());
    dom_->setOwner(uiSoundPlayer_);
  }
  tableView_->setTableDom(dom_);
  tableView_->setInvalidatedDom(dom_);
  tableView_->setAssemblyCallbackHandler(this);
}

Vey_editSession::~Vey_editSession() {
  // 1. The window and every document node.
  detachWindow();
  // 2. The actions, and the script object cut off before it goes.
  addRowAction_ = U_val();
  gearButtonAction_ = U_val();
  addressingButtonAction_ = U_val();
  filterTokens_ = U_val();
  if (scriptObject_) {
    U_map::setObjectPointer(scriptObject_, nullptr);
    U::forgetLiveObject(this);  // copies of the map name nothing either
    U::releaseMap(&scriptObject_);
  }
  // 3. The layout view state and map.
  delete layoutViewState_;
  layoutViewState_ = nullptr;
  delete layoutGui_;
  layoutGui_ = nullptr;
  // 4. The rest; the data map stays with its owner.
  columns_->releaseOverrides();
  if (tableView_) tableView_->release();
  tableView_ = nullptr;
  tablePhrase_ = U_val();
  domRows_ = U_val();
  if (rowStore_) rowStore_->release();
  rowStore_ = nullptr;
  dataMap_ = nullptr;
  show_ = nullptr;
  app_ = nullptr;
  platform_ = nullptr;
  evaluator_ = nullptr;
  tableFormat_ = U_val();
}

// ---- Window attachment -----------------------------------------------------------------

U_symbol* Vey_editSession::tableName() const { return Vey_tables::tableNameFromSessionKind(kind_); }

bool Vey_editSession::isSessionWindowShown(bool showIsActive, int32_t activePartsId) const {
  bool active = showIsActive || (show_ && app_ && app_->activeShow() == show_);
  if (kind_ != Vey_tables::KindParts) return active;
  return (!show_ || active) && collectionId_ == activePartsId;
}

void Vey_editSession::attachWindow(bool windowDetached, U_symbol* appWindowType, bool showIsActive,
                                   int32_t activePartsId) {
  windowDetached_ = windowDetached;
  showIsActive_ = showIsActive;
  activePartsIdSeen_ = activePartsId;
  K_windowApi* parent = nullptr;
  bool shown = false;
  if (windowDetached) {
    parent = app_ ? app_->joistWindow(tableName()) : nullptr;
    shown = isSessionWindowShown(showIsActive, activePartsId);
    windowShown_ = false;
  } else {
    parent = app_ ? app_->appWindow() : nullptr;
    shown = Vey_tables::sessionKindFromTableName(appWindowType) == kind_ &&
            isSessionWindowShown(showIsActive, activePartsId);
    windowShown_ = shown;
  }
  if (window_ && parent) K_windowApi::attachToHost(window_, parent, shown);
}

void Vey_editSession::releaseDomNodes() {
  // The layout object takes its tokens out of the filter group it borrows.
  delete filterBarLayout_;
  filterBarLayout_ = nullptr;
  for (U_val* node : {&tableNode_, &rootNode_, &bodyNode_, &filterInput_, &gearLink_, &addressingLink_,
                      &tableScrollBar_, &tableScrollHandle_, &topPanel_, &filterGroup_, &addRowLink_, &bottomCoverNode_,
                      &selector_, &selectorText_, &selectorTurnDown_})
    *node = U_val();
  layoutCanvas_->releaseNodes();
}

int Vey_editSession::detachWindow() {
  if (!window_) return 1;
  K_windowApi::attachToHost(window_, nullptr, false);
  if (app_)
    if (K_eventHandlerApi* handler = app_->windowEventHandler()) window_->removeEventHandlerObject(handler);
  window_->setCallbackHandler(nullptr);
  if (tableView_) {
    tableView_->setTableDom(nullptr);
    tableView_->setInvalidatedDom(nullptr);
  }
  releaseDomNodes();
  selectorTextShown_ = nullptr;
  dom_ = nullptr;
  window_->release();
  window_ = nullptr;
  return Ok;
}

void Vey_editSession::setButtonLinks(U_map* gearLink, U_map* addressingLink) {
  gearLink_ = U_val(true, gearLink);
  addressingLink_ = U_val(true, addressingLink);
}

// ---- U_objectApi ---------------------------------------------------------------------------

int Vey_editSession::releaseObject(U_map*, void*) { return 0; }
int Vey_editSession::objectAttached(U_map*, void*) { return 0; }

void* Vey_editSession::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  if (interfaceName == S::handleDomEventApi.get()) return static_cast<K_handleDomEventApi*>(this);
  if (interfaceName == S::handleDomEventLayoutApi.get()) return static_cast<K_handleDomEventLayoutApi*>(this);
  if (interfaceName == S::handleDomEventOptionalArgsApi.get())
    return static_cast<K_handleDomEventOptionalArgsApi*>(this);
  if (interfaceName == S::executeSynchronousCommandApi.get()) return static_cast<K_executeSynchronousCommandApi*>(this);
  return nullptr;
}

// ---- Change counts and marks --------------------------------------------------------------

int Vey_editSession::changeCount() { return rowStore_->changeCount(); }
int Vey_editSession::dataChangeCount() { return rowStore_->dataChangeCount(); }
bool Vey_editSession::hasUnsavedChanges() {
  if (tableView_->rowsDataChangeCount() == saveMarkCount_) return false;
  // Undone (or redone) back to the saved point, the rows are the saved ones
  // although each step moved the count on. A forced mark stays unsaved.
  return saveMarkCount_ < 0 || !K_undoSavedPoint::reached(*rowStore_);
}
bool Vey_editSession::hasChangesSinceMark() { return tableView_->rowsDataChangeCount() != idleMarkCount_; }

void Vey_editSession::setModified(bool modified) {
  // The history's saved point moves with every save, also when this table's
  // count did not (the point is the whole history's).
  if (!modified) K_undoSavedPoint::mark(*rowStore_);
  int32_t mark = modified ? -1 : tableView_->rowsDataChangeCount();
  if (mark == saveMarkCount_) return;
  saveMarkCount_ = mark;
  if (!app_) return;
  app_->invalidateWindows();
  app_->invalidateMenus();
}

void Vey_editSession::setChangeMark(bool forceChanged) {
  idleMarkCount_ = forceChanged ? -1 : tableView_->rowsDataChangeCount();
}
