// Linked copies: rows that stand for stored rows, so that the columns a table
// derives for the screen, a print or an export can be written to them and
// never into the show's rows or its order. A linked copy is a shallow copy of a
// stored row with the row's sid and k_originals of that one row, and no
// selection flag of its own. The row store takes a linked copy for its
// original (selecting, changing or removing it reaches the stored row, adding
// it adds a plain row); everywhere else it is one plain row that also holds
// the derived columns.
#pragma once

#include "u/value/u_val.h"

namespace K_linkedRows {

// The stored row the linked copy stands for; null for any other row.
U_map* originalOf(const U_map* row);
// The stored row the row stands for: its original when it is a linked copy,
// else the row itself (a stored or synthetic row, or null).
U_map* storedRowOf(U_map* row);
// A new array of linked copies of the stored rows, in their order; a row
// without an integer sid or already synthetic is taken as it is.
U_array* newCopies(U_array* stored);

}  // namespace K_linkedRows
