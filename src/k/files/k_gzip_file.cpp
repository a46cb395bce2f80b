// The gzip inflater and the platform's gzip-aware whole-file reader, on zlib.
// Input goes to zlib a slice at a time and the output grows as it arrives, so
// a forged trailer can neither overrun the block nor make the reader allocate
// more than the data inflates to; zlib checks every member's trailer.
#include <zlib.h>

#include <algorithm>
#include <cstring>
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

// Room for the output at the start: what small files need, and a forged
// trailer costs no more than this until real output arrives.
constexpr uint32_t kFirstOutputBlock = 64 * 1024;

// A block of bytes that grows as the inflater fills it, never beyond a cap.
class OutputBlock {
 public:
  explicit OutputBlock(uint32_t cap) : cap_(cap) {}
  ~OutputBlock() { delete[] bytes_; }
  OutputBlock(const OutputBlock&) = delete;
  OutputBlock& operator=(const OutputBlock&) = delete;

  // Room for more, double the size up to the cap: false when already at the
  // cap or the allocation fails. used bytes are kept.
  bool grow(uint32_t used) {
    if (size_ >= cap_) return false;
    uint64_t wanted = size_ == 0 ? kFirstOutputBlock : uint64_t(size_) * 2;
    uint32_t grown = static_cast<uint32_t>(std::min<uint64_t>(wanted, cap_));
    uint8_t* fresh = new (std::nothrow) uint8_t[grown];
    if (!fresh) return false;
    if (used > 0) std::memcpy(fresh, bytes_, used);
    delete[] bytes_;
    bytes_ = fresh;
    size_ = grown;
    return true;
  }
  uint8_t* bytes() const { return bytes_; }
  uint32_t size() const { return size_; }
  // The block, to the caller (delete[]).
  uint8_t* release() {
    uint8_t* out = bytes_;
    bytes_ = nullptr;
    size_ = 0;
    return out;
  }

 private:
  uint32_t cap_;
  uint8_t* bytes_ = nullptr;
  uint32_t size_ = 0;
};

// Runs the inflater over all the bytes, member after member (a gzip file may
// be several members one after another, as concatenated files are), into a
// block that grows as output arrives, never beyond cap bytes. zlib checks each
// member's checksum and size against its trailer. Bytes after a member that
// do not begin another member fail the call, as does a stream cut short.
bool inflateMembers(z_stream* z, const uint8_t* bytes, uint64_t length, OutputBlock* out, uint32_t cap,
                    uint32_t* outUsed) {
  uint64_t fed = 0;
  uint32_t used = 0;
  z->next_out = nullptr;
  z->avail_out = 0;
  for (;;) {
    if (z->avail_in == 0) {
      if (fed == length) return false;  // the stream stops short of its end
      uint32_t slice = static_cast<uint32_t>(std::min<uint64_t>(kInputSlice, length - fed));
      z->next_in = const_cast<Bytef*>(bytes + fed);
      z->avail_in = slice;
      fed += slice;
    }
    if (z->avail_out == 0) {
      if (used >= cap || !out->grow(used)) return false;
      z->next_out = out->bytes() + used;
      z->avail_out = out->size() - used;
    }
    int ret = inflate(z, Z_NO_FLUSH);
    used = out->size() - z->avail_out;
    if (ret == Z_STREAM_END) {
      uint64_t at = fed - z->avail_in;
      if (at == length) break;
      if (!K_gzip::looksGzipped(bytes + at, length - at) || inflateReset(z) != Z_OK) return false;
      continue;
    }
    if (ret != Z_OK) return false;
  }
  *outUsed = used;
  return true;
}

}  // namespace

namespace K_gzip {

bool looksGzipped(const uint8_t* bytes, uint64_t length) {
  return bytes && length > 6 && bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 0x08;
}

int newGunzipped(const uint8_t* bytes, uint64_t length, uint8_t** outBytes, uint32_t* outLength, uint32_t cap) {
  if (!outBytes || !outLength || !looksGzipped(bytes, length)) return 1;
  cap = std::min(cap, kMaxInflatedSize);
  // The last member's trailer states at least what that member holds.
  if (trailerSize(bytes, length) > cap) return 1;
  z_stream z{};
  if (inflateInit2(&z, kGzipWindowBits) != Z_OK) return 1;
  OutputBlock out(cap);
  uint32_t size = 0;
  bool inflated = inflateMembers(&z, bytes, length, &out, cap, &size);
  bool ended = inflateEnd(&z) == Z_OK;
  if (!inflated || !ended) return 1;
  // The block grew by doubling: hand over one of exactly the output's size.
  uint8_t* block = nullptr;
  if (size > 0 && out.size() == size) {
    block = out.release();
  } else {
    block = new (std::nothrow) uint8_t[size > 0 ? size : 1];
    if (!block) return 1;
    if (size > 0) std::memcpy(block, out.bytes(), size);
  }
  *outBytes = block;
  *outLength = size;
  return Ok;
}

}  // namespace K_gzip

int K_gzip::readFileGunzipping(K_platformApi& platform, uint8_t** outBytes, uint32_t* outLength,
                               const char16_t* pathname, uint32_t cap) {
  uint8_t* raw = nullptr;
  uint32_t rawLength = 0;
  int status = platform.newReadBinaryFile(&raw, &rawLength, pathname);
  if (status != Ok) return status;
  if (!K_gzip::looksGzipped(raw, rawLength)) {
    if (rawLength > cap) {
      delete[] raw;
      return 1;
    }
    *outBytes = raw;
    *outLength = rawLength;
    return Ok;
  }
  uint8_t* inflated = nullptr;
  uint32_t inflatedLength = 0;
  status = K_gzip::newGunzipped(raw, rawLength, &inflated, &inflatedLength, cap);
  delete[] raw;
  if (status != Ok) return 1;
  *outBytes = inflated;
  *outLength = inflatedLength;
  return Ok;
}
