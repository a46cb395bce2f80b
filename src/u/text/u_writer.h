// The text form writer: turns any value into its display form (top-level
// texts and symbols bare), its readable form (what the reader reads back) or
// JSON, with optional pretty layout, cycle marks for shared arrays and maps
// (never for the empty text, printed whole each time), and the short source
// forms of quote, backquote and value access. Also the
// process-wide print flags and the print front ends built on the writer.
#pragma once

#include <unordered_map>
#include <vector>

#include "u/value/u_val.h"

// The writer is the text it builds: printing appends to this text array.
class U_writer : public U_array {
 public:
  bool displayForm_;
  bool abbreviate_;
  bool handles_;
  bool pretty_;
  bool noCycleMap_;
  int32_t depth_ = 0;
  int32_t backquoteDepth_ = 0;
  // Arrays and maps open around the value being printed.
  int32_t nesting_ = 0;
  // Deeper than this, an array or map prints as "#<DEEPER THAN 1000>": a
  // value a script nested a million deep prints with a bounded stack.
  static constexpr int32_t kMaxNesting = 1000;
  // Identity of each array or map printed so far -> its number.
  std::unordered_map<const void*, int32_t> cycleMap_;
  // Arrays and maps being printed, outermost first. Without a cycle map this
  // alone keeps a value that contains itself from printing without end.
  std::vector<const void*> onPath_;

  U_writer(bool displayForm, bool abbreviate, bool handles, bool pretty, bool noCycleMap = false);
  U_writer(const U_writer&) = delete;
  U_writer& operator=(const U_writer&) = delete;

  // Back to an empty text, depths 0 and no numbered values.
  void reset();
  void print(const U_val& v);
  void printArray(U_array* a);
  void printMap(U_map* m);
  void printSymbol(const U_symbol* s);
  // Appends the text, or "#<NULLSTRING>" for null.
  void appendWcs(const char16_t* wcs);
  // A new text array (count 1) holding a copy of the text printed so far.
  U_array* newText();
  void copyText(U_array* out);

  // Would the value start a new line as an element of an array? Found with
  // the printer's own rules; looks numbers up but never assigns them.
  bool isComplex(const U_val& v, int nesting = 0);

  // Text pieces shared with the JSON printer and the format directives. Each
  // appends to a text array; an array that is not text yet is first made the
  // empty text.
  static void appendUnitsTo(U_array* out, const char16_t* units, size_t count);
  static void appendAsciiTo(U_array* out, const char* ascii);
  // The text, or "#<NULLSTRING>" for null.
  static void appendWcsTo(U_array* out, const char16_t* wcs);
  // The display form of an int (its decimal digits, with a minus sign when
  // negative) into units, followed by a 0; gives the count without the 0.
  static constexpr size_t kIntUnits = 12;
  static size_t intUnits(int32_t i, char16_t (&units)[kIntUnits]);
  // The same in two steps, for callers that place the units themselves: how
  // many units the display form has (a minus sign counted), then those units
  // written at out (no 0 after them).
  static size_t intUnitCount(int32_t i);
  static void writeIntUnits(int32_t i, size_t count, char16_t* out);
  // The inside of a quoted text: double quote, backslash, line feed, tab and
  // carriage return in backslash forms, other control characters as \uXXXX,
  // so that the reader takes the text back unchanged.
  static void appendEscapedTo(U_array* out, const char16_t* units, size_t count);
  // A real as the text form writes it: 15 significant digits, tidied, always
  // with a point or an exponent; "nan", "inf" and "-inf" for the others.
  static void appendRealTo(U_array* out, double d);
  // The display form of a value that prints the same in every writer:
  // numbers, booleans, texts, symbols and undefined. False, with nothing
  // appended, for the others.
  static bool appendDisplayLeafTo(U_array* out, const U_val& v);
  // The symbol a map wrapping a native object is known by: the one under
  // u_name, else under u_objectType; null for other maps.
  static const U_symbol* handleName(U_map* m);
  // The pointer under u_objectPointer; null when there is none.
  static void* handlePointer(U_map* m);

  // ---- Self-tests (u_writer_self_tests.cpp) ----------------------------------
  static int testBasics();
  static int testJsonify();
  static int testNotExpandingReferences();
  static int testArrayIndentation();
  static int testMapIndentation();
  static int testHex();
  static int testNewlineAndTab();
  static int testStringArray();
  static int testBinaryArray();
  static int testSymbols();
  static int testPointers();
  static int testDouble();
  static int testBackquote();
  static int testPrettyPrint();
  static int testValueAt();
  static int testBackquoteMapNoConcat();
  static int testBackquoteMapConcat();
  static int testMapInsideBackquoteArray();

 private:
  void appendAscii(const char* ascii) { appendAsciiTo(this, ascii); }
  void appendUnits(const char16_t* units, size_t count) { appendUnitsTo(this, units, count); }
  bool enter(const void* identity);
  void leave(const void* identity);
  void breakLine();
  void printPointer(void* p);
  void printSharedPtr(const U_sharedPtrBox* box);
  void printWcs(const char16_t* wcs);
  void printTextArray(U_array* a);
  void printByteArray(U_array* a);
  void printPlainArray(U_array* a);
  void printMapEntries(U_map* m);
  bool printHandle(U_map* m);
  bool printAbbreviated(U_array* a);
  bool quoteReadsBack(const U_val& operand);
  bool backquoteReadsBack(const U_val& operand);
  void printValueAt(U_array* a);
  void printBackquoteValueAt(U_array* a);
  void printBackquoteForm(U_array* a, bool concat, bool isMap);
  void printBackquoteElement(const U_val& e, bool concat);
};

namespace U_intDigits {

// Every pair of decimal digits, "00" to "99", two units each.
inline constexpr char16_t kPairs[] =
    u"00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    u"40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    u"8081828384858687888990919293949596979899";
inline constexpr uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

inline uint32_t magnitude(int32_t i) { return i < 0 ? 0u - static_cast<uint32_t>(i) : static_cast<uint32_t>(i); }

}  // namespace U_intDigits

inline size_t U_writer::intUnitCount(int32_t i) {
  uint32_t counted = U_intDigits::magnitude(i) | 1;  // 0 has one digit, as 1 has
  uint32_t lower = ((32 - static_cast<uint32_t>(__builtin_clz(counted))) * 1233) >> 12;
  return lower + (counted >= U_intDigits::kPowers[lower] ? 1 : 0) + (i < 0 ? 1 : 0);
}

inline void U_writer::writeIntUnits(int32_t i, size_t count, char16_t* out) {
  uint32_t m = U_intDigits::magnitude(i);
  out[0] = u'-';
  // The digits from the last, two at a time.
  char16_t* p = out + count;
  while (m >= 100) {
    uint32_t pair = m % 100;
    m /= 100;
    p -= 2;
    __builtin_memcpy(p, U_intDigits::kPairs + 2 * pair, 2 * sizeof(char16_t));
  }
  if (m >= 10) __builtin_memcpy(p - 2, U_intDigits::kPairs + 2 * m, 2 * sizeof(char16_t));
  else p[-1] = static_cast<char16_t>(u'0' + m);
}

namespace U {

// The process-wide print flags that every front end passes to its writer.
bool printPretty();
bool printAbbreviate();
bool printHandles();
// Set a flag from a saved byte (0 off, anything else on); used to restore.
void setPrintPretty(uint8_t flag);
void setPrintAbbreviate(uint8_t flag);
void setPrintHandles(uint8_t flag);

// The pretty flag set for the scope and the previous one put back after
// it, also when an exception passes.
class PrettyPrintScope {
 public:
  explicit PrettyPrintScope(bool pretty) : saved_(printPretty()) { setPrintPretty(pretty ? 1 : 0); }
  ~PrettyPrintScope() { setPrintPretty(saved_ ? 1 : 0); }
  PrettyPrintScope(const PrettyPrintScope&) = delete;
  PrettyPrintScope& operator=(const PrettyPrintScope&) = delete;

 private:
  bool saved_;
};

// Front ends: each prints one value and returns a new text (count 1).
U_array* newPrintifiedText(const U_val& v);
U_array* newStringifiedText(const U_val& v);
// The indentation width is accepted for the callers' sake; JSON is one line.
U_array* newJsonText(const U_val& v, int indent);
// Each element printed in display form by its own writer, the separator
// between them ("#<NULLSTRING>" for a null separator).
U_array* join(U_array* array, const char16_t* separator);
// The print built-ins: fixed flags for the call; a text value.
U_val mprint(const U_val& v);
U_val pprint(const U_val& v);
U_val qprint(const U_val& v);
U_val sprint(const U_val& v);

}  // namespace U

namespace U_string {

// Upper-case hexadecimal digits of value, at least minDigits of them, made a
// whole group of groupSize digits at a time. 1 when more than 31 digits would
// be needed or the digits and the terminator do not fit capacity.
int formatHex(char16_t* out, size_t capacity, uint64_t value, int minDigits, int groupSize);

// The readable form of the value (print flags as U::newStringifiedText) as
// UTF-8 without byte-order mark, in a new buffer of *size bytes that the
// caller frees with releaseChars. Ok.
int newStandardEncodedTextFromVal(uint8_t** bytes, size_t* size, const U_val& v);

}  // namespace U_string
