// Files and folders: renames that must not replace, copies and folders that
// never leave half a result, whole-file reads with limits, wildcards.
#include <catch.hpp>

#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "os/os_files.h"
#include "os/os_io.h"
#include "os/os_lock.h"
#include "os/os_mmap.h"
#include "os/os_random.h"
#include "os_test_support.h"

namespace {

// Runs the Os functions on real files, mappings and locks, with a fresh scratch folder for each
// case that touches files. Most calls answer 0 or an errno value directly, and the checks name the
// exact error since callers can tell the reasons apart by it. mapFile and mapAnonymous answer null
// instead, and openLocked -1. After a refused call the cases usually look at the disk again,
// because a refusal must also leave existing files as they were.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  REQUIRE(Os::listFolder(folder, &names) == 0);
  return names;
}

}  // namespace

TEST_CASE("renameNoReplace never replaces an existing target", "[os][files]") {
  OsScratch scratch;
  writeText(scratch.path("new"), "new");
  writeText(scratch.path("old"), "old");
  CHECK(Os::renameNoReplace(scratch.path("new"), scratch.path("old")) == EEXIST);
  CHECK(fileText(scratch.path("old")) == "old");
  CHECK(fileText(scratch.path("new")) == "new");
  // A folder in the way is an existing target too.
  std::filesystem::create_directory(scratch.path("dir"));
  // An ordinary rename of a file onto a folder fails with another error, EISDIR; here any taken
  // name gives the same EEXIST.
  CHECK(Os::renameNoReplace(scratch.path("new"), scratch.path("dir")) == EEXIST);
  CHECK(Os::renameNoReplace(scratch.path("new"), scratch.path("free")) == 0);
  CHECK(fileText(scratch.path("free")) == "new");
  // The source went away with the successful move to "free", so the missing source is what gets
  // reported.
  CHECK(Os::renameNoReplace(scratch.path("new"), scratch.path("other")) == ENOENT);
  // The plain rename does replace.
  CHECK(Os::rename(scratch.path("free"), scratch.path("old")) == 0);
  CHECK(fileText(scratch.path("old")) == "new");
}

TEST_CASE("copyFile copies bytes and mode and leaves nothing behind on failure", "[os][files]") {
  OsScratch scratch;
  std::string bytes(200000, 'a');
  // A zero byte in the middle shows that the copy goes by length and does not stop where a C
  // string would end.
  bytes[12345] = '\0';
  writeText(scratch.path("src"), bytes);
  // Set with chmod after writing, since the mode given at creation is narrowed by the process's
  // umask. The copy must carry exactly 0640.
  chmod(scratch.path("src").c_str(), 0640);
  REQUIRE(Os::copyFile(scratch.path("src"), scratch.path("dst"), false) == 0);
  CHECK(fileText(scratch.path("dst")) == bytes);
  Os::FileInfo info;
  REQUIRE(Os::stat(scratch.path("dst"), &info) == 0);
  CHECK(info.mode == 0640);

  writeText(scratch.path("kept"), "kept");
  // The last argument allows replacing. With false, a taken target is refused and keeps its
  // content; with true, the same call succeeds.
  CHECK(Os::copyFile(scratch.path("src"), scratch.path("kept"), false) == EEXIST);
  CHECK(fileText(scratch.path("kept")) == "kept");
  CHECK(Os::copyFile(scratch.path("src"), scratch.path("kept"), true) == 0);
  CHECK(fileText(scratch.path("kept")) == bytes);
  CHECK(Os::copyFile(scratch.path("missing"), scratch.path("x"), true) == ENOENT);
  CHECK(Os::copyFile(scratch.folder(), scratch.path("x"), true) == EISDIR);
  // No temporary copy is left over by any of them.
  CHECK((namesIn(scratch.folder()) == std::vector<std::string>{"dst", "kept", "src"}));
}

TEST_CASE("readWholeFile answers regular files within the limit only", "[os][files]") {
  OsScratch scratch;
  writeText(scratch.path("ten"), "0123456789");
  // Old content that must be replaced, not appended to.
  std::string out = "stale";
  CHECK(Os::readWholeFile(scratch.path("ten"), &out, 10) == 0);
  CHECK(out == "0123456789");
  // The limit is inclusive: ten bytes pass with 10 and fail with 9.
  CHECK(Os::readWholeFile(scratch.path("ten"), &out, 9) == EFBIG);
  CHECK(Os::readWholeFile(scratch.folder(), &out, 100) == EISDIR);
  CHECK(Os::readWholeFile(scratch.path("none"), &out, 100) == ENOENT);
  // Exists and can be opened, but is a device and not a regular file, which has an error of its
  // own.
  CHECK(Os::readWholeFile("/dev/null", &out, 100) == EINVAL);
}

TEST_CASE("Folders are made with their parents, and a file in the way is refused", "[os][files]") {
  OsScratch scratch;
  CHECK(Os::makeFolders(scratch.path("a/b/c"), 0700) == 0);
  CHECK(std::filesystem::is_directory(scratch.path("a/b/c")));
  // Again: the folders exist, which is success.
  CHECK(Os::makeFolders(scratch.path("a/b/c"), 0700) == 0);
  CHECK(Os::makeFolder(scratch.path("a"), 0700) == 0);
  writeText(scratch.path("file"), "x");
  // The same obstacle gives two errors: EEXIST when a single folder is asked for, ENOTDIR when a
  // whole path is.
  CHECK(Os::makeFolder(scratch.path("file"), 0700) == EEXIST);
  CHECK(Os::makeFolders(scratch.path("file"), 0700) == ENOTDIR);
  CHECK(Os::makeFolders(scratch.path("file/below"), 0700) != 0);
  CHECK(Os::makeFolders("", 0700) == ENOENT);

  std::string pattern = scratch.path("t-XXXXXX");
  // The X's are replaced in the caller's string, which afterwards names the folder that was made.
  REQUIRE(Os::makeTemporaryFolder(&pattern) == 0);
  CHECK(pattern.find("XXXXXX") == std::string::npos);
  writeText(pattern + "/inner", "x");
  std::filesystem::create_directory(pattern + "/sub");
  // Points outside the tree that is about to be removed, at a file that has to survive.
  std::filesystem::create_symlink(scratch.path("file"), pattern + "/sub/link");
  CHECK(Os::removeTree(pattern) == 0);
  CHECK_FALSE(std::filesystem::exists(pattern));
  // The link is removed, never what it points to.
  CHECK(fileText(scratch.path("file")) == "x");
}

TEST_CASE("createNew refuses a taken name and lstat sees links", "[os][files]") {
  OsScratch scratch;
  int fd = -1;
  REQUIRE(Os::createNew(scratch.path("n"), 0600, &fd) == 0);
  CHECK(Os::writeAll(fd, "abc", 3) == 0);
  CHECK(Os::syncFile(fd) == 0);
  CHECK(Os::closeFd(fd) == 0);
  CHECK(Os::createNew(scratch.path("n"), 0600, &fd) == EEXIST);
  std::filesystem::create_symlink(scratch.path("gone"), scratch.path("dangling"));
  // A link to nothing still occupies its name. Following it would have created "gone", a file the
  // caller never named.
  CHECK(Os::createNew(scratch.path("dangling"), 0600, &fd) == EEXIST);
  Os::FileInfo info;
  // stat follows the link and finds no target, while lstat describes the link itself and so
  // succeeds.
  CHECK(Os::stat(scratch.path("dangling"), &info) == ENOENT);
  CHECK(Os::lstat(scratch.path("dangling"), &info) == 0);
  CHECK(Os::syncFolder(scratch.folder()) == 0);
  CHECK(Os::syncPath(scratch.path("n")) == 0);
  CHECK(Os::removeFile(scratch.path("n")) == 0);
  CHECK(Os::removeFile(scratch.path("n")) == ENOENT);
}

TEST_CASE("Wildcards match single names, a leading dot only explicitly", "[os][files]") {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // The ? stands for exactly one character, so "ab.txt" fails. A slash is an ordinary character
  // here, as the last row shows; only a dot at the start of the name is special.
  const Case cases[] = {
      {"*.txt", "a.txt", true},   {"*.txt", "a.dat", false},   {"*", ".hidden", false}, {".*", ".hidden", true},
      {"?.txt", "ab.txt", false}, {"[ab].txt", "b.txt", true}, {"*", "a/b", true},
  };
  for (const Case& c : cases) {
    INFO(c.pattern << " " << c.name);
    CHECK(Os::wildcardMatches(c.pattern, c.name) == c.matches);
  }
}

TEST_CASE("A writable mapping extends a short file; a read-only one refuses it", "[os][mmap]") {
  OsScratch scratch;
  writeText(scratch.path("short"), "abc");
  int error = 0;
  // True asks for a read-only mapping, which cannot lengthen the three-byte file to the 4096 asked
  // for.
  CHECK(Os::mapFile(scratch.path("short"), 4096, true, &error) == nullptr);
  CHECK(error == EINVAL);
  {
    // The braces end the mapping's life before the file is read back below.
    auto mapping = Os::mapFile(scratch.path("short"), 4096, false, &error);
    REQUIRE(mapping);
    CHECK(mapping->length() == 4096);
    // The last byte of the added part; writing it shows that the file really reaches the mapped
    // length, since touching a page beyond a file's end raises SIGBUS.
    static_cast<char*>(mapping->data())[4095] = 'z';
  }
  std::string bytes = fileText(scratch.path("short"));
  REQUIRE(bytes.size() == 4096);
  CHECK(bytes.substr(0, 3) == "abc");
  CHECK(bytes[4095] == 'z');
  CHECK(Os::mapFile(scratch.folder(), 16, false, &error) == nullptr);
  CHECK(error == EISDIR);
}

TEST_CASE("Anonymous memory is aligned to a huge page, zero-filled and writable", "[os][mmap]") {
  // Lengths at and just past the alignment: one byte more than a huge page has to spill into a
  // second one.
  const size_t sizes[] = {1, 4096, Os::kAnonymousAlignment, Os::kAnonymousAlignment + 1, 3 * Os::kAnonymousAlignment};
  for (bool advise : {true, false}) {
    std::vector<std::pair<unsigned char*, size_t>> maps;
    for (size_t bytes : sizes) {
      INFO(bytes << " bytes, advised " << advise);
      auto* data = static_cast<unsigned char*>(Os::mapAnonymous(bytes, advise));
      REQUIRE(data != nullptr);
      CHECK(reinterpret_cast<uintptr_t>(data) % Os::kAnonymousAlignment == 0);
      // Wrong bytes are counted and checked once, which avoids an assertion for each of the many
      // bytes.
      size_t nonZero = 0;
      for (size_t i = 0; i < bytes; ++i) nonZero += data[i] != 0;
      CHECK(nonZero == 0);
      for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<unsigned char>(i * 7 + bytes);
      maps.emplace_back(data, bytes);
    }
    // Written after all were made: memory shared by two mappings shows here.
    for (auto [data, bytes] : maps) {
      size_t wrong = 0;
      for (size_t i = 0; i < bytes; ++i) wrong += data[i] != static_cast<unsigned char>(i * 7 + bytes);
      CHECK(wrong == 0);
      Os::unmapAnonymous(data, bytes);
    }
  }
  CHECK(Os::mapAnonymous(0, true) == nullptr);
  // More than the address space holds.
  CHECK(Os::mapAnonymous(size_t(1) << 60, true) == nullptr);
  // Rounding this length up to the alignment would wrap round to a small number, so it must be
  // refused before it can turn into a tiny mapping.
  CHECK(Os::mapAnonymous(SIZE_MAX, false) == nullptr);
}

// The address sanitizer has an allocator of its own, which ignores the C
// library's settings and reports nothing to mallinfo2: what the setting
// does is measured in the plain build.
#if !defined(__SANITIZE_ADDRESS__)
TEST_CASE("Once large blocks are kept out of the heap, one freed goes back to the system at once", "[os][mmap]") {
  // A large block freed raises the C library's bound for mapped blocks to
  // its size: without the setting the next 2 MiB block came from the heap
  // and stayed there, resident, after its free.
  constexpr size_t kLarge = size_t(20) << 20, kBlock = size_t(2) << 20;
  // Has to be allocated and freed before the setting is made: that is what puts the C library into
  // the state the setting must overcome.
  void* large = std::malloc(kLarge);
  REQUIRE(large != nullptr);
  std::memset(large, 1, kLarge);
  std::free(large);
  Os::keepLargeBlocksOutOfTheHeap();
  // hblkhd is the number of bytes in blocks the C library has mapped on their own. The block must
  // raise it by at least its size, header and page rounding included, and its free must bring it
  // back to this value.
  const size_t mapped = mallinfo2().hblkhd;
  void* block = std::malloc(kBlock);
  REQUIRE(block != nullptr);
  CHECK(mallinfo2().hblkhd >= mapped + kBlock);
  std::free(block);
  CHECK(mallinfo2().hblkhd == mapped);
}
#endif

TEST_CASE("A lock is seen by every other open and ends with its descriptor", "[os][lock]") {
  OsScratch scratch;
  writeText(scratch.path("held"), "x");
  CHECK_FALSE(Os::isLockedElsewhere(scratch.path("held")));
  int fd = Os::openLocked(scratch.path("held"));
  REQUIRE(fd >= 0);
  CHECK(Os::isLockedElsewhere(scratch.path("held")));
  // Refused even within the same process, so the lock belongs to the open file and not to the
  // process. It also shows that the query just above did not drop the lock.
  CHECK(Os::openLocked(scratch.path("held")) == -1);
  Os::closeFd(fd);
  CHECK_FALSE(Os::isLockedElsewhere(scratch.path("held")));
  // A missing file gives the same -1 as a held lock.
  CHECK(Os::openLocked(scratch.path("missing")) == -1);
}

TEST_CASE("Random bytes fill the whole buffer, differently each time", "[os][random]") {
  // Beyond 256 bytes the system may answer in part; every byte must be filled.
  std::string a(4096, '\0'), b(4096, '\0');
  REQUIRE(Os::randomBytes(a.data(), a.size()) == 0);
  REQUIRE(Os::randomBytes(b.data(), b.size()) == 0);
  CHECK(a != b);
  // A fill that stopped early would leave zeros at the end. Chance alone makes 64 zero bytes once
  // in 2 to the power of 512.
  CHECK(a.substr(a.size() - 64) != std::string(64, '\0'));
  // Asking for nothing is a success, not an error.
  CHECK(Os::randomBytes(a.data(), 0) == 0);
}
