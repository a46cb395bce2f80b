// Token properties: the record {product first firstToken tokens} of one term
// and of a list of tokens, and the two rules that combine property maps
// (product multiplies numbers, first keeps the first value). Every merge
// builds new maps: the term dictionary is never changed.
#include "vdl/tokens/vdl_tokens.h"

#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

namespace {

U_val newRecord(const U_val& product, const U_val& first, const U_val& firstToken, const U_val& tokens) {
  return U_val::newMap(S::product.get(), product, S::first.get(), first, S::firstToken.get(), firstToken,
                       S::tokens.get(), tokens);
}

// One pass of the merge: the keys of x, against y; the keys of skip (the
// map of the pass before, whose keys are merged already) are left out.
void mergePass(U_map* result, U_map* skip, U_map* x, U_map* y, int mode) {
  for (U_mapIterator it = x->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    if (skip && skip->containsKey(key)) continue;
    U_val xv = it.getValue();
    U_val yv = y->valAtKey(key);
    if (xv.isNumber()) {
      double v = 0;
      xv.doublePermissive(&v);
      if (yv.isDefined() && !yv.isNumber())
        U_PANIC(u"can't merge token properties with different types\nav: ~p\nbv: ~p", xv, yv);
      double w = 0;
      if (mode == Vdl_tokens::MergeProduct && yv.doublePermissive(&w) == Ok) v *= w;
      result->setAtKey(key, U_val(v));
    } else if (xv.isMap()) {
      if (yv.isDefined() && !yv.isMap())
        U_PANIC(u"can't merge token properties with different types\nav: ~p\nbv: ~p", xv, yv);
      // The merge builds a map of its own; only a map taken over alone is
      // copied.
      result->setAtKey(key, yv.isMap() ? Vdl_tokens::mergePropertyMaps(xv, yv, mode) : xv.clone(2));
    } else if (xv.isBool() || xv.isSymbol() || xv.isArray()) {
      if (mode == Vdl_tokens::MergeFirst) result->setAtKey(key, xv);
    }
  }
}

}  // namespace

U_val Vdl_tokens::newEmptyTokenListProperties() {
  return newRecord(U_val::newMap(), U_val::newMap(), U_val::newMap(), U_val::newArray());
}

U_val Vdl_tokens::mergePropertyMaps(const U_val& earlier, const U_val& later, int mode) {
  // getMapZ stops the program with "isMap()" for anything but a map.
  U_map* a = earlier.getMapZ();
  U_map* b = later.getMapZ();
  U_val result = U_val::newMap();
  mergePass(result.getMapZ(), nullptr, a, b, mode);
  mergePass(result.getMapZ(), a, b, a, mode);
  return result;
}

U_val Vdl_tokens::mergeTokenListProperties(const U_val& earlier, const U_val& later) {
  U_val earlierTokens = U_val::access(U_val(), earlier, S::tokens.get());
  U_val laterTokens = U_val::access(U_val(), later, S::tokens.get());
  // getArrayZ stops the program with "isArray()" for a record without a list.
  U_val tokens = U_val::newArray();
  tokens.getArrayZ()->extend(earlierTokens.getArrayZ());
  tokens.getArrayZ()->extend(laterTokens.getArrayZ());
  return newRecord(mergePropertyMaps(earlier[S::product.get()], later[S::product.get()], MergeProduct),
                   mergePropertyMaps(earlier[S::first.get()], later[S::first.get()], MergeFirst),
                   mergePropertyMaps(earlier[S::firstToken.get()], later[S::firstToken.get()], MergeFirst), tokens);
}

U_val Vdl_tokens::newRecordOfKeys(const U_val& record, std::initializer_list<U_symbol*> keys) {
  auto cut = [&](U_symbol* part) {
    U_map* whole = record[part].getMapZ();
    U_val kept = U_val::newMap();
    for (U_symbol* key : keys)
      if (whole->containsKey(U_val(key))) kept.setAtKey(U_val(key), whole->valAtKey(key));
    return kept;
  };
  return newRecord(cut(S::product.get()), cut(S::first.get()), cut(S::firstToken.get()),
                   U_val::access(U_val(), record, S::tokens.get()));
}

U_val Vdl_tokens::newNumericProperties(U_map* properties) {
  U_val result = U_val::newMap();
  for (U_mapIterator it = properties->begin(); !it.atEnd(); it.next()) {
    U_val value = it.getValue();
    double d = 0;
    if (value.doublePermissive(&d) == Ok) {
      result.setAtKey(it.getKey(), U_val(d));
    } else if (value.isMap()) {
      result.setAtKey(it.getKey(), newNumericProperties(value.getMapZ()));
    }
  }
  return result;
}

U_val Vdl_tokens::newFirstTokenProperties(U_map* properties, U_symbol* term) {
  U_val result = U_val::newMap();
  for (U_mapIterator it = properties->begin(); !it.atEnd(); it.next()) {
    U_val value = it.getValue();
    if (value.isBool() && value.getBoolZ()) {
      result.setAtKey(it.getKey(), U_val(term));
    } else if (value.isMap()) {
      result.setAtKey(it.getKey(), newFirstTokenProperties(value.getMapZ(), term));
    }
  }
  return result;
}

U_val Vdl_tokens::termProperties(const Vdl_vocabulary& vocab, U_symbol* term) {
  U_map* dictionary = vocab.vdlProps();
  U_map* properties = term && dictionary ? dictionary->mapAtKey(term) : nullptr;
  if (!properties) return newEmptyTokenListProperties();
  return newRecord(newNumericProperties(properties), U_val(properties), newFirstTokenProperties(properties, term),
                   U_val::newArray());
}

U_val Vdl_tokens::computeTokenListProperties(const Vdl_vocabulary& vocab, const U_val& tokenList) {
  U_val record = newEmptyTokenListProperties();
  if (!tokenList.isArray()) return record;
  U_array* tokens = tokenList.getArrayZ();
  for (uint32_t i = 0; i < tokens->length(); ++i) {
    U_symbol* term = tokens->symbolAtIndexZ(i);
    if (term) record = mergeTokenListProperties(record, termProperties(vocab, term));
  }
  record.setAtKey(S::tokens.get(), tokenList);
  return record;
}
