// The show renderer's own geometry: the sky dome and the two test markers.
#include <cmath>

#include "app/render/vey_show_renderer.h"

namespace {

constexpr double kPi = 3.14159265359;

// Eight floats, 32 bytes: colour first, then position, then a zero that fills the last place.
void lineVertex(std::vector<float>* out, float x, float y, float z, const float color[4]) {
  out->insert(out->end(), {color[0], color[1], color[2], color[3], x, y, z, 0.0f});
}

}  // namespace

// 36 slices 10 degrees apart, 11 rings from the horizon (pulled 10 below it,
// so the dome meets the ground) to the zenith. The image is wrapped so that
// its middle faces north; the grey brightens the side the sun sets on.
void skydomeGeometry(std::vector<float>* vertices, std::vector<uint32_t>* indices) {
  vertices->clear();
  indices->clear();
  for (int i = 0; i < 36; ++i) {
    const double theta = i * kPi / 18;
    // Crosses the image once over slices 32..35 and 0..22, then runs back over 22..32 in steps of
    // a tenth. The way back avoids a seam: slice 22 has 1, 23 has 0.9, 31 has 0.1 and 32 has 0.
    // Slice 9, which points to -z, gets 13 / 26, the middle.
    const double e = i <= 22 ? (i + 4) / 26.0 : i <= 31 ? (32 - i) * 0.1 : (i - 32) / 26.0;
    // Brightness follows a squared sine that peaks at slice 9, where f is 17, and is 0 at slices
    // 26 to 28 on the opposite side; f above 33 is cut to 0, since the square would start to rise
    // again.
    const int f = (i + 8) % 36;
    const double s = std::sin(f * kPi / 34);
    const double b = f <= 33 ? std::floor(s * s * 255 + 0.5) : 0.0;
    const float g = float(b / 255);
    for (int j = 0; j <= 10; ++j) {
      const double phi = j * kPi * 0.05;
      const float x = float(20000 * std::cos(theta) * std::cos(phi));
      const float y = j == 0 ? -10.0f : float(20000 * std::sin(phi));
      const float z = float(-20000 * std::sin(theta) * std::cos(phi));
      vertices->insert(vertices->end(),
                       {x, y, z, 0.0f, 0.0f, 0.0f, float(1 - e), float(0.25 + 0.75 * j / 10.0), g, g, g, 1.0f});
    }
  }
  for (uint32_t i = 0; i < 36; ++i) {
    // c is the column of the next slice. Slice 35 joins back to slice 0 (a = 385, c = 0) without a
    // doubled column, because the image coordinate runs on there from 3 / 26 to 4 / 26.
    const uint32_t a = 11 * i, c = i == 35 ? 0 : 11 * (i + 1);
    for (uint32_t j = 0; j < 10; ++j)
      indices->insert(indices->end(), {a + j, a + j + 1, c + j + 1, a + j, c + j + 1, c + j});
  }
}

void dodecahedronGeometry(std::vector<float>* vertices, std::vector<uint32_t>* indices) {
  const float p = 1.618034f, q = 0.618034f;
  const float A[4] = {0.3f, 0.4f, 1.15f, 1.0f}, B[4] = {0.9f, 0.4f, 0.1f, 1.0f}, C[4] = {0.15f, 0.7f, 0.11f, 1.0f},
              D[4] = {0.95f, 0.1f, 0.1f, 1.0f};
  struct Corner {
    float x, y, z;
    const float* color;
  };
  // The index pairs below refer to corners by their place in this table, so reordering it would
  // break the 30 edges. p is the golden ratio and q its reciprocal, which makes the edges equally
  // long.
  const Corner corners[20] = {{-q, 0, p, A},  {q, 0, p, A},   {-1, 1, 1, B},   {1, 1, 1, B},   {1, -1, 1, B},
                              {-1, -1, 1, B}, {0, p, q, C},   {0, -p, q, C},   {-p, q, 0, D},  {p, q, 0, D},
                              {p, -q, 0, D},  {-p, -q, 0, D}, {0, p, -q, C},   {0, -p, -q, C}, {-1, 1, -1, B},
                              {1, 1, -1, B},  {1, -1, -1, B}, {-1, -1, -1, B}, {-q, 0, -p, A}, {q, 0, -p, A}};
  vertices->clear();
  for (const Corner& c : corners) lineVertex(vertices, c.x, c.y, c.z, c.color);
  *indices = {0,  1,  0,  2,  0,  5,  1,  3,  1,  4,  2,  6,  2,  8,  3,  6,  3,  9,  4,  7,
              4,  10, 5,  7,  5,  11, 6,  12, 7,  13, 8,  11, 8,  14, 9,  10, 9,  15, 10, 16,
              11, 17, 12, 14, 12, 15, 13, 16, 13, 17, 14, 18, 15, 19, 16, 19, 17, 18, 18, 19};
}

void pentagonGeometry(std::vector<float>* vertices, std::vector<uint32_t>* lines, std::vector<uint32_t>* triangles) {
  const float c0[4] = {0.15f, 0.7f, 0.11f, 1}, c1[4] = {0.3f, 0.4f, 1.15f, 1}, c2[4] = {0.95f, 0.1f, 0.1f, 1},
              c3[4] = {0.9f, 0.4f, 0.1f, 1}, c4[4] = {0.75f, 0.25f, 1.15f, 1}, arrow[4] = {0.32f, 0.64f, 0.8f, 1};
  vertices->clear();
  lineVertex(vertices, 0, 1, 0, c0);
  lineVertex(vertices, 0.9510565f, 0.309017f, 0, c1);
  lineVertex(vertices, 0.5877852f, -0.809017f, 0, c2);
  lineVertex(vertices, -0.5877852f, -0.809017f, 0, c3);
  lineVertex(vertices, -0.9510565f, 0.309017f, 0, c4);
  // The arrow's tip and base, vertices 5 to 7, are used by the triangle list alone; the outline
  // uses 0 to 4.
  lineVertex(vertices, 0, 2, 0, arrow);
  lineVertex(vertices, 0.25f, 1, 0, arrow);
  lineVertex(vertices, -0.25f, 1, 0, arrow);
  *lines = {0, 1, 1, 2, 2, 3, 3, 4, 4, 0};
  *triangles = {5, 6, 7};
}
