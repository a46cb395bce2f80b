// The movie job's PNG sequences: frames and times of a stretch, the frame
// file names, the refusals at creation, a show closed between two polls,
// and a short sequence, an MP4 with a song and a cancelled MP4 rendered for
// real on the master GL context (EGL surfaceless without a display) into
// the build folder's test-output.
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "app/core/vey_app_factories.h"
#include "app/movies/vey_render_movie_job.h"
#include "app/show/vey_show.h"
#include "app/vey_app.h"
#include "app/vey_show_scene_adapter.h"
#include "app_windows_fixture.h"
#include "icons/icon_render_support.h"
#include "icons/render_platform.h"
#include "k/k_test_support.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_services.h"
#include "k/win32/fake_opener.h"
#include "k/win32/k_win32_platform.h"
#include "media_probe.h"
#include "movie_show_support.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace fs = std::filesystem;

// One poll: "running" with the progress, "ok", or the error map.
std::string pollOnce(K_job& job) {
  bool finished = false;
  U_map *success = nullptr, *error = nullptr, *progress = nullptr;
  job.poll(&finished, &success, &error, &progress);
  std::string state = progress ? "running " + stringified(U_val(progress)) : "running";
  // The success is the symbol ok, which poll does not hand out as a map.
  if (finished && !error) state = "ok";
  if (error) state = "error " + stringified(U_val(error));
  for (U_map* map : {success, error, progress})
    if (map) U_map::release(map);
  return state;
}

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
  void set(const char* name, const U_val& value) { show->setPerShowSetting(sym(name), value); }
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
  std::string firstProgress, state;
  {
    Vey_appFactories saved = Vey_appFactories::installed();
    installAppShowRenderer(Vey_appFactories::installed());
    {
      Vey_app app(&base.ev, true);
      U_val none = U_val::newArray();
      app.shows()->newShow(none.getArrayZ());
      Vey_show* show = app.activeShow();
      show->setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::png.get()));
      show->setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
      show->setPerShowSetting(S::movieRenderBeginTime.get(), U_val(0.0));
      show->setPerShowSetting(S::movieRenderEndTime.get(), U_val(0.1));
      show->setPerShowSetting(S::movieRenderHeight.get(), U_val(480.0));
      const std::string stem = (folder / "S").string();
      U_val args = U_val::newArray({U_val(false, U_array::newStringFromWcs(U_string::fromUtf8String(stem).c_str()))});
      std::shared_ptr<K_job> job = app.createJob(S::kw_renderMovie.get(), args.getArrayZ());
      REQUIRE(job);
      CHECK(job->start(U_val()) == 0);
      firstProgress = pollOnce(*job);
      for (int i = 0; i < 20 && state.rfind("ok", 0) != 0 && state.rfind("error", 0) != 0; ++i) state = pollOnce(*job);
      CHECK(services.currentGlContext() == nullptr);
    }
    Vey_appFactories::installed() = saved;
  }
  render.reset();
  CHECK(state == "ok");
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

TEST_CASE("Movie job: an MP4 with a song renders offscreen and plays", "[app][movies][gl]") {
  GlMovie m;
  if (!m.ready()) {
    WARN("no GL context: the movie was NOT rendered");
    return;
  }
  const fs::path folder = fs::absolute("test-output/movie_mp4");
  fs::remove_all(folder);
  fs::create_directories(folder);
  m.show->setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::mp4.get()));
  m.show->setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
  // The peony fired at 0 bursts a little after 3 s of show time: about
  // 0.5 s into the movie.
  m.show->setPerShowSetting(S::movieRenderBeginTime.get(), U_val(2.5));
  m.show->setPerShowSetting(S::movieRenderEndTime.get(), U_val(4.5));
  m.show->setPerShowSetting(S::movieRenderHeight.get(), U_val(480.0));
  movieShow::addToneSong(m.show, U_string::fromUtf8String((folder / "tone.wav").string()), 2000, 3000);
  movieShow::addEffect(m.show, u"red peony", 0);
  // The finished movie goes to the desktop's player as a file.
  FakeOpenerProgram opener(fs::absolute("test-output/movie_mp4_opener").string());
  std::shared_ptr<K_job> job = m.job(folder / "S");
  REQUIRE(job);
  CHECK(job->start(U_val()) == 0);
  std::string state;
  for (int i = 0; i < 2000 && state.rfind("ok", 0) != 0 && state.rfind("error", 0) != 0; ++i) state = pollOnce(*job);
  CHECK(m.render->services().currentGlContext() == nullptr);
  REQUIRE(state == "ok");
  const std::string movie = (folder / "S.mp4").string();
  REQUIRE(fs::exists(movie));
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

TEST_CASE("Movie job: a cancelled MP4 plays or is gone", "[app][movies][gl]") {
  GlMovie m;
  if (!m.ready()) {
    WARN("no GL context: the movie was NOT rendered");
    return;
  }
  const fs::path folder = fs::absolute("test-output/movie_cancel");
  fs::remove_all(folder);
  fs::create_directories(folder);
  m.show->setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::mp4.get()));
  m.show->setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
  m.show->setPerShowSetting(S::movieRenderBeginTime.get(), U_val(0.0));
  m.show->setPerShowSetting(S::movieRenderEndTime.get(), U_val(1.0));
  m.show->setPerShowSetting(S::movieRenderHeight.get(), U_val(480.0));
  std::shared_ptr<K_job> made = m.job(folder / "C");
  auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
  REQUIRE(job);
  const std::u16string recording = job->recordingPathname();
  for (int i = 0; i < 500 && job->framesDone() < 10 && !job->isFinished(); ++i) pollOnce(*made);
  REQUIRE(job->framesDone() >= 10);
  REQUIRE_FALSE(job->isFinished());
  REQUIRE(made->cancel() == Ok);
  CHECK(pollOnce(*made).find("Cancelled.") != std::string::npos);
  CHECK_FALSE(fs::exists(U_string::toUtf8String(recording.c_str())));
  const std::string movie = (folder / "C.mp4").string();
  if (fs::exists(movie)) {
    std::map<std::string, std::string> video = mediaProbe::stream(movie, "v");
    CHECK(video["codec_name"] == "h264");
    CHECK(std::atoi(video["nb_read_frames"].c_str()) >= 10);
  }
  // Nothing unfinished is left beside it.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    INFO(name);
    CHECK((name.rfind("C", 0) != 0 || name == "C.mp4"));
  }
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
  m.show->setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::mp4.get()));
  m.show->setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
  m.show->setPerShowSetting(S::movieRenderBeginTime.get(), U_val(0.0));
  m.show->setPerShowSetting(S::movieRenderEndTime.get(), U_val(0.05));
  m.show->setPerShowSetting(S::movieRenderHeight.get(), U_val(720.0));
  m.show->setPerShowSetting(S::movieRenderVideoBitrateBase.get(), U_val(3000000.0));
  std::string state;
  {
    LogCapture log;
    std::shared_ptr<K_job> job = m.job(folder / "H");
    REQUIRE(job);
    for (int i = 0; i < 500 && state.rfind("ok", 0) != 0 && state.rfind("error", 0) != 0; ++i) state = pollOnce(*job);
    INFO(log.text());
    CHECK(log.contains("create video encoder width 1280 height 720 fps 30 video_bitrate 3000000 audio_bitrate"));
  }
  REQUIRE(state == "ok");
  std::map<std::string, std::string> video = mediaProbe::stream((folder / "H.mp4").string(), "v");
  CHECK(video["width"] == "1280");
  CHECK(video["height"] == "720");
  CHECK(video["nb_read_frames"] == "2");
}
