// The rack-types palette of the layout map: in the top-right corner one
// miniature rack per rack part that can be placed, with the number of racks
// of that part at the shown position, a tooltip, and two links (hide or show
// the generic racks, hide the palette). The layout is recomputed at every
// build and by the hit test that starts a drag out of the palette.
#pragma once

#include <cstdint>
#include <vector>

#include "app/addressing/racks/vey_rack_layout.h"
#include "u/value/u_val.h"

struct Vey_rackTypesPanel {
  static constexpr int kMostEntries = 50;
  struct Entry {
    Vey_racks::RackLayout layout;
    double x = 0, y = 0, width = 0, height = 0;  // pixels, from the panel's top-left
    double rackCentreY = 0;                      // inside the box
    double size = 0;                             // typed microns
    U_val partNumber, description;
    int32_t count = 0;  // racks of the part at the shown position
  };
  std::vector<Entry> entries;
  double x = 0, y = 0, width = 0, height = 0;  // pixels, in the view
  double labelSize = 10;
  double miniatureScale = 0;  // pixels per metre
  double scaleFactor = 1;     // below 1 when the panel had to shrink
};

class Vey_show;

namespace Vey_layoutPalette {

// The panel for a view of the size: the entries of the two rack-part lists
// (the generic racks first, left out when hidden), counted among the layout
// rows at the position.
void layOutRackTypesPanel(Vey_rackTypesPanel* panel, double viewWidth, double viewHeight, U_array* genericRacks,
                          U_array* otherRacks, bool genericRacksHidden, const std::vector<U_val>& layoutRows,
                          U_symbol* position);

// The show's rack brightness setting: an integer or a real, else 1.
double rackBrightnessOf(Vey_show* show);

}  // namespace Vey_layoutPalette
