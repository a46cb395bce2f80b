// Built-in self-test of converting angles between the four display formats:
// the same directions read alike in every format, angles beyond the
// horizontal mirror into the elevation format, and unknown formats convert
// nothing. It answers the number of checks that failed, each logged.
#include <cmath>

#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string_self_tests.h"
#include "u/text/u_time_text.h"

using U_selfTest::expectNear;

namespace {

// A direction as it reads in formats 1 to 4 (index 0 unused).
struct Direction {
  const char16_t* name;
  double byCode[5];
};

const Direction kDirections[] = {
    {u"straight up", {0, 90, 0, 0, 90}},
    {u"1 right of up", {0, 89, -1, 1, 91}},
    {u"1 left of up", {0, -89, 1, -1, 89}},
    {u"1 above the right horizontal", {0, 1, -89, 89, 179}},
    {u"1 above the left horizontal", {0, -1, 89, -89, 1}},
    {u"30 right of up", {0, 60, -30, 30, 120}},
};

struct MirrorCase {
  double angle;
  int from;
  double expected;
};

}  // namespace

int U_string::testConvertAngle() {
  int failures = 0;
  for (const Direction& d : kDirections) {
    for (int from = 1; from <= 4; ++from) {
      for (int to = 1; to <= 4; ++to)
        failures += expectNear(convertAngle(d.byCode[from], from, to), d.byCode[to], 1e-9, d.name);
      failures += expectNear(convertAngleFromFormat(d.byCode[from], from), d.byCode[2], 1e-9, d.name);
    }
  }
  // Beyond the horizontal the elevation format mirrors back above it.
  const MirrorCase mirrors[] = {
      {100, 3, 10}, {-100, 3, -10}, {100, 2, -10}, {-100, 2, 10}, {190, 4, 10}, {-10, 4, -10},
  };
  for (const MirrorCase& m : mirrors)
    failures += expectNear(convertAngle(m.angle, m.from, AngleFormatLeftMinus0Up90Right0), m.expected, 1e-9,
                           u"mirrored into format 1");
  // The same format, or a format that is not one of the four, converts nothing.
  for (int code = 0; code <= 5; ++code)
    failures += expectNear(convertAngle(500, code, code), 500, 0, u"500 to its own format");
  failures += expectNear(convertAngle(33, 0, 3), 33, 0, u"from no format");
  failures += expectNear(convertAngle(33, 3, 7), 33, 0, u"to an unknown format");
  failures += expectNear(convertAngleFromFormat(33, AngleFormatNone), 33, 0, u"no format to the internal one");
  // Wrapping keeps internal angles in [-180, 180).
  failures += expectNear(convertAngle(-170, 3, 2), 170, 1e-9, u"format 3 to 2");
  failures += expectNear(convertAngle(0, 3, 2), 0, 0, u"zero from format 3");
  failures += expectNear(convertAngle(180, 2, 3), -180, 1e-9, u"180 wraps to -180");
  failures += U_selfTest::expect(std::isnan(convertAngle(NAN, 3, 2)), u"NaN stays NaN");
  return failures;
}

U_REGISTER_SELF_TEST(U_string, testConvertAngle);
