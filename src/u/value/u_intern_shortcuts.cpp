// Interning shortcuts: texts built by formatting, printing or lower-casing,
// then interned.
#include "u/value/u_intern_shortcuts.h"

#include <memory>

#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"

namespace {

// Ordinary names are lowered here without allocating.
constexpr size_t kSharedUnits = 10000;
char16_t gLowered[kSharedUnits];

// Interns the text and releases it; null for a null text.
U_symbol* symbolOf(U_array* text) {
  if (!text) return nullptr;
  U_symbol* s = U::internSymbol(text->stringBuffer());
  U_array::release(text);
  return s;
}

// The text lower-cased in the shared buffer, or in *large when it does not
// fit there.
const char16_t* lowered(const char16_t* text, std::unique_ptr<char16_t[]>* large) {
  size_t n = 0;
  while (text[n]) ++n;
  char16_t* out = gLowered;
  size_t capacity = kSharedUnits;
  if (n >= kSharedUnits) {
    capacity = n + 1;
    large->reset(new char16_t[capacity]);
    out = large->get();
  }
  U_string::toLowerCaseUnicode(out, capacity, text);  // fits: capacity > n
  return out;
}

U_array* formatted(const char16_t* format, const U_array& args) {
  return format ? U::formatArray(format, args) : nullptr;
}

}  // namespace

// ---- Into the symbol table -----------------------------------------------------

U_symbol* U::internInTableLowerCase(const char16_t* text, U_map** table) {
  if (!text) return nullptr;
  std::unique_ptr<char16_t[]> large;
  return U::internInTable(lowered(text, &large), table);
}

U_symbol* U::internSymbolLowerCase(const char16_t* text) {
  if (!text) return nullptr;
  std::unique_ptr<char16_t[]> large;
  return U::internSymbol(lowered(text, &large));
}

U_symbol* U::internSymbolFormat(const char16_t* format, const U_val& a) {
  return symbolOf(formatted(format, U_array{a}));
}
U_symbol* U::internSymbolFormat(const char16_t* format, const U_val& a, const U_val& b) {
  return symbolOf(formatted(format, U_array{a, b}));
}
U_symbol* U::internSymbolFormat(const char16_t* format, const U_val& a, const U_val& b, const U_val& c) {
  return symbolOf(formatted(format, U_array{a, b, c}));
}
U_symbol* U::internSymbolFormat(const char16_t* format, const U_val& a, const U_val& b, const U_val& c, const U_val& d,
                                const U_val& e) {
  return symbolOf(formatted(format, U_array{a, b, c, d, e}));
}

// ---- Into the string table ---------------------------------------------------------

const char16_t* U::internStringReleasing(U_array* text) {
  if (!text) return nullptr;
  const char16_t* s = U::internString(text->stringBuffer());
  U_array::release(text);
  return s;
}

const char16_t* U::internPrintified(const U_val& value) {
  return U::internStringReleasing(U::newPrintifiedText(value));
}

const char16_t* U::internFormat(const char16_t* format, const U_val& a, const U_val& b, const U_val& c) {
  return U::internStringReleasing(formatted(format, U_array{a, b, c}));
}

const char16_t* U::internFormatArray(const char16_t* format, const U_array& args) {
  return U::internStringReleasing(formatted(format, args));
}
