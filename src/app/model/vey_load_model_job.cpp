// The model import job: preflight, error values and steps.
#include "app/model/vey_load_model_job.h"

#include <string>

#include "k/platform/k_platform_api.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Runs a model import as a job that measures at construction and reports through step. The
// constructor asks the reader for the model's figures and turns a failure code into an error
// value, which is kept until the first step publishes it. That step also finishes the job, so
// errorResult has its final value only after step has run once.
const char* const kErrorNames[] = {"SU_ERROR_NONE",
                                   "SU_ERROR_NULL_POINTER_INPUT",
                                   "SU_ERROR_INVALID_INPUT",
                                   "SU_ERROR_NULL_POINTER_OUTPUT",
                                   "SU_ERROR_INVALID_OUTPUT",
                                   "SU_ERROR_OVERWRITE_VALID",
                                   "SU_ERROR_GENERIC",
                                   "SU_ERROR_SERIALIZATION",
                                   "SU_ERROR_OUT_OF_RANGE",
                                   "SU_ERROR_NO_DATA",
                                   "SU_ERROR_INSUFFICIENT_SIZE",
                                   "SU_ERROR_UNKNOWN_EXCEPTION",
                                   "SU_ERROR_MODEL_INVALID",
                                   "SU_ERROR_MODEL_VERSION"};

// The value of a preflight that failed with the reader's code.
U_val preflightErrorOf(int code) {
  switch (code) {
    case Vey_sketchUp::ErrorSerialization:
      return U::read(u"{[error true][errorMessageBig #[\"||Error reading from file.\"]]}");
    case Vey_sketchUp::ErrorModelInvalid:
      return U::read(u"{[error true][errorMessageBig #[\"||File does not appear to be a valid SketchUp model.\"]]}");
    case Vey_sketchUp::ErrorModelVersion:
      return U::read(
          u"{[error true][errorMessageBig #[\"||File cannot be loaded due to SketchUp version mismatch.  Corvel was "
          u"built with SketchUp SDK 2018\"]]}");
    case Vey_sketchUp::FormatUnreadable:
      return U::read(u"{[error true][errorMessageBig #[\"||This system cannot read SketchUp models.\"]]}");
    default: {
      // The name is one of ours (no quote or backslash), never read from
      // the file; cut as the message allows.
      std::string message = std::string("Error from SketchUp API: ") + Vey_sketchUp::errorName(code);
      // The prefix has 25 characters and the longest table name 28, so with the present names the
      // text stays at 53 at most and is not cut.
      if (message.size() > 255) message.resize(255);
      std::u16string text = u"{[error true][errorMessageBig #[\"";
      // Widens each char to one UTF-16 unit, which is right only while the names are plain ASCII.
      text.append(message.begin(), message.end());
      text += u"\"]]}";
      return U::read(text.c_str());
    }
  }
}

}  // namespace

const char* Vey_sketchUp::errorName(int code) {
  // The code is the index into the table, so the entries must stay in the order of the codes. The
  // 14 entries serve 0 to 13; negative or larger codes get the fallback text.
  if (code >= 0 && code < int(sizeof kErrorNames / sizeof kErrorNames[0])) return kErrorNames[code];
  return "<no string for enum value>";
}

Vey_loadModelJob::Vey_loadModelJob(K_platformApi* platform, Vey_sketchUpApi* reader, const char16_t* pathname)
    : results_(new U_array) {
  // Null is tested first so that the platform is not asked about it. The reader is not called for
  // a missing file, and info_ keeps its initial figures.
  if (!pathname || !platform->fileExists(pathname)) {
    preflightError_ = U::read(u"{[error true][errorMessageBig #[\"||File not found.\"]]}");
    return;
  }
  int code = reader->modelInfo(pathname, &info_);
  // Left undefined on success; step tests just that to choose between this error and its own.
  if (code != Vey_sketchUp::ErrorNone) preflightError_ = preflightErrorOf(code);
}

// Drops the job's own reference; results() hands out the pointer without adding one.
Vey_loadModelJob::~Vey_loadModelJob() { U::releaseArray(&results_); }

bool Vey_loadModelJob::step() {
  // False means there is no more work, not that the import failed; the outcome is in errorResult.
  if (finished_) return false;
  finished_ = true;
  // A reader that opened the model would have its meshes converted here;
  // none can on this platform, so the file's data counts as unreadable.
  error_ =
      preflightError_.isDefined() ? preflightError_ : U::read(u"{[errorMessageBig #[\"||Error reading file data.\"]]}");
  return false;
}

// Builds a new map on each call from the figures taken at construction. It carries no error, so a
// failed preflight shows only through errorResult after a step.
U_val Vey_loadModelJob::preflight() const {
  U_val out(false, new U_map);
  U_map* map = out.getMapZ();
  map->setAtKey(U::internSymbolFromChars("numberOfPolys"), U_val(info_.numberOfPolys));
  map->setAtKey(U::internSymbolFromChars("numberOfTexels"), U_val(info_.numberOfTexels));
  map->setAtKey(U::internSymbolFromChars("fileSize"), U_val(info_.fileSize));
  return out;
}
