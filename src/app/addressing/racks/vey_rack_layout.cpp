// Rack layout, the free room of a position's rack line, the placing of new
// racks and the groups of touching racks.
#include "app/addressing/racks/vey_rack_layout.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/addressing/vey_show_arithmetic.h"
#include "k/text/k_number_text.h"
#include "u/base/u_base.h"
#include "u/math/u_math_scalar.h"
#include "u/value/u_symbols.h"

namespace Vey_racks {

using namespace Vey_rackDescriptions;

namespace {

// Turns a rack part's tube count, size and description into rows with pitches, a width and a
// length, and builds the placing and grouping of racks on those measurements. Nearly everything
// goes through rackDimensions, which refuses parts without usable counts. GapFinder holds the free
// stretches of one line: existing footprints must be reserved before a gap is asked for, or the
// answer may overlap a rack. arrangeNewRacks measures its bands first and places second, and
// writes into the rack row maps it is given. Group numbering takes rack widths and centre
// distances, closes the touching relation, then hands out numbers.
constexpr double kLineLength = 500;
constexpr double kCakeTubeSize = 0.25;
constexpr double kDefaultTubeSize = 0.05;
// Serves both as the space added to a tube's size to get its pitch and as the space left between
// neighbouring racks, so changing it moves rack sizes and rack placing together.
constexpr double kTubeClearance = 0.05;

// The cake size wins over a stated size, so a cake rack marked 0.1 m still gets 0.25 m tubes and a
// 0.30 m pitch. For other racks 0 stands for "no size" and gives 0.05 m, a pitch of 0.10 m.
double tubeSizeAfterDefaults(double size, bool cake) {
  if (cake) return kCakeTubeSize;
  return size == 0 ? kDefaultTubeSize : size;
}

}  // namespace

bool isCakeRackPartType(U_symbol* type) {
  return type == S::cake.get() || type == S::ground.get() || type == S::cake_or_ground.get();
}

bool hasUsableTubeCounts(int32_t numTubes, const char16_t* description) {
  // A negative count passes this test; rackLayoutFromDescription turns it into 0 itself.
  bool usable = numTubes <= int32_t(kMaxUsableTubes);
  if (usable && hasRowGroups(description)) {
    RowGroupInfo info;
    int position = 0;
    // Bounded by kMaxRowGroups as well as by the negative position that ends the list, so a very
    // long description costs a limited number of reads. The first group over the limit ends the
    // loop through usable.
    for (int i = 0; usable && i < kMaxRowGroups; ++i) {
      position = nextRowInfo(description, position, &info, nullptr, 0);
      if (position < 0) break;
      usable = info.count <= kMaxUsableTubes;
    }
  }
  // The exchange lets one caller through even when several threads meet a bad rack at once; it is
  // reached only for unusable racks, so good ones never use up the message.
  static std::atomic<bool> logged{false};
  if (!usable && !logged.exchange(true))
    U_LOG(u"a rack claims more than ~p tubes (~p, \"~p\"); it is taken as a rack without usable tubes",
          U_val(int32_t(kMaxUsableTubes)), U_val(numTubes), U_val(description ? description : u""));
  return usable;
}

int32_t numTubesOfPart(U_map* part) {
  int32_t n = 0;
  if (!part || part->intAtKeyPermissive(S::numTubes.get(), &n) != Ok || n < 0) return 0;
  return n;
}

double sizeMetersOfPart(U_map* part) {
  double size = 0;
  if (!part || part->doubleAtKeyPermissive(S::size.get(), &size) != Ok || size <= 0) return 0;
  return K_string::metersFromMicrons(size);
}

// ---- Layout --------------------------------------------------------------------------

int rackLayoutFromDescription(RackLayout* out, int32_t numTubes, const char16_t* description, double rackSize,
                              const U_val* appendTo) {
  *out = RackLayout();
  const char16_t* text = description ? description : u"";
  bool usable = hasUsableTubeCounts(numTubes, text);
  // Zeroed before the count is cast to uint32_t below, where a negative number would become a huge
  // row.
  if (!usable || numTubes < 0) numTubes = 0;
  double s = rackSize > 0 ? K_string::metersFromMicrons(rackSize) : 0;
  out->cake = isCakeRackPartType(rackPartTypeFromDescription(text));
  double width = 0, length = 0, largest = 0;
  uint32_t rows = 0;
  bool sameSize = true;
  RowGroupInfo first;
  if (usable && hasRowGroups(text)) {
    RowGroupInfo info;
    int position = 0;
    while (rows < uint32_t(kMaxRowGroups)) {
      position = nextRowInfo(text, position, &info, nullptr, 0);
      if (position < 0) break;
      if (rows == 0) first = info;
      // Every group is compared with the first, itself included, so one group without a size of
      // its own is enough to make sameSize false for good.
      sameSize = sameSize && info.hasSize && info.size == first.size && info.unit == first.unit &&
                 info.sizeKind == first.sizeKind;
      RackRowLayout& row = out->row[rows++];
      // A size given by the row group goes before the size of the part, which only fills in for
      // groups without one.
      row.tubeSize = tubeSizeAfterDefaults(info.hasSize ? info.size : s, out->cake);
      row.pitch = row.tubeSize + kTubeClearance;
      row.count = info.count;
      // Rows lie side by side, so width so far is the near edge of this row. Tubes of 0.05 m and
      // 0.10 m have pitches 0.10 and 0.15: the centres fall at 0.05 and 0.175 and the width ends
      // at 0.25.
      row.centreAcross = width + row.pitch / 2;
      width += row.pitch;
      length = std::max(length, row.count * row.pitch);
    }
    // Needs a second pass because length is known only after the last row has been read.
    for (uint32_t i = 0; i < rows; ++i) {
      RackRowLayout& row = out->row[i];
      // Centres shorter rows on the longest one. With length 0.5, three tubes at pitch 0.1 start
      // at (0.5 - 0.3 + 0.1) / 2 = 0.15 and stand at 0.15, 0.25 and 0.35, around the middle at
      // 0.25.
      row.firstTubeAlong = (length - row.count * row.pitch + row.pitch) / 2;
    }
  }
  // Without row groups the rack is one row, also when its counts are unusable. Clearing sameSize
  // keeps the size text from being appended, since first was never filled.
  if (rows == 0) {
    sameSize = false;
    uint32_t stored = 0;
    // Called without a buffer, just for how many numbers the description lists; when there are
    // some, that count replaces numTubes as the number of tubes in the row.
    uint32_t numbers = text[0] ? readAngleList(text, nullptr, 0, &stored) : 0;
    RackRowLayout& row = out->row[rows++];
    row.count = usable && numbers > 0 ? numbers : uint32_t(numTubes);
    // An any_size rack ignores the size of its part and falls back to the default tube size.
    bool anySize = descriptionHolds(text, u"any_size");
    row.tubeSize = tubeSizeAfterDefaults(anySize ? 0 : s, out->cake);
    row.pitch = row.tubeSize + kTubeClearance;
    row.centreAcross = row.firstTubeAlong = row.pitch / 2;
    width = row.pitch;
    length = std::max(0.0, row.count * row.pitch);
  }
  // Reached when no row has a tube. The part's own count is then spread over the rows: 7 tubes in
  // 2 rows of 0.05 m tubes give ceil(3.5) = 4 pitches of 0.10 m, a length of 0.40. With a count of
  // 0 the length stays 0 while the width does not.
  if (length == 0) {
    double p = tubeSizeAfterDefaults(s, out->cake) + kTubeClearance;
    length = std::ceil(double(numTubes) / rows) * p;
  }
  for (uint32_t i = 0; i < rows; ++i) largest = std::max(largest, out->row[i].tubeSize);
  out->width = width;
  out->length = length;
  out->rows = rows;
  out->largestTubeSize = largest;
  if (appendTo && sameSize && (first.unit == 1 || first.unit == 2) && first.sizeKind == 2) {
    U_val typed(false, K_string::newFormatTypedMicrons(K_string::typedMicronsFromMeters(first.size, first.unit)));
    appendTo->appendWcs(typed.stringOrArrayStringBuffer());
  }
  return Ok;
}

int rackDimensions(U_map* rackPart, double* outWidth, double* outLength) {
  if (!rackPart) return 1;
  const char16_t* text = descriptionOfPart(rackPart);
  int32_t numTubes = numTubesOfPart(rackPart);
  // Checked here although the layout accepts such counts as an empty row, so that callers learn
  // there is no real size; the outputs are then left untouched.
  if (!hasUsableTubeCounts(numTubes, text)) return 1;
  double size = 0;
  rackPart->doubleAtKeyPermissive(S::size.get(), &size);
  RackLayout layout;
  // The size is passed on in typed microns because the layout converts it; a value from
  // sizeMetersOfPart would be converted twice.
  rackLayoutFromDescription(&layout, numTubes, text, size);
  *outWidth = layout.width;
  *outLength = layout.length;
  return Ok;
}

uint32_t totalTubesOfLayout(const RackLayout& layout) {
  uint32_t total = 0;
  for (uint32_t i = 0; i < layout.rows; ++i) total += layout.row[i].count;
  return total;
}

// ---- Free room on a rack line -------------------------------------------------------------

GapFinder::GapFinder() : free_{{0, kLineLength}} {}

// Here a is the start and b the length, and each free interval is [c, d). Taking (1, 2) from [0,
// 500) leaves [0, 1) and [3, 500); taking (0.5, 1) after that shortens the first to [0, 0.5) and
// stops at the second. A start below 0 simply cuts from the front of the line.
int GapFinder::reserve(double a, double b) {
  for (size_t i = 0; i < free_.size();) {
    double c = free_[i].start, d = c + free_[i].length;
    if (d < a) {
      ++i;
      continue;
    }
    // The intervals are in order of start, so none after this one can overlap either.
    if (a + b <= c) break;
    if (a <= c) {
      if (a + b < d) {
        free_[i] = {a + b, d - (a + b)};
        break;
      }
      // The index stays put, because erasing moves the next interval into this place and the
      // reservation may reach into it.
      free_.erase(free_.begin() + std::ptrdiff_t(i));
      continue;
    }
    // The reservation lies inside the interval and splits it. The rest is inserted right behind,
    // which keeps the order findGap relies on.
    if (a + b < d) {
      free_[i].length = a - c;
      free_.insert(free_.begin() + std::ptrdiff_t(i) + 1, Interval{a + b, d - (a + b)});
      break;
    }
    free_[i].length = a - c;
    ++i;
  }
  return Ok;
}

int GapFinder::findGap(double length, double* outStart) const {
  // Takes the first interval that is long enough, not the tightest one, so racks fill the line
  // from its low end.
  for (const Interval& interval : free_)
    if (interval.length >= length) {
      *outStart = interval.start;
      return Ok;
    }
  return 1;
}

int reserveRackFootprint(GapFinder* finder, const U_dvec3& point, U_map* rackPart) {
  double width = 0, length = 0;
  if (rackDimensions(rackPart, &width, &length) != Ok) return 1;
  if (std::fabs(point.z) > 1) return Ok;
  // Only the bare width is taken: a rack 0.3 m wide at x = 2 reserves 1.85 to 2.15. The clearance
  // is added by gapCentreForRack when it asks for a gap.
  finder->reserve(point.x - width / 2, width);
  return Ok;
}

int reserveFootprintsAtPosition(GapFinder* finder, U_symbol* position, U_array* layoutRows, U_map* partsByNumber) {
  for (uint32_t i = 0; layoutRows && i < layoutRows->length(); ++i) {
    U_map* row = mapOrNull(layoutRows->valAtIndex(i));
    if (!row || row->symbolAtKey(S::position.get()) != position) continue;
    U_dvec3 point;
    // Rows whose coordinates cannot be read reserve nothing and do not stop the rest.
    if (Vey_functions::pointFromVal(&point, row->valAtKey(S::coordinates.get())) != Ok) continue;
    U_val number = row->valAtKey(S::partNumber.get());
    U_map* part = partsByNumber && U_map::isValidKey(number) ? partsByNumber->mapAtKey(number) : nullptr;
    if (part) reserveRackFootprint(finder, point, part);
  }
  return Ok;
}

int gapCentreForRack(const GapFinder& finder, U_map* rackPart, double* outX) {
  double width = 0, length = 0, start = 0;
  if (rackDimensions(rackPart, &width, &length) != Ok) return 1;
  // The small allowance lets a gap of just the needed length pass in spite of rounding. A 0.3 m
  // rack needs 0.4 m; in a gap starting at 2 it gets x = 2.2 and covers 2.05 to 2.35.
  if (finder.findGap(width + 2 * kTubeClearance - 0.000001, &start) != Ok) return 1;
  *outX = start + kTubeClearance + width / 2;
  return Ok;
}

// ---- Placing new racks -----------------------------------------------------------------------

namespace {

// row is null when the value was not a map; place then skips it, though its spacing still counts.
struct Placed {
  U_map* row;
  double width;
  double length;
};

struct Group {
  double size;
  std::vector<Placed> racks;
};

Placed placedOf(const U_val& rackRow, U_map* rackPartsByNumber) {
  Placed placed{mapOrNull(rackRow), 0, 0};
  U_val number = placed.row ? placed.row->valAtKey(S::partNumber.get()) : U_val();
  U_map* part = rackPartsByNumber && U_map::isValidKey(number) ? rackPartsByNumber->mapAtKey(number) : nullptr;
  // A rack with an unknown part is still placed, as a point without width or length.
  if (rackDimensions(part, &placed.width, &placed.length) != Ok) placed.width = placed.length = 0;
  return placed;
}

void place(U_array* result, const Placed& placed, double x, double z) {
  if (!placed.row) return;
  // Written into the row map itself, so whoever else holds that map sees the coordinates too.
  placed.row->setAtKey(S::coordinates.get(), U_val::newArray({U_val(U_math::roundToHundredths(x)), U_val(0.0),
                                                              U_val(U_math::roundToHundredths(z))}));
  roundRackAngle(placed.row);
  result->push(U_val(placed.row));
}

}  // namespace

void arrangeNewRacks(U_array* result, const SizedGroups& sizedGroups, const std::vector<U_val>& cakeRacks,
                     U_map* rackPartsByNumber) {
  std::vector<Group> straight, turned;
  for (const auto& [key, rows] : sizedGroups) {
    // Undoes the key made when the rack was opened: 76 and -76 both give 0.075 m, and the sign
    // only chooses the straight or turned list.
    Group group{key > 0 ? (key - 1) / 1000.0 : (-key - 1) / 1000.0, {}};
    for (const U_val& row : rows) group.racks.push_back(placedOf(row, rackPartsByNumber));
    (key > 0 ? straight : turned).push_back(std::move(group));
  }
  std::vector<Placed> cakes;
  for (const U_val& row : cakeRacks) cakes.push_back(placedOf(row, rackPartsByNumber));
  std::stable_sort(cakes.begin(), cakes.end(), [](const Placed& a, const Placed& b) { return a.width > b.width; });
  // Largest size first; the sorts are stable, so racks and groups that compare equal keep the
  // order they came in.
  auto bySize = [](const Group& a, const Group& b) { return a.size > b.size; };
  std::stable_sort(straight.begin(), straight.end(), bySize);
  std::stable_sort(turned.begin(), turned.end(), bySize);

  // Measures the straight band: these racks stand side by side with their widths along x, and u is
  // the longest of them along z. Groups are 0.5 m apart, racks within a group 0.05 m.
  double straightLength = 0, u = 0;
  for (size_t g = 0; g < straight.size(); ++g) {
    if (g > 0) straightLength += 0.5;
    for (size_t i = 0; i < straight[g].racks.size(); ++i) {
      if (i > 0) straightLength += kTubeClearance;
      straightLength += straight[g].racks[i].width;
      u = std::max(u, straight[g].racks[i].length);
    }
  }
  double turnedLength = 0, l = 0;
  bool anyTurned = false;
  for (size_t g = 0; g < turned.size(); ++g) {
    // A turned rack has its length along x and its width along z, so each turned group becomes a
    // column stacked in z and the columns follow each other along x.
    double columnLength = 0, columnDepth = 0;
    for (size_t i = 0; i < turned[g].racks.size(); ++i) {
      if (i > 0) columnDepth += kTubeClearance;
      columnDepth += turned[g].racks[i].width;
      columnLength = std::max(columnLength, turned[g].racks[i].length);
      anyTurned = true;
    }
    if (g > 0) turnedLength += 0.5;
    turnedLength += columnLength;
    l = std::max(l, columnDepth);
  }
  double cakeLength = 0, o = 0;
  for (size_t i = 0; i < cakes.size(); ++i) {
    if (i > 0) cakeLength += kTubeClearance;
    cakeLength += cakes[i].width;
    o = std::max(o, cakes[i].width);
  }
  // Bands are 0.5 m apart. With u = 1, l = 0.4 and o = 0.35 the depth is 1 + 0.9 + 0.85 = 2.75.
  double depth = u + (anyTurned ? 0.5 + l : 0) + (cakes.empty() ? 0 : o + 0.5);
  double longest = std::max(straightLength, turnedLength);
  if (!cakes.empty()) longest = std::max(longest, cakeLength);
  // The low corner of a block centred on the position. The placing below must use the same
  // spacings as the measuring above, or the block drifts off centre.
  double x0 = -longest / 2, z0 = -depth / 2;

  if (!cakes.empty()) {
    double x = x0;
    for (const Placed& cake : cakes) {
      place(result, cake, x + cake.width / 2, z0 + o / 2);
      x += cake.width + kTubeClearance;
    }
    z0 += o + 0.5;
  }
  double x = x0;
  for (const Group& group : straight) {
    for (size_t i = 0; i < group.racks.size(); ++i) {
      if (i > 0) x += kTubeClearance;
      // The coordinates are rack centres, and all straight racks share the middle line of their
      // band, so shorter ones stand centred in it.
      place(result, group.racks[i], x + group.racks[i].width / 2, z0 + u / 2);
      x += group.racks[i].width;
    }
    x += 0.5;
  }
  double columnStart = x0;
  for (const Group& group : turned) {
    double z = z0 + u + 0.5, columnLength = 0;
    for (const Placed& rack : group.racks) {
      place(result, rack, columnStart + rack.length / 2, z + rack.width / 2);
      z += rack.width + kTubeClearance;
      columnLength = std::max(columnLength, rack.length);
    }
    columnStart += columnLength + 0.5;
  }
}

void roundRackAngle(U_map* rackRow) {
  U_array* angles = rackRow ? rackRow->arrayAtKey(S::rackAngle.get()) : nullptr;
  if (!angles) return;
  bool allZero = true;
  for (uint32_t i = 0; i < 3 && i < angles->length(); ++i) {
    U_val v = angles->valAtIndex(i);
    if (!v.isNumber()) {
      allZero = false;
      continue;
    }
    double rounded = U_math::roundToDecimals(v.doublePermissiveZ(), 3);
    angles->setAtIndex(i, U_val(rounded));
    allZero = allZero && rounded == 0;
  }
  // An array with fewer than three entries, or with an entry that is no number, is kept even when
  // the rest are zeros. A full [0.0004, 0, 0] rounds to zeros and is removed.
  if (angles->length() < 3) allZero = false;
  if (allZero) rackRow->clearAtKey(S::rackAngle.get(), true);
}

// ---- Touching racks ---------------------------------------------------------------------------

std::vector<uint8_t> rackAdjacency(const std::vector<U_dvec3>& points, const std::vector<double>& widths) {
  // Two racks touch when their centres are closer than half the sum of their widths plus 0.1 m:
  // two racks 0.3 m wide touch below 0.4 m. Rack lengths play no part, and widths needs an entry
  // for each point.
  size_t n = points.size();
  std::vector<uint8_t> touching(n * n, 0);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      touching[i * n + j] = i == j || (points[i] - points[j]).length() < (widths[i] + widths[j]) / 2 + 0.1;
  return touching;
}

void closeTransitively(std::vector<uint8_t>& touching, size_t n) {
  // The intermediate rack k has to be the outermost loop: if 0 touches 1 and 1 touches 2, the
  // round for k = 1 joins 0 and 2, and later rounds build on that.
  for (size_t k = 0; k < n; ++k)
    for (size_t i = 0; i < n; ++i) {
      if (!touching[i * n + k]) continue;
      for (size_t j = 0; j < n; ++j)
        if (touching[k * n + j]) touching[i * n + j] = 1;
    }
}

void rackGroupsAtPosition(U_map* into, U_map* partsByNumber, const std::vector<U_map*>& rackRows, int32_t* inOutNext) {
  size_t n = rackRows.size();
  std::vector<U_dvec3> points(n);
  std::vector<double> widths(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    points[i] = Vey_functions::newPointFromVal(rackRows[i]->valAtKey(S::coordinates.get()));
    U_val number = rackRows[i]->valAtKey(S::partNumber.get());
    U_map* part = partsByNumber && U_map::isValidKey(number) ? partsByNumber->mapAtKey(number) : nullptr;
    double length = 0;
    if (rackDimensions(part, &widths[i], &length) != Ok) widths[i] = 0;
  }
  std::vector<uint8_t> touching = rackAdjacency(points, widths);
  closeTransitively(touching, n);
  std::vector<int32_t> group(n, 0);
  for (size_t i = 0; i < n; ++i) {
    // 0 marks a rack without a number, so *inOutNext must not be 0 on entry. After the closing,
    // the first rack of a group reaches all its members, so one pass of j numbers the whole group.
    if (group[i]) continue;
    int32_t number = (*inOutNext)++;
    for (size_t j = 0; j < n; ++j)
      if (touching[i * n + j] && !group[j]) group[j] = number;
  }
  for (size_t i = 0; i < n; ++i) {
    int32_t rack = 0;
    // A rack whose number cannot be read as an integer gets no entry, but has still linked its
    // neighbours.
    if (rackRows[i]->valAtKey(S::rack.get()).intStrict(&rack) == Ok) into->setAtKey(rack, U_val(group[i]));
  }
}

U_map* newRackGroupNumbers(U_map* partsByNumber, U_array* rackRows) {
  // Keeps the positions in the order they first appear; byPosition is sorted by pointer, which
  // would make the group numbers differ from run to run.
  std::vector<U_symbol*> order;
  std::map<U_symbol*, std::vector<U_map*>> byPosition;
  std::vector<U_map*> unplaced;
  for (uint32_t i = 0; rackRows && i < rackRows->length(); ++i) {
    U_map* row = mapOrNull(rackRows->valAtIndex(i));
    if (!row) continue;
    U_symbol* position = row->symbolAtKey(S::position.get());
    if (!position) {
      unplaced.push_back(row);
      continue;
    }
    auto& rows = byPosition[position];
    if (rows.empty()) order.push_back(position);
    rows.push_back(row);
  }
  U_map* out = new U_map();
  int32_t next = 1;
  for (U_symbol* position : order) rackGroupsAtPosition(out, partsByNumber, byPosition[position], &next);
  for (U_map* row : unplaced) {
    int32_t rack = 0;
    // Taken before the rack number is read, so a row without a readable one still uses up a group
    // number.
    int32_t number = next++;
    if (row->valAtKey(S::rack.get()).intStrict(&rack) == Ok) out->setAtKey(rack, U_val(number));
  }
  return out;
}

}  // namespace Vey_racks
