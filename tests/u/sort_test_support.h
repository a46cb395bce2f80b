// Helpers for the searching and sorting tests: values from and to the
// readable text form, and a comparator that records what it was asked.
#pragma once

#include <catch.hpp>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_comparator.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

// The readable form of a value.
inline std::string shown(const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  std::string s = u8(text->stringBuffer());
  U_array::release(text);
  return s;
}

inline std::string shown(U_array* a) { return shown(U_val(a)); }

inline U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }

// An array read from its text form, owned by the caller as a value.
inline U_val readArray(const char16_t* text) {
  U_val v = U::readTrusted(text);
  REQUIRE(v.isArray());
  return v;
}

// An ascending order of values that remembers every pair it compared.
struct RecordingComparator : U_comparatorApi {
  std::vector<std::pair<std::string, std::string>> calls;
  int compare(const U_val& a, const U_val& b) override {
    calls.emplace_back(shown(a), shown(b));
    return U_val::compare(a, b);
  }
};
