// The icon cache's records, requests, read-back and regeneration against a
// host double on real files of the test's per-user folder.
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/icons/vey_icon_cache.h"
#include "icon_test_folders.h"
#include "k/platform/k_folders.h"
#include "k/win32/k_win32_platform.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

namespace fs = std::filesystem;

// Real files; waits and the image provider's resets are counted.
class CountingPlatform : public K_win32Platform {
 public:
  int sleeps = 0;
  int resets = 0;
  std::vector<std::string> forgotten;
  void sleep(int) override { ++sleeps; }
  int resetRasterImageProvider() override {
    ++resets;
    return Ok;
  }
  void forgetRasterImages(const U_val& name) override { forgotten.push_back(U_val(name).toStdString()); }
};

class HostDouble : public Vey_iconCacheHost {
 public:
  CountingPlatform* platform = nullptr;
  bool ready = true;
  bool master = true;
  bool writes = true;
  int depth = 0;
  int arms = 0;
  std::vector<std::string> rendered;
  std::vector<std::pair<int, std::string>> changes;
  K_platformApi* iconPlatform() override { return platform; }
  bool rendererReadyForIcons() override { return ready; }
  bool hasMasterGlContext() override { return master; }
  int renderIconToFile(const char16_t* pathname, int width, int height, const IconFilenameRec& icon) override {
    rendered.push_back(U_val(icon.description).toStdString() + " " + std::to_string(width) + "x" +
                       std::to_string(height));
    if (!writes) return 1;
    std::ofstream(U_string::toUtf8String(pathname), std::ios::binary) << "png";
    return Ok;
  }
  void notifyIconChanged(int mode, U_symbol* filename) override {
    changes.emplace_back(mode, filename ? std::string(U_val(filename).toStdString()) : "");
  }
  void armIconTimer() override { ++arms; }
  int textIndexUpdateDepth() override { return depth; }
};

struct CacheFixture {
  K_platformHolder<CountingPlatform> platform{new CountingPlatform()};
  HostDouble host;
  Vey_iconCache cache{&host};
  fs::path root = fs::path(K_folders::inUserFolder(u"temp/icon_cache").toStdString());
  CacheFixture() {
    host.platform = platform.get();
    removeIconTestFolders();
  }
  ~CacheFixture() { removeIconTestFolders(); }
  IconFilenameRec icon(const char16_t* description, double size = 0.076) {
    IconFilenameRec r;
    r.description = U::internSymbol(description);
    r.size = size;
    r.filename = cache.iconFilename(r.description, r.size, r.duration, r.height, r.delay, r.numDevices);
    return r;
  }
  fs::path fileOf(const IconFilenameRec& r) { return fs::path(Vey_iconCache::iconPathname(r.filename).toStdString()); }
};

}  // namespace

TEST_CASE("Icon file records: one per distinct inputs", "[app][icons]") {
  CacheFixture f;
  U_symbol* peony = U::internSymbol(u"3\" 1.2s Red Peony");
  U_symbol* first = f.cache.iconFilename(peony, 0.076, 1.7, 99.0, 2.8, -1);
  CHECK(U_val(first).toStdString() == "temp/icon_cache/076_28_17_099/3~_1.2s_red_peony.png");
  CHECK(f.cache.iconFilename(peony, 0.076, 1.7, 99.0, 2.8, -1) == first);
  CHECK(f.cache.recordCount() == 1);
  // Any number differing makes a record of its own.
  U_symbol* devices = f.cache.iconFilename(peony, -1, -1, -1, -1, 10);
  CHECK(U_val(devices).toStdString() == "temp/icon_cache/000_00_00_000_10/3~_1.2s_red_peony.png");
  CHECK(f.cache.iconFilename(peony, 0.076, 1.7, 99.0, 2.9, -1) != first);
  CHECK(f.cache.recordCount() == 3);
  // The pathname lies in the per-user folder; an empty name has none.
  CHECK(Vey_iconCache::iconPathname(first).toStdString() ==
        (fs::path(K_folders::userFolder().toStdString()) / U_val(first).toStdString()).string());
  CHECK(Vey_iconCache::iconPathname(U::internSymbol(u"")).isUndefined());
}

TEST_CASE("Icon requests: a missing icon queued once, at most four rendered a tick", "[app][icons]") {
  CacheFixture f;
  SECTION("displaying the same missing icon twice queues one request") {
    IconFilenameRec peony = f.icon(u"red peony");
    REQUIRE(f.cache.notifyDisplayingIcon(peony) == Ok);
    REQUIRE(f.cache.notifyDisplayingIcon(peony) == Ok);
    CHECK(f.cache.queueLength() == 1);
    CHECK(f.host.arms == 1);
    CHECK(f.cache.wasNotified(peony.filename));
  }
  SECTION("an icon whose file exists is not queued") {
    IconFilenameRec peony = f.icon(u"red peony");
    fs::create_directories(f.fileOf(peony).parent_path());
    std::ofstream(f.fileOf(peony)) << "png";
    f.cache.notifyDisplayingIcon(peony);
    CHECK(f.cache.queueLength() == 0);
    CHECK(f.host.arms == 0);
  }
  SECTION("icons formatted for a text index are not being shown") {
    IconFilenameRec peony = f.icon(u"red peony");
    f.host.depth = 1;
    f.cache.notifyDisplayingIcon(peony);
    CHECK(f.cache.queueLength() == 0);
    CHECK_FALSE(f.cache.wasNotified(peony.filename));
    f.host.depth = 0;
    f.cache.notifyDisplayingIcon(peony);
    CHECK(f.cache.queueLength() == 1);
  }
  SECTION("ten requests take three ticks: 4, 4 and 2") {
    for (int i = 0; i < 10; ++i)
      f.cache.notifyDisplayingIcon(f.icon((u"peony " + std::u16string(1, char16_t(u'a' + i))).c_str()));
    REQUIRE(f.cache.queueLength() == 10);
    struct Tick {
      size_t rendered;
      bool more;
    };
    const Tick ticks[] = {{4, true}, {8, true}, {10, false}, {10, false}};
    for (const Tick& tick : ticks) {
      bool more = !tick.more;
      REQUIRE(f.cache.processIconRequests(&more) == Ok);
      CHECK(f.host.rendered.size() == tick.rendered);
      CHECK(more == tick.more);
    }
    CHECK(f.host.rendered.front() == "peony a 256x256");
    CHECK(f.host.rendered.back() == "peony j 256x256");
    // Each icon was written into its folder and announced.
    CHECK(f.host.changes.size() == 10);
    CHECK(fs::exists(f.fileOf(f.icon(u"peony j"))));
  }
  SECTION("no request is rendered while the renderer is not ready") {
    for (const char16_t* name : {u"a", u"b", u"c"}) f.cache.notifyDisplayingIcon(f.icon(name));
    f.host.ready = false;
    bool more = false;
    f.cache.processIconRequests(&more);
    CHECK(more);
    CHECK(f.host.rendered.empty());
    CHECK(f.cache.queueLength() == 3);
    f.host.ready = true;
    f.cache.processIconRequests(&more);
    CHECK_FALSE(more);
    CHECK(f.host.rendered.size() == 3);
  }
}

TEST_CASE("A rendered icon is read back before it is announced", "[app][icons]") {
  CacheFixture f;
  IconFilenameRec peony = f.icon(u"red peony");
  const U_val pathname = Vey_iconCache::iconPathname(peony.filename);
  REQUIRE(f.cache.iconCacheFolderReady(peony.filename));
  SECTION("written: the platform forgets its old image, the tables redraw") {
    CHECK(f.cache.copyIconFileChecked(pathname.getWcsPermissive(), peony) == Ok);
    CHECK(f.platform->sleeps == 0);
    CHECK(f.platform->forgotten == std::vector<std::string>{U_val(peony.filename).toStdString()});
    REQUIRE(f.host.changes.size() == 1);
    CHECK(f.host.changes[0].first == 0);
    CHECK(f.host.changes[0].second == U_val(peony.filename).toStdString());
  }
  SECTION("nothing written (full disk, no GL): five reads 10 ms apart, then the icon stays missing") {
    f.host.writes = false;
    f.cache.notifyDisplayingIcon(peony);
    bool more = false;
    CHECK(f.cache.processIconRequests(&more) == Ok);
    CHECK_FALSE(more);
    CHECK(f.platform->sleeps == Vey_iconCache::kReadBackTries - 1);
    CHECK(f.host.changes.empty());
    CHECK(f.platform->forgotten.empty());
    // Shown again, it is not requested again this run.
    f.cache.notifyDisplayingIcon(peony);
    CHECK(f.cache.queueLength() == 0);
    CHECK(f.host.rendered.size() == 1);
  }
  SECTION("no master GL context: nothing is rendered") {
    f.host.master = false;
    CHECK(f.cache.copyIconFileChecked(pathname.getWcsPermissive(), peony) == 1);
    CHECK(f.host.rendered.empty());
    CHECK(f.host.changes.empty());
  }
}

TEST_CASE("Regenerating the icons moves the cache aside under numbered names", "[app][icons]") {
  CacheFixture f;
  // Without a cache folder no move succeeds.
  CHECK(f.cache.regenerate() == 1);
  CHECK(f.host.changes.empty());
  CHECK(f.platform->resets == 0);

  IconFilenameRec peony = f.icon(u"red peony");
  REQUIRE(f.cache.iconCacheFolderReady(peony.filename));
  std::ofstream(f.fileOf(peony)) << "png";
  f.cache.notifyDisplayingIcon(peony);
  REQUIRE(f.cache.wasNotified(peony.filename));
  CHECK(f.cache.regenerate() == Ok);
  CHECK(f.cache.regenerate() == Ok);
  const fs::path temp = f.root.parent_path();
  CHECK(fs::exists(temp / "icon_cache_bkp~000" / "076_00_00_000" / "red_peony.png"));
  CHECK(fs::is_directory(temp / "icon_cache_bkp~001"));
  CHECK(fs::is_empty(temp / "icon_cache_bkp~001"));
  REQUIRE(fs::is_directory(f.root));
  CHECK(fs::is_empty(f.root));
  CHECK(f.platform->resets == 2);
  // The bookkeeping starts afresh: the icon is looked at again, its folder
  // made again, and every table dropped its icons.
  CHECK_FALSE(f.cache.wasNotified(peony.filename));
  f.cache.notifyDisplayingIcon(peony);
  CHECK(f.cache.queueLength() == 1);
  CHECK(f.cache.iconCacheFolderReady(peony.filename));
  CHECK(fs::is_directory(f.fileOf(peony).parent_path()));
  CHECK((f.host.changes == std::vector<std::pair<int, std::string>>{{1, ""}, {1, ""}}));
  // A taken number is skipped, never replaced.
  fs::create_directories(temp / "icon_cache_bkp~002");
  std::ofstream(temp / "icon_cache_bkp~002" / "kept.txt") << "kept";
  CHECK(f.cache.regenerate() == Ok);
  CHECK(fs::exists(temp / "icon_cache_bkp~002" / "kept.txt"));
  CHECK(fs::is_directory(temp / "icon_cache_bkp~003"));
}
