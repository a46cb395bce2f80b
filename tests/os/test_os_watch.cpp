// The folder watch: writes, safe saves (a rename over the file) and deletions
// in a watched folder are reported by name; other folders stay silent.
#include <catch.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "os/os_watch.h"
#include "os_test_support.h"

namespace {

// The names changed in the folder since the last call (the kernel queues the
// events before the call that caused them returns).
std::set<std::string> changedIn(Os::Watch& watch, int folder) {
  std::vector<Os::Watch::Change> changes;
  watch.readChanges(&changes);
  std::set<std::string> names;
  for (const Os::Watch::Change& c : changes)
    if (c.folder == folder) names.insert(c.name);
  return names;
}

}  // namespace

TEST_CASE("The watch reports changes to the entries of a watched folder", "[os][watch]") {
  OsScratch scratch;
  OsScratch elsewhere;
  Os::Watch watch;
  REQUIRE(watch.descriptor() >= 0);
  int folder = watch.watchFolder(scratch.folder());
  REQUIRE(folder >= 0);
  CHECK(watch.watchFolder(scratch.folder()) == folder);
  CHECK(changedIn(watch, folder).empty());

  writeText(scratch.path("settings.txt"), "a");
  CHECK(changedIn(watch, folder) == std::set<std::string>{"settings.txt"});
  // A safe save: a new file renamed over the old one.
  writeText(scratch.path("settings.tmp"), "b");
  REQUIRE(std::rename(scratch.path("settings.tmp").c_str(), scratch.path("settings.txt").c_str()) == 0);
  CHECK((changedIn(watch, folder) == std::set<std::string>{"settings.tmp", "settings.txt"}));
  REQUIRE(std::remove(scratch.path("settings.txt").c_str()) == 0);
  CHECK(changedIn(watch, folder) == std::set<std::string>{"settings.txt"});
  // Nothing from a folder that is not watched, and nothing twice.
  writeText(elsewhere.path("other.txt"), "c");
  std::vector<Os::Watch::Change> rest;
  watch.readChanges(&rest);
  CHECK(rest.empty());
}

TEST_CASE("A folder that is not there cannot be watched", "[os][watch]") {
  OsScratch scratch;
  Os::Watch watch;
  CHECK(watch.watchFolder(scratch.path("missing")) == -1);
  CHECK(watch.watchFolder("") == -1);
}

TEST_CASE("The watch tells what happened to an entry", "[os][watch]") {
  using Action = Os::Watch::Action;
  OsScratch scratch;
  Os::Watch watch;
  int folder = watch.watchFolder(scratch.folder());
  REQUIRE(folder >= 0);
  writeText(scratch.path("a.txt"), "a");
  REQUIRE(std::rename(scratch.path("a.txt").c_str(), scratch.path("b.txt").c_str()) == 0);
  REQUIRE(std::remove(scratch.path("b.txt").c_str()) == 0);
  REQUIRE(mkdir(scratch.path("sub").c_str(), 0700) == 0);
  REQUIRE(chmod(scratch.path("sub").c_str(), 0750) == 0);
  std::vector<Os::Watch::Change> changes;
  watch.readChanges(&changes);
  struct Expected {
    const char* name;
    Action action;
    bool isFolder;
  };
  // clang-format off
  const Expected expected[] = {
      {"a.txt", Action::Added, false},      {"a.txt", Action::Written, false},  {"a.txt", Action::RenamedFrom, false},
      {"b.txt", Action::RenamedTo, false},  {"b.txt", Action::Removed, false},  {"sub", Action::Added, true},
      {"sub", Action::Written, true},
  };
  // clang-format on
  REQUIRE(changes.size() == std::size(expected));
  for (size_t i = 0; i < changes.size(); ++i) {
    INFO(i);
    CHECK(changes[i].folder == folder);
    CHECK(changes[i].name == expected[i].name);
    CHECK(changes[i].action == expected[i].action);
    CHECK(changes[i].isFolder == expected[i].isFolder);
  }
  // Both halves of the rename carry the same cookie.
  CHECK(changes[2].cookie != 0);
  CHECK(changes[2].cookie == changes[3].cookie);
}

TEST_CASE("A watched folder that goes says so, and an unwatched one is silent", "[os][watch]") {
  using Action = Os::Watch::Action;
  OsScratch scratch;
  REQUIRE(mkdir(scratch.path("gone").c_str(), 0700) == 0);
  REQUIRE(mkdir(scratch.path("quiet").c_str(), 0700) == 0);
  Os::Watch watch;
  int gone = watch.watchFolder(scratch.path("gone"));
  int quiet = watch.watchFolder(scratch.path("quiet"));
  REQUIRE(gone >= 0);
  REQUIRE(quiet >= 0);
  // A file is no folder to watch.
  writeText(scratch.path("file"), "x");
  CHECK(watch.watchFolder(scratch.path("file")) == -1);
  watch.unwatchFolder(quiet);
  writeText(scratch.path("quiet/x"), "x");
  REQUIRE(rmdir(scratch.path("gone").c_str()) == 0);
  std::vector<Os::Watch::Change> changes;
  watch.readChanges(&changes);
  REQUIRE(changes.size() == 1);
  CHECK(changes[0].folder == gone);
  CHECK(changes[0].action == Action::FolderGone);
  CHECK(changes[0].name.empty());
}
