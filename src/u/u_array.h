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

  int32_t refCount_ = 1;
  uint32_t length_ = 0;
  uint32_t start_ = 0;
  uint32_t capacity_ = 0;
  Kind kind_ = KindNone;
  void* buffer_ = nullptr;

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

  void toValueStorage();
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

  // Slot access for the element operations. Slot of element i.
  uint32_t slotOf(uint32_t i) const {
    uint32_t s = start_ + i;
    return s >= capacity_ ? s - capacity_ : s;
  }
  U_val* valueSlots() const { return static_cast<U_val*>(buffer_); }
  char16_t* textSlots() const { return static_cast<char16_t*>(buffer_); }
  uint8_t* byteSlots() const { return static_cast<uint8_t*>(buffer_); }
  double* doubleSlots() const { return static_cast<double*>(buffer_); }
  void** pointerSlots() const { return static_cast<void**>(buffer_); }
  int32_t* intSlots() const { return static_cast<int32_t*>(buffer_); }
  // Element i read as a value (the element must exist and have storage).
  U_val elementAsValue(uint32_t i) const;
  static size_t slotSize(Kind k);

  // ---- Elements ------------------------------------------------------------
  // (u_array_elements.cpp)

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
  static U_array* newStringFromWcs(const char16_t* wcs);
  static U_array* newStringFromWcsN(const char16_t* wcs, uint32_t maxUnits);
  static U_array* newEscapedString(const char16_t* wcs);

  // Count 0 empties the array completely.
  void setBytes(const uint8_t* bytes, uint32_t count);
  void appendBytes(const uint8_t* bytes, uint32_t count);
  // The bytes, contiguous (ring re-laid first); null when not a byte array.
  uint8_t* binaryBuffer();
  // Appends one unit as a one-unit text (the unit 0 changes nothing); in place
  // when the text is contiguous and has room (u_char_array.cpp).
  void appendWchar(char16_t c);
};
