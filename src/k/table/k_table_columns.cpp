// K_table columns: the template's column arrays and their defaults, the
// user's column state (hidden, widths, order), the derived arrays of the
// columns displayed, and the column name table through which filter phrases
// name columns by their display names.
#include <cmath>

#include "k/table/k_table.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/value/u_function_map.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The array it makes is new and empty, so whoever fetched the old array before a rebuild doesn't
// see it refilled in place.
void fresh(U_array** holder) {
  U::releaseArray(holder);
  *holder = new U_array;
}

// A null column map and a value that is not a symbol both give the fallback, so a malformed
// template entry still yields a usable function name.
U_symbol* symbolOr(U_map* column, U_symbol* key, U_symbol* fallback) {
  U_val v = column ? column->valAtKey(key) : U_val();
  return v.isSymbol() ? v.getSymbolZ() : fallback;
}

// Only a real boolean replaces the fallback. A value of another type is ignored instead of being
// judged by its truthiness.
bool boolOr(U_map* column, U_symbol* key, bool fallback) {
  U_val v = column ? column->valAtKey(key) : U_val();
  return v.isBool() ? v.isTruthy() : fallback;
}

uint32_t lengthOf(U_array* a) { return a ? a->length() : 0; }

// An index past the end reads as false. The user's arrays grow only as far as the last column set,
// so a short hiddenColumns_ means that the columns after its end are not hidden.
bool flagAt(U_array* a, uint32_t i) { return a && i < a->length() && a->valAtIndex(i).isTruthy(); }

int32_t intAt(U_array* a, uint32_t i, int32_t fallback) {
  int32_t v = fallback;
  if (a && i < a->length()) a->valAtIndex(i).intStrict(&v);
  return v;
}

// Stores v at index i, growing the array with undefined entries.
void setAt(U_array* a, uint32_t i, const U_val& v) {
  while (a->length() < i) a->push(U_val());
  a->setAtIndex(i, v);
}

}  // namespace

// ---- Template arrays -------------------------------------------------------------

void K_table::updateTemplate() {
  // Readers call this first, so the template is parsed lazily, once after each time it is marked
  // stale.
  if (!templateStale_) return;
  for (U_array** a : {&columnNames_, &columnKeys_, &templateVisible_, &columnEditable_, &templateIsButtons_,
                      &templateWidths_, &formatFuncNames_, &filterTextFuncNames_, &editableTextFuncNames_,
                      &readFuncNames_, &compareFuncNames_, &selectorColumnKeys_, &selectorColumnIndexes_})
    fresh(a);
  // Without a template, or without its column list, the loop does not run and the arrays stay
  // empty, which the readers treat as a table of zero columns.
  U_array* columns = tableTemplate_ ? tableTemplate_->arrayAtKey(S::tableColumns.get()) : nullptr;
  U_symbol* empty = U::internSymbol(u"");
  // Each pass pushes exactly one entry to every array except the two selector arrays, even when
  // the column is not a map. That keeps the arrays parallel: index i means the same column in all
  // of them. A new per-column array must be pushed to unconditionally here and be added to the
  // list above.
  for (uint32_t i = 0; columns && i < columns->length(); ++i) {
    U_map* column = columns->mapAtIndexZ(i);
    U_val name = column ? column->valAtKey(S::name.get()) : U_val();
    // Only text counts as a name; anything else becomes the empty symbol. The empty name is the
    // mark for a nameless column: shownColumnName gives null for it and the name table leaves it
    // out.
    const char16_t* nameText =
        name.isWcs() || (name.isArray() && name.getArrayZ()->isString()) ? name.getWcsPermissive() : nullptr;
    columnNames_->pushSymbol(nameText ? U::internSymbol(nameText) : empty);
    U_val key = column ? column->valAtKey(S::propertyKey.get()) : U_val();
    // The key is stored as it stands, undefined or not a symbol included, so readers must test its
    // type before using it as a symbol.
    columnKeys_->push(key);
    templateVisible_->pushBool(boolOr(column, S::visible.get(), true));
    columnEditable_->pushBool(boolOr(column, S::editable.get(), true));
    templateIsButtons_->pushBool(boolOr(column, S::isButtons.get(), false));
    U_val width = column ? column->valAtKey(S::width.get()) : U_val();
    // A width that is absent or not an integer becomes 100. The array thus holds only integers,
    // which columnWidth relies on when it reads them unchecked.
    templateWidths_->pushInt(width.isInt() ? width.getIntZ() : 100);
    U_symbol* format = symbolOr(column, S::formatFuncName.get(), ES::printifyQuote.get());
    formatFuncNames_->pushSymbol(format);
    // The filter text falls back to the column's own format function, so by default a filter sees
    // the text the cell shows. The editable text below does not follow the format and has its own
    // fallback.
    filterTextFuncNames_->pushSymbol(symbolOr(column, S::filterTextFuncName.get(), format));
    editableTextFuncNames_->pushSymbol(symbolOr(column, S::editableTextFuncName.get(), ES::printifyQuote.get()));
    readFuncNames_->pushSymbol(symbolOr(column, S::readFuncName.get(), S::readOptionalString.get()));
    compareFuncNames_->pushSymbol(symbolOr(column, S::compareFuncName.get(), S::compare.get()));
    // These two arrays hold entries for selector columns only, so they are parallel to each other
    // but not to the columns. With selectors at columns 1 and 4 the index array is [1, 4].
    if (boolOr(column, S::canBeSelector.get(), false)) {
      selectorColumnKeys_->push(key);
      selectorColumnIndexes_->pushInt(int32_t(i));
    }
  }
  templateStale_ = false;
  columnNamesStale_ = true;
  columnOfFoldedNameStale_ = true;
  // The derived arrays are sized by the template, so a different number of columns makes them
  // stale even if nothing else did.
  if (!columnsStale_ && (lengthOf(columnShown_) != templateVisible_->length() ||
                         lengthOf(columnIsButtons_) != templateIsButtons_->length()))
    columnsStale_ = true;
}

// ---- Derived arrays ------------------------------------------------------------

void K_table::updateColumns() {
  // This has to come before the test below, because rebuilding the template can itself mark the
  // columns stale.
  updateTemplate();
  if (!columnsStale_) return;
  const uint32_t n = templateVisible_->length();
  U::releaseArray(&columnShown_);
  // The clone keeps the user's hidden flags out of templateVisible_. The flags can only take
  // visibility away: a column the template makes invisible stays so whatever hiddenColumns_ says.
  columnShown_ = templateVisible_->newClone();
  for (uint32_t i = 0; i < n && i < hiddenColumns_->length(); ++i)
    if (hiddenColumns_->valAtIndex(i).isTruthy()) columnShown_->setBoolAtIndex(i, false);
  U::releaseArray(&columnIsButtons_);
  columnIsButtons_ = templateIsButtons_->newClone();
  // An override works in both directions, but only as a boolean; the undefined entries that fill
  // gaps leave the template's value.
  for (uint32_t i = 0; i < n && i < isButtonsOverrides_->length(); ++i) {
    U_val v = isButtonsOverrides_->valAtIndex(i);
    if (v.isBool()) columnIsButtons_->setBoolAtIndex(i, v.isTruthy());
  }
  U::releaseArray(&columnWidths_);
  columnWidths_ = new U_array;
  for (uint32_t i = 0; i < n; ++i) {
    // A width set by the user may be a fraction, so any number is accepted here, while the
    // template's widths are integers.
    U_val user = i < userColumnWidths_->length() ? userColumnWidths_->valAtIndex(i) : U_val();
    columnWidths_->push(user.isNumber() ? user : templateWidths_->valAtIndex(i));
  }
  uint32_t shownCount = 0;
  for (uint32_t i = 0; i < n; ++i) shownCount += flagAt(columnShown_, i) ? 1 : 0;
  // A positive tableRectX_ is the number of column slots to fill. Otherwise there is one slot for
  // each shown column.
  const uint32_t slots = tableRectX_ > 0 ? uint32_t(tableRectX_) : shownCount;

  // Order: the user's positions where they are free, then the rest in index
  // order into the free positions.
  std::vector<int32_t> ordered(n, -1);
  // Columns without a usable position: none given, out of range, or already taken by a column with
  // a lower index. For user positions [2, undefined, 2, 0], column 0 gets position 2 and column 3
  // gets position 0, while columns 1 and 2 wait here.
  std::vector<uint32_t> unplaced;
  for (uint32_t i = 0; i < n; ++i) {
    int32_t p = -1;
    bool integer = i < userColumnOrder_->length() && userColumnOrder_->valAtIndex(i).isInt();
    if (integer) p = userColumnOrder_->valAtIndex(i).getIntZ();
    if (!integer || p < 0 || uint32_t(p) >= n || ordered[uint32_t(p)] >= 0) unplaced.push_back(i);
    else ordered[uint32_t(p)] = int32_t(i);
  }
  size_t next = 0;
  // There are as many free positions as waiting columns, so afterwards ordered is a permutation of
  // 0 to n - 1 with no -1 left. The example above ends as [3, 1, 0, 2].
  for (uint32_t p = 0; p < n && next < unplaced.size(); ++p)
    if (ordered[p] < 0) ordered[p] = int32_t(unplaced[next++]);
  U::releaseArray(&orderedColumns_);
  orderedColumns_ = new U_array;
  U::releaseArray(&columnOrderPos_);
  columnOrderPos_ = new U_array;
  for (uint32_t i = 0; i < n; ++i) columnOrderPos_->pushInt(0);
  // The two arrays are inverses: orderedColumns_ maps position to column and columnOrderPos_ maps
  // column to position. For the order [3, 1, 0, 2] the positions are [2, 1, 3, 0].
  for (uint32_t p = 0; p < n; ++p) {
    orderedColumns_->pushInt(ordered[p]);
    columnOrderPos_->setIntAtIndex(uint32_t(ordered[p]), int32_t(p));
  }

  // Horizontal scroll: skip scrollPosX_ shown columns.
  uint32_t start = 0;
  if (scrollPosX_ > 0) {
    int32_t count = 0;
    // Starting from n means that scrolling past the last shown column leaves no column to display.
    start = n;
    for (uint32_t p = 0; p < n; ++p) {
      // Hidden columns do not count as scroll steps. With the order [3, 1, 0, 2], column 1 hidden
      // and scrollPosX_ 1, column 3 is the one skipped and start becomes 1.
      if (flagAt(columnShown_, uint32_t(ordered[p])) && ++count == scrollPosX_) {
        start = p + 1;
        break;
      }
    }
  }
  U::releaseArray(&columnAssembledPos_);
  columnAssembledPos_ = new U_array;
  // -1 stands for a column that is not displayed, whether hidden, scrolled off or beyond the last
  // slot.
  for (uint32_t i = 0; i < n; ++i) columnAssembledPos_->pushInt(-1);
  U::releaseArray(&assembledColumns_);
  // Slots left over are padded with -1, so the length equals slots. Continuing the example with
  // three slots gives [0, 2, -1]; a reader must check for a negative column before using it as an
  // index.
  assembledColumns_ = new U_array;
  for (uint32_t p = start; p < n && assembledColumns_->length() < slots; ++p) {
    uint32_t column = uint32_t(ordered[p]);
    if (!flagAt(columnShown_, column)) continue;
    columnAssembledPos_->setIntAtIndex(column, int32_t(assembledColumns_->length()));
    assembledColumns_->pushInt(int32_t(column));
  }
  while (assembledColumns_->length() < slots) assembledColumns_->pushInt(-1);
  columnsStale_ = false;
  // What is drawn depends on these arrays, so the display is marked stale, and the counter lets a
  // change of columns be noticed by comparing two readings.
  displayStale_ = true;
  ++columnsChangeCount_;
}

// ---- Column name table ----------------------------------------------------------

void K_table::updateColumnNameTable() {
  updateTemplate();
  if (!columnNamesStale_) return;
  // Collects phrase to key pairs, from which the table is then built. Phrases are interned
  // symbols' names, so equal texts share one pointer.
  U_map* phrases = new U_map;
  for (uint32_t i = 0; i < columnNames_->length(); ++i) {
    U_val key = columnKeys_->valAtIndex(i);
    const char16_t* keyText = key.isSymbol() || key.isWcs() || (key.isArray() && key.getArrayZ()->isString())
                                  ? key.getWcsPermissive()
                                  : nullptr;
    U_symbol* name = columnNames_->symbolAtIndexZ(i);
    // Columns without a textual key or without a name add no phrases. This also guarantees that
    // shownColumnName below does not return null for an empty name.
    if (!keyText || !name || !name->name_[0]) continue;
    const char16_t* keyInterned = U::internSymbol(keyText)->name_;
    U_symbol* translatedSymbol = U::internSymbol(shownColumnName(i));
    phrases->setAtKey(translatedSymbol->name_, U_val(keyInterned));
    // Each column gives three phrases for its key: the shown name, that name in lower case, and
    // the key in lower case. A column shown as "Start Time" with the key startTime is found by
    // "Start Time", "start time" and "starttime". If two columns share a phrase, the later one
    // takes it.
    U_array* lower = U_array::newStringFromWcs(translatedSymbol->name_);
    lower->stringToLowerCaseUnicode();
    phrases->setAtKey(U::internSymbol(lower->stringBuffer())->name_, U_val(keyInterned));
    lower->setWcs(keyInterned);
    lower->stringToLowerCaseUnicode();
    phrases->setAtKey(U::internSymbol(lower->stringBuffer())->name_, U_val(keyInterned));
    U::releaseArray(&lower);
  }
  U::releaseMap(&columnNameTable_);
  columnNameTable_ = K_translate::newTranslationTable(phrases);
  U_map::release(phrases);
  columnNamesStale_ = false;
  // A phrase resolved with the old names may now mean another column, so the filter phrase has to
  // be read again.
  filterPhraseStale_ = true;
}

// ---- Reading ---------------------------------------------------------------------

uint32_t K_table::numColumns() {
  updateTemplate();
  return templateVisible_->length();
}

// The array belongs to the table and is released at the next template rebuild. A caller that keeps
// it longer takes newColumnKeysCopy instead.
U_array* K_table::columnKeys() {
  updateTemplate();
  return columnKeys_;
}

U_array* K_table::newColumnKeysCopy() { return columnKeys()->newClone(); }

// Like the other readers with an out pointer, this returns 1 and leaves *out alone on failure, and
// accepts a null out as a mere test. A column whose key is not a symbol counts as a failure.
int K_table::columnKeyAt(uint32_t i, U_symbol** out) {
  updateTemplate();
  if (i >= columnKeys_->length() || !columnKeys_->valAtIndex(i).isSymbol()) return 1;
  if (out) *out = columnKeys_->symbolAtIndexZ(i);
  return Ok;
}

int K_table::columnNameAt(uint32_t i, U_symbol** out) {
  updateTemplate();
  if (i >= columnNames_->length() || !columnNames_->valAtIndex(i).isSymbol()) return 1;
  if (out) *out = columnNames_->symbolAtIndexZ(i);
  return Ok;
}

int K_table::columnIndexOfKey(U_symbol* key, uint32_t* out) {
  updateTemplate();
  if (!key) return 1;
  for (uint32_t i = 0; i < columnKeys_->length(); ++i) {
    U_val k = columnKeys_->valAtIndex(i);
    // Symbols are compared by identity. With duplicate keys the first column wins, so a later
    // duplicate cannot be reached by key.
    if (k.isSymbol() && k.getSymbolZ() == key) {
      if (out) *out = i;
      return Ok;
    }
  }
  return 1;
}

int K_table::columnWidth(uint32_t i, double* out) {
  updateTemplate();
  if (i >= templateWidths_->length()) return 1;
  // This is the template's width. The user's own width is read by givenColumnWidth, and the merged
  // one is in columnWidths_.
  if (out) *out = double(templateWidths_->valAtIndex(i).getIntZ());
  return Ok;
}

int K_table::isColumnVisible(uint32_t i, bool* out) {
  updateTemplate();
  if (i >= templateVisible_->length()) return 1;
  // Tells what the template says, without the user's hidden flags; columnShown has both applied.
  if (out) *out = templateVisible_->valAtIndex(i).isTruthy();
  return Ok;
}

int K_table::isColumnEditable(uint32_t i, bool* out) {
  updateTemplate();
  if (i >= columnEditable_->length()) return 1;
  if (out) *out = columnEditable_->valAtIndex(i).isTruthy();
  return Ok;
}

int K_table::isColumnButtons(uint32_t i, bool* out) {
  // Needs the derived arrays, not just the template, because the user's overrides are applied
  // there.
  updateColumns();
  if (i >= lengthOf(columnIsButtons_)) return 1;
  if (out) *out = columnIsButtons_->valAtIndex(i).isTruthy();
  return Ok;
}

bool K_table::isTemplateColumnVisible(uint32_t i) {
  updateTemplate();
  return flagAt(templateVisible_, i);
}

U_map* K_table::translationTable() {
  updateColumnNameTable();
  return columnNameTable_;
}

U_map* K_table::newTranslationTableCopy() { return translationTable()->newCloneDeep(); }

int K_table::columnOfAssembledPos(int32_t pos, int32_t* out) {
  updateColumns();
  if (pos < 0 || uint32_t(pos) >= assembledColumns_->length()) return 1;
  int32_t column = assembledColumns_->valAtIndex(uint32_t(pos)).getIntZ();
  // A padded slot lies within the array but has no column, so it fails like a position out of
  // range.
  if (column < 0) return 1;
  if (out) *out = column;
  return Ok;
}

int K_table::assembledPosOfColumn(int32_t column, int32_t* out) {
  updateColumns();
  // A negative column is caught before the cast, which would turn it into a huge index.
  int32_t pos = column >= 0 ? intAt(columnAssembledPos_, uint32_t(column), -1) : -1;
  if (pos < 0) return 1;
  if (out) *out = pos;
  return Ok;
}

int K_table::assembledPosOfColumnKey(U_symbol* key, int32_t* out) {
  uint32_t column = 0;
  if (columnIndexOfKey(key, &column) != Ok) return 1;
  return assembledPosOfColumn(int32_t(column), out);
}

const char16_t* K_table::shownColumnName(uint32_t column) {
  updateTemplate();
  U_symbol* name = column < columnNames_->length() ? columnNames_->symbolAtIndexZ(column) : nullptr;
  if (!name || !name->name_[0]) return nullptr;
  const char16_t* shown = K_translate::translateSymbol(name, translationTable_, true);
  // A leading "||" is a marker and is not shown: "||Total" gives "Total". A name that is only "||"
  // is kept, so the result does not become empty. The returned pointer can thus point into the
  // middle of the text and must not be freed.
  if (shown[0] == u'|' && shown[1] == u'|' && shown[2]) shown += 2;
  return shown;
}

const char16_t* K_table::translatedColumnName(U_symbol* key) {
  uint32_t column = 0;
  if (columnIndexOfKey(key, &column) != Ok) return nullptr;
  return shownColumnName(column);
}

U_array* K_table::newTranslatedColumnName(U_symbol* key) {
  const char16_t* name = translatedColumnName(key);
  return name ? U_array::newStringFromWcs(name) : nullptr;
}

U_val K_table::translatedColumnNameValue(U_symbol* key) {
  const char16_t* name = translatedColumnName(key);
  // Gives the empty text for an unknown key or nameless column, where newTranslatedColumnName
  // gives null.
  return U_val::newText(name ? name : u"");
}

bool K_table::isSelectorColumnKey(U_symbol* key) {
  updateTemplate();
  return key && selectorColumnKeys_->indexOf(U_val(key)) >= 0;
}

bool K_table::isSelectorColumnIndex(uint32_t index) {
  updateTemplate();
  return selectorColumnIndexes_->indexOf(U_val(int32_t(index))) >= 0;
}

int K_table::firstSortColumnIndex(uint32_t* out) {
  // The sort properties are brought up to date with the filter first. Without any, or when the
  // first one is not a column's key, the result is 1.
  updateFilter();
  if (!sortProperties_ || sortProperties_->length() == 0) return 1;
  return columnIndexOfKey(sortProperties_->symbolAtIndexZ(0), out);
}

U_array* K_table::newSortCompareFunctions(U_array* keys) {
  updateTemplate();
  U_array* functions = new U_array;
  for (uint32_t k = 0; keys && k < keys->length(); ++k) {
    U_val key = keys->valAtIndex(k);
    // A key that belongs to no column is still sorted, with the general compare function.
    U_symbol* name = S::compare.get();
    for (uint32_t i = 0; i < columnKeys_->length(); ++i)
      if (U_val::equalShallow(columnKeys_->valAtIndex(i), key)) {
        name = compareFuncNames_->symbolAtIndexZ(i);
        break;
      }
    const U_val* f = evaluator_->boundValue(name);
    // One name not bound to a function map fails the whole request, since the result must have one
    // function for each key, in the same order. The caller must handle null and otherwise owns the
    // array.
    if (!f || !f->isMap() || !U::isFunctionMap(f->getMapZ())) {
      U::releaseArray(&functions);
      return nullptr;
    }
    functions->push(*f);
  }
  return functions;
}

U_array* K_table::newColumnOrderCopy() {
  K_tableChangeScope scope(this);
  updateColumns();
  return columnOrderPos_->newClone();
}

int32_t K_table::maxScrollPosX() {
  updateColumns();
  int32_t shown = 0;
  for (uint32_t i = 0; i < columnShown_->length(); ++i) shown += flagAt(columnShown_, i) ? 1 : 0;
  // The number of shown columns that do not fit: 8 shown with room for 5 can scroll by 3. It is 0
  // when all fit.
  int32_t max = shown - tableRectX_;
  return max > 0 ? max : 0;
}

U_array* K_table::columnShown() {
  updateColumns();
  return columnShown_;
}

U_array* K_table::assembledColumns() {
  updateColumns();
  return assembledColumns_;
}

U_array* K_table::orderedColumns() {
  updateColumns();
  return orderedColumns_;
}

// ---- Changing ------------------------------------------------------------------

int K_table::setColumnVisible(uint32_t i, bool visible) {
  if (i >= numColumns()) return 1;
  // The state is stored inverted, as hidden. Showing a column that has no entry is no change, so
  // it neither grows the array nor causes a rebuild.
  if (flagAt(hiddenColumns_, i) != !visible) {
    setAt(hiddenColumns_, i, U_val(!visible));
    columnsStale_ = true;
  }
  return Ok;
}

int K_table::givenColumnWidth(uint32_t i, double* out) const {
  U_val given = i < userColumnWidths_->length() ? userColumnWidths_->valAtIndex(i) : U_val();
  // Fails when the user has set no width, with no fallback to the template. It doesn't bring
  // anything up to date first, which lets it be const.
  if (!given.isNumber() || !out) return 1;
  return given.doublePermissive(out);
}

int K_table::setColumnWidth(uint32_t i, double width) {
  if (i >= numColumns()) return 1;
  U_val old = i < userColumnWidths_->length() ? userColumnWidths_->valAtIndex(i) : U_val();
  double was = 0;
  if (!old.isNumber() || old.doublePermissive(&was) != Ok || was != width) setAt(userColumnWidths_, i, U_val(width));
  columnsStale_ = true;
  return Ok;
}

int K_table::setColumnOrderPos(uint32_t i, int32_t position) {
  if (i >= numColumns()) return 1;
  U_val old = i < userColumnOrder_->length() ? userColumnOrder_->valAtIndex(i) : U_val();
  // The position is stored unchecked. One that is out of range or already taken is harmless,
  // because updateColumns then places the column in a free position.
  if (!old.isInt() || old.getIntZ() != position) setAt(userColumnOrder_, i, U_val(position));
  columnsStale_ = true;
  return Ok;
}

int K_table::hideColumnWithKey(U_symbol* key) {
  uint32_t column = 0;
  if (columnIndexOfKey(key, &column) != Ok) return 1;
  if (!flagAt(hiddenColumns_, column)) setAt(hiddenColumns_, column, U_val(true));
  columnsStale_ = true;
  return Ok;
}

void K_table::unhideAllColumns() {
  if (hiddenColumns_->length() == 0) return;
  U::releaseArray(&hiddenColumns_);
  // Only the user's flags are dropped; columns invisible in the template stay invisible.
  hiddenColumns_ = new U_array;
  columnsStale_ = true;
}

int K_table::moveColumn(uint32_t column, int32_t direction) {
  K_tableChangeScope scope(this);
  updateColumns();
  if (column >= columnOrderPos_->length()) return 1;
  const int32_t n = int32_t(columnOrderPos_->length());
  const int32_t c = columnOrderPos_->valAtIndex(column).getIntZ();
  auto shownAt = [&](int32_t p) {
    return flagAt(columnShown_, uint32_t(orderedColumns_->valAtIndex(uint32_t(p)).getIntZ()));
  };
  int32_t target = -1;
  // The target is the position of the nearest shown column in that direction, so a move steps over
  // hidden columns and has a visible effect. Zero counts as moving right.
  if (direction < 0) {
    for (int32_t p = c - 1; p >= 0 && target < 0; --p)
      if (shownAt(p)) target = p;
  } else {
    for (int32_t p = c + 1; p < n && target < 0; ++p)
      if (shownAt(p)) target = p;
  }
  if (target >= 0) {
    // The columns between the old and new position shift by one to close the gap. With the order A
    // B C D and C hidden, moving B right gives target 3: B goes to 3, C to 1 and D to 2, so the
    // order is A C D B.
    for (uint32_t i = 0; i < uint32_t(n); ++i) {
      int32_t p = columnOrderPos_->valAtIndex(i).getIntZ();
      if (i == column) columnOrderPos_->setIntAtIndex(i, target);
      else if (direction < 0 && p >= target && p < c) columnOrderPos_->setIntAtIndex(i, p + 1);
      else if (direction >= 0 && p > c && p <= target) columnOrderPos_->setIntAtIndex(i, p - 1);
    }
  }
  U::releaseArray(&userColumnOrder_);
  // The whole order is saved, not just the moved column. With explicit positions for all columns,
  // none is left for updateColumns to place by index.
  userColumnOrder_ = columnOrderPos_->newClone();
  columnsStale_ = true;
  return Ok;
}

void K_table::showAllColumns() {
  updateColumns();
  for (uint32_t i = 0; i < columnShown_->length(); ++i) columnShown_->setBoolAtIndex(i, true);
  displayStale_ = true;
}
