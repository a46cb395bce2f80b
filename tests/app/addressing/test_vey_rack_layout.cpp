// Rack layout: the rows of a layout, racks placed one by one on a line, the
// placing of opened racks and the groups of touching racks. Dimensions from
// descriptions and the free room of a rack line are checked by the rack
// self-tests (test_vey_rack_function_self_tests.cpp).
#include <catch.hpp>

#include <cmath>

#include "app/addressing/racks/vey_rack_layout.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace Vey_racks;

namespace {

U_map* row(const U_val& v) { return v.getMapZ(); }

}  // namespace

TEST_CASE("rack layout rows and the common size text", "[addressing][racks]") {
  RackLayout layout;
  U_val text(false, U_array::newStringFromWcs(u"rack "));
  rackLayoutFromDescription(&layout, 12, u"rack 10 (4 x 30mm) 20 (2 x 30mm)", 75000.2, &text);
  REQUIRE(layout.rows == 2);
  CHECK(layout.row[0].count == 4);
  CHECK(layout.row[0].pitch == Approx(0.08));
  CHECK(layout.row[0].centreAcross == Approx(0.04));
  CHECK(layout.row[1].centreAcross == Approx(0.12));
  // The shorter row is centred on the longer one.
  CHECK(layout.row[0].firstTubeAlong == Approx(0.04));
  CHECK(layout.row[1].firstTubeAlong == Approx(0.12));
  CHECK(totalTubesOfLayout(layout) == 6);
  CHECK(layout.largestTubeSize == Approx(0.03));
  CHECK(text == U::read(u"\"rack 30mm\""));

  // Mixed sizes append nothing.
  U_val mixed(false, U_array::newEmptyString());
  rackLayoutFromDescription(&layout, 6, u"(3 x 30mm) (3 x 3\")", 0, &mixed);
  CHECK(mixed.stringLength() == 0);
}

TEST_CASE("racks added one by one find room on the line", "[addressing][racks]") {
  U_val parts = U::read(
      u"{[r75 {[partNumber r75] [vdl \"rack\"] [numTubes 3] [size 75000.2]}]"
      u" [wide {[partNumber wide] [vdl \"rack (1) (1) (1) (1)\"] [numTubes 4] [size 75000.2]}]}");
  // One rack at x 0.1 (width 0.125, so [0.0375, 0.1625)), one far behind the
  // line (ignored), one at another position.
  U_val layout = U::read(
      u"[{[position pos1] [partNumber r75] [coordinates [0.1 0 0]]}"
      u" {[position pos1] [partNumber r75] [coordinates [3 0 5]]}"
      u" {[position pos2] [partNumber r75] [coordinates [0.4 0 0]]}"
      u" {[position pos1] [partNumber missing] [coordinates [0.3 0 0]]}]");
  GapFinder finder;
  reserveFootprintsAtPosition(&finder, U::internSymbol(u"pos1"), layout.getArrayZ(), row(parts));
  REQUIRE(finder.intervals().size() == 2);
  CHECK(finder.intervals()[1].start == Approx(0.1625));
  double x = 0;
  U_map* r75 = row(parts)->mapAtKey(U::internSymbol(u"r75"));
  REQUIRE(gapCentreForRack(finder, r75, &x) == Ok);
  CHECK(x == Approx(0.1625 + 0.05 + 0.0625));
  reserveRackFootprint(&finder, U_dvec3{x, 0, 0}, r75);
  double next = 0;
  REQUIRE(gapCentreForRack(finder, r75, &next) == Ok);
  CHECK(next == Approx(x + 0.0625 + 0.05 + 0.0625));
  // No room on a full line.
  GapFinder full;
  full.reserve(0, 499.9);
  CHECK(gapCentreForRack(full, row(parts)->mapAtKey(U::internSymbol(u"wide")), &x) == 1);
}

TEST_CASE("opened racks are laid out in lines", "[addressing][racks]") {
  U_val parts = U::read(
      u"{[r75 {[partNumber r75] [vdl \"rack\"] [numTubes 3] [size 75000.2]}]"
      u" [r50 {[partNumber r50] [vdl \"rack\"] [numTubes 2] [size 50000.2]}]"
      u" [c75 {[partNumber c75] [vdl \"cake\"] [numTubes 1] [size 75000.2]}]}");
  // A small straight rack, a large turned one and a cake rack at pan 30:
  // cake racks first, then straight racks, then turned ones, whatever their size.
  U_val straight = U::read(u"{[partNumber r50] [rackAngle [0 0 0]]}");
  U_val turned = U::read(u"{[partNumber r75] [rackAngle [90 0 12.34567]]}");
  U_val cake = U::read(u"{[partNumber c75] [rackAngle [30 0 0]]}");
  SizedGroups groups;
  groups[51].push_back(straight);
  groups[-76].push_back(turned);
  U_val result = U_val::newArray();
  arrangeNewRacks(result.getArrayZ(), groups, {cake}, row(parts));
  REQUIRE(result.length() == 3);
  CHECK(result[0] == cake);
  CHECK(result[1] == straight);
  CHECK(result[2] == turned);
  CHECK(row(cake)->valAtKey(S::rackAngle.get()) == U::read(u"[30 0 0]"));
  CHECK(row(straight)->valAtKey(S::rackAngle.get()).isUndefined());
  CHECK(row(turned)->valAtKey(S::rackAngle.get()) == U::read(u"[90 0 12.346]"));
  // Depths: straight 0.2, turned 0.125 + 0.5, cake 0.3 + 0.5 → 1.625 in all;
  // the longest line is the turned one (0.375).
  CHECK(row(cake)->valAtKey(S::coordinates.get()) == U::read(u"[-0.04 0 -0.66]"));
  CHECK(row(straight)->valAtKey(S::coordinates.get()) == U::read(u"[-0.14 0 0.09]"));
  CHECK(row(turned)->valAtKey(S::coordinates.get()) == U::read(u"[0 0 0.75]"));
}

TEST_CASE("touching racks share a group number", "[addressing][racks]") {
  U_val parts = U::read(u"{[r75 {[partNumber r75] [vdl \"rack\"] [numTubes 3] [size 75000.2]}]}");
  // At pos1 racks 1, 2 and 3 touch in a chain (0.2 apart, touching within
  // 0.225), rack 4 stands alone; pos2 holds rack 5; rack 6 has no position.
  U_val racks = U::read(
      u"[{[rack 1] [position pos1] [partNumber r75] [coordinates [0 0 0]]}"
      u" {[rack 4] [position pos1] [partNumber r75] [coordinates [5 0 0]]}"
      u" {[rack 6] [partNumber r75]}"
      u" {[rack 5] [position pos2] [partNumber r75]}"
      u" {[rack 2] [position pos1] [partNumber r75] [coordinates [0.2 0 0]]}"
      u" {[rack 3] [position pos1] [partNumber r75] [coordinates [0.4 0 0]]}]");
  U_val groups(false, newRackGroupNumbers(row(parts), racks.getArrayZ()));
  const int32_t expected[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 4}};
  CHECK(row(groups)->length() == 6);
  for (const auto& [rack, group] : expected) CHECK(row(groups)->valAtKey(rack) == U_val(group));

  std::vector<uint8_t> touching = rackAdjacency({{0, 0, 0}, {0.2, 0, 0}, {0.4, 0, 0}}, {0.125, 0.125, 0.125});
  CHECK((touching == std::vector<uint8_t>{1, 1, 0, 1, 1, 1, 0, 1, 1}));
  closeTransitively(touching, 3);
  CHECK(touching == std::vector<uint8_t>(9, 1));
}
