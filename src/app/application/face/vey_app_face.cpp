// The application as its shows and their sessions see it (Vey_appFace):
// what it makes for a show, the services the shows stand on, and the
// application's own state they read, each asked of the service that holds
// it.
#include "app/application/face/vey_app_face.h"

#include <algorithm>
#include <memory>

#include "app/application/scene/vey_render_model_object.h"
#include "app/application/vey_app.h"
#include "app/application/vey_app_show_services.h"
#include "app/core/vey_app_factories.h"
#include "app/model/vey_loaded_mesh_list.h"
#include "app/model/vey_model_loader.h"
#include "app/popups/vey_transient_windows.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_show.h"
#include "app/sound/vey_song_import.h"
#include "k/dialog/k_dialog_options.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Hands an imported model to the show its job was made for.
class ShowModelReceiver : public Vey_modelReceiver {
 public:
  // The show is borrowed, so it must outlive the load job that holds this receiver.
  explicit ShowModelReceiver(Vey_show* show) : show_(show) {}
  // Runs when the import hands over its result; the show's own return code goes back to the
  // importer unchanged.
  int receiveModel(U_symbol* archivalName) override { return show_->loadModel(U_val(archivalName)); }

 private:
  Vey_show* show_;
};

// Creates the shared services on first use and returns that same object afterwards. The accessors
// below go through it, so none of them depends on another having been called first.
Vey_appShowServices& services(std::unique_ptr<Vey_appShowServices>& held) {
  if (!held) held = std::make_unique<Vey_appShowServices>();
  return *held;
}

}  // namespace

// ---- What the application makes for a show -----------------------------------------

Vey_editSessionApi* Vey_appFace::newEditSession(const Vey_editSessionParams& params) {
  return app_.newEditSession(params);
}

// The application does not name the concrete window class: it asks the installed factory, and the
// answer is null where none is installed. The terrain mesh and layout makers below work the same
// way, so their callers must accept null too.
Vey_designWindow* Vey_appFace::newDesignWindow(const Vey_designWindowParams& params) {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  return factories.designWindow ? factories.designWindow(params) : nullptr;
}

TerrainMesh* Vey_appFace::newTerrainMesh(int size) {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  return factories.terrainMesh ? factories.terrainMesh(size) : nullptr;
}

// The caller receives a newly allocated job. Null is returned without a platform, show or path,
// before any service is created.
Vey_modelLoadJob* Vey_appFace::newLoadModelJob(const char16_t* pathname, Vey_show* show) {
  if (!app_.platform_ || !show || !pathname) return nullptr;
  Vey_appShowServices& s = services(app_.showServices_);
  // Jobs share the one model reader held by the show services and get its plain address, so those
  // services must outlive them. The receiver, by contrast, belongs to the job.
  return new Vey_modelLoadJobSteps(std::make_shared<LoadModelJob>(app_.platform_, &s.modelReader,
                                                                  std::make_unique<ShowModelReceiver>(show), pathname));
}

Vey_layoutGui* Vey_appFace::newLayoutGui(int32_t id) {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  // The layout window is given this object as its way back to the application, unlike the other
  // things made through factories here.
  return factories.layoutGui ? factories.layoutGui(id, this) : nullptr;
}

Vey_layoutViewState* Vey_appFace::newLayoutViewState() {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  return factories.layoutViewState ? factories.layoutViewState() : nullptr;
}

// ---- Services -----------------------------------------------------------------------

Vey_descriptionParser* Vey_appFace::descriptionParser() {
  // The parser reads the vocabulary of the application folder; without a
  // platform there is none to read.
  if (!app_.platform_) return nullptr;
  Vey_appShowServices& s = services(app_.showServices_);
  // Built once and kept, so callers share one parser and must not delete it.
  if (!s.parser) s.parser = std::make_unique<Vey_vdlDescriptionParser>(app_.platform_);
  return s.parser.get();
}

// Null exactly when the parser is, that is, without a platform.
Vey_rackFunctions* Vey_appFace::rackFunctions() {
  // The cast holds because descriptionParser returns either null or the Vey_vdlDescriptionParser
  // it made itself. Returning another parser type there would break this line without a compile
  // error.
  auto* parser = static_cast<Vey_vdlDescriptionParser*>(descriptionParser());
  if (!parser) return nullptr;
  Vey_appShowServices& s = services(app_.showServices_);
  // The rack functions are given the plain pointer of the parser kept in the same services, so the
  // two must be replaced together if ever.
  if (!s.rackFunctions) s.rackFunctions = std::make_unique<Vey_showRackFunctions>(parser);
  return s.rackFunctions.get();
}

// The placer is a member of the services rather than made on demand by itself, so this pointer is
// never null.
Vey_rackPlacer* Vey_appFace::rackPlacer() { return &services(app_.showServices_).rackPlacer; }

Vey_songStreams* Vey_appFace::songStreams() {
  Vey_appShowServices& s = services(app_.showServices_);
  // The sound output is asked for once, when the player is made; later calls return the same
  // player whatever the output is by then.
  if (!s.songStreams) s.songStreams = std::make_unique<Vey_streamSoundPlayer>(app_.sound_.soundOutput());
  return s.songStreams.get();
}

// Borrowed from the application, and null while the application holds no loader.
Vey_meshListLoader* Vey_appFace::meshListLoader() { return app_.meshListLoader_.get(); }

// Reduces a waveform to its peaks at the wanted rate. At 50 bins a second, for example, one bin
// covers 1000 / 50 = 20 bytes.
std::vector<uint8_t> Vey_appFace::waveformPeaks(const std::vector<uint8_t>& waveform, double binsPerSecond) {
  // The waveform holds 1000 bytes a second; each bin keeps its largest.
  return Vey_songImport::newWaveformPeaks(waveform.data(), uint32_t(waveform.size()), 1000, binsPerSecond);
}

// ---- Texts, settings and timers -------------------------------------------------------

U_array* Vey_appFace::newLocalized(const char16_t* text) {
  if (!text) return nullptr;
  const char16_t* translated = app_.localize(text);
  // An untranslated display text (no table, or no entry) keeps its marks:
  // the marks are never part of what is shown.
  if (translated && translated[0] == u'|' && translated[1] == u'|') translated += 2;
  // A missing translation gives an empty string, so a non-null text never yields null for want of
  // one.
  return U_array::newStringFromWcs(translated ? translated : u"");
}

U_array* Vey_appFace::newLocalizedSymbolName(U_symbol* symbol) {
  if (!symbol) return nullptr;
  const char16_t* name = app_.localizedSymbolName(symbol);
  // A symbol without a localized name is shown by its own name.
  return U_array::newStringFromWcs(name ? name : symbol->name_);
}

U_val Vey_appFace::perMachineSettingValue(U_symbol* name) { return app_.settings_.perMachineSetting(name); }

// Returns a newly allocated, null-terminated text that the caller must free with delete[]. Null
// means there was no path or no backup name could be formed for it.
char16_t* Vey_appFace::newBackupPathname(const char16_t* path) {
  if (!path) return nullptr;
  std::u16string name = Vey_appShows::idleBackupPathname(path);
  if (name.empty()) return nullptr;
  // One unit more than the name's length leaves room for the terminator, which the copy below
  // includes: a name of 10 units takes 11.
  char16_t* text = new char16_t[name.size() + 1];
  std::copy(name.c_str(), name.c_str() + name.size() + 1, text);
  return text;
}

// Without a timer the request is dropped; it is not remembered for a timer made later.
void Vey_appFace::armBackgroundTaskTimer() {
  if (app_.idleBackupTimer_) app_.idleBackupTimer_->setActive(true);
}

void Vey_appFace::playUiSound(U_symbol* sound) { app_.playUiSound(sound); }

bool Vey_appFace::isPlaying() { return app_.playback_ && app_.playback_->isPlaying(); }

// Marks the event in the running playback object; with no playback there is nothing to mark and
// the sid is dropped.
void Vey_appFace::registerPlaybackSid(int sid) {
  if (app_.playback_) app_.playback_->markInsertedEvent(sid);
}

// ---- Parts collections ----------------------------------------------------------------

K_table* Vey_appFace::partsCollectionTable(int partsId) {
  if (!app_.collections_.partsRegistry()) return nullptr;
  // Id 2 is exempt from the lookup and goes to partsTableById as it is. If the active id is 5,
  // then 0 and an unknown 99 both become 5, while 2 stays 2.
  if (partsId == 0 || (partsId != 2 && !app_.collections_.partsRegistry()->partsCollectionById(partsId)))
    partsId = app_.collections_.activePartsCollectionId();
  return app_.collections_.partsRegistry()->partsTableById(partsId);
}

// Applies the blueprint to each collection that has an edit session; those without one are passed
// over.
void Vey_appFace::applyBlueprintToEffectCollections(U_map* blueprint, bool quiet) {
  if (!app_.collections_.partsRegistry()) return;
  for (Vey_auxParts* collection : app_.collections_.partsRegistry()->allCollections())
    if (Vey_editSessionApi* session = collection->editSession()) session->applyBlueprint(blueprint, quiet);
}

// Without a registry the answer is 1 and neither output is written.
int Vey_appFace::lookupPart(U_symbol* partNumber, U_map** outRow, int* outSource) {
  return app_.collections_.partsRegistry()
             ? app_.collections_.partsRegistry()->lookupPart(partNumber, outRow, outSource)
             : 1;
}

// The collections' tables show the active show's use of each part (their
// bindings read the show's script rows), so a change of the show's script or
// parts rebuilds their rows; level 1 also rebuilds their filter texts. The
// open chooser lists that use too (its Used column): it asks for its rows
// again, or it would show them one change late.
void Vey_appFace::invalidateAuxPartsExtendedRows(int level) {
  // Stands before the registry check because the chooser has to be refreshed even when there are
  // no collections to rebuild.
  if (app_.transients_) app_.transients_->invalidateChooser();
  if (!app_.collections_.partsRegistry()) return;
  for (Vey_auxParts* collection : app_.collections_.partsRegistry()->allCollections())
    if (Vey_editSessionApi* session = collection->editSession())
      if (K_table* table = session->table()) table->invalidate(2, level == 1, true);
}

// The count of the active show's own parts that differ from the
// collections, compared without changing them.
int Vey_appFace::updatePerShowEffects(bool) {
  int32_t count = 0;
  if (app_.collections_.partsRegistry() && app_.activeShow())
    app_.collections_.partsRegistry()->updatePerShowEffects(app_.activeShow(), &count, true);
  return count;
}

int Vey_appFace::addToPerShowParts(U_array* partNumbers) {
  if (!app_.collections_.partsRegistry()) return 1;
  U_val answer = app_.collections_.partsRegistry()->addToPerShowParts(partNumbers);
  // The registry answers with a value meant for scripts. Just the ok symbol counts as success;
  // another symbol or a value of another type becomes 1.
  return answer.isSymbol() && answer.getSymbolZ() == S::ok.get() ? Ok : 1;
}

// ---- Icons and context menus ------------------------------------------------------------

U_val Vey_appFace::effectIconPath(U_symbol* description, double sizeMeters, double durationSeconds, double heightMeters,
                                  double internalDelaySeconds, int variant) {
  if (!description) return U_val();
  return U_val(
      app_.icons_->iconFilename(description, sizeMeters, durationSeconds, heightMeters, internalDelaySeconds, variant));
}

// Tells the icon cache that an icon is on display. The record carries the drawing values along
// with the filename, so they should be the ones the path was obtained with.
void Vey_appFace::notifyDisplayingIcon(const U_val& iconPath, U_symbol* description, double sizeMeters,
                                       double durationSeconds, double heightMeters, double internalDelaySeconds,
                                       int variant) {
  if (!iconPath.isSymbol()) return;
  app_.icons_->iconCache().notifyDisplayingIcon(IconFilenameRec{description, sizeMeters, durationSeconds, heightMeters,
                                                                internalDelaySeconds, variant, iconPath.getSymbolZ()});
}

// Makes sure an icon's file exists now rather than later, as printing needs. Returns Ok when the
// file is there or was drawn, 1 when it is still missing.
int Vey_appFace::renderEffectIconNow(const U_val& iconPath, U_symbol* description, double sizeMeters,
                                     double durationSeconds, double heightMeters, double internalDelaySeconds,
                                     int variant, bool render) {
  if (!iconPath.isSymbol() || !app_.platform_) return 1;
  U_symbol* filename = iconPath.getSymbolZ();
  U_val pathname = Vey_iconCache::iconPathname(filename);
  const char16_t* path = pathname.getWcsPermissive();
  if (!path) return 1;
  // An existing file is enough, even with render false or no renderer ready. With render false the
  // call is therefore a plain test for the file.
  if (app_.platform_->fileExists(path)) return Ok;
  // An icon drawn before the renderer's textures are ready comes out black:
  // then the icon stays missing and prints blank.
  if (!render || !app_.icons_->rendererReadyForIcons() || !app_.icons_->hasMasterGlContext() ||
      !app_.icons_->iconCache().iconCacheFolderReady(filename))
    return 1;
  // The checks above must have passed by now: drawing needs a ready renderer, its GL context and a
  // folder to write to.
  return app_.icons_->copyIconFileChecked(path, filename, description, sizeMeters, durationSeconds, heightMeters,
                                          internalDelaySeconds, variant);
}

void Vey_appFace::openContextMenu(U_map* context, K_windowApi* window, glm::dvec2 screenPosition, double widthPoints) {
  if (app_.transients_) app_.transients_->openContextMenu(context, window, screenPosition, false, widthPoints);
}

// Reports which context menu is open. The previewer uses the same popup but is no context menu, so
// it answers 1 as if nothing were open and leaves out untouched.
int Vey_appFace::openContextMenuType(U_symbol** out) {
  if (!app_.transients_ || !app_.transients_->popupOpen() || app_.transients_->popupKind() == S::vdlPreviewer.get())
    return 1;
  if (out) *out = app_.transients_->popupKind();
  return Ok;
}

void Vey_appFace::closeContextMenuOrChooser() {
  if (app_.transients_) app_.transients_->closePopupAndChooser(true);
}

// Answers 1, like a failed opening, when there are no transient windows to open it in.
int Vey_appFace::openVdlPreviewer(U_map* row, glm::dvec2 screenPosition, K_windowApi* parent) {
  return app_.transients_ ? app_.transients_->openVdlPreviewer(row, screenPosition, parent) : 1;
}

// The counterpart of openContextMenuType: it answers for the previewer and gives null for other
// kinds of popup.
K_windowApi* Vey_appFace::previewerPopupWindow() {
  if (!app_.transients_ || !app_.transients_->popupOpen() || app_.transients_->popupKind() != S::vdlPreviewer.get())
    return nullptr;
  return K_dialogOptions::windowOfValue(app_.transients_->popup());
}

// True for a context menu and for the previewer alike; use the two methods above to tell them
// apart.
bool Vey_appFace::popupIsOpen() { return app_.transients_ && app_.transients_->popupOpen(); }

void Vey_appFace::closePopupSilently() {
  if (app_.transients_) app_.transients_->closePopupSilently();
}

// Null when no window joist of that type exists.
K_windowApi* Vey_appFace::joistWindow(U_symbol* tableName) {
  Vey_windowJoist* joist = app_.windowJoistOfType(tableName);
  return joist ? joist->window() : nullptr;
}

// ---- The application's state and windows ----------------------------------------------

K_platformApi* Vey_appFace::platform() { return app_.platform(); }
U_evaluator* Vey_appFace::evaluator() { return app_.evaluator(); }
U_map* Vey_appFace::scriptObjectMap() { return app_.scriptObjectMap(); }
bool Vey_appFace::isWindowTypeDetached(U_symbol* tableName) { return app_.isWindowTypeDetached(tableName); }
U_symbol* Vey_appFace::appWindowType() { return app_.windows_.appWindowType(); }
K_windowApi* Vey_appFace::appWindow() { return app_.appWindow(); }

// The application itself handles window events and, below, dialog callbacks. Windows and dialogs
// that hold these pointers must not outlive it.
K_eventHandlerApi* Vey_appFace::windowEventHandler() { return &app_; }
K_callbackHandlerApi* Vey_appFace::dialogCallbackHandler() { return &app_; }
U_val Vey_appFace::windowTypeTitle(U_symbol* type, bool capitalised) {
  return app_.windows_.windowTypeTitle(type, capitalised);
}
void Vey_appFace::invalidateWindows() { app_.invalidateWindows(); }
void Vey_appFace::invalidateMenus() { app_.invalidateMenus(); }
void Vey_appFace::setTickTimerActive(bool active) { app_.setTickTimerActive(active); }
void Vey_appFace::setViewDragActive(bool active) { app_.windows_.setViewDragActive(active); }
void Vey_appFace::resetShortcutChord() { app_.windows_.resetShortcutChord(); }

void Vey_appFace::nudgeCursor() {
  // The platform can be absent, as elsewhere here, and the nudge is then skipped.
  if (app_.platform_) app_.platform_->nudgeCursor();
}

int Vey_appFace::updateCursor(Vey_editSessionApi* session, K_windowApi* window) {
  return app_.windows_.updateCursor(session, window);
}
U_val Vey_appFace::temporaryStateLease(U_symbol* key) { return app_.windows_.temporaryStateLease(key); }
void Vey_appFace::endTemporaryStateLease(U_symbol* key) { app_.windows_.endTemporaryStateLease(key); }
int Vey_appFace::enqueueCommand(const U_val& command) { return app_.enqueueCommand(command); }

// ---- The shows -----------------------------------------------------------------------------

Vey_show* Vey_appFace::activeShow() { return app_.activeShow(); }
std::vector<Vey_show*> Vey_appFace::openShows() { return app_.openShows(); }

// ---- Settings and switches ---------------------------------------------------------------------

U_val Vey_appFace::perUserSettingValue(U_symbol* name) { return app_.settings_.perUserSettingValue(name); }
U_map* Vey_appFace::perUserSettingsMap() { return app_.settings_.perUserSettings(); }
bool Vey_appFace::decimalMarkIsComma() { return app_.settings_.decimalMarkIsComma(); }
bool Vey_appFace::distanceUnitsMetric() { return app_.settings_.distanceUnitsMetric(); }
double Vey_appFace::defaultAngleBetween() { return app_.settings_.defaultAngleBetween(); }
double Vey_appFace::defaultPan() { return app_.settings_.defaultPan(); }
double Vey_appFace::defaultTilt() { return app_.settings_.defaultTilt(); }
double Vey_appFace::defaultSpin() { return app_.settings_.defaultSpin(); }
double Vey_appFace::defaultTimeBetween() { return app_.settings_.defaultTimeBetween(); }
int32_t Vey_appFace::defaultDevicesPerFlightOrChain() { return app_.settings_.defaultDevicesPerFlightOrChain(); }
// Answers from the setting for drawing trajectories instead of effects; the two names mean one
// switch.
bool Vey_appFace::trajectoriesReplaceEffects() { return app_.settings_.drawTrajectoriesInsteadOfEffects(); }
bool Vey_appFace::disablePriceIndicatorInDesignView() const {
  return app_.settings_.disablePriceIndicatorInDesignView();
}
// This and the three getters below read the view mode flags afresh on each call, so a caller sees
// a switch change without being told of it.
bool Vey_appFace::showAllPositionTooltips() const { return app_.viewModes_.flags().showAllPositionTooltips; }
bool Vey_appFace::cameraKeyFramesVisible() { return app_.viewModes_.flags().cameraKeyFramesVisible; }
bool Vey_appFace::cameraTrackingOn() { return app_.viewModes_.flags().cameraTracking; }
int32_t Vey_appFace::terrainDrawMode() const { return app_.viewModes_.flags().terrainDrawMode; }
// Changes a nesting depth by a signed amount, so a caller that raises it has to lower it by the
// same amount afterwards.
void Vey_appFace::changeTextIndexUpdateDepth(int by) { app_.icons_->changeTextIndexUpdateDepth(by); }

// ---- The renderer and the counts of loaded resources ------------------------------------------

std::shared_ptr<Vey_renderObject> Vey_appFace::newRenderObject(const Vey_meshList& meshes, void*) {
  // Builds the object from the mesh list alone; the second argument is ignored.
  return Vey_renderModelObject::newFromMeshList(meshes);
}
// The change is signed and the total is not clamped, here or for audio below, so an increase for a
// load needs an equal decrease when the resource goes.
void Vey_appFace::countLoadedModelResources(int delta) { app_.loadedModelResourceCount_ += delta; }
void Vey_appFace::countLoadedAudioResources(int delta) { app_.loadedAudioResourceCount_ += delta; }
// A plain pointer that does not keep the renderer alive and can be null. Code that holds the
// renderer beyond the call should take heldShowRenderer, which shares ownership.
Vey_showRendererApi* Vey_appFace::showRenderer() { return app_.showRenderer_.get(); }
std::shared_ptr<Vey_showRenderer> Vey_appFace::sharedShowRenderer() { return app_.sharedShowRenderer(); }
std::shared_ptr<Vey_showRendererApi> Vey_appFace::heldShowRenderer() { return app_.showRenderer_; }
Vey_addresser* Vey_appFace::addresser() { return app_.addresser(); }

// ---- Playback and the parts collections --------------------------------------------------------

void Vey_appFace::pausePlayback() { app_.sound_.pausePlayback(); }
int Vey_appFace::activePartsCollectionId() { return app_.collections_.activePartsCollectionId(); }
// Passes the output pointers straight to the collections, which fill them and decide the return
// code.
int Vey_appFace::rackParts(int32_t showId, U_array** outGeneric, int32_t* outGenericVersion, U_array** outOther,
                           int32_t* outOtherVersion) {
  return app_.collections_.rackParts(showId, outGeneric, outGenericVersion, outOther, outOtherVersion);
}
