// The table and filter built-ins: thin entries into K_table and K_filter that
// check their arguments first. A table argument is an object map of type
// table; one whose native pointer is gone answers undefined without an
// error. A call of another shape stops the evaluation with the built-in's
// message (tableSort, setTableSort and setTableRows say "Wrong arguments",
// the others "Bad arguments") and the value undefined.
#include "k/api/k_builtin_functions.h"
#include "k/table/k_filter.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

uint32_t argumentCount(const U_array* args) { return args ? args->length() : 0; }

U_val argumentAt(const U_array* args, uint32_t index) {
  return index < argumentCount(args) ? args->elementAsValue(index) : U_val();
}

U_array* arrayArgument(const U_array* args, uint32_t index) {
  U_val value = argumentAt(args, index);
  return value.isArray() ? value.getArrayZ() : nullptr;
}

void badArguments(U_array* args, U_evaluator* ev, const char16_t* message) { ev->raise(U_val(true, args), message); }

// The argument is a table object: a map whose object type is table.
bool isTableObject(const U_val& value) {
  if (!value.isMap()) return false;
  U_val type = value.getMapZ()->valAtKey(S::u_objectType.get());
  return type.isSymbol() && type.getSymbolZ() == S::table.get();
}

// Null for a table object whose native pointer is gone (or never was).
K_table* nativeTable(const U_val& value) {
  void* object = nullptr;
  if (U_map::getObjectPointerOfType(value.getMapZ(), S::table.get(), &object) != Ok) return nullptr;
  return static_cast<K_table*>(object);
}

// The table of a call [table ...] of exactly count arguments. False (after
// the error) for another shape; true and null when the object holds no table.
bool tableOfCall(U_array* args, U_evaluator* ev, uint32_t count, const char16_t* message, K_table** out) {
  *out = nullptr;
  if (argumentCount(args) != count || !isTableObject(argumentAt(args, 0))) {
    badArguments(args, ev, message);
    return false;
  }
  *out = nativeTable(argumentAt(args, 0));
  if (!*out) ev->setValue(U_val());
  return true;
}

}  // namespace

void K_builtin::tableBuiltin(U_array*, const U_val&, U_evaluator* ev) { ev->setValue(K_table::newTableValue()); }

void K_builtin::tableSortBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  K_table* table = nullptr;
  if (!tableOfCall(args, ev, 1, u"Wrong arguments to tableSort().", &table) || !table) return;
  ev->setValue(table->newSortPair());
}

void K_builtin::setTableSortBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  constexpr const char16_t* message = u"Wrong arguments to setTableSort().";
  U_array* pair = arrayArgument(args, 1);
  if (!pair || !pair->arrayAtIndexZ(0)) return badArguments(args, ev, message);
  K_table* table = nullptr;
  if (!tableOfCall(args, ev, 2, message, &table) || !table) return;
  table->setSortPair(argumentAt(args, 1));
  ev->setValue(U_val(pair));
}

void K_builtin::setTableRowsBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  constexpr const char16_t* message = u"Wrong arguments to setTableRows().";
  U_array* rows = arrayArgument(args, 1);
  if (!rows) return badArguments(args, ev, message);
  K_table* table = nullptr;
  if (!tableOfCall(args, ev, 2, message, &table) || !table) return;
  table->replaceRows(rows);
  ev->setValue(U_val(rows));
}

void K_builtin::setTableColumnsVisibleBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  K_table* table = nullptr;
  if (!tableOfCall(args, ev, 1, u"Bad arguments to setTableColumnsVisible().", &table) || !table) return;
  table->showAllColumns();
  ev->setValue(U_val(true));
}

void K_builtin::setColumnPropertiesToTableTemplateInitialColumnPropertiesBuiltin(U_array* args, const U_val&,
                                                                                 U_evaluator* ev) {
  K_table* table = nullptr;
  if (!tableOfCall(args, ev, 1, u"Bad arguments to setColumnPropertiesToTableTemplateInitialColumnProperties().",
                   &table) ||
      !table)
    return;
  table->markColumnsStale();
  ev->setValue(U_val(true));
}

void K_builtin::setSortToTableTemplateInitialSortBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  K_table* table = nullptr;
  if (!tableOfCall(args, ev, 1, u"Bad arguments to setSortToTableTemplateInitialSort().", &table) || !table) return;
  table->setSortToTemplateInitialSort();
  ev->setValue(U_val(true));
}

void K_builtin::filterTextIndexesBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  K_table* table = nullptr;
  if (!tableOfCall(args, ev, 1, u"Bad arguments to filterTextIndexes().", &table) || !table) return;
  ev->setValue(table->filterTextIndexes());
}

// [filterFromFilterPhrase phrase columnKeys table?]: only the clauses are
// asked of the parser; a table given lends its column names and readers.
void K_builtin::filterFromFilterPhraseBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  constexpr const char16_t* message = u"Bad arguments to filterFromFilterPhrase().";
  const uint32_t n = argumentCount(args);
  U_val phrase = argumentAt(args, 0);
  const char16_t* text = phrase.isSymbol() ? nullptr : phrase.getWcsPermissive();
  U_array* columns = arrayArgument(args, 1);
  if (n < 2 || n > 3 || !text || !columns || (n == 3 && !isTableObject(argumentAt(args, 2))))
    return badArguments(args, ev, message);
  K_table* table = n == 3 ? nativeTable(argumentAt(args, 2)) : nullptr;
  if (n == 3 && !table) return ev->setValue(U_val());
  U_array* filter = nullptr;
  K_filter::formattedRowFilter(&filter, nullptr, nullptr, nullptr, text, columns,
                               table ? table->translationTable() : nullptr, table, false);
  if (!filter || !filter->length()) {
    if (filter) U_array::release(filter);
    return ev->setValue(U_val());
  }
  ev->setValue(U_val(false, filter));
}

// [filterMaps rows rowFilter rowTexts?]: the rows that do not pass go, in
// place. The texts are the rows' filter text indexes, one a row.
void K_builtin::filterMapsBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  const uint32_t n = argumentCount(args);
  U_array* rows = arrayArgument(args, 0);
  U_array* filter = arrayArgument(args, 1);
  U_array* texts = n == 3 ? arrayArgument(args, 2) : nullptr;
  if (n < 2 || n > 3 || !rows || !filter || (n == 3 && (!texts || texts->length() != rows->length())))
    return badArguments(args, ev, u"Bad arguments to filterMaps().");
  K_filter::keepRowsPassingFilter(rows, filter, texts);
  ev->setValue(U_val(rows));
}
