// Rack layout: the physical size of a rack from its description (rows of
// tubes, tube pitch, width and length), the free room on a position's rack
// line (GapFinder), the placing of racks opened by matching in tidy lines
// around their position, and the numbering of racks that stand against each
// other. Lengths are metres; rack coordinates are [x 0 z] relative to the
// rack's position, z growing from the front to the back.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "app/addressing/racks/vey_rack_description.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

namespace Vey_racks {

// The map of a value, or null for any other value (rows and parts come from
// shows and parts files).
inline U_map* mapOrNull(const U_val& value) { return value.isMap() ? value.getMapZ() : nullptr; }
inline U_array* arrayOrNull(const U_val& value) { return value.isArray() ? value.getArrayZ() : nullptr; }

// The description holds the keyword (plain, case-sensitive substring search).
inline bool descriptionHolds(const char16_t* text, std::u16string_view word) {
  return text && std::u16string_view(text).find(word) != std::u16string_view::npos;
}
// cake, ground or cake_or_ground: racks whose tubes are pitched as 0.25 m ones.
bool isCakeRackPartType(U_symbol* rackPartType);

// Counts read from parts files and shared shows are not trusted: a rack with
// more tubes than this, or a row group claiming more, has no usable tubes.
inline constexpr uint32_t kMaxUsableTubes = 10000;
// False (logged once per run) when the part's numTubes or one of the counts
// of its description's row groups exceeds kMaxUsableTubes.
bool hasUsableTubeCounts(int32_t numTubes, const char16_t* description);
// The numTubes of a part row, 0 when missing or negative.
int32_t numTubesOfPart(U_map* part);
// The part's size (typed microns) in metres, 0 without one.
double sizeMetersOfPart(U_map* part);

struct RackRowLayout {
  double centreAcross = 0;    // centre of the row across the rack
  double firstTubeAlong = 0;  // centre of the row's first tube along the rack
  double tubeSize = 0;        // after defaults
  double pitch = 0;           // tube size + 0.05
  uint32_t count = 0;
};

struct RackLayout {
  double width = 0;   // across the rows: the sum of the row pitches
  double length = 0;  // along the rows: the longest row
  uint32_t rows = 0;  // 1 to kMaxRowGroups
  bool cake = false;  // cake, ground or cake_or_ground: tubes pitched as 0.25 m ones
  double largestTubeSize = 0;
  RackRowLayout row[Vey_rackDescriptions::kMaxRowGroups];
};

// Always Ok. rackSize is typed microns. When appendTo is a text and every
// row group gives the same size in inches or millimetres, that size is
// appended to it (an array text) as typed ("3\"", "75mm"). Untrusted counts (see
// hasUsableTubeCounts) give a rack of one empty row.
int rackLayoutFromDescription(RackLayout* out, int32_t numTubes, const char16_t* description, double rackSize,
                              const U_val* appendTo = nullptr);
// Width and length of the part's layout; 1 without a part or with untrusted
// counts.
int rackDimensions(U_map* rackPart, double* outWidth, double* outLength);
uint32_t totalTubesOfLayout(const RackLayout& layout);

// The free intervals of a position's rack line, [0, 500) m at first, in
// increasing order of start.
class GapFinder {
 public:
  struct Interval {
    double start;
    double length;
  };
  GapFinder();
  // Takes [start, start + length) out of the free intervals; Ok.
  int reserve(double start, double length);
  // Ok and the start of the first free interval at least that long; 1 when none.
  int findGap(double length, double* outStart) const;
  const std::vector<Interval>& intervals() const { return free_; }

 private:
  std::vector<Interval> free_;
};

// Reserves the rack's width centred on point.x unless the rack stands more
// than 1 m off the line (|z| > 1); 1 when the part has no layout.
int reserveRackFootprint(GapFinder* finder, const U_dvec3& point, U_map* rackPart);
// Reserves every rack of the layout rows placed at position (with
// coordinates and a known part); Ok.
int reserveFootprintsAtPosition(GapFinder* finder, U_symbol* position, U_array* layoutRows, U_map* partsByNumber);
// Ok and the x of a rack standing in the first gap that takes it with 0.05 m
// clear on both sides; 1 (and no x) when none does.
int gapCentreForRack(const GapFinder& finder, U_map* rackPart, double* outX);

// The racks matching opened at one position: non-cake racks keyed by
// size-and-turn (size in whole mm + 1, negative for turned racks), in
// opening order within a key.
using SizedGroups = std::map<int32_t, std::vector<U_val>>;
// Gives each rack row its coordinates and rounded rackAngle and appends it
// to result: cake racks, then straight racks, then turned racks.
void arrangeNewRacks(U_array* result, const SizedGroups& sizedGroups, const std::vector<U_val>& cakeRacks,
                     U_map* rackPartsByNumber);
// Each number of the row's rackAngle to thousandths (half up); a rackAngle
// of zeros is removed (no rotation).
void roundRackAngle(U_map* rackRow);

// Rack number to group number: racks touching, directly or through other
// racks, at one position share a number; racks without a position each get
// one of their own after the others.
U_map* newRackGroupNumbers(U_map* partsByNumber, U_array* rackRows);
// One position's racks; numbering goes on from *inOutNext.
void rackGroupsAtPosition(U_map* into, U_map* partsByNumber, const std::vector<U_map*>& rackRows, int32_t* inOutNext);
// n x n bytes, 1 where two racks touch (every rack touches itself).
std::vector<uint8_t> rackAdjacency(const std::vector<U_dvec3>& points, const std::vector<double>& widths);
void closeTransitively(std::vector<uint8_t>& touching, size_t n);

}  // namespace Vey_racks
