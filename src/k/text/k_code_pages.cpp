// The encoding names' table and the conversion through the system's
// converter (os/os_text_encoding.h).
#include "k/text/k_code_pages.h"

#include <cstring>
#include <string>
#include <vector>

#include "os/os_text_encoding.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/value/u_val.h"

namespace K_codePages {

namespace {

struct Entry {
  const char16_t* name;
  const char* charset;
};

// clang-format off
const Entry kEncodings[] = {
    {u"##utf8", "UTF-8"},
    {u"##codePage936", "CP936"},
    {u"##codePage950", "CP950"},
    {u"##codePage932", "CP932"},
    {u"##codePage1251", "CP1251"},
    {u"##codePage1250", "CP1250"},
    {u"##codePage1254", "CP1254"},
    {u"##codePage1252", "CP1252"},
    {u"##platformDefault", "CP437"},
};
// clang-format on

bool sameText(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Code points of the units. A lone surrogate passes as itself: no character
// set holds one, so it too becomes a '?'.
std::vector<char32_t> codePointsOf(const char16_t* text, size_t count) {
  std::vector<char32_t> codePoints;
  codePoints.reserve(count);
  for (size_t pos = 0; pos < count;) {
    char32_t codePoint = 0;
    size_t used = 0;
    if (U_char::readUtf16CodePoint(text, pos, count, &codePoint, &used) == Ok) {
      codePoints.push_back(codePoint);
      pos += used;
    } else {
      codePoints.push_back(char32_t(text[pos]));
      ++pos;
    }
  }
  return codePoints;
}

}  // namespace

const char* charsetOfEncodingName(const char16_t* encodingName) {
  if (!encodingName) return nullptr;
  for (const Entry& entry : kEncodings)
    if (sameText(entry.name, encodingName)) return entry.charset;
  return nullptr;
}

char* newMultiByteText(const char16_t* text, int length, const char16_t* encodingName) {
  if (!text || !encodingName || length < 0) return nullptr;
  const char* charset = charsetOfEncodingName(encodingName);
  if (!charset) return nullptr;
  std::string bytes;
  size_t replaced = 0;
  if (length > 0) {
    std::vector<char32_t> codePoints = codePointsOf(text, size_t(length));
    int error = Os::encodeCodePoints(&bytes, &replaced, charset, codePoints.data(), codePoints.size());
    if (error != 0) {
      U_LOG(u"newMultiByteText(): no conversion to ~p, error ~p", U_val::newTextFromUtf8(charset), error);
      return nullptr;
    }
  }
  // An export that loses names in a code page must be noticed.
  if (replaced > 0)
    U_LOG(u"newMultiByteText(): ~p of ~p characters have no form in ~p and became ?", double(replaced), double(length),
          encodingName);
  char* out = new char[bytes.size() + 1];
  std::memcpy(out, bytes.data(), bytes.size());
  out[bytes.size()] = 0;
  return out;
}

}  // namespace K_codePages
