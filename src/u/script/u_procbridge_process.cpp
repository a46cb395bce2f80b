// Reading and writing the bridge's exchange files. The bridge process itself
// is started and waited for by the os layer (os_process.h).
#include <cstdint>

#include "os/os_files.h"
#include "os/os_io.h"
#include "u/script/u_procbridge_support.h"

int U_procbridge::writeUtf16(int fd, const char16_t* units, size_t count) {
  std::string bytes;
  bytes.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    bytes.push_back(char(units[i] & 0xFF));
    bytes.push_back(char(units[i] >> 8));
  }
  return Os::writeAll(fd, bytes.data(), bytes.size()) == 0 ? 0 : 1;
}

int U_procbridge::readWholeFile(const std::string& path, std::string* bytes) {
  // A table answer is large, but a file beyond this is no answer at all.
  constexpr size_t kMaxAnswerBytes = size_t(1) << 30;
  return Os::readWholeFile(path, bytes, kMaxAnswerBytes) == 0 ? 0 : 1;
}

std::u16string U_procbridge::unitsFromUtf16le(const std::string& bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t unit = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  return units;
}
