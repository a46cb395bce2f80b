// PSD files, our own reader and writer. The reader takes the merged image a
// PSD file carries after its layers: RGB or greyscale, 8 or 16 bits a
// channel, raw or run-length (PackBits) compressed, with at most one channel
// beyond the colour, which is the alpha. Every length, count and offset is
// checked against the file before it is read, and the declared size against
// K_pixmap::sizeAllowed before pixel memory is taken. A file of more
// channels (spot colours the merged image does not show), another colour
// mode or another depth is refused. The writer writes an uncompressed RGB
// image of four channels, the fourth its alpha, as one layer and as the
// merged image, with no colour table and no resources.
#include <cstring>
#include <new>
#include <vector>

#include "k/pixmap/k_image_formats.h"

namespace {

constexpr uint32_t kHeaderBytes = 26;
constexpr uint32_t kModeGrey = 1;
constexpr uint32_t kModeRgb = 3;

uint32_t bigEndian(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

uint8_t* putBig(uint8_t* at, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) *at++ = uint8_t(value >> (8 * i));
  return at;
}

struct PsdHeader {
  uint32_t channels, height, width, depth, mode;
};

bool readHeader(const uint8_t* bytes, uint32_t length, PsdHeader* h) {
  // "8BPS", version 1 (2 is the large-document form, not read), six
  // reserved bytes, channels, height, width, depth, colour mode.
  if (!bytes || length < kHeaderBytes || std::memcmp(bytes, "8BPS", 4) != 0 || bigEndian(bytes + 4, 2) != 1)
    return false;
  h->channels = bigEndian(bytes + 12, 2);
  h->height = bigEndian(bytes + 14, 4);
  h->width = bigEndian(bytes + 18, 4);
  h->depth = bigEndian(bytes + 22, 2);
  h->mode = bigEndian(bytes + 24, 2);
  return true;
}

// One row of PackBits from in[0, inLength) into out[0, outLength): false
// unless the row fills exactly.
bool unpackRow(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength) {
  uint32_t i = 0, o = 0;
  while (o < outLength) {
    if (i >= inLength) return false;
    const int n = int8_t(in[i++]);
    if (n >= 0) {
      const uint32_t count = uint32_t(n) + 1;
      if (count > inLength - i || count > outLength - o) return false;
      std::memcpy(out + o, in + i, count);
      i += count, o += count;
    } else if (n != -128) {
      const uint32_t count = uint32_t(1 - n);
      if (i >= inLength || count > outLength - o) return false;
      std::memset(out + o, in[i++], count);
      o += count;
    }
  }
  return true;
}

// Channel c's samples into the pixels: colour channels by mode, the one
// after them the alpha.
void storeRow(const uint8_t* samples, uint32_t bytesPerSample, uint32_t c, uint32_t mode, uint32_t* row,
              int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t v = samples[size_t(x) * bytesPerSample];  // of 16 bits, the high byte
    uint32_t& p = row[x];
    if (mode == kModeGrey && c == 0) p = (p & 0xFF000000u) | v << 16 | v << 8 | v;
    else if (mode == kModeRgb && c < 3) p = (p & ~(0xFFu << (16 - 8 * c))) | v << (16 - 8 * c);
    else p = (p & 0x00FFFFFFu) | v << 24;
  }
}

}  // namespace

int K_imageFormats::peekPsdSize(const uint8_t* bytes, uint32_t length, int64_t* width, int64_t* height) {
  PsdHeader h;
  if (!readHeader(bytes, length, &h)) return 1;
  const uint32_t colours = h.mode == kModeRgb ? 3 : h.mode == kModeGrey ? 1 : 0;
  if (colours == 0 || h.channels < colours || h.channels > colours + 1 || (h.depth != 8 && h.depth != 16)) return 1;
  *height = h.height;
  *width = h.width;
  return 0;
}

int K_imageFormats::decodePsd(const uint8_t* bytes, uint32_t length, K_pixmap* out) {
  int64_t w = 0, h = 0;
  if (!out || peekPsdSize(bytes, length, &w, &h) != 0 || !K_pixmap::sizeAllowed(w, h)) return 1;
  PsdHeader header;
  readHeader(bytes, length, &header);
  // Colour-mode data, image resources, layers and masks: each a length and
  // what it says, skipped.
  uint64_t at = kHeaderBytes;
  for (int section = 0; section < 3; ++section) {
    if (at + 4 > length) return 1;
    at += 4 + uint64_t(bigEndian(bytes + at, 4));
  }
  if (at + 2 > length) return 1;
  const uint32_t compression = bigEndian(bytes + at, 2);
  at += 2;
  if (compression > 1) return 1;  // ZIP forms are not read
  const uint32_t bytesPerSample = header.depth / 8;
  const uint64_t rowBytes = uint64_t(w) * bytesPerSample;
  const uint64_t rows = uint64_t(h) * header.channels;
  // Run-length data starts with the packed length of every row of every channel.
  uint64_t countsAt = at;
  if (compression == 1) {
    at += 2 * rows;
  }
  if (at > length) return 1;
  if (compression == 0 && rowBytes * rows > length - at) return 1;
  K_pixmap p = K_pixmap::newPixmap(int32_t(w), int32_t(h));
  if (!p.pixels_) return 1;
  K_pixmap::fill(p, 0xFF000000u);
  std::vector<uint8_t> row;
  bool ok = true;
  try {
    row.resize(size_t(rowBytes));
  } catch (...) {
    ok = false;
  }
  for (uint32_t c = 0; ok && c < header.channels; ++c)
    for (int32_t y = 0; ok && y < p.height_; ++y) {
      const uint8_t* samples = nullptr;
      if (compression == 0) {
        samples = bytes + at;
        at += rowBytes;
      } else {
        const uint32_t packed = bigEndian(bytes + countsAt, 2);
        countsAt += 2;
        ok = packed <= length - at && unpackRow(bytes + at, packed, row.data(), uint32_t(rowBytes));
        at += packed;
        samples = row.data();
      }
      if (ok) storeRow(samples, bytesPerSample, c, header.mode, p.pixels_ + size_t(y) * size_t(p.stride_), p.width_);
    }
  if (!ok) {
    K_pixmap::freePixmap(&p);
    return 1;
  }
  *out = p;
  return 0;
}

int K_imageFormats::encodePsd(const K_pixmap& p, uint8_t** outBytes, uint32_t* outLength) {
  const uint64_t plane = uint64_t(p.width_) * uint64_t(p.height_);
  // The layer record: bounds, channel count, four channel entries, blend
  // signature and mode, opacity, clipping, flags, filler, the extra data's
  // length and the extra data (empty mask, empty blending ranges, an empty
  // name padded to four bytes).
  constexpr uint64_t kLayerRecordBytes = 16 + 2 + 4 * 6 + 4 + 4 + 4 + 4 + 12;
  const uint64_t layerInfo = 2 + kLayerRecordBytes + 4 * (2 + plane);
  // Its own length, the layer information's length and content, an empty
  // global mask.
  const uint64_t layerSection = 4 + 4 + layerInfo + 4;
  const uint64_t total = kHeaderBytes + 4 + 4 + layerSection + 2 + 4 * plane;
  if (total > 0xFFFFFFFFu) return 1;
  uint8_t* bytes = new (std::nothrow) uint8_t[size_t(total)];
  if (!bytes) return 1;
  uint8_t* const end = bytes + total;
  const int kShifts[] = {16, 8, 0, 24};  // red, green, blue, alpha
  const auto putPlane = [&p](uint8_t* at, int shift) {
    for (int32_t y = 0; y < p.height_; ++y) {
      const uint32_t* row = p.pixels_ + size_t(y) * size_t(p.stride_);
      for (int32_t x = 0; x < p.width_; ++x) *at++ = uint8_t(row[x] >> shift);
    }
    return at;
  };
  uint8_t* at = bytes;
  std::memcpy(at, "8BPS", 4);
  at = putBig(at + 4, 1, 2);       // version
  std::memset(at, 0, 6), at += 6;  // reserved
  at = putBig(at, 4, 2);           // channels: red, green, blue, alpha
  at = putBig(at, uint32_t(p.height_), 4);
  at = putBig(at, uint32_t(p.width_), 4);
  at = putBig(at, 8, 2);  // bits a channel
  at = putBig(at, kModeRgb, 2);
  at = putBig(at, 0, 4);  // no colour-mode data
  at = putBig(at, 0, 4);  // no image resources
  // One layer of the whole image. Its count is written negative: the first
  // alpha channel then holds the merged image's transparency, which is how
  // other programs know the fourth channel for alpha.
  at = putBig(at, uint32_t(layerSection - 4), 4);
  at = putBig(at, uint32_t(layerInfo), 4);
  at = putBig(at, 0xFFFF, 2);  // -1 layers
  at = putBig(at, 0, 4), at = putBig(at, 0, 4);
  at = putBig(at, uint32_t(p.height_), 4), at = putBig(at, uint32_t(p.width_), 4);
  at = putBig(at, 4, 2);
  for (uint32_t id : {0u, 1u, 2u, 0xFFFFu}) {  // 0xFFFF: -1, the transparency mask
    at = putBig(at, id, 2);
    at = putBig(at, uint32_t(2 + plane), 4);
  }
  std::memcpy(at, "8BIMnorm", 8), at += 8;
  at = putBig(at, 0xFF000000u, 4);  // opaque, no clipping, no flags
  at = putBig(at, 12, 4);
  std::memset(at, 0, 12), at += 12;
  for (int shift : kShifts) at = putPlane(putBig(at, 0, 2), shift);
  at = putBig(at, 0, 4);  // no global layer mask
  // The merged image, uncompressed, the planes one after another.
  at = putBig(at, 0, 2);
  for (int shift : kShifts) at = putPlane(at, shift);
  if (at != end) {  // the lengths above and the writing disagree
    delete[] bytes;
    return 1;
  }
  *outBytes = bytes;
  *outLength = uint32_t(total);
  return 0;
}
