// U_array: the reference-counted array of the value library. Its elements live
// in a ring buffer whose slots hold values, UTF-16 code units (text), bytes,
// reals, pointers or 32-bit integers; storing an element of another sort turns
// the array into value storage.
#pragma once
#ifndef U_VAL_H_INSIDE
#error "include u/u_val.h instead"
#endif

#include <initializer_list>

class U_array {
 public:
  enum Kind : int32_t {
    KindNone = 0,
    KindValues = 1,
    KindText = 2,
    KindBytes = 3,
    KindReals = 4,
    KindPointers = 5,
    KindInts = 6,
  };

  // ---- Construction and lifetime -------------------------------------------
  U_array() = default;
  U_array(std::initializer_list<U_val> values);
  explicit U_array(U_map* map);
  U_array(const uint8_t* bytes, uint32_t count);
  explicit U_array(const char16_t* wcs);
  U_array(const U_array& other);
  U_array& operator=(const U_array& other);
  ~U_array();

  // Typed constructors: integer storage from 1 to 4 ints, real storage from 1
  // to 4 reals, value storage from 1, 2 or 4 arrays (one more reference each).
  explicit U_array(int a);
  U_array(int a, int b);
  U_array(int a, int b, int c);
  U_array(int a, int b, int c, int d);
  explicit U_array(double a);
  U_array(double a, double b);
  U_array(double a, double b, double c);
  U_array(double a, double b, double c, double d);
  explicit U_array(U_array* a);
  U_array(U_array* a, U_array* b);
  U_array(U_array* a, U_array* b, U_array* c, U_array* d);

  // A new empty value array (one reference, the caller's) with room for n
  // values before its buffer must grow. A room that fits the pool's largest
  // class with the record lies in the record's own block, after the record,
  // as a short text's does: a row of a table read from a file is then one
  // block rather than two.
  static U_array* newValuesWithRoom(uint32_t n);

  // Records come from the pool of small blocks (u_array_blocks.h).
  static void* operator new(size_t bytes);
  static void operator delete(void* p);

  // Count minus one; destroyed and freed at 0 or below.
  static void release(U_array* a) {
    if (--a->refCount_ <= 0) free(a);
  }
  // Destroys and frees an array whose count reached 0.
  static void free(U_array* a);
  // Frees the array for the cycle collector whatever its count: value elements
  // become undefined without releasing the maps and arrays they refer to.
  void destroy();

  // ---- Storage management --------------------------------------------------
  uint32_t length() const { return length_; }
  uint32_t physicalLength() const { return capacity_; }
  Kind kind() const { return kind_; }
  // False without storage: no kind yet, or a storage-less length.
  bool hasStorage() const { return buffer_ != nullptr; }
  int32_t refCount() const { return refCount_; }
  void retain() { ++refCount_; }
  // Takes n references off without ever freeing: for the cycle collector,
  // whose count of references from inside a graph it frees itself is exact.
  void dropReferences(int32_t n) { refCount_ -= n; }
  void setLength(uint32_t n);
  void reserve(uint32_t n);
  void reserveForIndex(uint32_t index);
  void extendToIndex(uint32_t index);
  void fillDefaults();

  // The five primitive stores: below the length they replace, at the length
  // they append, beyond it the gap is filled with defaults first.
  void setAtIndex(uint32_t index, const U_val& v);
  void setByteAtIndex(uint32_t index, uint8_t b);
  void setIntAtIndex(uint32_t index, int32_t i);
  void setDoubleAtIndex(uint32_t index, double d);
  void setPointerAtIndex(uint32_t index, void* p);

  // Inline for the evaluator, which turns every fresh argument list and
  // working copy into value storage: an empty array without kind converts
  // nothing.
  void toValueStorage() {
    if (kind_ == KindValues) return;
    if (kind_ == KindNone && length_ == 0) {
      kind_ = KindValues;
      return;
    }
    convertToValueStorage();
  }
  void toDoubleStorage();
  void toIntStorage();
  void toPointerStorage();

  void setDoubles(const double* source, uint32_t count);

  double* doubleBuffer();
  int32_t* intBuffer();
  void** pointerBuffer();

  void copyStorageFrom(const U_array& other);
  void freeStorage();
  void releaseRange(uint32_t from, uint32_t to);

  // Builds, reads back and copies arrays of growing length; 0 when every check
  // holds, 1 at the first failure.
  static int exerciseBigArray(uint32_t maxLength, int step, bool printDots, uint32_t readPasses);
  // Self-test: the workload up to length 800 in steps of 21 (u_array_self_test_support.cpp).
  static int testBigArrays();

  // Slot access for the element operations. The slot of the first element
  // as the array keeps it: below the capacity, or 0 with no slots.
  uint32_t firstSlot() const { return start_; }
  // Slot of element i.
  uint32_t slotOf(uint32_t i) const {
    // The first element's slot is the start itself (start < capacity, or
    // both are 0): a read of it, as callers asking whether an array starts
    // at its buffer's first slot make, needs no wrap.
    if (__builtin_constant_p(i) && i == 0) return firstSlot();
    uint32_t s = start_ + i;
    return s >= capacity_ ? s - capacity_ : s;
  }
  // The slots untyped, for code that works on any kind bit for bit.
  void* rawSlots() const { return buffer_; }
  U_val* valueSlots() const { return static_cast<U_val*>(buffer_); }
  char16_t* textSlots() const { return static_cast<char16_t*>(buffer_); }
  uint8_t* byteSlots() const { return static_cast<uint8_t*>(buffer_); }
  double* doubleSlots() const { return static_cast<double*>(buffer_); }
  void** pointerSlots() const { return static_cast<void**>(buffer_); }
  int32_t* intSlots() const { return static_cast<int32_t*>(buffer_); }
  // Sets the length without touching a slot: the caller has constructed the
  // elements it adds in their slots (values by placement new) or has released
  // the ones it drops. The evaluator builds its frames and argument lists so.
  void commitLength(uint32_t n) { length_ = n; }
  // Re-lays the elements so that element 0 lies in the given slot (modulo the
  // capacity), as front pushes leave a ring; elements and capacity stay.
  void relayFromSlot(uint32_t slot);
  // Element i read as a value (the element must exist and have storage).
  U_val elementAsValue(uint32_t i) const;
  static size_t slotSize(Kind k);
  // A word the script evaluator keeps on an array it evaluates as a form, for
  // its own bookkeeping (see U_evaluator::valueAtOnce): never part of the
  // array's contents, and checked against the form before the evaluator acts
  // on it, so any value is safe. New arrays and copies start from 0.
  uint32_t evaluatorHint() const { return evaluatorHint_; }
  void setEvaluatorHint(uint32_t hint) { evaluatorHint_ = hint; }

  // ---- Elements ------------------------------------------------------------
  // (u_array_elements.cpp: reading and searching from the end;
  //  u_array_element_stores.cpp: storing, adding at either end, copies,
  //  extending; u_array_element_moves.cpp: inserting, removing, reversing)
  //
  // An element is missing when its index is not below the length or the array
  // has no storage (a storage-less length). Plain getters give a fixed result
  // for a missing or unsuitable element (undefined, -1, -1.0, false); status
  // forms (get...) give Ok after writing the output, else 1 leaving it as it
  // was; the ...Z pointer getters give null and never stop the program.

  U_val valAtIndex(uint32_t index) const;
  int getValAtIndex(uint32_t index, U_val* out) const;
  // Reals are truncated toward zero; NaN and reals outside the int range
  // give -2147483648.
  int intAtIndex(uint32_t index) const;
  int getIntAtIndex(uint32_t index, int* out) const;
  double doubleAtIndex(uint32_t index) const;
  int getDoubleAtIndex(uint32_t index, double* out) const;
  bool boolAtIndex(uint32_t index) const;
  int getBoolAtIndex(uint32_t index, bool* out) const;
  // Only a bool value element.
  int getBoolAtIndexStrict(uint32_t index, bool* out) const;
  // Only byte storage.
  int getByteAtIndex(uint32_t index, uint8_t* out) const;
  // A code unit of a text, otherwise the low 16 bits of the int read.
  int getWcharAtIndex(uint32_t index, char16_t* out) const;
  // Borrowed: no reference is added.
  U_array* arrayAtIndexZ(uint32_t index) const;
  int getArrayAtIndex(uint32_t index, U_array** out) const;
  U_map* mapAtIndexZ(uint32_t index) const;
  int getMapAtIndex(uint32_t index, U_map** out) const;
  U_symbol* symbolAtIndexZ(uint32_t index) const;
  int getSymbolAtIndex(uint32_t index, U_symbol** out) const;
  void* pointerAtIndexZ(uint32_t index) const;
  int getPointerAtIndex(uint32_t index, void** out) const;
  // Writes a typed pointer only when the element is a pointer.
  template <class T>
  void getPointerAtIndex(uint32_t index, T** out) const {
    void* p;
    if (getPointerAtIndex(index, &p) == Ok) *out = static_cast<T*>(p);
  }
  // A wide-text element, or the contiguous text of a text array element (whose
  // ring may be re-laid for it).
  const char16_t* wcsAtIndexZ(uint32_t index) const;
  int getWcsAtIndex(uint32_t index, const char16_t** out) const;
  // A wide-text element only.
  const char16_t* rawWcsAtIndexZ(uint32_t index) const;
  // The index value must be an int (taken as unsigned); any other kind stops
  // the program.
  U_val valAtIntVal(const U_val& index) const;

  void setArrayAtIndex(uint32_t index, U_array* a);
  void setMapAtIndex(uint32_t index, U_map* m);
  void setSymbolAtIndex(uint32_t index, U_symbol* s);
  void setWcsAtIndex(uint32_t index, const char16_t* wcs);
  void setBoolAtIndex(uint32_t index, bool b);
  // Stores undefined; with collect, the old element is released so that a
  // reference cycle it closed is freed.
  void clearAtIndex(uint32_t index, bool collect);
  // For the reference filter: a replaced map or array loses this reference
  // without its count being decremented.
  void overwriteAtIndex(uint32_t index, const U_val& v);

  // A value array with a free slot after its last element takes v there
  // directly (nothing moves, so v may be one of its own elements); any other
  // array goes through setAtIndex.
  void push(const U_val& v) {
    if (kind_ == KindValues && length_ < capacity_) {
      new (&valueSlots()[slotOf(length_)]) U_val(v);
      ++length_;
      return;
    }
    setAtIndex(length_, v);
  }
  void pushByte(uint8_t b) { setByteAtIndex(length_, b); }
  void pushInt(int32_t i) { setIntAtIndex(length_, i); }
  void pushDouble(double d) { setDoubleAtIndex(length_, d); }
  void pushPointer(void* p) { setPointerAtIndex(length_, p); }
  void pushArray(U_array* a) { setArrayAtIndex(length_, a); }
  void pushMap(U_map* m) { setMapAtIndex(length_, m); }
  void pushSymbol(U_symbol* s) { setSymbolAtIndex(length_, s); }
  void pushWcs(const char16_t* wcs) { setWcsAtIndex(length_, wcs); }
  void pushBool(bool b) { setBoolAtIndex(length_, b); }

  // In constant time: the start moves back one slot.
  void pushFront(const U_val& v);
  void pushFrontByte(uint8_t b);
  void pushFrontInt(int32_t i);
  void pushFrontDouble(double d);
  void pushFrontPointer(void* p);
  void pushFrontArray(U_array* a);
  void pushFrontMap(U_map* m);
  void pushFrontSymbol(U_symbol* s);
  void pushFrontWcs(const char16_t* wcs);
  void pushFrontBool(bool b);

  // Add only when no element is equalShallow to the element.
  void pushNewInt(int32_t i);
  void pushFrontNewInt(int32_t i);
  void pushNewMap(U_map* m);

  // Appends count copies, growing the buffer at most once.
  void pushCopies(uint32_t count, const U_val& v);
  void pushCopies(uint32_t count, uint8_t b);
  void pushCopies(uint32_t count, int32_t i);
  void pushCopies(uint32_t count, double d);
  void pushCopies(uint32_t count, void* p);
  void pushCopies(uint32_t count, const char16_t* wcs);

  void popFront();
  // 1 when an element was removed, 0 past the end.
  int removeAtIndex(uint32_t index);
  // Removes the undefined elements of value storage; always 0.
  int removeIfUndefined();
  // 0 after reversing; 1 for a text, left unchanged.
  int reverse();
  // 0 after reversing a text's units before its terminating 0; 1 otherwise.
  int reverseString();

  // Index 0 adds in front, an index not below the length stores there;
  // between, the later elements shift up by one.
  void insertAtIndex(uint32_t index, const U_val& v);
  void insertAtIndexByte(uint32_t index, uint8_t b);
  void insertAtIndexInt(uint32_t index, int32_t i);
  void insertAtIndexDouble(uint32_t index, double d);
  void insertAtIndexPointer(uint32_t index, void* p);
  void insertAtIndexArray(uint32_t index, U_array* a);
  void insertAtIndexMap(uint32_t index, U_map* m);
  void insertAtIndexSymbol(uint32_t index, U_symbol* s);
  void insertAtIndexWcs(uint32_t index, const char16_t* wcs);
  void insertAtIndexBool(uint32_t index, bool b);

  // The other array's elements at the end, or in front in their own order
  // (value storage unless the other is empty). A null array adds nothing.
  void extend(const U_array* other);
  void extendFront(const U_array* other);
  void prependBytes(const uint8_t* bytes, uint32_t count);

  // The highest index whose element is equalShallow to v, or -1.
  int lastIndexOf(const U_val& v) const;
  // The highest index whose element the tester accepts, or -1.
  int findLastIndex(U_testerApi* tester) const;

  // ---- Text and bytes ------------------------------------------------------
  // (u_array_text.cpp) A text ends in a 0 unit that its length counts. The
  // append and prepend forms also work on a text that fell into value storage
  // (units as ints, the last element playing the terminator); an array of
  // length 0 becomes the empty text first. A null text reads as the empty
  // text, and 8-bit characters widen as unsigned (0x80..0xFF to U+0080..U+00FF).
  bool isString() const { return kind_ == KindText; }
  // Units before the terminator; 0 for an array that is not text.
  uint32_t stringLength() const { return kind_ == KindText ? length_ - 1 : 0; }
  // The text, contiguous and 0-terminated (the ring is re-laid first); null
  // when the array is not text. Valid until the array next changes.
  char16_t* stringBuffer();
  void setEmptyString();
  void setChars(const char* chars);
  void setWcs(const char16_t* wcs);
  void setWcs(const char16_t* wcs, uint32_t maxUnits);
  void appendWcs(const char16_t* wcs);
  // Appends exactly n units, for callers that measured the text already.
  void appendWcs(const char16_t* wcs, uint32_t n);
  // Stops at the source's first 0 or after maxUnits units.
  void appendWcsUpTo(const char16_t* wcs, uint32_t maxUnits);
  void appendChars(const char* chars);
  void appendChars(const char* chars, uint32_t n);
  void appendCharsUpTo(const char* chars, uint32_t maxChars);
  // Escapes double quote, backslash, line feed and tab with a backslash; adds
  // no quotes. Always Ok.
  int appendQuotedWcs(const char16_t* wcs);
  // Appends the unit count times; 1 (unchanged) unless the array is text or
  // has no kind.
  int appendTextRepeated(uint32_t count, char16_t unit);
  // Appends the texts a value holds (nested value arrays included) with the
  // separator between them; 1 (unchanged) when this array is not text.
  int appendStringsOf(const U_val& v, const char16_t* separator);
  void prependWcs(const char16_t* wcs);
  void prependWcs(const char16_t* wcs, uint32_t maxUnits);

  // New texts, each with one reference owned by the caller.
  static U_array* newEmptyString();
  // An empty text with room for the units (and the terminator) before its
  // buffer must grow. A room of at most kMaxInlineUnits units (the
  // terminator counted) lies in the record's own block, after the record.
  static U_array* newEmptyStringWithRoom(uint32_t units);
  // The room (the terminator counted) newEmptyStringWithRoom gives a text
  // of this many units.
  static uint32_t newStringRoom(uint32_t units);
  static constexpr uint32_t kMaxInlineUnits = (256 - 32) / 2;
  static U_array* newStringFromWcs(const char16_t* wcs);
  static U_array* newStringFromWcsN(const char16_t* wcs, uint32_t maxUnits);
  static U_array* newEscapedString(const char16_t* wcs);

  // Count 0 empties the array completely.
  void setBytes(const uint8_t* bytes, uint32_t count);
  void appendBytes(const uint8_t* bytes, uint32_t count);
  // The bytes, contiguous (ring re-laid first); null when not a byte array.
  uint8_t* binaryBuffer();
  // Appends one unit as a one-unit text (the unit 0 changes nothing); in place
  // when the text is contiguous and has room (u_array_char.cpp).
  void appendWchar(char16_t c);

  // ---- Text operations -------------------------------------------------------
  // (u_array_text_ops.cpp: rewriting a text in place; u_array_text_new.cpp:
  // new texts from ranges, slices, splits, joins and de-duplication)
  //
  // Status forms answer 0 when done and 1, the array unchanged, when it is not
  // a text or the text cannot be handled. Whitespace is tab, line feed and
  // space. The trims, the filter, the case changes and the code-point
  // truncation take a text's units up to its first 0 unit.
  int trimEnd();
  int trim();
  int filterTabAndNewline();
  // Letters change case by ASCII arithmetic and the case tables of U_char.
  int stringToLowerCaseUnicode();
  int stringToUpperCaseUnicode();
  // Shortens the text to at most n code units, one fewer when the cut would
  // fall inside a surrogate pair.
  int truncateString(uint32_t n);
  // Shortens the text to n code points; *cut tells whether units went. A
  // broken surrogate pair met on the way fails (1, *cut untouched); a high
  // surrogate ending the text is always cut off.
  int truncateStringToCodePoints(uint32_t n, bool* cut);
  // Shortens the text from its end until its encoded form fits in maximum
  // units: encoding 1 counts UTF-8 bytes and 2 UTF-16 units, cutting between
  // whole code points (a broken pair before the cut fails); any other
  // encoding counts code units, never splitting a surrogate pair.
  int truncateEndStringForEncodedCodeUnitsMax(uint32_t maximum, int encoding);
  // 1 when the unit at index (below the string length) was removed, else 0.
  int removeCharAtIndex(uint32_t index);

  // New texts and arrays, each with one reference owned by the caller. Ends
  // are indexes; 0xFFFFFFFF takes everything to the end. Null texts and
  // patterns read as empty.
  static U_array* newStringFromWcsRange(const char16_t* wcs, uint32_t start, uint32_t end);
  // The empty text when this is not a text.
  U_array* newSliceString(uint32_t start, uint32_t end);
  // The texts between occurrences of the pattern (exact units, no overlap);
  // with dropEmpty, empty pieces are left out. On an array that is not text,
  // an empty array.
  U_array* newSplitString(const char16_t* pattern, bool dropEmpty);
  static U_array* newSplitString(const char16_t* wcs, const char16_t* pattern, bool dropEmpty);
  // One text joining the elements (text arrays and wide texts) of value
  // storage; null when an element is anything else or the array is typed.
  U_array* newConcatStrings();
  // The elements in order without repeats: texts (either form) by content,
  // other map keys by value; every other element is kept. Elements are
  // shared, not copied.
  static U_array* newUniqueStrings(U_array* array);

  // Self-tests of the text operations (u_array_text_self_tests.cpp).
  static int testFilterTabAndNewline();
  static int testStringToUpperCaseUnicode();
  static int testTrim();
  static int testTruncate();
  static int testTruncateEndStringForEncodedCodeUnitsMax();
  static int testNewConcatString();
  static int testNewSliceString();
  static int testSplitString();

  // ---- Equality and ordering (u_array_compare.cpp) ----------------------------
  static bool equal(U_array* a, U_array* b);
  static int compareLexicographic(U_array* a, U_array* b);
  // How this array compares with an all-zero array of any length.
  int compareLexicographicWithZeros();

  // ---- Deep copies, substitutions and searches (u_array_clone.cpp,
  // u_array_substitute.cpp, u_array_deep_search.cpp) -----------------------------
  // A copy of the storage as it lies (same kind, start and capacity); value
  // elements shared as assignment shares them.
  U_array* newClone() const;
  // Value storage is rebuilt with nested maps and arrays cloned deeply (no
  // sharing inside the source is kept); other kinds as newClone. Null when the
  // source contains itself or nests deeper than U_deep::kMaxNesting.
  U_array* newCloneDeep() const;
  // Replaces the leaf elements below this array that are keys of
  // substitutions by their values there. Ok, or 1 when refused (unchanged).
  int applySubstitutionsDeep(const U_map* substitutions);
  // A deep copy with every real rounded; null when refused.
  U_array* newRounded(uint32_t decimals) const;
  // True when v (equalShallow) is an element of this array or of an array
  // nested in it, at any depth; maps are not searched.
  bool containsDeep(const U_val& v) const;
  // Every element as a key with the value true; null when an element is not a
  // key (or a reserved object key).
  U_map* newBooleanMap() const;
  // The same over the elements of every array of arrays; null when one of
  // them is not an array.
  static U_map* newBooleanMap(const U_array* arrays);
  // Self-test (u_array_clone_self_tests.cpp).
  static int testNewCloneDeep();

  // ---- Interning shortcuts (u_array_intern.cpp) ---------------------------------
  // The elements in display form (readable form, objects as plain maps)
  // joined by the separator, as an interned text; null for a null array.
  static const char16_t* internJoinPrintified(U_array* array, const char16_t* separator);
  static const char16_t* internJoinStringified(U_array* array, const char16_t* separator);

  // ---- Searching and sorting ---------------------------------------------------
  // (u_array_search.cpp, u_array_sort.cpp, u_array_sort_indexes.cpp) Elements
  // are read as valAtIndex gives them: typed storage as numbers or pointers,
  // text units and bytes as ints (a text's terminating 0 included). Equality
  // is U_val::equalShallow. Every sort is stable and in place; each call keeps
  // its working state to itself, so a comparator may sort other arrays.

  // The lowest index whose element equals v, or -1.
  int indexOf(const U_val& v) const;
  // Ok and that index, or 1 with *out untouched.
  int getIndexOf(const U_val& v, int* out) const;
  // The lowest index of a value element that is a text (either form) with
  // exactly these code units, or -1 (also for a null text).
  int indexOfWcs(const char16_t* wcs) const;
  int findFirstIndex(U_testerApi* tester) const;
  // A copy of the first (last) element the tester accepts, or undefined.
  U_val findFirst(U_testerApi* tester) const;
  U_val findLast(U_testerApi* tester) const;
  // Value storage only. Ok and the first element map whose value at the key
  // equals the value (a missing key reads as undefined), borrowed; else 1.
  int findMapWithValueAtKey(const U_val& key, const U_val& value, U_map** out) const;
  // Value storage only. Ok and the first element array whose first element
  // equals the value (an empty row's reads as undefined), borrowed; else 1.
  int getRowStartingWith(const U_val& value, U_array** out) const;
  int getIndexOfRowStartingWith(const U_val& value, uint32_t* out) const;

  // The merge sort: without a comparator, ascending U_val::compare. Text and
  // byte arrays stay as they are; real, pointer and int arrays end in the
  // storage they began with.
  void sort(U_comparatorApi* comparator = nullptr);
  // Texts that read as numbers by their value, after every other value.
  void sortByNumericValue();
  // Element maps by their value at the key. 1 (nothing sorted) when the key
  // cannot be a map key.
  int sortAtKey(const U_val& key);
  // Element maps by their values at the keys, the first key first. Nothing
  // happens for a null key array.
  void sortAtKeysLexicographic(U_array* keys);
  // Element maps key by key, key i through the functor whose address is
  // element i of comparators, negated where reversal i is true. A null array
  // counts as undefined: arrays that do not line up make every pair tie.
  void sortAtKeys(U_array* keys, U_array* comparators, U_array* reversals = nullptr);
  // As sortAtKeys with the native orders of the script's comparison built-ins
  // (function maps). 1, nothing sorted, when a function is not one of them.
  int sortMaps(U_array* keys, U_array* functions, U_array* reversals = nullptr);
  // Reorders the elements so that the parallel keys (all numbers of one kind,
  // all symbols or all texts) ascend; the keys stay as they are. 1, nothing
  // changed, for keys of another length or kind, or for a text.
  int sortByIndexes(const U_array* keys);

  // Built-in self-tests (u_array_sort_self_tests.cpp): 0 when all checks hold.
  static int testIndexOf();
  static int testParameterizedTester();
  static int testEqualTester();
  static int testSimpleTester();
  static int testAtKeyEqualTester();
  static int testSort();
  static int testAtKeySort();
  static int testAtKeyLexicographicSort();
  static int testSortByIndexes();

  // ---- Slicing, splitting, grouping and joining (u_array_slice.cpp) --------
  // Each makes a new array (count 1, the caller's) and leaves its inputs as
  // they were; maps and arrays among the elements are shared, not copied.
  // Elements are read as valAtIndex gives them, so results are value arrays
  // except where newConcatArrays keeps a typed storage.

  // Elements from start up to end (-1, or past the length: to the end).
  U_array* newSlice(uint32_t start, uint32_t end) const;
  // The pieces between elements equalShallow to the separator: one piece more
  // than there are separators, empty ones included.
  U_array* newSplit(const U_val& separator) const;
  // This value array's element arrays one after another, in their shared
  // storage kind (texts give their units as ints, terminators included), or
  // in value storage when kinds differ. Null when an element is not an array.
  U_array* newConcatArrays() const;
  U_array* newFilter(U_testerApi* tester) const;
  // Element maps grouped by their value at the key, groups in first-met order
  // (or ordered by that value when asked and possible); maps whose value
  // cannot be a map key form one last group. Null for a key maps refuse.
  U_array* newGroupMaps(const U_val& key, bool sortByValue) const;
  // A map's keys, or its values, in insertion order; null for a null map.
  static U_array* newFromMapKeys(const U_map* map);
  static U_array* newFromMapValues(const U_map* map);
  // New texts: each element printed by a printer of its own (a map or array
  // repeated across elements prints in full each time), separators between.
  U_array* newJoinPrintify(const char16_t* separator, bool abbreviate = false, bool handles = false,
                           bool pretty = false) const;
  U_array* newJoinPrintifyQuote(const char16_t* separator, bool abbreviate = false, bool pretty = false) const;
  static int testSlice();
  static int testSplit();
  static int testConcat();
  static int testNewConcat();
  static int testFilter();
  static int testNewGroupMaps();
  static int testNotExpandingReferencesInJoinPrintify();

  // ---- Reference cycles (u_array_cycles.cpp) -------------------------------
  // Drops one reference; when that was the last one from outside the array's
  // own graph, frees it and everything only that graph keeps alive.
  static void releaseCollectingCycles(U_array* a);
  // Keeps only the map and array elements that something outside this
  // array's own graph still holds, in order; frees the rest of what only the
  // array kept alive and drops its other elements. 1, nothing changed, when
  // the array is reached again from inside its own graph.
  int filterExternalReferences();
  static int testCycles();
  static int testFilterExternalReferences();

  // ---- Built-in self-tests of storage, elements, texts and bytes, and order
  // (u_array_storage_self_tests.cpp, u_array_elements_self_tests.cpp,
  // u_array_text_building_self_tests.cpp, u_array_compare_self_tests.cpp) ----
  static int testBasics();
  static int testAppendTextFromSexpr();
  static int testCompareLexicographicWithZeros();
  static int testEqualDeep();
  static int testCompareLexicographic();
  static int testGratuitousConstructions();
  static int testEnlargement();
  static int testOptimizedUsage();
  static int testAssignment();
  static int testConstructorsWithInitialValues();
  static int testStringFunctions();
  static int testPointer();
  static int testArray();
  static int testDouble();
  static int testBool();
  static int testTypedBuffers();
  static int testBinaryBuffer();
  static int testPhysicalLength();
  static int testExtend();
  static int testExtendString();
  static int testStringPushFunctions();
  static int testArraysContainingArrays();
  static int testPopFront();
  static int testPushNew();
  static int testInsertAtIndex();
  static int testInsertAtIndexInt();
  static int testInsertAtIndexBinary();
  static int testInsertAtIndexDouble();
  static int testInsertAtIndexPointer();
  static int testRemoveAtIndex();
  static int testReverse();
  static int testExplicitResultAccessors();
  static int testRemoveIfUndefined();

  // ---- Script-argument unpacking (u_array_unpack.cpp, u_array_unpack_shapes.cpp) --------
  // A built-in's evaluated arguments checked for one shape, element 0's object
  // asked for the capability interface named by the symbol (U::apiFromObjectMap),
  // and the interface and the converted elements written out. Ok, or 1 with no
  // output written (wrong count or kind, no object, no such interface). Maps,
  // arrays, symbols, texts and the interface are borrowed. Numbers: a real
  // truncates toward zero into an int output; optional flags take the truth
  // of any element and, when absent, keep what the caller put there.
  int unpackApi(U_symbol* api, void** outApi) const;
  int unpackApiArray(U_symbol* api, void** outApi, U_array** outArray) const;
  int unpackApiArrayArray(U_symbol* api, void** outApi, U_array** outArray1, U_array** outArray2) const;
  int unpackApiBool(U_symbol* api, void** outApi, bool* outFlag) const;
  int unpackApiDoubleDouble(U_symbol* api, void** outApi, double* outX, double* outY) const;
  int unpackApiDoubleDoubleBools(U_symbol* api, void** outApi, double* outX, double* outY, bool* outFlag1,
                                 bool* outFlag2) const;
  int unpackApiInt(U_symbol* api, void** outApi, int32_t* outInt) const;
  int unpackApiIntInt(U_symbol* api, void** outApi, int32_t* outInt1, int32_t* outInt2) const;
  int unpackApiFourInts(U_symbol* api, void** outApi, int32_t* out1, int32_t* out2, int32_t* out3, int32_t* out4) const;
  int unpackApiIntIntBools(U_symbol* api, void** outApi, int32_t* outInt1, int32_t* outInt2, bool* outFlag1,
                           bool* outFlag2) const;
  int unpackApiIntBool(U_symbol* api, void** outApi, int32_t* outInt, bool* outFlag) const;
  int unpackApiMap(U_symbol* api, void** outApi, U_map** outMap) const;
  // *outRest is a new value array (count 1, the caller's) of elements 1 to
  // the end.
  int unpackApiRest(U_symbol* api, void** outApi, U_array** outRest) const;
  int unpackApiOptBool(U_symbol* api, void** outApi, bool* outFlag) const;
  int unpackApiText(U_symbol* api, void** outApi, const char16_t** outText) const;
  int unpackApiSymbol(U_symbol* api, void** outApi, U_symbol** outSymbol) const;
  // [object map] whose object type is the symbol: the object pointer.
  int unpackObjectPointer(U_symbol* type, void** outObject) const;
  // [object map]: the map, its object and the object's handler.
  int unpackObjectMap(U_map** outMap, void** outObject, U_objectApi** outHandler) const;
  // [], [text] or [text symbol]: each output null when absent.
  int unpackOptTextSymbol(const char16_t** outText, U_symbol** outSymbol) const;
  int unpackText(const char16_t** outText) const;

  // The shapes the members above accept (the object itself not asked).
  bool isApiArrayArgs() const;
  bool isApiArrayArrayArgs() const;
  bool isApiBoolArgs() const;
  bool isApiDoubleDoubleArgs() const;
  bool isApiDoubleDoubleBoolsArgs() const;
  bool isApiIntArgs() const;
  bool isApiIntIntArgs() const;
  bool isApiFourIntsArgs() const;
  bool isApiIntIntBoolsArgs() const;
  bool isApiIntBoolArgs() const;
  bool isApiMapArgs() const;
  bool isApiOptBoolArgs() const;
  bool isApiTextArgs() const;
  bool isApiSymbolArgs() const;
  bool isTextArgs() const;

 private:
  // Helpers of the element operations that set the start or the kind (defined
  // beside their callers in src/u/array/).
  static uint32_t openFrontSlot(U_array* a);
  template <class T>
  static void pushFrontTyped(U_array* a, T x);
  template <class T>
  static void pushTypedCopies(U_array* a, uint32_t count, T x);
  template <class T, class F>
  static void toTypedStorage(U_array* a, Kind kind, F convert);
  template <class T>
  static void setTyped(U_array* a, Kind kind, T* (U_array::*slots)() const, uint32_t index, T x);
  static void prependUnits(U_array* a, const char16_t* src, uint32_t n);
  void convertToValueStorage();
  // A short text made by newEmptyStringWithRoom (or a short value array made
  // by newValuesWithRoom) keeps its slots in the record's own block, right
  // after the record: one block to take and give, and the slots on the lines
  // the record's reads bring in. That room goes back with the record, never
  // on its own; an array that outgrows it moves to a buffer of its own like
  // any other. (No block the pool or the
  // allocator hands out starts right after a live record: its header would
  // lie inside the record.)
  const void* inlineRoom() const { return this + 1; }
  bool hasInlineStorage() const { return buffer_ == inlineRoom(); }
  // Gives a buffer this array let go of back to the pool, unless it is the
  // inline room.
  void giveBuffer(void* old) const;
  bool growLargeInPlace(uint32_t n, size_t slotSize);
  [[gnu::noinline]] void regrow(uint32_t n);

  // Element i lies in slot (start + i) mod capacity; start < capacity, or both
  // are 0. Without a buffer the length may still be set (storage-less).
  int32_t refCount_ = 1;
  uint32_t length_ = 0;
  uint32_t start_ = 0;
  uint32_t capacity_ = 0;
  Kind kind_ = KindNone;
  // In the padding before the buffer pointer: the record stays 32 bytes.
  uint32_t evaluatorHint_ = 0;
  void* buffer_ = nullptr;
};
