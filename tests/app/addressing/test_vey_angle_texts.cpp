// Angle texts: graphics of stored angles in the display formats, Galaxis
// angles, dash lists, counting and picking angles from list texts, degree
// labels, writing orientations into rows and the right-0 conversions.
#include <catch.hpp>

#include <string>

#include "app/addressing/vey_address_function_self_tests.h"
#include "app/addressing/vey_angle_texts.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

// The text of a graphic, or "undefined".
std::string shown(const U_val& v) { return v.isDefined() ? u8(v.getWcsPermissive()) : "undefined"; }
std::string deg(const char* digits) { return std::string(digits) + "\u00b0"; }

}  // namespace

TEST_CASE("roll graphics follow the stored angle, numbers the display format", "[addressing][angles]") {
  struct Case {
    double angle;
    int format;
    bool blank;
    std::string expected;
  };
  const Case cases[] = {
      {0, 2, true, "undefined"},
      {0.4, 2, true, "undefined"},  // rounds to 0
      {0, 2, false, "| " + deg("0")},
      {20, 2, false, "\\ " + deg("20")},
      {-20.1, 2, false, "/ " + deg("-20")},
      {20, 3, false, "\\ " + deg("-20")},
      {-20.1, 3, false, "/ " + deg("20")},
      {2.5, 2, false, "\\ " + deg("3")},  // halves round up
      {20, 4, false, "\\ " + deg("70")},
  };
  for (const Case& c : cases) {
    INFO(c.angle << " format " << c.format);
    CHECK(shown(angleGraphicsFromStandardAngleRoll(c.angle, c.format, c.blank)) == c.expected);
  }
}

TEST_CASE("graphics of pan, tilt and spin", "[addressing][angles]") {
  struct Case {
    const char16_t* value;
    int format;
    bool blank;
    std::string expected;
  };
  const Case cases[] = {
      {u"[0 0 0]", 2, true, "undefined"},
      {u"[0 0 0]", 2, false, "| " + deg("0")},
      {u"[0 0 20]", 2, false, "\\ " + deg("20")},
      {u"[0 0 -20.1]", 2, false, "/ " + deg("-20")},
      {u"[0 0 20]", 3, false, "\\ " + deg("-20")},
      {u"[0 0 -20.1]", 3, false, "/ " + deg("20")},
      {u"[0 20 0]", 2, false, "F " + deg("20")},
      {u"[0 -20.1 0]", 2, false, "B " + deg("-20")},
      {u"[0 20 0]", 3, false, "F " + deg("-20")},
      {u"[0 -20.1 0]", 3, false, "B " + deg("20")},
      // A heading is not converted by the display format.
      {u"[20 0 0]", 3, false, "H " + deg("20")},
      {u"[100 0 0]", 2, false, "H " + deg("100")},
      {u"[300 0 0]", 2, false, "H " + deg("300")},
      {u"[-10 0 0]", 2, false, "H " + deg("350")},
      // Two or more turned: three numbers, tilt and spin in the format.
      {u"[-10 20 0]", 3, false, "350 -20 0"},
      {u"[0 20.4 -30]", 2, false, "0 20 -30"},
      // Not three numbers: the graphic of 0.
      {u"[1 2]", 2, false, "| " + deg("0")},
      {u"5", 2, true, "undefined"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.value) << " format " << c.format);
    CHECK(shown(angleGraphicsHprFromStandardAngle(U::read(c.value), c.format, c.blank)) == c.expected);
  }
}

TEST_CASE("Galaxis angles", "[addressing][angles]") {
  struct Case {
    const char16_t* text;
    int status;
    double expected;
  };
  const Case cases[] = {
      {u"15,5", Ok, 15.5}, {u".05", Ok, 0.05}, {u"  .05  ", Ok, 0.05}, {u".05dF", Ok, -0.05}, {u".05   dF", Ok, -0.05},
      {u"15dG", Ok, 15},   {u"15dH", Ok, 15},  {u"15d", Ok, 15},       {u"15x", 1, 0},        {u"x15dF", 1, 0},
      {u"", 1, 0},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    double out = 99;
    CHECK(angleFromGalaxisAngle(&out, c.text) == c.status);
    CHECK(out == Approx(c.status == Ok ? c.expected : 99));
  }
  // 50 characters before the "d" are refused.
  std::u16string longBefore = u"1" + std::u16string(49, u' ');
  double out = 99;
  CHECK(angleFromGalaxisAngle(&out, (longBefore + u"dF").c_str()) == 1);
  CHECK(out == 99);
}

TEST_CASE("dash-separated angle lists", "[addressing][angles]") {
  struct Case {
    const char16_t* text;
    int status;
    const char16_t* after;
  };
  const Case cases[] = {
      {u"80-90-100", Ok, u"80 90 100"},
      {u"-80-90", Ok, u" 80 90"},  // a leading dash separates as well
      {u"", 1, u""},
      {u"-100", 1, u"-100"},
      {u"-100 -90", 1, u"-100 -90"},
      {u"/// -10 20 30", 1, u"/// -10 20 30"},
      {u"///", 1, u"///"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    std::u16string text(c.text);
    CHECK(convertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ(text.data()) == c.status);
    CHECK(u8(text) == u8(c.after));
  }
}

TEST_CASE("counting angles", "[addressing][angles]") {
  struct Case {
    const char16_t* text;
    int count;
  };
  const Case cases[] = {
      {u"", 0},       {u"//", 0},          {u"30L", 1},      {u"30//", 1},        {u"-30.5", 1},
      {u"30L 40", 2}, {u"-30.5 -40.1", 2}, {u"30-40-50", 3}, {u"  80-90-100", 3},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    CHECK(countAngles(c.text) == c.count);
  }
}

TEST_CASE("the angle of one item of a list", "[addressing][angles]") {
  // The cases are the self-test's table.
  CHECK(Vey_functions::testNewAngleStringFromNthAngle() == 0);
}

TEST_CASE("degree labels of pan and tilt", "[addressing][angles]") {
  U_val row = U::read(u"{[pan 30.4] [tilt 20]}");
  char16_t buffer[16] = u"untouched";
  REQUIRE(formatAngleDegrees(buffer, 16, row.getMapZ(), true, 3, false) == Ok);
  CHECK(u8(buffer) == deg("30"));
  // The tilt is negated, then shown in the format.
  REQUIRE(formatAngleDegrees(buffer, 16, row.getMapZ(), false, 2, true) == Ok);
  CHECK(u8(buffer) == deg("-20"));
  REQUIRE(formatAngleDegrees(buffer, 16, row.getMapZ(), false, 3, true) == Ok);
  CHECK(u8(buffer) == deg("20"));

  U_val upright = U::read(u"{[tilt 0.3]}");
  std::u16string before(buffer);
  CHECK(formatAngleDegrees(buffer, 16, upright.getMapZ(), false, 2, true) == 1);
  CHECK(u8(buffer) == u8(before));
  REQUIRE(formatAngleDegrees(buffer, 16, upright.getMapZ(), false, 2, false) == Ok);
  CHECK(u8(buffer) == deg("0"));

  // A short buffer keeps what fits, terminated.
  char16_t tiny[3];
  REQUIRE(formatAngleDegrees(tiny, 3, row.getMapZ(), true, 3, false) == Ok);
  CHECK(u8(tiny) == "30");
}

TEST_CASE("orientations written into rows", "[addressing][angles]") {
  U_val row = U::read(u"{[pan 5] [spin 7] [other 1]}");
  setPanTiltSpinInRow(U_dvec3(10, 0, -2.5), row.getMapZ());
  CHECK(row.at(U_val(S::pan.get())) == U_val(10.0));
  CHECK(row.at(U_val(S::tilt.get())).isUndefined());
  CHECK(row.at(U_val(S::spin.get())) == U_val(-2.5));
  CHECK(row.at(U_val(S::other.get())) == U_val(1));
  setPanTiltSpinInRow(U_dvec3(0, 0, 0), row.getMapZ());
  CHECK(row.at(U_val(S::pan.get())).isUndefined());
  CHECK(row.at(U_val(S::spin.get())).isUndefined());
}

TEST_CASE("angles measured from the right horizontal", "[addressing][angles]") {
  struct Case {
    double standard, right0;
  };
  // Each pair converts both ways.
  const Case cases[] = {{-90, 0}, {0, 90}, {-10, 80}, {-170, -80}, {90, 180}, {80, 170}, {-80, 10}};
  for (const Case& c : cases) {
    INFO(c.standard << " " << c.right0);
    CHECK(standardFromRight0Up90(c.right0) == Approx(c.standard));
    CHECK(right0Up90FromStandard(c.standard) == Approx(c.right0));
  }
  // Below -90 the result wraps by a whole turn, as the inverse does: -100
  // from the right horizontal lies 10 degrees below it on the left.
  CHECK(standardFromRight0Up90(-100) == Approx(170));
  CHECK(right0Up90FromStandard(170) == Approx(-100));
  CHECK(standardFromRight0Up90(-90) == Approx(180));
}
