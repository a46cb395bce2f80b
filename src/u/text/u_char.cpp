// Character classes, the case tables, the code page 1252 table, and the
// text-level tests built on them.
#include "u/text/u_char.h"

namespace U_char {

// Accented Latin letters, the Russian alphabet, then Central European ones.
// The upper-case partner of ß is the capital sharp s (U+1E9E).
const char16_t lowerCaseLetters[numCaseLetters + 1] =
    u"áéíóúñüùûÿàâæçèêëïîôœåğøöäş"
    u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
    u"ßãõąćęłńśźż";
const char16_t upperCaseLetters[numCaseLetters + 1] =
    u"ÁÉÍÓÚÑÜÙÛŸÀÂÆÇÈÊËÏÎÔŒÅĞØÖÄŞ"
    u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
    u"ẞÃÕĄĆĘŁŃŚŹŻ";

static_assert(sizeof(u"áéíóúñüùûÿàâæçèêëïîôœåğøöäş") / 2 == 27 + 1);
static_assert(sizeof(u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя") / 2 == 33 + 1);

const char16_t codePage1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

namespace {

// Position of c in a case table, or -1.
int indexInTable(const char16_t* table, char16_t c) {
  if (c == 0) return -1;
  for (size_t i = 0; i < numCaseLetters; ++i)
    if (table[i] == c) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool isCodePage1252Char(char16_t c) {
  if (c < 128 || (c >= 160 && c <= 255)) return true;
  for (char16_t mapped : codePage1252High)
    if (mapped != 0 && mapped == c) return true;
  return false;
}

bool isLetter(const char16_t* p, size_t numLeft) {
  if (!p || numLeft == 0) return false;
  char16_t c = *p;
  return isAsciiLetter(c) || indexInTable(lowerCaseLetters, c) >= 0 || indexInTable(upperCaseLetters, c) >= 0;
}

bool isAsciiWcs(const char16_t* wcs) {
  if (!wcs) return true;
  for (; *wcs; ++wcs)
    if (!isAscii(*wcs)) return false;
  return true;
}

bool isCodePage1252Wcs(const char16_t* wcs) {
  if (!wcs) return true;
  for (; *wcs; ++wcs)
    if (!isCodePage1252Char(*wcs)) return false;
  return true;
}

int wcsCaseCompareAscii(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    if (*a != *b) {
      int difference = int(toUpperAscii(*a)) - int(toUpperAscii(*b));
      if (difference != 0) return difference;
    }
    if (*a == 0) return 0;
  }
}

char16_t toLowerUnit(char16_t c) {
  if (c < 128) return toLowerAscii(c);
  int i = indexInTable(upperCaseLetters, c);
  return i >= 0 ? lowerCaseLetters[i] : c;
}

char16_t toUpperUnit(char16_t c) {
  if (c < 128) return toUpperAscii(c);
  int i = indexInTable(lowerCaseLetters, c);
  return i >= 0 ? upperCaseLetters[i] : c;
}

int toUpperUnicode(char16_t* out, size_t capacity, size_t* numWritten, const char16_t* units, size_t count) {
  if (!out || !units || capacity == 0 || count == 0) return 1;
  if (!isHighSurrogate(units[0])) {
    out[0] = toUpperUnit(units[0]);
    if (numWritten) *numWritten = 1;
    return Ok;
  }
  if (capacity < 2 || count < 2) return 1;
  out[0] = units[0];
  out[1] = units[1];
  if (numWritten) *numWritten = 2;
  return Ok;
}

}  // namespace U_char
