// K_filter: testing rows against a row filter. Text-form terms
// and text patterns read the row's filter text index in place, stopping at
// the separators; an offset at or past the index's length reads as the
// empty text.
#include "k/table/k_filter.h"
#include "k/table/k_filter_internal.h"

using namespace K_filterInternal;

namespace {

// Decides whether rows pass a row filter: clauses are alternatives, and within a clause every
// element must hold. Control runs from keepRowsPassingFilter through passesRowFilter to
// passesRowFilterExpressionTerm, which hands bracketed lists to passesValueFilter. A term with a
// symbol column compares the value in the row's map; one with an int column compares text found
// through the row's text index. Without that index such terms let the row pass, so callers need to
// supply it when rowFilterUsesRowTexts answers true.
constexpr char16_t kTab = 0x09;
// Ends a column's text for the += and -= searches. These run on past a TAB, while equality and
// order stop there.
constexpr char16_t kDel = 0x7F;

// The filter text index of one row, read without ever passing its end.
struct RowText {
  // Borrowed from the text array, which must outlive this struct. Unit 0 holds the column count,
  // unit 1 the offset of the whole text, and unit 2 + i the offset of column i.
  const char16_t* units = nullptr;
  uint32_t length = 0;
  explicit RowText(U_array* text) {
    if (text && text->isString()) {
      units = text->stringBuffer();
      length = text->stringLength();
    }
  }
  bool given() const { return units != nullptr; }
  // The text at the offset in unit slot, or the empty text.
  const char16_t* at(uint32_t slot) const {
    if (slot >= length) return u"";
    uint32_t offset = units[slot];
    return offset < length ? units + offset : u"";
  }
  uint32_t columnCount() const { return length ? units[0] : 0; }
};

// Compares the column text (ending at TAB or 0) with the name by code unit.
int compareColumnText(const char16_t* text, const char16_t* name) {
  // A TAB counts as the end, so "ab" before a TAB equals "ab" and sorts before "abc". Order is by
  // code unit, which puts "10" before "9".
  for (;; ++text, ++name) {
    char16_t a = (*text == kTab) ? 0 : *text;
    char16_t b = *name;
    if (a != b) return a < b ? -1 : 1;
    if (!a) return 0;
  }
}

// The name occurs in the text before the stop unit (or 0); an empty name always.
bool occursIn(const char16_t* text, const char16_t* name, char16_t stop) {
  if (!*name) return true;
  // Tries each start in turn; a match may not run across the stop unit.
  for (const char16_t* p = text; *p && *p != stop; ++p) {
    const char16_t *a = p, *b = name;
    while (*b && *a == *b && *a != stop) ++a, ++b;
    if (!*b) return true;
  }
  return false;
}

}  // namespace

namespace K_filter {

// Tells the caller the form of the term through text: null for value form, non-null for text form,
// even when the column is empty. It returns 1 when the index is absent or lacks the column.
int evaluateRowFilterTermLeftOperand(const U_val& column, U_map* row, U_array* rowText, const char16_t** text,
                                     U_val* value) {
  if (column.isSymbol()) {
    U_val v;
    // The result is not checked: a row without the key still has a left operand.
    if (row) row->getValAtKey(column.getSymbolZ(), &v);
    if (text) *text = nullptr;
    if (value) *value = v;
    return Ok;
  }
  RowText index(rowText);
  if (column.isInt() && index.given() && column.getIntZ() >= 0 && uint32_t(column.getIntZ()) < index.columnCount()) {
    // Column 3 has its offset in slot 5, after the count and the whole-text offset.
    if (text) *text = index.at(uint32_t(column.getIntZ()) + 2);
    if (value) *value = U_val();
    return Ok;
  }
  return 1;
}

int evaluateRowFilterTermRightOperand(const U_val& item, const char16_t** text, U_val* value) {
  U_array* list = listOf(item);
  if (!list) return 1;
  U_val v = list->valAtIndex(1);
  if (text) *text = v.isSymbol() ? v.getSymbolZ()->name_ : nullptr;
  if (value) *value = v;
  return Ok;
}

int comparableValue(const U_val& value, U_val* out) {
  if (value.isInt()) {
    if (out) *out = U_val(double(value.getIntZ()));
    return Ok;
  }
  if (value.isDouble() || value.isBool()) {
    if (out) *out = value;
    return Ok;
  }
  return 1;
}

// Walks the list once. A plain item that matches passes the row; an item after a dash rejects it
// on a match and otherwise marks it as passing. For - a - b, the row c passes and a fails; for a
// b, the row c fails.
bool passesValueFilter(U_map* row, U_array* term, U_array* rowText) {
  if (!row || !term) return true;
  const char16_t* leftText = nullptr;
  U_val left;
  if (evaluateRowFilterTermLeftOperand(term->valAtIndex(0), row, rowText, &leftText, &left) != Ok) return true;
  uint32_t n = term->length();
  if (n < 3) return false;
  const Symbols& s = sym();
  bool exclusion = false, passes = false;
  for (uint32_t k = 2; k < n; ++k) {
    U_array* item = listOf(term->valAtIndex(k));
    if (!item) return true;
    U_val v = item->valAtIndex(1);
    if (sameSymbol(v, s.all)) return true;
    // The dash is a mark, not a value: it turns only the next item into an exclusion.
    if (v.isSymbol() && v.getSymbolZ() == s.dash) {
      exclusion = true;
      continue;
    }
    // Under text form an item whose value is not a symbol never matches.
    bool matches = leftText ? (v.isSymbol() && compareColumnText(leftText, v.getSymbolZ()->name_) == 0)
                            : U_val::equalShallow(left, v);
    if (!exclusion) {
      if (matches) return true;
    } else {
      if (matches) return false;
      passes = true;
      exclusion = false;
    }
  }
  return passes;
}

bool passesRowFilterExpressionTerm(U_map* row, U_array* term, U_array* rowText) {
  if (!row || !term) return true;
  const Symbols& s = sym();
  U_val opVal = term->valAtIndex(1);
  if (sameSymbol(opVal, s.open)) return passesValueFilter(row, term, rowText);
  const char16_t* leftText = nullptr;
  U_val left;
  if (evaluateRowFilterTermLeftOperand(term->valAtIndex(0), row, rowText, &leftText, &left) != Ok) return true;
  const char16_t* name = nullptr;
  U_val right;
  // Operators outside brackets look at the first item only.
  if (evaluateRowFilterTermRightOperand(term->valAtIndex(2), &name, &right) != Ok) return true;
  U_symbol* op = opVal.isSymbol() ? opVal.getSymbolZ() : nullptr;
  bool isOrder = op == s.lt || op == s.gt || op == s.le || op == s.ge;
  if (leftText) {
    // A right side without text fails here, as it does for the other text operators except ≠,
    // which passes.
    if (op == s.plusEq) return name && occursIn(leftText, name, kDel);
    if (op == s.minusEq) return name && !occursIn(leftText, name, kDel);
    if (op == s.eq) return name && compareColumnText(leftText, name) == 0;
    if (op == s.ne) return !name || compareColumnText(leftText, name) != 0;
    if (isOrder) {
      if (!name) return false;
      int c = compareColumnText(leftText, name);
      return op == s.lt ? c < 0 : op == s.gt ? c > 0 : op == s.le ? c <= 0 : c >= 0;
    }
    return true;
  }
  // Value form has no text to search, so both searches fail, the negative one too.
  if (op == s.plusEq || op == s.minusEq) return false;
  // An undefined value counts as zero: a row without the value passes = 0 and fails ≠ 0.
  if (op == s.eq) return U_val::equalCastingUndefinedToZero(left, right);
  if (op == s.ne) return !U_val::equalCastingUndefinedToZero(left, right);
  if (isOrder) {
    int c = 0;
    // Values that cannot be ordered fail the row for all four operators.
    if (U_val::compareNumericalInterpretingUndefinedAsZero(left, right, &c) != Ok) return false;
    return op == s.lt ? c < 0 : op == s.gt ? c > 0 : op == s.le ? c <= 0 : c >= 0;
  }
  return true;
}

// The edit group must be a prefix of the row's group path: a, b, c lies in a, b but not in a, c.
// An empty group takes any row that is not null.
bool rowIsInEditGroup(U_map* row, U_array* editGroup) {
  if (!row) return false;
  uint32_t n = editGroup ? editGroup->length() : 0;
  if (!n) return true;
  U_val g;
  row->getValAtKey(sym().group, &g);
  U_array* path = listOf(g);
  if (!path || path->length() < n) return false;
  for (uint32_t i = 0; i < n; ++i) {
    U_val a = path->valAtIndex(i), b = editGroup->valAtIndex(i);
    if (!a.isSymbol() || !b.isSymbol() || a.getSymbolZ() != b.getSymbolZ()) return false;
  }
  return true;
}

bool passesRowFilter(U_map* row, U_array* rowFilter, U_array* rowText) {
  if (!rowFilter) return true;
  const Symbols& s = sym();
  uint32_t n = rowFilter->length();
  // The optional last two elements are the edit-group symbol and its path. They restrict all
  // clauses, so they are tested first and then cut off the count.
  if (n >= 2 && sameSymbol(rowFilter->valAtIndex(n - 2), s.editGroup)) {
    U_array* group = listOf(rowFilter->valAtIndex(n - 1));
    if (!group || !rowIsInEditGroup(row, group)) return false;
    n -= 2;
  }
  if (!n) return true;
  RowText index(rowText);
  for (uint32_t c = 0; c < n; ++c) {
    U_array* clause = listOf(rowFilter->valAtIndex(c));
    // Ends the whole test, so later clauses are not tried.
    if (!clause || !clause->length()) return false;
    bool all = true;
    uint32_t m = clause->length();
    for (uint32_t k = 0; k < m && all; ++k) {
      U_val e = clause->valAtIndex(k);
      if (U_array* term = listOf(e)) {
        all = passesRowFilterExpressionTerm(row, term, rowText);
      } else if (e.isSymbol() && index.given()) {
        const char16_t* name = e.getSymbolZ()->name_;
        // Bare patterns search the whole row text with stop 0, so a match may span column
        // separators.
        const char16_t* whole = index.at(1);
        // A leading dash negates the pattern. A lone "-" leaves the empty name, which always
        // occurs, so it fails the row.
        if (name[0] == u'-') all = !occursIn(whole, name + 1, 0);
        else all = occursIn(whole, name, 0);
      }
    }
    if (all) return true;
  }
  return false;
}

// Filters rows in place and keeps their order. rowTexts is read by the original position and is
// not compacted, so it no longer lines up with rows once one is dropped.
int keepRowsPassingFilter(U_array* rows, U_array* rowFilter, U_array* rowTexts) {
  if (!rows || !rowFilter || !rowFilter->length()) return Ok;
  uint32_t n = rows->length(), kept = 0;
  for (uint32_t j = 0; j < n; ++j) {
    U_val row = rows->valAtIndex(j);
    U_array* text = nullptr;
    if (rowTexts && j < rowTexts->length()) {
      U_val t = rowTexts->valAtIndex(j);
      if (t.isArray() && t.getArrayZ()->isString()) text = t.getArrayZ();
    }
    // An entry that is not a map is tested as a null row, which terms let pass but an edit group
    // rejects.
    if (passesRowFilter(row.isMap() ? row.getMapZ() : nullptr, rowFilter, text)) {
      if (kept != j) rows->setAtIndex(kept, row);
      ++kept;
    }
  }
  rows->setLength(kept);
  return Ok;
}

// True as soon as a clause holds a bare pattern or a text-form term, the two kinds that read the
// text index.
bool rowFilterUsesRowTexts(U_array* rowFilter) {
  if (!rowFilter) return false;
  uint32_t n = rowFilter->length();
  for (uint32_t c = 0; c < n; ++c) {
    U_array* clause = listOf(rowFilter->valAtIndex(c));
    if (!clause) break;  // the edit-group part
    for (uint32_t k = 0; k < clause->length(); ++k) {
      U_val e = clause->valAtIndex(k);
      if (e.isSymbol()) return true;
      U_array* term = listOf(e);
      if (term && term->valAtIndex(0).isInt()) return true;
    }
  }
  return false;
}

}  // namespace K_filter
