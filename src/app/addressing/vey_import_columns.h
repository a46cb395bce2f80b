// The column maps of firing-system show imports: rows read from Galaxis,
// PyroTronix and Explo files are rewritten in place into the columns of an
// ordinary imported table (row 0 the header of column names, each data row
// one cell per mapped column), with the conversions each system needs; the
// Explo item numbers of parts, the rail/pin cells of Explo rows, and the
// hash-marked section headers of the program's own multi-table text.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vey_functions {

// The three column maps as stored: arrays of [source column, name] pairs.
extern const char16_t* const kGalaxisImportColumns;
extern const char16_t* const kPyrotronixImportColumns;
extern const char16_t* const kExploImportColumns;

// Ok, or 1 when the rows are missing or a data row is not an array (the
// rows before it rewritten, the header not set).
int galaxisImportColumns(U_array* rows);
int pyrotronixImportColumns(U_array* rows);
// parts: part number to part row of the effect collection (may be null).
int exploImportColumns(U_array* rows, U_map* parts);
// The second pass of the Explo import over rewritten rows: rows on a rail
// whose pins were used more than once, and whose pin is the item number of
// an Explo effect, become flame events of that effect. uses maps rail to a
// map of pin to the number of rows.
void finishExploImport(U_array* rows, U_map* uses, U_map* parts);

// A cell of row 0 holds both "##" and "Header" (cells read from the left
// until the first that is not text).
bool hasHashHeaderRow(U_array* rows);

// Ok with the whole numbers before and after the first "/" (the second cut
// at a blank or "("): "12/3 (rack A)" gives 12 and 3.
int readSlashNumberPair(const char16_t* text, int32_t* before, int32_t* after);

// A new map from the Explo item number (customPartField, to the nearest
// whole number) of each part whose category contains "Explo" to the part.
U_map* newExploPartsByItemNumber(U_map* parts);

}  // namespace Vey_functions
