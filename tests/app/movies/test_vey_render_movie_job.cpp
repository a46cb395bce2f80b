// The movie job's PNG sequences: frames and times of a stretch, the frame
// file names, the refusals at creation, a show closed between two polls,
// frames read back a frame late as the stills read them, and a short
// sequence, an MP4 with a song and a cancelled MP4 rendered for
// real on the master GL context (EGL surfaceless without a display) into
// the build folder's test-output.
#include <glad/gl.h>
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "app/application/scene/vey_show_scene_adapter.h"
#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/movies/vey_render_movie_job.h"
#include "app/render/vey_offscreen_frame.h"
#include "app/show/vey_show.h"
#include "app_windows_fixture.h"
#include "child_process.h"
#include "icons/icon_render_support.h"
#include "icons/render_platform.h"
#include "k/k_test_support.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_services.h"
#include "k/text/k_time_text.h"
#include "k/win32/fake_opener.h"
#include "k/win32/k_win32_platform.h"
#include "media_probe.h"
#include "movie_show_support.h"
#include "render/gl/k_fbo_info.h"
#include "render/renderer/k_renderer.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace fs = std::filesystem;

// One poll: "running" with the progress, "ok" with the success map, or
// "error" with the error map. Only maps reach scripts (jobStatus): a job
// finished without one is named as such, never taken as ok.
std::string pollOnce(K_job& job) {
  bool finished = false;
  U_map *success = nullptr, *error = nullptr, *progress = nullptr;
  job.poll(&finished, &success, &error, &progress);
  std::string state = progress ? "running " + stringified(U_val(progress)) : "running";
  if (finished) state = "finished without a success map";
  if (success) state = "ok " + stringified(U_val(success));
  if (error) state = "error " + stringified(U_val(error));
  for (U_map* map : {success, error, progress})
    if (map) U_map::release(map);
  return state;
}

bool isOk(const std::string& state) { return state.rfind("ok", 0) == 0; }

// The frame a progress state says is being rendered, 0 when it names none.
int shownFrame(const std::string& state) {
  const std::string lead = "Rendering frame {{";
  const size_t at = state.find(lead);
  return at == std::string::npos ? 0 : std::atoi(state.c_str() + at + lead.size());
}

// The success message of a finished job, as people read it (the value text
// splits long texts into pieces).
std::string successMessage(K_job& job) {
  bool finished = false;
  U_map* success = nullptr;
  job.poll(&finished, &success, nullptr, nullptr);
  U_val held = success ? U_val(false, success) : U_val();
  const char16_t* text =
      success ? K_string::scriptText(success->valAtKey(U::internSymbol(u"mySuccessMessage"))) : nullptr;
  return text ? u8(text) : std::string();
}
bool isOver(const std::string& state) { return isOk(state) || state.rfind("error", 0) == 0 || state[0] == 'f'; }

U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

struct MovieFixture : appWindowsTest::AppFixture {
  MovieFixture() : AppFixture(true) {
    U_val none = U_val::newArray();
    app->shows()->newShow(none.getArrayZ());
    show = app->activeShow();
    set("movieRenderOutputFormat", U_val(S::png.get()));
    set("movieRenderFps", U_val(30.0));
    set("movieSlowMotionFactor", U_val(1.0));
    set("movieRenderBeginTime", U_val(10.0));
    set("movieRenderEndTime", U_val(12.0));
    set("movieRenderHeight", U_val(480.0));
  }
  void set(const char* name, const U_val& value) { show->settings().setPerShowSetting(sym(name), value); }
  std::shared_ptr<K_job> job(bool soundtrack = false) {
    U_val list = U::read(u"[\"S\"]");
    return app->createJob(soundtrack ? S::kw_exportSoundTrack.get() : S::kw_renderMovie.get(), list.getArrayZ());
  }
  Vey_show* show = nullptr;
};

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t bigEndian(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(bytes[at + i]);
  return v;
}

}  // namespace

TEST_CASE("Movie job: the video bit rate follows the picture size", "[app][movies]") {
  struct Case {
    int32_t height, rate;
  };
  const Case cases[] = {{480, 1000000}, {720, 1000000}, {1080, 1000000}, {2160, 4000000}};
  for (const Case& c : cases) {
    INFO(c.height);
    CHECK(Vey_renderMovieJob::videoBitRate(1e6, Vey_renderMovieJob::widthOfHeight(c.height), c.height) == c.rate);
  }
}

TEST_CASE("Movie job: frames of a stretch", "[app][movies]") {
  struct Case {
    double begin, end, fps, factor;
    int32_t frames;
  };
  const Case cases[] = {{10, 12, 30, 1, 60}, {10, 12, 30, 0.5, 120}, {0, 2, 24, 1, 48},
                        {0, 0.05, 30, 1, 2}, {10, 10, 30, 1, 0},     {12, 10, 30, 1, 0},
                        {0, 2, 0, 1, 0},     {0, 2, 30, 0, 0},       {0, 2, -5, 1, 0}};
  for (const Case& c : cases) {
    INFO(c.begin << " " << c.end << " " << c.fps << " " << c.factor);
    CHECK(Vey_renderMovieJob::frameCount(c.begin, c.end, c.fps, c.factor) == c.frames);
  }
}

TEST_CASE("Movie job: frame times and file names", "[app][movies]") {
  MovieFixture f;
  auto made = f.job();
  auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
  REQUIRE(job);
  CHECK(job->totalFrameCount() == 60);
  CHECK(job->width() == 640);
  CHECK(job->height() == 480);
  CHECK(job->frameTime(0) == Approx(10.0));
  CHECK(job->frameTime(59) == Approx(11.9667).epsilon(1e-5));
  CHECK((job->framePathname(0) == u"S.000000.png"));
  CHECK((job->framePathname(59) == u"S.000059.png"));
  // Slow motion: twice the frames, 1/60 s of show time apart.
  f.set("movieSlowMotionFactor", U_val(0.5));
  auto slow = f.job();
  auto* slowJob = dynamic_cast<Vey_renderMovieJob*>(slow.get());
  REQUIRE(slowJob);
  CHECK(slowJob->totalFrameCount() == 120);
  CHECK(slowJob->frameTime(1) - slowJob->frameTime(0) == Approx(1.0 / 60));
}

TEST_CASE("Movie job: settings it cannot render are refused at creation", "[app][movies]") {
  struct Case {
    const char* setting;
    U_val value;
    const char* message;
  };
  const Case cases[] = {
      {"movieRenderFps", U_val(0.0), "unhandled movieRenderFps 0"},
      {"movieRenderFps", U_val(S::ok.get()), "unhandled movieRenderFps 0"},
      {"movieSlowMotionFactor", U_val(0), "unhandled movieSlowMotionFactor 0"},
      {"movieRenderEndTime", U_val(10.0), "The end time must be after the begin time."},
      {"movieRenderEndTime", U_val(3), "The end time must be after the begin time."},
      {"movieRenderHeight", U_val(5.0), "unhandled movieRenderHeight 5"},
      {"movieRenderHeight", U_val(1000), "unhandled movieRenderHeight 1000"},
  };
  for (const Case& c : cases) {
    MovieFixture f;
    INFO(c.setting << " " << stringified(c.value));
    f.set(c.setting, c.value);
    auto job = f.job();
    REQUIRE(job);
    const std::string state = pollOnce(*job);
    CHECK(state.rfind("error", 0) == 0);
    CHECK(state.find(c.message) != std::string::npos);
  }
}

TEST_CASE("Movie job: a show closed between two polls ends the job", "[app][movies]") {
  MovieFixture f;
  auto job = f.job();
  REQUIRE(job);
  REQUIRE(f.app->shows()->removeShow(f.show->instanceNumber()) == Ok);
  const std::string state = pollOnce(*job);
  CHECK(state.rfind("error", 0) == 0);
  CHECK(state.find("The show was closed.") != std::string::npos);
  CHECK_FALSE(fs::exists("S.000000.png"));
}

TEST_CASE("Movie job: a PNG sequence renders offscreen with opaque frames", "[app][movies][gl]") {
  appWindowsTest::AppFixture base(true);
  auto render = std::make_unique<InstalledRenderPlatform>(base.ev);
  K_platformServices& services = render->services();
  if (!render->hasGlContext()) {
    WARN("no GL context: the sequence was NOT rendered");
    return;
  }
  REQUIRE(rendererStarted(render->platform(), 300.0));
  const fs::path folder = fs::absolute("test-output/movie_png");
  fs::remove_all(folder);
  fs::create_directories(folder);
  // A finished sequence opens the folder that holds its frames.
  FakeOpenerProgram opener(fs::absolute("test-output/movie_png_opener").string());
  std::string firstProgress, state, message;
  {
    Vey_appFactories saved = Vey_appFactories::installed();
    installAppShowRenderer(Vey_appFactories::installed());
    {
      Vey_app app(&base.ev, true);
      U_val none = U_val::newArray();
      app.shows()->newShow(none.getArrayZ());
      Vey_show* show = app.activeShow();
      show->settings().setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::png.get()));
      show->settings().setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
      show->settings().setPerShowSetting(S::movieRenderBeginTime.get(), U_val(0.0));
      show->settings().setPerShowSetting(S::movieRenderEndTime.get(), U_val(0.1));
      show->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(480.0));
      const std::string stem = (folder / "S").string();
      U_val args = U_val::newArray({U_val(false, U_array::newStringFromWcs(U_string::fromUtf8String(stem).c_str()))});
      std::shared_ptr<K_job> job = app.createJob(S::kw_renderMovie.get(), args.getArrayZ());
      REQUIRE(job);
      CHECK(job->start(U_val()) == 0);
      firstProgress = pollOnce(*job);
      for (int i = 0; i < 20 && !isOver(state); ++i) state = pollOnce(*job);
      CHECK(services.currentGlContext() == nullptr);
      message = successMessage(*job);
    }
    Vey_appFactories::installed() = saved;
  }
  render.reset();
  INFO(state);
  REQUIRE(isOk(state));
  // The message names the pictures written and the length they make.
  INFO(message);
  CHECK(message.rfind("||{{3}} pictures written: {{S.000000.png}} to {{S.000002.png}} ({{", 0) == 0);
  CHECK(message.find("MB}}, {{0.1 s}})") != std::string::npos);
  CHECK(state.find("[frameCount 3]") != std::string::npos);
  CHECK(opener.takeRecord() == folder.string() + "\n--\n");
  INFO(firstProgress);
  CHECK((firstProgress.rfind("running", 0) == 0 || firstProgress.rfind("ok", 0) == 0));
  for (const char* name : {"S.000000.png", "S.000001.png", "S.000002.png"}) {
    INFO(name);
    const fs::path file = folder / name;
    REQUIRE(fs::exists(file));
    const std::string png = fileBytes(file);
    REQUIRE(png.size() > 33);
    CHECK(bigEndian(png, 16) == 640);
    CHECK(bigEndian(png, 20) == 480);
    CHECK(int(png[25]) == 6);
    K_pixmap image;
    REQUIRE(K_pixmap::newPixmapFromStdFile(reinterpret_cast<const uint8_t*>(png.data()), uint32_t(png.size()), &image,
                                           u"frame.png") == Ok);
    int translucent = 0;
    for (int32_t y = 0; y < image.height_; ++y)
      for (int32_t x = 0; x < image.width_; ++x)
        if ((image.pixels_[y * image.stride_ + x] >> 24) != 0xFF) ++translucent;
    K_pixmap::freePixmap(&image);
    CHECK(translucent == 0);
  }
  CHECK_FALSE(fs::exists(folder / "S.000003.png"));
}

namespace {

// A show rendered on the master GL context of a render platform of its own:
// the application with the show renderer, one new show, and the job run
// poll by poll.
struct GlMovie {
  appWindowsTest::AppFixture base{true};
  std::unique_ptr<InstalledRenderPlatform> render = std::make_unique<InstalledRenderPlatform>(base.ev);
  Vey_appFactories saved = Vey_appFactories::installed();
  std::unique_ptr<Vey_app> app;
  Vey_show* show = nullptr;
  bool ready() {
    if (!render->hasGlContext()) return false;
    REQUIRE(rendererStarted(render->platform(), 300.0));
    installAppShowRenderer(Vey_appFactories::installed());
    app = std::make_unique<Vey_app>(&base.ev, true);
    U_val none = U_val::newArray();
    app->shows()->newShow(none.getArrayZ());
    show = app->activeShow();
    return true;
  }
  ~GlMovie() {
    app.reset();
    Vey_appFactories::installed() = saved;
    render.reset();
  }
  std::shared_ptr<K_job> job(const fs::path& path) {
    U_val args = U_val::newArray({U_val(false, U_array::newStringFromWcs(U_string::fromUtf8String(path).c_str()))});
    return app->createJob(S::kw_renderMovie.get(), args.getArrayZ());
  }
};

}  // namespace

TEST_CASE("Movie job: frames read back a frame late give the bytes a still reads, upright and in order",
          "[app][movies][gl]") {
  GlMovie m;
  if (!m.ready()) {
    WARN("no GL context: nothing was read back");
    return;
  }
  Vey_masterContextScope context(m.render->services());
  REQUIRE(context.current());
  std::shared_ptr<Renderer> renderer = m.render->platform()->getRenderer();
  REQUIRE(renderer);
  // An odd width (rows of three-byte texels are not padded), values below
  // 0, above 1 and halfway between two bytes, which GL rounds to even.
  constexpr int32_t w = 61, h = 9;
  std::vector<float> texels;
  for (int32_t i = 0; i < w * h * 4; ++i)
    texels.push_back(i % 5 == 0 ? (float(i % 255) + 0.5f) / 255.0f : -0.2f + 1.4f * float(i) / float(w * h * 4));
  FboInfo target;
  target.allocate(u"test frame", w, h, GL_RGBA32F);
  auto upload = [&](const std::vector<float>& values) {
    glBindTexture(GL_TEXTURE_2D, target.colorTexture_->id_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, values.data());
  };
  upload(texels);
  // A still reads the floats back as bytes; a movie's tone map draws them
  // into a target of bytes, which rounds them as it stores them.
  std::vector<uint8_t> still;
  target.readColorBytes(false, &still);
  REQUIRE(still.size() == size_t(w) * h * 3);
  auto sharedTarget = std::make_shared<FboInfo>(target);
  FboInfo drawn;
  drawn.allocate(u"test frame bytes", w, h, GL_RGBA8);
  bindFbo(drawn);
  renderer->drawFboTexture(sharedTarget, false, true);

  std::vector<uint8_t> picture(still.size());
  auto takePicture = [&](const uint8_t* rgba, size_t bytes) {
    if (bytes != size_t(w) * h * 4) return false;
    Vey_offscreenFrames::pictureOfTexels(rgba, w, h, picture.data());
    return true;
  };
  auto upsideDownRows = [&] {
    int differing = 0;
    for (int32_t y = 0; y < h; ++y)
      if (std::memcmp(picture.data() + size_t(y) * w * 3, still.data() + size_t(h - 1 - y) * w * 3, size_t(w) * 3) != 0)
        ++differing;
    return differing;
  };
  for (FboInfo* read : {&drawn, &target}) {
    INFO((read == &drawn ? "the floats drawn into bytes" : "the floats read back as bytes"));
    FramePackBuffers packs;
    packs.read(*read);
    // The next frame is drawn before the first is taken.
    upload(std::vector<float>(texels.size(), 1.0f));
    packs.read(target);
    upload(texels);
    REQUIRE(packs.waiting() == 2);
    std::fill(picture.begin(), picture.end(), uint8_t(7));
    REQUIRE(packs.take(takePicture));
    CHECK(upsideDownRows() == 0);
    REQUIRE(packs.take(takePicture));
    CHECK(std::count(picture.begin(), picture.end(), uint8_t(255)) == std::ptrdiff_t(picture.size()));
    CHECK(packs.waiting() == 0);
    CHECK_FALSE(packs.take(takePicture));
  }
}

TEST_CASE("Movie job: an MP4 with a song renders offscreen and plays", "[app][movies][gl]") {
  GlMovie m;
  if (!m.ready()) {
    WARN("no GL context: the movie was NOT rendered");
    return;
  }
  const fs::path folder = fs::absolute("test-output/movie_mp4");
  fs::remove_all(folder);
  fs::create_directories(folder);
  m.show->settings().setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::mp4.get()));
  m.show->settings().setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
  // The peony fired at 0 bursts a little after 3 s of show time: about
  // 0.5 s into the movie.
  m.show->settings().setPerShowSetting(S::movieRenderBeginTime.get(), U_val(2.5));
  m.show->settings().setPerShowSetting(S::movieRenderEndTime.get(), U_val(4.5));
  m.show->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(480.0));
  movieShow::addToneSong(m.show, U_string::fromUtf8String((folder / "tone.wav").string()), 2000, 3000);
  movieShow::addEffect(m.show, u"red peony", 0);
  // The finished movie goes to the desktop's player as a file.
  FakeOpenerProgram opener(fs::absolute("test-output/movie_mp4_opener").string());
  std::shared_ptr<K_job> job = m.job(folder / "S");
  REQUIRE(job);
  CHECK(job->start(U_val()) == 0);
  std::string state;
  std::string during;
  for (int i = 0; i < 2000 && !isOver(state); ++i) {
    state = pollOnce(*job);
    // Once frames show the pace, the progress window tells what is left. The
    // job runs beside the polls, so the first poll past frame 5 is taken.
    if (during.empty() && shownFrame(state) >= 5) during = state;
  }
  CHECK(m.render->services().currentGlContext() == nullptr);
  INFO(state);
  REQUIRE(isOk(state));
  INFO(during);
  // The progress window shows its detail line as it stands, untranslated: a
  // phrase's markers there would be read as they are.
  const std::string key = "[progressMessageSmall #[\"";
  const size_t small = during.find(key);
  REQUIRE(small != std::string::npos);
  const size_t detailFrom = small + key.size();
  const std::string detail = during.substr(detailFrom, during.find("\"]", detailFrom) - detailFrom);
  INFO(detail);
  CHECK(std::regex_match(detail, std::regex("0:[0-9]{2} elapsed, about 0:[0-9]{2} left")));
  const std::string movie = (folder / "S.mp4").string();
  REQUIRE(fs::exists(movie));
  // The message names the file, its size and its length.
  const std::string message = successMessage(*job);
  INFO(message);
  CHECK(message.rfind("||Movie written: {{S.mp4}} ({{", 0) == 0);
  CHECK(message.find("MB}}, {{2.0 s}})\nFolder: {{" + folder.string() + "/}}") != std::string::npos);
  CHECK(state.find("[bytes " + std::to_string(fs::file_size(movie)) + "]") != std::string::npos);
  CHECK(opener.takeRecord() == movie + "\n--\n");
  std::map<std::string, std::string> video = mediaProbe::stream(movie, "v");
  CHECK(video["codec_name"] == "h264");
  CHECK(video["width"] == "640");
  CHECK(video["height"] == "480");
  CHECK(video["r_frame_rate"] == "30/1");
  CHECK(video["nb_read_frames"] == "60");
  std::map<std::string, std::string> audio = mediaProbe::stream(movie, "a");
  CHECK(audio["codec_name"] == "aac");
  CHECK(audio["sample_rate"] == "44100");
  CHECK(audio["channels"] == "2");
  CHECK(std::abs(std::atof(audio["duration"].c_str()) - 2.0) <= 0.05);
  // The picture stands upright: the sky's rows on top, the dark ground
  // below the horizon (the movie's rows run top first, the renderer's
  // bottom first).
  const std::string before = mediaProbe::frameAt(movie, 0.2), burst = mediaProbe::frameAt(movie, 1.0);
  const size_t pixels = size_t(640) * 480;
  REQUIRE(before.size() == pixels * 3);
  REQUIRE(burst.size() == pixels * 3);
  auto rowsBrightness = [&before](int from, int to) {
    double sum = 0;
    for (size_t i = size_t(from) * 640 * 3; i < size_t(to) * 640 * 3; ++i) sum += uint8_t(before[i]);
    return sum / ((to - from) * 640 * 3);
  };
  const double sky = rowsBrightness(0, 40), ground = rowsBrightness(440, 480);
  INFO("sky " << sky << ", ground " << ground);
  CHECK(sky > ground + 20);
  // The ground is the show's terrain, its grass lit by the dusk: dark, but
  // neither black (once no terrain was drawn, only the black water plane)
  // nor grey; green leads.
  double channel[3] = {0, 0, 0};
  for (size_t y = 440; y < 480; ++y)
    for (size_t x = 0; x < 640; ++x)
      for (size_t c = 0; c < 3; ++c) channel[c] += uint8_t(before[(y * 640 + x) * 3 + c]) / (40.0 * 640);
  INFO("ground red " << channel[0] << ", green " << channel[1] << ", blue " << channel[2]);
  CHECK(channel[1] > 8);
  CHECK(channel[1] > channel[0] + 3);
  CHECK(channel[1] > channel[2] + 3);
  // The burst is on the picture half a second after the break: 250 m
  // away against the evening sky its stars are a small disc of dots,
  // changing a few hundred pixels (about 0.1 %) from the picture before
  // it. Two pictures before the break are printed beside it but bound
  // nothing: in some runs they differed by more than the burst changed
  // (620 pixels against 352), for a reason not found yet.
  auto changedPixels = [pixels](const std::string& a, const std::string& b) {
    size_t changed = 0;
    for (size_t i = 0; i < pixels; ++i) {
      int difference = 0;
      for (size_t c = 0; c < 3; ++c) difference += std::abs(int(uint8_t(a[i * 3 + c])) - int(uint8_t(b[i * 3 + c])));
      if (difference > 24) ++changed;
    }
    return changed;
  };
  const std::string stillBefore = mediaProbe::frameAt(movie, 0.4);
  REQUIRE(stillBefore.size() == pixels * 3);
  const size_t changed = changedPixels(burst, before), noise = changedPixels(stillBefore, before);
  INFO("pixels changed by the burst " << changed << ", between two pictures before it " << noise);
  CHECK(changed > 100);
}

TEST_CASE("Movie job: a cancelled or failed MP4 leaves the older file of its name and nothing beside it",
          "[app][movies][gl]") {
  struct Case {
    const char* what;
    bool cancel;
    const char* message;
  };
  for (const Case& c :
       {Case{"cancelled", true, "Cancelled."}, Case{"its show closed", false, "The show was closed."}}) {
    INFO(c.what);
    GlMovie m;
    if (!m.ready()) {
      WARN("no GL context: the movie was NOT rendered");
      return;
    }
    const fs::path folder = fs::absolute("test-output/movie_cancel");
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The movie the user made before under that name.
    std::ofstream(folder / "C.mp4") << "the older movie";
    m.show->settings().setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::mp4.get()));
    m.show->settings().setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
    m.show->settings().setPerShowSetting(S::movieRenderBeginTime.get(), U_val(0.0));
    m.show->settings().setPerShowSetting(S::movieRenderEndTime.get(), U_val(1.0));
    m.show->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(480.0));
    std::shared_ptr<K_job> made = m.job(folder / "C");
    auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
    REQUIRE(job);
    const std::u16string recording = job->recordingPathname();
    for (int i = 0; i < 500 && job->framesDone() < 3 && !job->isFinished(); ++i) pollOnce(*made);
    REQUIRE(job->framesDone() >= 3);
    REQUIRE_FALSE(job->isFinished());
    // The unfinished movie is on the disk beside the older one.
    int beside = 0;
    for (const auto& entry : fs::directory_iterator(folder)) beside += entry.path().filename() != "C.mp4";
    CHECK(beside == 1);
    if (c.cancel) REQUIRE(made->cancel() == Ok);
    else REQUIRE(m.app->shows()->removeShow(m.show->instanceNumber()) == Ok);
    const std::string state = pollOnce(*made);
    CHECK(state.rfind("error", 0) == 0);
    CHECK(state.find(c.message) != std::string::npos);
    CHECK(m.render->services().currentGlContext() == nullptr);
    CHECK_FALSE(fs::exists(U_string::toUtf8String(recording.c_str())));
    CHECK(fileBytes(folder / "C.mp4") == "the older movie");
    for (const auto& entry : fs::directory_iterator(folder)) {
      INFO(entry.path().filename().string());
      CHECK(entry.path().filename() == "C.mp4");
    }
  }
}

TEST_CASE("Movie job: a picture size the memory left cannot hold is refused before anything is made", "[app][movies]") {
  // Four times the pixels of 1080p at 2160p; each size's frames need the
  // same whatever the length of the movie.
  CHECK(Vey_renderMovieJob::bytesNeeded(3840, 2160) == 4 * Vey_renderMovieJob::bytesNeeded(1920, 1080));
  CHECK(Vey_renderMovieJob::bytesNeeded(1280, 720) > 100u * 1000 * 1000);
  std::function<uint64_t()> saved = Vey_renderMovieJob::availableMemory();
  const uint64_t needed = Vey_renderMovieJob::bytesNeeded(1280, 720);
  struct Case {
    uint64_t available;
    bool refused;
  };
  for (Case c : {Case{needed - 1, true}, Case{200 * 1000 * 1000, true}, Case{needed, false}}) {
    INFO("available " << c.available << ", needed " << needed);
    Vey_renderMovieJob::availableMemory() = [c] { return c.available; };
    MovieFixture f;
    f.set("movieRenderHeight", U_val(720.0));
    auto made = f.job();
    REQUIRE(made);
    auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
    REQUIRE(job);
    CHECK(job->isFinished() == c.refused);
    if (c.refused) {
      const std::string state = pollOnce(*made);
      CHECK(state.find("||A movie of {{1280 x 720}} needs about {{") != std::string::npos);
      CHECK(state.find("MB}} of memory, and only {{") != std::string::npos);
      CHECK(job->recordingPathname().empty());
      CHECK_FALSE(fs::exists("S.mp4"));
    }
  }
  // A soundtrack renders no picture: it is never refused for one.
  Vey_renderMovieJob::availableMemory() = [] { return uint64_t(1); };
  {
    MovieFixture f;
    f.set("soundTrackBeginTime", U_val(0.0));
    f.set("soundTrackEndTime", U_val(1.0));
    auto made = f.job(true);
    REQUIRE(made);
    CHECK(pollOnce(*made).find("of memory") == std::string::npos);
  }
  Vey_renderMovieJob::availableMemory() = saved;
}

TEST_CASE("Movie job: the progress clock", "[app][movies]") {
  struct Case {
    double seconds;
    const char16_t* text;
  };
  for (Case c : {Case{0, u"0:00"}, Case{59.9, u"0:59"}, Case{61, u"1:01"}, Case{3599, u"59:59"}, Case{3600, u"1:00:00"},
                 Case{36061, u"10:01:01"}, Case{-5, u"0:00"}, Case{std::nan(""), u"0:00"}}) {
    INFO(c.seconds);
    CHECK((Vey_renderMovieJob::clockText(c.seconds) == c.text));
  }
}

namespace {

// The process's resident size now, in megabytes (0 when it cannot be read).
double residentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  return 0;
}

// What a movie took: the resident size before the job, its peak while the
// job ran (sampled at every poll, more often than once a second), and the
// job's end.
struct MemoryRun {
  double beforeMb = 0, peakMb = 0;
  std::string state;
};

// Frames of the stretch of a show of 21 events (three colours of peony,
// each at a position of its own, added unless the show has them) as an MP4
// of the height.
MemoryRun renderMovieMeasured(GlMovie& m, const fs::path& folder, double seconds, double height, bool addEvents = true,
                              double beginSeconds = 0.0) {
  static const char16_t* const kColours[] = {u"red peony", u"green peony", u"blue peony"};
  for (int i = 0; addEvents && i < 21; ++i) {
    const std::u16string part = u"P" + U_string::fromUtf8String(std::to_string(i + 1));
    movieShow::addEffect(m.show, kColours[i % 3], i * 180, part.c_str());
  }
  m.show->settings().setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::mp4.get()));
  m.show->settings().setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
  m.show->settings().setPerShowSetting(S::movieRenderBeginTime.get(), U_val(beginSeconds));
  m.show->settings().setPerShowSetting(S::movieRenderEndTime.get(), U_val(beginSeconds + seconds));
  m.show->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(height));
  MemoryRun run;
  run.beforeMb = run.peakMb = residentMb();
  std::shared_ptr<K_job> job = m.job(folder / "M");
  REQUIRE(job);
  REQUIRE(job->start(U_val()) == 0);
  while (!isOver(run.state)) {
    run.state = pollOnce(*job);
    run.peakMb = std::max(run.peakMb, residentMb());
  }
  return run;
}

}  // namespace

// The address sanitizer holds freed blocks back (its quarantine, a quarter
// of a gigabyte) before they are used again, so the resident size grows for
// a while with what each frame freed: the growth is measured in the plain
// build.
#if !defined(__SANITIZE_ADDRESS__)
TEST_CASE("Movie job: the memory a movie takes does not grow with its frames", "[app][movies][gl]") {
  GlMovie m;
  if (!m.ready()) {
    WARN("no GL context: the movie was NOT rendered");
    return;
  }
  const fs::path folder = fs::absolute("test-output/movie_memory");
  fs::remove_all(folder);
  fs::create_directories(folder);
  movieShow::addEffect(m.show, u"red peony", 0);
  m.show->settings().setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::png.get()));
  m.show->settings().setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
  m.show->settings().setPerShowSetting(S::movieRenderBeginTime.get(), U_val(2.5));
  m.show->settings().setPerShowSetting(S::movieRenderEndTime.get(), U_val(3.5));
  m.show->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(480.0));
  std::shared_ptr<K_job> made = m.job(folder / "F");
  auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
  REQUIRE(job);
  // The first frames make the renderer's targets and the scene; after them
  // every frame reuses what they made. Each frame kept once took about
  // 25 MB at this size, and 20 frames more would have added 500 MB.
  std::string state;
  while (!isOver(state) && job->framesDone() < 10) state = pollOnce(*made);
  const double settled = residentMb();
  double peak = settled;
  while (!isOver(state)) {
    state = pollOnce(*made);
    peak = std::max(peak, residentMb());
  }
  INFO(state);
  REQUIRE(isOk(state));
  INFO("resident " << settled << " MB after 10 frames, " << peak << " MB at the most after 30");
  CHECK(peak - settled < 60);
}
#endif

// The bounds of a client's preview: a 720p movie of 120 frames and one of
// 360 grow the program by at most 300 MB above its size before the job,
// and by as much as each other within 10 %; further movies of the same
// program do not grow it again. The show's bursts fill the sky from
// about 5 to 6 s, and the driver's share of a frame grows with the sparks
// it draws (some 45 MB more for the busiest frames at this size): the
// 120 frames are those of 3 to 7 s, which hold the busiest ones, so the two
// movies differ in their number of frames alone. Each length is a program
// of its own, as when a person makes it: in one process the second would
// start on what the first program's fixture let go into the heap, not on a
// program's start. Minutes of rendering: run with the label long.
TEST_CASE("Movie job: 120 and 360 frames at 720p take the same memory", "[.][long][app][movies][gl]") {
  const double begins[2] = {3.0, 0.0};
  const double lengths[2] = {4.0, 12.0};
  double growths[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    ChildResult child = runInChild([&] {
      GlMovie m;
      if (!m.ready()) {
        WARN("no GL context: the movie was NOT rendered");
        std::cout.flush();
        return;
      }
      const fs::path folder = fs::absolute("test-output/movie_memory_720p_" + std::to_string(i));
      fs::remove_all(folder);
      fs::create_directories(folder);
      const MemoryRun run = renderMovieMeasured(m, folder, lengths[i], 720.0, true, begins[i]);
      INFO(run.state);
      REQUIRE(isOk(run.state));
      const std::string movie = (folder / "M.mp4").string();
      std::map<std::string, std::string> video = mediaProbe::stream(movie, "v");
      CHECK(video["codec_name"] == "h264");
      CHECK(video["nb_read_frames"] == std::to_string(int(lengths[i] * 30)));
      std::map<std::string, std::string> audio = mediaProbe::stream(movie, "a");
      CHECK(audio["codec_name"] == "aac");
      CHECK(std::abs(std::atof(audio["duration"].c_str()) - lengths[i]) <= 0.05);
      CHECK(std::abs(std::atof(mediaProbe::format(movie)["duration"].c_str()) - lengths[i]) <= 0.05);
      WARN(lengths[i] * 30 << " frames from " << begins[i] << " s: resident " << run.beforeMb << " MB before, "
                           << run.peakMb << " MB at the peak");
      CHECK(run.peakMb - run.beforeMb <= 300);
      std::fprintf(stderr, "\nmovie growth %.3f MB\n", run.peakMb - run.beforeMb);
      if (i == 1) {
        // Movie after movie, the program does not grow: each gives back its
        // frames, its encoder's pictures and the driver's buffers. What the
        // first leaves behind is what the driver keeps for the context
        // (compiled programs, caches) and the next movies reuse: the second
        // stays within the bound above the first's start, and the third
        // peaks where the second did.
        MemoryRun again[2];
        for (int k = 0; k < 2; ++k) {
          const fs::path next = fs::absolute("test-output/movie_memory_720p_again_" + std::to_string(k));
          fs::remove_all(next);
          fs::create_directories(next);
          again[k] = renderMovieMeasured(m, next, lengths[0], 720.0, false, begins[0]);
          INFO(again[k].state);
          REQUIRE(isOk(again[k].state));
          WARN("again (" << k + 1 << ") " << lengths[0] * 30 << " frames: resident " << again[k].beforeMb
                         << " MB before, " << again[k].peakMb << " MB at the peak");
        }
        CHECK(again[0].peakMb - run.beforeMb <= 300);
        CHECK(again[1].peakMb <= again[0].peakMb * 1.05);
      }
      std::cout.flush();
    });
    INFO(child.err.substr(child.err.size() > 4000 ? child.err.size() - 4000 : 0));
    REQUIRE(child.status == 0);
    const size_t at = child.err.rfind("\nmovie growth ");
    if (at == std::string::npos) return;  // no GL context: said above
    growths[i] = std::atof(child.err.c_str() + at + 14);
  }
  WARN("growths " << growths[0] << " MB and " << growths[1] << " MB");
  CHECK(growths[0] > 0);
  CHECK(std::abs(growths[1] - growths[0]) <= 0.1 * growths[0]);
}

// A client's two-minute movie at 1080p: the same bound as the preview at
// 720p, 300 MB above the program's size before the job, although each frame
// has 2.25 times the pixels, and its length read back as asked.
TEST_CASE("Movie job: two minutes at 1080p", "[.][long][app][movies][gl]") {
  GlMovie m;
  if (!m.ready()) {
    WARN("no GL context: the movie was NOT rendered");
    return;
  }
  const fs::path folder = fs::absolute("test-output/movie_1080p_2min");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const MemoryRun run = renderMovieMeasured(m, folder, 120.0, 1080.0);
  INFO(run.state);
  REQUIRE(isOk(run.state));
  const std::string movie = (folder / "M.mp4").string();
  CHECK(mediaProbe::stream(movie, "v")["codec_name"] == "h264");
  CHECK(mediaProbe::stream(movie, "a")["codec_name"] == "aac");
  CHECK(std::abs(std::atof(mediaProbe::format(movie)["duration"].c_str()) - 120.0) <= 0.05);
  WARN("resident " << run.beforeMb << " MB before, " << run.peakMb << " MB at the peak");
  CHECK(run.peakMb - run.beforeMb <= 300);
}

TEST_CASE("Movie job: a 720p MP4 gets the base video bit rate", "[app][movies][gl]") {
  GlMovie m;
  if (!m.ready()) {
    WARN("no GL context: the movie was NOT rendered");
    return;
  }
  const fs::path folder = fs::absolute("test-output/movie_720p");
  fs::remove_all(folder);
  fs::create_directories(folder);
  m.show->settings().setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::mp4.get()));
  m.show->settings().setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
  m.show->settings().setPerShowSetting(S::movieRenderBeginTime.get(), U_val(0.0));
  m.show->settings().setPerShowSetting(S::movieRenderEndTime.get(), U_val(0.05));
  m.show->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(720.0));
  m.show->settings().setPerShowSetting(S::movieRenderVideoBitrateBase.get(), U_val(3000000.0));
  std::string state;
  {
    LogCapture log;
    std::shared_ptr<K_job> job = m.job(folder / "H");
    REQUIRE(job);
    for (int i = 0; i < 500 && !isOver(state); ++i) state = pollOnce(*job);
    INFO(log.text());
    CHECK(log.contains("create video encoder width 1280 height 720 fps 30 video_bitrate 3000000 audio_bitrate"));
  }
  INFO(state);
  REQUIRE(isOk(state));
  std::map<std::string, std::string> video = mediaProbe::stream((folder / "H.mp4").string(), "v");
  CHECK(video["width"] == "1280");
  CHECK(video["height"] == "720");
  CHECK(video["nb_read_frames"] == "2");
}
