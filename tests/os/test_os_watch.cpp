// The folder watch: writes, safe saves (a rename over the file) and deletions
// in a watched folder are reported by name; other folders stay silent.
#include <catch.hpp>

#include <cstdio>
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
