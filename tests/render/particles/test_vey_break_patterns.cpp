// The break patterns: rings, the sphere table and its halves, stained glass
// and the text patterns, and an unknown shape.
#include <catch.hpp>

#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "child_process.h"
#include "k/k_test_support.h"
#include "render/particles/vey_lifetime_program.h"
#include "render/particles/vey_particle_tables.h"
#include "u/math/u_math.h"
#include "u/value/u_intern.h"

namespace {

using Stars = std::vector<std::vector<glm::vec4>>;

// Pi as a float, so that the expected angles are worked out in single precision.
constexpr float kPi = 3.1415927f;

// The direction at the angle (degrees) on a circle of radius r at height z.
glm::vec4 onCircle(float degrees, float r = 1, float z = 0) {
  const float t = degrees * kPi / 180.0f;
  return glm::vec4(r * std::cos(t), r * std::sin(t), z, 0);
}

// The length takes in w too, so a direction whose w is not 0 fails here as well.
bool near(const glm::vec4& a, const glm::vec4& b) { return glm::length(a - b) < 1e-5f; }

// Order counts: entry i is compared with entry i, because which child flies where is part of the
// pattern. The size check comes first and keeps want[i] in range.
bool sameDirections(const std::vector<glm::vec4>& got, const std::vector<glm::vec4>& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i)
    if (!near(got[i], want[i])) return false;
  return true;
}

// The number of directions per star, in star order.
std::vector<size_t> sizes(const Stars& stars) {
  std::vector<size_t> n;
  for (const auto& s : stars) n.push_back(s.size());
  return n;
}

// The sphere entries (in order) that the predicate keeps.
std::vector<glm::vec4> sphereEntries(std::function<bool(const glm::vec4&)> keep) {
  // Kept in table order, the order in which the half-sphere shapes must list them.
  std::vector<glm::vec4> kept;
  for (int i = 0; i < C_NumSpherePoints; ++i)
    if (keep(spherePoint(i))) kept.push_back(spherePoint(i));
  return kept;
}

}  // namespace

TEST_CASE("The sphere table covers the sphere evenly in every prefix", "[break_patterns]") {
  const glm::vec4 given[6] = {{-0.698132f, 0.714089f, 0.051861f, 0}, {0.698132f, -0.714089f, -0.051861f, 0},
                              {0, 0.072434f, -0.997373f, 0},         {0, -0.072434f, 0.997373f, 0},
                              {-0.121429f, 0.039612f, 0.991809f, 0}, {0.626673f, 0.616342f, 0.476868f, 0}};
  for (int i = 0; i < 6; ++i) CHECK(spherePoint(i) == given[i]);
  // Entries 0 and 1, and 2 and 3, are exact opposites, so even two children fly apart evenly.
  CHECK(spherePoint(0) == -spherePoint(1));
  CHECK(spherePoint(2) == -spherePoint(3));
  glm::vec3 sum(0.0f);
  for (int i = 0; i < C_NumSpherePoints; ++i) {
    INFO(i);
    REQUIRE(glm::length(glm::vec3(spherePoint(i))) == Approx(1.0).margin(2e-6));
    REQUIRE(spherePoint(i).w == 0.0f);
    sum += glm::vec3(spherePoint(i));
    const int n = i + 1;
    // For an even spread the directions cancel out, so their mean is near the centre. It is taken
    // at three prefix lengths because a burst of n children uses the first n entries.
    if (n == 64 || n == 256 || n == 1024) CHECK(glm::length(sum / float(n)) < 0.05f);
  }
  // An index past the table wraps round, so 1024 gives entry 0 again.
  CHECK(spherePoint(1024) == spherePoint(0));
}

TEST_CASE("Break patterns, shape by shape", "[break_patterns]") {
  // One call of breakPattern and the check of its result.
  struct Case {
    const char16_t* shape;
    // S is the number of stars, which is also the number of lists returned; N is the number of
    // children to share among them. The text shapes take their count from their letters, so their
    // rows can pass N 0.
    int32_t S, N;
    std::function<void(const Stars&)> check;
  };
  const Case cases[] = {
      {u"ring", 2, 8,
       [](const Stars& s) {
         // Eight children stand 45 degrees apart and child i goes to star i % 2: star 0 gets 0,
         // 90, 180, 270 and star 1 the angles between.
         CHECK(sameDirections(s[0], {onCircle(0), onCircle(90), onCircle(180), onCircle(270)}));
         CHECK(sameDirections(s[1], {onCircle(45), onCircle(135), onCircle(225), onCircle(315)}));
       }},
      {u"halfRing", 1, 4,
       [](const Stars& s) {
         // Four steps of 180 / 4 = 45 degrees; 180 itself is left out.
         CHECK(sameDirections(s[0], {onCircle(0), onCircle(45), onCircle(90), onCircle(135)}));
       }},
      {u"tripleConcentricRings", 3, 10,
       [](const Stars& s) {
         // Ten children split into rings of 3, 3 and 4, the last ring taking the remainder. With
         // three stars each ring has a star of its own.
         REQUIRE((sizes(s) == std::vector<size_t>{3, 3, 4}));
         CHECK(sameDirections(s[0], {onCircle(0, 0.5f), onCircle(120, 0.5f), onCircle(240, 0.5f)}));
         CHECK(sameDirections(s[1], {onCircle(0, 0.75f), onCircle(120, 0.75f), onCircle(240, 0.75f)}));
         CHECK(sameDirections(s[2], {onCircle(0), onCircle(90), onCircle(180), onCircle(270)}));
       }},
      {u"tripleConcentricRings", 2, 10,
       [](const Stars& s) {
         // Round-robin within each ring: 3 = 2 + 1, 3 = 2 + 1, 4 = 2 + 2.
         CHECK(sameDirections(s[0], {onCircle(0, 0.5f), onCircle(240, 0.5f), onCircle(0, 0.75f), onCircle(240, 0.75f),
                                     onCircle(0), onCircle(180)}));
         // The count starts again at star 0 in each ring, so star 1 gets the odd places: 120
         // degrees from the two small rings, 90 and 270 from the outer one.
         CHECK(sameDirections(s[1], {onCircle(120, 0.5f), onCircle(120, 0.75f), onCircle(90), onCircle(270)}));
       }},
      {u"doubleRings", 2, 4,
       [](const Stars& s) {
         // Half the children go to each ring, two apiece at 0 and 180 degrees. The rings keep
         // radius 1 and are moved to z 0.4 and -0.4, so these directions are longer than 1.
         CHECK(sameDirections(s[0], {onCircle(0, 1, 0.4f), onCircle(180, 1, 0.4f)}));
         CHECK(sameDirections(s[1], {onCircle(0, 1, -0.4f), onCircle(180, 1, -0.4f)}));
       }},
      {u"crossRings", 2, 4,
       [](const Stars& s) {
         // The first ring turned a quarter round the vertical: into the y-z plane.
         CHECK(sameDirections(s[0], {glm::vec4(0, 0, -1, 0), glm::vec4(0, 0, 1, 0)}));
         // The second ring stays flat in the x-y plane.
         CHECK(sameDirections(s[1], {onCircle(0), onCircle(180)}));
       }},
      {u"topHalf", 1, 1024,
       [](const Stars& s) { CHECK(sameDirections(s[0], sphereEntries([](const glm::vec4& d) { return d.y >= 0; }))); }},
      {u"bottomHalf", 1, 1024,
       [](const Stars& s) { CHECK(sameDirections(s[0], sphereEntries([](const glm::vec4& d) { return d.y < 0; }))); }},
      {u"sphere", 3, 6,
       [](const Stars& s) {
         // Entry i goes to star i % 3, so star 0 gets entries 0 and 3 and star 2 gets 2 and 5.
         CHECK(sameDirections(s[0], {spherePoint(0), spherePoint(3)}));
         CHECK(sameDirections(s[2], {spherePoint(2), spherePoint(5)}));
       }},
      {u"halfAndHalf", 2, 1024,
       [](const Stars& s) {
         // Star 1 takes the front half; a point with z exactly 0 belongs to star 0.
         CHECK(sameDirections(s[1], sphereEntries([](const glm::vec4& d) { return d.z > 0; })));
         CHECK(sameDirections(s[0], sphereEntries([](const glm::vec4& d) { return d.z <= 0; })));
       }},
      {u"mine", 1, 2,
       [](const Stars& s) {
         glm::vec4 d = spherePoint(0);
         // The entry is flattened to a fifth of its height and not brought back to length 1. Entry
         // 1 is the opposite of entry 0, hence -d for the second child.
         d.y *= 0.2f;
         CHECK(sameDirections(s[0], {d, -d}));
       }},
      {u"bowTie", 1, 1024,
       [](const Stars& s) {
         // All 1024 points must still be there: the shape moves points out of the middle band and
         // does not drop them. The 1e-6 allows for float rounding.
         REQUIRE(s[0].size() == 1024);
         for (const glm::vec4& d : s[0]) REQUIRE(std::fabs(d.z) >= 0.42f - 1e-6f);
       }},
      {u"heart", 1, 0,
       [](const Stars& s) {
         REQUIRE(s[0].size() == 32);
         CHECK(near(s[0][0], glm::vec4(0.75f, 0.75f, 0, 0)));
       }},
      {u"smiley", 2, 0,
       [](const Stars& s) {
         // 84 + 16 = 100 letters; with one star, in the next row, both letters fall to star 0.
         CHECK((sizes(s) == std::vector<size_t>{84, 16}));
       }},
      {u"smiley", 1, 0, [](const Stars& s) { CHECK((sizes(s) == std::vector<size_t>{100})); }},
      {u"stainedGlass", 1, 32,
       [](const Stars& s) {
         REQUIRE(s[0].size() == 32);
         // There are 16 patches, and 32 children give two to each. Child k + 16 j is point j of
         // patch k: the patch centre spherePoint(k) plus 0.09 times spherePoint(j), turned by the
         // patch's own rotation.
         for (int k = 0; k < 16; ++k) {
           INFO("patch " << k);
           U_fori q;
           // Patch 7, for example, gets the angles 1 x 0.7, 2 x 0.7 and 2 x 0.3. The angles depend
           // on k alone, so the pattern is the same on every run.
           U_math::quaternionFromHprRadians(q, (k % 3) * 0.7, (k / 3) * 0.7, (k % 5) * 0.3);
           glm::vec3 first, second;
           U_math::rotateFloatVectorByQuaternion(glm::vec3(spherePoint(0)), q, first);
           U_math::rotateFloatVectorByQuaternion(glm::vec3(spherePoint(1)), q, second);
           CHECK(near(s[0][size_t(k)], spherePoint(k) + glm::vec4(0.09f * first, 0)));
           CHECK(near(s[0][size_t(k + 16)], spherePoint(k) + glm::vec4(0.09f * second, 0)));
         }
       }},
      {u"stainedGlass", 16, 32, [](const Stars& s) { CHECK((sizes(s) == std::vector<size_t>(16, 2))); }},
      // No star to give a child to: nothing, and no division by zero.
      {u"ring", 0, 8, [](const Stars& s) { CHECK(s.empty()); }},
      {u"sphere", 0, 8, [](const Stars& s) { CHECK(s.empty()); }},
      {u"stainedGlass", 0, 8, [](const Stars& s) { CHECK(s.empty()); }},
      {u"heart", 0, 8, [](const Stars& s) { CHECK(s.empty()); }},
      {u"ring", 2, 0,
       [](const Stars& s) {
         // With stars but no children each star still has a list, an empty one, so a caller can
         // index by star.
         CHECK((sizes(s) == std::vector<size_t>{0, 0}));
       }},
  };
  for (const Case& c : cases) {
    INFO(std::string(c.shape, c.shape + std::char_traits<char16_t>::length(c.shape)) << " S " << c.S << " N " << c.N);
    Stars stars = breakPattern(U::internSymbol(c.shape), c.S, c.N);
    // One list per star in every row, including the rows with no stars.
    CHECK(stars.size() == size_t(std::max(c.S, 0)));
    for (const auto& list : stars)
      for (const glm::vec4& d : list) REQUIRE(d.w == 0.0f);
    c.check(stars);
  }
}

TEST_CASE("A text pattern logs its lines and dimensions", "[break_patterns]") {
  // Made before the call, so that it catches what breakPattern logs.
  LogCapture log;
  Stars stars = breakPattern(U::internSymbol(u"heart"), 1, 32);
  // The pattern is logged as one string with its lines parted by a space, then line by line, then
  // its size.
  CHECK(log.contains("do text break pattern '..aaaa...aaaa.. .a....a.a....a. "));
  CHECK(log.contains("line: '..aaaa...aaaa..'"));
  CHECK(log.contains("line: '.......a.......'"));
  CHECK(log.contains("pattern dimensions 16x12"));

  // Any white space separates lines; letters pick stars modulo S.
  Stars own = textBreakPattern("ab\n\t c..", 2);
  // a, b and c count as 0, 1 and 2; modulo 2 stars, a and c go to star 0 and b to star 1. The dots
  // take up a column and give no child.
  REQUIRE((sizes(own) == std::vector<size_t>{2, 1}));
  // W 4, R 2, f 2: column j of line n lies at ((2 - j)/2, (1 - n)/2).
  CHECK(near(own[0][0], glm::vec4(1.0f, 0.5f, 0, 0)));
  CHECK(near(own[1][0], glm::vec4(0.5f, 0.5f, 0, 0)));
  CHECK(near(own[0][1], glm::vec4(1.0f, 0, 0, 0)));
}

TEST_CASE("An unknown break shape stops the program", "[break_patterns]") {
  // Run in a child process, because the abort would end the test program too.
  ChildResult result = runInChild([] { breakPattern(U::internSymbol(u"pentagram"), 1, 8); });
  CHECK(result.aborted());
  CHECK(result.err.find("invalid break_shape pentagram") != std::string::npos);
  // With no stars the result would be empty, but the name is still checked first and the program
  // stops all the same.
  ChildResult noStars = runInChild([] { breakPattern(U::internSymbol(u"pentagram"), 0, 8); });
  CHECK(noStars.aborted());
  CHECK(noStars.err.find("invalid break_shape pentagram") != std::string::npos);
}
