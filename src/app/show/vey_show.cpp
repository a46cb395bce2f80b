// The show document's life: construction (data map, sessions, design window,
// bindings, script object, default model), destruction, the change marks,
// the file path and the script-row search.
#include "app/show/vey_show.h"

#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/value/u_symbols.h"

namespace {

// Sessions are made in this order (the design window needs them all).
constexpr int kCreationOrder[] = {Vey_tables::KindScript,     Vey_tables::KindCamera,          Vey_tables::KindLayout,
                                  Vey_tables::KindPositions,  Vey_tables::KindModels,          Vey_tables::KindSongs,
                                  Vey_tables::KindBlueprints, Vey_tables::KindPerShowSettings, Vey_tables::KindParts};

}  // namespace

Vey_show::Vey_show(Vey_appApi* app, uint8_t byteArgument, int partsSource, U_map* translationTable)
    : app_(app), platform_(app->platform()), instanceNumber_(++instanceCounter_) {
  try {
    terrain_ = app_->newTerrainMesh(20);
    sceneOverlay_ = std::make_unique<Vey_sceneOverlay>(this);

    dataMap_ = new U_map;
    dataMap_->setAtKey(S::undoStack.get(), U_val(false, new U_array));
    dataMap_->setAtKey(S::redoStack.get(), U_val(false, new U_array));
    dataMap_->setAtKey(S::undoState.get(), U_val(S::doingForTheFirstTime.get()));
    dataMap_->setAtKey(S::nextSid.get(), U_val(1));
    // The key-index maps, in the data map's order.
    for (int kind :
         {Vey_tables::KindParts, Vey_tables::KindPositions, Vey_tables::KindBlueprints, Vey_tables::KindModels,
          Vey_tables::KindLayout, Vey_tables::KindSongs, Vey_tables::KindPerShowSettings}) {
      keyIndexMaps_[kind] = new U_map;
      dataMap_->setAtKey(Vey_tables::kindInfo(kind).keyIndexMapKey, U_val(keyIndexMaps_[kind]));
    }
    triggeredActions_ = new U_array;
    dataMap_->setAtKey(S::triggeredActions.get(), U_val(triggeredActions_));
    highlights_ = new U_map;
    positionGroupInfo_ = new U_array;
    positionGroupInfo_->push(U_val::newMap());
    positionGroupInfo_->push(U_val::newMap());

    createSessions(byteArgument, partsSource);
    for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind)
      sessions_[kind]->table()->setTranslationTable(translationTable);

    Vey_designWindowParams window;
    window.app = app_;
    window.show = this;
    window.dataMap = dataMap_;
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
      sessions_[kind]->setTableBindings(scriptContext_);

    scriptObjectMap_ = U_map::newObjectMap(S::show.get(), this, this);
    loadDefaultModel();
    partsFacetFilter_.build(sessions_[Vey_tables::KindParts]);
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
  cameraInterpolator_.reset();
  represented_ = Vey_representedRows();
  delete sessions_[Vey_tables::KindScript];
  sessions_[Vey_tables::KindScript] = nullptr;
  delete designWindow_;
  designWindow_ = nullptr;
  for (int kind = 2; kind <= Vey_tables::kNumKinds; ++kind) {
    delete sessions_[kind];
    sessions_[kind] = nullptr;
  }
  U::releaseMap(&scriptContext_);
  U::releaseMap(&partsScriptContext_);
  U::releaseMap(&formatOverrides_);
  U::releaseMap(&moduleTypeToIsHex_);
  U::releaseMap(&dataMap_);
  for (U_map*& map : keyIndexMaps_) U::releaseMap(&map);
  U::releaseArray(&triggeredActions_);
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

void Vey_show::createSessions(uint8_t byteArgument, int partsSource) {
  for (int kind : kCreationOrder) {
    Vey_tables::KindInfo info = Vey_tables::kindInfo(kind);
    Vey_editSessionParams params = Vey_editSessionParams::ofKind(kind, app_, dataMap_);
    params.show = this;
    params.detached = app_->isWindowTypeDetached(info.tableName);
    params.appWindowType = app_->appWindowType();
    params.byteArgument = byteArgument;
    params.partsSourceArgument = partsSource;
    sessions_[kind] = app_->newEditSession(params);
    U_VERIFY(sessions_[kind] != nullptr);
  }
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

Vey_editSessionApi* Vey_show::session(int kind) const {
  return kind >= 1 && kind <= Vey_tables::kNumKinds ? sessions_[kind] : nullptr;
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

// ---- Change marks
// ------------------------------------------------------------------

bool Vey_show::hasUnsavedChanges() {
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind)
    if (sessions_[kind]->hasUnsavedChanges()) return true;
  return false;
}

bool Vey_show::tablesChangedSinceMark() {
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind)
    if (sessions_[kind]->dataChangeCount() != sessions_[kind]->changeMark()) return true;
  return false;
}

void Vey_show::markSaved() {
  const bool unsaved = hasUnsavedChanges();
  // The undo history's saved point moves also when nothing counts as
  // unsaved (undone back to the last save, or a step that changed no row).
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) sessions_[kind]->setModified(false);
  if (!unsaved) return;
  unsavedShown_ = false;
  app_->invalidateWindows();
  app_->invalidateMenus();
}

void Vey_show::markTablesUnchanged() {
  if (!tablesChangedSinceMark()) return;
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) sessions_[kind]->setChangeMark(false);
}

void Vey_show::markModified() {
  if (hasUnsavedChanges()) return;
  sessions_[Vey_tables::KindScript]->setModified(true);
  unsavedShown_ = false;
  app_->invalidateWindows();
  app_->invalidateMenus();
}

void Vey_show::clearTableChangeLists() {
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) sessions_[kind]->rowStore()->clearUndoStack();
  app_->invalidateWindows();
  app_->invalidateMenus();
}

void Vey_show::refreshAllTables() {
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
    K_tableChangeScope scope(sessions_[kind]->table());
    sessions_[kind]->table()->leaveBox();
  }
}

void Vey_show::unselectAllScriptRows() { sessions_[Vey_tables::KindScript]->unselectAll(); }
void Vey_show::unselectAllModels() { sessions_[Vey_tables::KindModels]->unselectAll(); }
void Vey_show::unselectAllSongs() { sessions_[Vey_tables::KindSongs]->unselectAll(); }

void Vey_show::clearHoverInTables() {
  for (int kind :
       {Vey_tables::KindScript, Vey_tables::KindParts, Vey_tables::KindLayout, Vey_tables::KindPositions,
        Vey_tables::KindModels, Vey_tables::KindSongs, Vey_tables::KindPerShowSettings, Vey_tables::KindCamera})
    sessions_[kind]->clearHover();
}

void Vey_show::dropCameraInterpolator() {
  ++caches_.cameraInterpolator;
  cameraInterpolator_.reset();
}

Vey_timelineApi* Vey_show::timeline() { return designWindow_ ? designWindow_->timeline() : nullptr; }

double Vey_show::currentTimeSeconds() {
  Vey_timelineApi* t = timeline();
  return t ? t->currentTimeMs() * 0.001 : 0.0;
}

int Vey_show::scriptRowIndexOfSid(int sid, uint32_t* outIndex) {
  U_array* rows = sessions_[Vey_tables::KindScript]->table()->assembledRows();
  uint32_t n = rows ? rows->length() : 0;
  uint32_t start = scriptRowResumeIndex_ < n ? scriptRowResumeIndex_ : 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t index = start + i < n ? start + i : start + i - n;
    U_map* row = rows->mapAtIndexZ(index);
    ++scriptRowSearchSteps_;
    int rowSid = 0;
    if (row && row->intAtKeyPermissive(S::sid.get(), &rowSid) == Ok && rowSid == sid) {
      scriptRowResumeIndex_ = index;
      if (outIndex) *outIndex = index;
      return Ok;
    }
  }
  scriptRowResumeIndex_ = 0;
  return 1;
}
