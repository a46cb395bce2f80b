// Guards of the operations that walk nested maps and arrays (deep clones,
// merges, substitutions, rounded copies): a structure that contains itself, or
// nests deeper than any the program builds, is refused instead of walked
// without end or until the stack runs out.
#pragma once

#include <unordered_set>

#include "u/value/u_val.h"

namespace U_deep {

// The longest chain of nested maps and arrays a walk follows (the reader
// builds nothing deeper than 800).
constexpr uint32_t kMaxNesting = 1000;

// Ok when no map or array reachable from v (through map values and the
// elements of value arrays) contains itself and no chain of them is longer
// than kMaxNesting; 1 otherwise. Each shared part is looked at once.
int checkWalkable(const U_val& v);

// The maps and arrays a recursive walk is inside of. A walk that could meet
// a structure changed under it (a substitute holding the input, an object
// changing maps as they are copied) enters each container here first.
class Path {
 public:
  // False when the container is already on the path or the path is full.
  bool enter(const void* container);
  void leave(const void* container) { onPath_.erase(container); }

 private:
  std::unordered_set<const void*> onPath_;
};

// Copies maps and arrays deeply (value arrays rebuilt, other arrays copied
// with their storage, maps through the map copy), optionally rounding every
// real on the way. Null or 1 when the walk is refused.
class Copier {
 public:
  Copier(Path& path, bool round, uint32_t decimals) : path_(path), round_(round), decimals_(decimals) {}

  U_array* copyArray(const U_array* a);
  U_map* copyMap(const U_map* m);
  // *out becomes the copy of v (maps and arrays copied, reals rounded when
  // asked, anything else as it is): Ok, or 1.
  int copyValue(const U_val& v, U_val* out);

 private:
  U_array* copyValueArray(const U_array* a);

  Path& path_;
  bool round_;
  uint32_t decimals_;
};

// The deep copy of a map or array value (reals rounded to the decimals when
// round is set), refused up front when the structure contains itself or nests
// too deep; an undefined value when refused.
U_val deepCopy(const U_val& v, bool round, uint32_t decimals);

// Substitutes the leaves of a walkable value array (and of what it holds) that
// are keys of the substitutions by their values there: Ok, or 1.
int substituteInArray(U_array* a, const U_map* substitutions);

}  // namespace U_deep
