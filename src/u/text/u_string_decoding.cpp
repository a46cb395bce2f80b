// Decoding UTF-8, UTF-16, ASCII and code page 1252 bytes to internal text,
// and guessing which of them a file holds. Decoders never fail: bytes that do
// not decode are dropped, line breaks become lone line feeds and control
// characters vanish, so that what reaches the rest of the program is clean.
#include <algorithm>

#include "u/text/u_string.h"

namespace U_string {

namespace {

// Receives decoded code points and writes internal text: counts on the first
// pass (out null), writes on the second.
struct InternalTextSink {
  char16_t* out = nullptr;
  size_t n = 0;
  bool pendingCr = false;

  void putUnit(char16_t c) {
    if (out) out[n] = c;
    ++n;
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
  for (size_t i = 0; i + 1 < size; ++i)
    if (bytes[i] == 0) return true;
  return false;
}

// The counts of zero bytes at even and at odd offsets.
void countZeros(const uint8_t* bytes, size_t size, size_t* even, size_t* odd) {
  *even = *odd = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    *even += bytes[i] == 0;
    *odd += bytes[i + 1] == 0;
  }
}

bool isPlainAscii(uint8_t b) { return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n'; }

void utf8Source(const uint8_t* bytes, size_t size, InternalTextSink& sink) {
  size_t pos = startsWithUtf8Mark(bytes, size) ? 3 : 0;
  while (pos < size) {
    // Most stored text is ASCII: one byte, one unit, and runs of printable
    // units, tabs and line feeds go over without a look at line breaks.
    if (bytes[pos] < 0x80) {
      if (!sink.pendingCr)
        while (pos < size && isPlainAscii(bytes[pos])) sink.putUnit(char16_t(bytes[pos++]));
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

void asciiSource(const uint8_t* bytes, size_t size, InternalTextSink& sink) {
  for (size_t i = 0; i < size; ++i) {
    char32_t c;
    if (U_char::readAsciiChar(bytes[i], &c) == Ok) sink.put(c);
  }
}

void codePage1252Source(const uint8_t* bytes, size_t size, InternalTextSink& sink) {
  for (size_t i = 0; i < size; ++i) {
    char32_t c;
    if (U_char::readCodePage1252Char(bytes[i], &c) == Ok) sink.put(c);
  }
}

template <class Source>
char16_t* decode(const uint8_t* bytes, size_t size, Source source) {
  if (!bytes) size = 0;
  InternalTextSink counter;
  source(bytes, size, counter);
  counter.finish();
  InternalTextSink writer;
  writer.out = new char16_t[counter.n + 1];
  source(bytes, size, writer);
  writer.finish();
  writer.out[writer.n] = 0;
  return writer.out;
}

// UTF-8 never gives more units than it has bytes: one pass into room for
// that many, and a fitted copy only when much of the room went unused.
char16_t* decodeUtf8(const uint8_t* bytes, size_t size) {
  if (!bytes) size = 0;
  InternalTextSink writer;
  writer.out = new char16_t[size + 1];
  utf8Source(bytes, size, writer);
  writer.finish();
  writer.out[writer.n] = 0;
  if (writer.n + writer.n / 8 >= size) return writer.out;
  char16_t* fitted = new char16_t[writer.n + 1];
  std::copy(writer.out, writer.out + writer.n + 1, fitted);
  delete[] writer.out;
  return fitted;
}

char16_t* decodeUtf16(const uint8_t* bytes, size_t size, bool bigEndian) {
  return decode(bytes, size, [bigEndian](const uint8_t* b, size_t n, InternalTextSink& sink) {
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
  return decode(bytes, size, asciiSource);
}

char16_t* newInternalWcsFromCodePage1252EncodedText(const uint8_t* bytes, size_t size) {
  return decode(bytes, size, codePage1252Source);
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
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] >= 128) return isValidUtf8(bytes, size) ? EncodingUtf8 : EncodingCodePage1252;
  return EncodingDetect;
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
