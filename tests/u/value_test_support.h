// Helpers for tests that build values from their text form and compare them
// by their readable print.
#pragma once

#include <string>

#include "test_support.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

// The readable form, as UTF-8.
inline std::string shown(const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  std::string s = u8(text->stringBuffer());
  U_array::release(text);
  return s;
}
inline std::string shown(U_map* m) { return shown(U_val(m)); }
inline std::string shown(U_array* a) { return shown(U_val(a)); }

inline U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }

// The map or array read from the text, with one reference for the caller.
inline U_map* newMapFrom(const char16_t* text) {
  U_val v = U::read(text);
  if (!v.isMap()) return nullptr;
  ++v.u_.map->refCount_;
  return v.u_.map;
}
inline U_array* newArrayFrom(const char16_t* text) {
  U_val v = U::read(text);
  if (!v.isArray()) return nullptr;
  v.u_.array->retain();
  return v.u_.array;
}

// Collects the log lines written while it lives.
struct LogCapture {
  std::string text;
  LogCapture() {
    U::setLogSink([this](const char* b, int n) { text.append(b, size_t(n)); });
  }
  ~LogCapture() { U::setLogSink(U_logSink()); }
  size_t count(const std::string& piece) const {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }
};

// The map or array stored at the key, borrowed; null for anything else.
inline U_map* mapAt(const U_map* m, const U_val& key) {
  U_mapKey k;
  if (!U_mapKey::fromVal(key, &k)) return nullptr;
  const U_mapSlot* slot = m->findSlot(k);
  return slot && slot->value.isMap() ? slot->value.u_.map : nullptr;
}
inline U_array* arrayAt(const U_map* m, const U_val& key) {
  U_mapKey k;
  if (!U_mapKey::fromVal(key, &k)) return nullptr;
  const U_mapSlot* slot = m->findSlot(k);
  return slot && slot->value.isArray() ? slot->value.u_.array : nullptr;
}
