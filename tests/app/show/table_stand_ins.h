// Stand-ins for the column functions a table template names that no
// built-in binds yet: a formatter gives the value's text form (a text in
// quotes, so that it reads back kind for kind), a reader reads the text with
// the value reader (the empty text reads as undefined, a text that does not
// read as the symbol error), a comparer is the evaluator's compare. A column
// whose reader is missing takes both stand-ins for its editable text and its
// reader, so that what it writes reads back. The show's tests and the table
// benchmark bind them in each table's evaluator.
#pragma once

#include "u/value/u_val.h"

class U_evaluator;

// Binds a stand-in for every function name of the template's columns that
// is not bound in the evaluator; changes the template's columns whose reader
// is missing to name the text and read stand-ins.
void installTableStandIns(U_evaluator* evaluator, U_map* tableTemplate);
