// What the self-tests of deep clones and substitutions share, for arrays and
// maps alike: a check counted as a failure, and a value compared with its
// expected print (both interned, so equal texts are one pointer), logging
// each mismatch.
#pragma once

#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace U_deepSelfTest {

inline int failed(bool ok) { return ok ? 0 : 1; }

inline int printsAs(const U_val& v, const char16_t* expected) {
  const char16_t* printed = U::internStringified(v);
  if (printed == U::internString(expected)) return 0;
  U_LOG(u"deep self-test: ~p printed instead of ~p", U_val(printed), U_val(expected));
  return 1;
}

}  // namespace U_deepSelfTest
