// Decoding UTF-8, UTF-16, ASCII and code page 1252 bytes to internal text,
// and guessing which of them a file holds. Decoders never fail: bytes that do
// not decode are dropped, line breaks become lone line feeds and control
// characters vanish, so that what reaches the rest of the program is clean.
#include <algorithm>
#include <array>
#include <cstring>

#include "u/text/u_string.h"

namespace U_string {

namespace {

// Receives decoded code points and writes internal text into room the
// decoder made for the most units its bytes can give.
struct InternalTextSink {
  char16_t* out = nullptr;
  size_t n = 0;
  bool pendingCr = false;

  void putUnit(char16_t c) {
    out[n] = c;
    ++n;
  }
  // Plain ASCII bytes (plainRunEnd), one unit each; never after a CR.
  void putPlainRun(const uint8_t* from, size_t count) {
    std::copy(from, from + count, out + n);
    n += count;
  }
  void put(char32_t c) {
    if (pendingCr) {
      pendingCr = false;
      putUnit(u'\n');
      if (c == U'\n') return;  // CR LF is one line break
    }
    if (c == U'\r') {
      pendingCr = true;
      return;
    }
    if (c >= 0x10000) {
      putUnit(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      putUnit(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else if (U_char::isNotControl(char16_t(c))) {
      putUnit(char16_t(c));
    }
  }
  void finish() {
    if (pendingCr) putUnit(u'\n');
    pendingCr = false;
  }
};

bool startsWithUtf8Mark(const uint8_t* bytes, size_t size) {
  return size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

bool startsWithUtf16Mark(const uint8_t* bytes, size_t size) {
  int bigEndian;
  return U_char::readUtf16Bom(bytes, size, &bigEndian) == Ok;
}

bool hasZeroBeforeLastByte(const uint8_t* bytes, size_t size) {
  return size > 1 && std::memchr(bytes, 0, size - 1) != nullptr;
}

// The counts of zero bytes at even and at odd offsets.
void countZeros(const uint8_t* bytes, size_t size, size_t* even, size_t* odd) {
  *even = *odd = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    *even += bytes[i] == 0;
    *odd += bytes[i + 1] == 0;
  }
}

// The bytes every decoding of 8-bit text passes over as they are: printable
// ASCII, tab and line feed. Most stored text is made of them, so runs of them
// are found eight bytes at a time, by table rather than by comparisons.
constexpr std::array<uint8_t, 256> kPlainAscii = [] {
  std::array<uint8_t, 256> table{};
  for (int b = 0x20; b < 0x7F; ++b) table[size_t(b)] = 1;
  table[size_t('\t')] = table[size_t('\n')] = 1;
  return table;
}();

// The end of the run of plain ASCII bytes that starts at pos.
size_t plainRunEnd(const uint8_t* bytes, size_t pos, size_t size) {
  for (; pos + 8 <= size; pos += 8) {
    const uint8_t* b = bytes + pos;
    if (!(kPlainAscii[b[0]] & kPlainAscii[b[1]] & kPlainAscii[b[2]] & kPlainAscii[b[3]] & kPlainAscii[b[4]] &
          kPlainAscii[b[5]] & kPlainAscii[b[6]] & kPlainAscii[b[7]]))
      break;
  }
  while (pos < size && kPlainAscii[bytes[pos]]) ++pos;
  return pos;
}

// The end of the run of 7-bit bytes that starts at pos.
size_t sevenBitRunEnd(const uint8_t* bytes, size_t pos, size_t size) {
  for (; pos + 8 <= size; pos += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + pos, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (pos < size && bytes[pos] < 0x80) ++pos;
  return pos;
}

// Passes the run of plain bytes at pos to the sink (when no CR waits for
// its LF) and answers where it ended.
size_t putPlainRun(const uint8_t* bytes, size_t pos, size_t size, InternalTextSink& sink) {
  if (sink.pendingCr) return pos;
  const size_t end = plainRunEnd(bytes, pos, size);
  sink.putPlainRun(bytes + pos, end - pos);
  return end;
}

void utf8Source(const uint8_t* bytes, size_t size, InternalTextSink& sink) {
  size_t pos = startsWithUtf8Mark(bytes, size) ? 3 : 0;
  while (pos < size) {
    // One byte, one unit; runs of printable units, tabs and line feeds go
    // over without a look at line breaks.
    if (bytes[pos] < 0x80) {
      pos = putPlainRun(bytes, pos, size, sink);
      if (pos < size && bytes[pos] < 0x80) sink.put(char32_t(bytes[pos++]));
      continue;
    }
    char32_t c;
    size_t used;
    if (U_char::readUtf8CodePoint(bytes, pos, size, &c, &used) == Ok) {
      sink.put(c);
      pos += used;
    } else {
      ++pos;
    }
  }
}

void utf16Source(const uint8_t* bytes, size_t size, bool bigEndian, InternalTextSink& sink) {
  if (size < 2) return;
  size_t pos = startsWithUtf16Mark(bytes, size) ? 2 : 0;
  auto unitAt = [&](size_t i) {
    return bigEndian ? char16_t((bytes[i] << 8) | bytes[i + 1]) : char16_t((bytes[i + 1] << 8) | bytes[i]);
  };
  while (pos + 1 < size) {
    char16_t unit = unitAt(pos);
    pos += 2;
    if (U_char::isHighSurrogate(unit) && pos + 1 < size && U_char::isLowSurrogate(unitAt(pos))) {
      sink.put(U_char::combineSurrogates(unit, unitAt(pos)));
      pos += 2;
    } else if (!U_char::isSurrogate(unit)) {
      sink.put(unit);
    }
  }
}

// An 8-bit decoding: each byte read alone (read answers Ok with its code
// point, or 1 for a byte that is dropped).
template <class Read>
void byteSource(const uint8_t* bytes, size_t size, InternalTextSink& sink, Read read) {
  size_t pos = 0;
  while (pos < size) {
    pos = putPlainRun(bytes, pos, size, sink);
    if (pos == size) break;
    char32_t c;
    if (read(bytes[pos], &c) == Ok) sink.put(c);
    ++pos;
  }
}

void asciiSource(const uint8_t* bytes, size_t size, InternalTextSink& sink) {
  byteSource(bytes, size, sink, U_char::readAsciiChar);
}

void codePage1252Source(const uint8_t* bytes, size_t size, InternalTextSink& sink) {
  byteSource(bytes, size, sink, U_char::readCodePage1252Char);
}

// No decoding gives more units than it has bytes (UTF-16: than half its
// bytes), a CR LF being one LF: one pass into room for that many, and a
// fitted copy only when much of the room went unused.
template <class Source>
char16_t* decode(const uint8_t* bytes, size_t size, size_t room, Source source) {
  if (!bytes) size = room = 0;
  InternalTextSink writer;
  writer.out = new char16_t[room + 1];
  source(bytes, size, writer);
  writer.finish();
  writer.out[writer.n] = 0;
  if (writer.n + writer.n / 8 >= room) return writer.out;
  char16_t* fitted = new char16_t[writer.n + 1];
  std::copy(writer.out, writer.out + writer.n + 1, fitted);
  delete[] writer.out;
  return fitted;
}

char16_t* decodeUtf8(const uint8_t* bytes, size_t size) { return decode(bytes, size, size, utf8Source); }

char16_t* decodeUtf16(const uint8_t* bytes, size_t size, bool bigEndian) {
  return decode(bytes, size, size / 2, [bigEndian](const uint8_t* b, size_t n, InternalTextSink& sink) {
    utf16Source(b, n, bigEndian, sink);
  });
}

}  // namespace

char16_t* newInternalWcsFromUtf8EncodedText(const uint8_t* bytes, size_t size) { return decodeUtf8(bytes, size); }

char16_t* newInternalWcsFromUtf16EncodedText(const uint8_t* bytes, size_t size, int byteOrderMode) {
  bool bigEndian =
      byteOrderMode == Utf16BigEndian || (byteOrderMode != Utf16LittleEndian && U_char::isUtf16BigEndian(bytes, size));
  return decodeUtf16(bytes, size, bigEndian);
}

char16_t* newInternalWcsFromAsciiEncodedText(const uint8_t* bytes, size_t size) {
  return decode(bytes, size, size, asciiSource);
}

char16_t* newInternalWcsFromCodePage1252EncodedText(const uint8_t* bytes, size_t size) {
  return decode(bytes, size, size, codePage1252Source);
}

int encodingFromBom(const uint8_t* bytes, size_t size) {
  if (!bytes) return EncodingDetect;
  if (startsWithUtf8Mark(bytes, size)) return EncodingUtf8;
  if (startsWithUtf16Mark(bytes, size)) return EncodingUtf16;
  return EncodingDetect;
}

bool isValidUtf8(const uint8_t* bytes, size_t size) {
  if (!bytes) return true;
  size_t pos = 0;
  while (pos < size) {
    pos = sevenBitRunEnd(bytes, pos, size);
    if (pos == size) break;
    char32_t c;
    size_t used;
    if (U_char::readUtf8CodePoint(bytes, pos, size, &c, &used) != Ok) return false;
    pos += used;
  }
  return true;
}

bool zerosFitUtf16(const uint8_t* bytes, size_t size) {
  if (!bytes) return false;
  size_t even = 0, odd = 0;
  countZeros(bytes, size, &even, &odd);
  size_t more = even > odd ? even : odd, fewer = even > odd ? odd : even;
  return more > 0 && more * 64 >= size / 2 && fewer * 4 <= more;
}

int detectEncoding(const uint8_t* bytes, size_t size) {
  if (!bytes) return EncodingDetect;
  int marked = encodingFromBom(bytes, size);
  if (marked != EncodingDetect) return marked;
  if (hasZeroBeforeLastByte(bytes, size) && zerosFitUtf16(bytes, size)) return EncodingUtf16;
  // What comes before the first 8-bit byte is valid UTF-8 by itself.
  const size_t firstHigh = sevenBitRunEnd(bytes, 0, size);
  if (firstHigh == size) return EncodingDetect;
  return isValidUtf8(bytes + firstHigh, size - firstHigh) ? EncodingUtf8 : EncodingCodePage1252;
}

char16_t* newInternalWcsFromEncodedText(const uint8_t* bytes, size_t size, int encodingHint, int* encodingFound,
                                        bool* byteOrderMarkFound, int* lineEndingsFound) {
  if (!bytes) size = 0;
  int marked = encodingFromBom(bytes, size);
  int encoding = marked;
  if (encoding == EncodingDetect) {
    const bool hinted = encodingHint >= EncodingUtf8 && encodingHint <= EncodingCodePage1252;
    if (hasZeroBeforeLastByte(bytes, size)) {
      // A stray zero byte in 8-bit text is no sign of UTF-16: guessing it
      // would turn the text into nonsense that looks read.
      if (zerosFitUtf16(bytes, size)) encoding = EncodingUtf16;
      else if (hinted) encoding = encodingHint;
      else return nullptr;
    } else if (encodingHint >= EncodingUtf8 && encodingHint <= EncodingCodePage1252) encoding = encodingHint;
    else encoding = detectEncoding(bytes, size);
    if (encoding == EncodingDetect) encoding = EncodingAscii;
  }

  char16_t* text = nullptr;
  int lineEndings = U_char::detectLineEndings(bytes, size);
  switch (encoding) {
    case EncodingUtf8: text = newInternalWcsFromUtf8EncodedText(bytes, size); break;
    case EncodingUtf16: {
      // Line endings of UTF-16 are found among its units: every LF there is
      // preceded by a byte of its own unit, never by the CR.
      bool bigEndian = U_char::isUtf16BigEndian(bytes, size);
      text = decodeUtf16(bytes, size, bigEndian);
      lineEndings = U_char::detectLineEndingsUtf16(bytes, size, bigEndian);
      break;
    }
    case EncodingAscii: text = newInternalWcsFromAsciiEncodedText(bytes, size); break;
    default: text = newInternalWcsFromCodePage1252EncodedText(bytes, size); break;
  }
  if (encodingFound) *encodingFound = encoding;
  if (byteOrderMarkFound) *byteOrderMarkFound = marked != EncodingDetect;
  if (lineEndingsFound) *lineEndingsFound = lineEndings;
  return text;
}

}  // namespace U_string
