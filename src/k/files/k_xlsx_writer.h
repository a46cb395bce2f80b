// K_xlsx: a table written as an XLSX workbook, and how a cell's text reads
// as the number a spreadsheet can count with.
#pragma once

#include <string>

class K_platformApi;
class U_array;
class U_map;

namespace K_xlsx {

// One worksheet of the text cells of the rows (the pathname resolved against
// the platform's current directory); options may carry cellFormatArray (per
// row, per cell a map with backgroundColor 0xRRGGBB). 1 when the workbook
// cannot be made or written (any previous file stays). With textsAsNumbers
// a text below the title row that reads as a number (readCellNumber) becomes
// a number cell that shows as the text did.
int writeXlsxFile(K_platformApi* platform, const char16_t* path, U_array* rows, U_map* options,
                  bool textsAsNumbers = false);

// A table's text as a number: a decimal with an optional short unit
// ("3.6", "-12", "75mm", "3\"") or a time of minutes and seconds with optional
// hours ("00:01.400", "1:02:03"), read as seconds. *numberFormat is the
// spreadsheet format that shows it as before (the unit as a literal; empty
// for a plain whole number). False for other texts, and for whole numbers
// with a leading zero ("007" is a name, not seven).
bool readCellNumber(const std::u16string& text, double* value, std::string* numberFormat);

}  // namespace K_xlsx
