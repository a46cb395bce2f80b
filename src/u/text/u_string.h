// U_string: plain functions over text. Internal text is UTF-16 with lone line
// feeds, either 0-terminated or a counted run of units. This header holds the
// encoding of internal text to bytes and its decoding back (with detection of
// the encoding, byte-order marks and line endings), counting in code points
// and words, copies, the text hash, and the number-text helpers the printers
// share.
//
// Status functions return Ok (0) or 1 and leave their outputs untouched on
// failure. New texts and byte buffers belong to the caller: free them with
// releaseWcs / releaseChars (or delete[]). A null text reads as the empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "u/base/u_base.h"
#include "u/text/u_char.h"

namespace U_string {

// Encoding numbers shared by every reader and writer of text files.
enum Encoding : int {
  EncodingDetect = 0,
  EncodingUtf8 = 1,
  EncodingUtf16 = 2,
  EncodingAscii = 3,
  EncodingCodePage1252 = 4,
};

// Byte-order modes of the UTF-16 decoder.
enum Utf16ByteOrder : int {
  Utf16BigEndian = 1,
  Utf16LittleEndian = 2,
  Utf16FromMarkOrGuess = 3,
};

// ---- Encoding internal text to bytes ------------------------------------------
// Every encoder writes a line feed by the line-ending mode (U_char::LineEndings)
// and skips lone surrogates. bytes receives a new buffer of exactly *size
// bytes (no terminator). A replacement of -1 drops what the ASCII or code page
// 1252 encoding cannot hold; a replacement it cannot hold itself fails the call.
int newEncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count, int encoding,
                                     bool byteOrderMark, int lineEndings, bool bigEndian, int replacement);
int newUtf8EncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                         bool byteOrderMark, int lineEndings);
int newUtf8EncodedTextFromInternalWcs(uint8_t** bytes, size_t* size, const char16_t* wcs, bool byteOrderMark,
                                      int lineEndings);
int newUtf16EncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                          bool byteOrderMark, int lineEndings, bool bigEndian);
int newAsciiEncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                          int lineEndings, int replacement);
int newCodePage1252EncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                                 int lineEndings, int replacement);

// ---- Decoding bytes to internal text ------------------------------------------
// The decoders never fail: what does not decode is dropped. CR LF becomes LF,
// any other CR becomes LF, and the controls 0-8, 11-31 and 127 are dropped.
// Each returns a new 0-terminated text.

// encodingHint: 0 detects; 1-4 are used when the bytes carry no mark and hold
// no zero byte before their last. Zero bytes make the text UTF-16 only when
// they fall as UTF-16 puts them (zerosFitUtf16); other zero bytes leave the
// hint in force, and without a hint the call fails (null: not a UTF-16
// file). Each out-parameter may be null.
char16_t* newInternalWcsFromEncodedText(const uint8_t* bytes, size_t size, int encodingHint, int* encodingFound,
                                        bool* byteOrderMarkFound, int* lineEndingsFound);
char16_t* newInternalWcsFromUtf8EncodedText(const uint8_t* bytes, size_t size);
char16_t* newInternalWcsFromUtf16EncodedText(const uint8_t* bytes, size_t size, int byteOrderMode);
char16_t* newInternalWcsFromAsciiEncodedText(const uint8_t* bytes, size_t size);
char16_t* newInternalWcsFromCodePage1252EncodedText(const uint8_t* bytes, size_t size);

// True when the zero bytes are where a UTF-16 text without a mark has them:
// one in 64 units or more, nearly all at even or nearly all at odd offsets.
bool zerosFitUtf16(const uint8_t* bytes, size_t size);
// 1 for a UTF-8 or valid UTF-8 text, 2 for UTF-16 (a mark, or zero bytes
// before the last that fit UTF-16), 4 for other 8-bit text, 0 for 7-bit text.
int detectEncoding(const uint8_t* bytes, size_t size);
// 1 for EF BB BF, 2 for FF FE or FE FF, else 0 (size bounds the look).
int encodingFromBom(const uint8_t* bytes, size_t size);
// True when the bytes read as strict UTF-8 to their end.
bool isValidUtf8(const uint8_t* bytes, size_t size);
inline bool isUtf8OrCodePage1252(int encoding) { return encoding == EncodingUtf8 || encoding == EncodingCodePage1252; }

// ---- Copies -------------------------------------------------------------------
// The low byte of each unit, 0-terminated.
char* newAsciiCharsFromWchars(const char16_t* wchars, size_t count);
char* newCharsFromChars(const char* chars, size_t count);
char16_t* newWcsFromWchars(const char16_t* wchars, size_t count);
void releaseWcs(char16_t** wcs);
void releaseChars(char** chars);
void releaseChars(uint8_t** bytes);

// h = h * 65599 + unit over the units, from 0, wrapping at 32 bits.
uint32_t hashWcs(const char16_t* wcs);

// ---- Code points and words -----------------------------------------------------
// Counted runs of units; a lone surrogate fails (1). Indexes and counts are in
// code points unless the name says units.
int numCodePointsInUtf16Or32Wchars(size_t* numCodePoints, const char16_t* units, size_t count);
int numCodePointsInUtf8Chars(size_t* numCodePoints, const uint8_t* bytes, size_t size);
// Walks to the wanted code point or the end (a high surrogate in the last unit
// ends the walk before it): the unit index and code point index reached.
int codeUnitIndexFromCodePointIndexInUtf16Or32Wchars(size_t* unitIndex, size_t* codePointIndex, const char16_t* units,
                                                     size_t count, size_t wanted);
int codeUnitIndexFromCodePointIndexInUtf16Or32Wcs(size_t* unitIndex, size_t* codePointIndex, const char16_t* wcs,
                                                  size_t wanted);
// The unit length after dropping the last code point.
int numCodeUnitsForOneFewerUtf16Or32CodePoint(const char16_t* units, size_t* length, size_t count);
// The byte offset of a code point; 1 past the last one or at a malformed sequence.
int utf8ByteOffsetOfCodePoint(size_t* offset, const uint8_t* bytes, size_t size, size_t index);
// The whitespace-delimited word at the index, or the one ending just before it.
int wordBoundaryInUtf16Or32Wchars(size_t* start, size_t* length, const char16_t* units, size_t count, size_t index);
// The first code point at or after the index that is not whitespace; the
// number of code points when there is none.
int skipToNextWordBoundaryInUtf16Or32Wchars(size_t* next, const char16_t* units, size_t count, size_t index);
// How many of the first limit code points reach up to the last non-whitespace one.
int wordEndBeforeUtf16Or32Wchars(size_t* numCodePoints, const char16_t* units, size_t count, size_t limit);
// Puts the terminator over a high surrogate in the last position (length - 1).
int dropTrailingHighSurrogate(char16_t* units, size_t length);

// ---- Number texts ----------------------------------------------------------------
// The real as "%#.15g" (locale-free); the count of units, or -1 when the text
// did not fit, in which case it is cut and terminated in the last slot.
int formatDouble15g(char16_t* out, size_t capacity, double value);
// Tidies a "%#.15g" text: no trailing fraction zeros (one digit kept), no
// redundant leading zeros, a 0 before a leading point, exponents as e14 or
// e-5, and 15 digits before the point turned to exponent form. 1 when the
// text is not such a number or the result does not fit (nothing written).
int tidyNumberText(char16_t* out, size_t capacity, size_t* length, const char16_t* printed);

// The first n units (all up to the 0 when n is SIZE_MAX) as UTF-8 without a
// byte-order mark, line feeds kept; units that form no code point are
// dropped; a null text gives the empty string.
std::string toUtf8String(const char16_t* wcs, size_t n = SIZE_MAX);
// The UTF-8 bytes (paths and texts from the system) as internal text.
std::u16string fromUtf8String(const std::string& utf8);

// ---- Text editing ---------------------------------------------------------------
// (u_string_case.cpp, u_string_trim.cpp, u_string_search.cpp,
//  u_string_copy.cpp, u_string_rewrite.cpp, u_string_value_text.cpp)
// Buffers are given with their capacity in code units, terminator included,
// and nothing is ever written past it. Status forms answer 0, or 1 having
// written nothing. Counting forms always terminate within the capacity and
// answer the units written, or the capacity itself when they had to cut (0
// for a capacity of 0). Functions named new... return a new text array with
// one reference owned by the caller.

// Case: ASCII letters by arithmetic, other letters through the case tables
// of U_char; surrogates never change. 1 when the text's length is not below
// the capacity.
int toLowerCaseUnicode(char16_t* out, size_t capacity, const char16_t* text);
int toUpperCaseUnicode(char16_t* out, size_t capacity, const char16_t* text);
// Exactly count units, no terminator; 1 when capacity is below count.
int toLowerCaseUnicodeN(char16_t* out, size_t capacity, const char16_t* units, size_t count);
void toLowerCaseUnicodeInPlace(char16_t* text);
void toUpperCaseUnicodeInPlace(char16_t* text);
// Only A-Z (a-z) change; 1 for a unit of 128 or more, or a text that does
// not fit with its terminator.
int toLowerCaseAsciiStrict(char16_t* out, size_t capacity, const char16_t* text);
int toUpperCaseAsciiStrict(char16_t* out, size_t capacity, const char16_t* text);
// Where the pattern occurs ignoring case (both sides lower-cased), or null.
const char16_t* findCaseless(const char16_t* text, const char16_t* pattern);
// No unit is A-Z or a capital of the case tables.
bool hasNoUpperCase(const char16_t* text);
// The first letter of each word upper-cased; a word begins at the start and
// after a space or one of @ ! " # $ & ' ( ) + , - . / ; < = > ? [ ] { | } ~ `.
// A counting form; a surrogate pair is never split by the cut.
size_t capitalizeFirstLettersOfWords(char16_t* out, size_t capacity, const char16_t* text);

// Whitespace: tab, line feed and space. The out forms fail (1) without a
// buffer, with capacity 0, or when the result's length is not below it.
int trim(char16_t* out, size_t capacity, const char16_t* text);
int trimStart(char16_t* out, size_t capacity, const char16_t* text);
int trimEnd(char16_t* out, size_t capacity, const char16_t* text);
// In place, the kept units moved to the front; always 0.
int trimInPlace(char16_t* text);
int trimStartInPlace(char16_t* text);
int trimEndInPlace(char16_t* text);
// Past the leading whitespace (an empty text for null).
const char16_t* skipWhitespace(const char16_t* text);
// True also for an empty text.
bool isAllWhitespace(const char16_t* text);
bool hasOuterWhitespace(const char16_t* text);
// The first n units, stopping at the terminator, are 0-9.
bool isAllDigits(const char16_t* text, size_t n);
// Removes tabs and line feeds in place (carriage returns stay); always 0.
int removeTabsAndNewlines(char16_t* text);

// Search and replace. Occurrences are found left to right without overlap;
// an occurrence left in place is stepped over whole. An empty pattern gives
// an empty text.
U_array* newReplaceAll(const char16_t* text, const char16_t* pattern, const char16_t* replacement);
// Not replaced where the unit before it (when there is one) is in notBefore,
// or the unit after it in notAfter; either set may be null.
U_array* newReplaceAllExcept(const char16_t* text, const char16_t* pattern, const char16_t* replacement,
                             const char16_t* notBefore, const char16_t* notAfter);
// Replaced only where allowed at the text's start and end by the flags, and
// where the unit before it is in goodBefore and the unit after it in
// goodAfter (a null set allows any unit).
U_array* newSubstitutionWithGoods(const char16_t* text, const char16_t* pattern, const char16_t* replacement,
                                  const char16_t* goodBefore, const char16_t* goodAfter, bool atStartAllowed,
                                  bool atEndAllowed);
// 0 for an empty pattern.
size_t countOccurrences(const char16_t* text, const char16_t* pattern);
size_t countWchar(const char16_t* text, char16_t c);
// The n-th occurrence (from 1); the text itself for n 0 or a null text; null
// when there are fewer.
const char16_t* nthWcsChr(const char16_t* text, char16_t c, size_t n);
// The leading hexadecimal digits (no prefix), wrapping at 32 bits; *end (when
// given) points at the first other unit.
uint32_t parseHex(const char16_t* text, const char16_t** end);
// The number written just before the first occurrence of unit (whitespace
// allowed between, digits with at most one point, an optional minus): 0 with
// where it starts and the length up to the unit's end; 1 when the unit is
// missing or no digit precedes it.
int firstTypedSimpleQuantityInString(const char16_t* text, const char16_t* unit, size_t* start, size_t* length);

// Copies. copyWcs and copyLeadingNonDigits are status forms; the others
// count.
int copyWcs(char16_t* out, size_t capacity, const char16_t* text);
// The part before the first digit, less its trailing units found in dropAtEnd.
int copyLeadingNonDigits(char16_t* out, size_t capacity, const char16_t* text, const char16_t* dropAtEnd);
size_t copyWithoutWchar(char16_t* out, size_t capacity, const char16_t* text, char16_t c);
size_t copyReplacingWchar(char16_t* out, size_t capacity, const char16_t* text, char16_t from, char16_t to);
size_t removeWchars(char16_t* out, size_t capacity, const char16_t* text, const char16_t* chars);
size_t removeNonAscii(char16_t* out, size_t capacity, const char16_t* text);
// Keeps the letters of the case tables too.
size_t removeNonAsciiExceptLetters(char16_t* out, size_t capacity, const char16_t* text);
// Plain ASCII kept; a letter of the case tables becomes its base Latin letter
// (accents dropped: "é" gives "e", "ß" "s"), every other unit "?". For names
// shown where only plain text is safe.
size_t copyAsciiSanitised(char16_t* out, size_t capacity, const char16_t* text);

// Quoting and rewriting.
// A spreadsheet cell: quoted, inner quotes doubled, when the text holds a
// double quote or a unit of special (may be null); else a plain copy.
U_array* newExcelStyleQuotedStringTypeArray(const char16_t* text, const char16_t* special);
// & < > ' " as entities.
U_array* newXmlEscaped(const char16_t* text);
// The older parenthesised form in the bracketed form: outside quoted texts
// ( and ) become [ and ], #0x and hexadecimal digits become #<0x...>, and any
// other # is dropped.
U_array* newSexprStringFromPowderString(const char16_t* text);
// One space between a number that begins a word and the unit right after it.
U_array* newInsertSpacesAfterNumbers(const char16_t* text);
// The same, but no space before a unit text (text array or wide text) of
// units.
U_array* newInsertSpacesAfterNumbersExcept(const char16_t* text, const U_array* units);
// The elements in display form joined with ", "; past maximum elements only
// the first maximum, then ", ... (count)".
U_array* newTruncatedJoin(U_array* array, uint32_t maximum);

// Comparators: -1, 0 or 1. Ints and reals by value, any other value as 0.
int compareAsNumbers(const U_val& a, const U_val& b);

// Self-tests of the editing functions (u_string_edit_self_tests.cpp).
int testNthWcsChr();
int testNewSubstitutionWithGoods();
int testNewSexprStringFromPowderString();
int testFirstTypedSimpleQuantityInString();
int testRemoveWchars();
int testToLowerCaseAsciiStrict();
int testToLowerCaseUnicode();
int testRemoveNonAscii();
int testCapitalizeFirstLettersOfWords();
int testNewExcelStyleQuotedStringTypeArray();
int testTrim();
int testNewInsertSpacesAfterNumbers();

}  // namespace U_string
