// What the application object answers its shows and their sessions
// (Vey_appApi): the real edit sessions, the services the shows stand on
// (the description parser, rack functions and placer, song streams, model
// import), the design window and terrain through the factory table, and
// the application's own state they read. Operations whose neighbour does
// not exist yet give the answer of an absent one, as the show expects.
#include <algorithm>
#include <memory>

#include "app/application/vey_app.h"
#include "app/application/vey_app_show_services.h"
#include "app/core/vey_app_factories.h"
#include "app/model/vey_loaded_mesh_list.h"
#include "app/model/vey_model_loader.h"
#include "app/popups/vey_transient_windows.h"
#include "app/session/vey_session_face.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app/sound/vey_song_import.h"
#include "k/api/k_capability_apis.h"
#include "k/dialog/k_dialog_options.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Hands an imported model to the show its job was made for.
class ShowModelReceiver : public Vey_modelReceiver {
 public:
  explicit ShowModelReceiver(Vey_show* show) : show_(show) {}
  int receiveModel(U_symbol* archivalName) override { return show_->loadModel(U_val(archivalName)); }

 private:
  Vey_show* show_;
};

Vey_appShowServices& services(std::unique_ptr<Vey_appShowServices>& held) {
  if (!held) held = std::make_unique<Vey_appShowServices>();
  return *held;
}

}  // namespace

// ---- Factories ----------------------------------------------------------------------

void Vey_app::installStoresAndSessions(Vey_appFactories& factories) {
  factories.rowStore = [] { return std::make_unique<K_rowStoreApi>(); };
  factories.editSession = [](const Vey_editSessionParams& params) -> Vey_editSessionApi* {
    return Vey_sessionFace::newSession(params).release();
  };
}

Vey_editSessionApi* Vey_app::newEditSession(const Vey_editSessionParams& params) {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  return factories.editSession ? factories.editSession(params) : Vey_sessionFace::newSession(params).release();
}

Vey_designWindow* Vey_app::newDesignWindow(const Vey_designWindowParams& params) {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  return factories.designWindow ? factories.designWindow(params) : nullptr;
}

TerrainMesh* Vey_app::newTerrainMesh(int size) {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  return factories.terrainMesh ? factories.terrainMesh(size) : nullptr;
}

Vey_modelLoadJob* Vey_app::newLoadModelJob(const char16_t* pathname, Vey_show* show) {
  if (!platform_ || !show || !pathname) return nullptr;
  Vey_appShowServices& s = services(showServices_);
  return new Vey_modelLoadJobSteps(
      std::make_shared<LoadModelJob>(platform_, &s.modelReader, std::make_unique<ShowModelReceiver>(show), pathname));
}

Vey_layoutGui* Vey_app::newLayoutGui(int32_t id) {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  return factories.layoutGui ? factories.layoutGui(id, this) : nullptr;
}

Vey_layoutViewState* Vey_app::newLayoutViewState() {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  return factories.layoutViewState ? factories.layoutViewState() : nullptr;
}

// ---- Services -----------------------------------------------------------------------

Vey_descriptionParser* Vey_app::descriptionParser() {
  // The parser reads the vocabulary of the application folder; without a
  // platform there is none to read.
  if (!platform_) return nullptr;
  Vey_appShowServices& s = services(showServices_);
  if (!s.parser) s.parser = std::make_unique<Vey_vdlDescriptionParser>(platform_);
  return s.parser.get();
}

Vey_rackFunctions* Vey_app::rackFunctions() {
  auto* parser = static_cast<Vey_vdlDescriptionParser*>(descriptionParser());
  if (!parser) return nullptr;
  Vey_appShowServices& s = services(showServices_);
  if (!s.rackFunctions) s.rackFunctions = std::make_unique<Vey_showRackFunctions>(parser);
  return s.rackFunctions.get();
}

Vey_rackPlacer* Vey_app::rackPlacer() { return &services(showServices_).rackPlacer; }

Vey_songStreams* Vey_app::songStreams() {
  Vey_appShowServices& s = services(showServices_);
  if (!s.songStreams) s.songStreams = std::make_unique<Vey_streamSoundPlayer>(sound_.soundOutput());
  return s.songStreams.get();
}

Vey_meshListLoader* Vey_app::meshListLoader() { return meshListLoader_.get(); }

std::vector<uint8_t> Vey_app::waveformPeaks(const std::vector<uint8_t>& waveform, double binsPerSecond) {
  // The waveform holds 1000 bytes a second; each bin keeps its largest.
  return Vey_songImport::newWaveformPeaks(waveform.data(), uint32_t(waveform.size()), 1000, binsPerSecond);
}

// ---- Texts, settings and timers -------------------------------------------------------

U_array* Vey_app::newLocalized(const char16_t* text) {
  if (!text) return nullptr;
  const char16_t* translated = localize(text);
  // An untranslated display text (no table, or no entry) keeps its marks:
  // the marks are never part of what is shown.
  if (translated && translated[0] == u'|' && translated[1] == u'|') translated += 2;
  return U_array::newStringFromWcs(translated ? translated : u"");
}

U_array* Vey_app::newLocalizedSymbolName(U_symbol* symbol) {
  if (!symbol) return nullptr;
  const char16_t* name = localizedSymbolName(symbol);
  return U_array::newStringFromWcs(name ? name : symbol->name_);
}

U_val Vey_app::perMachineSettingValue(U_symbol* name) { return settings_.perMachineSetting(name); }

char16_t* Vey_app::newBackupPathname(const char16_t* path) {
  if (!path) return nullptr;
  std::u16string name = Vey_appShows::idleBackupPathname(path);
  if (name.empty()) return nullptr;
  char16_t* text = new char16_t[name.size() + 1];
  std::copy(name.c_str(), name.c_str() + name.size() + 1, text);
  return text;
}

void Vey_app::armBackgroundTaskTimer() {
  if (idleBackupTimer_) idleBackupTimer_->setActive(true);
}

void Vey_app::playUiSound(U_symbol* sound) {
  if (sound) sound_.playUiSound(sound, U_val());
}

bool Vey_app::isPlaying() { return playback_ && playback_->isPlaying(); }

void Vey_app::registerPlaybackSid(int sid) {
  if (playback_) playback_->markInsertedEvent(sid);
}

// ---- Parts collections ----------------------------------------------------------------

K_table* Vey_app::partsCollectionTable(int partsId) {
  if (!collections_.partsRegistry()) return nullptr;
  if (partsId == 0 || (partsId != 2 && !collections_.partsRegistry()->partsCollectionById(partsId)))
    partsId = collections_.activePartsCollectionId();
  return collections_.partsRegistry()->partsTableById(partsId);
}

void Vey_app::applyBlueprintToEffectCollections(U_map* blueprint, bool quiet) {
  if (!collections_.partsRegistry()) return;
  for (Vey_auxParts* collection : collections_.partsRegistry()->allCollections())
    if (Vey_editSessionApi* session = collection->editSession()) session->applyBlueprint(blueprint, quiet);
}

int Vey_app::lookupPart(U_symbol* partNumber, U_map** outRow, int* outSource) {
  return collections_.partsRegistry() ? collections_.partsRegistry()->lookupPart(partNumber, outRow, outSource) : 1;
}

// The collections' tables show the active show's use of each part (their
// bindings read the show's script rows), so a change of the show's script or
// parts rebuilds their rows; level 1 also rebuilds their filter texts. The
// open chooser lists that use too (its Used column): it asks for its rows
// again, or it would show them one change late.
void Vey_app::invalidateAuxPartsExtendedRows(int level) {
  if (transients_) transients_->invalidateChooser();
  if (!collections_.partsRegistry()) return;
  for (Vey_auxParts* collection : collections_.partsRegistry()->allCollections())
    if (Vey_editSessionApi* session = collection->editSession())
      if (K_table* table = session->table()) table->invalidate(2, level == 1, true);
}

// The count of the active show's own parts that differ from the
// collections, compared without changing them.
int Vey_app::updatePerShowEffects(bool) {
  int32_t count = 0;
  if (collections_.partsRegistry() && activeShow())
    collections_.partsRegistry()->updatePerShowEffects(activeShow(), &count, true);
  return count;
}

int Vey_app::addToPerShowParts(U_array* partNumbers) {
  if (!collections_.partsRegistry()) return 1;
  U_val answer = collections_.partsRegistry()->addToPerShowParts(partNumbers);
  return answer.isSymbol() && answer.getSymbolZ() == S::ok.get() ? Ok : 1;
}

void Vey_app::showMessage(U_evaluator* evaluator, const char16_t* text) {
  U_LOG(u"showMessage: ~p", U_val(text));
  auto* dialog = static_cast<K_veyMessageDialogApi*>(
      queryInterface(S::veyMessageDialogApi.get(), scriptObject_, static_cast<void*>(this)));
  if (!dialog || !evaluator) return;
  U_val args = U_val::newArray({U_val::newText(text)});
  dialog->veyMessageDialogForScript(evaluator, args.getArrayZ());
}

// ---- Icons and context menus ------------------------------------------------------------

U_val Vey_app::effectIconPath(U_symbol* description, double sizeMeters, double durationSeconds, double heightMeters,
                              double internalDelaySeconds, int variant) {
  if (!description) return U_val();
  return U_val(
      icons_->iconFilename(description, sizeMeters, durationSeconds, heightMeters, internalDelaySeconds, variant));
}

void Vey_app::notifyDisplayingIcon(const U_val& iconPath, U_symbol* description, double sizeMeters,
                                   double durationSeconds, double heightMeters, double internalDelaySeconds,
                                   int variant) {
  if (!iconPath.isSymbol()) return;
  icons_->iconCache().notifyDisplayingIcon(IconFilenameRec{description, sizeMeters, durationSeconds, heightMeters,
                                                           internalDelaySeconds, variant, iconPath.getSymbolZ()});
}

int Vey_app::renderEffectIconNow(const U_val& iconPath, U_symbol* description, double sizeMeters,
                                 double durationSeconds, double heightMeters, double internalDelaySeconds, int variant,
                                 bool render) {
  if (!iconPath.isSymbol() || !platform_) return 1;
  U_symbol* filename = iconPath.getSymbolZ();
  U_val pathname = Vey_iconCache::iconPathname(filename);
  const char16_t* path = pathname.getWcsPermissive();
  if (!path) return 1;
  if (platform_->fileExists(path)) return Ok;
  // An icon drawn before the renderer's textures are ready comes out black:
  // then the icon stays missing and prints blank.
  if (!render || !icons_->rendererReadyForIcons() || !icons_->hasMasterGlContext() ||
      !icons_->iconCache().iconCacheFolderReady(filename))
    return 1;
  return icons_->copyIconFileChecked(path, filename, description, sizeMeters, durationSeconds, heightMeters,
                                     internalDelaySeconds, variant);
}

void Vey_app::openContextMenu(U_map* context, K_windowApi* window, glm::dvec2 screenPosition, double widthPoints) {
  if (transients_) transients_->openContextMenu(context, window, screenPosition, false, widthPoints);
}

int Vey_app::openContextMenuType(U_symbol** out) {
  if (!transients_ || !transients_->popupOpen() || transients_->popupKind() == S::vdlPreviewer.get()) return 1;
  if (out) *out = transients_->popupKind();
  return Ok;
}

void Vey_app::closeContextMenuOrChooser() {
  if (transients_) transients_->closePopupAndChooser(true);
}

int Vey_app::openVdlPreviewer(U_map* row, glm::dvec2 screenPosition, K_windowApi* parent) {
  return transients_ ? transients_->openVdlPreviewer(row, screenPosition, parent) : 1;
}

K_windowApi* Vey_app::previewerPopupWindow() {
  if (!transients_ || !transients_->popupOpen() || transients_->popupKind() != S::vdlPreviewer.get()) return nullptr;
  return K_dialogOptions::windowOfValue(transients_->popup());
}

bool Vey_app::popupIsOpen() { return transients_ && transients_->popupOpen(); }

void Vey_app::closePopupSilently() {
  if (transients_) transients_->closePopupSilently();
}

K_windowApi* Vey_app::joistWindow(U_symbol* tableName) {
  Vey_windowJoist* joist = windowJoistOfType(tableName);
  return joist ? joist->window() : nullptr;
}
