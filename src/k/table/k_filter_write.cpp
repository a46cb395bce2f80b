// K_filter: writing a row filter back as its canonical phrase,
// extracting the value lists of selector columns, removing colliding and
// vacuous value lists, and merging first clauses.
#include "k/table/k_filter.h"
#include "k/table/k_filter_internal.h"
#include "k/text/k_translate.h"

using namespace K_filterInternal;

namespace {

// Adds nothing to an empty text, so the phrase doesn't begin with a space.
void space(U_array* text) {
  if (text->stringLength()) text->appendWchar(u' ');
}

// The column of a value list on an extractable column, or false.
bool isExtractableValueList(const U_val& e, U_array* symbols, U_array* indexes) {
  U_array* term = listOf(e);
  if (!term || !sameSymbol(term->valAtIndex(1), sym().open)) return false;
  U_val column = term->valAtIndex(0);
  // termFromTokens leaves the column as a symbol in some terms and as an index in others, so each
  // form is looked up in its own list. A null list matches nothing of its form.
  if (column.isSymbol()) return symbols && symbols->indexOf(column) >= 0;
  if (column.isInt()) return indexes && indexes->indexOf(column) >= 0;
  return false;
}

}  // namespace

namespace K_filter {

// Writes the clauses, then the edit group, then the sort keys, in a form the lexer can read back,
// such as "age > 3 // sort( -name )". A term whose column has no name, or a value without display
// text, makes it return 1 with out untouched. A null rowFilter is no failure and gives empty text.
int newReconstructedFilterPhraseFromParts(U_array** out, U_array* rowFilter, U_array* sortKeys, U_array* sortReversals,
                                          U_array* columns, U_array* displayNames, U_map* translationTable,
                                          bool useDisplayNames) {
  const Symbols& s = sym();
  U_array* text = U_array::newEmptyString();
  if (!rowFilter) {
    handOut(out, text);
    return Ok;
  }
  // The name of the column at the index, or null.
  auto columnName = [&](uint32_t index) -> const char16_t* {
    if (useDisplayNames) {
      U_symbol* name = displayNames ? displayNames->valAtIndex(index).toSymbol() : nullptr;
      return name ? K_translate::translateWithHoles(name, translationTable) : nullptr;
    }
    U_symbol* column = columns ? columns->symbolAtIndexZ(index) : nullptr;
    return column ? column->name_ : nullptr;
  };
  bool failed = false;
  uint32_t n = rowFilter->length();
  U_array* group = nullptr;
  if (n >= 2 && sameSymbol(rowFilter->valAtIndex(n - 2), s.editGroup)) {
    group = listOf(rowFilter->valAtIndex(n - 1));
    // Takes the edit-group pair out of the count; otherwise the clause loop would meet its symbol,
    // find no list and fail.
    n -= 2;
  }
  for (uint32_t c = 0; c < n && !failed; ++c) {
    U_array* clause = listOf(rowFilter->valAtIndex(c));
    if (!clause) {
      failed = true;
      break;
    }
    if (c > 0) {
      space(text);
      text->appendWcs(u"||");
    }
    bool first = true;
    for (uint32_t k = 0; k < clause->length() && !failed; ++k) {
      U_val e = clause->valAtIndex(k);
      U_array* term = listOf(e);
      if (!e.isSymbol() && !term) continue;
      // Elements that are neither symbol nor list were skipped above without clearing first, so a
      // "+" appears only between elements that are written. The lexer reads it as a mere
      // separator.
      if (!first) {
        space(text);
        text->appendWchar(u'+');
      }
      first = false;
      if (e.isSymbol()) {
        space(text);
        K_filter::appendFilterWord(text, e.getSymbolZ()->name_, false);
        continue;
      }
      U_val column = term->valAtIndex(0);
      int index = column.isInt()      ? column.getIntZ()
                  : column.isSymbol() ? columnIndexOf(columns, column.getSymbolZ())
                                      : -1;
      const char16_t* name = index >= 0 ? columnName(uint32_t(index)) : nullptr;
      if (!name) {
        failed = true;
        break;
      }
      space(text);
      text->appendWcs(name);
      U_val op = term->valAtIndex(1);
      bool isList = sameSymbol(op, s.open);
      // Values of "+=" and "-=" are quoted in every case, other values only where appendFilterWord
      // finds a reason.
      bool quote = sameSymbol(op, s.plusEq) || sameSymbol(op, s.minusEq);
      if (op.isSymbol()) {
        if (!isList) {
          space(text);
          text->appendWcs(op.getSymbolZ()->name_);
        } else {
          text->appendWchar(u'(');
        }
      }
      bool afterDash = false;
      for (uint32_t i = 2; i < term->length(); ++i) {
        U_array* item = listOf(term->valAtIndex(i));
        const char16_t* display = item ? textOf(item->valAtIndex(0)) : nullptr;
        if (!display || !isText(item->valAtIndex(0))) {
          failed = true;
          break;
        }
        if (!afterDash) space(text);
        K_filter::appendFilterWord(text, display, quote);
        // A lone "-" is joined to the value after it: the displays "-" and "x" come out as "-x".
        afterDash = display[0] == u'-' && !display[1];
      }
      if (isList && !failed) {
        if (term->length() > 2) space(text);
        text->appendWchar(u')');
      }
    }
  }
  if (failed) {
    releaseZ(text);
    return 1;
  }
  bool wroteGroup = false;
  if (group) {
    if (text->stringLength()) text->appendWcs(u" // ");
    text->appendWcs(u"editGroup(");
    for (uint32_t i = 0; i < group->length(); ++i) {
      const char16_t* name = textOf(group->valAtIndex(i));
      if (!name) continue;
      space(text);
      text->appendWcs(name);
    }
    text->appendWcs(u" )");
    wroteGroup = true;
  }
  if (sortKeys && sortKeys->length()) {
    // The "//" is written once, before whichever trailing part comes first, and only if filter
    // text precedes it. The lexer skips both slashes.
    if (!wroteGroup && text->stringLength()) {
      space(text);
      text->appendWcs(u"//");
    }
    space(text);
    text->appendWcs(u"sort(");
    for (uint32_t i = 0; i < sortKeys->length(); ++i) {
      int index = columnIndexOf(columns, sortKeys->symbolAtIndexZ(i));
      if (index < 0) continue;
      const char16_t* name = columnName(uint32_t(index));
      if (!name) continue;
      space(text);
      U_val reversed = sortReversals ? sortReversals->valAtIndex(i) : U_val(false);
      if (reversed.isTruthy()) text->appendWchar(u'-');
      text->appendWcs(name);
    }
    text->appendWcs(u" )");
  }
  // Lowercasing at the end turns "editGroup(" into "editgroup(", the spelling matchOperatorAt
  // compares with.
  text->stringToLowerCaseUnicode();
  handOut(out, text);
  return Ok;
}

// Divides each clause between two new ones, keeping the order, and doesn't modify rowFilter. Empty
// halves are left out, so the same position in the two results need not come from the same clause.
// An element that is not a list, such as the edit-group symbol, makes it release both results and
// return 1.
int newExtractionFromRowFilterWithExtractables(U_array** extracted, U_array** remaining, U_array* rowFilter,
                                               U_array* extractableSymbols, U_array* extractableIndexes) {
  U_array* taken = newList();
  U_array* rest = newList();
  uint32_t n = rowFilter ? rowFilter->length() : 0;
  for (uint32_t c = 0; c < n; ++c) {
    U_array* clause = listOf(rowFilter->valAtIndex(c));
    if (!clause) {
      releaseZ(taken);
      releaseZ(rest);
      return 1;
    }
    U_array* a = newList();
    U_array* b = newList();
    for (uint32_t k = 0; k < clause->length(); ++k) {
      U_val e = clause->valAtIndex(k);
      (isExtractableValueList(e, extractableSymbols, extractableIndexes) ? a : b)->push(e);
    }
    if (a->length()) taken->push(U_val(false, a));
    else releaseZ(a);
    if (b->length()) rest->push(U_val(false, b));
    else releaseZ(b);
  }
  handOut(extracted, taken);
  handOut(remaining, rest);
  return Ok;
}

// The first value list on a column wins across clauses, because seen is shared by them all. Lone
// words and other kinds of term are kept even when they repeat. Elements move down in place, and a
// clause left empty is dropped.
int removeCollidingExtractables(U_array* rowFilter, U_array* extractableSymbols, U_array* extractableIndexes) {
  if (!rowFilter) return Ok;
  U_array* seen = newList();
  uint32_t n = rowFilter->length(), kept = 0;
  for (uint32_t c = 0; c < n; ++c) {
    U_val e = rowFilter->valAtIndex(c);
    U_array* clause = listOf(e);
    if (!clause) break;
    uint32_t m = clause->length(), keptElements = 0;
    for (uint32_t k = 0; k < m; ++k) {
      U_val x = clause->valAtIndex(k);
      if (isExtractableValueList(x, extractableSymbols, extractableIndexes)) {
        U_val column = listOf(x)->valAtIndex(0);
        bool found = false;
        for (uint32_t i = 0; i < seen->length() && !found; ++i) {
          U_val y = seen->valAtIndex(i);
          // Comparing tags first means that an index is only compared with an index and a symbol
          // with a symbol.
          found = y.tag() == column.tag() && U_val::equalShallow(y, column);
        }
        if (found) continue;
        seen->push(column);
      }
      if (keptElements != k) clause->setAtIndex(keptElements, x);
      ++keptElements;
    }
    clause->setLength(keptElements);
    if (!keptElements) continue;
    if (kept != c) rowFilter->setAtIndex(kept, e);
    ++kept;
  }
  rowFilter->setLength(kept);
  releaseZ(seen);
  return Ok;
}

int removeVacuousValueFilterTerms(U_array* rowFilter) {
  if (!rowFilter) return Ok;
  uint32_t n = rowFilter->length(), kept = 0, c = 0;
  for (; c < n; ++c) {
    U_val e = rowFilter->valAtIndex(c);
    U_array* clause = listOf(e);
    if (!clause) break;
    removeVacuousClauseTerms(clause);
    if (!clause->length()) continue;
    if (kept != c) rowFilter->setAtIndex(kept, e);
    ++kept;
  }
  // Carries what follows the clauses, such as the edit-group pair, down over the removed ones.
  // With two clauses, the first vacuous, and the pair, n is 4: the loop above stops at c = 2 with
  // kept = 1, elements 2 and 3 move to 1 and 2, and the length becomes 3.
  for (; c < n; ++c, ++kept)
    if (kept != c) rowFilter->setAtIndex(kept, rowFilter->valAtIndex(c));
  rowFilter->setLength(kept);
  return Ok;
}

// Only the first clause of other is used, and repeated terms are not filtered out. Having nothing
// to add is a success; a first element that is not a list, on either side, returns 1.
int appendFirstClauseTerms(U_array* rowFilter, U_array* other) {
  if (!rowFilter) return 1;
  if (!other || !other->length()) return Ok;
  U_array* from = listOf(other->valAtIndex(0));
  if (!from) return 1;
  if (!from->length()) return Ok;
  // Comes after the check for an empty source, so that a call with nothing to add doesn't leave an
  // empty clause in rowFilter.
  if (!rowFilter->length()) rowFilter->push(U_val(false, newList()));
  U_array* to = listOf(rowFilter->valAtIndex(0));
  if (!to) return 1;
  uint32_t m = from->length();  // the same clause appended to itself doubles once
  for (uint32_t k = 0; k < m; ++k) to->push(from->valAtIndex(k));
  return Ok;
}

}  // namespace K_filter
