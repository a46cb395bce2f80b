// The graphics start-up failure, kept until the program ends.
#include "u/base/u_gl_handles.h"

U_val& U::glInitFailure() {
  static U_val failure;
  return failure;
}

void U::markGlInitFailure(const U_val& text) { glInitFailure() = text; }
