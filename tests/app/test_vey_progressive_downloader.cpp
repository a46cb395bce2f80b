// The download job on a pseudo-terminal pair: its progress after each step,
// its success and error maps, an empty file, and a file it cannot read.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/application/jobs/vey_progressive_downloader.h"
#include "k/k_test_support.h"
#include "k/platform/k_platform_api.h"
#include "k/win32/pty_test_support.h"

namespace {

// The platform base: files read from the disk.
class FilePlatform : public K_platformApi {};

// The job's current result maps in their readable form.
struct Poll {
  bool finished = false;
  std::string success, error, progress;
};

Poll pollOnce(K_job* job) {
  Poll p;
  U_map *success = nullptr, *error = nullptr, *progress = nullptr;
  REQUIRE(job->poll(&p.finished, &success, &error, &progress) == 0);
  if (success) p.success = stringified(U_val(false, success));
  if (error) p.error = stringified(U_val(false, error));
  if (progress) p.progress = stringified(U_val(false, progress));
  return p;
}

// Exposes the progress without a step (a poll steps).
class PeekingDownloader : public Vey_progressiveDownloader {
 public:
  using Vey_progressiveDownloader::Vey_progressiveDownloader;
  U_val progress() const { return progressResult_; }
};

const char* const kComplete = "{[mySuccessMessage #[\"Download complete.\"]] [numErrors 0]}";

std::string progressText(const std::string& fraction, int bytes) {
  return "{[progressFraction " + fraction +
         "] [progressMessageBig #[\"||Connected.\"]] [progressMessageSmall #[\"Bytes " +
         "downloaded: " + std::to_string(bytes) + "\"]]}";
}

std::string scriptFile(const std::string& folder, const std::vector<uint8_t>& bytes) {
  const std::string path = folder + "/show.pdm";
  writeText(path, asString(bytes));
  return path;
}

}  // namespace

TEST_CASE("The download job reports the bytes sent after each step", "[downloader]") {
  PtyPort port(4);
  FilePlatform platform;
  const std::vector<uint8_t> data = bytesOf(250);
  const std::string path = scriptFile(newScratchFolder(), data);
  // A pseudo-terminal has no modem lines: the direct mode does without CTS.
  PeekingDownloader job(&platform, 4, wide(path).c_str(), 0);
  CHECK(stringified(job.errorResult()) == "undefined");
  CHECK(stringified(job.progress()) == "{[progressFraction 0.0] [progressMessageBig #[\"||Not started.\"]]}");

  CHECK(job.start(U_val()) == 0);
  CHECK(job.start(U_val()) == 1);
  CHECK(stringified(job.progress()) == progressText("0.0", 0));
  // Opening the port, then two batches.
  CHECK(pollOnce(&job).progress == progressText("0.0", 0));
  CHECK(pollOnce(&job).progress == progressText("0.4", 100));
  Poll second = pollOnce(&job);
  CHECK_FALSE(second.finished);
  CHECK(second.progress == progressText("0.8", 200));
  Poll last = pollOnce(&job);
  CHECK(last.finished);
  CHECK(last.success == kComplete);
  CHECK(last.error.empty());
  CHECK(job.start(U_val()) == 1);
  CHECK(job.step() == 1);
  CHECK(port.drain() == asString(data));
}

TEST_CASE("The download job's errors", "[downloader]") {
  FilePlatform platform;
  const std::string folder = newScratchFolder();
  SECTION("an empty file succeeds at the first step without a port") {
    ScopedEnv missing("CORVEL3D_COM4", std::string("/dev/corvel-no-such-port"));
    const std::string path = scriptFile(folder, {});
    auto job = newProgressiveDownloader(&platform, 4, wide(path).c_str(), 1);
    Poll first = pollOnce(job.get());
    CHECK(first.finished);
    CHECK(first.success == kComplete);
  }
  SECTION("a file that cannot be read ends the job at once") {
    auto job = newProgressiveDownloader(&platform, 4, wide(folder + "/missing.pdm").c_str(), 1);
    CHECK(stringified(job->errorResult()) == "{[errorMessageBig #[\"||Error reading file.\"]]}");
    CHECK(job->start(U_val()) == 1);
    CHECK(job->step() == 1);
  }
  SECTION("the port's error text becomes the job's error") {
    PtyPort port(4);
    const std::string path = scriptFile(folder, bytesOf(10));
    // The controllers' mode requires CTS, which a pseudo-terminal lacks.
    auto job = newProgressiveDownloader(&platform, 4, wide(path).c_str());
    CHECK(job->start(U_val()) == 0);
    Poll p = pollOnce(job.get());
    CHECK(p.finished);
    CHECK(p.error == "{[errorMessageBig #[\"||No carrier detected.\"]]}");
  }
}
