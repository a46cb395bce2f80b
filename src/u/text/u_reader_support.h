// What the reader's files share: the symbols the reader compares with or
// builds (constants' names, punctuation, the heads of the quote, backquote and
// accessor forms; all interned once and compared by identity) and the small
// helpers that keep its state balanced.
#pragma once

#include <algorithm>

#include "u/text/u_reader.h"
#include "u/value/u_val.h"

struct U_readerSymbols {
  U_symbol* trueWord;
  U_symbol* falseWord;
  U_symbol* undefinedWord;
  U_symbol* quote;        // '
  U_symbol* backquote;    // `
  U_symbol* comma;        // ,
  U_symbol* at;           // @
  U_symbol* dot;          // .
  U_symbol* openParen;    // (
  U_symbol* closeParen;   // )
  U_symbol* lessThan;     // <
  U_symbol* greaterThan;  // >
  U_symbol* quoteHead;    // U_quote
  U_symbol* backquoteHead;
  U_symbol* bqArrayEval;
  U_symbol* bqMapEval;
  U_symbol* bqArrayEvalAndConcat;
  U_symbol* bqMapEvalAndConcat;
  U_symbol* bqArray;
  U_symbol* bqQuote;
  U_symbol* bqMapUnexpanded;
  U_symbol* valueAt;
  U_symbol* vaQuote;
  U_symbol* objectType;     // u_objectType
  U_symbol* objectPointer;  // u_objectPointer
  U_symbol* objectApi;      // u_objectApi
};

namespace U {
// Interned on first use (and at start-up, see u_reader_symbols.cpp).
const U_readerSymbols& readerSymbols();
}  // namespace U

namespace U_readerSupport {

// Sets a member for one nested read and puts the old value back on every way
// out, errors included.
template <class T>
class Restore {
 public:
  Restore(T& place, T value) : place_(place), saved_(place) { place = value; }
  ~Restore() { place_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& place_;
  T saved_;
};

// One more level of nested reading; ok_ is false when that passes the limit.
class Nest {
 public:
  explicit Nest(U_reader* r) : r_(r) { ok_ = ++r->depth_ <= U_reader::kMaxNesting; }
  ~Nest() { --r_->depth_; }
  Nest(const Nest&) = delete;
  Nest& operator=(const Nest&) = delete;
  bool ok() const { return ok_; }

 private:
  U_reader* r_;
  bool ok_;
};

// Owns a map until it is handed over.
struct MapHolder {
  U_map* map;
  ~MapHolder() {
    if (map) U_map::release(map);
  }
  U_map* take() {
    U_map* m = map;
    map = nullptr;
    return m;
  }
};

inline bool isSymbol(const U_val& v, const U_symbol* s) { return v.isSymbol() && v.u_.sym == s; }

// Integers, reals and pointers keep an array's typed storage while they can.
inline void appendByKind(U_array* a, const U_val& v) {
  uint32_t i = a->length();
  switch (v.tag()) {
    case U_val::TagInt: a->setIntAtIndex(i, v.u_.i); break;
    case U_val::TagDouble: a->setDoubleAtIndex(i, v.u_.d); break;
    case U_val::TagPointer: a->setPointerAtIndex(i, v.u_.ptr); break;
    default: a->setAtIndex(i, v); break;
  }
}

inline U_val newArray(std::initializer_list<U_val> elements) { return U_val(false, new U_array(elements)); }

// Arrays whose elements are values in their own right: text and byte arrays
// are single values (their units are not elements a form could hold).
inline bool isElementArray(const U_val& v) {
  return v.isArray() && v.u_.array->kind() != U_array::KindText && v.u_.array->kind() != U_array::KindBytes;
}

}  // namespace U_readerSupport
