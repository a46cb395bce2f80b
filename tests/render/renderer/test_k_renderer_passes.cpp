// The passes every frame shares, on render targets read back: the glow blur
// (well-formed configurations only, stage textures named by position, the
// weights and their step, the cut kernel, targets of one size), the frame
// copy flipped, unflipped and added, the signal colours of programs that
// cannot be used, and the check that the reset task has run. The glow of a
// thin cross is kept as a PNG in the build folder for a person to look at.
// The application's own shader files are copied into a scratch folder
// first. GL scenarios run in child processes.
#include <catch.hpp>

#include <glad/gl.h>

#include <algorithm>
#include <cmath>

#include "k/util/k_fireworks_util.h"
#include "pass_test_support.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/gl/k_render_values.h"
#include "render_gl_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Configuration and state maps are keyed by interned symbols, so a lookup has to go through the
// same interning; a plain string of the same letters is a different kind of value.
U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }

// Builds one well-formed stage: the kind tag `t` and three settings. The malformed configurations
// further down each drop or alter one of these parts, so a field added to what `blur` requires has
// to be added here too, or the good stages stop being good.
U_val stage(int downsamples, double radius, double tint) {
  return U_val::newMap(
      {S::t, S::BlurStage, S::downsamples, U_val(downsamples), S::radius, U_val(radius), S::tint, U_val(tint)});
}

U_val blurConfig(std::initializer_list<U_val> stages) { return U_val::newMap({S::stages, U_val::newArray(stages)}); }

// Bundles a renderer with the cache its passes keep their textures in. The constructor makes the
// renderer ready first because passes check that the reset task is complete. The helpers then look
// at a pass from outside: at the uniforms it left in its programs and at the entries it left under
// `n_main` in the cache.
struct PassScene {
  explicit PassScene(K_platformApi* platform) : renderer(platform) { makeReadyForPasses(renderer); }
  std::shared_ptr<FboInfo> target(const char16_t* name, int32_t width, int32_t height) {
    // Targets live in the same cache and group that the tests hand to `blur`, so asking again for
    // a name at the same size finds the existing target. Its name must not collide with a stage
    // texture such as `blur_h_0`.
    return getOrCreateRenderTarget(cache.getMapZ(), S::n_main.get(), U::internSymbol(name), width, height, GL_RGBA32F);
  }
  // Asks for the program by the pair of file names, vertex file first. Uniform values stay in a GL
  // program object after the draw, so reading them through this id after a pass shows what the
  // pass set last.
  GLuint programId(const char16_t* fragment) {
    return renderer.programInfo(U_val::newArray({U_val(u"gpu/shader_fullscreen.vert"), U_val(fragment)}), U_val())
        ->getProgram()
        ->id_;
  }
  GLint intUniform(const char16_t* fragment, const char* name) {
    GLuint id = programId(fragment);
    // A name the linked program doesn't have gives location -1; the query then fails and writes
    // nothing, so -1 comes back. The tests expect counts of 0 and up, so a missing uniform can't
    // pass for a count of 0.
    GLint value = -1;
    glGetUniformiv(id, glGetUniformLocation(id, name), &value);
    return value;
  }
  float floatUniform(const char16_t* fragment, const char* name) {
    GLuint id = programId(fragment);
    return uniformFloats(id, name, 1)[0];
  }
  // Looks the entry up without creating it, so that a test can ask whether a pass made a texture.
  bool hasStateEntry(const char16_t* name) { return U_val::access(U_val(), cache, S::n_main, sym(name)).isDefined(); }

  Renderer renderer;
  U_val cache = U_val::newMap();
};

// The values run 0, 0.125 ... 0.75 and repeat after 7 floats, which doesn't line up with the 4
// channels of a texel, so neighbouring texels and channels differ. Eighths are exact in a float,
// which lets the tests compare with == after a round trip through the GPU.
std::vector<float> pattern(int32_t width, int32_t height) {
  std::vector<float> texels(size_t(width) * size_t(height) * 4);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = float(i % 7) * 0.125f;
  return texels;
}

// A thin white cross on black: columns and rows 127 and 128 lit, so that
// it is symmetric about the image's centre lines.
std::vector<float> cross(int32_t side) {
  std::vector<float> texels(size_t(side) * size_t(side) * 4, 0.0f);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      // For a side of 256 this lights 127 and 128. The arms are two texels wide because an even
      // side has its centre line between two texels: mirroring x to 255 - x swaps 127 and 128,
      // where a single lit column would land on a dark one.
      bool lit = x == side / 2 - 1 || x == side / 2 || y == side / 2 - 1 || y == side / 2;
      float* texel = &texels[(size_t(y) * size_t(side) + size_t(x)) * 4];
      for (int c = 0; c < 4; ++c) texel[c] = lit ? 1.0f : 0.0f;
    }
  return texels;
}

// Texels lie row by row, four floats each: in an image 256 wide, (x 1, y 2) starts at float (2 *
// 256 + 1) * 4 = 2052. The pointer is into the vector and lasts only as long as it does.
const float* texelAt(const std::vector<float>& texels, int32_t width, int32_t x, int32_t y) {
  return &texels[(size_t(y) * size_t(width) + size_t(x)) * 4];
}

}  // namespace

TEST_CASE("A blur configuration that is not well formed leaves the output as it was", "[passes]") {
  GpuFolder folder;
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    PassScene s(platform.get());
    std::shared_ptr<FboInfo> in = s.target(u"ui3d", 16, 8), out = s.target(u"small_blur_out", 16, 8);
    fillTarget(*in, std::vector<float>(16 * 8 * 4, 1.0f));
    fillTarget(*out, pattern(16, 8));
    U_val withoutTint = U_val::newMap({S::t, S::BlurStage, S::downsamples, U_val(0), S::radius, U_val(2.0)});
    // All four keys are there, but the kind tag is another symbol than `BlurStage`, so it is the
    // tag alone that makes this stage unusable.
    U_val wrongKind =
        U_val::newMap({S::t, sym(u"Stage"), S::downsamples, U_val(0), S::radius, U_val(2.0), S::tint, U_val(1.0)});
    // From no configuration at all down to a single bad stage. In the last two a good stage comes
    // before the bad one: the whole list has to be checked before anything is drawn, or stage 0
    // would already have made `blur_h_0` by the time the bad one is met.
    const U_val configs[] = {U_val(),
                             U_val::newMap(),
                             blurConfig({}),
                             U_val::newMap({S::stages, U_val(3)}),
                             blurConfig({withoutTint}),
                             blurConfig({stage(0, 2.0, 1.0), wrongKind}),
                             blurConfig({stage(0, 2.0, 1.0), U_val(7)})};
    for (const U_val& config : configs) {
      // The output is filled once, before the loop, and must still hold the pattern after each
      // call. The input is white, so a blur that did run would be seen.
      s.renderer.blur(s.cache, S::n_main.get(), out, in, config);
      REQUIRE(out->readColorPixels(0) == pattern(16, 8));
    }
    // Not even the stage textures are made.
    REQUIRE_FALSE(s.hasStateEntry(u"blur_h_0"));
  });
}

TEST_CASE("Blur stages name their textures by position, and skipped stages still use up their number", "[passes]") {
  GpuFolder folder;
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    PassScene s(platform.get());
    std::shared_ptr<FboInfo> in = s.target(u"ui3d", 16, 8), out = s.target(u"small_blur_out", 16, 8);
    fillTarget(*in, std::vector<float>(16 * 8 * 4, 1.0f));
    // Each stage halves the 16 x 8 frame `downsamples` times. Halving it 31 times leaves no texel,
    // so the stage at position 1 is skipped; the one after it keeps position 2 and its textures
    // are `blur_h_2` and `blur_v_2`.
    s.renderer.blur(s.cache, S::n_main.get(), out, in,
                    blurConfig({stage(0, 1.0, 1.0), stage(31, 1.0, 1.0), stage(1, 1.0, 1.0)}));
    for (const char16_t* name : {u"blur_h_0", u"blur_v_0", u"blur_h_2", u"blur_v_2"}) REQUIRE(s.hasStateEntry(name));
    REQUIRE_FALSE(s.hasStateEntry(u"blur_h_1"));
    REQUIRE_FALSE(s.hasStateEntry(u"blur_v_1"));
    // Stage 2 works on the first mip level: half the size.
    U_val entry = U_val::access(U_val(), s.cache, S::n_main, sym(u"blur_v_2"));
    REQUIRE(entry[0] == U_val(8));
    REQUIRE(entry[1] == U_val(4));
    REQUIRE(entry[2] == U_val(int32_t(GL_RGBA32F)));
    // The composite is told how many stages really drew: three configured less one skipped.
    REQUIRE(s.intUniform(u"gpu/shader_compositeTextures.frag", "uNumTextures") == 2);
    // A warm cache makes no new textures.
    std::shared_ptr<GLTexture> kept = textureFromVal(entry[3]);
    s.renderer.blur(s.cache, S::n_main.get(), out, in,
                    blurConfig({stage(0, 1.0, 1.0), stage(31, 1.0, 1.0), stage(1, 1.0, 1.0)}));
    REQUIRE(textureFromVal(U_val::access(U_val(), s.cache, S::n_main, sym(u"blur_v_2"))[3]) == kept);
    // The output's own colour texture is attached again at the end.
    GLint attached = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, out->fbo_->id_);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &attached);
    REQUIRE(GLuint(attached) == out->colorTexture_->id_);

    // Every stage skipped: the composite still runs, with no texture, and
    // so leaves black.
    fillTarget(*out, pattern(16, 8));
    // Four halvings are already too many for this frame: the width goes from 16 to 1, but the
    // height of 8 falls below one texel. Both stages are therefore skipped, and the pattern filled
    // in just before must be gone.
    s.renderer.blur(s.cache, S::n_main.get(), out, in, blurConfig({stage(31, 1.0, 1.0), stage(4, 1.0, 1.0)}));
    REQUIRE(s.intUniform(u"gpu/shader_compositeTextures.frag", "uNumTextures") == 0);
    std::vector<float> black = out->readColorPixels(0);
    REQUIRE(std::all_of(black.begin(), black.end(), [](float v) { return v == 0.0f; }));
  });
}

TEST_CASE("Blur weights step by the frame height over the denominator, their count by the radius", "[passes]") {
  GpuFolder folder;
  folder.writeRenderConfig("[R_blur_screenFactor_denom 1080.0] [blur_mag_filter GL_LINEAR_]");
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    PassScene s(platform.get());
    const char16_t* gaussian = u"gpu/shader_gaussianBlur.frag";
    const float radius = 2.0f;
    // The factor in front of a Gaussian whose standard deviation is the radius: for 2 it is 1 /
    // sqrt(8 pi), about 0.1995. Weight 0 equals this factor, since exp(0) is 1.
    const float norm = float(1.0 / std::sqrt(2.0 * M_PI * radius * radius));
    struct Case {
      int32_t height;
      float step;
    };
    // The distance between two weights is the configured 1080 divided by the frame height: 1080 /
    // 1080 = 1 and 1080 / 2160 = 0.5. Weight 1 is then about 0.176 on the smaller frame and 0.193
    // on the taller one.
    for (const Case& c : {Case{1080, 1.0f}, Case{2160, 0.5f}}) {
      INFO(c.height);
      std::shared_ptr<FboInfo> in = s.target(u"ui3d", 2, c.height), out = s.target(u"small_blur_out", 2, c.height);
      s.renderer.blur(s.cache, S::n_main.get(), out, in, blurConfig({stage(0, radius, 1.0)}));
      // Six weights for each unit of radius, so 2.0 gives 12. The count is the same for both
      // heights; the taller frame only samples the curve more finely.
      REQUIRE(s.intUniform(gaussian, "uNumBlurWeights") == 12);
      // The first weights, one from the middle and the last of the 12 (index 11) are enough to
      // tell a wrong step from a wrong factor.
      for (int k : {0, 1, 5, 11}) {
        float x = float(k) * c.step;
        std::string name = "uBlurWeights[" + std::to_string(k) + "]";
        REQUIRE(s.floatUniform(gaussian, name.c_str()) ==
                Approx(std::exp((x * x) / (-2.0f * radius * radius)) * norm).epsilon(1e-6));
      }
    }
    // Below a sixth no tap is left.
    std::shared_ptr<FboInfo> in = s.target(u"ui3d", 4, 4), out = s.target(u"small_blur_out", 4, 4);
    // 6 * 0.16 = 0.96, which is cut down to 0 and not rounded up to 1. The blur has to get through
    // a kernel without weights.
    s.renderer.blur(s.cache, S::n_main.get(), out, in, blurConfig({stage(0, 0.16, 1.0)}));
    REQUIRE(s.intUniform(gaussian, "uNumBlurWeights") == 0);

    // A radius past what the shader holds is cut at 64 taps, said once per
    // configuration.
    U_val wide = blurConfig({stage(0, 20.0, 1.0)});
    s.renderer.blur(s.cache, S::n_main.get(), out, in, wide);
    REQUIRE(s.intUniform(gaussian, "uNumBlurWeights") == 64);
    s.renderer.blur(s.cache, S::n_main.get(), out, in, wide);
    s.renderer.blur(s.cache, S::n_main.get(), out, in, blurConfig({stage(0, 30.0, 1.0)}));
    REQUIRE(s.intUniform(gaussian, "uNumBlurWeights") == 64);
  });
  // The log is complete only once the child process is done, so it is checked out here. Two blurs
  // with `wide` give one line; the radius of 30 is another configuration and gets a line of its
  // own, with 6 * 30 = 180.
  CHECK(countContaining(lines, "needs 120 weights; its kernel is cut at 64") == 1);
  CHECK(countContaining(lines, "needs 180 weights; its kernel is cut at 64") == 1);
}

TEST_CASE("The composite magnifies with the configured filter; a filter that is no symbol is logged as nearest",
          "[passes]") {
  struct Case {
    const char* setting;
    GLint filter;
    bool logged;
  };
  // The setting is pasted into the configuration file as it stands. The first two are symbols; the
  // quoted one is read as a string and the last as a number, and both fall back to nearest with a
  // log line.
  const Case cases[] = {
      {"GL_LINEAR_", GL_LINEAR, false},
      {"GL_NEAREST_", GL_NEAREST, false},
      {"\"GL_LINEAR_\"", GL_NEAREST, true},
      {"9729", GL_NEAREST, true},
  };
  for (const Case& c : cases) {
    INFO(c.setting);
    GpuFolder folder;
    folder.writeRenderConfig(std::string("[blur_mag_filter ") + c.setting + "]");
    std::vector<std::string> lines = runWithGl([&] {
      K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
      PassScene s(platform.get());
      std::shared_ptr<FboInfo> in = s.target(u"ui3d", 8, 8), out = s.target(u"small_blur_out", 8, 8);
      s.renderer.blur(s.cache, S::n_main.get(), out, in, blurConfig({stage(0, 1.0, 1.0)}));
      // The vertical pass's texture is the finished result of stage 0, the one the composite
      // magnifies. A new GL texture starts out with a linear magnifying filter and repeat
      // wrapping, so the nearest cases and the wrap check show that the blur sets these parameters
      // itself.
      glBindTexture(GL_TEXTURE_2D,
                    textureFromVal(U_val::access(U_val(), s.cache, S::n_main, sym(u"blur_v_0"))[3])->id_);
      GLint filter = 0, wrap = 0;
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
      REQUIRE(filter == c.filter);
      REQUIRE(wrap == GL_CLAMP_TO_BORDER);
    });
    CHECK(hasLineContaining(lines, "unhandled texture_filter") == c.logged);
  }
}

TEST_CASE("Blur targets of different sizes stop the program", "[passes]") {
  GpuFolder folder;
  // The program ends at the first failed check, so width and height need a run each. In each run
  // just one side differs (8 against 16, then 8 against 4), and the text of the failed condition
  // tells which check stopped it.
  checkStopsWithGl(
      [&] {
        K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
        PassScene s(platform.get());
        s.renderer.blur(s.cache, S::n_main.get(), s.target(u"out", 8, 8), s.target(u"in", 16, 8),
                        blurConfig({stage(0, 1.0, 1.0)}));
      },
      "fbo_in->texture_width == fbo_out->texture_width");
  checkStopsWithGl(
      [&] {
        K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
        PassScene s(platform.get());
        s.renderer.blur(s.cache, S::n_main.get(), s.target(u"out", 8, 8), s.target(u"in", 8, 4),
                        blurConfig({stage(0, 1.0, 1.0)}));
      },
      "fbo_in->texture_height == fbo_out->texture_height");
}

TEST_CASE("A pass before the reset task has completed stops the program", "[passes]") {
  GpuFolder folder;
  checkStopsWithGl(
      [&] {
        K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
        PassScene s(platform.get());
        // Takes back what the `PassScene` constructor prepared. The sizes match and the
        // configuration is well formed, so the missing reset is the one thing left for the blur to
        // stop at.
        s.renderer.resetTask_.reset();
        s.renderer.blur(s.cache, S::n_main.get(), s.target(u"out", 8, 8), s.target(u"in", 8, 8),
                        blurConfig({stage(0, 1.0, 1.0)}));
      },
      "BAD U_VERIFY: getResetTask()->isComplete()");
}

TEST_CASE("A frame copy keeps or swaps the rows, and the additive copy adds onto what is there", "[passes]") {
  GpuFolder folder;
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    PassScene s(platform.get());
    std::shared_ptr<FboInfo> source = s.target(u"source", 4, 2), copy = s.target(u"copy", 4, 2);
    // Row 0 (the bottom) counts up, row 1 is a constant.
    std::vector<float> rows;
    for (int x = 0; x < 4; ++x) rows.insert(rows.end(), {float(x), 0.5f, 0.0f, 1.0f});
    for (int x = 0; x < 4; ++x) rows.insert(rows.end(), {9.0f, 8.0f, 7.0f, 1.0f});
    fillTarget(*source, rows);
    // A row is 4 texels of 4 floats, so row 1 starts at float 16. Row 1 goes in first here and row
    // 0 after it.
    std::vector<float> swapped(rows.begin() + 16, rows.end());
    swapped.insert(swapped.end(), rows.begin(), rows.begin() + 16);

    bindAndClearFbo(*copy);
    // The copy draws into whichever frame buffer is bound, so the target is bound before each
    // group of copies. The first flag swaps the rows; the second replaces what is there when true
    // and adds to it when false.
    s.renderer.drawFboTexture(source, false, true);
    REQUIRE(copy->readColorPixels(0) == rows);
    bindAndClearFbo(*copy);
    s.renderer.drawFboTexture(source, true, true);
    REQUIRE(copy->readColorPixels(0) == swapped);

    // Added twice onto the unflipped copy: three times the source.
    bindAndClearFbo(*copy);
    s.renderer.drawFboTexture(source, false, true);
    s.renderer.drawFboTexture(source, false, false);
    s.renderer.drawFboTexture(source, false, false);
    std::vector<float> tripled = copy->readColorPixels(0);
    // Alpha is added like the colours and ends at 3. The float format stores values above 1
    // unclamped, and the numbers are small halves and integers, so the comparison can be exact.
    for (size_t i = 0; i < rows.size(); ++i) REQUIRE(tripled[i] == 3.0f * rows[i]);
    REQUIRE(glIsEnabled(GL_BLEND));
  });
}

TEST_CASE("A pass whose program cannot be used clears to its signal colour, and the program runs on", "[passes]") {
  struct Case {
    const char* broken;
    const char* pass;
    float red, green, blue;
  };
  // The colour tells which program failed: red for the Gaussian and magenta for the composite. A
  // broken vertex file takes down both blur programs, and the red of the Gaussian is what remains.
  // The two kinds of copy use different fragment files, so each is broken separately.
  const Case cases[] = {
      {"shader_gaussianBlur.frag", "blur", 1, 0, 0},        {"shader_compositeTextures.frag", "blur", 1, 0, 1},
      {"shader_postProcess.frag", "flipped copy", 1, 0, 0}, {"shader_copyTexture.frag", "copy", 1, 0, 0},
      {"shader_fullscreen.vert", "blur", 1, 0, 0},          {"shader_fullscreen.vert", "copy", 1, 0, 0},
  };
  for (const Case& c : cases) {
    INFO(c.broken << " in the " << c.pass);
    GpuFolder folder;
    folder.breakFile(c.broken);
    std::vector<std::string> lines = runWithGl([&] {
      K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
      PassScene s(platform.get());
      std::shared_ptr<FboInfo> in = s.target(u"ui3d", 8, 4), out = s.target(u"small_blur_out", 8, 4);
      fillTarget(*in, std::vector<float>(8 * 4 * 4, 1.0f));
      fillTarget(*out, pattern(8, 4));
      // The second round meets a program already known to be unusable and must end in the same
      // colour, without stopping.
      for (int round = 0; round < 2; ++round) {
        if (std::string(c.pass) == "blur") {
          s.renderer.blur(s.cache, S::n_main.get(), out, in, blurConfig({stage(0, 1.0, 1.0)}));
        } else {
          // `blur` is handed its output, while the copy uses the bound frame buffer; without this
          // line the signal colour could land in another target.
          bindFbo(*out);
          s.renderer.drawFboTexture(in, std::string(c.pass) == "flipped copy", true);
        }
        std::vector<float> texels = out->readColorPixels(0);
        for (size_t i = 0; i < texels.size(); i += 4) {
          REQUIRE(texels[i] == c.red);
          REQUIRE(texels[i + 1] == c.green);
          REQUIRE(texels[i + 2] == c.blue);
          REQUIRE(texels[i + 3] == 1.0f);
        }
      }
    });
    // The compiler said why.
    CHECK(hasLineContaining(lines, c.broken));
  }
}

TEST_CASE("The glow of a thin cross is brightest on the cross and symmetric about it", "[passes]") {
  GpuFolder folder;
  // With the denominator equal to the side of the image the weights are one unit apart, as in the
  // 1080 case above.
  folder.writeRenderConfig("[R_blur_screenFactor_denom 256.0] [blur_mag_filter GL_LINEAR_]");
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    PassScene s(platform.get());
    // An even side keeps the symmetry through the halved stage too: columns 126 and 127 become
    // column 63, and 128 and 129 become 64, which mirror each other in an image 128 wide.
    const int32_t side = 256;
    std::shared_ptr<FboInfo> in = s.target(u"ui3d", side, side), out = s.target(u"small_blur_out", side, side);
    fillTarget(*in, cross(side));
    s.renderer.blur(s.cache, S::n_main.get(), out, in, blurConfig({stage(0, 2.0, 1.0), stage(1, 4.0, 0.5)}));
    std::vector<float> glow = out->readColorPixels(0);

    float brightest = 0;
    int32_t bx = -1, by = -1;
    // A strict comparison keeps the first of several equal maxima in row order. The check below
    // therefore accepts a point anywhere on either arm and doesn't insist on the crossing.
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x)
        if (texelAt(glow, side, x, y)[0] > brightest) {
          brightest = texelAt(glow, side, x, y)[0];
          bx = x;
          by = y;
        }
    REQUIRE(brightest > 0.0f);
    // The extra parentheses are needed: Catch can't take apart an expression with || and refuses
    // to compile it.
    REQUIRE((bx == 127 || bx == 128 || by == 127 || by == 128));
    // Along a row the glow falls away from the cross on both sides alike.
    REQUIRE(texelAt(glow, side, 128, 40)[0] > texelAt(glow, side, 124, 40)[0]);
    // Columns 124 and 118 are 3 and 9 away from the lit column 127. Row 40 is 87 rows from the
    // horizontal arm, so the fall seen here is that of the vertical arm; (20, 20) is 107 away from
    // both.
    REQUIRE(texelAt(glow, side, 124, 40)[0] > texelAt(glow, side, 118, 40)[0]);
    REQUIRE(texelAt(glow, side, 20, 20)[0] < brightest * 1e-3f);
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) {
        const float v = texelAt(glow, side, x, y)[0];
        // The mirrored taps are summed in another order, so the values may differ by rounding. The
        // allowance has a fixed part for the dark texels and a part that grows with the brightest
        // one.
        const float margin = 1e-5f + 1e-5f * brightest;
        REQUIRE(std::fabs(v - texelAt(glow, side, side - 1 - x, y)[0]) <= margin);
        REQUIRE(std::fabs(v - texelAt(glow, side, x, side - 1 - y)[0]) <= margin);
        REQUIRE(std::fabs(v - texelAt(glow, side, y, x)[0]) <= margin);
      }

    std::vector<uint8_t> image(size_t(side) * size_t(side) * 3);
    // Scaled so that the brightest red becomes 255; the check above that it is more than 0 keeps
    // the division valid. Only red was searched for the maximum, so the cap at 1 keeps a larger
    // green or blue from overflowing the byte.
    for (size_t i = 0; i < size_t(side) * size_t(side); ++i)
      for (int c = 0; c < 3; ++c)
        image[i * 3 + size_t(c)] = uint8_t(std::lround(std::min(1.0f, glow[i * 4 + size_t(c)] / brightest) * 255.0f));
    REQUIRE(writePngFile(u"render_glow_blur.png", side, side, image.data(), false) == 0);
  });
}

TEST_CASE("Every program of the gpu folder compiles and links without a message", "[passes]") {
  GpuFolder folder;
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    PassScene s(platform.get());
    for (const char16_t* fragment : {u"gpu/shader_gaussianBlur.frag", u"gpu/shader_compositeTextures.frag",
                                     u"gpu/shader_postProcess.frag", u"gpu/shader_copyTexture.frag"}) {
      GLuint id = s.programId(fragment);
      GLint linked = GL_FALSE;
      glGetProgramiv(id, GL_LINK_STATUS, &linked);
      REQUIRE(linked == GL_TRUE);
      REQUIRE(s.renderer.useProgram(
          s.renderer.programInfo(U_val::newArray({U_val(u"gpu/shader_fullscreen.vert"), U_val(fragment)}), U_val())));
    }
  });
  // A program can link and still have drawn a message, so the log is checked as well as the link
  // status.
  CHECK(linesStartingWith(lines, {"*****"}).empty());
}
