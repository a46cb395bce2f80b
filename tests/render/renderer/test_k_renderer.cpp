// The renderer object: the draw parameters, the default particle draw step,
// the count of live renderers and its log lines, the platform's making of
// it, and the reset task's chain of steps (textures missing here, so every
// stand-in is used). GL scenarios run in child processes.
#include <catch.hpp>

#include <glad/gl.h>

#include <regex>
#include <sstream>

#include "k/platform/k_platform_services.h"
#include "render/gl/k_gl_handles.h"
#include "render/gl/k_render_values.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/k_renderer.h"
#include "render_gl_support.h"
#include "render_test_platform.h"
#include "u/script/u_task.h"
#include "u/value/u_symbols.h"

namespace {

// Goes through the stream operator, so two values compare equal here when their printed text
// matches, nested maps and key order included.
std::string printed(const U_val& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// The packed size holds the height in the upper 32 bits and the width in the lower 32: (600 << 32)
// | 300 has to come out as 300 x 600 with aspect 300 / 600 = 0.5. The uneven rows would show a
// swap of the two halves, which the 1 x 1 row cannot.
TEST_CASE("Draw parameters come from the packed size with the defaults of a frame", "[renderer]") {
  struct Row {
    uint64_t packed;
    int32_t width, height;
    double aspect;
  };
  const Row rows[] = {{(uint64_t(1) << 32) | 1, 1, 1, 1.0},
                      {(uint64_t(1080) << 32) | 1920, 1920, 1080, 1920.0 / 1080.0},
                      {(uint64_t(600) << 32) | 300, 300, 600, 0.5}};
  for (const Row& row : rows) {
    DrawParams params(row.packed);
    INFO(row.width << " x " << row.height);
    CHECK(params.resolution.x == row.width);
    CHECK(params.resolution.y == row.height);
    // Compared exactly, so the aspect has to be a division done in double. A float quotient of
    // 1920 / 1080 would differ from the expected value.
    CHECK(params.aspect == row.aspect);
    CHECK(params.time == 0.0);
    CHECK_FALSE(params.isInReflection);
    CHECK(params.frontFace == GL_CCW);
    CHECK(params.viewMatrix == glm::mat4(1.0f));
    CHECK(params.projectionMatrix == glm::mat4(1.0f));
    CHECK(params.render_scene.isUndefined());
  }
  CHECK(DrawParams((uint64_t(1080) << 32) | 1920).aspect == Approx(1.7778).epsilon(1e-4));
  // Without a packed size the resolution is 1 x 1 rather than zero.
  DrawParams canvas;
  CHECK(canvas.resolution == glm::ivec2(1, 1));
}

TEST_CASE("The default particle draw step is additive with depth test and no depth writes", "[renderer]") {
  ShaderFolder folder;
  // The holder is declared before the renderer and so destroyed after it; the renderer is given
  // just the plain pointer and needs the platform for its whole life. This case does not go
  // through runWithGl, so the constructor and the draw step have to work without the GL context
  // that would set up.
  K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
  Renderer renderer(platform.get());
  // The whole map is pinned as text below. BlendFunc [1 1] is GL_ONE for both source and
  // destination, which makes the blending a plain sum, and DepthMask 0 turns the depth writes off.
  U_val step = renderer.defaultParticleDrawStep();
  // Before the reset task the empty vertex array does not exist yet.
  CHECK(printed(step) ==
        "{[uniforms []] [textures []] [enables {[GL_BLEND_ true] [GL_DEPTH_TEST_ true] [GL_PROGRAM_POINT_SIZE_ true] "
        "[GL_CLIP_DISTANCE0_ false] [GL_CULL_FACE_ false]}] [states {[BlendFunc [1 1]] [DepthMask 0] "
        "[PolygonOffset [0 0]]}] [draw_calls []] [vao undefined]}");
  // Each call gives a map of its own.
  U_val other = renderer.defaultParticleDrawStep();
  // The write goes into the nested states map. If two steps shared that map, the next printed step
  // would show DepthMask 1 instead of 0.
  other.at(S::states.get()).setAtKey(S::DepthMask.get(), U_val(1));
  CHECK(printed(renderer.defaultParticleDrawStep()) == printed(step));
}

TEST_CASE("Renderers are counted, a second one is warned about, and one needs a master context", "[renderer]") {
  ShaderFolder folder;
  std::vector<std::string> lines = runWithGl([&] {
    installRendererService(K_platformServices::installed());
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    REQUIRE(gRendererCount == 0);
    std::shared_ptr<Renderer> first = platform->getRenderer();
    REQUIRE(first);
    // The platform keeps the renderer it made: the second call answers the same pointer and the
    // count stays at 1.
    REQUIRE(platform->getRenderer() == first);
    REQUIRE(gRendererCount == 1);
    {
      // Made directly, past the one the platform keeps, so the count rises to 2. The end of the
      // block destroys it, and the count has to drop back to 1.
      Renderer second(platform.get());
      REQUIRE(gRendererCount == 2);
    }
    REQUIRE(gRendererCount == 1);
  });
  std::vector<std::string> made = linesStartingWith(lines, {"Renderer::Renderer()", "WARNING"});
  // One line comes from the first renderer, although getRenderer ran twice, and two from the
  // second: its own line and the warning.
  REQUIRE(made.size() == 3);
  // Addresses differ from run to run, so they are matched as patterns, as is everything after
  // :hdc_.
  std::regex first(
      "Renderer::Renderer\\(\\) this: 0x[0-9a-f]+ gRendererCount: 1 ctx: \\(K_glContext 0x[0-9a-f]+ "
      ":hdc_ .*\\)");
  CHECK(std::regex_match(made[0], first));
  CHECK(made[1].find("gRendererCount: 2 ctx: ") != std::string::npos);
  CHECK(made[2] == "WARNING: gRendererCount 2 is > 2");

  ChildResult run = runInChild([&] {
    installRendererService(K_platformServices::installed());
    // With no master context getRenderer has to answer null without constructing a Renderer: the
    // count stays 0 and the constructor's log line is absent from the child's error output.
    K_platformServices::installed().masterGlContext = [] { return static_cast<K_glContext*>(nullptr); };
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    // A breach is reported through the exit status: 4 reaches the parent as run.status, which has
    // to be 0.
    if (platform->getRenderer() || gRendererCount != 0) std::_Exit(4);
  });
  INFO(run.err);
  CHECK(run.status == 0);
  CHECK(run.err.find("Renderer::Renderer()") == std::string::npos);
}

TEST_CASE("The reset task is made once and completes after all its steps, with stand-ins for missing files",
          "[renderer]") {
  ShaderFolder folder;
  std::vector<std::string> lines = runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    Renderer renderer(platform.get());
    // Asking makes no task.
    REQUIRE_FALSE(renderer.resetTaskComplete());
    // The first call makes the task and the second answers the same one. Making it also registers
    // the three change listeners counted below.
    std::shared_ptr<U_task> task = renderer.getResetTask();
    REQUIRE(renderer.getResetTask() == task);
    REQUIRE(renderer.changeListeners_.length() == 3);
    int polls = 0;
    // poll answers true once the chain is complete. The limit of 100 turns a chain that gets stuck
    // into a failure instead of a hang.
    while (!task->promise_->poll(1)) {
      REQUIRE_FALSE(renderer.resetTaskComplete());
      ++polls;
      REQUIRE(polls < 100);
    }
    // The poll that ended the loop was not counted inside it. At least 11 in all shows that the
    // steps are spread over several polls.
    ++polls;
    REQUIRE(polls >= 11);
    REQUIRE(task->getResult().isOk());
    REQUIRE(renderer.resetTaskComplete());
    // The listeners stay, so later edits of the impulse files are seen.
    REQUIRE(renderer.changeListeners_.length() == 3);
    REQUIRE(renderer.mFullscreenVertexGlBuffer);
    // glIsVertexArray is true only for a name that has been bound at least once, so a name that
    // was merely generated would fail here.
    REQUIRE(glIsVertexArray(renderer.mFullscreenQuadVao->id_));
    // The same key was undefined before the reset; now it holds the shared empty vertex array.
    REQUIRE(vertexArrayFromVal(renderer.defaultParticleDrawStep().at(S::vao.get())) == renderer.empty_vao_);
    for (const auto* image :
         {&renderer.puff_texture_, &renderer.smoke_flipbook_texture_, &renderer.smoke_puff_texture_}) {
      REQUIRE(*image);
      REQUIRE((*image)->width_ == 1);
      REQUIRE((*image)->height_ == 1);
      const std::vector<uint8_t> white = {255, 255, 255, 255};
      REQUIRE((*image)->data_ == white);
    }
    for (const auto* ramp : {&renderer.blackbody_texture_, &renderer.spectral_rgb_texture_}) {
      REQUIRE((*ramp)->getWidth() == 1024);
      REQUIRE((*ramp)->getHeight() == 1);
      REQUIRE((*ramp)->internalFormat_ == GL_RGBA32F);
      REQUIRE((*ramp)->wrapS_ == GL_CLAMP_TO_EDGE);
      REQUIRE((*ramp)->minFilter_ == GL_LINEAR_MIPMAP_LINEAR);
      // data_ holds bytes, so the first texel's red is read through a float pointer.
      REQUIRE(reinterpret_cast<const float*>((*ramp)->data_.data())[0] == 0.5f);
    }
    REQUIRE(renderer.glTextures_.size() == 1);
    REQUIRE(renderer.spark_texture_array_);
    REQUIRE(renderer.spark_texture_array_->depth_ == 7);
    // The seven layers take 2^26 bytes each, 469762048 bytes together.
    REQUIRE(renderer.spark_texture_array_->data_.size() == size_t(7) << 26);
    REQUIRE_FALSE(renderer.spark_texture_intensity_radiuses_);
  });
  for (const char* file : {"textures/puff_256.png", "textures/smoke_flipbook.png", "textures/smoke_puff.png",
                           "textures/bbspectrum_rgb.exr", "textures/spectral_rgb.exr", "textures/water0.jpg"})
    CHECK(countContaining(lines, std::string("missing built-in texture ") + file) == 1);
  CHECK(countContaining(lines, "LoadEXR ret ") == 5);
  CHECK(countContaining(lines, "gaussian radial texture digest ") == 1);
}
