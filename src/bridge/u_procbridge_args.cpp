// Checked reading of the operations' arguments.
#include "bridge/u_procbridge_args.h"

#include <climits>
#include <cmath>

#include "u/text/u_string.h"

// These readers turn loosely typed values into plain C++ ones. The two text functions answer false
// and leave *out untouched when the input does not qualify, while fieldWidth has no failure and
// falls back to 0.
bool U_procbridge::textArgument(const U_val& value, std::u16string* out) {
  const char16_t* units = nullptr;
  size_t length = 0;
  if (value.isWcs()) {
    units = value.getWcsPermissive();
    length = units ? std::char_traits<char16_t>::length(units) : 0;
  } else if (value.isArray() && value.getArrayZ()->isString()) {
    U_array* text = value.getArrayZ();
    units = text->stringBuffer();
    length = text->stringLength();
  } else {
    return false;
  }
  std::u16string result(units ? units : u"", length);
  // A text array is copied by its stored length, so an inner 0 would survive here and cut the text
  // short for later c_str() readers.
  if (result.find(char16_t(0)) != std::u16string::npos) return false;
  *out = std::move(result);
  return true;
}

bool U_procbridge::utf8Path(const std::u16string& path, std::string* out) {
  std::string utf8 = U_string::toUtf8String(path.c_str(), path.size());
  if (U_string::fromUtf8String(utf8) != path) return false;
  *out = std::move(utf8);
  return true;
}

int U_procbridge::fieldWidth(const U_val& value) {
  if (value.isInt()) return value.getIntZ() > kMaxFieldWidth ? kMaxFieldWidth : value.getIntZ();
  if (value.isDouble()) {
    double d = value.getDoubleZ();
    if (std::isnan(d)) return 0;
    // The limits are tested before the cast, since converting an out-of-range double to int is
    // undefined. 3e9 gives 1048576 and -2.7 gives -2.
    if (d >= kMaxFieldWidth) return kMaxFieldWidth;
    if (d <= double(INT_MIN)) return INT_MIN;
    return int(d);
  }
  return 0;
}
