// The platform event record that windows and timers deliver, and the
// one-operation interface that receives it.
#pragma once

#include <cstdint>

struct K_platformEvent {
  enum Type : int32_t {
    TypeTimer = 1,
    TypeButtonDown = 2,
    TypeButtonUp = 3,
    TypePointerMove = 4,
    TypeWheel = 5,
    TypeSpecialKey = 6,
    TypeFocusLost = 10,
    TypeCharacter = 11,
    TypeFrameButtonDown = 14,
    TypeButtonDownWhileHeld = 16,
  };

  double time = 0;  // the platform clock's seconds
  int32_t type = 0;
  uint32_t modifiers = 0;  // bit 1 Shift, bit 2 Control
  uint32_t buttons = 0;    // bit 1 left, bit 2 right
  int32_t x = 0;           // client pixels, or the key code, character or timer id
  int32_t y = 0;           // client pixels; for keys non-zero on a press
  uint32_t extra1 = 0;     // double-click bits, or signed wheel steps
  uint32_t extra2 = 0;     // changed-button bits
};

static_assert(sizeof(K_platformEvent) == 40, "windows hand the record on as 40 bytes");

class K_eventHandlerApi {
 public:
  // Status; *handled (when given) says whether the event was consumed.
  virtual int handleEvent(const K_platformEvent& event, bool* handled) = 0;
  virtual ~K_eventHandlerApi() = default;
};
