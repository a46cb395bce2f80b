// The table operations of the session: the phrase made current (the table
// view's filter phrase follows it), sort changes by menu code and header
// click, the filter-bar codes on a cell, the selectors (a column's value
// list, shown as a token beside the filter input), hiding and showing
// columns, the column box, and the dispatch of the table-operation keywords. Every change
// by hand drops the applied blueprint, so the blueprint selector shows the
// layout as custom.
#include "app/session/rows/vey_table_editor.h"

#include <string>

#include "app/addressing/vey_table_phrase.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_filter.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/util/k_log_printf.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

// Lets the parts of a split phrase be passed on as text even when a part is absent.
const char16_t* textOf(U_array* a) { return a ? a->stringBuffer() : u""; }

// The column's key at a column index; null for -1, a bad index or no key.
U_symbol* keyOfColumn(K_table* table, int32_t column) {
  U_symbol* key = nullptr;
  // The negative test must come before the cast, which would turn -1 into a huge unsigned index.
  if (column < 0 || table->columnKeyAt(uint32_t(column), &key) != Ok) return nullptr;
  return key;
}

}  // namespace

// ---- The phrase ------------------------------------------------------------------------

const char16_t* Vey_tableEditor::tablePhraseText() const {
  // The result is never null, so callers can compare it or build a string from it directly.
  const char16_t* text = s_.storedPhrase();
  return text ? text : u"";
}

void Vey_tableEditor::setTablePhrase(const char16_t* phrase, bool leaveBox) {
  // The text is copied first, so it stays valid while the stored phrase is replaced, even if the
  // argument points into that phrase.
  const std::u16string next(phrase ? phrase : u"");
  // An unchanged phrase ends here: the box is not left, and neither tokens nor windows are
  // refreshed.
  if (next == tablePhraseText()) return;
  s_.setTablePhrase(next.c_str());
  s_.table()->setFilterPhrase(next.c_str());
  if (leaveBox) s_.table()->leaveBox();
  // This reads the stored phrase, so the new one has to be stored before the tokens are made from
  // it.
  U_array* filter = newFilterTextOfPhrase();
  s_.updateFilterTokens(filter->stringBuffer());
  U::releaseArray(&filter);
  if (s_.app()) s_.app()->invalidateWindows();
}

// The caller owns the result and releases it. A phrase that cannot be split, or has no filter
// part, gives a new empty string instead of null.
U_array* Vey_tableEditor::newFilterTextOfPhrase() {
  U_array* filter = nullptr;
  if (splitFilterSortEditGroup(tablePhraseText(), nullptr, &filter, nullptr) != Ok || !filter)
    return U_array::newStringFromWcs(u"");
  return filter;
}

// The phrase is first brought into the session's own form by currentTablePhrase with an empty
// change, and that form is what gets compared and stored.
int Vey_tableEditor::applyTablePhrase(const char16_t* phrase, bool invalidateTable, bool clearBlueprintOnChange) {
  U_array* normal = nullptr;
  if (s_.currentTablePhrase(&normal, phrase, PhraseChange()) != Ok || !normal) return 1;
  // This has to run before setTablePhrase, after which the two texts would be equal. A phrase that
  // differs only in its written form therefore keeps the blueprint.
  if (clearBlueprintOnChange && std::u16string(normal->stringBuffer()) != tablePhraseText())
    s_.columns().clearAppliedBlueprint();
  setTablePhrase(normal->stringBuffer(), true);
  U::releaseArray(&normal);
  if (invalidateTable) s_.table()->invalidate(1, false, false);
  return Ok;
}

// Replaces just the filter part: the sort and group are taken out of the current phrase and joined
// with the new text. Parts that the split leaves null go in as empty text.
int Vey_tableEditor::applyFilterText(const char16_t* text, bool invalidateTable, bool clearBlueprintOnChange) {
  U_array *sort = nullptr, *filter = nullptr, *group = nullptr;
  splitFilterSortEditGroup(tablePhraseText(), &sort, &filter, &group);
  U_array* phrase =
      newFilterBarPhrase(text ? text : u"", textOf(sort), textOf(group), nullptr, nullptr, nullptr, nullptr);
  // The parts can go now, since the joined phrase is an array of its own.
  for (U_array** a : {&sort, &filter, &group}) U::releaseArray(a);
  const int status = phrase ? applyTablePhrase(phrase->stringBuffer(), invalidateTable, clearBlueprintOnChange) : 1;
  U::releaseArray(&phrase);
  return status;
}

// ---- Sort --------------------------------------------------------------------------------

int Vey_tableEditor::changeSort(int code, U_symbol* key) {
  // The blueprint is dropped before anything is checked, so it is gone even when the change is
  // refused below.
  s_.columns().clearAppliedBlueprint();
  U_val keys, reversals;
  if (s_.table()->phraseOps().sortFromFilterPhrase(tablePhraseText(), &keys, &reversals) != Ok) return 1;
  U_array* k = keys.isArray() ? keys.getArrayZ() : nullptr;
  U_array* r = reversals.isArray() ? reversals.getArrayZ() : nullptr;
  // Stays -1 when the key is not part of the current sort. The codes below choose between changing
  // in place and adding by this.
  int32_t at = -1;
  const uint32_t n = k ? k->length() : 0;
  for (uint32_t i = 0; i < n; ++i)
    if (k->valAtIndex(i).isSymbol() && k->valAtIndex(i).getSymbolZ() == key) at = int32_t(i);
  // A key with no matching entry in the reversals counts as ascending.
  auto reversedAt = [&](uint32_t i) { return r && i < r->length() && r->valAtIndex(i).isTruthy(); };

  U_val newKeys = U_val::newArray(), newReversals = U_val::newArray();
  // Copies the whole sort in its order and, if asked, turns round the direction of the found key
  // alone. For A ascending and B descending, flipping A gives both descending.
  auto copyAll = [&](bool flipFound) {
    for (uint32_t i = 0; i < n; ++i) {
      newKeys.getArrayZ()->push(k->valAtIndex(i));
      newReversals.getArrayZ()->push(U_val(int32_t(i) == at && flipFound ? !reversedAt(i) : reversedAt(i)));
    }
  };
  auto only = [&](bool descending) {
    newKeys.getArrayZ()->push(U_val(key));
    newReversals.getArrayZ()->push(U_val(descending));
  };
  // The existing keys keep their places and directions, and the new key goes last.
  auto append = [&](bool descending) {
    copyAll(false);
    only(descending);
  };
  // Code 1, used by resetSort, lands here. Both lists stay empty, and replaceSort below makes that
  // mean an empty sort instead of no change.
  if (code < 2 || code > 10) {
    // No sort: empty keys.
  } else if (code == 5) {
    only(true);
  } else if (code == 3) {
    // Sorts by this key alone. It is descending only if the key was already the sole one and
    // ascending, so repeating the code switches the direction each time.
    only(n == 1 && at == 0 && !reversedAt(0));
  } else if (code == 4) {
    // A key in the sort is flipped where it stands and the others remain. A key that is not in it
    // replaces the whole sort, descending.
    if (at >= 0) copyAll(true);
    else only(true);
  } else if (code == 6 || code == 7) {
    // Adding refuses a key that is already there, so the sort does not list it twice. Code 6 adds
    // it ascending and code 7 descending.
    if (at >= 0) return 1;
    append(code == 7);
  } else if (code == 8 || code == 9) {
    // Unlike 6 and 7, these codes accept a key that is already there and flip it. Otherwise 8 adds
    // it ascending and 9 descending.
    if (at >= 0) copyAll(true);
    else append(code == 9);
  } else if (code == 10) {
    // This code flips only, so a key outside the sort is an error.
    if (at < 0) return 1;
    copyAll(true);
  } else {
    // Just code 2 is left here: this key alone, ascending, whatever the sort was before.
    only(false);
  }
  PhraseChange change;
  change.replaceSort = true;
  // The change holds bare pointers into newKeys and newReversals, which must stay alive until
  // applyPhraseChange has returned.
  change.sortKeys = newKeys.getArrayZ();
  change.sortReversals = newReversals.getArrayZ();
  return applyPhraseChange(change);
}

// The shared way in for the sort commands below. The sound comes before the sort is tried, so it
// is also heard when changeSort refuses.
int Vey_tableEditor::changeSortAtColumn(int code, int32_t column) {
  U_symbol* key = keyOfColumn(s_.table(), column);
  if (!key) return 1;
  s_.playSound(S::hoverOn.get());
  return changeSort(code, key);
}

int Vey_tableEditor::sortByColumn(int32_t column) { return changeSortAtColumn(2, column); }

int Vey_tableEditor::addColumnToSort(int32_t column) { return changeSortAtColumn(6, column); }

int Vey_tableEditor::reverseColumnSort(int32_t column) { return changeSortAtColumn(4, column); }

// The sort is cleared as a whole, yet a column with a key is still needed, because
// changeSortAtColumn returns 1 without one.
int Vey_tableEditor::resetSort(int32_t column) { return changeSortAtColumn(1, column); }

// ---- Filters -----------------------------------------------------------------------------

int Vey_tableEditor::modifyFilter(int32_t column, int32_t row, int code) {
  s_.columns().clearAppliedBlueprint();
  // The codes are those in the filter table of tableOperation. The row is passed on as it is,
  // without a check here.
  if (column < 0 || code < 1 || code > 9) return 1;
  PhraseChange change;
  change.operation = code;
  change.column = column;
  change.row = row;
  return applyPhraseChange(change);
}

// ---- Columns -----------------------------------------------------------------------------

int Vey_tableEditor::hideOrUnhideColumn(int32_t column, bool hide) {
  // The sign is tested first, so the cast in the second test sees no negative number.
  if (column < 0 || uint32_t(column) >= s_.table()->numColumns()) return 1;
  s_.columns().setColumnShown(uint32_t(column), !hide);
  s_.columns().clearAppliedBlueprint();
  s_.playSound(hide ? S::kerchunk.get() : S::pickupBright.get());
  s_.table()->invalidate(1, false, false);
  return Ok;
}

int Vey_tableEditor::hideColumn(int32_t column) { return hideOrUnhideColumn(column, true); }
int Vey_tableEditor::unhideColumn(int32_t column) { return hideOrUnhideColumn(column, false); }

int Vey_tableEditor::unhideColumns() {
  Vey_sessionColumns& columns = s_.columns();
  // Instead of visiting each column, this empties the list of the session's own choices about
  // which columns show.
  columns.setShownOverrides(U_val::newArray());
  s_.columns().clearAppliedBlueprint();
  columns.markNeedsFit();
  s_.playSound(S::magicSpell.get());
  s_.table()->invalidate(1, false, false);
  return Ok;
}

int Vey_tableEditor::resetColumnWidths() {
  Vey_sessionColumns& columns = s_.columns();
  // Widths are reset in the same way, by emptying the overrides, and the columns are then marked
  // to be fitted again.
  columns.setWidthOverrides(U_val::newArray());
  s_.columns().clearAppliedBlueprint();
  columns.markNeedsFit();
  s_.playSound(S::hoverOn.get());
  s_.table()->invalidate(1, false, true);
  return Ok;
}

int Vey_tableEditor::selectColumn(int32_t column) {
  if (column < 0) return 1;
  int32_t pos = -1;
  // The box works in assembled positions, which need not equal the column index, so the column is
  // translated first. A column without such a position cannot be selected.
  if (s_.table()->assembledPosOfColumn(column, &pos) != Ok || pos < 0) return 1;
  const int32_t rows = s_.table()->numDisplayRows();
  // An empty table is refused before unselectAll, so the present selection survives.
  if (rows <= 0) return 1;
  K_tableChangeScope scope(s_.table());
  s_.table()->unselectAll();
  // The box starts at the first row and its cursor goes to the last: with 8 rows it runs from row
  // 0 to row 7.
  s_.table()->setBoxCell(pos, 0, true);
  s_.table()->setBoxCursorCell(pos, rows - 1);
  s_.table()->setBoxActive(true);
  return Ok;
}

// ---- Selectors ---------------------------------------------------------------------------

void Vey_tableEditor::showPhraseInFilterInput() {
  // Without a document or an input node there is nothing to update, and the phrase itself is
  // unaffected.
  if (!s_.dom() || !s_.filterInputNode()) return;
  U_array* filter = newFilterTextOfPhrase();
  s_.setFilterInputText(filter->stringBuffer());
  U::releaseArray(&filter);
}

bool Vey_tableEditor::hasSelector(U_symbol* key) const {
  U_array* tokens = s_.filterTokens();
  for (uint32_t i = 0; key && tokens && i < tokens->length(); ++i) {
    // The first element of each token is the key of the column it belongs to. A null key or a
    // missing token list gives false.
    U_array* token = tokens->arrayAtIndexZ(i);
    if (token && token->symbolAtIndexZ(0) == key) return true;
  }
  return false;
}

int Vey_tableEditor::addSelector(int32_t column) {
  U_symbol* key = keyOfColumn(s_.table(), column);
  if (!key || !s_.table()->isSelectorColumnIndex(uint32_t(column))) return 1;
  // The column's selector, if it has one, goes first, so the new one is its
  // only selector and shows every value.
  U_array* filter = newFilterTextOfPhrase();
  U_array* text = nullptr;
  const int status =
      s_.table()->phraseOps().newPhraseWithoutColumnSelectorTerms(&text, filter->stringBuffer(), column, false);
  U::releaseArray(&filter);
  if (status != Ok || !text) return 1;
  // The space separates the new term from what is left of the filter, and an empty filter needs
  // none.
  if (text->length()) text->appendWcs(u" ");
  K_filter::appendFilterWord(text, key->name_, false);
  text->appendWcs(u"(all)");
  // The phrase is applied before the input is refreshed, because showPhraseInFilterInput reads the
  // stored phrase and not this text.
  const int applied = applyFilterText(text->stringBuffer(), true, true);
  U::releaseArray(&text);
  if (applied != Ok) return 1;
  showPhraseInFilterInput();
  return Ok;
}

int Vey_tableEditor::removeSelector(int32_t column) {
  // -1 stands for the selectors of all columns and is let through, although keyOfColumn has no key
  // for it. Anything lower is refused.
  if (column < -1 || (column >= 0 && !keyOfColumn(s_.table(), column))) return 1;
  U_array* filter = newFilterTextOfPhrase();
  U_array* text = nullptr;
  const int status =
      s_.table()->phraseOps().newPhraseWithoutColumnSelectorTerms(&text, filter->stringBuffer(), column, false);
  U::releaseArray(&filter);
  if (status != Ok || !text) return 1;
  // Both flags are off because the blueprint and the table are dealt with below. There the
  // blueprint is dropped even if the phrase came out unchanged.
  const int applied = applyFilterText(text->stringBuffer(), false, false);
  U::releaseArray(&text);
  if (applied != Ok) return 1;
  showPhraseInFilterInput();
  s_.columns().clearAppliedBlueprint();
  s_.playSound(S::kerchunk.get());
  s_.table()->invalidate(1, false, false);
  return Ok;
}

int Vey_tableEditor::removeAllSelectors() { return s_.removeSelector(-1); }

int Vey_tableEditor::addOrRemoveSelector(int32_t column, bool add) {
  return add ? s_.addSelector(column) : s_.removeSelector(column);
}

int Vey_tableEditor::setCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld) {
  // An undefined value asks for the selector with every value showing, so add and shiftHeld play
  // no part.
  if (value.isUndefined()) return s_.addSelector(column);
  return toggleSelectorValue(column, value, add, shiftHeld);
}

int Vey_tableEditor::toggleSelectorValue(int32_t column, const U_val& value, bool addValue, bool keepOthers) {
  U_symbol* key = keyOfColumn(s_.table(), column);
  if (!key) return 1;
  // The selectors come apart from the rest of the filter, the column's takes
  // or gives up the value, and the two join again as the table writes them.
  U_array* filter = newFilterTextOfPhrase();
  U_array *rest = nullptr, *terms = nullptr, *text = nullptr;
  // From here each step runs only if the one before it succeeded, and status carries the first
  // failure down to the common release of the arrays. A filter with no selector terms counts as a
  // failure too.
  int status = s_.table()->phraseOps().splitSelectorTerms(filter->stringBuffer(), false, false, &rest, nullptr, &terms);
  U::releaseArray(&filter);
  if (status == Ok)
    status = terms && terms->length()
                 ? K_filter::toggleColumnValueFilter(terms, s_.table(), key, value, addValue, keepOthers)
                 : 1;
  // The changed terms are joined to rest, and the phrase is then written from rest alone.
  if (status == Ok) status = K_filter::appendFirstClauseTerms(rest, terms);
  if (status == Ok) status = s_.table()->phraseOps().reconstructedFilterPhrase(&text, rest, false);
  U::releaseArray(&rest);
  U::releaseArray(&terms);
  if (status != Ok || !text) {
    U::releaseArray(&text);
    return 1;
  }
  // The new text goes through applyFilterText, so the sort and group of the current phrase are
  // kept.
  const int applied = applyFilterText(text->stringBuffer(), true, true);
  U::releaseArray(&text);
  if (applied != Ok) return 1;
  showPhraseInFilterInput();
  return Ok;
}

// Looks in the table's current row filter. An undefined result covers a null or unknown key as
// well as a column that has no term.
U_val Vey_tableEditor::columnFilterTerm(U_symbol* key) {
  uint32_t index = 0;
  if (!key || s_.table()->columnIndexOfKey(key, &index) != Ok) return U_val();
  U_array* term = K_filter::findColumnTerm(s_.table()->rowFilter(), key, index);
  return term ? U_val(true, term) : U_val();
}

int Vey_tableEditor::filterToSelectedPositions() {
  if (s_.kind() != Vey_tables::KindScript) return 1;
  s_.columns().clearAppliedBlueprint();
  Vey_editSession* positions = s_.rowInsertion().siblingSession(Vey_tables::KindPositions);
  K_table* view = positions ? positions->table() : nullptr;
  if (!view) return 1;
  // The rows come from the positions table as assembled, not from its store, so a selected row
  // that is not among them adds nothing.
  U_array* shown = view->assembledRows();
  U_val values = U_val::newArray();
  for (uint32_t i = 0; shown && i < shown->length(); ++i) {
    U_map* row = shown->mapAtIndexZ(i);
    if (!row || !K_rowStoreApi::isRowSelected(row)) continue;
    // The formatted cell text is used here, not the raw value in the row.
    U_val text = view->formattedCellValueForKey(row, S::position.get(), int32_t(i), true);
    if (text.getWcsPermissive()) values.getArrayZ()->push(text);
  }
  // With nothing selected the phrase stays as it was, though the blueprint has already been
  // dropped.
  if (!values.getArrayZ()->length()) return 1;
  PhraseChange change;
  change.values = values.getArrayZ();
  change.valuesKey = S::position.get();
  return applyPhraseChange(change);
}

// Builds the new phrase from the current one and the change. It does not touch the blueprint, so
// changeSort, modifyFilter and filterToSelectedPositions each drop it themselves beforehand.
int Vey_tableEditor::applyPhraseChange(const PhraseChange& change) {
  U_array* phrase = nullptr;
  if (s_.currentTablePhrase(&phrase, tablePhraseText(), change) != Ok || !phrase) return 1;
  setTablePhrase(phrase->stringBuffer(), true);
  U::releaseArray(&phrase);
  showPhraseInFilterInput();
  s_.table()->invalidate(1, false, false);
  return Ok;
}

// ---- The keyword dispatch ----------------------------------------------------------------

int Vey_tableEditor::tableOperation(U_symbol* keyword, int32_t column, int32_t row) {
  struct Filter {
    // The address of the constant is kept and get is called at each lookup, so building the static
    // table does not need the symbols themselves.
    const U_symbolConstant* keyword;
    int code;
  };
  // clang-format off
  static const Filter filters[] = {
      {&S::kw_addThisValueToFilter, 1},            {&S::kw_filterToThisValue, 2},
      {&S::kw_resetFilter, 3},                     {&S::kw_filterToNotThisValue, 4},
      {&S::kw_addNotThisValueToFilter, 5},         {&S::kw_filterToGreaterThanThisValue, 6},
      {&S::kw_filterToLessThanThisValue, 7},       {&S::kw_filterToGreaterThanOrEqualThisValue, 8},
      {&S::kw_filterToLessThanOrEqualThisValue, 9},
  };
  // clang-format on
  for (const Filter& f : filters)
    if (keyword == f.keyword->get()) return s_.modifyFilter(column, row, f.code);
  // Keywords are compared as symbol pointers, so a keyword matches only if it is the very same
  // symbol.
  if (keyword == S::kw_sortByThisColumn.get()) return sortByColumn(column);
  if (keyword == S::kw_addThisColumnToSort.get()) return addColumnToSort(column);
  if (keyword == S::kw_reverseThisColumnSort.get()) return reverseColumnSort(column);
  if (keyword == S::kw_resetSort.get()) return resetSort(column);
  if (keyword == S::kw_hideColumn.get()) return hideColumn(column);
  if (keyword == S::kw_unhideColumn.get()) return unhideColumn(column);
  // A shown column gives hide as true and a hidden one false, which makes this a toggle. The sign
  // is tested before the cast to unsigned.
  if (keyword == S::kw_hideOrUnhideColumn.get())
    return column < 0 ? 1 : hideOrUnhideColumn(column, s_.columns().isColumnShownBySession(uint32_t(column)));
  if (keyword == S::kw_unhideColumns.get()) return unhideColumns();
  if (keyword == S::kw_resetColumnWidths.get()) return resetColumnWidths();
  if (keyword == S::kw_selectThisColumn.get()) return selectColumn(column);
  if (keyword == S::kw_addSelector.get()) return s_.addSelector(column);
  if (keyword == S::kw_removeSelector.get()) return s_.removeSelector(column);
  if (keyword == S::kw_removeAllSelectors.get()) return s_.removeAllSelectors();
  if (keyword == S::kw_filterToSelectedPositions.get()) return filterToSelectedPositions();
  // An unknown keyword gives 2, which a caller can tell from the 1 that refused operations return.
  K_LOG_PRINTF("Unimplemented");
  return 2;
}

// ---- Layout and positions ----------------------------------------------------------------

int Vey_tableEditor::setLayoutPositionFilter(U_symbol* position) {
  if (s_.kind() != Vey_tables::KindLayout || !s_.layoutViewState() || !position) return 1;
  U_symbol* was = s_.layoutViewState()->positionFilter();
  // Choosing the same position again succeeds without touching the filter, so a filter edited by
  // hand since then is left alone.
  if (was == position) return Ok;
  s_.layoutViewState()->setPositionFilter(position);
  const bool all = position == S::vey_allPositions.get();
  const bool wasAll = was == S::vey_allPositions.get();
  // The zoom is reset on the first choice and on a switch between all positions and a single one.
  // Going from one single position to another keeps it.
  if (!was || all != wasAll) s_.layoutViewState()->resetZoom();
  // For all positions the text stays empty, which clears the filter part of the phrase.
  U_array* text = U_array::newStringFromWcs(u"");
  if (!all) {
    text->appendWcs(u"position = ");
    K_filter::appendFilterWord(text, position->name_, false);
  }
  if (s_.filterInputNode()) s_.setFilterInputText(text->stringBuffer());
  // The text replaces the whole filter, including terms that have nothing to do with the position.
  // The sort and group stay.
  const int status = applyFilterText(text->stringBuffer(), true, true);
  U::releaseArray(&text);
  return status;
}

int Vey_tableEditor::chooseLayoutPosition(U_symbol* position) {
  if (setLayoutPositionFilter(position) != Ok) return 1;
  Vey_editSession* positions = s_.rowInsertion().siblingSession(Vey_tables::KindPositions);
  // The selection in the positions session follows along, but its result is not passed on: the
  // layout filter stands even if no row has that name. Choosing all positions leaves the selection
  // as it is.
  if (positions && position != S::vey_allPositions.get()) positions->tableEditor().selectPositionByName(position);
  return Ok;
}

int Vey_tableEditor::selectPositionByName(U_symbol* position) {
  if (s_.kind() != Vey_tables::KindPositions || !position) return 1;
  U_array* rows = s_.rowStore()->rows();
  U_map* target = nullptr;
  // The search ends at the first row with the name, so a later row with the same name is not
  // reached.
  for (uint32_t i = 0; rows && i < rows->length() && !target; ++i) {
    U_val name = rows->mapAtIndexZ(i)->valAtKey(S::position.get());
    if (name.isSymbol() && name.getSymbolZ() == position) target = rows->mapAtIndexZ(i);
  }
  if (!target) return 1;
  // If the row is already the only one selected, nothing is cleared and selected again.
  if (K_rowStoreApi::isPlainRowSelected(target) && s_.rowStore()->numSelectedRows() == 1) return Ok;
  K_tableChangeScope scope(s_.table());
  // The old selection is cleared only after the target has been found, so an unknown name leaves
  // it in place.
  s_.rowStore()->unselectAllRows();
  s_.rowStore()->selectRow(target);
  return Ok;
}

U_symbol* Vey_tableEditor::singleSelectedPosition() {
  // The count is checked first, so the loop below can stop at the first selected row it meets.
  if (s_.kind() != Vey_tables::KindPositions || s_.rowStore()->numSelectedRows() != 1) return nullptr;
  U_array* rows = s_.rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!K_rowStoreApi::isPlainRowSelected(row)) continue;
    U_val name = row->valAtKey(S::position.get());
    // A selected row whose position is not a symbol gives null, the same as no single selection.
    return name.isSymbol() ? name.getSymbolZ() : nullptr;
  }
  return nullptr;
}
