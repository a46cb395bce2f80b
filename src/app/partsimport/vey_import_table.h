// Cells of imported tables: arrays of rows (row 0 the header), each row an
// array of texts, all padded to one width by the reader.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vey_partsImport {

// The row, or null when the table has none there or it is not an array.
U_array* importRow(U_array* table, uint32_t row);
// The text of a cell (a wide text or a text array), or null for a missing
// row, a column beyond its end or below 0, or a cell that is no text.
const char16_t* importCell(U_array* table, uint32_t row, int32_t column);
const char16_t* importCellOfRow(U_array* row, int32_t column);

}  // namespace Vey_partsImport
