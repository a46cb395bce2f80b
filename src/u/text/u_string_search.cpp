// Searching texts and replacing what is found, with the neighbour rules the
// editors and importers use; counting and finding single units; reading
// leading hexadecimal digits and the number before a unit of measure.
#include <string_view>

#include "u/text/u_string.h"
#include "u/text/u_string_edit_support.h"
#include "u/value/u_val.h"

namespace U_string {

using edit::inSet;
using edit::viewOf;

namespace {

// Copies text with each occurrence of pattern that keep(at) accepts replaced.
// Occurrences that stay are stepped over whole.
template <class Keep>
U_array* newReplaced(const char16_t* text, const char16_t* pattern, const char16_t* replacement, Keep keep) {
  // Matches are looked for in the source text only, so a replacement that contains the pattern is
  // not replaced again.
  U_array* result = U_array::newEmptyString();
  std::u16string_view t = viewOf(text), p = viewOf(pattern), r = viewOf(replacement);
  // An empty pattern would be found at from again and again without moving on, so it ends here
  // with an empty result.
  if (p.empty()) return result;
  size_t from = 0;
  // Stepping by the whole pattern rules out overlaps: in aaa the pattern aa is found once, at 0,
  // and the last a is copied after the loop.
  for (size_t at; (at = t.find(p, from)) != std::u16string_view::npos; from = at + p.size()) {
    result->appendWcs(t.data() + from, uint32_t(at - from));
    std::u16string_view put = keep(t, at, p.size()) ? t.substr(at, p.size()) : r;
    result->appendWcs(put.data(), uint32_t(put.size()));
  }
  result->appendWcs(t.data() + from, uint32_t(t.size() - from));
  return result;
}

}  // namespace

U_array* newReplaceAll(const char16_t* text, const char16_t* pattern, const char16_t* replacement) {
  return newReplaced(text, pattern, replacement, [](std::u16string_view, size_t, size_t) { return false; });
}

// A match stays when the unit before it is in notBefore or the unit after it is in notAfter. An
// end of the text has no neighbour, so it never holds a match back.
U_array* newReplaceAllExcept(const char16_t* text, const char16_t* pattern, const char16_t* replacement,
                             const char16_t* notBefore, const char16_t* notAfter) {
  return newReplaced(text, pattern, replacement, [&](std::u16string_view t, size_t at, size_t n) {
    return (at > 0 && inSet(notBefore, t[at - 1])) || (at + n < t.size() && inSet(notAfter, t[at + n]));
  });
}

// At an end of the text the flag decides, elsewhere the set does, and a null set admits any
// neighbour. With cat in "cat concat" and a space as goodBefore, the second match stays because n
// stands before it.
U_array* newSubstitutionWithGoods(const char16_t* text, const char16_t* pattern, const char16_t* replacement,
                                  const char16_t* goodBefore, const char16_t* goodAfter, bool atStartAllowed,
                                  bool atEndAllowed) {
  return newReplaced(text, pattern, replacement, [&](std::u16string_view t, size_t at, size_t n) {
    bool atStart = at == 0, atEnd = at + n == t.size();
    if (atStart && !atStartAllowed) return true;
    if (atEnd && !atEndAllowed) return true;
    if (!atStart && goodBefore && !inSet(goodBefore, t[at - 1])) return true;
    if (!atEnd && goodAfter && !inSet(goodAfter, t[at + n])) return true;
    return false;
  });
}

// Counts without overlaps, as newReplaceAll replaces: aaaa holds aa twice.
size_t countOccurrences(const char16_t* text, const char16_t* pattern) {
  std::u16string_view t = viewOf(text), p = viewOf(pattern);
  if (p.empty()) return 0;
  size_t count = 0;
  for (size_t at = t.find(p); at != std::u16string_view::npos; at = t.find(p, at + p.size())) ++count;
  return count;
}

size_t countWchar(const char16_t* text, char16_t c) {
  size_t count = 0;
  for (const char16_t* p = text; p && *p; ++p) count += *p == c;
  return count;
}

// n counts from 1, and 0 answers text itself. Fewer than n matches give null.
const char16_t* nthWcsChr(const char16_t* text, char16_t c, size_t n) {
  if (!text || n == 0) return text;
  for (const char16_t* p = text; *p; ++p)
    if (*p == c && --n == 0) return p;
  return nullptr;
}

// Reads no sign, prefix or leading space. With no digit the value is 0 and *end equals text, which
// tells it from a real 0.
uint32_t parseHex(const char16_t* text, const char16_t** end) {
  uint32_t value = 0;
  const char16_t* p = text ? text : u"";
  for (; U_char::isHexDigit(*p); ++p) {
    char16_t c = *p;
    // Setting bit 0x20 makes a letter lower case, so F and f both give 15.
    uint32_t digit = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
    value = value * 16 + digit;  // unsigned: wraps by design
  }
  if (end) *end = text ? p : text;
  return value;
}

// Only the first occurrence of unit is tried, and start and length are written only on success.
// For mm in "x -1.5 mm" the unit is at 7, the scan back stops at 3, the minus moves it to 2, and
// the length is 7 + 2 - 2 = 7.
int firstTypedSimpleQuantityInString(const char16_t* text, const char16_t* unit, size_t* start, size_t* length) {
  std::u16string_view t = viewOf(text), u = viewOf(unit);
  size_t at = u.empty() ? std::u16string_view::npos : t.find(u);
  if (at == std::u16string_view::npos) return 1;
  size_t p = at;
  while (p > 0 && U_char::isWhitespace(t[p - 1])) --p;
  // A second point ends the number, so 1.2.3mm yields 2.3mm. A point without digits is no number.
  bool digit = false, point = false;
  for (; p > 0; --p) {
    char16_t c = t[p - 1];
    if (U_char::isDigit(c)) {
      digit = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return 1;
  if (p > 0 && t[p - 1] == u'-') --p;
  *start = p;
  *length = at + u.size() - p;
  return Ok;
}

}  // namespace U_string
