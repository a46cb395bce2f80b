// The read family: one value, every value, a map or a number from a text,
// from UTF-8 bytes or from a formatted text, each through a reader on the
// stack.
#include <cstring>

#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"

namespace {

// Texts written as "U_MULTILINE( ... )" are read from after the parenthesis;
// the closing one is left unread.
const char16_t* afterMultiline(const char16_t* text) {
  // The array's size gives the count of characters to skip, so the opening is spelled in one
  // place.
  static constexpr char16_t kOpening[] = u"U_MULTILINE(";
  if (!text) return text;
  // A text shorter than the opening ends the loop safely within itself: its closing 0 differs from
  // the character expected there.
  for (size_t i = 0; kOpening[i]; ++i)
    if (text[i] != kOpening[i]) return text;
  // sizeof counts the closing 0 as well, hence the - 1: 13 - 1 = 12 characters are skipped.
  return text + (sizeof(kOpening) / sizeof(char16_t) - 1);
}

U_val readFrom(const char16_t* text, U_reader::Trust trust) {
  U_reader reader(afterMultiline(text), trust);
  U_val v;
  reader.readValue(&v);
  return v;
}

// Takes over the text and releases it after the read, never before: the reader borrows it.
U_val readTaking(char16_t* text) {
  U_val v = U::read(text);
  U_string::releaseWcs(&text);
  return v;
}

U_val readTaking(U_array* text) {
  U_val v = U::read(text->stringBuffer());
  U_array::release(text);
  return v;
}

// The new reference is the caller's to release; without it the map could go with v, a temporary at
// the call sites here.
U_map* mapOf(const U_val& v) {
  if (!v.isMap()) return nullptr;
  ++v.u_.map->refCount_;
  return v.u_.map;
}

}  // namespace

U_val U::read(const char16_t* text) { return readFrom(text, U_reader::Untrusted); }

U_val U::readTrusted(const char16_t* text) { return readFrom(text, U_reader::Trusted); }

U_val U::read(const U_val& text) {
  if (text.isWcs()) return read(text.u_.wcs);
  if (text.isArray() && text.u_.array->isString()) return read(text.u_.array->stringBuffer());
  return U_val();
}

// Null is answered before strlen, which needs a real text.
U_val U::read(const char* utf8) {
  if (!utf8) return U_val();
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8);
  return readTaking(U_string::newInternalWcsFromUtf8EncodedText(bytes, std::strlen(utf8)));
}

// The error flag decides, not the value: "]" sets no error, so it gives Ok and undefined.
int U::readStatus(const char16_t* text, U_val* out) {
  U_reader reader(afterMultiline(text));
  U_val v;
  reader.readValue(&v);
  if (reader.hasError()) return 1;
  *out = std::move(v);
  return Ok;
}

// On an error neither output is written. For "[1] x" trailing becomes true.
int U::readStatus(const char16_t* text, U_val* out, bool* trailing) {
  U_reader reader(afterMultiline(text));
  U_val v;
  reader.readValue(&v);
  if (reader.hasError()) return 1;
  *trailing = !reader.atEnd();
  *out = std::move(v);
  return Ok;
}

// The innermost closer is reported: "{[a 1" lacks "]", while "{[a 1]" lacks "}".
const char16_t* U::missingAtEnd(const char16_t* text) {
  U_reader reader(afterMultiline(text));
  U_val v;
  reader.readValue(&v);
  if (!reader.hasError() || !reader.missingCloser_) return nullptr;
  return reader.missingCloser_[0] == u'}' ? u"a closing }" : u"a closing ]";
}

int U::readAll(const char16_t* text, U_array* out) {
  U_reader reader(afterMultiline(text));
  return reader.readAll(out);
}

U_map* U::readMap(const char16_t* text) { return mapOf(read(text)); }

U_map* U::readMapFormat(const char16_t* format, const U_val& arg) { return mapOf(readTaking(U::format(format, arg))); }

U_map* U::readMapFormatArray(const char16_t* format, const U_array& args) {
  return mapOf(readTaking(U::formatArray(format, args)));
}

void U::readFormatArray(U_val* out, const char16_t* format, const U_array& args) {
  *out = readTaking(U::formatArray(format, args));
}

// The error flag needs no look: a failed read leaves v undefined, which is no number.
int U::readNumber(double* out, const char16_t* text) {
  U_reader reader(text);
  U_val v;
  reader.readValue(&v);
  return v.doublePermissive(out);
}

int U_string::readUtf8Text(const uint8_t* bytes, size_t count, U_val* out) {
  // Null is accepted with a count of 0 and then decoded as an empty text.
  if (!bytes && count) return 1;
  char16_t* text = newInternalWcsFromUtf8EncodedText(bytes, count);
  int status = U::readStatus(text, out);
  // Released whether the read succeeded or not.
  releaseWcs(&text);
  return status;
}
