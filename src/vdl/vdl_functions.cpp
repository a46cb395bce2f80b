// The text functions of the description normaliser. Separator sets and
// exception sets are 0-terminated lists of units; null is the empty set.
#include "vdl/vdl_functions.h"

#include <string>

#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "vdl/rows/vdl_firing_pattern_codes.h"

namespace Vdl_functions {

namespace {

bool inSet(const char16_t* set, char16_t c) {
  if (!set || !c) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

// Whitespace separates even when the set is null, so callers list only the additional units.
bool isSeparator(char16_t c, const char16_t* separators) { return U_char::isWhitespace(c) || inSet(separators, c); }

// "row" in any case at position i (a unit of the text), starting the text or
// after a blank. Each unit is read only when the one before it is not 0.
bool isRowWordAt(const char16_t* text, size_t i) {
  // Nothing after the "w" is looked at, so "rows" counts as well, while "arrow" does not.
  return (i == 0 || text[i - 1] == u' ') && U_char::toLowerAscii(text[i]) == u'r' &&
         U_char::toLowerAscii(text[i + 1]) == u'o' && U_char::toLowerAscii(text[i + 2]) == u'w';
}

}  // namespace

// Both rewrites keep the length, so the text needs no spare room: "c/ red" becomes "w/ red" and
// "red /c" becomes "red w/".
int convertCSlashAndSlashCAndSlashWToWSlash(char16_t* text) {
  if (!text) return 1;
  bool changed = false;
  for (size_t i = 0; text[i]; ++i) {
    if (isRowWordAt(text, i)) break;
    if (text[i] != u'/') continue;
    if (i > 0 && (text[i - 1] == u'c' || text[i - 1] == u'C')) {
      text[i - 1] = u'w';
      changed = true;
    }
    // The slash is not the terminator, so the next unit can be read; the one after that is read
    // only once the next is known to be a letter.
    char16_t next = text[i + 1];
    if ((next == u'c' || next == u'C' || next == u'w' || next == u'W') && (text[i + 2] == 0 || text[i + 2] == u' ')) {
      text[i] = u'w';
      // The slash now stands one unit further on and the loop meets it again. It then follows a
      // "w" and precedes a blank or the end, so neither rule fires twice.
      text[i + 1] = u'/';
      changed = true;
    }
  }
  return changed ? 0 : 1;
}

bool isFiringPatternCode(const char16_t* text) { return Vdl_firingPatternCodes::indexOf(text) >= 0; }

bool isTubeLabelLetter(char16_t c) { return (c >= u'a' && c <= u'k') || (c >= u'n' && c <= u'r') || c == u'u'; }

// Not the exact opposite of isTubeLabelLetter: "c" and "d" answer true to both unless
// cAndDAreLabels, "y" answers false to both, and upper case counts only here.
bool isNotTubeLabelLetter(char16_t c, bool cAndDAreLabels) {
  char16_t lower = U_char::toLowerAscii(c);
  if (!cAndDAreLabels && (lower == u'c' || lower == u'd')) return true;
  return std::u16string_view(u"lmstvwxz").find(lower) != std::u16string_view::npos;
}

bool isShapeOnlyLetter(char16_t c, bool excludeX) {
  return c == u'v' || c == u'w' || c == u'z' || (c == u'x' && !excludeX);
}

bool mightBePolish(const char16_t* text) {
  static const char16_t* const kGroups[] = {u"okr",   u"wraz", u"ksz", u"wzo", u"ombie",
                                            u"omami", u"prz",  u"trz", u"dku", u"olorz"};
  if (!text) return false;
  std::u16string_view view(text);
  for (const char16_t* group : kGroups)
    if (view.find(group) != std::u16string_view::npos) return true;
  return false;
}

bool mightContainSingletonLetterInShapePhrase(const char16_t* text) {
  static const char16_t* const kWords[] = {u"form", u"shape", u"figura", u"itery", u"ształt", u" em ", u"Вее", u"сбо"};
  if (!text) return false;
  // A copy per call rather than one buffer for the program: nothing is
  // shared between calls, and a text of any length fits.
  std::u16string lower(text);
  // Lowered within the copy, so the caller's text stays as it was.
  U_string::toLowerCaseUnicodeInPlace(lower.data());
  for (const char16_t* word : kWords) {
    // Some of the words hold capitals, so they are lowered by the same function as the text;
    // otherwise those could never match. The blanks around "em" keep it from matching inside
    // longer words.
    std::u16string w(word);
    U_string::toLowerCaseUnicodeInPlace(w.data());
    if (lower.find(w) != std::u16string::npos) return true;
  }
  return false;
}

int replaceSingletonAsciiLettersNotFollowingDigits(char16_t* buffer, size_t count, char16_t replacement,
                                                   const char16_t* separators, const char16_t* exceptions) {
  if (!buffer) return 1;
  bool replaced = false;
  for (size_t i = 0; i < count; ++i) {
    char16_t c = buffer[i];
    if (!U_char::isAsciiLetter(c) || inSet(exceptions, c)) continue;
    if (i > 0 && !isSeparator(buffer[i - 1], separators)) continue;
    if (i + 1 < count && !isSeparator(buffer[i + 1], separators)) continue;
    // Steps back over the separators to the end of the token before. In "3 x red" that is the
    // digit, so the "x" stays; in "red x 3" it is the "d", so the "x" is replaced.
    size_t j = i;
    while (j > 0 && isSeparator(buffer[j - 1], separators)) --j;
    if (j > 0 && U_char::isDigit(buffer[j - 1])) continue;
    // Written in place, so later letters are tested against the text as already changed.
    buffer[i] = replacement;
    replaced = true;
  }
  return replaced ? 0 : 1;
}

int replaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord(char16_t* buffer, size_t count,
                                                                            char16_t target, char16_t replacement,
                                                                            const char16_t* separators,
                                                                            const char16_t* exceptions,
                                                                            const char16_t* word) {
  // An empty word would match after every target, so it is refused.
  if (!buffer || !word || !*word) return 1;
  size_t wordLength = U_char::wcsLength(word);
  bool replaced = false;
  for (size_t i = 0; i + 1 < count; ++i) {
    char16_t c = buffer[i];
    if (!U_char::isAsciiLetter(c) || inSet(exceptions, c)) continue;
    if (i > 0 && !isSeparator(buffer[i - 1], separators)) continue;
    if (buffer[i + 1] != target) continue;
    size_t start = i + 2;
    // The word must end within the count: for "x-shape" it starts at 2 and is 5 long, so a count
    // of 7 passes and 6 does not.
    if (start + wordLength > count) continue;
    bool matches = true;
    // Only the buffer's side is lowered, hence the word must come in lower case. What follows the
    // word is not tested, so "shaped" matches "shape".
    for (size_t k = 0; k < wordLength && matches; ++k) matches = U_char::toLowerAscii(buffer[start + k]) == word[k];
    if (!matches) continue;
    buffer[i + 1] = replacement;
    replaced = true;
  }
  return replaced ? 0 : 1;
}

// A state machine over one word: p is the unit being read, r the start of the label run, and
// labelRun keeps the run's length once a slash has ended it.
bool scanRowDescriptionWord(const char16_t* text, size_t length, const char16_t* declaredLabels, int minimumRun,
                            int componentCount, int* run) {
  *run = -1;
  // Reading 0 past the length lets the states look ahead without bounds checks, and makes the end
  // of the text look like the end of the word.
  auto at = [&](size_t i) -> char16_t { return i < length ? text[i] : 0; };
  auto isEnd = [](char16_t c) { return c == 0 || c == u' '; };
  // Digits and dots in any mix pass; the form of the number is not checked.
  auto isNumber = [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; };
  auto isLabel = [&](char16_t c) {
    if (c >= u'a' && int(c - u'a') < componentCount) return true;
    for (const char16_t* d = declaredLabels; d && *d; ++d)
      if (*d == c) return true;
    return false;
  };
  auto isCode = [&](size_t p) {
    if (length < p + 3) return false;
    for (const char16_t* code : Vdl_firingPatternCodes::kCodes)
      if (at(p) == code[0] && at(p + 1) == code[1] && at(p + 2) == code[2]) return true;
    return false;
  };
  enum State { Labels, AfterSlash, Number, LeadNumber, SecondNumber };
  State state = isNumber(at(0)) ? LeadNumber : Labels;
  size_t p = 0;
  size_t r = 0;
  int labelRun = -1;
  auto accept = [&](int labels) {
    *run = labels;
    return true;
  };
  // Each pass advances, returns, or goes from AfterSlash to Number, which then advances or
  // returns. Every state returns on 0, so the loop ends.
  for (;;) {
    char16_t c = at(p);
    switch (state) {
      case Labels:
        if (c && isLabel(c)) {
          ++p;
        } else if (c == u'*' && isEnd(at(p + 1))) {
          // The star waives minimumRun, so even an empty run is accepted with length 0.
          return accept(int(p - r));
        } else if (isEnd(c)) {
          // A run that is too short returns false before accept is called, so *run stays -1.
          return int(p - r) >= minimumRun && accept(int(p - r));
        } else if (c == u'/') {
          labelRun = int(p - r);
          if (labelRun < minimumRun) return false;
          state = AfterSlash;
          ++p;
        } else {
          return false;
        }
        break;
      case AfterSlash:
        if (isCode(p)) {
          p += 3;
          if (isEnd(at(p)) || (at(p) == u'*' && isEnd(at(p + 1)))) return accept(labelRun);
          // After a code only a slash and a number may follow, as in "aaa/fnt/2.5"; the result is
          // still the 3 labels.
          if (at(p) != u'/' || !isNumber(at(p + 1))) return false;
          ++p;
          state = Number;
        } else if (isNumber(c)) {
          state = Number;
        } else {
          return false;
        }
        break;
      case Number:
        if (isNumber(c)) {
          ++p;
        } else if (isEnd(c) || (c == u'*' && isEnd(at(p + 1)))) {
          return accept(labelRun);
        } else {
          return false;
        }
        break;
      case LeadNumber:
        if (isNumber(c)) {
          // A number alone, such as "2.5", is refused when the end comes, for no labels were read.
          ++p;
        } else if (c == u'/' && isNumber(at(p + 1))) {
          // Must be tested before the plain slash below, which would otherwise send the caliber of
          // "2/2/aaa" to the labels.
          ++p;
          state = SecondNumber;
        } else if (c == u'/') {
          // The run is counted from behind the slash: in "2/aaa" r is 2 and p ends at 5, giving 3.
          r = ++p;
          state = Labels;
        } else {
          return false;
        }
        break;
      case SecondNumber:
        if (isNumber(c)) {
          ++p;
        } else if (c == u'/') {
          r = ++p;
          state = Labels;
        } else if ((c == u'i' && at(p + 1) == u'n' && at(p + 2) == u'/') ||
                   (c == u'm' && at(p + 1) == u'm' && at(p + 2) == u'/')) {
          // Skips the two letters of the unit and the slash: in "2/2in/aaa" p goes from 3 to 6,
          // where the run starts.
          p += 3;
          r = p;
          state = Labels;
        } else {
          return false;
        }
        break;
    }
  }
}

}  // namespace Vdl_functions
