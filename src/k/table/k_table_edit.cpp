// K_table editing through the box: copy, cut, delete and paste (the edit
// cell is K_tableCellEdit's). Every change goes through the row store, one
// undo step per user action; a shown row stands for its originals (itself
// when it has a sid, its k_originals when synthetic, none for a tally row).
//
// Clipboard text is tab-separated without quoting, so copied cells have
// their tabs and line breaks made spaces: a cell can never shift the cells
// after it when the text is pasted back. Paste reads strictly and skips the
// fields its read function refuses, so unreadable text never overwrites
// good data; only delete (the empty text) falls back to column defaults.
#include <set>

#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

bool hasOption(U_array* options, U_symbol* keyword) { return options && options->indexOf(U_val(keyword)) >= 0; }

// The text with TAB, LF and CR made spaces, appended.
void appendClipboardCell(U_array* text, const char16_t* cell) {
  for (; cell && *cell; ++cell) text->appendWchar(*cell == u'\t' || *cell == u'\n' || *cell == u'\r' ? u' ' : *cell);
}

}  // namespace

void K_table::playUiSound(U_symbol* sound) {
  // Without a player the call does nothing, so callers need not check whether sound is available.
  if (!uiSoundPlayer_.isMap()) return;
  K_uiSoundPlayerApi* player = nullptr;
  if (U::getApiFromObjectMap(&player, uiSoundPlayer_.getMapZ(), S::uiSoundPlayerApi.get()) == Ok)
    player->playUiSound(sound, U_val());
}

// ---- Shown rows and their originals ----------------------------------------------------

U_array* K_table::newOriginalRowsOfAssembledRow(int32_t row) {
  // The result is never null, only empty, also for a row index out of range. The caller owns it
  // and must release it.
  U_array* out = new U_array;
  U_array* rows = assembledRows();
  U_map* shown = rows && row >= 0 && uint32_t(row) < rows->length() ? rows->mapAtIndexZ(uint32_t(row)) : nullptr;
  if (!shown) return out;
  // k_originals is tested first, so a synthetic row that also has a sid stands for its originals
  // and not for itself.
  if (shown->containsKey(U_val(S::k_originals.get()))) K_rowStoreApi::appendOriginalRows(out, shown);
  else if (shown->containsKey(U_val(S::sid.get()))) out->pushMap(shown);
  return out;
}

U_array* K_table::newSelectedOriginalRowsOfAssembledRow(int32_t row) {
  U_array* all = newOriginalRowsOfAssembledRow(row);
  U_array* out = new U_array;
  for (uint32_t i = 0; i < all->length(); ++i) {
    U_map* original = all->mapAtIndexZ(i);
    // A synthetic row can cover both selected and unselected originals, and only the selected ones
    // are passed on.
    if (original && K_rowStoreApi::isRowSelected(original)) out->pushMap(original);
  }
  U::releaseArray(&all);
  return out;
}

int K_table::appendAssembledRowSids(U_array* sids, int32_t first, int32_t count) {
  // The sids come in display order, which makes two lists comparable before and after an edit. Row
  // indexes past the end add nothing, so the range may reach beyond the shown rows.
  for (int32_t r = first; r < first + count; ++r) {
    U_array* originals = newOriginalRowsOfAssembledRow(r);
    for (uint32_t i = 0; i < originals->length(); ++i)
      if (U_map* o = originals->mapAtIndexZ(i)) sids->push(o->valAtKey(S::sid.get()));
    U::releaseArray(&originals);
  }
  return Ok;
}

// Searches the originals as well, so a sid hidden inside a synthetic row is found at the row that
// shows it. *out is set only on success.
int K_table::findAssembledRowIndexCoveringSid(int32_t* out, int32_t sid) {
  U_array* rows = assembledRows();
  for (uint32_t r = 0; rows && r < rows->length(); ++r) {
    U_array* originals = newOriginalRowsOfAssembledRow(int32_t(r));
    bool found = false;
    for (uint32_t i = 0; i < originals->length() && !found; ++i) {
      U_map* o = originals->mapAtIndexZ(i);
      found = o && U_val::equalShallow(o->valAtKey(S::sid.get()), U_val(sid));
    }
    U::releaseArray(&originals);
    if (found) {
      *out = int32_t(r);
      return Ok;
    }
  }
  return 1;
}

// ---- Copy, cut, delete ------------------------------------------------------------------

bool K_table::copyUsesBox(U_array* options) {
  // kw_all asks for more than the box holds, so like kw_noBox it sends the copy to copyRows.
  return boxActive_ && !hasOption(options, S::kw_noBox.get()) && !hasOption(options, S::kw_all.get());
}

int K_table::copyBox(U_val* out, K_platformApi* platform, U_array* options) {
  const bool noClipboard = hasOption(options, S::kw_noClipboard.get());
  if (!noClipboard && !platform) return 1;
  // The box fields are read directly below, so they must be brought up to date first.
  updateBox();
  U_array* rows = assembledRows();
  U_array* table = new U_array;
  if (rows && boxWidth_ > 0) {
    int32_t left = 0;
    // A left column that is not displayed at the moment has no position; the copy then starts at
    // the first displayed column.
    if (assembledPosOfColumn(boxLeftColumn_, &left) != Ok || left < 0) left = 0;
    // The box can reach past the rows. With its top at 8, a height of 5 and 10 rows, end is 10 and
    // rows 8 and 9 are copied.
    const int32_t end = std::min(boxTopRow_ + boxHeight_, int32_t(rows->length()));
    for (int32_t r = std::max(boxTopRow_, 0); r < end; ++r) {
      U_map* shown = rows->mapAtIndexZ(uint32_t(r));
      U_array* cells = new U_array;
      for (int32_t p = left; p < left + boxWidth_; ++p) {
        int32_t column = -1;
        // Positions in the padding or past the last slot have no column and add no cell.
        if (columnOfAssembledPos(p, &column) != Ok || column < 0) continue;
        if (!columnShown_->valAtIndex(uint32_t(column)).isTruthy()) continue;
        U_symbol* key = columnKeys_->symbolAtIndexZ(uint32_t(column));
        // The line number is not read from the row but counted from the shown position, starting
        // at 1.
        U_val value = key == S::k_lineNumber.get() ? U_val(r + 1) : shown && key ? shown->valAtKey(key) : U_val();
        cells->push(value.isUndefined() ? U_val::newText(u"") : formattedCellValue(shown, uint32_t(column), value));
      }
      table->pushArray(cells);
      U::releaseArray(&cells);
    }
  }
  if (noClipboard) {
    *out = U_val(false, table);
    return Ok;
  }
  *out = U_val(S::ok.get());
  // No rows in the box means an empty clipboard, so that older content is not pasted by mistake.
  if (table->length() == 0) {
    U::releaseArray(&table);
    platform->emptyClipboard();
    return Ok;
  }
  U_array* text = U_array::newEmptyString();
  for (uint32_t r = 0; r < table->length(); ++r) {
    U_array* cells = table->arrayAtIndexZ(r);
    for (uint32_t c = 0; c < cells->length(); ++c) {
      if (c) text->appendWchar(u'\t');
      appendClipboardCell(text, cells->valAtIndex(c).getWcsPermissive());
    }
    text->appendWchar(u'\n');
  }
  U::releaseArray(&table);
  platform->setClipboardText(text->stringBuffer());
  U::releaseArray(&text);
  return Ok;
}

U_val K_table::cut(K_platformApi* platform, U_array* options) {
  U_val ignored;
  copy(&ignored, platform, options);
  return del(options);
}

U_val K_table::del(U_array*) {
  K_tableChangeScope scope(this);
  return U_val(deleteSelection() == Ok ? S::ok.get() : S::error.get());
}

int K_table::deleteSelection() {
  // With an active box a delete clears cells and removes no rows. The null text asks for this; the
  // kind is not used then.
  if (boxActive_) return pasteTextIntoBox(nullptr, 3);
  // Only what the user sees selected goes: the originals of the selected
  // shown rows. Rows the filter hides keep their selection and stay.
  U_array* rows = assembledRows();
  // The rows are gathered first and removed in one call, because removing them during the walk
  // would change the rows being walked.
  U_array* doomed = new U_array;
  for (uint32_t r = 0; rows && r < rows->length(); ++r) {
    U_array* selected = newSelectedOriginalRowsOfAssembledRow(int32_t(r));
    for (uint32_t i = 0; i < selected->length(); ++i) doomed->pushMap(selected->mapAtIndexZ(i));
    U::releaseArray(&selected);
  }
  if (doomed->length() > 0) rowStore_->removeRows(doomed);
  U::releaseArray(&doomed);
  return Ok;
}

// ---- Paste ------------------------------------------------------------------------------

U_val K_table::pasteBox(K_platformApi* platform, U_array* args) {
  K_tableChangeScope scope(this);
  U_val first = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  const char16_t* text = first.getWcsPermissive();
  // Holds only text fetched from the clipboard, which must be freed here. Text given as an
  // argument comes first and is not freed; delete[] on the null pointer then does nothing.
  char16_t* clip = nullptr;
  if (!text && platform) text = clip = platform->newClipboardWcs();
  const int kind = hasOption(args, S::kw_allowCommaSeparation.get()) ? 4 : 3;
  int status = text ? pasteTextIntoBox(text, kind) : 1;
  delete[] clip;
  return U_val(status == Ok ? S::ok.get() : S::error.get());
}

// Spreads a block of text over the box: checks the box, reads all new values, writes them through
// the row store, then makes the undo steps one and repairs the selection. A null text clears the
// cells. It returns 1 if there is nothing to paste or no cell to take it; refused fields alone
// still give Ok.
int K_table::pasteTextIntoBox(const char16_t* text, int csvKind) {
  if (!boxActive_) return 1;
  U_array* csv = nullptr;
  if (text) {
    csv = K_file::newCsvFromText(text, csvKind, true);
  } else {
    // Deleting is treated as pasting a block of one empty field, which the repetition below
    // spreads over all cells of the box.
    csv = new U_array;
    U_array* row = new U_array;
    row->push(U_val::newText(u""));
    csv->pushArray(row);
    U::releaseArray(&row);
  }
  U_array* firstRow = csv && csv->length() > 0 ? csv->arrayAtIndexZ(0) : nullptr;
  if (!firstRow || firstRow->length() == 0) {
    if (csv) U::releaseArray(&csv);
    return 1;
  }
  // Taken before any change, so that the steps added by this paste can be counted at the end.
  const int undoBefore = rowStore_->numUndoSteps();
  U_array* rows = assembledRows();
  const int32_t shownCount = int32_t(rows ? rows->length() : 0);
  const int32_t csvRows = int32_t(csv->length());
  // The first line decides the width of the block, which matters only when a one-cell box grows.
  const int32_t fields = int32_t(firstRow->length());
  int32_t anchorPos = -1, cursorPos = -1;
  // Both corners must be in displayed columns. A corner that is hidden or scrolled off has no
  // position, so the extent of the box cannot be worked out.
  if (boxAnchorRow_ < 0 || boxCursorRow_ < 0 || assembledPosOfColumn(boxAnchorColumn_, &anchorPos) != Ok ||
      assembledPosOfColumn(boxCursorColumn_, &cursorPos) != Ok || anchorPos < 0 || cursorPos < 0) {
    U::releaseArray(&csv);
    return 1;
  }
  if (boxAnchorColumn_ == boxCursorColumn_ && boxAnchorRow_ == boxCursorRow_) {
    // A one-cell box takes the block's size, never past the shown rows.
    int32_t lastPos = anchorPos;
    // Growth to the right stops at the first position without a column. From position 2 with 3
    // fields and 4 displayed columns, lastPos ends at 3 and the last field is dropped.
    for (int32_t p = anchorPos + 1; p < anchorPos + fields; ++p) {
      int32_t column = -1;
      if (columnOfAssembledPos(p, &column) != Ok || column < 0) break;
      lastPos = p;
    }
    // For 10 shown rows, an anchor at row 8 and 5 lines, this is min(10, 13) - 1 = 9, so two lines
    // are used. Without shown rows it is -1 and the paste fails.
    const int32_t row = std::min(shownCount, boxAnchorRow_ + csvRows) - 1;
    if (row < 0) {
      U::releaseArray(&csv);
      return 1;
    }
    int32_t column = boxCursorColumn_;
    columnOfAssembledPos(lastPos, &column);
    // The grown box becomes the real one, with the current cell at its far corner, so the user
    // sees the area that was filled.
    setBoxCursorCell(column, row);
    currentColumn_ = column;
    currentRow_ = row;
    setLastIndicatedAssembledRow(row, true);
    cursorPos = lastPos;
  }
  const int32_t top = std::min(boxAnchorRow_, boxCursorRow_);
  // The anchor and cursor can lie in either order, hence the min and max. With no shown rows
  // bottom is -1, which the test below turns into a failure.
  const int32_t bottom = std::min(std::max(boxAnchorRow_, boxCursorRow_), shownCount - 1);
  const int32_t leftPos = std::min(anchorPos, cursorPos), rightPos = std::max(anchorPos, cursorPos);
  std::vector<int32_t> columns;
  bool anyEditable = false;
  for (int32_t p = leftPos; p <= rightPos; ++p) {
    int32_t column = -1;
    columnOfAssembledPos(p, &column);
    // Positions without a column are kept as -1, because the index in this list is also the index
    // of the field on the line.
    columns.push_back(column);
    if (column >= 0 && columnEditable_->valAtIndex(uint32_t(column)).isTruthy()) anyEditable = true;
  }
  // Gives up before anything is written when no cell of the box could take a value.
  if (!anyEditable || top > bottom) {
    U::releaseArray(&csv);
    return 1;
  }
  // Remembers which rows the box covered, to find out at the end whether the edit moved them.
  U_array* sidsBefore = new U_array;
  appendAssembledRowSids(sidsBefore, top, bottom - top + 1);
  // Paste reads strictly (a refused field is skipped); delete falls back to
  // the column's default for the empty text.
  U_symbol* option = text ? S::kw_errorIfInvalid.get() : S::kw_defaultIfInvalid.get();
  int32_t refused = 0;
  // Rows and props first, applied after: the reads see the rows unchanged.
  U_array* targets = new U_array;
  U_array* propsList = new U_array;
  for (int32_t r = top; r <= bottom; ++r) {
    U_array* originals = newOriginalRowsOfAssembledRow(r);
    // A row without originals, such as a tally row, can't be written, but it still uses up its
    // line: the next row takes the line after it.
    if (originals->length() == 0) {
      U::releaseArray(&originals);
      continue;
    }
    U_map* shown = rows->mapAtIndexZ(uint32_t(r));
    // When the box is taller than the block, the last line repeats: 2 lines over 5 rows are used
    // as 0, 1, 1, 1, 1.
    U_array* line = csv->arrayAtIndexZ(uint32_t(std::min(r - top, csvRows - 1)));
    U_map* props = new U_map;
    for (size_t m = 0; m < columns.size(); ++m) {
      const int32_t column = columns[m];
      if (column < 0 || !columnEditable_->valAtIndex(uint32_t(column)).isTruthy()) continue;
      const uint32_t lineFields = line ? line->length() : 0;
      // The last field repeats in the same way across a wider box, so a single field fills it all.
      // Lines may differ in length, so the line's own count is used; an empty line gives empty
      // text.
      const char16_t* field =
          lineFields ? line->valAtIndex(std::min(uint32_t(m), lineFields - 1)).getWcsPermissive() : nullptr;
      U_val value = cellValueFromText(shown, uint32_t(column), field ? field : u"", option);
      // The error symbol marks text the column could not read. The cell gets no entry in props and
      // so keeps its value.
      if (value.isSymbol() && value.getSymbolZ() == S::error.get()) {
        ++refused;
        continue;
      }
      U_val key = columnKeys_->valAtIndex(uint32_t(column));
      // A map is not a cell value itself but is resolved to the key and value to be set, so the
      // key may end up different from the column's. If that fails, the cell is skipped without
      // counting as refused.
      if (value.isMap() && resolveIndirectCellValue(&key, &value, value.getMapZ()) != Ok) continue;
      if (U_map::isValidKey(key)) props->setAtKey(key, value);
    }
    // targets and propsList grow together, so index i in both belongs to the same shown row.
    targets->pushArray(originals);
    propsList->pushMap(props);
    U_map::release(props);
    U::releaseArray(&originals);
  }
  U::releaseArray(&csv);
  for (uint32_t i = 0; i < targets->length(); ++i) {
    U_array* list = new U_array;
    list->pushMap(propsList->mapAtIndexZ(i));
    // Each call covers all originals of one shown row, with a list that holds the single map of
    // new values.
    rowStore_->setRowsProps(targets->arrayAtIndexZ(i), list, false);
    U::releaseArray(&list);
  }
  U::releaseArray(&targets);
  U::releaseArray(&propsList);
  const int added = rowStore_->numUndoSteps() - undoBefore;
  // One call for each row can leave several undo steps. If the count went from 4 to 7, the last 3
  // are combined, so that one undo takes back the whole paste.
  if (added > 1) rowStore_->combineUndoSteps(uint32_t(added));
  // The sound and the log are the only signs of refused fields; the values that could be read have
  // been written.
  if (refused > 0) {
    U_LOG(u"Table ~p: ~p pasted cells could not be read and were left as they were", U_val(tableName_), U_val(refused));
    playUiSound(S::errorDialogOpen.get());
  }
  // When the edit moved rows (sorting, filtering), the box no longer covers
  // them: leave it and select what was edited.
  update();
  U_array* sidsAfter = new U_array;
  appendAssembledRowSids(sidsAfter, top, bottom - top + 1);
  // The same sids in the same order mean that the box still covers what was edited, and it stays.
  // Any reordering, or a row that left the range, ends it.
  if (!U_val::equalDeep(U_val(sidsBefore), U_val(sidsAfter))) {
    leaveBox();
    std::set<int32_t> wanted;
    for (uint32_t i = 0; i < sidsBefore->length(); ++i) wanted.insert(sidsBefore->valAtIndex(i).getIntZ());
    // The rows are looked up in the store, not among the shown ones, so edited rows that the
    // filter now hides are selected too.
    U_array* store = rowStore_->rows();
    for (uint32_t i = 0; store && i < store->length(); ++i) {
      U_map* row = store->mapAtIndexZ(i);
      if (row && wanted.count(row->valAtKey(S::sid.get()).getIntZ())) rowStore_->selectRow(row);
    }
    int32_t at = -1;
    // The view follows the first edited row to its new place. If that row is no longer shown, the
    // scroll position stays.
    if (sidsBefore->length() > 0 && findAssembledRowIndexCoveringSid(&at, sidsBefore->valAtIndex(0).getIntZ()) == Ok) {
      scrollRowIntoView(at, false);
      setLastIndicatedAssembledRow(at, true);
    }
  }
  U::releaseArray(&sidsBefore);
  U::releaseArray(&sidsAfter);
  return Ok;
}
