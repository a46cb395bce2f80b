// The bridge's two files. The request is read whole (up to kMaxRequestBytes)
// as UTF-16LE; the answer goes to a new file beside the request, created
// only when the operation succeeded and removed again if it cannot be
// written whole, so a file at the answer path is always a complete answer
// of this run. Each failure logs its line, ending in the exit code.
#pragma once

#include <cstddef>
#include <string>

#include "u/value/u_val.h"

namespace U_procbridge {

constexpr size_t kMaxRequestBytes = size_t(64) << 20;

// 0 and the request's value (undefined when the text does not read), or
// ExitRequestFile.
int readRequest(const std::string& path, U_val* out);
// 0 when the answer path names a file directly in the request file's folder
// (the same folder text: no other folder, no "." or ".." as the name) and
// nothing is there yet; else ExitAnswerFile.
int checkAnswerPath(const std::string& answerPath, const std::string& requestPath);
// The value's readable form with its terminating 0, as UTF-16LE, in a new
// file (mode 0600) that is never a link: 0, or ExitAnswerFile with no file
// left behind by this run.
int writeAnswer(const std::string& path, const U_val& result);

}  // namespace U_procbridge
