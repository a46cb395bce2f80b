// Substitution of the leaf values of an array in place, refused before
// anything changes when the array contains itself or nests too deep.
#include "u/value/u_deep_walk.h"

int U_array::applySubstitutionsDeep(const U_map* substitutions) {
  if (kind() != KindValues) return Ok;
  if (U_deep::checkWalkable(U_val(this)) != Ok) return 1;
  return U_deep::substituteInArray(this, substitutions);
}
