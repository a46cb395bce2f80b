// The application object: its creation and registration as corvel_, its
// references, the interface registry, construction and teardown, and quit.
#include "app/application/vey_app.h"
#include "app/popups/vey_transient_host_api.h"
#include "app/popups/vey_transient_windows.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_progressive_addresser.h"
#include "app/application/registry/vey_app_registry.h"
#include "app/application/scene/vey_render_model_object.h"
#include "app/application/vey_app_show_services.h"
#include "app/export/vey_export_catalogue_source.h"
#include "app/export/vey_exporter.h"
#include "app/icons/vey_icon_renderer.h"
#include "app/model/vey_loaded_mesh_list.h"
#include "app/session/vey_session_face.h"
#include "app/session/vey_show_addressing.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_neighbours.h"
#include "k/files/k_file_text.h"
#include "vdl/vdl_builder.h"

#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/platform/desktop/k_crash_report.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_elapsed_log_scope.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_repl.h"
#include "k/platform/k_timer_api.h"
#include "k/session/k_session_event_recorder.h"
#include "k/window/k_window_api.h"
#include "os/os_mmap.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_val errorValue() { return U_val(S::error.get()); }

// The longest the session events may take to reach the service at quit.
constexpr double kQuitFlushSeconds = 3.0;

// The application object behind the map, or null for a map that carries
// none (never made, released, or of another type).
Vey_app* applicationOf(const U_map* map) {
  void* object = nullptr;
  if (U_map::getObjectPointerOfType(map, S::corvelApp.get(), &object) != Ok) return nullptr;
  return static_cast<Vey_app*>(object);
}

// What the addressing jobs ask of the application: the active show, the
// catalogue and the clock. Each show keeps one adapter, so that a job's show
// stays the same while it runs. The adapters of closed shows stay (one per
// show of the session) as the marks by which a job kept past its show learns
// that it is closed: a freed adapter's place could hold another show's.
class AddressingHost final : public Vey_addressing::JobHost {
 public:
  explicit AddressingHost(Vey_app* app) : app_(app) {}
  Vey_addressing::ShowApi* activeShow() override {
    Vey_show* show = app_->activeShow();
    if (!show) return nullptr;
    for (const Adapter& adapter : adapters_)
      if (adapter.show->show() == show && stillOpen(adapter)) return adapter.show.get();
    adapters_.push_back({show->instanceNumber(), std::make_unique<Vey_showAddressing>(show, &app_->face())});
    return adapters_.back().show.get();
  }
  // By the show's number, which no later show reuses: a new show made where
  // a closed one lay is not taken for it.
  bool isOpen(Vey_addressing::ShowApi* show) override {
    for (const Adapter& adapter : adapters_)
      if (adapter.show.get() == show) return stillOpen(adapter);
    return false;
  }
  const Vey_firingCatalogue& catalogue() override { return *app_->addresser(); }
  // The platform's time, the clock the job built-ins wait on and tests set;
  // a platform without one lets every poll do a step.
  int nowSeconds(double* out) override {
    K_platformApi* platform = app_->platform();
    return out && platform ? platform->nowSeconds(out) : 1;
  }

 private:
  struct Adapter {
    int32_t number;
    std::unique_ptr<Vey_showAddressing> show;
  };
  bool stillOpen(const Adapter& adapter) { return app_->shows()->showById(adapter.number) == adapter.show->show(); }

  Vey_app* app_;
  std::vector<Adapter> adapters_;
};

// What the exports, prints and the serial download ask of the application.
class FileOutputsHost final : public Vey_fileOutputsHost {
 public:
  explicit FileOutputsHost(Vey_app* app) : app_(app) {}
  Vey_show* activeShow() override { return app_->activeShow(); }
  Vey_exporter* exporter() override { return app_->exporter(); }
  K_platformApi* platform() override { return app_->platform(); }
  K_windowApi* dialogOwner() override { return app_->appWindow(); }
  U_map* translationTable() override { return app_->translationTable(); }
  Vey_sessionFace* editSessionOfKind(U_symbol* kind) override {
    return dynamic_cast<Vey_sessionFace*>(app_->editSessionOfKind(kind));
  }
  void pausePlayback() override { app_->face().pausePlayback(); }
  void playUiSound(U_symbol* sound) override { app_->playUiSound(sound); }
  Vey_textExportSettings& textExportSettings() override { return app_->textExportSettings(); }

 private:
  Vey_app* app_;
};

// What the import and export operation and the show import ask of the
// application.
class ImportExportHost final : public Vey_showImport::Vey_importExportHost, public Vey_showImport::Vey_showImportHost {
 public:
  explicit ImportExportHost(Vey_app* app) : app_(app) {}
  K_platformApi* platform() override { return app_->platform(); }
  U_evaluator* evaluator() override { return app_->evaluator(); }
  K_windowApi* dialogOwner() override { return app_->appWindow(); }
  U_map* translationTable() override { return app_->translationTable(); }
  std::u16string localized(const char16_t* text) override {
    const char16_t* shown = app_->localize(text);
    return shown ? shown : text;
  }
  Vdl_builder* builder() override { return app_->vdlBuilder(); }
  Vey_showImport::Vey_showImportHost* showImportHost() override { return this; }
  U_map* builtInParts() override { return app_->collections()->genericPartNumbers(); }
  int loadShowFile(const char16_t* pathname, U_array* rows, bool fromShowText, bool merge) override {
    return app_->shows()->loadShowFile(pathname, rows, nullptr, fromShowText, 0, merge);
  }
  void setPerUserSetting(U_symbol* key, const U_val& value) override {
    app_->settings()->setPerUserSetting(key, value);
  }
  void rememberImportFormat(U_symbol* format, U_symbol* encoding, U_symbol* lineEnding) override {
    Vey_textExportSettings& settings = app_->textExportSettings();
    settings.format = format;
    settings.encoding = encoding;
    settings.lineEnding = lineEnding;
  }
  void playUiSound(U_symbol* sound) override { app_->playUiSound(sound); }
  // ---- Vey_showImportHost
  std::u16string defaultPositionName() override { return localized(u"||Default"); }
  bool isModuleTypeName(const char16_t* text) override {
    U_symbol* type = nullptr;
    return app_->addresser() && app_->addresser()->moduleTypeFromName(&type, text) == Ok && type;
  }

 private:
  Vey_app* app_;
};

}  // namespace

U_val Vey_app::importExportOperationForScript(U_array* rest) {
  return Vey_showImport::importExportOperation(importExportHost_.get(), rest);
}

// ---- Creation and registration ------------------------------------------------------

bool Vey_app::firstArgumentPasses(const U_val& argument) {
  if (!argument.isArray()) return true;
  U_array* array = argument.getArrayZ();
  if (array->kind() == U_array::KindText) {
    const char16_t* text = argument.stringOrArrayStringBuffer();
    return text && (K_fileNames::hasExtension(text, u"csv") || K_fileNames::hasExtension(text, u"vey"));
  }
  return K_file::isRectangularCsv(array);
}

U_val Vey_app::createAndRegister(K_platformApi* platform, U_evaluator* evaluator, U_array* args) {
  K_elapsedLogScope timing(platform, u"time = ");
  U_mapStats mapMetrics(u"map metrics: ");
  if (applicationOf(U::lookupMapInEnvironments(S::corvel_.get(), evaluator->env_))) return errorValue();
  uint32_t count = args ? args->length() : 0;
  if (count > 0 && !firstArgumentPasses(args->valAtIndex(0))) return errorValue();
  bool noWindow = false;
  for (uint32_t i = 0; i < count; ++i) {
    U_val argument = args->valAtIndex(i);
    if (argument.isSymbol() && argument.u_.sym == S::noWindow.get()) noWindow = true;
  }
  Vey_app* app = new Vey_app(evaluator, noWindow);
  U_val script = U_val::newObjectMap(S::corvelApp.get(), static_cast<void*>(app), static_cast<U_objectApi*>(app));
  evaluator->setVariable(S::corvel_.get(), script, false);
  // The constructor's own reference goes: from here the count is the number
  // of maps outside the object that carry it.
  if (--app->referenceCount_ <= 0) delete app;
  return script;
}

// ---- References and interfaces -------------------------------------------------------

int Vey_app::objectAttached(U_map*, void*) {
  ++referenceCount_;
  return 0;
}

void Vey_app::registerApis() {
  interfaces_ = Vey_appRegistry::newInterfaces(this);
  registry_ = Vey_appRegistry::newRegistry(*interfaces_);
}

void Vey_app::releaseInterfaces() {
  U_map::release(registry_);
  registry_ = nullptr;
  Vey_appRegistry::deleteInterfaces(interfaces_);
  interfaces_ = nullptr;
}

Vey_editHostApi* Vey_app::editHost() { return interfaces_ ? Vey_appRegistry::editHost(*interfaces_) : nullptr; }

int32_t Vey_app::registrationCount() { return Vey_appRegistry::registrationCount(); }

int Vey_app::releaseObject(U_map* map, void*) {
  // The map is told once; it stores null pointers itself afterwards.
  (void)map;
  if (--referenceCount_ <= 0) delete this;
  return 0;
}

void* Vey_app::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  // The entry built-ins' sound commands reach the object outside the
  // registry.
  if (interfaceName && interfaceName == Vey_entryBuiltins::interfaceName())
    return static_cast<Vey_entryCommandsApi*>(this);
  // The tables' cell functions show effect icons through the application.
  if (interfaceName && interfaceName == Vey_tableCellHost::interfaceName()) return tableCellHost();
  void* pointer = nullptr;
  if (!registry_ || !interfaceName || registry_->getPointerAtKey(interfaceName, &pointer) != Ok) return nullptr;
  return pointer;
}

// ---- Construction and teardown --------------------------------------------------------

Vey_app::Vey_app(U_evaluator* evaluator, bool noWindow) : evaluator_(evaluator), noWindow_(noWindow) {
  // A movie or a large show lets go of large blocks that must not stay
  // resident for the program's life.
  Os::keepLargeBlocksOutOfTheHeap();
  // Each neighbour whose factory is empty is absent: its step is skipped.
  const Vey_appFactories& factories = Vey_appFactories::installed();
  if (factories.playback) playback_ = factories.playback();
  if (factories.backgroundTaskTimer) {
    idleBackupTimer_ = factories.backgroundTaskTimer(1);
    iconRequestTimer_ = factories.backgroundTaskTimer(2);
  }
  registerApis();
  settings_.resetPerUserSettings();
  if (playback_) playback_->attachApplication(this);
  // The object's own script object: attaching counts a reference, which is
  // dropped at once, so that it holds none.
  scriptObject_ = U_map::newObjectMap(S::corvelApp.get(), static_cast<void*>(this), static_cast<U_objectApi*>(this));
  --referenceCount_;
  makeTransientWindows();
  if (factories.menuSet) menuSet_ = factories.menuSet();
  if (menuSet_) menuSet_->attachApplication(this);
  if (factories.rowStore)
    for (std::unique_ptr<K_rowStoreApi>& store : rowStores_) store = factories.rowStore();
  platform_ = K_platformApi::boundPlatform(evaluator_);
  for (Vey_backgroundTaskTimerApi* timer : {idleBackupTimer_.get(), iconRequestTimer_.get()})
    if (timer) timer->attachApplication(this);
  if (platform_) meshListLoader_ = std::make_unique<Vey_loadedMeshListLoader>(platform_);
  settings_.openDatabase(platform_);
  vdlBuilder_ = std::make_unique<Vdl_builder>();
  if (platform_) vdlBuilder_->init(platform_);
  windows_.initJoists(platform_);
  commandQueue_ = evaluator_->lookupArray(S::commandQueue_.get());
  if (commandQueue_) commandQueue_->retain();
  windowList_ = evaluator_->lookupArray(S::appWindows_.get());
  if (windowList_) windowList_->retain();
  // The GUI services' current table and its language ([table language]).
  if (U_array* handle = evaluator_->lookupArray(S::translationTableHandle_.get()))
    windows_.adoptTranslation(
        handle->length() > 0 ? handle->valAtIndex(0) : U_val(),
        handle->length() > 1 && handle->valAtIndex(1).isSymbol() ? handle->valAtIndex(1).u_.sym : nullptr);
  if (platform_) clock_ = platform_->createTimer();
  sound_.makeSoundPlayers();
  callbackHandlerObject_ = U_map::newObjectMapWithoutApi(S::callbackHandlerApi.get(),
                                                         static_cast<void*>(static_cast<K_callbackHandlerApi*>(this)));
  collections_.makeEffectCollections();
  U_symbol* lineEnding = nullptr;
  if (K_file::lineEndingSymbol(kTextExportLineEndingKind, &lineEnding) == Ok) textExport_.lineEnding = lineEnding;
  textExport_.encoding = S::ascii.get();
  textExport_.format = S::txt.get();
  addresser_ = std::make_unique<Vey_firingCatalogue>();
  exporter_ = std::make_unique<Vey_exporter>(platform_, std::make_unique<Vey_catalogueExportSource>());
  fileOutputsHost_ = std::make_unique<FileOutputsHost>(this);
  fileOutputs_ = std::make_unique<Vey_fileOutputs>(fileOutputsHost_.get());
  importExportHost_ = std::make_unique<ImportExportHost>(this);
  if (!noWindow_) {
    windows_.addAppWindow();
    if (windowList_)
      windowList_->push(
          U_val::newObjectMap(S::corvelApp.get(), static_cast<void*>(this), static_cast<U_objectApi*>(this)));
  }
  if (factories.showRenderer) showRenderer_ = factories.showRenderer(platform_);
  perShowSettings_.applySkyImageSetting();
  if (menuSet_) menuSet_->refresh();
  if (factories.audioImporter) audioImporter_ = factories.audioImporter(this);
  addressingHost_ = std::make_unique<AddressingHost>(this);
  progressiveAddresser_ = std::make_unique<Vey_addressing::ProgressiveAddresser>(addressingHost_.get());
  if (factories.partsImporter) partsImporter_ = factories.partsImporter(this);
  if (factories.modelLoader) modelLoader_ = factories.modelLoader(this);
  settings_.checkLowPerformanceGpu(platform_);
  if (factories.syncManager) syncManager_ = factories.syncManager(this);
  U_LOG(u"skipping hang detector, currently disabled");
  if (platform_) {
    U_map* event = new U_map();
    event->setAtKey(U_val(S::glInfo.get()), newGlInfo());
    platform_->recordSessionEvent(S::glInfo.get(), U_val(false, event));
  }
}

Vey_app::~Vey_app() {
  U_LOG(u"Vey_app::~Vey_app()");
  if (tickTimerId_ != 0 && platform_) platform_->killTimer(tickTimerId_);
  tickTimerId_ = 0;
  stopBackgroundTaskTimers();
  icons_->releaseRecordCaches();
  // The popup and the chooser go first: their windows may stand over any other.
  transients_.reset();
  transientHost_.reset();
  idleBackupTimer_.reset();
  iconRequestTimer_.reset();
  addresser_.reset();
  fileOutputs_.reset();
  fileOutputsHost_.reset();
  importExportHost_.reset();
  exporter_.reset();
  vdlBuilder_.reset();
  settings_.releasePerUserSettings();
  collections_.releaseAuxParts();
  shows_.closeAllShows();
  showServices_.reset();
  windows_.releaseWindows();
  windows_.releaseTranslationTable();
  menuSet_.reset();
  U_map::release(callbackHandlerObject_);
  callbackHandlerObject_ = nullptr;
  sound_.releaseSoundPlayers();
  for (std::unique_ptr<K_rowStoreApi>& store : rowStores_) store.reset();
  if (clock_) clock_->release();
  clock_ = nullptr;
  if (commandQueue_) U_array::release(commandQueue_);
  commandQueue_ = nullptr;
  if (windowList_) U_array::release(windowList_);
  windowList_ = nullptr;
  // Scripts that still hold the script object see no object.
  U_map::setObjectPointer(scriptObject_, nullptr);
  U_map::release(scriptObject_);
  scriptObject_ = nullptr;
  modelLoader_.reset();
  audioImporter_.reset();
  partsImporter_.reset();
  progressiveAddresser_.reset();
  addressingHost_.reset();
  if (loadedAudioResourceCount_ != 0) U_LOG(u"LEAK: loadedAudioResourceCount_ = ~p", U_val(loadedAudioResourceCount_));
  if (loadedModelResourceCount_ != 0) U_LOG(u"LEAK: loadedModelResourceCount_ = ~p", U_val(loadedModelResourceCount_));
  K_crashReport::markCleanShutdown();
  syncManager_.reset();
  showRenderer_.reset();
  icons_->releaseRenderer();
  settings_.closeDatabase();
  releaseInterfaces();
  playback_.reset();
}

void Vey_app::removeFromWindowList() {
  if (!windowList_) return;
  for (uint32_t i = 0; i < windowList_->length(); ++i) {
    U_val element = windowList_->valAtIndex(i);
    if (element.isMap() && applicationOf(element.getMapZ()) == this) {
      windowList_->removeAtIndex(i);
      return;
    }
  }
}

int Vey_app::applyReportOrLabelsOrDiagramConfigurationFormValues(U_map* blueprint, U_array* formValues,
                                                                 U_symbol* kind) {
  return Vey_fileOutputs::applyReportOrLabelsOrDiagramConfigurationFormValues(blueprint, formValues, kind);
}

// ---- Quit -------------------------------------------------------------------------------

U_val Vey_app::quitForScript() {
  // A service that does not answer must not hold the user's quit: the flush
  // gets a bound of its own, and the events it could not send wait in the
  // session database for the next start.
  if (platform_)
    if (std::shared_ptr<K_sessionEventRecorder> recorder = platform_->sessionEventRecorder()) {
      double& bound = recorder->limits().flushSeconds;
      if (bound > kQuitFlushSeconds) bound = kQuitFlushSeconds;
      recorder->flushToNetwork();
    }
  if (!windows_.appWindow()) return errorValue();
  if (tickTimerId_ != 0 && platform_) platform_->killTimer(tickTimerId_);
  tickTimerId_ = 0;
  stopBackgroundTaskTimers();
  // The popups first: the previewer plays on its own timer and draws for
  // the application, which goes with this call.
  if (transients_) transients_->closeForQuit();
  windows_.releaseWindows();
  removeFromWindowList();
  // The process ends with this call: the object goes now, even while the
  // call's own arguments still hold corvel_'s map (they reach nothing
  // afterwards). The loop's history of results goes with the session.
  U_evaluator* evaluator = evaluator_;
  U::clearReplHistory(evaluator->globalEnv_);
  U_map* bound = evaluator->lookupMap(S::corvel_.get());
  if (bound && applicationOf(bound) == this) bound->releaseObject();
  // Nothing of this object is touched from here: it may be gone.
  evaluator->setVariable(S::corvel_.get(), U_val(), false);
  std::exit(0);
}
