// Matching events to racks and tubes: rows of a limited length. The
// matching scenarios (rack parts, events and the racks the matching opens)
// are tables of the rack self-tests' support, run by the rack self-tests
// (test_vey_rack_function_self_tests.cpp).
#include <catch.hpp>

#include <vector>

#include "app/addressing/racks/vey_rack_matching.h"
#include "app/addressing/racks/vey_rack_self_test_support.h"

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
