// Whole archives written in one pass: entry order and compression, what a
// failed write leaves, and a save killed at every step and in the middle of
// writing a large archive, which must leave the previous file or a complete
// new one, never a partial one.
#include <catch.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "k/files/k_zip_image.h"
#include "k_test_support.h"
#include "zip_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Archive {
  std::string song;
  std::string tables;
  std::vector<K_zipImage::Entry> entries() const {
    return {{"version.txt", reinterpret_cast<const uint8_t*>("10100"), 6, false},
            {"show_tables.txt", reinterpret_cast<const uint8_t*>(tables.data()), tables.size(), false},
            {"asset-audio-x.bin", reinterpret_cast<const uint8_t*>(song.data()), song.size(), true}};
  }
};

Archive makeArchive(size_t songBytes, char mark) {
  Archive a;
  a.song.resize(songBytes);
  std::mt19937 random{uint32_t(mark)};
  for (char& c : a.song) c = char(random());
  a.tables = std::string("##scriptHeader\tpartNumber\n##scriptRow\t") + mark + "\n";
  return a;
}

// True when the file is a complete archive of these entries.
bool holds(const std::string& path, const Archive& a) {
  K_zipImage::Reader reader(path);
  if (!reader.isOpen()) return false;
  std::vector<uint8_t> bytes;
  if (reader.read("show_tables.txt", 1 << 20, &bytes) != K_zipImage::Reader::Read ||
      std::string(bytes.begin(), bytes.end()) != a.tables)
    return false;
  return reader.read("asset-audio-x.bin", size_t(1) << 30, &bytes) == K_zipImage::Reader::Read &&
         std::string(bytes.begin(), bytes.end()) == a.song;
}

// The child's pause: at the chosen step (its count-th time), it tells the
// parent through the pipe and waits to be killed.
const char* gPauseStep = nullptr;
int gPauseCount = 0;
int gPipe = -1;
void pauseForKill(const char* step) {
  if (std::string(step) != gPauseStep || --gPauseCount > 0) return;
  char byte = 1;
  if (write(gPipe, &byte, 1) != 1) _exit(3);
  for (;;) pause();
}

}  // namespace

TEST_CASE("K_zipImage: entries in order, stored or deflated", "[k][files][zipImage]") {
  std::string folder = newScratchFolder();
  TestPlatform platform;
  Archive a = makeArchive(100000, 'a');
  std::string path = folder + "/a.vey";
  std::string failed;
  REQUIRE(K_zipImage::writeArchive(&platform, wide(path).c_str(), a.entries(), &failed) == 0);
  K_zipImage::Reader reader(path);
  REQUIRE(reader.isOpen());
  const std::vector<std::string> names = {"version.txt", "show_tables.txt", "asset-audio-x.bin"};
  CHECK(reader.names() == names);
  CHECK(holds(path, a));
  // Stored: the random song is not compressed and its bytes appear as they are.
  CHECK(readFile(path).find(a.song.substr(0, 64)) != std::string::npos);
  std::vector<uint8_t> out;
  CHECK(reader.read("show_tables.txt", 5, &out) == K_zipImage::Reader::TooLarge);
  CHECK(out.empty());
  CHECK(reader.read("missing", 5, &out) == K_zipImage::Reader::Missing);
  CHECK_FALSE(K_zipImage::Reader(folder + "/none.vey").isOpen());
  fs::remove_all(folder);
}

TEST_CASE("K_zipImage: stated sizes are checked and never trusted", "[k][files][zipImage]") {
  std::string folder = newScratchFolder();
  Archive a = makeArchive(1000, 'b');
  a.tables = std::string(200000, 't');
  std::vector<uint8_t> bytes;
  std::string error;
  REQUIRE(K_zipImage::newArchiveBytes(&bytes, a.entries(), &error) == 0);
  const std::string good(bytes.begin(), bytes.end());
  struct Case {
    const char* what;
    uint32_t stated;
    size_t limit;
    std::vector<K_zipImage::Reader::Status> answers;
    size_t bytes;
  } cases[] = {
      // 2 GiB stated for a few kilobytes: refused from the stated size alone.
      {"stated past the limit", 0x80000000u, size_t(1) << 20, {K_zipImage::Reader::TooLarge}, 0},
      // Stated within the limit but inflating past it: counted, not trusted.
      {"stated small, inflating past the limit",
       10,
       100000,
       {K_zipImage::Reader::TooLarge, K_zipImage::Reader::Damaged},
       0},
      // Stated small, inflating within the limit: the bytes there are, not the
      // size stated, and all of them.
      {"stated smaller than the bytes", 10, size_t(1) << 20, {K_zipImage::Reader::Read}, 200000},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    std::string hostile = good;
    REQUIRE(zipTest::stateSize(&hostile, "show_tables.txt", c.stated));
    const std::string path = folder + "/hostile.vey";
    std::ofstream(path, std::ios::binary) << hostile;
    K_zipImage::Reader reader(path);
    REQUIRE(reader.isOpen());
    std::vector<uint8_t> out;
    const K_zipImage::Reader::Status status = reader.read("show_tables.txt", c.limit, &out);
    CHECK(std::find(c.answers.begin(), c.answers.end(), status) != c.answers.end());
    CHECK(out.size() == c.bytes);
    // The other entries still read.
    CHECK(reader.read("asset-audio-x.bin", size_t(1) << 20, &out) == K_zipImage::Reader::Read);
    CHECK(out.size() == a.song.size());
  }
  fs::remove_all(folder);
}

TEST_CASE("K_zipImage: a write that fails leaves the previous file", "[k][files][zipImage]") {
  std::string folder = newScratchFolder();
  TestPlatform platform;
  Archive before = makeArchive(3u << 20, 'b'), after = makeArchive(3u << 20, 'c');
  std::string path = folder + "/s.vey";
  std::string failed;
  REQUIRE(K_zipImage::writeArchive(&platform, wide(path).c_str(), before.entries(), &failed) == 0);
  const std::string previous = readFile(path);
  for (size_t limit : {size_t(0), size_t(1000), size_t(2u << 20)}) {
    INFO(limit);
    K_zipImage::testHooks().failWritesAfterBytes = limit;
    CHECK(K_zipImage::writeArchive(&platform, wide(path).c_str(), after.entries(), &failed) == 1);
    K_zipImage::testHooks().failWritesAfterBytes = SIZE_MAX;
    CHECK(failed.find("writing ") == 0);
    CHECK(failed.find("No space left") != std::string::npos);
    CHECK(readFile(path) == previous);
    CHECK_FALSE(fs::exists(folder + "/s_tmp~.vey"));
  }
  fs::remove_all(folder);
}

TEST_CASE("K_zipImage: a save killed at any moment leaves a whole file", "[k][files][zipImage][kill]") {
  std::string folder = newScratchFolder();
  TestPlatform platform;
  Archive before = makeArchive(50u << 20, 'p'), after = makeArchive(50u << 20, 'n');
  std::string path = folder + "/show.vey";
  std::string failed;
  REQUIRE(K_zipImage::writeArchive(&platform, wide(path).c_str(), before.entries(), &failed) == 0);
  std::string previous = readFile(path);

  struct Moment {
    const char* step;
    int count;
  };
  std::vector<Moment> moments = {{"build", 1}, {"temporary", 1}, {"write", 1},
                                 {"flush", 1}, {"rename", 1},    {"done", 1}};
  // Ten moments spread over the write of the 50 MB archive, one per 5 MB.
  for (int i = 0; i < 10; ++i) moments.push_back({"writing", 1 + i * 5});
  for (const Moment& m : moments) {
    INFO(m.step << " " << m.count);
    int fds[2];
    REQUIRE(pipe(fds) == 0);
    pid_t pid = fork();
    REQUIRE(pid >= 0);
    if (pid == 0) {
      close(fds[0]);
      gPipe = fds[1];
      gPauseStep = m.step;
      gPauseCount = m.count;
      K_zipImage::testHooks().pause = pauseForKill;
      std::string childFailed;
      K_zipImage::writeArchive(&platform, wide(path).c_str(), after.entries(), &childFailed);
      _exit(2);  // the pause never came
    }
    close(fds[1]);
    char byte = 0;
    CHECK(read(fds[0], &byte, 1) == 1);
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    CHECK(WIFSIGNALED(status));
    const std::string now = readFile(path);
    const bool kept = now == previous;
    CHECK((kept || holds(path, after)));
    // The next save succeeds and leaves no temporary file behind.
    REQUIRE(K_zipImage::writeArchive(&platform, wide(path).c_str(), before.entries(), &failed) == 0);
    CHECK(holds(path, before));
    CHECK_FALSE(fs::exists(folder + "/show_tmp~.vey"));
    previous = readFile(path);
  }
  fs::remove_all(folder);
}
