// Vey_appFace: the application as its shows and their sessions see it
// (Vey_appApi, with the table cells' host): the sessions, design window,
// terrain and model jobs it makes for a show, the services the shows stand
// on (the description parser, the rack functions and placer, the song
// streams, the mesh lists), the settings and switches they read, and the
// popups, icons and windows they ask for. It is the application's one
// answer to these questions; the application owns it and hands it out
// (Vey_app::face()), and the shows never see the application itself.
//
// Operations whose neighbour does not exist yet give the answer of an
// absent one, as the show expects. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/show/vey_app_api.h"

class Vey_app;

class Vey_appFace final : public Vey_appApi {
 public:
  explicit Vey_appFace(Vey_app& app) : app_(app) {}
  Vey_appFace(const Vey_appFace&) = delete;
  Vey_appFace& operator=(const Vey_appFace&) = delete;

  // ---- The application's state and windows ----------------------------------------
  K_platformApi* platform() override;
  U_evaluator* evaluator() override;
  U_map* scriptObjectMap() override;
  bool isWindowTypeDetached(U_symbol* tableName) override;
  U_symbol* appWindowType() override;
  K_windowApi* appWindow() override;
  K_windowApi* joistWindow(U_symbol* tableName) override;
  K_eventHandlerApi* windowEventHandler() override;
  K_callbackHandlerApi* dialogCallbackHandler() override;
  U_val windowTypeTitle(U_symbol* type, bool capitalised) override;
  void invalidateWindows() override;
  void invalidateMenus() override;
  void setTickTimerActive(bool active) override;
  void setViewDragActive(bool active) override;
  void resetShortcutChord() override;
  void nudgeCursor() override;
  int updateCursor(Vey_editSessionApi* session, K_windowApi* window) override;
  U_val temporaryStateLease(U_symbol* key) override;
  void endTemporaryStateLease(U_symbol* key) override;
  int enqueueCommand(const U_val& command) override;

  // ---- The shows ---------------------------------------------------------------------
  Vey_show* activeShow() override;
  std::vector<Vey_show*> openShows() override;
  char16_t* newBackupPathname(const char16_t* path) override;
  void armBackgroundTaskTimer() override;

  // ---- What the application makes for a show (the factory table) ----------------------
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override;
  Vey_designWindow* newDesignWindow(const Vey_designWindowParams& params) override;
  TerrainMesh* newTerrainMesh(int size) override;
  Vey_modelLoadJob* newLoadModelJob(const char16_t* pathname, Vey_show* show) override;
  Vey_layoutGui* newLayoutGui(int32_t id) override;
  Vey_layoutViewState* newLayoutViewState() override;

  // ---- The services the shows stand on ------------------------------------------------
  Vey_addresser* addresser() override;
  Vey_rackFunctions* rackFunctions() override;
  Vey_rackPlacer* rackPlacer() override;
  Vey_descriptionParser* descriptionParser() override;
  Vey_meshListLoader* meshListLoader() override;
  std::shared_ptr<Vey_renderObject> newRenderObject(const Vey_meshList& meshes, void* renderContext) override;
  Vey_songStreams* songStreams() override;
  std::vector<uint8_t> waveformPeaks(const std::vector<uint8_t>& waveform, double binsPerSecond) override;
  void countLoadedModelResources(int delta) override;
  void countLoadedAudioResources(int delta) override;
  Vey_showRendererApi* showRenderer() override;
  std::shared_ptr<Vey_showRenderer> sharedShowRenderer() override;
  std::shared_ptr<Vey_showRendererApi> heldShowRenderer() override;

  // ---- Settings and switches ------------------------------------------------------------
  U_val perMachineSettingValue(U_symbol* name) override;
  U_val perUserSettingValue(U_symbol* name) override;
  U_map* perUserSettingsMap() override;
  bool decimalMarkIsComma() override;
  bool distanceUnitsMetric() override;
  double defaultAngleBetween() override;
  double defaultPan() override;
  double defaultTilt() override;
  double defaultSpin() override;
  double defaultTimeBetween() override;
  int32_t defaultDevicesPerFlightOrChain() override;
  bool trajectoriesReplaceEffects() override;
  bool disablePriceIndicatorInDesignView() const override;
  bool showAllPositionTooltips() const override;
  bool cameraKeyFramesVisible() override;
  bool cameraTrackingOn() override;
  int32_t terrainDrawMode() const override;
  void changeTextIndexUpdateDepth(int by) override;

  // ---- Playback and sounds ------------------------------------------------------------------
  bool isPlaying() override;
  void registerPlaybackSid(int sid) override;
  void pausePlayback() override;
  void playUiSound(U_symbol* sound) override;

  // ---- Texts ------------------------------------------------------------------------------
  U_array* newLocalized(const char16_t* text) override;
  U_array* newLocalizedSymbolName(U_symbol* symbol) override;

  // ---- The parts collections ------------------------------------------------------------
  int activePartsCollectionId() override;
  K_table* partsCollectionTable(int partsId) override;
  int lookupPart(U_symbol* partNumber, U_map** outRow, int* outSource) override;
  int addToPerShowParts(U_array* partNumbers) override;
  int updatePerShowEffects(bool final) override;
  void invalidateAuxPartsExtendedRows(int level) override;
  void applyBlueprintToEffectCollections(U_map* blueprint, bool quiet) override;
  int rackParts(int32_t showId, U_array** outGeneric, int32_t* outGenericVersion, U_array** outOther,
                int32_t* outOtherVersion) override;

  // ---- Effect icons (the table cells' host) ----------------------------------------------
  U_val effectIconPath(U_symbol* description, double sizeMeters, double durationSeconds, double heightMeters,
                       double internalDelaySeconds, int variant) override;
  void notifyDisplayingIcon(const U_val& iconPath, U_symbol* description, double sizeMeters, double durationSeconds,
                            double heightMeters, double internalDelaySeconds, int variant) override;
  int renderEffectIconNow(const U_val& iconPath, U_symbol* description, double sizeMeters, double durationSeconds,
                          double heightMeters, double internalDelaySeconds, int variant, bool render) override;

  // ---- Popups: context menus, the chooser and the effect previewer --------------------
  void openContextMenu(U_map* context, K_windowApi* window, glm::dvec2 screenPosition, double widthPoints) override;
  int openContextMenuType(U_symbol** out) override;
  void closeContextMenuOrChooser() override;
  int openVdlPreviewer(U_map* row, glm::dvec2 screenPosition, K_windowApi* parent) override;
  K_windowApi* previewerPopupWindow() override;
  bool popupIsOpen() override;
  void closePopupSilently() override;

 private:
  Vey_app& app_;
};
