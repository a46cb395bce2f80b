// Scroll bars built from ordinary nodes: the arithmetic of thumbs and
// tracks, finding and measuring the parts of a laid-out bar, the auto-repeat
// throttle of held buttons, and the interpretation of the pointer events
// that reach a bar. Building bars, attaching their handler and setting the
// thumb are operations of K_domApi (k_scroll_bar.cpp).
//
// A bar's owner keeps one drag state per bar and applies the result codes
// itself; nothing here scrolls. UI thread only.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_domApi;

// The owner's state of one bar between events.
struct K_scrollDragState {
  // Where the drag started along the bar's axis (points) and the offset
  // fraction then.
  double startPosition = 0;
  double startOffset = 0;
  // Track length minus thumb length at the start (points).
  double travel = 0;
  // 0 dragging the thumb (or after a track press), 1 back button held, 2
  // forward button held, 3 play button held, -1 idle.
  int32_t mode = -1;
  // The pointer is over the held part.
  uint8_t over = 0;
  // 1 just pressed, 2 repeating.
  int32_t autoRepeatState = 0;
  // Seconds of the platform clock at the last firing.
  double autoRepeatTime = 0;
};

// What the owner is asked to do after an event.
struct K_scrollResult {
  enum Code : int32_t {
    Nothing = 0,   // undefined
    Step = 1,      // -1 or +1: one unit back or forward
    Wheel = 2,     // the wheel's steps
    Grabbed = 3,   // -1: the thumb was grabbed
    ScrollTo = 4,  // a real: scroll to this position (content units)
    Play = 5,      // undefined: the play button was clicked
  };
  int32_t code = Nothing;
  U_val value;
};

// The parts of a bar and their measures along its axis.
struct K_scrollBarParts {
  double offsetFraction = 0;
  double thumbLength = 0;
  double trackLength = 0;
  double buttonLength = 0;
  double minimumThumbFraction = 0;
  U_map* track = nullptr;
  U_map* beforeThumb = nullptr;
  U_map* thumb = nullptr;
  U_map* play = nullptr;
  U_map* back = nullptr;
  U_map* forward = nullptr;
};

// The smallest thumb as a fraction of the track, for a bar of the length with
// buttons of the length: min(1, phi x button / max(bar - 2 x button, phi x button)).
double scrollThumbFraction(double barLength, double buttonLength);
// The offset fraction that centres a thumb on the position along the track:
// (position - thumb / 2) / track, kept within [0, (track - thumb) / track];
// 0 for a track shorter than 1e-6.
double scrollFractionFromThumbPosition(double position, double thumbLength, double trackLength);
// Finds the parts by position and measures them from the last layout; 1 when
// a part is missing or not laid out (the parts found are still filled in).
int scrollBarPartsOfPanel(U_map* bar, bool vertical, bool withPlay, K_scrollBarParts* out);

// The throttle of a held button: sets the state to 1 (just pressed) and the
// time to now.
void startAutoRepeat(int32_t* state, double* time, double now);
// Sets *fire when a repeat is due: 0.33 s after the press, then every 0.04 s
// (a clock that went backwards fires at once); a firing stores now.
void autoRepeatDue(double* time, int32_t* state, bool* fire, double now);

// Interprets an event map that reached the bar. 1, leaving everything alone,
// when the event's deepestHandlerNode is not the bar; else Ok with *handled
// set. Sounds go to the sound context's uiSoundPlayerApi.
int handleScrollBarEvent(bool* handled, const U_val& soundContext, K_domApi* dom, U_map* event, U_map* bar,
                         bool vertical, bool withPlay, K_scrollDragState* drag, double viewSize, double totalSize,
                         K_scrollResult* result);
