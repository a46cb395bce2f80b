// Map access by key: the typed reads of a map in their status, plain and
// value forms, one overload per key form, and get-or-set. Every read finds
// its slot with U_map::findSlot and reads the stored value in place, so no
// reference count changes.
#include "u/value/u_val.h"

namespace {

// The key a value names; a value of another kind gives the empty key, which
// finds nothing.
U_mapKey keyOf(const U_val& v) {
  // fromVal's result is not looked at: the key starts as KindNone with bits 0, so a value that
  // cannot be a key goes on to the search and ends as an ordinary miss, not as a separate error.
  U_mapKey k;
  U_mapKey::fromVal(v, &k);
  return k;
}

// What each read accepts of a stored value and what it gives for it.
bool acceptArray(const U_val& v, U_array** out) {
  // Only the array test is made, so a text array passes too. The type test must come before the
  // read of u_, whose members share storage.
  if (!v.isArray()) return false;
  *out = v.u_.array;
  return true;
}

bool acceptMap(const U_val& v, U_map** out) {
  if (!v.isMap()) return false;
  *out = v.u_.map;
  return true;
}

bool acceptSymbol(const U_val& v, U_symbol** out) {
  if (!v.isSymbol()) return false;
  *out = v.u_.sym;
  return true;
}

// A stored null pointer is accepted, so the status, not the pointer, tells it from a missing
// entry.
bool acceptPointer(const U_val& v, void** out) {
  if (!v.isPointer()) return false;
  *out = v.u_.ptr;
  return true;
}

bool acceptRawWcs(const U_val& v, const char16_t** out) {
  if (!v.isWcs()) return false;
  *out = v.u_.wcs;
  return true;
}

// Takes both forms of text. isString is asked only after isArray held, because u_.array means
// nothing for other kinds. stringBuffer may rearrange the array's units to make them contiguous,
// so even a read through a const map can touch the array.
bool acceptWcs(const U_val& v, const char16_t** out) {
  if (v.isWcs()) {
    *out = v.u_.wcs;
    return true;
  }
  if (!v.isArray() || !v.u_.array->isString()) return false;
  *out = v.u_.array->stringBuffer();
  return true;
}

// Refuses nothing, so a status of 1 from the boolAtKeyPermissive forms means that the key was not
// found.
bool acceptTruth(const U_val& v, bool* out) {
  *out = v.isTruthy();
  return true;
}

// U_val reports a status while readAt expects true for accepted, hence the comparison with Ok.
bool acceptInt(const U_val& v, int32_t* out) { return v.intPermissive(out) == Ok; }
bool acceptDouble(const U_val& v, double* out) { return v.doublePermissive(out) == Ok; }

// Unlike the pointer results above, this is a copy that holds its own reference to a map or array.
// It accepts undefined as well, so a cleared entry still reads as Ok.
bool acceptVal(const U_val& v, U_val* out) {
  *out = v;
  return true;
}

// The output type and the accept function share T, so pairing acceptInt with a double output does
// not compile.
template <class T>
using Accept = bool (*)(const U_val&, T*);

// The common path of the typed reads. An absent key and a value of the wrong kind both give 1, and
// the caller cannot tell them apart from the status.
template <class T>
int readAt(const U_map* m, const U_mapKey& key, T* out, Accept<T> accept) {
  const U_mapSlot* s = m->findSlot(key);
  if (!s) return 1;
  // The output is written only when the value is accepted.
  T result;
  // The accept function fills a local, so whatever it does before refusing, the caller's preset
  // default stays. For a U_val the local already holds its own reference and the map is not read
  // again, so out may be the value that kept this map alive.
  if (!accept(s->value, &result)) return 1;
  *out = result;
  return Ok;
}

// Here T comes from the accept function alone, which thereby sets the return type.
template <class T>
T plainAt(const U_map* m, const U_mapKey& key, Accept<T> accept) {
  // The braces matter: readAt leaves result untouched on a miss, and without them a pointer or
  // bool would be returned uninitialized. With them a miss gives null, false or a default U_val,
  // and the status can be dropped.
  T result{};
  readAt(m, key, &result, accept);
  return result;
}

}  // namespace

// ---- Arrays and maps ------------------------------------------------------------

int U_map::getArrayAtKey(const U_val& key, U_array** out) const { return readAt(this, keyOf(key), out, acceptArray); }
// Negative keys work through their bit pattern: -1 is searched for as KindInt with bits
// 4294967295, the same form in which U_mapKey(int32_t) puts it for storing.
int U_map::getArrayAtKey(int32_t key, U_array** out) const { return readAt(this, U_mapKey(key), out, acceptArray); }
int U_map::getArrayAtKey(const U_symbol* key, U_array** out) const {
  return readAt(this, U_mapKey(key), out, acceptArray);
}
U_array* U_map::arrayAtKey(const U_val& key) const { return plainAt(this, keyOf(key), acceptArray); }
U_array* U_map::arrayAtKey(int32_t key) const { return plainAt(this, U_mapKey(key), acceptArray); }
U_array* U_map::arrayAtKey(const U_symbol* key) const { return plainAt(this, U_mapKey(key), acceptArray); }

int U_map::getMapAtKey(const U_val& key, U_map** out) const { return readAt(this, keyOf(key), out, acceptMap); }
int U_map::getMapAtKey(int32_t key, U_map** out) const { return readAt(this, U_mapKey(key), out, acceptMap); }
int U_map::getMapAtKey(const U_symbol* key, U_map** out) const { return readAt(this, U_mapKey(key), out, acceptMap); }
// Wide text keys compare by content and a read keeps nothing of the key, so a temporary buffer
// will do here, unlike when storing.
int U_map::getMapAtKey(const char16_t* key, U_map** out) const { return readAt(this, U_mapKey(key), out, acceptMap); }
// Null stands for both a missing key and a value that is not a map. Test it before reading on from
// the result, since the next read would search through a null map.
U_map* U_map::mapAtKey(const U_val& key) const { return plainAt(this, keyOf(key), acceptMap); }
U_map* U_map::mapAtKey(int32_t key) const { return plainAt(this, U_mapKey(key), acceptMap); }
U_map* U_map::mapAtKey(const U_symbol* key) const { return plainAt(this, U_mapKey(key), acceptMap); }

// ---- Symbols and pointers ----------------------------------------------------------

int U_map::getSymbolAtKey(int32_t key, U_symbol** out) const { return readAt(this, U_mapKey(key), out, acceptSymbol); }
int U_map::getSymbolAtKey(const U_symbol* key, U_symbol** out) const {
  return readAt(this, U_mapKey(key), out, acceptSymbol);
}
// The same address given as a symbol and as a plain pointer makes two different keys, because the
// kind is part of the key. The static type of the argument picks the overload.
int U_map::getSymbolAtKey(const void* key, U_symbol** out) const {
  return readAt(this, U_mapKey(key), out, acceptSymbol);
}
U_symbol* U_map::symbolAtKey(const U_val& key) const { return plainAt(this, keyOf(key), acceptSymbol); }
U_symbol* U_map::symbolAtKey(int32_t key) const { return plainAt(this, U_mapKey(key), acceptSymbol); }
U_symbol* U_map::symbolAtKey(const U_symbol* key) const { return plainAt(this, U_mapKey(key), acceptSymbol); }
U_symbol* U_map::symbolAtKey(const void* key) const { return plainAt(this, U_mapKey(key), acceptSymbol); }

int U_map::getPointerAtKey(int32_t key, void** out) const { return readAt(this, U_mapKey(key), out, acceptPointer); }
int U_map::getPointerAtKey(const U_symbol* key, void** out) const {
  return readAt(this, U_mapKey(key), out, acceptPointer);
}
int U_map::getPointerAtKey(const void* key, void** out) const {
  return readAt(this, U_mapKey(key), out, acceptPointer);
}

// ---- Texts --------------------------------------------------------------------------

int U_map::getRawWcsAtKey(const U_symbol* key, const char16_t** out) const {
  return readAt(this, U_mapKey(key), out, acceptRawWcs);
}
int U_map::getRawWcsAtKey(const char16_t* key, const char16_t** out) const {
  return readAt(this, U_mapKey(key), out, acceptRawWcs);
}
const char16_t* U_map::rawWcsAtKey(const U_symbol* key) const { return plainAt(this, U_mapKey(key), acceptRawWcs); }

int U_map::getWcsAtKey(const U_val& key, const char16_t** out) const {
  return readAt(this, keyOf(key), out, acceptWcs);
}
int U_map::getWcsAtKey(const U_symbol* key, const char16_t** out) const {
  return readAt(this, U_mapKey(key), out, acceptWcs);
}
const char16_t* U_map::wcsAtKey(int32_t key) const { return plainAt(this, U_mapKey(key), acceptWcs); }
const char16_t* U_map::wcsAtKey(const U_symbol* key) const { return plainAt(this, U_mapKey(key), acceptWcs); }
const char16_t* U_map::wcsAtKey(const char16_t* key) const { return plainAt(this, U_mapKey(key), acceptWcs); }

// ---- Truth and numbers ----------------------------------------------------------------

int U_map::boolAtKeyPermissive(int32_t key, bool* out) const { return readAt(this, U_mapKey(key), out, acceptTruth); }
int U_map::boolAtKeyPermissive(const U_symbol* key, bool* out) const {
  return readAt(this, U_mapKey(key), out, acceptTruth);
}
int U_map::boolAtKeyPermissive(const void* key, bool* out) const {
  return readAt(this, U_mapKey(key), out, acceptTruth);
}
// False covers a missing key and a stored false alike; boolAtKeyPermissive separates them.
bool U_map::boolAtKey(const U_val& key) const { return plainAt(this, keyOf(key), acceptTruth); }
bool U_map::boolAtKey(int32_t key) const { return plainAt(this, U_mapKey(key), acceptTruth); }
bool U_map::boolAtKey(const U_symbol* key) const { return plainAt(this, U_mapKey(key), acceptTruth); }
bool U_map::boolAtKey(const void* key) const { return plainAt(this, U_mapKey(key), acceptTruth); }

// With out preset to 7, a stored 2.9 gives Ok and 2, while a missing key gives 1 and leaves the 7.
int U_map::intAtKeyPermissive(const U_val& key, int32_t* out) const { return readAt(this, keyOf(key), out, acceptInt); }
int U_map::intAtKeyPermissive(int32_t key, int32_t* out) const { return readAt(this, U_mapKey(key), out, acceptInt); }
int U_map::intAtKeyPermissive(const U_symbol* key, int32_t* out) const {
  return readAt(this, U_mapKey(key), out, acceptInt);
}
int U_map::intAtKeyPermissive(const void* key, int32_t* out) const {
  return readAt(this, U_mapKey(key), out, acceptInt);
}
int U_map::intAtKeyPermissive(const char16_t* key, int32_t* out) const {
  return readAt(this, U_mapKey(key), out, acceptInt);
}

int U_map::doubleAtKeyPermissive(const U_val& key, double* out) const {
  return readAt(this, keyOf(key), out, acceptDouble);
}
int U_map::doubleAtKeyPermissive(int32_t key, double* out) const {
  return readAt(this, U_mapKey(key), out, acceptDouble);
}
int U_map::doubleAtKeyPermissive(const U_symbol* key, double* out) const {
  return readAt(this, U_mapKey(key), out, acceptDouble);
}

// ---- Values and presence ----------------------------------------------------------------

int U_map::getValAtKey(const U_val& key, U_val* out) const { return readAt(this, keyOf(key), out, acceptVal); }
int U_map::getValAtKey(int32_t key, U_val* out) const { return readAt(this, U_mapKey(key), out, acceptVal); }
int U_map::getValAtKey(const U_symbol* key, U_val* out) const { return readAt(this, U_mapKey(key), out, acceptVal); }
int U_map::getValAtKey(const void* key, U_val* out) const { return readAt(this, U_mapKey(key), out, acceptVal); }
int U_map::getValAtKey(const char16_t* key, U_val* out) const { return readAt(this, U_mapKey(key), out, acceptVal); }
// An absent key and a stored undefined look the same in this form; use getValAtKey or containsKey
// where the difference matters.
U_val U_map::valAtKey(const U_val& key) const { return plainAt(this, keyOf(key), acceptVal); }
U_val U_map::valAtKey(int32_t key) const { return plainAt(this, U_mapKey(key), acceptVal); }
U_val U_map::valAtKey(const U_symbol* key) const { return plainAt(this, U_mapKey(key), acceptVal); }
U_val U_map::valAtKey(const char16_t* key) const { return plainAt(this, U_mapKey(key), acceptVal); }

// Asks for the slot alone, so a key cleared with clearAtKey still counts as present.
bool U_map::containsKey(const U_val& key) const { return findSlot(keyOf(key)) != nullptr; }
bool U_map::containsKey(int32_t key) const { return findSlot(U_mapKey(key)) != nullptr; }
bool U_map::containsKey(const U_symbol* key) const { return findSlot(U_mapKey(key)) != nullptr; }
bool U_map::containsKey(const void* key) const { return findSlot(U_mapKey(key)) != nullptr; }
bool U_map::containsKey(const char16_t* key) const { return findSlot(U_mapKey(key)) != nullptr; }

// May add a key, so slot addresses and iterators taken from this map before the call may no longer
// hold.
U_val U_map::getOrSetAtKey(const U_val& key, const U_val& dflt) {
  U_val found = valAtKey(key);
  // The test is for defined, not for truth: a stored 0 or false is returned and the default is not
  // used. A key present with undefined is treated like an absent one.
  if (found.isDefined()) return found;
  // The default is held first: it may be reachable only through this map.
  U_val result(dflt);
  // Stores the held copy, not dflt, which may refer to a value inside this map whose slot moves
  // when the key is added. The status is dropped: for a refused key such as the real 1.5 the
  // default is still returned, and the next call finds nothing again.
  setAtKey(key, result);
  return result;
}
