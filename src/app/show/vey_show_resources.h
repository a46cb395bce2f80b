// The media a show has loaded beside its tables: a mapped mesh list per 3D
// site model and a waveform and sound-player handle per song, each under the
// archival name of its file in the per-user asset cache.
//
// Invariants: a resource exists only under an archival name that is one
// plain file name (Vey_assetCache::isArchivalName); every resource made has
// been counted once with the application and is uncounted once when freed. A
// model resource is shared (scripts and the renderer may hold one longer
// than the show); an audio resource belongs to its show.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/model/vey_mesh_list.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class Vey_appApi;
class Vey_show;

// What the renderer draws a model from; its proxies are what it is given.
class Vey_renderObject {
 public:
  // A render proxy of the object at the point and rotation with the uniform
  // scale, highlighted unless notHighlighted; passThrough is the caller's
  // value for the renderer, handed on unchanged.
  virtual U_val newRenderProxy(const U_dvec3& point, const U_fori& rotation, double scale, bool notHighlighted,
                               const U_val& passThrough) = 0;
  virtual ~Vey_renderObject() = default;
};

struct Vey_loadedModelResource {
  Vey_loadedModelResource(Vey_appApi* app, Vey_show* show, U_symbol* archivalName,
                          std::shared_ptr<Vey_meshList> meshList);
  ~Vey_loadedModelResource();
  Vey_loadedModelResource(const Vey_loadedModelResource&) = delete;
  Vey_loadedModelResource& operator=(const Vey_loadedModelResource&) = delete;

  Vey_show* show;  // not owned; may be gone while someone still holds this
  U_symbol* archivalName;
  std::shared_ptr<Vey_meshList> meshList;
  // Empty when made; the renderer's model code fills it.
  std::shared_ptr<Vey_renderObject> renderObject;

 private:
  Vey_appApi* app_;
};

struct Vey_loadedAudioResource {
  Vey_loadedAudioResource(Vey_appApi* app, Vey_show* show, U_symbol* archivalName);
  // Closes the sound-player handle and uncounts the resource.
  ~Vey_loadedAudioResource();
  Vey_loadedAudioResource(const Vey_loadedAudioResource&) = delete;
  Vey_loadedAudioResource& operator=(const Vey_loadedAudioResource&) = delete;

  Vey_show* show;
  int32_t durationMs = 0;
  std::vector<uint8_t> waveform;
  // A second buffer for the player's use; empty when made. It holds the
  // waveform peaks the timeline draws, made for peaksBinsPerSecond.
  std::vector<uint8_t> extra;
  double peaksBinsPerSecond = 0;
  // New peaks when the bins per second differ from those they were made
  // for (none without waveform bytes, the old value then kept). Ok.
  int updateWaveformPeaks(double binsPerSecond);
  // Peaks of the bins [firstBin, firstBin + count) only (what a view shows
  // of the song), in extra from peaksFirstBin on; kept while the rate is the
  // same and the window lies inside the one made. A long song at a fine
  // zoom would otherwise make megabytes of peaks at every zoom step. Ok.
  int updateWaveformPeaksInWindow(double binsPerSecond, int64_t firstBin, int64_t count);
  int64_t peaksFirstBin = 0;
  bool peaksWindowed = false;
  uint64_t soundHandle = 0;
  U_symbol* archivalName;

 private:
  Vey_appApi* app_;
};
