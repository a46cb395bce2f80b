// Out-of-line members of the dynamic value: truth, permissive reads, text
// views and shared-object helpers.
#include "u/value/u_val.h"

#include <cmath>
#include <cstdio>

constinit const U_val U::undefinedValue;

int U::truncateDoubleToInt(double d) {
  // The range test is written so that NaN fails it too.
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int>(d);
}

bool U_val::isTruthy() const {
  switch (tag_) {
    case TagInt: return u_.i != 0;
    case TagDouble: return u_.d != 0.0 && !std::isnan(u_.d);
    case TagBool: return u_.b;
    case TagSymbol: return u_.sym != nullptr;
    case TagWcs: return u_.wcs == nullptr || u_.wcs[0] != 0;
    case TagMap:
    case TagArray: return true;
    case TagPointer: return u_.ptr != nullptr;
    case TagSharedPtr: return true;
    default: return false;
  }
}

int U_val::intPermissive(int* out) const {
  if (tag_ == TagInt) {
    *out = u_.i;
    return Ok;
  }
  if (tag_ == TagDouble) {
    *out = U::truncateDoubleToInt(u_.d);
    return Ok;
  }
  return 1;
}

const char16_t* U_val::getWcsPermissive() const {
  switch (tag_) {
    case TagWcs: return u_.wcs;
    case TagArray: return u_.array->stringBuffer();
    case TagSymbol: return u_.sym->name_;
    default: return nullptr;
  }
}

int U_val::compareSharedPtrs(std::shared_ptr<void> a, std::shared_ptr<void> b) {
  auto pa = reinterpret_cast<uintptr_t>(a.get());
  auto pb = reinterpret_cast<uintptr_t>(b.get());
  return pa < pb ? -1 : (pa == pb ? 0 : 1);
}

void U::extractionTypeMismatch(const char* requested, const char* stored) {
  // Each name gets at most 100 bytes so the message always fits its buffer.
  char text[256];
  std::snprintf(text, sizeof text, "ERROR: can't extract to typeid '%.100s' from typeid '%.100s'", requested, stored);
  char16_t wide[256];
  size_t i = 0;
  for (; text[i] && i + 1 < sizeof wide / sizeof wide[0]; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  wide[i] = 0;
  U::panic(__FILE__, __LINE__, U_array{U_val(static_cast<const char16_t*>(wide))});
}
