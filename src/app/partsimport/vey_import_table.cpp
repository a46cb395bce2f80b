// Cells of imported tables.
#include "app/partsimport/vey_import_table.h"

#include "u/array/u_array.h"

namespace Vey_partsImport {

U_array* importRow(U_array* table, uint32_t row) {
  if (!table || row >= table->length()) return nullptr;
  U_val value = table->valAtIndex(row);
  return value.isArray() ? value.getArrayZ() : nullptr;
}

const char16_t* importCellOfRow(U_array* row, int32_t column) {
  if (!row || column < 0 || uint32_t(column) >= row->length()) return nullptr;
  U_val cell = row->valAtIndex(uint32_t(column));
  if (cell.isWcs()) return cell.getWcsPermissive();
  if (cell.isArray() && cell.getArrayZ()->isString()) return cell.stringOrArrayStringBuffer();
  return nullptr;
}

const char16_t* importCell(U_array* table, uint32_t row, int32_t column) {
  return importCellOfRow(importRow(table, row), column);
}

}  // namespace Vey_partsImport
