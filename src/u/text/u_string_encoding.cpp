// Encoding internal text (UTF-16 with lone line feeds) to UTF-8, UTF-16,
// ASCII or code page 1252 bytes, with an optional byte-order mark and the
// line endings a file wants. Each encoder walks the text twice, counting and
// then writing, so that the buffer is allocated once at its exact size.
#include <cstring>

#include "u/text/u_string.h"

namespace U_string {

namespace {

using U_char::LineEndingsCr;
using U_char::LineEndingsCrLf;

constexpr int noCodePoint = -1;

struct ByteSink {
  uint8_t* out = nullptr;
  size_t n = 0;
  void put(const uint8_t* source, size_t count) {
    if (out) std::memcpy(out + n, source, count);
    n += count;
  }
  // Characters below 128, one byte each.
  void putNarrowed(const char16_t* source, size_t count) {
    if (out)
      for (size_t i = 0; i < count; ++i) out[n + i] = uint8_t(source[i]);
    n += count;
  }
  // The bytes times over.
  void putRepeated(const char* bytes, size_t length, size_t times) {
    if (out)
      for (size_t t = 0; t < times; ++t) std::memcpy(out + n + t * length, bytes, length);
    n += length * times;
  }
};

// One code point to at most 4 bytes in one encoding.
class Encoder {
 public:
  Encoder(int encoding, bool bigEndian, int replacement)
      : encoding_(encoding), bigEndian_(bigEndian), replacement_(replacement) {}

  // A replacement the encoding cannot hold would make the output depend on
  // what the caller wanted dropped; refuse it before anything is written.
  bool isUsable() const {
    if (encoding_ < EncodingUtf8 || encoding_ > EncodingCodePage1252) return false;
    if (!holdsOneByteOnly() || replacement_ == noCodePoint) return true;
    uint8_t scratch[4];
    return replacement_ >= 0 && encodeDirect(char32_t(replacement_), scratch) == 1;
  }

  // Whether a character below 128 is its own one byte.
  bool keepsAscii() const { return encoding_ != EncodingUtf16; }

  const uint8_t* byteOrderMark(size_t* length) const {
    static const uint8_t utf8[] = {0xEF, 0xBB, 0xBF}, big[] = {0xFE, 0xFF}, little[] = {0xFF, 0xFE};
    if (encoding_ == EncodingUtf8) {
      *length = 3;
      return utf8;
    }
    if (encoding_ == EncodingUtf16) {
      *length = 2;
      return bigEndian_ ? big : little;
    }
    *length = 0;
    return nullptr;
  }

  // The number of bytes written to out; *written is the code point they
  // stand for, or noCodePoint when it was dropped.
  size_t encode(char32_t c, uint8_t* out, int* written) const {
    size_t n = encodeDirect(c, out);
    *written = int(c);
    if (n == 0 && holdsOneByteOnly()) {
      *written = replacement_;
      if (replacement_ != noCodePoint) n = encodeDirect(char32_t(replacement_), out);
    }
    return n;
  }

 private:
  bool holdsOneByteOnly() const { return encoding_ == EncodingAscii || encoding_ == EncodingCodePage1252; }

  size_t encodeDirect(char32_t c, uint8_t* out) const {
    size_t n = 0;
    int status = 1;
    switch (encoding_) {
      case EncodingUtf8: status = U_char::writeUtf8CodePoint(out, 4, c, &n); break;
      case EncodingUtf16: status = U_char::writeUtf16Bytes(out, 4, c, bigEndian_, &n); break;
      case EncodingAscii: status = U_char::writeAsciiChar(out, 4, c, &n); break;
      case EncodingCodePage1252: status = U_char::writeCodePage1252Char(out, 4, c, &n); break;
      default: break;
    }
    return status == Ok ? n : 0;
  }

  int encoding_;
  bool bigEndian_;
  int replacement_;
};

// The end of the run of units below 128 other than a line feed that starts
// at pos, four units at a time while they last.
size_t asciiRunEnd(const char16_t* wchars, size_t pos, size_t count) {
  constexpr uint64_t kLowBits = 0x0001000100010001ull, kHighBits = 0x8000800080008000ull;
  for (; pos + 4 <= count; pos += 4) {
    uint64_t word;
    std::memcpy(&word, wchars + pos, 8);
    if (word & 0xFF80FF80FF80FF80ull) break;
    // A unit equal to a line feed is a zero unit of the difference.
    const uint64_t feeds = word ^ (kLowBits * u'\n');
    if ((feeds - kLowBits) & ~feeds & kHighBits) break;
  }
  while (pos < count && wchars[pos] < 0x80 && wchars[pos] != u'\n') ++pos;
  return pos;
}

void encodeInto(ByteSink& sink, const Encoder& encoder, const char16_t* wchars, size_t count, bool byteOrderMark,
                int lineEndings) {
  if (byteOrderMark) {
    size_t length;
    const uint8_t* mark = encoder.byteOrderMark(&length);
    sink.put(mark, length);
  }
  uint8_t buffer[8];
  int previous = noCodePoint;
  auto emit = [&](char32_t c) {
    int written;
    size_t n = encoder.encode(c, buffer, &written);
    sink.put(buffer, n);
    if (written != noCodePoint) previous = written;
  };
  // Where characters below 128 are their own bytes, a run of them up to a
  // line feed is copied as it is, and the line feed gets its ending here.
  const bool keepsAscii = encoder.keepsAscii();
  size_t pos = 0;
  while (pos < count) {
    if (keepsAscii && wchars[pos] < 0x80) {
      const size_t end = asciiRunEnd(wchars, pos, count);
      if (end > pos) {
        sink.putNarrowed(wchars + pos, end - pos);
        previous = wchars[end - 1];
        pos = end;
        continue;
      }
      // A run of line feeds (files of fixed-size records hold long ones)
      // goes at once: after the first, each follows a line feed.
      size_t feeds = 0;
      while (pos < count && wchars[pos] == u'\n') ++pos, ++feeds;
      if (lineEndings == LineEndingsCrLf) {
        if (previous == '\r') sink.putRepeated("\n", 1, 1), --feeds;
        sink.putRepeated("\r\n", 2, feeds);
      } else {
        sink.putRepeated(lineEndings == LineEndingsCr ? "\r" : "\n", 1, feeds);
      }
      previous = lineEndings == LineEndingsCr ? '\r' : '\n';
      continue;
    }
    char32_t c;
    size_t used;
    if (U_char::readUtf16CodePoint(wchars, pos, count, &c, &used) != Ok) {
      ++pos;  // a lone surrogate stands for no character
      continue;
    }
    pos += used;
    if (c == U'\n' && lineEndings == LineEndingsCrLf && previous != '\r') emit(U'\r');
    if (c == U'\n' && lineEndings == LineEndingsCr) c = U'\r';
    emit(c);
  }
}

int encodeText(uint8_t** bytes, size_t* size, const Encoder& encoder, const char16_t* wchars, size_t count,
               bool byteOrderMark, int lineEndings) {
  if (!encoder.isUsable()) return 1;
  if (!wchars) count = 0;
  ByteSink counter;
  encodeInto(counter, encoder, wchars, count, byteOrderMark, lineEndings);
  ByteSink writer;
  writer.out = new uint8_t[counter.n];
  encodeInto(writer, encoder, wchars, count, byteOrderMark, lineEndings);
  *bytes = writer.out;
  *size = writer.n;
  return Ok;
}

}  // namespace

int newEncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count, int encoding,
                                     bool byteOrderMark, int lineEndings, bool bigEndian, int replacement) {
  // Only the two Unicode encodings have a byte-order mark.
  bool mark = byteOrderMark && (encoding == EncodingUtf8 || encoding == EncodingUtf16);
  return encodeText(bytes, size, Encoder(encoding, bigEndian, replacement), wchars, count, mark, lineEndings);
}

int newUtf8EncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                         bool byteOrderMark, int lineEndings) {
  return encodeText(bytes, size, Encoder(EncodingUtf8, false, noCodePoint), wchars, count, byteOrderMark, lineEndings);
}

int newUtf8EncodedTextFromInternalWcs(uint8_t** bytes, size_t* size, const char16_t* wcs, bool byteOrderMark,
                                      int lineEndings) {
  return newUtf8EncodedTextFromInternalWchars(bytes, size, wcs, U_char::wcsLength(wcs), byteOrderMark, lineEndings);
}

int newUtf16EncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                          bool byteOrderMark, int lineEndings, bool bigEndian) {
  return encodeText(bytes, size, Encoder(EncodingUtf16, bigEndian, noCodePoint), wchars, count, byteOrderMark,
                    lineEndings);
}

int newAsciiEncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                          int lineEndings, int replacement) {
  return encodeText(bytes, size, Encoder(EncodingAscii, false, replacement), wchars, count, false, lineEndings);
}

int newCodePage1252EncodedTextFromInternalWchars(uint8_t** bytes, size_t* size, const char16_t* wchars, size_t count,
                                                 int lineEndings, int replacement) {
  return encodeText(bytes, size, Encoder(EncodingCodePage1252, false, replacement), wchars, count, false, lineEndings);
}

}  // namespace U_string
