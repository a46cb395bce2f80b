// The text form reader: turns the text of values back into values (arrays,
// maps, byte and text arrays, marked symbols and pointers, quote, backquote and
// accessor forms), and the U::read family built on it. Reading never logs and
// never throws: a malformed text reads as undefined (or the status 1), and a
// reader reads nothing more after its first error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/text/u_lexer.h"
#include "u/value/u_val.h"

class U_reader {
 public:
  // Pointer literals (#<0x...>) name raw addresses: text from outside must
  // never turn into a live pointer, so only a trusted reader (self-tests,
  // the program's own round trips) accepts them; any other reader fails.
  enum Trust : bool { Untrusted = false, Trusted = true };

  // The deepest nesting a read value may have (arrays, maps, quote, backquote
  // and accessor forms all count). Deeper texts fail, so that neither the
  // reader nor whoever walks its values recursively runs out of stack.
  static constexpr int32_t kMaxNesting = 800;

  // What a token stands for where a value may begin.
  enum Status : int {
    StatusValue = 0,
    StatusCloseBracket = 1,
    StatusCloseBrace = 2,
    StatusFailed = 3,
  };

  bool allowAccessors_ = true;
  U_lexer lexer_;
  // Looks one token past a value for an accessor point; never moves lexer_.
  U_lexer peekLexer_;
  bool hasError_ = false;
  // Above 0 while the elements of a backquoted array or map are read.
  int32_t backquoteDepth_ = 0;
  bool trusted_ = false;
  // Open nested reads around the value being read now.
  int32_t depth_ = 0;
  // Nesting height of the value a parse operation produced last (0 for a
  // scalar, 1 for an array of scalars).
  int32_t height_ = 0;
  // Set when the text ended inside an open array or map: the closer the
  // innermost one still waits for ("]" or "}"); null otherwise.
  const char16_t* missingCloser_ = nullptr;
  bool endedEarly_ = false;

  // The text is borrowed: it must outlive the reader and stay unchanged.
  explicit U_reader(const char16_t* text, Trust trust = Untrusted);
  U_reader(const U_reader&) = delete;
  U_reader& operator=(const U_reader&) = delete;

  // Restarts over another text: no error, depth 0, accessors allowed.
  void setText(const char16_t* text);
  // The next value; undefined on an error, and also (without an error) when
  // a ] or } stands where a value should begin.
  void readValue(U_val* out);
  // Reads every value up to the end and appends them to out: Ok; 1 and
  // nothing appended on an error or a stray closer.
  int readAll(U_array* out);
  bool hasError() const { return hasError_; }
  // Nothing but whitespace and comments is left.
  bool atEnd() const { return lexer_.atEnd(); }

  // Turns the arrays headed by U_bqMapUnexpanded inside a value into maps
  // (the elements a backquote evaluates). A malformed pair sets the error and
  // gives undefined.
  void buildMaps(const U_val& in, U_val* out);

  // ---- Internal operations --------------------------------------------------
  Status parseToken(U_val* out);
  Status parseValue(int token, const U_val& tokenValue, U_val* out);
  Status parseArray(Status closer, bool mapMarker, U_val* out);
  Status parseMap(U_val* out);
  // StatusValue for the [ that opens a pair, StatusCloseBrace for the end of
  // the map; anything else fails.
  Status parseMapItem();
  Status parseMapPair(U_map* map, int32_t* height);
  Status parseBinary(U_val* out);
  Status parseAngleBrackets(U_val* out);
  Status parseQuote(U_val* out);
  Status parseBackquote(U_val* out);
  Status parseSymbol(U_symbol* symbol, U_val* out);
  // Applies the accessors that follow the value in *value, if any.
  Status parsePostfix(U_val* value);
  Status applyAccessor(U_val* value, const U_val& key);
  // The elements of level from index from on, as an array or a map level.
  void expandBackquote(U_array* level, uint32_t from, bool isMap, U_val* out);
  // Replaces a read map that carries a live native object by a copy holding
  // its own reference; a map naming no live object keeps null pointers.
  static void reattachObjectMap(U_map** map);

  // ---- Self-tests (u_reader_self_tests.cpp) ----------------------------------
  static int testBasics();
  static int testInternAllStrings();
  static int testArray();
  static int testMap();
  static int testBinaryArray();
  static int testStringArray();
  static int testSymbols();
  static int testPointers();
  static int testAngleBrackets();
  static int testBackquote();
  static int testBackquoteConcat();
  static int testQuote();
  static int testReadAll();
  static int testMapInsideComma();
  static int testBackquoteMaps();
  static int testValueAt();
  static int testDoubleCharacterSymbols();
  static int testValueAtInBackquote();
  static int testReadHeader();

 private:
  Status fail();
  // fail(), noting the closer when the text ran out inside the construct.
  Status failWaitingFor(const char16_t* closer);
  bool fits(int32_t height);
  bool buildMapsAt(const U_val& in, U_val* out, int32_t depth);
  void expandEvaluating(U_array* level, uint32_t from, U_array* out);
  void expandSplicing(U_array* level, uint32_t from, U_array* out);
  void expandNested(const U_val& element, U_val* out);
};

namespace U {

// The first value of the text; undefined on a read error. A text that begins
// with "U_MULTILINE(" is read from the character after the parenthesis.
U_val read(const char16_t* text);
// The text of a wide text or a text array, read; undefined for other values.
U_val read(const U_val& text);
// 0-terminated UTF-8 (a byte-order mark skipped, CR LF and lone CR as LF).
U_val read(const char* utf8);
// As read, accepting pointer literals: for the program's own texts only.
U_val readTrusted(const char16_t* text);
// Ok and the first value, or 1 with *out untouched.
int readStatus(const char16_t* text, U_val* out);
// As readStatus; *trailing tells whether more than whitespace and comments
// follows the first value.
int readStatus(const char16_t* text, U_val* out, bool* trailing);
// What a text that fails to read lacks at its end, as a person would say
// it ("a closing ]", "a closing }"); null when it fails for another reason
// or reads.
const char16_t* missingAtEnd(const char16_t* text);
// Every value of the text appended to out: Ok, or 1 with nothing appended.
int readAll(const char16_t* text, U_array* out);
// The map of the first value with one reference for the caller; null when
// the value is not a map.
U_map* readMap(const char16_t* text);
U_map* readMapFormat(const char16_t* format, const U_val& arg);
U_map* readMapFormatArray(const char16_t* format, const U_array& args);
// The values formatted into the format (the ~ directives) and read into *out.
void readFormatArray(U_val* out, const char16_t* format, const U_array& args);
template <class... Args>
requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 10) void readFormat(U_val* out, const char16_t* format,
                                                                        const Args&... args) {
  U_array list{U_val(args)...};
  readFormatArray(out, format, list);
}
// Ok and the number when the first value is an integer or a real; else 1
// with *out untouched. No "U_MULTILINE(" handling.
int readNumber(double* out, const char16_t* text);

// The punctuation symbols that the reader gives meaning to and the writer
// prints specially.
U_symbol* atSymbol();
U_symbol* backquoteSymbol();
U_symbol* commaSymbol();
U_symbol* quoteSymbol();
U_symbol* dotSymbol();
U_symbol* lessThanSymbol();
U_symbol* greaterThanSymbol();

}  // namespace U

namespace U_string {

// Decodes UTF-8 bytes like read does and reads the first value: Ok and the
// value, or 1 with *out untouched.
int readUtf8Text(const uint8_t* bytes, size_t count, U_val* out);

}  // namespace U_string
