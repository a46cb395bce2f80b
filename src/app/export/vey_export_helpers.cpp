// The exporters' shared helpers (see vey_export_helpers.h).
#include "app/export/vey_export_helpers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_intern_shortcuts.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_exportHelpers {

namespace {

// The text of a value that is a text or a symbol; null otherwise.
const char16_t* textOf(const U_val& v) {
  // Symbols are tested first because their text is the name. The pointer is borrowed, not copied,
  // so the value must stay alive while the text is in use.
  if (v.isSymbol()) return v.getSymbolZ()->name_;
  return v.getWcsPermissive();
}

// The second text is a set of single characters, not a phrase to find. A null text reads as empty.
std::u16string withoutCharacters(const char16_t* text, const char16_t* removed) {
  std::u16string out;
  for (const char16_t* p = text ? text : u""; *p; ++p)
    if (std::u16string_view(removed).find(*p) == std::u16string_view::npos) out.push_back(*p);
  return out;
}

// A carriage return does not count as blank here, so removeCount stops at one.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// ---- Time units ----------------------------------------------------------------------

int timeUnitCodeOfSymbol(U_symbol* symbol) {
  using namespace Vey_showFunctions;
  if (!symbol) return TimeUnitNone;
  // Symbols are compared by pointer, which works because equal names are interned to one symbol.
  if (symbol == S::timeUnit30Fps.get()) return TimeUnit30Fps;
  if (symbol == S::timeUnit2997Fps.get()) return TimeUnit2997Fps;
  if (symbol == S::timeUnit25Fps.get()) return TimeUnit25Fps;
  if (symbol == S::timeUnit24Fps.get()) return TimeUnit24Fps;
  if (symbol == S::timeUnit10ths.get()) return TimeUnitTenths;
  if (symbol == S::timeUnit100ths.get()) return TimeUnitHundredths;
  // Milliseconds are named by only a few module types: not in the vocabulary.
  if (symbol == U::internSymbol(u"timeUnitMs")) return TimeUnitMs;
  return TimeUnitNone;
}

// The namespace must stay on the call: without it the function would call itself.
int timeUnitCodeFromResolution(double resolution) { return Vey_showFunctions::timeUnitCodeFromResolution(resolution); }

// ---- Texts ------------------------------------------------------------------------------

U_val newScriptSafeString(const char16_t* text) {
  // Semicolons are dropped here but kept by newMdbSafeString.
  std::u16string kept = withoutCharacters(text, u"',;\t\n\"\\");
  return U_val::newText(kept.c_str(), int(kept.size()));
}

U_val newMdbSafeString(const char16_t* text, int32_t maximum) {
  std::u16string kept = withoutCharacters(text, u"',\t\n\"\\");
  // A negative maximum must become 0 before the cast to size_t below, which would turn it into a
  // huge limit and cut nothing.
  if (maximum < 0) maximum = 0;
  // The limit applies to the cleaned text before quoting, so the result can be two characters
  // longer. With maximum 4, O'Neil becomes ONeil, then ONei, then gains its two apostrophes.
  if (kept.size() > size_t(maximum)) kept.resize(size_t(maximum));
  if (kept.empty() && maximum != 0) kept.push_back(u' ');
  std::u16string quoted(1, u'\'');
  quoted.append(kept);
  quoted.push_back(u'\'');
  return U_val::newText(quoted.c_str(), int(quoted.size()));
}

int removeCount(U_array* text) {
  if (!text || !text->isString()) return 1;
  const char16_t* s = text->stringBuffer();
  // The digits before the parenthesis are optional: "(2) Red" is shortened like "3 (2) Red", while
  // "3 Red" stops at the R and stays whole.
  size_t i = 0;
  while (s[i] && (isBlank(s[i]) || isDigit(s[i]))) ++i;
  if (s[i] != u'(') return Ok;
  ++i;
  while (s[i] && (isBlank(s[i]) || isDigit(s[i]))) ++i;
  // Anything but digits and blanks inside the parentheses means this is no count, so "(Red) 5" is
  // left alone. Nothing has been changed up to this point.
  if (s[i] != u')') return Ok;
  // The remainder is copied first because s points into the buffer that the next line empties.
  std::u16string rest(s + i + 1);
  text->setEmptyString();
  // The true flag makes the temporary value take its own hold on the array, so the caller's hold
  // survives; false, as in takeText, would give that hold away.
  U_val(true, text).appendWcs(rest.c_str());
  // Drops the blank left after the closing parenthesis.
  text->trim();
  return Ok;
}

U_val newCopiedElements(U_array* elements) {
  U_val out = U_val::newArray();
  for (uint32_t i = 0; elements && i < elements->length(); ++i) {
    U_val printed(false, U::newPrintifiedText(elements->valAtIndex(i)));  // ours to hand over
    std::u16string text = printed.stringOrArrayStringBuffer();
    // A carriage return ends a line as surely as a line feed does.
    std::erase_if(text, [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; });
    // An element that ends up empty is still pushed, so the indexes match those of the source
    // array.
    out.push(U_val::newText(text.c_str(), int(text.size())));
  }
  return out;
}

// ---- Texts of script lines --------------------------------------------------------------

std::u16string decimalText(int64_t n) { return U_string::fromUtf8String(std::to_string(n)); }

std::u16string takeText(U_array* text) {
  if (!text) return u"";
  // Takes over the caller's hold, so the array must not be used after this call. The returned
  // string is a copy made before that hold is released.
  U_val owned(false, text);
  const char16_t* wcs = owned.stringOrArrayStringBuffer();
  return wcs ? wcs : u"";
}

std::u16string textOfValue(const U_val& value) {
  if (value.isUndefined()) return u"";
  if (const char16_t* text = textOf(value)) return text;
  // The display text is a new array, which takeText releases.
  return takeText(U::newPrintifiedText(value));
}

std::u16string textAtKey(U_map* map, U_symbol* key) { return map ? textOfValue(map->valAtKey(key)) : u""; }

std::u16string joinedFields(const std::vector<std::u16string>& fields, const char16_t* separator) {
  std::u16string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    // The separator goes before each field but the first, even an empty one, so columns keep their
    // place: a, an empty field and b joined by commas give "a,,b". Only the fields are filtered,
    // so a tab separator survives.
    if (i) line += separator;
    for (char16_t c : fields[i])
      if (c != u'\t' && c != u'\r' && c != u'\n') line.push_back(c);
  }
  return line;
}

int64_t msOfUnitCount(int32_t count, int timeUnit) {
  // Stays the answer if the conversion writes nothing.
  int64_t ms = 0;
  Vey_showFunctions::timeUnitCountToMs(&ms, count, timeUnit);
  return ms;
}

// ---- Buckets and rows -------------------------------------------------------------------

U_map* mapAt(U_array* array, uint32_t i) {
  U_map* m = nullptr;
  return array && array->getMapAtIndex(i, &m) == Ok ? m : nullptr;
}

int32_t intAt(U_map* map, U_symbol* key) {
  int32_t v = 0;
  if (map) map->intAtKeyPermissive(key, &v);
  return v;
}

// Works in two passes, since the origin must be final before a value is rewritten. With an origin
// of 280 in the first bucket and 300, 250 and 400 at the key, the origin drops to 250 and the
// values become 50, 0 and 150.
void relativeToSmallest(U_array* buckets, U_symbol* key, U_symbol* originKey) {
  if (!buckets || buckets->length() == 0) return;
  int32_t origin = 0;
  if (U_map* first = mapAt(buckets, 0)) first->intAtKeyPermissive(originKey, &origin);
  // Starts at 1 because the first bucket counts through its origin key. Its own value at the key
  // may therefore lie below the origin, which the floor at 0 below catches.
  for (uint32_t i = 1; i < buckets->length(); ++i) {
    int32_t v = 0;
    // The Ok test matters: a bucket without a value would otherwise pull the origin down to 0.
    if (U_map* b = mapAt(buckets, i); b && b->intAtKeyPermissive(key, &v) == Ok && v < origin) origin = v;
  }
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* b = mapAt(buckets, i);
    if (!b) continue;
    // A bucket without a value is read as 0 here and does get the key written.
    int32_t v = 0;
    b->intAtKeyPermissive(key, &v);
    b->setAtKey(key, U_val(std::max(0, v - origin)));
  }
}

U_val groupBucketsByTrack(U_array* buckets, bool ordered, bool withDelay, U_symbol* sourceKey, U_symbol* originKey) {
  // The array is used without a null test, unlike in most helpers here, so the caller must pass a
  // real one.
  U_val groups(false, buckets->newGroupMaps(U_val(S::consolidatedTrackName.get()), ordered));
  for (uint32_t g = 0; g < groups.length(); ++g) {
    U_array* group = groups.getArrayZ()->arrayAtIndexZ(g);
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* b = mapAt(group, i);
      if (!b) continue;
      // The source value is copied to the delay key first, so the subtraction below works on the
      // copy and leaves a different source key untouched.
      b->setAtKey(S::bucketTrackDelayTime.get(), withDelay ? b->valAtKey(sourceKey) : U_val(0));
    }
    // Runs once the whole group is filled, because it compares the delays of all its buckets. Each
    // track gets its own origin, taken from the first bucket of its group, so bucket order
    // matters.
    if (withDelay) relativeToSmallest(group, S::bucketTrackDelayTime.get(), originKey);
  }
  return groups;
}

U_val newFirstIndexMap(U_array* rows, U_symbol* key) {
  U_val out = U_val::newMap();
  int32_t next = 0;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = mapAt(rows, i);
    U_symbol* value = row ? row->symbolAtKey(key) : nullptr;
    // The counter rises only on insertion, so numbers have no gaps: B, A, B, C gives B 0, A 1, C
    // 2.
    if (value && !out.getMapZ()->containsKey(value)) out.getMapZ()->setAtKey(value, U_val(next++));
  }
  return out;
}

U_val newFirstValueMap(U_array* rows, U_symbol* key, U_symbol* secondKey) {
  U_val out = U_val::newMap();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = mapAt(rows, i);
    U_symbol* value = row ? row->symbolAtKey(key) : nullptr;
    // The first row wins even when it lacks the second symbol; a later row does not fill the gap.
    if (!value || out.getMapZ()->containsKey(value)) continue;
    U_symbol* second = row->symbolAtKey(secondKey);
    out.getMapZ()->setAtKey(value, second ? U_val(second) : U_val());
  }
  return out;
}

int32_t countModuleNames(U_array* buckets) {
  // Only the number of keys matters here; the module types stored beside them are ignored. Buckets
  // without a name are not counted.
  return int32_t(
      newFirstValueMap(buckets, S::consolidatedModuleName.get(), S::consolidatedModuleType.get()).getMapZ()->length());
}

int32_t countNonDmxSignatures(U_array* buckets) {
  // Holds pointers, so distinct means distinct interned symbols.
  std::set<U_symbol*> seen;
  for (uint32_t i = 0; buckets && i < buckets->length(); ++i)
    if (U_map* b = mapAt(buckets, i))
      if (U_symbol* s = b->symbolAtKey(S::bucketNonDmxAddressSignature.get())) seen.insert(s);
  return int32_t(seen.size());
}

int32_t countDistinctSymbols(U_array* rows, U_symbol* key, U_symbol* subMapKey) {
  std::set<U_symbol*> seen;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = mapAt(rows, i);
    U_map* sub = row ? row->mapAtKey(subMapKey) : nullptr;
    U_symbol* s = sub ? sub->symbolAtKey(key) : nullptr;
    if (s && !U_string::isAllWhitespace(s->name_)) seen.insert(s);
  }
  return int32_t(seen.size());
}

int numberDistinctValues(U_array* rows, U_symbol* key, U_symbol* outKey) {
  // Starting at -1 forces the first row to number 0 whatever its value.
  int32_t number = -1;
  U_val previous(-1);
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = mapAt(rows, i);
    if (!row) continue;
    U_val value = row->containsKey(key) ? row->valAtKey(key) : U_val(0);
    // Compares with the preceding row only: A, A, B, A gives 0, 0, 1, 2. For one number per
    // distinct value, the rows must arrive with equal values side by side.
    if (number < 0 || !U_val::equalDeep(value, previous)) ++number;
    previous = value;
    row->setAtKey(outKey, U_val(number));
  }
  return Ok;
}

U_val newPositionKeyValues(U_array* buckets, U_symbol* key) {
  // One ordering serves both the positions and their values, so two that compare as equal are
  // merged into one entry.
  struct Less {
    bool operator()(const U_val& a, const U_val& b) const { return U_val::compare(a, b) < 0; }
  };
  std::map<U_val, std::set<U_val, Less>, Less> byPosition;
  for (uint32_t i = 0; buckets && i < buckets->length(); ++i) {
    U_map* b = mapAt(buckets, i);
    if (!b || !b->containsKey(key)) continue;
    U_val value = b->valAtKey(key);
    // Only integers, symbols and texts are collected; a bucket with another kind of value adds
    // nothing.
    if (!value.isInt() && !value.isSymbol() && !value.isWcs() && !(value.isArray() && value.getArrayZ()->isString()))
      continue;
    U_array* rows = b->arrayAtKey(S::bucketEvents.get());
    for (uint32_t r = 0; rows && r < rows->length(); ++r) {
      U_map* row = mapAt(rows, r);
      // One bucket can reach several positions through its rows, and the set keeps its value once
      // for each.
      if (row && row->containsKey(S::position.get())) byPosition[row->valAtKey(S::position.get())].insert(value);
    }
  }
  U_val out = U_val::newMap();
  for (const auto& [position, values] : byPosition) {
    U_val list = U_val::newArray();
    for (const U_val& v : values) list.push(v);
    out.setAtKey(position, list);
  }
  return out;
}

// ---- Codes ---------------------------------------------------------------------------------

int hexChecksumByte(uint8_t* out, const char16_t* text, uint32_t length) {
  // An empty text is valid, even as a null pointer, and gives 255.
  if (length % 2 != 0 || (!text && length)) return 1;
  auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  uint32_t sum = 0;
  for (uint32_t i = 0; i < length; i += 2) {
    int high = digit(text[i]), low = digit(text[i + 1]);
    // Lower-case digits fail here too. The output is written only after the loop, so a failure
    // leaves it untouched.
    if (high < 0 || low < 0) return 1;
    // Masking at each step keeps the sum within a byte. "0A10" adds 10 and 16 to 26, and the
    // result is 229.
    sum = (sum + uint32_t(high * 16 + low)) & 0xFF;
  }
  *out = uint8_t(255 - sum);
  return Ok;
}

int customPartFieldNumber(double* out, const U_val& field) {
  // A text is decided here for good: one that is no strict number returns its failure and does not
  // reach the number test.
  if (const char16_t* text = textOf(field)) return K_string::readDoubleStrict(out, text);
  if (!field.isNumber()) return 1;
  return K_string::doubleFromVal(out, field);
}

int dmxCodesOfRow(U_symbol** outProgramCode, U_symbol** outChannelCode, U_symbol** outChannelAtCode, U_map* partNumbers,
                  U_map* positions, U_map* row) {
  U_map* part = nullptr;
  // A missing map, row, key or entry leaves the part null, and the defaults below take over; the
  // position is handled the same way.
  if (partNumbers && row && row->containsKey(S::partNumber.get()))
    partNumbers->getMapAtKey(row->valAtKey(S::partNumber.get()), &part);
  U_map* position = nullptr;
  if (positions && row && row->containsKey(S::position.get()))
    positions->getMapAtKey(row->valAtKey(S::position.get()), &position);
  // Channel 1 is used when the position is unknown or has no base.
  int32_t channelBase = 1;
  if (position) position->intAtKeyPermissive(S::dmxChannelBase.get(), &channelBase);
  U_symbol* category = part ? part->symbolAtKey(S::category.get()) : nullptr;
  const char16_t* categoryText = category ? category->name_ : u"category_field";
  // Kept in a named local because field points into it until the codes are built.
  const U_val fieldValue = part ? part->valAtKey(S::customPartField.get()) : U_val();
  const char16_t* field = textOf(fieldValue);
  // No field, or one that is neither a number nor a text, fires program 1.
  double number = 1;
  bool isNumber = customPartFieldNumber(&number, fieldValue) == Ok;
  // Sets number back to 1, as the failed read may have written to it. A text that is no number
  // skips this and is used as it stands below.
  if (!isNumber && !field) number = 1, isNumber = true;
  // Only whole numbers inside the 32-bit range take the PRG form, so the cast to int32_t is
  // defined. "7" passes, while "7.5" and "abc" go into the code as text.
  if (isNumber && number == std::floor(number) && std::fabs(number) < 2147483647.0)
    *outProgramCode =
        U::internSymbolFormat(u"~p ~d:PRG~00d", U_val(categoryText), U_val(channelBase), U_val(int32_t(number)));
  else
    *outProgramCode =
        U::internSymbolFormat(u"~p ~d:~p", U_val(categoryText), U_val(channelBase), U_val(field ? field : u"1"));
  *outChannelCode = U::internSymbolFormat(u"~p ~d", U_val(categoryText), U_val(channelBase));
  *outChannelAtCode = U::internSymbolFormat(u"~p@~d", U_val(categoryText), U_val(channelBase));
  return Ok;
}

int32_t ptxModuleFrameStep(U_symbol* moduleType) {
  if (!moduleType) return 0;
  std::u16string_view name(moduleType->name_);
  // Whole names are compared, so a name with anything added gives 0.
  if (name == u"ptx_16ch_30ms" || name == u"ptx2_16ch_30ms" || name == u"ptx2_dmx_30ms") return 3;
  if (name == u"ptx_16ch_60ms" || name == u"ptx2_16ch_60ms" || name == u"ptx2_dmx_60ms") return 6;
  return 0;
}

bool isValidTrackSyntax(const char16_t* text, int kind) {
  if (kind != 1 || !text) return false;
  std::u16string_view s(text);
  size_t dot = s.find(u'.');
  // Rejects a text without a dot or with 50 or more characters before it, ahead of any copying.
  if (dot == std::u16string_view::npos || dot >= 50) return false;
  // Splits at the first dot; the copies give each half the terminating null that the number reader
  // needs.
  std::u16string before(s.substr(0, dot)), after(s.substr(dot + 1));
  int32_t group = 0, channel = 0;
  // The range is tested only after a successful read. "2.17" passes, "5.1" fails here on the
  // group, and "2.33" fails below on the channel.
  if (K_string::readIntStrictInRange(&group, before.c_str()) != Ok || group < 1 || group > 4) return false;
  if (K_string::readIntStrictInRange(&channel, after.c_str()) != Ok || channel < 1 || channel > 32) return false;
  return true;
}

}  // namespace Vey_exportHelpers
