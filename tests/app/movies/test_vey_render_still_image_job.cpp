// The still image job: its size table and pathname, the refusals at
// creation (no show, a height outside the table) that write nothing, the
// show's current time without a timeline, a show closed before the picture
// is taken, and one still of a show rendered for real on the master GL
// context (EGL surfaceless without a display), kept as still_720p.png in
// the build folder's test-output, whose success names the file.
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "app/application/scene/vey_show_scene_adapter.h"
#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/movies/vey_render_still_image_job.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/sound/vey_playback_songs.h"
#include "app_windows_fixture.h"
#include "icons/icon_render_support.h"
#include "icons/render_platform.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_services.h"
#include "k/text/k_time_text.h"
#include "k/win32/fake_opener.h"
#include "k/win32/k_win32_platform.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace fs = std::filesystem;

// The state after one poll: "running", "ok" with the success map, or
// "error" with the error map. Only maps reach scripts (jobStatus): a job
// finished without one is named as such, never taken as ok.
std::string pollOnce(K_job& job) {
  // The pointers start null, so a map that poll leaves alone counts as absent. The error is looked
  // at last and wins over a success handed out with it.
  bool finished = false;
  U_map *success = nullptr, *error = nullptr, *progress = nullptr;
  job.poll(&finished, &success, &error, &progress);
  std::string state = "running";
  if (finished) state = "finished without a success map";
  if (success) state = "ok " + stringified(U_val(success));
  if (error) state = "error " + stringified(U_val(error));
  // Each map poll hands out comes with a reference that the caller must give back. The text in
  // state was built before this, so nothing reads a map after its release.
  for (U_map* map : {success, error, progress})
    if (map) U_map::release(map);
  return state;
}

// The success message of a finished job, as people read it (the value text
// splits long texts into pieces).
std::string successMessage(K_job& job) {
  // This polls a job that pollOnce has already seen finish, so it counts on a finished job handing
  // out its success map again. It must be called while the job still exists.
  bool finished = false;
  U_map* success = nullptr;
  job.poll(&finished, &success, nullptr, nullptr);
  // held takes over the reference poll handed out, in place of an explicit release, and keeps the
  // map alive while text points into it. The returned string is a copy.
  U_val held = success ? U_val(false, success) : U_val();
  const char16_t* text =
      success ? K_string::scriptText(success->valAtKey(U::internSymbol(u"mySuccessMessage"))) : nullptr;
  return text ? u8(text) : std::string();
}

struct StillFixture : appWindowsTest::AppFixture {
  StillFixture() : AppFixture(true) {
    U_val none = U_val::newArray();
    app->shows()->newShow(none.getArrayZ());
  }
  // The arguments are written as the script reader takes them, for example ["t" 4.5]. The list is
  // dropped on return, so whatever the job needs later it must have copied or retained during
  // createJob.
  std::shared_ptr<K_job> job(const char16_t* args) {
    U_val list = U::read(args);
    return app->createJob(S::kw_renderStillImage.get(), list.getArrayZ());
  }
  // Null when createJob made some other kind of job or none. The pointer is borrowed: made has to
  // outlive it.
  Vey_renderStillImageJob* still(const std::shared_ptr<K_job>& made) {
    return dynamic_cast<Vey_renderStillImageJob*>(made.get());
  }
};

// Binary mode keeps the bytes as they are on platforms that translate line ends, which would shift
// the offsets checked below. A file that cannot be opened gives an empty string.
std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Needs at + 4 bytes, which the caller checks. The cast to uint8_t matters: 720 is stored as 00 00
// 02 D0, and a signed char D0 would widen to FFFFFFD0 and overwrite the 02 shifted in before it.
uint32_t bigEndian(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(bytes[at + i]);
  return v;
}

}  // namespace

TEST_CASE("Still image job: sizes, pathnames and refusals", "[app][movies]") {
  SECTION("the heights of the table, and no other") {
    struct Case {
      int32_t height, width;
    };
    // A width of 0 is the answer for a height the table does not hold, 0 itself included.
    for (Case c : {Case{720, 1280}, Case{1080, 1920}, Case{2160, 3840}, Case{480, 0}, Case{5, 0}, Case{0, 0}})
      CHECK(Vey_renderStillImageJob::widthOfHeight(c.height) == c.width);
  }
  SECTION("the pathname gets .png unless it has it") {
    StillFixture f;
    // The job takes its height and width at creation, as the checks without any poll show, so the
    // setting has to be made first.
    f.app->activeShow()->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(720.0));
    struct Case {
      const char16_t* args;
      std::u16string path;
    };
    // The extension is compared without regard to case, so a.PNG stays as it is. Another extension
    // is not replaced: b.jpg becomes b.jpg.png.
    for (const Case& c : {Case{u"[\"out/still\"]", u"out/still.png"}, Case{u"[\"a.PNG\"]", u"a.PNG"},
                          Case{u"[\"b.jpg\"]", u"b.jpg.png"}}) {
      auto made = f.job(c.args);
      REQUIRE(f.still(made));
      CHECK((f.still(made)->outputPathname() == c.path));
      CHECK(f.still(made)->width() == 1280);
      CHECK(f.still(made)->height() == 720);
    }
  }
  SECTION("a height outside the table, or no pathname, ends the job with an error at once") {
    StillFixture f;
    f.app->activeShow()->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(480.0));
    // A refusal does not make createJob answer null. The job is made, holds the error and gives it
    // at the first poll, without start being called.
    auto made = f.job(u"[\"x\"]");
    REQUIRE(made);
    CHECK(pollOnce(*made).find("unhandled movieRenderHeight 480") != std::string::npos);
    // The height is a valid one again, so the empty argument list is the only ground left for the
    // error.
    f.app->activeShow()->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(1080));
    auto unnamed = f.job(u"[]");
    REQUIRE(unnamed);
    CHECK(pollOnce(*unnamed).rfind("error", 0) == 0);
  }
  SECTION("a number after the pathname is the time of the picture; anything else is refused") {
    StillFixture f;
    f.app->activeShow()->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(720.0));
    struct Case {
      const char16_t* args;
      double seconds;  // -1: refused
    };
    // Whole and fractional numbers both serve as the time, and 0.0 stands in when none is given. A
    // negative number, a number in quotes and one as large as 100000.0 are refused.
    for (const Case& c : {Case{u"[\"t\"]", 0.0}, Case{u"[\"t\" 4.5]", 4.5}, Case{u"[\"t\" 3]", 3.0},
                          Case{u"[\"t\" -1.0]", -1}, Case{u"[\"t\" \"4.5\"]", -1}, Case{u"[\"t\" 100000.0]", -1}}) {
      INFO(U_val(c.args).toStdString());
      auto made = f.job(c.args);
      REQUIRE(f.still(made));
      if (c.seconds < 0) {
        CHECK(pollOnce(*made).find("not a number of seconds") != std::string::npos);
      } else {
        CHECK(f.still(made)->timeSeconds() == c.seconds);
      }
    }
  }
  SECTION("without an active show the job says so at once and writes nothing") {
    appWindowsTest::AppFixture f(true);
    // A file left by an earlier run would make the check for its absence fail.
    fs::remove("noshow.png");
    U_val list = U::read(u"[\"noshow.png\"]");
    std::shared_ptr<K_job> made = f.app->createJob(S::kw_renderStillImage.get(), list.getArrayZ());
    REQUIRE(made);
    const std::string state = pollOnce(*made);
    CHECK(state.rfind("error", 0) == 0);
    CHECK(state.find("||Please open or create a show first.") != std::string::npos);
    CHECK_FALSE(fs::exists("noshow.png"));
  }
  SECTION("a height outside the table writes no file and never answers a success") {
    StillFixture f;
    fs::remove("tall.png");
    // A number missing from the table, a larger one given as an integer, and a symbol that is no
    // number at all have to end in the same error.
    for (U_val height : {U_val(480.0), U_val(4320), U_val(S::ok.get())}) {
      INFO(stringified(height));
      f.app->activeShow()->settings().setPerShowSetting(S::movieRenderHeight.get(), height);
      auto made = f.job(u"[\"tall\"]");
      REQUIRE(made);
      std::string state;
      // Only the last of the three answers is checked: the error must still stand on later polls
      // and not give way to a success.
      for (int i = 0; i < 3; ++i) state = pollOnce(*made);
      CHECK(state.rfind("error", 0) == 0);
      CHECK(state.find("unhandled movieRenderHeight") != std::string::npos);
      CHECK_FALSE(fs::exists("tall.png"));
    }
  }
}

TEST_CASE("Still image job: without a design window the picture is at the show's current time", "[app][movies]") {
  // The console program has no timeline: its current time is where
  // playback stands, which gotoTime moves.
  Vey_appFactories& factories = Vey_appFactories::installed();
  const auto savedPlayback = factories.playback;
  // Playback has to be installed before the fixture builds its application. The factories are
  // shared by the whole program, so the earlier one is put back as soon as the application exists.
  installAppPlayback(factories);
  StillFixture f;
  factories.playback = savedPlayback;
  f.app->activeShow()->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(720.0));
  REQUIRE(f.app->activeShow()->designWindow() == nullptr);
  for (double seconds : {2.5, 61.25, 0.0}) {
    INFO(seconds);
    U_val to = U_val::newArray({U_val(seconds)});
    REQUIRE(f.app->sound()->gotoTimeForScript(to.getArrayZ()) == U_val(S::ok.get()));
    // A new job for each time, since the time is settled at creation. The final 0.0 shows that
    // going back is followed too.
    auto made = f.job(u"[\"at\"]");
    REQUIRE(f.still(made));
    CHECK(f.still(made)->timeSeconds() == Approx(seconds));
  }
}

TEST_CASE("Still image job: a show closed before the picture ends the job", "[app][movies]") {
  StillFixture f;
  Vey_show* show = f.app->activeShow();
  show->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(720.0));
  auto made = f.job(u"[\"closed\"]");
  REQUIRE(made);
  // The job was made while the show was open and has not been polled yet, so it must notice by
  // itself that the show is gone. The show pointer is not used after this line.
  REQUIRE(f.app->shows()->removeShow(show->instanceNumber()) == Ok);
  const std::string state = pollOnce(*made);
  CHECK(state.rfind("error", 0) == 0);
  CHECK(state.find("The show was closed.") != std::string::npos);
  CHECK_FALSE(fs::exists("closed.png"));
}

TEST_CASE("Still image job: a 720p still renders offscreen into an RGB PNG", "[app][movies][gl]") {
  appWindowsTest::AppFixture base(true);
  // Held by pointer so that it can be taken down at a chosen moment, after the application that
  // draws with it.
  auto render = std::make_unique<InstalledRenderPlatform>(base.ev);
  K_platformServices& services = render->services();
  if (!render->hasGlContext()) {
    WARN("no GL context: the still was NOT rendered");
    return;
  }
  REQUIRE(rendererStarted(render->platform(), 300.0));
  fs::create_directories("test-output");
  const fs::path file = fs::absolute("test-output/still_720p.png");
  fs::remove(file);
  // The finished picture goes to the desktop's viewer as a file.
  FakeOpenerProgram opener(fs::absolute("test-output/still_opener").string());
  std::string state, message;
  {
    // A full copy of the factories, put back only after the inner block has destroyed the
    // application built from them.
    Vey_appFactories saved = Vey_appFactories::installed();
    installAppShowRenderer(Vey_appFactories::installed());
    {
      Vey_app app(&base.ev, true);
      U_val none = U_val::newArray();
      app.shows()->newShow(none.getArrayZ());
      app.activeShow()->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(720.0));
      // The stem: the job appends ".png".
      const std::string stem = file.string().substr(0, file.string().size() - 4);
      U_val args = U_val::newArray({U_val(false, U_array::newStringFromWcs(U_string::fromUtf8String(stem).c_str()))});
      std::shared_ptr<K_job> job = app.createJob(S::kw_renderStillImage.get(), args.getArrayZ());
      REQUIRE(job);
      CHECK(job->start(U_val()) == 0);
      // Stops at the first answer other than "running". The limit of five polls keeps a job that
      // never finishes from hanging the test.
      for (int i = 0; i < 5 && (state.empty() || state == "running"); ++i) state = pollOnce(*job);
      // The job must not leave its GL context current once it has finished.
      CHECK(services.currentGlContext() == nullptr);
      message = successMessage(*job);
    }
    Vey_appFactories::installed() = saved;
  }
  render.reset();
  INFO(state);
  REQUIRE(state.rfind("ok", 0) == 0);
  REQUIRE(fs::exists(file));
  // The message names the file, its picture size and bytes, and the show
  // time it shows.
  INFO(message);
  CHECK(message.rfind("||Picture written: {{still_720p.png}} ({{1280 x 720}}, {{", 0) == 0);
  CHECK(message.find("MB}}) at {{0.000 s}}\nFolder: {{" + file.parent_path().string() + "/}}") != std::string::npos);
  CHECK(state.find("[bytes " + std::to_string(fs::file_size(file)) + "]") != std::string::npos);
  CHECK(opener.takeRecord() == file.string() + "\n--\n");
  const std::string png = fileBytes(file);
  // 1280 x 720, 8-bit RGB without alpha.
  REQUIRE(png.size() > 33);
  // The PNG signature takes 8 bytes and the IHDR chunk 25, hence the 33 above. Width starts at
  // byte 16 and height at 20; byte 24 is the bit depth and byte 25 the colour type, where 2 means
  // RGB.
  CHECK(png.compare(1, 3, "PNG") == 0);
  CHECK(bigEndian(png, 16) == 1280);
  CHECK(bigEndian(png, 20) == 720);
  CHECK(int(png[24]) == 8);
  CHECK(int(png[25]) == 2);
  K_pixmap image;
  REQUIRE(K_pixmap::newPixmapFromStdFile(reinterpret_cast<const uint8_t*>(png.data()), uint32_t(png.size()), &image,
                                         u"still.png") == Ok);
  std::set<uint32_t> colours;
  // Every fourth pixel both ways, 320 x 180 = 57600 samples. Rows are stepped by the stride, which
  // need not equal the width, and the mask drops the top byte so that only the colour counts.
  for (int32_t y = 0; y < image.height_; y += 4)
    for (int32_t x = 0; x < image.width_; x += 4) colours.insert(image.pixels_[y * image.stride_ + x] & 0xFFFFFF);
  K_pixmap::freePixmap(&image);
  INFO("distinct colours " << colours.size());
  // An empty or evenly filled picture would give one colour or very few.
  CHECK(colours.size() > 16);
}
