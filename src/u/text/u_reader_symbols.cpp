// The reader's symbols: from the program's vocabulary where it has them, else
// interned from one table of names; and the shared punctuation constants.
#include "u/text/u_reader_support.h"

#include <cstddef>

#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

struct Entry {
  U_symbol* U_readerSymbols::*member;
  const char16_t* name;
};

// The names the program's vocabulary does not hold.
constexpr Entry kNames[] = {
    {&U_readerSymbols::quote, u"'"},
    {&U_readerSymbols::backquote, u"`"},
    {&U_readerSymbols::comma, u","},
    {&U_readerSymbols::at, u"@"},
    {&U_readerSymbols::dot, u"."},
    {&U_readerSymbols::openParen, u"("},
    {&U_readerSymbols::closeParen, u")"},
    {&U_readerSymbols::lessThan, u"<"},
    {&U_readerSymbols::greaterThan, u">"},
    {&U_readerSymbols::quoteHead, u"U_quote"},
    {&U_readerSymbols::backquoteHead, u"U_backquote"},
    {&U_readerSymbols::bqArrayEval, u"U_bqArrayEval"},
    {&U_readerSymbols::bqMapEval, u"U_bqMapEval"},
    {&U_readerSymbols::bqArrayEvalAndConcat, u"U_bqArrayEvalAndConcat"},
    {&U_readerSymbols::bqMapEvalAndConcat, u"U_bqMapEvalAndConcat"},
    {&U_readerSymbols::bqArray, u"U_bqArray"},
    {&U_readerSymbols::bqQuote, u"U_bqQuote"},
    {&U_readerSymbols::bqMapUnexpanded, u"U_bqMapUnexpanded"},
    {&U_readerSymbols::valueAt, u"U_valueAt"},
    {&U_readerSymbols::vaQuote, u"U_vaQuote"},
};

// true, false, undefined and the three object keys come from the vocabulary.
constexpr size_t kNumFromVocabulary = 6;
static_assert(sizeof(kNames) / sizeof(kNames[0]) + kNumFromVocabulary == sizeof(U_readerSymbols) / sizeof(U_symbol*),
              "every reader symbol has a name");

U_readerSymbols internAll() {
  U_readerSymbols s{};
  for (const Entry& e : kNames) s.*e.member = U::internSymbol(e.name);
  s.trueWord = S::n_true;
  s.falseWord = S::n_false;
  s.undefinedWord = S::undefined;
  s.objectType = S::u_objectType;
  s.objectPointer = S::u_objectPointer;
  s.objectApi = S::u_objectApi;
  return s;
}

// Interned while the program starts, so that the first read pays nothing.
[[maybe_unused]] const U_readerSymbols& gAtStartUp = U::readerSymbols();

}  // namespace

const U_readerSymbols& U::readerSymbols() {
  static const U_readerSymbols symbols = internAll();
  return symbols;
}

U_symbol* U::atSymbol() { return readerSymbols().at; }
U_symbol* U::backquoteSymbol() { return readerSymbols().backquote; }
U_symbol* U::commaSymbol() { return readerSymbols().comma; }
U_symbol* U::quoteSymbol() { return readerSymbols().quote; }
U_symbol* U::dotSymbol() { return readerSymbols().dot; }
U_symbol* U::lessThanSymbol() { return readerSymbols().lessThan; }
U_symbol* U::greaterThanSymbol() { return readerSymbols().greaterThan; }
