// The satellite ground: images of one real place at nine zoom levels from a
// static map-image service, kept in the asset cache as staticmap12.png to
// staticmap20.png, stacked into one texture array (layer i is zoom 20 - i)
// and handed to the active show's design view, which draws it on the
// ground.
//
// The service's base address and key are per-machine settings
// ("satelliteMapServiceAddress", "satelliteMapServiceKey"); without an
// address nothing is asked. Every level is downloaded to memory and saved
// beside its file before anything is replaced: a failed level, or an image
// that is not 512 x 512, answers error and keeps the previous files and
// ground.
#pragma once

#include <string>

class K_platformApi;
class U_array;
class U_evaluator;
class U_val;
class Vey_appApi;

namespace Vey_sceneFunctions {

constexpr int kNearestZoom = 20;
constexpr int kFarthestZoom = 12;
constexpr int kSide = 512;

// The built-in: [application object, place text]; the evaluator's value
// becomes ok, or error.
void setGroundToLatLong(K_platformApi* platform, U_evaluator* ev, U_array* args);
// Ok once the design view of the active show holds the place's ground.
int groundToLatLong(K_platformApi* platform, Vey_appApi* app, const std::u16string& place);
// The design view of the active show without a satellite picture (its
// ground drawn from its own texture again): Ok, or 1 without that view.
int clearGround(Vey_appApi* app);
// The nine levels of the place from the service at base (with its key)
// downloaded, checked and kept in the asset cache, and Ok with *out the
// design view's satellite data {t satdata texture_array}; 1 with the files
// and *out as they were.
int fetchSatelliteData(K_platformApi* platform, const std::u16string& base, const std::u16string& key,
                       const std::u16string& place, U_val* out);
// The address of one level's image.
std::u16string mapImageAddress(const std::u16string& base, const std::u16string& place, int zoom,
                               const std::u16string& key);
// Puts setGroundToLatLong into its operation slot; appOf gives the
// application of a live corvelApp object.
using AppOfObject = Vey_appApi* (*)(void* object);
void install(AppOfObject appOf);

}  // namespace Vey_sceneFunctions
