// Building, reading and converting values: the builders of new maps, arrays
// and texts as values, path access, indexing that stops on a missing key,
// the value-level wrappers over the container operations, and the
// conversions of a value to text.
#include <cstring>
#include <ostream>

#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_val_build.h"

namespace {

// The stops of the value library log under one file name wherever their code
// lives, so readers of the log find them in one place.
constexpr const char* kLogFile = "u_val.cpp";

[[noreturn]] void stop(int line, const U_array& parts) { U::panic(kLogFile, line, parts); }

}  // namespace

// ---- Builders --------------------------------------------------------------------

U_val U_val::newMap(std::initializer_list<U_val> keysAndValues) {
  if (keysAndValues.size() % 2 != 0)
    stop(__LINE__, {u"expected list of key-value pairs, got ~p", newArray(keysAndValues)});
  U_val result(false, new U_map);
  U_map* m = result.u_.map;
  for (const U_val* p = keysAndValues.begin(); p != keysAndValues.end(); p += 2) m->setAtKey(p[0], p[1]);
  return result;
}

U_val U_val::newArray(std::initializer_list<U_val> values) {
  auto* a = new U_array;
  for (const U_val& v : values) a->push(v);
  return U_val(false, a);
}

U_val U_val::newArray(double a, double b, double c, double d) { return U_val(false, new U_array(a, b, c, d)); }

U_val U_val::newFormatted(const char16_t* format, std::initializer_list<U_val> args) {
  return U_val(false, U::formatArray(format, U_array(args)));
}

U_val U_val::newText(const char16_t* wcs, int length) {
  if (length < 0) return U_val(false, U_array::newStringFromWcs(wcs));
  return U_val(false, U_array::newStringFromWcsN(wcs, static_cast<uint32_t>(length)));
}

U_val U_val::newTextFromUtf8(const char* bytes, int length) {
  size_t count = 0;
  if (bytes) count = length < 0 ? std::strlen(bytes) : static_cast<size_t>(length);
  char16_t* decoded = U_string::newInternalWcsFromUtf8EncodedText(reinterpret_cast<const uint8_t*>(bytes), count);
  // Decoding never makes more units than there were bytes, so the byte count
  // bounds the copy without cutting it.
  U_val text = newText(decoded, count > INT32_MAX ? -1 : static_cast<int>(count));
  U_string::releaseWcs(&decoded);
  return text;
}

// ---- Conversions -------------------------------------------------------------------

std::string U_val::toStdString() const {
  const char16_t* wcs = getWcsPermissive();
  if (!wcs) return std::string();
  uint8_t* buf = nullptr;
  size_t buflen = 0;
  U_VERIFY(Ok == U_string::newUtf8EncodedTextFromInternalWcs(&buf, &buflen, wcs, false, U_char::LineEndingsNull));
  std::string bytes(reinterpret_cast<const char*>(buf), buflen);
  U_string::releaseChars(&buf);
  return bytes;
}

void U_val::printTo(std::ostream& out, const U_val& v) {
  uint8_t* buf = nullptr;
  size_t buflen = 0;
  if (U_string::newStandardEncodedTextFromVal(&buf, &buflen, v) != Ok) {
    out << "{newStandardEncodedTextFromVal() returned Error}";
    return;
  }
  out.write(reinterpret_cast<const char*>(buf), static_cast<std::streamsize>(buflen));
  U_string::releaseChars(&buf);
}

U_val U::printified(const U_val& v) { return U_val(false, U::newPrintifiedText(v)); }
U_val U::stringified(const U_val& v) { return U_val(false, U::newStringifiedText(v)); }
U_val U::jsonified(const U_val& v, int indent) { return U_val(false, U::newJsonText(v, indent)); }
void U::printified(const U_val& v, U_val* out) { *out = printified(v); }
void U::stringified(const U_val& v, U_val* out) { *out = stringified(v); }

// ---- Reading --------------------------------------------------------------------------

namespace {

// One step of a path into an array: an int index, or a real truncated toward
// zero; anything else, and any index not below the length, finds nothing.
bool elementAt(const U_array* a, const U_val& key, U_val* out) {
  int32_t index;
  if (key.intPermissive(&index) != Ok) return false;
  // Unsigned, so every negative index is out of range.
  if (static_cast<uint32_t>(index) >= a->length()) return false;
  *out = a->valAtIndex(static_cast<uint32_t>(index));
  return true;
}

}  // namespace

U_val U_val::access(const U_val& dflt, const U_val& base, std::initializer_list<U_val> keys) {
  U_val c(base);
  for (const U_val& key : keys) {
    if (c.isUndefined()) return dflt;
    if (c.isArray()) {
      U_val element;
      if (!elementAt(c.u_.array, key, &element)) return dflt;
      c = std::move(element);
    } else if (c.isMap()) {
      c = c.u_.map->valAtKey(key);
    } else {
      return U_val();
    }
  }
  return c.isUndefined() ? dflt : c;
}

U_val U_val::operator[](const U_val& key) const {
  if (isMap()) {
    U_val found;
    if (u_.map->getValAtKey(key, &found) != Ok) stop(__LINE__, {u"U_val::operator[] key ~p not in map ~p", key, *this});
    return found;
  }
  if (isArray()) {
    if (!key.isInt()) stop(__LINE__, {u"U_val::operator[] on array with non-integer key ~p", key});
    if (static_cast<uint32_t>(key.u_.i) >= u_.array->length())
      stop(__LINE__, {u"U_val::operator[] index ~p not in array ~p", key, *this});
    return u_.array->valAtIndex(static_cast<uint32_t>(key.u_.i));
  }
  stop(__LINE__, {u"U_val::operator[] requires the contained type to be map or array, got ~p", *this});
}

U_val U_val::last() const {
  if (!isArray() || u_.array->length() == 0) return U_val();
  return u_.array->valAtIndex(u_.array->length() - 1);
}

U_val U_val::popFront() const {
  if (!isArray() || u_.array->length() == 0) return U_val();
  U_val first = u_.array->valAtIndex(0);
  u_.array->popFront();
  return first;
}

uint32_t U_val::length() const { return getArrayZ()->length(); }

// ---- Writing ------------------------------------------------------------------------------

int U_val::setAtKey(const U_val& key, const U_val& value) const { return getMapZ()->setAtKey(key, value); }

U_val U_val::getOrSetAtKey(const U_val& key, const U_val& dflt) const { return getMapZ()->getOrSetAtKey(key, dflt); }

void U_val::setAtIndex(uint32_t index, const U_val& value) const { getArrayZ()->setAtIndex(index, value); }

void U_val::setLength(uint32_t length) const { getArrayZ()->setLength(length); }

U_val U_val::extend(const U_val& other) const {
  U_array* a = getArrayZ();
  a->extend(other.getArrayZ());
  return *this;
}

U_val U_val::extendFront(const U_val& other) const {
  U_array* a = getArrayZ();
  a->extendFront(other.getArrayZ());
  return *this;
}
