// Two readers of form values for the show's page forms: a number clamped to
// its range, and an option symbol matched by name whatever its letter case.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vey_formValueReaders {

// The number at the index (the default when missing or no number), rounded
// half up when asked, clamped to [minimum, maximum] (NaN: the minimum);
// into *outReal and, truncated, *outInt, whichever is given.
void readClampedNumberAtIndex(U_array* values, uint32_t index, double* outReal, int32_t* outInt, double defaultValue,
                              double minimum, double maximum, bool round);
// The symbol of the first option ([symbol label]) whose name equals the
// symbol at the index, ASCII letters compared without case; else the
// default.
U_symbol* matchOptionSymbolAtIndex(U_array* values, uint32_t index, U_symbol* defaultValue, U_array* options);

}  // namespace Vey_formValueReaders
