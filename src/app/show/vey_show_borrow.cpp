// Borrowing media another open show has loaded: a song row pasted into this
// show gets its own copy of the other show's waveform and its own sound
// handle; a model row shares the other show's mesh.
#include "app/model/vey_asset_cache.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"

// Finds a song or model that another open show has loaded and registers it in this show. Both
// searches end at once when this show can already resolve the name, and give 1 when no other show
// has it. Lookup has two steps: a row's name leads to an archival name, and that leads to the
// record, so names that share an archival name share one record.
std::unique_ptr<Vey_loadedAudioResource> copyLoadedSongRecord(const Vey_loadedAudioResource& source, Vey_appApi* app,
                                                              Vey_show* borrower) {
  // Made through the constructor, so the application counts it.
  auto copy = std::make_unique<Vey_loadedAudioResource>(app, borrower, source.archivalName);
  copy->durationMs = source.durationMs;
  copy->waveform = source.waveform;
  U_val pathname = Vey_assetCache::pathname(source.archivalName->name_);
  // Without a player or a defined pathname the copy still carries its duration and waveform, and
  // no handle is opened for it.
  if (Vey_songStreams* player = app->songStreams(); player && pathname.isDefined())
    copy->soundHandle = player->open(pathname.getWcsPermissive());
  return copy;
}

void newLoadedModelResourceFrom(const Vey_loadedModelResource& source, std::shared_ptr<Vey_loadedModelResource>* out,
                                Vey_appApi* app, Vey_show* borrower) {
  *out = std::make_shared<Vey_loadedModelResource>(app, borrower, source.archivalName, source.meshList);
}

int Vey_show::borrowLoadedSong(U_symbol* songName) {
  if (songAudioResource(songName)) return Ok;
  for (Vey_show* other : app_->openShows()) {
    if (other == this || !other) continue;
    Vey_loadedAudioResource* source = other->songAudioResource(songName);
    if (!source) continue;
    songNames_[songName] = source->archivalName;
    // A second song name with the same archival name needs just the name entry above.
    if (!audioMap_.count(source->archivalName)) {
      std::unique_ptr<Vey_loadedAudioResource> copy = copyLoadedSongRecord(*source, app_, this);
      // The list owns the record and the map holds a bare pointer into it, so the pointer is taken
      // before the move empties copy.
      audioMap_[source->archivalName] = copy.get();
      audioList_.push_back(std::move(copy));
    }
    return Ok;
  }
  return 1;
}

int Vey_show::borrowLoadedModel(U_symbol* modelName) {
  if (modelResourceByModelName(modelName)) return Ok;
  for (Vey_show* other : app_->openShows()) {
    if (other == this || !other) continue;
    std::shared_ptr<Vey_loadedModelResource> source = other->modelResourceByModelName(modelName);
    if (!source) continue;
    modelNames_[modelName] = source->archivalName;
    if (!modelMap_.count(source->archivalName)) {
      std::shared_ptr<Vey_loadedModelResource> borrowed;
      newLoadedModelResourceFrom(*source, &borrowed, app_, this);
      modelMap_[source->archivalName] = borrowed;
      modelList_.push_back(borrowed);
      return Ok;
    }
  }
  return 1;
}
