// Letter case of whole texts: mapping with the program's own case tables
// (never a locale), strict ASCII mapping, caseless search, and capitalising
// the first letter of each word.
#include <string>

#include "u/text/u_string.h"
#include "u/text/u_string_edit_support.h"

namespace U_string {

using edit::lengthOf;

namespace {

// Copies text mapped unit by unit; 1 (nothing written) when it does not fit.
template <class Map>
int mapInto(char16_t* out, size_t capacity, const char16_t* text, Map map) {
  size_t n = lengthOf(text);
  if (!out || n >= capacity) return 1;
  for (size_t i = 0; i < n; ++i) out[i] = map(text[i]);
  out[n] = 0;
  return Ok;
}

template <class Map>
void mapInPlace(char16_t* text, Map map) {
  for (char16_t* p = text; p && *p; ++p) *p = map(*p);
}

template <class Map>
int mapAsciiStrict(char16_t* out, size_t capacity, const char16_t* text, Map map) {
  for (const char16_t* p = text; p && *p; ++p)
    if (!U_char::isAscii(*p)) return 1;
  return mapInto(out, capacity, text, map);
}

bool isWordSeparator(char16_t c) {
  static constexpr char16_t kSeparators[] = u" @!\"#$&'()+,-./;<=>?[]{|}~`";
  for (char16_t s : kSeparators)
    if (s && s == c) return true;
  return false;
}

}  // namespace

int toLowerCaseUnicode(char16_t* out, size_t capacity, const char16_t* text) {
  return mapInto(out, capacity, text, U_char::toLowerUnit);
}

int toUpperCaseUnicode(char16_t* out, size_t capacity, const char16_t* text) {
  return mapInto(out, capacity, text, U_char::toUpperUnit);
}

int toLowerCaseUnicodeN(char16_t* out, size_t capacity, const char16_t* units, size_t count) {
  if (capacity < count || (count > 0 && (!out || !units))) return 1;
  for (size_t i = 0; i < count; ++i) out[i] = U_char::toLowerUnit(units[i]);
  return Ok;
}

void toLowerCaseUnicodeInPlace(char16_t* text) { mapInPlace(text, U_char::toLowerUnit); }
void toUpperCaseUnicodeInPlace(char16_t* text) { mapInPlace(text, U_char::toUpperUnit); }

int toLowerCaseAsciiStrict(char16_t* out, size_t capacity, const char16_t* text) {
  return mapAsciiStrict(out, capacity, text, U_char::toLowerAscii);
}

int toUpperCaseAsciiStrict(char16_t* out, size_t capacity, const char16_t* text) {
  return mapAsciiStrict(out, capacity, text, U_char::toUpperAscii);
}

const char16_t* findCaseless(const char16_t* text, const char16_t* pattern) {
  if (!text) return nullptr;
  std::u16string lowerText(text), lowerPattern(pattern ? pattern : u"");
  toLowerCaseUnicodeInPlace(lowerText.data());
  toLowerCaseUnicodeInPlace(lowerPattern.data());
  size_t at = lowerText.find(lowerPattern);
  return at == std::u16string::npos ? nullptr : text + at;
}

bool hasNoUpperCase(const char16_t* text) {
  for (const char16_t* p = text; p && *p; ++p)
    if ((*p >= u'A' && *p <= u'Z') || (*p >= 128 && U_char::toLowerUnit(*p) != *p)) return false;
  return true;
}

size_t capitalizeFirstLettersOfWords(char16_t* out, size_t capacity, const char16_t* text) {
  if (!out || capacity == 0) return 0;
  size_t n = lengthOf(text), written = 0, i = 0;
  bool wordStart = true;
  while (i < n) {
    size_t step = U_char::isHighSurrogate(text[i]) && i + 1 < n && U_char::isLowSurrogate(text[i + 1]) ? 2 : 1;
    if (written + step > capacity - 1) break;  // one place stays for the terminator
    bool separator = isWordSeparator(text[i]);
    size_t used = 0;
    // A lone surrogate has no case and is copied like the rest.
    if (separator || !wordStart || U_char::toUpperUnicode(out + written, step, &used, text + i, step) != Ok)
      for (size_t k = 0; k < step; ++k) out[written + k] = text[i + k];
    wordStart = separator;
    written += step;
    i += step;
  }
  out[written] = 0;
  return i < n ? capacity : written;
}

}  // namespace U_string
