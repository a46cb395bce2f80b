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
  // (u_array_text.cpp)
  void setEmptyString();
  void appendWcs(const char16_t* wcs);
  void setBytes(const uint8_t* bytes, uint32_t count);
  // The text, contiguous and 0-terminated; null when the array is not text.
  char16_t* stringBuffer();
  bool isString() const { return kind_ == KindText; }
  // Appends one unit as a one-unit text (the unit 0 changes nothing); in place
  // when the text is contiguous and has room (u_char_array.cpp).
  void appendWchar(char16_t c);
};
