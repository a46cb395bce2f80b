// The table kinds and the templates read from data/table_templates.txt. The
// data is read once, on first use, into one shared map of templates by kind;
// callers get deep copies (templates) or borrowed column arrays, which no one
// changes. A data file that does not have the expected shape stops the
// program at its first use: it is part of the program, not user input.
#include "app/show/vey_table_templates.h"

#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

// Holds the addresses of symbol constants, not the symbols themselves, so the table needs no
// symbol until symbolOf calls get(). A null pointer marks a key the kind does not have, and
// symbolOf passes it on as a null symbol.
struct KindRow {
  const U_symbolConstant* tableName;
  const U_symbolConstant* rowsKey;
  const U_symbolConstant* selectionCountKey;
  const U_symbolConstant* keyIndexMapKey;
  const U_symbolConstant* keyProperty;
};

// Kinds 1 to 9, in kind order.
// clang-format off
const KindRow kKinds[Vey_tables::kNumKinds] = {
    {&S::script, &S::triggeredActions, &S::numSelectedTriggeredActions, nullptr, nullptr},
    {&S::layout, &S::placedEquipment, &S::numSelectedPlacedEquipment, &S::racksMap, &S::rack},
    {&S::positions, &S::positions, &S::numSelectedPositions, &S::positionsMap, &S::position},
    {&S::models, &S::models, &S::numSelectedModels, &S::modelsMap, &S::modelRef},
    {&S::songs, &S::songs, &S::numSelectedAudios, &S::audioMap, &S::songRef},
    {&S::blueprints, &S::blueprints, &S::numSelectedBlueprints, &S::blueprintsMap, &S::blueprint},
    {&S::perShowSettings, &S::perShowSettings, &S::numSelectedPerShowSettings, &S::perShowSettingsMap,
     &S::settingName},
    {&S::camera, &S::camera, &S::numSelectedCameraKeyFrames, nullptr, nullptr},
    {&S::parts, &S::perShowParts, &S::numSelectedPerShowParts, &S::partNumbers, &S::partNumber},
};
// clang-format on

U_symbol* symbolOf(const U_symbolConstant* constant) { return constant ? constant->get() : nullptr; }

// The included data has to expand to string literals, since it is the array's whole initializer.
const char16_t kTableTemplatesText[] =
#include "app/show/table_templates.inc"
    ;

// The templates by kind (index kind - 1), read and checked once.
U_array* sharedTemplates() {
  // The lambda runs on the first call only, and later calls return the same array. Nothing here
  // releases it, so columns borrowed from it stay usable until the program ends.
  static U_array* templates = [] {
    U_val data = U::read(kTableTemplatesText);
    U_VERIFY(data.isMap());
    U_map* top = data.getMapZ();
    U_val sortOnlyForm = top->valAtKey(S::sortOnlyForm.get());
    U_array* entries = top->arrayAtKey(S::templates.get());
    U_VERIFY(sortOnlyForm.isWcs() && entries && entries->length() == Vey_tables::kNumKinds);
    U_array* out = new U_array;
    for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
      U_array* entry = entries->arrayAtIndexZ(uint32_t(kind - 1));
      U_VERIFY(entry && entry->length() == 2);
      // Entries are matched by place, so the data must list the tables in kind order: entry 0
      // names script, entry 8 names parts. Two swapped entries stop the program here instead of
      // giving a kind another table's columns.
      U_VERIFY(entry->symbolAtIndexZ(0) == symbolOf(kKinds[kind - 1].tableName));
      U_map* tableTemplate = entry->mapAtIndexZ(1);
      U_VERIFY(tableTemplate && tableTemplate->arrayAtKey(S::tableColumns.get()));
      // A template may name the symbol sortOnlyForm instead of spelling out its extension form.
      // The shared text replaces it before the check below, which accepts only text.
      if (tableTemplate->symbolAtKey(S::extensionForm.get()) == S::sortOnlyForm.get())
        tableTemplate->setAtKey(S::extensionForm.get(), sortOnlyForm);
      U_VERIFY(tableTemplate->valAtKey(S::extensionForm.get()).isWcs());
      out->pushMap(tableTemplate);
    }
    return out;
  }();
  return templates;
}

// Borrowed and shared by all callers: whoever wants to change a template takes
// newTableTemplateForKind's clone.
U_map* sharedTemplate(int kind) {
  if (kind < 1 || kind > Vey_tables::kNumKinds) return nullptr;
  return sharedTemplates()->mapAtIndexZ(uint32_t(kind - 1));
}

}  // namespace

namespace Vey_tables {

KindInfo kindInfo(int kind) {
  U_VERIFY(kind >= 1 && kind <= kNumKinds);
  const KindRow& row = kKinds[kind - 1];
  return {symbolOf(row.tableName), symbolOf(row.rowsKey), symbolOf(row.selectionCountKey), symbolOf(row.keyIndexMapKey),
          symbolOf(row.keyProperty)};
}

// Compares symbols by pointer, and only with the table names, not the rows keys: S::parts gives 9,
// while S::perShowParts gives 0.
int sessionKindFromTableName(U_symbol* tableName) {
  if (!tableName) return 0;
  for (int kind = 1; kind <= kNumKinds; ++kind)
    if (kKinds[kind - 1].tableName->get() == tableName) return kind;
  return 0;
}

// Unlike kindInfo, accepts any number, so the 0 that sessionKindFromTableName gives for an unknown
// name comes back as null.
U_symbol* tableNameFromSessionKind(int kind) {
  return kind >= 1 && kind <= kNumKinds ? symbolOf(kKinds[kind - 1].tableName) : nullptr;
}

Column Column::fromMap(const U_map* column) {
  Column c;
  if (!column) return c;
  c.propertyKey = column->symbolAtKey(S::propertyKey.get());
  if (const char16_t* name = column->wcsAtKey(S::name.get())) c.name = name;
  U_val v = column->valAtKey(S::visible.get());
  // Only an explicit false hides the column; editable below works the same way. canBeSelector and
  // isButtons are the reverse and need an explicit true.
  c.visible = !v.isBool() || v.getBoolZ();
  v = column->valAtKey(S::width.get());
  c.width = v.isInt() ? v.getIntZ() : 100;
  v = column->valAtKey(S::editable.get());
  c.editable = !v.isBool() || v.getBoolZ();
  c.formatFuncName = column->symbolAtKey(S::formatFuncName.get());
  c.editableTextFuncName = column->symbolAtKey(S::editableTextFuncName.get());
  c.readFuncName = column->symbolAtKey(S::readFuncName.get());
  c.filterTextFuncName = column->symbolAtKey(S::filterTextFuncName.get());
  c.compareFuncName = column->symbolAtKey(S::compareFuncName.get());
  v = column->valAtKey(S::canBeSelector.get());
  c.canBeSelector = v.isBool() && v.getBoolZ();
  v = column->valAtKey(S::isButtons.get());
  c.isButtons = v.isBool() && v.getBoolZ();
  return c;
}

// Visibility plays no part, so a hidden column is still stored if it is editable. eventTime is
// left out for the script kind alone.
bool isStoredColumn(int kind, const Column& column) {
  if (!column.editable || !column.propertyKey || column.propertyKey == S::k_lineNumber.get()) return false;
  return !(kind == KindScript && column.propertyKey == S::eventTime.get());
}

}  // namespace Vey_tables

U_map* newTableTemplateForKind(int kind) {
  U_map* shared = sharedTemplate(kind);
  return shared ? shared->newCloneDeep() : nullptr;
}

const U_array* tableColumnsOfKind(int kind) {
  U_map* shared = sharedTemplate(kind);
  return shared ? shared->arrayAtKey(S::tableColumns.get()) : nullptr;
}

// Changing a column's editable flag, key or place in the template therefore changes the header of
// the stored table. A bad kind gives null, while a kind without stored columns gives an empty
// array.
U_array* newStoredColumnKeys(int kind) {
  const U_array* columns = tableColumnsOfKind(kind);
  if (!columns) return nullptr;
  U_array* keys = new U_array;
  for (uint32_t i = 0; i < columns->length(); ++i) {
    Vey_tables::Column column = Vey_tables::Column::fromMap(columns->mapAtIndexZ(i));
    if (Vey_tables::isStoredColumn(kind, column)) keys->pushSymbol(column.propertyKey);
  }
  return keys;
}
