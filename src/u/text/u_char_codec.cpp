// Reading and writing one code point in UTF-8, UTF-16, 32-bit units, ASCII
// and code page 1252; conversion of UTF-8 and code page 1252 bytes to wide
// text; guesses of UTF-16 byte order and of line endings.
#include <cstring>

#include "u/text/u_char.h"

namespace U_char {

namespace {

// Decodes and encodes single code points, and builds wide texts and guesses about raw bytes on top
// of that. Readers and writers answer Ok or 1 and store through their output pointers only on
// success, so a caller's values survive a failure. The byte converters loop over the readers, feed
// a sink, and run twice through one template, first to size the buffer and then to fill it. The
// wide texts they return come from new[] and belong to the caller. None of the functions keeps
// state between calls.
bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// A multi-byte UTF-8 sequence: the lead's payload bits, then numMore
// continuation bytes of 6 bits each; 1 when the sequence is cut or broken.
int readUtf8Sequence(const uint8_t* bytes, size_t pos, size_t count, uint32_t leadBits, size_t numMore,
                     char32_t* value) {
  // Needs pos < count, which readUtf8CodePoint has checked; otherwise the unsigned difference
  // would wrap and let the loop read past the end.
  if (count - pos <= numMore) return 1;
  char32_t v = leadBits;
  for (size_t i = 1; i <= numMore; ++i) {
    uint8_t b = bytes[pos + i];
    if (!isContinuation(b)) return 1;
    // For E2 82 AC the lead gives 2, then 0x82, then 0x20AC.
    v = (v << 6) | (b & 0x3F);
  }
  *value = v;
  return Ok;
}

// Both UTF writers refuse surrogate halves through this test, so a pair has to be combined before
// it is written.
bool isUnicodeScalar(char32_t c) { return c <= 0x10FFFF && !isSurrogate(c); }

// Where a text needs nothing but a sink: the converters run once to count
// units and once to write them into a buffer of exactly that size.
struct UnitSink {
  // Null while counting: put then advances n without storing, so both passes take the same path.
  char16_t* out = nullptr;
  size_t n = 0;
  void put(char16_t c) {
    if (out) out[n] = c;
    ++n;
  }
  // Expects a value up to 0x10FFFF, as the UTF-8 reader guarantees. 0x1F600 becomes 0xF600 after
  // the subtraction, giving 0xD83D and 0xDE00.
  void putCodePoint(char32_t c) {
    if (c >= 0x10000) {
      c -= 0x10000;
      put(char16_t(0xD800 + (c >> 10)));
      put(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      put(char16_t(c));
    }
  }
};

void utf8ToUnits(const uint8_t* bytes, size_t count, UnitSink& sink) {
  size_t pos = 0;
  while (pos < count) {
    char32_t c;
    size_t used;
    if (readUtf8CodePoint(bytes, pos, count, &c, &used) == Ok) {
      sink.putCodePoint(c);
      pos += used;
    } else {
      // Drops one byte, not the whole broken sequence, so C3 41 still yields the 'A'.
      ++pos;
    }
  }
}

// Gives one U+FFFD for each byte it skips: a text ending in the cut sequence E2 82 ends in two of
// them.
void utf8ToUnitsReplacing(const uint8_t* bytes, size_t count, UnitSink& sink) {
  size_t pos = 0;
  while (pos < count) {
    char32_t c;
    size_t used;
    if (readUtf8CodePoint(bytes, pos, count, &c, &used) == Ok) {
      sink.putCodePoint(c);
      pos += used;
    } else {
      sink.put(char16_t(0xFFFD));
      ++pos;
    }
  }
}

void codePage1252ToUnits(const uint8_t* bytes, size_t count, UnitSink& sink) {
  for (size_t i = 0; i < count; ++i) {
    char32_t c;
    // Bytes without a mapping vanish, so the text can be shorter than the input.
    if (readCodePage1252Char(bytes[i], &c) == Ok) sink.put(char16_t(c));
  }
}

// convert must put the same number of units on both runs, because the second writes without a
// bounds check. A null input becomes an empty text, not null. Zero bytes inside the input are kept
// as units, though a reader that stops at 0 sees only what precedes them.
template <class Convert>
char16_t* newWcsFromBytes(const uint8_t* bytes, size_t count, Convert convert) {
  if (!bytes) count = 0;
  UnitSink counter;
  convert(bytes, count, counter);
  UnitSink writer;
  writer.out = new char16_t[counter.n + 1];
  convert(bytes, count, writer);
  writer.out[writer.n] = 0;
  return writer.out;
}

int lineEndingsFromFlags(bool sawCr, bool sawLf) {
  // Equal flags mean either no line ending at all or a mix of lone CR and lone LF; neither case
  // names one style.
  if (sawCr == sawLf) return LineEndingsNull;
  return sawCr ? LineEndingsCr : LineEndingsLf;
}

}  // namespace

// ---- Readers ----------------------------------------------------------------

int readAsciiChar(uint8_t byte, char32_t* codePoint) {
  if (byte >= 128) return 1;
  *codePoint = byte;
  return Ok;
}

int readCodePage1252Char(uint8_t byte, char32_t* codePoint) {
  if (byte < 0x80 || byte >= 0xA0) {
    *codePoint = byte;
    return Ok;
  }
  char16_t mapped = codePage1252High[byte - 0x80];
  // A zero in the table marks a byte that has no character.
  if (mapped == 0) return 1;
  *codePoint = mapped;
  return Ok;
}

// The length comes from the lead byte, and the range test after each sequence rejects values that
// a shorter form could hold: C0 80 decodes to 0, below 0x80, and fails. numBytes may be null.
int readUtf8CodePoint(const uint8_t* bytes, size_t pos, size_t count, char32_t* codePoint, size_t* numBytes) {
  if (!bytes || pos >= count) return 1;
  uint8_t lead = bytes[pos];
  char32_t v = 0;
  size_t used;
  if (lead < 0x80) {
    v = lead;
    used = 1;
  } else if ((lead & 0xE0) == 0xC0) {
    if (readUtf8Sequence(bytes, pos, count, lead & 0x1F, 1, &v) != Ok || v < 0x80) return 1;
    used = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    // v is compared only after the sequence was read whole. ED A0 80 would give 0xD800, a
    // surrogate half, and is refused.
    if (readUtf8Sequence(bytes, pos, count, lead & 0x0F, 2, &v) != Ok || v < 0x800 || isSurrogate(v)) return 1;
    used = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    if (readUtf8Sequence(bytes, pos, count, lead & 0x07, 3, &v) != Ok || v <= 0xFFFF || v > 0x10FFFF) return 1;
    used = 4;
  } else {
    // Continuation bytes in lead position and leads from 0xF8 up end here.
    return 1;
  }
  *codePoint = v;
  if (numBytes) *numBytes = used;
  return Ok;
}

namespace {

// One code point of 16-bit units, whatever their storage width.
template <class Unit>
int readSurrogatedCodePoint(const Unit* units, size_t pos, size_t count, char32_t* codePoint, size_t* numUnits) {
  if (!units || pos >= count) return 1;
  Unit c = units[pos];
  if (isLowSurrogate(c)) return 1;
  if (!isHighSurrogate(c)) {
    *codePoint = c;
    if (numUnits) *numUnits = 1;
    return Ok;
  }
  // A high half needs its low half within count; the bound is tested first so that the unit after
  // the last is not read.
  if (pos + 1 >= count || !isLowSurrogate(units[pos + 1])) return 1;
  *codePoint = combineSurrogates(char16_t(c), char16_t(units[pos + 1]));
  if (numUnits) *numUnits = 2;
  return Ok;
}

}  // namespace

int readUtf16CodePoint(const char16_t* units, size_t pos, size_t count, char32_t* codePoint, size_t* numUnits) {
  return readSurrogatedCodePoint(units, pos, count, codePoint, numUnits);
}

// Two 32-bit units holding a surrogate pair are combined too, so *numUnits can be 2 here as well.
int readUtf32CodePoint(const char32_t* units, size_t pos, size_t count, char32_t* codePoint, size_t* numUnits) {
  return readSurrogatedCodePoint(units, pos, count, codePoint, numUnits);
}

int readUtf16Bom(const uint8_t* bytes, size_t count, int* bigEndian) {
  if (!bytes || count < 2) return 1;
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
    *bigEndian = 1;
    return Ok;
  }
  if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
    *bigEndian = 0;
    return Ok;
  }
  return 1;
}

// ---- Writers ----------------------------------------------------------------

int writeAsciiChar(uint8_t* out, size_t capacity, char32_t codePoint, size_t* numBytes) {
  if (!out || capacity == 0 || codePoint >= 128) return 1;
  out[0] = uint8_t(codePoint);
  if (numBytes) *numBytes = 1;
  return Ok;
}

int writeCodePage1252Char(uint8_t* out, size_t capacity, char32_t codePoint, size_t* numBytes) {
  if (!out || capacity == 0) return 1;
  uint8_t byte = 0;
  if (codePoint < 128 || (codePoint >= 160 && codePoint <= 255)) {
    byte = uint8_t(codePoint);
  } else {
    // Code points 128 to 159 are looked up like those above 255, since the table, not the
    // identity, decides that range. Empty slots are passed over, and reaching 32 means the page
    // has no byte for the character.
    size_t i = 0;
    while (i < 32 && (codePage1252High[i] == 0 || codePage1252High[i] != codePoint)) ++i;
    if (i == 32) return 1;
    byte = uint8_t(0x80 + i);
  }
  out[0] = byte;
  if (numBytes) *numBytes = 1;
  return Ok;
}

int writeUtf8CodePoint(uint8_t* out, size_t capacity, char32_t c, size_t* numBytes) {
  if (!out || !isUnicodeScalar(c)) return 1;
  size_t n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  if (capacity < n) return 1;
  if (n == 1) {
    out[0] = uint8_t(c);
  } else {
    static const uint8_t leadMarks[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills from the last byte back, shifting 6 bits out each time, so what remains in c is the
    // lead's payload. For 0xE9, out[1] is 0xA9, c becomes 3 and the lead is 0xC3.
    for (size_t i = n - 1; i > 0; --i, c >>= 6) out[i] = uint8_t(0x80 | (c & 0x3F));
    out[0] = uint8_t(leadMarks[n] | c);
  }
  if (numBytes) *numBytes = n;
  return Ok;
}

int writeUtf16CodePoint(char16_t* out, size_t capacity, char32_t c, size_t* numUnits) {
  if (!out || !isUnicodeScalar(c)) return 1;
  size_t n = c >= 0x10000 ? 2 : 1;
  if (capacity < n) return 1;
  if (n == 1) {
    out[0] = char16_t(c);
  } else {
    out[0] = char16_t(0xD800 + ((c - 0x10000) >> 10));
    out[1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
  if (numUnits) *numUnits = n;
  return Ok;
}

int writeUtf16Bytes(uint8_t* out, size_t capacity, char32_t c, bool bigEndian, size_t* numBytes) {
  char16_t units[2];
  size_t numUnits;
  // numUnits is set only when the writer succeeds, so the capacity test must come after it.
  // Nothing is stored unless all 2 or 4 bytes fit.
  if (!out || writeUtf16CodePoint(units, 2, c, &numUnits) != Ok || capacity < 2 * numUnits) return 1;
  for (size_t i = 0; i < numUnits; ++i) {
    uint8_t high = uint8_t(units[i] >> 8), low = uint8_t(units[i] & 0xFF);
    out[2 * i] = bigEndian ? high : low;
    out[2 * i + 1] = bigEndian ? low : high;
  }
  if (numBytes) *numBytes = 2 * numUnits;
  return Ok;
}

// ---- Converters -------------------------------------------------------------

char16_t* newWcsFromUtf8(const uint8_t* bytes, size_t count) { return newWcsFromBytes(bytes, count, utf8ToUnits); }

char16_t* newWcsFromUtf8Replacing(const uint8_t* bytes, size_t count) {
  return newWcsFromBytes(bytes, count, utf8ToUnitsReplacing);
}

char16_t* newWcsFromUtf8(const char* text) {
  if (!text) text = "";
  return newWcsFromUtf8(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

char16_t* newWcsFromCodePage1252(const uint8_t* bytes, size_t count) {
  return newWcsFromBytes(bytes, count, codePage1252ToUnits);
}

// Encoding 1 is UTF-8 and 4 is code page 1252; any other number gives null, as does a null text.
// Reading stops at the first zero byte.
char16_t* newWcsFromEncodedChars(const char* text, int encoding) {
  if (!text) return nullptr;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  if (encoding == 1) return newWcsFromUtf8(bytes, std::strlen(text));
  if (encoding == 4) return newWcsFromCodePage1252(bytes, std::strlen(text));
  return nullptr;
}

// ---- Byte order and line endings ---------------------------------------------

bool isUtf16BigEndian(const uint8_t* bytes, size_t count) {
  if (!bytes) return true;
  int bigEndian;
  if (readUtf16Bom(bytes, count, &bigEndian) == Ok) return bigEndian == 1;
  auto isBreakOrSpace = [](uint8_t b) { return b == '\n' || b == '\r' || b == ' '; };
  // Without a byte order mark, the first line break or space paired with a zero byte decides: 20
  // 00 means little-endian, 00 20 big-endian. An odd last byte is ignored, and a text with no such
  // pair counts as big-endian.
  for (size_t k = 0; k < count / 2; ++k) {
    uint8_t first = bytes[2 * k], second = bytes[2 * k + 1];
    if (isBreakOrSpace(first) && second == 0) return false;
    if (isBreakOrSpace(second) && first == 0) return true;
  }
  return true;
}

int detectLineEndings(const uint8_t* bytes, size_t count) {
  if (!bytes) return LineEndingsNull;
  // One CR LF anywhere decides; the searches are the library's, which go
  // over a long text many bytes at a time.
  const uint8_t* end = bytes + count;
  const void* cr = std::memchr(bytes, '\r', count);
  // Each search resumes one byte after the last CR, so CR CR LF is still found. At the final byte
  // the remaining length is 0 and the loop ends.
  for (const uint8_t* p = static_cast<const uint8_t*>(cr); p;
       p = static_cast<const uint8_t*>(std::memchr(p + 1, '\r', size_t(end - p - 1))))
    if (p + 1 < end && p[1] == '\n') return LineEndingsCrLf;
  return lineEndingsFromFlags(cr != nullptr, std::memchr(bytes, '\n', count) != nullptr);
}

int detectLineEndings(const char* bytes, size_t count) {
  return detectLineEndings(reinterpret_cast<const uint8_t*>(bytes), count);
}

// LF followed by CR is not a pair: it sets both flags and ends as LineEndingsNull. The loop bound
// leaves out an odd last byte.
int detectLineEndingsUtf16(const uint8_t* bytes, size_t count, bool bigEndian) {
  if (!bytes || count < 2) return LineEndingsNull;
  bool sawCr = false, sawLf = false;
  char16_t previous = 0;
  for (size_t i = 0; i + 1 < count; i += 2) {
    char16_t unit = bigEndian ? char16_t((bytes[i] << 8) | bytes[i + 1]) : char16_t((bytes[i + 1] << 8) | bytes[i]);
    if (unit == u'\n') {
      if (previous == u'\r') return LineEndingsCrLf;
      sawLf = true;
    } else if (unit == u'\r') {
      sawCr = true;
    }
    previous = unit;
  }
  return lineEndingsFromFlags(sawCr, sawLf);
}

}  // namespace U_char
