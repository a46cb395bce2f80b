// The generated particle tables and their accessors.
#include "render/particles/vey_particle_tables.h"

#include <array>
#include <string_view>

namespace {

struct TextPatternEntry {
  const char16_t* name;
  const char* text;
};

#include "render/particles/vey_particle_tables.inc"

// The generated table has three numbers a row; w is filled with 0 so that the rows can be handed
// out as glm::vec4 references.
std::array<glm::vec4, C_NumSpherePoints> makeSpherePoints() {
  std::array<glm::vec4, C_NumSpherePoints> points;
  for (int32_t i = 0; i < C_NumSpherePoints; ++i)
    points[size_t(i)] = glm::vec4(kSpherePointTable[i][0], kSpherePointTable[i][1], kSpherePointTable[i][2], 0.0f);
  return points;
}

}  // namespace

const float* gaussianCurveSamples() { return kGaussianCurve; }
const float* gaussianSigmaCurveSamples() { return kGaussianSigmaCurve; }

const glm::vec4& spherePoint(int32_t index) {
  static const std::array<glm::vec4, C_NumSpherePoints> points = makeSpherePoints();
  // The unsigned cast makes negative indices wrap as well: 1024 divides 2^32, so -1 gives 1023 and
  // 1025 gives 1.
  const uint32_t i = uint32_t(index) % uint32_t(C_NumSpherePoints);
  return points[i];
}

const char* builtInTextPattern(const char16_t* name) {
  // Compares the characters, not the pointers, so name must be a terminated string and not null.
  for (const TextPatternEntry& e : kTextPatternTable)
    if (std::u16string_view(e.name) == name) return e.text;
  return nullptr;
}
