// Vector, orientation, pair and colour values: their forms and round trips,
// and the values that do not convert.
#include <catch.hpp>

#include <cmath>

#include "k/platform/support/k_vector_values.h"
#include "k_test_support.h"

TEST_CASE("Native values become arrays of their components", "[vectorValues]") {
  CHECK(readable(convert_to_uval(glm::vec3(1.5f, -2.0f, 0.25f))) == "[1.5 -2.0 0.25]");
  CHECK(readable(convert_to_uval(glm::vec4(1, 2, 3, 4))) == "[1.0 2.0 3.0 4.0]");
  CHECK(readable(convert_to_uval(std::pair<double, double>(0.5, 7))) == "[0.5 7.0]");
  CHECK(readable(convert_to_uval(U_dvec3{1, 2, 3})) == "[1.0 2.0 3.0]");
  CHECK(readable(convert_to_uval(U_dvec4{1, 2, 3, 4})) == "[1.0 2.0 3.0 4.0]");
  CHECK(readable(convert_to_uval(U_fori{1, 2, 3, 4})) == "[1.0 2.0 3.0 4.0]");
  CHECK(readable(convert_to_uval(std::pair<int32_t, int32_t>(-3, 2147483647))) == "[-3 2147483647]");
  // Floats are widened exactly.
  U_val widened = convert_to_uval(glm::vec3(0.1f, 0, 0));
  CHECK(widened.getArrayZ()->elementAsValue(0).getDoubleZ() == double(0.1f));
}

TEST_CASE("A packed colour becomes red, green, blue and alpha over 255", "[vectorValues]") {
  struct Case {
    uint32_t argb;
    double r, g, b, a;
  };
  // clang-format off
  const Case cases[] = {
      {0x80FF0000u, 1.0, 0.0, 0.0, 128 / 255.0},
      {0xFF00FF00u, 0.0, 1.0, 0.0, 1.0},
      {0x000000FFu, 0.0, 0.0, 1.0, 0.0},
      {0x12345678u, 0x34 / 255.0, 0x56 / 255.0, 0x78 / 255.0, 0x12 / 255.0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(std::hex << c.argb);
    U_val v = convert_to_uval(K_argb{c.argb});
    REQUIRE(v.isArray());
    U_array* a = v.getArrayZ();
    REQUIRE(a->length() == 4);
    CHECK(a->elementAsValue(0).getDoubleZ() == c.r);
    CHECK(a->elementAsValue(1).getDoubleZ() == c.g);
    CHECK(a->elementAsValue(2).getDoubleZ() == c.b);
    CHECK(a->elementAsValue(3).getDoubleZ() == c.a);
  }
}

TEST_CASE("Round trips through values", "[vectorValues]") {
  U_fori q{1, 2, 3, 4};
  U_fori back;
  REQUIRE(convert_from_uval(back, convert_to_uval(q)) == 0);
  CHECK(U_math::quaternionsEquivalent(back, q));

  U_dvec4 d{0.1, -2.5, 1e10, 3};
  U_dvec4 dBack;
  REQUIRE(convert_from_uval(dBack, convert_to_uval(d)) == 0);
  CHECK(dBack == d);

  U_dvec3 d3{0.1, 0.2, 0.3}, d3Back;
  REQUIRE(convert_from_uval(d3Back, convert_to_uval(d3)) == 0);
  CHECK(d3Back == d3);

  glm::vec4 f(0.1f, -1e-30f, 3.4e38f, 7);
  glm::vec4 fBack;
  REQUIRE(convert_from_uval(fBack, convert_to_uval(f)) == 0);
  CHECK(fBack == f);

  glm::vec3 f3(0.3f, 0.6f, 0.9f), f3Back;
  REQUIRE(convert_from_uval(f3Back, convert_to_uval(f3)) == 0);
  CHECK(f3Back == f3);
}

TEST_CASE("Arrays convert only with the right length and numbers only", "[vectorValues]") {
  const U_val oneTwoThree(false, new U_array{U_val(1), U_val(2), U_val(3)});
  const U_val oneTwo(false, new U_array{U_val(1), U_val(2.5)});
  const U_val textFirst(false, new U_array{U_val(u"x"), U_val(2), U_val(3)});

  glm::vec2 v2(9, 9);
  CHECK(convert_from_uval(v2, oneTwoThree) == 1);
  CHECK(v2 == glm::vec2(9, 9));
  CHECK(convert_from_uval(v2, oneTwo) == 0);
  CHECK(v2 == glm::vec2(1, 2.5f));

  U_dvec4 d4{9, 9, 9, 9};
  CHECK(convert_from_uval(d4, oneTwoThree) == 1);
  CHECK(d4 == U_dvec4({9, 9, 9, 9}));

  U_dvec3 d3{9, 9, 9};
  CHECK(convert_from_uval(d3, textFirst) == 1);
  CHECK(d3 == U_dvec3({9, 9, 9}));
  CHECK(convert_from_uval(d3, oneTwoThree) == 0);
  CHECK(d3 == U_dvec3({1, 2, 3}));

  U_fori q{9, 9, 9, 9};
  CHECK(convert_from_uval(q, U_val(4)) == 1);
  CHECK(convert_from_uval(q, oneTwoThree) == 1);
  CHECK(q == U_fori({9, 9, 9, 9}));

  // Integer storage and real storage read alike.
  glm::vec3 v3;
  CHECK(convert_from_uval(v3, U_val(false, new U_array(1, 2, 3))) == 0);
  CHECK(v3 == glm::vec3(1, 2, 3));
  CHECK(convert_from_uval(v3, U_val(false, new U_array(1.0, 2.0))) == 1);
  // A text is an array too, but of characters.
  CHECK(convert_from_uval(v3, U_val(false, new U_array(u"ab"))) == 1);
}

TEST_CASE("Scalars: integers truncate reals toward zero; texts do not convert", "[vectorValues]") {
  struct Case {
    U_val value;
    int status;
    int32_t expected;
  };
  // clang-format off
  const Case cases[] = {
      {U_val(7), 0, 7},      {U_val(2.9), 0, 2},        {U_val(-2.9), 0, -2},
      {U_val(u"3"), 1, 99},  {U_val(true), 1, 99},      {U_val(), 1, 99},
      {U_val(1e300), 0, INT32_MIN},  // out of range: no undefined conversion
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(readable(c.value));
    int32_t i = 99;
    CHECK(convert_from_uval(i, c.value) == c.status);
    CHECK(i == c.expected);
  }
  float f = 9;
  CHECK(convert_from_uval(f, U_val(u"3")) == 1);
  CHECK(f == 9.0f);
  CHECK(convert_from_uval(f, U_val(3)) == 0);
  CHECK(f == 3.0f);
  CHECK(convert_from_uval(f, U_val(0.1)) == 0);
  CHECK(f == 0.1f);
  CHECK(convert_from_uval(f, U_val(1e300)) == 0);
  CHECK(std::isinf(f));
  CHECK(f > 0);
}
