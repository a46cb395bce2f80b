// Console line input.
#include "u/base/u_console.h"

#include <string>

#include "u/text/u_char.h"
#include "u/value/u_val.h"

namespace {

// Accepts a null stream and prints both flags as 0 then. The answer is null in every case, so
// callers can return it directly.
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
  // Tells an empty line, which is a success, from a stream already at its end. A last line without
  // a line feed also counts as read.
  bool sawAny = false;
  while ((c = std::fgetc(in)) != EOF) {
    sawAny = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!sawAny) return reportFailure(in);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  char16_t* text = U_char::newWcsFromUtf8(reinterpret_cast<const uint8_t*>(line.data()), line.size());
  // Counts the converted units, not the bytes read. With the terminator, 9 units just fit a
  // capacity of 10.
  size_t n = 0;
  while (text[n]) ++n;
  // A cut line would run as a different command: refuse it whole.
  if (n + 1 > static_cast<size_t>(capacity)) {
    delete[] text;
    return reportFailure(in);
  }
  // Running up to and including n copies the terminator too.
  for (size_t i = 0; i <= n; ++i) buffer[i] = text[i];
  delete[] text;
  return buffer;
}

char16_t* U::readConsoleLine(char16_t* buffer, int capacity) { return readConsoleLineFrom(stdin, buffer, capacity); }
