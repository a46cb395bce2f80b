// Vey_sketchUpApi: what the model import asks of the 3D-site-model reader,
// and the reader this platform has. No reader of that model format exists
// here, so Vey_sketchUpUnavailable answers every file with FormatUnreadable
// and the import reports that the format cannot be read; a platform with a
// reader implements the same interface.
#pragma once

#include <cstdint>

namespace Vey_sketchUp {
// The reader's error codes; FormatUnreadable is this system's own (no reader
// of the format on this platform).
enum Error : int {
  ErrorNone = 0,
  ErrorNullPointerInput = 1,
  ErrorInvalidInput = 2,
  ErrorNullPointerOutput = 3,
  ErrorInvalidOutput = 4,
  ErrorOverwriteValid = 5,
  ErrorGeneric = 6,
  ErrorSerialization = 7,
  ErrorOutOfRange = 8,
  ErrorNoData = 9,
  ErrorInsufficientSize = 10,
  ErrorUnknownException = 11,
  ErrorModelInvalid = 12,
  ErrorModelVersion = 13,
  FormatUnreadable = 1000,
};
// "SU_ERROR_NONE" ... "SU_ERROR_MODEL_VERSION"; "<no string for enum value>"
// for any other code.
const char* errorName(int code);
}  // namespace Vey_sketchUp

// What the import measures before it starts.
struct Vey_sketchUpModelInfo {
  int32_t numberOfPolys = 0;
  int32_t fileSize = 0;
  int32_t numberOfTexels = 0;
};

class Vey_sketchUpApi {
 public:
  // Opens the model file to measure it: ErrorNone and the statistics, or the
  // error code (the statistics untouched).
  virtual int modelInfo(const char16_t* pathname, Vey_sketchUpModelInfo* out) = 0;
  virtual ~Vey_sketchUpApi() = default;
};

class Vey_sketchUpUnavailable : public Vey_sketchUpApi {
 public:
  int modelInfo(const char16_t*, Vey_sketchUpModelInfo*) override { return Vey_sketchUp::FormatUnreadable; }
};
