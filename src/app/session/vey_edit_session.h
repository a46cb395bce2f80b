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
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/session/chains/vey_event_grouping.h"
#include "app/session/chains/vey_session_chains.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/positions/vey_session_geometry.h"
#include "app/session/racks/vey_rack_form_descriptions.h"
#include "app/session/racks/vey_session_racks.h"
#include "app/session/timing/vey_session_timing.h"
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
                        public Vey_sessionCore {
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
  U_symbol* tableName() const;
  int32_t collectionId() const { return collectionId_; }
  int32_t layoutGuiId() const { return layoutGuiId_; }
  int32_t printId() const { return printId_; }
  K_table* table() override { return tableView_; }
  U_map* dataMap() const { return dataMap_; }
  K_windowApi* window() const { return window_; }
  K_domApi* dom() const { return dom_; }
  // The map that carries the session for scripts (borrowed).
  U_map* scriptObject() const { return scriptObject_; }
  Vey_layoutGui* layoutGui() const { return layoutGui_; }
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
  K_rowStoreApi* store() const override { return rowStore_; }
  Vey_show* show() const override { return show_; }
  Vey_appApi* app() const override { return app_; }
  K_platformApi* platform() const override { return platform_; }
  U_evaluator* evaluator() const override { return evaluator_; }
  Vey_sessionCore* siblingCore(int kind) const override { return siblingSession(kind); }
  int32_t firstFreeNumberAt(U_array* assigned, U_symbol* key) override {
    return firstFreeNumber(assigned, rowStore_, key);
  }
  // The views' edits, answered by the editors.
  int offsetSelectedTimes(int64_t delta, U_symbol* key, bool alignToSnapToFps) override {
    return timing_.offsetSelectedTimes(delta, key, alignToSnapToFps);
  }
  int popEditGroup() override { return chains_.popEditGroup(); }
  int moveSelectedModelsBy(const U_dvec3& offset, bool keepAboveGround, bool followGround) override {
    return geometry_.moveSelectedModelsBy(offset, keepAboveGround, followGround);
  }
  int moveSelectedPositionsBy(const U_dvec3& offset, bool keepAboveGround, bool followGround, bool terrainOnly,
                              const std::vector<Vey_representedModel*>* models) override {
    return geometry_.moveSelectedPositionsBy(offset, keepAboveGround, followGround, terrainOnly, models);
  }
  int rotateSelected(double angle, int mode, std::optional<double> gizmoHeading, std::optional<double> gizmoRoll,
                     const U_dvec3& pivot, const U_dvec3& axis, bool keepAboveGround, bool followGround,
                     bool terrainOnly, bool inModelFrame, int32_t modelRef, const U_dvec3& modelTranslation,
                     const U_fori& modelRotation, const std::vector<Vey_representedModel*>* models) override {
    return geometry_.rotateSelected(angle, mode, gizmoHeading, gizmoRoll, pivot, axis, keepAboveGround, followGround,
                                    terrainOnly, inModelFrame, modelRef, modelTranslation, modelRotation, models);
  }
  int dropSelectedPositionsOnSurface(const U_dvec3& grabPoint, const U_dvec3& dropPoint, const U_fori& grabRotation,
                                     const U_fori& dropRotation, const U_dvec3& targetTranslation,
                                     const U_fori& targetRotation, int32_t targetModelRef,
                                     const U_dvec3& surfaceNormal) override {
    return geometry_.dropSelectedPositionsOnSurface(grabPoint, dropPoint, grabRotation, dropRotation, targetTranslation,
                                                    targetRotation, targetModelRef, surfaceNormal);
  }
  int reseatOnGroundNear(double x, double z, double radius, bool skipRowsOnModels) override {
    return geometry_.reseatOnGroundNear(x, z, radius, skipRowsOnModels);
  }
  int translateSelectedBy(const U_dvec3& offset, bool round) override {
    return geometry_.translateSelectedBy(offset, round);
  }
  int rotateSelectedAboutPivot(double angle, const U_dvec3& pivot, const U_dvec3& axis, bool roundCoordinates,
                               bool roundAngles) override {
    return geometry_.rotateSelectedAboutPivot(angle, pivot, axis, roundCoordinates, roundAngles);
  }
  int rotateSelectedRackAngles(double heading, double pitch, double roll, bool snap) override {
    return geometry_.rotateSelectedRackAngles(heading, pitch, roll, snap);
  }
  int offsetSelectedPanTiltSpin(const U_dvec3& offset) override { return geometry_.offsetSelectedPanTiltSpin(offset); }
  int keepPositionsOfSelected() override { return geometry_.keepPositionsOfSelected(); }
  int setPositionOfSelected(U_symbol* name) override { return geometry_.setPositionOfSelected(name); }
  int dragSelectedCrop(int32_t offset, bool endHandle, U_symbol* startKey, U_symbol* endKey, U_symbol* startTimeKey,
                       int32_t limit) override {
    return geometry_.dragSelectedCrop(offset, endHandle, startKey, endKey, startTimeKey, limit);
  }
  int dragSelectedFade(int32_t offset, bool outHandle, U_symbol* inKey, U_symbol* outKey, int32_t limit) override {
    return geometry_.dragSelectedFade(offset, outHandle, inKey, outKey, limit);
  }
  int removeEventsOverwrittenByMove(U_array* removed, int32_t* count, const std::set<int32_t>& movedTimes,
                                    const std::set<int32_t>& extraTimes, int32_t offset) override {
    return geometry_.removeEventsOverwrittenByMove(removed, count, movedTimes, extraTimes, offset);
  }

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
  U_array* assembledRows();
  // A new array: the selected originals of the shown rows, in display order.
  U_array* selectedRows();
  void unselectAll() override;
  // Ends the box selection; the row selection stays.
  void clearSelection();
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
  void attachWindow(bool windowDetached, U_symbol* appWindowType, bool showIsActive, int32_t activePartsId);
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
  U_val executeSynchronousCommand(U_array* args);
  U_val executeSynchronousCommandForScript(U_array* rest) override { return executeSynchronousCommand(rest); }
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
  U_val handleDomEventOptionalArgs(U_array* args) override;

  // ---- Columns (vey_edit_session_columns.cpp) ----------------------------------------
  // A new array of choices: [blank "---"] first when asked, then [key
  // "translated heading"] per column of the table, without the computed
  // parts columns and the columns whose key or heading cannot be read.
  U_val columnSelectorValues(bool withBlank);
  U_val columnChoices(bool withBlank) override { return columnSelectorValues(withBlank); }

  // ---- Phrases (vey_edit_session_phrases.cpp) -----------------------------------------
  // The phrase of the text normalised by the table, with the operation's
  // change (a new edit group, a new sort, value terms of a cell or of the
  // values at the key) and the addressing clauses (the overrides that are
  // not null when asked, else the text's own). 0 and a new text, or 1 when
  // the table cannot read the text.
  using PhraseChange = Vey_phraseChange;
  int currentTablePhrase(U_array** outPhrase, const char16_t* text, const PhraseChange& change) override;
  // The current phrase with the change applied becomes the table's phrase,
  // shown in the filter input, and the table is redrawn. 1 when the table
  // cannot read it.
  int applyPhraseChange(const PhraseChange& change);
  // The normalised text split: 0 and new texts for the outputs asked for,
  // or 1 when the table cannot read it.
  int splitCurrentFilterBarPhrase(const char16_t* text, U_array** outSort, U_array** outFilter, U_array** outEditGroup,
                                  U_array** outPin, U_array** outSlat, U_array** outModule, U_array** outRck);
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
  U_val newPositionRows(int count, int digits, const U_dvec3& point, bool avoidOthers) override {
    return geometry_.newPositionRows(count, digits, point, avoidOthers);
  }
  int addRowsReplacingSelection(U_array* rows) override;
  int addPart(U_map* row, bool fillSuggestions, bool quiet) override {
    return parts_.addPart(row, fillSuggestions, quiet);
  }
  int arrangePositions(double length) override { return choreography_.arrangePositions(length); }
  U_val newUsedChainNumbersMap() override { return timing_.newUsedChainNumbersMap(); }
  void refreshWindow() override;
  void redrawDocument() override;
  U_map* documentNode() override;
  int updateWindowContent(K_domApi* document) override;
  int testAndUpdateWindowContent() override;
  void overrideCursor(int* cursorId) override;

  // ---- Selection (vey_session_selection.cpp) -------------------------------------------
  // Each runs in one change scope of its table and never records an undo
  // step. 0 for success, 1 for failure (a kind the operation is not for
  // changes nothing).
  // Selects every shown row's originals, or unselects them when asked and
  // all are already selected; rows the filter hides keep their state.
  int selectAll(bool invertIfAllSelected);
  int endBoxSelection();
  // [... :singleSelected ... :sid <sid> ...]: a click selection.
  int selectIfUnselected(U_array* args);
  // A row already selected keeps the selection as it is; else the box
  // becomes the selection when the sid is in it, or the row alone is
  // selected. 1 when no row has the sid.
  int selectSidIfUnselected(int32_t sid, bool notifyDesignView);
  // The click selection at the sid (without the design view), widened to
  // the whole groups of the selected events; [... :sid <sid> ...] is the
  // argument form (1 without a sid).
  int selectSidIfUnselectedAndSelectGroups(int32_t sid);
  int selectIfUnselectedAndSelectGroups(U_array* args);
  // Script session only: every row of a subgroup (under the edit group) that
  // holds a selected event is selected, the rows of other subgroups and
  // outside the edit group unselected; rows in the edit group itself keep
  // their selection.
  int selectGroupsOfSelectedEvents();
  int convertBoxToRowSelectionAtSid(int32_t sid, bool* applied);
  // 1 without a box or with an empty one.
  int convertBoxToRowSelection();
  // The selected flights (chains whole unless asked not to).
  int numSelectedFlights(int32_t* out, bool doNotKeepChainsAtomic);
  // Chains of two or more selected rows plus flights of unchained rows.
  int numSelectedFlightsOrChains(int32_t* out);
  // The selected originals of the shown rows.
  int32_t numRepresentedSelectedRows();
  // Every row without a numeric tube selected, every other one unselected.
  int selectEventsMissingTubeAssignments();
  // Rows whose position name has the stem of a selected one's.
  int selectSimilarPositions();
  // Unselects the selected chain rows.
  int unselectChainRows();
  // The first original of the box's first row; 1 without a box or past the
  // last row.
  int boxedRow(U_map** out);
  // The first selected plain original of the shown rows; 1 when none.
  int firstSelectedPlainRow(U_map** out);
  // The first shown row that counts as selected (borrowed), or null.
  U_map* firstSelectedRow();
  // Scrolls the first shown row that counts as selected into view, centred;
  // 1 when no shown row is selected.
  int scrollToFirstSelectedRow();
  // True when the row has no part number symbol or an empty one.
  static bool rowLacksPartNumber(U_map* row);
  // A new map from the part number of every selected row (not blank) to true.
  U_map* selectedPartNumbers();

  // The rows added as the new selection; *outAdded (when given) gets the
  // rows as stored.
  int addRowsReplacingSelection(U_array* rows, U_val* outAdded);

  // What the effect creation form draws on that the application holds: the
  // part numbers of every effects collection (avoided), the table of the
  // active parts collection (for a form from its one selected part) and the
  // collections offered for adding (selector values).
  using EffectFormSources = Vey_effectFormSources;
  // The effect creation form's fields; *out the symbol error when
  // fromSelection finds no single selected part that is not a rack.
  int effectCalculatorFormFields(U_val* out, bool fromSelection, const EffectFormSources& sources);

  // ---- Selection over the show's events (vey_session_event_selection.cpp) ------------
  // Script session only (1 for any other, or when the show's events cannot
  // be taken); script rows the show does not represent keep their state.
  // Events at from <= actionTime < to (-1: no end) join the selection.
  int selectEventsInTimeRange(int32_t from, int32_t to);
  int invertSelectionOfEvents();
  // All events, or none when asked and all are selected already.
  int selectAllRepresentedEvents(bool invertIfAllSelected);
  // Unselected events matching the first selected one in every property the
  // selected ones share, and always in the group.
  int selectSimilarEvents();
  // Exactly the rows under the edit group and the event's subgroup (the
  // first selected event's when no event has the sid); 1 without a subgroup.
  int selectGroupSubtree(int32_t sid);
  // Every row from the box's first row or the first selected row down.
  int selectEventsDown();
  // The other members of the selected rows' chains join the selection.
  int selectMissingChainRows();
  // The events of the part join the selection (after unselecting all when
  // asked); the count is the number of such events.
  int selectAllEventsUsingPart(U_symbol* partNumber, int32_t* outCount, bool clearFirst);
  // Positions session only: all positions, or none when asked and all are
  // selected already.
  int selectAllRepresentedPositions(bool invertIfAllSelected);
  // Positions session only: the script table's selection becomes the events
  // at the selected positions.
  int selectAllAtPosition();
  // Models session only: the positions table's selection becomes the
  // positions standing on the selected models.
  int selectAllAtModel();

  // ---- Row insertion (vey_row_insertion.cpp) ----------------------------------------
  // Rows reach a table as a text table (row 0 names the columns by key or
  // translated heading; the rest are data rows of texts). insertRows fixes
  // them up for the kind (events at the playback time and the selected
  // positions with fresh seeds, chains and groups that do not collide; unique
  // names and references; positions and racks nudged apart) and adds them
  // selected as one undo step. The fix-ups work on the texts, in place: they
  // may append columns and replace cells. Result: the table's add (0 added;
  // 1 for no data rows unless allowEmpty, or a header naming no column); 1
  // without adding when the script fix-ups fail or a new reference or count
  // would pass the 32-bit range; 0 without adding when another kind's fix-up
  // does not apply. timeMs -1 is the playback time; null maps are the call's.
  // A header that names no column adds nothing (1); a cell longer than a
  // column reads (16384 code points) is refused: emptied, and logged.
  int insertRows(U_array* textTable, bool allowEmpty, bool unselectOthers, bool shiftToTime,
                 bool placeAtSelectedPositions, bool newRandomSeeds, U_map* chainMap, int32_t songStart, int32_t timeMs,
                 U_map* groupMap, bool noEditGroupArray, bool noSubgroupRenaming,
                 bool adjustCoordinatesToAvoidCollision, bool pasteRacksAtLayoutCollection);
  // Script rows: missing columns appended, action times from the event time
  // and delays (the eventTime column removed), chains and groups renumbered
  // against those in use, and with placement one copy per selected position.
  // *outEarliest: the earliest action time. 1 for no table or header.
  int normalizeEventRow(U_array* textTable, uint32_t* outEarliest, bool placeAtSelectedPositions, U_map* chainMap,
                        U_map* groupMap, bool noEditGroupArray, bool noSubgroupRenaming);
  // Each 1 for a null or empty table (or one without the key's column where
  // it needs one); the two renumberings answer 2 when a new reference or
  // count would pass 2,147,483,647.
  int offsetTimeColumn(U_array* textTable, int64_t offsetMs, U_symbol* key);
  int fillRandomSeeds(U_array* textTable, U_symbol* key, bool force);
  int earliestKeyFrameTime(U_array* textTable, uint32_t* outEarliest);
  int renumberReferences(U_array* textTable, U_symbol* key);
  int renameUniquely(U_array* textTable, U_symbol* key);
  int spreadCoincidentCoordinates(U_array* textTable, U_symbol* key, U_symbol* groupKey, const U_dvec3& step,
                                  double minimumDistance);
  // 1 when there is nothing to do (no layout view, every position shown,
  // no data rows or no position column).
  int setPositionsFromLayoutFilter(U_array* textTable);
  // Over data rows first .. first + count - 1; 1 for column -1.
  int renumberChainRefs(U_array* textTable, uint32_t first, uint32_t count, U_map* chainsInUse, int32_t chainColumn,
                        U_map* chainMap);
  int renameGroups(U_array* textTable, uint32_t first, uint32_t count, U_map* groupsInUse, int32_t groupColumn,
                   U_map* groupMap, bool noEditGroupArray);
  // The show makes the songs (models) the rows name available from its other
  // open shows. 1 for no data rows or no name column.
  int importSongsOfRows(U_array* textTable);
  int importModelsOfRows(U_array* textTable);
  // The value in the column's editable text at the row's cell.
  int setCellFromValue(const U_val& value, U_array* row, uint32_t cellIndex, uint32_t columnIndex);
  // A new empty row map.
  U_val newEmptyRow();
  // The group names directly below the edit group (below the top with
  // topLevel or without an edit group) of the stored rows, into the map.
  int addGroupNamesAtEditLevel(U_map* map, bool topLevel);
  // Moves the point by the step until it is more than the distance from
  // every finite point; 1 for a zero step. Stops after 100,000 steps.
  static int nudgeApart(U_dvec3* point, const U_dvec3* points, uint32_t count, const U_dvec3& step,
                        double minimumDistance);
  // The show's session of the kind as an edit session, or null.
  Vey_editSession* siblingSession(int kind) const;

  // ---- Deleting, cutting, duplicating and pasting (vey_session_clipboard.cpp) ---------
  // Each compound operation is one undo step. Children modes: 1 delete (the
  // default), 2 ignore (:ignoreChildren), 3 detach (:detachChildren).
  // Layout: the events on the deleted racks lose rack and tube. Other kinds:
  // the table's delete (a box's cells emptied, else the selected rows).
  int deleteSelected(U_array* args);
  int deleteSelectedPositions(int mode);
  int deleteSelectedModels(int mode);
  int deleteSelectedLayoutItems();
  // Script (positions): the selected rows lose position (modelRef); 1 for
  // another kind.
  int detachSelectedEventsFromPositions();
  int detachSelectedPositionsFromModels();
  // Before the table's cut: the events at the selected positions lose their
  // position (the positions on the selected models their modelRef).
  int cutPositions();
  int cutModels();
  // [... :leaveOnlyTheCopiesSelected :noEditGroupArray :noSubgroupRenaming
  // :noFilter :sid <sid> ...]. Positions duplicate with their events (moved
  // by -5/3 of the first one's size along its own third axis), models with
  // their positions and events; the system clipboard is not used.
  int duplicateSelected(U_array* args);
  int duplicateSelectedRows(bool leaveOnlyTheCopiesSelected, U_map* chainMap, U_map* groupMap, bool noEditGroupArray,
                            bool noSubgroupRenaming, bool noFilter) override;
  int duplicateSelectedRowsWithoutRenaming(bool leaveOnlyTheCopiesSelected, bool noFilter);
  int duplicateRowsViaClipboard(bool leaveOnlyTheCopiesSelected, bool isScript, U_map* chainMap, U_map* groupMap,
                                bool noEditGroupArray, bool noSubgroupRenaming, bool noFilter);
  int duplicatePositionsViaClipboard(bool leaveOnlyTheCopiesSelected, bool applyOffset) override;
  int duplicateModelsViaClipboard(bool leaveOnlyTheCopiesSelected);
  // A null text is the clipboard's (1 without one). With a box: a text that
  // names columns pasted on a one-cell box goes in as rows, any other text
  // fills the box. The result is the insertion's (1 when nothing went in).
  int pasteText(const char16_t* text, bool atOriginalTimes, int32_t songStart, int32_t timeMs,
                bool pasteAtOriginalPositionsOnly, bool adjustCoordinatesToAvoidCollision,
                bool pasteRacksAtLayoutCollection);
  int insertPastedText(const char16_t* text, int delimiterKind, bool atOriginalTimes, int32_t songStart, int32_t timeMs,
                       bool pasteAtOriginalPositionsOnly, bool adjustCoordinatesToAvoidCollision,
                       bool pasteRacksAtLayoutCollection);
  // Script: the earliest action time of the text's rows as a paste would
  // place them. Songs: the smallest startTime (an unreadable cell counts 0).
  int earliestEventTimeOfText(const char16_t* text, int delimiterKind, uint32_t* out);
  int earliestSongStartOfText(const char16_t* text, int delimiterKind, int32_t* out);
  int earliestSongStart(U_array* rows, int32_t* out);
  // The first selected event at the time without a part (borrowed); 1 when
  // none, or when several and onlyWhenUnique.
  int selectedEmptyEventAtTime(U_map** out, int32_t timeMs, bool onlyWhenUnique);
  // A new text of the header and the rows whose key cell is not a key of the
  // known map; 1 when no row is left or the key has no column.
  int newTextOfRowsWithUnknownKeys(U_val* out, const char16_t* text, U_symbol* key, U_map* known);

  // ---- Property fields and editable values (vey_session_property_fields.cpp) -------
  // Appends the field of the property (sid -1: the selected rows): kind 1
  // and 2 the x, y, z fields of coordinates (2 indents x), 3 and 4 the h,
  // p, r fields of an angle (4 indents h), any other kind one field (6
  // indented; readOnly applies to it alone). With emptyWhenDifferent a
  // value the rows do not share shows empty, else "undefined". 1, appending
  // nothing, when the key is no column of the table.
  int appendPropertyField(U_array* fields, U_symbol* key, int32_t sid, int kind, bool emptyWhenDifferent,
                          bool readOnly);
  // [sid key option...] (sid -1 or not an integer: the selected rows; the
  // options :deconstructCoordinates, :deconstructAngle,
  // :emptyStringForNonConsensusValues): the editable text the rows share;
  // the symbol error without a key, a column, the row or a selection.
  U_val propertyValueEditableText(U_array* request);
  // Reads each [key text] pair of the edits with its column (malformed
  // pairs, unknown keys and texts that do not read are dropped) and sets
  // them on the row of the sid as one undo step, selecting it. A value of
  // the unique key that another row holds is refused: its key goes to
  // refusedKeys (may be null), so that a caller renames references only
  // when the stored value really changed. 0 when the row exists; 1 without
  // edits or row.
  int setPropertyOfSelected(int32_t sid, U_array* edits, U_symbol* uniqueKey, U_array* refusedKeys = nullptr);
  int setPropertyOfSelectedEvent(int32_t sid, U_array* edits);
  int setPropertyOfSelectedModel(int32_t sid, U_array* edits, U_array* refusedKeys = nullptr);
  int setPropertyOfSelectedPosition(int32_t sid, U_array* edits, U_array* refusedKeys = nullptr);
  int setPropertyOfSelectedSong(int32_t sid, U_array* edits, U_array* refusedKeys = nullptr);
  // Every row whose value at the key is oldValues[i] takes newValues[i]
  // (none when newValues is shorter), as one undo step without selecting.
  int replaceValuesAtKey(U_array* oldValues, U_array* newValues, U_symbol* key);
  // :width and the width at the end of the last field; 1 without fields.
  static int setLastFieldWidth(U_array* fields, double width);

  // ---- Property panels (vey_session_property_panels.cpp) -------------------------------
  // The form of the selected rows (sid -1) or of one row: the symbol error
  // when no selected row is represented, else the fields array. Each for
  // its own table (script, models, positions, songs).
  U_val eventsSelectedPanel(int32_t sid);
  U_val modelsSelectedPanel(int32_t sid);
  U_val positionsSelectedPanel(int32_t sid);
  U_val songsSelectedPanel(int32_t sid);
  // What the events at positions fire: positions (models only), racks (the
  // layout rows at the positions), distinct firing times, events, devices,
  // pins (distinct per rail) and the sorted distinct rail labels.
  struct ContentCounts {
    int32_t positions = 0, racks = 0, cues = 0, events = 0, devices = 0, pins = 0;
    U_val rails = U_val::newArray();
  };
  // Adds the counts of the model (models session) or position (positions
  // session) of the sid; 1 when it is not represented or the script table
  // has no railAddress column.
  int modelContentCounts(int32_t sid, ContentCounts* out);
  int positionContentCounts(int32_t sid, ContentCounts* out);

  // ---- Metrics and column fit (vey_session_column_fit.cpp) --------------------------
  // Lengths in points, each snapped to whole pixels at the resolution.
  struct TableMetrics {
    double availableHeight = 0;
    int32_t numVisibleRows = 1;
    double usableWidth = 0;
  };
  // Mode 1 is the window; any other mode is print. Row padding p in em (the
  // window passes none: 0.75).
  static TableMetrics computeTableMetrics(int mode, double dpi, double em, double pageWidth, double pageHeight,
                                          bool layoutKind, const U_val& rowPadding = U_val());
  static double roundedToNearestPixel(double points, double dpi);
  // The layout map panel of the window: width and height in points.
  static void layoutPanelSize(double dpi, double em, double pageWidth, double pageHeight, double* outWidth,
                              double* outHeight);
  // The shown data columns share the available width in proportion to their
  // template width times their factor; the line-number column keeps its
  // natural width. A window narrower than 10 em plus that column shows it
  // alone.
  void fitColumnWidths(double availableWidth, double em);
  // Template width times factor over the visible data columns and over the
  // visible line-number column.
  void sumColumnWidths(double* outData, double* outLineNumber);
  bool isLineNumberColumn(uint32_t column);
  bool isColumnShownBySession(uint32_t column);
  double columnFactor(uint32_t column);
  // The shown columns in display order.
  std::vector<uint32_t> displayedColumns();
  bool columnsNeedFit() const { return columnsNeedFit_; }
  double tableWidth() const { return tableWidth_; }
  // The column-edge drag: the hit test on a header cell ([:cellAssembledPos
  // [c r] :cellBorderRectPoints [w h] :cursorPosInCellBorderRectPoints [x
  // y]]), its start, its moves, and the resize of a column by a change in
  // points (1 when refused).
  struct EdgeHit {
    int32_t column = -1;
    bool leftEdge = false, nearEdge = false, hit = false;
  };
  EdgeHit hitTestColumnEdge(U_array* args);
  bool hasDataColumnBeside(uint32_t column, bool before);
  int beginColumnResize(U_array* args);
  bool continueColumnResize(U_array* args);
  void updateColumnEdgeHover(U_array* args);
  void updateColumnResizeFeedback();
  int resizeColumn(uint32_t column, bool leftEdge, double change);
  // Changes each data column of the range by its share of the change, none
  // below the minimum; the total change made.
  double scaleColumnsInRange(const std::vector<uint32_t>& columns, double change, double minimum);
  int32_t columnResizeColumn() const { return columnResizeColumn_; }
  // The column-resize cursor while an edge is dragged or hovered; 1 for none.
  int cursorShape(int32_t* outCursor, bool pressed);

  // ---- Table operations (vey_session_table_ops.cpp) ----------------------------------
  // Each rewrite the table refuses leaves the phrase unchanged and answers 1.
  // The phrase becomes the table's filter phrase; the box goes when asked.
  void setTablePhrase(const char16_t* phrase, bool leaveBox);
  const char16_t* tablePhraseText() const;
  // Normalised by the table; the applied blueprint goes when asked and the
  // phrase changes.
  int applyTablePhrase(const char16_t* phrase, bool invalidateTable, bool clearBlueprintOnChange);
  int applyFilterText(const char16_t* text, bool invalidateTable, bool clearBlueprintOnChange);
  // The filter part of the phrase (empty when it cannot be split); a new text.
  U_array* newFilterTextOfPhrase();
  // Codes 2 to 10 of the sort menu and header; others remove the sort.
  int changeSort(int code, U_symbol* key);
  // changeSort of the column's key, with the hover sound; 1 without a key.
  int changeSortAtColumn(int code, int32_t column);
  int sortByColumn(int32_t column);
  int addColumnToSort(int32_t column);
  int reverseColumnSort(int32_t column);
  int resetSort(int32_t column);
  // Filter-bar codes 1 to 9 on the cell at (column, row).
  virtual int modifyFilter(int32_t column, int32_t row, int code);
  int hideColumn(int32_t column);
  int unhideColumn(int32_t column);
  int unhideColumns();
  int hideOrUnhideColumn(int32_t column, bool hide);
  int resetColumnWidths();
  int selectColumn(int32_t column);
  // The filter part of the phrase shown in the filter input (nothing before
  // the document).
  void showPhraseInFilterInput();
  // A selector is a column's value list in the filter text ("position(all)"
  // chooses every value); only columns the template marks canBeSelector
  // take one. Adding replaces the column's selector by one of all values.
  // Removing takes the column's (-1: every column's) selector out, drops the
  // applied blueprint and plays the kerchunk. 1 when refused.
  virtual int addSelector(int32_t column);
  virtual int removeSelector(int32_t column);
  virtual int removeAllSelectors();
  virtual int addOrRemoveSelector(int32_t column, bool add);
  // Whether the filter text holds a selector of the key.
  bool hasSelector(U_symbol* key) const;
  // The column's selector takes the value (a text; keepOthers keeps the
  // values chosen before, else it shows that value alone) or gives it up
  // (its last value gives way to all). 1 when the column has no selector or
  // the value cannot be toggled.
  int toggleSelectorValue(int32_t column, const U_val& value, bool addValue, bool keepOthers);
  // The key's term in the current row filter (a new reference), or
  // undefined.
  U_val columnFilterTerm(U_symbol* key);
  // Script session: filters the position column to the positions selected
  // in the positions table (their shown text). 1 for another kind or when
  // none is selected.
  int filterToSelectedPositions();
  // The K_tableOperationApi keyword on the cell; an unknown keyword is 2.
  int tableOperation(U_symbol* keyword, int32_t column, int32_t row);
  // The filter bar's custom selector of the column adds (add) or removes the
  // value, or takes every value when the value is undefined; shiftHeld (the
  // shift key's state when the value was chosen) keeps the values chosen
  // before. 1 when refused.
  virtual int setCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld);
  // Layout session: the layout view shows the position (vey_allPositions:
  // all of them) and the table filters to it; the zoom is reset when there
  // was no filter or when switching between all positions and one. 1 for
  // another kind or without a view state.
  int setLayoutPositionFilter(U_symbol* position) override;
  // The layout collection selector's choice: the layout filter, and the
  // position alone selected in the positions table.
  int chooseLayoutPosition(U_symbol* position);
  // Positions session: the position's row alone selected (one change
  // scope); 1 without such a row.
  int selectPositionByName(U_symbol* position);
  // Positions session: the position of the only selected row, or null.
  U_symbol* singleSelectedPosition() override;
  void setAppliedBlueprintLabel(U_symbol* label) { appliedBlueprintLabel_ = label; }
  U_symbol* appliedBlueprintLabel() const { return appliedBlueprintLabel_; }
  void clearAppliedBlueprint();

  // ---- The window's document (vey_session_window_content.cpp) ----------------------
  // The document is built on the first update; later updates replace the
  // table element alone and change the top panel only where its texts or
  // widths changed.
  int buildWindowContent();
  // Layout kind: the upper section above the table's lower one, with the
  // top panel and the map's canvas node between the map's two scroll bars
  // (the canvas's events and the bars' are the layout action); the lower
  // section, where the table goes, or null without a canvas. The drawing is
  // brought up to date: the view state takes the node's size, the node's
  // background takes a drawing the map rebuilt, and the bars' thumbs follow
  // the view (vey_session_layout_canvas.cpp). 1 without a canvas.
  U_map* buildLayoutCanvas(U_map* body, U_map* topPanel);
  int refreshLayoutCanvas();
  U_map* layoutCanvasNode() const { return layoutPanel_.isMap() ? layoutPanel_.getMapZ() : nullptr; }
  // Gives the canvas node the size the page leaves it (when it changed).
  int sizeLayoutCanvas();
  // The bar of the map's sideways (false) or vertical (true) scroll bar.
  U_map* layoutScrollBar(bool vertical) const;
  // Sets the bars' thumbs from the view where they changed. 1 without bars.
  int updateLayoutScrollBars();
  // An event on one of the map's bars: a step (of the arrows or the wheel)
  // pans by a twentieth of the visible extent, the thumb puts the view's
  // edge at its place in the world. true.
  U_val handleLayoutScrollBarEvent(U_map* event, bool vertical);
  // The filter input's text: the phrase's filter part.
  void setFilterInputText(const char16_t* text);
  // The top panel's selector shows the text, marked beingChanged while the
  // menu of the popup type is open; the text node changes only with the
  // text. 1 without the selector.
  int showSelectorState(U_symbol* text, U_symbol* popupType);
  // The translation of a "||" text, interned.
  U_symbol* localizedSymbol(const char16_t* text);
  // Script: the applied blueprint's label, else the custom layout.
  int updateBlueprintSelector();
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
  int updateVdlPreviewer(bool* outMore);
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
  int selectBestSinglePosition();

  // The consolidation in force (element 0 of the table-format slot).
  U_val consolidation();
  bool consolidatesChains();
  // [groups chains] flags as the symbol groups, chains, groups_and_chains
  // (undefined for neither); any other value is copied.
  static void consolidationSymbolFromFlags(U_val* out, const U_val& value);
  // A consolidation of one of the forms a table knows (the three symbols, or
  // two booleans optionally followed by an array of keys) as it is; any
  // other value (from a file) undefined.
  static U_val validConsolidation(const U_val& value);

  // ---- Renaming positions, numbered names, new rows (vey_session_renaming.cpp) ------
  // Positions session: the selected positions take the typed name, or a
  // numbered series of it, in the order of their old names; events and
  // layout items follow; one undo step. 1 when nothing is selected, the
  // name is empty with one row selected, or no name could be made.
  int renamePosition(const char16_t* typedName);
  // The first free name of prefix (unless skipBare) and prefix + number,
  // number + 1 ... written with at least width digits, free in the store of
  // the session at the key and among the assigned rows. A prefix too long
  // for the buffer is cut at a whole character; null after 100,000 tries.
  static U_symbol* uniqueNumberedName(const char16_t* prefix, bool skipBare, U_array* assigned, int32_t number,
                                      int32_t width, Vey_editSession* keyed, U_symbol* key);
  static int32_t numberWidthForCount(int64_t n);
  // A new array of the rows' values at the key.
  static U_val valuesAtKey(U_array* rows, U_symbol* key);
  static int32_t firstFreeNumber(U_array* assigned, K_rowStoreApi* store, U_symbol* key);
  U_dvec3 findFreeSpotNear(const U_dvec3& centre, U_array* assigned, bool smallSite, U_array* models, bool behind,
                           bool avoidTaken);
  U_val newPositionRow(U_array* assigned, const U_dvec3& point, bool smallSite, U_array* models, int32_t width,
                       bool behind, bool avoidTaken);
  U_val newModelRow(U_array* assigned, U_symbol* modelName, const U_dvec3& point);
  U_val withFreeRackNumber(U_map* row, U_array* assigned);
  U_val newRackNumberRow(U_array* assigned);

  // ---- Blueprints (vey_session_blueprints.cpp) --------------------------------------
  // What a blueprint row configures, read as the session applies it: the
  // phrase (normalised by the table), the visibility overrides, width
  // factors and order values, the consolidation (deep copy; undefined when it
  // is none of the known forms) and the printing settings (shared, pageBreak
  // a deep copy). phraseRead is false when the table could not read it.
  struct BlueprintRead {
    U_val phrase, visibility, widths, consolidation, columnOrder;
    U_val pageBreak, pageSize, pageOrientation, emToPoints, paddingRem, pageTitle;
    bool phraseRead = false;
  };
  // An addressing blueprint of the addressing form's answers, named when a
  // name is given.
  U_val newBlueprintFromPhrase(U_array* formValues, const char16_t* name);
  // The table's present configuration as a blueprint of the window type and
  // subtype; undefined without a window document.
  U_val newBlueprintFromCurrentTable(U_symbol* name, U_symbol* windowType, U_symbol* subtype, const char16_t* phrase);
  // 0 and a new array; 1 when there are none and requireSome.
  int hiddenColumnsForBlueprint(U_val* out, bool requireSome);
  int columnWidthsForBlueprint(U_val* out, bool requireSome);
  void consolidationCopy(U_val* out);
  // A name free in the show's blueprints table (null when none can be made).
  U_symbol* uniqueBlueprintName(const char16_t* prefix, bool skipBare, U_array* assigned, int32_t firstNumber,
                                int32_t width);
  U_val newBlueprintWithUniqueName(U_array* assigned, int32_t width);
  int readTableBlueprint(U_map* blueprint, BlueprintRead* out);
  // The phrase alone; undefined when the table cannot read it.
  U_val readTableBlueprint(U_map* blueprint) override;
  // The table shows the blueprint's configuration; its caption when named.
  int applyBlueprint(U_map* blueprint, bool quiet) override;
  // The name of the first blueprint of this table (type <table>_layout, or
  // the plain table name of older files) that reproduces the table's
  // present configuration; undefined when none does.
  void matchingBlueprint(U_val* out);
  // Positions session: the selected positions take the addressing
  // blueprint (undefined for null) as one undo step.
  int applyAddressingBlueprint(int32_t* outCount, U_symbol* name, bool requireSelection);
  int setConsolidation(const U_val& value, bool quiet);
  int setHiddenColumnsAndWidths(U_array* hidden, U_array* widths);
  U_val visibilityFromHiddenColumns(U_array* hidden);
  U_val widthsFromColumnWidths(U_array* widths);
  int setBlueprintCaption(U_symbol* name, U_symbol* group);
  void clearBlueprintCaption();
  U_symbol* appliedBlueprintName() const { return appliedBlueprintName_; }
  U_symbol* appliedBlueprintGroup() const { return appliedBlueprintGroup_; }
  // Blueprints session: the properties on the row as one undo step.
  int updateBlueprintRow(U_map* row, U_map* props);
  int moveColumn(int32_t column, int32_t direction);
  // ---- Printing tables to files (vey_session_print.cpp) -------------------------------
  // Each print writes one file through a temporary beside it, renamed over
  // the target only when complete, and asks the platform to open it only
  // then; a failed print answers 1 and leaves a previous file as it was.
  // The blueprint (null: the table as it is) holds only for the call.
  // When the application's language is not the one last seen, the document
  // renders again and the language becomes the last seen. Always 0.
  int syncLanguage();
  U_symbol* languageSeen() const { return languageSeen_; }
  // format pdf, csv, txt or xlsx; anything else is 1. lineEnding (1 CR, 2
  // CR LF, 3 LF) and encoding (a write-encoding symbol; any other writes
  // ASCII without a mark) matter for csv and txt only.
  int printTable(const char16_t* path, int lineEnding, U_symbol* encoding, U_symbol* format, U_map* blueprint);
  int printTableCsv(const char16_t* path, int lineEnding, U_symbol* encoding, U_symbol* format, U_map* blueprint);
  int printTableXlsx(const char16_t* path, U_map* blueprint);
  // The file a print of the format writes: the path's known extension
  // replaced by the format's name, or the name appended. A new text.
  char16_t* newPrintPathname(const char16_t* path, U_symbol* format);
  // Writes the bytes safely and, when that worked, asks the platform to
  // open the file; the write's status.
  int writePrintFile(const char16_t* path, const uint8_t* bytes, uint32_t length);
  // The end of a PDF print: when the pages went well (status 0) and gave
  // bytes, they are written to the path (relative to the application
  // folder) and opened; the bytes are released either way. The status.
  int writePdfPrint(const char16_t* path, int status, uint8_t* bytes, uint32_t length);
  // One printed page: the page's root (released here) laid out with the
  // style sheets (an array of names, or none) and the rules; the layout's
  // status, logged when it failed.
  int renderPrintPage(K_domApi* document, K_printerApi* printer, U_map* root, U_array* rules, const U_val& sheets);
  // What a print changes of the table and puts back: the phrase, the
  // consolidation, the column overrides, the blueprint caption and the
  // first visible row.
  struct TableViewState {
    U_val phrase, consolidation, columnWidths, columnOrder, columnShown;
    U_symbol *blueprintLabel = nullptr, *blueprintName = nullptr, *blueprintGroup = nullptr;
    bool columnsNeedFit = true;
    double fittedWidth = 0, fittedEm = 0;
    int32_t firstVisibleRow = 0, numVisibleRows = 1;
  };
  TableViewState saveTableViewState();
  void restoreTableViewState(const TableViewState& state);

  // ---- Table pages (vey_session_table_pages.cpp) -------------------------------------
  // Pages of the table's assembled rows: page settings from the per-user
  // settings, overridden by the blueprint's; lengths in points rounded to
  // whole pixels of 300 dots per inch.
  struct TablePagePlan {
    int32_t pageCount = 0;
    double pageWidth = 0, pageHeight = 0, resolution = 300, em = 10, contentWidth = 0;
    double bottomSpace = 0;
    int32_t rowsThatFit = 1;
    std::vector<int32_t> rowCounts, firstRows;
    std::vector<std::u16string> sectionTitles;
  };
  int printTablePages(const char16_t* path, U_map* blueprint);
  // The page settings of a print: orientation 1 portrait or 2 landscape
  // (the default), size kind 1 Letter (the default) or 2 A4, the em size
  // (default 10, within 2 to 72), the cell padding in ems (default 0.3,
  // within 0 to 2), the page-break array and the title symbol (or null).
  struct TablePageSettings {
    int32_t orientation = 2, sizeKind = 1;
    double em = 10, padding = 0.3;
    U_val pageBreak = U_val::newArray();
    U_symbol* title = nullptr;
  };
  TablePageSettings tablePageSettings(U_map* blueprint);
  // Orientation 1 portrait, 2 landscape; size kind 1 Letter, 2 A4; the em
  // size is the printer's.
  int planTablePages(K_printerApi* printer, int32_t orientation, int32_t sizeKind, U_array* pageBreak, double padding,
                     TablePagePlan* out);
  // Element 0 of the page-break array lists the break keys; keys that name
  // no column are skipped.
  bool rowsDifferInBreakColumns(U_array* pageBreak, U_map* previous, U_map* row);
  // Element 1 lists the section-title keys: ", "-joined "Title: value" of
  // the keys whose column has a title and whose value is not blank.
  std::u16string pageSectionTitle(U_array* pageBreak, U_map* row);
  // The KML root of one page (a new node of the document): the top panel
  // with the page values and the table element of the page's rows.
  U_map* tablePageFrame(K_domApi* document, const TablePagePlan& plan, U_map* values, int32_t pageIndex, bool hasShow);
  // The rules of a page in their order, for em size E and padding p, with
  // the plan's bottom space; a new array.
  static U_array* newTablePageStyleRules(double bottomSpace, double padding);
  // Points rounded to whole pixels of 300 dots per inch, a tie to the even
  // pixel.
  static double printPixels(double points);
  // The effect icons of the rows, when the application can render them
  // now; 1 when it did nothing.
  int prepareEffectIconsForRows();

  // ---- Label pages (vey_session_label_pages.cpp, vey_session_label_sheet.cpp) ------
  // Labels of the assembled rows, one a row, on sheets of a label stock or
  // one a page of the label's own size. Lengths in points.
  struct LabelSheetPlan {
    std::array<double, 22> measurements{};
    std::array<U_symbol*, 8> fields{}, styles{};
    bool acrossRows = false, labelSize = false;
    int32_t columns = 1, rows = 1, pageCount = 0;
    double resolution = 300, em = 10, labelWidth = 0, labelHeight = 0, pageWidth = 0, pageHeight = 0;
    double gapX = 0, gapY = 0, side = 0, top = 0, bottom = 0;
    std::vector<int32_t> labelCounts, firstRows;
    // The header panel: above the sheet (else below), its height.
    bool headerAbove = true;
    double headerHeight = 0;
  };
  // Without a blueprint 1 and nothing done.
  int printLabelPages(const char16_t* path, U_map* blueprint);
  // Orientation 1 portrait, 2 landscape; size kind 1 Letter, 2 A4, 3 the
  // label's size (rotated or not is the print's).
  int planLabelPages(int32_t orientation, int32_t sizeKind, U_array* pageBreak, U_map* blueprint, LabelSheetPlan* out);
  // The blueprint's labelMeasurements (its defaults for a missing array)
  // and labelDesign read as the print reads them.
  std::array<double, 22> labelMeasurements(U_map* blueprint);
  void labelDesign(U_map* blueprint, std::array<U_symbol*, 8>* fields, std::array<U_symbol*, 8>* styles);
  U_map* labelPageFrame(K_domApi* document, const LabelSheetPlan& plan, int32_t pageIndex, int32_t firstRow,
                        int32_t labelCount, U_map* values);
  // The sheet's table, read from its KML text into the document.
  U_map* labelSheetMarkup(K_domApi* document, const LabelSheetPlan& plan, int32_t pageIndex, int32_t firstRow,
                          int32_t labelCount);
  // The sheet's table as KML text.
  std::u16string labelSheetText(const LabelSheetPlan& plan, int32_t firstRow, int32_t labelCount);
  // Full address text to the number of rows on it, a chain counting once.
  static void countRowsPerAddress(std::map<std::u16string, int32_t>* out, U_array* rows);
  static void adjustLabelFieldText(U_val* text, U_symbol* field);
  U_symbol* labelStyleClass(U_symbol* style, U_map* row, const std::map<std::u16string, int32_t>& counts);
  // The header rules and the label style rules of a page; a new array.
  U_array* newLabelPageStyleRules(const LabelSheetPlan& plan);
  // The show's label colour (3 or 6 hex digits) or its default.
  std::u16string labelColor(U_symbol* setting, const char16_t* fallback);
  // The outline width of the label classes.
  double labelOutlineWidth(double labelHeight);
  std::u16string printTitleText();
  // The title a printed page starts with: the show's showName setting when
  // it holds text, else printTitleText.
  std::u16string printBaseTitle();
  // The translated user-interface text ("||" and all), the text itself
  // without "||" when it has no translation.
  std::u16string printLocalized(const char16_t* text);
  // A page setting of a print: the per-user setting, replaced by the
  // blueprint's symbol when it has one (null for neither).
  U_symbol* printPageSetting(U_map* blueprint, U_symbol* key);

  // ---- Site layout pages (vey_session_layout_pages.cpp) -------------------------------
  // Layout diagrams: one page with the map of the whole site, or one page a
  // launch position with its racks, each a top panel above a picture the
  // site layout view draws for the page. Lengths in points.
  struct SiteLayoutPagePlan {
    int32_t pageCount = 0;
    // The position of each page, or vey_allPositions for the site.
    std::vector<U_symbol*> positions;
    double pageWidth = 0, pageHeight = 0, resolution = 300;
    // The side margin M, the top panel's height P and its text's padding,
    // size and rest, the layout panel's size.
    double margin = 0, topPanel = 0, pad = 0, font = 0, rest = 0, panelWidth = 0, panelHeight = 0;
  };
  // Without a blueprint 1 and nothing done. A label page size prints on
  // Letter in landscape.
  int printSiteLayoutPages(const char16_t* path, U_map* blueprint);
  // Orientation 1 portrait, 2 landscape; size kind 1 Letter, 2 A4. A
  // rackLayout plans the positions whose lower-cased name holds the
  // blueprint's filter and that have placed equipment, sorted (no page when
  // none does); any other format one page for vey_allPositions.
  int planSiteLayoutPages(int32_t orientation, int32_t sizeKind, U_map* blueprint, SiteLayoutPagePlan* out);
  // The rows of the session's store whose position is the symbol.
  int32_t numRowsAtPosition(U_symbol* position);
  // The KML root of one page (a new node of the document): the top panel
  // and the layout panel with the picture the layout view draws for the
  // view state (fitted here to the picture; none when the drawing failed).
  U_map* siteLayoutPageFrame(K_domApi* document, const SiteLayoutPagePlan& plan, U_map* values, int32_t pageIndex,
                             Vey_layoutGui* gui, Vey_layoutViewState* state);
  // The page's three rules in their order; a new array.
  static U_array* newSiteLayoutPageStyleRules(const SiteLayoutPagePlan& plan);

  // ---- Dialog events (vey_session_dialog_events.cpp) ---------------------------------
  // Each keeps the linked fields of an open dialog's document consistent
  // after an input event on its target node; the document only changes.
  int handleAddressingDialogEvent(K_domApi* dom, U_map* target);
  int handleAngleOperationDialogEvent(K_domApi* dom, U_map* target);
  int handleTimeOperationDialogEvent(K_domApi* dom, U_map* target);
  int handleEffectDialogEvent(K_domApi* dom);

  // ---- Operation forms (vey_session_operation_forms.cpp, vey_session_show_forms.cpp)
  // [keyword ...]: the form of the keyword's dialog into *out, or the symbol
  // error (an unknown keyword, unreadable per-show settings, a failed
  // precondition). Answers *out.
  U_val operationFormFields(U_val* out, U_array* args);
  // Whether the selected events cannot be made into letters: a shell or a
  // cake among them; vertical letters also need five events or more, each
  // at a position of its own.
  bool selectionUnsuitableForLetters(bool vertical);
  U_val showInformationFormFields(bool withInformation);
  U_val fillDownStartAddressFormFields();
  U_val customModuleFormFields();
  U_val blueprintChoiceFormFields(bool csvExport);
  U_val duplicatingFormFields(U_symbol* keyword);
  U_val lettersFormFields(bool vertical);
  U_val spreadingFormFields(U_symbol* keyword);
  U_val sequenceFormFields(bool byFlights);

  // The program-wide id counter (what the next session draws first).
  static int32_t nextSessionId();

 private:
  // Keeps the table's configuration for the time of a print.
  friend class Vey_scopedBlueprint;
  void makeTableView(K_table* given, U_symbol* tableName);
  void makeWindow();
  void releaseDomNodes();
  // The copy of the selection as a table of texts (the system clipboard is
  // not touched); undefined when the table cannot copy.
  U_val newCopiedTextTable(bool noEditGroupArray, bool noFilter);
  // A cascade's delete of the child's selected rows (its box left first).
  int deleteSelectedRowsOfChild(Vey_editSession* child);
  void logEmptyCopy(U_array* table);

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
  U_val columnWidths_, columnOrder_, columnShown_;
  bool columnsNeedFit_ = true;
  double fittedWidth_ = 0, fittedEmToPoints_ = 0;
  double tableWidth_ = 1.0, emToPoints_ = 1.0;
  U_val domRows_;
  int32_t lastDomRow_ = -1, lastDomRowFlags_ = 0;
  U_symbol *appliedBlueprintLabel_ = nullptr, *appliedBlueprintName_ = nullptr, *appliedBlueprintGroup_ = nullptr;
  int32_t columnResizeColumn_ = -1;
  bool columnResizeLeftEdge_ = false, columnResizeNearEdge_ = false, columnResizeStarted_ = false;
  double columnResizeLastDelta_[2] = {0, 0};
  Vey_layoutGui* layoutGui_ = nullptr;
  Vey_layoutViewState* layoutViewState_ = nullptr;
  int32_t layoutGuiId_ = 0, printId_ = 0;
  int32_t backgroundImageId_ = -1;
  double layoutScrollWidthSeen_ = 0, layoutScrollHeightSeen_ = 0;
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
  // The table rows of the page a print builds (in the printer's document).
  U_val printDomRows_;
  U_val tableScrollBar_, tableScrollHandle_, topPanel_, filterGroup_, addRowLink_, bottomCoverNode_;
  U_val layoutPanel_;
  int32_t layoutGenerationShown_ = -1;
  // The layout kind's sections and the map's scroll bars (their panels and
  // bars), each bar's drag record and the thumb (position, view, total) it
  // was last given.
  U_val upperSection_, lowerSection_, layoutPanelParent_;
  U_val layoutVScroll_, layoutVScrollHandle_, layoutHScroll_, layoutHScrollHandle_;
  K_scrollDragState layoutHScrollTracking_, layoutVScrollTracking_;
  std::array<double, 3> layoutThumbShown_[2] = {};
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
