// Permissive reads of the maps the effect builders pass around: a missing
// key, a key into a non-map, or a value of another kind gives the reader's
// default instead of stopping the program (U_val::operator[] stops on a
// missing key). Numbers: an integer widened, a real unchanged.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vdl_value {

// The value at the path of keys from base, or undefined.
template <class... Keys>
U_val at(const U_val& base, const Keys&... keys) {
  return U_val::access(U_val(), base, keys...);
}

inline double numberOr(const U_val& v, double dflt) {
  double d = dflt;
  return v.isNumber() && v.doublePermissive(&d) == 0 ? d : dflt;
}

// A real cut toward zero to a 32-bit integer, saturating at the ends of the
// range; NaN gives 0.
inline int32_t truncatedInt(double d) {
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(d);
}

// A count read from a value: an integer as is, a real cut toward zero
// (saturating), anything else the default.
inline int32_t intOr(const U_val& v, int32_t dflt) {
  if (v.isInt()) return v.getIntZ();
  if (v.isDouble()) return truncatedInt(v.getDoubleZ());
  return dflt;
}

inline U_val valueOr(const U_val& v, const U_val& dflt) { return v.isDefined() ? v : dflt; }

}  // namespace Vdl_value
