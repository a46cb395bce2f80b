// The views' image tables against the application folder's textures/: the
// names, flags and sizes of the 3D view's 53 images and the timeline's 24
// icons, each loaded through the pixmap loader; the key colours and the
// shape of the buttons; a contact sheet of them all for people to look at;
// and a copy of the folder with hostile files in it.
#include <catch.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/views/vey_view_images.h"
#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"
#include "k/pixmap/k_pixmap_loader.h"
#include "k/platform/k_platform_api.h"
#include "test_support.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace fs = std::filesystem;

namespace {

// Files as they are, under the application folder of the source tree.
class TreePlatform : public K_platformApi {
 public:
  explicit TreePlatform(const std::string& folder) : folder_(U_string::fromUtf8String(folder)) {}
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  std::u16string folder_;
};

std::string appFolder() {
  std::string root = sourceTreeFile("");
  if (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

// The side every image of the tables is loaded at.
int32_t expectedSide(const std::u16string& file) {
  std::string name = u8(file);
  if (name == "evening_sky.jpg") return 1024;  // 2048 x 512, at most 1024 wide
  if (name == "grass.jpg") return 512;
  if (name == "crosshairs_shadow.jpg") return 128;
  if (name == "mark.png") return 256;
  if (name.rfind("large_", 0) == 0 || name.rfind("overflow_", 0) == 0) return 128;
  if (name.rfind("small_", 0) == 0) return 32;
  if (name.rfind("tiny_", 0) == 0) return 20;
  return 64;
}

uint32_t at(const K_pixmap& p, int32_t x, int32_t y) { return *K_pixmap::pixelAt(p, x, y); }

bool near(uint32_t a, uint32_t b, uint32_t tolerance) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > int(tolerance)) return false;
  return true;
}

struct LoadedTable {
  K_pixmapLoader loader;
  std::vector<K_pixmap> pixmaps;
};

// Every image of the table loaded from the folder (the tree's textures/
// when empty).
void loadTable(LoadedTable& out, K_platformApi& platform, const std::vector<Vey_viewImage>& table,
               const std::u16string& folder = u"") {
  REQUIRE(Vey_viewImages::setUpLoader(&out.loader, &platform, table, folder.empty() ? nullptr : folder.c_str()) == 0);
  for (uint32_t i = 0; i < table.size(); ++i) {
    K_pixmap p;
    REQUIRE(out.loader.getPixmap(i, &p) == 0);
    out.pixmaps.push_back(p);
  }
}

}  // namespace

TEST_CASE("The image tables hold the views' names and flags", "[views][images]") {
  const std::vector<Vey_viewImage>& design = Vey_viewImages::designViewImages();
  const std::vector<Vey_viewImage>& timeline = Vey_viewImages::timelineIcons();
  REQUIRE(design.size() == 53);
  REQUIRE(timeline.size() == 24);
  std::vector<uint32_t> flags;
  for (const Vey_viewImage& image : design) flags.push_back(image.flags);
  std::vector<uint32_t> expected = {7, 9, 7, 7};
  expected.insert(expected.end(), 48, 21);
  expected.push_back(5);
  CHECK(flags == expected);
  for (const Vey_viewImage& image : timeline) CHECK(image.flags == 20);

  struct Named {
    uint32_t index;
    const char* file;
  };
  const Named named[] = {{0, "evening_sky.jpg"},
                         {1, "crosshairs_shadow.jpg"},
                         {2, "grass.jpg"},
                         {3, "mark.png"},
                         {4, "navigation_buttons_selection_mode.png"},
                         {5, "navigation_buttons_selection_mode_down.png"},
                         {12, "navigation_buttons_big_green_plus.png"},
                         {16, "navigation_buttons_big_green_plus.png"},
                         {19, "navigation_buttons_locked_padlock_button_down.png"},
                         {22, "rewind_button.png"},
                         {24, "play_button.png"},
                         {27, "insert_button_down.png"},
                         {48, "overflow_play_button.png"},
                         {49, "overflow_play_button_down.png"},
                         {50, "insert_button.png"},
                         {51, "insert_button_down.png"},
                         {52, "mark.png"}};
  for (const Named& n : named) CHECK(u8(design[n.index].file) == n.file);
  // The large look of 4 to 23 is the same name with "large_" in front.
  for (uint32_t i = 4; i < 24; ++i) CHECK(u8(design[i + 24].file) == "large_" + u8(design[i].file));
  const char* stems[] = {"close", "plus", "minus", "insert", "tab_left", "tab_right"};
  for (uint32_t i = 0; i < 6; ++i) {
    CHECK(u8(timeline[2 * i].file) == std::string("small_") + stems[i] + "_button.png");
    CHECK(u8(timeline[2 * i + 1].file) == std::string("small_") + stems[i] + "_button_down.png");
    CHECK(u8(timeline[i * 2 + 12].file) == "tiny_" + u8(timeline[i * 2].file.substr(6)));
    CHECK(u8(timeline[i * 2 + 13].file) == "tiny_" + u8(timeline[i * 2 + 1].file.substr(6)));
  }
}

TEST_CASE("Every image of the tables loads from textures/ at its size", "[views][images]") {
  std::string root = appFolder();
  REQUIRE_FALSE(root.empty());
  TreePlatform platform(root);
  // The folder holds every name of both tables, and every drawn button and
  // icon there is named by one: a renamed file fails here, not in a view.
  std::set<std::string> named;
  for (const auto* table : {&Vey_viewImages::designViewImages(), &Vey_viewImages::timelineIcons()})
    for (const Vey_viewImage& image : *table) {
      named.insert(u8(image.file));
      CHECK(fs::is_regular_file(root + "/textures/" + u8(image.file)));
    }
  // The icons of the tables' cells are drawn there too, from a table of
  // their own that no view reads.
  std::ifstream tableIcons(root + "/src/app/views/data/table_icons.txt");
  REQUIRE(tableIcons);
  for (std::string line; std::getline(tableIcons, line);) {
    const size_t open = line.find('"');
    if (line.rfind("//", 0) == 0 || open == std::string::npos) continue;
    named.insert(line.substr(open + 1, line.find('"', open + 1) - open - 1));
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(root + "/textures")) {
    std::string name = entry.path().filename().string();
    uint32_t colour = 0;
    if (Vey_viewImages::keyColour(U_string::fromUtf8String(name), &colour) == 0) {
      INFO(name);
      CHECK(named.count(name) == 1);
    }
  }

  LoadedTable design, timeline;
  loadTable(design, platform, Vey_viewImages::designViewImages());
  loadTable(timeline, platform, Vey_viewImages::timelineIcons());
  for (const LoadedTable* loaded : {&design, &timeline}) {
    for (uint32_t i = 0; i < loaded->pixmaps.size(); ++i) {
      const K_pixmap& p = loaded->pixmaps[i];
      const std::u16string& file =
          (loaded == &design ? Vey_viewImages::designViewImages() : Vey_viewImages::timelineIcons())[i].file;
      INFO(u8(file));
      REQUIRE(p.pixels_ != nullptr);
      int32_t side = expectedSide(file);
      CHECK(p.width_ == side);
      CHECK(p.height_ == (u8(file) == "evening_sky.jpg" ? 512 : side));
    }
  }

  // The crosshair shadow comes as a white alpha mask: opaque on its lines,
  // clear in the corners.
  const K_pixmap& shadow = design.pixmaps[1];
  CHECK(at(shadow, 0, 0) == 0x00FFFFFFu);
  CHECK(at(shadow, 64, 20) >> 24 > 200);
  // The marker: an opaque band for the wall, an opaque lid round
  // (128, 144), clear outside the lid.
  const K_pixmap& mark = design.pixmaps[3];
  CHECK(argbAlpha(at(mark, 128, 10)) == 255);
  CHECK(argbAlpha(at(mark, 10, 10)) == 255);
  CHECK(argbAlpha(at(mark, 128, 144 + 95)) == 255);
  CHECK(argbAlpha(at(mark, 4, 250)) == 0);
  CHECK(argbAlpha(at(mark, 128 + 105, 144)) == 0);

  // A contact sheet of every image on grey, in table order.
  const int32_t cell = 132, columns = 10;
  std::vector<const K_pixmap*> all;
  for (const K_pixmap& p : design.pixmaps) all.push_back(&p);
  for (const K_pixmap& p : timeline.pixmaps) all.push_back(&p);
  int32_t rows = int32_t((all.size() + columns - 1) / columns);
  K_pixmap sheet = K_pixmap::newPixmap(cell * columns, cell * rows + 400);
  K_pixmap::fill(sheet, 0xFF808080u);
  for (size_t i = 0; i < all.size(); ++i) {
    K_pixmap fitted;
    const K_pixmap* shown = all[i];
    if (shown->width_ > 128) {
      REQUIRE(K_pixmap::scaledCopy(*shown, 128, 128 * shown->height_ / shown->width_, &fitted) == 0);
      shown = &fitted;
    }
    K_pixmap::drawTo(*shown, sheet, int32_t(i % columns) * cell + 2, int32_t(i / columns) * cell + 2, 1);
    K_pixmap::freePixmap(&fitted);
  }
  // The sky and the marker once more at their own size, below.
  K_pixmap::drawTo(design.pixmaps[3], sheet, 2, cell * rows + 2, 1);
  K_pixmap::drawTo(design.pixmaps[1], sheet, 300, cell * rows + 2, 1);
  uint8_t* png = nullptr;
  uint32_t length = 0;
  REQUIRE(K_pixmap::newPngFromPixmap(sheet, &png, &length) == 0);
  fs::create_directories("test-output");
  std::ofstream("test-output/view_images.png", std::ios::binary).write(reinterpret_cast<char*>(png), length);
  delete[] png;
  K_pixmap::freePixmap(&sheet);
  CHECK(fs::file_size("test-output/view_images.png") == length);
}

TEST_CASE("Each button and icon is a circle of its key colour with a white glyph", "[views][images]") {
  std::string root = appFolder();
  REQUIRE_FALSE(root.empty());
  TreePlatform platform(root);
  LoadedTable design, timeline;
  loadTable(design, platform, Vey_viewImages::designViewImages());
  loadTable(timeline, platform, Vey_viewImages::timelineIcons());
  struct Button {
    std::u16string file;
    const K_pixmap* pixmap;
  };
  std::vector<Button> buttons;
  for (uint32_t i = 4; i < 52; ++i) buttons.push_back({Vey_viewImages::designViewImages()[i].file, &design.pixmaps[i]});
  for (uint32_t i = 0; i < 24; ++i) buttons.push_back({Vey_viewImages::timelineIcons()[i].file, &timeline.pixmaps[i]});
  std::set<uint32_t> keys;
  for (const Button& b : buttons) {
    INFO(u8(b.file));
    uint32_t key = 0;
    REQUIRE(Vey_viewImages::keyColour(b.file, &key) == 0);
    keys.insert(key);
    const K_pixmap& p = *b.pixmap;
    const int32_t side = p.width_, c = side / 2;
    // Normal buttons keep a border of 0.135 of the side clear; the large
    // ones and the timeline's icons fill their square.
    const bool bordered = side == 64;
    const double radius = bordered ? side * (0.5 - 0.135) : side / 2.0;
    CHECK(argbAlpha(at(p, 0, 0)) == 0);
    CHECK(argbAlpha(at(p, c, int32_t(c - radius - 1))) == 0);
    if (!bordered) CHECK(argbAlpha(at(p, c, 0)) > 0);
    // Between the glyph and the rim lies the plain fill: the key colour, or
    // darker for the pressed look.
    uint32_t fill = at(p, c, int32_t(c - 0.8 * radius));
    CHECK(argbAlpha(fill) == 255);
    if (Vey_viewImages::isDownLook(b.file)) {
      CHECK(argbMaxChannel(fill) < argbMaxChannel(key));
      CHECK(near(fill, scaleArgbRgb(key, 0.68), 2));
    } else {
      CHECK(near(fill, key, 1));
    }
    // The glyph is white (a little grey when pressed), in the middle.
    int light = 0;
    const int32_t reach = int32_t(0.6 * radius);
    for (int32_t y = c - reach; y <= c + reach; ++y)
      for (int32_t x = c - reach; x <= c + reach; ++x)
        if (argbRed(at(p, x, y)) > 215 && argbGreen(at(p, x, y)) > 215 && argbBlue(at(p, x, y)) > 215) ++light;
    CHECK(light > int(radius * radius / 16));
  }
  // One key colour per kind of button (the design view's and the
  // timeline's insert buttons share theirs).
  CHECK(keys.size() == 17);
  uint32_t unknown = 0;
  CHECK(Vey_viewImages::keyColour(u"mark.png", &unknown) == 1);
  CHECK(u8(Vey_viewImages::stemOf(u"large_rewind_button_down.png")) == "rewind_button");
  CHECK(u8(Vey_viewImages::stemOf(u"tiny_tab_left_button.png")) == "tab_left_button");
}

TEST_CASE("Hostile image files load as empty pixmaps, one log line each, and the rest still load", "[views][images]") {
  std::string root = appFolder();
  REQUIRE_FALSE(root.empty());
  const char* base = std::getenv("CORVEL3D_USER_DIR");
  fs::path copy = fs::path(base && *base ? base : "/tmp") / "hostile_textures";
  fs::remove_all(copy);
  fs::create_directories(copy);
  for (const Vey_viewImage& image : Vey_viewImages::designViewImages())
    fs::copy_file(root + "/textures/" + u8(image.file), copy / u8(image.file), fs::copy_options::overwrite_existing);
  // Cut short, text in an image's place, and gone.
  std::string camera = fileText((copy / "navigation_buttons_camera.png").string());
  REQUIRE(camera.size() > 100);
  fs::resize_file(copy / "navigation_buttons_camera.png", camera.size() / 2);
  std::ofstream(copy / "play_button.png") << "This is no picture, only a few words.\n";
  fs::remove(copy / "rewind_button.png");

  TreePlatform platform(root);
  LoadedTable loaded;
  std::string log;
  U::setLogSink([&](const char* b, int n) { log.append(b, size_t(n)); });
  loadTable(loaded, platform, Vey_viewImages::designViewImages(), U_string::fromUtf8String(copy.string()));
  U::setLogSink(U_logSink());
  INFO(log);
  const std::set<std::string> hostile = {"navigation_buttons_camera.png", "play_button.png", "rewind_button.png"};
  for (uint32_t i = 0; i < loaded.pixmaps.size(); ++i) {
    std::string file = u8(Vey_viewImages::designViewImages()[i].file);
    INFO(file);
    if (hostile.count(file)) {
      CHECK(loaded.pixmaps[i].pixels_ == nullptr);
      CHECK(loaded.pixmaps[i].width_ == 0);
    } else {
      CHECK(loaded.pixmaps[i].pixels_ != nullptr);
    }
  }
  // Every line but the log's own note (after a blank) that the test's sink goes.
  int lines = 0;
  for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
    if (end > at && log.compare(at, end - at, "U::setLogSink() called, this sink is being retired") != 0) ++lines;
  CHECK(lines == 3);
  for (const std::string& file : hostile) CHECK(log.find(file) != std::string::npos);
  fs::remove_all(copy);
}
