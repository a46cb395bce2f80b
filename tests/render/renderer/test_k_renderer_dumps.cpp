// The float dumps: the statistics line, the longest and shortest non-zero
// texels (ties to the lower row, then the lower column; the first texel when
// all are zero), the table's size and its top-left-first orientation, and a
// texture read back through GL with its binding kept.
#include <catch.hpp>

#include <glad/gl.h>

#include "passes/scene_pass_support.h"

namespace {

// Keeps the dump's printing order, so rows[0] is the first table row printed. The statistics and
// extreme-texel lines lack the "# " prefix and drop out.
std::vector<std::string> tableRows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& line : lines)
    if (line.rfind("# ", 0) == 0) rows.push_back(line);
  return rows;
}

// Each texel's cell is closed by one bar and the row does not open with one, so a row of 10 texels
// counts 10.
size_t cellsOf(const std::string& row) { return size_t(std::count(row.begin(), row.end(), '|')); }

// Four floats a texel, rows stored one after another: (5, 1) at width 8 starts at float (1 * 8 +
// 5) * 4 = 52. Nothing checks the range, so x, y and the list's length must fit the buffer.
void setTexel(std::vector<float>& texels, int32_t width, int32_t x, int32_t y, std::initializer_list<float> rgba) {
  size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
  for (float f : rgba) texels[at++] = f;
}

// The first match wins. With no match the result is empty, so a comparison with an expected line
// fails.
std::string lineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0) return line;
  return "";
}

}  // namespace

TEST_CASE("A dump's table holds at most 30 rows of 30 texels, top row first", "[passes]") {
  struct Case {
    int32_t width, height;
    size_t rows, cells;
    const char* header;
  };
  // The region's end is inclusive, so 30 columns read 0 to 29. totalValue adds all four channels
  // of the one lit texel, 1 + 0.5 + 0.25 + 1.75 = 3.5, and redValue only the first.
  const Case cases[] = {
      {10, 5, 5, 10,
       "floats name: small size: 10x5 dump region: [0,0 -> 9,4] pixelCount: 1 totalValue: 3.500000 redValue: 1.000000"},
      {100, 100, 30, 30,
       "floats name: large size: 100x100 dump region: [0,0 -> 29,29] pixelCount: 1 totalValue: 3.500000 redValue: "
       "1.000000"},
      {1, 1, 1, 1,
       "floats name: one size: 1x1 dump region: [0,0 -> 0,0] pixelCount: 1 totalValue: 3.500000 redValue: 1.000000"},
  };
  for (const Case& c : cases) {
    INFO(c.header);
    std::vector<std::string> lines = runWithGl([&] {
      std::vector<float> texels(size_t(c.width) * size_t(c.height) * 4, 0.0f);
      // The top-left texel as seen on screen: column 0 of the last GL row.
      setTexel(texels, c.width, 0, c.height - 1, {1.0f, 0.5f, 0.25f, 1.75f});
      // The name is part of the expected header, so it has to agree with the case's text.
      const char* name = c.width == 10 ? "small" : c.width == 1 ? "one" : "large";
      dumpFloats(c.width, c.height, texels.data(), name);
    });
    REQUIRE(countContaining(lines, c.header) == 1);
    std::vector<std::string> rows = tableRows(lines);
    REQUIRE(rows.size() == c.rows);
    for (const std::string& row : rows) REQUIRE(cellsOf(row) == c.cells);
    // In the large case the lit texel lies in buffer row 99, yet it must open the table: the
    // region's rows count down from the top.
    REQUIRE(rows[0].rfind("#   1.000000   0.500000   0.250000   1.750000 |", 0) == 0);
    if (c.rows > 1) REQUIRE(rows[1].rfind("#   0.000000   0.000000   0.000000   0.000000 |", 0) == 0);
  }
}

TEST_CASE("A dump's extreme texels: all zero, ties, and the shortest non-zero one", "[passes]") {
  std::vector<std::string> zero = runWithGl([] {
    std::vector<float> texels(4 * 3 * 4, 0.0f);
    dumpFloats(4, 3, texels.data(), "zero");
  });
  REQUIRE(countContaining(zero, "pixelCount: 0 totalValue: 0.000000 redValue: 0.000000") == 1);
  REQUIRE(lineStarting(zero, "max-len-pixel") == "max-len-pixel (   0,   0): 0.000000 0.000000 0.000000 0.000000");
  REQUIRE(lineStarting(zero, "min-len-non0") == "min-len-non0 (   0,   0): 0.000000 0.000000 0.000000 0.000000");

  // Lengths are 2, 2, 0.5, 0.5 and 1, so the total is 6 and the red sum 2 + 1 = 3. Row decides
  // before column: (5, 1) beats (2, 3) despite its higher column, and (3, 1) beats (6, 1) within
  // row 1. These coordinates are buffer rows, not flipped as the table is.
  std::vector<std::string> ties = runWithGl([] {
    std::vector<float> texels(8 * 4 * 4, 0.0f);
    // Two longest of length 2, at (5, 1) and (2, 3), and at (6, 1) and
    // (3, 1) two shortest of length 0.5.
    setTexel(texels, 8, 2, 3, {0, 2, 0, 0});
    setTexel(texels, 8, 5, 1, {2, 0, 0, 0});
    setTexel(texels, 8, 6, 1, {0, 0, 0.5f, 0});
    setTexel(texels, 8, 3, 1, {0, 0, 0, 0.5f});
    setTexel(texels, 8, 1, 2, {1, 0, 0, 0});
    dumpFloats(8, 4, texels.data(), "ties");
  });
  REQUIRE(countContaining(ties, "pixelCount: 5 totalValue: 6.000000 redValue: 3.000000") == 1);
  REQUIRE(lineStarting(ties, "max-len-pixel") == "max-len-pixel (   5,   1): 2.000000 0.000000 0.000000 0.000000");
  REQUIRE(lineStarting(ties, "min-len-non0") == "min-len-non0 (   3,   1): 0.000000 0.000000 0.000000 0.500000");
}

TEST_CASE("A texture is dumped from level 0 with the 2D binding kept", "[passes]") {
  GpuFolder folder;
  std::vector<std::string> lines = runWithScene(folder, 3, 2, [&](SceneFixture& s) {
    std::vector<float> texels(3 * 2 * 4, 0.0f);
    setTexel(texels, 3, 2, 0, {0.25f, 0.5f, 0, 1});
    fillTarget(*s.base, texels);
    // A texture other than the dumped one is bound first, so a dump that left its own texture or 0
    // bound would fail the check.
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    s.renderer.dumpFboFloats(s.base, "_scene_referred_frame");
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    REQUIRE(GLuint(bound) == other);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &other);
  });
  REQUIRE(countContaining(lines,
                          "floats name: _scene_referred_frame size: 3x2 dump region: [0,0 -> 2,1] pixelCount: 1 "
                          "totalValue: 1.750000 redValue: 0.250000") == 1);
  REQUIRE(lineStarting(lines, "max-len-pixel") == "max-len-pixel (   2,   0): 0.250000 0.500000 0.000000 1.000000");
  std::vector<std::string> rows = tableRows(lines);
  REQUIRE(rows.size() == 2);
  // Buffer row 0 is the bottom one, so it prints second of two. The leading bar closes the cell
  // before, which shows the texel is not in the first column.
  REQUIRE(rows[1].find("|  0.250000   0.500000   0.000000   1.000000 |") != std::string::npos);
}
