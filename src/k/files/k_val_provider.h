// U_valProvider: something that answers a value on demand, such as the parsed
// contents of a settings file that is read again when it changes.
#pragma once

#include "u/value/u_val.h"

class U_valProvider {
 public:
  virtual void getValue(U_val* out) = 0;
  virtual ~U_valProvider() = default;
};
