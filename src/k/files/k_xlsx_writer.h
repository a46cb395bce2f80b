// K_xlsx: a table written as an XLSX workbook.
#pragma once

class K_platformApi;
class U_array;
class U_map;

namespace K_xlsx {

// One worksheet of the text cells of the rows (the pathname resolved against
// the platform's current directory); options may carry cellFormatArray (per
// row, per cell a map with backgroundColor 0xRRGGBB). 1 when the workbook
// cannot be made or written (any previous file stays).
int writeXlsxFile(K_platformApi* platform, const char16_t* path, U_array* rows, U_map* options);

}  // namespace K_xlsx
