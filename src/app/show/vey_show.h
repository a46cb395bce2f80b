// Vey_show: the show document, one object per open show. It owns its nine
// edit sessions, whose row stores keep their rows in the show's one data map
// (so the show has one undo history across its tables), its design window,
// its terrain and the typed record of its per-show settings. It hears its
// sessions' changes through K_callbackHandlerApi and keeps the other tables,
// the views and the application's windows up to date, and it tracks two marks
// per table: unsaved changes (the title's " *") and the idle backup.
//
// The application creates shows, makes one active and destroys them; it also
// makes the show's sessions and design window (Vey_app's factories). Every
// operation runs on the UI thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/show/vey_app_api.h"
#include "app/show/vey_camera_interpolator.h"
#include "app/show/vey_parts_facet_filter.h"
#include "app/show/vey_per_show_settings.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show_resources.h"
#include "app/show/vey_table_templates.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "k/table/k_callback_handler_api.h"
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

class Vey_show : public K_callbackHandlerApi, public U_objectApi, public K_handleDomEventOptionalArgsApi {
 public:
  // Levels of K_table::invalidate the show asks for.
  enum InvalidateLevel : int { InvalidateTable = 0, InvalidateRows = 1, InvalidateRowsDeep = 3 };

  // byteArgument and partsSource go on to every session and the design
  // window; translationTable (may be null) to every table.
  Vey_show(Vey_app* app, uint8_t byteArgument, int partsSource, U_map* translationTable);
  ~Vey_show() override;
  Vey_show(const Vey_show&) = delete;
  Vey_show& operator=(const Vey_show&) = delete;

  // ---- Interfaces
  // ------------------------------------------------------------------
  void handleCallback(U_val* out, int type, U_symbol* subject, const U_val& argument) override;
  // Only handleDomEventOptionalArgsApi; null for every other name.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  // The show's dialogs' events; none are handled yet: undefined.
  U_val handleDomEventOptionalArgs(U_array* args) override;

  // ---- Identity and file
  // ------------------------------------------------------------
  int instanceNumber() const { return instanceNumber_; }
  bool isActiveShow();
  // A new deep copy of the file path, or null for a show never saved.
  U_array* newFilePath() const;
  // Made absolute through the platform; 1 (path kept) when that fails. The
  // same text again, or null on a pathless show, changes nothing.
  int setFilePath(const char16_t* path);
  U_map* dataMap() const { return dataMap_; }
  U_map* scriptObjectMap() const { return scriptObjectMap_; }
  Vey_editSession* session(int kind) const;
  Vey_designWindow* designWindow() const { return designWindow_; }
  const Vey_showCacheGenerations& cacheGenerations() const { return caches_; }
  U_symbol* defaultModelFilename() const { return defaultModelFilename_; }
  // The parts chooser reads and updates it.
  Vey_partsFacetFilter& partsFacetFilter() { return partsFacetFilter_; }

  // ---- Change marks
  // ------------------------------------------------------------------
  bool hasUnsavedChanges();
  bool tablesChangedSinceMark();
  void markSaved();
  void markTablesUnchanged();
  void markModified();
  void clearTableChangeLists();
  void refreshAllTables();
  void unselectAllScriptRows();
  void unselectAllModels();
  void unselectAllSongs();
  void clearHoverInTables();
  void dropCameraInterpolator();
  double currentTimeSeconds();

  // Ok and the index of the script row with the sid among the table's
  // assembled rows, searched from where the last search ended, wrapping once;
  // 1 (and the search restarts at 0) when no row has it.
  int scriptRowIndexOfSid(int sid, uint32_t* outIndex);
  // Rows the searches have looked at so far (a search resumes where the last
  // one found its row, so consecutive sids cost about one row each).
  uint64_t scriptRowSearchSteps() const { return scriptRowSearchSteps_; }

  // ---- Show tables text (vey_show_tables_text.cpp)
  // ------------------------------- The table of texts of all the tables (songs
  // and models when asked): per table a marker-led header row and its rows,
  // every row padded to the widest header. *outChangedCells (may be null)
  // counts the cells the text could not hold as they were (tab, line end, edge
  // blanks); each is logged. 1 when a table cannot be copied.
  int showTablesCsv(U_val* out, bool includeSongs, bool includeModels, int* outChangedCells);
  // Loads the tables of a split table of texts (rows as read from the show
  // file) into the sessions, then unselects every row and resets the marks
  // and the undo history. Unknown rows and columns are dropped.
  int loadShowTablesCsv(U_array* rows);
  // The idle backup: when a table changed since the backup mark, the tables
  // text (songs and models included) beside the show file as "_bkp~.txt",
  // CR LF line ends, written safely. 0 done or nothing to do; 1 failed (the
  // mark stays, so the next idle check tries again).
  int writeBackupTablesIfChanged();

  // ---- Per-show settings (vey_show_settings.cpp)
  // ---------------------------------- The record, rebuilt when the table's
  // change count moved; valid until the next call. Always Ok.
  int perShowSettings(const Vey_perShowSettingsRecord** outRecord, int* outChangeCount);
  uint32_t durationMs();
  double timelineSnapToFps();
  bool drawOriginMan();
  bool positionsMoveVertically();
  bool positionsMoveStickingToModels();
  bool timeFormatUsesFrames();
  // ms in the show's time format into the buffer (mode 1 adds a non-zero
  // plus-remainder to frame codes); 1, writing nothing, without a buffer.
  int formatTimeInShowFormat(char16_t* buffer, size_t capacity, int32_t ms, int mode);
  // New text (count 1).
  U_array* newTimeTextInShowFormat(int32_t ms, int mode);
  // A new function map (vey_show_time_read.cpp): the script function that
  // reads time text in the show's format (readMsHHpMMpSSpFFF, or the SMPTE
  // reader of the frame rate); its config is the reader's name.
  U_val timeReadFunction();
  // Reads a time text in the show's format by applying timeReadFunction on a
  // short-lived evaluator: Ok and ms (a real result truncated), else 1.
  int readTimeInShowFormat(const char16_t* text, int32_t* outMs);
  // New text (count 1): the text without a "＋00" remainder when the time
  // format counts frames at exactly the snap rate; else a copy.
  U_array* newTimeTextWithoutZeroRemainder(const char16_t* text);

  static void perShowSettingValueOrUndefined(U_val* out, U_map* settingsMap, U_symbol* name);
  void settingValueOf(U_val* out, U_symbol* name);
  // Ok and the row's settingValue (undefined when it has none); 1 without a
  // row of that name, *out untouched.
  int perShowSettingValue(U_symbol* name, U_val* out);
  bool perShowSettingFlag(U_symbol* name);
  bool positionsLockedInPlace();
  bool songsLockedInPlace();
  bool songsDragAlongEventsWhenMoved();
  bool hideTrajectoryDots();
  int32_t angleFormat();
  // The angle converted with the show's angle-format code.
  double angleInShowFormat(double angle);
  // A new map of the view's and render jobs' settings (see the .cpp).
  U_val renderSettings(bool playing);

  int setPerShowSetting(U_symbol* name, const U_val& value);
  // Inserts one new row named "<translated Name> (n)", n the first number
  // from 1 no row's name uses; the session's status.
  int addPerShowSetting();
  // Passes durationMs to the timeline; 1 when the row is missing or holds no
  // number.
  int applyDurationToTimeline();
  // ok, or error without a customModuleControllerType (or template).
  void resetCustomModuleRailAddressTemplate(U_val* out);
  void resetCustomModuleTimeUnit(U_val* out);
  // The initial settings (durationMs the caller's, 120000 for -1), then the
  // per-machine copies. keepExisting writes only the rows the show lacks
  // (the copies always).
  int writeInitialPerShowSettings(bool keepExisting, int32_t durationMs);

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
  // The camera path of the camera table, built on first use and kept until
  // the camera table changes (dropCameraInterpolator).
  Vey_cameraInterpolator* cameraInterpolator();
  // The design view looks from the eye at the target, and redraws.
  int setViewCamera(const U_dvec3& eye, const U_dvec3& target);
  // The same from two arrays of three numbers; 1 (nothing moved) otherwise.
  int setViewCameraFromValues(const U_val& eye, const U_val& target);
  // The design view takes the camera path's eye and look-at at the
  // timeline's current time; 1 when the path has none.
  int moveViewCameraToPlaybackTime();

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
  // ------------------------------------------------------- The height of the
  // terrain under (x, z), raised to the top of a model there unless
  // terrainOnly; with floor, never below -0.5 (then the normal is up). The
  // models are represented models (null: none). 1 when the terrain cannot
  // answer.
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

 private:
  void releaseAll();
  void freeAudioResources();
  void createSessions(uint8_t byteArgument, int partsSource);
  void loadDefaultModel();
  void handleEditSessionChange(int kind, const U_val& argument);
  void handleScriptChange();
  void invalidateTable(int kind, int level);
  void markEventsStale() {
    ++caches_.events;
    represented_.events.markStale();
  }
  void markPositionsStale() {
    ++caches_.positions;
    represented_.positions.markStale();
  }
  void clearPositionLabels() { ++caches_.positionLabels; }
  Vey_timeline* timeline();

  static inline int instanceCounter_ = 0;

  Vey_app* app_;
  K_platformApi* platform_;
  int instanceNumber_;
  U_array* filePath_ = nullptr;
  U_map* dataMap_ = nullptr;
  // The key-index maps by kind (null for script and camera), and the
  // script rows: references the show keeps beside the data map's own.
  U_map* keyIndexMaps_[Vey_tables::kNumKinds + 1] = {};
  U_array* triggeredActions_ = nullptr;
  // Index by kind; 0 unused.
  Vey_editSession* sessions_[Vey_tables::kNumKinds + 1] = {};
  Vey_designWindow* designWindow_ = nullptr;
  TerrainMesh* terrain_ = nullptr;
  U_map* scriptContext_ = nullptr;
  U_map* scriptObjectMap_ = nullptr;
  U_symbol* defaultModelFilename_ = nullptr;
  // Last seen data counts and (data and selection) change counts by kind.
  int seenDataCounts_[Vey_tables::kNumKinds + 1] = {};
  int seenChangeCounts_[Vey_tables::kNumKinds + 1] = {};
  bool unsavedShown_ = false;
  Vey_showCacheGenerations caches_;
  Vey_perShowSettingsRecord settings_;
  int settingsChangeCount_ = -1;
  Vey_partsFacetFilter partsFacetFilter_;
  uint32_t scriptRowResumeIndex_ = 0;
  uint64_t scriptRowSearchSteps_ = 0;
  bool constructed_ = false;
  Vey_representedRows represented_;
  std::unique_ptr<Vey_cameraInterpolator> cameraInterpolator_;
  // Loaded media and the names the tables use for them.
  std::vector<std::shared_ptr<Vey_loadedModelResource>> modelList_;
  std::map<U_symbol*, std::shared_ptr<Vey_loadedModelResource>> modelMap_;
  std::vector<std::unique_ptr<Vey_loadedAudioResource>> audioList_;
  std::map<U_symbol*, Vey_loadedAudioResource*> audioMap_;
  std::map<U_symbol*, U_symbol*> modelNames_;
  std::map<U_symbol*, U_symbol*> songNames_;
};
