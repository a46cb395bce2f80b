// Style sheets that reload when their files change, on a headless platform
// that reads real files in an application folder of its own.
#include <catch.hpp>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "dom_test_support.h"
#include "k/dom/k_null_window.h"
#include "k/files/k_file_val_provider.h"
#include "test_support.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

// A new empty folder under the test's per-user folder.
std::string newAppFolder() {
  // An unset variable and an empty one both fall back to /tmp.
  const char* base = getenv("CORVEL3D_USER_DIR");
  std::string root = base && *base ? base : "/tmp";
  std::filesystem::create_directories(root);
  std::string pattern = root + "/k_dom_app_XXXXXX";
  // mkdtemp writes the folder's name over the X characters, so it needs a writable copy that ends
  // in a zero byte. When it fails, the function returns an empty string.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

// Sets the self-test flag for the scope.
struct RunningTests {
  // The old value is read before the constructor's body changes the flag, so scopes can be nested
  // and each puts back what it found.
  bool saved = U::runningTests;
  explicit RunningTests(bool on) { U::runningTests = on; }
  ~RunningTests() { U::runningTests = saved; }
};

// A window over a folder of its own, so that one test's sheets and watches do not meet another's.
// The window is deleted in the destructor's body, while the platform it was built on still exists.
struct ReloadFixture {
  std::string appDir = newAppFolder();
  K_platformHolder<FileReadingPlatform> platform{new FileReadingPlatform};
  K_nullWindow* window = nullptr;

  ReloadFixture() {
    // The folder is set before the window is created, and sheet names such as "kml/a.kss" are
    // found relative to it.
    platform->appDirectory = std::u16string(appDir.begin(), appDir.end());
    std::filesystem::create_directories(appDir + "/kml");
    window = new K_nullWindow(platform.get(), false);
  }
  ~ReloadFixture() { delete window; }

  void write(const std::string& relative, const std::string& text) { writeText(appDir + "/" + relative, text); }
  void load(const char16_t* kml) {
    U_map* root = window->newNodeFromKmlText(kml);
    REQUIRE(root);
    window->setDocument(root, false);
    // Gives back the reference from newNodeFromKmlText; the window keeps the document alive from
    // here on.
    K_domApi::releaseNode(&root);
  }
  // Waits for the watch to have something queued, then delivers it.
  int deliverChanges() {
    // Change notices arrive some time after a write, so this waits up to 2000 ms for the first
    // one. Without a descriptor there is nothing to wait on and the queue is processed at once.
    int fd = K_fileProviders::activeFileWatchDescriptor(*platform);
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 2000);
    }
    return K_fileProviders::processFileWatchNotifications(*platform);
  }
  // Renders, then finds the first td, the cell holding "x". Style changes show up in a render, so
  // tests call this again after each change and do not reuse the earlier pointer.
  K_nob* cell() {
    K_nullWindow::RenderScope scope(window);
    REQUIRE(window->render(nullptr, -1, -1, -1, false) == Ok);
    return K_nob::of(window->findNodeWithTag(nullptr, S::td));
  }
};

// Gives back a held tree with cycle collection.
void releaseKept(U_val* kept) {
  U_map* node = kept->isMap() ? kept->u_.map : nullptr;
  // The reference passes to the local pointer. Without the new tag the value's destructor would
  // release the node a second time.
  kept->tag_ = U_val::TagUndefined;
  K_domApi::releaseNode(&node);
}

// The lines of the log that tell something of the file: those that only
// echo its change event (the provider's refresh, the reload's event) left
// out.
size_t linesTelling(const std::string& log, const std::string& file) {
  size_t lines = 0;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    // A last line without a newline still counts.
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (line.find(file) != std::string::npos && line.find("[eventName change]") == std::string::npos) ++lines;
    start = end + 1;
  }
  return lines;
}

// The head rule sets a border size and no background, so tests can tell the two apart: the border
// must stay 9 whatever a sheet says, while the background shows which sheet won.
const char16_t* kDocument = u"[kml [head {[styleRules [[td {[borderSize 9.0]}]]]}] [table [tr [td \"x\"] [td \"y\"]]]]";

}  // namespace

TEST_CASE("Hot reload applies sheets in order, head rules last, and follows their files", "[hotReload]") {
  ReloadFixture f;
  // Despite its name this turns the self-test flag off, since the reload logs its event line only
  // then.
  RunningTests quiet(false);
  LogCapture log;
  f.write("kml/a.kss", "[[td {[backgroundColor \"a06\"] [borderSize 3.0]}]]");
  f.write("kml/b.kss", "[[td {[backgroundColor \"281\"]}]]");
  f.load(kDocument);
  U_val sources = U::read(u"[\"kml/a.kss\" \"kml/b.kss\"]");
  REQUIRE(K_domApi::applyHotReloadStyles(f.window, sources) == Ok);
  K_nob* cell = f.cell();
  REQUIRE(cell);
  // Both sheets set the background and the later one wins. The short form doubles its digits, so
  // "281" is 22 88 11 with full alpha. The border is 9 from the head, not the 3.0 of a.kss.
  CHECK(cell->style_.backgroundColor == 0xff228811);
  CHECK(cell->style_.borderSize[0] == 9);
  U_array* registrations = f.window->root()->arrayAtKey(S::tx_data_dash_applyHotReloadStyles.get());
  REQUIRE(registrations);
  // The root keeps one registration for each watched file.
  CHECK(registrations->length() == 2);
  CHECK(log.count("apply_hotreload_rules() evt: ") >= 1);

  SECTION("rewriting a sheet re-reads it and the next render shows it") {
    f.write("kml/b.kss", "[[td {[backgroundColor \"6d2\"]}]]");
    int32_t before = f.window->styleChangeCount();
    CHECK(f.deliverChanges() >= 1);
    CHECK(f.window->styleChangeCount() > before);
    cell = f.cell();
    CHECK(cell->style_.backgroundColor == 0xff66dd22);
    CHECK(cell->style_.borderSize[0] == 9);
  }
  SECTION("deleting a sheet leaves the other sheet's rules") {
    std::remove((f.appDir + "/kml/b.kss").c_str());
    CHECK(f.deliverChanges() >= 1);
    cell = f.cell();
    // With b.kss gone the background falls back to "a06" from a.kss.
    CHECK(cell->style_.backgroundColor == 0xffaa0066);
    SECTION("and its rules come back when it is written again") {
      f.write("kml/b.kss", "[[td {[backgroundColor \"6d2\"]}]]");
      CHECK(f.deliverChanges() >= 1);
      CHECK(f.cell()->style_.backgroundColor == 0xff66dd22);
    }
  }
  SECTION("a sheet rewritten as nonsense keeps its last good rules, with one log line") {
    // Three ways to fail: text that breaks off, a value that reads well but is no rule array, and
    // stray closing brackets.
    const char* const nonsense[] = {"[[td {[backgroundColor \"6d2\"", "42", "}}} not rules ["};
    for (const char* text : nonsense) {
      INFO(text);
      // Marks the end of the log before the write, so that the counts below cover this round
      // alone.
      std::string logged = log.text;
      f.write("kml/b.kss", text);
      CHECK(f.deliverChanges() >= 1);
      cell = f.cell();
      CHECK(cell->style_.backgroundColor == 0xff228811);
      CHECK(cell->style_.borderSize[0] == 9);
      const std::string since = log.text.substr(logged.size());
      size_t lines = 0;
      for (size_t at = since.find("keeping its last good rules"); at != std::string::npos;
           at = since.find("keeping its last good rules", at + 1))
        ++lines;
      CHECK(lines == 1);
      // The warning must be the one line about the file; a second message from the reader would
      // fail here.
      CHECK(linesTelling(since, "b.kss") == 1);
    }
    SECTION("and a good sheet again applies its own rules") {
      f.write("kml/b.kss", "[[td {[backgroundColor \"6d2\"]}]]");
      CHECK(f.deliverChanges() >= 1);
      CHECK(f.cell()->style_.backgroundColor == 0xff66dd22);
    }
    SECTION("and a deleted sheet still gives none") {
      std::remove((f.appDir + "/kml/b.kss").c_str());
      // The last good rules survive a bad rewrite but not a deletion.
      CHECK(f.deliverChanges() >= 1);
      CHECK(f.cell()->style_.backgroundColor == 0xffaa0066);
    }
  }
  SECTION("after the root is replaced a change reloads nothing") {
    // A holder outside the document keeps the old root alive.
    U_val kept(f.window->root());
    f.load(kDocument);
    // Taken after the new document is loaded, so the count can change only through a reload. The
    // registrations belong to the old root, which is alive but no longer the window's document.
    int32_t before = f.window->styleChangeCount();
    std::string logged = log.text;
    f.write("kml/b.kss", "[[td {[backgroundColor \"6d2\"]}]]");
    f.deliverChanges();
    CHECK(f.window->styleChangeCount() == before);
    CHECK(log.text.find("apply_hotreload_rules", logged.size()) == std::string::npos);
    releaseKept(&kept);
  }
}

TEST_CASE("A sheet that is nonsense from the start adds no rules and says so in one line", "[hotReload]") {
  const char* const nonsense[] = {"[[td {[backgroundColor \"6d2\"", "42", "}}} not rules ["};
  for (const char* text : nonsense) {
    INFO(text);
    // A new folder and window in each round, so no good rules from an earlier round can stand in
    // for the bad sheet.
    ReloadFixture f;
    RunningTests quiet(false);
    LogCapture log;
    f.write("kml/a.kss", "[[td {[backgroundColor \"a06\"]}]]");
    f.write("kml/b.kss", text);
    f.load(kDocument);
    REQUIRE(K_domApi::applyHotReloadStyles(f.window, U::read(u"[\"kml/a.kss\" \"kml/b.kss\"]")) == Ok);
    CHECK(f.cell()->style_.backgroundColor == 0xffaa0066);
    CHECK(log.count("b.kss does not read as style rules; it adds none") == 1);
    CHECK(linesTelling(log.text, "b.kss") == 1);
    // The good sheet is applied without a word, and the bad one beside it does not stop it.
    CHECK(linesTelling(log.text, "a.kss") == 0);
  }
}

TEST_CASE("Hot reload skips sources of the wrong kind and missing sheets", "[hotReload]") {
  ReloadFixture f;
  f.write("kml/a.kss", "[[td {[backgroundColor \"a06\"]}]]");
  f.load(kDocument);
  LogCapture log;
  {
    RunningTests quiet(false);
    // The number and the map are skipped, which makes the two log lines. The rule array is taken
    // as it stands, but its border of 4.0 loses to the head's 9. The two file names make the two
    // registrations, the missing file included.
    U_val sources = U::read(u"[42 \"kml/missing.kss\" {[a 1]} [[td {[borderSize 4.0]}]] \"kml/a.kss\"]");
    REQUIRE(K_domApi::applyHotReloadStyles(f.window, sources) == Ok);
  }
  CHECK(log.count("skipping a style source") == 2);
  K_nob* cell = f.cell();
  CHECK(cell->style_.backgroundColor == 0xffaa0066);
  CHECK(cell->style_.borderSize[0] == 9);
  U_array* registrations = f.window->root()->arrayAtKey(S::tx_data_dash_applyHotReloadStyles.get());
  REQUIRE(registrations);
  CHECK(registrations->length() == 2);

  SECTION("a missing sheet stays watched and applies once it is written") {
    f.write("kml/missing.kss", "[[td {[backgroundColor \"6d2\"]}]]");
    CHECK(f.deliverChanges() >= 1);
    cell = f.cell();
    // The later sheet (a.kss) still wins the background; the new sheet's
    // rules are in force beneath it.
    CHECK(cell->style_.backgroundColor == 0xffaa0066);
    REQUIRE(f.window->styleRules());
    // One td rule from each source in force: the new sheet, the inline array, a.kss and the head.
    CHECK(f.window->styleRules()->arrayAtKey(S::td.get())->length() == 4);
  }
  SECTION("the self-test flag keeps the reload quiet") {
    RunningTests running(true);
    std::string logged = log.text;
    K_domApi::applyHotReloadStyles(f.window, U::read(u"[\"kml/a.kss\"]"));
    CHECK(log.text.find("apply_hotreload_rules() evt", logged.size()) == std::string::npos);
  }
}

TEST_CASE("A document destroyed before its watched file changes is not reached", "[hotReload]") {
  ReloadFixture f;
  f.write("kml/a.kss", "[[td {[backgroundColor \"a06\"]}]]");
  f.load(kDocument);
  REQUIRE(K_domApi::applyHotReloadStyles(f.window, U::read(u"[\"kml/a.kss\"]")) == Ok);
  // A script still holds the root, and with it the registrations.
  U_val kept(f.window->root());
  delete f.window;
  // Keeps the fixture's destructor from deleting the window again.
  f.window = nullptr;
  f.write("kml/a.kss", "[[td {[backgroundColor \"6d2\"]}]]");
  // The result is not checked, as the number of notices does not matter here. What counts is that
  // delivering them does not touch the deleted window while the kept root still carries its
  // registrations.
  f.deliverChanges();
  CHECK(kept.isMap());
  releaseKept(&kept);
}
