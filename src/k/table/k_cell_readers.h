// Native forms of the column read functions. A table that reads many cells
// at once (a CSV block, a cached inventory) calls a built-in reader's own
// C++ function instead of evaluating an application of the built-in for
// every cell. Readers are keyed by the built-in's native function, so a
// column whose read name a script has bound to a function of its own still
// goes through the evaluator.
#pragma once

#include "u/value/u_val.h"

namespace K_cellReaders {

// The cell's text (prepared as the table prepares it for its read function)
// and the read mode; answers what the built-in answers for those two
// arguments.
using Reader = U_val (*)(const U_val& text, const U_val& mode);

// Records the reader of the built-in whose native function is given. Runs
// during static initialisation (the built-ins' own files register theirs);
// answers true so that it can initialise a constant.
bool add(U_nativeFunction builtin, Reader reader);
// The reader of a function map's native function; null for any other map
// (a script's own function, a built-in without a native reader, no map).
Reader find(const U_map* function);

// Whether tables call the native readers, as they do by default; off, every
// read goes through the evaluator (tests and benchmarks compare the two).
bool enabled();
void setEnabled(bool on);

}  // namespace K_cellReaders
