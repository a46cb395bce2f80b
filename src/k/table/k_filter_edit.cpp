// K_filter: the edits that column menus, selectors and the
// filter bar make to the terms of one column in the first clause, and the
// small queries they ask of a row filter.
#include "k/table/k_filter.h"
#include "k/table/k_filter_internal.h"

#include <vector>

using namespace K_filterInternal;

namespace {

// Edits and queries the terms of one column in a row filter, which is a list of clauses, each a
// list of terms shaped [column, operator, item...] with items [display, value]. The column slot
// tells the form of a term: with an int index the items hold token symbols and compare as text,
// with a symbol they hold numbers or booleans. Edits change the found term in place, then try to
// bring it back to value form. New terms start as a token list that termFromTokens turns into a
// term.
U_array* firstClause(U_array* rowFilter) { return rowFilter ? listOf(rowFilter->valAtIndex(0)) : nullptr; }

// Accepts both forms, so a term is found whether it names the column by key or by index. A
// negative int is refused before the cast, which would turn it into a huge index.
bool isTermOfColumn(U_array* term, U_symbol* columnSymbol, uint32_t columnIndex) {
  if (!term) return false;
  U_val c = term->valAtIndex(0);
  return (c.isSymbol() && c.getSymbolZ() == columnSymbol) ||
         (c.isInt() && c.getIntZ() >= 0 && uint32_t(c.getIntZ()) == columnIndex);
}

U_symbol* tokenSymbolOf(const U_val& text) { return K_filter::lexTokenSymbolFromEditableText(textOf(text)); }

// The display text of an item, or null.
const char16_t* displayOf(const U_val& item) {
  U_array* list = listOf(item);
  if (!list) return nullptr;
  U_val d = list->valAtIndex(0);
  return isText(d) ? textOf(d) : nullptr;
}

}  // namespace

namespace K_filter {

// Lets the reader judge the text and accepts only numbers and booleans; on failure out is left
// untouched.
int readNumericCellText(const char16_t* text, K_filterValueReader* reader, uint32_t columnIndex, U_val* out) {
  if (!reader || !text) return 1;
  U_val v = reader->cellValueFromText(columnIndex, text, true);
  // Ints widen to double, so 5 and 5.0 are stored alike and the shallow comparison in
  // findTermValue sees one type.
  if (v.isInt()) v = U_val(double(v.getIntZ()));
  if (!v.isDouble() && !v.isBool()) return 1;
  if (out) *out = v;
  return Ok;
}

int convertTermToTextForm(U_array* term, uint32_t columnIndex) {
  if (!term) return 1;
  // All items are checked before one is changed, so a failure leaves the term as it was.
  for (uint32_t k = 2; k < term->length(); ++k)
    if (!displayOf(term->valAtIndex(k))) return 1;
  for (uint32_t k = 2; k < term->length(); ++k) {
    U_array* item = listOf(term->valAtIndex(k));
    // The token comes from the display text; the number that was in the value slot is dropped.
    item->setAtIndex(1, U_val(lexTokenSymbolFromEditableText(displayOf(term->valAtIndex(k)))));
  }
  // The column slot must change together with the items: passesValueFilter compares an int column
  // by text, where a number left in an item would match no row.
  term->setAtIndex(0, U_val(int(columnIndex)));
  return Ok;
}

// Succeeds only when every item reads as a number or boolean; otherwise it returns 1 with the term
// unchanged. The callers here ignore that result, because the text form remains a valid term.
int convertTermToValueForm(U_array* term, K_filterValueReader* reader, uint32_t columnIndex) {
  const Symbols& s = sym();
  U_symbol* key = nullptr;
  if (!term || !reader || reader->filterColumnKeyAt(columnIndex, &key) != Ok || !key) return 1;
  // Text searches stay in text form, as the lexer leaves them.
  U_val op = term->valAtIndex(1);
  if (sameSymbol(op, s.plusEq) || sameSymbol(op, s.minusEq)) return 1;
  // Values are collected first, so that an unreadable third item cannot leave the first two
  // already converted.
  std::vector<U_val> values;
  for (uint32_t k = 2; k < term->length(); ++k) {
    const char16_t* display = displayOf(term->valAtIndex(k));
    U_val v;
    if (!display || readNumericCellText(lexTokenSymbolFromEditableText(display)->name_, reader, columnIndex, &v) != Ok)
      return 1;
    values.push_back(v);
  }
  // Displays are rewritten in the reader's own format. Items start at slot 2, hence values[k - 2].
  for (uint32_t k = 2; k < term->length(); ++k)
    term->setAtIndex(k, newItem(reader->formattedCellValue(columnIndex, values[k - 2]), values[k - 2]));
  term->setAtIndex(0, U_val(key));
  return Ok;
}

// Returns the first match, borrowed from the row filter: edits made through it change the filter
// itself, and a second term of the same column is not reached.
U_array* findColumnTerm(U_array* rowFilter, U_symbol* columnSymbol, uint32_t columnIndex) {
  U_array* clause = firstClause(rowFilter);
  if (!clause) return nullptr;
  for (uint32_t k = 0; k < clause->length(); ++k) {
    U_array* term = listOf(clause->valAtIndex(k));
    if (isTermOfColumn(term, columnSymbol, columnIndex)) return term;
  }
  return nullptr;
}

bool hasColumnTerm(U_array* rowFilter, U_symbol* columnSymbol, uint32_t columnIndex) {
  return findColumnTerm(rowFilter, columnSymbol, columnIndex) != nullptr;
}

// Finds the item equal to the value and gives its number counted from 0, not its slot in the term.
// Text form compares token symbols; value form compares numbers when the text reads as one, and
// otherwise the tokens of the displays.
int findTermValue(uint32_t* out, U_array* term, const U_val& value, K_filterValueReader* reader, uint32_t columnIndex) {
  if (!term || !textOf(value)) return 1;
  U_symbol* s = tokenSymbolOf(value);
  U_val column = term->valAtIndex(0);
  U_val number;
  bool numeric = column.isSymbol() && readNumericCellText(s->name_, reader, columnIndex, &number) == Ok;
  for (uint32_t k = 2; k < term->length(); ++k) {
    U_array* item = listOf(term->valAtIndex(k));
    if (!item) continue;
    bool found;
    if (!column.isSymbol()) found = U_val::equalShallow(item->valAtIndex(1), U_val(s));
    else if (numeric) found = U_val::equalShallow(item->valAtIndex(1), number);
    else found = displayOf(term->valAtIndex(k)) && lexTokenSymbolFromEditableText(displayOf(term->valAtIndex(k))) == s;
    if (found) {
      if (out) *out = k - 2;
      return Ok;
    }
  }
  return 1;
}

// The length test also keeps the unsigned subtraction from wrapping on a term shorter than 2.
uint32_t numTermValues(U_array* term) { return term && term->length() > 2 ? term->length() - 2 : 0; }

bool isTermValueAll(U_array* term, uint32_t n) {
  if (!term || n >= numTermValues(term)) return false;
  U_array* item = listOf(term->valAtIndex(n + 2));
  return item && sameSymbol(item->valAtIndex(1), sym().all);
}

// A text rather than the symbol, because setTermValue accepts only texts.
U_val newAllValue(U_val* out) {
  U_val v = newTextVal(u"all");
  if (out) *out = v;
  return v;
}

// Returns 1 for a value already listed, and this check comes before replaceAll is looked at. A
// term has a single form, so adding "abc" to the numbers 1 and 2 turns the whole term into text
// form.
int addTermValue(U_array* term, const U_val& value, K_filterValueReader* reader, uint32_t columnIndex,
                 bool replaceAll) {
  U_symbol* key = nullptr;
  if (!term || !isText(value) || !reader || reader->filterColumnKeyAt(columnIndex, &key) != Ok || !key) return 1;
  if (findTermValue(nullptr, term, value, reader, columnIndex) == Ok) return 1;
  U_symbol* token = tokenSymbolOf(value);
  U_val number;
  bool numeric = readNumericCellText(token->name_, reader, columnIndex, &number) == Ok;
  if (replaceAll) {
    // Column and operator stay; only the items go.
    term->setLength(2);
    term->setAtIndex(0, U_val(int(columnIndex)));
    // The text searches += and -= keep text form even for a number, since value form has no text
    // to search.
    if (numeric && !sameSymbol(term->valAtIndex(1), sym().plusEq) && !sameSymbol(term->valAtIndex(1), sym().minusEq)) {
      term->setAtIndex(0, U_val(key));
      term->push(newItem(value, number));
    } else {
      term->push(newItem(value, U_val(token)));
    }
    return Ok;
  }
  if (term->valAtIndex(0).isSymbol()) {
    if (numeric) {
      term->push(newItem(value, number));
      return Ok;
    }
    // Converted before the push, so a failure here adds nothing.
    if (convertTermToTextForm(term, columnIndex) != Ok) return 1;
  }
  term->push(newItem(value, U_val(token)));
  return Ok;
}

// Refuses to take the last item, because a value list without items passes no row;
// toggleColumnValueFilter puts "all" there instead.
int removeTermValue(U_array* term, uint32_t n, K_filterValueReader* reader, uint32_t columnIndex) {
  uint32_t count = numTermValues(term);
  if (n >= count || count <= 1) return 1;
  term->removeAtIndex(n + 2);
  // Taking "abc" out of 1, abc, 2 leaves only numbers, so the term can return to value form. If it
  // cannot, the removal still stands.
  convertTermToValueForm(term, reader, columnIndex);
  return Ok;
}

// Goes through text form because the new value may not be a number while the others are; the last
// step restores value form when all items allow it.
int setTermValue(U_array* term, uint32_t n, const U_val& value, K_filterValueReader* reader, uint32_t columnIndex) {
  if (n >= numTermValues(term) || !isText(value)) return 1;
  if (convertTermToTextForm(term, columnIndex) != Ok) return 1;
  term->setAtIndex(n + 2, newItem(value, U_val(tokenSymbolOf(value))));
  convertTermToValueForm(term, reader, columnIndex);
  return Ok;
}

// Adds or removes one value in the column's existing term; it never creates a term. The steps keep
// the list from becoming empty and let "all" stand only until a value is picked.
int toggleColumnValueFilter(U_array* rowFilter, K_filterValueReader* reader, U_symbol* columnKey, const U_val& value,
                            bool addValue, bool keepOthers) {
  uint32_t index = 0;
  if (!reader || reader->filterColumnIndexOfKey(columnKey, &index) != Ok || !isText(value)) return 1;
  U_array* term = findColumnTerm(rowFilter, columnKey, index);
  if (!term) return 1;  // no term for the column: nothing to toggle
  if (!addValue) {
    uint32_t n = 0;
    if (findTermValue(&n, term, value, reader, index) != Ok) return 1;
    // Removing the only value means no restriction, so "all" takes its place.
    if (numTermValues(term) == 1) setTermValue(term, 0, newAllValue(nullptr), reader, index);
    else removeTermValue(term, n, reader, index);
    return Ok;
  }
  // A lone "all" is overwritten, since passesValueFilter would let every row through while it
  // stays in the list.
  if (numTermValues(term) == 1 && isTermValueAll(term, 0)) {
    setTermValue(term, 0, value, reader, index);
    return Ok;
  }
  // An already listed value counts as success, where addTermValue would return 1.
  if (findTermValue(nullptr, term, value, reader, index) == Ok) return Ok;
  return addTermValue(term, value, reader, index, !keepOthers);
}

uint32_t numFirstClauseTerms(U_array* rowFilter) {
  U_array* clause = firstClause(rowFilter);
  return clause ? clause->length() : 0;
}

// Gives the column key for either form, looking an index up in columns. The result is null when
// the element is not a term, such as a bare text pattern.
U_symbol* columnSymbolOfFirstClauseTerm(uint32_t n, U_array* rowFilter, U_array* columns) {
  U_array* clause = firstClause(rowFilter);
  U_array* term = clause ? listOf(clause->valAtIndex(n)) : nullptr;
  if (!term) return nullptr;
  U_val c = term->valAtIndex(0);
  if (c.isSymbol()) return c.getSymbolZ();
  if (c.isInt() && c.getIntZ() >= 0 && columns) return columns->symbolAtIndexZ(uint32_t(c.getIntZ()));
  return nullptr;
}

bool hasClauses(U_array* rowFilter) { return rowFilter && rowFilter->length(); }

// Writes the term as tokens and lets termFromTokens convert that same array, which then goes to
// the caller, who must release it. Two or more values with = or ≠ become a bracketed list;
// otherwise only the first value is used.
int newColumnTerm(U_array** out, U_symbol* columnSymbol, U_symbol* op, U_array* values, U_array* columns,
                  K_filterValueReader* reader) {
  const Symbols& s = sym();
  uint32_t n = values ? values->length() : 0;
  if (!columnSymbol || !op || !n) return 1;
  U_array* tokens = newList();
  tokens->push(U_val(columnSymbol));
  bool ok = true;
  if (n < 2 || (op != s.eq && op != s.ne)) {
    tokens->push(U_val(op));
    U_val v = values->valAtIndex(0);
    ok = isText(v);
    if (ok) tokens->push(U_val(tokenSymbolOf(v)));
  } else {
    tokens->push(U_val(s.open));
    for (uint32_t i = 0; i < n && ok; ++i) {
      U_val v = values->valAtIndex(i);
      ok = isText(v);
      if (!ok) break;
      // Each excluded value needs its own dash, because passesValueFilter applies a dash to the
      // next item only: ≠ with a and b gives - a - b.
      if (op == s.ne) tokens->push(U_val(s.dash));
      tokens->push(U_val(tokenSymbolOf(v)));
    }
  }
  if (!ok || termFromTokens(tokens, columns, reader) != Ok) {
    releaseZ(tokens);
    return 1;
  }
  handOut(out, tokens);
  return Ok;
}

namespace {
void appendToFirstClause(U_array* rowFilter, U_array* term) {
  // A filter that is empty or starts with the edit-group symbol gets a new clause at the front, so
  // the edit-group pair stays last, where passesRowFilter looks for it.
  if (!rowFilter->length() || !listOf(rowFilter->valAtIndex(0))) rowFilter->insertAtIndex(0, U_val(false, newList()));
  listOf(rowFilter->valAtIndex(0))->push(U_val(term));
}
}  // namespace

int appendColumnTermToFirstClause(U_array* rowFilter, U_symbol* columnSymbol, U_symbol* op, U_array* values,
                                  U_array* columns, K_filterValueReader* reader) {
  if (!rowFilter) return 1;
  U_array* term = nullptr;
  if (newColumnTerm(&term, columnSymbol, op, values, columns, reader) != Ok) return 1;
  appendToFirstClause(rowFilter, term);
  // The clause holds its own reference after the push, so the one from newColumnTerm is given up
  // here.
  releaseZ(term);
  return Ok;
}

// Works on the first element that is a list and returns Ok even if nothing matched; 1 means there
// was no clause.
int removeColumnTermsFromFirstClause(U_array* rowFilter, uint32_t columnIndex, U_symbol* columnSymbol,
                                     bool keepValueLists) {
  if (!rowFilter) return 1;
  const Symbols& s = sym();
  for (uint32_t c = 0; c < rowFilter->length(); ++c) {
    U_array* clause = listOf(rowFilter->valAtIndex(c));
    if (!clause) continue;
    uint32_t kept = 0, n = clause->length();
    for (uint32_t k = 0; k < n; ++k) {
      U_val e = clause->valAtIndex(k);
      U_array* term = listOf(e);
      bool drop = isTermOfColumn(term, columnSymbol, columnIndex) &&
                  !(keepValueLists && sameSymbol(term->valAtIndex(1), s.open));
      if (drop) continue;
      // Kept elements slide down in place: removing A from A, B, A, C moves B to 0 and C to 1,
      // then the length becomes 2.
      if (kept != k) clause->setAtIndex(kept, e);
      ++kept;
    }
    clause->setLength(kept);
    // An empty clause must not stay, because passesRowFilter rejects rows when it meets one.
    if (!kept) rowFilter->removeAtIndex(c);
    return Ok;
  }
  return 1;
}

// Codes 1 and 5 add an = or ≠ term beside the existing ones; 2 and 4 replace the column's terms
// with one; 6 to 9 replace them with >, <, ≥ or ≤. Code 3 swaps in a new empty filter, and other
// codes change nothing.
int modifyRowFilterForOperation(U_array** rowFilter, int code, uint32_t columnIndex, U_symbol* columnSymbol,
                                U_array* values, U_array* columns, K_filterValueReader* reader) {
  if (!rowFilter) return Ok;
  if (!*rowFilter) *rowFilter = newList();
  if (code == 3) {
    releaseZ(*rowFilter);
    *rowFilter = newList();
    return Ok;
  }
  if (code < 1 || code > 9) return Ok;
  const Symbols& s = sym();
  static const int kRemoves[10] = {0, 0, 1, 0, 1, 0, 1, 1, 1, 1};
  U_symbol* ops[10] = {nullptr, s.eq, s.eq, nullptr, s.ne, s.ne, s.gt, s.lt, s.ge, s.le};
  U_array* term = nullptr;
  // The new term is built before the old ones are removed, so a failure cannot lose them.
  if (newColumnTerm(&term, columnSymbol, ops[code], values, columns, reader) != Ok) {
    // Nothing to add: the filter keeps its terms rather than loosening.
    return kRemoves[code] ? 1 : Ok;
  }
  if (kRemoves[code]) removeColumnTermsFromFirstClause(*rowFilter, columnIndex, columnSymbol, false);
  appendToFirstClause(*rowFilter, term);
  releaseZ(term);
  return Ok;
}

int newTermValueTexts(U_array** out, U_array* term, const char16_t* allText) {
  U_array* texts = newList();
  uint32_t n = numTermValues(term);
  for (uint32_t k = 0; k < n; ++k) {
    const char16_t* display = displayOf(term->valAtIndex(k + 2));
    if (!display) {
      releaseZ(texts);
      return 1;
    }
    // One "all" outweighs the rest: a, all, b yields just allText, or an empty text when that is
    // null.
    if (isTermValueAll(term, k)) {
      texts->setLength(0);
      texts->push(U_val(U::internString(allText ? allText : u"")));
      break;
    }
    texts->push(term->valAtIndex(k + 2).getArrayZ()->valAtIndex(0));
  }
  handOut(out, texts);
  return Ok;
}

// Joins the texts with spaces into a new array that the caller must release.
int newTermValuesPhrase(U_array** out, U_array* term, const char16_t* allText) {
  U_array* texts = nullptr;
  if (newTermValueTexts(&texts, term, allText) != Ok) return 1;
  U_array* joined = texts->newJoinPrintify(u" ");
  releaseZ(texts);
  handOut(out, joined);
  return Ok;
}

}  // namespace K_filter
