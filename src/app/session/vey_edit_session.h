// Vey_editSession: the editing state of one table. A show owns nine, one per
// table kind; an effects collection owns one, of the parts kind. A session
// binds a row store whose state lives in its owner's data map (so the nine
// sessions of a show share one undo history), the table view that filters,
// sorts and draws the rows, the window that shows the table, and the script
// object (type editSession) through which scripts and documents reach the
// session's capability interfaces.
//
// Ids: every session draws two consecutive ids from one program-wide counter
// that starts at 0: the layout map's and the one printing uses.
//
// Life: the window lives from construction to destruction; its content is
// built on the first content update. The destructor cuts the script object
// off first, so a script still holding it reaches no session. The owner's
// data map keeps the table's rows after the session goes.
//
// Members the show calls whose operations come with later work answer their
// failure answer (1, undefined or null) until then.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/session/canvas/vey_layout_canvas.h"
#include "app/session/chains/vey_event_grouping.h"
#include "app/session/chains/vey_session_chains.h"
#include "app/session/clipboard/vey_session_clipboard.h"
#include "app/session/columns/vey_session_columns.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/forms/vey_session_forms.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/positions/vey_session_geometry.h"
#include "app/session/printing/vey_session_printing.h"
#include "app/session/properties/vey_session_properties.h"
#include "app/session/racks/vey_rack_form_descriptions.h"
#include "app/session/racks/vey_session_racks.h"
#include "app/session/rows/vey_row_insertion.h"
#include "app/session/rows/vey_row_naming.h"
#include "app/session/rows/vey_table_editor.h"
#include "app/session/selection/vey_session_selection.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_edit_session_api.h"
#include "k/api/k_capability_apis.h"
#include "k/dom/k_scroll_bar.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "u/math/u_math.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_domApi;
class K_filterBarLayout;
class K_platformApi;
class K_printerApi;
class K_rowStoreApi;
class K_table;
class K_windowApi;
class U_evaluator;
class Vey_appApi;
class Vey_auxParts;
class Vey_layoutGui;
class Vey_layoutViewState;
struct Vey_representedModel;
class Vey_show;

class Vey_editSession : public K_callbackHandlerApi,
                        public U_objectApi,
                        public K_handleDomEventApi,
                        public K_handleDomEventLayoutApi,
                        public K_handleDomEventOptionalArgsApi,
                        public K_executeSynchronousCommandApi,
                        public Vey_sessionFace {
 public:
  // The params' show or collection owns the session; the data map holds
  // the table's state under the params' keys. The params' byteArgument says
  // whether the owner is active, partsSourceArgument is the application's
  // active parts collection id and partsSource the session's own collection
  // id (2 for a show's parts, 0 for its other tables). The table view is
  // made here unless one is handed over (its one reference then passes to
  // the session): the tests hand over tables that count their notifications.
  explicit Vey_editSession(const Vey_editSessionParams& params, K_table* tableView = nullptr);
  ~Vey_editSession() override;
  Vey_editSession(const Vey_editSession&) = delete;
  Vey_editSession& operator=(const Vey_editSession&) = delete;

  // ---- Kind, ids and parts -------------------------------------------------------------
  int kind() override { return kind_; }
  // The kind's table symbol.
  U_symbol* tableName() const override;
  int32_t collectionId() const override { return collectionId_; }
  int32_t layoutGuiId() const { return layoutGuiId_; }
  int32_t printId() const { return printId_; }
  K_table* table() override { return tableView_; }
  U_map* dataMap() const { return dataMap_; }
  // What the editors reach the session's rows, owner and services through
  // (borrowed; null where the session has none).
  // (show, app, platform and evaluator come with the editors' face below)
  K_rowStoreApi* rowStore() const override { return rowStore_; }
  Vey_auxParts* collection() const { return collection_; }
  const U_val& uiSoundPlayer() const { return uiSoundPlayer_; }
  K_windowApi* window() const override { return window_; }
  K_domApi* dom() const { return dom_; }
  // The map that carries the session for scripts (borrowed).
  U_map* scriptObject() const { return scriptObject_; }
  Vey_layoutGui* layoutGui() const override { return layoutGui_; }
  Vey_layoutViewState* layoutViewState() const { return layoutViewState_; }
  // The table-format slot: a one-element array whose element is the table's
  // format settings (the consolidation blueprints and format operations
  // apply), undefined at start. Borrowed.
  U_array* tableFormatSlot() const { return tableFormat_.getArrayZ(); }
  U_array* consolidationBox() override { return tableFormatSlot(); }
  int32_t dialogInteractionCount() const { return dialogInteractionCount_; }
  void setDialogInteractionCount(int32_t count) { dialogInteractionCount_ = count; }

  // ---- The editors (one per concern) and what they ask of the session ------------------
  Vey_sessionChains& chains() override { return chains_; }
  Vey_sessionTiming& timing() override { return timing_; }
  Vey_sessionChoreography& choreography() override { return choreography_; }
  Vey_sessionGeometry& geometry() override { return geometry_; }
  Vey_sessionRacks& racks() override { return racks_; }
  Vey_sessionParts& parts() override { return parts_; }
  Vey_show* show() const override { return show_; }
  Vey_appApi* app() const override { return app_; }
  K_platformApi* platform() const override { return platform_; }
  U_evaluator* evaluator() const override { return evaluator_; }
  Vey_sessionCore* siblingCore(int kind) const override { return rowInsertion_->siblingSession(kind); }
  // The views' drag edits, answered by the geometry editor.
  Vey_viewEditsApi& viewEdits() override { return geometry_; }

  // ---- U_objectApi: scripts never own a session --------------------------------------
  int releaseObject(U_map* map, void* object) override;
  int objectAttached(U_map* map, void* object) override;
  // The handlers of handleDomEventApi, handleDomEventLayoutApi,
  // handleDomEventOptionalArgsApi and executeSynchronousCommandApi; null
  // for every other symbol.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;

  // ---- Change counts and marks --------------------------------------------------------
  int changeCount() override;
  int dataChangeCount() override;
  bool hasUnsavedChanges() override;
  bool hasChangesSinceMark();
  // Moves the save mark (-1 when modified); a change of it invalidates the
  // application's windows, then its menus.
  void setModified(bool modified) override;
  int changeMark() override { return idleMarkCount_; }
  void setChangeMark(bool forceChanged) override;

  // ---- Small accessors -----------------------------------------------------------------
  // The table view edits a cell, or the document's focus is the filter input.
  bool isEditingText();
  void setTableBindings(U_map* bindings) override;
  // The rows as shown (borrowed).
  U_array* assembledRows() override;
  // A new array: the selected originals of the shown rows, in display order.
  U_array* selectedRows();
  void unselectAll() override;
  // Ends the box selection; the row selection stays.
  void clearSelection() override;
  // Adds the rows (replacing every row when asked) as one undo step, then
  // unselects all: a text table through insertRows and its fix-ups, row
  // maps as they are. 1 for no rows (nothing recorded).
  int addRows(U_array* rows, bool replaceAll);
  // The hovered-cell state of the effect previewer goes; the rows redraw
  // when a row was hovered.
  void clearHover() override;

  // ---- Window attachment ----------------------------------------------------------------
  // A detached window type: a child of the kind's joist window, never the
  // shown child. Attached: a child of the application window, shown when
  // the kind is the window type's and the session belongs to what is active.
  void attachWindow(bool windowDetached, U_symbol* appWindowType, bool showIsActive, int32_t activePartsId) override;
  bool isSessionWindowShown(bool showIsActive, int32_t activePartsId) const;
  // 1 when there was no window.
  int detachWindow();
  bool windowDetached() const { return windowDetached_; }
  bool windowShown() const { return windowShown_; }

  // ---- Buttons and synchronous commands (vey_edit_session_buttons.cpp) ----------------
  // [enqueueCommandFromPrototype <application> {} [quote <prototype>]]: the
  // command that adds a row of the session's kind. A new array.
  U_array* newAddRowAction();
  // The gear and addressing links open their menus below themselves; the
  // answer is always the symbol error.
  U_val executeSynchronousCommandForScript(U_array* args) override;
  void openButtonMenu(U_map* link, U_symbol* contextType, double widthPoints, bool rightAligned);
  U_array* addRowAction() const { return addRowAction_.getArrayZ(); }
  U_array* gearButtonAction() const { return gearButtonAction_.getArrayZ(); }
  U_array* addressingButtonAction() const { return addressingButtonAction_.getArrayZ(); }
  // The links of the top panel (borrowed; null until the window content
  // makes them).
  void setButtonLinks(U_map* gearLink, U_map* addressingLink);

  // ---- Input (later: the window's events and the table's callbacks) -------------------
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;
  U_val handleDomEvent(U_map* event) override;
  U_val handleDomEventLayoutForScript(U_map* event) override;
  U_val handleDomEventOptionalArgs(U_array* args) override { return forms_->handleDialogEvent(args); }

  // ---- Columns (vey_edit_session_columns.cpp) ----------------------------------------
  // A new array of choices: [blank "---"] first when asked, then [key
  // "translated heading"] per column of the table, without the computed
  // parts columns and the columns whose key or heading cannot be read.
  U_val columnChoices(bool withBlank) override;

  // ---- Table operations (rows/vey_table_editor.h) ----
  Vey_tableEditor& tableEditor() override { return *tableEditor_; }
  using PhraseChange = Vey_tableEditor::PhraseChange;

  // ---- Phrases (vey_edit_session_phrases.cpp) -----------------------------------------
  // The phrase of the text normalised by the table, with the operation's
  // change (a new edit group, a new sort, value terms of a cell or of the
  // values at the key) and the addressing clauses (the overrides that are
  // not null when asked, else the text's own). 0 and a new text, or 1 when
  // the table cannot read the text.
  int currentTablePhrase(U_array** outPhrase, const char16_t* text, const PhraseChange& change) override;
  // The normalised text split: 0 and new texts for the outputs asked for,
  // or 1 when the table cannot read it.
  int splitCurrentFilterBarPhrase(const char16_t* text, U_array** outSort, U_array** outFilter, U_array** outEditGroup,
                                  U_array** outPin, U_array** outSlat, U_array** outModule, U_array** outRck) override;
  // [filter "sort( ... )" "editgroup( ... )" "pin( ... )" ...] of the parts
  // that are not empty, or undefined when the table cannot read the text.
  U_val splitCurrentFilterBarPhrase(const char16_t* phrase) override;
  // A new copy of the filter-bar text.
  U_array* newFilterBarTextCopy();
  U_val currentFilterBarPhrase() override;
  // The filter-bar text (the session's table phrase); a null text empties it.
  void setTablePhrase(const char16_t* phrase);

  // ---- Members of later work (vey_edit_session_pending.cpp) ---------------------------
  // A show's tables text as read: the rows added as they are (no fix-ups),
  // an empty table allowed. 1 without a header row.
  int insertRows(U_array* csvRows) override;
  // The row maps added to the table as they are (the kind's fix-ups work on
  // text tables: insertRows); 1 when none was added.
  int insertRowMaps(U_array* rows) override;
  int setPerShowSettingRow(U_symbol* name, const U_val& value) override;
  // A blank row; a keyed table's key is fresh (a number for racks, models
  // and songs, a numbered name for the others).
  U_val newRow() override;
  int addRowsReplacingSelection(U_array* rows) override;
  void refreshWindow() override;
  void redrawDocument() override;
  U_map* documentNode() override;
  int updateWindowContent(K_domApi* document) override;
  int testAndUpdateWindowContent() override;
  void overrideCursor(int* cursorId) override;

  // ---- Selection (selection/vey_session_selection.h) ----
  Vey_sessionSelection& selection() override { return *selection_; }

  // The rows added as the new selection; *outAdded (when given) gets the
  // rows as stored.
  int addRowsReplacingSelection(U_array* rows, U_val* outAdded);

  // ---- Row insertion (rows/vey_row_insertion.h) ----
  Vey_rowInsertion& rowInsertion() override { return *rowInsertion_; }

  // ---- Deleting, cutting, duplicating and pasting (clipboard/vey_session_clipboard.h) ----
  Vey_sessionClipboard& clipboard() override { return *clipboard_; }

  // ---- Property fields and panels (properties/vey_session_properties.h) ----
  Vey_sessionProperties& properties() override { return *properties_; }

  // ---- Columns, metrics and blueprints (columns/vey_session_columns.h) ----
  Vey_sessionColumns& columns() override { return *columns_; }
  using BlueprintRead = Vey_sessionColumns::BlueprintRead;
  using EdgeHit = Vey_sessionColumns::EdgeHit;
  using TableMetrics = Vey_sessionColumns::TableMetrics;

  // ---- The layout map (canvas/vey_layout_canvas.h) ----
  Vey_layoutCanvas& layoutCanvas() override { return *layoutCanvas_; }

  // ---- The window's document (vey_session_window_content.cpp) ----------------------
  // The document is built on the first update; later updates replace the
  // table element alone and change the top panel only where its texts or
  // widths changed.
  int buildWindowContent();
  // The filter input's text: the phrase's filter part.
  void setFilterInputText(const char16_t* text);
  // The top panel's selector shows the text, marked beingChanged while the
  // menu of the popup type is open; the text node changes only with the
  // text. 1 without the selector.
  int showSelectorState(U_symbol* text, U_symbol* popupType);
  // The translation of a "||" text, interned.
  U_symbol* localizedSymbol(const char16_t* text);
  // Script: the applied blueprint's label, else the custom layout.
  int updateBlueprintSelector() override;
  // Layout: the layout view's position filter, or all positions. Parts: the
  // collection's title, or without one the parts window type's. 1 for the
  // other kinds or before the document.
  void updateCollectionSelector() override;
  int refreshCollectionSelector();
  int updateTopPanelWidths();
  U_map* filterInputNode() const { return filterInput_.isMap() ? filterInput_.getMapZ() : nullptr; }
  U_map* topPanelNode() const { return topPanel_.isMap() ? topPanel_.getMapZ() : nullptr; }
  U_map* selectorNode() const { return selector_.isMap() ? selector_.getMapZ() : nullptr; }
  // The text the selector shows (borrowed; null before the document).
  const char16_t* selectorText() const { return selectorTextShown_ ? selectorTextShown_->name_ : nullptr; }
  // Renders that rebuilt the table element, for the tests.
  int32_t tableBuildCount() const { return tableBuildCount_; }
  // The selector tokens of the filter bar laid out in the share of the
  // filter group's width (made on first use; null before the document).
  int layoutFilterBar(double share);
  K_filterBarLayout* filterBarLayout() const { return filterBarLayout_; }
  // The selector tokens of a filter text become the filter bar's; a change
  // invalidates the document.
  void updateFilterTokens(const char16_t* filterText);
  // The tokens of the filter input's text ([[key values] ...], borrowed).
  U_array* filterTokens() const { return filterTokens_.getArrayZ(); }
  // The table phrase as stored (null after release).
  const char16_t* storedPhrase() const { return tablePhrase_.getWcsPermissive(); }
  // The columns were fitted at the em: the window's rows are made again.
  void takeFittedEm(double em) {
    domRows_ = U_val::newArray();
    emToPoints_ = em;
  }
  double emToPoints() const { return emToPoints_; }
  // The name under which the filter tokens show the column: its translated
  // heading, else the key. A new text.
  U_array* newColumnDisplayName(U_symbol* key);

  // ---- The window's place and notices (vey_session_view_refresh.cpp) -----------------
  // Attaches the window again when its placement (detached, show active,
  // active parts collection, shown) changed since the last attachment.
  void refreshView();
  // Mode 0: the icon became available; the rows whose preview cell shows it
  // are rebuilt (1 without an icon). Mode 1: the icon cache was reset; every
  // row is rebuilt.
  int iconCacheChanged(int mode, const U_val& icon) override;
  // 1 when no shown row holds the icon.
  int refreshIconCells(const U_val& icon);
  // Script, per-show settings and parts rebuild their rows.
  void userSettingChanged();
  // The application's tick, script and parts: the pointer resting more than
  // kPreviewRestSeconds within kPreviewNearTopPoints below the top of an
  // effect's icon cell, no button down, opens the previewer below the cell;
  // an open previewer follows the pointer to another row's icon at once.
  // *outMore asks for more ticks. 1 without a window.
  static constexpr double kPreviewRestSeconds = 0.25;
  static constexpr double kPreviewNearTopPoints = 4;
  int updateVdlPreviewer(bool* outMore) override;
  int openPreviewerForHoveredRow();
  // The icon column of the script, the insert buttons of the parts.
  bool isPreviewIconColumn(int32_t column);
  int32_t previewedRow() const { return previewedRow_; }

  // ---- Table callbacks (vey_session_callbacks.cpp) ------------------------------------
  // The callbacks the table view sends that are not input: highlights,
  // assembly and text-index questions, the indicated row followed by the
  // timeline, the hovered cell of the previewer. Ok and *out when the name
  // is one of them, else 1.
  int handleTableNotice(U_val* out, U_symbol* name, U_array* args);
  // The selection or data of the table changed: (kind, editSession, change)
  // to the show, or without a show to the collection; a change this causes
  // inside the notice is not passed on again.
  void notifyOwnerOfChange();
  bool assemblyFormIsVacuous();
  void followIndicatedRow();
  // The hovered cell the previewer reads: column, row, origin and size in
  // points.
  int32_t hoverCellColumn() const { return hoverCellColumn_; }
  int32_t hoverCellRow() const { return hoverCellRow_; }

  // ---- Input (vey_session_input.cpp) ---------------------------------------------------
  // A command queued through the application: [<verb> <session> args...],
  // each argument quoted so that a row map arrives as data.
  int queueCommand(U_symbol* verb, std::initializer_list<U_val> args);
  void playSound(U_symbol* sound);
  // A part released over a script row replaces that event's part; over the
  // parts table the drag is cancelled.
  void buttonStateUpOverDataRow(int32_t row);
  // The filter bar's menu (context type filterBar) at the event's point.
  void openFilterBarMenu(U_map* event);
  // A right-click selects as a click would unless the row is selected: the
  // row alone for column 0 or when forced, else the cell as a box unless a
  // box holds it (one change scope). 1 without the displayed row.
  int selectBoxOrRowIfUnselected(int32_t column, int32_t row, bool forceRow);
  // The context type of a cell's menu (row -1: the header).
  U_symbol* cellContextType(int32_t column, int32_t row);
  // The menu of the cell (row -1: its header cell) at the point in document
  // points: contextType, the row's sid, cellCoordinates {x y} and
  // windowType. Nothing (1) for column -1 or the line-number header.
  int openCellContextMenu(int32_t column, int32_t row, glm::dvec2 points);
  // A parts row's insert button (trigger) or the start of its drag.
  U_val partsRowButton(bool trigger, int32_t row);
  // Positions session: unless exactly one row is selected, the selected row
  // first by position name (every row when none is selected) alone. 1 for
  // another kind or no rows.
  int selectBestSinglePosition() override;

  // The consolidation in force (element 0 of the table-format slot;
  // vey_edit_session_columns.cpp).
  U_val consolidation() override;

  // ---- Renaming and new row names (rows/vey_row_naming.h) ----
  Vey_rowNaming& rowNaming() override { return *rowNaming_; }

  // ---- Printing (printing/vey_session_printing.h) ----
  Vey_sessionPrinting& printing() override { return *printing_; }
  using LabelSheetPlan = Vey_sessionPrinting::LabelSheetPlan;
  using SiteLayoutPagePlan = Vey_sessionPrinting::SiteLayoutPagePlan;
  using TablePagePlan = Vey_sessionPrinting::TablePagePlan;
  using TablePageSettings = Vey_sessionPrinting::TablePageSettings;
  using TableViewState = Vey_sessionPrinting::TableViewState;

  U_symbol* languageSeen() const { return languageSeen_; }

  // ---- The language the document was last rendered in ------------------------------
  // The language became the one seen: the document renders again.
  void noteLanguageChange(U_symbol* language) {
    languageSeen_ = language;
    languageChanged_ = true;
  }

  // ---- Operation forms, the effect form and dialog events (forms/vey_session_forms.h) ----
  Vey_sessionForms& forms() override { return *forms_; }

  // The program-wide id counter (what the next session draws first).
  static int32_t nextSessionId();

 private:
  void makeTableView(K_table* given, U_symbol* tableName);
  void makeWindow();
  void releaseDomNodes();

  std::unique_ptr<Vey_tableEditor> tableEditor_;
  std::unique_ptr<Vey_rowInsertion> rowInsertion_;
  std::unique_ptr<Vey_rowNaming> rowNaming_;
  std::unique_ptr<Vey_sessionClipboard> clipboard_;
  std::unique_ptr<Vey_sessionSelection> selection_;
  std::unique_ptr<Vey_sessionColumns> columns_;
  std::unique_ptr<Vey_sessionPrinting> printing_;
  std::unique_ptr<Vey_layoutCanvas> layoutCanvas_;
  std::unique_ptr<Vey_sessionProperties> properties_;
  std::unique_ptr<Vey_sessionForms> forms_;
  Vey_appApi* app_ = nullptr;
  Vey_show* show_ = nullptr;
  Vey_auxParts* collection_ = nullptr;
  int32_t collectionId_ = 0;
  int32_t kind_ = 0;
  U_map* dataMap_ = nullptr;
  K_rowStoreApi* rowStore_ = nullptr;
  K_table* tableView_ = nullptr;
  K_windowApi* window_ = nullptr;
  K_domApi* dom_ = nullptr;
  K_platformApi* platform_ = nullptr;
  U_evaluator* evaluator_ = nullptr;
  U_map* scriptObject_ = nullptr;
  U_val uiSoundPlayer_;
  U_val addRowAction_, gearButtonAction_, addressingButtonAction_;
  int32_t saveMarkCount_ = 0;
  int32_t idleMarkCount_ = 0;
  bool windowDetached_ = false, windowShown_ = false, showIsActive_ = false;
  int32_t activePartsIdSeen_ = 0;
  U_val tablePhrase_;
  U_val filterTokens_;
  U_val tableFormat_;
  double emToPoints_ = 1.0;
  U_val domRows_;
  int32_t lastDomRow_ = -1, lastDomRowFlags_ = 0;
  Vey_layoutGui* layoutGui_ = nullptr;
  Vey_layoutViewState* layoutViewState_ = nullptr;
  int32_t layoutGuiId_ = 0, printId_ = 0;
  int32_t backgroundImageId_ = -1;
  double pageWidthSeen_ = 0, pageHeightSeen_ = 0, scrollHeightSeen_ = 0;
  U_symbol* languageSeen_ = nullptr;
  int32_t hoverCellColumn_ = -1, hoverCellRow_ = -1;
  double hoverCellOrigin_[2] = {0, 0}, hoverCellSize_[2] = {0, 0};
  bool hoverNearTop_ = false;
  int32_t hoveredRow_ = -1, previewedRow_ = -1;
  double hoverStartTime_ = 0;
  int32_t dialogInteractionCount_ = 0;
  int32_t tableBuildCount_ = 0;
  bool languageChanged_ = false;
  // The document nodes the window content keeps (owned references).
  U_val tableNode_, rootNode_, bodyNode_, filterInput_, gearLink_, addressingLink_;
  U_val tableScrollBar_, tableScrollHandle_, topPanel_, filterGroup_, addRowLink_, bottomCoverNode_;
  U_val selector_, selectorText_, selectorTurnDown_;
  U_symbol* selectorTextShown_ = nullptr;
  bool selectorBeingChanged_ = false;
  double blueprintSelectorWidth_ = -1;
  K_filterBarLayout* filterBarLayout_ = nullptr;
  bool notifyingOwner_ = false;
  // The keys newRow handed out (one-key maps) since the store's data change
  // count was newRowKeysChangeCount_.
  U_val newRowKeys_;
  int newRowKeysChangeCount_ = -1;
  // The editors, each holding the session as its core.
  Vey_sessionChains chains_{*this};
  Vey_sessionTiming timing_{*this};
  Vey_sessionChoreography choreography_{*this};
  Vey_sessionGeometry geometry_{*this};
  Vey_sessionRacks racks_{*this};
  Vey_sessionParts parts_{*this};
};
