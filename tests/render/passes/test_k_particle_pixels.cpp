// The particle sub-passes alone on a hand-built shell (a sphere break of 30
// red sparks), rendered at 320 x 180 and read back: dark before its start
// and after its end, its light round the projected break point and red,
// and the same frame twice alike. The frames are kept as PNGs.
#include <catch.hpp>

#include "particle_pass_support.h"
#include "render/models/k_render_scene_defaults.h"
#include "vdl/timing/vdl_shell_ballistics.h"

namespace {

// Both sides divide by 4, so the aura target in ShellScene is exactly 80 x 45.
constexpr int32_t kWidth = 320, kHeight = 180;
// In seconds: launched at 1.0, the shell breaks at 1.0 + 2.0 = 3.0.
constexpr double kT0 = 1.0, kDuration = 2.0;

// One read-back with its sums over all pixels. The centroid (cx, cy) is weighted by light and
// stays at 0, 0 for a dark frame.
struct Frame {
  std::vector<float> pixels;
  double red = 0, greenAndBlue = 0;
  double lit = 0, cx = 0, cy = 0;
};

struct ShellScene {
  explicit ShellScene(K_platformApi* platform) : s(platform, kWidth, kHeight) {
    s.target(S::n_main, S::aura, kWidth / 4, kHeight / 4);
    EmitterInfo burst = plainBreak();
    burst.aEmitInheritVelocityGaussian = glm::vec2(0.0f, 0.0f);
    scene = particleScene({launchOf(breakProgram(u"sphere", 30, burst), kT0, kDuration)});
    // The flight is worked out here a second time, so these values must agree with the launch that
    // launchOf makes; otherwise the expected centre moves away from the drawn one.
    shellBallistics::ShellFlightState start;
    start.vel[1] = 40;
    start.acc[1] = -9.8f;
    start.drag = 0.003f;
    breakPoint = glm::vec3(0, shellBallistics::advanceShellFlight(start, float(kDuration)).pos[1], 0);
    params = s.params(scene);
    // The camera stands level with the break, 60 away along z, which puts the break point in the
    // middle of the frame, at pixel 160, 90.
    params.viewMatrix = viewMatrix(U_dvec3{0, double(breakPoint.y), 60}, U_fori::identity());
    params.projectionMatrix = perspectiveMatrix(float(kWidth) / float(kHeight), 60.0f, 1.0f, 1000.0f);
  }

  // Each call clears both targets and starts its cursors at zero, so a frame depends on its time
  // and not on the frames drawn before it.
  Frame render(double time, const char16_t* png) {
    for (const U_symbolConstant* name : {&S::base, &S::aura})
      bindAndClearFbo(*renderTargetAt(s.cache.getMapZ(), S::n_main.get(), name->get()));
    DrawParams frame = params;
    frame.time = time;
    DrawParams mirrored = frame;
    mirrored.isInReflection = true;
    int32_t cursors[kParticleSubPassCount] = {};
    drawParticleSubPasses(s.renderer, s.cache, frame, mirrored, {false, true, true}, cursors, 1000);
    addSparkAuras(s.renderer, s.cache);
    Frame out;
    out.pixels = s.base->readColorPixels(0);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const float* t = texel(out.pixels, kWidth, x, y);
        out.red += t[0];
        out.greenAndBlue += double(t[1]) + double(t[2]);
        const double weight = double(t[0]) + double(t[1]) + double(t[2]);
        out.lit += weight;
        // Pixel centres lie at half steps, which puts the centroid on the same scale as
        // projectedBreak.
        out.cx += weight * (x + 0.5);
        out.cy += weight * (y + 0.5);
      }
    if (out.lit > 0) out.cx /= out.lit, out.cy /= out.lit;
    keepPng(png, out.pixels, kWidth, kHeight, 0.25f);
    return out;
  }

  // The break point's pixel (GL rows, bottom first).
  glm::vec2 projectedBreak() const {
    // Dividing by w gives -1 to 1 across the view; 0 becomes 0.5 and so pixel 160 of 320.
    glm::vec4 clip = params.projectionMatrix * params.viewMatrix * glm::vec4(breakPoint, 1.0f);
    return glm::vec2((clip.x / clip.w * 0.5f + 0.5f) * kWidth, (clip.y / clip.w * 0.5f + 0.5f) * kHeight);
  }

  SceneFixture s;
  U_val scene;
  glm::vec3 breakPoint;
  DrawParams params;
};

}  // namespace

TEST_CASE("A red sphere break lights the frame round its break point only while it lives", "[passes]") {
  GpuFolder folder;
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    ShellScene shell(platform.get());
    // Before the launch and after its last spark has died: dark.
    REQUIRE(shell.render(kT0 - 0.01, u"render_particles_before_start.png").lit == 0.0);
    REQUIRE(shell.render(kT0 + kDuration + 3.0 + 0.01, u"render_particles_after_end.png").lit == 0.0);

    Frame burst = shell.render(kT0 + kDuration + 0.5, u"render_particles_sphere_break.png");
    // Must come first: a dark frame would pass the colour check below as 0 >= 0.
    REQUIRE(burst.lit > 0.0);
    const glm::vec2 expected = shell.projectedBreak();
    INFO("centroid " << burst.cx << ", " << burst.cy << " break point " << expected.x << ", " << expected.y);
    REQUIRE(std::hypot(burst.cx - expected.x, burst.cy - expected.y) <= 8.0);
    // Red has to make up at least two thirds of all the light.
    REQUIRE(burst.red >= 2.0 * burst.greenAndBlue);

    Frame again = shell.render(kT0 + kDuration + 0.5, u"render_particles_sphere_break_again.png");
    // Compared float for float, with no tolerance.
    REQUIRE(again.pixels == burst.pixels);
  });
}
