// Vey_tableEditor: the table operations of an edit session: the filter phrase, sorts, hidden columns, selectors and
// the layout position filter; each rewrite the table refuses leaves the phrase as it was. It reaches its session
// through the session's own accessors (row store, table, window, show, undo steps) and is reached through the
// session, which forwards the members outside callers name.
#pragma once

#include <cstdint>

#include "app/session/core/vey_session_core.h"
#include "app/session/core/vey_sibling_editors.h"
#include "u/value/u_val.h"

class Vey_editSession;

class Vey_tableEditor : public Vey_corePhrase {
 public:
  explicit Vey_tableEditor(Vey_editSession& session) : s_(session) {}
  Vey_tableEditor(const Vey_tableEditor&) = delete;
  Vey_tableEditor& operator=(const Vey_tableEditor&) = delete;

  // ---- Phrase changes (vey_table_editor.cpp) ----------------------------------------
  // The phrase of the text normalised by the table, with the operation's
  // change (a new edit group, a new sort, value terms of a cell or of the
  // values at the key) and the addressing clauses (the overrides that are
  // not null when asked, else the text's own). 0 and a new text, or 1 when
  // the table cannot read the text.
  using PhraseChange = Vey_phraseChange;
  // The current phrase with the change applied becomes the table's phrase,
  // shown in the filter input, and the table is redrawn. 1 when the table
  // cannot read it.
  int applyPhraseChange(const PhraseChange& change);
  // ---- Table operations (vey_table_editor.cpp) ----------------------------------
  // Each rewrite the table refuses leaves the phrase unchanged and answers 1.
  // The phrase becomes the table's filter phrase; the box goes when asked.
  void setTablePhrase(const char16_t* phrase, bool leaveBox) override;
  const char16_t* tablePhraseText() const override;
  // Normalised by the table; the applied blueprint goes when asked and the
  // phrase changes.
  int applyTablePhrase(const char16_t* phrase, bool invalidateTable, bool clearBlueprintOnChange);
  int applyFilterText(const char16_t* text, bool invalidateTable, bool clearBlueprintOnChange);
  // The filter part of the phrase (empty when it cannot be split); a new text.
  U_array* newFilterTextOfPhrase();
  // Codes 2 to 10 of the sort menu and header; others remove the sort.
  int changeSort(int code, U_symbol* key);
  // changeSort of the column's key, with the hover sound; 1 without a key.
  int changeSortAtColumn(int code, int32_t column);
  int sortByColumn(int32_t column);
  int addColumnToSort(int32_t column);
  int reverseColumnSort(int32_t column);
  int resetSort(int32_t column);
  // Filter-bar codes 1 to 9 on the cell at (column, row).
  int modifyFilter(int32_t column, int32_t row, int code);
  int hideColumn(int32_t column);
  int unhideColumn(int32_t column);
  int unhideColumns();
  int hideOrUnhideColumn(int32_t column, bool hide);
  int resetColumnWidths();
  int selectColumn(int32_t column);
  // The filter part of the phrase shown in the filter input (nothing before
  // the document).
  void showPhraseInFilterInput();
  // A selector is a column's value list in the filter text ("position(all)"
  // chooses every value); only columns the template marks canBeSelector
  // take one. Adding replaces the column's selector by one of all values.
  // Removing takes the column's (-1: every column's) selector out, drops the
  // applied blueprint and plays the kerchunk. 1 when refused.
  int addSelector(int32_t column);
  int removeSelector(int32_t column);
  int removeAllSelectors();
  int addOrRemoveSelector(int32_t column, bool add);
  // Whether the filter text holds a selector of the key.
  bool hasSelector(U_symbol* key) const;
  // The column's selector takes the value (a text; keepOthers keeps the
  // values chosen before, else it shows that value alone) or gives it up
  // (its last value gives way to all). 1 when the column has no selector or
  // the value cannot be toggled.
  int toggleSelectorValue(int32_t column, const U_val& value, bool addValue, bool keepOthers);
  // The key's term in the current row filter (a new reference), or
  // undefined.
  U_val columnFilterTerm(U_symbol* key);
  // Script session: filters the position column to the positions selected
  // in the positions table (their shown text). 1 for another kind or when
  // none is selected.
  int filterToSelectedPositions();
  // The K_tableOperationApi keyword on the cell; an unknown keyword is 2.
  int tableOperation(U_symbol* keyword, int32_t column, int32_t row);
  // The filter bar's custom selector of the column adds (add) or removes the
  // value, or takes every value when the value is undefined; shiftHeld (the
  // shift key's state when the value was chosen) keeps the values chosen
  // before. 1 when refused.
  int setCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld);
  // Layout session: the layout view shows the position (vey_allPositions:
  // all of them) and the table filters to it; the zoom is reset when there
  // was no filter or when switching between all positions and one. 1 for
  // another kind or without a view state.
  int setLayoutPositionFilter(U_symbol* position);
  // The layout collection selector's choice: the layout filter, and the
  // position alone selected in the positions table.
  int chooseLayoutPosition(U_symbol* position);
  // Positions session: the position's row alone selected (one change
  // scope); 1 without such a row.
  int selectPositionByName(U_symbol* position);
  // Positions session: the position of the only selected row, or null.
  U_symbol* singleSelectedPosition();

 private:
  Vey_editSession& s_;
};
