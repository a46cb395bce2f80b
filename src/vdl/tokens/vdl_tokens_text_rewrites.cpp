// The single rewrites of the description normaliser, each callable on its
// own: marks and units become words, punctuation the value reader treats
// specially is blanked, lone letters are marked. Rewrites that lengthen the
// text check that the result fits before they write.
#include "vdl/tokens/vdl_tokens.h"

#include <string>

#include "u/text/u_char.h"
#include "vdl/tokens/vdl_text_buffer.h"

using Vdl_text::length;
using Vdl_text::writeIfFits;

namespace {

bool isLetterAt(const char16_t* p) { return U_char::isLetter(p, 1); }

}  // namespace

// The blank after the w is overwritten by the slash, so "red w tail" becomes "red w/tail". The
// blessing step puts a blank back after the slash before convertWSlashToWi reads it.
int Vdl_tokens::convertLoneWToWithSlash(char16_t* buffer, size_t capacity) {
  (void)capacity;  // the length does not change
  if (!buffer) return 1;
  for (size_t i = 0; buffer[i] && buffer[i + 1] && buffer[i + 2]; ++i)
    if (buffer[i] == u' ' && (buffer[i + 1] == u'w' || buffer[i + 1] == u'W') && buffer[i + 2] == u' ')
      buffer[i + 2] = u'/';
  return 0;
}

int Vdl_tokens::fixSlashAsterisk(char16_t* buffer, size_t capacity) {
  (void)capacity;  // the text only shrinks
  if (!buffer) return 1;
  size_t out = 0;
  for (size_t i = 0; buffer[i];) {
    if (buffer[i] == u'/' && buffer[i + 1] == u'*') {
      buffer[out++] = u'*';
      i += 2;
    } else if (buffer[i] == u'/' && buffer[i + 1]) {
      buffer[out++] = buffer[i];
      buffer[out++] = buffer[i + 1];
      i += 2;
    } else {
      buffer[out++] = buffer[i++];
    }
  }
  buffer[out] = 0;
  return 0;
}

// "20m/m shell" becomes "20mm  shell". The third unit turns into a blank instead of being removed,
// which keeps the row part start found beforehand valid.
int Vdl_tokens::convertMSlashMToMm(char16_t* buffer, size_t capacity) {
  (void)capacity;  // the length does not change
  if (!buffer) return 1;
  std::u16string_view view(buffer);
  if (view.find(u"m/m") == view.npos && view.find(u"M/M") == view.npos) return 0;
  size_t limit = Vdl_text::rowPartStart(buffer);
  for (size_t i = 0; i + 3 <= limit; ++i) {
    if (buffer[i + 1] != u'/') continue;
    if (buffer[i] == u'm' && buffer[i + 2] == u'm') {
      buffer[i + 1] = u'm';
      buffer[i + 2] = u' ';
    } else if (buffer[i] == u'M' && buffer[i + 2] == u'M') {
      buffer[i + 1] = u'm';
      buffer[i + 2] = u' ';
    }
  }
  return 0;
}

// Replaces a lone letter, in either case, by its marker before the row part. Returns 1 if the
// letter stands alone anywhere in the text, even when only the row part has it, and 0 with the
// buffer unchanged otherwise.
int Vdl_tokens::markLoneLetter(char16_t* buffer, size_t capacity, char16_t letter, const char16_t* marker) {
  if (!buffer || !marker) return 0;
  char16_t lower = U_char::toLowerAscii(letter);
  char16_t upper = U_char::toUpperAscii(letter);
  std::u16string text(buffer);
  auto loneAt = [&](size_t i, char16_t c) {
    return text[i] == u' ' && i + 2 < text.size() && text[i + 1] == c && text[i + 2] == u' ';
  };
  bool present = false;
  for (size_t i = 0; i < text.size() && !present; ++i) present = loneAt(i, lower) || loneAt(i, upper);
  if (!present) return 0;
  for (char16_t& c : text)
    if (c == u'~') c = u' ';
  // One "~" stands in for each letter found, so indexes and limit hold until the markers are put
  // in. Tildes of the text itself were blanked first, or they would turn into markers too. With
  // the marker "lita", " a a " becomes " ~ ~ " and then " lita lita ".
  size_t limit = Vdl_text::rowPartStart(text.c_str());
  // Neighbouring lone letters share their blanks, so each is caught.
  for (char16_t c : {lower, upper})
    for (size_t i = 0; i + 1 < limit; ++i)
      if (loneAt(i, c)) text[i + 1] = u'~';
  std::u16string marked;
  for (char16_t c : text) {
    if (c == u'~') {
      marked += marker;
    } else {
      marked += c;
    }
  }
  Vdl_text::writeCut(buffer, capacity, marked);
  return 1;
}

// "2>3" becomes "2 to 3", three units longer for each mark. Returns 1 when there is no mark, as
// well as when the result does not fit.
int Vdl_tokens::convertGreaterThanToTo(char16_t* buffer, size_t capacity) {
  if (!buffer || std::u16string_view(buffer).find(u'>') == std::u16string_view::npos) return 1;
  std::u16string text;
  for (const char16_t* p = buffer; *p; ++p) {
    if (*p == u'>') {
      text += u" to ";
    } else {
      text += *p;
    }
  }
  return writeIfFits(buffer, capacity, text);
}

namespace {

// Copies the source with a blank after every slash the test accepts.
int blessSlashes(char16_t* out, size_t capacity, const char16_t* source, bool onlyAfterW) {
  // On failure the output is not filled; newReadyToReadString then copies the text over without
  // the extra blanks. "w/tail a/b" becomes "w/ tail a/b" if only slashes after w count, otherwise
  // "w/ tail a/ b".
  if (!out || !source) return 1;
  auto blessed = [&](size_t i) {
    return source[i] == u'/' && (!onlyAfterW || (i > 0 && (source[i - 1] == u'w' || source[i - 1] == u'W')));
  };
  size_t n = length(source);
  size_t insertions = 0;
  for (size_t i = 0; i < n; ++i) insertions += blessed(i);
  // The blanks are counted beforehand, so a result too long for the output, terminator included,
  // is refused before it is built.
  if (n + insertions + 1 > capacity) return 1;
  std::u16string text;
  for (size_t i = 0; i < n; ++i) {
    text += source[i];
    if (blessed(i)) text += u' ';
  }
  return writeIfFits(out, capacity, text);
}

}  // namespace

int Vdl_tokens::blessSlash(char16_t* out, size_t capacity, const char16_t* source) {
  return blessSlashes(out, capacity, source, false);
}

int Vdl_tokens::blessWithSlash(char16_t* out, size_t capacity, const char16_t* source) {
  return blessSlashes(out, capacity, source, true);
}

// Commas between words are changed too: "red, blue" becomes "red. blue", and fixProblematicDots,
// which must follow, blanks that dot. Commas in the row part stay.
int Vdl_tokens::convertDecimalCommasToDots(char16_t* buffer, size_t capacity) {
  (void)capacity;  // the length does not change
  if (!buffer) return 1;
  size_t limit = Vdl_text::rowPartStart(buffer);
  for (size_t i = 0; i < limit; ++i)
    if (buffer[i] == u',') buffer[i] = u'.';
  return 0;
}

int Vdl_tokens::fixProblematicDots(char16_t* buffer, size_t capacity) {
  (void)capacity;  // the length does not change
  if (!buffer) return 1;
  enum State { Neutral, Word, Integer, IntegerDot, Fraction, LeadDot, LeadFraction };
  State state = Neutral;
  size_t dot = 0;  // the last dot that may still be blanked (valid in LeadDot)
  for (size_t i = 0; buffer[i]; ++i) {
    char16_t c = buffer[i];
    if (c == u'.') {
      if (state == Neutral) {
        state = LeadDot;
        dot = i;
      } else if (state == Integer) {
        // A dot right after a whole number is kept even if no digit follows, since only LeadDot
        // leads to later blanking.
        state = IntegerDot;
        dot = i;
      } else {
        buffer[i] = u' ';
        state = Neutral;
      }
    } else if (isLetterAt(buffer + i) || c == u'-' || c == u'_') {
      if (state == LeadDot) buffer[dot] = u' ';
      state = Word;
    } else if (U_char::isDigit(c)) {
      // Digits inside a word leave the state at Word, so the dot in "a2.5" is blanked and not read
      // as a decimal point.
      if (state == Neutral) state = Integer;
      else if (state == IntegerDot) state = Fraction;
      else if (state == LeadDot) state = LeadFraction;
    } else {
      if (state == LeadDot) buffer[dot] = u' ';
      state = Neutral;
    }
  }
  // A leading dot at the very end has no later unit to trigger its blanking in the loop.
  if (state == LeadDot) buffer[dot] = u' ';
  return 0;
}

namespace {

// A replacement is padded with blanks to the length of its word, so the text can be rewritten in
// place.
struct SecondsRule {
  const char16_t* word;
  const char16_t* replacement;  // of the same length
  bool afterBoundary;           // only at the start or after a digit, blank, tab, line feed or "."
};

// clang-format off
const SecondsRule kSecondsRules[] = {
    {u"secondes", u"s       ", false},  {u"seconde", u"s      ", false},   {u"seconds", u"s      ", false},
    {u"second", u"s     ", false},      {u"segundos", u"s       ", false}, {u"segundo", u"s      ", false},
    {u"sekunden", u"s       ", false},  {u"sekunde", u"s      ", false},   {u"sekundami", u" s       ", false},
    {u"sekundowy", u" s       ", false}, {u"sekundowa", u" s       ", false}, {u"sekund", u" s    ", false},
    {u"sek", u"s  ", false},            {u"sec", u"s  ", true},            {u"seg", u"s  ", true},
    {u"\u0441\u0435\u043A", u"s  ", true},
};
// clang-format on

}  // namespace

// Applies the rules one after another over the whole text, so a longer word must stand before its
// own beginning in the table. With "sec" first, "3 seconds" would become "3 s  onds" and the rule
// for "seconds" would no longer match.
int Vdl_tokens::convertSecondsWordsToS(char16_t* buffer, size_t capacity) {
  (void)capacity;  // the length does not change
  if (!buffer) return 1;
  size_t n = length(buffer);
  for (const SecondsRule& rule : kSecondsRules) {
    size_t w = length(rule.word);
    for (size_t i = 0; i + w <= n;) {
      // Most places do not start the word: the boundary is not asked there.
      if (buffer[i] != rule.word[0]) {
        ++i;
        continue;
      }
      // The boundary keeps the short forms out of other words: "30sec" is changed, but the "sec"
      // in "consec" is not.
      bool boundary =
          i == 0 || U_char::isDigit(buffer[i - 1]) || U_char::isWhitespace(buffer[i - 1]) || buffer[i - 1] == u'.';
      if ((!rule.afterBoundary || boundary) && std::u16string_view(buffer + i, w) == rule.word) {
        for (size_t k = 0; k < w; ++k) buffer[i + k] = rule.replacement[k];
        i += w;
      } else {
        ++i;
      }
    }
  }
  return 0;
}

// Needs the blank that the blessing step sets after the slash: "w/ tail" becomes "wi tail",
// whereas "w/tail" would run together as "witail". A w inside a word is left alone.
int Vdl_tokens::convertWSlashToWi(char16_t* text) {
  if (!text) return 0;
  for (size_t i = 0; text[i]; ++i)
    if ((text[i] == u'w' || text[i] == u'W') && (i == 0 || text[i - 1] == u' ') && text[i + 1] == u'/')
      text[++i] = u'i';
  return 0;
}

// Two apostrophes with nothing but blanks between them become one inch mark and a blank, so "5''"
// turns into 5" and a blank. This must come before the later steps that write inch marks as "in"
// and single apostrophes as "ft".
int Vdl_tokens::convertQuoteMarks(char16_t* buffer, size_t capacity) {
  (void)capacity;  // the length does not change
  if (!buffer) return 1;
  long open = -1;
  for (size_t i = 0; buffer[i]; ++i) {
    char16_t c = buffer[i];
    if (c == u'`') c = buffer[i] = u'\'';
    if (c == u'\'') {
      // open keeps its place after a pair, so a third apostrophe in the same run is blanked as
      // well.
      if (open >= 0) {
        buffer[open] = u'"';
        buffer[i] = u' ';
      } else {
        open = long(i);
      }
    } else if (!U_char::isWhitespace(c)) {
      // Any other visible unit ends the run, so in "5' 6'" both marks stay apostrophes.
      open = -1;
      if (c == u'\u00D7') buffer[i] = u' ';
      else if (c == u'\u201C' || c == u'\u201D') buffer[i] = u'"';
    }
  }
  return 0;
}

// Blanks the s so that the number stands directly before the prefire or duration word: "0.5s pft"
// becomes "0.5  pft". The s must touch the digit, so "5 s dur" is unchanged.
int Vdl_tokens::dropSecondsSuffixBeforePrefireWords(char16_t* buffer, size_t capacity) {
  (void)capacity;  // the length does not change
  if (!buffer) return 1;
  std::u16string_view view(buffer);
  for (size_t i = 0; i + 2 < view.size(); ++i) {
    if (!U_char::isDigit(view[i]) || view[i + 1] != u's' || view[i + 2] != u' ') continue;
    size_t j = i + 2;
    while (j < view.size() && U_char::isWhitespace(view[j])) ++j;
    std::u16string_view next = view.substr(j);
    if (next.starts_with(u"pft") || next.starts_with(u"dur") || next.starts_with(u"prefire")) buffer[i + 1] = u' ';
  }
  return 0;
}

// "a+b" becomes "a + b", and blanks already there are not doubled. A character at the start gets a
// blank before it; one at the end gets none after it.
int Vdl_tokens::addSpacesAroundLetter(char16_t* buffer, size_t capacity, char16_t c) {
  if (!buffer) return 1;
  size_t n = length(buffer);
  // A blank goes before the unit at i when it is the character without a
  // blank before it, or the unit after one that is not a blank.
  auto blankBefore = [&](size_t i) {
    // Both cases share one test per position, so two such characters in a row get a single blank
    // between them.
    return (buffer[i] == c && (i == 0 || buffer[i - 1] != u' ')) || (i > 0 && buffer[i - 1] == c && buffer[i] != u' ');
  };
  size_t insertions = 0;
  for (size_t i = 0; i < n; ++i) insertions += blankBefore(i);
  if (n + insertions + 1 > capacity) return 1;
  std::u16string text;
  for (size_t i = 0; i < n; ++i) {
    if (blankBefore(i)) text += u' ';
    text += buffer[i];
  }
  return writeIfFits(buffer, capacity, text);
}

// "row1" becomes "row 1", which gives addMissingPlusses the "row " it searches for. The word is
// also matched at the end of a longer one.
int Vdl_tokens::insertSpacesBetweenWordsAndDigits(char16_t* buffer, size_t capacity, const char16_t* word) {
  if (!buffer || !word || !*word) return 1;
  size_t n = length(buffer);
  size_t w = length(word);
  if (n + 1 > capacity) return 1;
  std::u16string_view view(buffer, n);
  std::u16string text;
  size_t insertions = 0;
  for (size_t i = 0; i < n;) {
    if (view.substr(i, w) == word && i + w < n && U_char::isDigit(view[i + w])) {
      text.append(view.substr(i, w));
      text += u' ';
      ++insertions;
      i += w;
    } else {
      text += view[i++];
    }
  }
  // Asks for one unit more than text and terminator need, and refuses even an unchanged text
  // without it.
  if (n + 1 + insertions >= capacity) return 1;
  return writeIfFits(buffer, capacity, text);
}
