// The parts table's filter-phrase operations that the show's parts facets
// are built with when the parts session offers none of its own: a column's
// all-choices term, the choices of a column under a phrase of terms, and a
// column's default choices. They work through the table's own phrase
// parser and filter, so the terms are those the table writes and reads.
#pragma once

#include <memory>

#include "k/table/k_filter_phrase_api.h"
#include "u/value/u_val.h"

class K_table;

namespace Vey_partsChoiceTerms {

// The term of the phrase "key(all)" as the table parses it (a new
// reference), or undefined when the table does not take it.
U_val newAllChoicesTerm(K_table* table, U_symbol* key);

// The operations over the table (borrowed; it must outlive them).
std::unique_ptr<K_filterPhraseApi> newTableFilterPhrases(K_table* table);

}  // namespace Vey_partsChoiceTerms
