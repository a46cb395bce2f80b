// Names, symbols and text utilities (see k_names.h).
#include "k/text/k_names.h"

#include <cstring>
#include <string>

#include "k/text/k_number_text.h"
#include "k/text/k_translate.h"
#include "u/text/u_char.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace K_string {

namespace {

using Text = std::u16string;

// The text of a borrowed wide text or a text array; null for other values.
const char16_t* textOf(const U_val& v) {
  // A wide text value whose pointer is null reads as the empty text, so null from here means that
  // the value is no text at all.
  if (v.isWcs()) return v.u_.wcs ? v.u_.wcs : u"";
  if (v.isArray() && v.u_.array->isString()) return v.stringOrArrayStringBuffer();
  return nullptr;
}

// Any mode other than :errorIfInvalid, an undefined one included, asks for the default.
bool errorMode(const U_val& mode) { return mode.isSymbol() && mode.u_.sym == S::kw_errorIfInvalid.get(); }
U_val errorSymbol() { return U_val(S::error.get()); }
U_val newTextVal(const char16_t* text) { return U_val(false, U_array::newStringFromWcs(text)); }

// Leading white space goes first, so a text of nothing but blanks has length 0 at once and gives
// the empty text.
Text trimmed(const char16_t* text) {
  const char16_t* start = U_string::skipWhitespace(text);
  size_t n = std::char_traits<char16_t>::length(start);
  while (n > 0 && U_char::isWhitespace(start[n - 1])) --n;
  return Text(start, n);
}

// Works unit by unit, so the length never changes; the parameter is a copy, and the caller's text
// stays as it was.
Text lowerCased(Text text) {
  for (char16_t& c : text) c = U_char::toLowerUnit(c);
  return text;
}

bool holdsRefusedChar(const Text& word) {
  for (char16_t c : word)
    if (isRefusedPlainSymbolChar(c)) return true;
  return false;
}

// A missing array holds nothing, which lets callers pass null for a key list they do not have.
bool containsSymbol(const U_array* array, U_symbol* s) {
  if (!array) return false;
  for (uint32_t i = 0; i < array->length(); ++i)
    if (array->symbolAtIndexZ(i) == s) return true;
  return false;
}

// Appends the element unless the array holds an equal one already.
void pushOnce(U_array* out, const U_val& v) {
  // The first occurrence keeps its place, so the keys stay in the order in which they were typed.
  if (out->indexOf(v) < 0) out->push(v);
}

}  // namespace

// Of the white space only the space is in the list; readLowerCasePlainSymbol tests for the other
// blanks and for control characters itself. The terminating 0 is not refused, since the loop stops
// at it.
bool isRefusedPlainSymbolChar(char16_t c) {
  static constexpr char16_t refused[] = u" \"\\()<>#[],.'`{}|";
  for (const char16_t* p = refused; *p; ++p)
    if (*p == c) return true;
  return false;
}

// One pass finds the end of the name: end is one past the last unit that is not a space. For "  X
// X   " the scan starts at the first X, end becomes 3 and the symbol is "X X". On failure *out is
// left untouched.
int readStandardNameSymbol(const char16_t* text, U_symbol** out) {
  if (!text) return 1;
  const char16_t* start = U_string::skipWhitespace(text);
  if (*start == 0) return 1;
  size_t end = 0;
  size_t i = 0;
  for (; start[i]; ++i) {
    // Leading tabs were skipped above, but one inside or after the name fails: "\tX" gives X,
    // "X\t" gives 1.
    if (start[i] < 0x20) return 1;
    if (start[i] != u' ') end = i + 1;
    // Stop scanning a long text as soon as its name is known to be too long.
    if (end > kMaxStandardNameLength) return 1;
  }
  // Without trailing blanks the name is the rest of the text as it stands.
  *out = start[end] == 0 ? U::internSymbol(start) : U::internSymbolPrefix(start, uint32_t(end));
  return 0;
}

U_array* newTrimmedString(const char16_t* text) {
  Text t = trimmed(text ? text : u"");
  return U_array::newStringFromWcsN(t.c_str(), uint32_t(t.size()));
}

// The array in *out is new and the caller's to release. When a word is refused, neither *out nor
// *empty is written.
int newReadSymbolArray(const char16_t* text, U_array** out, bool* empty) {
  if (!text) return 1;
  U_array* symbols = new U_array();
  // Each round starts at the first unit of a word, and the inner loop moves p past it, so the loop
  // ends once only white space is left.
  for (const char16_t* p = U_string::skipWhitespace(text); *p; p = U_string::skipWhitespace(p)) {
    const char16_t* start = p;
    while (*p && !U_char::isWhitespace(*p)) ++p;
    Text word(start, size_t(p - start));
    // One refused word discards the words already read: the list is taken whole or not at all.
    if (holdsRefusedChar(word)) {
      U_array::release(symbols);
      return 1;
    }
    // Repeated words are kept: "a A" gives the symbol a twice.
    symbols->pushSymbol(U::internSymbol(lowerCased(word).c_str()));
  }
  if (symbols->length() == 0) {
    U_array::release(symbols);
    *out = nullptr;
    *empty = true;
    return 0;
  }
  *out = symbols;
  *empty = false;
  return 0;
}

int newFormatSymbolArray(const U_array* array, U_array** out) {
  if (!array || array->length() == 0) return 1;
  // All elements are checked before the text is created, so a failure has nothing to release and
  // leaves *out alone.
  for (uint32_t i = 0; i < array->length(); ++i)
    if (!array->symbolAtIndexZ(i)) return 1;
  U_array* text = U_array::newEmptyString();
  for (uint32_t i = 0; i < array->length(); ++i) {
    if (i > 0) text->appendWcs(u" ");
    text->appendWcs(array->symbolAtIndexZ(i)->name_);
  }
  *out = text;
  return 0;
}

// The text is lower-cased, its phrases are translated if there is a table, and the result is split
// into words. A word stays if it is a known or extra key, or a number when those are accepted;
// other words are dropped silently. With apple and banana known, "foo 123 4 bar banana" gives [123
// 4 banana]. The caller releases *out.
int newPropertyKeyArrayFromString(const char16_t* text, U_map* translationTable, const U_array* knownKeys,
                                  bool acceptNumbers, const U_array* extraKeys, U_array** out) {
  // Lower-casing comes before the translation, so the phrases are looked up in lower case: "Event
  // Time" is found as "event time".
  Text lower = lowerCased(text ? text : u"");
  if (translationTable) {
    U_array* translated = K_translate::translatePhrase(lower.c_str(), translationTable);
    // The assignment copies the units, so it has to come before the release of the translated
    // array.
    lower = translated->stringBuffer();
    U_array::release(translated);
  }
  U_array* keys = new U_array();
  size_t pos = 0;
  while (pos < lower.size()) {
    size_t next = lower.find(u' ', pos);
    if (next == Text::npos) next = lower.size();
    Text word = lower.substr(pos, next - pos);
    // Steps over the space. After the last word pos is past the end, which ends the loop; two
    // spaces in a row give an empty word, skipped below.
    pos = next + 1;
    if (word.empty()) continue;
    U_symbol* s = U::internSymbol(word.c_str());
    int32_t n = 0;
    // Keys are tried before numbers, so a known key spelled in digits stays a symbol.
    if (containsSymbol(knownKeys, s) || containsSymbol(extraKeys, s)) {
      pushOnce(keys, U_val(s));
    } else if (acceptNumbers && K_string::readIntRounding(&n, word.c_str()) == 0 && n >= 0) {
      pushOnce(keys, U_val(int(n)));
    }
  }
  *out = keys;
  return 0;
}

int newUniqueStandardNameSymbolVariation(U_symbol* name, const U_map* taken, int32_t firstCounter,
                                         int32_t firstCounterAfterDigit, bool force, U_symbol** out) {
  if (!name || !out) return 1;
  // Only the presence of the key counts, not its value. Without a map no name is taken.
  auto isTaken = [taken](U_symbol* s) { return taken && taken->findSlot(U_mapKey(s)) != nullptr; };
  // With force the plain name is passed over even when it is free, and the result always carries a
  // counter.
  if (!force && !isTaken(name)) {
    *out = name;
    return 0;
  }
  size_t length = std::char_traits<char16_t>::length(name->name_);
  // The hyphen keeps the counter apart from the name's own digits: banana2 with counter 200
  // becomes banana2-200, not banana2200.
  bool endsWithDigit = length > 0 && U_char::isDigit(name->name_[length - 1]);
  const char16_t* format = endsWithDigit ? u"~p-~p" : u"~p~p";
  // The counter is 64 bits wide so that it can step past INT32_MAX and end the loop instead of
  // overflowing.
  for (int64_t counter = endsWithDigit ? firstCounterAfterDigit : firstCounter; counter <= INT32_MAX; ++counter) {
    U_array* candidate = U::format(format, U_val(name->name_), U_val(int(counter)));
    // The length is tested before interning, so a name that is too long leaves no symbol behind.
    // The search then ends, as counting up from zero never makes the text shorter.
    bool tooLong = candidate->stringLength() > kMaxStandardNameLength;
    U_symbol* s = tooLong ? nullptr : U::internSymbol(candidate->stringBuffer());
    U_array::release(candidate);
    if (tooLong) return 1;
    if (!isTaken(s)) {
      *out = s;
      return 0;
    }
  }
  return 1;
}

// Reads backwards from the closing parenthesis. In "box(0010)" the digits begin at index 4 and the
// parenthesis is at 3, so the stem has 3 units. "(1)" is accepted with an empty stem. The buffer
// and *count are written only once every check has passed.
int nameStemAndCount(const char16_t* text, char16_t* stem, uint32_t capacity, int32_t* count) {
  if (!text || !stem || !count) return 1;
  size_t n = std::char_traits<char16_t>::length(text);
  if (n < 3 || text[n - 1] != u')') return 1;
  size_t digitsEnd = n - 1;
  size_t i = digitsEnd;
  while (i > 0 && U_char::isDigit(text[i - 1])) --i;
  // Refuses "box)" for its lack of digits, "01)" because the digits reach the start of the text,
  // and "box1)" because no opening parenthesis precedes them.
  if (i == digitsEnd || i == 0 || text[i - 1] != u'(') return 1;
  size_t stemLength = i - 1;
  // The capacity includes the terminating 0: the stem "box" needs 4 units.
  if (stemLength >= capacity) return 1;
  int64_t value = 0;
  for (size_t k = i; k < digitsEnd; ++k) {
    value = value * 10 + (text[k] - u'0');
    // Testing after each digit also keeps the 64-bit value from overflowing, however many digits
    // follow. 2147483647 is still a count, 2147483648 is not.
    if (value > INT32_MAX) return 1;  // a count that does not fit is no count
  }
  std::memcpy(stem, text, stemLength * sizeof(char16_t));
  stem[stemLength] = 0;
  *count = int32_t(value);
  return 0;
}

bool isPlainSymbolText(const char16_t* text) {
  if (!text || *text == 0) return false;
  for (; *text; ++text)
    if (isRefusedPlainSymbolChar(*text)) return false;
  return true;
}

int readLowerCasePlainSymbol(const char16_t* text, U_symbol** out) {
  if (!text) return 1;
  Text t = lowerCased(trimmed(text));
  // A typed name that a standard name could not hold, or with control
  // characters, would intern a symbol no table or file keeps intact.
  if (t.empty() || t.size() > kMaxStandardNameLength) return 1;
  // The ends are already trimmed, so white space found here stands inside the name.
  for (char16_t c : t)
    if (c < 0x20 || c == 0x7f || U_char::isWhitespace(c) || isRefusedPlainSymbolChar(c)) return 1;
  *out = U::internSymbol(t.c_str());
  return 0;
}

// The terminating 0 is not searched, so looking for 0 itself gives -1, as a null text does.
int32_t lastIndexOf(const char16_t* text, char16_t c) {
  if (!text) return -1;
  int32_t found = -1;
  for (int32_t i = 0; text[i]; ++i)
    if (text[i] == c) found = i;
  return found;
}

// ---- Script functions ---------------------------------------------------------

U_val readString(const U_val& value, const U_val& mode) {
  const char16_t* text = textOf(value);
  // The mode matters only for a value that is not a text. A blank text is valid and gives the
  // empty text in both modes.
  if (!text) return errorMode(mode) ? errorSymbol() : newTextVal(u"");
  return U_val(false, newTrimmedString(text));
}

U_val readOptionalString(const U_val& value, const U_val& mode) {
  const char16_t* text = textOf(value);
  if (!text) return errorMode(mode) ? errorSymbol() : U_val();
  // Blank means not given, which is no error even under :errorIfInvalid.
  if (U_string::isAllWhitespace(text)) return U_val();
  return U_val(false, newTrimmedString(text));
}

// The mode is ignored: whatever cannot be read gives the error symbol.
U_val readStandardNameSymbol(const U_val& value, const U_val&) {
  const char16_t* text = textOf(value);
  U_symbol* s = nullptr;
  if (!text || readStandardNameSymbol(text, &s) != 0) return errorSymbol();
  return U_val(s);
}

// The mode is ignored here too. A value that is no text gives the error symbol, while a blank or
// unreadable text gives undefined.
U_val readOptionalStandardNameSymbol(const U_val& value, const U_val&) {
  const char16_t* text = textOf(value);
  if (!text) return errorSymbol();
  U_symbol* s = nullptr;
  return readStandardNameSymbol(text, &s) == 0 ? U_val(s) : U_val();
}

U_val readOptionalRestrictedNameSymbol(const U_val& value, const U_val& mode) {
  const char16_t* text = textOf(value);
  if (!text) return errorSymbol();
  // Blank is tested before the name is read, because the reader fails on it and the mode would
  // then turn it into an error.
  if (U_string::isAllWhitespace(text)) return U_val();
  U_symbol* s = nullptr;
  if (std::u16string_view(text).find(u'@') != std::u16string_view::npos || readStandardNameSymbol(text, &s) != 0)
    return errorMode(mode) ? errorSymbol() : U_val();
  return U_val(s);
}

U_val readOptionalSymbolArray(const U_val& value, const U_val& mode) {
  const char16_t* text = textOf(value);
  U_array* symbols = nullptr;
  bool empty = false;
  // A failed read has released its own array and left symbols null, so nothing needs releasing
  // here.
  if (!text || newReadSymbolArray(text, &symbols, &empty) != 0) return errorMode(mode) ? errorSymbol() : U_val();
  return empty ? U_val() : U_val(false, symbols);
}

U_val formatSymbolArraySpecial(const U_val& value) {
  U_array* text = nullptr;
  if (!value.isArray() || newFormatSymbolArray(value.u_.array, &text) != 0) return newTextVal(u"");
  return U_val(false, text);
}

U_val formatBoolAsCheckmark(const U_val& value) {
  bool set = true;
  switch (value.tag()) {
    case U_val::TagUndefined: set = false; break;
    case U_val::TagBool: set = value.u_.b; break;
    case U_val::TagInt: set = value.u_.i != 0; break;
    // NaN is the one double unequal to itself, so the second test makes it count as not set.
    case U_val::TagDouble: set = value.u_.d != 0.0 && value.u_.d == value.u_.d; break;
    case U_val::TagSymbol: set = value.u_.sym != nullptr; break;
    case U_val::TagPointer: set = value.u_.ptr != nullptr; break;
    case U_val::TagWcs: set = value.u_.wcs && value.u_.wcs[0] != 0; break;
    // Values with a tag not listed above count as set, whatever they hold.
    default: break;
  }
  return newTextVal(set ? u" \u2713" : u"");
}

U_val isWhitespace(const U_val& value) {
  const char16_t* text = textOf(value);
  if (!text) return errorSymbol();
  return U_val(U_string::isAllWhitespace(text));
}

U_val removeWchars(const U_val& text, const U_val& characters) {
  const char16_t* t = textOf(text);
  const char16_t* set = textOf(characters);
  if (!t || !set) return errorSymbol();
  // The comparison goes by single code units, and the order or repetition of the characters to
  // remove makes no difference.
  std::u16string_view drop(set);
  Text kept;
  for (; *t; ++t)
    if (drop.find(*t) == std::u16string_view::npos) kept.push_back(*t);
  return newTextVal(kept.c_str());
}

U_val readVal(const U_val& value, const U_val& mode) {
  const char16_t* text = textOf(value);
  U_val out;
  if (!text || U::readStatus(text, &out) != 0) return errorMode(mode) ? errorSymbol() : U_val();
  return out;
}

}  // namespace K_string

// ---- Texts with a stop character ----------------------------------------------------

int K::wcsCompareUntil(const char16_t* a, const char16_t* b, char16_t stop) {
  for (size_t i = 0;; ++i) {
    bool aEnded = a[i] == 0 || a[i] == stop;
    bool bEnded = b[i] == 0 || b[i] == stop;
    // The ends are tested before the units, so the stop character never takes part in the ordering
    // and equals a terminating 0: with '#' as stop, "pen#" and "pen" compare as 0.
    if (aEnded) return bEnded ? 0 : -1;
    if (bEnded) return 1;
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
}

const char16_t* K::wcsFindFirstOfUntil(const char16_t* text, const char16_t* needle, char16_t stop) {
  auto ended = [stop](char16_t c) { return c == 0 || c == stop; };
  if (ended(needle[0])) return text;
  for (const char16_t* at = text; !ended(*at); ++at) {
    if (*at != needle[0]) continue;
    for (size_t i = 1;; ++i) {
      // The needle's end is tested before the text's, so a match that ends exactly with the text
      // counts: "pen" is found at 4 in "spempen".
      if (ended(needle[i])) return at;
      // The text ends first: no later position can hold the whole needle.
      if (ended(at[i])) return nullptr;
      // A mismatch only rules out this start; the outer loop goes on with the next unit.
      if (at[i] != needle[i]) break;
    }
  }
  return nullptr;
}
