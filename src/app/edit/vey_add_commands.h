// The add commands of the application: firing events, launch positions,
// racks one by one, blueprints, and instances of models and songs, each one
// undo step of the active show, after which the window that shows the new
// rows comes forward. Racks matched to the show in bulk are in
// vey_add_racks_command.h. Each answers ok or error (addPosition sets its
// answer on the evaluator) and needs an active show.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class U_evaluator;
class Vey_editHostApi;

namespace Vey_addCommands {

// Counts beyond these are refused (positions, blueprints) or read as 1
// (events, racks).
constexpr int32_t kMaxEvents = 10000;
constexpr int32_t kMaxPositions = 500;
constexpr int32_t kMaxRacks = 10000;
constexpr int32_t kMaxBlueprints = 500;

// What addEvent reads of its arguments.
struct EventRequest {
  bool chooseEffect = false;
  bool ignorePositions = false;
  bool keepPlaceholders = true;
  int32_t count = 1;
  int32_t positionSid = -1;
  // -1: the timeline's cursor.
  int32_t timeMs = -1;
  // Element 0 when it is a map, else the best selected effect with
  // :withSelectedEffect (borrowed through the value); undefined for none.
  U_val part;
};
// The request of the arguments; the time from the playback anchors (S ms
// at T0 s) when playing and a later :timestamp t is given: S + (t - T0) x
// 1000 rounded half up. :timeMs replaces it. The snapping is the caller's.
EventRequest readEventRequest(Vey_editHostApi* host, U_array* args);
// The playback time of a timestamp: -1 unless t is after T0.
int32_t playbackTimeOfTimestamp(int64_t startShowMs, double startWallSeconds, double timestamp);

U_val addEvent(Vey_editHostApi* host, U_array* args);
void addPosition(Vey_editHostApi* host, U_evaluator* evaluator, U_array* args);
U_val addRack(Vey_editHostApi* host, U_array* args);
U_val addBlueprint(Vey_editHostApi* host, U_array* args);
// [assetName modelName]: error, adding nothing, when the asset is not a
// model the show has loaded.
U_val addModelInstance(Vey_editHostApi* host, U_array* args);
// [assetName songName]: error, adding nothing, when the asset is not a song
// the show has loaded.
U_val addSongInstance(Vey_editHostApi* host, U_array* args);

}  // namespace Vey_addCommands
