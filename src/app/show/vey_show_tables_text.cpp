// Writing the show tables text from the nine tables' copies, splitting a read
// text back into tables, loading them into the sessions, and the idle backup
// written from the same text. The text format cannot hold a tab or a line end
// inside a cell nor blanks at its edges: such cells are cleaned here rather
// than left to the encoder, and counted and logged, so a save can warn that
// a cell was stored differently from how it was typed.
#include "app/show/vey_show_tables_text.h"

#include <set>
#include <string>
#include <vector>

#include "app/show/vey_show.h"
#include "app/show/vey_show_tables.h"
#include "k/files/k_file.h"
#include "k/table/k_table.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/value/u_symbols.h"

namespace {

// Tables are copied in this order (the order has no effect on the text).
constexpr int kCopyOrder[] = {Vey_tables::KindParts,  Vey_tables::KindPositions,  Vey_tables::KindModels,
                              Vey_tables::KindSongs,  Vey_tables::KindBlueprints, Vey_tables::KindPerShowSettings,
                              Vey_tables::KindCamera, Vey_tables::KindLayout,     Vey_tables::KindScript};
// Tables are loaded in this order: settings and parts first, so the rows
// that refer to them find them.
constexpr int kLoadOrder[] = {Vey_tables::KindPerShowSettings, Vey_tables::KindParts,  Vey_tables::KindPositions,
                              Vey_tables::KindModels,          Vey_tables::KindSongs,  Vey_tables::KindBlueprints,
                              Vey_tables::KindCamera,          Vey_tables::KindLayout, Vey_tables::KindScript};

bool isCellSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The cell as the text can hold it: tabs and line ends (CR too, or a reader
// would split the row there) removed, blanks at the edges trimmed.
std::u16string cleanedCell(const char16_t* text) {
  std::u16string out;
  for (const char16_t* p = text; *p; ++p)
    if (*p != u'\t' && *p != u'\n' && *p != u'\r') out += *p;
  size_t first = 0;
  while (first < out.size() && isCellSpace(out[first])) ++first;
  size_t end = out.size();
  while (end > first && isCellSpace(out[end - 1])) --end;
  return out.substr(first, end - first);
}

// Whether each name of the header is spelled as the key of the column the
// table takes it for, and no column is named twice: the header the program
// writes, which the table reads as it stands.
bool headerNamesKeysOnce(K_table* table, U_array* header) {
  for (uint32_t i = 0; i < header->length(); ++i) {
    const U_val cell = header->valAtIndex(i);
    if (!(cell.isWcs() || (cell.isArray() && cell.getArrayZ()->isString())) || !K_file::fieldText(cell)) return false;
  }
  U_array* indexes = table->newColumnIndexesFromNames(header);
  U_array* keys = table->columnKeys();
  std::vector<bool> named(keys ? keys->length() : 0, false);
  bool asItStands = true;
  for (uint32_t i = 0; asItStands && i < header->length() && i < indexes->length(); ++i) {
    const char16_t* name = K_file::fieldText(header->valAtIndex(i));
    if (!name[0]) continue;
    const U_val index = indexes->valAtIndex(i);
    if (!index.isInt()) {
      asItStands = false;
      break;
    }
    const uint32_t column = uint32_t(index.getIntZ());
    const U_val key = column < named.size() ? keys->valAtIndex(column) : U_val();
    asItStands = key.isSymbol() && U_char::sameWcs(key.getSymbolZ()->name_, name) && !named[column];
    if (asItStands) named[column] = true;
  }
  U_array::release(indexes);
  return asItStands;
}

// Rewrites a loaded table's header as the table reads it: a name that names
// a column (in any letter case, or as its title) becomes the column's key,
// and a column named again is left out (its name emptied), so that the
// first of them is the one loaded. The checks of the loaded cells by column
// name then look at the very cells the table takes, and the text written
// afterwards reads back the same.
void readHeaderAsTheTableDoes(K_table* table, U_array* header) {
  if (!table || !header || headerNamesKeysOnce(table, header)) return;
  U_array* keys = table->newColumnKeysFromNames(header);
  std::set<U_symbol*> named;
  for (uint32_t i = 0; i < keys->length() && i < header->length(); ++i) {
    const U_val key = keys->valAtIndex(i);
    if (!key.isSymbol()) continue;
    const bool first = named.insert(key.getSymbolZ()).second;
    header->setAtIndex(i, U_val(false, U_array::newStringFromWcs(first ? key.getSymbolZ()->name_ : u"")));
  }
  U_array::release(keys);
}

// The sids of the store's rows in sid order: the copy's data rows, in order.
U_array* newSidsInOrder(K_rowStoreApi* store) {
  U_array* sids = new U_array;
  U_array* rows = store ? store->rows() : nullptr;
  if (!rows) return sids;
  U_array* sorted = rows->newClone();
  sorted->sortAtKey(U_val(S::sid.get()));
  for (uint32_t i = 0; i < sorted->length(); ++i) {
    U_map* row = sorted->mapAtIndexZ(i);
    sids->push(row ? row->valAtKey(S::sid.get()) : U_val());
  }
  U_array::release(sorted);
  return sids;
}

// Cleans the data cells of one copied table in place; answers the number
// changed, or -1 when a cell is not text.
int cleanTableCells(int kind, U_array* table, K_rowStoreApi* store) {
  U_array* header = table->arrayAtIndexZ(0);
  U_array* sids = nullptr;
  int changed = 0;
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    for (uint32_t f = 0; row && f < row->length(); ++f) {
      const char16_t* text = K_file::fieldText(row->valAtIndex(f));
      if (!text) {
        if (sids) U_array::release(sids);
        return -1;
      }
      std::u16string cleaned = cleanedCell(text);
      if (cleaned == text) continue;
      row->setAtIndex(f, U_val(false, U_array::newStringFromWcs(cleaned.c_str())));
      ++changed;
      if (!sids) sids = newSidsInOrder(store);
      // Never the cell's text: it may hold anything the user typed.
      U_LOG(u"show tables text: cell of ~p ~p (sid ~p) stored without tabs, line ends or edge blanks",
            Vey_tables::kindInfo(kind).tableName, header ? header->valAtIndex(f) : U_val(), sids->valAtIndex(r - 1));
    }
  }
  if (sids) U_array::release(sids);
  return changed;
}

uint32_t rowCountOf(K_rowStoreApi* store) {
  U_array* rows = store ? store->rows() : nullptr;
  return rows ? rows->length() : 0;
}

// One line for a load that dropped rows, so that a damaged show is noticed:
// the count per table in text order, then the rows no marker claimed.
void logDroppedRows(const int* dropped) {
  std::u16string counts;
  for (int i = 0; i <= Vey_tables::kNumKinds; ++i) {
    if (dropped[i] == 0) continue;
    if (!counts.empty()) counts += u", ";
    counts += i < Vey_tables::kNumKinds ? Vey_tables::kindInfo(Vey_showTablesText::kTextOrder[i]).tableName->name_
                                        : u"unmarked";
    counts += u' ';
    for (char c : std::to_string(dropped[i])) counts += char16_t(c);
  }
  if (counts.empty()) return;
  U_LOG(u"show tables text: rows dropped on loading: ~p", U_val(static_cast<const char16_t*>(counts.c_str())));
}

// A script row without a seed is drawn with seed 0; a text without the seed
// column gives its rows that seed, so that they are drawn the same after the
// next save writes it and the text is read again.
void giveMissingSeedsZero(K_rowStoreApi* store, uint32_t firstNew) {
  U_array* rows = store ? store->rows() : nullptr;
  for (uint32_t i = firstNew; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (row && row->valAtKey(S::randomSeed.get()).isUndefined()) row->setAtKey(S::randomSeed.get(), U_val(int32_t(0)));
  }
}

// The text of a table's cell, or null.
const char16_t* cellText(U_array* table, uint32_t row, int column) {
  U_array* cells = column >= 0 ? table->arrayAtIndexZ(row) : nullptr;
  return cells && uint32_t(column) < cells->length() ? cells->valAtIndex(uint32_t(column)).getWcsPermissive() : nullptr;
}

bool isBlankText(const char16_t* text) {
  for (const char16_t* p = text; p && *p; ++p)
    if (!isCellSpace(*p)) return false;
  return true;
}

}  // namespace

namespace Vey_showTablesText {

int textIndexOfKind(int kind) {
  for (int i = 0; i < Vey_tables::kNumKinds; ++i)
    if (kTextOrder[i] == kind) return i;
  return -1;
}

U_array* newMarker(int kind, bool header) {
  U_array* marker = U_array::newStringFromWcs(u"##");
  marker->appendWcs(Vey_tables::kindInfo(kind).tableName->name_);
  marker->appendWcs(header ? u"Header" : u"Row");
  return marker;
}

}  // namespace Vey_showTablesText

int splitShowTablesCsv(U_array** outTables, const U_array* rows, int* dropped) {
  if (!outTables || !rows) return 1;
  if (dropped)
    for (int i = 0; i <= Vey_tables::kNumKinds; ++i) dropped[i] = 0;
  U_array* markers[Vey_tables::kNumKinds][2];
  U_array* tables = new U_array;
  bool hasHeader[Vey_tables::kNumKinds] = {};
  for (int i = 0; i < Vey_tables::kNumKinds; ++i) {
    markers[i][0] = Vey_showTablesText::newMarker(Vey_showTablesText::kTextOrder[i], true);
    markers[i][1] = Vey_showTablesText::newMarker(Vey_showTablesText::kTextOrder[i], false);
    U_array* table = new U_array;
    table->push(U_val(false, new U_array));  // the header's place
    tables->push(U_val(false, table));
  }
  for (uint32_t r = 0; r < rows->length(); ++r) {
    U_array* row = rows->arrayAtIndexZ(r);
    const char16_t* first = row && row->length() > 0 ? K_file::fieldText(row->valAtIndex(0)) : nullptr;
    bool taken = false;
    for (int i = 0; first && first[0] && i < Vey_tables::kNumKinds; ++i) {
      bool header = U_char::sameWcs(first, markers[i][0]->stringBuffer());
      if (!header && !U_char::sameWcs(first, markers[i][1]->stringBuffer())) continue;
      U_array* table = tables->arrayAtIndexZ(uint32_t(i));
      U_array* fields = row->newSlice(1, 0xFFFFFFFF);
      if (!header) {
        table->pushArray(fields);
      } else if (!hasHeader[i]) {
        hasHeader[i] = true;
        table->setArrayAtIndex(0, fields);
      } else if (dropped) {
        ++dropped[i];
      }
      U_array::release(fields);
      taken = true;
      break;
    }
    if (!taken && dropped) ++dropped[Vey_tables::kNumKinds];
  }
  for (auto& pair : markers) {
    U_array::release(pair[0]);
    U_array::release(pair[1]);
  }
  *outTables = tables;
  return Ok;
}

int Vey_showTables::showTablesCsv(U_val* out, bool includeSongs, bool includeModels, int* outChangedCells) {
  U_val options = U_val::newArray({S::kw_all, S::kw_noReadOnly, S::kw_noClipboard, S::kw_noLocalize, S::kw_noBox,
                                   S::kw_noEditGroupArray, S::kw_noFilter, S::kw_sortBySid});
  auto included = [&](int kind) {
    return (kind != Vey_tables::KindSongs || includeSongs) && (kind != Vey_tables::KindModels || includeModels);
  };
  U_val copies[Vey_tables::kNumKinds + 1];
  int changedCells = 0;
  for (int kind : kCopyOrder) {
    if (!included(kind)) continue;
    K_table* table = sessions_[kind]->table();
    U_val copy;
    if (table->copyApi()->copy(&copy, app_->platform(), options.getArrayZ()) != Ok || !copy.isArray() ||
        copy.getArrayZ()->length() == 0) {
      U_LOG(u"show tables text: the ~p table gave no table of texts", Vey_tables::kindInfo(kind).tableName);
      return 1;
    }
    U_array* rows = copy.getArrayZ();
    for (uint32_t r = 0; r < rows->length(); ++r)
      if (!rows->arrayAtIndexZ(r)) return 1;
    if (kind == Vey_tables::KindScript) {
      // The event time is derived from the other columns on loading.
      int at = rows->arrayAtIndexZ(0)->indexOfWcs(S::eventTime.name());
      if (at >= 0) K_file::removeCsvColumn(rows, uint32_t(at));
    }
    int changed = cleanTableCells(kind, rows, table->rowStore());
    if (changed < 0) return 1;
    changedCells += changed;
    U_array* header = Vey_showTablesText::newMarker(kind, true);
    U_array* marker = Vey_showTablesText::newMarker(kind, false);
    K_file::addCsvColumn(rows, header->stringBuffer(), marker->stringBuffer());
    U_array::release(header);
    U_array::release(marker);
    copies[kind] = copy;
  }
  uint32_t width = 0;
  U_array* text = new U_array;
  for (int kind : Vey_showTablesText::kTextOrder) {
    if (!included(kind)) continue;
    U_array* rows = copies[kind].getArrayZ();
    if (rows->arrayAtIndexZ(0)->length() > width) width = rows->arrayAtIndexZ(0)->length();
    for (uint32_t r = 0; r < rows->length(); ++r) text->pushArray(rows->arrayAtIndexZ(r));
  }
  K_file::padCsvRows(text, width);
  *out = U_val(false, text);
  if (outChangedCells) *outChangedCells = changedCells;
  return Ok;
}

int Vey_showTables::loadShowTablesCsv(U_array* rows, std::vector<std::u16string>* outUnreadableTimes) {
  U_array* tables = nullptr;
  int dropped[Vey_tables::kNumKinds + 1];
  if (splitShowTablesCsv(&tables, rows, dropped) != Ok) return 1;
  for (int kind : kLoadOrder) {
    const int at = Vey_showTablesText::textIndexOfKind(kind);
    U_array* table = tables->arrayAtIndexZ(uint32_t(at));
    if (table->length() <= 1) continue;
    const uint32_t offered = table->length() - 1;
    // Rows without a header load nothing.
    if (table->arrayAtIndexZ(0)->length() == 0) {
      dropped[at] += int(offered);
      continue;
    }
    readHeaderAsTheTableDoes(sessions_[kind]->table(), table->arrayAtIndexZ(0));
    // The script rows whose time does not read (1-based in the table).
    std::vector<uint32_t> unreadable;
    const int timeColumn =
        kind == Vey_tables::KindScript ? table->arrayAtIndexZ(0)->indexOfWcs(S::actionTime.name()) : -1;
    // A blank time is what the text holds for a row kept without one: read
    // as 0 it would fire at the show's start after a save and reopen.
    for (uint32_t r = 1; timeColumn >= 0 && r < table->length(); ++r) {
      const char16_t* time = cellText(table, r, timeColumn);
      if (isBlankText(time) || !show_->settings().timeTextReads(time)) unreadable.push_back(r);
    }
    const uint32_t before = rowCountOf(sessions_[kind]->rowStore());
    sessions_[kind]->insertRows(table);
    const uint32_t added = rowCountOf(sessions_[kind]->rowStore()) - before;
    if (added < offered) dropped[at] += int(offered - added);
    if (kind == Vey_tables::KindScript) giveMissingSeedsZero(sessions_[kind]->rowStore(), before);
    if (!unreadable.empty())
      clearUnreadableTimes(table, unreadable, sessions_[kind]->rowStore(), before, added == offered,
                           outUnreadableTimes);
  }
  U_array::release(tables);
  logDroppedRows(dropped);
  // Each unselect is a change scope over the whole table: a table with no
  // row selected (rows are added selected), no box and no press or hover
  // under way has nothing to unselect.
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
    K_table* table = sessions_[kind]->table();
    K_rowStoreApi* store = sessions_[kind]->rowStore();
    if ((store && store->numSelectedRows() > 0) || !table || table->hasBox() || table->input().interactionMode() != 0)
      sessions_[kind]->unselectAll();
  }
  markSaved();
  markTablesUnchanged();
  clearTableChangeLists();
  return Ok;
}

void Vey_showTables::clearUnreadableTimes(U_array* table, const std::vector<uint32_t>& unreadable, K_rowStoreApi* store,
                                          uint32_t firstNew, bool allAdded, std::vector<std::u16string>* outNames) {
  U_array* header = table->arrayAtIndexZ(0);
  const int timeColumn = header->indexOfWcs(S::actionTime.name());
  const int partColumn = header->indexOfWcs(S::partNumber.name());
  const int positionColumn = header->indexOfWcs(S::position.name());
  U_array* stored = store ? store->rows() : nullptr;
  const uint32_t count = stored ? stored->length() : 0;
  auto same = [&](U_map* row, uint32_t r) {
    const char16_t* part = cellText(table, r, partColumn);
    U_val value = row ? row->valAtKey(S::partNumber.get()) : U_val();
    const char16_t* kept = value.isDefined() ? value.getWcsPermissive() : nullptr;
    return std::u16string(part ? part : u"") == std::u16string(kept ? kept : u"");
  };
  std::vector<bool> taken(count, false);
  for (uint32_t r : unreadable) {
    // Rows are added in the table's order; where some were dropped, the
    // first new row of the same part whose time read as 0 is the one.
    U_map* row = nullptr;
    const uint32_t guess = firstNew + r - 1;
    if (allAdded && guess < count && same(stored->mapAtIndexZ(guess), r)) {
      row = stored->mapAtIndexZ(guess);
      taken[guess] = true;
    }
    for (uint32_t i = firstNew; !row && i < count; ++i) {
      U_map* candidate = stored->mapAtIndexZ(i);
      int32_t ms = -1;
      if (taken[i] || !same(candidate, r)) continue;
      if (candidate->valAtKey(S::actionTime.get()).isDefined() &&
          (candidate->intAtKeyPermissive(S::actionTime.get(), &ms) != Ok || ms != 0))
        continue;
      row = candidate;
      taken[i] = true;
    }
    if (row) row->setAtKey(S::actionTime.get(), U_val());
    if (!outNames) continue;
    const char16_t* time = cellText(table, r, timeColumn);
    const char16_t* part = cellText(table, r, partColumn);
    const char16_t* position = cellText(table, r, positionColumn);
    std::u16string name = u"row ";
    for (char c : std::to_string(r)) name += char16_t(c);
    name += u" (part ";
    name += part && *part ? part : u"-";
    name += u", position ";
    name += position && *position ? position : u"-";
    name += u"): ";
    name += isBlankText(time) ? u"no time" : time;
    outNames->push_back(name);
    U_LOG(u"show tables text: the time of script ~p could not be read", U_val::newText(name.c_str()));
  }
}

int Vey_showTables::writeBackupTablesIfChanged() {
  if (!tablesChangedSinceMark()) return Ok;
  U_array* path = show_->newFilePath();
  if (!path) {
    markTablesUnchanged();
    return Ok;
  }
  char16_t* backup = app_->newBackupPathname(path->stringBuffer());
  U::releaseArray(&path);
  if (!backup) return 1;
  U_val csv;
  uint8_t* bytes = nullptr;
  size_t length = 0;
  int status = showTablesCsv(&csv, true, true, nullptr);
  if (status == Ok)
    status = K_file::newCsvBytes(&bytes, &length, csv.getArrayZ(), S::txt.get(), 1, false, 2, false, u'?');
  if (status == Ok)
    status = length > UINT32_MAX ? 1 : K_file::writeFileSafely(app_->platform(), bytes, uint32_t(length), backup);
  if (status != Ok) {
    U_LOG(u"could not write the backup ~p", U_val(static_cast<const char16_t*>(backup)));
  } else {
    // Only now: a failed write leaves the mark, so the next idle check retries.
    markTablesUnchanged();
  }
  delete[] bytes;
  delete[] backup;
  return status;
}
