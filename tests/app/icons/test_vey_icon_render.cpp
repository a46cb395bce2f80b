// An effect icon rendered for real: the application on the master GL
// context (EGL surfaceless without a display) renders the queued icon of a
// red peony into the icon cache. The PNG is kept as effect_icon.png in the
// build folder's test-output.
#include <catch.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/icons/vey_icon_cache.h"
#include "app/icons/vey_icon_renderer.h"
#include "app/show/vey_show.h"
#include "app_windows_fixture.h"
#include "icon_render_support.h"
#include "k/k_test_support.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_services.h"
#include "k/win32/k_win32_platform.h"
#include "render_platform.h"
#include "show/show_doubles.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

namespace fs = std::filesystem;

// A session that records the icons it is asked to redraw.
class IconSession : public RecordingSession {
 public:
  IconSession(const Vey_editSessionParams& sessionParams, CallLog* log)
      : RecordingSession(sessionParams, log), log_(log) {}
  int iconCacheChanged(int mode, const U_val& icon) override {
    log_->add("icons " + std::to_string(mode) + " " + (icon.isSymbol() ? U_val(icon).toStdString() : "-"));
    return Ok;
  }

 private:
  CallLog* log_;
};

class IconRecordingApp : public Vey_app {
 public:
  explicit IconRecordingApp(U_evaluator* ev) : Vey_app(ev, true) {}
  CallLog log;
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new IconSession(params, &log);
  }
};

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The share of an image's pixels brighter than the darkest sky (a sum of
// channels above 48), and whether any pixel of it is not black.
struct Brightness {
  double litShare = 0;
  bool anyNotBlack = false;
};

Brightness brightnessOf(const fs::path& file) {
  const std::string png = fileBytes(file);
  K_pixmap image;
  Brightness b;
  if (png.empty() || K_pixmap::newPixmapFromStdFile(reinterpret_cast<const uint8_t*>(png.data()), uint32_t(png.size()),
                                                    &image, u"icon.png") != Ok)
    return b;
  double lit = 0;
  for (int32_t y = 0; y < image.height_; ++y)
    for (int32_t x = 0; x < image.width_; ++x) {
      const uint32_t c = image.pixels_[y * image.stride_ + x];
      const int sum = int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
      if (sum > 0) b.anyNotBlack = true;
      if (sum > 48) lit += 1;
    }
  b.litShare = lit / std::max(1.0, double(image.width_) * image.height_);
  K_pixmap::freePixmap(&image);
  return b;
}

uint32_t bigEndian(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(bytes[at + i]);
  return v;
}

}  // namespace

TEST_CASE("An effect icon renders offscreen into the icon cache", "[app][icons][gl]") {
  appWindowsTest::AppFixture base(true);
  auto render = std::make_unique<InstalledRenderPlatform>(base.ev);
  K_platformServices& services = render->services();
  if (!render->hasGlContext()) {
    WARN("no GL context: the icon was NOT rendered");
    return;
  }
  std::string png;
  {
    IconRecordingApp app(&base.ev);
    U_val none = U_val::newArray();
    app.shows()->newShow(none.getArrayZ());
    U_symbol* peony = U::internSymbol(u"3\" 1.2s Red Peony");
    U_val icon = app.face().effectIconPath(peony, 0.076, 1.7, 99.0, 2.8, -1);
    REQUIRE(icon.isSymbol());
    const fs::path file = Vey_iconCache::iconPathname(icon.getSymbolZ()).toStdString();
    fs::remove(file);
    app.face().notifyDisplayingIcon(icon, peony, 0.076, 1.7, 99.0, 2.8, -1);
    REQUIRE(app.icons()->iconCache().queueLength() == 1);

    // Nothing is rendered before the renderer has its textures.
    bool more = false;
    REQUIRE(app.icons()->processIconRequests(&more) == Ok);
    CHECK(more);
    CHECK(app.icons()->iconCache().queueLength() == 1);
    REQUIRE(rendererStarted(render->platform(), 300.0));
    REQUIRE(app.icons()->rendererReadyForIcons());
    REQUIRE(app.icons()->processIconRequests(&more) == Ok);
    CHECK_FALSE(more);
    // No context is left current, and the show's script and parts tables
    // were asked to redraw the icon.
    CHECK(services.currentGlContext() == nullptr);
    CHECK(app.log.count("icons 0 " + icon.toStdString()) == 2);
    REQUIRE(fs::exists(file));
    png = fileBytes(file);
    fs::create_directories("test-output");
    fs::copy_file(file, "test-output/effect_icon.png", fs::copy_options::overwrite_existing);
    // Written in place of a temporary file: nothing else is left beside it.
    CHECK(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()) == 1);
  }
  render.reset();

  // A 256 x 256 PNG of 8-bit RGB.
  REQUIRE(png.size() > 33);
  CHECK(png.compare(1, 3, "PNG") == 0);
  CHECK(bigEndian(png, 16) == 256);
  CHECK(bigEndian(png, 20) == 256);
  CHECK(int(png[24]) == 8);
  CHECK(int(png[25]) == 2);
  K_pixmap image;
  REQUIRE(K_pixmap::newPixmapFromStdFile(reinterpret_cast<const uint8_t*>(png.data()), uint32_t(png.size()), &image,
                                         u"icon.png") == Ok);
  // The background is the commonest colour; the burst's pixels are red.
  std::map<uint32_t, int> counts;
  for (int32_t y = 0; y < image.height_; ++y)
    for (int32_t x = 0; x < image.width_; ++x) ++counts[image.pixels_[y * image.stride_ + x] & 0xFFFFFF];
  const uint32_t background =
      std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  auto channel = [](uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); };
  double lit = 0, red = 0, green = 0, blue = 0;
  for (int32_t y = 0; y < image.height_; ++y)
    for (int32_t x = 0; x < image.width_; ++x) {
      const uint32_t c = image.pixels_[y * image.stride_ + x];
      const int distance = std::abs(channel(c, 16) - channel(background, 16)) +
                           std::abs(channel(c, 8) - channel(background, 8)) +
                           std::abs(channel(c, 0) - channel(background, 0));
      if (distance <= 24) continue;
      lit += 1;
      red += channel(c, 16);
      green += channel(c, 8);
      blue += channel(c, 0);
    }
  K_pixmap::freePixmap(&image);
  INFO("lit " << lit << " red " << red / std::max(1.0, lit) << " green " << green / std::max(1.0, lit) << " blue "
              << blue / std::max(1.0, lit));
  CHECK(lit > 0.02 * 256 * 256);
  CHECK(red > green);
  CHECK(red > blue);
}

// The numbers the effect tables pass for the generic effects (size in
// metres, duration, height, internal delay in seconds): a shell's internal
// delay is its lift time, from firing to the break at its height, where the
// icon's camera looks; a cake's is its fuse's. Each icon shows its burst: a
// real share of its pixels is lit, never an all-black picture.
TEST_CASE("Effect icons of the generic effects show their bursts", "[app][icons][gl]") {
  appWindowsTest::AppFixture base(true);
  auto render = std::make_unique<InstalledRenderPlatform>(base.ev);
  if (!render->hasGlContext()) {
    WARN("no GL context: no icon was rendered");
    return;
  }
  REQUIRE(rendererStarted(render->platform(), 300.0));
  struct Case {
    const char16_t* description;
    double size, duration, height, delay;
  };
  const Case cases[] = {
      {u"2\" Red Peony", 0.0508, 3.5, 60, 2.1},        {u"3\" Silver Chrysanthemum", 0.0762, 3.5, 100, 3.1},
      {u"4\" Green Crossette", 0.1016, 3.5, 130, 3.6}, {u"5\" Red Peony", 0.127, 3.5, 160, 4.1},
      {u"12\" Red Peony", 0.3048, 4.5, 340, 6.6},      {u"3\" Red Peony", 0.0762, -1, -1, -1},
      {u"3\" 1.2s Red Peony", 0.076, 1.7, 99.0, 2.8},  {u"25 Shot 30s Blue Peony Cake", 0.03, 30, 40, 0},
  };
  const fs::path folder = fs::path(newScratchFolder()) / "icons";
  fs::create_directories(folder);
  Vey_iconRenderer renderer(render->platform());
  int n = 0;
  for (const Case& c : cases) {
    const fs::path file = folder / ("icon" + std::to_string(n++) + ".png");
    IconFilenameRec icon;
    icon.description = U::internSymbol(c.description);
    icon.size = c.size;
    icon.duration = c.duration;
    icon.height = c.height;
    icon.delay = c.delay;
    INFO(U_string::toUtf8String(c.description) << " delay " << c.delay);
    REQUIRE(renderer.renderIconToFile(U_string::fromUtf8String(file.string()).c_str(), 256, 256, icon) == Ok);
    const Brightness b = brightnessOf(file);
    INFO("lit share " << b.litShare);
    CHECK(b.anyNotBlack);
    CHECK(b.litShare > 0.002);
  }
  CHECK(render->services().currentGlContext() == nullptr);
}
