// Text in the byte encodings other programs and devices read: the system's
// converter (iconv) from code points to a named character set.
#pragma once

#include <cstddef>
#include <string>

namespace Os {

// Appends the code points in the named character set ("UTF-8", "CP1252",
// "CP932" ...) to *out. A code point the set cannot hold (or that is no
// character: a surrogate, above U+10FFFF) becomes a '?' and is counted in
// *replaced. 0, or the error number: EINVAL for a character set the system
// does not know (*out is then unchanged).
int encodeCodePoints(std::string* out, size_t* replaced, const char* charset, const char32_t* codePoints, size_t count);

}  // namespace Os
