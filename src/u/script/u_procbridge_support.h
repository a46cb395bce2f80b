// The exchange files of the bridge launcher: the request written as UTF-16LE
// code units, the answer read back whole.
#pragma once

#include <cstddef>
#include <string>

namespace U_procbridge {

// Writes the code units little-endian; 0, or 1 when not all were written.
int writeUtf16(int fd, const char16_t* units, size_t count);
// The whole file: 0, or 1 when it cannot be opened or read or is too large.
int readWholeFile(const std::string& path, std::string* bytes);
// The code units of UTF-16LE bytes up to the first 0 unit or the end (an odd
// last byte is dropped), 0-terminated.
std::u16string unitsFromUtf16le(const std::string& bytes);

}  // namespace U_procbridge
