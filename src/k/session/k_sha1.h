// K_sha1: the SHA-1 digest, which makes the session and machine ids. Not for
// anything that must resist a deliberate collision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class K_sha1 {
 public:
  K_sha1();
  void update(const void* bytes, size_t count);
  // Ends the message; the object is spent afterwards.
  void finish(uint32_t words[5]);

  // The digest of the bytes as 40 lower-case hexadecimal digits.
  static std::string hexDigest(const void* bytes, size_t count);

 private:
  void compress(const uint8_t block[64]);

  uint32_t state_[5];
  uint64_t length_ = 0;
  uint8_t block_[64];
  size_t used_ = 0;
};
