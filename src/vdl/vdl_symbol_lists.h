// The symbols a vocabulary property names: one symbol, or a list of them (a
// language, a translation, sameAsLanguages).
#pragma once

#include <vector>

#include "u/value/u_val.h"

namespace Vdl_value {

// The symbol, or the symbols of a list (other elements passed over); empty
// for any other value.
inline std::vector<U_symbol*> symbolsOf(const U_val& value) {
  std::vector<U_symbol*> out;
  if (value.isSymbol()) out.push_back(value.getSymbolZ());
  if (value.isArray() && !value.getArrayZ()->isString())
    for (uint32_t i = 0; i < value.length(); ++i)
      if (U_symbol* s = value.getArrayZ()->symbolAtIndexZ(i)) out.push_back(s);
  return out;
}

}  // namespace Vdl_value
