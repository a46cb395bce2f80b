// Rewriting a text array in place: trimming whitespace, dropping tabs and
// line feeds, changing letter case, shortening to a number of code units,
// code points or encoded units, and removing one unit. Nothing here allocates
// beyond re-laying a wrapped ring contiguously in the same capacity.
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

// Only a text with its terminator in place is worked on.
bool hasText(const U_array* a) { return a->kind() == U_array::KindText && a->hasStorage() && a->length() > 0; }

// The text's units, contiguous. The terminator is written again so that the
// 0-terminated text functions can never run past the storage.
char16_t* terminatedUnits(U_array* a) {
  char16_t* s = a->stringBuffer();
  s[a->length() - 1] = 0;
  return s;
}

uint32_t unitsBeforeZero(const char16_t* s, uint32_t max) {
  uint32_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

// The text rewritten in the contiguous storage now ends at its first 0.
void endAtFirstZero(U_array* a) {
  const char16_t* s = a->textSlots();
  a->commitLength(unitsBeforeZero(s, a->length() - 1) + 1);
}

// Keeps n units (n below the string length), working on the ring in place.
void cutAt(U_array* a, uint32_t n) {
  a->textSlots()[a->slotOf(n)] = 0;
  a->commitLength(n + 1);
}

// Moves a cut that would separate the halves of a surrogate pair in front of
// the pair.
uint32_t cutOutsidePair(const U_array* a, uint32_t n) {
  if (n == 0) return n;
  const char16_t* slots = a->textSlots();
  bool splitsPair = U_char::isHighSurrogate(slots[a->slotOf(n - 1)]) && U_char::isLowSurrogate(slots[a->slotOf(n)]);
  return splitsPair ? n - 1 : n;
}

// Units of the code point in the encoding: UTF-8 bytes, or UTF-16 units.
int encodedUnits(char32_t codePoint, int encoding, uint32_t* units) {
  uint8_t scratch[4];
  size_t numBytes = 0;
  if (encoding == U_string::EncodingUtf8) {
    if (U_char::writeUtf8CodePoint(scratch, sizeof scratch, codePoint, &numBytes) != Ok) return 1;
    *units = uint32_t(numBytes);
  } else {
    if (U_char::writeUtf16Bytes(scratch, sizeof scratch, codePoint, false, &numBytes) != Ok) return 1;
    *units = uint32_t(numBytes / 2);
  }
  return Ok;
}

}  // namespace

// ---- Whitespace, tabs and line feeds -------------------------------------------

int U_array::trimEnd() {
  if (!hasText(this)) return 1;
  U_string::trimEndInPlace(terminatedUnits(this));
  endAtFirstZero(this);
  return Ok;
}

int U_array::trim() {
  if (!hasText(this)) return 1;
  U_string::trimInPlace(terminatedUnits(this));
  endAtFirstZero(this);
  return Ok;
}

int U_array::filterTabAndNewline() {
  if (!hasText(this)) return 1;
  U_string::removeTabsAndNewlines(terminatedUnits(this));
  endAtFirstZero(this);
  return Ok;
}

// ---- Case ------------------------------------------------------------------------

int U_array::stringToLowerCaseUnicode() {
  if (!hasText(this)) return 1;
  U_string::toLowerCaseUnicodeInPlace(terminatedUnits(this));
  return Ok;
}

int U_array::stringToUpperCaseUnicode() {
  if (!hasText(this)) return 1;
  U_string::toUpperCaseUnicodeInPlace(terminatedUnits(this));
  return Ok;
}

// ---- Truncation ------------------------------------------------------------------

int U_array::truncateString(uint32_t n) {
  if (!hasText(this)) return 1;
  if (n < stringLength()) cutAt(this, cutOutsidePair(this, n));
  return Ok;
}

int U_array::truncateStringToCodePoints(uint32_t n, bool* cut) {
  if (!hasText(this)) return 1;
  const char16_t* s = terminatedUnits(this);
  uint32_t count = unitsBeforeZero(s, stringLength());
  size_t at = 0, numCodePoints = 0;
  if (U_string::codeUnitIndexFromCodePointIndexInUtf16Or32Wchars(&at, &numCodePoints, s, count, n) != Ok) return 1;
  bool shortened = at < count;
  if (shortened) cutAt(this, uint32_t(at));
  if (cut) *cut = shortened;
  return Ok;
}

// Reads only as far as the first code point that does not fit, so a long text
// cut to a short field costs only the part kept.
int U_array::truncateEndStringForEncodedCodeUnitsMax(uint32_t maximum, int encoding) {
  if (!hasText(this)) return 1;
  if (encoding != U_string::EncodingUtf8 && encoding != U_string::EncodingUtf16) return truncateString(maximum);
  const char16_t* s = terminatedUnits(this);
  uint32_t count = stringLength();
  uint64_t total = 0;
  for (uint32_t pos = 0; pos < count;) {
    char32_t codePoint;
    size_t used;
    uint32_t units;
    if (U_char::readUtf16CodePoint(s, pos, count, &codePoint, &used) != Ok) return 1;
    if (encodedUnits(codePoint, encoding, &units) != Ok) return 1;
    total += units;
    if (total > maximum) {
      cutAt(this, pos);
      return Ok;
    }
    pos += uint32_t(used);
  }
  return Ok;
}

// ---- Removing one unit -----------------------------------------------------------

int U_array::removeCharAtIndex(uint32_t index) {
  if (!hasText(this) || index >= stringLength()) return 0;
  char16_t* slots = textSlots();
  for (uint32_t i = index; i + 1 < length_; ++i) slots[slotOf(i)] = slots[slotOf(i + 1)];
  --length_;
  return 1;
}
