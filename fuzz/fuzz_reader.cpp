// libFuzzer target for the text form reader and the writer's round trip.
// Every input is read as UTF-16 (each byte one unit, so control characters
// and CR reach the lexer) and as UTF-8 bytes. Reading must never crash, and
// any value read must print in readable form, plain and abbreviated, to a text
// that reads back as the same value.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_val.h"

namespace {

std::string narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) {
    if (*s >= 32 && *s < 127) {
      out += static_cast<char>(*s);
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(*s));
      out += buf;
    }
  }
  return out;
}

[[noreturn]] void mismatch(const char* what, const char16_t* input, const char16_t* printed) {
  std::fprintf(stderr, "round trip failed (%s)\ninput:   %s\nprinted: %s\n", what, narrow(input).c_str(),
               narrow(printed).c_str());
  std::abort();
}

// Values that cannot be written readably: a real that is not finite.
bool hasNonFinite(const U_val& v) {
  if (v.isDouble()) return !std::isfinite(v.u_.d);
  if (v.isArray()) {
    U_array* a = v.u_.array;
    if (a->kind() == U_array::KindText || a->kind() == U_array::KindBytes) return false;
    for (uint32_t i = 0; i < a->length(); ++i)
      if (hasNonFinite(a->elementAsValue(i))) return true;
  }
  if (v.isMap()) {
    for (U_mapIterator it = v.u_.map->begin(); !it.atEnd(); it.next())
      if (hasNonFinite(it.getValue())) return true;
  }
  return false;
}

bool sameText(const char16_t* a, const char16_t* b) {
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The text form writes 15 significant digits: a real reads back as the
// nearest double to those, which prints the same digits again.
bool sameReal(double a, double b) {
  U_array ta, tb;
  U_writer::appendRealTo(&ta, a);
  U_writer::appendRealTo(&tb, b);
  return sameText(ta.stringBuffer(), tb.stringBuffer());
}

// Element storage does not matter ([1 2] as ints or as values), kinds do.
bool sameValue(const U_val& a, const U_val& b);

bool sameArray(U_array* a, U_array* b) {
  bool aText = a->kind() == U_array::KindText, bText = b->kind() == U_array::KindText;
  bool aBytes = a->kind() == U_array::KindBytes, bBytes = b->kind() == U_array::KindBytes;
  if (aText != bText || aBytes != bBytes || a->length() != b->length()) return false;
  for (uint32_t i = 0; i < a->length(); ++i)
    if (!sameValue(a->elementAsValue(i), b->elementAsValue(i))) return false;
  return true;
}

bool sameMap(U_map* a, U_map* b) {
  if (a->length() != b->length()) return false;
  U_mapIterator ia = a->begin(), ib = b->begin();
  for (; !ia.atEnd() && !ib.atEnd(); ia.next(), ib.next())
    if (!sameValue(ia.getKey(), ib.getKey()) || !sameValue(ia.getValue(), ib.getValue())) return false;
  return ia.atEnd() && ib.atEnd();
}

bool sameValue(const U_val& a, const U_val& b) {
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case U_val::TagInt: return a.u_.i == b.u_.i;
    case U_val::TagDouble: return sameReal(a.u_.d, b.u_.d);
    case U_val::TagBool: return a.u_.b == b.u_.b;
    case U_val::TagSymbol: return a.u_.sym == b.u_.sym;
    case U_val::TagWcs: return sameText(a.u_.wcs, b.u_.wcs);
    case U_val::TagPointer: return a.u_.ptr == b.u_.ptr;
    case U_val::TagArray: return sameArray(a.u_.array, b.u_.array);
    case U_val::TagMap: return sameMap(a.u_.map, b.u_.map);
    case U_val::TagUndefined: return true;
    default: return false;
  }
}

U_array* printed(const U_val& v, bool abbreviate) {
  U_writer w(false, abbreviate, false, false);
  w.print(v);
  return w.newText();
}

bool contains(const char16_t* text, const char16_t* part) {
  for (; *text; ++text) {
    size_t i = 0;
    while (part[i] && text[i] == part[i]) ++i;
    if (!part[i]) return true;
  }
  return false;
}

// The abbreviated forms are the short source forms of the code the reader
// makes; arrays merely shaped like them (written with the heads' names, which
// may hide behind \u escapes) need not print back in short form.
bool writesFormHeads(const char16_t* input) { return contains(input, u"U_") || contains(input, u"\\u"); }

void checkRoundTrip(const char16_t* input, const U_val& v) {
  if (v.isUndefined() || hasNonFinite(v)) return;
  for (bool abbreviate : {false, true}) {
    if (abbreviate && writesFormHeads(input)) continue;
    U_array* text = printed(v, abbreviate);
    U_val back = U::readTrusted(text->stringBuffer());
    if (!sameValue(v, back)) mismatch(abbreviate ? "abbreviated" : "plain", input, text->stringBuffer());
    U_array::release(text);
  }
}

// Printing in the other forms must not crash either.
void printOtherForms(const U_val& v) {
  U_array::release(U::newPrintifiedText(v));
  U_array::release(U::newJsonText(v, 2));
  U_writer pretty(true, true, true, true);
  pretty.print(v);
}

void exercise(const char16_t* text) {
  U_val v = U::read(text);
  U_val trusted = U::readTrusted(text);
  checkRoundTrip(text, trusted);
  printOtherForms(v);
  U_val status;
  U::readStatus(text, &status);
  U_array all;
  U::readAll(text, &all);
  double d = 0;
  U::readNumber(&d, text);
  U_reader reader(text);
  U_val built;
  reader.buildMaps(trusted, &built);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::u16string wide(data, data + size);
  exercise(wide.c_str());
  U_val utf8;
  U_string::readUtf8Text(data, size, &utf8);
  return 0;
}
