// The consolidation rules and the built-ins consolidateMaps and tallyMaps.
#include "k/script/k_row_consolidation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "k/api/k_builtin_functions.h"
#include "k/table/k_linked_rows.h"
#include "k/text/k_ranges.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_char.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The text of a value held as wide text or a text array, else null.
const char16_t* textOf(const U_val& v) {
  if (v.isWcs() || (v.isArray() && v.getArrayZ()->isString())) return v.getWcsPermissive();
  return nullptr;
}

bool isBlankName(const char16_t* name) {
  // An empty name never enters the loop and so counts as blank too.
  for (; *name; ++name)
    if (*name != u'\t' && *name != u'\n' && *name != u' ') return false;
  return true;
}

// The column's symbol, null for another value or a blank name.
U_symbol* symbolOf(const U_val& v) {
  if (!v.isSymbol()) return nullptr;
  U_symbol* s = v.getSymbolZ();
  return isBlankName(s->name_) ? nullptr : s;
}

// The row's value at the key, borrowed from the row (undefined when it has
// none): every rule reads a few columns of each row of a run, and a counted
// copy would write to every value it reads.
const U_val& cell(const U_array* rows, uint32_t i, const U_val& key) {
  // Static, so that the reference handed back for a missing cell outlives the call. A reference to
  // a real cell holds only while the row keeps that slot, so callers must not change the row while
  // they use it.
  static const U_val undefined;
  const U_map* row = rows->mapAtIndexZ(i);
  U_mapKey k;
  // An entry that is no map, or a key value that cannot serve as a map key, reads as undefined
  // like a missing column.
  if (!row || !U_mapKey::fromVal(key, &k)) return undefined;
  const U_mapSlot* slot = row->findSlot(k);
  return slot ? slot->value : undefined;
}

// An int sum, or a real when a real was added or the sum left 32 bits.
U_val sumOf(double sum, bool anyDouble) {
  // Ints are added up in a double, so 2147483647 and 1 give the real 2147483648.0 instead of
  // wrapping round. Ints 2 and 3 give the int 5, while 2 and 3.0 give the real 5.0.
  if (anyDouble || sum > INT32_MAX || sum < INT32_MIN) return U_val(sum);
  return U_val(int32_t(sum));
}

U_val sumRows(const U_array* rows, uint32_t start, uint32_t end, const U_val& key) {
  // Cells that are not numbers are passed over, so a column without any number sums to the int 0.
  double sum = 0;
  bool anyDouble = false;
  for (uint32_t i = start; i < end; ++i) {
    const U_val& v = cell(rows, i, key);
    if (v.isInt()) sum += v.getIntZ();
    else if (v.isDouble()) {
      sum += v.getDoubleZ();
      anyDouble = true;
    }
  }
  return sumOf(sum, anyDouble);
}

// Arrays are flattened by one level. With cells [1 2], none and [3], concatRows gives [1 2 3],
// since cells that are no array are dropped; concatOrAddRows puts the whole second row in its
// place and gives [1 2 row 3].
U_val concatRows(const U_array* rows, uint32_t start, uint32_t end, const U_val& key, bool addRows) {
  U_array* out = new U_array;
  for (uint32_t i = start; i < end; ++i) {
    const U_val& v = cell(rows, i, key);
    // A table's linked copy is one row, the derived columns its stored row
    // lacks in it.
    if (addRows && K_linkedRows::originalOf(rows->mapAtIndexZ(i))) {
      out->push(U_val(rows->mapAtIndexZ(i)));
    } else if (v.isArray()) {
      U_array* a = v.getArrayZ();
      for (uint32_t j = 0; j < a->length(); ++j) out->push(a->valAtIndex(j));
    } else if (addRows) {
      // An entry that is no map adds an undefined element, so it still takes a place in the
      // result.
      U_map* row = rows->mapAtIndexZ(i);
      out->push(row ? U_val(row) : U_val());
    }
  }
  return U_val(false, out);
}

U_val mixRows(const U_array* rows, uint32_t start, uint32_t end, const U_val& key, bool arrays) {
  // Each later cell is compared with the first one, and a single difference makes the column
  // undefined. In the arrays form a later cell that is no array differs as well, even when the
  // first cell is the same value.
  const U_val& first = cell(rows, start, key);
  for (uint32_t i = start + 1; i < end; ++i) {
    const U_val& v = cell(rows, i, key);
    bool same = arrays ? K_rowConsolidation::equalArraysShallow(first, v) : U_val::equalShallow(first, v);
    if (!same) return U_val();
  }
  return first;
}

U_val mixRowsStringy(const U_array* rows, uint32_t start, uint32_t end, const U_val& key) {
  const U_val& first = cell(rows, start, key);
  const char16_t* text = textOf(first);
  // The answer is text in this rule: a first cell without text, or any later cell without text or
  // with other text, gives the empty text where mixRows would give undefined.
  if (!text) return U_val::newText(u"");
  for (uint32_t i = start + 1; i < end; ++i) {
    const char16_t* other = textOf(cell(rows, i, key));
    if (!other || std::u16string_view(other) != text) return U_val::newText(u"");
  }
  // The first cell goes back as it is held, so a text array stays a text array.
  return first;
}

U_val intersectOptionalBits(const U_array* rows, uint32_t start, uint32_t end, const U_val& key) {
  // All bits set, so that the first cell passes through the AND unchanged. Cells 6 and 3 leave 2;
  // cells 4 and 3 leave 0, which is answered as undefined. One cell that is no number also makes
  // the column undefined.
  int32_t bits = -1;
  for (uint32_t i = start; i < end; ++i) {
    const U_val& v = cell(rows, i, key);
    if (v.isInt()) bits &= v.getIntZ();
    else if (v.isDouble()) bits &= int32_t(v.getDoubleZ());
    else return U_val();
  }
  return bits ? U_val(bits) : U_val();
}

U_val intersectFirstSymbols(const U_array* rows, uint32_t start, uint32_t end, const U_val& key) {
  U_symbol* common = nullptr;
  for (uint32_t i = start; i < end; ++i) {
    const U_val& v = cell(rows, i, key);
    U_array* a = v.isArray() ? v.getArrayZ() : nullptr;
    U_val head = a && a->length() ? a->valAtIndex(0) : U_val();
    // Every cell must be an array that begins with the same symbol; an empty array or another kind
    // of value ends the search. Cells [a b] and [a c] give the new array [a], without the later
    // elements.
    if (!head.isSymbol() || (common && head.getSymbolZ() != common)) return U_val();
    common = head.getSymbolZ();
  }
  return common ? U_val::newArray({U_val(common)}) : U_val();
}

U_val unionRowsOptionalSymbol(const U_array* rows, uint32_t start, uint32_t end, const U_val& key) {
  std::vector<U_symbol*> seen;
  for (uint32_t i = start; i < end; ++i) {
    U_symbol* s = symbolOf(cell(rows, i, key));
    // Symbols are compared by pointer, and the names keep the order in which they first appear:
    // cells a, b, a give the symbol "a // b". Blank names and cells without a symbol were already
    // dropped by symbolOf.
    if (s && std::find(seen.begin(), seen.end(), s) == seen.end()) seen.push_back(s);
  }
  if (seen.empty()) return U_val();
  if (seen.size() == 1) return U_val(seen[0]);
  std::u16string name;
  for (size_t i = 0; i < seen.size(); ++i) name += (i ? u" // " : u"") + std::u16string(seen[i]->name_);
  return U_val(U::internSymbol(name.c_str()));
}

// A summary made earlier, "(count) first ...": Ok with the count (read with
// the clamped reader, so a count past 32 bits saturates) and the first name.
bool readSummary(const char16_t* name, int64_t* count, std::u16string* first) {
  std::u16string_view n(name);
  // The length test comes first because the suffix is taken at size minus 4, which would wrap
  // round for a shorter name.
  if (n.size() <= 4 || n[0] != u'(' || n.substr(n.size() - 4) != u" ...") return false;
  const char16_t* end = nullptr;
  *count = U_char::fastWcstoi(name + 1, &end);
  // The reader did not move, so there are no digits and the count is 0.
  if (end == name + 1) *count = 0;
  while (*end == u' ' || *end == u'\t') ++end;
  if (*end != u')') return false;
  ++end;
  while (*end == u' ' || *end == u'\t') ++end;
  // For "(3) Oak ..." the rest is "Oak ..." and loses its last four characters to give "Oak". For
  // "(3) ..." the blank before the dots is already skipped, the rest is only "...", and the first
  // name is empty.
  std::u16string rest(end);
  *first = rest.size() > 4 ? rest.substr(0, rest.size() - 4) : std::u16string();
  return true;
}

U_val firstAndCountOptionalSymbol(const U_array* rows, uint32_t start, uint32_t end, const U_val& key) {
  int64_t count = 0;
  U_symbol* first = nullptr;
  for (uint32_t i = start; i < end; ++i) {
    U_symbol* s = symbolOf(cell(rows, i, key));
    if (!s) continue;
    int64_t n = 0;
    std::u16string firstName;
    // A summary counts for as many rows as it stands for, so consolidating rows that were
    // consolidated before keeps the total. Cells Oak, "(3) Elm ..." and a blank one give 1 + 3 = 4
    // and the name "(4) Oak ...".
    if (readSummary(s->name_, &n, &firstName)) {
      count += n;
      if (!first) first = U::internSymbol(firstName.c_str());
    } else {
      ++count;
      if (!first) first = s;
    }
    // Clamped after every counted cell, so the running total stays within 32 bits however many
    // saturated summaries are added.
    count = std::min<int64_t>(std::max<int64_t>(count, INT32_MIN), INT32_MAX);
  }
  if (!first) return U_val();
  // A single name stays the plain symbol, without a count in front.
  if (count <= 1) return U_val(first);
  std::string digits = std::to_string(count);
  std::u16string name = u"(" + std::u16string(digits.begin(), digits.end()) + u") " + first->name_ + u" ...";
  return U_val(U::internSymbol(name.c_str()));
}

// A cell is read as a glyph, a blank and an angle; the glyphs are joined without gaps and the
// angles follow, separated by blanks. With format 0, the cells "A 45°" and an empty one give "A|
// 45° 0°".
U_val angleGraphics(const U_array* rows, uint32_t start, uint32_t end, const U_val& key, int angleFormat) {
  const std::u16string up = angleFormat == 1 || angleFormat == 4 ? u"90°" : u"0°";
  std::u16string glyphs, angles;
  for (uint32_t i = start; i < end; ++i) {
    const char16_t* text = textOf(cell(rows, i, key));
    const std::u16string lead = i == start ? u"" : u" ";
    if (!text || !*text) {
      glyphs += u"|";
      angles += lead + up;
      continue;
    }
    std::u16string_view t(text);
    size_t blanks = std::count(t.begin(), t.end(), u' ');
    // A cell with two or more blanks does not fit that form; its text becomes the answer for the
    // whole run, and what was gathered from the other rows is dropped.
    if (blanks >= 2) return U_val::newText(text);
    if (blanks == 1) {
      size_t at = t.find(u' ');
      glyphs += t.substr(0, at);
      angles += lead + std::u16string(t.substr(at + 1));
    } else {
      glyphs += t;
    }
  }
  return U_val::newText((glyphs + u" " + angles).c_str());
}

// The rules by number, so that a run's merge tests no rule names.
enum class Rule {
  CountRows,
  SumRows,
  ConcatRows,
  ConcatOrAddRows,
  MixRows,
  MixRowsArray1,
  MixRowsStringy,
  FirstRow,
  RangifyRowsStringy,
  RangifyRowsOptionalStringy,
  GroupifyRowsOptionalSymbol,
  IntersectOptionalBits,
  IntersectOptionalSymbolArrayFirstElement,
  UnionRowsOptionalSymbol,
  FirstAndCountOptionalSymbol,
  AngleGraphics,
};

// One column of the merged row: its key and rule, in the rules' order.
struct CompiledRule {
  U_val key;
  Rule rule;
};

// The rules map's columns whose rule is one of the rules; others give no
// column.
std::vector<CompiledRule> compiledRules(const U_map* rules) {
  // Holds the addresses of the symbol constants and calls get() at each comparison. Both angle
  // symbols lead to the same rule; a new rule needs an entry here, an enumerator and a case in
  // ruleValue.
  static const std::pair<const U_symbolConstant*, Rule> kRules[] = {
      {&S::countRows, Rule::CountRows},
      {&S::sumRows, Rule::SumRows},
      {&S::concatRows, Rule::ConcatRows},
      {&S::concatOrAddRows, Rule::ConcatOrAddRows},
      {&S::mixRows, Rule::MixRows},
      {&S::mixRowsArray1, Rule::MixRowsArray1},
      {&S::mixRowsStringy, Rule::MixRowsStringy},
      {&S::firstRow, Rule::FirstRow},
      {&S::rangifyRowsStringy, Rule::RangifyRowsStringy},
      {&S::rangifyRowsOptionalStringy, Rule::RangifyRowsOptionalStringy},
      {&S::groupifyRowsOptionalSymbol, Rule::GroupifyRowsOptionalSymbol},
      {&S::intersectOptionalBits, Rule::IntersectOptionalBits},
      {&S::intersectOptionalSymbolArrayFirstElement, Rule::IntersectOptionalSymbolArrayFirstElement},
      {&S::unionRowsOptionalSymbol, Rule::UnionRowsOptionalSymbol},
      {&S::firstAndCountOptionalSymbol, Rule::FirstAndCountOptionalSymbol},
      {&S::angleGraphics, Rule::AngleGraphics},
      {&S::angleGraphicsHpr, Rule::AngleGraphics},
  };
  std::vector<CompiledRule> out;
  // Null rules give an empty list, and so a merged row without columns.
  for (U_mapIterator it = rules ? rules->begin() : U_mapIterator(); rules && !it.atEnd(); it.next()) {
    U_val rule = it.getValue();
    if (!rule.isSymbol()) continue;
    for (const auto& [name, number] : kRules) {
      if (rule.getSymbolZ() != name->get()) continue;
      out.push_back({it.getKey(), number});
      break;
    }
  }
  return out;
}

U_val ruleValue(Rule rule, const U_array* rows, uint32_t start, uint32_t end, const U_val& key,
                const K_rowConsolidation::Context& c) {
  switch (rule) {
    case Rule::CountRows: return U_val(int32_t(end - start));
    case Rule::SumRows: return sumRows(rows, start, end, key);
    case Rule::ConcatRows: return concatRows(rows, start, end, key, false);
    case Rule::ConcatOrAddRows: return concatRows(rows, start, end, key, true);
    case Rule::MixRows: return mixRows(rows, start, end, key, false);
    case Rule::MixRowsArray1: return mixRows(rows, start, end, key, true);
    case Rule::MixRowsStringy: return mixRowsStringy(rows, start, end, key);
    case Rule::FirstRow: return cell(rows, start, key);
    case Rule::RangifyRowsStringy: {
      U_val range = K_string::rangifyRowsOptionalStringy(rows, start, end, key, c.hexadecimal);
      // The only difference from the optional rule: no range gives the empty text instead of
      // undefined.
      return range.isUndefined() ? U_val::newText(u"") : range;
    }
    case Rule::RangifyRowsOptionalStringy:
      return K_string::rangifyRowsOptionalStringy(rows, start, end, key, c.hexadecimal);
    case Rule::GroupifyRowsOptionalSymbol:
      return K_string::groupifyRowsOptionalSymbol(rows, start, end, key, c.groupTable, c.groupMembership);
    case Rule::IntersectOptionalBits: return intersectOptionalBits(rows, start, end, key);
    case Rule::IntersectOptionalSymbolArrayFirstElement: return intersectFirstSymbols(rows, start, end, key);
    case Rule::UnionRowsOptionalSymbol: return unionRowsOptionalSymbol(rows, start, end, key);
    case Rule::FirstAndCountOptionalSymbol: return firstAndCountOptionalSymbol(rows, start, end, key);
    case Rule::AngleGraphics: return angleGraphics(rows, start, end, key, c.angleFormat);
  }
  return U_val();
}

// Only reads the rows, so the caller can put the result over one of them afterwards.
U_map* mergedRow(const U_array* rows, uint32_t start, uint32_t end, const std::vector<CompiledRule>& rules,
                 const K_rowConsolidation::Context& context) {
  U_map* out = new U_map;
  for (const CompiledRule& r : rules) {
    U_val value = ruleValue(r.rule, rows, start, end, r.key, context);
    // As a column of no rule: a cell holding the symbol error gives none.
    if (value.isSymbol() && value.getSymbolZ() == S::error.get()) continue;
    out->setAtKey(r.key, value);
  }
  return out;
}

}  // namespace

namespace K_rowConsolidation {

U_map* consolidateRows(const U_array* rows, uint32_t start, uint32_t end, const U_map* rules, const Context& context) {
  // The rules are compiled on every call here; consolidateAdjacentRows compiles them once for all
  // its runs.
  return mergedRow(rows, start, end, compiledRules(rules), context);
}

void consolidateAdjacentRows(U_array* rows, const U_array* keyColumns, const U_map* rules, const Context& context) {
  const uint32_t n = rows->length();
  // Needed for the empty array too: the final close counts a row even when there is none, and
  // would set the length to 1.
  if (n < 2) return;
  const std::vector<CompiledRule> compiled = compiledRules(rules);
  // out is where the next finished row goes, runStart the first row of the open run. out never
  // passes runStart, so writing in place does not overwrite a row still to be read. Keys a a b c c
  // merge rows 0 and 1 into place 0, move row 2 to place 1 and merge rows 3 and 4 into place 2,
  // leaving length 3.
  uint32_t out = 0, runStart = 0;
  auto close = [&](uint32_t runEnd) {
    if (runEnd - runStart >= 2)
      rows->setAtIndex(out, U_val(false, mergedRow(rows, runStart, runEnd, compiled, context)));
    else if (out != runStart) rows->setAtIndex(out, rows->valAtIndex(runStart));
    ++out;
  };
  for (uint32_t j = 1; j < n; ++j) {
    bool same = true;
    // Each row is compared with the first row of the run, not with its neighbour. Without key
    // columns nothing can differ, and all rows become one.
    for (uint32_t k = 0; same && keyColumns && k < keyColumns->length(); ++k) {
      U_val key = keyColumns->valAtIndex(k);
      same = equalKeyValue(cell(rows, runStart, key), cell(rows, j, key));
    }
    if (same) continue;
    close(j);
    runStart = j;
  }
  // Only a differing row closes a run inside the loop, so the last run is closed here.
  close(n);
  rows->setLength(out);
}

void appendTallyRow(U_array* rows, const U_map* rules) {
  U_map* tally = new U_map;
  // Taken before the push, so the tally row does not count itself. A second call on the same array
  // does take in the earlier tally: rows holding 2 and 3 get the sum 5, then 10.
  const uint32_t n = rows->length();
  for (U_mapIterator it = rules->begin(); !it.atEnd(); it.next()) {
    U_val rule = it.getValue();
    if (!rule.isSymbol()) continue;
    U_symbol* r = rule.getSymbolZ();
    if (r == S::countRows.get()) tally->setAtKey(it.getKey(), U_val(int32_t(n)));
    else if (r == S::sumRows.get()) tally->setAtKey(it.getKey(), sumRows(rows, 0, n, it.getKey()));
    else if (r == S::emptyArray.get()) tally->setAtKey(it.getKey(), U_val::newArray());
  }
  rows->push(U_val(false, tally));
}

bool equalKeyValue(const U_val& a, const U_val& b) {
  // Numbers are tested before anything else, so that 2 equals 2.0. A real that is NaN equals
  // nothing, itself included, and its rows never merge on that column.
  if (a.isNumber() && b.isNumber()) {
    double x = a.isInt() ? a.getIntZ() : a.getDoubleZ();
    double y = b.isInt() ? b.getIntZ() : b.getDoubleZ();
    return x == y;
  }
  const char16_t* ta = textOf(a);
  const char16_t* tb = textOf(b);
  // A text never equals a value that is no text.
  if (ta || tb) return ta && tb && std::u16string_view(ta) == tb;
  return U_val::equalShallow(a, b);
}

bool equalArraysShallow(const U_val& a, const U_val& b) {
  if (!a.isArray() || !b.isArray()) return false;
  U_array* x = a.getArrayZ();
  U_array* y = b.getArrayZ();
  // Two empty arrays are equal.
  if (x->length() != y->length()) return false;
  for (uint32_t i = 0; i < x->length(); ++i)
    if (!U_val::equalShallow(x->valAtIndex(i), y->valAtIndex(i))) return false;
  return true;
}

}  // namespace K_rowConsolidation

// [consolidateMaps rows keyColumns rules? hexadecimal? groupTable?
// groupMembership? angleFormat?]
void K_builtin::consolidateMapsBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  const uint32_t n = args ? args->length() : 0;
  U_val rows = n > 0 ? args->valAtIndex(0) : U_val();
  U_val keys = n > 1 ? args->valAtIndex(1) : U_val();
  if (!rows.isArray() || !keys.isArray()) return ev->raise(U_val(true, args), u"Bad arguments to consolidateMaps().");
  // The pointer is borrowed: v goes at the end of the call, but the argument array still holds the
  // map. A missing argument or one of another kind gives null.
  auto mapAt = [&](uint32_t i) -> const U_map* {
    U_val v = i < n ? args->valAtIndex(i) : U_val();
    return v.isMap() ? v.getMapZ() : nullptr;
  };
  K_rowConsolidation::Context context;
  U_val hex = n > 3 ? args->valAtIndex(3) : U_val();
  // Anything but undefined and false switches it on, the number 0 included.
  context.hexadecimal = !hex.isUndefined() && !(hex.isBool() && !hex.getBoolZ());
  context.groupTable = mapAt(4);
  context.groupMembership = mapAt(5);
  if (n > 6) U_string::angleFormatFromSymbol(&context.angleFormat, args->valAtIndex(6));
  // The caller's own array is changed, and the same array is the answer.
  K_rowConsolidation::consolidateAdjacentRows(rows.getArrayZ(), keys.getArrayZ(), mapAt(2), context);
  ev->setValue(rows);
}

// [tallyMaps rows rules]
void K_builtin::tallyMapsBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  const uint32_t n = args ? args->length() : 0;
  U_val rows = n > 0 ? args->valAtIndex(0) : U_val();
  U_val rules = n > 1 ? args->valAtIndex(1) : U_val();
  // The map test matters beyond the message, as appendTallyRow uses its rules without a null
  // check.
  if (!rows.isArray() || !rules.isMap()) return ev->raise(U_val(true, args), u"Bad arguments to tallyMaps().");
  K_rowConsolidation::appendTallyRow(rows.getArrayZ(), rules.getMapZ());
  ev->setValue(rows);
}
