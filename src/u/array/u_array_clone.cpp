// Clones of arrays: one level (the storage copied) and deep (nested maps and
// arrays copied too), and the deep copies with every real rounded.
#include "u/value/u_deep_walk.h"

namespace {

// The array out of a copy, with a reference for the caller.
U_array* takeArray(const U_val& v) {
  if (!v.isArray()) return nullptr;
  v.u_.array->retain();
  return v.u_.array;
}

}  // namespace

U_array* U_array::newClone() const { return new U_array(*this); }

U_array* U_array::newCloneDeep() const {
  if (kind() != KindValues) return newClone();
  return takeArray(U_deep::deepCopy(U_val(const_cast<U_array*>(this)), false, 0));
}

U_array* U_array::newRounded(uint32_t decimals) const {
  return takeArray(U_deep::deepCopy(U_val(const_cast<U_array*>(this)), true, decimals));
}
