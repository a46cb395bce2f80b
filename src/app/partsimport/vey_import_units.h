// The time units of imported tables: the unit codes of the import options,
// their symbols, guessing the units of a duration column from its values,
// converting prefire and duration columns to seconds texts, and reading one
// cell in given units. Tables are arrays of rows of texts, row 0 the header;
// a column index below 0 means the table has no such column. Seconds texts
// are milliseconds / 1000 printed as a real ("2.85", "3.0").
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vey_partsImport {

// Unit codes, for prefire and duration columns (SSFF for durations only):
// seconds times 100 plus frames at 30 frames per second.
enum ImportUnits : int32_t {
  UnitsGuess = 0,
  UnitsSeconds = 1,
  UnitsTenths = 2,
  UnitsHundredths = 3,
  UnitsMilliseconds = 4,
  UnitsSsff = 5,
  UnitsIgnore = 6,
};
// Part-type policies: part types from the descriptions, or from the file.
enum PartTypePolicy : int32_t { PartTypeGuess = 1, PartTypeReadFromFile = 2 };

// Ok with the code of seconds, tenths, hunds, ms or ignore; any other
// symbol (ssff included) answers 1 and leaves the code.
int readPrefireUnitsSymbol(int32_t* code, U_symbol* symbol);
// As readPrefireUnitsSymbol, and ssff.
int readDurationUnitsSymbol(int32_t* code, U_symbol* symbol);
// Ok with guess or readFromFile; else 1, the code left.
int readPartTypePolicySymbol(int32_t* code, U_symbol* symbol);

// The seconds text of a number of milliseconds.
U_val secondsText(int64_t ms);

// Ok with the milliseconds of a cell in the units: ignore fails; tenths,
// hundredths and milliseconds read a whole non-negative number; SSFF a
// whole number of seconds and frames; any other code seconds with '.' or
// ',' as the decimal mark.
int readTimeInUnits(int32_t* ms, const char16_t* text, int32_t code);

// 1 (nothing done) when the column is absent or a code was given; else
// *code becomes the units the column's values suggest and the answer is Ok.
int guessDurationUnits(int32_t* code, U_array* table, int32_t durationColumn, int32_t givenCode);
// Converts the PFT column by the prefire units (guessed for UnitsGuess)
// into that column and the prefire column; 1 when the PFT column is absent.
int convertPrefireColumn(U_array* table, int32_t pftColumn, int32_t prefireColumn, int32_t code);
// Under UnitsIgnore every data row's prefire becomes "0".
void zeroPrefireColumn(U_array* table, int32_t prefireColumn, int32_t code);
// Converts every duration cell to a seconds text by the code; when no code
// was given (givenCode UnitsGuess), a zero duration is emptied instead.
void convertDurationColumn(U_array* table, int32_t durationColumn, int32_t code, int32_t givenCode);
// Every data row's cell of the column becomes the empty text.
void clearColumn(U_array* table, int32_t column);

}  // namespace Vey_partsImport
