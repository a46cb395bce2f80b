// The argument shapes of the unpacking family: which counts and element kinds
// each member accepts.
#include "u/array/u_array_unpack_support.h"

using U_unpack::Arg;

bool U_unpack::fits(const U_array& args, uint32_t i, Arg category) {
  // The bound is checked here, so a caller such as unpackApiRest can ask about element 0 of an
  // empty array and gets false.
  if (i >= args.length()) return false;
  U_val v = args.valAtIndex(i);
  switch (category) {
    case Arg::Map: return v.isMap();
    case Arg::Array: return v.isArray();
    case Arg::Number: return v.isNumber();
    case Arg::Bool: return v.isBool();
    case Arg::Symbol: return v.isSymbol();
    case Arg::Text: return (v.isWcs() && v.u_.wcs) || (v.isArray() && v.u_.array->isString());
    case Arg::Any: return true;
  }
  // Each category above returns, so this is reached only by a value outside the enumeration.
  return false;
}

// The length range and the list are independent. Elements behind the end of the list are accepted
// unchecked, which is how the optional flags get through.
bool U_unpack::fitsShape(const U_array& args, uint32_t minLength, uint32_t maxLength,
                         std::initializer_list<Arg> categories) {
  if (args.length() < minLength || args.length() > maxLength) return false;
  uint32_t i = 0;
  for (Arg category : categories) {
    // A list longer than the array is no failure, since minLength has already settled what must be
    // there. With the list Text, Symbol and one element, only the text is checked.
    if (i >= args.length()) break;
    if (!fits(args, i++, category)) return false;
  }
  return true;
}

namespace {
// Exactly n elements. The list should name all n of them, or the rest go unchecked.
bool shape(const U_array& a, uint32_t n, std::initializer_list<Arg> c) { return U_unpack::fitsShape(a, n, n, c); }
}  // namespace

bool U_array::isApiArrayArgs() const { return shape(*this, 2, {Arg::Map, Arg::Array}); }
bool U_array::isApiArrayArrayArgs() const { return shape(*this, 3, {Arg::Map, Arg::Array, Arg::Array}); }
bool U_array::isApiBoolArgs() const { return shape(*this, 2, {Arg::Map, Arg::Bool}); }
bool U_array::isApiDoubleDoubleArgs() const { return shape(*this, 3, {Arg::Map, Arg::Number, Arg::Number}); }
// Elements 3 and 4 are the optional flags. They are left out of the list on purpose of the range:
// adding Arg::Bool would refuse the other values that flagAt accepts.
bool U_array::isApiDoubleDoubleBoolsArgs() const {
  return U_unpack::fitsShape(*this, 3, 5, {Arg::Map, Arg::Number, Arg::Number});
}
bool U_array::isApiIntArgs() const { return shape(*this, 2, {Arg::Map, Arg::Number}); }
bool U_array::isApiIntIntArgs() const { return shape(*this, 3, {Arg::Map, Arg::Number, Arg::Number}); }
bool U_array::isApiFourIntsArgs() const {
  return shape(*this, 5, {Arg::Map, Arg::Number, Arg::Number, Arg::Number, Arg::Number});
}
bool U_array::isApiIntIntBoolsArgs() const {
  return U_unpack::fitsShape(*this, 3, 5, {Arg::Map, Arg::Number, Arg::Number});
}
bool U_array::isApiIntBoolArgs() const { return U_unpack::fitsShape(*this, 2, 3, {Arg::Map, Arg::Number}); }
bool U_array::isApiMapArgs() const { return shape(*this, 2, {Arg::Map, Arg::Map}); }
// Element 1 may be of any kind, in contrast to isApiBoolArgs, which demands a bool.
bool U_array::isApiOptBoolArgs() const { return U_unpack::fitsShape(*this, 1, 2, {Arg::Map}); }
bool U_array::isApiTextArgs() const { return shape(*this, 2, {Arg::Map, Arg::Text}); }
bool U_array::isApiSymbolArgs() const { return shape(*this, 2, {Arg::Map, Arg::Symbol}); }
bool U_array::isTextArgs() const { return shape(*this, 1, {Arg::Text}); }
