// The gzip inflater and the platform's gzip-aware whole-file reader, on zlib.
// Input goes to zlib a slice at a time and the output is bounded by the size
// the trailer states, so a forged trailer can neither overrun the block nor
// make the reader allocate without limit.
#include <zlib.h>

#include <algorithm>
#include <new>

#include "k/files/k_gzip.h"
#include "k/platform/k_platform_api.h"

namespace {

constexpr uint32_t kInputSlice = 64 * 1024;
constexpr int kGzipWindowBits = 31;  // 15-bit window, gzip wrapper only

uint32_t trailerSize(const uint8_t* bytes, uint64_t length) {
  const uint8_t* t = bytes + length - 4;
  return uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
}

// Runs the inflater over all the bytes into out (capacity bytes). A byte
// beyond the capacity lands in a one-byte spill slot and fails the call.
bool inflateAll(z_stream* z, const uint8_t* bytes, uint64_t length, uint8_t* out, uint32_t capacity) {
  uint8_t spill = 0;
  bool spilling = false;
  uint64_t fed = 0;
  z->next_out = out;
  z->avail_out = capacity;
  for (;;) {
    if (z->avail_in == 0) {
      if (fed == length) return false;  // the stream stops short of its end
      uint32_t slice = static_cast<uint32_t>(std::min<uint64_t>(kInputSlice, length - fed));
      z->next_in = const_cast<Bytef*>(bytes + fed);
      z->avail_in = slice;
      fed += slice;
    }
    if (z->avail_out == 0) {
      if (spilling) return false;
      spilling = true;
      z->next_out = &spill;
      z->avail_out = 1;
    }
    int ret = inflate(z, Z_NO_FLUSH);
    if (ret == Z_STREAM_END) break;
    if (ret != Z_OK) return false;
  }
  bool spilled = spilling && z->avail_out == 0;
  return !spilled && z->avail_in == 0 && fed == length && z->total_out == capacity;
}

}  // namespace

namespace K_gzip {

bool looksGzipped(const uint8_t* bytes, uint64_t length) {
  return bytes && length > 6 && bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 0x08;
}

int newGunzipped(const uint8_t* bytes, uint64_t length, uint8_t** outBytes, uint32_t* outLength) {
  if (!outBytes || !outLength || !looksGzipped(bytes, length)) return 1;
  uint32_t size = trailerSize(bytes, length);
  if (size > kMaxInflatedSize) return 1;
  uint8_t* out = new (std::nothrow) uint8_t[size ? size : 1];
  if (!out) return 1;
  z_stream z{};
  if (inflateInit2(&z, kGzipWindowBits) != Z_OK) {
    delete[] out;
    return 1;
  }
  bool inflated = inflateAll(&z, bytes, length, out, size);
  bool ended = inflateEnd(&z) == Z_OK;
  if (!inflated || !ended) {
    delete[] out;
    return 1;
  }
  *outBytes = out;
  *outLength = size;
  return Ok;
}

}  // namespace K_gzip

int K_platformApi::readFileGunzipping(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) {
  uint8_t* raw = nullptr;
  uint32_t rawLength = 0;
  int status = newReadBinaryFile(&raw, &rawLength, pathname);
  if (status != Ok) return status;
  if (!K_gzip::looksGzipped(raw, rawLength)) {
    *outBytes = raw;
    *outLength = rawLength;
    return Ok;
  }
  uint8_t* inflated = nullptr;
  uint32_t inflatedLength = 0;
  status = K_gzip::newGunzipped(raw, rawLength, &inflated, &inflatedLength);
  delete[] raw;
  if (status != Ok) return 1;
  *outBytes = inflated;
  *outLength = inflatedLength;
  return Ok;
}
