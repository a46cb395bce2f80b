// The POSIX file services the Linux platforms use: folder tests, listings
// with wildcards, deletion, memory maps and the flock probe.
#include <catch.hpp>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "k_session_test_support.h"

TEST_CASE("listDirectory answers the sorted names that match the wildcard", "[posix]") {
  std::string dir = newScratchFolder();
  // The names are written out of order to show the sorting. The hidden file ends in .txt too, but
  // a wildcard does not list names that begin with a dot.
  for (const char* name : {"b.txt", "a.txt", "c.dat", ".hidden.txt"}) writeText(dir + "/" + name, "x");
  // A folder whose name fits the pattern is listed among the files.
  std::filesystem::create_directories(dir + "/sub.txt");
  struct Case {
    std::string pattern;
    const char* expected;  // the names; null: undefined
  };
  // clang-format off
  const Case cases[] = {
      {dir + "/*.txt", "a.txt b.txt sub.txt"},
      {dir + "/*", "a.txt b.txt c.dat sub.txt"},
      {dir + "/c.*", "c.dat"},
      {dir + "/*.none", nullptr},
      {dir + "/missing/*.txt", nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.pattern);
    // Starts as a number, so a call that left it alone could not pass for one that answered
    // undefined. No match and a missing folder both give undefined, not an empty array.
    U_val out(1);
    K_posix::listDirectory(&out, wide(c.pattern).c_str());
    if (c.expected) {
      REQUIRE(out.isArray());
      std::string names;
      for (uint32_t i = 0; i < out.getArrayZ()->length(); ++i)
        names += (i ? " " : "") + out.getArrayZ()->elementAsValue(i).toStdString();
      CHECK(names == c.expected);
    } else {
      CHECK(out.isUndefined());
    }
  }
  CHECK(K_posix::isDirectory(wide(dir + "/sub.txt").c_str()));
  CHECK_FALSE(K_posix::isDirectory(wide(dir + "/a.txt").c_str()));
  CHECK_FALSE(K_posix::isDirectory(nullptr));
  CHECK(K_posix::deleteFile(wide(dir + "/a.txt").c_str()) == Ok);
  // The file is gone after the first call, so deleting it again is a failure.
  CHECK(K_posix::deleteFile(wide(dir + "/a.txt").c_str()) == 1);
}

TEST_CASE("mmapFile makes or extends the file to the length and writes through", "[posix]") {
  std::string dir = newScratchFolder();
  // A mapping for writing may create or lengthen the file. A read-only one may do neither, so it
  // needs all 64 bytes to be there already.
  struct Case {
    const char* name;
    std::optional<std::string> before;
    bool readOnly;
    bool maps;
  };
  // clang-format off
  const Case cases[] = {
      {"missing, for writing", std::nullopt, false, true}, {"short, for writing", "abc", false, true},
      {"missing, read-only", std::nullopt, true, false},   {"short, read-only", "abc", true, false},
      {"long enough, read-only", std::string(64, 'z'), true, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    std::string path = dir + "/" + c.name;
    if (c.before) writeText(path, *c.before);
    auto map = K_posix::mmapFile(wide(path).c_str(), 64, c.readOnly);
    REQUIRE(bool(map) == c.maps);
    if (!map || c.readOnly) continue;
    std::memcpy(map->data(), "mapped", 6);
    // The mapping is given up before the file is read back, so the check sees what reached the
    // file. "abc" has grown to 64 bytes, with "mapped" over its start.
    map.reset();
    std::string text = fileText(path);
    CHECK(text.size() == 64);
    CHECK(text.substr(0, 6) == "mapped");
  }
  // A folder can be neither lengthened nor written, so the answer is null.
  CHECK(K_posix::mmapFile(wide(dir).c_str(), 64, false) == nullptr);
}

TEST_CASE("A flock held through one descriptor is seen through another", "[posix]") {
  std::string path = newScratchFolder() + "/held.txt";
  writeText(path, "x");
  std::u16string held = wide(path);
  CHECK_FALSE(K_posix::isLockedElsewhere(held.c_str()));
  // Taking the lock right after the probe shows that the probe kept none of its own.
  int fd = K_posix::openLocked(held.c_str());
  REQUIRE(fd >= 0);
  // A flock belongs to the open file, not to the process, so a second opening in this same process
  // conflicts with it just as another program's would.
  CHECK(K_posix::isLockedElsewhere(held.c_str()));
  CHECK(K_posix::openLocked(held.c_str()) == -1);
  // Closing the one descriptor that holds the lock releases it, with no explicit unlock.
  close(fd);
  CHECK_FALSE(K_posix::isLockedElsewhere(held.c_str()));
  CHECK(K_posix::openLocked(wide(path + ".missing").c_str()) == -1);
}
