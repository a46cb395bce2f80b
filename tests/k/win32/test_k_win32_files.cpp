// The desktop platform's file operations on real files in a scratch folder.
#include <catch.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "k/k_test_support.h"
#include "k/win32/k_win32_platform.h"

namespace {

// Runs the platform's file calls against real files, each test in a scratch folder of its own, and
// checks both the answer and what is left on disk. The calls report Ok or 1, so a refusal is
// checked together with the contents it must leave alone. Paths are built as narrow strings and
// widened for the platform, while the helpers that write and read back the files take the narrow
// form.
struct FilePlatform : K_win32Platform {
  FilePlatform() : K_win32Platform(-1, -1) {}
};

}  // namespace

TEST_CASE("files: existence and folder tests tell files, folders and missing paths apart", "[win32][files]") {
  FilePlatform platform;
  const std::string folder = newScratchFolder();
  writeText(folder + "/a.txt", "abc");
  struct Case {
    std::string path;
    bool exists;
    bool directory;
  };
  // fileExists answers true for files only: the folder itself is there, yet it gives false and is
  // told apart by isDirectory.
  const Case cases[] = {
      {folder + "/a.txt", true, false},
      {folder, false, true},
      {folder + "/missing", false, false},
  };
  for (const Case& c : cases) {
    INFO(c.path);
    std::u16string path = wide(c.path);
    CHECK(platform.fileExists(path.c_str()) == c.exists);
    CHECK(platform.isDirectory(path.c_str()) == c.directory);
  }
  int32_t size = -1;
  CHECK(platform.fileSize(&size, wide(folder + "/a.txt").c_str()) == Ok);
  CHECK(size == 3);
  CHECK(platform.fileSize(&size, wide(folder + "/missing").c_str()) == 1);
  // The size was 3 from the call before, so 0 shows that a failed call clears the output instead
  // of leaving the old value.
  CHECK(size == 0);
  uint64_t time = 0;
  CHECK(platform.uncachedFileModTime(&time, wide(folder + "/a.txt").c_str()) == Ok);
  // After 2001 in 100-nanosecond units since 1601.
  CHECK(time > 126227808000000000ULL);
  CHECK(platform.uncachedFileModTime(&time, wide(folder + "/missing").c_str()) == 1);
}

TEST_CASE("files: moves and copies never replace what they must not", "[win32][files]") {
  FilePlatform platform;
  const std::string folder = newScratchFolder();
  const std::u16string a = wide(folder + "/a.txt"), b = wide(folder + "/b.txt"), c = wide(folder + "/c.txt");
  writeText(folder + "/a.txt", "first");
  writeText(folder + "/b.txt", "second");

  // A move onto an existing name is refused, and the target keeps its text.
  CHECK(platform.moveFile(a.c_str(), b.c_str()) == 1);
  CHECK(fileText(folder + "/b.txt") == "second");
  // With the third argument true an existing target is refused, whichever value the fourth has;
  // with false, further down, it is overwritten.
  CHECK(platform.copyFile(a.c_str(), b.c_str(), true, true) == 1);
  CHECK(platform.copyFile(a.c_str(), b.c_str(), true, false) == 1);
  CHECK(fileText(folder + "/b.txt") == "second");

  CHECK(platform.copyFile(a.c_str(), b.c_str(), false, false) == Ok);
  CHECK(fileText(folder + "/b.txt") == "first");
  CHECK(platform.moveFile(a.c_str(), c.c_str()) == Ok);
  CHECK_FALSE(platform.fileExists(a.c_str()));
  CHECK(fileText(folder + "/c.txt") == "first");
  // Overwriting is allowed here, but a.txt was moved away just before, so the copy fails for lack
  // of a source.
  CHECK(platform.copyFile(a.c_str(), b.c_str(), false, false) == 1);

  CHECK(platform.deleteFile(c.c_str()) == Ok);
  CHECK(platform.deleteFile(c.c_str()) == 1);
  // Only the two survivors: no temporary copy is left behind.
  U_val names;
  platform.listDirectory(&names, wide(folder + "/*").c_str());
  REQUIRE(names.isArray());
  // a.txt was moved and c.txt deleted, which leaves b.txt. The count also shows that the entries
  // "." and ".." are not listed.
  CHECK(names.getArrayZ()->length() == 1);
}

TEST_CASE("files: listings answer names, and undefined when nothing matches", "[win32][files]") {
  FilePlatform platform;
  const std::string folder = newScratchFolder();
  writeText(folder + "/one.txt", "1");
  writeText(folder + "/two.txt", "2");
  writeText(folder + "/three.csv", "3");
  U_val names;
  platform.listDirectory(&names, wide(folder + "/*.txt").c_str());
  REQUIRE(names.isArray());
  CHECK(names.getArrayZ()->length() == 2);
  // The same value is passed again on purpose: the array from the first listing must be replaced
  // by undefined, not kept.
  platform.listDirectory(&names, wide(folder + "/*.none").c_str());
  CHECK(names.isUndefined());
}

TEST_CASE("files: a map of a missing file makes it, zero-filled, and keeps it after", "[win32][files]") {
  FilePlatform platform;
  const std::string path = newScratchFolder() + "/map.bin";
  {
    // The map lives in this inner block so that its last reference is gone before the file is
    // examined and mapped again.
    std::shared_ptr<K_mmap> map = platform.mmapFile(wide(path).c_str(), 16, false);
    REQUIRE(map);
    const char* bytes = static_cast<const char*>(map->data());
    CHECK(std::count(bytes, bytes + 16, 0) == 16);
    std::memcpy(map->data(), "corvel", 6);
  }
  struct stat st;
  REQUIRE(stat(path.c_str(), &st) == 0);
  CHECK(st.st_size == 16);
  std::shared_ptr<K_mmap> again = platform.mmapFile(wide(path).c_str(), 16, true);
  REQUIRE(again);
  CHECK(std::memcmp(again->data(), "corvel", 6) == 0);
  // With the last argument true a missing file is not created, and the result is a null pointer.
  CHECK_FALSE(platform.mmapFile(wide(path + ".missing").c_str(), 16, true));
}
