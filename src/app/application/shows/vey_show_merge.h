// What loading imported show tables into a show needs: the last action time of
// a tagged show tables text (for the show's duration), and, when the rows go
// into a show that already has parts and positions, the two steps that keep
// the show's own parts and positions and send imported cues to them. Tables
// are arrays of rows of texts, header first, as splitShowTablesCsv gives them.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_show;

// The largest action time of the script rows of a tagged show tables text
// (each row led by its marker cell), read in the show's time format: Ok and
// the milliseconds; 1 when no row read, when a script row comes before any
// script header, or when a script header has no actionTime cell.
int lastScriptActionTimeMs(int32_t* outMs, const U_array* rows, Vey_show* show);

// Drops, in place, the data rows of the parts table whose part number the show
// already has, and the rows without a part-number cell; the header stays.
// 1 for an empty table, else Ok.
int dropPartsAlreadyInShow(U_array* parts, Vey_show* show);

// For each imported positions row: a position the show has is dropped (the
// script keeps the name); a name whose lower-case form is a tag of the show's
// positions is dropped and each script row at that name goes to the first
// tagged position, with a copy appended for each further one; other rows stay.
// The script table may be null. 1 when the positions table is empty or has no
// position header, else Ok; both tables change in place.
int mergeImportedPositions(U_array* positions, U_array* script, Vey_show* show);

// A new tagged show tables text (count 1, the caller's) of the rows as they
// merge into the show: split into tables, the parts the show has dropped,
// the positions merged with the script rows routed, joined again with their
// markers in text order. Null for rows that are not an array.
U_array* newRowsMergedIntoShow(const U_array* rows, Vey_show* show);
