// Value macros: named constants and parameterised templates over values, as
// the style rules of documents define them ([macro RED 123],
// [macro [BINDING _x] [myColor _x]]). Expansion is structural: it copies and
// rearranges values and never evaluates anything.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

struct U_macros {
  // Macros that use each other this deep are taken for a macro that uses
  // itself, which would never end.
  static constexpr int32_t kMaxExpansionDepth = 100;
  // Values one expansion may visit. Macros that only use other macros can
  // still multiply their output exponentially; this bounds time and memory.
  static constexpr uint32_t kMaxSteps = 1000000;
  // Nesting of the values being expanded, bodies and arguments included.
  static constexpr int32_t kMaxNesting = 1000;

  // Stores a copy of the definition [head NAME body...] or
  // [head [NAME param...] body...] in the table under NAME: Ok. 1 and
  // nothing stored when element 1 is neither a symbol nor an array of at least
  // two elements beginning with a symbol, or the definition cannot be copied.
  static int defineMacro(const U_array* definition, U_map* table);

  // A new value with every macro use replaced; a value without macro uses
  // comes back equal to the input. When the expansion cannot end (a macro
  // that uses itself) or grows past the limits above, the input comes back
  // unexpanded and *error, when given, holds the reason as a static text
  // ("macro recursion", "macro expansion too large", "macro expansion too
  // deep"; undefined after a complete expansion); without error the reason
  // is logged.
  static U_val expand(const U_val& value, const U_map* table, U_val* error = nullptr);

  static int testBasics();
};
