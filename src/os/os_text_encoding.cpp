// The code-point encoder over iconv. Each call opens its own converter: the
// conversions are rare (an export, a printed document), and a converter
// kept between calls would carry the shift state of the last text.
#include "os/os_text_encoding.h"

#include <iconv.h>

#include <bit>
#include <cerrno>

namespace Os {

namespace {

static_assert(std::endian::native == std::endian::little, "the converter is fed UTF-32LE");

// One run of convertible code points into out; at an unconvertible one
// stops there (*stopped true) with *input past what was converted.
int convertRun(iconv_t cd, std::string* out, const char32_t** input, size_t* left, bool* stopped) {
  *stopped = false;
  char* in = const_cast<char*>(reinterpret_cast<const char*>(*input));
  size_t inBytes = *left * sizeof(char32_t);
  char buffer[4096];
  int status = 0;
  while (inBytes > 0) {
    char* outPtr = buffer;
    size_t outBytes = sizeof buffer;
    size_t result = iconv(cd, &in, &inBytes, &outPtr, &outBytes);
    out->append(buffer, static_cast<size_t>(outPtr - buffer));
    if (result != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno == EILSEQ || errno == EINVAL) {
      *stopped = true;
    } else {
      status = errno;
    }
    break;
  }
  // The shift sequence that returns a stateful encoding to its initial state.
  if (status == 0) {
    char* outPtr = buffer;
    size_t outBytes = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outBytes);
    out->append(buffer, static_cast<size_t>(outPtr - buffer));
  }
  size_t done = *left - inBytes / sizeof(char32_t);
  *input += done;
  *left -= done;
  return status;
}

}  // namespace

int encodeCodePoints(std::string* out, size_t* replaced, const char* charset, const char32_t* codePoints,
                     size_t count) {
  if (!out || !replaced || !charset || (!codePoints && count > 0)) return EINVAL;
  iconv_t cd = iconv_open(charset, "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return errno == 0 ? EINVAL : errno;
  std::string text;
  size_t questionMarks = 0;
  const char32_t* input = codePoints;
  size_t left = count;
  int status = 0;
  while (left > 0) {
    bool stopped = false;
    status = convertRun(cd, &text, &input, &left, &stopped);
    if (status != 0) break;
    if (!stopped) continue;
    text.push_back('?');
    ++questionMarks;
    ++input;
    --left;
  }
  iconv_close(cd);
  if (status != 0) return status;
  out->append(text);
  *replaced += questionMarks;
  return 0;
}

}  // namespace Os
