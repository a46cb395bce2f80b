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

#include "u/u_base.h"
#include "u/u_char.h"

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
int newEncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                     int encoding, bool byteOrderMark, int lineEndings, bool bigEndian,
                                     int replacement);
int newUtf8EncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                         bool byteOrderMark, int lineEndings);
int newUtf8EncodedTextFromInternalWcs(uint8_t** bytes, size_t* size, const char16_t* wcs, bool byteOrderMark,
                                      int lineEndings);
int newUtf16EncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                          bool byteOrderMark, int lineEndings, bool bigEndian);
int newAsciiEncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                          int lineEndings, int replacement);
int newCodePage1252EncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars,
                                                 size_t count, int lineEndings, int replacement);

// ---- Decoding bytes to internal text ------------------------------------------
// The decoders never fail: what does not decode is dropped. CR LF becomes LF,
// any other CR becomes LF, and the controls 0-8, 11-31 and 127 are dropped.
// Each returns a new 0-terminated text.

// encodingHint: 0 detects; 1-4 are used when the bytes carry no mark and hold
// no zero byte before their last. Each out-parameter may be null.
char16_t* newInternalWcsFromEncodedText(const uint8_t* bytes, size_t size, int encodingHint, int* encodingFound,
                                        bool* byteOrderMarkFound, int* lineEndingsFound);
char16_t* newInternalWcsFromUtf8EncodedText(const uint8_t* bytes, size_t size);
char16_t* newInternalWcsFromUtf16EncodedText(const uint8_t* bytes, size_t size, int byteOrderMode);
char16_t* newInternalWcsFromAsciiEncodedText(const uint8_t* bytes, size_t size);
char16_t* newInternalWcsFromCodePage1252EncodedText(const uint8_t* bytes, size_t size);

// 1 for a UTF-8 or valid UTF-8 text, 2 for UTF-16 (a mark, or a zero byte
// before the last), 4 for other 8-bit text, 0 for 7-bit text.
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
int codeUnitIndexFromCodePointIndexInUtf16Or32Wchars(size_t* unitIndex, size_t* codePointIndex,
                                                     const char16_t* units, size_t count, size_t wanted);
int codeUnitIndexFromCodePointIndexInUtf16Or32Wcs(size_t* unitIndex, size_t* codePointIndex, const char16_t* wcs,
                                                  size_t wanted);
// The unit length after dropping the last code point.
int numCodeUnitsForOneFewerUtf16Or32CodePoint(const char16_t* units, size_t* length, size_t count);
// The byte offset of a code point; 1 past the last one or at a malformed sequence.
int utf8ByteOffsetOfCodePoint(size_t* offset, const uint8_t* bytes, size_t size, size_t index);
// The whitespace-delimited word at the index, or the one ending just before it.
int wordBoundaryInUtf16Or32Wchars(size_t* start, size_t* length, const char16_t* units, size_t count,
                                  size_t index);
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

}  // namespace U_string
