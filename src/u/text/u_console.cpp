// Console line input.
#include "u/base/u_console.h"

#include <algorithm>
#include <string>

#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

// Reads one line of UTF-8 bytes from a stream into a caller's buffer of 16-bit units; every
// failure is printed and answered with null.
char16_t* reportFailure(std::FILE* in) {
  std::printf("_getws_s() or fgetws() failed.  ferror(stdin): %d feof(stdin): %d\n", in && std::ferror(in) ? 1 : 0,
              in && std::feof(in) ? 1 : 0);
  std::fflush(stdout);
  return nullptr;
}

}  // namespace

char16_t* U::readConsoleLineFrom(std::FILE* in, char16_t* buffer, int capacity) {
  if (!in || !buffer || capacity < 1) return reportFailure(in);
  std::string line;
  int c = 0;
  bool sawAny = false;
  while ((c = std::fgetc(in)) != EOF) {
    sawAny = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // End of input before any byte is a failure, while a bare newline gives an empty line.
  if (!sawAny) return reportFailure(in);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Converted before measuring, because capacity counts 16-bit units, including the final 0, not
  // bytes.
  const std::u16string text = U_string::fromUtf8String(line);
  // A cut line would run as a different command: refuse it whole.
  if (text.size() + 1 > static_cast<size_t>(capacity)) return reportFailure(in);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return buffer;
}
