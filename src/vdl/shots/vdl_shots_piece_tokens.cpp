// Piece tokens: the words about the product as a whole (size, shot count,
// duration, height, kind, rows) moved out of a token list, and the two text
// operations that cut a leading size or a count of tubes off a part's text.
// The text operations change the text only when they succeed.
#include "vdl/shots/vdl_shots.h"

#include <string>

#include "k/text/k_number_text.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"

namespace {

// Three characters count as blank here; a carriage return or a no-break space stays part of the
// text.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// The second loop stops at start, so a text of blanks alone gives an empty string and end - start
// can't wrap around.
std::u16string trimmed(const std::u16string& text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && isBlank(text[start])) ++start;
  while (end > start && isBlank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

// from may equal the text's length, which gives an empty string; a larger value would make substr
// throw. Callers pass the index just behind a match, which stays in range.
std::u16string afterBlanks(const std::u16string& text, size_t from) {
  while (from < text.size() && isBlank(text[from])) ++from;
  return text.substr(from);
}

// Sizes are looked for only this close to the front of the text.
constexpr size_t kSizeSearchLength = 100;

}  // namespace

// Splits the list in one pass: tokens that decide() picks go to the returned array, the rest are
// packed to the front of the caller's own list.
U_val Vdl_shots::newExtractedPieceTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool partTokensOnly,
                                         bool keepRowDescriptions, bool extractDimensions) {
  U_array* list = tokens.getArrayZ();
  const uint32_t n = list->length();
  // Taken before the loop, while the list is still whole, because packing changes it.
  const bool soleImplier = Vdl_tokens::hasSoleRemainingTokensImplier(vocab, tokens);
  U_symbol* const unspecial = S::isUnspecialDimensionalProperty.get();
  U_val extracted = U_val::newArray();
  bool rowsBegun = false;
  bool previousWasNumber = false;
  uint32_t write = 0;
  for (uint32_t i = 0; i < n; ++i) {
    U_val t = list->valAtIndex(i);
    U_val next = list->valAtIndex(i + 1);
    U_val next2 = list->valAtIndex(i + 2);
    const bool number = t.isNumber();
    const bool last = i + 1 == n;
    const bool rowStart = Vdl_tokens::startsRowDescriptions(vocab, t, soleImplier, next);
    const bool nextRowStart = next.isDefined() && Vdl_tokens::startsRowDescriptions(vocab, next, soleImplier, next2);
    // The order of these tests matters. Nested arrays stay even after rows have begun, and once a
    // row start has passed, the other tokens behind it share one fate.
    auto decide = [&]() -> bool {  // true: extract
      if (t.isArray()) return false;
      if (rowsBegun) return !keepRowDescriptions;
      if (extractDimensions) {
        if (number && !Vdl_tokens::tokenHasProperty(vocab, next, unspecial)) return true;
        if (Vdl_tokens::tokenHasProperty(vocab, t, S::isSpecialDimensionalProperty.get())) return true;
      }
      // The previous token is the neighbour in the input order, whether it was extracted or kept.
      if (previousWasNumber && Vdl_tokens::tokenHasProperty(vocab, t, S::isPieceTokenIfFollowsNumber.get()) &&
          (!partTokensOnly || Vdl_tokens::tokenHasProperty(vocab, t, S::isPartToken.get())))
        return true;
      if (!number && !Vdl_tokens::tokenHasProperty(vocab, t, S::isPieceToken.get())) return false;
      if (number && Vdl_tokens::tokenHasProperty(vocab, next, unspecial)) return false;
      // With partTokensOnly a number has no property of its own to qualify it, so the token behind
      // it decides: a part token or a row start lets it through, and a number at the end stays.
      if (partTokensOnly && !Vdl_tokens::tokenHasProperty(vocab, t, S::isPartToken.get()) && !rowStart) {
        if (!number || last) return false;
        if (!Vdl_tokens::tokenHasProperty(vocab, next, S::isPartToken.get()) && !nextRowStart) return false;
      }
      if (!keepRowDescriptions) return true;
      if (rowStart) return false;
      // A number directly before a row start belongs to the row description and stays with it.
      if (!number || last) return true;
      return !nextRowStart;
    };
    if (decide()) {
      extracted.push(t);
    } else {
      // write never passes i, so the lookahead at i + 1 and i + 2 still reads untouched tokens.
      // With tokens 1 and 2 of five extracted, token 3 moves to slot 1, token 4 to slot 2, and the
      // length becomes 3.
      if (write != i) list->setAtIndex(write, t);
      ++write;
    }
    if (rowStart) rowsBegun = true;
    previousWasNumber = number;
  }
  list->setLength(write);
  return extracted;
}

// Returns Ok and sets count on success, otherwise 1 with count untouched. With the qualifier
// "tubes", "Comet 8 tubes red" gives 8 and leaves "Comet red".
int Vdl_shots::extractedQualifiedUintFromFront(int32_t* count, U_array* text, const char16_t* qualifier,
                                               const char16_t* longerQualifier) {
  if (!text || !text->isString()) return 1;
  std::u16string s(text->stringBuffer());
  // The longer qualifier goes first, since a match of a shorter one inside it would leave its
  // ending in the text.
  const char16_t* found = longerQualifier ? U_string::findCaseless(s.c_str(), longerQualifier) : nullptr;
  const char16_t* used = longerQualifier;
  if (!found) {
    found = qualifier ? U_string::findCaseless(s.c_str(), qualifier) : nullptr;
    used = qualifier;
  }
  if (!found) return 1;
  const size_t at = size_t(found - s.c_str());
  size_t j = at;
  while (j > 0 && isBlank(s[j - 1])) --j;
  if (j == 0 || !U_char::isDigit(s[j - 1])) return 1;
  while (j > 0 && U_char::isDigit(s[j - 1])) --j;
  const size_t digits = j;
  // A count glued to a word in front of it belongs to that word.
  if (j > 0 && U_char::isAsciiLetter(s[j - 1])) return 1;
  int32_t value = 0;
  // A count beyond the int range is held at its top, as the integer readers do.
  if (K_string::readIntLeading(&value, s.c_str() + digits) != Ok) return 1;
  // The blanks before the count go with it while those behind stay, so one gap remains between the
  // neighbours. At the front of the text the blanks behind go instead.
  size_t cutStart = digits;
  while (cutStart > 0 && isBlank(s[cutStart - 1])) --cutStart;
  size_t cutEnd = at + U_char::wcsLength(used);
  if (cutStart == 0)
    while (cutEnd < s.size() && isBlank(s[cutEnd])) ++cutEnd;
  s.erase(cutStart, cutEnd - cutStart);
  text->setWcs(s.c_str());
  *count = value;
  return Ok;
}

// The number must fill the whole text before the unit. An inch mark is tried before millimetres,
// and nullptr means neither fitted.
U_array* Vdl_shots::newExtractedFixedSizeFromFront(const U_val& text) {
  U_array* array = text.getArrayZ();
  if (!array->isString()) return nullptr;
  std::u16string s(array->stringBuffer());
  double ignored = 0;
  size_t quote = s.find(u'"');
  if (quote != std::u16string::npos && quote < kSizeSearchLength &&
      K_string::readDoubleStrict(&ignored, s.substr(0, quote).c_str()) == Ok) {
    std::u16string size = trimmed(s.substr(0, quote)) + u"\"";
    array->setWcs(afterBlanks(s, quote + 1).c_str());
    return U_array::newStringFromWcs(size.c_str());
  }
  size_t mm = std::u16string::npos;
  for (const char16_t* unit : {u"mm", u"MM", u"Mm"})
    if ((mm = s.find(unit)) != std::u16string::npos) break;
  if (mm == std::u16string::npos || mm >= kSizeSearchLength ||
      K_string::readDoubleStrict(&ignored, s.substr(0, mm).c_str()) != Ok)
    return nullptr;
  // The unit is written in lower case whatever the spelling found, so "75MM red" returns "75mm"
  // and leaves "red".
  std::u16string size = trimmed(s.substr(0, mm)) + u"mm";
  array->setWcs(afterBlanks(s, mm + 2).c_str());
  return U_array::newStringFromWcs(size.c_str());
}
