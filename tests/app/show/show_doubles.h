// Test doubles of the show's neighbours, written from what the show relies
// on: edit sessions over real tables and row stores on the show's data map
// (the tables log the calls the show makes of them), a design window with its
// timeline, and an application that makes them all and records, in one log,
// every call the show makes of them. A fixture may give the show real edit
// sessions instead; the recording ones stay for the tests that read the
// calls the show makes of its tables (the log), feed them what a real table
// cannot be made to answer, or rely on a change reaching the show the moment
// a store changes.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/model/vey_loaded_mesh_list.h"
#include "app/model/vey_model_loader.h"
#include "app/model/vey_sketchup_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_adapters.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"

class U_evaluator;

// The calls made of the doubles, one line each ("invalidate layout 1").
struct CallLog {
  std::vector<std::string> lines;
  void add(const std::string& line) { lines.push_back(line); }
  int count(const std::string& line) const;
  // The lines that begin with the prefix, in order.
  std::vector<std::string> withPrefix(const std::string& prefix) const;
  void clear() { lines.clear(); }
};

std::string nameOf(U_symbol* symbol);

// A real table over the session's store whose calls the show makes are
// also logged ("invalidate script 1", "scope+ script" for an outermost change
// scope, "leaveBox", "translate", "scroll <table> <index> [centred]"). Its
// template is the kind's, with the form texts read into forms as a session
// does, and the column functions not bound yet stand in as the value text
// form both ways (see table_stand_ins.h).
class RecordingTable : public K_table {
 public:
  RecordingTable(int kind, K_rowStoreApi* store, CallLog* log);
  void invalidate(int level, bool textsChanged, bool leaveBox) override;
  int leaveBox() override;
  void setTranslationTable(U_map* translationTable) override;
  int scrollRowIntoView(int32_t row, bool noCentring) override;
  void enterChangeScope(K_tableChangeScope* scope) override;
  void leaveChangeScope(K_tableChangeScope* scope) override;
  // Sets the kind's template with one table of columns in place of its own.
  void setTemplateColumns(U_map* tableTemplate);

 private:
  ~RecordingTable() override = default;
  std::string name() const;
  int kind_;
  CallLog* log_;
};

class RecordingSession : public Vey_editSessionApi, public Vey_viewEditsApi, public K_filterPhraseApi {
 public:
  RecordingSession(const Vey_editSessionParams& params, CallLog* log);
  ~RecordingSession() override;
  int kind() override { return kind_; }
  K_table* table() override { return table_; }
  int dataChangeCount() override { return store_->dataChangeCount(); }
  int changeCount() override { return store_->changeCount(); }
  bool hasUnsavedChanges() override { return dataChangeCount() != saveMark_; }
  void setModified(bool modified) override { saveMark_ = modified ? -1 : dataChangeCount(); }
  int changeMark() override { return changeMark_; }
  void setChangeMark(bool changed) override { changeMark_ = changed ? -1 : dataChangeCount(); }
  void clearHover() override;
  void setTableBindings(U_map* bindings) override;
  void unselectAll() override { table_->unselectAll(); }
  bool isEditingText() override { return editingText; }
  U_symbol* groupingMode() override { return grouping; }
  void setGroupingMode(U_symbol* mode) override { grouping = mode; }
  // Whether a cell is being edited, and the grouping mode: the test's.
  bool editingText = false;
  U_symbol* grouping = nullptr;
  // The header names columns as the table matches them; each non-empty
  // field of an editable column is read by the table's column reader in its
  // lenient form (error leaves the key unset).
  int insertRows(U_array* csvRows) override;
  // Adds the rows (perShowSettings rows get their k_sortIndex); 1 when none
  // was added.
  int insertRowMaps(U_array* rows) override;
  int setPerShowSettingRow(U_symbol* name, const U_val& value) override;
  U_array* consolidationBox() override { return consolidationBox_.getArrayZ(); }
  // A keyed table's blank row carries a fresh key ("new1", "new2", ...), as
  // its store refuses a row without one.
  U_val newRow() override;
  // Rows {position "P<n>" coordinates [x y z]}, n counting on from the rows
  // there, each 1 m further along x; logged.
  U_val newPositionRows(int count, int digits, const U_dvec3& point, bool avoidOthers) override;
  int addRowsReplacingSelection(U_array* rows) override;
  // Through the show's suggestions when asked; a row of a known part number
  // updates that part.
  int addPart(U_map* row, bool fillSuggestions, bool quiet) override;
  // The selected rows along x from 0, evenly over the length; logged.
  int arrangePositions(double length) override;
  Vey_viewEditsApi& viewEdits() override { return *this; }
  // The 3D view's position drags, logged ("moveSelectedPositionsBy x y z"
  // with the offset to hundredths, "dropSelectedPositionsOnSurface x y z"
  // with the drop point); Ok.
  int moveSelectedPositionsBy(const U_dvec3& offset, bool keepAboveGround, bool followGround, bool terrainOnly,
                              const std::vector<Vey_representedModel*>* models) override;
  int dropSelectedPositionsOnSurface(const U_dvec3& grabPoint, const U_dvec3& dropPoint, const U_fori& grabRotation,
                                     const U_fori& dropRotation, const U_dvec3& targetTranslation,
                                     const U_fori& targetRotation, int32_t targetModelRef,
                                     const U_dvec3& surfaceNormal) override;
  U_val newUsedChainNumbersMap() override;
  U_val currentFilterBarPhrase() override { return U_val::newText(filterBarPhrase.c_str()); }
  // Logs "applyBlueprint <table> <blueprint>" and " quiet" when quiet.
  int applyBlueprint(U_map* blueprint, bool quiet) override;
  // From the template's columns, titles through the application's
  // translations.
  U_val columnChoices(bool withBlank) override;
  // The phrase's clauses: each "name( ... )" after "//" as a text; the text
  // before "//" as one more clause. Undefined when a clause is not closed.
  U_val splitCurrentFilterBarPhrase(const char16_t* phrase) override;
  // The blueprint's filter text and "sort( <its sort> )"; undefined when
  // the blueprint's readTableBlueprintFails is set.
  U_val readTableBlueprint(U_map* blueprint) override;
  void refreshWindow() override;
  void redrawDocument() override;
  // The node is the test's to set; filling a window's document and the
  // update before a render are logged ("updateWindowContent <table>",
  // "testAndUpdateWindowContent <table>"); the cursor is cursorOverride
  // when set (not 0).
  U_map* documentNode() override { return node; }
  int updateWindowContent(K_domApi* document) override;
  int testAndUpdateWindowContent() override;
  void overrideCursor(int* cursorId) override {
    if (cursorOverride != 0) *cursorId = cursorOverride;
  }
  U_map* node = nullptr;
  int cursorOverride = 0;
  // The parts table's filter phrase: a term is the text "<key>(all)"; a
  // column's choices are the distinct readable texts of its cells in row
  // order (the phrase's terms all let everything through); each request is
  // logged with the phrase it got.
  K_filterPhraseApi* filterPhraseApi() override { return kind_ == Vey_tables::KindParts ? this : nullptr; }
  U_val newAllChoicesTerm(U_symbol* columnKey) override;
  int newChoiceList(U_val* out, U_symbol* columnKey, U_array* phrase) override;
  U_val newDefaultChoiceList(U_symbol* columnKey) override;
  // Columns whose choices cannot be computed.
  std::vector<std::string> failingChoiceColumns;
  std::u16string filterBarPhrase;
  // The last bindings the table was given.
  U_val bindings;

  K_rowStoreApi* store() { return store_; }
  Vey_editSessionParams params;
  // While set, changes are not reported: as when another table's undo
  // changes this store and only that table's session reports.
  bool silent = false;

 private:
  int kind_;
  CallLog* log_;
  K_rowStoreApi* store_ = nullptr;
  RecordingTable* table_ = nullptr;
  U_val consolidationBox_ = U_val::newArray({U_val()});
  int saveMark_ = 0;
  int changeMark_ = 0;
  int blankRows_ = 0;
};

class RecordingTimeline : public Vey_timelineApi {
 public:
  explicit RecordingTimeline(CallLog* log) : log_(log) {}
  int currentTimeMs() override { return currentTimeMs_; }
  void requestRedraw() override { log_->add("timeline redraw"); }
  void reapplyVisibleRangeAllowingOverscroll() override { log_->add("timeline reapplyVisibleRangeAllowingOverscroll"); }
  int setVisibleRange(int32_t spanMs, int32_t startTimeMs, bool allow) override;
  void hover(Vey_hoverResult* result) override {
    if (hovered) *result = *hovered;
  }
  int interactionMode() override { return interactionMode_; }
  U_val lastTriggeredEventSids(int32_t timeMs) override;
  U_val eventSidsAtTime(int32_t timeMs) override;
  void zoomBySteps(int steps) override { log_->add("timeline zoom " + std::to_string(steps)); }
  int setCurrentTimeAnchored(int64_t time, bool snap, int mode, double leftFraction, double rightFraction) override {
    log_->add("timeline setCurrentTimeAnchored " + std::to_string(time) + (snap ? " snap " : " exact ") +
              std::to_string(mode) + " " + std::to_string(leftFraction) + " " + std::to_string(rightFraction));
    return 0;
  }
  void eventCounts(int* outEvents, int* outUnplacedRows, int* outSelectedEvents, double* outPriceSum) const override {
    *outEvents = counts[0], *outUnplacedRows = counts[1], *outSelectedEvents = counts[2];
    *outPriceSum = priceSum;
  }
  int currentTimeMs_ = 0;
  int interactionMode_ = 0;
  // What eventCounts answers: events, unplaced rows, selected events.
  int counts[3] = {0, 0, 0};
  double priceSum = 0;
  // What the timeline reports under the pointer (null: nothing).
  const Vey_hoverResult* hovered = nullptr;
  // The sids triggered at the current time; the sids per event time.
  std::vector<int> triggered;
  std::map<int, std::vector<int>> sidsAtTime;
  int durationMs_ = 0;

 private:
  CallLog* log_;
};

class RecordingDesignWindow : public Vey_designWindow {
 public:
  RecordingDesignWindow(const Vey_designWindowParams& given, CallLog* log) : params(given), timeline_(log), log_(log) {}
  Vey_timelineApi* timeline() override { return &timeline_; }
  void invalidate() override { log_->add("designWindow invalidate"); }
  void requestDesignViewRedraw() override { log_->add("designView redraw"); }
  int lastDrawnTimeMs() override { return lastDrawnTimeMs_; }
  void invalidateLayoutDocument() override { log_->add("layoutDocument invalidate"); }
  Vey_cameraController* cameraController() override { return &camera; }
  void hover(Vey_hoverResult* result) override {
    if (hovered) *result = *hovered;
  }
  int designViewInteractionMode() override { return interactionMode; }
  bool showsModeHint() override { return modeHint; }
  bool modeHint = false;
  void setNewEventSids(U_map* sids) override;
  void tick() override { log_->add("designWindow tick"); }
  void refreshCameraPresets() override { log_->add("designView refreshPresets"); }
  void selectCameraPreset(U_symbol* name) override { log_->add("designView selectPreset " + nameOf(name)); }
  int removeCameraKeyFrame() override {
    log_->add("designView removeKeyFrame");
    return 0;
  }
  int removeCameraPreset() override {
    log_->add("designView removePreset");
    return 0;
  }
  void reacquireShowRenderer() override { log_->add("designView reacquireShowRenderer"); }
  // The node, the 3D view's window and the flags are the test's to set; a
  // layout is logged ("designWindow layoutViews").
  U_map* documentNode() override { return node; }
  int layoutViews(K_domApi*) override {
    log_->add("designWindow layoutViews");
    return 0;
  }
  K_windowApi* designViewWindow() override { return viewWindow; }
  bool hasHoverTarget() override { return hovered != nullptr; }
  bool designViewMouseHeld() override { return mouseHeld; }
  bool viewDragging() override { return dragging; }
  void setCurrentPosition(int32_t sid) override { currentPosition = sid; }
  void clearDesignViewMouseHeld() override { mouseHeld = false; }
  U_map* node = nullptr;
  // The sid last made the 3D view's current position (-1: none yet).
  int32_t currentPosition = -1;
  K_windowApi* viewWindow = nullptr;
  bool mouseHeld = false;
  bool dragging = false;
  const Vey_hoverResult* hovered = nullptr;
  int interactionMode = 0;
  Vey_designWindowParams params;
  Vey_cameraController camera;
  RecordingTimeline timeline_;
  int lastDrawnTimeMs_ = 0;

 private:
  CallLog* log_;
};

class RecordingAddresser : public Vey_addresser {
 public:
  const char16_t* railAddressTemplateOfController(U_symbol* controllerType) override;
  U_val timeUnitOfController(U_symbol* controllerType) override;
  const char16_t* railAddressTemplateOfModuleType(U_symbol* moduleType) override;
  U_symbol* controllerTypeOfModuleType(U_symbol* moduleType, U_symbol* fallback) override;
  // In the order of moduleOrder, each [moduleType capitalName].
  U_val moduleTypeChoices(U_symbol* controllerType) const override;
  U_val newModuleTypeToIsHexMap() override;
  // In the order of controllerOrder, each [controller capitalName].
  U_val controllerChoices() const override;
  int moduleTypeFromName(U_symbol** out, const char16_t* text) const override;
  // From moduleTemplates; custom_module and the defaults as the catalogue
  // gives them.
  const char16_t* railAddressTemplate(const char16_t* customTemplate, U_symbol* defaultModuleType, U_symbol* moduleType,
                                      bool allowDefault) const override;
  // The real address arithmetic over railAddressTemplate's template.
  U_val nextRailAddress(const char16_t* customTemplate, U_symbol* defaultModuleType, const char16_t* railText,
                        int32_t count, const char16_t* moduleTypeName) const override;
  // The catalogue's own reader (it uses no catalogue data).
  int parseConstraintClauses(Vey_constraintClauses* out, U_array* columnKeys, const char16_t* pin, const char16_t* slat,
                             const char16_t* module, const char16_t* rack) const override;
  std::vector<std::string> controllerOrder;
  std::vector<std::string> moduleOrder;
  std::map<std::string, std::u16string> capitalNames;
  // Module type name to its rat and to its controller type.
  std::map<std::string, std::u16string> moduleTemplates;
  std::map<std::string, U_symbol*> moduleControllers;
  // Controller name to template text and to time unit.
  std::map<std::string, std::u16string> templates;
  std::map<std::string, U_val> timeUnits;
};

// A desktop platform on the application folder, made on first use and kept
// for the whole run: the real description parser reads the shipped
// vocabulary through it (the headless platform has no application folder).
K_platformApi* vocabularyPlatform();

// The real mesh-list file loader, with every pathname it was asked for.
class RecordingMeshLoader : public Vey_meshListLoader {
 public:
  int loadMmap(const char16_t* pathname, std::shared_ptr<Vey_meshList>* out) override;
  std::vector<std::string> pathnames;
  Vey_loadedMeshListLoader real{vocabularyPlatform()};
};

// The bytes of a mesh-list cache file of one flat square of side 2s around
// the origin at height y.
std::string squareMeshListBytes(float y, float s = 1);

// Hands out handles from 1 up and keeps the open ones.
class RecordingSoundPlayer : public Vey_songStreams {
 public:
  uint64_t open(const char16_t* pathname) override;
  void close(uint64_t handle) override;
  std::map<uint64_t, std::string> openHandles;
  std::vector<std::string> opened;
  int closes = 0;
};

// The headless platform with modifier keys the test sets (1: shift).
class KeysPlatform : public K_nullPlatform {
 public:
  static KeysPlatform* create() { return new KeysPlatform(); }
  uint32_t modifierKeys() override { return modifiers; }
  uint32_t modifiers = 0;
  // The clock the test sets (seconds); the real one while negative.
  int nowSeconds(double* out) override {
    if (clock < 0) return K_nullPlatform::nowSeconds(out);
    *out = clock;
    return 0;
  }
  double clock = -1;
};

// Hands imported models to the show, as the application does.
class ShowModelReceiver : public Vey_modelReceiver {
 public:
  explicit ShowModelReceiver(Vey_show* show) : show_(show) {}
  int receiveModel(U_symbol* archivalName) override;

 private:
  Vey_show* show_;
};

class RecordingApp : public Vey_appApi {
 public:
  RecordingApp();
  ~RecordingApp() override;
  K_platformApi* platform() override { return platform_; }
  KeysPlatform* keysPlatform() { return static_cast<KeysPlatform*>(platform_); }
  bool isWindowTypeDetached(U_symbol* tableName) override;
  U_symbol* appWindowType() override;
  void invalidateWindows() override { log.add("app invalidateWindows"); }
  void invalidateMenus() override { log.add("app invalidateMenus"); }
  Vey_show* activeShow() override { return activeShow_; }
  void invalidateAuxPartsExtendedRows(int collection) override;
  void armBackgroundTaskTimer() override { log.add("app armBackgroundTaskTimer"); }
  char16_t* newBackupPathname(const char16_t* path) override;
  // Through translations, else "||" stripped; other texts copied.
  U_array* newLocalized(const char16_t* text) override;
  U_val perMachineSettingValue(U_symbol* name) override;
  U_val perUserSettingValue(U_symbol* name) override;
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override;
  Vey_designWindow* newDesignWindow(const Vey_designWindowParams& params) override;
  TerrainMesh* newTerrainMesh(int size) override;
  Vey_modelLoadJob* newLoadModelJob(const char16_t* pathname, Vey_show* show) override;
  Vey_addresser* addresser() override { return &addresser_; }
  Vey_rackFunctions* rackFunctions() override { return &rackFunctions_; }
  Vey_meshListLoader* meshListLoader() override { return &meshLoader_; }
  Vey_songStreams* songStreams() override { return &soundPlayer_; }
  bool decimalMarkIsComma() override { return decimalComma; }
  void countLoadedModelResources(int delta) override { loadedModelResources += delta; }
  void countLoadedAudioResources(int delta) override { loadedAudioResources += delta; }
  U_evaluator* evaluator() override { return evaluator_; }
  U_map* perUserSettingsMap() override { return perUserSettingsMap_.getMapZ(); }
  U_map* scriptObjectMap() override { return scriptObjectMap_.getMapZ(); }
  std::vector<Vey_show*> openShows() override { return openShows_; }
  bool isPlaying() override { return playing; }
  bool cameraKeyFramesVisible() override { return cameraKeysVisible; }
  bool cameraKeysVisible = true;
  void registerPlaybackSid(int sid) override { log.add("app registerPlaybackSid " + std::to_string(sid)); }
  void playUiSound(U_symbol* sound) override { log.add("app playUiSound " + nameOf(sound)); }
  void nudgeCursor() override { log.add("app nudgeCursor"); }
  // Logs "app enqueueCommand <command>".
  int enqueueCommand(const U_val& command) override;
  U_val lastQueued;
  U_array* newLocalizedSymbolName(U_symbol* symbol) override { return newLocalized(symbol->name_); }
  // Logs "app addToPerShowParts <part numbers>".
  int addToPerShowParts(U_array* partNumbers) override;
  std::vector<uint8_t> waveformPeaks(const std::vector<uint8_t>& waveform, double binsPerSecond) override;
  // A render object that makes no proxies, or with realRenderObjects the
  // application's own (a render model of a loaded mesh list); counted.
  std::shared_ptr<Vey_renderObject> newRenderObject(const Vey_meshList& meshes, void* renderContext) override;
  int renderObjectsMade = 0;
  bool realRenderObjects = false;
  Vey_descriptionParser* descriptionParser() override { return &descriptionParser_; }
  Vey_rackPlacer* rackPlacer() override { return &rackPlacer_; }
  // The table set in partsCollection, whatever the id; the id is logged.
  K_table* partsCollectionTable(int partsId) override {
    log.add("app partsCollectionTable " + std::to_string(partsId));
    return partsCollection;
  }
  K_table* partsCollection = nullptr;
  // Logs "app applyBlueprintToEffectCollections <blueprint>" and " quiet".
  void applyBlueprintToEffectCollections(U_map* blueprint, bool quiet) override;
  // Logs "app updatePerShowEffects <final>" and answers matchingEffects.
  int updatePerShowEffects(bool final) override;
  int matchingEffects = 0;
  int activePartsCollectionId() override { return activePartsId; }
  int activePartsId = 2;
  // From the rows of partsCollection, source activePartsId; logged.
  int lookupPart(U_symbol* partNumber, U_map** outRow, int* outSource) override;

  // "temp/icon_cache/" and the description's name; both calls are logged
  // ("app effectIconPath <description> <size> <duration> <height> <delay>
  // <variant>", "app notifyDisplayingIcon <path>").
  U_val effectIconPath(U_symbol* description, double sizeMeters, double durationSeconds, double heightMeters,
                       double internalDelaySeconds, int variant) override;
  void notifyDisplayingIcon(const U_val& iconPath, U_symbol* description, double sizeMeters, double durationSeconds,
                            double heightMeters, double internalDelaySeconds, int variant) override;
  // Logs "app openContextMenu <context> <x> <y> <width>" and keeps the menu
  // open with its context type; closing logs "app closeContextMenuOrChooser".
  void openContextMenu(U_map* context, K_windowApi* window, glm::dvec2 screenPosition, double widthPoints) override;
  int openContextMenuType(U_symbol** out) override;
  void closeContextMenuOrChooser() override;
  bool contextMenuOpen = false;
  U_symbol* contextMenuType = nullptr;
  // What the design window asks on keys and presses, counted.
  void pausePlayback() override { ++pauses; }
  void setTickTimerActive(bool active) override { tickTimerArms += active ? 1 : 0; }
  // Each change of a view drag's hold on the table windows, in order.
  void setViewDragActive(bool active) override { viewDragHolds.push_back(active); }
  std::vector<bool> viewDragHolds;
  void changeTextIndexUpdateDepth(int delta) override { textIndexUpdateDepth += delta; }
  int textIndexUpdateDepth = 0;
  void resetShortcutChord() override { ++chordResets; }
  bool cameraTrackingOn() override { return cameraTracking; }
  // The show renderer the test sets (none when null), and the switch that
  // draws trajectories in place of effects.
  Vey_showRendererApi* showRenderer() override { return renderer; }
  Vey_showRendererApi* renderer = nullptr;
  // The held renderer the test sets, which a 3D view takes (none when null).
  std::shared_ptr<Vey_showRendererApi> heldShowRenderer() override { return held; }
  std::shared_ptr<Vey_showRendererApi> held;
  bool trajectoriesReplaceEffects() override { return trajectoriesInsteadOfEffects; }
  bool disablePriceIndicatorInDesignView() const override { return priceIndicatorDisabled; }
  bool showAllPositionTooltips() const override { return allPositionTooltips; }
  // The current terrain tool's code the test sets (none: 0).
  int32_t terrainDrawMode() const override { return terrainTool; }
  int32_t terrainTool = 0;
  bool priceIndicatorDisabled = false;
  bool allPositionTooltips = false;
  bool trajectoriesInsteadOfEffects = false;
  // The application window's type (show when null).
  U_symbol* windowType = nullptr;
  int pauses = 0;
  int tickTimerArms = 0;
  int chordResets = 0;
  bool cameraTracking = true;

  // The windows the sessions attach to: the joist windows by table name and
  // the application window (borrowed; null when the test sets none). The
  // layout map and view state are absent.
  K_windowApi* joistWindow(U_symbol* tableName) override;
  K_windowApi* appWindow() override { return appWindow_; }
  K_eventHandlerApi* windowEventHandler() override { return nullptr; }
  K_callbackHandlerApi* dialogCallbackHandler() override { return nullptr; }
  Vey_layoutGui* newLayoutGui(int32_t id) override;
  // The layout sessions' view states, when the test gives a maker.
  // The layout session's map and view state; none without a maker.
  std::function<Vey_layoutGui*(int32_t)> makeLayoutGui;
  std::function<Vey_layoutViewState*()> makeLayoutViewState;
  Vey_layoutViewState* newLayoutViewState() override { return makeLayoutViewState ? makeLayoutViewState() : nullptr; }
  std::map<std::string, K_windowApi*> joistWindows;
  K_windowApi* appWindow_ = nullptr;

  // The session of a kind the last show made (null with realSessions), and
  // its design window.
  RecordingSession* session(int kind) { return sessions_[kind]; }
  // The shows made while set get real edit sessions in place of the
  // recording ones.
  bool realSessions = false;
  RecordingDesignWindow* designWindow() { return designWindow_; }

  CallLog log;
  Vey_show* activeShow_ = nullptr;
  RecordingAddresser addresser_;
  // The real parser and rack functions over the shipped vocabulary.
  Vey_vdlDescriptionParser descriptionParser_{vocabularyPlatform()};
  Vey_showRackFunctions rackFunctions_{&descriptionParser_};
  RecordingMeshLoader meshLoader_;
  RecordingSoundPlayer soundPlayer_;
  Vey_lineRackPlacer rackPlacer_;
  U_evaluator* evaluator_ = nullptr;
  U_val perUserSettingsMap_ = U_val::newMap();
  U_val scriptObjectMap_ = U_val::newMap();
  std::vector<Vey_show*> openShows_;
  bool playing = false;
  int peakRequests = 0;
  bool decimalComma = false;
  int loadedModelResources = 0;
  int loadedAudioResources = 0;
  std::map<std::string, U_val> perMachineSettings;
  std::map<std::string, U_val> perUserSettings;
  // Results the model-loading job yields (maps with archivalModelFilename).
  U_val modelJobResults;
  std::u16string modelJobPath;
  // When set, the show gets the real model import job with this platform's
  // model reader instead of the listed results.
  bool realModelImport = false;
  Vey_sketchUpUnavailable sketchUp;
  // The reader of the real import when set (borrowed), else sketchUp.
  Vey_sketchUpApi* modelReader = nullptr;
  std::map<std::u16string, std::u16string> translations;

 private:
  K_platformApi* platform_ = nullptr;
  RecordingSession* sessions_[Vey_tables::kNumKinds + 1] = {};
  RecordingDesignWindow* designWindow_ = nullptr;
};

// A show made by a recording application; the show is destroyed first.
struct ShowFixture {
  // The evaluator of real sessions (their column functions are its
  // built-ins); none with recording ones.
  std::unique_ptr<U_evaluator> evaluator;
  RecordingApp app;
  std::unique_ptr<Vey_show> show;
  explicit ShowFixture(U_map* translationTable = nullptr);
  // The show made with the real model import job.
  struct RealModelImport {};
  explicit ShowFixture(RealModelImport);
  // The show's nine tables are real edit sessions (Vey_editSession), on an
  // evaluator with the platform's script functions.
  struct RealSessions {};
  explicit ShowFixture(RealSessions, U_map* translationTable = nullptr);
  ~ShowFixture();
  K_rowStoreApi* store(int kind);
  // Exactly the positions rows of these names are selected (no change
  // notifications).
  void selectPositions(std::initializer_list<const char16_t*> names);
  // Adds rows (maps read from value text) to the table of the kind: Ok.
  int addRows(int kind, const char16_t* rowsText);
  // Removes the perShowSettings row of the name: Ok, or 1 without one.
  int removePerShowSetting(U_symbol* name);
  // The rows of the table of the kind, without sid, k_localSelected and
  // k_sortIndex, in sid order, as one value text.
  std::string rowsText(int kind);
};
