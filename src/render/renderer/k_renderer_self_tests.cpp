// The renderer's built-in self-test of the ring measures, and its Catch case
// kept in the product so that the console program's test run reaches it.
#include <catch.hpp>

#include <vector>

#include "render/renderer/k_builtin_textures.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_unit_test.h"

namespace {

// A 6 x 6 image whose red rows are these, every other channel 0.
std::vector<float> ringImage() {
  const float red[6][6] = {{1, 2, 3, 4, 5, 6},  {7, 8, 9, 10, 11, 12}, {2, 4, 6, 8, 10, 12},
                           {9, 9, 9, 29, 9, 9}, {7, 6, 5, 1, 2, 3},    {0, 5, 0, 5, 0, 5}};
  std::vector<float> image(6 * 6 * 4, 0.0f);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) image[size_t(y * 6 + x) * 4] = red[y][x];
  return image;
}

bool equals(const U_val& values, const std::vector<double>& expected) {
  if (!values.isArray() || values.length() != expected.size()) return false;
  for (uint32_t i = 0; i < expected.size(); ++i)
    if (values.at(U_val(int32_t(i))).doublePermissiveZ() != expected[i]) return false;
  return true;
}

}  // namespace

int Renderer::testRadiusRings() {
  std::vector<float> image = ringImage();
  if (!equals(calculate_radius_sums(image.data(), 6), {29, 50, 108})) return 1;
  if (!equals(calculate_radius_maxes(image.data(), 6), {29, 12, 12})) return 2;
  return 0;
}

U_REGISTER_SELF_TEST(Renderer, testRadiusRings);

TEST_CASE("calculate_radius_sums", "[render]") { CHECK(Renderer::testRadiusRings() == 0); }
