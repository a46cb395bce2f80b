// Layout colours and property row widths.
#include <catch.hpp>

#include "u/base/u_layout_constants.h"

// The stroke colours carry a zero top byte, whereas the opaque red fill has 0xFF there.
TEST_CASE("layout colours and row widths", "[u_layout]") {
  CHECK(U::layoutFillOpaqueRed == 0xFFFF0000u);
  CHECK(U::layoutStrokeRed == 0x00FF0000u);
  CHECK(U::layoutStrokeRedType1 == U::layoutStrokeRed);
  CHECK(U::layoutStrokeGrey == 0x00808080u);
  CHECK(U::propertyRowNarrowWidth == 30.0);
}
