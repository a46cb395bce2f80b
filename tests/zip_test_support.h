// Hostile archives for the tests of archive readers: an entry whose stated
// uncompressed size is not its real one, in both its local header and its
// central directory record, so that the archive still passes the
// consistency check.
#pragma once

#include <cstdint>
#include <string>

namespace zipTest {

inline uint32_t read16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }

inline void put32(std::string* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
}

// The archive bytes with the entry's stated size replaced; false when the
// entry's two records were not both found.
inline bool stateSize(std::string* archive, const std::string& name, uint32_t size) {
  int patched = 0;
  // Local header: signature, name length at 26, size at 22, name at 30.
  // Central record: signature, name length at 28, size at 24, name at 46.
  struct Record {
    const char* signature;
    size_t nameLength, sizeAt, nameAt;
  } records[] = {{"PK\x03\x04", 26, 22, 30}, {"PK\x01\x02", 28, 24, 46}};
  for (const Record& r : records)
    for (size_t at = archive->find(r.signature); at != std::string::npos; at = archive->find(r.signature, at + 4)) {
      if (at + r.nameAt + name.size() > archive->size()) break;
      if (read16(*archive, at + r.nameLength) != name.size() || archive->compare(at + r.nameAt, name.size(), name) != 0)
        continue;
      put32(archive, at + r.sizeAt, size);
      ++patched;
      break;
    }
  return patched == 2;
}

}  // namespace zipTest
