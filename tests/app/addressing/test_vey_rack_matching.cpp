// Matching events to racks and tubes: rows of a limited length, and the
// indexed matching against a walk of one list of free tubes. The
// matching scenarios (rack parts, events and the racks the matching opens)
// are tables of the rack self-tests' support, run by the rack self-tests
// (test_vey_rack_function_self_tests.cpp).
#include <catch.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/racks/vey_rack_matching.h"
#include "app/addressing/racks/vey_rack_self_test_support.h"
#include "rack_matching_descriptions.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_symbols.h"

using namespace Vey_racks;
using Vey_rackSelfTests::EventRow;
using Vey_rackSelfTests::matchEvents;

TEST_CASE("rows of a limited length", "[addressing][racks]") {
  // 300 mm a row holds four 75 mm shells; the fifth goes into the next row,
  // or opens a second rack when there is none.
  const std::vector<EventRow> shells = {
      {u"p100", 1000}, {u"p100", 1010}, {u"p100", 1020}, {u"p100", 1030}, {u"p100", 1040}};
  CHECK(matchEvents({{u"rlen", u"rack row_mm300 (10) (10)", 20}}, shells).racks.length() == 1);
  CHECK(matchEvents({{u"rlen", u"rack row_mm300 (10)", 10}}, shells).racks.length() == 2);
  CHECK(matchEvents({{u"rlen", u"rack (10)", 10}}, shells).racks.length() == 1);
  const char16_t* text = u"rack row_mm 300 (10) (10)";
  RowUsage usage;
  CHECK(fitsInRowLength(text, usage, 1, 0, 0.075));
  for (int i = 0; i < 4; ++i) addToRowLength(text, &usage, 1, 0, 0.075);
  CHECK(usage[1][0] == 300);
  CHECK_FALSE(fitsInRowLength(text, usage, 1, 3, 0.001));
  CHECK(fitsInRowLength(text, usage, 1, 10, 0.075));
  CHECK(fitsInRowLength(u"rack (10) (10)", usage, 1, 3, 0.075));
}

namespace {

// Matching as one list of free tubes per position, each event trying them
// all in the order they were freed, then every rack part: what the indexed
// matching must give.
U_val listMatchedRacks(U_array* eventRows, U_array* rackParts, U_map* partsByNumber, int32_t* outUnmatched) {
  U_val result = U_val::newArray(), sorted = U_val::newArray(), byNumber = U_val::newMap();
  for (uint32_t i = 0; i < rackParts->length(); ++i) {
    U_map* part = rackParts->mapAtIndexZ(i);
    sorted.push(U_val(part));
    byNumber.getMapZ()->setAtKey(part->valAtKey(S::partNumber.get()), U_val(part));
  }
  sortRacksForMatching(sorted.getArrayZ());
  std::vector<std::pair<U_val, std::vector<U_map*>>> positions;
  for (uint32_t i = 0; i < eventRows->length(); ++i) {
    U_map* row = eventRows->mapAtIndexZ(i);
    U_val position = row->valAtKey(S::position.get());
    auto at = std::find_if(positions.begin(), positions.end(),
                           [&](const auto& p) { return U_val::compare(p.first, position) == 0; });
    if (at == positions.end()) at = positions.insert(positions.end(), {position, {}});
    at->second.push_back(row);
  }
  std::stable_sort(positions.begin(), positions.end(),
                   [](const auto& a, const auto& b) { return U_val::compare(a.first, b.first) < 0; });
  int32_t unmatched = 0, nextRack = 1;
  for (auto& [position, rows] : positions) {
    std::stable_sort(rows.begin(), rows.end(), [](U_map* a, U_map* b) {
      int c = U_val::compare(a->valAtKey(S::actionTime.get()), b->valAtKey(S::actionTime.get()));
      return (c ? c : U_val::compare(a->valAtKey(S::sid.get()), b->valAtKey(S::sid.get()))) < 0;
    });
    std::stable_partition(rows.begin(), rows.end(), [](U_map* row) {
      double tilt = 0;
      row->doubleAtKeyPermissive(S::tilt.get(), &tilt);
      return tilt != 0;
    });
    OpenRacks open;
    for (U_map* row : rows) {
      U_map* part = partsByNumber->mapAtKey(row->valAtKey(S::partNumber.get()));
      const double size = sizeMetersOfPart(part);
      bool taken = false;
      for (size_t t = 0; t < open.freeTubes.size() && !taken; ++t) {
        U_map* tube = open.freeTubes[t].getMapZ();
        int32_t rack = 0, index = 0;
        tube->intAtKeyPermissive(S::rack.get(), &rack);
        tube->intAtKeyPermissive(S::tube.get(), &index);
        const char16_t* text = Vey_rackDescriptions::descriptionOfPart(
            byNumber.getMapZ()->mapAtKey(tube->valAtKey(S::rackPartNumber.get())));
        if (!fitsInRowLength(text, open.rowUsage, rack, uint32_t(index), size)) continue;
        if (tubeRejectsEvent(row, tube, partsByNumber) != Ok) continue;
        addToRowLength(text, &open.rowUsage, rack, uint32_t(index), size);
        open.freeTubes.erase(open.freeTubes.begin() + std::ptrdiff_t(t));
        taken = true;
      }
      for (uint32_t r = 0; !taken && r < sorted.length(); ++r)
        if (startRackForEvent(&open, sorted.getArrayZ()->mapAtIndexZ(r), row, partsByNumber, nextRack) == Ok) {
          ++nextRack;
          taken = true;
        }
      if (!taken) ++unmatched;
    }
    for (auto& [key, group] : open.sizedGroups)
      std::stable_sort(group.begin(), group.end(), [](const U_val& a, const U_val& b) {
        return U_val::compare(a.getMapZ()->valAtKey(S::rackAngle.get()), b.getMapZ()->valAtKey(S::rackAngle.get())) > 0;
      });
    arrangeNewRacks(result.getArrayZ(), open.sizedGroups, open.cakeRacks, byNumber.getMapZ());
  }
  *outUnmatched = unmatched;
  return result;
}

std::u16string decimal(int n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

TEST_CASE("the indexed matching gives the racks of the one-list walk", "[addressing][racks]") {
  // Mixed rack parts (fanned, adjustable rows, posts and tubes, cake racks,
  // row lengths, fixed angles, two rack types, three sizes, a part number
  // given twice) and events of four part types at eight positions, tilted
  // and panned so that many free tubes turn an event away.
  const auto& descriptions = kRackMatchingDescriptions;
  const int sizes[] = {50, 75, 100};
  std::u16string racks = u"[";
  for (int i = 0; i < 60; ++i)
    racks += u"{[partNumber r" + decimal(i % 57) + u"] [partType rack] [vdl \"" + descriptions[i % 10] +
             u"\"] [numTubes " + decimal(4 + i % 9) + u"] [size " + decimal(sizes[(i / 10) % 3] * 1000) + u".2]" +
             (i % 7 == 3 ? u" [rackType low]" : u"") + u" [sid " + decimal(i) + u"]}";
  const char16_t* parts[] = {u"p110", u"p100", u"p102", u"p120"};
  const int tilts[] = {0, 0, 30, -30, 15}, pans[] = {0, 90, 0, 45, -90};
  std::u16string rows = u"[";
  for (int i = 0; i < 800; ++i)
    rows += u"{[partNumber " + std::u16string(parts[i % 4]) + u"] [position pos" + decimal(i % 8) + u"] [actionTime " +
            decimal((i * 37) % 500 * 10) + u"] [sid " + decimal(1000 + i) + u"] [pan " + decimal(pans[(i / 4) % 5]) +
            u"] [tilt " + decimal(tilts[(i / 3) % 5]) + u"]" + (i % 11 == 5 ? u" [rackType low]" : u"") + u"}";
  U_val rackParts = U::read((racks + u"]").c_str());
  U_val eventRows = U::read((rows + u"]").c_str());
  U_val effectParts = U::read(
      u"{[p110 {[partNumber p110] [partType single_shot] [size 75000.2]}]"
      u" [p100 {[partNumber p100] [partType shell] [size 75000.2]}]"
      u" [p102 {[partNumber p102] [partType comet] [size 50000.2]}]"
      u" [p120 {[partNumber p120] [partType cake] [size 100000.2]}]}");
  REQUIRE(rackParts.isArray());
  REQUIRE(eventRows.isArray());
  int32_t unmatched = -1, listUnmatched = -1;
  U_val unmatchedRows = U_val::newArray();
  U_val indexed(false, newMatchedRacks(eventRows.getArrayZ(), rackParts.getArrayZ(), &unmatched, effectParts.getMapZ(),
                                       unmatchedRows.getArrayZ()));
  const U_val listed =
      listMatchedRacks(eventRows.getArrayZ(), rackParts.getArrayZ(), effectParts.getMapZ(), &listUnmatched);
  // Enough happens for the comparison to mean something.
  CHECK(listed.length() > 50);
  CHECK(listUnmatched > 0);
  CHECK(unmatched == listUnmatched);
  CHECK(unmatchedRows.length() == uint32_t(listUnmatched));
  REQUIRE(indexed.length() == listed.length());
  for (uint32_t i = 0; i < listed.length(); ++i) {
    INFO("rack " << i);
    CHECK(U::sprint(indexed.getArrayZ()->valAtIndex(i)).toStdString() ==
          U::sprint(listed.getArrayZ()->valAtIndex(i)).toStdString());
  }
}
