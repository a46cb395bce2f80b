// Vey_partsFacetFilter: the record the application's parts chooser reads and
// updates to narrow the show's parts facet by facet (size, colour, subtype,
// manufacturer, category). The show builds it once from its parts table; the
// application bumps the generation whenever it changes a facet. Invariant:
// choiceLists has one element per column key, in column order, and after
// refreshChoiceLists they are those of the rows the parts table holds now.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_table;
class Vey_editSessionApi;

struct Vey_partsFacetFilter {
  int mode = 0;
  // The filter phrase: an array of terms.
  U_val phrase;
  // -1 until the application first changes a facet, then the number of
  // changes (back to 1 after the largest int).
  int generation = -1;
  // A copy of the parts table's column keys taken when built.
  U_val columnKeys;
  // Per column key, the choices of that column under the phrase.
  U_val choiceLists;
  // What choiceLists were computed from: the parts table's data change
  // count (-1 for none) and the generation.
  int64_t choicesRowChanges = -1;
  int choicesGeneration = -1;
  // The text last typed into the effect chooser's filter field (undefined
  // before the first rows callback).
  U_val chooserFilterText;
  // Part number (symbol) -> the insertion counter when that part was last
  // inserted into the script; the counter starts at 1 and grows by one per
  // insertion.
  U_val insertedParts;
  int32_t insertionCounter = 0;

  // The phrase as filter text against the parts table, as last recomputed
  // (undefined before).
  U_val phraseText;

  // The value toggled in the phrase's term of the column (added, or with
  // keepOthers added beside the others; without addValue taken out), the
  // parts table reading the values; then one more change counted. 1 when
  // the phrase has no term of the column or the value is no text: nothing
  // changes, but the change is counted all the same.
  // A facet changed: the next generation (1 after none or the largest).
  void bumpGeneration() { generation = generation < 0 || generation == INT32_MAX ? 1 : generation + 1; }
  int toggleColumnValue(K_table* partsTable, U_symbol* columnKey, const U_val& value, bool addValue, bool keepOthers);
  // The phrase written as filter text by the parts table, kept as
  // phraseText; an empty text without a table or terms.
  U_val recomputePhraseText(K_table* partsTable);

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
  // The choice lists computed again, from the current phrase, when the parts
  // table's rows or the facets changed since they were; true when they were.
  // Parts added, edited or removed after the show was made show in them.
  bool refreshChoiceLists(Vey_editSessionApi* partsSession);
};
