// Row insertion: a text table (pasted, duplicated or read rows) fixed up for
// the session's kind and handed to the table's add, which reads each cell
// through its column and adds the rows selected as one undo step. The
// fix-ups work on the texts before any cell is read: events land at the
// playback time and at the selected positions with fresh seeds and chain
// numbers and group names that do not collide; names and references become
// unique in their table; positions and racks are nudged apart.
//
// The cells of one CSV read share one empty text, so a cell is always
// replaced, never changed in place.
#include "app/session/rows/vey_row_insertion.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_names.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A status of its own beside Ok and 1, returned by renumberReferences and renameUniquely when a
// number would pass kMaxReference; insertRows tells it apart from the other refusals.
constexpr int kPastRange = 2;
// Numbers are written to cells as int32_t, so this also caps times and the counts in generated
// names.
constexpr int64_t kMaxReference = std::numeric_limits<int32_t>::max();
// Bounds the loop in nudgeApart, which would otherwise not end where a step is lost in rounding:
// 1e20 + 0.25 is 1e20 again.
constexpr uint32_t kMaxNudgeSteps = 100000;

// A row may be shorter than the header, and a missing column has cell -1; both read as an empty
// text, so callers need no bounds or null test.
const char16_t* cellText(U_array* row, int32_t cell) {
  if (!row || cell < 0 || uint32_t(cell) >= row->length()) return u"";
  const char16_t* text = K_file::fieldTextAt(row, uint32_t(cell));
  return text ? text : u"";
}

// Fills a short row with empty cells up to the one before, then sets or appends: asking for cell 4
// in a row of 2 adds cells 2 and 3 first.
void setCellText(U_array* row, uint32_t cell, const char16_t* text) {
  while (row->length() < cell) row->push(U_val::newText(u""));
  row->setAtIndex(cell, U_val::newText(text));
}

// Only space, tab and newline count as blank; a cell holding a carriage return has content.
bool isBlankText(const char16_t* text) {
  for (; *text; ++text)
    if (*text != u' ' && *text != u'\t' && *text != u'\n') return false;
  return true;
}

std::u16string decimalText(int64_t n) {
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// An integer of a value read from a cell: an integer, or a real truncated
// (within int64); anything else is none.
bool integerOf(const U_val& v, int64_t* out) {
  if (v.isInt()) {
    *out = v.getIntZ();
    return true;
  }
  // The limit lies just under 2^63, about 9.22e18, because casting a double outside int64_t is
  // undefined.
  if (v.isDouble() && std::isfinite(v.getDoubleZ()) && std::fabs(v.getDoubleZ()) < 9.0e18) {
    *out = int64_t(v.getDoubleZ());
    return true;
  }
  return false;
}

// A time in ms read by a column: an integer, a real truncated, else 0.
int64_t timeOf(const U_val& v) {
  int64_t ms = 0;
  return integerOf(v, &ms) ? ms : 0;
}

// The longest text a column's reader takes, in code points (the table cuts
// longer ones).
constexpr uint32_t kMaxCellCodePoints = 0x4000;

uint32_t codePoints(const char16_t* text) {
  uint32_t n = 0;
  for (; *text; ++text)
    if (!(*text >= 0xDC00 && *text <= 0xDFFF)) ++n;
  return n;
}

// True when the text has more than n units (it is read no further).
bool hasMoreUnitsThan(const char16_t* text, uint32_t n) {
  for (uint32_t i = 0; i <= n; ++i)
    if (!text[i]) return false;
  return true;
}

// A cell longer than a reader takes would be read cut short: such a cell is
// refused (emptied, so its column keeps no value) and the refusals logged.
void refuseOverlongCells(U_array* table) {
  uint32_t refused = 0;
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    for (uint32_t c = 0; c < row->length(); ++c) {
      // A text has no more code points than units: most cells need no count.
      const char16_t* text = K_file::fieldTextAt(row, c);
      // The tests run from cheap to costly. A text of 20000 units with 5000 surrogate pairs is
      // over the limit in units but has 15000 code points, under the limit of 16384, so it is
      // kept.
      if (!text || !hasMoreUnitsThan(text, kMaxCellCodePoints) || codePoints(text) <= kMaxCellCodePoints) continue;
      row->setAtIndex(c, U_val::newText(u""));
      ++refused;
    }
  }
  if (refused)
    U_LOG(u"Inserting rows: ~p cells longer than ~p characters were left out", U_val(int32_t(refused)),
          U_val(int32_t(kMaxCellCodePoints)));
}

// Once this has answered true, the fix-ups index the header row and read rows as arrays without
// further tests. A table with only a header is accepted; an empty one is not.
bool isTableOfRows(U_array* table) {
  if (!table || table->length() == 0) return false;
  for (uint32_t i = 0; i < table->length(); ++i)
    if (!table->valAtIndex(i).isArray()) return false;
  return true;
}

uint32_t numDataRows(U_array* table) { return table && table->length() > 0 ? table->length() - 1 : 0; }

// The header cell of the key's column, or -1.
int32_t headerCellOf(K_table* view, U_array* table, U_symbol* key) {
  // The first heading that names the key wins. The result is an index into the text table's rows
  // and goes stale when a column before it is removed.
  U_val keys(false, view->newColumnKeysFromNames(table->arrayAtIndexZ(0)));
  U_array* k = keys.getArrayZ();
  for (uint32_t i = 0; i < k->length(); ++i)
    if (k->valAtIndex(i).isSymbol() && k->valAtIndex(i).getSymbolZ() == key) return int32_t(i);
  return -1;
}

bool headerNamesNoColumn(K_table* view, U_array* table) {
  U_val keys(false, view->newColumnKeysFromNames(table->arrayAtIndexZ(0)));
  for (uint32_t i = 0; i < keys.getArrayZ()->length(); ++i)
    if (keys.getArrayZ()->valAtIndex(i).isDefined()) return false;
  return true;
}

// The key's header cell, appended (with an empty cell in every data row)
// when missing: headed by the column's translated heading, or by the key's
// own name when asked or when no column has one.
int32_t ensureColumn(K_table* view, U_array* table, U_symbol* key, bool headByKey) {
  int32_t at = headerCellOf(view, table, key);
  if (at >= 0) return at;
  U_array* header = table->arrayAtIndexZ(0);
  const char16_t* heading = headByKey ? nullptr : view->translatedColumnName(key);
  uint32_t cell = header->length();
  setCellText(header, cell, heading && heading[0] ? heading : key->name_);
  // Rows need not be as long as the header: a short row is padded up to the new column, and a
  // longer one has its cell at that index replaced by an empty text.
  for (uint32_t r = 1; r < table->length(); ++r) setCellText(table->arrayAtIndexZ(r), cell, u"");
  return int32_t(cell);
}

// A column is the key's place in the table view, a cell its place in the text rows. The two differ
// whenever the text has other columns or another order, so they are kept apart throughout.
int32_t columnOfKey(K_table* view, U_symbol* key) {
  uint32_t column = 0;
  return view->columnIndexOfKey(key, &column) == Ok ? int32_t(column) : -1;
}

// An unreadable text gives the column's default or an error value, as asked. Times ask for the
// default; references and coordinates ask for the error, so that a bad cell can be told from a
// real number.
U_val readCell(K_table* view, U_array* row, int32_t cell, int32_t column, bool errorIfInvalid) {
  if (column < 0) return U_val();
  return view->cellValueFromText(nullptr, uint32_t(column), cellText(row, cell),
                                 errorIfInvalid ? S::kw_errorIfInvalid.get() : S::kw_defaultIfInvalid.get());
}

U_symbol* symbolOfCell(U_array* row, int32_t cell) {
  U_symbol* s = nullptr;
  if (K_string::readStandardNameSymbol(cellText(row, cell), &s) != Ok) return nullptr;
  return s;
}

// The refused characters of a group cell: such a cell stays as it is.
bool holdsRefusedGroupCharacter(const char16_t* text) {
  for (; *text; ++text) switch (*text) {
      case u'"':
      case u'\\':
      case u'(':
      case u')':
      case u'<':
      case u'>':
      case u'#':
      case u'[':
      case u']':
      case u',':
      case u'.':
      case u'\'':
      case u'`':
      case u'{':
      case u'}':
      case u'|': return true;
      default: break;
    }
  return false;
}

std::u16string joinedNames(U_array* names) {
  std::u16string out;
  for (uint32_t i = 0; names && i < names->length(); ++i) {
    U_val v = names->valAtIndex(i);
    if (!v.isSymbol()) continue;
    if (!out.empty()) out += u' ';
    out += v.getSymbolZ()->name_;
  }
  return out;
}

bool isFinitePoint(const U_dvec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool pointOf(const U_val& v, U_dvec3* out) { return Vey_functions::tripleFromVal(v, &out->x, &out->y, &out->z) == Ok; }

}  // namespace

// ---- The session's neighbours ---------------------------------------------------------

Vey_editSession* Vey_rowInsertion::siblingSession(int kind) const {
  if (!s_.show()) return nullptr;
  return dynamic_cast<Vey_editSession*>(s_.show()->tables().session(kind));
}

U_val Vey_rowInsertion::newEmptyRow() { return U_val::newMap(); }

// The counterpart of readCell: the value is written in the column's own format, because the
// table's add reads the text back through that same column.
int Vey_rowInsertion::setCellFromValue(const U_val& value, U_array* row, uint32_t cellIndex, uint32_t columnIndex) {
  U_val text = s_.table()->formattedCellValue(nullptr, columnIndex, value);
  const char16_t* t = K_file::fieldText(text);
  setCellText(row, cellIndex, t ? t : u"");
  return Ok;
}

// Collects the names that new groups would stand beside. With the edit group A B, the path A B C D
// gives C, A B is too short and A X C is outside; at top level the paths give their first names.
int Vey_rowInsertion::addGroupNamesAtEditLevel(U_map* map, bool topLevel) {
  U_array* editGroup = nullptr;
  if (!topLevel && s_.table()->filterEditGroup(&editGroup) != Ok) editGroup = nullptr;
  const uint32_t n = editGroup ? editGroup->length() : 0;
  U_array* rows = s_.rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_array* path = row ? row->arrayAtKey(S::n_group.get()) : nullptr;
    if (!path || path->length() == 0) continue;
    if (n == 0) {
      if (path->valAtIndex(0).isSymbol()) map->setAtKey(path->valAtIndex(0), U_val(true));
      continue;
    }
    if (path->length() <= n) continue;
    bool within = true;
    for (uint32_t j = 0; j < n && within; ++j) within = path->valAtIndex(j) == editGroup->valAtIndex(j);
    if (within && path->valAtIndex(n).isSymbol()) map->setAtKey(path->valAtIndex(n), U_val(true));
  }
  return Ok;
}

// ---- Times and seeds ------------------------------------------------------------------

int Vey_rowInsertion::offsetTimeColumn(U_array* table, int64_t offsetMs, U_symbol* key) {
  if (!isTableOfRows(table)) return 1;
  int32_t cell = headerCellOf(s_.table(), table, key);
  int32_t column = columnOfKey(s_.table(), key);
  if (cell < 0 || column < 0) return 1;
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    // A cell that holds no number counts as 0 before the shift. The sum is kept in int64_t and
    // then held between 0 and the int32_t limit, each row by itself: an offset of -2000 turns 1000
    // and 5000 into 0 and 3000.
    int64_t ms = timeOf(readCell(s_.table(), row, cell, column, false)) + offsetMs;
    if (ms < 0) ms = 0;
    if (ms > kMaxReference) ms = kMaxReference;
    setCellFromValue(U_val(int32_t(ms)), row, uint32_t(cell), uint32_t(column));
  }
  return Ok;
}

int Vey_rowInsertion::fillRandomSeeds(U_array* table, U_symbol* key, bool force) {
  if (!isTableOfRows(table)) return 1;
  int32_t cell = ensureColumn(s_.table(), table, key, true);
  int32_t column = columnOfKey(s_.table(), key);
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    // Seeds already present are kept unless force is set, so rows can carry theirs along.
    if (!force && !isBlankText(cellText(row, cell))) continue;
    int32_t seed = s_.platform() ? s_.platform()->newRandomSeed() : 0;
    if (column >= 0) setCellFromValue(U_val(seed), row, uint32_t(cell), uint32_t(column));
    else setCellText(row, uint32_t(cell), decimalText(seed).c_str());
  }
  return Ok;
}

int Vey_rowInsertion::earliestKeyFrameTime(U_array* table, uint32_t* outEarliest) {
  if (!isTableOfRows(table)) return 1;
  int32_t cell = ensureColumn(s_.table(), table, S::keyFrameTime.get(), false);
  int32_t column = columnOfKey(s_.table(), S::keyFrameTime.get());
  if (column < 0) return 1;
  // Starts at the highest value so that the first row lowers it; a table without data rows gives
  // 0, since insertRows subtracts the result from the target time.
  uint32_t earliest = numDataRows(table) ? std::numeric_limits<uint32_t>::max() : 0;
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    int64_t ms = isBlankText(cellText(row, cell)) ? 0 : timeOf(readCell(s_.table(), row, cell, column, false));
    setCellFromValue(U_val(int32_t(ms)), row, uint32_t(cell), uint32_t(column));
    if (uint32_t(ms) < earliest) earliest = uint32_t(ms);
  }
  *outEarliest = earliest;
  return Ok;
}

// ---- Events ----------------------------------------------------------------------------

int Vey_rowInsertion::renumberChainRefs(U_array* table, uint32_t first, uint32_t count, U_map* chainsInUse,
                                        int32_t chainColumn, U_map* chainMap) {
  if (chainColumn < 0) return 1;
  for (uint32_t r = first; r < first + count && r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    int32_t n = 0;
    // Zero and texts that do not read as a non-negative integer are no chain reference and stay as
    // they are.
    if (K_string::readNonNegativeInt(&n, cellText(row, chainColumn)) != Ok || n == 0) continue;
    // A number met before gets the same replacement, which keeps the rows of one chain together.
    // If 3 is taken and replaced by, say, 8, the next row with 3 also becomes 8, while a free 5
    // stays 5.
    U_val mapped = chainMap->valAtKey(n);
    if (mapped.isDefined()) {
      const char16_t* t = K_file::fieldText(mapped);
      setCellText(row, uint32_t(chainColumn), t ? t : u"");
      chainsInUse->setAtKey(n, U_val(true));
      continue;
    }
    int32_t m = n;
    if (chainsInUse->valAtKey(n).isTruthy()) m = Vey_functions::firstFreeIndex(chainsInUse);
    chainsInUse->setAtKey(m, U_val(true));
    std::u16string text = decimalText(m);
    setCellText(row, uint32_t(chainColumn), text.c_str());
    // Recorded even when m equals n: the number is now in use, so without this entry the second
    // row of the same chain would be given another.
    chainMap->setAtKey(n, U_val::newText(text.c_str()));
  }
  return Ok;
}

int Vey_rowInsertion::renameGroups(U_array* table, uint32_t first, uint32_t count, U_map* groupsInUse,
                                   int32_t groupColumn, U_map* groupMap, bool noEditGroupArray) {
  if (groupColumn < 0) return 1;
  U_array* editGroup = nullptr;
  if (noEditGroupArray || s_.table()->filterEditGroup(&editGroup) != Ok) editGroup = nullptr;
  const std::u16string editText = joinedNames(editGroup);
  for (uint32_t r = first; r < first + count && r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    const char16_t* text = cellText(row, groupColumn);
    if (holdsRefusedGroupCharacter(text)) continue;
    U_array* names = nullptr;
    bool empty = false;
    if (K_string::newReadSymbolArray(text, &names, &empty) != Ok) continue;
    // A row without a group goes into the edit group; with no edit group the cell is left alone.
    // names is released here because this path leaves the loop body early.
    if (!names || names->length() == 0 || !names->valAtIndex(0).isSymbol()) {
      U::releaseArray(&names);
      if (!editText.empty()) setCellText(row, uint32_t(groupColumn), editText.c_str());
      continue;
    }
    // Only the first name is checked and renamed; the names after it lie inside that group and
    // move with it.
    U_symbol* f = names->valAtIndex(0).getSymbolZ();
    U_val mapped = groupMap->valAtKey(f);
    U_symbol* g = nullptr;
    if (mapped.isSymbol()) {
      g = mapped.getSymbolZ();
    } else if (groupsInUse->valAtKey(f).isTruthy()) {
      g = Vey_functions::uniqueNumberedSymbol(groupsInUse, f);
      groupMap->setAtKey(f, U_val(g));
    } else {
      // A free name is mapped to itself, because it is marked as in use just below and the next
      // row of the same group would otherwise be split off.
      g = f;
      groupMap->setAtKey(f, U_val(f));
    }
    groupsInUse->setAtKey(g, U_val(true));
    names->setAtIndex(0, U_val(g));
    // With the edit group A and a cell B C, where B is taken and becomes g, the cell ends as A g
    // C.
    std::u16string out = editText;
    std::u16string rest = joinedNames(names);
    if (!out.empty() && !rest.empty()) out += u' ';
    out += rest;
    U::releaseArray(&names);
    setCellText(row, uint32_t(groupColumn), out.c_str());
  }
  return Ok;
}

// The order of steps matters: positions are compared before anything is added, action times are
// worked out while the event time is still there, the event time column is then removed, and only
// after that are chain and group cells looked up. On success outEarliest holds the earliest action
// time before any shift; on a 1 it is not written and the table may be partly changed.
int Vey_rowInsertion::normalizeEventRow(U_array* table, uint32_t* outEarliest, bool placeAtSelectedPositions,
                                        U_map* chainMap, U_map* groupMap, bool noEditGroupArray,
                                        bool noSubgroupRenaming) {
  if (!isTableOfRows(table)) return 1;
  K_table* view = s_.table();
  // The rows' positions are all the same when every one equals the first.
  bool samePosition = true;
  int32_t positionCell = headerCellOf(view, table, S::position.get());
  if (positionCell >= 0) {
    if (table->length() < 2) return 1;
    std::u16string firstPosition = cellText(table->arrayAtIndexZ(1), positionCell);
    for (uint32_t r = 2; r < table->length() && samePosition; ++r)
      samePosition = firstPosition == cellText(table->arrayAtIndexZ(r), positionCell);
  }
  if (placeAtSelectedPositions) positionCell = ensureColumn(view, table, S::position.get(), false);
  ensureColumn(view, table, S::railAddress.get(), false);
  ensureColumn(view, table, S::pinAddress.get(), false);
  const int32_t actionCell = ensureColumn(view, table, S::actionTime.get(), false);

  // Action times: an empty cell takes the event time plus both delays.
  const int32_t actionColumn = columnOfKey(view, S::actionTime.get());
  const int32_t eventCell = headerCellOf(view, table, S::eventTime.get());
  const int32_t internalCell = headerCellOf(view, table, S::internalDelay.get());
  const int32_t externalCell = headerCellOf(view, table, S::externalDelay.get());
  const int32_t eventColumn = columnOfKey(view, S::eventTime.get());
  const int32_t internalColumn = columnOfKey(view, S::internalDelay.get());
  const int32_t externalColumn = columnOfKey(view, S::externalDelay.get());
  if (actionColumn < 0) return 1;
  uint32_t earliest = numDataRows(table) ? std::numeric_limits<uint32_t>::max() : 0;
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    int64_t ms = 0;
    // An event time of 10000 with delays of 500 and 1500 gives 12000. A filled cell wins over that
    // sum, and without an event time column the result is 0, even if there are delays.
    if (isBlankText(cellText(row, actionCell))) {
      if (eventCell >= 0) {
        ms = timeOf(readCell(view, row, eventCell, eventColumn, false));
        if (internalCell >= 0) ms += timeOf(readCell(view, row, internalCell, internalColumn, false));
        if (externalCell >= 0) ms += timeOf(readCell(view, row, externalCell, externalColumn, false));
      }
    } else {
      ms = timeOf(readCell(view, row, actionCell, actionColumn, false));
    }
    if (ms < 0) ms = 0;
    if (ms > kMaxReference) ms = kMaxReference;
    setCellFromValue(U_val(int32_t(ms)), row, uint32_t(actionCell), uint32_t(actionColumn));
    if (uint32_t(ms) < earliest) earliest = uint32_t(ms);
  }
  // The event time is derived from the action time.
  if (eventCell >= 0) {
    for (uint32_t r = 0; r < table->length(); ++r) {
      U_array* row = table->arrayAtIndexZ(r);
      if (uint32_t(eventCell) < row->length()) row->removeAtIndex(uint32_t(eventCell));
    }
    // Cells to the right move one to the left, so the position cell found earlier has to follow.
    if (positionCell > eventCell) --positionCell;
  }

  // Chains and groups in use.
  const int32_t chainCell = headerCellOf(view, table, S::chainRef.get());
  const int32_t groupCell = headerCellOf(view, table, S::n_group.get());
  U_val chainsInUse = U_val::newMap();
  U_array* stored = s_.rowStore()->rows();
  for (uint32_t i = 0; stored && i < stored->length(); ++i) {
    U_map* row = stored->mapAtIndexZ(i);
    int64_t chain = 0;
    // Map keys are int32_t, so a stored reference outside that range is left out instead of
    // wrapping onto another number.
    if (row && integerOf(row->valAtKey(S::chainRef.get()), &chain) && chain >= INT32_MIN && chain <= INT32_MAX)
      chainsInUse.getMapZ()->setAtKey(int32_t(chain), U_val(true));
  }
  U_val groupsInUse = U_val::newMap();
  // Names are gathered at the level where renameGroups will put the new ones, so the same flag
  // goes to both.
  addGroupNamesAtEditLevel(groupsInUse.getMapZ(), noEditGroupArray);

  // Placement: one copy of the rows per target position, each with chain
  // and group maps of its own.
  std::vector<U_symbol*> targets;
  bool onlyEmptyCells = false;
  const uint32_t dataRows = numDataRows(table);
  // Rows that already differ in position are not copied: they keep their places and take the
  // branch without targets.
  if (placeAtSelectedPositions && samePosition && dataRows > 0) {
    if (Vey_editSession* positions = siblingSession(Vey_tables::KindPositions)) {
      // In the positions table's order: the first one shown is the one taken.
      U_array* rows = positions->table()->storeRows();
      for (uint32_t i = 0; rows && i < rows->length(); ++i) {
        U_map* row = rows->mapAtIndexZ(i);
        if (row && K_rowStoreApi::isPlainRowSelected(row)) targets.push_back(row->symbolAtKey(S::position.get()));
      }
      // With no position selected the first one in the table serves, but only for rows whose
      // position cell is blank.
      if (targets.empty() && rows && rows->length() > 0) {
        U_map* row = rows->mapAtIndexZ(0);
        targets.push_back(row ? row->symbolAtKey(S::position.get()) : nullptr);
        onlyEmptyCells = true;
      }
    }
  }
  const int32_t positionColumn = columnOfKey(view, S::position.get());
  if (!targets.empty()) {
    std::vector<U_val> kept;
    // Clones are taken before the first pass changes the rows, so that each further copy starts
    // from the chain and group texts as they came in.
    for (uint32_t r = 1; r <= dataRows; ++r) kept.push_back(U_val(false, table->arrayAtIndexZ(r)->newClone()));
    for (size_t t = 0; t < targets.size(); ++t) {
      uint32_t first = 1;
      if (t > 0) {
        first = table->length();
        for (const U_val& row : kept) table->push(U_val(false, row.getArrayZ()->newClone()));
      }
      // New maps for each copy, while the sets in use are shared. A chain 3 placed at two
      // positions keeps 3 in the first copy if it is free; the second copy finds it in use and
      // takes another number, so the copies do not form one chain.
      U_val chains = U_val::newMap(), groups = U_val::newMap();
      renumberChainRefs(table, first, dataRows, chainsInUse.getMapZ(), chainCell, chains.getMapZ());
      if (!noSubgroupRenaming)
        renameGroups(table, first, dataRows, groupsInUse.getMapZ(), groupCell, groups.getMapZ(), noEditGroupArray);
      for (uint32_t r = first; r < first + dataRows; ++r) {
        U_array* row = table->arrayAtIndexZ(r);
        if (onlyEmptyCells && !isBlankText(cellText(row, positionCell))) continue;
        if (!targets[t]) setCellText(row, uint32_t(positionCell), u"");
        else if (positionColumn >= 0)
          setCellFromValue(U_val(targets[t]), row, uint32_t(positionCell), uint32_t(positionColumn));
      }
    }
  } else {
    U_val ownChains, ownGroups;
    if (!chainMap) ownChains = U_val::newMap();
    if (!groupMap) ownGroups = U_val::newMap();
    // Maps handed in by the caller carry replacements from one call to the next, so a chain or
    // group spread over several tables keeps one number or name.
    U_map* chains = chainMap ? chainMap : ownChains.getMapZ();
    U_map* groups = groupMap ? groupMap : ownGroups.getMapZ();
    renumberChainRefs(table, 1, dataRows, chainsInUse.getMapZ(), chainCell, chains);
    if (!noSubgroupRenaming)
      renameGroups(table, 1, dataRows, groupsInUse.getMapZ(), groupCell, groups, noEditGroupArray);
  }
  *outEarliest = earliest;
  return Ok;
}

// ---- References, names and places ------------------------------------------------------

int Vey_rowInsertion::renumberReferences(U_array* table, U_symbol* key) {
  if (!isTableOfRows(table)) return 1;
  const int32_t cell = ensureColumn(s_.table(), table, key, false);
  const int32_t column = columnOfKey(s_.table(), key);
  if (column < 0) return 1;
  std::unordered_set<int64_t> storedRefs, handedOut;
  // highest covers the stored rows and the new ones, so numbers from next upwards start clear of
  // both.
  int64_t highest = 0;
  U_array* stored = s_.rowStore()->rows();
  for (uint32_t i = 0; stored && i < stored->length(); ++i) {
    int64_t r = 0;
    U_map* row = stored->mapAtIndexZ(i);
    if (!row || !integerOf(row->valAtKey(key), &r) || r < 0) continue;
    storedRefs.insert(r);
    if (r > highest) highest = r;
  }
  std::vector<int64_t> cells(table->length(), -1);
  for (uint32_t i = 1; i < table->length(); ++i) {
    int64_t r = 0;
    U_val v = readCell(s_.table(), table->arrayAtIndexZ(i), cell, column, true);
    if (integerOf(v, &r) && r >= 0) {
      cells[i] = r;
      if (r > highest) highest = r;
    }
  }
  int64_t next = highest + 1 > 1 ? highest + 1 : 1;
  for (uint32_t i = 1; i < table->length(); ++i) {
    int64_t r = cells[i] < 0 ? next : cells[i];
    // With 1 and 2 stored and cells 2, blank, blank, 7, next starts at 8: the first row takes 8,
    // the blanks 9 and 10, and 7 stays. The second branch is for r equal to next, where next must
    // move on first.
    while (storedRefs.count(r) || handedOut.count(r)) {
      if (r < next) {
        r = next;
        ++next;
      } else {
        ++next;
        r = next;
      }
    }
    if (r == cells[i]) continue;
    // Earlier cells may already be rewritten at this point, so the table is not to be inserted
    // after this status.
    if (r > kMaxReference) return kPastRange;
    setCellFromValue(U_val(int32_t(r)), table->arrayAtIndexZ(i), uint32_t(cell), uint32_t(column));
    handedOut.insert(r);
  }
  return Ok;
}

int Vey_rowInsertion::renameUniquely(U_array* table, U_symbol* key) {
  if (!isTableOfRows(table)) return 1;
  const int32_t cell = ensureColumn(s_.table(), table, key, false);
  const int32_t column = columnOfKey(s_.table(), key);
  std::unordered_set<U_symbol*> handedOut;
  // A name is taken if this call has handed it out or the store has a row under it; findRowByKey
  // is asked only when hasRowWithKey does not answer Ok.
  auto taken = [&](U_symbol* s) {
    if (handedOut.count(s)) return true;
    bool has = false;
    if (s_.rowStore()->hasRowWithKey(U_val(s), &has) == Ok) return has;
    U_map* found = nullptr;
    return s_.rowStore()->findRowByKey(U_val(s), &found) == Ok && found;
  };
  for (uint32_t i = 1; i < table->length(); ++i) {
    U_array* row = table->arrayAtIndexZ(i);
    U_symbol* s = symbolOfCell(row, cell);
    if (!s) continue;
    // Most names are free: the stem is worked out only for one that is not.
    if (!taken(s)) continue;
    std::vector<char16_t> stemBuffer(1024);
    int32_t parsedCount = 0;
    std::u16string stem;
    int64_t count = 1;
    // A count read from the name is where the search starts, so a numbered name goes on from its
    // own number; otherwise the whole name is the stem and counting starts at 1.
    if (K_string::nameStemAndCount(s->name_, stemBuffer.data(), uint32_t(stemBuffer.size()), &parsedCount) == Ok) {
      stem = stemBuffer.data();
      count = parsedCount;
    } else {
      stem = s->name_;
    }
    do {
      if (count > kMaxReference) return kPastRange;
      std::u16string digits = decimalText(count);
      // One digit is padded to two: 1 gives stem(01), 12 gives stem(12).
      if (digits.size() < 2) digits.insert(digits.begin(), u'0');
      s = U::internSymbol((stem + u"(" + digits + u")").c_str());
      ++count;
    } while (taken(s));
    if (column >= 0) setCellFromValue(U_val(s), row, uint32_t(cell), uint32_t(column));
    else setCellText(row, uint32_t(cell), s->name_);
    // Keeps a later row with the same name from receiving the same number.
    handedOut.insert(s);
  }
  return Ok;
}

int Vey_rowInsertion::nudgeApart(U_dvec3* point, const U_dvec3* points, uint32_t count, const U_dvec3& step,
                                 double minimumDistance) {
  if (step.x == 0 && step.y == 0 && step.z == 0) return 1;
  if (!isFinitePoint(*point) || !isFinitePoint(step) || !std::isfinite(minimumDistance)) return Ok;
  // After each step the point is compared with the list again, since leaving one neighbour can
  // bring it near another. With a step of 0.25 in z, a minimum distance of 0.05 and points at z 0
  // and 0.25, a point at 0 ends at 0.5.
  for (uint32_t steps = 0;; ++steps) {
    bool close = false;
    for (uint32_t i = 0; i < count && !close; ++i) {
      // A neighbour with a NaN would count as close at every step, because the negated test below
      // is true for NaN.
      if (!isFinitePoint(points[i])) continue;
      U_dvec3 d = *point - points[i];
      close = !(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > minimumDistance);
    }
    if (!close) return Ok;
    // At the limit the point keeps the place it has reached and Ok is returned; the static flag
    // lets the message be logged once.
    if (steps == kMaxNudgeSteps) {
      static bool logged = false;
      if (!logged) U_LOG(u"nudgeApart: still close after ~p steps; the point stays where it is", U_val(int32_t(steps)));
      logged = true;
      return Ok;
    }
    *point = *point + step;
  }
}

int Vey_rowInsertion::spreadCoincidentCoordinates(U_array* table, U_symbol* key, U_symbol* groupKey,
                                                  const U_dvec3& step, double minimumDistance) {
  if (!isTableOfRows(table) || numDataRows(table) == 0) return 1;
  const int32_t cell = headerCellOf(s_.table(), table, key);
  const int32_t column = columnOfKey(s_.table(), key);
  if (cell < 0 || column < 0) return 1;
  U_symbol* group = nullptr;
  // The first data row decides the group for the whole table; the other rows' groups are not read.
  if (groupKey) group = symbolOfCell(table->arrayAtIndexZ(1), headerCellOf(s_.table(), table, groupKey));
  std::vector<U_dvec3> points;
  U_array* stored = s_.rowStore()->rows();
  for (uint32_t i = 0; stored && i < stored->length(); ++i) {
    U_map* row = stored->mapAtIndexZ(i);
    if (!row) continue;
    if (groupKey) {
      U_val v = row->valAtKey(groupKey);
      // Only neighbours of the same group matter. When the first row names none, it is the stored
      // rows with an undefined group that are compared.
      if (!(group ? v.isSymbol() && v.getSymbolZ() == group : v.isUndefined())) continue;
    }
    U_dvec3 p;
    if (pointOf(row->valAtKey(key), &p)) points.push_back(p);
  }
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    U_dvec3 p;
    if (!pointOf(readCell(s_.table(), row, cell, column, true), &p)) continue;
    nudgeApart(&p, points.data(), uint32_t(points.size()), step, minimumDistance);
    // The placed point joins the list, so the new rows are kept apart from each other as well as
    // from the stored ones.
    points.push_back(p);
    setCellFromValue(U_val::newArray({U_val(p.x), U_val(p.y), U_val(p.z)}), row, uint32_t(cell), uint32_t(column));
  }
  return Ok;
}

int Vey_rowInsertion::setPositionsFromLayoutFilter(U_array* table) {
  if (!s_.layoutViewState() || !isTableOfRows(table) || numDataRows(table) == 0) return 1;
  U_symbol* filter = s_.layoutViewState()->positionFilter();
  // The filter for all positions names no single position to write, so it is refused like a
  // missing one.
  if (!filter || filter == S::vey_allPositions.get()) return 1;
  const int32_t cell = headerCellOf(s_.table(), table, S::position.get());
  const int32_t column = columnOfKey(s_.table(), S::position.get());
  if (cell < 0 || column < 0) return 1;
  for (uint32_t r = 1; r < table->length(); ++r)
    setCellFromValue(U_val(filter), table->arrayAtIndexZ(r), uint32_t(cell), uint32_t(column));
  return Ok;
}

int Vey_rowInsertion::importSongsOfRows(U_array* table) {
  if (!isTableOfRows(table) || table->length() < 2) return 1;
  const int32_t cell = headerCellOf(s_.table(), table, S::songName.get());
  if (cell < 0) return 1;
  for (uint32_t r = 1; r < table->length() && s_.show(); ++r)
    if (U_symbol* s = symbolOfCell(table->arrayAtIndexZ(r), cell)) s_.show()->borrowLoadedSong(s);
  return Ok;
}

int Vey_rowInsertion::importModelsOfRows(U_array* table) {
  if (!isTableOfRows(table) || table->length() < 2) return 1;
  const int32_t cell = headerCellOf(s_.table(), table, S::modelName.get());
  if (cell < 0) return 1;
  for (uint32_t r = 1; r < table->length() && s_.show(); ++r)
    if (U_symbol* s = symbolOfCell(table->arrayAtIndexZ(r), cell)) s_.show()->borrowLoadedModel(s);
  return Ok;
}

// ---- Insertion -------------------------------------------------------------------------

int Vey_rowInsertion::insertRows(U_array* table, bool allowEmpty, bool unselectOthers, bool shiftToTime,
                                 bool placeAtSelectedPositions, bool newRandomSeeds, U_map* chainMap, int32_t songStart,
                                 int32_t timeMs, U_map* groupMap, bool noEditGroupArray, bool noSubgroupRenaming,
                                 bool adjustCoordinatesToAvoidCollision, bool pasteRacksAtLayoutCollection) {
  // The fix-ups change the table in place, so a caller that gets a refusal may find its texts
  // already altered. An empty table is accepted only with allowEmpty.
  if (!isTableOfRows(table)) return allowEmpty && table && table->length() == 0 ? Ok : 1;
  // A header that names no column adds nothing, whatever columns the
  // fix-ups would append.
  if (headerNamesNoColumn(s_.table(), table)) return 1;
  K_tableChangeScope scope(s_.table());
  refuseOverlongCells(table);
  auto targetTime = [&]() -> int64_t {
    // -1 stands for the playback time, rounded to the nearest millisecond: 12.3456 seconds gives
    // 12346.
    if (timeMs != -1) return timeMs;
    return s_.show() ? int64_t(std::floor(s_.show()->currentTimeSeconds() * 1000 + 0.5)) : 0;
  };
  // A fix-up of a kind other than the script's that does not apply adds
  // nothing and answers 0; a reference past the 32-bit range answers 1.
  auto refused = [](int status) { return status == kPastRange ? 1 : 0; };
  bool withSortIndex = false;
  int status = Ok;
  switch (s_.kind()) {
    case Vey_tables::KindScript: {
      uint32_t earliest = 0;
      if (normalizeEventRow(table, &earliest, placeAtSelectedPositions, chainMap, groupMap, noEditGroupArray,
                            noSubgroupRenaming) != Ok)
        return 1;
      // Shifting by the difference keeps the spacing: with the earliest action at 4000 and the
      // target at 10000, each row moves by 6000. The earliest time comes from normalizeEventRow,
      // so that has to run first.
      if (shiftToTime && offsetTimeColumn(table, targetTime() - int64_t(earliest), S::actionTime.get()) != Ok) return 1;
      fillRandomSeeds(table, S::randomSeed.get(), newRandomSeeds);
      break;
    }
    case Vey_tables::KindLayout:
      if ((status = renumberReferences(table, S::rack.get())) != Ok) return refused(status);
      // Positions are set before the spreading, which compares only with racks of the same
      // position. When the filter gives no position, the break skips the spreading and the rows
      // are still added.
      if (pasteRacksAtLayoutCollection && setPositionsFromLayoutFilter(table) != Ok) break;
      if (adjustCoordinatesToAvoidCollision &&
          spreadCoincidentCoordinates(table, S::coordinates.get(), S::position.get(), U_dvec3{0, 0, 0.25}, 0.05) != Ok)
        return 0;
      break;
    case Vey_tables::KindPositions:
      if ((status = renameUniquely(table, S::position.get())) != Ok) return refused(status);
      if (adjustCoordinatesToAvoidCollision &&
          spreadCoincidentCoordinates(table, S::coordinates.get(), nullptr, U_dvec3{0, 0, 1}, 0.05) != Ok)
        return 0;
      break;
    case Vey_tables::KindModels: {
      if ((status = renumberReferences(table, S::modelRef.get())) != Ok) return refused(status);
      importModelsOfRows(table);
      int added = s_.table()->addRowsFromCsv(table, allowEmpty, unselectOthers, false, nullptr, false);
      // Unselecting has to follow the add, because the add leaves the new rows selected; this kind
      // therefore adds here instead of at the shared call below.
      if (s_.show() && s_.show()->modelsLockedInPlace()) s_.show()->tables().unselectAllModels();
      return added;
    }
    case Vey_tables::KindSongs: {
      if ((status = renumberReferences(table, S::songRef.get())) != Ok) return refused(status);
      // The status is ignored: a table without a start time column is added unshifted.
      if (songStart != 0) offsetTimeColumn(table, songStart, S::startTime.get());
      importSongsOfRows(table);
      int added = s_.table()->addRowsFromCsv(table, allowEmpty, unselectOthers, false, nullptr, false);
      if (s_.show() && s_.show()->settings().songsLockedInPlace()) s_.show()->tables().unselectAllSongs();
      return added;
    }
    case Vey_tables::KindBlueprints:
      if ((status = renameUniquely(table, S::blueprint.get())) != Ok) return refused(status);
      break;
    case Vey_tables::KindPerShowSettings:
      if ((status = renameUniquely(table, S::settingName.get())) != Ok) return refused(status);
      withSortIndex = true;
      break;
    case Vey_tables::KindCamera: {
      uint32_t earliest = 0;
      if (earliestKeyFrameTime(table, &earliest) != Ok) return 0;
      if (shiftToTime && offsetTimeColumn(table, targetTime() - int64_t(earliest), S::keyFrameTime.get()) != Ok)
        return 0;
      break;
    }
    case Vey_tables::KindParts:
      if ((status = renameUniquely(table, S::partNumber.get())) != Ok) return refused(status);
      break;
    default: return 0;
  }
  return s_.table()->addRowsFromCsv(table, allowEmpty, unselectOthers, withSortIndex,
                                    withSortIndex ? S::k_sortIndex.get() : nullptr, false);
}
