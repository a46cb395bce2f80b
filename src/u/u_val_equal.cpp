// Shallow equality of values, the equality of searches and testers.
#include "u/u_val.h"

namespace {

bool sameWcs(const char16_t* a, const char16_t* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  for (; *a == *b; ++a, ++b)
    if (*a == 0) return true;
  return false;
}

}  // namespace

bool U_val::equalShallow(const U_val& a, const U_val& b) {
  if (a.tag_ == TagInt && b.tag_ == TagDouble) return double(a.u_.i) == b.u_.d;
  if (a.tag_ == TagDouble && b.tag_ == TagInt) return a.u_.d == double(b.u_.i);
  if (a.tag_ != b.tag_) return false;
  switch (a.tag_) {
    case TagInt: return a.u_.i == b.u_.i;
    case TagDouble: return a.u_.d == b.u_.d;
    case TagBool: return a.u_.b == b.u_.b;
    case TagSymbol: return a.u_.sym == b.u_.sym;
    case TagWcs: return sameWcs(a.u_.wcs, b.u_.wcs);
    case TagMap: return a.u_.map == b.u_.map;
    case TagArray: return a.u_.array == b.u_.array;
    case TagPointer: return a.u_.ptr == b.u_.ptr;
    case TagSharedPtr: return a.u_.box->object.get() == b.u_.box->object.get();
    default: return true;  // undefined
  }
}
