// The table edit session's rows: loading a CSV with its header as the
// template, inserting rows among the hand-ordered ones, paste and empty rows.
#include <set>

#include "k/dom/k_dom_api.h"
#include "k/edit/k_table_edit_session.h"
#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Turns CSV rows into row maps and gives them their place in the table. Loading builds a template
// from the header and fits the fields to it by position, while inserting matches header names to
// existing columns and places rows through k_sortIndex values made between two neighbours. Empty
// rows, and a paste that does not fill a box, go through insertCsvRows, which takes the first CSV
// row as the header. Loading clears the undo stack and resets the unsaved mark; inserting does
// neither.
constexpr char16_t kExtensionForm[] =
    u"[progn [sortMaps table_ 'k_sortIndex 'sid][sortMaps table_ sortProperties_ sortCompareFunctions_ "
    u"sortReversals_]]";
// This column goes first in the template, so CSV field j belongs to column j + 1 when line numbers
// are on. Its key is reserved, so no header field can take it.
constexpr char16_t kLineNumberColumn[] =
    u"{[propertyKey k_lineNumber][visible true][width 100][editable false][formatFuncName "
    u"formatNumberDecimalOptional]}";

// Keys a header may not take: they hold a row's identity, selection, order
// and grouping.
constexpr const char16_t* kReservedKeys[] = {u"sid",         u"k_localSelected", u"k_originals",
                                             u"k_sortIndex", u"k_lineNumber",    u"group"};

U_array* headerOf(U_array* csv) { return csv && csv->length() > 0 ? csv->arrayAtIndexZ(0) : nullptr; }

}  // namespace

// Interned symbols are unique for their text, so comparing pointers in the set compares names. The
// header a, a, u0 gives the keys a, u0, u1: the second a takes u0, and the real u0 then finds its
// name used. The column's visible name is the final key, so a renamed field shows its new name.
U_map* K_tableEditSession::newTableTemplate(U_array* header, bool withLineNumbers) {
  U_val columns = U_val::newArray();
  if (withLineNumbers) columns.push(U::read(kLineNumberColumn));
  std::set<U_symbol*> used;
  for (const char16_t* name : kReservedKeys) used.insert(U::internSymbol(name));
  int32_t counter = 0;
  for (uint32_t j = 0; header && j < header->length(); ++j) {
    const char16_t* text = header->valAtIndex(j).getWcsPermissive();
    U_symbol* key = U::internSymbol(text ? text : u"");
    if (used.count(key)) {
      do {
        U_val name = U_val::newFormatted(u"u~p", {U_val(counter++)});
        key = U::internSymbol(name.getWcsPermissive());
      } while (used.count(key));
    }
    used.insert(key);
    columns.push(U_val::newMap({S::name.get(), U_val(key->name_), S::propertyKey.get(), U_val(key), S::width.get(),
                                U_val(100), S::editable.get(), U_val(true)}));
  }
  U_val tableTemplate =
      U_val::newMap({S::extensionForm.get(), U::read(kExtensionForm), S::tableColumns.get(), columns});
  U_map* map = tableTemplate.getMapZ();
  // The local value drops its reference on return; this extra one passes to the caller, who takes
  // it over with U_val(false, ...).
  ++map->refCount_;
  return map;
}

// Keys come from the template by position, not from the header text, so renamed columns still
// receive their fields. One row of the wrong length rejects the whole CSV.
U_array* K_tableEditSession::newRowsFromCsv(U_map* tableTemplate, U_array* csv, bool withLineNumbers) {
  U_array* columns = tableTemplate ? tableTemplate->valAtKey(S::tableColumns.get()).getArrayZ() : nullptr;
  U_array* header = headerOf(csv);
  const uint32_t offset = withLineNumbers ? 1 : 0;
  if (!columns || !header || columns->length() != header->length() + offset) return nullptr;
  U_val rows = U_val::newArray();
  for (uint32_t i = 1; i < csv->length(); ++i) {
    U_array* fields = csv->arrayAtIndexZ(i);
    if (!fields || fields->length() != header->length()) return nullptr;
    U_val row = U_val::newMap();
    for (uint32_t j = 0; j < fields->length(); ++j) {
      U_val field = fields->valAtIndex(j);
      const char16_t* text = field.getWcsPermissive();
      if (!field.isWcs() && !field.isArray()) return nullptr;
      // An empty field leaves its key out of the row map instead of storing an empty text.
      if (!text || !text[0]) continue;
      U_map* column = columns->mapAtIndexZ(j + offset);
      U_val key = column ? column->valAtKey(S::propertyKey.get()) : U_val();
      row.setAtKey(key, U_val::newText(text));
    }
    rows.push(row);
  }
  U_array* out = rows.getArrayZ();
  out->retain();
  return out;
}

// A CSV whose rows do not fit still installs its template, leaving the table with columns but no
// new rows; without a header the template stays as it was. Either way the session counts as
// loaded.
void K_tableEditSession::loadCsv(U_array* csv, bool withLineNumbers) {
  U_array* header = headerOf(csv);
  if (header) {
    U_val tableTemplate(false, newTableTemplate(header, withLineNumbers));
    table_->setTableTemplate(tableTemplate.getMapZ());
    U_val rows(false, newRowsFromCsv(tableTemplate.getMapZ(), csv, withLineNumbers));
    if (rows.isArray()) {
      U_array* list = rows.getArrayZ();
      for (uint32_t i = 0; i < list->length(); ++i)
        list->mapAtIndexZ(i)->setAtKey(U_val(S::k_sortIndex.get()),
                                       U_val(false, K_table::newSortIndexBetween(nullptr, nullptr, int32_t(i))));
      table_->rowStore()->addRows(nullptr, list);
      // Comes after addRows, so that no loaded row starts out selected; clearing the undo stack
      // then keeps undo from taking the load back.
      table_->rowStore()->unselectAllRows();
      table_->rowStore()->clearUndoStack();
    }
  }
  loaded_ = true;
  // Taken after the rows are added, so that loading itself does not count as an unsaved change.
  savedChangeCount_ = table_->rowsDataChangeCount();
  shownDirty_ = false;
  if (window_) K_windowApi::invalidateInnermost(window_);
}

int K_tableEditSession::insertCsvRows(U_array* csv, bool atEnd) {
  if (!csv || csv->length() == 0) return Ok;
  U_array* shown = table_->assembledRows();
  U_val previous, next;
  bool placed = false;
  // Finds the gap in the shown order: the first selected row is the upper bound and the row above
  // it the lower. If row 0 is selected there is no lower bound; with no selection, or atEnd, only
  // the last row's index bounds the gap from below.
  for (uint32_t i = 0; !atEnd && shown && i < shown->length(); ++i) {
    if (!K_rowStoreApi::isRowSelected(shown->mapAtIndexZ(i))) continue;
    next = shown->mapAtIndexZ(i)->valAtKey(S::k_sortIndex.get());
    if (i > 0) previous = shown->mapAtIndexZ(i - 1)->valAtKey(S::k_sortIndex.get());
    placed = true;
    break;
  }
  if (!placed && shown && shown->length() > 0)
    previous = shown->mapAtIndexZ(shown->length() - 1)->valAtKey(S::k_sortIndex.get());
  U_array* header = headerOf(csv);
  U_val indexes(false, table_->newColumnIndexesFromNames(header));
  U_val keys(false, table_->newColumnKeysFromNames(header));
  const uint32_t width = header ? header->length() : 0;
  // An empty header, as addEmptyRowsForScript passes, skips this check. Otherwise one matching
  // name is enough, and the return of 1 comes before anything in the table has changed.
  if (width > 0) {
    bool any = false;
    for (uint32_t j = 0; j < width; ++j) any = any || indexes.getArrayZ()->valAtIndex(j).isInt();
    if (!any) return 1;
  }
  U_val rows = U_val::newArray();
  for (uint32_t k = 1; k < csv->length(); ++k) {
    U_array* fields = csv->arrayAtIndexZ(k);
    U_val row = U_val::newMap();
    U_array* prev = previous.isArray() ? previous.getArrayZ() : nullptr;
    U_array* nxt = next.isArray() ? next.getArrayZ() : nullptr;
    // All new rows share the same two neighbours; the running number, 0, 1, 2 for three data rows,
    // tells their indexes apart.
    row.setAtKey(U_val(S::k_sortIndex.get()), U_val(false, K_table::newSortIndexBetween(prev, nxt, int32_t(k - 1))));
    // Unlike loading, this accepts uneven rows: surplus fields are dropped and missing ones leave
    // their cells unset. Unknown and read-only columns are skipped.
    for (uint32_t j = 0; fields && j < width && j < fields->length(); ++j) {
      U_val key = keys.getArrayZ()->valAtIndex(j);
      U_val index = indexes.getArrayZ()->valAtIndex(j);
      bool editable = false;
      if (!key.isSymbol() || !index.isInt() || table_->isColumnEditable(uint32_t(index.getIntZ()), &editable) != Ok ||
          !editable)
        continue;
      U_val value = table_->cellValueFromText(row.getMapZ(), uint32_t(index.getIntZ()),
                                              fields->valAtIndex(j).getWcsPermissive(), S::kw_defaultIfInvalid.get());
      if (!(value.isSymbol() && value.getSymbolZ() == S::error.get())) row.setAtKey(key, value);
    }
    rows.push(row);
  }
  {
    // The block closes this scope before the redraw and the title check. During a paste the
    // caller's own scope is still open around it.
    K_tableChangeScope scope(table_);
    table_->rowStore()->unselectAllRows();
    if (rows.getArrayZ()->length() > 0) table_->rowStore()->addRows(nullptr, rows.getArrayZ());
  }
  if (dom_) dom_->invalidate();
  updateTitleIfDirtyChanged();
  return Ok;
}

U_val K_tableEditSession::pasteForScript(K_platformApi* platform, U_array*) {
  K_platformApi* source = platform ? platform : platform_;
  if (!source) return U_val(S::error.get());
  K_tableChangeScope scope(table_);
  char16_t* text = source->newClipboardWcs();
  if (!text) return U_val(S::error.get());
  U_val owned(false, new U_array());
  owned.getArrayZ()->appendWcs(text);
  delete[] text;
  const char16_t* clip = owned.getArrayZ()->stringBuffer();
  // A box takes the text cell by cell unless it is a single cell and the text starts with column
  // names. Then the box becomes a row selection, and insertCsvRows puts the rows before that row.
  // With anchor and cursor both at 2, 5 such a text is inserted as rows; with the cursor at 3, 5
  // it goes into the box.
  if (table_->hasBox()) {
    int32_t ac = -1, ar = -1, cc = -1, cr = -1;
    table_->boxAnchorCell(&ac, &ar);
    table_->boxCursorCell(&cc, &cr);
    if (!table_->csvTextStartsWithColumnNames(clip, K_file::CsvTab) || ac != cc || ar != cr) {
      table_->pasteTextIntoBox(clip, K_file::CsvTab);
      return U_val(S::ok.get());
    }
    table_->keys().rowSelectionFromBox(true);
  }
  U_val csv(false, K_file::newCsvFromText(clip, K_file::CsvTab, false));
  if (!csv.isArray()) return U_val(S::error.get());
  if (insertCsvRows(csv.getArrayZ(), false) != Ok) {
    // A header that names no column: nothing changes, and the user hears so.
    playUiSound(S::errorDialogOpen.get());
    return U_val(S::error.get());
  }
  return U_val(S::ok.get());
}

U_val K_tableEditSession::addEmptyRowsForScript(K_platformApi*, U_array* rest) {
  U_val first = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  // Without an integer argument ten rows are added; 250 is cut to 100, and 0 is an error.
  uint32_t n = first.isInt() ? uint32_t(first.getIntZ()) : 10;
  if (n > 100) n = 100;
  if (n == 0) return U_val(S::error.get());
  table_->setBoxActive(false);
  // The empty header makes the width 0, so each new row carries nothing but its k_sortIndex.
  U_val csv = U_val::newArray({U_val::newArray()});
  for (uint32_t i = 0; i < n; ++i) csv.push(U_val::newArray());
  insertCsvRows(csv.getArrayZ(), true);
  return U_val(S::ok.get());
}
