// The model import job: its preflight, the error values of the reader's
// answers, and this platform's reader, which cannot read the model format.
#include <catch.hpp>

#include <string>

#include "app/model/vey_load_model_job.h"
#include "k/files/k_posix_files.h"
#include "k/k_test_support.h"
#include "test_support.h"
#include "u/text/u_reader.h"

namespace {

// Files exist as they do on disk; nothing else is asked of the platform.
class FilesPlatform : public K_platformApi {
 public:
  // A constant, so no result can vary through the seed.
  int newRandomSeed() override { return 1; }
  bool fileExists(const char16_t* pathname) override { return K_posix::fileExists(pathname); }
};

// A reader that answers one code and, when it opens the model, statistics.
class AnsweringReader : public Vey_sketchUpApi {
 public:
  explicit AnsweringReader(int code) : code_(code) {}
  // The path is ignored, and out is filled only on ErrorNone. numberOfTexels is left as the caller
  // had it, so the 0 that the preflight test expects does not come from here.
  int modelInfo(const char16_t*, Vey_sketchUpModelInfo* out) override {
    ++calls;
    if (code_ == Vey_sketchUp::ErrorNone) {
      out->numberOfPolys = 12;
      out->fileSize = 3456;
    }
    return code_;
  }
  // Lets a test tell a job that stopped at the missing file from one that went on to ask the
  // reader.
  int calls = 0;

 private:
  int code_;
};

// Reads the literal and prints it again, so both sides of a comparison have the printer's layout
// and the spacing between entries in the literal does not matter.
std::string expectedValue(const char16_t* text) { return stringified(U::read(text)); }

}  // namespace

TEST_CASE("model import job: the reader's answers become the job's error", "[model]") {
  FilesPlatform platform;
  std::string folder = newScratchFolder();
  // An empty folder name would turn the model path into /site.skp at the root of the disk.
  REQUIRE_FALSE(folder.empty());
  std::string model = folder + "/site.skp";
  // The content does not matter, since AnsweringReader never looks at the path; the file only has
  // to exist.
  writeText(model, "not a model");
  std::u16string existing = wide(model);
  std::u16string missing = wide(folder + "/absent.skp");

  struct Case {
    bool exists;
    int code;
    bool readerAsked;
    const char16_t* error;
  };
  const Case cases[] = {
      {false, Vey_sketchUp::ErrorNone, false, u"{[error true][errorMessageBig #[\"||File not found.\"]]}"},
      {true, Vey_sketchUp::FormatUnreadable, true,
       u"{[error true][errorMessageBig #[\"||This system cannot read SketchUp models.\"]]}"},
      {true, Vey_sketchUp::ErrorSerialization, true,
       u"{[error true][errorMessageBig #[\"||Error reading from file.\"]]}"},
      {true, Vey_sketchUp::ErrorModelInvalid, true,
       u"{[error true][errorMessageBig #[\"||File does not appear to be a valid SketchUp model.\"]]}"},
      {true, Vey_sketchUp::ErrorModelVersion, true,
       u"{[error true][errorMessageBig #[\"||File cannot be loaded due to SketchUp version mismatch.  Corvel was built "
       u"with SketchUp SDK 2018\"]]}"},
      {true, Vey_sketchUp::ErrorGeneric, true,
       u"{[error true][errorMessageBig #[\"Error from SketchUp API: SU_ERROR_GENERIC\"]]}"},
      {true, 99, true, u"{[error true][errorMessageBig #[\"Error from SketchUp API: <no string for enum value>\"]]}"},
      // A reader that opens the model: no conversion exists, so the data
      // counts as unreadable (an error, never a result).
      {true, Vey_sketchUp::ErrorNone, true, u"{[errorMessageBig #[\"||Error reading file data.\"]]}"},
  };
  for (const Case& c : cases) {
    AnsweringReader reader(c.code);
    // The constructor itself runs the preflight, so the reader is asked here, before any step.
    Vey_loadModelJob job(&platform, &reader, (c.exists ? existing : missing).c_str());
    INFO("code " << c.code << (c.exists ? " existing" : " missing"));
    // For the missing file the count stays 0, although this reader would have answered ErrorNone.
    CHECK(reader.calls == (c.readerAsked ? 1 : 0));
    CHECK_FALSE(job.finished());
    // The preflight's outcome is held back: the error stays undefined until the first step, which
    // ends the job and returns false.
    CHECK(job.errorResult().isUndefined());
    CHECK_FALSE(job.step());
    CHECK(job.finished());
    CHECK(stringified(job.errorResult()) == expectedValue(c.error));
    // After an error the results are an empty list, not null.
    REQUIRE(job.results() != nullptr);
    CHECK(job.results()->length() == 0);
    // Finished: a further step changes nothing.
    CHECK_FALSE(job.step());
    CHECK(stringified(job.errorResult()) == expectedValue(c.error));
  }
}

TEST_CASE("model import job: preflight statistics and a missing path", "[model]") {
  FilesPlatform platform;
  std::string folder = newScratchFolder();
  std::string model = folder + "/site.skp";
  writeText(model, "x");
  AnsweringReader opens(Vey_sketchUp::ErrorNone);
  Vey_loadModelJob job(&platform, &opens, wide(model).c_str());
  CHECK(stringified(job.preflight()) == expectedValue(u"{[numberOfPolys 12] [numberOfTexels 0] [fileSize 3456]}"));
  Vey_sketchUpUnavailable unavailable;
  // A null path is treated like a missing file: the job ends with the same error, and its
  // statistics are all zero.
  Vey_loadModelJob none(&platform, &unavailable, nullptr);
  CHECK_FALSE(none.step());
  CHECK(stringified(none.errorResult()) == expectedValue(u"{[error true][errorMessageBig #[\"||File not found.\"]]}"));
  CHECK(stringified(none.preflight()) == expectedValue(u"{[numberOfPolys 0] [numberOfTexels 0] [fileSize 0]}"));
}

TEST_CASE("model reader of this platform: every file's format is unreadable", "[model]") {
  Vey_sketchUpUnavailable reader;
  Vey_sketchUpModelInfo info;
  // A value set beforehand shows that the refusing reader leaves the caller's statistics as they
  // were.
  info.numberOfPolys = 5;
  CHECK(reader.modelInfo(u"/any/site.skp", &info) == Vey_sketchUp::FormatUnreadable);
  CHECK(info.numberOfPolys == 5);
  CHECK(std::string(Vey_sketchUp::errorName(0)) == "SU_ERROR_NONE");
  // 13 still has a name and 14 has none, which pins the upper end of the names; -1 pins the lower
  // end.
  CHECK(std::string(Vey_sketchUp::errorName(13)) == "SU_ERROR_MODEL_VERSION");
  CHECK(std::string(Vey_sketchUp::errorName(14)) == "<no string for enum value>");
  CHECK(std::string(Vey_sketchUp::errorName(-1)) == "<no string for enum value>");
}
