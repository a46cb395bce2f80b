// Vey_appApi: what the show asks of the application object that creates it, keeps
// it in its list of open shows and destroys it. The application also makes the
// show's sessions, design window, terrain and model-loading job, so the show
// never names their concrete classes.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "app/addressing/vey_table_cell_host.h"
#include "app/model/vey_mesh_list.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_show_command_neighbours.h"
#include "app/show/vey_show_neighbours.h"
#include "u/value/u_val.h"

class K_callbackHandlerApi;
class K_eventHandlerApi;
class K_platformApi;
class K_windowApi;
class Vey_editSessionApi;
class U_evaluator;
class Vey_renderObject;
class Vey_show;
class Vey_showRenderer;
class Vey_showRendererApi;

class Vey_appApi : public Vey_tableCellHost {
 public:
  virtual K_platformApi* platform() = 0;

  // Whether the table's window is kept apart from the application window,
  // and the application's current window type.
  virtual bool isWindowTypeDetached(U_symbol* tableName) = 0;
  virtual U_symbol* appWindowType() = 0;
  // Marks the windows or the menus stale (the title shows the file name and
  // the " *" of unsaved changes).
  virtual void invalidateWindows() = 0;
  virtual void invalidateMenus() = 0;
  virtual Vey_show* activeShow() = 0;
  // The parts collections recompute their extended rows (2: the active
  // show's own parts).
  virtual void invalidateAuxPartsExtendedRows(int collection) = 0;
  // Arms the idle timer that later asks every open show to write its backup.
  virtual void armBackgroundTaskTimer() = 0;
  // New text: the path without its known extension, "_bkp~", then ".txt";
  // null on failure.
  virtual char16_t* newBackupPathname(const char16_t* path) = 0;
  // (newLocalized: Vey_tableCellHost.)
  // The per-machine setting of that name, or undefined.
  virtual U_val perMachineSettingValue(U_symbol* name) = 0;
  // The per-user setting of that name (interpretChainPricesAsPerShell ...),
  // or undefined.
  virtual U_val perUserSettingValue(U_symbol* name) = 0;

  // Factories. The show owns what they answer and deletes it.
  virtual Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) = 0;
  virtual Vey_designWindow* newDesignWindow(const Vey_designWindowParams& params) = 0;
  // A new terrain of that texture scale; the show holds its one reference
  // and releases it.
  virtual TerrainMesh* newTerrainMesh(int size) = 0;
  // The job that loads the model at the absolute pathname into the show.
  virtual Vey_modelLoadJob* newLoadModelJob(const char16_t* pathname, Vey_show* show) = 0;
  // Borrowed; each lives as long as the application.
  virtual Vey_addresser* addresser() = 0;
  virtual Vey_rackFunctions* rackFunctions() = 0;
  virtual Vey_meshListLoader* meshListLoader() = 0;
  virtual Vey_songStreams* songStreams() = 0;

  // The per-user preference decimalMarkComma (false when unset).
  virtual bool decimalMarkIsComma() = 0;
  // The per-user preference distanceUnitsMetric (metres when unset, else
  // feet).
  virtual bool distanceUnitsMetric() { return true; }
  // The application's counts of loaded model and audio resources, which it
  // checks for leaks when it ends: each resource adds 1 when made and
  // subtracts 1 when freed.
  virtual void countLoadedModelResources(int delta) = 0;
  virtual void countLoadedAudioResources(int delta) = 0;

  // ---- What the show's commands, views and script context use
  // The application's evaluator (its function bindings), or null.
  virtual U_evaluator* evaluator() = 0;
  // The per-user settings map and the application's script object map
  // (borrowed; null when there are none).
  virtual U_map* perUserSettingsMap() = 0;
  virtual U_map* scriptObjectMap() = 0;
  // The open shows in order (the active one among them).
  virtual std::vector<Vey_show*> openShows() = 0;
  // Whether a show plays now, and the registration of an event added while
  // it plays.
  virtual bool isPlaying() = 0;
  virtual void registerPlaybackSid(int sid) = 0;
  // Whether the timeline shows the camera key frames (the application's
  // menu toggles it; shown unless an application says otherwise).
  virtual bool cameraKeyFramesVisible() { return true; }
  // What the design window asks on its keys and presses: playback paused
  // (nothing plays without a playback), the tick timer kept running while
  // the pointer moves, a pending two-key shortcut forgotten, and whether the
  // camera follows the camera key frames (on unless an application says
  // otherwise).
  virtual void pausePlayback() {}
  virtual void setTickTimerActive(bool) {}
  // A drag in a view holds the table windows' redraws while active; let go,
  // they redraw what they held back (nothing held without an application).
  virtual void setViewDragActive(bool) {}
  // The depth of the table text-index updates under way, raised (1) or
  // lowered (-1) as a table brackets one.
  virtual void changeTextIndexUpdateDepth(int) {}
  virtual void resetShortcutChord() {}
  virtual bool cameraTrackingOn() { return true; }
  // The application's one show renderer, which the 3D views build their
  // scenes with (null when there is none), and whether the views draw the
  // effects' trajectories in place of the effects.
  virtual Vey_showRendererApi* showRenderer() { return nullptr; }
  // The same renderer as a shared object, which an effect previewer keeps
  // while it lives (null when there is none).
  virtual std::shared_ptr<Vey_showRenderer> sharedShowRenderer() { return nullptr; }
  // The application's current show renderer, held: a 3D view or a render
  // job keeps the one it took alive after the application made a new one
  // (null when there is none).
  virtual std::shared_ptr<Vey_showRendererApi> heldShowRenderer() { return nullptr; }
  virtual bool trajectoriesReplaceEffects() { return false; }
  // The application's switches the 3D view's labels follow: no price line
  // in the statistics box, and a label over every position.
  virtual bool disablePriceIndicatorInDesignView() const { return false; }
  virtual bool showAllPositionTooltips() const { return false; }
  // The current terrain tool's code (1 gentle hills to 9 flatten large; 0
  // without one), which a terrain click of the 3D view applies.
  virtual int32_t terrainDrawMode() const { return 0; }
  // K_uiSoundPlayerApi: an interface sound such as pickupBright.
  virtual void playUiSound(U_symbol* sound) = 0;
  // Queues the command; the application inserts its own script object as
  // the first argument. 1 when there is no queue.
  virtual int enqueueCommand(const U_val&) { return 1; }
  // The value of an unexpired temporary state lease of the key (an expired
  // one is removed), else undefined; and the lease of the key removed.
  virtual U_val temporaryStateLease(U_symbol*) { return U_val(); }
  virtual void endTemporaryStateLease(U_symbol*) {}
  // Asks the platform to re-send the cursor position to the windows.
  virtual void nudgeCursor() = 0;
  // Sets the cursor for the content the window shows (the hovered item's
  // over the design view); 1 when the application does not choose cursors.
  virtual int updateCursor(Vey_editSessionApi* session, K_windowApi* window) {
    (void)session, (void)window;
    return 1;
  }
  // New text: the translated display text of a symbol ("||Cue" ...).
  virtual U_array* newLocalizedSymbolName(U_symbol* symbol) = 0;
  // K_addToPerShowPartsApi: [part numbers :fillMissingSuggestedFields].
  virtual int addToPerShowParts(U_array* partNumbers) = 0;
  // The peak routine of the media layer: one byte per bin of the waveform
  // (1000 bytes per second of audio), the largest byte of each bin.
  virtual std::vector<uint8_t> waveformPeaks(const std::vector<uint8_t>& waveform, double binsPerSecond) = 0;
  // The render object of a model's meshes for the render context.
  virtual std::shared_ptr<Vey_renderObject> newRenderObject(const Vey_meshList& meshes, void* renderContext) = 0;
  virtual Vey_descriptionParser* descriptionParser() = 0;
  virtual Vey_rackPlacer* rackPlacer() = 0;
  // The table of a parts collection by its id (generic effects, my
  // effects, an effects file, a network inventory; 0 or an id that names
  // none: the active collection); null when there is none.
  virtual K_table* partsCollectionTable(int partsId) = 0;

  // ---- What the blueprints and forms use
  // Applies the blueprint row to the parts table of every effect collection
  // the application holds (quiet: no interface sound).
  virtual void applyBlueprintToEffectCollections(U_map* blueprint, bool quiet) = 0;
  // The per-user defaults the duplicating forms propose (as the application
  // keeps them, clamped); an application without settings proposes these.
  virtual double defaultAngleBetween() { return 5; }
  virtual double defaultPan() { return 0; }
  virtual double defaultTilt() { return 0; }
  virtual double defaultSpin() { return 0; }
  virtual double defaultTimeBetween() { return 0.1; }
  virtual int32_t defaultDevicesPerFlightOrChain() { return 5; }

  // ---- What the effects maintenance uses
  // Brings the active show's per-show effects in step with the effect
  // collections (final: the last pass of an update); the number of the
  // show's effects it matched.
  virtual int updatePerShowEffects(bool final) = 0;
  // The id of the parts collection the parts window shows (2: the active
  // show's own effects).
  virtual int activePartsCollectionId() = 0;
  // Ok with the part's row (borrowed) and its source (a collection id) when
  // the active parts collection holds the part number; 1 when it does not.
  virtual int lookupPart(U_symbol* partNumber, U_map** outRow, int* outSource) = 0;
  // The rack parts the layout palette offers for the show: the generic
  // effects' racks and the others (borrowed, kept until the next call),
  // each with a version that moves when its list is rebuilt. 1 when there
  // are no collections.
  virtual int rackParts(int32_t showId, U_array** outGeneric, int32_t* outGenericVersion, U_array** outOther,
                        int32_t* outOtherVersion) {
    (void)showId, (void)outGeneric, (void)outGenericVersion, (void)outOther, (void)outOtherVersion;
    return 1;
  }

  // ---- What the table cells and their context menus use
  // (effectIconPath and notifyDisplayingIcon: Vey_tableCellHost.)
  // Builds and opens the context menu of the context map (contextType,
  // windowType, emToPoints) at a screen position of the window, widthPoints
  // wide (0: the menu's own width).
  virtual void openContextMenu(U_map* context, K_windowApi* window, glm::dvec2 screenPosition, double widthPoints) = 0;
  // Ok and the context type of the open context menu (null for none given);
  // 1 when no context menu is open.
  virtual int openContextMenuType(U_symbol** out) = 0;
  virtual void closeContextMenuOrChooser() = 0;

  // A new text: the translated title of the window type (the parts
  // selector's text without a collection); undefined when unknown.
  virtual U_val windowTypeTitle(U_symbol* type, bool capitalised) {
    (void)type, (void)capitalised;
    return U_val();
  }

  // ---- The effect previewer the tables open over an effect's icon
  // Opens the previewer of the part row at a screen point (pixels) below the
  // cell of the parent window: Ok, or 1 when refused (a popup open, a row
  // without an effect, no previewer).
  virtual int openVdlPreviewer(U_map* row, glm::dvec2 screenPosition, K_windowApi* parent) {
    (void)row, (void)screenPosition, (void)parent;
    return 1;
  }
  // The previewer's window while the open popup is the previewer, else null.
  virtual K_windowApi* previewerPopupWindow() { return nullptr; }
  // Whether a popup (a context menu or the previewer) is open.
  virtual bool popupIsOpen() { return false; }
  // Closes the open popup without a sound.
  virtual void closePopupSilently() {}

  // ---- What the edit sessions use
  // The window of the table's window joist, which a detached table's window
  // lives in, and the application window (borrowed; null when there is
  // none).
  virtual K_windowApi* joistWindow(U_symbol* tableName) = 0;
  virtual K_windowApi* appWindow() = 0;
  // The application as an event handler of its windows, and its callback
  // handler, which session documents record as their dialog object (null
  // when absent).
  virtual K_eventHandlerApi* windowEventHandler() = 0;
  virtual K_callbackHandlerApi* dialogCallbackHandler() = 0;
  // The layout session's map (its element id "layoutGui" and the id) and
  // view state; the session deletes them. Null when the site layout view is
  // absent.
  virtual Vey_layoutGui* newLayoutGui(int32_t id) = 0;
  virtual Vey_layoutViewState* newLayoutViewState() = 0;

  virtual ~Vey_appApi() = default;
};
