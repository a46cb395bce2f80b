// The rewrites of the normaliser that deal with rows, tube labels, shapes and
// shot counts: the default tube label of bare firing-pattern codes, products
// such as "3x4" as shot counts, lone letters that can only be shapes, a bare
// "row" as one row, "+" between labelled parts, and the shot and metre
// abbreviations after numbers.
#include "vdl/tokens/vdl_tokens.h"

#include <string>

#include "u/text/u_char.h"
#include "vdl/tokens/vdl_text_buffer.h"
#include "vdl/vdl_functions.h"

using Vdl_text::length;
using Vdl_text::startsWithAt;
using Vdl_text::writeIfFits;

namespace {

bool isWhite(char16_t c) { return U_char::isWhitespace(c); }

// A lone "a" or "A": at the start or after a blank, "(" or "+", and before a
// blank, ")" or "+" (a letter ending the text does not count).
bool hasLoneLabelA(const std::u16string& s) {
  // The bound keeps s[i + 1] readable and gives an empty text no pass. A "+" counts as a neighbour
  // because this test runs before addSpacesAroundLetter sets blanks around it: in "(a+b)" the a
  // stands between "(" and "+".
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != u'a' && s[i] != u'A') continue;
    bool before = i == 0 || s[i - 1] == u' ' || s[i - 1] == u'(' || s[i - 1] == u'+';
    bool after = s[i + 1] == u' ' || s[i + 1] == u')' || s[i + 1] == u'+';
    if (before && after) return true;
  }
  return false;
}

bool isMultiplicationMark(char16_t c) { return c == u'x' || c == u'X' || c == u'*' || c == u'\u00D7'; }

// Decimal digits as a number, saturating well above any product allowed.
long long readDigits(const std::u16string& s, size_t start, size_t end) {
  // Cutting at 1000000 bounds v before each multiplication, so a digit run of any length cannot
  // overflow, and the product of two such values still fits in a long long.
  long long v = 0;
  for (size_t i = start; i < end; ++i) {
    v = v * 10 + (s[i] - u'0');
    if (v > 1000000) return 1000000;
  }
  return v;
}

}  // namespace

// Writes "a/" before a bare firing-pattern code in parentheses; a text that already has a lone a
// label is copied without this change. If xyz is such a code, "(3in xyz)" becomes "(3in a/xyz)":
// the position found is 4, so "3in " stays ahead of the label.
int Vdl_tokens::fixMissingTubeLabelsInRowDescriptions(char16_t* out, size_t capacity, const char16_t* source) {
  if (capacity == 0 || !out) return 1;
  std::u16string s(source ? source : u"");
  if (hasLoneLabelA(s)) {
    Vdl_text::writeCut(out, capacity, s);
    return 0;
  }
  std::u16string result;
  size_t i = 0;
  while (i < s.size()) {
    size_t open = s.find(u'(', i);
    size_t close = open == std::u16string::npos ? open : s.find(u')', open + 1);
    // A "(" without a later ")" ends the walk, and the text from i on is appended unchanged after
    // the loop.
    if (close == std::u16string::npos) break;
    result.append(s, i, open - i);
    size_t position = 0;
    if (bareFiringPatternCodePosition(s.c_str() + open + 1, close - open - 1, &position) == 0) {
      result += u'(';
      result.append(s, open + 1, position);
      result += u"a/";
      result.append(s, open + 1 + position, 3);
      result += u')';
    } else {
      result.append(s, open, close - open + 1);
    }
    i = close + 1;
  }
  if (i < s.size()) result.append(s, i, std::u16string::npos);
  Vdl_text::writeCut(out, capacity, result);
  return 0;
}

// The first letter that is not part of an inch or millimetre unit decides: it must begin a
// three-letter code with no letter after it. Returns 0 and the index of the code, or 1 with
// position left untouched. The length bounds the reads, so the group needs no terminator.
int Vdl_tokens::bareFiringPatternCodePosition(const char16_t* group, size_t length, size_t* position) {
  if (!group || length >= 100) return 1;
  for (size_t i = 0; i < length; ++i) {
    char16_t c = group[i];
    if (!U_char::isAsciiLetter(c)) continue;
    // "in" and "mm" are passed over as units only directly after a digit or dot. In "3 in" the
    // blank prevents that, and the i is tested as the start of a code.
    if (i > 0 && (U_char::isDigit(group[i - 1]) || group[i - 1] == u'.') && i + 1 < length) {
      char16_t a = U_char::toLowerAscii(c), b = U_char::toLowerAscii(group[i + 1]);
      if ((a == u'i' && b == u'n') || (a == u'm' && b == u'm')) {
        ++i;
        continue;
      }
    }
    if (i + 3 > length) return 1;
    char16_t code[4] = {group[i], group[i + 1], group[i + 2], 0};
    if (!Vdl_functions::isFiringPatternCode(code)) return 1;
    // A further letter means the group holds more than the code, so it is not bare and gets no
    // default label.
    for (size_t k = i + 3; k < length; ++k)
      if (U_char::isAsciiLetter(group[k])) return 1;
    if (position) *position = i;
    return 0;
  }
  return 1;
}

// Replaces the first product before the row part by its value as a shot count. In "3x4 red" the
// numbers span 0 to 1 and 2 to 3, which gives " 12 shot  red". Returns 1 with the buffer unchanged
// when there is no product, a unit follows, the value is out of range or the result does not fit.
int Vdl_tokens::fixNByM(char16_t* buffer, size_t capacity) {
  if (!buffer) return 1;
  std::u16string s(buffer);
  if (s.empty() || capacity < s.size() + 6) return 1;
  size_t limit = Vdl_text::exactRowPartStart(s);
  enum State { Search, First, AfterFirst, AfterMark, Second };
  State state = Search;
  size_t firstStart = 0, firstEnd = 0, secondStart = 0, secondEnd = 0;
  bool found = false;
  for (size_t i = 0; i < limit && !found; ++i) {
    char16_t c = s[i];
    bool digit = U_char::isDigit(c);
    switch (state) {
      case Search:
        if (digit) {
          state = First;
          firstStart = i;
        }
        break;
      case First:
        if (digit) break;
        firstEnd = i;
        state = isWhite(c) ? AfterFirst : isMultiplicationMark(c) ? AfterMark : Search;
        break;
      case AfterFirst:
        // A second number after blanks replaces the first as candidate, so "2 3x4" multiplies 3 by
        // 4 and leaves the 2 in place.
        if (digit) {
          state = First;
          firstStart = i;
        } else if (isMultiplicationMark(c)) {
          state = AfterMark;
        } else if (!isWhite(c)) {
          state = Search;
        }
        break;
      case AfterMark:
        if (digit) {
          state = Second;
          secondStart = i;
        } else if (!isWhite(c)) {
          state = Search;
        }
        break;
      case Second:
        // The product is complete only at a unit after its last digit, and that unit must lie
        // before the limit.
        if (!digit) {
          secondEnd = i;
          found = true;
        }
        break;
    }
  }
  if (!found) return 1;
  size_t after = secondEnd;
  while (after < s.size() && isWhite(s[after])) ++after;
  std::u16string rest = s.substr(after);
  // A unit after the second number makes this a measurement, not a count. The unit must be a whole
  // word: "3x4 m" is left alone, while the "s" that begins "shots" does not stop the rewrite.
  for (const char16_t* unit : {u"ft", u"m", u"'", u"s"}) {
    std::u16string u(unit);
    if (rest == u || rest.starts_with(u + u' ')) return 1;
  }
  long long product = readDigits(s, firstStart, firstEnd) * readDigits(s, secondStart, secondEnd);
  // The lower bound rejects a zero factor; the upper bound also rejects the saturated values of
  // readDigits.
  if (product < 1 || product > 600) return 1;
  size_t restStart = secondEnd;
  // If the text already speaks of shots, the product is taken only when that word comes right
  // after it, and the old word is dropped to avoid a double: "3x4 shots red" becomes " 12 shot
  // red".
  if (s.find(u"shot") != std::u16string::npos) {
    if (!startsWithAt(s, after, u"shot")) return 1;
    restStart = after;
    while (restStart < s.size() && !isWhite(s[restStart])) ++restStart;
  }
  std::string digits = std::to_string(product);
  std::u16string text = s.substr(0, firstStart) + u" " + std::u16string(digits.begin(), digits.end()) + u" shot ";
  text += s.substr(restStart);
  return writeIfFits(buffer, capacity, text);
}

int Vdl_tokens::addShapeToSingletonLettersThatCouldOnlyBeShapes(char16_t* buffer, size_t capacity) {
  if (!buffer) return 0;
  std::u16string s(buffer);
  if (capacity < s.size() + 1) return 0;
  // The number of six-unit suffixes that fit beside the text and its terminator. Once it is used
  // up, the remaining letters are copied unmarked.
  size_t room = (capacity - s.size() - 1) / 6;
  std::u16string text;
  for (size_t i = 0; i < s.size(); ++i) {
    text += s[i];
    if (room == 0 || !Vdl_functions::isShapeOnlyLetter(s[i], true)) continue;
    if (i > 0 && !isWhite(s[i - 1])) continue;
    if (i + 1 < s.size() && !isWhite(s[i + 1])) continue;
    size_t j = i + 1;
    while (j < s.size() && isWhite(s[j])) ++j;
    // A letter already followed by "shape" gets no suffix, which would name the shape twice.
    if (startsWithAt(s, j, u"shape")) continue;
    text += u"_shape";
    --room;
  }
  writeIfFits(buffer, capacity, text);
  return 0;
}

// Gives the first word that begins with "row" a count of one if it has no number on either side:
// "red row" becomes "red 1 row", while "row 2" and "3 row" stay. Later rows are not looked at.
int Vdl_tokens::fixFirstRowToken(char16_t* buffer, size_t capacity) {
  if (!buffer) return 0;
  std::u16string s(buffer);
  size_t row = std::u16string::npos;
  for (size_t i = 0; i + 3 <= s.size(); ++i) {
    if ((i == 0 || isWhite(s[i - 1])) && startsWithAt(s, i, u"row")) {
      row = i;
      break;
    }
  }
  if (row == std::u16string::npos) return 0;
  size_t j = row + 3;
  while (j < s.size() && s[j] == u' ') ++j;
  size_t digits = j;
  while (digits < s.size() && U_char::isDigit(s[digits])) ++digits;
  // The digits must end at a blank or the text end to count as a row number.
  if (digits > j && (digits == s.size() || s[digits] == u' ')) return 0;
  size_t k = row;
  while (k > 0 && s[k - 1] == u' ') --k;
  size_t numberStart = k;
  while (numberStart > 0 && U_char::isDigit(s[numberStart - 1])) --numberStart;
  if (numberStart < k && (numberStart == 0 || s[numberStart - 1] == u' ')) return 0;
  // Two units for "1 " and one for the terminator.
  if (s.size() + 3 > capacity) return 0;
  writeIfFits(buffer, capacity, s.substr(0, row) + u"1 " + s.substr(row));
  return 0;
}

// Expects the labels a, b, c and so on in that order and puts "+ " before each one after a that no
// "+" has preceded since the last label: "a red b blue" becomes "a red + b blue". Text from the
// first "row " on is copied unchanged.
int Vdl_tokens::addMissingPlusses(char16_t* buffer, size_t capacity) {
  if (!buffer) return 1;
  std::u16string s(buffer);
  size_t limit = s.find(u"row ");
  if (limit == std::u16string::npos) limit = s.find(u"rows");
  if (limit == std::u16string::npos) limit = s.size();
  std::u16string text;
  size_t insertions = 0;
  char16_t expected = u'a';
  bool plusSinceLabel = false;
  size_t copied = 0;
  for (size_t i = 0; i < limit; ++i) {
    if (s[i] == u'+') plusSinceLabel = true;
    if (s[i] != expected) continue;
    bool before = i == 0 || s[i - 1] == u' ' || s[i - 1] == u'(';
    bool after = i + 1 < s.size() && (s[i + 1] == u' ' || s[i + 1] == u')');
    if (!before || !after) continue;
    if (expected != u'a' && !plusSinceLabel) {
      // For a label in parentheses the "+" goes outside them, before the "(".
      size_t at = i > 0 && s[i - 1] == u'(' ? i - 1 : i;
      text.append(s, copied, at - copied);
      text += u"+ ";
      copied = at;
      ++insertions;
    }
    ++expected;
    plusSinceLabel = false;
  }
  text.append(s, copied, std::u16string::npos);
  if (s.size() + 2 * insertions + 1 > capacity) return 1;
  return writeIfFits(buffer, capacity, text);
}

// Changes the string inside the given array, so the caller sees the result through its own
// pointer. Returns 1 when nothing was changed.
int Vdl_tokens::convertCAndTAndLAndDToShotAndMtToM(const U_val& text) {
  U_VERIFY(text.isArray());
  U_array* array = text.getArrayZ();
  const char16_t* units = array->stringBuffer();
  std::u16string s(units ? units : u"");
  size_t limit = Vdl_text::exactRowPartStart(s);
  auto afterNumber = [&](size_t i) {
    // One blank at most may separate the number from the letter, so "25c" and "25 c" both count.
    return i > 0 && (U_char::isDigit(s[i - 1]) || (isWhite(s[i - 1]) && i > 1 && U_char::isDigit(s[i - 2])));
  };
  auto endsWord = [&](size_t i) { return i >= s.size() || isWhite(s[i]); };
  bool changed = false;
  for (size_t i = 0; i < limit; ++i) {
    if (!afterNumber(i)) continue;
    char16_t c = U_char::toLowerAscii(s[i]);
    if (c == u'm' && i + 1 < s.size() && U_char::toLowerAscii(s[i + 1]) == u't' && endsWord(i + 2)) {
      // Blanking the t keeps the length, so limit stays valid and the scan can go on.
      s[i + 1] = u' ';
      changed = true;
      ++i;
      continue;
    }
    if ((c == u'c' || c == u't' || c == u'l' || c == u'd') && endsWord(i + 1)) {
      s.replace(i, 1, c == u'c' ? u"shot comet" : u"shot");
      changed = true;
      // The replacement lengthens s, so limit no longer fits it; the scan ends with the first shot
      // letter. "25 c" becomes "25 shot comet", "25 t" becomes "25 shot".
      break;
    }
  }
  if (!changed) return 1;
  array->setWcs(s.c_str());
  return 0;
}
