// The reference render, kept in the product so that the console program's
// render command checks the whole frame road on the machine's own GL
// driver: three peonies of test/render/reference_events.txt (red, green and
// blue, side by side) parsed, built and compiled without randomness, seen
// from 200 m south at their mean break height, rendered at 640 x 360 half a
// second before firing and half a second after the first break, tone
// mapped as the canvases do and written as PNGs: into $CORVEL_TEST_OUTPUT
// when set (the tests set it to the build folder's test-output), else into
// the per-user temp folder.
//
// Before firing every pixel is the tone-mapped background; after the break
// the lit pixels of each third of the frame gather round that third's
// projected break point in its own colour, at least twice each other
// channel with the smoke and without it; a second render writes the same
// bytes.
#include <catch.hpp>

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "k/files/k_posix_files.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "k/util/k_fireworks_util.h"
#include "render/definitions/vey_particle_services.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_render_values.h"
#include "render/renderer/k_reference_scene.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 360;

// A platform of its own on the application folder, reading real files and
// their times, with the program's particle services.
class ReferencePlatform : public K_platformApi {
 public:
  explicit ReferencePlatform(const std::string& folder) : folder_(U_string::fromUtf8String(folder)) {
    installParticleServices(services());
  }
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }
  int uncachedFileModTime(uint64_t* out, const char16_t* pathname) override { return K_posix::modTime(out, pathname); }

 private:
  std::u16string folder_;
};

// The master context current for the scope, the previous one after.
class MasterContextScope {
 public:
  MasterContextScope() : services_(K_platformServices::installed()) {
    // The console program's menu runs before any platform has installed
    // the context services: without a display they give EGL surfaceless.
    if (!services_.masterGlContext) installGlContextServices(services_);
    previous_ = services_.currentGlContext ? services_.currentGlContext() : nullptr;
    master_ = services_.masterGlContext ? services_.masterGlContext() : nullptr;
    if (master_) services_.makeGlContextCurrent(master_);
  }
  ~MasterContextScope() {
    if (master_) services_.makeGlContextCurrent(previous_);
  }
  MasterContextScope(const MasterContextScope&) = delete;
  MasterContextScope& operator=(const MasterContextScope&) = delete;
  bool current() const { return master_ != nullptr; }

 private:
  K_platformServices& services_;
  K_glContext* previous_ = nullptr;
  K_glContext* master_ = nullptr;
};

// One frame rendered to completion and tone mapped as a canvas shows it:
// 8-bit RGB, rows top first.
std::vector<uint8_t> renderFrame(Renderer& renderer, const U_val& renderCache, const U_val& scene, double time) {
  DrawParams params((uint64_t(uint32_t(kHeight)) << 32) | uint32_t(kWidth));
  params.render_scene = scene;
  params.time = time;
  std::shared_ptr<U_task> task = renderer.createFrameTask(params, renderCache);
  while (!task->promise_->poll(1000)) {}
  U_val frameCount = task->state_.getMapZ()->valAtKey(S::accumulated_frame_count.get());
  U_val inputs = U_val::newArray({task->state_[U_val(S::output_fbo.get())]});
  U_val prescales = U_val::newArray({U_val(1.0 / (frameCount.isInt() ? std::max(1, frameCount.getIntZ()) : 1))});
  for (U_symbol* name : {S::ui3d.get(), S::small_blur_out.get()}) {
    U_val entry = U_val::access(U_val(), renderCache, U_val(S::n_main.get()), U_val(name));
    if (entry.isArray() && entry.length() >= 4) {
      inputs.push(entry[3]);
      prescales.push(U_val(1.0));
    }
  }
  double stops = 0;
  U_val::access(U_val(0.0), scene, S::cameraExposureStops.get()).doublePermissive(&stops);
  U_val mapped = renderer.tonemap(renderCache, inputs, prescales, std::pow(2.0, stops));
  std::shared_ptr<FboInfo> out;
  REQUIRE(fboInfoFromVal(mapped[U_val(S::output_fbo.get())], &out) == Ok);
  REQUIRE(out->width_ == kWidth);
  REQUIRE(out->height_ == kHeight);
  std::vector<float> texels = out->readColorPixels(0);
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        float v = texels[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4 + size_t(c)];
        rgb[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(c)] =
            uint8_t(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
      }
  return rgb;
}

std::string outputFolder() {
  const char* chosen = std::getenv("CORVEL_TEST_OUTPUT");
  std::string folder = chosen && *chosen ? std::string(chosen)
                                         : U_string::toUtf8String(K_folders::inUserFolder(u"temp").getWcsPermissive());
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The frames are held top row first for the checks; the writer takes the
// bottom row first, as GL reads pixels back.
std::string writePng(const std::string& folder, const char* name, const std::vector<uint8_t>& rgb) {
  std::string path = folder + "/" + name;
  const size_t rowBytes = size_t(kWidth) * 3;
  std::vector<uint8_t> bottomFirst(rgb.size());
  for (int32_t y = 0; y < kHeight; ++y)
    std::copy_n(rgb.begin() + std::ptrdiff_t(size_t(kHeight - 1 - y) * rowBytes), rowBytes,
                bottomFirst.begin() + std::ptrdiff_t(size_t(y) * rowBytes));
  REQUIRE(writePngFile(U_string::fromUtf8String(path).c_str(), kWidth, kHeight, bottomFirst.data(), false) == Ok);
  U_LOG(u"reference render: ~p", U_val(U_string::fromUtf8String(path).c_str()));
  return path;
}

// The lit pixels of one third of the frame: their centroid and their
// summed channels.
struct Third {
  double lit = 0, cx = 0, cy = 0;
  double spread = 0;  // the lit pixels' root-mean-square distance from their centroid
  double sum[3] = {0, 0, 0};
};

Third thirdOf(const std::vector<uint8_t>& rgb, int third) {
  Third t;
  double squares = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = third * kWidth / 3; x < (third + 1) * kWidth / 3; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * kWidth + size_t(x)) * 3];
      const double weight = double(p[0]) + p[1] + p[2];
      if (weight == 0) continue;
      t.lit += weight;
      t.cx += weight * (x + 0.5);
      t.cy += weight * (y + 0.5);
      squares += weight * ((x + 0.5) * (x + 0.5) + (y + 0.5) * (y + 0.5));
      for (int c = 0; c < 3; ++c) t.sum[c] += p[c];
    }
  if (t.lit > 0) {
    t.cx /= t.lit, t.cy /= t.lit;
    t.spread = std::sqrt(std::max(0.0, squares / t.lit - t.cx * t.cx - t.cy * t.cy));
  }
  return t;
}

}  // namespace

TEST_CASE("reference_rendering_test", "[render][slow]") {
  MasterContextScope context;
  REQUIRE(context.current());
  const std::string appFolder = K_folders::applicationFolder();
  REQUIRE_FALSE(appFolder.empty());
  K_platformHolder<ReferencePlatform> platform(new ReferencePlatform(appFolder));

  ReferenceScene reference = newReferenceScene(*platform, appFolder);
  INFO(reference.fault);
  REQUIRE(reference.fault.empty());
  REQUIRE(reference.breaks.size() == 3);
  const U_val& scene = reference.scene;
  const double firstBreak = reference.firstBreak;

  Renderer renderer(platform.get());
  REQUIRE(U::waitForTask(renderer.getResetTask(), 300.0).isOk());
  const std::string folder = outputFolder();
  std::string firstBytes[2];
  for (int run = 0; run < 2; ++run) {
    U_val renderCache = U_val::newMap();
    std::vector<uint8_t> before = renderFrame(renderer, renderCache, scene, -0.5);
    std::vector<uint8_t> burst = renderFrame(renderer, renderCache, scene, firstBreak + 0.5);
    std::string beforePath = writePng(folder, run == 0 ? "reference_before.png" : "reference_before_again.png", before);
    std::string burstPath = writePng(folder, run == 0 ? "reference_break.png" : "reference_break_again.png", burst);
    std::string bytes = readBytes(beforePath) + readBytes(burstPath);
    REQUIRE_FALSE(bytes.empty());
    if (run == 1) {
      CHECK(bytes == firstBytes[0]);
      break;
    }
    firstBytes[0] = bytes;

    // Before firing: the background everywhere (nothing but black is drawn).
    const uint8_t* background = before.data();
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); i += 3)
      if (before[i] != background[0] || before[i + 1] != background[1] || before[i + 2] != background[2]) ++differing;
    CHECK(differing == 0);

    // After the break: each third lit round its break point, in its colour.
    for (int third = 0; third < 3; ++third) {
      INFO("third " << third);
      Third t = thirdOf(burst, third);
      REQUIRE(t.lit > 0);
      const glm::dvec2 at = referencePixel(reference, reference.breaks[size_t(third)], kWidth, kHeight);
      CHECK(std::fabs(t.cx - at.x) <= 0.05 * kWidth);
      CHECK(std::fabs(t.cy - at.y) <= 0.05 * kWidth);
      // Half a second after the break the stars have flown apart: their
      // light spreads over more than 5 m round the break point (air drag
      // far too strong would keep them within a metre of it).
      const glm::dvec2 aside =
          referencePixel(reference, reference.breaks[size_t(third)] + glm::vec3(5.0f, 0.0f, 0.0f), kWidth, kHeight);
      INFO("spread " << t.spread << " px, 5 m are " << std::fabs(aside.x - at.x) << " px");
      CHECK(t.spread > std::fabs(aside.x - at.x));
      // Red on the left, green in the middle, blue on the right: the
      // channel of the third's colour is at least twice each other one.
      // The smoke the stars leave covers many more pixels than the stars
      // do; lit by the burning stars round it, it takes their colour over
      // the grey of the ambient light.
      INFO("sums " << t.sum[0] << " " << t.sum[1] << " " << t.sum[2]);
      for (int c = 0; c < 3; ++c)
        if (c != third) CHECK(t.sum[third] >= 2.0 * t.sum[c]);
    }

    // The stars' own light, the smoke left out: each third's colour is at
    // least twice each other channel.
    U_val smokeless = scene.clone(1);
    smokeless.setAtKey(S::drawSmoke.get(), U_val(false));
    std::vector<uint8_t> stars = renderFrame(renderer, renderCache, smokeless, firstBreak + 0.5);
    writePng(folder, "reference_break_without_smoke.png", stars);
    for (int third = 0; third < 3; ++third) {
      Third t = thirdOf(stars, third);
      INFO("third " << third << " without smoke: sums " << t.sum[0] << " " << t.sum[1] << " " << t.sum[2]);
      REQUIRE(t.lit > 0);
      for (int c = 0; c < 3; ++c)
        if (c != third) CHECK(t.sum[third] >= 2.0 * t.sum[c]);
    }
  }
}
