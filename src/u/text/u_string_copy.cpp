// Copies of texts into a caller's buffer: whole or not at all (status forms),
// or filtered unit by unit and cut to the buffer (counting forms, which
// answer the capacity itself when they cut).
#include <cstring>

#include "u/text/u_string.h"
#include "u/text/u_string_edit_support.h"

namespace U_string {

using edit::inSet;
using edit::lengthOf;

namespace {

int copyUnits(char16_t* out, size_t capacity, const char16_t* units, size_t n) {
  if (!out || n >= capacity) return 1;
  if (n) std::memmove(out, units, n * sizeof(char16_t));
  out[n] = 0;
  return Ok;
}

// Writes the units that map() gives for each unit of text (at most one
// each: a unit it answers 0 for is left out), cutting at capacity - 1.
template <class Map>
size_t copyFiltered(char16_t* out, size_t capacity, const char16_t* text, Map map) {
  if (!out || capacity == 0) return 0;
  size_t written = 0;
  const char16_t* p = text ? text : u"";
  for (; *p; ++p) {
    char16_t c = map(p);
    if (!c) continue;
    if (written == capacity - 1) break;
    out[written++] = c;
  }
  out[written] = 0;
  return *p ? capacity : written;
}

// The base Latin letter of each letter of U_char's lower-case table, by
// position; '?' where there is none (the Cyrillic letters).
constexpr char16_t kBaseLetters[] = u"aeiounuuuyaaaceeeiiooagooas?????????????????????????????????saoacelnszz";
static_assert(sizeof(kBaseLetters) / sizeof(char16_t) == U_char::numCaseLetters + 1);

// A surrogate pair gives one '?' (its low half is dropped).
char16_t asciiFallback(char16_t c) {
  if (U_char::isAscii(c)) return c;
  if (U_char::isLowSurrogate(c)) return 0;
  for (size_t i = 0; i < U_char::numCaseLetters; ++i) {
    if (U_char::lowerCaseLetters[i] == c) return kBaseLetters[i];
    if (U_char::upperCaseLetters[i] == c) return U_char::toUpperAscii(kBaseLetters[i]);
  }
  return u'?';
}

}  // namespace

int copyWcs(char16_t* out, size_t capacity, const char16_t* text) {
  return copyUnits(out, capacity, text, lengthOf(text));
}

int copyLeadingNonDigits(char16_t* out, size_t capacity, const char16_t* text, const char16_t* dropAtEnd) {
  size_t n = 0;
  while (text && text[n] && !U_char::isDigit(text[n])) ++n;
  while (n > 0 && inSet(dropAtEnd, text[n - 1])) --n;
  return copyUnits(out, capacity, text, n);
}

size_t copyWithoutWchar(char16_t* out, size_t capacity, const char16_t* text, char16_t c) {
  return copyFiltered(out, capacity, text, [c](const char16_t* p) { return *p == c ? char16_t(0) : *p; });
}

size_t copyReplacingWchar(char16_t* out, size_t capacity, const char16_t* text, char16_t from, char16_t to) {
  // Replacing by 0 would end the copy early: the unit is dropped instead.
  return copyFiltered(out, capacity, text, [from, to](const char16_t* p) { return *p == from ? to : *p; });
}

size_t removeWchars(char16_t* out, size_t capacity, const char16_t* text, const char16_t* chars) {
  return copyFiltered(out, capacity, text, [chars](const char16_t* p) { return inSet(chars, *p) ? char16_t(0) : *p; });
}

size_t removeNonAscii(char16_t* out, size_t capacity, const char16_t* text) {
  return copyFiltered(out, capacity, text, [](const char16_t* p) { return U_char::isAscii(*p) ? *p : char16_t(0); });
}

size_t removeNonAsciiExceptLetters(char16_t* out, size_t capacity, const char16_t* text) {
  return copyFiltered(out, capacity, text, [](const char16_t* p) {
    return U_char::isAscii(*p) || U_char::isLetter(p, 1) ? *p : char16_t(0);
  });
}

size_t copyAsciiSanitised(char16_t* out, size_t capacity, const char16_t* text) {
  return copyFiltered(out, capacity, text, [](const char16_t* p) { return asciiFallback(*p); });
}

}  // namespace U_string
