// Address ranges, references and row grouping (see k_ranges.h).
#include "k/text/k_ranges.h"

#include <cstring>
#include <string>
#include <vector>

#include "k/text/k_number_text.h"
#include "u/text/u_char.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "u/value/u_value_at_key.h"

namespace K_string {

namespace {

using Text = std::u16string;

bool holdsDash(const char16_t* text) {
  for (; *text; ++text)
    if (*text == u'-') return true;
  return false;
}

// Length of the prefix up to and including the last "-"; 0 without one.
size_t prefixLength(const Text& text) {
  // The last dash decides, so "1-2-5" has the prefix "1-2-" and the element proper "5".
  size_t dash = text.rfind(u'-');
  return dash == Text::npos ? 0 : dash + 1;
}

// Splits a and b into a's prefix and both element propers. False when a
// holds a "-" and b does not carry the same prefix. Requiring the whole
// prefixes to match keeps "10-1" from pairing with "1-3".
bool splitPair(const Text& a, const Text& b, Text* prefix, Text* properA, Text* properB) {
  size_t na = prefixLength(a);
  size_t nb = prefixLength(b);
  // Without a dash in a the prefix is empty and b is kept whole, so for "5" and "1-7" the second
  // proper is "1-7", which the number readers then refuse.
  if (na > 0 && (nb != na || a.compare(0, na, b, 0, nb) != 0)) return false;
  *prefix = a.substr(0, na);
  *properA = a.substr(na);
  *properB = b.substr(na);
  return true;
}

// Zero padding of generated numbers follows the width of the first element.
const char16_t* numberFormat(size_t width, bool hexadecimal) {
  // The width is that of the element without its prefix: "08" has width 2, so a range from "08" to
  // "10" gives 08, 09, 10.
  if (width <= 1) return hexadecimal ? u"~x" : u"~d";
  if (width == 2) return hexadecimal ? u"~00x" : u"~00d";
  return hexadecimal ? u"~000x" : u"~000d";
}

Text formatNumber(const char16_t* format, int64_t value) {
  char16_t buffer[32];
  // The cast to int loses nothing because expandRange refuses values above the int range before it
  // formats any. A negative length from the formatter becomes an empty text.
  int n = U::formatIntoBuffer(buffer, 32, format, U_val(static_cast<int>(value)));
  return n >= 0 ? Text(buffer, size_t(n)) : Text();
}

// The numbers from a to b as their element texts; false for a refused range.
bool rangeNumbers(const Text& a, const Text& b, bool hexadecimal, std::vector<int64_t>* out) {
  // 64 bits hold both the signed decimal and the unsigned hexadecimal ends, so the subtraction
  // below cannot overflow and the counting loop can pass its highest value and stop.
  int64_t low = 0;
  int64_t high = 0;
  if (hexadecimal) {
    uint32_t x = 0;
    uint32_t y = 0;
    if (K_string::readHexInt(&x, a.c_str()) != 0 || K_string::readHexInt(&y, b.c_str()) != 0) return false;
    low = x;
    high = y;
  } else {
    int32_t x = 0;
    int32_t y = 0;
    // The in-range reader is needed because a clamped end would name another address: "3000000000"
    // must fail rather than turn into 2147483647.
    if (K_string::readIntStrictInRange(&x, a.c_str()) != 0 || K_string::readIntStrictInRange(&y, b.c_str()) != 0)
      return false;
    low = x;
    high = y;
  }
  // Equal or descending ends are refused, and the span is limited before anything is stored, which
  // bounds the vector at kMaxRangeSpan + 1 numbers.
  if (low >= high || high - low > kMaxRangeSpan) return false;
  for (int64_t v = low; v <= high; ++v) out->push_back(v);
  return true;
}

bool expandRange(const Text& a, const Text& b, bool hexadecimal, std::vector<Text>* out) {
  if (a.find(u'-') != Text::npos && b.find(u'-') == Text::npos) return false;
  Text prefix, properA, properB;
  if (!splitPair(a, b, &prefix, &properA, &properB) || properA.empty()) return false;
  // In hexadecimal mode letters are digits, so "A" to "C" counts from 10 to 12 here; only decimal
  // mode reaches the letter ranges below.
  if (hexadecimal || U_char::isDigit(properA[0])) {
    std::vector<int64_t> values;
    if (!rangeNumbers(properA, properB, hexadecimal, &values)) return false;
    const char16_t* format = numberFormat(properA.size(), hexadecimal);
    // ~x writes whole values above 0x7FFFFFFF as negative ints: refuse them.
    if (values.back() > INT32_MAX) return false;
    for (int64_t v : values) out->push_back(prefix + formatNumber(format, v));
    return true;
  }
  if (properA.size() != 1 || properB.size() != 1) return false;
  char16_t x = properA[0];
  char16_t y = properB[0];
  if (!U_char::isAsciiLetter(x) || !U_char::isAsciiLetter(y) || x >= y) return false;
  // Letters are generated in upper case: "1-a" to "1-c" gives "1-A", "1-B" and "1-C".
  for (char16_t c = x; c <= y; ++c) out->push_back(prefix + Text(1, U_char::toUpperAscii(c)));
  return true;
}

// Appends text to texts unless present holds it.
void collect(U_array* texts, U_map* present, const char16_t* text) {
  // The texts often arrive in temporary strings that are gone before the array is read, so the
  // interned pointer is what goes into both the map and the array.
  const char16_t* stable = U::internString(text);
  if (present->findSlot(U_mapKey(stable))) return;
  present->setAtKey(stable, U_val(true));
  texts->pushWcs(stable);
}

// One element of a range text: up to white space or the start of "..".
const char16_t* scanElement(const char16_t* p, Text* out) {
  // A single point belongs to the element, so "1.5" stays one element while "1..5" stops after
  // "1". The result is empty when the text starts with "..".
  const char16_t* start = p;
  while (*p && !U_char::isWhitespace(*p) && !(p[0] == u'.' && p[1] == u'.')) ++p;
  out->assign(start, size_t(p - start));
  return p;
}

// Reads a range text item by item into texts.
void collectRangeText(U_array* texts, U_map* present, const char16_t* text, bool hexadecimal) {
  const char16_t* p = U_string::skipWhitespace(text);
  // Each pass consumes an element or a run of points, so the loop advances even on a text such as
  // "..". For "1 3..5" it collects 1, then 3, 4 and 5.
  while (*p) {
    Text first;
    p = scanElement(p, &first);
    // Looking past the white space lets "3 .. 5" read as the same range as "3..5"; p itself stays
    // put until it is known whether points follow.
    const char16_t* q = U_string::skipWhitespace(p);
    if (q[0] == u'.' && q[1] == u'.') {
      while (*q == u'.') ++q;
      Text last;
      p = scanElement(U_string::skipWhitespace(q), &last);
      // A range with an end missing, such as "3..", adds nothing.
      if (!first.empty() && !last.empty())
        addConsolidationRange(texts, present, first.c_str(), last.c_str(), hexadecimal);
    } else {
      if (!first.empty()) collect(texts, present, first.c_str());
      p = q;
    }
    p = U_string::skipWhitespace(p);
  }
}

const char16_t* textOf(const U_val& v) {
  // A null string pointer counts as an empty text, which keeps the null result for values that are
  // no text at all.
  if (v.isWcs()) return v.u_.wcs ? v.u_.wcs : u"";
  if (v.isArray() && v.u_.array->isString()) return v.stringOrArrayStringBuffer();
  return nullptr;
}

// The row's value at the key, borrowed (undefined when the row is no map or
// has none): reading it counts no reference on the row or the value.
const U_val& valueAt(const U_array* rows, uint32_t index, const U_val& key) {
  // Static, so that the paths without a value can also return a reference that outlives the call.
  static const U_val undefined;
  const U_map* row = rows->mapAtIndexZ(index);
  U_mapKey k;
  if (!row || !U_mapKey::fromVal(key, &k)) return undefined;
  const U_mapSlot* slot = row->findSlot(k);
  return slot ? slot->value : undefined;
}

// The runs of consecutive elements of sorted texts, written as one text.
U_array* newRunsText(const U_array* sorted, bool hexadecimal) {
  U_array* out = U_array::newEmptyString();
  uint32_t n = sorted->length();
  // i marks the start of a run and j its last element. Sorted texts 1, 2, 3, 7 give "1..3 7"; a
  // run of two is written with points as well, as "1..2".
  for (uint32_t i = 0; i < n;) {
    uint32_t j = i;
    while (j + 1 < n &&
           isNextConsolidationRangeElement(sorted->wcsAtIndexZ(j), sorted->wcsAtIndexZ(j + 1), hexadecimal))
      ++j;
    if (i > 0) out->appendWcs(u" ");
    out->appendWcs(sorted->wcsAtIndexZ(i));
    if (j > i) {
      out->appendWcs(u"..");
      out->appendWcs(sorted->wcsAtIndexZ(j));
    }
    i = j + 1;
  }
  return out;
}

}  // namespace

// The output comes last here, unlike in the number readers. One leading "#" is optional: "#12" and
// "12" both give 12.
int readReferenceNumber(const char16_t* text, int32_t* out) {
  if (!text) return 1;
  const char16_t* p = U_string::skipWhitespace(text);
  if (*p == u'#') ++p;
  // Refuses negative numbers as well as prefixed elements such as "1-5".
  if (holdsDash(p)) return 1;
  return K_string::readIntStrictInRange(out, p);
}

U_val readReference(const U_val& value, const U_val& mode) {
  const char16_t* text = textOf(value);
  int32_t n = 0;
  if (text && readReferenceNumber(text, &n) == 0) return U_val(int(n));
  if (mode.isSymbol() && mode.u_.sym == S::kw_errorIfInvalid.get()) return U_val(S::error.get());
  // Without the error mode an unreadable reference answers the same as "#0"; readOptionalReference
  // keeps the two apart by answering undefined.
  return U_val(0);
}

U_val readOptionalReference(const U_val& value, const U_val&) {
  const char16_t* text = textOf(value);
  int32_t n = 0;
  if (text && readReferenceNumber(text, &n) == 0) return U_val(int(n));
  return U_val();
}

int addConsolidationRange(U_array* texts, U_map* present, const char16_t* first, const char16_t* last,
                          bool hexadecimal) {
  if (!texts || !present || !first || !last) return 1;
  // The range is expanded into a local list first, so a refused one leaves texts and present
  // untouched. Elements already present are skipped later without making the call fail.
  std::vector<Text> generated;
  if (!expandRange(first, last, hexadecimal, &generated)) return 1;
  for (const Text& t : generated) collect(texts, present, t.c_str());
  return 0;
}

// Tells whether b directly follows a under the same prefix: "1-9" and "1-10" do, "1-9" and "2-10"
// do not. Numbers are compared by value, so padding does not matter and "09" is followed by "10".
bool isNextConsolidationRangeElement(const char16_t* a, const char16_t* b, bool hexadecimal) {
  if (!a || !b) return false;
  Text ta(a);
  Text tb(b);
  if (ta == tb) return false;
  if (ta.find(u'-') != Text::npos && tb.find(u'-') == Text::npos) return false;
  Text prefix, x, y;
  if (!splitPair(ta, tb, &prefix, &x, &y) || x.empty()) return false;
  if (hexadecimal) {
    uint32_t i = 0;
    uint32_t j = 0;
    // The sum is widened to 64 bits; in 32 bits 0xFFFFFFFF + 1 would wrap and make 0 its
    // successor.
    return K_string::readHexInt(&i, x.c_str()) == 0 && K_string::readHexInt(&j, y.c_str()) == 0 &&
           uint64_t(j) == uint64_t(i) + 1;
  }
  if (!U_char::isDigit(x[0])) {
    // Case is ignored, so "a" is followed by "B".
    return x.size() == 1 && y.size() == 1 && U_char::toUpperAscii(y[0]) == U_char::toUpperAscii(x[0]) + 1;
  }
  int32_t i = 0;
  int32_t j = 0;
  return K_string::readIntStrictInRange(&i, x.c_str()) == 0 && K_string::readIntStrictInRange(&j, y.c_str()) == 0 &&
         int64_t(j) == int64_t(i) + 1;
}

// Gathers the distinct elements of the rows' texts, sorts them and writes them as runs: rows
// holding "1..3" and "2 5" collect 1, 2, 3, 5 and give "1..3 5". No elements at all gives
// undefined.
U_val rangifyRowsOptionalStringy(const U_array* rows, uint32_t first, uint32_t end, const U_val& key,
                                 bool hexadecimal) {
  if (!rows || first >= end) return U_val();
  if (end > rows->length()) end = rows->length();
  // A borrowed reference into the rows, so they must stay unchanged until the result has been
  // taken from it.
  const U_val& firstValue = valueAt(rows, first, key);
  const char16_t* firstText = textOf(firstValue);
  U_array* texts = new U_array();
  U_map* present = new U_map();
  for (uint32_t i = first; i < end; ++i) {
    const U_val& v = valueAt(rows, i, key);
    const char16_t* text = textOf(v);
    if (U_string::isAllWhitespace(text)) continue;
    // A repeat of the first row's text could only yield elements that are already present, so it
    // is not parsed again.
    if (i > first && firstText && std::u16string_view(text) == std::u16string_view(firstText)) continue;
    collectRangeText(texts, present, text, hexadecimal);
  }
  U_val result;
  if (texts->length() == 1) {
    result = firstValue;
  } else if (texts->length() > 1) {
    // newRunsText compares neighbours only, so the sort must come first: rows 3, 1, 2 become
    // "1..3".
    texts->sort();
    result = U_val(false, newRunsText(texts, hexadecimal));
  }
  U_array::release(texts);
  U_map::release(present);
  return result;
}

// The high 16 bits count the symbols and the low 16 bits add up their folded hashes; addition
// makes the order irrelevant. From 0, a symbol hash of 0x00012345 folds to 0x2344 and gives
// 0x00012344; then 0xF000 gives count 2 and sum 0x1344, that is 0x00021344. The sum is masked so
// that its carry never reaches the count. A null symbol adds nothing to the sum but is still
// counted.
int32_t addElementToOrderIndependentGroupHash(int32_t hash, const U_symbol* symbol) {
  uint32_t h = static_cast<uint32_t>(hash);
  uint32_t s = symbol ? symbol->hash_ : 0;
  uint32_t count = ((h >> 16) + 1) & 0xFFFFu;
  uint32_t sum = ((h & 0xFFFFu) + ((s ^ (s >> 16)) & 0xFFFFu)) & 0xFFFFu;
  return static_cast<int32_t>((count << 16) | sum);
}

// The shift is done unsigned so that a count of 0x8000 or more does not come out negative.
int32_t groupHashElementCount(int32_t hash) { return int32_t(static_cast<uint32_t>(hash) >> 16); }

int32_t groupHashOfMapKeys(const U_map* map) {
  int32_t hash = 0;
  if (!map) return hash;
  for (U_mapIterator it = map->begin(); !it.atEnd(); it.next()) {
    U_val k = it.getKey();
    // Keys that are no symbols are left out of both the count and the sum.
    if (k.isSymbol()) hash = addElementToOrderIndependentGroupHash(hash, k.u_.sym);
  }
  return hash;
}

namespace {

// The member map of the entry that holds every member, or null.
const U_map* coveringMemberMap(const U_val& entry, const std::vector<U_symbol*>& members) {
  if (!entry.isArray()) return nullptr;
  const U_array* candidates = entry.u_.array;
  for (uint32_t i = 0; i < candidates->length(); ++i) {
    const U_map* m = candidates->mapAtIndexZ(i);
    if (!m) continue;
    // An empty member list would match the first map found, so the caller must refuse that case
    // before using the result.
    bool all = true;
    for (U_symbol* s : members) all = all && m->findSlot(U_mapKey(s)) != nullptr;
    if (all) return m;
  }
  return nullptr;
}

}  // namespace

U_val groupifyRowsOptionalSymbol(const U_array* rows, uint32_t first, uint32_t end, const U_val& key,
                                 const U_map* groupsByHash, const U_map* groupsByName) {
  if (!rows) return U_val();
  if (end > rows->length()) end = rows->length();
  // The order of the tests matters: first >= end rules out an unsigned wrap in the subtraction. A
  // single row is no group and gives undefined.
  if (first >= end || end - first < 2) return U_val();
  const U_val& firstValue = valueAt(rows, first, key);
  bool allSame = firstValue.isSymbol();
  bool anySymbol = false;
  bool allSymbols = true;
  for (uint32_t i = first; i < end; ++i) {
    const U_val& v = valueAt(rows, i, key);
    anySymbol = anySymbol || v.isSymbol();
    allSymbols = allSymbols && v.isSymbol();
    allSame = allSame && v.isSymbol() && v.u_.sym == firstValue.u_.sym;
  }
  // One symbol shared by the rows stands for itself. Rows without a single symbol also answer with
  // the first row's value, whatever the others hold.
  if (allSame || !anySymbol) return firstValue;
  // A mix of symbols and other values has no group. Past this point every row in the range holds a
  // symbol, which is why the loop below reads u_.sym without a test.
  if (!allSymbols || !groupsByHash) return U_val();
  std::vector<U_symbol*> members;
  // Duplicates must be dropped because the hash counts its elements: rows a, a, b have to hash as
  // two members, not three.
  U_map seen;
  auto addMember = [&](U_symbol* s) {
    if (seen.findSlot(U_mapKey(s))) return;
    seen.setAtKey(s, U_val(true));
    members.push_back(s);
  };
  for (uint32_t i = first; i < end; ++i) {
    U_symbol* s = valueAt(rows, i, key).u_.sym;
    // A symbol that names a group is replaced by the symbol keys of that group's map; another
    // symbol stands for itself. This goes one level deep, as the keys found are not looked up
    // again.
    const U_mapSlot* group = groupsByName ? groupsByName->findSlot(U_mapKey(s)) : nullptr;
    if (group && group->value.isMap()) {
      for (U_mapIterator it = group->value.u_.map->begin(); !it.atEnd(); it.next()) {
        U_val k = it.getKey();
        if (k.isSymbol()) addMember(k.u_.sym);
      }
    } else {
      addMember(s);
    }
  }
  int32_t hash = 0;
  for (U_symbol* s : members) hash = addElementToOrderIndependentGroupHash(hash, s);
  const U_mapSlot* entry = groupsByHash->findSlot(U_mapKey(hash));
  if (!entry || members.empty()) return U_val();
  // Different member sets can share a hash, since its low half is only a 16-bit sum, so the
  // candidates under it are checked member by member.
  const U_map* fit = coveringMemberMap(entry->value, members);
  if (!fit) return U_val();
  // The answer is the value stored under the first member. Both lookups hold: members is not
  // empty, and the fitting map has a slot for each member.
  return fit->findSlot(U_mapKey(members.front()))->value;
}

}  // namespace K_string
