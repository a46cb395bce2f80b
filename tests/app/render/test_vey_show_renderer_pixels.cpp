// A small show drawn through the show renderer and a frame task at 640 x 360:
// the reference peonies on three positions, default settings, the flat site
// with one water operation, seen from the reference camera. The frames are
// kept as show_scene_before.png and show_scene_break.png in the build
// folder's test-output; the top rows show the sky (facing north, its image's
// own colours), the rows under the horizon the green ground, and what the
// break adds to each third is lit round its break point.
#include <glad/gl.h>

#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/render/vey_show_renderer.h"
#include "authored_sky.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_platform_services.h"
#include "k/util/k_fireworks_util.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_render_values.h"
#include "render/renderer/k_reference_scene.h"
#include "render/renderer/k_renderer.h"
#include "show_renderer_support.h"
#include "u/script/u_task.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int32_t kW = 640, kH = 360;

class AppFolderPlatform : public K_platformApi {
 public:
  explicit AppFolderPlatform(const std::string& folder) : folder_(U_string::fromUtf8String(folder)) {
    installParticleServices(services());
  }
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }
  int uncachedFileModTime(uint64_t* out, const char16_t* pathname) override { return K_posix::modTime(out, pathname); }

 private:
  std::u16string folder_;
};

class MasterContext {
 public:
  MasterContext() : services_(K_platformServices::installed()) {
    if (!services_.masterGlContext) installGlContextServices(services_);
    previous_ = services_.currentGlContext ? services_.currentGlContext() : nullptr;
    master_ = services_.masterGlContext ? services_.masterGlContext() : nullptr;
    if (master_) services_.makeGlContextCurrent(master_);
  }
  ~MasterContext() {
    if (master_) services_.makeGlContextCurrent(previous_);
  }
  MasterContext(const MasterContext&) = delete;
  MasterContext& operator=(const MasterContext&) = delete;
  bool current() const { return master_ != nullptr; }

 private:
  K_platformServices& services_;
  K_glContext* previous_ = nullptr;
  K_glContext* master_ = nullptr;
};

// One frame to completion, tone mapped: 8-bit RGB, rows top first.
std::vector<uint8_t> frame(Renderer& renderer, const U_val& cache, const U_val& scene, double time) {
  DrawParams params((uint64_t(uint32_t(kH)) << 32) | uint32_t(kW));
  params.render_scene = scene;
  params.time = time;
  std::shared_ptr<U_task> task = renderer.createFrameTask(params, cache);
  while (!task->promise_->poll(1000)) {}
  U_val count = task->state_.getMapZ()->valAtKey(S::accumulated_frame_count.get());
  U_val inputs = U_val::newArray({task->state_[U_val(S::output_fbo.get())]});
  U_val prescales = U_val::newArray({U_val(1.0 / (count.isInt() ? std::max(1, count.getIntZ()) : 1))});
  for (U_symbol* name : {S::ui3d.get(), S::small_blur_out.get()}) {
    U_val entry = U_val::access(U_val(), cache, U_val(S::n_main.get()), U_val(name));
    if (entry.isArray() && entry.length() >= 4) {
      inputs.push(entry[3]);
      prescales.push(U_val(1.0));
    }
  }
  U_val mapped = renderer.tonemap(cache, inputs, prescales, 1.0);
  std::shared_ptr<FboInfo> out;
  REQUIRE(fboInfoFromVal(mapped[U_val(S::output_fbo.get())], &out) == Ok);
  std::vector<float> texels = out->readColorPixels(0);
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) {
        float v = texels[(size_t(kH - 1 - y) * kW + size_t(x)) * 4 + size_t(c)];
        rgb[(size_t(y) * kW + size_t(x)) * 3 + size_t(c)] = uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      }
  return rgb;
}

std::string keep(const char* name, const std::vector<uint8_t>& rgb) {
  const char* chosen = std::getenv("CORVEL_TEST_OUTPUT");
  std::string folder = chosen && *chosen ? chosen : "test-output";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::string path = folder + "/" + name;
  // The file's writer takes the bottom row first.
  std::vector<uint8_t> bottomUp(rgb.size());
  for (int32_t y = 0; y < kH; ++y)
    std::copy_n(&rgb[size_t(kH - 1 - y) * kW * 3], size_t(kW) * 3, &bottomUp[size_t(y) * kW * 3]);
  REQUIRE(writePngFile(U_string::fromUtf8String(path).c_str(), kW, kH, bottomUp.data(), false) == Ok);
  return path;
}

// The mean of each channel over the columns [x0, x1) of the rows [y0, y1).
std::vector<double> meanOf(const std::vector<uint8_t>& rgb, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  std::vector<double> mean(3, 0.0);
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) mean[size_t(c)] += rgb[(size_t(y) * kW + size_t(x)) * 3 + size_t(c)];
  for (double& m : mean) m /= double(y1 - y0) * double(x1 - x0);
  return mean;
}

// The mean of each channel over the rows.
std::vector<double> rowsMean(const std::vector<uint8_t>& rgb, int32_t from, int32_t to) {
  return meanOf(rgb, 0, kW, from, to);
}

}  // namespace

TEST_CASE("A small show renders with its sky, ground and three bursts", "[show_renderer][gl]") {
  MasterContext context;
  if (!context.current()) {
    WARN("no GL context: the show scene was NOT drawn");
    return;
  }
  const std::string appFolder = K_folders::applicationFolder();
  K_platformHolder<AppFolderPlatform> platform(new AppFolderPlatform(appFolder));
  ReferenceScene reference = newReferenceScene(*platform, appFolder);
  INFO(reference.fault);
  REQUIRE(reference.fault.empty());

  Vey_showRenderer showRenderer(platform.get());
  SceneShowDouble show;
  show.eventRecords = {peonyAt(u"red peony", -120, 0, 1), peonyAt(u"green peony", 0, 0, 2),
                       peonyAt(u"blue peony", 120, 0, 3)};
  REQUIRE(show.terrain()->modify(0, -3000, -5, 200, 3) == 0);
  U_val scene = U_val::newMap();
  for (U_symbol* k : {S::cameraPos.get(), S::cameraOri.get(), S::camera_fovy.get()})
    scene.setAtKey(k, U_val::access(U_val(), reference.scene, U_val(k)));
  showRenderer.buildRenderSceneForShow(scene, U_val::newMap(), show);
  U_val full = reference.scene.clone(1);
  full.mergeDeep(scene);

  Renderer renderer(platform.get());
  REQUIRE(U::waitForTask(renderer.getResetTask(), 300.0).isOk());
  U_val cache = U_val::newMap();
  std::vector<uint8_t> before = frame(renderer, cache, full, -0.5);
  std::vector<uint8_t> burst = frame(renderer, cache, full, reference.firstBreak + 0.5);
  keep("show_scene_before.png", before);
  keep("show_scene_break.png", burst);

  // Sky on top, green ground below the horizon (the frame's middle row).
  std::vector<double> top = rowsMean(before, 0, 8), ground = rowsMean(before, kH - 40, kH);
  INFO("top " << top[0] << " " << top[1] << " " << top[2] << ", ground " << ground[0] << " " << ground[1] << " "
              << ground[2]);
  CHECK(top[0] + top[1] + top[2] > 30);
  CHECK(ground[1] > ground[0]);
  CHECK(ground[1] > ground[2]);
  // Facing north, the top rows show the sky's image as it was drawn,
  // within 10 levels.
  AuthoredSky sky(platform.get(), appFolder);
  REQUIRE(sky.loaded());
  const glm::dvec3 camera(0, reference.height, 200);
  const glm::dvec3 authored = sky.authoredMean(camera, 60, kW, kH, kW / 2 - 20, kW / 2 + 20, 0, 8);
  std::vector<double> north = meanOf(before, kW / 2 - 20, kW / 2 + 20, 0, 8);
  for (int c = 0; c < 3; ++c) {
    INFO("channel " << c << ": shown " << north[size_t(c)] << ", authored " << authored[c]);
    CHECK(std::fabs(north[size_t(c)] - authored[c]) <= 10.0);
  }

  // What the break adds, per third: lit round its break point, its colour
  // leading.
  for (int third = 0; third < 3; ++third) {
    INFO("third " << third);
    double lit = 0, cx = 0, cy = 0, sum[3] = {0, 0, 0};
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = third * kW / 3; x < (third + 1) * kW / 3; ++x) {
        const size_t at = (size_t(y) * kW + size_t(x)) * 3;
        double added[3], weight = 0;
        for (int c = 0; c < 3; ++c)
          weight += added[c] = std::max(0, int(burst[at + size_t(c)]) - int(before[at + size_t(c)]));
        if (weight < 6) continue;
        lit += weight;
        cx += weight * (x + 0.5);
        cy += weight * (y + 0.5);
        for (int c = 0; c < 3; ++c) sum[c] += added[c];
      }
    INFO("lit " << lit << " sums " << sum[0] << " " << sum[1] << " " << sum[2]);
    REQUIRE(lit > 0);
    cx /= lit;
    cy /= lit;
    const glm::dvec2 want = referencePixel(reference, reference.breaks[size_t(third)], kW, kH);
    CHECK(std::fabs(cx - want.x) <= 0.05 * kW);
    CHECK(std::fabs(cy - want.y) <= 0.05 * kW);
    // Red, green and blue from left to right: what each burst adds leads in
    // its own channel.
    for (int c = 0; c < 3; ++c)
      if (c != third) CHECK(sum[third] > sum[c]);
  }
}
