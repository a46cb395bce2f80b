// The reductions (one point per tile, the sum and the min/max, their log
// line, the red of a program that cannot be used, the 1 x 1 target) and the
// 2D rectangles (nothing for an empty list, later over earlier).
#include <catch.hpp>

#include "../passes/scene_pass_support.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/k_gl_stats.h"
#include "render/renderer/k_renderer.h"

namespace {

// Gives a float target in which every texel has the same colour, so a sum can be worked out by
// hand: the number of texels times the colour.
std::shared_ptr<FboInfo> filled(SceneFixture& s, const char16_t* name, int32_t w, int32_t h, glm::vec4 colour) {
  std::shared_ptr<FboInfo> fbo =
      getOrCreateRenderTarget(s.cache.getMapZ(), S::n_main.get(), U::internSymbol(name), w, h, GL_RGBA32F);
  std::vector<float> texels;
  for (int32_t i = 0; i < w * h; ++i)
    for (int c = 0; c < 4; ++c) texels.push_back(colour[c]);
  fillTarget(*fbo, texels);
  return fbo;
}

// Reductions insist on a 1 x 1 target. The float format matters as well: sums go far above 1 and
// the min/max goes below 0.
std::shared_ptr<FboInfo> pixel(SceneFixture& s) {
  return getOrCreateRenderTarget(s.cache.getMapZ(), S::n_main.get(), U::internSymbol(u"pixel"), 1, 1, GL_RGBA32F);
}

glm::vec4 resultOf(FboInfo& target) {
  std::vector<float> t = target.readColorPixels(0);
  return glm::vec4(t[0], t[1], t[2], t[3]);
}

// A single texel with nearest filtering and no mipmaps: wherever the rectangle samples it, it gets
// exactly this colour, so blended results can be calculated.
U_val colourTexture(glm::vec4 colour) {
  auto proxy = newRenderTexture2dProxy(u"test rectangle");
  const float texel[4] = {colour.r, colour.g, colour.b, colour.a};
  proxy->setData(GL_RGBA32F, 1, 1, GL_RGBA, GL_FLOAT, sizeof texel, texel);
  proxy->generateMipmaps_ = false;
  proxy->minFilter_ = GL_NEAREST;
  return valFromTexture2dProxy(proxy);
}

U_val rectangle(double x, double y, double w, double h, const U_val& texture) {
  return U_val::newMap({S::pos.get(), numbers({x, y}), S::rect.get(), numbers({w, h}), S::texture.get(), texture});
}

}  // namespace

TEST_CASE("A reduction draws one point per tile and sums every texel", "[reductions]") {
  GpuFolder folder;
  runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    struct Case {
      int32_t w, h;
      int32_t points;
    };
    // Tiles are 64 texels a side here, and a partly covered tile counts as a whole one: 1000 x 600
    // needs 16 * 10 = 160 points, and one column more than 64 already needs a second.
    for (const Case& c : {Case{1000, 600, 160}, Case{64, 64, 1}, Case{65, 64, 2}, Case{10, 7, 1}}) {
      INFO(c.w << " x " << c.h);
      std::shared_ptr<FboInfo> source = filled(s, u"source", c.w, c.h, glm::vec4(1, 0.5f, 0.25f, 1));
      // The same pixel serves all four cases, so a sum left by the case before would show if the
      // reduction added onto it: 600000 from the first would swamp the 4096 of the second.
      std::shared_ptr<FboInfo> target = pixel(s);
      // Created after the targets are filled, so that just the reduction's own draw is counted.
      DrawRecorder draws;
      s.renderer.accumulateSum(target, source);
      REQUIRE(draws.count() == 1);
      CHECK(recordedDraws()[0].mode == GL_POINTS);
      CHECK(recordedDraws()[0].count == c.points);
      const double n = double(c.w) * c.h;
      glm::vec4 sum = resultOf(*target);
      // The tolerance is relative because adding many floats rounds: 600000 may be off by about 6.
      CHECK(sum.r == Approx(n).epsilon(1e-5));
      CHECK(sum.g == Approx(n * 0.5).epsilon(1e-5));
      CHECK(sum.b == Approx(n * 0.25).epsilon(1e-5));
      CHECK(sum.a == Approx(n).epsilon(1e-5));
    }
  });
}

TEST_CASE("The min/max keeps the largest colour and the smallest alpha, each against 0", "[reductions]") {
  GpuFolder folder;
  runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> target = pixel(s);
    // The result starts from 0 and the source is compared with that: max(0, -1) = 0 for the
    // colours and min(0, 0.5) = 0 for alpha. A source all below 0 thus never shows its own largest
    // colour.
    s.renderer.accumulateMinMax(target, filled(s, u"negative", 100, 70, glm::vec4(-1, -2, -3, 0.5f)));
    CHECK(resultOf(*target) == glm::vec4(0, 0, 0, 0));
    // Distinct texels in different tiles: the largest and smallest win.
    std::shared_ptr<FboInfo> source = filled(s, u"mixed", 130, 70, glm::vec4(0.5f, 0.25f, 0, -1));
    std::vector<float> texels = source->readColorPixels(0);
    // The last texel, (129, 69), lies in the last of 3 x 2 tiles, while the green of 9 goes into
    // the first texel, in the first tile. The result of 7, 9, 0 and -4 mixes the two, so each
    // channel is reduced on its own, across tiles.
    float* far = &texels[(size_t(69) * 130 + 129) * 4];
    far[0] = 7;
    far[3] = -4;
    texels[1] = 9;
    fillTarget(*source, texels);
    s.renderer.accumulateMinMax(target, source);
    CHECK(resultOf(*target) == glm::vec4(7, 9, 0, -4));
    // The blend equation is back to adding.
    GLint rgb = 0, alpha = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &rgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &alpha);
    CHECK(rgb == GL_FUNC_ADD);
    CHECK(alpha == GL_FUNC_ADD);
  });
}

TEST_CASE("Reductions log their result when asked, and a broken program gives red without stopping", "[reductions]") {
  GpuFolder folder;
  folder.writeRenderConfig("[log_luminance_stats true] [R_accumulate_tile_size 32]");
  folder.breakFile("shader_accumulate_minmax.frag");
  std::vector<std::string> lines = runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> target = pixel(s);
    std::shared_ptr<FboInfo> source = filled(s, u"source", 100, 10, glm::vec4(1, 0.5f, 0.25f, 1));
    DrawRecorder draws;
    s.renderer.accumulateSum(target, source);
    // The configured tile of 32 cuts 100 x 10 into 4 * 1 tiles. The sum comes first and is
    // recorded draw 0, whatever the broken min/max does afterwards.
    CHECK(recordedDraws().at(0).count == 4);
    s.renderer.accumulateMinMax(target, source);
    CHECK(resultOf(*target) == glm::vec4(1, 0, 0, 1));
  });
  // 100 * 10 texels times 1, 0.5, 0.25 and 1. The broken program has no result to report, so its
  // line must be absent.
  CHECK(hasLineContaining(lines, "gpu/shader_accumulate_sum.frag  result  1000.00 500.00 250.00 1000.00"));
  CHECK_FALSE(hasLineContaining(lines, "shader_accumulate_minmax.frag  result"));
}

TEST_CASE("A reduction into a target that is not 1 x 1 stops the program", "[reductions]") {
  GpuFolder folder;
  checkStopsWithGl(
      [&] {
        K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
        SceneFixture s(platform.get(), 8, 8);
        s.renderer.accumulateSum(s.base, s.base);
      },
      "1 == fbo_out->texture_width && 1 == fbo_out->texture_height");
}

TEST_CASE("Rectangles: none for an empty list, and the later one over the earlier", "[reductions]") {
  GpuFolder folder;
  runWithScene(folder, 40, 20, [&](SceneFixture& s) {
    bindAndClearFbo(*s.base);
    DrawParams params = s.params(U_val::newMap({S::rect2ds.get(), U_val::newMap()}));
    {
      DrawRecorder draws;
      s.renderer.drawRect2dEntries(params);
      CHECK(draws.count() == 0);
    }
    // Even with nothing to draw, the pass registers its statistics collector and ends it again.
    // One left active would go on into whatever is drawn next.
    CHECK(s.renderer.statsCollectors_.getMapZ()->containsKey(S::rect2d_entries.get()));
    CHECK(GlStatsCollector::currently_active_ == nullptr);

    // Both rectangles cover the same texels, columns 10 to 19. Green at alpha 0.5 over opaque red
    // gives 1 * (1 - 0.5) = 0.5 red and 0.5 green; in the other order the opaque red would hide
    // the green altogether. Rows 5 to 14 are centred in a height of 20, so the checks hold
    // whichever end y counts from.
    U_val lists = U_val::newMap();
    lists.setAtKey(U::internSymbol(u"first"),
                   U_val::newArray({rectangle(10, 5, 10, 10, colourTexture(glm::vec4(1, 0, 0, 1)))}));
    lists.setAtKey(U::internSymbol(u"second"),
                   U_val::newArray({rectangle(10, 5, 10, 10, colourTexture(glm::vec4(0, 1, 0, 0.5f)))}));
    params = s.params(U_val::newMap({S::rect2ds.get(), lists}));
    bindFbo(*s.base);
    s.renderer.drawRect2dEntries(params);
    std::vector<float> texels = s.base->readColorPixels(0);
    const float* inside = texel(texels, 40, 15, 10);
    CHECK(inside[0] == Approx(0.5f).margin(0.01));
    CHECK(inside[1] == Approx(0.5f).margin(0.01));
    CHECK(inside[2] == 0.0f);
    // Outside the rectangle: untouched.
    CHECK(texel(texels, 40, 5, 10)[0] == 0.0f);
    CHECK(texel(texels, 40, 25, 10)[1] == 0.0f);
    CHECK(texel(texels, 40, 15, 2)[1] == 0.0f);
  });
}

TEST_CASE("Rectangles whose program cannot be used clear the bound frame buffer to green", "[reductions]") {
  GpuFolder folder;
  folder.breakFile("shader_rect2d.frag");
  runWithScene(folder, 16, 8, [&](SceneFixture& s) {
    // The pass draws into the bound frame buffer, so this is the one that must turn green. It
    // starts cleared, which keeps the signal from being confused with old contents.
    bindAndClearFbo(*s.base);
    U_val lists = U_val::newMap();
    lists.setAtKey(U::internSymbol(u"only"),
                   U_val::newArray({rectangle(2, 2, 4, 4, colourTexture(glm::vec4(1, 0, 0, 1)))}));
    DrawRecorder draws;
    s.renderer.drawRect2dEntries(s.params(U_val::newMap({S::rect2ds.get(), lists})));
    CHECK(draws.count() == 0);
    std::vector<float> texels = s.base->readColorPixels(0);
    // The first and last points lie outside the 4 x 4 rectangle at (2, 2): the signal fills the
    // whole buffer, not just the area the rectangle would have covered.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 3}, std::pair{15, 7}}) {
      const float* t = texel(texels, 16, x, y);
      CHECK(glm::vec4(t[0], t[1], t[2], t[3]) == glm::vec4(0, 1, 0, 1));
    }
    // The way out for an unusable program has to end the statistics collector just as the normal
    // one does.
    CHECK(GlStatsCollector::currently_active_ == nullptr);
  });
}
