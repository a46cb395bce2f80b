// A show's models and songs: loading them from the asset cache under their
// archival names, binding the tables' names to them, the asset lists the
// show file carries, and the models' render proxies.
#include "app/show/vey_show_resources.h"

#include "app/model/vey_asset_cache.h"
#include "app/show/vey_show.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

// Loads models and songs once per archival name and answers lookups by the names the tables use. A
// lookup takes two steps: modelNames_ or songNames_ turns a table name into an archival name, then
// modelMap_ or audioMap_ turns that into the resource. The list and the map of each kind are
// filled together, and only after the name has passed the asset cache's check. Constructors and
// destructors keep the application's resource counts in balance, so the application must outlive
// each resource.
Vey_loadedModelResource::Vey_loadedModelResource(Vey_appApi* app, Vey_show* owner, U_symbol* name,
                                                 std::shared_ptr<Vey_meshList> meshes)
    : show(owner), archivalName(name), meshList(std::move(meshes)), app_(app) {
  app_->countLoadedModelResources(1);
}

// Only app_ is used here, not show, since a shared holder may free the model after its show has
// gone.
Vey_loadedModelResource::~Vey_loadedModelResource() { app_->countLoadedModelResources(-1); }

Vey_loadedAudioResource::Vey_loadedAudioResource(Vey_appApi* app, Vey_show* owner, U_symbol* name)
    : show(owner), archivalName(name), app_(app) {
  app_->countLoadedAudioResources(1);
}

Vey_loadedAudioResource::~Vey_loadedAudioResource() {
  Vey_songStreams* player = app_->songStreams();
  // A handle of 0 means the file was never opened, and the player itself may be absent.
  if (soundHandle && player) player->close(soundHandle);
  app_->countLoadedAudioResources(-1);
}

namespace {

// Text is interned so that it yields the symbol the maps are keyed by; a value with no text gives
// null.
U_symbol* symbolOf(const U_val& name) {
  if (name.isSymbol()) return name.getSymbolZ();
  const char16_t* text = name.getWcsPermissive();
  return text ? U::internSymbol(text) : nullptr;
}

// A null key or a missing entry gives the empty value of the mapped type, a null pointer or an
// empty shared_ptr. That lets two lookups be chained without a check between them.
template <class Map>
typename Map::mapped_type findOr(const Map& map, U_symbol* key) {
  auto it = key ? map.find(key) : map.end();
  return it == map.end() ? typename Map::mapped_type() : it->second;
}

}  // namespace

// ---- Models ------------------------------------------------------------------

int Vey_show::loadModel(const U_val& name) {
  U_symbol* symbol = symbolOf(name);
  if (!symbol) return 1;
  // A model already loaded counts as success and is not read again.
  if (modelMap_.count(symbol)) return Ok;
  // A name from a show file must not lead out of the cache folder.
  U_val pathname = Vey_assetCache::pathname(symbol->name_);
  if (pathname.isUndefined()) {
    U_LOG(u"refused model name ~s: not a plain file name of the asset cache", U_val(symbol));
    return 1;
  }
  std::shared_ptr<Vey_meshList> meshes;
  Vey_meshListLoader* loader = app_->meshListLoader();
  // An Ok status with an empty mesh list is treated as a failure too. Nothing has been registered
  // yet, so a failed load leaves the list and the map as they were.
  if (!loader || loader->loadMmap(pathname.getWcsPermissive(), &meshes) != Ok || !meshes) {
    U_LOG(u"failed to load model from ~p", pathname);
    return 1;
  }
  auto resource = std::make_shared<Vey_loadedModelResource>(app_, this, symbol, std::move(meshes));
  modelList_.push_back(resource);
  modelMap_[symbol] = resource;
  return Ok;
}

std::shared_ptr<Vey_loadedModelResource> Vey_show::modelResourceByName(U_symbol* archivalName) {
  return findOr(modelMap_, archivalName);
}

std::shared_ptr<Vey_loadedModelResource> Vey_show::modelResourceByModelName(U_symbol* modelName) {
  return modelResourceByName(findOr(modelNames_, modelName));
}

std::shared_ptr<Vey_meshList> Vey_show::modelMeshByModelName(U_symbol* modelName) {
  std::shared_ptr<Vey_loadedModelResource> resource = modelResourceByModelName(modelName);
  return resource ? resource->meshList : nullptr;
}

// Only the binding is stored, and the resource is looked up at each request, so a name may be
// bound before its model is loaded. A later binding of the same name replaces the earlier one.
void Vey_show::setModelArchivalName(U_symbol* modelName, U_symbol* archivalName) {
  if (modelName && archivalName) modelNames_[modelName] = archivalName;
}

void Vey_show::setSongArchivalName(U_symbol* songName, U_symbol* archivalName) {
  if (songName && archivalName) songNames_[songName] = archivalName;
}

U_val Vey_show::modelAssetsList() {
  U_val list = U_val::newArray();
  U_array* rows = tables_.session(Vey_tables::KindModels)->rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* modelName = row ? row->symbolAtKey(S::modelName.get()) : nullptr;
    U_symbol* archival = findOr(modelNames_, modelName);
    // Only names used by a row and bound to a loaded model are listed; a binding that no row uses
    // is left out.
    if (archival && modelMap_.count(archival))
      list.getArrayZ()->push(U_val::newArray({U_val(modelName), U_val(archival)}));
  }
  return list;
}

int Vey_show::modelRenderProxies(U_val* out, int highlightedSid, bool highlightSelected, const U_val& passThrough) {
  const std::vector<Vey_representedModel*>* models = nullptr;
  if (representedModels(&models, nullptr) != Ok) return 1;
  // An existing array is appended to, not replaced, so a caller can gather proxies from several
  // sources in one list.
  if (!out->isArray()) *out = U_val::newArray();
  for (Vey_representedModel* model : *models) {
    if (!model->modelName) continue;
    std::shared_ptr<Vey_loadedModelResource> resource = modelResourceByModelName(model->modelName);
    if (!resource) {
      U_LOG(u"no loadedModelResource for ro->modelName_ ~p", U_val(model->modelName));
      continue;
    }
    // A loaded model whose renderObject is still empty is skipped without a log line, unlike a
    // missing resource.
    if (!resource->renderObject) continue;
    // With highlightedSid 7 and highlightSelected false, the model with sid 7 is highlighted,
    // while a selected model with sid 9 is not.
    bool notHighlighted = !(model->sid == highlightedSid || (highlightSelected && model->selected));
    out->getArrayZ()->push(
        resource->renderObject->newRenderProxy(model->point, model->rotation, 1.0, notHighlighted, passThrough));
  }
  return Ok;
}

U_val Vey_show::defaultModelRenderProxy(bool highlighted, const U_val& passThrough) {
  // The default model's name is already an archival name, so modelNames_ is not consulted.
  std::shared_ptr<Vey_loadedModelResource> resource = modelResourceByName(defaultModelFilename_);
  if (!resource || !resource->renderObject) return U_val();
  return resource->renderObject->newRenderProxy(U_dvec3::zero(), U_fori::identity(), 1.0, !highlighted, passThrough);
}

// ---- Songs -------------------------------------------------------------------

int Vey_show::addSongAsset(const char16_t* name, int32_t durationMs, const uint8_t* waveform, uint32_t waveformLength) {
  if (!name) return 1;
  U_symbol* symbol = U::internSymbol(name);
  // Adding a song again returns Ok and keeps the duration and waveform of the first call.
  if (audioMap_.count(symbol)) return Ok;
  U_val pathname = Vey_assetCache::pathname(symbol->name_);
  if (pathname.isUndefined()) {
    U_LOG(u"refused song name ~s: not a plain file name of the asset cache", U_val(symbol));
    return 1;
  }
  auto resource = std::make_unique<Vey_loadedAudioResource>(app_, this, symbol);
  resource->durationMs = durationMs;
  if (waveform && waveformLength) resource->waveform.assign(waveform, waveform + waveformLength);
  // With no player, or a file that cannot be opened, the handle stays 0 and the song is still
  // added.
  if (Vey_songStreams* player = app_->songStreams()) resource->soundHandle = player->open(pathname.getWcsPermissive());
  // The map holds a plain pointer and the list owns the object. The pointer must be taken before
  // the move empties the unique_ptr, and it stays valid because the object itself does not move.
  audioMap_[symbol] = resource.get();
  audioList_.push_back(std::move(resource));
  return Ok;
}

Vey_loadedAudioResource* Vey_show::audioResourceByName(const char16_t* archivalName) {
  return archivalName ? findOr(audioMap_, U::internSymbol(archivalName)) : nullptr;
}

Vey_loadedAudioResource* Vey_show::songAudioResource(U_symbol* songName) {
  return findOr(audioMap_, findOr(songNames_, songName));
}

int Vey_show::audioFileBytes(U_symbol* archivalName, const uint8_t** outBytes, uint32_t* outLength) {
  Vey_loadedAudioResource* resource = findOr(audioMap_, archivalName);
  // On failure the outputs are left untouched. On success the bytes still belong to the resource,
  // so the pointer must not be used after freeAudioResources.
  if (!resource) return 1;
  *outBytes = resource->waveform.data();
  *outLength = uint32_t(resource->waveform.size());
  return Ok;
}

U_val Vey_show::songAssetsList() {
  U_val list = U_val::newArray();
  U_array* rows = tables_.session(Vey_tables::KindSongs)->rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* songName = row ? row->symbolAtKey(S::songName.get()) : nullptr;
    Vey_loadedAudioResource* resource = songAudioResource(songName);
    if (!resource) continue;
    // The waveform's name is worked out from its current bytes each time; it is not stored in the
    // resource.
    U_symbol* waveformName =
        Vey_assetCache::filename(u"waveform", resource->waveform.data(), uint32_t(resource->waveform.size()));
    list.getArrayZ()->push(U_val::newArray(
        {U_val(songName), U_val(resource->archivalName), U_val(resource->durationMs), U_val(waveformName)}));
  }
  return list;
}

void Vey_show::freeAudioResources() {
  // The map's plain pointers go before the objects they point to. The bindings in songNames_ stay.
  audioMap_.clear();
  audioList_.clear();
}
