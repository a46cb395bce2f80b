// K_sha1: the SHA-1 digest, which makes the session and machine ids and the
// digests of pixmaps, and the digest record with its byte-buffer helpers. Not
// for anything that must resist a deliberate collision.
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

// The five words of a SHA-1 digest, h0 to h4.
struct K_sha1Digest {
  uint32_t words[5] = {0, 0, 0, 0, 0};
};

void sha1OfBytes(const void* bytes, uint32_t length, K_sha1Digest* out);
void sha1OfBytesToDigest(const void* bytes, uint32_t length, K_sha1Digest* out);
// The five words as 40 lower-case hexadecimal digits and a terminator; 1,
// nothing written, when the capacity is 40 units or less.
int sha1DigestToWcs(char16_t* out, int capacity, const K_sha1Digest& digest);
