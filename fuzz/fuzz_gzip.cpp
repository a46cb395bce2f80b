// libFuzzer target for the gzip inflater. Any bytes must give either 1 with
// the outputs untouched or a block never over the cap, as large as the last
// member's trailer states (exactly that for a file of one member) or larger
// by the members before it; what inflates must gzip again and inflate back to
// the same bytes. The tests set a malloc limit far below the cap and above what
// their inputs can inflate to, so a block sized by the trailer rather than by
// the data ends the run.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "k/files/k_gzip.h"
#include "u/value/u_val.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The bytes as a gzip member made by zlib itself.
std::vector<uint8_t> gzipped(const uint8_t* bytes, uint32_t length) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) fail("deflateInit2");
  std::vector<uint8_t> out(deflateBound(&z, length) + 32);
  z.next_in = const_cast<Bytef*>(bytes);
  z.avail_in = length;
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) fail("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void checkAgain(const uint8_t* inflated, uint32_t length) {
  std::vector<uint8_t> again = gzipped(inflated, length);
  uint8_t* back = nullptr;
  uint32_t backLength = 0;
  if (K_gzip::newGunzipped(again.data(), again.size(), &back, &backLength) != Ok)
    fail("zlib's own gzip of the output did not inflate");
  if (backLength != length || std::memcmp(back, inflated, length) != 0)
    fail("zlib's own gzip of the output inflated to other bytes");
  delete[] back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* const untouched = reinterpret_cast<uint8_t*>(0x1);
  uint8_t* out = untouched;
  uint32_t length = 77;
  int status = K_gzip::newGunzipped(data, size, &out, &length);
  if (status != Ok) {
    if (out != untouched || length != 77) fail("a failed call changed its outputs");
    return 0;
  }
  if (!K_gzip::looksGzipped(data, size)) fail("inflated bytes that do not look gzipped");
  if (length > K_gzip::kMaxInflatedSize) fail("inflated beyond the cap");
  uint32_t stated = uint32_t(data[size - 4]) | uint32_t(data[size - 3]) << 8 | uint32_t(data[size - 2]) << 16 |
                    uint32_t(data[size - 1]) << 24;
  if (length < stated) fail("the size is less than the last trailer's");
  checkAgain(out, length);
  delete[] out;
  return 0;
}
