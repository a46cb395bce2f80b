// The racks of the layout map, drawn from above: body in the caliber
// colours, tubes as circles (squares for cake and ground racks), each
// tube's firing pin in its rail's label colour, the legend of rails, the
// rack's size and its pitch and roll, and red marks on tubes whose event does
// not fit. The rack-types palette draws its miniatures with the same drawer
// (no details, no addresses).
#pragma once

#include <cstdint>
#include <string>

#include "app/addressing/racks/vey_rack_layout.h"
#include "u/value/u_val.h"

namespace Vey_layoutRacks {

// One item of a tube addresses text, from *cursor up to the next ',' or the
// end; *cursor moves past the item and its comma. The rail and pin texts are
// split at the last ':' (no ':' leaves the rail text empty); "*" gives
// neither, "^" the pin "?" and "+" the pin "+", both without rail. 1 (the
// cursor still moved past the item) when a part is longer than 9 units.
int parseTubeAddressItem(const char16_t** cursor, std::u16string* rail, std::u16string* pin);

// The colour's red, green and blue multiplied by floor(brightness x 255) /
// 255, each held to 0..255 (a negative brightness gives black); alpha kept.
uint32_t scaledByBrightness(uint32_t argb, double brightness);

struct RackDrawing {
  double originX = 0, originY = 0;  // metres at the canvas's top-left
  double ppm = 1;                   // pixels per metre
  Vey_racks::RackLayout layout;
  double centreX = 0, centreY = 0;  // metres
  double heading = 0, pitch = 0, roll = 0;
  bool selected = false;
  uint32_t outline = 0, fill = 0, light = 0;
  const char16_t* tubeAddresses = nullptr;  // or none
  double size = 0;                          // typed microns, 0 for none
  bool details = false;                     // legend, size and angles
  int32_t angleFormat = 3;
  int32_t sourceTube = -1, highlightedTube = -1;
  double brightness = 1;
  int32_t highlightKind = 1;
  U_array* misfits = nullptr;  // per tube a truth, or none
};

// Appends the rack's commands to the list.
void drawRack(const RackDrawing& rack, const U_val& list);

}  // namespace Vey_layoutRacks
