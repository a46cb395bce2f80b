// The values of a map printed, joined by a separator and copied into a
// caller's buffer.
#include <cstring>

#include "u/text/u_string.h"
#include "u/value/u_val.h"

int U_map::joinValuesIntoWcs(char16_t* buffer, uint32_t n, const char16_t* separator, bool lowerCase) const {
  U_array values;
  for (U_mapIterator it = begin(); !it.atEnd(); it.next()) values.setAtIndex(values.length(), it.getValue());
  U_array* joined = values.newJoinPrintify(separator);
  U_val hold(false, joined);
  char16_t* text = joined->stringBuffer();
  if (lowerCase) U_string::toLowerCaseUnicodeInPlace(text);
  uint32_t length = joined->stringLength();
  if (!buffer || length >= n) return 1;
  std::memcpy(buffer, text, (size_t(length) + 1) * sizeof(char16_t));
  return Ok;
}
