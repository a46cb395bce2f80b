// The application folder's watch: changes under the folder's own files and
// its data folders are logged, and posted as change to the file's subject
// with the name relative to the folder; a build tree inside is not watched.
#include <catch.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "k/files/k_file_val_provider.h"
#include "k/files/k_file_watch.h"
#include "k/k_test_support.h"
#include "k/platform/k_event_bus.h"
#include "k/util/log_lines.h"
#include "k/win32/k_win32_platform.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "win32_run_loop.h"

namespace {

// A temporary application folder (k_sig, app/) and a platform on it.
struct AppFolder {
  std::string root = newScratchFolder();
  AppFolder() {
    writeText(root + "/k_sig", "");
    writeText(root + "/app/vdl_props.txt", "{}");
    writeText(root + "/app/old.txt", "old");
  }
  std::string path(const std::string& relative) const { return root + "/" + relative; }
};

// Change events of one file's subject, with their pathname texts.
struct ChangeListener {
  std::vector<std::string> pathnames;
  U_val registration;
  ChangeListener(K_win32Platform& platform, const char16_t* file) {
    registration =
        platform.eventBus()->listen(platform.fileChangeSubject(file), S::change.get(), [this](const U_val& event) {
          const U_val* data = valueAt(event.isMap() ? event.getMapZ() : nullptr, S::eventData.get());
          U_map* map = data && data->isMap() ? data->getMapZ() : nullptr;
          const U_val* name = valueAt(map, S::pathname.get());
          pathnames.push_back(name ? u8(name->getWcsPermissive()) : "?");
        });
  }
};

// Turns the run loop until the condition holds; false when a generous guard
// ran out first (a broken watch).
bool runUntil(K_win32Platform& platform, const std::function<bool()>& condition) {
  return runLoopUntil(platform, condition);
}

}  // namespace

TEST_CASE("A saved file of the application folder posts change with its relative name", "[win32][watch]") {
  AppFolder app;
  LogCapture log;
  K_win32Platform platform(-1, -1, wide(app.root).c_str());
  REQUIRE(platform.watchesAppFolder());
  ChangeListener props(platform, u"app/vdl_props.txt");
  writeText(app.path("app/vdl_props.txt"), "{[a 1]}");
  CHECK(runUntil(platform, [&] { return !props.pathnames.empty(); }));
  CHECK(props.pathnames == std::vector<std::string>{"app/vdl_props.txt"});
  CHECK(log.contains("FNI 3 MOD app/vdl_props.txt\n"));
  CHECK(platform.numPendingFileChanges() == 0);
}

TEST_CASE("Folders made after start-up are watched, with what they already hold", "[win32][watch]") {
  AppFolder app;
  LogCapture log;
  K_win32Platform platform(-1, -1, wide(app.root).c_str());
  ChangeListener made(platform, u"app/styles/deep/sheet.css");
  // Made and filled before the loop sees the folder.
  writeText(app.path("app/styles/deep/sheet.css"), "a");
  CHECK(runUntil(platform, [&] { return !made.pathnames.empty(); }));
  CHECK(log.contains("FNI 1 ADD app/styles\n"));
  CHECK(log.contains("FNI 1 ADD app/styles/deep/sheet.css\n"));
  // Once watched, a later write is seen as such.
  made.pathnames.clear();
  writeText(app.path("app/styles/deep/sheet.css"), "b");
  CHECK(runUntil(platform, [&] { return !made.pathnames.empty(); }));
  CHECK(log.contains("FNI 3 MOD app/styles/deep/sheet.css\n"));
}

TEST_CASE("Deletions and renames are logged with their actions", "[win32][watch]") {
  AppFolder app;
  LogCapture log;
  K_win32Platform platform(-1, -1, wide(app.root).c_str());
  ChangeListener renamed(platform, u"app/new.txt");
  ChangeListener removed(platform, u"app/vdl_props.txt");
  REQUIRE(std::rename(app.path("app/old.txt").c_str(), app.path("app/new.txt").c_str()) == 0);
  REQUIRE(std::remove(app.path("app/vdl_props.txt").c_str()) == 0);
  CHECK(runUntil(platform, [&] { return !renamed.pathnames.empty() && !removed.pathnames.empty(); }));
  std::vector<std::string> lines = logLineTexts(log.text());
  CHECK(countContaining(lines, "FNI 4 OLD_NAME app/old.txt") == 1);
  CHECK(countContaining(lines, "FNI 5 NEW_NAME app/new.txt") == 1);
  CHECK(countContaining(lines, "FNI 2 DEL app/vdl_props.txt") == 1);
}

TEST_CASE("A build tree inside the application folder is not watched", "[win32][watch]") {
  AppFolder app;
  writeText(app.path("build/CMakeCache.txt"), "x");
  writeText(app.path("icons/a.png"), "x");
  LogCapture log;
  K_win32Platform platform(-1, -1, wide(app.root).c_str());
  ChangeListener sig(platform, u"k_sig");
  writeText(app.path("build/CMakeCache.txt"), "y");
  writeText(app.path("build/sub/object.o"), "y");
  writeText(app.path("k_sig"), "z");
  // The folder's own file comes after the build tree's: once it is seen, so
  // would they have been.
  CHECK(runUntil(platform, [&] { return !sig.pathnames.empty(); }));
  CHECK_FALSE(log.contains("CMakeCache"));
  CHECK_FALSE(log.contains("object.o"));
  CHECK(log.contains("FNI 3 MOD k_sig\n"));
}

TEST_CASE("The application folder's watch alone does not keep the loop waiting", "[win32][watch]") {
  AppFolder app;
  K_win32Platform platform(-1, -1, wide(app.root).c_str());
  REQUIRE(platform.watchesAppFolder());
  CHECK(platform.runUntil(nullptr, [] { return false; }) == 1);
}

TEST_CASE("A provider's file inside the application folder is read once per save", "[win32][watch]") {
  AppFolder app;
  K_win32Platform platform(-1, -1, wide(app.root).c_str());
  CHECK(K_fileProviders::vdlPropsValue(platform).isMap());
  ChangeListener props(platform, u"app/vdl_props.txt");
  LogCapture log;
  writeText(app.path("app/vdl_props.txt"), "{[a 1]}");
  CHECK(runUntil(platform, [&] { return !props.pathnames.empty(); }));
  // One batch: every event of the save has been read.
  platform.runUntil(nullptr, [] { return true; });
  CHECK(props.pathnames.size() == 1);
  CHECK(countContaining(logLineTexts(log.text()), "FileUvalProvider refreshing") == 1);
  U_val value = K_fileProviders::vdlPropsValue(platform);
  REQUIRE(value.isMap());
  CHECK(valueAt(value.getMapZ(), U::internSymbol(u"a")) != nullptr);
}
