// The tube wiring of pin editing (see vey_layout_wiring.h): which wires a
// drag shows, where a wire's ends lie, and their drawing.
#include "app/layout/vey_layout_wiring.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "app/addressing/racks/vey_rack_layout.h"
#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_racks.h"
#include "app/layout/vey_layout_rails.h"
#include "app/show/vey_represented_rows.h"
#include "u/value/u_symbols.h"

using namespace Vey_layoutCommands;

namespace Vey_layoutWiring {

// Turns a rack's tube address text into wires and appends them to a drawing array. tubeEntries
// reads the text into entries that keep their tube number; drawTubeWiring matches each against the
// drag and the highlight, and finds its two ends in canvas pixels. Wires collect in a grey and a
// red list, which are pushed with their stroke settings ahead of them, and the cursor labels come
// last.
std::vector<TubeEntry> tubeEntries(const char16_t* tubeAddresses, int32_t tubes) {
  std::vector<TubeEntry> out;
  const char16_t* cursor = tubeAddresses;
  std::u16string currentRail;
  // t counts skipped entries as well, so an unwired third entry still leaves the fourth as tube 3.
  for (int32_t t = 0; cursor && *cursor && t < tubes; ++t) {
    std::u16string rail, pin;
    if (Vey_layoutRacks::parseTubeAddressItem(&cursor, &rail, &pin) != Ok) continue;
    // The rail is remembered before the pin is looked at, so an entry without a pin still hands
    // its rail on.
    if (!rail.empty()) currentRail = rail;
    if (pin.empty()) continue;
    out.push_back({t, currentRail, pin});
  }
  return out;
}

}  // namespace Vey_layoutWiring

namespace {

bool blank(const char16_t* t) {
  for (; t && *t; ++t)
    if (*t != u' ' && *t != u'\t' && *t != u'\r' && *t != u'\n') return false;
  return true;
}

}  // namespace

void Vey_siteLayoutGui::drawTubeWiring(const Vey_representedPlacedEquipment& item, Point origin, double ppm,
                                       double viewHeight, const U_val& wiring, const Vey_railMetrics& rails,
                                       const Vey_railReading& reading, Point dragPoint, int32_t highlightRail,
                                       int32_t highlightPin, int32_t highlightTube, int32_t dragKind,
                                       const char16_t* dragLabel) {
  // 1.
  const char16_t* addresses = item.tubeAddresses.isDefined() ? item.tubeAddresses.getWcsPermissive() : nullptr;
  if (!addresses || !*addresses) return;
  // 2. The rack's tubes, row by row.
  Vey_racks::RackLayout layout;
  Vey_racks::rackLayoutFromDescription(&layout, item.numTubes,
                                       item.effectDescription ? item.effectDescription->name_ : u"", item.size);
  struct TubeAt {
    double x, y;
  };
  std::vector<TubeAt> tubes;
  for (uint32_t r = 0; r < layout.rows; ++r) {
    const Vey_racks::RackRowLayout& row = layout.row[r];
    // Tubes are placed about the rack's centre, in the same row by row order as the address
    // entries, so an entry's tube number indexes this list.
    for (uint32_t k = 0; k < row.count; ++k)
      tubes.push_back({row.centreAcross - layout.width / 2, row.firstTubeAlong - layout.length / 2 + k * row.pitch});
  }
  // The rack is drawn turned by its heading only past one degree, clockwise
  // on the canvas (y down); the wire ends where the tube is drawn.
  const double heading = std::fabs(item.rackAngles[0]) > 1 ? item.rackAngles[0] * std::numbers::pi / 180 : 0;
  const double c = std::cos(heading), s = std::sin(heading);
  const double dragX = (dragPoint.x - origin.x) * ppm, dragY = (dragPoint.y - origin.y) * ppm;

  // Each list opens with its lines symbol, so a length above 1 later means that it holds a wire.
  U_val grey = U_val::newArray({U_val(S::lines.get())}), red = U_val::newArray({U_val(S::lines.get())});
  U_val labels = U_val::newArray();
  for (const Vey_layoutWiring::TubeEntry& entry :
       Vey_layoutWiring::tubeEntries(addresses, int32_t(std::min<size_t>(tubes.size(), INT32_MAX)))) {
    // 3. Which wires the drag shows.
    int32_t rail = -1, pin = -1;
    if (rails.railAndPinOf(reading, entry.rail.c_str(), entry.pin.c_str(), &rail, &pin) != Ok) rail = pin = -1;
    bool drawn = false, highlighted = false;
    switch (dragKind) {
      case 0:
        // Without a drag, no highlighted rail shows every wire with the highlighted tube's in red;
        // with one, just that rail's wires show and its highlighted pin's is red.
        if (highlightRail == -1) {
          drawn = true;
          highlighted = entry.tube == highlightTube;
        } else if (rail == highlightRail) {
          drawn = true;
          highlighted = highlightPin != -1 && pin == highlightPin;
        }
        break;
      case 6:
        drawn = rail == highlightRail && (highlightPin == -1 || pin == highlightPin);
        highlighted = drawn && highlightPin != -1;
        break;
      case 5: drawn = highlighted = entry.tube == highlightTube; break;
      case 7: drawn = highlighted = rail == highlightRail && pin == highlightPin; break;
      default: break;
    }
    if (!drawn) continue;
    // 4. and 5. The ends: the tube, and the pin's cell in the panel.
    const TubeAt& t = tubes[size_t(entry.tube)];
    // A heading of 90 degrees takes an offset of (0.1, 0) to (0, 0.1), a clockwise turn with y
    // down.
    double tubeX = (c * t.x - s * t.y + item.groundX - origin.x) * ppm;
    double tubeY = (s * t.x + c * t.y + item.groundZ - origin.y) * ppm;
    double pinX = 0, pinY = 0;
    // A pin without a cell gets no wire, even in drag kind 7, where the cursor then replaces the
    // cell's place.
    if (rails.pinCentreForRow(viewHeight, reading, entry.rail.c_str(), entry.pin.c_str(), &pinX, &pinY) != Ok) continue;
    const bool labelled = dragLabel && !blank(dragLabel);
    // The dragged end follows the cursor: the pin's end for kind 7, the tube's end for 5 and 6.
    if (dragKind == 7) {
      pinX = dragX;
      pinY = dragY;
      if (labelled) drawCursorLabel(dragX, dragY, labels, dragLabel);
    } else if (dragKind == 5 || dragKind == 6) {
      tubeX = dragX;
      tubeY = dragY;
      if (dragKind == 5 && highlightTube != -1 && labelled) drawCursorLabel(dragX, dragY, labels, dragLabel);
    }
    // 6.
    const U_val& into = highlighted ? red : grey;
    into.push(U_val(tubeX));
    into.push(U_val(tubeY));
    into.push(U_val(pinX));
    into.push(U_val(pinY));
  }
  // Grey goes in ahead of red, so highlighted wires follow the others in the array.
  if (grey.length() > 1) {
    add(wiring, S::strokeColor.get(), {colour(0x808080)});
    add(wiring, S::strokeWidth.get(), {U_val(0.0001)});
    wiring.push(grey);
  }
  if (red.length() > 1) {
    add(wiring, S::strokeColor.get(), {colour(0xFF0000)});
    add(wiring, S::strokeWidth.get(), {U_val(1)});
    wiring.push(red);
  }
  for (uint32_t i = 0; i < labels.length(); ++i) wiring.push(labels[U_val(int(i))]);
}
