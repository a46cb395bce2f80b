// Vey_show: the show document, one object per open show. It owns its tables
// (the nine edit sessions, whose row stores keep their rows in the show's one
// data map, so the show has one undo history across its tables, and the marks
// of unsaved changes and of the idle backup: Vey_showTables), its per-show
// settings (Vey_showSettings), its camera path (Vey_showCameraPath), its
// design window and its terrain. It hears its sessions' changes through
// K_callbackHandlerApi and keeps the other tables, the views and the
// application's windows up to date.
//
// The application creates shows, makes one active and destroys them; it also
// makes the show's sessions and design window (Vey_appApi's factories). Every
// operation runs on the UI thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/show/camera/vey_show_camera_path.h"
#include "app/show/inventory/vey_show_parts.h"
#include "app/show/overlay/vey_scene_overlay.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_parts_facet_filter.h"
#include "app/show/vey_per_show_settings.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show_resources.h"
#include "app/show/vey_show_settings.h"
#include "app/show/vey_show_tables.h"
#include "app/show/vey_table_templates.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "render/renderer/vey_show_settings_api.h"
#include "u/value/u_object_api.h"

// Generations of the caches later built from the tables (represented rows,
// position labels, camera interpolator): each moves when the show marks its
// cache stale, and a cache rebuilds when the generation it was built at
// differs.
struct Vey_showCacheGenerations {
  int events = 0;
  int positions = 0;
  int positionLabels = 0;
  int cameraInterpolator = 0;
};

// A copy of another show's song record for the borrower: its own waveform
// bytes and sound handle, counted with the application, playback cleared.
std::unique_ptr<Vey_loadedAudioResource> copyLoadedSongRecord(const Vey_loadedAudioResource& source, Vey_appApi* app,
                                                              Vey_show* borrower);
// A new model resource of the borrower sharing the source's mesh.
void newLoadedModelResourceFrom(const Vey_loadedModelResource& source, std::shared_ptr<Vey_loadedModelResource>* out,
                                Vey_appApi* app, Vey_show* borrower);

class Vey_show : public K_callbackHandlerApi,
                 public U_objectApi,
                 public K_handleDomEventOptionalArgsApi,
                 public Vey_showSettingsApi {
 public:
  // Levels of K_table::invalidate the show asks for.
  enum InvalidateLevel : int { InvalidateTable = 0, InvalidateRows = 1, InvalidateRowsDeep = 3 };

  // byteArgument and partsSource go on to every session and the design
  // window; translationTable (may be null) to every table.
  Vey_show(Vey_appApi* app, uint8_t byteArgument, int partsSource, U_map* translationTable);
  ~Vey_show() override;
  Vey_show(const Vey_show&) = delete;
  Vey_show& operator=(const Vey_show&) = delete;

  // ---- Interfaces
  // ------------------------------------------------------------------
  // id: the reporting table's kind for subject editSession; *out is left
  // undefined. Ok, or 1 for a subject the show does not hear.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;
  // Only handleDomEventOptionalArgsApi; null for every other name.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  // The show's dialogs' events ([event handler keyword ...], the event's
  // deepestHandlerNode a node of the dialog's document): the module-type
  // choices follow the chosen controller (vey_part_rows.cpp). Always true.
  U_val handleDomEventOptionalArgs(U_array* args) override;

  // ---- Identity and file
  // ------------------------------------------------------------
  int instanceNumber() const { return instanceNumber_; }
  bool isActiveShow();
  // A new deep copy of the file path, or null for a show never saved.
  U_array* newFilePath() const;
  // The same copy held by the value (undefined for a show never saved): it
  // stays as it is when the show's path changes.
  U_val filePath() const;
  // Made absolute through the platform; 1 (path kept) when that fails. The
  // same text again, or null on a pathless show, changes nothing.
  int setFilePath(const char16_t* path);
  U_map* scriptObjectMap() const { return scriptObjectMap_; }
  Vey_designWindow* designWindow() const { return designWindow_; }
  // The design window's timeline; null without a design window.
  Vey_timelineApi* timeline();
  const Vey_showCacheGenerations& cacheGenerations() const { return caches_; }
  U_symbol* defaultModelFilename() const { return defaultModelFilename_; }
  // The parts chooser reads and updates it.
  Vey_partsFacetFilter& partsFacetFilter() { return partsFacetFilter_; }
  // The parts filter's phrase as filter text of the show's parts table,
  // recomputed now (vey_parts_facet_filter.cpp).
  U_val partsFilterPhrase();

  // ---- Tables, settings and the camera path
  // ------------------------------------------------------------------
  Vey_showTables& tables() { return tables_; }
  const Vey_showTables& tables() const { return tables_; }
  Vey_showSettings& settings() { return settings_; }
  Vey_showCameraPath& cameraPath() { return cameraPath_; }
  void dropCameraInterpolator() {
    ++caches_.cameraInterpolator;
    cameraPath_.dropInterpolator();
  }
  double currentTimeSeconds();

  // The show's tables with their sessions and changes, its per-show settings
  // and time formats, and its camera path are services of their own: the
  // application, the views and the commands ask them through the three
  // accessors above.

  // The settings are also the renderer's face (Vey_showSettingsApi): its uniform binder reads
  // shader tunables a show sets for itself.
  void settingValueOf(U_val* out, U_symbol* name) override { settings_.settingValueOf(out, name); }
  static U_array* initialPerShowSettingPairs() { return Vey_showSettings::initialPerShowSettingPairs(); }
  static U_symbol* presetOrKeyFrame(U_symbol* kind) { return Vey_showCameraPath::presetOrKeyFrame(kind); }

  // ---- Represented rows (vey_represented_rows.cpp)
  // ------------------------------- Each brings its cache up to date (events
  // first bring positions, positions models) and answers its records in display
  // order and its generation; 1 when the table cannot give its rows. The
  // records stay valid until the next request that may rebuild the cache.
  int representedEvents(const std::vector<Vey_representedEvent*>** out, int* outGeneration);
  int representedPositions(const std::vector<Vey_representedPosition*>** out, int* outGeneration);
  int representedModels(const std::vector<Vey_representedModel*>** out, int* outGeneration);
  int representedPlacedEquipment(const std::vector<Vey_representedPlacedEquipment*>** out, int* outGeneration);
  int representedSongs(const std::vector<Vey_representedSong*>** out, int* outGeneration);
  int representedCameraKeyFrames(const std::vector<Vey_representedCameraKeyFrame*>** out, int* outGeneration);
  int representedEventBySid(int sid, Vey_representedEvent** out, int* outGeneration);
  int representedModelBySid(int sid, Vey_representedModel** out, int* outGeneration);
  int representedPositionBySid(int sid, Vey_representedPosition** out, int* outGeneration);
  int representedSongBySid(int sid, Vey_representedSong** out, int* outGeneration);
  // From the current maps, without bringing them up to date; null when not
  // found or never built.
  Vey_representedModel* representedModelByRef(int modelRef);
  Vey_representedPosition* lookUpRepresentedPosition(int sid);
  const Vey_representedRows& representedRows() const { return represented_; }

  // Scoped views (vey_represented_views.h): each brings one cache up to date
  // when made, hands its records to the caller's variables and clears them
  // when it ends.
  class EventsView;
  class PositionsView;
  class ModelsView;
  class PlacedEquipmentView;
  class SongsView;

  // ---- Models (vey_show_resources.cpp)
  // --------------------------------------------------- Loads the model of
  // the archival name (text, text array or symbol) from the asset cache: Ok
  // when loaded now or before; 1, logged, when the name is not one plain
  // file name or its mesh list cannot be mapped (a later call tries again).
  int loadModel(const U_val& name);
  std::shared_ptr<Vey_loadedModelResource> modelResourceByName(U_symbol* archivalName);
  std::shared_ptr<Vey_loadedModelResource> modelResourceByModelName(U_symbol* modelName);
  std::shared_ptr<Vey_meshList> modelMeshByModelName(U_symbol* modelName);
  // The names the models and songs tables use, bound to archival names (the
  // show file's reader binds them after loading the media).
  void setModelArchivalName(U_symbol* modelName, U_symbol* archivalName);
  void setSongArchivalName(U_symbol* songName, U_symbol* archivalName);
  // A new array of [modelName archivalName] per models row (row-store order)
  // whose model is bound and loaded.
  U_val modelAssetsList();
  // Appends to *out (an array) a render proxy per represented model whose
  // resource has a render object; a model without a resource is logged and
  // skipped.
  int modelRenderProxies(U_val* out, int highlightedSid, bool highlightSelected, const U_val& passThrough);
  // The default model's proxy at the origin, or undefined.
  U_val defaultModelRenderProxy(bool highlighted, const U_val& passThrough);

  // ---- Songs (vey_show_resources.cpp)
  // ---------------------------------------------------- Registers the audio
  // of the archival name (the first registration of a name holds): the
  // waveform bytes are copied and the sound player opens the cached file.
  // 1, logged, for a name that is not one plain file name.
  int addSongAsset(const char16_t* name, int32_t durationMs, const uint8_t* waveform, uint32_t waveformLength);
  Vey_loadedAudioResource* audioResourceByName(const char16_t* archivalName);
  Vey_loadedAudioResource* songAudioResource(U_symbol* songName);
  // Ok and the waveform bytes (borrowed) of the archival name; 1 without it.
  int audioFileBytes(U_symbol* archivalName, const uint8_t** outBytes, uint32_t* outLength);
  // A new array of [songName archivalName durationMs waveformName] per songs
  // row (row-store order) whose song is bound and loaded.
  U_val songAssetsList();

  // ---- Ground (vey_show_ground.cpp)
  // -------------------------------------------------------
  // The show's terrain (borrowed; the design view edits it, the renderer
  // draws it).
  TerrainMesh* terrain() const { return terrain_; }
  // The geometry drawn over the 3D site view (rulers, rotation widget);
  // made with the show, never null.
  Vey_sceneOverlay* sceneOverlay() const { return sceneOverlay_.get(); }
  // The height of the terrain under (x, z), raised to the top of a model
  // there unless terrainOnly; with floor, never below -0.5 (then the normal
  // is up). The models are represented models (null: none). 1 when the
  // terrain cannot answer.
  int surfaceHeightAt(double* outHeight, U_dvec3* outNormal, double x, double z, bool floor, bool terrainOnly,
                      const std::vector<Vey_representedModel*>* models, bool hitTest);
  int surfaceHeightAtImpl(double* outHeight, U_dvec3* outNormal, int* outModelSid, double x, double startHeight,
                          double z, bool floor, bool terrainOnly, bool useStartHeight,
                          const std::vector<Vey_representedModel*>* models, bool hitTest);
  // The nearest model under the ray: Ok with its sid, model reference, hit
  // point and normal; 1 when none is hit.
  int modelSurfaceUnderRay(int* outSid, int* outModelRef, U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin,
                           const U_dvec3& direction, const std::vector<Vey_representedModel*>* models, bool hitTest);
  // The ray against the default model at the origin: Ok, or 1 without a
  // mesh or a hit.
  int defaultModelHit(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction);

  // ---- Table exports (vey_show_exports.cpp)
  // --------------------------------------- The firing table: a header row and
  // one row per script row (row-store order). Always Ok.
  int firingTable(U_val* out);
  // The cue table: a header row and one row per cue (rows fired together).
  int cueTable(U_val* out, bool chainsCountAsOneUnit);

  // ---- Position groups (vey_position_groups.cpp)
  // ----------------------------------- A group is an "@" symbol in the tags
  // of its positions rows. The commands answer the "||Success!" text or the
  // symbol error; each change is one undo step.
  static constexpr size_t kGroupNameCapacity = 200;
  // A free group name for the rows (a new text): the count, the first and
  // second position by name, and a suffix until the groups map lacks it.
  static U_val newPositionGroupName(U_array* rows, U_map* groupsMap);
  // The normalised group name of a text: lower case, without the characters
  // space " \ ( ) < > # [ ] , . ' ` { } |, led by "@", at most 199
  // characters. 1 when nothing is left or it does not fit.
  static int positionGroupNameText(char16_t* out, size_t capacity, const char16_t* text);
  // Some tag of the first candidate is carried by every candidate and by no
  // other position of allRows (positions compared by name).
  static bool positionsFormExistingGroup(U_array* candidates, U_array* allRows);
  // A new map of each group symbol to the array of its positions rows.
  U_val positionGroupsMap();
  // A new sorted array of the group symbols; *outMatching (may be null)
  // gets the first group whose members are exactly the selected positions.
  U_val positionGroupNames(U_symbol** outMatching);
  U_val createPositionGroup(const char16_t* name);
  U_val deletePositionGroup(U_symbol* group);
  U_val renamePositionGroup(U_symbol* group, const char16_t* newName);
  U_val updatePositionGroup(U_symbol* group);
  // 0 when a group was made for the rows at which effects were just added.
  int autoCreatePositionGroup(U_array* rows);
  int refreshPositionGroupInfoIfNeeded();
  int rebuildPositionGroupInfo();
  // [groups by hash, groups by name]: shared with the script context.
  U_array* positionGroupInfo() const { return positionGroupInfo_; }
  static int testNewPositionGroupName();
  static int testPositionGroupExists();

  // ---- Script context (vey_script_context.cpp)
  // -------------------------------------- A new context map (the caller's
  // reference): the tables' bindings. Marks the group information stale.
  U_map* newScriptContext();
  // A new map of the consolidation rules of the table (column to rule);
  // only k_originals for a table other than the nine.
  static U_val consolidationActions(U_symbol* table);
  // A new context for the sessions (only the parts session when partsOnly);
  // refreshTables also rebuilds the tables that show the functions.
  int refreshScriptContexts(bool partsOnly, bool refreshTables);
  // Override key (formatAngle ...) to a symbol the evaluator binds to a
  // function; empty when the show is made.
  U_map* formatOverrides() const { return formatOverrides_; }
  U_map* moduleTypeToIsHex() const { return moduleTypeToIsHex_; }

  // ---- Parts, quotas, blueprints and effects upkeep (inventory/vey_show_parts.h)
  Vey_showParts& parts() { return parts_; }

  // ---- Addressing form and defaults (vey_addressing_form.cpp)
  // ------------------------- Appends a choice field over choice list n of the
  // session's table: the initial choice, else the per-show setting named by
  // the key when it is a symbol, else blank; width 0 means 14.
  int appendChoiceField(U_array* form, U_symbol* key, const char16_t* label, U_symbol* initial, int listNumber,
                        Vey_editSessionApi* session, int width);
  // A new array of the rows of the addressing form: variant 0 an addressing
  // blueprint's (named name), 1 the whole show's, 2 the fill-down of the
  // selected events. A phrase (may be null) gives the initial sort and
  // constraints; without one they come from the per-show defaults.
  U_val readdressFormFields(int variant, const char16_t* phrase, const char16_t* name);
  // Writes the answers' sort and constraint choices, module type and a
  // readable maximum of e-matches per pin (1 to 9999) into the per-show
  // settings; *outUndoSteps (may be null) the steps that added.
  int storeAddressingAnswers(U_array* answers, int* outUndoSteps);
  // storeAddressingAnswers, then the backfilling box.
  int storeFillDownAnswers(U_array* answers);
  // The table phrase of the answers' sort and constraint clauses
  // ("sort( ... ) // pin( ... ) ..."); empty when they choose nothing.
  std::u16string addressingDefaults(U_array* answers);
  // The phrase with the clauses of the per-show addressing defaults (the
  // phrase as it is when it has clauses already).
  std::u16string phraseWithAddressingDefaults(const char16_t* phrase);
  // The first and last script rows (sid of the earliest original, index
  // among the assembled rows) of the first run of selected rows; all -1
  // when none is selected. Always Ok.
  int firstSelectedEventRun(int* outFirstSid, int* outFirstIndex, int* outLastSid, int* outLastIndex);
  // The rail and pin address a fill-down proposes (either may be null):
  // the selected event's own address, the module after the last addressed
  // event before the selection, the module after the highest one used, the
  // default module type's first, or empty texts. Always Ok.
  int suggestedStartingAddress(std::u16string* outRail, std::u16string* outPin);
  // Every positions row names an addressingBlueprint the show has (true for
  // no rows).
  bool allPositionsHaveValidAddressingBlueprints();
  // The fill-down constraints the filter bar gave last (undefined before).
  void setFillDownConstraints(const U_val& constraints) { fillDownConstraints_ = constraints; }
  const U_val& fillDownConstraints() const { return fillDownConstraints_; }
  // A new array of [name "name"] per blueprints row of the type (every row
  // for null), in row order.
  U_val blueprintChoicesOfType(U_symbol* type);
  // A new map from each rack the rows name (integer rack) to its layout
  // row's integer clusterRef (the last one of a rack wins).
  U_val rackClustersOfRows(U_array* rows);

  // ---- Print forms (vey_print_forms.cpp)
  // ------------------------------------------------------- New arrays of the rows of the report, label and diagram
  // forms of the table (null: script), started from the named blueprint (may be null) or the defaults; undefined for a
  // symbol that names no table.
  U_val reportFormFields(const char16_t* name, U_symbol* table);
  U_val labelFormFields(const char16_t* name, U_symbol* table);
  U_val diagramFormFields(const char16_t* name, U_symbol* table);
  // "sort( ... )" of the answers' eight sort rows; empty when all are blank.
  std::u16string reportsSortPhrase(U_array* answers);
  // The heading of a page that starts at the row (index among the assembled
  // rows): each page-break field's column name and the row's cell ("---"
  // when empty), joined with ", "; empty without a blueprint, row or list.
  std::u16string pageBreakHeading(U_map* blueprint, Vey_editSessionApi* session, U_map* row, uint32_t index);
  // The blueprint's first four sort choices by their labels, joined with
  // " > "; empty when its phrase does not read.
  std::u16string sortDescription(U_map* blueprint, Vey_editSessionApi* session);

  // ---- Position selection and queries (vey_position_selection.cpp)
  // ---------------------------- *out ok. Selects the positions whose tags hold the group,
  // replacing the selection unless the shift key is held.
  int selectPositionGroup(U_val* out, U_symbol* group);
  // *out ok, or error (nothing changed) for a text that is empty, blank or
  // 200 characters or more after its leading blanks. Selects the positions
  // whose name, or whose tags in display form, contain the text ignoring
  // case; the selection is replaced unless the shift key is held.
  int selectPositionsByName(U_val* out, const char16_t* text);
  // The script table's sort names railAddress, pinAddress, moduleType, rack
  // or tube.
  bool sortCriteriaIncludeAddress();
  bool modelsLockedInPlace();
  // A new array: [handleDomEventOptionalArgs <show> event_ key extra...].
  U_val newDialogEventHandler(U_symbol* key, U_array* extra);

  // ---- Borrowed media (vey_show_borrow.cpp)
  // ------------------------------------------ 0 when the show has, or now
  // borrows from another open show, a loaded song (model) of that name; 1
  // when no other open show has one.
  int borrowLoadedSong(U_symbol* songName);
  int borrowLoadedModel(U_symbol* modelName);

  // ---- Hover, highlights and view services (vey_show_hover.cpp)
  // ------------------------------ The hovered item and position labels hold
  // texts of this many units, terminator included.
  static constexpr size_t kHoverTextCapacity = 128;
  // Asks the timeline, then the 3D view, what lies under the pointer; a new
  // item redraws both, a new cursor code re-sends the cursor position.
  int updateHoveredItem();
  // 1 when nothing is hovered; the text is cut at a whole character.
  int hoveredItem(int* outSid, U_symbol** outReference, U_symbol** outName, int* outNumber, int* outTimeMs,
                  char16_t* text, size_t capacity, int* outCursorCode);
  // The tooltip of a script row: "(position/) size description".
  int hoverTextOfRow(char16_t* buffer, size_t capacity, U_map* row, bool withPosition);
  // The label at a position (by sid): its name, or "name (n Cues)"; 1 when no
  // represented position has the sid.
  int positionLabel(int positionSid, char16_t* text, size_t capacity, int* outCueCount, bool nameOnly,
                    const std::vector<Vey_representedPosition*>* positions,
                    const std::vector<Vey_representedEvent*>* events);
  // sid to highlighted1, highlighted2 or highlighted3 (borrowed), brought
  // up to date first.
  U_map* highlightedRowSids();
  int updateHighlightedRows(bool* outChanged);
  int scrollScriptTableToTriggeredEvents();
  // The application's tick for the active show; 1 for another show.
  int tick(bool* outFlag);
  // From the sid index as it is (never rebuilt); null when not there.
  Vey_representedEvent* representedEventOfSid(const std::vector<Vey_representedEvent*>* events, int sid);
  bool anySongSelected();
  int combineScriptUndoSteps(int n);
  int refreshAllViews();
  int setTranslations(U_map* translationTable);
  // Builds the render object of every loaded model that has none.
  int prepareModelRenderData(void* renderContext);

  // ---- Add commands (vey_show_add_rows.cpp)
  // ---------------------------------------- Each answers its session's add
  // status and makes one undo step. addEvents: per position (the selected
  // ones, or the one of positionSid; none with noPositions) eventsPerPosition
  // events of the part (null: blank events) at the time (-1: the timeline's),
  // one row per device of a chain; selected blank placeholders give their
  // times and number unless kept.
  int addEvents(int eventsPerPosition, U_map* partRow, int32_t time, bool noPositions, bool keepPlaceholders,
                int positionSid);
  // 1 when the show has no represented positions.
  int restrictPositionSelectionToRepresented();
  int selectFirstPositionByName();
  // At the point, or at the camera's look-at point clear of what stands
  // there; 2 to 24 new positions are lined up.
  int addPositions(int count, const U_dvec3* point);
  int addModelInstance(const char16_t* modelPath, U_symbol* fileName);
  // The box around the loaded model's meshes (model coordinates); 1 when the
  // model is not loaded or has no vertices.
  int modelBounds(U_symbol* modelName, U_dvec3* outMin, U_dvec3* outMax);
  int addSongInstance(const char16_t* songPath, U_symbol* fileName);
  // The reference of a model or song file: the same path gives the same
  // one; another file of a taken name gets " (1)", " (2)" ... Always Ok.
  int uniqueAssetName(U_symbol** out, const char16_t* path);
  // 1 when atSelectedPosition is set and not exactly one position is selected.
  int addRacks(int count, U_map* partRow, bool atSelectedPosition);
  int addRacksFromRows(U_array* rows, U_map* partsMap);
  // 2: the selected script rows; 3: the shown script rows (consolidated ones
  // expanded) at selected positions; 4: all script rows; else undefined.
  U_val scriptRowsForRacks(int kind);
  int addBlueprints(int count);
  // The use stamp of a part number (higher: used later); 0 when unused.
  int partUseStamp(U_symbol* partNumber) const {
    auto it = partUseStamps_.find(partNumber);
    return it == partUseStamps_.end() ? 0 : it->second;
  }

 private:
  friend class Vey_showParts;
  void releaseAll();
  // Clears the time of the rows just loaded from the table's unreadable rows
  // (1-based table indices; new rows start at firstNew), naming each.
  void clearUnreadableTimes(U_array* table, const std::vector<uint32_t>& unreadable, K_rowStoreApi* store,
                            uint32_t firstNew, bool allAdded, std::vector<std::u16string>* outNames);
  void freeAudioResources();
  void loadDefaultModel();
  void handleEditSessionChange(int kind, const U_val& argument);
  void handleScriptChange();
  void invalidateTable(int kind, int level) { tables_.invalidateTable(kind, level); }
  void markEventsStale() {
    ++caches_.events;
    represented_.events.markStale();
  }
  void markPositionsStale() {
    ++caches_.positions;
    represented_.positions.markStale();
  }
  void clearPositionLabels() { ++caches_.positionLabels; }

  static inline int instanceCounter_ = 0;

  Vey_appApi* app_;
  K_platformApi* platform_;
  int instanceNumber_;
  U_array* filePath_ = nullptr;
  Vey_showTables tables_;
  Vey_showSettings settings_;
  Vey_showCameraPath cameraPath_;
  Vey_showParts parts_{*this};
  Vey_designWindow* designWindow_ = nullptr;
  TerrainMesh* terrain_ = nullptr;
  std::unique_ptr<Vey_sceneOverlay> sceneOverlay_;
  U_map* scriptContext_ = nullptr;
  U_map* scriptObjectMap_ = nullptr;
  U_symbol* defaultModelFilename_ = nullptr;
  // Last seen data counts and (data and selection) change counts by kind.
  int seenDataCounts_[Vey_tables::kNumKinds + 1] = {};
  int seenChangeCounts_[Vey_tables::kNumKinds + 1] = {};
  Vey_showCacheGenerations caches_;
  U_val fillDownConstraints_;
  Vey_partsFacetFilter partsFacetFilter_;
  bool constructed_ = false;
  Vey_representedRows represented_;
  // Loaded media and the names the tables use for them.
  std::vector<std::shared_ptr<Vey_loadedModelResource>> modelList_;
  std::map<U_symbol*, std::shared_ptr<Vey_loadedModelResource>> modelMap_;
  std::vector<std::unique_ptr<Vey_loadedAudioResource>> audioList_;
  std::map<U_symbol*, Vey_loadedAudioResource*> audioMap_;
  std::map<U_symbol*, U_symbol*> modelNames_;
  std::map<U_symbol*, U_symbol*> songNames_;
  // Position groups: the information value and the positions table's data
  // change count it was built at (-1: stale).
  U_array* positionGroupInfo_ = nullptr;
  int positionGroupInfoCount_ = -1;
  // The parts session's context when it took one alone (partsOnly).
  U_map* partsScriptContext_ = nullptr;
  U_map* formatOverrides_ = nullptr;
  U_map* moduleTypeToIsHex_ = nullptr;
  // The hovered item (its text pointer unused: the text is kept here).
  Vey_hoverResult hovered_;
  char16_t hoveredText_[kHoverTextCapacity] = {};
  U_map* highlights_ = nullptr;
  // The add commands' asset references (path to reference, reference to
  // the file name given with it) and part-use stamps.
  std::map<std::u16string, U_symbol*> assetNames_;
  std::map<U_symbol*, U_symbol*> assetFileNames_;
  std::map<U_symbol*, int> partUseStamps_;
  int lastPartUseStamp_ = 0;
  struct PositionLabelCache {
    bool valid = false;
    int positionSid = 0;
    bool nameOnly = false;
    int cueCount = 0;
    int generations[2] = {0, 0};
    char16_t text[kHoverTextCapacity] = {};
  } labelCache_;
};
