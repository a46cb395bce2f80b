// The show document's life: construction (tables, design window, bindings,
// script object, default model), destruction and the file path.
#include "app/show/vey_show.h"

#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/value/u_deferred_collection.h"
#include "u/value/u_live_objects.h"
#include "u/value/u_symbols.h"

Vey_show::Vey_show(Vey_appApi* app, uint8_t byteArgument, int partsSource, U_map* translationTable)
    : app_(app),
      platform_(app->platform()),
      instanceNumber_(++instanceCounter_),
      tables_(app, this),
      settings_(app, &tables_, this),
      cameraPath_(app, this) {
  try {
    terrain_ = app_->newTerrainMesh(20);
    sceneOverlay_ = std::make_unique<Vey_sceneOverlay>(this);

    tables_.createDataMap();
    highlights_ = new U_map;
    positionGroupInfo_ = new U_array;
    positionGroupInfo_->push(U_val::newMap());
    positionGroupInfo_->push(U_val::newMap());

    tables_.createSessions(byteArgument, partsSource);
    for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind)
      tables_.session(kind)->table()->setTranslationTable(translationTable);

    Vey_designWindowParams window;
    window.app = app_;
    window.show = this;
    window.dataMap = tables_.dataMap();
    window.scriptWindowDetached = app_->isWindowTypeDetached(S::script.get());
    window.appWindowType = app_->appWindowType();
    window.byteArgument = byteArgument;
    window.partsSourceArgument = partsSource;
    designWindow_ = app_->newDesignWindow(window);

    // The script context: the names the tables' column functions and forms
    // are looked up in.
    formatOverrides_ = new U_map;
    scriptContext_ = newScriptContext();
    for (int kind : {Vey_tables::KindScript, Vey_tables::KindLayout, Vey_tables::KindPositions, Vey_tables::KindModels,
                     Vey_tables::KindSongs, Vey_tables::KindBlueprints, Vey_tables::KindPerShowSettings,
                     Vey_tables::KindCamera, Vey_tables::KindParts})
      tables_.session(kind)->setTableBindings(scriptContext_);

    scriptObjectMap_ = U_map::newObjectMap(S::show.get(), this, this);
    loadDefaultModel();
    partsFacetFilter_.build(tables_.session(Vey_tables::KindParts));
  } catch (...) {
    releaseAll();
    throw;
  }
  constructed_ = true;
}

Vey_show::~Vey_show() { releaseAll(); }

// Also the unwinding of a construction that threw: every member may still
// be null.
void Vey_show::releaseAll() {
  if (scriptObjectMap_) {
    U_map::setObjectPointer(scriptObjectMap_, nullptr);
    U::forgetLiveObject(this);  // copies of the map name nothing either
    U::releaseMap(&scriptObjectMap_);
  }
  if (terrain_) terrain_->release();
  terrain_ = nullptr;
  // A model resource someone else still holds outlives the show.
  modelMap_.clear();
  modelList_.clear();
  modelNames_.clear();
  freeAudioResources();
  songNames_.clear();
  cameraPath_.dropInterpolator();
  represented_ = Vey_representedRows();
  tables_.deleteSession(Vey_tables::KindScript);
  delete designWindow_;
  designWindow_ = nullptr;
  {
    // The tables' evaluators all reach the show's rows: their cycles are
    // collected in one walk once the last table is gone. (The design
    // window goes before, with nothing of its own put off: what it frees
    // may need its drawing context.)
    U_deferredCycleCollection collectOnce;
    for (int kind = 2; kind <= Vey_tables::kNumKinds; ++kind) tables_.deleteSession(kind);
  }
  U::releaseMap(&scriptContext_);
  U::releaseMap(&partsScriptContext_);
  U::releaseMap(&formatOverrides_);
  U::releaseMap(&moduleTypeToIsHex_);
  tables_.releaseMaps();
  U::releaseArray(&positionGroupInfo_);
  U::releaseMap(&highlights_);
  U::releaseArray(&filePath_);
  partsFacetFilter_ = Vey_partsFacetFilter();
}

Vey_editSessionParams Vey_editSessionParams::ofKind(int kind, Vey_appApi* app, U_map* stateMap) {
  Vey_tables::KindInfo info = Vey_tables::kindInfo(kind);
  Vey_editSessionParams params;
  params.app = app;
  params.partsSource = kind == Vey_tables::KindParts ? 2 : 0;
  params.stateMap = stateMap;
  params.kind = kind;
  params.rowsKey = info.rowsKey;
  params.selectionCountKey = info.selectionCountKey;
  params.keyIndexMapKey = info.keyIndexMapKey;
  params.keyProperty = info.keyProperty;
  return params;
}

// The figure that gives a new show its scale. Its format cannot be read on
// every platform; then the show simply has no default model.
void Vey_show::loadDefaultModel() {
  char16_t* path = K_pathname::newAppRelativePathname(*platform_, u"models/origin_man07.skp");
  Vey_modelLoadJob* job = path ? app_->newLoadModelJob(path, this) : nullptr;
  delete[] path;
  if (!job) return;
  while (job->step()) {}
  U_val error = job->errorResult();
  if (error.isDefined()) U_LOG(u"default model not loaded: ~s", error);
  if (U_array* results = job->results()) {
    for (uint32_t i = 0; i < results->length(); ++i) {
      U_map* result = results->mapAtIndexZ(i);
      U_symbol* name = result ? result->symbolAtKey(S::archivalModelFilename.get()) : nullptr;
      if (name) {
        loadModel(U_val(name));
        defaultModelFilename_ = name;
      }
    }
  }
  delete job;
}

void* Vey_show::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  if (interfaceName == S::handleDomEventOptionalArgsApi.get())
    return static_cast<K_handleDomEventOptionalArgsApi*>(this);
  return nullptr;
}

bool Vey_show::isActiveShow() { return app_->activeShow() == this; }

U_array* Vey_show::newFilePath() const {
  return filePath_ ? U_array::newStringFromWcs(filePath_->stringBuffer()) : nullptr;
}

U_val Vey_show::filePath() const { return filePath_ ? U_val::newText(filePath_->stringBuffer()) : U_val(); }

int Vey_show::setFilePath(const char16_t* path) {
  if (!path) {
    if (!filePath_) return Ok;
    U::releaseArray(&filePath_);
  } else {
    char16_t* absolute = K_pathname::newAbsolutePathname(*platform_, path);
    if (!absolute) return 1;
    bool same = filePath_ && U_char::sameWcs(filePath_->stringBuffer(), absolute);
    if (!same) {
      U::releaseArray(&filePath_);
      filePath_ = U_array::newStringFromWcs(absolute);
    }
    delete[] absolute;
    if (same) return Ok;
  }
  app_->invalidateWindows();
  app_->invalidateMenus();
  return Ok;
}

Vey_timelineApi* Vey_show::timeline() { return designWindow_ ? designWindow_->timeline() : nullptr; }

double Vey_show::currentTimeSeconds() {
  Vey_timelineApi* t = timeline();
  return t ? t->currentTimeMs() * 0.001 : 0.0;
}
