// Vey_partsFacetFilter: the record the application's parts chooser reads and
// updates to narrow the show's parts facet by facet (size, colour, subtype,
// manufacturer, category). The show builds it once from its parts table; the
// application bumps the generation whenever it changes a facet. Invariant:
// choiceLists has one element per column key, in column order.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_editSessionApi;

struct Vey_partsFacetFilter {
  int mode = 0;
  // The filter phrase: an array of terms.
  U_val phrase;
  // -1 until the application first changes a facet.
  int generation = -1;
  // A copy of the parts table's column keys taken when built.
  U_val columnKeys;
  // Per column key, the choices of that column under the phrase.
  U_val choiceLists;
  // The text last typed into the effect chooser's filter field (undefined
  // before the first rows callback).
  U_val chooserFilterText;
  // Part number (symbol) -> the insertion counter when that part was last
  // inserted into the script; the counter starts at 1 and grows by one per
  // insertion.
  U_val insertedParts;
  int32_t insertionCounter = 0;

  // Records an insertion of the part into the script.
  void notePartInserted(U_symbol* partNumber);
  // The counter of the part's last insertion, 0 when it was never inserted.
  int32_t lastInsertion(U_symbol* partNumber) const;

  // The phrase gains the all-choices term of each facet column the parts
  // table has, in facet order; then every column's choices are computed from
  // it through the session's filter-phrase operations (a column whose choices
  // cannot be computed gets its default list). A session without them gets an
  // empty phrase and empty lists.
  void build(Vey_editSessionApi* partsSession);
};
