// SHA-1 over a byte stream: 64-byte blocks, big-endian words, the message
// padded with 0x80, zeros and its bit length.
#include "k/session/k_sha1.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Bytes gather in a 64-byte block; each time it fills, compress mixes it into the five state
// words, and finish pads the message and reads those words out. The message may come in pieces of
// any size, as the digest depends only on the bytes in their order. The free functions run one
// object per call, and sha1DigestToWcs turns the words into text.
uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

K_sha1::K_sha1() : state_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u} {}

void K_sha1::compress(const uint8_t block[64]) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
           uint32_t(block[4 * i + 3]);
  for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6u;
    }
    uint32_t t = rotl(a, 5) + f + e + k + w[i];
    // Each variable passes its old value on before it is overwritten, so the order of these
    // assignments matters.
    e = d, d = c, c = rotl(b, 30), b = a, a = t;
  }
  state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d, state_[4] += e;
}

void K_sha1::update(const void* bytes, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  length_ += uint64_t(count) * 8;
  while (count > 0) {
    size_t take = std::min(count, sizeof block_ - used_);
    std::memcpy(block_ + used_, p, take);
    used_ += take, p += take, count -= take;
    // The block is emptied as soon as it is full, so used_ stays below 64 and the next take is at
    // least 1.
    if (used_ == sizeof block_) {
      compress(block_);
      used_ = 0;
    }
  }
}

void K_sha1::finish(uint32_t words[5]) {
  // Read before the padding, which goes through update and so adds to length_ as well.
  uint64_t bits = length_;
  static const uint8_t pad = 0x80;
  static const uint8_t zero = 0;
  // The padding can spill into another block: a 60-byte message stands at 61 after the 0x80, three
  // zeros fill the block, and 56 more bring it to the length's place.
  update(&pad, 1);
  while (used_ != 56) update(&zero, 1);
  uint8_t lengthBytes[8];
  for (int i = 0; i < 8; ++i) lengthBytes[i] = uint8_t(bits >> (56 - 8 * i));
  update(lengthBytes, 8);
  for (int i = 0; i < 5; ++i) words[i] = state_[i];
}

std::string K_sha1::hexDigest(const void* bytes, size_t count) {
  K_sha1 sha;
  sha.update(bytes, count);
  uint32_t w[5];
  sha.finish(w);
  char text[41];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x%08x", w[0], w[1], w[2], w[3], w[4]);
  return text;
}

void sha1OfBytesToDigest(const void* bytes, uint32_t length, K_sha1Digest* out) {
  K_sha1 sha;
  if (length) sha.update(bytes, length);
  sha.finish(out->words);
}

void sha1OfBytes(const void* bytes, uint32_t length, K_sha1Digest* out) {
  K_sha1Digest digest;
  sha1OfBytesToDigest(bytes, length, &digest);
  *out = digest;
}

int sha1DigestToWcs(char16_t* out, int capacity, const K_sha1Digest& digest) {
  if (!out || capacity <= 40) return 1;
  static const char kDigits[] = "0123456789abcdef";
  // The highest four bits come first: the shift runs from 28 down to 0.
  for (int w = 0; w < 5; ++w)
    for (int i = 0; i < 8; ++i) out[8 * w + i] = char16_t(kDigits[(digest.words[w] >> (28 - 4 * i)) & 0xFu]);
  out[40] = 0;
  return 0;
}
