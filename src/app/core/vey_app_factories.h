// Vey_appFactories: how the application object makes the neighbours it holds
// behind interfaces. Each neighbour's own code fills its entry at start-up;
// tests fill entries with doubles. An empty entry means the neighbour is
// absent: the application skips its construction and tick steps, and the
// commands that need it give their failure answer.
#pragma once

#include <functional>
#include <memory>

#include "k/platform/k_job_service_api.h"
#include "k/table/k_row_store_api.h"
#include "u/value/u_val.h"

class K_platformApi;
class Vey_app;
class Vey_auxParts;
class Vey_show;
class U_task;
class TerrainMesh;
class Vey_designWindow;
class Vey_appApi;
class Vey_showRenderer;
class Vey_layoutGui;
class Vey_layoutViewState;
struct Vey_designWindowParams;
class Vey_editSessionApi;
struct Vey_editSessionParams;

// The menu set of the app window: the menu tree whose items carry command
// prototypes, rebuilt when stale.
class Vey_menuSetApi {
 public:
  // The application whose menus these are, once it exists.
  virtual void attachApplication(Vey_app* app) { (void)app; }
  virtual void markStale() = 0;
  virtual void refreshIfStale() = 0;
  // Rebuilds the menu bar now.
  virtual void refresh() = 0;
  // The menu items ([label enabled checked id action sound] and children).
  virtual U_val menuTree() = 0;
  // Whether the menu bar was built once (shortcuts wait for it).
  virtual bool menuBarBuilt() { return false; }
  // The action of an item the tree does not hold, when the menu set knows
  // one (the two readdressing items); undefined otherwise.
  virtual U_val builtInItemAction(U_symbol* item);
  // ---- The context menus' items (defaults: this menu set builds none)
  // The items of the context's type and the width they get (0: the menu's
  // own), one reference for the caller; null when no builder serves it.
  virtual U_array* newContextMenu(U_map* context, double* outWidthPoints) {
    (void)context, (void)outWidthPoints;
    return nullptr;
  }
  // The collection selector whose items run the action, the id marked.
  virtual U_array* newCollectionSelectorMenu(U_map* context, U_symbol* action, int32_t markedId) {
    (void)context, (void)action, (void)markedId;
    return nullptr;
  }
  // The column menu of a column key: its values to choose from.
  virtual U_array* newColumnMenu(U_map* context, U_symbol* key) {
    (void)context, (void)key;
    return nullptr;
  }
  // A collection id as it stands now (ids naming nothing become 1), and its
  // title (undefined when unknown).
  virtual int32_t normalisedCollectionId(int32_t id) { return id == 1 || id == 3 ? id : 1; }
  virtual U_val collectionTitle(int32_t id) {
    (void)id;
    return U_val();
  }
  virtual ~Vey_menuSetApi() = default;
};

// A background task timer: kind 1 the idle backups (every 10 s, kept alive
// 30000 ms), kind 2 the effect-icon requests (every 0.25 s, kept alive
// 2500 ms).
class Vey_backgroundTaskTimerApi {
 public:
  // The application whose steps the timer runs, once it exists.
  virtual void attachApplication(Vey_app* app) { (void)app; }
  // Arms the timer and renews its keep-alive (true), or stops it.
  virtual void setActive(bool active) = 0;
  virtual ~Vey_backgroundTaskTimerApi() = default;
};

// The show playback: attached to the application once it exists, told the
// show it plays (null: none).
class Vey_playbackApi {
 public:
  virtual void attachApplication(Vey_app* app) = 0;
  virtual void setPlayingShow(Vey_show* show) = 0;
  // Plays the active show from the timeline's time (or from 0): 1 when there
  // is no active show or a show plays already.
  virtual int start(bool fromBeginning) {
    (void)fromBeginning;
    return 1;
  }
  // 1 when nothing plays.
  virtual int stop() { return 1; }
  // One tick; false once nothing plays.
  virtual bool step() { return false; }
  virtual bool isPlaying() { return false; }
  // The show time playback stands at, in ms.
  virtual int64_t showTimeMs() { return 0; }
  // The clock anchored anew: the timeline goes to showMs at application
  // time wallMs, and the inserted events are forgotten.
  virtual void resync(int64_t wallMs, int64_t showMs) { (void)wallMs, (void)showMs; }
  // resync(now, replay time): play goes on from where it last started.
  virtual void restartAtReplayTime() {}
  // The show time "go back" returns to.
  virtual void setReplayTime(int64_t showMs) { (void)showMs; }
  virtual int64_t replayTime() { return 0; }
  // Whether the show of the id plays.
  virtual bool isPlayingShow(int32_t showId) {
    (void)showId;
    return false;
  }
  // The show ms and the platform's wall-clock seconds of the last (re)start.
  virtual void startAnchors(int64_t* outShowMs, double* outWallSeconds) {
    if (outShowMs) *outShowMs = 0;
    if (outWallSeconds) *outWallSeconds = 0;
  }
  // An event added while the show plays, which makes no sound when its
  // launch passes; 1 when nothing plays.
  virtual int markInsertedEvent(int sid) {
    (void)sid;
    return 1;
  }
  virtual ~Vey_playbackApi() = default;
};

// Neighbours the application only makes, holds and lets go for now; the
// commands that reach them bring their operations.
class Vey_showRendererApi {
 public:
  virtual ~Vey_showRendererApi() = default;
  // Fills the caller's render scene (a map kept across frames) for the
  // show at its current time from the render settings (a map); 1 when the
  // renderer cannot build scenes.
  virtual int buildRenderSceneForShow(const U_val& renderScene, const U_val& renderSettings, Vey_show* show) {
    (void)renderScene, (void)renderSettings, (void)show;
    return 1;
  }
  // The renderer behind the interface, which the effect previewers share
  // with the 3D views; null when there is none.
  virtual std::shared_ptr<Vey_showRenderer> sharedRenderer() { return nullptr; }
};
class Vey_syncManagerApi {
 public:
  virtual ~Vey_syncManagerApi() = default;
  // The task that synchronises the network inventories (the job kind
  // syncWithNetwork wraps it); empty when there is nothing to run.
  virtual std::shared_ptr<U_task> createSyncWithNetworkTask(bool first, bool second) {
    (void)first, (void)second;
    return nullptr;
  }
  // The summary of the changes a synchronisation would upload (undefined:
  // none can be told), and whether My effects holds unsaved edits.
  virtual U_val changeSummary() { return U_val(); }
  virtual bool hasUnsavedChanges() { return false; }
  // The cached My effects and network inventories applied to the
  // collections: ok, or a map {successResult ok keptUnsaved [names]} when
  // collections with unsaved edits were kept; undefined when it cannot.
  virtual U_val broadcastBlobs() { return U_val(); }
};

struct Vey_appFactories {
  std::function<std::unique_ptr<Vey_menuSetApi>()> menuSet;
  std::function<std::unique_ptr<Vey_backgroundTaskTimerApi>(int kind)> backgroundTaskTimer;
  // A new, empty row store.
  std::function<std::unique_ptr<K_rowStoreApi>()> rowStore;
  std::function<std::unique_ptr<Vey_playbackApi>()> playback;
  // An effects collection of the kind (1 the generic effects, 2 my effects,
  // 3 a network inventory, 4 an effects file) for the application, its
  // session starting from its own id when ownIdIsActive (else activeId),
  // with the column numbers hidden by default.
  std::function<std::unique_ptr<Vey_auxParts>(Vey_appApi* app, int kind, bool ownIdIsActive, int32_t activeId,
                                              U_array* hiddenColumns)>
      effectCollection;
  std::function<std::shared_ptr<Vey_showRendererApi>(K_platformApi* platform)> showRenderer;
  // The job services of the application: the soundtrack importer, the parts
  // importer and the model loader.
  std::function<std::unique_ptr<K_jobServiceApi>(Vey_app* app)> audioImporter;
  std::function<std::unique_ptr<K_jobServiceApi>(Vey_app* app)> partsImporter;
  std::function<std::unique_ptr<K_jobServiceApi>(Vey_app* app)> modelLoader;
  std::function<std::shared_ptr<Vey_syncManagerApi>(Vey_app* app)> syncManager;
  // What a new show is given: its design window (the show owns it) and its
  // terrain of the texture scale (the show holds its one reference). Empty:
  // shows go without them.
  std::function<Vey_designWindow*(const Vey_designWindowParams& params)> designWindow;
  std::function<TerrainMesh*(int size)> terrainMesh;
  // The layout table's site layout map of the id (translating through the
  // application) and its view state; the session owns both.
  std::function<Vey_layoutGui*(int32_t id, Vey_appApi* app)> layoutGui;
  std::function<Vey_layoutViewState*()> layoutViewState;
  // The edit session of a show's or a collection's table; empty: the
  // program's own (Vey_editSession).
  std::function<Vey_editSessionApi*(const Vey_editSessionParams& params)> editSession;

  // The table the application reads when it is made.
  static Vey_appFactories& installed();
};
