// The built-in textures: the radial spark layer and its digest, the layers
// made ahead of a reset against later ones, the ring measures of a full layer
// and of small images against a ring-by-ring walk, the impulse layers read
// from EXR files (wrong sizes refused, a right one placed at row and column
// 1, a saved file reloaded through the folder watch), the spark intensity
// tables with their cache by minimum contribution and the rings they are
// made from, and the water texture's levels.
#include <catch.hpp>

#include <glad/gl.h>
#include <tinyexr.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_platform_services.h"
#include "render/gl/k_gl_handles.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/k_builtin_textures.h"
#include "render/renderer/k_renderer.h"
#include "render/textures/k_model_texture.h"
#include "render_gl_support.h"
#include "render_test_platform.h"
#include "test_support.h"
#include "u/script/u_task.h"
#include "u/text/u_string.h"

namespace {

// The digest the radial layer first had: any change of the curve, the
// sampling or the float arithmetic shows here.
const char kRadialDigest[] = "45aab00bc771adb34c1c2c6f11de2d65de6ad2da";

// The pointer goes straight into data_, the bytes the proxy keeps in main memory, so no read back
// from GL is needed. It lasts as long as data_ keeps its storage. The impulse test holds one
// across a file reload and so relies on the layer being overwritten in place.
const float* layerOf(const Renderer& renderer, int32_t layer) {
  return reinterpret_cast<const float*>(renderer.spark_texture_array_->data_.data()) +
         size_t(layer) * kSparkLayerFloats;
}

// Rows follow one another with four floats a texel: with a side of 2048, row 1, column 2, channel
// 3 is float (2048 + 2) * 4 + 3 = 8203. Nothing checks the range, and a column of 2048 would read
// the next row's first texel.
float texel(const float* layer, uint32_t row, uint32_t column, int channel = 0) {
  return layer[(size_t(row) * kSparkSide + column) * 4 + size_t(channel)];
}

// An RGBA float EXR file of the size whose texel (row y, column x) is
// value + y * 1e-3 + x * 1e-6 in every colour channel.
void writeExr(const std::string& path, int32_t width, int32_t height, float value) {
  // ShaderFolder makes only gpu and app, so the textures folder has to be made before the first
  // file is saved there.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Rows and columns step by different amounts, so an image read transposed or flipped shows. With
  // value 0.5, row 5, column 9 holds 0.505009, while row 9, column 5 holds 0.509005.
  std::vector<float> rgba(size_t(width) * size_t(height) * 4);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int k = 0; k < 4; ++k)
        rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(k)] = value + float(y) * 1e-3f + float(x) * 1e-6f;
  const char* error = nullptr;
  // The 0 after the four components asks for 32-bit floats. Half floats lie about 0.0005 apart
  // between 0.5 and 1, which would swallow the column steps of 1e-6.
  int ret = SaveEXR(rgba.data(), width, height, 4, 0, path.c_str(), &error);
  // The message is allocated by the library and must be freed before the REQUIRE, which leaves the
  // function when it fails.
  if (error) FreeEXRErrorMessage(error);
  REQUIRE(ret == 0);
}

}  // namespace

TEST_CASE("The radial spark layer peaks at its centre, is symmetric and dark at the corners", "[renderer]") {
  ShaderFolder folder;
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    Renderer renderer(platform.get());
    // Only the array is made here, without the reset task that reads the impulse files, so layer 1
    // is the one lit layer and the others stay zero.
    makeSparkTextureArray(renderer);
    const float* radial = layerOf(renderer, 1);
    REQUIRE(texel(radial, 1024, 1024) == Approx(1.0).epsilon(0.01));
    // The centre is texel 1024, so there are 1024 texels before it but only 1023 after it. The
    // largest distance, 1000, reaches texel 2024 and stays inside the layer on both sides.
    for (uint32_t d : {1u, 17u, 300u, 1000u}) {
      float v = texel(radial, 1024, 1024 - d);
      INFO("distance " << d);
      REQUIRE(texel(radial, 1024, 1024 + d) == Approx(v).epsilon(1e-5));
      REQUIRE(texel(radial, 1024 - d, 1024) == Approx(v).epsilon(1e-5));
      REQUIRE(texel(radial, 1024 + d, 1024) == Approx(v).epsilon(1e-5));
      // The axes alone would not show a curve that is wrong along the diagonals, so two opposite
      // diagonal texels are compared as well.
      REQUIRE(texel(radial, 1024 + d, 1024 + d) == Approx(texel(radial, 1024 - d, 1024 - d)).epsilon(1e-5));
    }
    // The layer is grey with alpha equal to the colour, and the four channels must match exactly,
    // not within a tolerance.
    for (int k = 0; k < 4; ++k) REQUIRE(texel(radial, 1024, 1024, k) == texel(radial, 1024, 1024));
    for (uint32_t row : {0u, 2047u})
      for (uint32_t column : {0u, 2047u}) REQUIRE(texel(radial, row, column) == 0.0f);
    for (int32_t layer : {0, 2, 3, 4, 5, 6}) REQUIRE(texel(layerOf(renderer, layer), 1024, 1024) == 0.0f);
    U_val maxes = calculate_radius_maxes(radial, 2048);
    REQUIRE(maxes.length() == 1024);
    // Each entry is the largest value of its own ring and of those outside it, so the list can
    // never rise outwards, whatever the image holds. Starting at 1 keeps i - 1 in range.
    for (uint32_t i = 1; i < 1024; ++i)
      REQUIRE(maxes.at(U_val(int32_t(i))).getDoubleZ() <= maxes.at(U_val(int32_t(i - 1))).getDoubleZ());
    // With this wrap mode, samples beyond the layer take the border colour instead of repeating
    // the edge texels.
    REQUIRE(renderer.spark_texture_array_->wrapS_ == GL_CLAMP_TO_BORDER);
  });
  // The digest is in the child's log, so it is checked here in the parent after the child has
  // ended. regex_match needs the whole line to fit, not just a part of it.
  std::regex digest("gaussian radial texture digest ([0-9a-f]{40})");
  std::smatch match;
  bool found = false;
  for (const std::string& line : lines) {
    if (!std::regex_match(line, match, digest)) continue;
    found = true;
    CHECK(match[1] == std::string(kRadialDigest));
  }
  // Without this the case would pass when no digest line was logged at all, since the loop would
  // then compare nothing.
  CHECK(found);
}

TEST_CASE("Spark layers made ahead of the reset equal later ones, and no two renderers share their bytes",
          "[renderer]") {
  ShaderFolder folder;
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    startSparkLayersAhead();
    // A second start makes no second set: the next reset takes the first.
    startSparkLayersAhead();
    Renderer first(platform.get());
    makeSparkTextureArray(first);
    Renderer second(platform.get());
    makeSparkTextureArray(second);
    Renderer third(platform.get());
    makeSparkTextureArray(third);
    // With seven layers of 2048 by 2048 RGBA floats this is 469762048 bytes, 448 MiB for each
    // renderer. The three live at the same time, so the case needs more than 1.3 GiB.
    const size_t bytes = size_t(kSparkLayers) * kSparkLayerFloats * sizeof(float);
    for (const Renderer* renderer : {&first, &second, &third}) {
      REQUIRE(renderer->spark_texture_array_->data_.size() == bytes);
      REQUIRE(renderer->sparkLayerRings_.layers.size() == size_t(kSparkLayers));
      REQUIRE(renderer->sparkLayerRings_.layers[1].size() == kSparkSide / 2);
    }
    // The contents are equal by design, so only the addresses can tell separate buffers from one
    // shared buffer.
    REQUIRE(first.spark_texture_array_->data_.data() != second.spark_texture_array_->data_.data());
    REQUIRE(second.spark_texture_array_->data_.data() != third.spark_texture_array_->data_.data());
    for (int32_t layer = 0; layer < kSparkLayers; ++layer) {
      INFO("layer " << layer);
      const size_t layerBytes = size_t(kSparkLayerFloats) * sizeof(float);
      // Comparing bytes allows no rounding difference between layers made ahead and layers made at
      // the call. It is done layer by layer so that a failure names the layer.
      REQUIRE(std::memcmp(layerOf(first, layer), layerOf(second, layer), layerBytes) == 0);
      REQUIRE(std::memcmp(layerOf(second, layer), layerOf(third, layer), layerBytes) == 0);
    }
    REQUIRE(first.sparkLayerRings_.layers[1] == second.sparkLayerRings_.layers[1]);
    REQUIRE(first.sparkLayerRings_.layers[1] == third.sparkLayerRings_.layers[1]);
    REQUIRE(first.sparkLayerRings_.layers[1][0] == Approx(1.0).epsilon(0.01));
    // The rings are those of the layer the renderer holds.
    U_val measured = calculate_radius_maxes(layerOf(third, 1), int32_t(kSparkSide));
    // The radii take in the centre, its neighbour, a middle ring and the rim; 1023 is the last of
    // the 1024 rings.
    for (uint32_t r : {0u, 1u, 300u, 1023u})
      REQUIRE(measured.at(U_val(int32_t(r))).getDoubleZ() == third.sparkLayerRings_.layers[1][r]);
    // An impulse file read into one renderer's layer leaves the others'.
    std::vector<float> bright(kSparkLayerFloats, 3.0f);
    // Offset and size are in bytes. Layer 4 starts at 4 * 16777216 * 4 = 268435456, which still
    // fits the 32-bit arithmetic.
    first.spark_texture_array_->setSubData(uint32_t(4) * kSparkLayerFloats * sizeof(float),
                                           kSparkLayerFloats * sizeof(float), bright.data());
    REQUIRE(texel(layerOf(first, 4), 1024, 1024) == 3.0f);
    REQUIRE(texel(layerOf(second, 4), 1024, 1024) == 0.0f);
    REQUIRE(texel(layerOf(third, 4), 1024, 1024) == 0.0f);
  });
  std::regex digest("gaussian radial texture digest ([0-9a-f]{40})");
  std::smatch match;
  int digests = 0;
  for (const std::string& line : lines) {
    if (!std::regex_match(line, match, digest)) continue;
    ++digests;
    CHECK(match[1] == std::string(kRadialDigest));
  }
  // One digest line for each of the three renderers; the repeated start ahead must not add a
  // fourth.
  CHECK(digests == 3);
}

// The measure works on a plain float image, so this case runs in the parent without a GL context.
TEST_CASE("Ring maxima are those of each ring walked on its own, for even and odd sides", "[renderer]") {
  // The reference walks ring r as its definition says: the top and bottom
  // rows of the square of rows and columns c - r to c + r whole, its side
  // columns without their corners; the centre alone, without the floor 0.
  auto reference = [](const std::vector<float>& image, int32_t side) {
    // Rings run from 0 to c - 1, so the outermost texels can fall outside them. For side 5, c is 2
    // and ring 1 covers rows 1 to 3; for side 6, c is 3 and ring 2 covers rows 1 to 5, leaving out
    // row 0. Side 1 has no ring at all.
    const int32_t c = side / 2;
    std::vector<double> out(size_t(c), 0.0);
    if (c == 0) return out;
    auto at = [&](int32_t y, int32_t x) { return &image[(size_t(y) * size_t(side) + size_t(x)) * 4]; };
    const float* centre = at(c, c);
    // Only the three colour channels count, here and in visit; alpha is left out even when it is
    // the largest.
    out[0] = std::max({centre[0], centre[1], centre[2]});
    for (int32_t r = 1; r < c; ++r) {
      double m = 0.0;
      auto visit = [&](int32_t y, int32_t x) {
        const float* t = at(y, x);
        m = std::max({m, double(t[0]), double(t[1]), double(t[2])});
      };
      for (int32_t x = c - r; x <= c + r; ++x) {
        visit(c - r, x);
        visit(c + r, x);
      }
      // The corners were visited with the rows above, so the columns start one row further in. For
      // ring 1 that leaves the single row c.
      for (int32_t y = c - r + 1; y <= c + r - 1; ++y) {
        visit(y, c - r);
        visit(y, c + r);
      }
      out[size_t(r)] = m;
    }
    // Each ring takes over the largest value outside it, working from the rim inwards: 1, 5, 2
    // becomes 5, 5, 2. Ring 1 is at least 0, so a negative centre can remain only where it is the
    // sole ring, as for sides 2 and 3.
    for (int32_t r = c - 1; r >= 1; --r) out[size_t(r - 1)] = std::max(out[size_t(r - 1)], out[size_t(r)]);
    return out;
  };
  uint32_t seed = 12345;
  // A fixed seed gives the same images on every run. The sequence goes on from one case to the
  // next, so adding or reordering cases changes the later images.
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The shift leaves 24 bits, so the cast cannot turn negative. The remainder of 0 to 2000 then
    // becomes -10.0 to 10.0 in steps of 0.01.
    return float(int32_t(seed >> 8) % 2001 - 1000) / 100.0f;
  };
  struct Case {
    int32_t side;
    bool negative;  // all texels below zero: every ring is the floor 0
  } cases[] = {{1, false}, {2, false}, {3, false}, {5, false}, {6, false}, {7, true}, {64, false}, {257, false}};
  for (const Case& k : cases) {
    INFO("side " << k.side << (k.negative ? ", all negative" : ""));
    std::vector<float> image(size_t(k.side) * size_t(k.side) * 4);
    // The negative case gets values from -11 to -1. Its centre is negative too, but takes the
    // floor 0 from ring 1 through the running maximum.
    for (float& v : image) v = k.negative ? -1.0f - std::fabs(next()) : next();
    std::vector<double> expected = reference(image, k.side);
    U_val maxes = calculate_radius_maxes(image.data(), k.side);
    REQUIRE(maxes.length() == uint32_t(expected.size()));
    for (size_t r = 0; r < expected.size(); ++r) {
      INFO("ring " << r);
      // Equality needs no tolerance: a maximum only picks out a texel, and a float widens to a
      // double exactly.
      CHECK(maxes.at(U_val(int32_t(r))).getDoubleZ() == expected[r]);
    }
  }
}

TEST_CASE("Impulse files fill their layer from row and column 1, and wrong ones leave it alone", "[renderer]") {
  ShaderFolder folder;
  // The files must be there before the reset reads them. File 0 belongs to layer 4, file 1 to
  // layer 5 and file 2 to layer 6. The first is refused for its width, the last for its height,
  // and only the 2047 by 2047 one is taken.
  writeExr(folder.path("textures/impulse_texture_0.exr"), 2048, 2048, 0.25f);
  writeExr(folder.path("textures/impulse_texture_1.exr"), 2047, 2047, 0.5f);
  writeExr(folder.path("textures/impulse_texture_2.exr"), 2047, 2046, 0.5f);
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    Renderer renderer(platform.get());
    // The reset makes the array and reads the files, so the layer pointers below are taken only
    // once it has ended.
    REQUIRE(U::waitForTask(renderer.getResetTask(), 120.0).isOk());
    const float* four = layerOf(renderer, 4);
    const float* five = layerOf(renderer, 5);
    const float* six = layerOf(renderer, 6);
    // The step is odd, so the samples move through all four channels. About 4100 of the layer's
    // 16777216 floats are looked at.
    for (uint32_t i = 0; i < kSparkLayerFloats; i += 4099) {
      REQUIRE(four[i] == 0.0f);
      REQUIRE(six[i] == 0.0f);
    }
    // A 2047 image leaves row 0 and column 0 of the 2048 layer empty. The shift by one puts the
    // file's centre texel 1023 on texel 1024, the centre from which the rings are measured.
    for (uint32_t i : {0u, 1u, 1000u, 2047u}) {
      REQUIRE(texel(five, 0, i) == 0.0f);
      REQUIRE(texel(five, i, 0) == 0.0f);
    }
    // File row y, column x lands at layer row y + 1, column x + 1.
    for (uint32_t y : {0u, 5u, 2046u})
      for (uint32_t x : {0u, 9u, 2046u})
        for (int k = 0; k < 4; ++k)
          REQUIRE(texel(five, y + 1, x + 1, k) == Approx(0.5f + float(y) * 1e-3f + float(x) * 1e-6f));

    // A new file saved over layer 5's is seen by the folder watch and read.
    renderer.updateSparkTextureIntensities(0.001);
    // The tables must exist before the reload, or finding them gone afterwards would show nothing.
    REQUIRE(renderer.spark_texture_intensity_radiuses_);
    writeExr(folder.path("textures/impulse_texture_1.exr"), 2047, 2047, 2.0f);
    // The change takes effect inside this call, so the layer can be read right after it. One save
    // may bring more than one notification, hence no exact count.
    REQUIRE(K_fileProviders::processFileWatchNotifications(*platform) >= 1);
    REQUIRE(texel(five, 1, 1) == Approx(2.0f));
    // The reload drops both tables. Otherwise the next update, with the same 0.001, would be
    // answered from the cache with the old file's numbers.
    REQUIRE_FALSE(renderer.spark_texture_intensity_radiuses_);
    REQUIRE_FALSE(renderer.spark_texture_intensity_maxes_);
    renderer.updateSparkTextureIntensities(0.001);
    REQUIRE(renderer.spark_texture_intensity_radiuses_);
  });
  CHECK(countContaining(lines, "texture width 2048 is not the required 2047") == 1);
  CHECK(countContaining(lines, "texture height 2046 is not the required 2047") == 1);
  // One line for each time the tables are built: at the first update and again after the reload.
  CHECK(countContaining(lines, "updateSparkTextureIntensities") == 2);
  std::regex loaded("LoadEXR ret 0 width 2047 height 2047 pn .*/textures/impulse_texture_1\\.exr");
  int loads = 0;
  for (const std::string& line : lines) loads += std::regex_match(line, loaded);
  // The file is loaded at least once by the reset and once by the watch; extra notifications may
  // add more.
  CHECK(loads >= 2);
}

TEST_CASE("An EXR file that cannot be read gives no texture and its log line", "[renderer]") {
  ShaderFolder folder;
  folder.write("textures/broken.exr", "not an image");
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    // A file with bad contents and a missing one end alike: an empty pointer and a log line, with
    // the program still running.
    REQUIRE_FALSE(loadExrTexture(platform.get(), U_val(u"textures/broken.exr")));
    REQUIRE_FALSE(loadExrTexture(platform.get(), U_val(u"textures/absent.exr")));
  });
  // The library's error codes are negative and differ by cause, so any negative number is
  // accepted, while both sizes must be logged as 0.
  std::regex line("LoadEXR ret -[0-9]+ width 0 height 0 pn .*/textures/(broken|absent)\\.exr");
  int failed = 0;
  for (const std::string& text : lines) failed += std::regex_match(text, line);
  CHECK(failed == 2);
}

TEST_CASE("Spark intensity tables are cached by minimum contribution, with finite rows for dark layers", "[renderer]") {
  ShaderFolder folder;
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    Renderer renderer(platform.get());
    makeSparkTextureArray(renderer);
    renderer.updateSparkTextureIntensities(0.001);
    std::shared_ptr<RenderTexture2dProxy> first = renderer.spark_texture_intensity_radiuses_;
    renderer.updateSparkTextureIntensities(0.001);
    // The same proxy, not merely equal numbers, shows that the second call built nothing.
    REQUIRE(renderer.spark_texture_intensity_radiuses_ == first);
    // The table has one row of 2048 radii for each layer, so layer p starts at float p * 2048. The
    // other table holds one float a layer.
    const float* radii = reinterpret_cast<const float*>(first->data_.data());
    const float* maxes = reinterpret_cast<const float*>(renderer.spark_texture_intensity_maxes_->data_.data());
    REQUIRE(renderer.spark_texture_intensity_maxes_->data_.size() == 7 * sizeof(float));
    // Layer 1: radii grow with the intensity, from the centre to the rim.
    const float* row = radii + 2048;
    for (int l = 1; l < 2048; ++l) REQUIRE(row[l] >= row[l - 1]);
    REQUIRE(row[2047] > row[0]);
    // A radius is a ring number, and the outermost of the 1024 rings is 1023.
    REQUIRE(row[2047] <= 1023.0f);
    REQUIRE(std::isfinite(maxes[1]));
    REQUIRE(maxes[1] > 0.001f);
    // The dark layers: radius 0 everywhere and no intensity reaches them.
    for (int p : {0, 2, 3, 4, 5, 6}) {
      // FLT_MAX stands for an intensity that is never reached, and unlike infinity it is still a
      // finite number.
      REQUIRE(maxes[p] == FLT_MAX);
      for (int l = 0; l < 2048; ++l) REQUIRE(radii[p * 2048 + l] == 0.0f);
    }
    REQUIRE(first->internalFormat_ == GL_R32F);
    // Neighbouring rows belong to different layers, so linear filtering or smaller levels would
    // mix the radii of unrelated layers.
    REQUIRE(first->minFilter_ == GL_NEAREST);
    REQUIRE_FALSE(first->generateMipmaps_);
    renderer.updateSparkTextureIntensities(0.002);
    // The local variable first still owns the old table, so its address cannot have been used
    // again and a different pointer does mean a new table.
    REQUIRE(renderer.spark_texture_intensity_radiuses_ != first);
    REQUIRE(renderer.sparkIntensityParameter_ == 0.002);
  });
  // Three updates but two lines: the repeated 0.001 came from the cache.
  CHECK(countContaining(lines, "updateSparkTextureIntensities") == 2);
}

TEST_CASE("The intensity tables from the rings measured as the layers are written equal those of the layers",
          "[renderer]") {
  ShaderFolder folder;
  writeExr(folder.path("textures/impulse_texture_2.exr"), 2047, 2047, 0.5f);
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    Renderer renderer(platform.get());
    REQUIRE(U::waitForTask(renderer.getResetTask(), 120.0).isOk());
    // The floats are copied out because a later update replaces the proxies, and the results of
    // several updates are compared below.
    auto tables = [&](double m) {
      renderer.updateSparkTextureIntensities(m);
      const std::vector<uint8_t>& radii = renderer.spark_texture_intensity_radiuses_->data_;
      const std::vector<uint8_t>& maxes = renderer.spark_texture_intensity_maxes_->data_;
      return std::make_pair(std::vector<float>(reinterpret_cast<const float*>(radii.data()),
                                               reinterpret_cast<const float*>(radii.data() + radii.size())),
                            std::vector<float>(reinterpret_cast<const float*>(maxes.data()),
                                               reinterpret_cast<const float*>(maxes.data() + maxes.size())));
    };
    // Measured where written: the radial layer at its making, layer 6 as its
    // file was read.
    REQUIRE(renderer.sparkLayerRings_.serial == renderer.spark_texture_array_->serial_);
    // The serial and generation tie the kept rings to the contents they were measured from. Both
    // must match here, or the first tables would not come from the kept rings.
    REQUIRE(renderer.sparkLayerRings_.generation == renderer.spark_texture_array_->generation_);
    const auto kept = tables(0.001);
    // Both lit layers reach out, the dark ones not at all.
    REQUIRE(kept.first[size_t(1) * 2048 + 2047] > 0.0f);
    REQUIRE(kept.first[size_t(6) * 2048 + 2047] > 0.0f);
    REQUIRE(kept.second[6] < FLT_MAX);
    REQUIRE(kept.second[5] == FLT_MAX);
    // A changed generation is measured anew from the layers themselves.
    ++renderer.spark_texture_array_->generation_;
    // The minimum contribution is again 0.001, so the old table must go for the update to do any
    // work. The texels have not changed, so measuring them anew must give the same tables.
    renderer.spark_texture_intensity_radiuses_.reset();
    const auto measured = tables(0.001);
    REQUIRE(renderer.sparkLayerRings_.generation == renderer.spark_texture_array_->generation_);
    CHECK(measured.first == kept.first);
    CHECK(measured.second == kept.second);
    // And a file saved over a layer keeps them so.
    writeExr(folder.path("textures/impulse_texture_2.exr"), 2047, 2047, 3.0f);
    REQUIRE(K_fileProviders::processFileWatchNotifications(*platform) >= 1);
    // The reload changed the layer and its rings together; a mismatch would mean the next tables
    // were measured from the layers, and the comparison below would prove nothing.
    REQUIRE(renderer.sparkLayerRings_.generation == renderer.spark_texture_array_->generation_);
    const auto reloaded = tables(0.001);
    ++renderer.spark_texture_array_->generation_;
    renderer.spark_texture_intensity_radiuses_.reset();
    const auto remeasured = tables(0.001);
    CHECK(reloaded.first == remeasured.first);
    CHECK(reloaded.second == remeasured.second);
    // Shows that the new file really arrived. Had the reload done nothing, the two comparisons
    // above would still hold.
    CHECK(reloaded.second[6] != kept.second[6]);
  });
}

TEST_CASE("The water texture has every level down to one texel, the last the image's mean", "[renderer]") {
  // This case reads the real image from the source tree instead of a scratch folder, so the tree
  // must be found first.
  std::string root = sourceTreeFile("");
  REQUIRE_FALSE(root.empty());
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(root));
    Renderer renderer(platform.get());
    loadWaterTexture(renderer);
    REQUIRE(renderer.glTextures_.size() == 1);
    // The image is decoded a second time, apart from the renderer's texture, to give the sizes and
    // the mean to compare with.
    std::shared_ptr<ModelTextureImage> image = loadModelTexture(platform.get(), u"textures/water0.jpg", -1);
    REQUIRE(image->width == 512);
    REQUIRE(image->height == 512);
    glBindTexture(GL_TEXTURE_2D, renderer.glTextures_[0]->id_);
    // 512 halves nine times to reach 1, so levels 0 to 9 make the full chain of ten.
    for (GLint level = 0; level <= 9; ++level) {
      GLint width = 0, height = 0, format = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
      INFO("level " << level);
      REQUIRE(width == 512 >> level);
      REQUIRE(height == 512 >> level);
      REQUIRE(format == GL_RGBA8);
    }
    // Level 9 is a single RGBA texel, so exactly four bytes are written.
    uint8_t last[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 9, GL_RGBA, GL_UNSIGNED_BYTE, last);
    // Nine halvings round nine times: half a step each at the most.
    for (int k = 0; k < 4; ++k) {
      double sum = 0;
      for (size_t i = size_t(k); i < image->rgba.size(); i += 4) sum += image->rgba[i];
      INFO("channel " << k);
      CHECK(std::abs(double(last[k]) - sum / (512.0 * 512.0)) <= 4.5);
    }
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // This filter reads the smaller levels, and GL treats a texture whose chain has gaps as
    // incomplete when it is sampled this way.
    CHECK(minFilter == GL_LINEAR_MIPMAP_LINEAR);
  });
}

TEST_CASE("The built-in texture files of the tree have their sizes and colours", "[renderer]") {
  std::string root = sourceTreeFile("");
  REQUIRE_FALSE(root.empty());
  // Sizes and texels are read from the decoded data in main memory, so no child process or GL
  // context is used.
  K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(root));
  struct Row {
    const char16_t* file;
    int32_t width, height;
  };
  const Row rows[] = {{u"textures/puff_256.png", 256, 256},     {u"textures/smoke_flipbook.png", 1024, 1024},
                      {u"textures/smoke_puff.png", 256, 256},   {u"textures/water0.jpg", 512, 512},
                      {u"textures/evening_sky.jpg", 2048, 512}, {u"textures/night_sky.jpg", 2048, 512},
                      {u"textures/grass.jpg", 512, 512}};
  for (const Row& row : rows) {
    std::shared_ptr<ModelTextureImage> image = loadModelTexture(platform.get(), row.file, -1);
    INFO(U_string::toUtf8String(row.file));
    CHECK(image->width == row.width);
    CHECK(image->height == row.height);
  }
  // The puff fades to nothing at its rim (rows from the bottom up).
  std::shared_ptr<ModelTextureImage> puff = loadModelTexture(platform.get(), u"textures/puff_256.png", -1);
  // Byte 3 is the alpha of the bottom left texel. The next line takes the alpha at row 128, column
  // 128, which is byte 131587.
  CHECK(puff->rgba[3] == 0);
  CHECK(puff->rgba[(size_t(128) * 256 + 128) * 4 + 3] > 240);
  for (const char16_t* file : {u"textures/bbspectrum_rgb.exr", u"textures/spectral_rgb.exr"}) {
    std::shared_ptr<RenderTexture2dProxy> ramp = loadExrTexture(platform.get(), U_val(file));
    REQUIRE(ramp);
    CHECK(ramp->getWidth() == 1024);
    CHECK(ramp->getHeight() == 1);
  }
  // Cool black bodies are red, hot ones blue; short waves blue, long red.
  auto rgb = [](const std::shared_ptr<RenderTexture2dProxy>& ramp, int i, int k) {
    // The ramps are one row high, so texel i is simply column i, from 0 to 1023.
    return reinterpret_cast<const float*>(ramp->data_.data())[i * 4 + k];
  };
  std::shared_ptr<RenderTexture2dProxy> blackbody =
      loadExrTexture(platform.get(), U_val(u"textures/bbspectrum_rgb.exr"));
  CHECK(rgb(blackbody, 0, 0) > rgb(blackbody, 0, 2));
  CHECK(rgb(blackbody, 1023, 2) > rgb(blackbody, 1023, 0));
  std::shared_ptr<RenderTexture2dProxy> spectral = loadExrTexture(platform.get(), U_val(u"textures/spectral_rgb.exr"));
  CHECK(rgb(spectral, 100, 2) > rgb(spectral, 100, 0));
  CHECK(rgb(spectral, 800, 0) > rgb(spectral, 800, 2));
}
