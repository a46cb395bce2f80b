// K_table's capability interfaces: the interface query, tried in one fixed
// order over the list of k_table_interfaces.h, and the model operations
// scripts reach through them. Each answers a value (ok or error, a number, a
// flag or a value); the ones that change the view run in a change scope, so
// that their effects are announced when they end.
#include <algorithm>
#include <array>
#include <string>

#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }

struct QueryEntry {
  int rank;
  const char16_t* verb;
  void* (*cast)(K_table*);
};

#define K_TABLE_QUERY_ENTRY(verb, rank) \
  QueryEntry{rank, u## #verb, [](K_table* t) -> void* { return static_cast<K_##verb##Api*>(t); }},
const QueryEntry kQueryEntries[] = {K_TABLE_INTERFACES(K_TABLE_QUERY_ENTRY)};
#undef K_TABLE_QUERY_ENTRY
constexpr size_t kNumInterfaces = sizeof(kQueryEntries) / sizeof(kQueryEntries[0]);

// The entries in query order with their symbols, made once.
struct QueryTable {
  std::array<U_symbol*, kNumInterfaces> symbols{};
  std::array<void* (*)(K_table*), kNumInterfaces> casts{};
  std::vector<U_symbol*> order;
  QueryTable() {
    for (const QueryEntry& e : kQueryEntries) {
      symbols[size_t(e.rank)] = U::internSymbol((std::u16string(e.verb) + u"Api").c_str());
      casts[size_t(e.rank)] = e.cast;
    }
    order.assign(symbols.begin(), symbols.end());
  }
};

const QueryTable& queryTable() {
  static const QueryTable table;
  return table;
}

}  // namespace

const std::vector<U_symbol*>& K_table::interfaceQueryOrder() { return queryTable().order; }

void* K_table::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  const QueryTable& table = queryTable();
  for (size_t i = 0; i < kNumInterfaces; ++i)
    if (table.symbols[i] == interfaceName) return table.casts[i](this);
  return nullptr;
}

// ---- Selection, box, columns, undo -------------------------------------------------

U_val K_table::numSelectedRowsForScript() { return U_val(rowStore_->numSelectedRows()); }

U_val K_table::selectAllForScript(U_array*) {
  selectAll();
  return ok();
}

U_val K_table::unselectAllForScript(U_array*) {
  unselectAll();
  return ok();
}

U_val K_table::setBoxForScript(int32_t anchorColumn, int32_t anchorRow, int32_t cursorColumn, int32_t cursorRow) {
  K_tableChangeScope scope(this);
  setBoxActive(true);
  setBoxCell(anchorColumn, anchorRow, false);
  setBoxCursorCell(cursorColumn, cursorRow);
  currentColumn_ = cursorColumn;
  currentRow_ = cursorRow;
  setLastIndicatedAssembledRow(cursorRow, true);
  input_.setInteractionMode(0);
  return ok();
}

U_val K_table::clearBoxForScript() {
  K_tableChangeScope scope(this);
  leaveBox();
  return ok();
}

U_val K_table::unhideColumnsForScript() {
  K_tableChangeScope scope(this);
  unhideAllColumns();
  return ok();
}

U_val K_table::hideColumnForScript(U_symbol* key) {
  // An unknown key changes nothing, and nobody hears of it.
  uint32_t column = 0;
  if (!key || columnIndexOfKey(key, &column) != Ok) return error();
  K_tableChangeScope scope(this);
  return hideColumnWithKey(key) == Ok ? ok() : error();
}

void K_table::undoForScript(U_evaluator* ev, U_array*) {
  int status = 1;
  {
    K_tableChangeScope scope(this);
    status = undo();
  }
  if (ev) ev->setValue(status == Ok ? ok() : error());
}

void K_table::redoForScript(U_evaluator* ev, U_array*) {
  int status = 1;
  {
    K_tableChangeScope scope(this);
    status = redo();
  }
  if (ev) ev->setValue(status == Ok ? ok() : error());
}

// ---- Scrolling and the table's size ----------------------------------------------------

U_val K_table::setScrollRangeExtensionYForScript(int32_t y) {
  K_tableChangeScope scope(this);
  scrollRangeExtensionY_ = y;
  return ok();
}

U_val K_table::scrollPosSuggestedMaxYForScript() { return U_val(maxScrollPosY()); }
U_val K_table::scrollPosSuggestedMaxXForScript() { return U_val(maxScrollPosX()); }
U_val K_table::scrollPosYForScript() { return U_val(scrollPosY_); }
U_val K_table::scrollPosXForScript() { return U_val(scrollPosX_); }

U_val K_table::setScrollPosYForScript(int32_t y) {
  K_tableChangeScope scope(this);
  const int32_t max = std::max(maxScrollPosY(), 0);
  const uint32_t wanted = static_cast<uint32_t>(y);
  setFirstVisibleRow(wanted > uint32_t(max) ? max : int32_t(wanted));
  return ok();
}

U_val K_table::setScrollPosXForScript(int32_t x) {
  K_tableChangeScope scope(this);
  if (x != scrollPosX_) setScrollPosX(x);
  return ok();
}

U_val K_table::setTableRectXForScript(int32_t x) {
  K_tableChangeScope scope(this);
  if (x != tableRectX_) setTableRectX(x);
  return ok();
}

U_val K_table::setTableRectYForScript(int32_t y) {
  K_tableChangeScope scope(this);
  if (y != tableRectY_) setTableRectY(y);
  return ok();
}

U_val K_table::tableRectXForScript() { return U_val(tableRectX_); }
U_val K_table::tableRectYForScript() { return U_val(tableRectY_); }

// ---- Template, translation, bindings, filter -----------------------------------------

U_val K_table::setTableIdForScript(int32_t id) {
  tableId_ = id;
  return ok();
}

U_val K_table::setTranslationTableForScript(U_map* table) {
  K_tableChangeScope scope(this);
  setTranslationTable(table);
  return ok();
}

U_val K_table::setTableTemplateForScript(U_map* tableTemplate) {
  K_tableChangeScope scope(this);
  setTableTemplate(tableTemplate);
  return ok();
}

U_val K_table::setTableBindingsForScript(U_map* bindings) {
  K_tableChangeScope scope(this);
  setTableBindings(bindings);
  return ok();
}

U_val K_table::tableBindingsForScript() { return tableBindings_ ? U_val(tableBindings_) : U_val(); }

U_val K_table::setTableFilterPhraseForScript(const char16_t* phrase) {
  K_tableChangeScope scope(this);
  if (phrase) setFilterPhrase(phrase);
  return ok();
}

U_val K_table::setFilterPhraseToTableTemplateInitialFilterPhraseForScript() {
  K_tableChangeScope scope(this);
  setFilterPhraseToTemplateInitial();
  return ok();
}

U_val K_table::tableFilterPhraseForScript() {
  const char16_t* phrase = filterPhrase();
  return U_val::newText(phrase ? phrase : u"");
}

U_val K_table::tableFilterForScript() {
  U_array* filter = rowFilter();
  return filter ? U_val(false, filter->newCloneDeep()) : U_val(false, new U_array);
}

// ---- Input, editing and the document -------------------------------------------------

U_val K_table::escapeForScript() { return escape(); }

U_val K_table::moveSelectedRowForScript(int32_t delta, bool extend) { return moveSelectedRow(delta, extend); }

U_val K_table::editableTextForScript(int32_t column, int32_t row) { return editableText(column, row); }

U_val K_table::formattedTextForScript(int32_t slot, int32_t row) { return formattedText(slot, row); }

U_val K_table::formatTableForScript(U_array*) { return formatTable(); }

U_val K_table::csvFromFormattedAssembledRowsForScript() { return csvFromFormattedAssembledRows(); }

U_val K_table::initialEditCellTextForScript() { return cellEdit_.initialText(); }

U_val K_table::setInitialEditCellTextForScript(const char16_t* text) {
  return cellEdit_.setInitialText(text) == Ok ? ok() : error();
}

U_val K_table::commitEditCellTextForScript(const char16_t* text) { return cellEdit_.commitText(text); }

U_val K_table::editCellActiveForScript() { return U_val(cellEdit_.active()); }
U_val K_table::editCellAssembledPosXForScript() { return U_val(cellEdit_.column()); }
U_val K_table::editCellAssembledPosYForScript() { return U_val(cellEdit_.row()); }

U_val K_table::setEditCellActiveForScript(bool active) {
  cellEdit_.setActive(active);
  return U_val(active);
}

U_val K_table::setEditCellAssembledPosXForScript(int32_t column) {
  cellEdit_.setColumn(column);
  return U_val(column);
}

U_val K_table::setEditCellAssembledPosYForScript(int32_t row) {
  cellEdit_.setRow(row);
  return U_val(row);
}

U_val K_table::cutForScript(K_platformApi* platform, U_array* options) { return cut(platform, options); }

U_val K_table::delForScript(U_array* options) { return del(options); }

U_val K_table::pasteBoxForScript(K_platformApi* platform, U_array* args) { return pasteBox(platform, args); }
