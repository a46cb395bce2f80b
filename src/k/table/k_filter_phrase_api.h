// K_filterPhraseApi: the filter-phrase operations of a table whose rows are
// chosen facet by facet (the parts table): the term that lets every choice of
// a column through, the choices a column offers under a phrase, and the
// choices it offers when none can be computed. A phrase is an array of terms.
#pragma once

#include "u/value/u_val.h"

class K_filterPhraseApi {
 public:
  // A new term: the column's name followed by "(all)".
  virtual U_val newAllChoicesTerm(U_symbol* columnKey) = 0;
  // Ok and a new array of the column's choices under the phrase; 1 (out
  // untouched) when they cannot be computed.
  virtual int newChoiceList(U_val* out, U_symbol* columnKey, U_array* phrase) = 0;
  // A new array: the column's choices when they cannot be computed.
  virtual U_val newDefaultChoiceList(U_symbol* columnKey) = 0;
  virtual ~K_filterPhraseApi() = default;
};
