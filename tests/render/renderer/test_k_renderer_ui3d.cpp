// The 3D interface layer's pass: drawn on the scene's depth (a line behind
// a mesh is hidden), cleared first (no tree leaves it black), additive
// (overlapping lines add), Err without touching the layer when the line
// program cannot be used, and the stop on targets of different sizes. The
// layer over a mesh is kept as a PNG.
#include <catch.hpp>

#include "passes/scene_pass_support.h"
#include "render/passes/k_mesh_passes.h"
#include "u/script/u_task.h"

namespace {

U_val horizontalLine(float y, float z, float red) {
  std::vector<float> v;
  pushLineVertex(v, -1, y, z, red, 0, 0);
  pushLineVertex(v, 1, y, z, red, 0, 0);
  return uiNode(S::lines, bufferOf(v));
}

U_val sceneWithUi(const U_val& ui) { return U_val::newMap({S::ui3d, ui}); }

int32_t litInRow(const std::vector<float>& pixels, int32_t width, int32_t y, int32_t x0, int32_t x1) {
  int32_t lit = 0;
  for (int32_t x = x0; x < x1; ++x) lit += texel(pixels, width, x, y)[0] > 0;
  return lit;
}

}  // namespace

TEST_CASE("The interface layer is hidden behind the scene's meshes and adds where it overlaps", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 64, 64, [&](SceneFixture& s) {
    // A mesh over the left half at depth 0.5; the lines lie behind it (0.75).
    U_val mesh = meshEntry(0x1000, bufferOf(quadVertices(-1, -1, 0, 1, 0, 0.1f, 0.1f, 0.1f)));
    REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(meshScene({mesh}))).isOk());
    U_val ui = U_val::newArray({horizontalLine(0.0f, 0.5f, 0.25f), horizontalLine(0.0f, 0.5f, 0.25f)});
    REQUIRE(s.renderer.drawUi3d(s.params(sceneWithUi(ui)), s.cache).isOk());
    std::shared_ptr<FboInfo> layer = renderTargetAt(s.cache.getMapZ(), S::n_main.get(), S::ui3d.get());
    std::vector<float> pixels = layer->readColorPixels(0);
    keepPng(u"render_ui3d_layer_behind_mesh.png", pixels, 64, 64, 0.5f);
    int32_t row = -1;
    for (int32_t y = 0; y < 64; ++y)
      if (litInRow(pixels, 64, y, 0, 64) > 0) row = y;
    REQUIRE(row >= 31);
    REQUIRE(row <= 32);
    REQUIRE(litInRow(pixels, 64, row, 0, 32) == 0);
    REQUIRE(litInRow(pixels, 64, row, 33, 64) == 31);
    // Two lines on the same pixels: 0.25 + 0.25.
    REQUIRE(texel(pixels, 64, 48, row)[0] == Approx(0.5f).margin(1e-6));
    // The scene's depth is only read.
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    REQUIRE(depthWrites == GL_FALSE);
  });
}

TEST_CASE("Without a ui3d tree the layer is cleared; an unusable program leaves it untouched", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> layer = s.target(S::n_main, S::ui3d, 8, 8);
    fillTarget(*layer, std::vector<float>(8 * 8 * 4, 0.75f));
    DrawRecorder draws;
    REQUIRE(s.renderer.drawUi3d(s.params(U_val::newMap()), s.cache).isOk());
    REQUIRE(draws.count() == 0);
    REQUIRE(layer->readColorPixels(0) == std::vector<float>(8 * 8 * 4, 0.0f));
  });
  folder.breakFile("shader_line.frag");
  runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> layer = s.target(S::n_main, S::ui3d, 8, 8);
    fillTarget(*layer, std::vector<float>(8 * 8 * 4, 0.75f));
    REQUIRE_FALSE(s.renderer.drawUi3d(s.params(sceneWithUi(horizontalLine(0, 0, 1))), s.cache).isOk());
    REQUIRE(layer->readColorPixels(0) == std::vector<float>(8 * 8 * 4, 0.75f));
  });
}

TEST_CASE("The interface layer and the scene's target must have one size", "[passes]") {
  // A layer with a line to draw: one with nothing to draw makes no target.
  GpuFolder folder;
  checkStopsWithGl(
      [&] {
        K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
        SceneFixture s(platform.get(), 64, 64);
        DrawParams params = s.params(sceneWithUi(horizontalLine(0, 0, 1)));
        params.resolution = glm::ivec2(32, 64);
        s.renderer.drawUi3d(params, s.cache);
      },
      "BAD U_VERIFY: main_fbo->texture_width == fbo_ui3d->texture_width");
  checkStopsWithGl(
      [&] {
        K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
        SceneFixture s(platform.get(), 64, 64);
        DrawParams params = s.params(sceneWithUi(horizontalLine(0, 0, 1)));
        params.resolution = glm::ivec2(64, 32);
        s.renderer.drawUi3d(params, s.cache);
      },
      "BAD U_VERIFY: main_fbo->texture_height == fbo_ui3d->texture_height");
}
