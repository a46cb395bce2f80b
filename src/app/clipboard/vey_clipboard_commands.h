// The show clipboard commands of the application: copy, cut, delete, duplicate
// (also into flights) and paste across the active show's tables. A show
// copy writes the selected rows of several tables as marked lines (see
// vey_clipboard_text.h); a paste reads them back into their tables with a
// time offset, the filters asked for and the parts the pasted events use.
// Every command is one undo step of the show and answers ok or error
// (copy with :noClipboard answers the copied rows).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_platformApi;
class Vey_editHostApi;

namespace Vey_clipboardCommands {

// The most copies duplicateIntoFlights makes of each event.
constexpr int32_t kMaxFlightCopies = 100;

// The song start a paste passes on to the tables: K = S0 - E0 when the
// clipboard has both songs (earliest start S0) and events (earliest time
// E0) and the paste takes events and songs together, else 0; at original
// times K, else K + the timeline's time - S0 (S0 is 0 without songs).
struct PasteTimes {
  bool hasSongs = false;
  int32_t songsStart = 0;
  bool hasEvents = false;
  int32_t eventsStart = 0;
  bool eventsAndSongs = false;
  bool atOriginalTimes = false;
  int32_t timelineMs = 0;
};
int32_t pasteSongStart(const PasteTimes& times);

U_val copy(Vey_editHostApi* host, K_platformApi* platform, U_array* args);
U_val del(Vey_editHostApi* host, U_array* args);
// Copy, then delete: what refers to the rows is detached first (events
// from cut positions, positions from cut models, events from cut racks);
// with the selection table, cut positions or models take their positions
// and events along on the clipboard and delete them with their children.
U_val cut(Vey_editHostApi* host, K_platformApi* platform, U_array* args);
U_val duplicate(Vey_editHostApi* host, K_platformApi* platform, U_array* args);
U_val duplicateIntoFlights(Vey_editHostApi* host, U_array* args);
// Marked lines go back to their tables; a plain table goes to the table
// asked for, or to the script table when its first row names an event time
// (actionTime or eventTime). With :alignToSnapToFps the pasted events'
// effect times snap to the timeline's grid.
U_val paste(Vey_editHostApi* host, K_platformApi* platform, U_array* args);

}  // namespace Vey_clipboardCommands
