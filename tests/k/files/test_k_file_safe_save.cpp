// Safe saving: a finished file replaces its target in one step, a safe write
// that fails part way leaves the previous file as it was, and an interrupted
// save's temporary copy is never thrown away while it is the only copy.
// Failures are made in ways that hold for root too: a directory where the
// temporary file must go, and a file-size limit in a child process.
#include <catch.hpp>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "k/files/k_file.h"
#include "k/files/k_safe_save.h"
#include "k/platform/k_platform_api.h"
#include "k_test_support.h"

namespace {

// Uses lstat so that the name itself is tested: a symbolic link whose target is gone still counts
// as present.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Answers the status of the safe write, 0 for success. The temporary from wide() lives until the
// end of the full expression, so its pointer stays valid during the call.
int writeSafely(TestPlatform& platform, const std::string& bytes, const std::string& path) {
  return K_file::writeFileSafely(&platform, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                 wide(path).c_str());
}

}  // namespace

TEST_CASE("A finished file replaces its target and leaves no temporary file", "[file][save]") {
  std::string dir = newScratchFolder();
  // An empty folder name would turn the paths below into names directly under the root, so the
  // test stops here.
  REQUIRE_FALSE(dir.empty());
  TestPlatform platform;
  const std::string target = dir + "/show.vey";
  const std::string fresh = dir + "/show.vey.new";
  // This follows the naming of K_file::newTemporaryPathname, with "_tmp~" before the known
  // extension. If that naming changed, the checks for leftovers would look at the wrong name.
  const std::string temporary = dir + "/show_tmp~.vey";

  SECTION("over an existing file") {
    writeText(target, "old");
    writeText(fresh, "new");
    REQUIRE(K_safeSave::replaceFileSafely(&platform, wide(fresh).c_str(), wide(target).c_str()) == 0);
    CHECK(fileText(target) == "new");
    // The new file is moved and not copied, so its old name must be gone.
    CHECK_FALSE(exists(fresh));
    CHECK_FALSE(exists(temporary));
  }
  SECTION("where no file was") {
    writeText(fresh, "new");
    REQUIRE(K_safeSave::replaceFileSafely(&platform, wide(fresh).c_str(), wide(target).c_str()) == 0);
    CHECK(fileText(target) == "new");
    CHECK_FALSE(exists(temporary));
  }
  SECTION("a stale temporary file beside the target goes") {
    writeText(target, "old");
    // The target exists here, so it is the good copy and the temporary file may go. A temporary
    // file without a target is handled differently, as a later test shows.
    writeText(temporary, "stale");
    writeText(fresh, "new");
    REQUIRE(K_safeSave::replaceFileSafely(&platform, wide(fresh).c_str(), wide(target).c_str()) == 0);
    CHECK(fileText(target) == "new");
    CHECK_FALSE(exists(temporary));
  }
  SECTION("relative names resolve against the current directory") {
    // In the test platform appDirectory also serves as the folder for relative names.
    platform.appDirectory = wide(dir);
    writeText(target, "old");
    writeText(fresh, "new");
    REQUIRE(K_safeSave::replaceFileSafely(&platform, u"show.vey.new", u"show.vey") == 0);
    CHECK(fileText(target) == "new");
  }
}

TEST_CASE("A replacement that cannot happen answers failure and changes nothing", "[file][save]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  const std::string target = dir + "/show.vey";
  const std::string fresh = dir + "/fresh.vey";
  writeText(target, "old");

  SECTION("the new file is missing") {
    CHECK(K_safeSave::replaceFileSafely(&platform, wide(fresh).c_str(), wide(target).c_str()) == 1);
    CHECK(fileText(target) == "old");
  }
  SECTION("the target is a folder with files in it") {
    const std::string folder = dir + "/folder.vey";
    REQUIRE(mkdir(folder.c_str(), 0777) == 0);
    // The file inside keeps the folder from being removed as an empty one, and a rename cannot put
    // a plain file over a folder.
    writeText(folder + "/inside", "x");
    writeText(fresh, "new");
    CHECK(K_safeSave::replaceFileSafely(&platform, wide(fresh).c_str(), wide(folder).c_str()) == 1);
    // The new file has to survive a failed replacement, because it holds the only copy of the new
    // contents.
    CHECK(fileText(fresh) == "new");
    CHECK(fileText(folder + "/inside") == "x");
  }
  SECTION("a file onto itself") {
    // The same name as source and target answers failure, not success with nothing to do, and the
    // file stays.
    CHECK(K_safeSave::replaceFileSafely(&platform, wide(target).c_str(), wide(target).c_str()) == 1);
    CHECK(fileText(target) == "old");
  }
  // These lines run after whichever section was chosen. A null name on either side answers 1.
  CHECK(K_safeSave::replaceFileSafely(&platform, nullptr, wide(target).c_str()) == 1);
  CHECK(K_safeSave::replaceFileSafely(&platform, wide(fresh).c_str(), nullptr) == 1);
}

TEST_CASE("A temporary copy without its target is the last good file and comes back", "[file][save]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  const std::string target = dir + "/show.vey";
  const std::string temporary = dir + "/show_tmp~.vey";
  // Only the temporary file exists, as after a save that stopped between moving the old file aside
  // and putting the new one in place.
  writeText(temporary, "last good");

  SECTION("a failed replacement restores it and keeps it") {
    CHECK(K_safeSave::replaceFileSafely(&platform, wide(dir + "/missing.vey").c_str(), wide(target).c_str()) == 1);
    // Either name may hold it, but it must not be gone.
    CHECK((fileText(target) == "last good" || fileText(temporary) == "last good"));
  }
  SECTION("a successful save replaces it only after it came back") {
    REQUIRE(writeSafely(platform, "newer", target) == 0);
    CHECK(fileText(target) == "newer");
    // The old copy may go only now that the target holds the complete new contents.
    CHECK_FALSE(exists(temporary));
  }
}

TEST_CASE("Safe writes replace the file whole or not at all", "[file][save]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  const std::string target = dir + "/table.csv";
  const std::string temporary = dir + "/table_tmp~.csv";
  writeText(target, "previous");

  SECTION("a good write") {
    REQUIRE(writeSafely(platform, "a,b\n1,2\n", target) == 0);
    CHECK(fileText(target) == "a,b\n1,2\n");
    CHECK_FALSE(exists(temporary));
    // Zero bytes is a valid write that leaves an empty file, not a failure and not a missing file.
    REQUIRE(writeSafely(platform, "", target) == 0);
    CHECK(fileText(target).empty());
  }
  SECTION("the permission bits of the previous file stay") {
    // With the common umask of 022 a new file would get 0644, so 0640 afterwards shows that the
    // bits were carried over from the previous file.
    REQUIRE(chmod(target.c_str(), 0640) == 0);
    REQUIRE(writeSafely(platform, "x", target) == 0);
    struct stat st;
    REQUIRE(stat(target.c_str(), &st) == 0);
    // The mask drops the file type bits that st_mode also holds.
    CHECK((st.st_mode & 0777) == 0640);
  }
  SECTION("the temporary name is taken by a folder") {
    // A folder under this name cannot be opened for writing, so the save has to fail before it
    // touches the target.
    REQUIRE(mkdir(temporary.c_str(), 0777) == 0);
    CHECK(writeSafely(platform, "new", target) == 1);
    CHECK(fileText(target) == "previous");
  }
  SECTION("the folder does not exist") { CHECK(writeSafely(platform, "new", dir + "/missing/table.csv") == 1); }
  SECTION("the disk fills half way") {
    // In a child, so the file-size limit and its signal stay there.
    const std::string big(256 * 1024, 'x');
    pid_t pid = fork();
    REQUIRE(pid >= 0);
    if (pid == 0) {
      // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error
      // instead, so the cleanup in the code under test gets to run.
      signal(SIGXFSZ, SIG_IGN);
      // The limit is 4096 bytes and the data 262144, so the write starts and then fails part way.
      struct rlimit limit = {4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      // The child reports through its exit status, since a check made there would not reach the
      // parent's results. Calling _exit skips the exit handlers and buffered output that the child
      // inherited from the test runner.
      _exit(writeSafely(platform, big, target) == 1 ? 0 : 1);
    }
    int status = 0;
    REQUIRE(waitpid(pid, &status, 0) == pid);
    // A child that was killed by a signal has no exit status to read, so this comes first.
    REQUIRE(WIFEXITED(status));
    CHECK(WEXITSTATUS(status) == 0);
    CHECK(fileText(target) == "previous");
    CHECK_FALSE(exists(temporary));
  }
}

TEST_CASE("Whole-file writes resolve a relative name as reads do", "[file][save]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  platform.appDirectory = wide(dir);
  const uint8_t bytes[] = {'o', 'k'};
  // Writing and reading must agree on the folder. Otherwise a file written under a relative name
  // could not be read back under the same name.
  REQUIRE(platform.writeBinaryFile(bytes, 2, u"relative.bin") == 0);
  CHECK(fileText(dir + "/relative.bin") == "ok");
  uint8_t* read = nullptr;
  uint32_t length = 0;
  REQUIRE(platform.newReadBinaryFile(&read, &length, u"relative.bin") == 0);
  CHECK(length == 2);
  delete[] read;
}

TEST_CASE("Several files are replaced together or not at all", "[file][save]") {
  std::string dir = newScratchFolder();
  REQUIRE_FALSE(dir.empty());
  TestPlatform platform;
  // The parts below keep only pointers into these strings, so the strings must outlive them.
  const std::u16string first = wide(dir + "/showA.csv"), second = wide(dir + "/showB.csv");
  writeText(dir + "/showA.csv", "old A");
  writeText(dir + "/showB.csv", "old B");
  const uint8_t a[] = {'n', 'e', 'w', 'A'};
  const uint8_t b[] = {'n', 'e', 'w', 'B'};
  const K_file::FilePart parts[] = {{a, 4, first.c_str()}, {b, 4, second.c_str()}};

  SECTION("all written") {
    REQUIRE(K_file::writeFilesSafely(&platform, parts, 2) == 0);
    CHECK(fileText(dir + "/showA.csv") == "newA");
    CHECK(fileText(dir + "/showB.csv") == "newB");
  }
  SECTION("the second cannot be written: the first keeps its previous contents") {
    // The file inside turns the second part's temporary name into a folder that is not empty, so
    // that part cannot be written.
    writeText(dir + "/showB_tmp~.csv/block", "x");
    CHECK(K_file::writeFilesSafely(&platform, parts, 2) == 1);
    CHECK(fileText(dir + "/showA.csv") == "old A");
    CHECK(fileText(dir + "/showB.csv") == "old B");
    // The first part's temporary file must be cleaned up too, although the failure was in the
    // second.
    CHECK_FALSE(exists(dir + "/showA_tmp~.csv"));
  }
  SECTION("one destination twice is refused") {
    // Both parts would share one target and one temporary name, so the later would overwrite the
    // earlier. The call is refused as a whole and leaves nothing behind.
    const K_file::FilePart twice[] = {{a, 4, first.c_str()}, {b, 4, first.c_str()}};
    CHECK(K_file::writeFilesSafely(&platform, twice, 2) == 1);
    CHECK(fileText(dir + "/showA.csv") == "old A");
    CHECK_FALSE(exists(dir + "/showA_tmp~.csv"));
  }
  // With a count of 0 the array may be null.
  SECTION("no parts is nothing to do") { CHECK(K_file::writeFilesSafely(&platform, nullptr, 0) == 0); }
}
