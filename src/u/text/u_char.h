// U_char: facts about single characters. Classes of UTF-16 code units, case
// of the accented letters the program knows, reading and writing one code
// point in UTF-8, UTF-16, 32-bit units, ASCII and code page 1252, byte-order
// and line-ending guesses, and a bounded, locale-free number conversion.
//
// Readers and writers return Ok (0) or 1 and leave their outputs untouched on
// failure. Writers take the capacity of their buffer and never write past it.
// A null text pointer reads as the empty text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/base/u_base.h"

namespace U_char {

// Line-ending codes: what detection found, and how encoders write a line feed.
enum LineEndings : int {
  LineEndingsNull = 0,  // none found, or CR and LF both but never paired; write LF as it is
  LineEndingsCr = 1,
  LineEndingsCrLf = 2,
  LineEndingsLf = 3,
};

// ---- Tables ---------------------------------------------------------------
// The accented and Cyrillic letters with a case partner: the letter at a
// position of one table pairs with the letter at that position of the other.
// ASCII letters are not in them. Both are 0-terminated.
constexpr size_t numCaseLetters = 71;
extern const char16_t lowerCaseLetters[numCaseLetters + 1];
extern const char16_t upperCaseLetters[numCaseLetters + 1];
// Code points of the bytes 0x80 to 0x9F in code page 1252; 0 where unmapped.
extern const char16_t codePage1252High[32];

// ---- One code unit --------------------------------------------------------
inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool isHexDigit(char16_t c) { return isDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }
inline bool isAscii(char16_t c) { return c < 128; }
inline bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// Tab, line feed and space only: a carriage return is not whitespace.
inline bool isWhitespace(char16_t c) { return c == u'\t' || c == u'\n' || c == u' '; }
// False for 0-8, 11-31 and 127: tab and line feed pass, carriage return does not.
inline bool isNotControl(char16_t c) { return !((c <= 8) || (c >= 11 && c <= 31) || c == 127); }
inline bool isBackslash(char16_t c) { return c == u'\\'; }
inline bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isCodePage1252Char(char16_t c);

// Units before the terminating 0; a null text has none.
inline size_t wcsLength(const char16_t* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}
// The same units up to and including the terminating 0 (both texts non-null).
inline bool sameWcs(const char16_t* a, const char16_t* b) {
  if (a == b) return true;
  for (; *a == *b; ++a, ++b)
    if (*a == 0) return true;
  return false;
}

// ---- Texts and positions --------------------------------------------------
// Whether the unit at p (numLeft units remain there) is an ASCII letter or a
// letter of the case tables; false for a null pointer or nothing left.
bool isLetter(const char16_t* p, size_t numLeft);
bool isAsciiWcs(const char16_t* wcs);
bool isCodePage1252Wcs(const char16_t* wcs);
inline bool isNonEmptyWcs(const char16_t* wcs) { return wcs && wcs[0] != 0; }
// True only for a non-null text whose first unit is 0.
inline bool isEmptyWcs(const char16_t* wcs) { return wcs && wcs[0] == 0; }
// Like a plain unit comparison, but differing units are compared after
// mapping a-z onto A-Z; the difference at the first mismatch, 0 when equal.
int wcsCaseCompareAscii(const char16_t* a, const char16_t* b);

// ---- Case -------------------------------------------------------------------
inline char16_t toLowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c; }
inline char16_t toUpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c; }
// One unit through ASCII arithmetic and the case tables; others unchanged.
char16_t toLowerUnit(char16_t c);
char16_t toUpperUnit(char16_t c);
// Upper case of the code point at the start of units (count units there):
// one unit mapped, or a surrogate pair copied unchanged. Fails for a null
// pointer, a count or capacity of 0, or a pair that does not fit.
int toUpperUnicode(char16_t* out, size_t capacity, size_t* numWritten, const char16_t* units, size_t count);

// ---- Readers ----------------------------------------------------------------
int readAsciiChar(uint8_t byte, char32_t* codePoint);
// Fails on the five bytes code page 1252 leaves undefined.
int readCodePage1252Char(uint8_t byte, char32_t* codePoint);
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
// no 5- or 6-byte forms; 1 to 4 bytes used.
int readUtf8CodePoint(const uint8_t* bytes, size_t pos, size_t count, char32_t* codePoint, size_t* numBytes);
// A unit outside the surrogates, or a high surrogate followed by a low one.
int readUtf16CodePoint(const char16_t* units, size_t pos, size_t count, char32_t* codePoint, size_t* numUnits);
// The same over 32-bit units; a unit above U+10FFFF passes unchanged.
int readUtf32CodePoint(const char32_t* units, size_t pos, size_t count, char32_t* codePoint, size_t* numUnits);
// The byte order of a leading FE FF (1, big-endian) or FF FE (0).
int readUtf16Bom(const uint8_t* bytes, size_t count, int* bigEndian);
inline char32_t combineSurrogates(char16_t high, char16_t low) {
  return (char32_t((high & 0x3FF) + 64) << 10) | (low & 0x3FF);
}

// ---- Writers ----------------------------------------------------------------
int writeAsciiChar(uint8_t* out, size_t capacity, char32_t codePoint, size_t* numBytes);
int writeCodePage1252Char(uint8_t* out, size_t capacity, char32_t codePoint, size_t* numBytes);
int writeUtf8CodePoint(uint8_t* out, size_t capacity, char32_t codePoint, size_t* numBytes);
int writeUtf16CodePoint(char16_t* out, size_t capacity, char32_t codePoint, size_t* numUnits);
// Each 16-bit unit most significant byte first when bigEndian is set.
int writeUtf16Bytes(uint8_t* out, size_t capacity, char32_t codePoint, bool bigEndian, size_t* numBytes);

// ---- Converters to a new 0-terminated text (the caller frees it with delete[])
// Bytes that do not decode vanish, one at a time.
char16_t* newWcsFromUtf8(const uint8_t* bytes, size_t count);
char16_t* newWcsFromUtf8(const char* text);
// As newWcsFromUtf8, but each byte that does not decode becomes U+FFFD, so
// that a damaged line shows where it is damaged instead of losing bytes.
char16_t* newWcsFromUtf8Replacing(const uint8_t* bytes, size_t count);
// Unmapped bytes vanish; a zero byte stays as a 0 unit inside the text.
char16_t* newWcsFromCodePage1252(const uint8_t* bytes, size_t count);
// Encoding 1 (UTF-8) or 4 (code page 1252); null for a null text or any
// other encoding.
char16_t* newWcsFromEncodedChars(const char* text, int encoding);

// ---- Byte order and line endings ---------------------------------------------
// The mark, else where the zero byte of a space, LF or CR lies, else big-endian.
bool isUtf16BigEndian(const uint8_t* bytes, size_t count);
int detectLineEndings(const uint8_t* bytes, size_t count);
int detectLineEndings(const char* bytes, size_t count);
// Over 16-bit units in the given byte order; an odd last byte is ignored.
int detectLineEndingsUtf16(const uint8_t* bytes, size_t count, bool bigEndian);

// ---- Numbers ----------------------------------------------------------------
// Skip tab, LF and space, then convert at most the next 22 units; '.' is the
// decimal point whatever the process locale. *end (when given) is the text's
// start when nothing converted, else just after the converted units.
double fastWcstod(const char16_t* text, const char16_t** end);
// Base 10, clamped to the 32-bit range.
int32_t fastWcstoi(const char16_t* text, const char16_t** end);
// The value of exactly units units of number text (digits, sign, point,
// exponent), however long, correctly rounded; '.' is the decimal point
// whatever the process locale. For the reader, whose tokens convert whole.
double wholeWcstod(const char16_t* text, size_t units);

// ---- Built-in self-tests (u_char_number_self_tests.cpp) ----------------------
int testFastWcstod();
int testFastWcstoi();

}  // namespace U_char
