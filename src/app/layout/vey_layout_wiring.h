// The tube wiring of pin editing: a line from each tube of a rack to the
// cell of the rail pin its tube address names, grey, or red where the line
// is highlighted, over the racks and the rail panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vey_layoutWiring {

// One wired tube: its index and the rail and pin texts of its entry.
struct TubeEntry {
  int32_t tube = 0;
  std::u16string rail, pin;
};

// The wired tubes of a tube addresses text (one comma-separated entry per
// tube, in tube order) for a rack of that many tubes: an entry without a
// rail keeps the previous entry's, "*" wires nothing, "^" is the pin "?"
// and "+" the pin "+"; an entry with a part of 10 or more units is skipped.
std::vector<TubeEntry> tubeEntries(const char16_t* tubeAddresses, int32_t tubes);

}  // namespace Vey_layoutWiring
