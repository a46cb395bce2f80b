// K_tableInterfaces: the interface query, tried in one fixed order over the
// list of k_table_interfaces.h, and the model operations scripts reach
// through the interfaces. Each answers a value (ok or error, a number, a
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
  void* (*cast)(K_tableInterfaces*);
};

#define K_TABLE_QUERY_ENTRY(verb, rank) \
  QueryEntry{rank, u## #verb, [](K_tableInterfaces* t) -> void* { return static_cast<K_##verb##Api*>(t); }},
const QueryEntry kQueryEntries[] = {K_TABLE_INTERFACES(K_TABLE_QUERY_ENTRY)};
#undef K_TABLE_QUERY_ENTRY
constexpr size_t kNumInterfaces = sizeof(kQueryEntries) / sizeof(kQueryEntries[0]);

// The entries in query order with their symbols, made once.
struct QueryTable {
  std::array<U_symbol*, kNumInterfaces> symbols{};
  std::array<void* (*)(K_tableInterfaces*), kNumInterfaces> casts{};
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

const std::vector<U_symbol*>& K_tableInterfaces::interfaceQueryOrder() { return queryTable().order; }

int K_tableInterfaces::releaseObject(U_map* map, void*) {
  if (map != table_.scriptObject()) table_.release();
  return Ok;
}

void* K_tableInterfaces::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  const QueryTable& table = queryTable();
  for (size_t i = 0; i < kNumInterfaces; ++i)
    if (table.symbols[i] == interfaceName) return table.casts[i](this);
  return nullptr;
}

// ---- Selection, box, columns, undo -------------------------------------------------

U_val K_tableInterfaces::numSelectedRowsForScript() { return U_val(table_.rowStore()->numSelectedRows()); }

U_val K_tableInterfaces::selectAllForScript(U_array*) {
  table_.selectAll();
  return ok();
}

U_val K_tableInterfaces::unselectAllForScript(U_array*) {
  table_.unselectAll();
  return ok();
}

U_val K_tableInterfaces::setBoxForScript(int32_t anchorColumn, int32_t anchorRow, int32_t cursorColumn,
                                         int32_t cursorRow) {
  K_tableChangeScope scope(&table_);
  table_.setBoxActive(true);
  table_.setBoxCell(anchorColumn, anchorRow, false);
  table_.setBoxCursorCell(cursorColumn, cursorRow);
  table_.setCurrentCell(cursorColumn, cursorRow);
  table_.setLastIndicatedAssembledRow(cursorRow, true);
  table_.input().setInteractionMode(0);
  return ok();
}

U_val K_tableInterfaces::clearBoxForScript() {
  K_tableChangeScope scope(&table_);
  table_.leaveBox();
  return ok();
}

U_val K_tableInterfaces::unhideColumnsForScript() {
  K_tableChangeScope scope(&table_);
  table_.unhideAllColumns();
  return ok();
}

U_val K_tableInterfaces::hideColumnForScript(U_symbol* key) {
  // An unknown key changes nothing, and nobody hears of it.
  uint32_t column = 0;
  if (!key || table_.columnIndexOfKey(key, &column) != Ok) return error();
  K_tableChangeScope scope(&table_);
  return table_.hideColumnWithKey(key) == Ok ? ok() : error();
}

void K_tableInterfaces::undoForScript(U_evaluator* ev, U_array*) {
  int status = 1;
  {
    K_tableChangeScope scope(&table_);
    status = table_.undo();
  }
  if (ev) ev->setValue(status == Ok ? ok() : error());
}

void K_tableInterfaces::redoForScript(U_evaluator* ev, U_array*) {
  int status = 1;
  {
    K_tableChangeScope scope(&table_);
    status = table_.redo();
  }
  if (ev) ev->setValue(status == Ok ? ok() : error());
}

// ---- Scrolling and the table's size ----------------------------------------------------

U_val K_tableInterfaces::setScrollRangeExtensionYForScript(int32_t y) {
  K_tableChangeScope scope(&table_);
  table_.setScrollRangeExtensionY(y);
  return ok();
}

U_val K_tableInterfaces::scrollPosSuggestedMaxYForScript() { return U_val(table_.maxScrollPosY()); }
U_val K_tableInterfaces::scrollPosSuggestedMaxXForScript() { return U_val(table_.maxScrollPosX()); }
U_val K_tableInterfaces::scrollPosYForScript() { return U_val(table_.scrollPosY()); }
U_val K_tableInterfaces::scrollPosXForScript() { return U_val(table_.scrollPosX()); }

U_val K_tableInterfaces::setScrollPosYForScript(int32_t y) {
  K_tableChangeScope scope(&table_);
  const int32_t max = std::max(table_.maxScrollPosY(), 0);
  const uint32_t wanted = static_cast<uint32_t>(y);
  table_.setFirstVisibleRow(wanted > uint32_t(max) ? max : int32_t(wanted));
  return ok();
}

U_val K_tableInterfaces::setScrollPosXForScript(int32_t x) {
  K_tableChangeScope scope(&table_);
  if (x != table_.scrollPosX()) table_.setScrollPosX(x);
  return ok();
}

U_val K_tableInterfaces::setTableRectXForScript(int32_t x) {
  K_tableChangeScope scope(&table_);
  if (x != table_.tableRectX()) table_.setTableRectX(x);
  return ok();
}

U_val K_tableInterfaces::setTableRectYForScript(int32_t y) {
  K_tableChangeScope scope(&table_);
  if (y != table_.tableRectY()) table_.setTableRectY(y);
  return ok();
}

U_val K_tableInterfaces::tableRectXForScript() { return U_val(table_.tableRectX()); }
U_val K_tableInterfaces::tableRectYForScript() { return U_val(table_.tableRectY()); }

// ---- Template, translation, bindings, filter -----------------------------------------

U_val K_tableInterfaces::setTableIdForScript(int32_t id) {
  table_.setTableId(id);
  return ok();
}

U_val K_tableInterfaces::setTranslationTableForScript(U_map* table) {
  K_tableChangeScope scope(&table_);
  table_.setTranslationTable(table);
  return ok();
}

U_val K_tableInterfaces::setTableTemplateForScript(U_map* tableTemplate) {
  K_tableChangeScope scope(&table_);
  table_.setTableTemplate(tableTemplate);
  return ok();
}

U_val K_tableInterfaces::setTableBindingsForScript(U_map* bindings) {
  K_tableChangeScope scope(&table_);
  table_.setTableBindings(bindings);
  return ok();
}

U_val K_tableInterfaces::tableBindingsForScript() {
  return table_.tableBindings() ? U_val(table_.tableBindings()) : U_val();
}

U_val K_tableInterfaces::setTableFilterPhraseForScript(const char16_t* phrase) {
  K_tableChangeScope scope(&table_);
  if (phrase) table_.setFilterPhrase(phrase);
  return ok();
}

U_val K_tableInterfaces::setFilterPhraseToTableTemplateInitialFilterPhraseForScript() {
  K_tableChangeScope scope(&table_);
  table_.setFilterPhraseToTemplateInitial();
  return ok();
}

U_val K_tableInterfaces::tableFilterPhraseForScript() {
  const char16_t* phrase = table_.filterPhrase();
  return U_val::newText(phrase ? phrase : u"");
}

U_val K_tableInterfaces::tableFilterForScript() {
  U_array* filter = table_.rowFilter();
  return filter ? U_val(false, filter->newCloneDeep()) : U_val(false, new U_array);
}

// ---- Input, editing and the document -------------------------------------------------

U_val K_tableInterfaces::escapeForScript() { return table_.keys().escape(); }

U_val K_tableInterfaces::moveSelectedRowForScript(int32_t delta, bool extend) {
  return table_.keys().moveSelectedRow(delta, extend);
}

U_val K_tableInterfaces::editableTextForScript(int32_t column, int32_t row) { return table_.editableText(column, row); }

U_val K_tableInterfaces::formattedTextForScript(int32_t slot, int32_t row) { return table_.formattedText(slot, row); }

U_val K_tableInterfaces::formatTableForScript(U_array*) { return table_.formatTable(); }

U_val K_tableInterfaces::csvFromFormattedAssembledRowsForScript() { return table_.csvFromFormattedAssembledRows(); }

U_val K_tableInterfaces::initialEditCellTextForScript() { return table_.cellEdit().initialText(); }

U_val K_tableInterfaces::setInitialEditCellTextForScript(const char16_t* text) {
  return table_.cellEdit().setInitialText(text) == Ok ? ok() : error();
}

U_val K_tableInterfaces::commitEditCellTextForScript(const char16_t* text) {
  return table_.cellEdit().commitText(text);
}

U_val K_tableInterfaces::editCellActiveForScript() { return U_val(table_.cellEdit().active()); }
U_val K_tableInterfaces::editCellAssembledPosXForScript() { return U_val(table_.cellEdit().column()); }
U_val K_tableInterfaces::editCellAssembledPosYForScript() { return U_val(table_.cellEdit().row()); }

U_val K_tableInterfaces::setEditCellActiveForScript(bool active) {
  table_.cellEdit().setActive(active);
  return U_val(active);
}

U_val K_tableInterfaces::setEditCellAssembledPosXForScript(int32_t column) {
  table_.cellEdit().setColumn(column);
  return U_val(column);
}

U_val K_tableInterfaces::setEditCellAssembledPosYForScript(int32_t row) {
  table_.cellEdit().setRow(row);
  return U_val(row);
}

U_val K_tableInterfaces::cutForScript(K_platformApi* platform, U_array* options) {
  return table_.cut(platform, options);
}

U_val K_tableInterfaces::delForScript(U_array* options) { return table_.del(options); }

U_val K_tableInterfaces::pasteBoxForScript(K_platformApi* platform, U_array* args) {
  return table_.pasteBox(platform, args);
}

// ---- The element's events, the pointer, the copy and the edit input -----------------

U_val K_tableInterfaces::handleDomEvent(U_map* event) { return table_.input().handleDomEvent(event); }

U_val K_tableInterfaces::handleDomEventOptionalArgs(U_array* args) {
  return table_.input().handleDomEventOptionalArgs(args);
}

U_val K_tableInterfaces::buttonDownDataRowForScript(int32_t column, int32_t row, bool shift, bool control) {
  return table_.input().buttonDownDataRow(column, row, shift, control);
}

U_val K_tableInterfaces::buttonStateUpDataRowForScript(int32_t column, int32_t row, bool shift, bool control) {
  return table_.input().buttonStateUpDataRow(column, row, shift, control);
}

U_val K_tableInterfaces::cursorPositionDataRowForScript(U_array* args) {
  return table_.input().cursorPositionDataRow(args);
}

U_val K_tableInterfaces::buttonDownWhitespaceForScript(double xOut, double yOut, bool shift, bool control) {
  return table_.input().buttonDownWhitespace(xOut, yOut, shift, control);
}

U_val K_tableInterfaces::buttonStateUpWhitespaceForScript(double xOut, double yOut, bool shift, bool control) {
  return table_.input().buttonStateUpWhitespace(xOut, yOut, shift, control);
}

U_val K_tableInterfaces::cursorPositionWhitespaceForScript(double xOut, double yOut, bool shift, bool control) {
  return table_.input().cursorPositionWhitespace(xOut, yOut, shift, control);
}

int K_tableInterfaces::copy(U_val* out, K_platformApi* platform, U_array* options) {
  return table_.copy(out, platform, options);
}

U_val K_tableInterfaces::setEditCellBackupText(const char16_t* text) { return table_.cellEdit().setBackupText(text); }

U_val K_tableInterfaces::setEditCellFocusFlag(int32_t focus) { return table_.cellEdit().setFocusFlag(focus); }
