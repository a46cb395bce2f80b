// The break patterns: the directions each star of a break sends its
// children in, on rings, over the sphere, in patches, or along the letters
// of a text.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/particles/vey_lifetime_program.h"
#include "render/particles/vey_particle_tables.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/math/u_math.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

using Stars = std::vector<std::vector<glm::vec4>>;

// count directions on a circle of radius r at height z in the vertical x-y
// plane, over the fraction f of the turn, to the star (or round-robin for -1).
void addRing(Stars& stars, int32_t count, int32_t star, float f, float r, float z) {
  const int32_t S = int32_t(stars.size());
  for (int32_t i = 0; i < count; ++i) {
    // The end of the arc is left out so that a full turn does not repeat its first point: 4
    // directions fall at 0, 90, 180 and 270 degrees, and over half a turn at 0, 45, 90 and 135. A
    // count of 0 never gets here to divide.
    const float t = float(i) * (f * 3.1415927f * 2.0f) * (1.0f / float(count));
    stars[size_t(star >= 0 ? star : i % S)].push_back(glm::vec4(r * std::cos(t), r * std::sin(t), z, 0.0f));
  }
}

// Turns everything added so far about the vertical axis.
void rotateAll(Stars& stars, float degrees) {
  U_fori q;
  U_math::quaternionFromAxisAngleDegrees(q, glm::vec3(0.0f, 1.0f, 0.0f), degrees);
  for (std::vector<glm::vec4>& list : stars)
    for (glm::vec4& d : list) {
      glm::vec3 out;
      U_math::rotateFloatVectorByQuaternion(glm::vec3(d), q, out);
      d = glm::vec4(out, 0.0f);
    }
}

// One row of a pattern table. The rows are applied in order, and rotateAfter turns not just this
// ring but all the rings added before it.
struct Ring {
  int32_t count;
  int32_t star;
  float fraction, radius, height;
  float rotateAfter;  // degrees, 0 for none
};

bool ringPattern(U_symbol* shape, Stars& stars, int32_t N) {
  // The remainder goes to the later rings, so the parts always add up to N: 7 splits into 3 and 4,
  // and 100 into 33, 33 and 34.
  const int32_t h = N / 2, h2 = N - h;
  const int32_t t = N / 3, t2 = (N - t) / 2, t3 = N - t - t2;
  std::vector<Ring> rings;
  if (shape == S::bowTieRings.get()) rings = {{h, 0, 1, 0.75f, 0.9f, 0}, {h2, 1, 1, 0.75f, -0.9f, 0}};
  else if (shape == S::concentricRings.get()) rings = {{h, 0, 1, 0.6f, 0, 0}, {h2, 1, 1, 1, 0, 0}};
  else if (shape == S::crossRings.get()) rings = {{h, 0, 1, 1, 0, 90}, {h2, 1, 1, 1, 0, 0}};
  else if (shape == S::doubleHalfRings.get()) rings = {{h, 0, 0.5f, 1, 0.4f, 0}, {h2, 1, 0.5f, 1, -0.4f, 0}};
  else if (shape == S::doubleRings.get()) rings = {{h, 0, 1, 1, 0.4f, 0}, {h2, 1, 1, 1, -0.4f, 0}};
  else if (shape == S::halfRing.get()) rings = {{N, -1, 0.5f, 1, 0, 0}};
  else if (shape == S::ring.get()) rings = {{N, -1, 1, 1, 0, 0}};
  else if (shape == S::tripleConcentricRings.get())
    rings = {{t, 0, 1, 0.5f, 0, 0}, {t2, 1, 1, 0.75f, 0, 0}, {t3, 2, 1, 1, 0, 0}};
  else if (shape == S::tripleCrossRings.get()) rings = {{t, 0, 1, 1, 0, 60}, {t2, 1, 1, 1, 0, 60}, {t3, 2, 1, 1, 0, 0}};
  else if (shape == S::tripleHalfRings.get())
    rings = {{t, 0, 0.5f, 1, 0.5f, 0}, {t2, 1, 0.5f, 1, 0, 0}, {t3, 2, 0.5f, 1, -0.5f, 0}};
  else if (shape == S::tripleRings.get()) rings = {{t, 0, 1, 1, 0.5f, 0}, {t2, 1, 1, 1, 0, 0}, {t3, 2, 1, 1, -0.5f, 0}};
  else return false;
  // The named stars only when there is one star per ring.
  const bool ownStars = stars.size() == rings.size();
  for (const Ring& r : rings) {
    addRing(stars, r.count, ownStars ? r.star : -1, r.fraction, r.radius, r.height);
    // Turns accumulate: in tripleCrossRings the first ring ends at 120 degrees, the second at 60
    // and the third at 0. The stars must be empty on entry, or older directions would turn too.
    if (r.rotateAfter != 0) rotateAll(stars, r.rotateAfter);
  }
  return true;
}

// Answers false before adding anything when the shape is not one of its own, so the caller can go
// on to ringPattern with the same stars.
bool spherePattern(U_symbol* shape, Stars& stars, int32_t N) {
  const bool mine = shape == S::mine.get(), bowTie = shape == S::bowTie.get(), ear = shape == S::ear.get();
  const bool top = shape == S::topHalf.get(), bottom = shape == S::bottomHalf.get();
  const bool halves = shape == S::halfAndHalf.get();
  if (!(mine || bowTie || ear || top || bottom || halves || shape == S::sphere.get())) return false;
  const int32_t S = int32_t(stars.size());
  for (int32_t i = 0; i < N; ++i) {
    // Beyond C_NumSpherePoints children the directions repeat.
    glm::vec4 d = spherePoint(i % C_NumSpherePoints);
    int32_t star = i % S;
    if ((halves || bowTie || ear) && S == 2) star = d.z > 0 ? 1 : 0;
    if (mine) d.y = 0.2f * d.y;
    if (bowTie || ear) {
      // Empties the band round the equator.
      const float e = bowTie ? 0.6f : 0.95f;
      // Pushes a direction in the band towards the nearer pole and closer to the axis. For bowTie,
      // z = 0.3 gives s = 0.5, halves x and y and moves z to 0.42 + 0.5 * 0.18 = 0.51. At the edge
      // of the band s is 1 and nothing changes, so there is no jump.
      if (std::fabs(d.z) < e) {
        const float s = std::fabs(d.z) / e;
        d.x = s * d.x;
        d.y = s * d.y;
        const float z = 0.7f * e + s * (e - 0.7f * e);
        d.z = d.z < 0 ? -z : z;
      }
    }
    // Directions in the other half are dropped, not replaced, so these shapes give fewer children
    // than N when some fall there.
    if (top && d.y < 0) continue;
    if (bottom && d.y >= 0) continue;
    stars[size_t(star)].push_back(d);
  }
  return true;
}

// Sixteen small patches round the first sixteen sphere directions.
void stainedGlassPattern(Stars& stars, int32_t N) {
  const int32_t S = int32_t(stars.size());
  for (int32_t i = 0; i < N; ++i) {
    const int32_t k = i % 16;
    const glm::vec4& centre = spherePoint(k);
    // Moves on only after a round of all sixteen patches: children 0 to 15 use point 0, children
    // 16 to 31 use point 1. The patches thus fill evenly.
    const glm::vec4& p = spherePoint((i / 16) % C_NumSpherePoints);
    U_fori q;
    // The three angles differ from patch to patch, so the patches are not plain copies of one
    // another.
    U_math::quaternionFromHprRadians(q, (k % 3) * 0.7, (k / 3) * 0.7, (k % 5) * 0.3);
    glm::vec3 rotated;
    U_math::rotateFloatVectorByQuaternion(glm::vec3(p), q, rotated);
    // A patch belongs wholly to one star: with 3 stars, patch 4 goes to star 1.
    stars[size_t(k % S)].push_back(glm::vec4(glm::vec3(centre) + 0.09f * rotated, 0.0f));
  }
}

std::u16string wideOf(const std::string& text) { return U_string::fromUtf8String(text); }

}  // namespace

Stars textBreakPattern(const char* text, int32_t S) {
  Stars stars(size_t(std::max(S, 0)));
  const std::u16string whole = wideOf(text);
  U_LOG(u"do text break pattern '~p'", U_val(whole.c_str()));
  std::vector<std::string> lines;
  std::string line;
  // The terminating zero is handled like a blank, so the last line is stored before the loop ends.
  // A run of blanks adds no empty line.
  for (const char* c = text;; ++c) {
    if (*c == 0 || *c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
      if (*c == 0) break;
    } else {
      line += *c;
    }
  }
  size_t longest = 0;
  for (const std::string& l : lines) {
    const std::u16string wide = wideOf(l);
    U_LOG(u"line: '~p'", U_val(wide.c_str()));
    longest = std::max(longest, l.size());
  }
  const int32_t W = int32_t(longest) + 1;
  const int32_t R = int32_t(lines.size());
  U_LOG(u"pattern dimensions ~px~p", U_val(W), U_val(R));
  if (S <= 0) return stars;
  const double halfW = W / 2.0, halfR = R / 2.0;
  // One divisor for both axes keeps the proportions of the text. Lines "ab" and "cd" give W = 3, R
  // = 2 and f = 1.5, so 'a' lands at (1, 0.667) and 'd' at (0.333, 0). W is at least 1, so f is
  // never 0.
  const double f = std::max(halfW, halfR);
  for (size_t n = 0; n < lines.size(); ++n)
    for (size_t j = 0; j < lines[n].size(); ++j) {
      const char letter = lines[n][j];
      // Any other character yields no direction but still takes up its column, so it can serve as
      // a gap.
      if (letter < 'a' || letter > 'z') continue;
      const double x = (halfW - double(j)) / f, y = (halfR - double(n)) / f;
      stars[size_t((letter - 'a') % S)].push_back(glm::vec4(float(x), float(y), 0.0f, 0.0f));
    }
  return stars;
}

// The parameter S does not hide the symbols: a name before :: is looked up among scopes only. For
// the text shapes N has no effect, as the letters decide the number of children.
Stars breakPattern(U_symbol* shape, int32_t S, int32_t N) {
  Stars stars(size_t(std::max(S, 0)));
  if (shape == S::heart.get() || shape == S::smiley.get()) {
    const char* text = builtInTextPattern(shape == S::heart.get() ? u"heart" : u"smiley");
    return textBreakPattern(text, S);
  }
  // No star to give a child to: nothing to place.
  const bool placeable = S > 0;
  if (shape == S::stainedGlass.get()) {
    if (placeable) stainedGlassPattern(stars, N);
    return stars;
  }
  // Without stars the pattern functions run on one scratch star with N = 0. That only tests
  // whether the shape is known, so an invalid shape still panics, and no remainder by zero is
  // taken.
  Stars scratch(1);
  if (placeable ? spherePattern(shape, stars, N) || ringPattern(shape, stars, N)
                : spherePattern(shape, scratch, 0) || ringPattern(shape, scratch, 0))
    return stars;
  U_PANIC(u"invalid break_shape ~p", U_val(shape));
}
