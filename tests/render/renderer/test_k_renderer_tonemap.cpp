// The tone map: one target as good as a list of one, the output of the
// largest sides, the cube built once per power and close to the shader,
// opaque blue for a program that cannot be used, the stop on lists of
// different lengths, and the output of bytes a movie reads back.
#include <catch.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "../passes/scene_pass_support.h"
#include "render/renderer/k_renderer.h"

namespace {

std::shared_ptr<FboInfo> outputOf(const U_val& result) {
  std::shared_ptr<FboInfo> fbo;
  REQUIRE(fboInfoFromVal(result[U_val(S::output_fbo.get())], &fbo) == Ok);
  return fbo;
}

// A 64 x 32 frame whose channels ramp across it, over 1 in places.
std::shared_ptr<FboInfo> rampFrame(SceneFixture& s) {
  std::shared_ptr<FboInfo> frame =
      getOrCreateRenderTarget(s.cache.getMapZ(), S::n_main.get(), U::internSymbol(u"frame"), 64, 32, GL_RGBA32F);
  std::vector<float> texels;
  for (int32_t i = 0; i < 64 * 32; ++i)
    for (float f : {float(i % 64) * 0.05f, float(i / 64) * 0.1f, float(i % 7) * 0.3f, 1.0f}) texels.push_back(f);
  fillTarget(*frame, texels);
  return frame;
}

// A target of the size filled with one colour.
std::shared_ptr<FboInfo> filled(SceneFixture& s, const char16_t* name, int32_t w, int32_t h, float r, float g,
                                float b) {
  std::shared_ptr<FboInfo> fbo =
      getOrCreateRenderTarget(s.cache.getMapZ(), S::n_main.get(), U::internSymbol(name), w, h, GL_RGBA32F);
  std::vector<float> texels;
  for (int32_t i = 0; i < w * h; ++i)
    for (float f : {r, g, b, 1.0f}) texels.push_back(f);
  fillTarget(*fbo, texels);
  return fbo;
}

// Files' times are asked again once their answer is a second old.
void waitOutFileTimes() { usleep(1100 * 1000); }

}  // namespace

TEST_CASE("One target and one number tone-map as the lists of one do, onto an output of the largest sides",
          "[tonemap]") {
  GpuFolder folder;
  runWithScene(folder, 100, 50, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> frame = filled(s, u"frame", 100, 50, 4.0f, 0.5f, 0.0f);
    std::vector<float> single =
        outputOf(s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 1.0))->readColorPixels(0);
    std::vector<float> listed =
        outputOf(s.renderer.tonemap(s.cache, U_val::newArray({U_val(frame)}), U_val::newArray({U_val(1.0)}), 1.0))
            ->readColorPixels(0);
    REQUIRE(single == listed);
    // Bright red stays the brightest channel, opaque, within [0, 1].
    const float* t = texel(single, 100, 10, 10);
    CHECK(t[0] > t[1]);
    CHECK(t[0] <= 1.0f);
    CHECK(t[2] == 0.0f);
    CHECK(t[3] == 1.0f);
    // The prescale and the gain scale the scene colour before the roll-off.
    std::vector<float> halved =
        outputOf(s.renderer.tonemap(s.cache, U_val(frame), U_val(0.5), 2.0))->readColorPixels(0);
    CHECK(texel(halved, 100, 10, 10)[0] == Approx(t[0]).margin(1e-5));

    std::shared_ptr<FboInfo> other = filled(s, u"other", 80, 60, 0.0f, 0.0f, 1.0f);
    std::shared_ptr<FboInfo> out = outputOf(s.renderer.tonemap(s.cache, U_val::newArray({U_val(frame), U_val(other)}),
                                                               U_val::newArray({U_val(1.0), U_val(1.0)}), 1.0));
    CHECK(out->width_ == 100);
    CHECK(out->height_ == 60);
    std::vector<float> both = out->readColorPixels(0);
    // Where only the wider input reaches, the narrower adds nothing.
    CHECK(texel(both, 100, 90, 10)[2] == 0.0f);
    CHECK(texel(both, 100, 10, 10)[2] > 0.5f);
    CHECK(texel(both, 100, 10, 55)[0] == 0.0f);
  });
}

TEST_CASE("A frame alone tone-maps as it does beside inputs that add nothing", "[tonemap]") {
  // The frame alone has a program of its own; the general one sums every
  // input. Both must give the same picture, prescale and gain included,
  // with the shader and through the cube.
  for (const char* config : {"[R_use_cubemap_tonemap false]", "[R_use_cubemap_tonemap true]"}) {
    GpuFolder folder;
    folder.writeRenderConfig(config);
    runWithScene(folder, 64, 32, [&](SceneFixture& s) {
      std::shared_ptr<FboInfo> frame = rampFrame(s);
      std::shared_ptr<FboInfo> black = filled(s, u"black", 64, 32, 0.0f, 0.0f, 0.0f);
      for (double prescale : {1.0, 0.25}) {
        std::vector<float> alone = outputOf(s.renderer.tonemap(s.cache, U_val::newArray({U_val(frame)}),
                                                               U_val::newArray({U_val(prescale)}), 3.0))
                                       ->readColorPixels(0);
        std::vector<float> beside = outputOf(s.renderer.tonemap(s.cache, U_val::newArray({U_val(frame), U_val(black)}),
                                                                U_val::newArray({U_val(prescale), U_val(1.0)}), 3.0))
                                        ->readColorPixels(0);
        REQUIRE(alone.size() == beside.size());
        CHECK(alone == beside);
        // Not a blank or signal picture: the colours run across the frame.
        CHECK(texel(alone, 64, 40, 20)[0] > texel(alone, 64, 2, 20)[0]);
        CHECK(texel(alone, 64, 40, 20)[2] < 1.0f);
      }
    });
  }
}

TEST_CASE("The cube is built once per power, and tone-maps close to the shader", "[tonemap]") {
  GpuFolder folder;
  folder.writeRenderConfig("[R_use_cubemap_tonemap true] [R_cubemap_power 4.0]");
  std::vector<std::string> lines = runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> frame = filled(s, u"frame", 16, 16, 0.8f, 0.3f, 0.05f);
    std::vector<float> cubed = outputOf(s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 1.0))->readColorPixels(0);
    U_val cube = s.cache.getMapZ()->valAtKey(S::tonemap_cubemap.get());
    REQUIRE(cube.isSharedPtr());
    s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 1.0);
    CHECK(s.cache.getMapZ()->valAtKey(S::tonemap_cubemap.get()) == cube);
    CHECK(s.cache.getMapZ()->valAtKey(S::R_cubemap_power.get()) == U_val(4.0));
    std::vector<float> shaded = outputOf(s.renderer.drawTonemapShader(s.cache, U_val::newArray({U_val(frame)}),
                                                                      U_val::newArray({U_val(1.0)}), 1.0))
                                    ->readColorPixels(0);
    for (int c = 0; c < 3; ++c) CHECK(texel(cubed, 16, 3, 3)[c] == Approx(texel(shaded, 16, 3, 3)[c]).margin(0.03));

    // A cube of another power (the setting was edited since): rebuilt once.
    s.cache.setAtKey(S::R_cubemap_power.get(), U_val(2.0));
    s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 1.0);
    CHECK_FALSE(s.cache.getMapZ()->valAtKey(S::tonemap_cubemap.get()) == cube);
    s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 1.0);
    CHECK(s.cache.getMapZ()->valAtKey(S::R_cubemap_power.get()) == U_val(4.0));
  });
  CHECK(countContaining(lines, "createTonemapCubemap") == 2);
}

TEST_CASE("A program that cannot be used tone-maps to opaque blue until a good frame", "[tonemap]") {
  GpuFolder folder;
  std::string good;
  {
    std::ifstream in(folder.path("gpu/shader_tonemap.frag"));
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  folder.breakFile("shader_tonemap.frag");
  runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> frame = filled(s, u"frame", 8, 8, 1.0f, 1.0f, 1.0f);
    std::vector<float> blue = outputOf(s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 1.0))->readColorPixels(0);
    for (int c = 0; c < 4; ++c) CHECK(texel(blue, 8, 4, 4)[c] == (c >= 2 ? 1.0f : 0.0f));
    // Mended; a new frame clears the failure.
    folder.write("gpu/shader_tonemap.frag", good);
    folder.touchLater("gpu/shader_tonemap.frag");
    waitOutFileTimes();
    U_val scene = U_val::newMap({S::drawSmoke.get(), U_val(false), S::drawReflections.get(), U_val(false)});
    REQUIRE(U::waitForTask(s.renderer.createFrameTask(s.params(scene), s.cache)).isOk());
    frame = filled(s, u"frame", 8, 8, 1.0f, 1.0f, 1.0f);
    std::vector<float> grey = outputOf(s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 1.0))->readColorPixels(0);
    const float* t = texel(grey, 8, 4, 4);
    CHECK(t[0] == Approx(t[2]));
    CHECK(t[0] > 0.5f);
    CHECK(t[0] < 1.0f);
  });
}

TEST_CASE("Lists of targets and prescales of different lengths stop the program", "[tonemap]") {
  GpuFolder folder;
  checkStopsWithGl(
      [&] {
        K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
        SceneFixture s(platform.get(), 8, 8);
        s.renderer.tonemap(s.cache, U_val::newArray({U_val(s.base)}), U_val::newArray({U_val(1.0), U_val(1.0)}), 1.0);
      },
      "BAD U_VERIFY: fbo_inputs.length() == prescale_inputs.length()");
}

TEST_CASE("A cube built while a program of the frame failed keeps the signal until the power changes", "[tonemap]") {
  GpuFolder folder;
  folder.writeRenderConfig("[R_use_cubemap_tonemap true] [R_cubemap_power 4.0]");
  // A program no frame uses, so that only the first frame has a failure.
  folder.breakFile("shader_accumulate_sum.frag");
  runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    REQUIRE_FALSE(s.renderer.useProgram(s.renderer.programInfo(
        U_val::newArray({U_val(u"gpu/shader_accumulate_tiles.vert"), U_val(u"gpu/shader_accumulate_sum.frag")}),
        U_val())));
    std::shared_ptr<FboInfo> frame = filled(s, u"frame", 8, 8, 0.5f, 0.5f, 0.5f);
    s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 1.0);
    // A new frame clears the failure; the cube made during it stays.
    U_val scene = U_val::newMap({S::drawSmoke.get(), U_val(false), S::drawReflections.get(), U_val(false)});
    REQUIRE(U::waitForTask(s.renderer.createFrameTask(s.params(scene), s.cache)).isOk());
    frame = filled(s, u"frame", 8, 8, 0.5f, 0.5f, 0.5f);
    REQUIRE_FALSE(anyGlUseProgramFailed());
    std::vector<float> out = outputOf(s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 1.0))->readColorPixels(0);
    REQUIRE_FALSE(anyGlUseProgramFailed());
    const float* t = texel(out, 8, 4, 4);
    CHECK(t[0] == Approx(0.0f).margin(1e-4));
    CHECK(t[1] == Approx(0.0f).margin(1e-4));
    CHECK(t[2] == Approx(1.0f).margin(1e-4));
  });
}

TEST_CASE("A tone map into bytes holds the bytes its floats read back as, with no depth", "[tonemap]") {
  // A frame only read back (a movie's) is tone-mapped into bytes: GL rounds
  // each channel as it stores it, which must be the bytes the floats of the
  // tone map read back as (a still's), with the shader and through the cube.
  for (const char* config : {"[R_use_cubemap_tonemap false]", "[R_use_cubemap_tonemap true]"}) {
    INFO(config);
    GpuFolder folder;
    folder.writeRenderConfig(config);
    runWithScene(folder, 64, 32, [&](SceneFixture& s) {
      std::shared_ptr<FboInfo> frame = rampFrame(s);
      std::shared_ptr<FboInfo> floats = outputOf(s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 3.0));
      REQUIRE(floats->internalFormat_ == GL_RGBA32F);
      REQUIRE(floats->depthTexture_);
      std::vector<uint8_t> still;
      floats->readColorBytes(false, &still);
      std::shared_ptr<FboInfo> bytes = outputOf(s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 3.0, true));
      CHECK(bytes->internalFormat_ == GL_RGBA8);
      CHECK_FALSE(bytes->depthTexture_);
      std::vector<uint8_t> movie;
      bytes->readColorBytes(false, &movie);
      REQUIRE(movie.size() == still.size());
      CHECK(movie == still);
      // Not a blank or signal picture: the colours run across the frame.
      CHECK(std::count(movie.begin(), movie.end(), movie[0]) < std::ptrdiff_t(movie.size()) / 2);
      // The frames that show it again get their floats and depth back.
      std::shared_ptr<FboInfo> again = outputOf(s.renderer.tonemap(s.cache, U_val(frame), U_val(1.0), 3.0));
      CHECK(again->internalFormat_ == GL_RGBA32F);
      CHECK(again->depthTexture_);
    });
  }
}
