// The session, design window, addresser and application doubles, and the
// show fixture (see show_doubles.h).
#include <algorithm>

#include "app/model/vey_model_loader.h"
#include "app/session/vey_edit_session.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_null_platform.h"
#include "k/win32/k_win32_platform.h"
#include "render/models/mesh_list_writer.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

// ---- Session
// ----------------------------------------------------------------------

RecordingSession::RecordingSession(const Vey_editSessionParams& p, CallLog* log) : params(p), kind_(p.kind), log_(log) {
  p.stateMap->setAtKey(p.selectionCountKey, U_val(0));
  // A table reports its data and selection changes to its show. The store
  // is set up in the order a show's stores are.
  store_ = new K_rowStoreApi();
  store_->setStateMap(p.stateMap);
  store_->init(p.rowsKey, p.selectionCountKey, p.keyIndexMapKey, p.keyProperty, S::undoStack.get(), S::redoStack.get(),
               S::undoState.get());
  store_->initState();
  store_->setChangeObserver(
      [](void* context) {
        auto* session = static_cast<RecordingSession*>(context);
        if (session->silent) return;
        U_val ignored;
        session->params.show->handleCallback(&ignored, session->kind_, S::editSession.get(), U_val(S::change.get()));
      },
      this);
  table_ = new RecordingTable(kind_, store_, log);
  log_->add("session " + nameOf(Vey_tables::kindInfo(kind_).tableName));
}

RecordingSession::~RecordingSession() {
  table_->release();
  store_->release();
}

U_val RecordingSession::newRow() {
  U_val row = U_val::newMap();
  if (U_symbol* key = store_->keyProperty(); key && store_->isKeyed())
    row.getMapZ()->setAtKey(
        key, U_val(U::internSymbol((u"new" + U_string::fromUtf8String(std::to_string(++blankRows_))).c_str())));
  return row;
}

void RecordingSession::clearHover() { log_->add("clearHover " + nameOf(Vey_tables::kindInfo(kind_).tableName)); }

void RecordingSession::setTableBindings(U_map* map) {
  bindings = U_val(map);
  table_->setTableBindings(map);
  log_->add("bind " + nameOf(Vey_tables::kindInfo(kind_).tableName));
}

int RecordingSession::setPerShowSettingRow(U_symbol* name, const U_val& value) {
  if (kind_ != Vey_tables::KindPerShowSettings) return 1;
  U_map* index = store_->keyIndex();
  if (U_map* row = index ? index->mapAtKey(name) : nullptr) {
    U_val rows = U_val::newArray({U_val(row)});
    U_val props = U_val::newArray({U_val::newMap(S::settingValue.get(), value)});
    return store_->setRowsProps(rows.getArrayZ(), props.getArrayZ(), false) > 0 ? Ok : 1;
  }
  U_array* all = store_->rows();
  int sortIndex = all ? int(all->length()) : 0;
  U_val rows = U_val::newArray(
      {U_val::newMap({S::settingName, U_val(name), S::settingValue, value, S::k_sortIndex, U_val(sortIndex)})});
  return store_->addRows(nullptr, rows.getArrayZ());
}

int RecordingSession::insertRows(U_array* csvRows) {
  U_array* header = csvRows ? csvRows->arrayAtIndexZ(0) : nullptr;
  if (!header) return 1;
  U_val indexes(false, table_->newColumnIndexesFromNames(header));
  // The keys of those columns, as newColumnKeysFromNames gives them, without
  // matching the names a second time.
  U_val keys = U_val::newArray();
  U_array* columnKeys = table_->columnKeys();
  for (uint32_t f = 0; f < indexes.getArrayZ()->length(); ++f) {
    U_val index = indexes.getArrayZ()->valAtIndex(f);
    keys.push(index.isInt() ? columnKeys->valAtIndex(uint32_t(index.getIntZ())) : U_val());
  }
  bool any = false;
  for (uint32_t f = 0; f < keys.getArrayZ()->length(); ++f) any = any || keys.getArrayZ()->valAtIndex(f).isDefined();
  if (!any) return 1;
  U_val newRows = U_val::newArray();
  for (uint32_t r = 1; r < csvRows->length(); ++r) {
    U_array* cells = csvRows->arrayAtIndexZ(r);
    U_val row = U_val::newMap();
    for (uint32_t f = 0; cells && f < cells->length() && f < keys.getArrayZ()->length(); ++f) {
      U_val key = keys.getArrayZ()->valAtIndex(f);
      U_val index = indexes.getArrayZ()->valAtIndex(f);
      bool editable = false;
      if (!key.isSymbol() || !index.isInt() || table_->isColumnEditable(uint32_t(index.getIntZ()), &editable) != Ok ||
          !editable || key.getSymbolZ() == S::k_lineNumber.get())
        continue;
      const char16_t* text = K_file::fieldText(cells->valAtIndex(f));
      if (!text || !text[0]) continue;
      U_val v = table_->cellValueFromText(nullptr, uint32_t(index.getIntZ()), text, S::kw_defaultIfInvalid.get());
      if (!(v.isSymbol() && v.getSymbolZ() == S::error.get())) row.getMapZ()->setAtKey(key, v);
    }
    newRows.getArrayZ()->push(row);
  }
  return store_->addRows(nullptr, newRows.getArrayZ());
}

int RecordingSession::insertRowMaps(U_array* rows) {
  log_->add("insertRowMaps " + nameOf(Vey_tables::kindInfo(kind_).tableName));
  U_val copies = U_val::newArray();
  U_array* all = store_->rows();
  int sortIndex = all ? int(all->length()) : 0;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_val copy(false, row->newClone());
    if (kind_ == Vey_tables::KindPerShowSettings) copy.getMapZ()->setAtKey(S::k_sortIndex.get(), U_val(sortIndex++));
    copies.getArrayZ()->push(copy);
  }
  U_val added;
  store_->addRows(&added, copies.getArrayZ());
  return added.isArray() && added.getArrayZ()->length() > 0 ? Ok : 1;
}

int RecordingTimeline::setVisibleRange(int32_t ms, int32_t, bool) {
  durationMs_ = ms < 500 ? 500 : ms > 86400000 ? 86400000 : ms;
  log_->add("timeline setVisibleRange " + std::to_string(durationMs_));
  return Ok;
}

// ---- Addresser
// --------------------------------------------------------------------

const char16_t* RecordingAddresser::railAddressTemplateOfController(U_symbol* controllerType) {
  auto it = templates.find(nameOf(controllerType));
  return it == templates.end() ? nullptr : it->second.c_str();
}

U_val RecordingAddresser::timeUnitOfController(U_symbol* controllerType) {
  auto it = timeUnits.find(nameOf(controllerType));
  return it == timeUnits.end() ? U_val() : it->second;
}

const char16_t* RecordingAddresser::railAddressTemplateOfModuleType(U_symbol* moduleType) {
  auto it = moduleTemplates.find(nameOf(moduleType));
  return it == moduleTemplates.end() ? nullptr : it->second.c_str();
}

U_symbol* RecordingAddresser::controllerTypeOfModuleType(U_symbol* moduleType, U_symbol* fallback) {
  if (!moduleType) return nullptr;
  auto it = moduleControllers.find(nameOf(moduleType));
  return it == moduleControllers.end() ? fallback : it->second;
}

// ---- Racks, meshes and sounds
// -------------------------------------------------------------------

K_platformApi* vocabularyPlatform() {
  // Never released: shows of every test case use it until the run ends.
  static K_platformApi* platform = newWin32Platform();
  return platform;
}

int RecordingMeshLoader::loadMmap(const char16_t* pathname, std::shared_ptr<Vey_meshList>* out) {
  pathnames.push_back(u8(pathname));
  return real.loadMmap(pathname, out);
}

std::string squareMeshListBytes(float y, float s) {
  mesh::MeshListModel model;
  model.materials.resize(1);
  mesh::MeshListMesh square;
  for (const auto& [x, z] : {std::pair{-s, -s}, {s, -s}, {s, s}, {-s, s}}) {
    const float v[12] = {x, y, z, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    square.vertices.insert(square.vertices.end(), v, v + 12);
  }
  square.indices = {0, 1, 2, 0, 2, 3};
  model.meshes.push_back(square);
  const std::vector<uint8_t> bytes = mesh::newMeshListImage(model);
  return std::string(bytes.begin(), bytes.end());
}

uint64_t RecordingSoundPlayer::open(const char16_t* pathname) {
  uint64_t handle = opened.size() + 1;
  opened.push_back(u8(pathname));
  openHandles[handle] = u8(pathname);
  return handle;
}

void RecordingSoundPlayer::close(uint64_t handle) {
  ++closes;
  openHandles.erase(handle);
}

// ---- Application
// -------------------------------------------------------------------

namespace {

// Yields the application's configured results after one step.
class ListedModelJob : public Vey_modelLoadJob {
 public:
  explicit ListedModelJob(const U_val& results) : results_(results.isArray() ? results : U_val::newArray()) {}
  bool step() override { return ++steps_ < 2; }
  U_array* results() override { return steps_ >= 1 ? results_.getArrayZ() : nullptr; }

 private:
  U_val results_;
  int steps_ = 0;
};

}  // namespace

RecordingApp::RecordingApp() : platform_(KeysPlatform::create()) {}

RecordingApp::~RecordingApp() { K_platformApi::releasePlatform(&platform_); }

bool RecordingApp::isWindowTypeDetached(U_symbol* tableName) {
  log.add("isWindowTypeDetached " + nameOf(tableName));
  return tableName == S::layout.get();
}

U_symbol* RecordingApp::appWindowType() { return windowType ? windowType : S::show.get(); }

void RecordingApp::invalidateAuxPartsExtendedRows(int collection) {
  log.add("app invalidateAuxPartsExtendedRows " + std::to_string(collection));
}

char16_t* RecordingApp::newBackupPathname(const char16_t* path) {
  char16_t* stem = K_fileNames::newPathnameWithoutExtension(path);
  if (!stem) return nullptr;
  std::u16string out = std::u16string(stem) + u"_bkp~.txt";
  delete[] stem;
  char16_t* text = new char16_t[out.size() + 1];
  std::copy(out.c_str(), out.c_str() + out.size() + 1, text);
  return text;
}

void RecordingApp::applyBlueprintToEffectCollections(U_map* blueprint, bool quiet) {
  log.add("app applyBlueprintToEffectCollections " + nameOf(blueprint->symbolAtKey(S::blueprint.get())) +
          (quiet ? " quiet" : ""));
}

int RecordingApp::updatePerShowEffects(bool final) {
  log.add(std::string("app updatePerShowEffects ") + (final ? "true" : "false"));
  return matchingEffects;
}

int RecordingApp::lookupPart(U_symbol* partNumber, U_map** outRow, int* outSource) {
  log.add("app lookupPart " + nameOf(partNumber));
  U_array* rows = partsCollection ? partsCollection->rowStore()->rows() : nullptr;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (row && row->symbolAtKey(S::partNumber.get()) == partNumber) {
      *outRow = row;
      *outSource = activePartsId;
      return Ok;
    }
  }
  return 1;
}

U_val RecordingApp::perMachineSettingValue(U_symbol* name) {
  auto it = perMachineSettings.find(nameOf(name));
  return it == perMachineSettings.end() ? U_val() : it->second;
}

U_val RecordingApp::perUserSettingValue(U_symbol* name) {
  auto it = perUserSettings.find(nameOf(name));
  return it == perUserSettings.end() ? U_val() : it->second;
}

Vey_editSessionApi* RecordingApp::newEditSession(const Vey_editSessionParams& params) {
  if (realSessions) return new Vey_editSession(params);
  auto* s = new RecordingSession(params, &log);
  sessions_[params.kind] = s;
  return s;
}

K_windowApi* RecordingApp::joistWindow(U_symbol* tableName) {
  auto it = joistWindows.find(nameOf(tableName));
  return it == joistWindows.end() ? nullptr : it->second;
}

Vey_layoutGui* RecordingApp::newLayoutGui(int32_t id) {
  log.add("app newLayoutGui " + std::to_string(id));
  return makeLayoutGui ? makeLayoutGui(id) : nullptr;
}

Vey_designWindow* RecordingApp::newDesignWindow(const Vey_designWindowParams& params) {
  log.add("designWindow");
  designWindow_ = new RecordingDesignWindow(params, &log);
  return designWindow_;
}

TerrainMesh* RecordingApp::newTerrainMesh(int size) {
  log.add("terrain " + std::to_string(size));
  return new TerrainMesh(float(size));
}

U_array* RecordingApp::newLocalized(const char16_t* text) {
  auto it = translations.find(text);
  if (it != translations.end()) return U_array::newStringFromWcs(it->second.c_str());
  bool marked = text[0] == u'|' && text[1] == u'|';
  return U_array::newStringFromWcs(marked ? text + 2 : text);
}

U_val RecordingApp::effectIconPath(U_symbol* description, double sizeMeters, double durationSeconds,
                                   double heightMeters, double internalDelaySeconds, int variant) {
  std::string name = description ? u8(description->name_) : "null";
  log.add("app effectIconPath " + name + " " + stringified(U_val(sizeMeters)) + " " +
          stringified(U_val(durationSeconds)) + " " + stringified(U_val(heightMeters)) + " " +
          stringified(U_val(internalDelaySeconds)) + " " + std::to_string(variant));
  return U_val(U::internSymbolFromChars(("temp/icon_cache/" + name).c_str()));
}

void RecordingApp::notifyDisplayingIcon(const U_val& iconPath, U_symbol*, double, double, double, double, int) {
  log.add("app notifyDisplayingIcon " + stringified(iconPath));
}

void RecordingApp::openContextMenu(U_map* context, K_windowApi*, glm::dvec2 screenPosition, double widthPoints) {
  log.add("app openContextMenu " + stringified(U_val(context)) + " " + stringified(U_val(screenPosition.x)) + " " +
          stringified(U_val(screenPosition.y)) + " " + stringified(U_val(widthPoints)));
  contextMenuOpen = true;
  contextMenuType = context ? context->symbolAtKey(S::contextType.get()) : nullptr;
}

int RecordingApp::openContextMenuType(U_symbol** out) {
  if (!contextMenuOpen) return 1;
  *out = contextMenuType;
  return Ok;
}

void RecordingApp::closeContextMenuOrChooser() {
  log.add("app closeContextMenuOrChooser");
  contextMenuOpen = false;
  contextMenuType = nullptr;
}

Vey_modelLoadJob* RecordingApp::newLoadModelJob(const char16_t* pathname, Vey_show* show) {
  modelJobPath = pathname;
  log.add("loadModel");
  if (realModelImport) {
    Vey_sketchUpApi* reader = modelReader ? modelReader : &sketchUp;
    return new Vey_modelLoadJobSteps(
        std::make_shared<LoadModelJob>(platform_, reader, std::make_unique<ShowModelReceiver>(show), pathname));
  }
  return new ListedModelJob(modelJobResults);
}

// ---- Fixture
// ------------------------------------------------------------------------

ShowFixture::ShowFixture(U_map* translationTable) {
  show = std::make_unique<Vey_show>(&app, 0, 1, translationTable);
  app.activeShow_ = show.get();
}

ShowFixture::ShowFixture(RealModelImport) {
  app.realModelImport = true;
  show = std::make_unique<Vey_show>(&app, 0, 1, nullptr);
  app.activeShow_ = show.get();
}

ShowFixture::ShowFixture(RealSessions, U_map* translationTable) : evaluator(std::make_unique<U_evaluator>()) {
  installPlatformScriptFunctions(evaluator.get(), app.platform());
  app.evaluator_ = evaluator.get();
  app.realSessions = true;
  show = std::make_unique<Vey_show>(&app, 0, 1, translationTable);
  app.activeShow_ = show.get();
}

ShowFixture::~ShowFixture() {
  show.reset();
  app.evaluator_ = nullptr;
}

K_rowStoreApi* ShowFixture::store(int kind) {
  if (RecordingSession* recording = app.session(kind)) return recording->store();
  Vey_editSessionApi* session = show ? show->tables().session(kind) : nullptr;
  return session && session->table() ? session->table()->rowStore() : nullptr;
}

void ShowFixture::selectPositions(std::initializer_list<const char16_t*> names) {
  K_rowStoreApi* positions = store(Vey_tables::KindPositions);
  U_array* rows = positions->rows();
  U_val selection = U_val::newMap();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    bool on = false;
    for (const char16_t* name : names) on = on || row->symbolAtKey(S::position.get()) == U::internSymbol(name);
    selection.getMapZ()->setAtKey(row->valAtKey(S::sid.get()), U_val(on));
  }
  RecordingSession* session = app.session(Vey_tables::KindPositions);
  if (!session) {
    positions->applySelectionMap(selection.getMapZ());
    return;
  }
  bool wasSilent = session->silent;
  session->silent = true;
  positions->applySelectionMap(selection.getMapZ());
  session->silent = wasSilent;
}

int ShowFixture::addRows(int kind, const char16_t* rowsText) {
  U_val rows = U::read(rowsText);
  if (!rows.isArray()) return 1;
  return store(kind)->addRows(nullptr, rows.getArrayZ());
}

int ShowFixture::removePerShowSetting(U_symbol* name) {
  U_array* rows = store(Vey_tables::KindPerShowSettings)->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    if (rows->mapAtIndexZ(i)->symbolAtKey(S::settingName.get()) != name) continue;
    U_val gone = U_val::newArray({U_val(rows->mapAtIndexZ(i))});
    return store(Vey_tables::KindPerShowSettings)->removeRows(gone.getArrayZ()) == 1 ? Ok : 1;
  }
  return 1;
}

std::string ShowFixture::rowsText(int kind) {
  U_array* all = store(kind)->rows();
  U_array* sorted = all ? all->newClone() : new U_array;
  sorted->sortAtKey(U_val(S::sid.get()));
  U_array* plain = new U_array;
  for (uint32_t i = 0; i < sorted->length(); ++i) {
    U_map* row = sorted->mapAtIndexZ(i);
    // Keys in name order, so rows compare whatever order they were set in.
    std::vector<std::pair<std::string, U_val>> entries;
    for (U_mapIterator it = row->begin(); !it.atEnd(); it.next()) {
      U_symbol* key = it.getKey().isSymbol() ? it.getKey().getSymbolZ() : nullptr;
      if (key == S::sid.get() || key == S::k_localSelected.get() || key == S::k_sortIndex.get()) continue;
      if (it.getValue().isDefined()) entries.emplace_back(nameOf(key), it.getKey());
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    U_map* copy = new U_map;
    for (const auto& entry : entries) copy->setAtKey(entry.second, row->valAtKey(entry.second));
    plain->pushMap(copy);
    U_map::release(copy);
  }
  U_array* text = U::newStringifiedText(U_val(plain));
  std::string out = u8(text->stringBuffer());
  U_array::release(text);
  U_array::release(plain);
  U_array::release(sorted);
  return out;
}

int ShowModelReceiver::receiveModel(U_symbol* archivalName) { return show_->loadModel(U_val(archivalName)); }

int RecordingApp::enqueueCommand(const U_val& command) {
  log.add("app enqueueCommand " + stringified(command));
  lastQueued = command;
  return Ok;
}
