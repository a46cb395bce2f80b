// Copies of narrow and wide runs into new terminated texts, their release,
// and the wide-text hash that maps and symbols share.
#include <cstring>

#include "u/text/u_string.h"

namespace U_string {

char* newAsciiCharsFromWchars(const char16_t* wchars, size_t count) {
  if (!wchars) count = 0;
  char* chars = new char[count + 1];
  for (size_t i = 0; i < count; ++i) chars[i] = static_cast<char>(wchars[i] & 0xFF);
  chars[count] = 0;
  return chars;
}

char* newCharsFromChars(const char* chars, size_t count) {
  if (!chars) count = 0;
  char* copy = new char[count + 1];
  if (count) std::memcpy(copy, chars, count);
  copy[count] = 0;
  return copy;
}

char16_t* newWcsFromWchars(const char16_t* wchars, size_t count) {
  if (!wchars) count = 0;
  char16_t* copy = new char16_t[count + 1];
  if (count) std::memcpy(copy, wchars, count * sizeof(char16_t));
  copy[count] = 0;
  return copy;
}

void releaseWcs(char16_t** wcs) {
  if (!wcs) return;
  delete[] * wcs;
  *wcs = nullptr;
}

void releaseChars(char** chars) {
  if (!chars) return;
  delete[] * chars;
  *chars = nullptr;
}

void releaseChars(uint8_t** bytes) {
  if (!bytes) return;
  delete[] * bytes;
  *bytes = nullptr;
}

uint32_t hashWcs(const char16_t* wcs) {
  uint32_t h = 0;
  if (wcs)
    for (; *wcs; ++wcs) h = h * 65599u + *wcs;
  return h;
}

}  // namespace U_string

std::u16string U_string::fromUtf8String(const std::string& utf8) {
  char16_t* wide = U_char::newWcsFromUtf8(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
  std::u16string text = wide ? wide : u"";
  delete[] wide;
  return text;
}

std::string U_string::toUtf8String(const char16_t* wcs, size_t n) {
  if (!wcs) return std::string();
  if (n == SIZE_MAX) {
    n = 0;
    while (wcs[n]) ++n;
  }
  uint8_t* bytes = nullptr;
  size_t size = 0;
  if (newUtf8EncodedTextFromInternalWchars(&bytes, &size, wcs, n, false, U_char::LineEndingsNull) != Ok)
    return std::string();
  std::string out(reinterpret_cast<const char*>(bytes), size);
  releaseChars(&bytes);
  return out;
}
