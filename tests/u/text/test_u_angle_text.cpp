// Angles between the four display formats and the internal one.
#include <catch.hpp>

#include <cmath>

#include "test_support.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"

namespace {

// One direction as it reads in each format, indexed by format code (1-4).
struct Direction {
  const char* name;
  // Slot 0 is a filler so that a format code serves directly as the subscript; loops over the
  // formats therefore start at 1.
  double byCode[5];
};

// {unused, format 1, format 2, format 3, format 4}
const Direction kDirections[] = {
    {"straight up", {0, 90, 0, 0, 90}},
    {"1 right of up", {0, 89, -1, 1, 91}},
    {"1 left of up", {0, -89, 1, -1, 89}},
    {"30 right of up", {0, 60, -30, 30, 120}},
    {"45 left of up", {0, -45, 45, -45, 45}},
    {"1 above the right horizontal", {0, 1, -89, 89, 179}},
    {"1 above the left horizontal", {0, -1, 89, -89, 1}},
    {"the right horizontal", {0, 0.0, -90, 90, 180}},
    {"the left horizontal", {0, -0.0, 90, -90, 0}},  // format 1 keeps the side in the sign of zero
};

}  // namespace

// Each direction is tried with all sixteen ordered pairs, including a format to itself. For 30
// right of up, format 1 to format 4 must turn 60 into 120, and format 4 to format 2 must turn 120
// into -30.
TEST_CASE("convertAngle agrees on every direction between every pair of formats", "[u_angle_text]") {
  for (const Direction& d : kDirections) {
    for (int from = 1; from <= 4; ++from) {
      for (int to = 1; to <= 4; ++to) {
        INFO(d.name << ": format " << from << " to " << to);
        double result = U_string::convertAngle(d.byCode[from], from, to);
        // The absolute margin matters for rows that expect 0: Approx scales its default tolerance
        // by the expected value, which leaves no slack at zero.
        CHECK(result == Approx(d.byCode[to]).margin(1e-9));
        // 0.0 and -0.0 compare equal, so the check above can't tell the right horizontal from the
        // left one in format 1. Only the sign bit shows that the side survived.
        CHECK(std::signbit(result) == std::signbit(d.byCode[to]));
      }
    }
  }
}

// The internal format is format 2, so whatever the source format, the result is compared with that
// column.
TEST_CASE("convertAngleFromFormat gives the internal format", "[u_angle_text]") {
  for (const Direction& d : kDirections) {
    for (int code = 1; code <= 4; ++code) {
      INFO(d.name << ": format " << code);
      double result = U_string::convertAngleFromFormat(d.byCode[code], code);
      CHECK(result == Approx(d.byCode[2]).margin(1e-9));
      CHECK(std::signbit(result) == std::signbit(d.byCode[2]));
    }
  }
}

// Format 1 has no values below the horizontal, so such a direction is reflected upwards and keeps
// its side. 100 in format 3 points 10 below the right horizontal and reads as 10; 190 in format 4
// is the same direction.
TEST_CASE("Angles beyond the horizontal are mirrored into format 1", "[u_angle_text]") {
  struct Case {
    double angle;
    int from;
    double expected;
  } cases[] = {
      {100, 3, 10},
      {-100, 3, -10},
      {100, 2, -10},
      {-100, 2, 10},
      {190, 4, 10},
      {-10, 4, -10},
      {180, 2, 90},  // straight down mirrors to straight up
      // An internal angle that went round more than once reads like its wrapped value.
      {361, 2, -89},
      {-359, 2, -89},
      {1081, 3, 89},
  };
  for (const Case& c : cases) {
    INFO(c.angle << " in format " << c.from);
    // No margin is needed because no row expects zero.
    CHECK(U_string::convertAngle(c.angle, c.from, 1) == Approx(c.expected));
  }
}

TEST_CASE("An internal angle from format 4 stays in the wrapped range", "[u_angle_text]") {
  // 179 in format 4 is 1 above the right horizontal: internally -89, which
  // must read back as 1 in format 1 (271 would have folded to the left side).
  double internal = U_string::convertAngleFromFormat(179, 4);
  // Format 4 counts from the left horizontal through up, so the internal value is 90 - 179 = -89.
  CHECK(internal == Approx(-89));
  CHECK(U_string::convertAngle(internal, 2, 1) == Approx(1));
  // 90 - (-90) gives 180, which comes back as -180: of the two names for straight down, this
  // conversion yields the negative one.
  CHECK(U_string::convertAngleFromFormat(-90, 4) == Approx(-180));
}

// 500 is more than a full turn, so getting it back exactly shows that equal codes skip wrapping as
// well as conversion. This holds even for 0 and 5, which name no format.
TEST_CASE("Conversions that have nothing to do leave the angle", "[u_angle_text]") {
  for (int code = 0; code <= 5; ++code) {
    INFO("code " << code);
    CHECK(U_string::convertAngle(500, code, code) == 500);
  }
  // An unknown code on either side makes convertAngle return its input.
  CHECK(U_string::convertAngle(123, 0, 3) == 123);
  CHECK(U_string::convertAngle(123, 3, 0) == 123);
  CHECK(U_string::convertAngle(123, 5, 1) == 123);
  CHECK(U_string::convertAngle(123, 1, -1) == 123);
  CHECK(U_string::convertAngleFromFormat(500, 0) == 500);
  // Format 2 is already internal, so even an angle past a full turn is passed on unwrapped.
  CHECK(U_string::convertAngleFromFormat(500, 2) == 500);
  // Any other code reads as format 3.
  CHECK(U_string::convertAngleFromFormat(30, 7) == Approx(-30));
  // This differs from convertAngle, which leaves the angle alone for an unknown code.
  CHECK(U_string::convertAngleFromFormat(30, -1) == Approx(-30));
  // No negative zero outside format 1.
  CHECK_FALSE(std::signbit(U_string::convertAngle(0, 2, 3)));
  // Format 3 is the negation of the internal format, and negating 0.0 in floating point gives
  // -0.0, which must not leak out.
  CHECK_FALSE(std::signbit(U_string::convertAngleFromFormat(0, 3)));
  // NaN is unequal to itself, so it has to be tested with isnan.
  CHECK(std::isnan(U_string::convertAngle(std::nan(""), 3, 1)));
}

TEST_CASE("convertAngleFromFormat folds format-1 angles first", "[u_angle_text]") {
  struct Case {
    double angle;
    double expected;
  } cases[] = {
      {90, 0}, {-90, 0}, {0.0, -90}, {-0.0, 90}, {45, -45}, {-45, 45}, {100, -10}, {-100, 10},
  };
  for (const Case& c : cases) {
    INFO("format-1 angle " << c.angle << (std::signbit(c.angle) ? " (negative)" : ""));
    // 100 is 10 past the vertical, so it folds to 80 and becomes 80 - 90 = -10. The two zeros land
    // on opposite horizontals, -90 and 90.
    CHECK(U_string::convertAngleFromFormat(c.angle, 1) == Approx(c.expected).margin(1e-12));
  }
}

TEST_CASE("angleFormatFromSymbol knows the four format symbols", "[u_angle_text]") {
  struct Case {
    const char16_t* name;
    int code;
  } cases[] = {
      {u"angleFormatLeftMinus0Up90Right0", 1},
      {u"angleFormatLeft90Up0RightMinus90", 2},
      {u"angleFormatLeftMinus90Up0Right90", 3},
      {u"angleFormatLeft0Up90Right180", 4},
  };
  for (const Case& c : cases) {
    INFO(u8(c.name));
    // Reset for each row, so a code left by the previous symbol can't pass for a result.
    int code = -1;
    CHECK(U_string::angleFormatFromSymbol(&code, U_val(U::internSymbol(c.name))) == Ok);
    CHECK(code == c.code);
  }
  int code = -1;
  CHECK(U_string::angleFormatFromSymbol(&code, U_val(U::internSymbol(u"angleFormat"))) == 1);
  // The lookup is case-sensitive.
  CHECK(U_string::angleFormatFromSymbol(&code, U_val(U::internSymbol(u"angleformatleft0up90right180"))) == 1);
  CHECK(U_string::angleFormatFromSymbol(&code, U_val(u"angleFormatLeft0Up90Right180")) == 1);  // a text
  // The number 3 is itself a valid format code, yet only symbols are accepted.
  CHECK(U_string::angleFormatFromSymbol(&code, U_val(3)) == 1);
  CHECK(U_string::angleFormatFromSymbol(&code, U_val()) == 1);
  // None of the refused lookups above may touch the output.
  CHECK(code == -1);
}
