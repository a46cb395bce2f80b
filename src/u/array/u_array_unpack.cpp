// Unpacking a built-in's arguments for a native object's capability
// interface: the shape is checked first, then the object of element 0 is
// asked for the interface, and only when both hold is anything written.
#include "u/array/u_array_unpack_support.h"
#include "u/value/u_live_objects.h"
#include "u/value/u_object_api.h"

namespace {

// The interface of element 0's object when the shape holds; else null (also
// for an object that is gone, which apiFromObjectMap never asks).
void* lookUp(const U_array& args, bool shapeHolds, U_symbol* api) {
  // The shapes passed in all demand a map as element 0, so the map is fetched below only once it
  // is known to be there.
  if (!shapeHolds) return nullptr;
  return U::apiFromObjectMap(args.mapAtIndexZ(0), api);
}

// For elements the shape has already shown to be numbers. The status of getIntAtIndex is not
// looked at: if it writes nothing, the answer is 0.
int32_t intAt(const U_array& args, uint32_t i) {
  int v = 0;
  args.getIntAtIndex(i, &v);
  return v;
}

double doubleAt(const U_array& args, uint32_t i) {
  double v = 0;
  args.getDoubleAtIndex(i, &v);
  return v;
}

// Optional flags: the caller's default stays unless the element is there.
void flagAt(const U_array& args, uint32_t i, bool* out) {
  // The shapes leave these elements unchecked, so a value of any kind is taken by its truthiness
  // and not only a bool.
  if (i < args.length()) *out = args.valAtIndex(i).isTruthy();
}

}  // namespace

// Accepts one element exactly. As in the whole family, a null interface answers 1 before an output
// is touched, so the caller's variables keep their values.
int U_array::unpackApi(U_symbol* api, void** outApi) const {
  void* found = lookUp(*this, U_unpack::fitsShape(*this, 1, 1, {U_unpack::Arg::Map}), api);
  if (!found) return 1;
  *outApi = found;
  return Ok;
}

int U_array::unpackApiArray(U_symbol* api, void** outApi, U_array** outArray) const {
  void* found = lookUp(*this, isApiArrayArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outArray = arrayAtIndexZ(1);
  return Ok;
}

int U_array::unpackApiArrayArray(U_symbol* api, void** outApi, U_array** outArray1, U_array** outArray2) const {
  void* found = lookUp(*this, isApiArrayArrayArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outArray1 = arrayAtIndexZ(1);
  *outArray2 = arrayAtIndexZ(2);
  return Ok;
}

// The flag is required here and must be a real bool, which is why the union member can be read
// directly instead of going through flagAt.
int U_array::unpackApiBool(U_symbol* api, void** outApi, bool* outFlag) const {
  void* found = lookUp(*this, isApiBoolArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outFlag = valAtIndex(1).u_.b;
  return Ok;
}

int U_array::unpackApiDoubleDouble(U_symbol* api, void** outApi, double* outX, double* outY) const {
  void* found = lookUp(*this, isApiDoubleDoubleArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outX = doubleAt(*this, 1);
  *outY = doubleAt(*this, 2);
  return Ok;
}

// Takes 3 to 5 elements. With 3, both flags keep the caller's defaults; with 4, only outFlag1 is
// set.
int U_array::unpackApiDoubleDoubleBools(U_symbol* api, void** outApi, double* outX, double* outY, bool* outFlag1,
                                        bool* outFlag2) const {
  void* found = lookUp(*this, isApiDoubleDoubleBoolsArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outX = doubleAt(*this, 1);
  *outY = doubleAt(*this, 2);
  flagAt(*this, 3, outFlag1);
  flagAt(*this, 4, outFlag2);
  return Ok;
}

int U_array::unpackApiInt(U_symbol* api, void** outApi, int32_t* outInt) const {
  void* found = lookUp(*this, isApiIntArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outInt = intAt(*this, 1);
  return Ok;
}

int U_array::unpackApiIntInt(U_symbol* api, void** outApi, int32_t* outInt1, int32_t* outInt2) const {
  void* found = lookUp(*this, isApiIntIntArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outInt1 = intAt(*this, 1);
  *outInt2 = intAt(*this, 2);
  return Ok;
}

int U_array::unpackApiFourInts(U_symbol* api, void** outApi, int32_t* out1, int32_t* out2, int32_t* out3,
                               int32_t* out4) const {
  void* found = lookUp(*this, isApiFourIntsArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *out1 = intAt(*this, 1);
  *out2 = intAt(*this, 2);
  *out3 = intAt(*this, 3);
  *out4 = intAt(*this, 4);
  return Ok;
}

// The integer counterpart of unpackApiDoubleDoubleBools, with the same 3 to 5 elements and the
// same optional flags at 3 and 4.
int U_array::unpackApiIntIntBools(U_symbol* api, void** outApi, int32_t* outInt1, int32_t* outInt2, bool* outFlag1,
                                  bool* outFlag2) const {
  void* found = lookUp(*this, isApiIntIntBoolsArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outInt1 = intAt(*this, 1);
  *outInt2 = intAt(*this, 2);
  flagAt(*this, 3, outFlag1);
  flagAt(*this, 4, outFlag2);
  return Ok;
}

// Only the flag is optional: 2 elements leave it at the caller's default, 3 set it.
int U_array::unpackApiIntBool(U_symbol* api, void** outApi, int32_t* outInt, bool* outFlag) const {
  void* found = lookUp(*this, isApiIntBoolArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outInt = intAt(*this, 1);
  flagAt(*this, 2, outFlag);
  return Ok;
}

// Element 1 has only to be a map; the interface is asked of element 0 alone.
int U_array::unpackApiMap(U_symbol* api, void** outApi, U_map** outMap) const {
  void* found = lookUp(*this, isApiMapArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outMap = mapAtIndexZ(1);
  return Ok;
}

// Only element 0 is checked, so any length from 1 up is accepted, and an empty array fails in
// fits. The rest is a newly made array, built after the lookup has succeeded, so a refused call
// leaves none behind. With a single element the range is 1 to 1 and the rest is empty.
int U_array::unpackApiRest(U_symbol* api, void** outApi, U_array** outRest) const {
  void* found = lookUp(*this, U_unpack::fits(*this, 0, U_unpack::Arg::Map), api);
  if (!found) return 1;
  *outApi = found;
  *outRest = newSlice(1, length());
  return Ok;
}

// Unlike unpackApiBool, the flag may be missing and need not be a bool.
int U_array::unpackApiOptBool(U_symbol* api, void** outApi, bool* outFlag) const {
  void* found = lookUp(*this, isApiOptBoolArgs(), api);
  if (!found) return 1;
  *outApi = found;
  flagAt(*this, 1, outFlag);
  return Ok;
}

// The shape lets through a wide text or a text array as element 1, but no null wide text.
int U_array::unpackApiText(U_symbol* api, void** outApi, const char16_t** outText) const {
  void* found = lookUp(*this, isApiTextArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outText = wcsAtIndexZ(1);
  return Ok;
}

int U_array::unpackApiSymbol(U_symbol* api, void** outApi, U_symbol** outSymbol) const {
  void* found = lookUp(*this, isApiSymbolArgs(), api);
  if (!found) return 1;
  *outApi = found;
  *outSymbol = symbolAtIndexZ(1);
  return Ok;
}

// Asks the map for an object of the given type instead of an interface.
int U_array::unpackObjectPointer(U_symbol* type, void** outObject) const {
  if (!U_unpack::fitsShape(*this, 1, 1, {U_unpack::Arg::Map})) return 1;
  void* object = nullptr;
  // The result goes to a local first, so outObject stays untouched when the type does not match or
  // the object is null.
  if (U_map::getObjectPointerOfType(mapAtIndexZ(0), type, &object) != Ok || !object) return 1;
  *outObject = object;
  return Ok;
}

// Needs no interface or type from the caller: it hands out the map, its object and the object's
// handler together, or none of them.
int U_array::unpackObjectMap(U_map** outMap, void** outObject, U_objectApi** outHandler) const {
  if (!U_unpack::fitsShape(*this, 1, 1, {U_unpack::Arg::Map})) return 1;
  U_map* map = mapAtIndexZ(0);
  void* object = nullptr;
  U_objectApi* handler = nullptr;
  if (map->getObjectPointer(&object) != Ok || !object) return 1;
  // The pointer in the map is not enough. The object must also be live under its own handler
  // before either is handed out.
  if (map->getObjectApi(&handler) != Ok || !handler || !U::isLiveObject(object, handler)) return 1;
  *outMap = map;
  *outObject = object;
  *outHandler = handler;
  return Ok;
}

// Both elements are optional, but a missing one is written as null and does not keep the caller's
// value as a flag would. The order is fixed: a symbol alone is refused, since element 0 must be a
// text.
int U_array::unpackOptTextSymbol(const char16_t** outText, U_symbol** outSymbol) const {
  using U_unpack::Arg;
  if (!U_unpack::fitsShape(*this, 0, 2, {Arg::Text, Arg::Symbol})) return 1;
  *outText = length() > 0 ? wcsAtIndexZ(0) : nullptr;
  *outSymbol = length() > 1 ? symbolAtIndexZ(1) : nullptr;
  return Ok;
}

int U_array::unpackText(const char16_t** outText) const {
  if (!isTextArgs()) return 1;
  *outText = wcsAtIndexZ(0);
  return Ok;
}
