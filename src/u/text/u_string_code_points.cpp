// Counting and indexing UTF-16 text in code points, and finding the
// whitespace-delimited words that the editors' cursor moves work with.
#include "u/text/u_string.h"

namespace U_string {

namespace {

// Where a walk over counted units stands.
struct Walk {
  // Offset in char16_t units. It moves by 2 over a surrogate pair while codePoint moves by 1: past
  // "a" and one pair, unit is 3 and codePoint is 2.
  size_t unit = 0;
  size_t codePoint = 0;
};

// Calls visit(walk, codePoint) at each code point before stepping over it,
// until visit answers false or the units end. A high surrogate in the last
// unit ends the walk before it (a text cut inside a pair); any other broken
// surrogate fails.
template <class Visit>
int walkCodePoints(const char16_t* units, size_t count, Walk* walk, Visit visit) {
  // Null text counts as empty, so the walk stays where it started and the answer is Ok.
  if (!units) count = 0;
  while (walk->unit < count) {
    char16_t c = units[walk->unit];
    char32_t codePoint = c;
    size_t used = 1;
    // The low half of a whole pair is stepped over together with its high half, so a low surrogate
    // met here has no partner.
    if (U_char::isLowSurrogate(c)) return 1;
    if (U_char::isHighSurrogate(c)) {
      if (walk->unit + 1 == count) break;
      if (!U_char::isLowSurrogate(units[walk->unit + 1])) return 1;
      codePoint = U_char::combineSurrogates(c, units[walk->unit + 1]);
      used = 2;
    }
    // A refusal still answers Ok and leaves walk on the refused code point, which is how callers
    // learn where they stopped.
    if (!visit(*walk, codePoint)) break;
    walk->unit += used;
    ++walk->codePoint;
  }
  return Ok;
}

// The range test must come before the narrowing cast: U+10020 would otherwise be cut to 0x0020 and
// pass for a space.
bool isSpace(char32_t c) { return c < 0x10000 && U_char::isWhitespace(char16_t(c)); }

}  // namespace

int numCodePointsInUtf16Or32Wchars(size_t* numCodePoints, const char16_t* units, size_t count) {
  Walk walk;
  if (walkCodePoints(units, count, &walk, [](const Walk&, char32_t) { return true; }) != Ok) return 1;
  *numCodePoints = walk.codePoint;
  return Ok;
}

int numCodePointsInUtf8Chars(size_t* numCodePoints, const uint8_t* bytes, size_t size) {
  if (!bytes) size = 0;
  size_t pos = 0, n = 0;
  while (pos < size) {
    char32_t c;
    size_t used;
    // Bytes cut inside a sequence fail here, unlike a pair cut at the end of UTF-16 text. The
    // output is written only after the whole run has decoded.
    if (U_char::readUtf8CodePoint(bytes, pos, size, &c, &used) != Ok) return 1;
    pos += used;
    ++n;
  }
  *numCodePoints = n;
  return Ok;
}

int codeUnitIndexFromCodePointIndexInUtf16Or32Wchars(size_t* unitIndex, size_t* codePointIndex, const char16_t* units,
                                                     size_t count, size_t wanted) {
  Walk walk;
  // Refuses the code point at index wanted, so the walk rests on its first unit. If the text is
  // shorter, the walk ends at its end and both outputs tell how far it came.
  auto beforeWanted = [wanted](const Walk& w, char32_t) { return w.codePoint < wanted; };
  if (walkCodePoints(units, count, &walk, beforeWanted) != Ok) return 1;
  *unitIndex = walk.unit;
  *codePointIndex = walk.codePoint;
  return Ok;
}

int codeUnitIndexFromCodePointIndexInUtf16Or32Wcs(size_t* unitIndex, size_t* codePointIndex, const char16_t* wcs,
                                                  size_t wanted) {
  return codeUnitIndexFromCodePointIndexInUtf16Or32Wchars(unitIndex, codePointIndex, wcs, U_char::wcsLength(wcs),
                                                          wanted);
}

int numCodeUnitsForOneFewerUtf16Or32CodePoint(const char16_t* units, size_t* length, size_t count) {
  if (!units || count == 0) return 1;
  char16_t last = units[count - 1];
  // Stricter than walkCodePoints: a pair cut at the end is a failure here, not a quiet stop.
  if (U_char::isHighSurrogate(last)) return 1;
  if (U_char::isLowSurrogate(last)) {
    if (count < 2 || !U_char::isHighSurrogate(units[count - 2])) return 1;
    *length = count - 2;
    return Ok;
  }
  *length = count - 1;
  return Ok;
}

int utf8ByteOffsetOfCodePoint(size_t* offset, const uint8_t* bytes, size_t size, size_t index) {
  if (!bytes) size = 0;
  size_t pos = 0;
  for (size_t n = 0; pos < size; ++n) {
    // Tested before decoding, so the sequence at index itself is not validated. An index equal to
    // the number of code points fails, since the loop ends first.
    if (n == index) {
      *offset = pos;
      return Ok;
    }
    char32_t c;
    size_t used;
    if (U_char::readUtf8CodePoint(bytes, pos, size, &c, &used) != Ok) return 1;
    pos += used;
  }
  return 1;
}

int wordBoundaryInUtf16Or32Wchars(size_t* start, size_t* length, const char16_t* units, size_t count, size_t index) {
  constexpr size_t none = SIZE_MAX;
  size_t wordStart = none, foundStart = none, foundLength = 0;
  // A word [wordStart, end) answers for the indexes inside it and for the one
  // just after it.
  auto closeWord = [&](size_t end) {
    // In "owl hen", index 3 lies on the space but equals the end of [0, 3), so it answers start 0,
    // length 3. Further whitespace after a closed word finds wordStart at none and changes
    // nothing.
    if (wordStart != none && foundStart == none && wordStart <= index && index <= end) {
      foundStart = wordStart;
      foundLength = end - wordStart;
    }
    wordStart = none;
  };
  Walk walk;
  // The walk goes on after a word is found, so a broken surrogate later in the text still fails
  // the call.
  int status = walkCodePoints(units, count, &walk, [&](const Walk& w, char32_t c) {
    if (isSpace(c)) closeWord(w.codePoint);
    else if (wordStart == none) wordStart = w.codePoint;
    return true;
  });
  if (status != Ok) return 1;
  // A word that reaches the end of the text has no whitespace after it to close it.
  closeWord(walk.codePoint);
  if (foundStart == none) return 1;
  *start = foundStart;
  *length = foundLength;
  return Ok;
}

int skipToNextWordBoundaryInUtf16Or32Wchars(size_t* next, const char16_t* units, size_t count, size_t index) {
  Walk walk;
  // An index inside a word stays put, as the rest of that word is not skipped. In "owl  hen",
  // index 3 gives 5 but index 1 gives 1.
  auto beforeWord = [index](const Walk& w, char32_t c) { return w.codePoint < index || isSpace(c); };
  if (walkCodePoints(units, count, &walk, beforeWord) != Ok) return 1;
  *next = walk.codePoint;
  return Ok;
}

int wordEndBeforeUtf16Or32Wchars(size_t* numCodePoints, const char16_t* units, size_t count, size_t limit) {
  size_t end = 0;
  Walk walk;
  auto within = [&](const Walk& w, char32_t c) {
    if (w.codePoint >= limit) return false;
    // Remembers the place just after the last non-space seen, so whitespace before the limit is
    // left out: "owl  hen" gives 3 for limit 5 and 6 for limit 6.
    if (!isSpace(c)) end = w.codePoint + 1;
    return true;
  };
  if (walkCodePoints(units, count, &walk, within) != Ok) return 1;
  *numCodePoints = end;
  return Ok;
}

int dropTrailingHighSurrogate(char16_t* units, size_t length) {
  // The length test must precede the index, as length - 1 would wrap at 0. Answering 1 also covers
  // text with nothing to drop.
  if (!units || length == 0 || !U_char::isHighSurrogate(units[length - 1])) return 1;
  units[length - 1] = 0;
  return Ok;
}

}  // namespace U_string
