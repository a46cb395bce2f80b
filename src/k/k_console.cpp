// Console line input.
#include "k/k_console.h"

#include <string>

#include "u/u_char.h"
#include "u/u_val.h"

namespace {

// Reads one line of bytes up to a line feed or the end of input and hands it over as UTF-16; a
// failed read prints the stream's state.
int reportFailure(std::FILE* in) {
  std::printf("_getws_s() or fgetws() failed.  ferror(stdin): %d feof(stdin): %d\n", std::ferror(in) ? 1 : 0,
              std::feof(in) ? 1 : 0);
  std::fflush(stdout);
  return 1;
}

}  // namespace

int K_console::readLine(std::FILE* in, char16_t* buffer, int capacity) {
  if (!in || !buffer || capacity < 1) return 1;
  std::string line;
  int c = 0;
  bool sawAny = false;
  while ((c = std::fgetc(in)) != EOF) {
    sawAny = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // An empty line is a success; input that ends before any byte is not.
  if (!sawAny) return reportFailure(in);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  char16_t* text = U_char::newWcsFromUtf8(reinterpret_cast<const uint8_t*>(line.data()), line.size());
  size_t n = 0;
  while (text[n]) ++n;
  // Capacity 4 holds three units and the ending zero; a longer line leaves buffer unchanged.
  if (n + 1 > static_cast<size_t>(capacity)) {
    delete[] text;
    return reportFailure(in);
  }
  for (size_t i = 0; i <= n; ++i) buffer[i] = text[i];
  delete[] text;
  return Ok;
}
