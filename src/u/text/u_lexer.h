// U_lexer: cuts the text form of values into tokens, one per call, over a
// borrowed 0-terminated UTF-16 text; also the character classes of the text
// form and the number, string and symbol scanners the rest of the program
// shares (the writer's bare-symbol test, hexadecimal colour texts).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class U_lexer {
 public:
  enum Token : int {
    TokenError = 0,
    TokenSymbol = 1,
    TokenOpenParen = 2,
    TokenCloseParen = 3,
    TokenOpenBrace = 4,
    TokenCloseBrace = 5,
    TokenOpenBracket = 6,
    TokenCloseBracket = 7,
    TokenLess = 8,
    TokenGreater = 9,
    TokenHashBracket = 10,
    TokenHashAngle = 11,
    TokenString = 12,
    TokenInt = 13,
    TokenReal = 14,
    TokenHexChunk = 15,
    TokenTextChunk = 16,
    TokenPointer = 17,
    TokenEnd = 18,
  };
  enum Mode : int32_t {
    ModeNormal = 1,
    ModeHexBytes = 2,    // inside #[ with hexadecimal chunks
    ModeTextChunks = 3,  // inside #[ with quoted text chunks
    ModePointer = 4,     // after #< without a quote
  };

  // The last symbol or string; inside #["..."] every text chunk so far.
  U_array text_;
  // Inside #[...] the bytes of every hexadecimal chunk so far.
  U_array bytes_;
  // Next unit to read. The text is borrowed: it must stay alive and unchanged
  // while lexing. Owners may move it (and mode_) to restart or to peek.
  const char16_t* pos_;
  int32_t mode_ = ModeNormal;

  // A null text lexes as the empty text.
  explicit U_lexer(const char16_t* text = u"");
  U_lexer(const U_lexer&) = delete;
  U_lexer& operator=(const U_lexer&) = delete;

  // The kind of the next token (a Token). The value is set for symbols
  // (interned symbol), strings (interned text), integers, reals and pointers,
  // and left alone otherwise. pos_ moves past the token except on an error.
  int nextToken(U_val& value);

  // Scanners over the start of a text (no leading whitespace skipped). Each
  // answers the number of units the token takes, 0 when there is none.
  static int lexInt(const char16_t* text, int32_t* out);
  static int lexDouble(const char16_t* text, double* out);
  // A decimal integer token too large for lexInt, as the real nearest to it.
  static int lexWideInteger(const char16_t* text, double* out);
  static int lexHex(const char16_t* text, int64_t* out);
  static int lexHexInt(const char16_t* text, int32_t* out);
  // Text starts just after the opening quote; the units before the closing
  // quote, or -1. The array is emptied first and receives the decoded text.
  static int lexString(const char16_t* text, U_array* out);
  // The array is emptied first and receives the symbol's name.
  static int lexSymbol(const char16_t* text, U_array* out);

  // Appends to bytes_ one byte per pair of hexadecimal digits at pos_, for
  // count digits (stops early at anything that is not a digit pair).
  void lexHexBytes(int count);

  static const char16_t* skipSpaceAndComments(const char16_t* text);
  // Only whitespace and comments left after pos_.
  bool atEnd() const;
  // The next character after whitespace and comments is '.'.
  static bool accessorMayFollow(const char16_t* text);

  // Ok with the collected bytes or text (length without terminator); 1 and
  // nothing written when there is none. The pointers live until the next token.
  int byteBuffer(const uint8_t** bytes, uint32_t* count);
  int textBuffer(const char16_t** text, uint32_t* length);

  static bool isDelimiter(char16_t c);
  static bool isSymbolBreak(char16_t c);
  static bool isOperatorChar(char16_t c);
  // The whole text reads back as exactly one bare symbol.
  static bool isSymbolText(const char16_t* text);

  // ---- Built-in self-tests (u_lexer_self_tests.cpp) ----
  static int testBasics();
  static int testDouble();
  static int testInt();
  static int testString();
  static int testLex();
  static int testAddress();
  static int testBinary();

 private:
  int nextPointer(U_val& value);
  int nextHexChunk();
  int nextTextChunk();
  int nextNormal(U_val& value);
  int openHash(int kind);
  int nextString(U_val& value);
  int nextWord(U_val& value);
};
