// The dynamic value U_val: a 16-byte tagged value carrying an int, a real, a
// boolean, a symbol, a borrowed wide text, a shared map or array, a raw
// pointer, a shared native object or nothing. Include this header (never
// u_array.h or u_map.h on their own): it brings the array, the map and the
// symbol record with it, in the order their inline code needs.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "u/base/u_base.h"

class U_objectApi;

// One use of a shared native object, owned by exactly one value of kind 8.
struct U_sharedPtrBox {
  const std::type_info* type;
  std::shared_ptr<void> object;
};

namespace U {
// Stops the program: "ERROR: can't extract to typeid '%s' from typeid '%s'".
[[noreturn]] void extractionTypeMismatch(const char* requested, const char* stored);
}  // namespace U

class U_val {
 public:
  enum Tag : int32_t {
    TagInt = 0,
    TagDouble = 1,
    TagBool = 2,
    TagSymbol = 3,
    TagWcs = 4,
    TagMap = 5,
    TagArray = 6,
    TagPointer = 7,
    TagSharedPtr = 8,
    TagUndefined = 9,
  };

  union Payload {
    int32_t i;
    double d;
    bool b;
    U_symbol* sym;
    const char16_t* wcs;
    U_map* map;
    U_array* array;
    void* ptr;
    U_sharedPtrBox* box;
    uint64_t bits;
  };

  Payload u_;
  int32_t tag_;
  static_assert(std::endian::native == std::endian::little, "an int or a bool lies in the payload's low bytes");

  // Construction.
  constexpr U_val() : u_{.bits = 0}, tag_(TagUndefined) {}
  // An int or a bool is written as the whole payload at once (the unused
  // bytes zero), so that a copy reading the payload whole right after finds
  // it in one store instead of waiting for two to merge.
  U_val(int i) : u_{.bits = static_cast<uint32_t>(i)}, tag_(TagInt) {}
  U_val(double d) : tag_(TagDouble) { u_.d = d; }
  U_val(bool b) : u_{.bits = b ? 1u : 0u}, tag_(TagBool) {}
  U_val(U_symbol* s) : tag_(s ? TagSymbol : TagUndefined) { u_.sym = s; }
  U_val(const U_symbol* s) : U_val(const_cast<U_symbol*>(s)) {}
  U_val(const char16_t* wcs) : tag_(TagWcs) { u_.wcs = wcs; }
  inline U_val(U_map* m);
  inline U_val(bool retain, U_map* m);
  inline U_val(U_array* a);
  inline U_val(bool retain, U_array* a);
  U_val(void* p) : tag_(TagPointer) { u_.ptr = p; }
  template <class T>
  U_val(const std::shared_ptr<T>& sp) : tag_(TagUndefined) {
    u_.bits = 0;
    if (sp) {
      u_.box = new U_sharedPtrBox{&typeid(T),
                                  std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(sp))};
      tag_ = TagSharedPtr;
    }
  }
  explicit U_val(const U_sharedPtrBox& box) : tag_(TagSharedPtr) { u_.box = new U_sharedPtrBox(box); }
  // A narrow text would otherwise become a bool.
  U_val(const char*) = delete;
  U_val(std::nullptr_t) = delete;

  inline U_val(const U_val& other);
  U_val(U_val&& other) noexcept : u_(other.u_), tag_(other.tag_) { other.tag_ = TagUndefined; }
  inline U_val& operator=(const U_val& other);
  inline U_val& operator=(U_val&& other) noexcept;
  ~U_val() { release(); }

  // Drops what the value owns; tag and payload stay (the value is then only
  // reassigned or destroyed).
  inline void release();
  // Replaces the contents by a map value; takes over the caller's reference
  // unless retain is set. The map must not be null.
  inline void setMap(bool retain, U_map* m);
  // With collect, a release that also frees the reference cycles the value's
  // map or array closed (u_cycles.cpp); without, release(). Tag and payload
  // stay as they are.
  void releaseCollecting(bool collect = true);

  // Kind tests.
  Tag tag() const { return static_cast<Tag>(tag_); }
  bool isInt() const { return tag_ == TagInt; }
  bool isDouble() const { return tag_ == TagDouble; }
  bool isNumber() const { return tag_ == TagInt || tag_ == TagDouble; }
  bool isBool() const { return tag_ == TagBool; }
  bool isSymbol() const { return tag_ == TagSymbol; }
  bool isWcs() const { return tag_ == TagWcs; }
  bool isMap() const { return tag_ == TagMap; }
  bool isArray() const { return tag_ == TagArray; }
  bool isPointer() const { return tag_ == TagPointer; }
  bool isSharedPtr() const { return tag_ == TagSharedPtr; }
  bool isUndefined() const { return tag_ == TagUndefined; }
  bool isDefined() const { return tag_ != TagUndefined; }
  // The tags of values that hold a count (a map, an array, a shared
  // pointer's box): any other value is its payload and tag, copied and let
  // go without a call.
  static constexpr uint32_t kCountedTags =
      uint32_t(1) << TagMap | uint32_t(1) << TagArray | uint32_t(1) << TagSharedPtr;
  static constexpr bool isCountedTag(int32_t tag) { return (uint32_t(1) << (uint32_t(tag) & 31)) & kCountedTags; }
  bool holdsCount() const { return isCountedTag(tag_); }

  // Truth for native code, and falsity in the script language.
  bool isTruthy() const;
  bool isFalseOrUndefined() const { return tag_ == TagUndefined || (tag_ == TagBool && !u_.b); }

  // Asserting getters: one kind only, any other stops the program.
  int getIntZ() const {
    U_VERIFY(isInt());
    return u_.i;
  }
  double getDoubleZ() const {
    U_VERIFY(isDouble());
    return u_.d;
  }
  bool getBoolZ() const {
    U_VERIFY(isBool());
    return u_.b;
  }
  U_symbol* getSymbolZ() const {
    U_VERIFY(isSymbol());
    return u_.sym;
  }
  void* getPointerZ() const {
    U_VERIFY(isPointer());
    return u_.ptr;
  }
  U_map* getMapZ() const {
    U_VERIFY(isMap());
    return u_.map;
  }
  U_array* getArrayZ() const {
    U_VERIFY(isArray());
    return u_.array;
  }
  double doublePermissiveZ() const {
    double result = 0;
    U_VERIFY(Ok == doublePermissive(&result));
    return result;
  }
  int intStrictZ() const {
    int result = 0;
    U_VERIFY(Ok == intStrict(&result));
    return result;
  }
  template <class T>
  std::shared_ptr<T> getSharedPtrZ() const {
    U_VERIFY(isSharedPtr());
    if (*u_.box->type != typeid(T)) U::extractionTypeMismatch(typeid(T).name(), u_.box->type->name());
    return std::static_pointer_cast<T>(u_.box->object);
  }

  // Status forms: Ok after writing the output, else 1 with it untouched.
  int intStrict(int* out) const {
    if (!isInt()) return 1;
    *out = u_.i;
    return Ok;
  }
  int intPermissive(int* out) const;
  int doublePermissive(double* out) const {
    if (tag_ == TagDouble) {
      *out = u_.d;
      return Ok;
    }
    if (tag_ == TagInt) {
      *out = u_.i;
      return Ok;
    }
    return 1;
  }
  template <class T>
  int getSharedPtr(std::shared_ptr<T>* out) const {
    if (!isSharedPtr() || *u_.box->type != typeid(T)) return 1;
    *out = std::static_pointer_cast<T>(u_.box->object);
    return Ok;
  }

  // ---- Building, reading and converting (u_val_build.cpp) ----
  // Builders: the value holds the only reference to a new map or array.
  // Pairs whose key maps refuse are dropped; an odd list stops the program.
  static U_val newMap(std::initializer_list<U_val> keysAndValues);
  static U_val newMap() { return newMap({}); }
  static U_val newMap(U_symbol* k, const U_val& v) { return newMap({k, v}); }
  static U_val newMap(U_symbol* k1, const U_val& v1, U_symbol* k2, const U_val& v2, U_symbol* k3, const U_val& v3,
                      U_symbol* k4, const U_val& v4) {
    return newMap({k1, v1, k2, v2, k3, v3, k4, v4});
  }
  // A value array of copies (an empty list gives an empty array).
  static U_val newArray(std::initializer_list<U_val> values);
  static U_val newArray() { return newArray({}); }
  static U_val newArray(const char16_t* wcs) { return newArray({U_val(wcs)}); }
  static U_val newArray(const U_val& v) { return newArray({v}); }
  // Real storage. Four ints would silently become reals: use the list form.
  static U_val newArray(double a, double b, double c, double d);
  static U_val newArray(int a, int b, int c, int d) = delete;
  // The ~ format engine's text for the format and the arguments.
  static U_val newFormatted(const char16_t* format, std::initializer_list<U_val> args);
  template <class... Args>
  requires(sizeof...(Args) >= 1 && (std::is_convertible_v<const Args&, U_val> && ...)) static U_val
      newFormatted(const char16_t* format, const Args&... args) {
    return newFormatted(format, {U_val(args)...});
  }
  // A new text of the units up to the first 0, or of at most length units;
  // a negative length means up to the 0. A null text gives the empty text.
  static U_val newText(const char16_t* wcs, int length = -1);
  // Decoded from length bytes (a negative length: up to the 0 byte): a
  // byte-order mark skipped, CR LF and CR made LF, controls other than tab
  // and LF (0 included) and undecodable bytes dropped.
  static U_val newTextFromUtf8(const char* bytes, int length = -1);

  // The UTF-8 bytes of getWcsPermissive(); empty for a value without text.
  std::string toStdString() const;
  // The readable form as UTF-8, and the output operator that writes it. The
  // operator is found only for values, so types that merely convert to a
  // value print as they did.
  static void printTo(std::ostream& out, const U_val& v);
  friend std::ostream& operator<<(std::ostream& out, const U_val& v) {
    printTo(out, v);
    return out;
  }

  // The value found by following the keys from base (int or real indexes
  // into arrays, keys into maps), or dflt when a step finds nothing or ends on
  // undefined; undefined when a step meets any other kind. Never stops.
  static U_val access(const U_val& dflt, const U_val& base, std::initializer_list<U_val> keys);
  template <class... Keys>
  requires(std::is_convertible_v<const Keys&, U_val>&&...) static U_val
      access(const U_val& dflt, const U_val& base, const Keys&... keys) {
    return access(dflt, base, {U_val(keys)...});
  }
  // The element at an int index or the value at a present key (a stored
  // undefined included); anything missing stops the program. Data read from
  // outside goes through access or the status forms instead.
  U_val operator[](const U_val& key) const;
  U_val at(const U_val& key) const { return (*this)[key]; }
  // Undefined for an empty array or a value that is not an array.
  U_val last() const;
  // Removes and returns the first element, changing the shared array.
  U_val popFront() const;
  // Element count of an array (a text's terminator included).
  uint32_t length() const;

  // Writing through the shared container: each stops the program unless the
  // value (and an other value) holds a map or an array as named.
  int setAtKey(const U_val& key, const U_val& value) const;
  U_val getOrSetAtKey(const U_val& key, const U_val& dflt) const;
  void setAtIndex(uint32_t index, const U_val& value) const;
  void setLength(uint32_t length) const;
  U_val extend(const U_val& other) const;
  U_val extendFront(const U_val& other) const;

  // The text of a wide text, a text array or a symbol's name; null otherwise.
  const char16_t* getWcsPermissive() const;

  // Symbols naming values (u_symbol.cpp). The symbol itself, or the interned
  // text of a wide text or a text array; null for other values.
  U_symbol* toSymbol() const;
  // Always Ok: as toSymbol, and any other value is named by its display form.
  int toSymbolStatus(U_symbol** out) const;

  // Orders two shared pointers by object address: -1, 0 or 1.
  static int compareSharedPtrs(std::shared_ptr<void> a, std::shared_ptr<void> b);

  // ---- Equality and ordering (u_val_compare.cpp) -----------------------------
  // A NaN real equals nothing (itself included) and orders after every number.
  static bool equalShallow(const U_val& a, const U_val& b);
  static bool equalCastingUndefinedToZero(const U_val& a, const U_val& b);
  static bool equalDeep(const U_val& a, const U_val& b);
  // -1, 0 or 1: numbers numerically, texts of both forms by code unit, else by
  // kind, then within the kind.
  static int compare(const U_val& a, const U_val& b);
  // flags: 1 numbers across int and real, 2 texts across forms, 3 both.
  static int compareWithFlags(const U_val& a, const U_val& b, int flags);
  static int compareNumericalInterpretingUndefinedAsZero(const U_val& a, const U_val& b, int* out);
  bool operator==(const U_val& other) const;
  bool operator!=(const U_val& other) const { return !(*this == other); }

  // ---- Text of a value (u_val_text.cpp) ----
  // A wide text's own pointer, an array's stringBuffer(); null otherwise.
  const char16_t* stringOrArrayStringBuffer() const;
  // The held array's stringLength(); the value must hold an array.
  uint32_t stringLength() const;
  // Appends to the held array; the value must hold an array.
  void appendWcs(const char16_t* wcs) const;

  // *out becomes a new text: the format expanded by the ~ engine with no
  // arguments (so backslash escapes apply).
  static void newFormatted(U_val* out, const char16_t* format);

  // ---- Native objects (u_object.cpp) ---------------------------------------------
  // A value holding a new map that carries the object (U_map::newObjectMap).
  static U_val newObjectMap(U_symbol* type, void* object, U_objectApi* api);

  // ---- Deep copies, merges and substitutions (u_deep_*.cpp) ----------------------
  // Depth 2: a deep clone of a map or array (undefined when the structure is
  // refused: it contains itself or nests too deep); any other depth: a
  // one-level clone. Other values are copied.
  U_val clone(int depth) const;
  // Both values must hold maps: merges other's map into this one. 1 when one
  // of them is not a map or the merge is refused, nothing changed.
  int mergeDeep(const U_val& other);
  // Substitutes in the maps and arrays of input in place; *out is input, or
  // for a leaf that is a key of substitutions its value there. Ok, or 1 when
  // refused (*out is then input).
  static int applySubstitutionsDeep(const U_val& input, const U_map* substitutions, U_val* out);
  // 0 after rounding a real to the decimals; 1 for any other value.
  int round(uint32_t decimals);
  // Self-test (u_deep_self_tests.cpp).
  static int testRound();

  // ---- Script bindings (u_val_binding.cpp) ----
  // Ok and a copy of the innermost binding of the symbol on the environment
  // chain from env; 1 when unbound, this value untouched.
  int setFromBinding(U_symbol* symbol, U_map* env);

  // ---- Collections (u_collection.cpp) ----
  // Appends the value to the array this value holds; any other kind fails
  // the check "isArray()".
  void push(const U_val& value) const;

  // ---- Texts and orders of values (u_val_text.cpp, u_val_compare.cpp) ----
  // A stable text for the value: a symbol's name, the interned copy of a
  // text, or the interned display form of anything else. Always Ok.
  static int internedText(const U_val& v, const char16_t** out);
  // Arrays by their real at index 2 (0 when missing), highest first, ties by
  // compare; undefined right after the arrays whose third element is above 0.
  static int compareByThirdElement(const U_val& a, const U_val& b);

  // ---- Built-in self-tests (u_val_self_tests.cpp, u_val_compare_self_tests.cpp) ----
  static int testBasics();
  static int testCoverage();
  static int testStringsOnStack();
  static int testInternedStrings();
  static int testBool();
  static int testEqual();
  static int testEqualCastingUndefinedToZero();
  static int testCompareNumericalInterpretingUndefinedAsZero();
  static int testLessThan();
  static int testNanBoxingAssumptions();
  static int testNanBoxingInternals();
};

static_assert(sizeof(U_val) == 16, "arrays and map slots rely on 16-byte values");

namespace U {
extern constinit const U_val undefinedValue;
// Converts a real to int: truncation toward zero; NaN and reals outside the
// int range give -2147483648 (never an undefined conversion).
int truncateDoubleToInt(double d);
// How many pairs of maps and arrays found equal one comparison remembers,
// so that parts shared many times over are compared once; answers the limit
// it replaces. Tests lower it to reach the walks that memory cannot shorten.
size_t setComparisonMemoLimit(size_t pairs);
}  // namespace U

#define U_VAL_H_INSIDE
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbol.h"
#undef U_VAL_H_INSIDE

// Inline members that need the complete array and map.

inline uint32_t U_mapKey::hash() const {
  if (kind == KindInt) return static_cast<uint32_t>(bits);
  if (kind == KindSymbol) return symbol()->hash_;
  return hashOfOtherKind();
}

inline void U_mapNode::appendInRoom(const U_mapKey& key, const U_val& value) {
  U_mapSlot& s = *new (&slots_[used_]) U_mapSlot;
  s.key = key.bits;
  s.kindAndLink = key.kind << U_mapSlot::kLinkBits;
  keyBits_ |= keyBit(key.bits);
  new (&s.value) U_val(value);  // over an undefined value: nothing to let go
  if (used_ > 0 && (flags_ & kSameKeyKind) && slots_[0].kind() != key.kind) flags_ &= ~kSameKeyKind;
  ++used_;
  ++U_map::numSlotsUsed;
}

inline U_val::U_val(U_map* m) : tag_(m ? TagMap : TagUndefined) {
  u_.map = m;
  if (m) ++m->refCount_;
}
inline U_val::U_val(bool retain, U_map* m) : tag_(m ? TagMap : TagUndefined) {
  u_.map = m;
  if (m && retain) ++m->refCount_;
}
inline U_val::U_val(U_array* a) : tag_(a ? TagArray : TagUndefined) {
  u_.array = a;
  if (a) a->retain();
}
inline U_val::U_val(bool retain, U_array* a) : tag_(a ? TagArray : TagUndefined) {
  u_.array = a;
  if (a && retain) a->retain();
}

inline void U_val::release() {
  switch (tag_) {
    case TagMap: U_map::release(u_.map); break;
    case TagArray: U_array::release(u_.array); break;
    case TagSharedPtr: delete u_.box; break;
    default: break;
  }
}

// A count more for a map or an array, a box of its own for a shared object.
inline U_val::U_val(const U_val& other) : u_(other.u_), tag_(other.tag_) {
  switch (tag_) {
    case TagMap: ++u_.map->refCount_; break;
    case TagArray: u_.array->retain(); break;
    case TagSharedPtr: u_.box = new U_sharedPtrBox(*other.u_.box); break;
    default: break;
  }
}

// Takes the new contents before releasing the old ones, so that assigning a
// value to itself, or from a value only the old contents keep alive, is safe.
inline U_val& U_val::operator=(const U_val& other) {
  Payload p = other.u_;
  int32_t t = other.tag_;
  switch (t) {
    case TagMap: ++p.map->refCount_; break;
    case TagArray: p.array->retain(); break;
    case TagSharedPtr: p.box = new U_sharedPtrBox(*other.u_.box); break;
    default: break;
  }
  release();
  u_ = p;
  tag_ = t;
  return *this;
}

inline U_val& U_val::operator=(U_val&& other) noexcept {
  if (this != &other) {
    Payload p = other.u_;
    int32_t t = other.tag_;
    other.tag_ = TagUndefined;
    release();
    u_ = p;
    tag_ = t;
  }
  return *this;
}

inline void U_val::setMap(bool retain, U_map* m) {
  if (retain) ++m->refCount_;
  release();
  u_.map = m;
  tag_ = TagMap;
}

// ---- Reference cycles (u_cycles.cpp) ------------------------------------------
namespace U {
// Exactly one of the two is non-null: one reference of it is released, and
// what only that reference kept alive (cycles included) is freed.
void releaseCollectingCycles(U_array* array, U_map* map);
// Nothing for a null holder; else one reference is released (collecting
// when asked) and the holder becomes null.
void releaseArray(U_array** holder);
void releaseMap(U_map** holder);
void releaseArrayCollecting(U_array** holder, bool collect);
void releaseMapCollecting(U_map** holder, bool collect);
// The array keeps only the elements that references from outside its own
// graph keep alive (U_array::filterExternalReferences).
int filterExternalReferences(U_array* array);
}  // namespace U
