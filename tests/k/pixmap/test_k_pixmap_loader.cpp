// The pixmap loader: lazy loading through the platform, the flag rules, the
// alpha companion, frozen setters, and single files by name.
#include <catch.hpp>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"
#include "k/pixmap/k_pixmap_loader.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "u/text/u_string.h"

namespace {

// Files in memory by their joined pathname; every read is counted.
class FilePlatform : public K_platformApi {
 public:
  // The key must equal the whole joined pathname: folder "/app" and name "icons/glow.png" are
  // found only as "/app/icons/glow.png".
  std::map<std::u16string, std::vector<uint8_t>> files;
  // Misses are recorded as well, because the entry is added before the lookup. An unchanged size
  // therefore proves that no read was even tried.
  std::vector<std::u16string> reads;

  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    reads.emplace_back(pathname);
    auto it = files.find(pathname);
    // A miss returns before either output is written.
    if (it == files.end()) return 1;
    *outBytes = new uint8_t[it->second.size() + 1];
    // The array is one byte longer than the file, so an empty file still gets an array of its own,
    // while the reported length is the true size. The array passes to the caller; nothing here
    // frees it.
    std::memcpy(*outBytes, it->second.data(), it->second.size());
    *outLength = uint32_t(it->second.size());
    return Ok;
  }

  // A PNG of w x h filled with the colour.
  void addPng(const std::u16string& pathname, int32_t w, int32_t h, uint32_t colour) {
    // The pixmap goes through the real PNG encoder, so the loader under test has to decode an
    // actual file.
    K_pixmap p = K_pixmap::newPixmap(w, h);
    K_pixmap::fill(p, colour);
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    REQUIRE(K_pixmap::newPngFromPixmap(p, &bytes, &length) == 0);
    // The bytes are copied into the map because the encoder's array is deleted on the next line.
    files[pathname] = std::vector<uint8_t>(bytes, bytes + length);
    delete[] bytes;
    K_pixmap::freePixmap(&p);
  }
};

}  // namespace

TEST_CASE("The flags decide the loaded size", "[pixmap][loader]") {
  struct Case {
    uint32_t flags;
    int32_t w, h, ew, eh;
  };
  // Bit 1 alone rounds each side down to a power of two: 300 x 200 gives 256 x 128. With bit 2
  // added the nearer power is taken, so 200 becomes 256 but 150 becomes 128. Bit 4 limits each
  // side to 1024 on its own, without keeping the proportions: 1500 x 700 gives 1024 x 700. With no
  // bits the size stays.
  const Case cases[] = {
      {1 | 2, 300, 200, 256, 256}, {1, 300, 200, 256, 128},
      {1 | 4, 3000, 10, 1024, 8},  {4, 1500, 700, 1024, 700},
      {1 | 2, 150, 64, 128, 64},   {1, 256, 64, 256, 64},
      {4, 1024, 1024, 1024, 1024}, {1 | 4, 2048, 2048, 1024, 1024},
      {0, 3000, 3, 3000, 3},       {1, 1, 3, 1, 2},
  };
  for (const Case& c : cases) {
    INFO("flags " << c.flags << " on " << c.w << " x " << c.h);
    int32_t w = 0, h = 0;
    K_pixmapLoader::targetSize(c.flags, c.w, c.h, &w, &h);
    CHECK(w == c.ew);
    CHECK(h == c.eh);
  }
}

TEST_CASE("Alpha companion names", "[pixmap][loader]") {
  struct Case {
    const char16_t* name;
    int status;
    const char16_t* companion;
  };
  // The suffix goes before the last dot of the last path part, so "a.b.jpg" keeps its first dot.
  // In "icons.v2/glow" the only dot belongs to the folder, which counts as no extension and gives
  // status 1. Both slash directions end a folder.
  const Case cases[] = {{u"icons/glow.png", 0, u"icons/glow_alpha.png"},
                        {u"a.b.jpg", 0, u"a.b_alpha.jpg"},
                        {u"noext", 1, u""},
                        {u"icons.v2/glow", 1, u""},
                        {u"icons.v2\\glow.tif", 0, u"icons.v2\\glow_alpha.tif"}};
  for (const Case& c : cases) {
    std::u16string out;
    CHECK(K_pixmapLoader::alphaCompanionName(c.name, &out) == c.status);
    CHECK(out == c.companion);
  }
}

TEST_CASE("A loader loads on the first request and is frozen after", "[pixmap][loader]") {
  FilePlatform platform;
  platform.addPng(u"/app/icons/glow.png", 300, 200, 0xFFFF0000u);
  // The grey level 0x80 of this image becomes the alpha byte of glow.png: 0xFFFF0000 turns into
  // 0x80FF0000.
  platform.addPng(u"/app/icons/glow_alpha.png", 300, 200, 0xFF808080u);
  platform.addPng(u"/app/icons/wide.png", 3000, 10, 0xFF00FF00u);
  // These three bytes can be read but not decoded, which separates a decoding failure from the
  // missing file beside it.
  platform.files[u"/app/icons/broken.png"] = {1, 2, 3};
  K_pixmapLoader loader;
  const char16_t* names[] = {u"icons/glow.png", u"icons/wide.png", u"icons/missing.png", u"icons/broken.png",
                             u"icons/glow.png"};
  // Names 0 and 4 are the same file, so their different results come from the flags alone: 0x10
  // asks for the companion and 1 | 2 for the resizing. Name 4 lies past the four words and is
  // treated as having flags 0.
  const uint32_t flags[] = {1 | 2 | 0x10, 1 | 4, 0, 0};  // the last name has no word
  REQUIRE(loader.setPlatform(&platform) == 0);
  REQUIRE(loader.setDirectory(u"/app") == 0);
  REQUIRE(loader.setFilenames(names, 5) == 0);
  REQUIRE(loader.setFlags(flags, 4) == 0);
  // The setters only store their values; no file is touched until a pixmap is asked for.
  CHECK(platform.reads.empty());
  CHECK_FALSE(loader.loaded());

  K_pixmap p;
  // The pixels stay with the loader. The test reuses p for the next index without freeing it, and
  // clear() releases them at the end.
  REQUIRE(loader.getPixmap(0, &p) == 0);
  CHECK(loader.loaded());
  CHECK(p.width_ == 256);
  CHECK(p.height_ == 256);
  CHECK(*K_pixmap::pixelAt(p, 10, 10) == 0x80FF0000u);  // the companion's brightness as alpha
  REQUIRE(loader.getPixmap(1, &p) == 0);
  CHECK(p.width_ == 1024);
  CHECK(p.height_ == 8);
  for (uint32_t i : {2u, 3u}) {
    // A file that fails keeps its place in the list, so later indices do not shift. The status is
    // still 0; a caller has to look at pixels_ to learn that there is no image.
    REQUIRE(loader.getPixmap(i, &p) == 0);
    CHECK(p.pixels_ == nullptr);
  }
  REQUIRE(loader.getPixmap(4, &p) == 0);
  CHECK(p.width_ == 300);
  CHECK(*K_pixmap::pixelAt(p, 0, 0) == 0xFFFF0000u);  // no flags: no companion either
  // An index past the end is an error, unlike a file that failed to load.
  CHECK(loader.getPixmap(5, &p) == 1);

  size_t readsAfterLoading = platform.reads.size();
  CHECK(loader.loadAll() == 1);
  CHECK(platform.reads.size() == readsAfterLoading);
  // Once loaded, each setter refuses with 1, even for a null platform, and the list keeps its five
  // entries.
  CHECK(loader.setDirectory(u"/elsewhere") == 1);
  CHECK(loader.setFilenames(names, 1) == 1);
  CHECK(loader.setFlags(flags, 1) == 1);
  CHECK(loader.setPlatform(nullptr) == 1);
  CHECK(loader.count() == 5);

  // One further file keeps the old folder and owns its result.
  K_pixmap single;
  bool hasAlpha = false;
  // Three list images are alive at this point, indices 0, 1 and 4. Both later checks count from
  // here: one more while single exists, three fewer after clear().
  int32_t live = K_pixmap::liveCount();
  // The list's flags play no part here: the size stays 300 x 200 and the companion is looked for
  // without being asked for.
  REQUIRE(newPixmapFromFilename(&loader, u"icons/glow.png", &single, &hasAlpha) == 0);
  CHECK(hasAlpha);
  CHECK(single.width_ == 300);
  CHECK(*K_pixmap::pixelAt(single, 0, 0) == 0x80FF0000u);
  CHECK(K_pixmap::liveCount() == live + 1);
  K_pixmap::freePixmap(&single);
  CHECK(newPixmapFromFilename(&loader, u"icons/wide.png", &single, &hasAlpha) == 0);
  // No wide_alpha.png exists, so the true left by the call before must be overwritten.
  CHECK_FALSE(hasAlpha);
  K_pixmap::freePixmap(&single);
  CHECK(newPixmapFromFilename(&loader, u"icons/broken.png", &single, &hasAlpha) == 1);
  CHECK(newPixmapFromFilename(&loader, u"icons/missing.png", &single, &hasAlpha) == 1);
  CHECK(single.pixels_ == nullptr);

  loader.clear();
  CHECK(loader.count() == 0);
  CHECK(K_pixmap::liveCount() == live - 3);
}

TEST_CASE("A folder name too long is refused", "[pixmap][loader]") {
  K_pixmapLoader loader;
  // 2047 characters are the longest folder name accepted; one more is refused.
  std::u16string longest(2047, u'a'), tooLong(2048, u'a');
  CHECK(loader.setDirectory(longest.c_str()) == 0);
  CHECK(loader.setDirectory(tooLong.c_str()) == 1);
  CHECK(loader.setDirectory(nullptr) == 1);
  // Without a platform nothing loads, but the indices stay.
  const char16_t* names[] = {u"a.png"};
  loader.setFilenames(names, 1);
  K_pixmap p;
  CHECK(loader.getPixmap(0, &p) == 0);
  CHECK(p.pixels_ == nullptr);
}

TEST_CASE("Cached images under temp/ come from the per-user folder", "[pixmap][loader]") {
  FilePlatform platform;
  const std::u16string user = U_string::fromUtf8String(K_folders::userFolder().toStdString());
  // The same relative name exists in both folders, red under the user folder and green under
  // "/app", so the colour read back tells which one was used.
  platform.addPng(user + u"/temp/icon_cache/076_28_17_099/red_peony.png", 8, 8, 0xFFFF0000u);
  platform.addPng(u"/app/temp/icon_cache/076_28_17_099/red_peony.png", 8, 8, 0xFF00FF00u);
  platform.addPng(u"/app/textures/temp/mark.png", 4, 4, 0xFF0000FFu);
  K_pixmapLoader loader;
  REQUIRE(loader.setPlatform(&platform) == 0);
  REQUIRE(loader.setDirectory(u"/app") == 0);
  K_pixmap p;
  bool hasAlpha = false;
  REQUIRE(loader.loadFile(u"temp/icon_cache/076_28_17_099/red_peony.png", &p, &hasAlpha) == 0);
  CHECK(*K_pixmap::pixelAt(p, 0, 0) == 0xFFFF0000u);
  // An image from loadFile belongs to the caller and must be freed, unlike one from getPixmap.
  K_pixmap::freePixmap(&p);
  // Only a leading temp/ names the cache.
  REQUIRE(loader.loadFile(u"textures/temp/mark.png", &p, &hasAlpha) == 0);
  CHECK(*K_pixmap::pixelAt(p, 0, 0) == 0xFF0000FFu);
  K_pixmap::freePixmap(&p);
}
