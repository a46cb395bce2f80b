// K_file, CSV values: reading tables from texts (delimiter detection, quotes,
// trimming, padding to one width), writing them as bytes in several encodings
// and line endings, and the small row and column operations the program uses.
//
// A CSV value is a U_array of rows, each a U_array of texts (text arrays, or
// borrowed wide texts); row 0 is the header where a table has one. Status
// results are 0 (Ok) or 1; new arrays and buffers belong to the caller.
// Nothing here keeps state between calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/u_val.h"

class K_platformApi;

namespace K_file {

// Delimiter kinds of the readers (see k_file_csv_read.cpp).
enum CsvDelimiter : int {
  CsvComma = 1,
  CsvSemicolon = 2,
  CsvTab = 3,
  CsvDetect = 4,           // tab, else semicolon or comma by count
  CsvTabOrComma = 5,
};

// ---- Reading -------------------------------------------------------------------
// The rows of the text cut at line feeds, every row padded to the widest.
// Never null; an empty text gives no rows.
U_array* newCsvFromText(const char16_t* text, int delimiterKind, bool stripQuotes);
// One line's fields.
U_array* newSplitCsvFields(const char16_t* line, int delimiterKind, bool stripQuotes);
// True when the text looks like a table: two or more lines (trailing empty
// ones not counted), at least half of them with more than one field.
bool countMultiFieldLines(const char16_t* text, int delimiterKind);
// utf8 1, utf16 2, ascii 3, codePage1252 4, anything else 0 (detect).
int readEncodingKind(const U_symbol* symbol);
// n for 1..4, else 0.
int isValidEncodingKind(int n);

// ---- Writing -------------------------------------------------------------------
// The CSV as encoded bytes (new buffer, delete[]). format is csv or txt;
// replacement is the unit written for a character ASCII or code page 1252
// cannot hold. 1, and no bytes, for another format or a CSV that is ragged
// or holds something other than texts.
int newCsvBytes(uint8_t** outBytes, size_t* outLength, const U_array* csv, const U_symbol* format,
                int encodingKind, bool byteOrderMark, int lineEnding, bool bigEndian, char16_t replacement);
bool csvWritableAs(const U_array* csv, const U_symbol* format, const U_symbol* writeEncoding,
                   bool skipCharacterCheck);
int encodingKindAndBom(const U_symbol* writeEncoding, int* outKind, bool* outBom);
int writeEncodingSymbol(int kind, bool bom, U_symbol** outSymbol);
bool isWriteEncoding(const U_symbol* symbol);
// cr 1, crLf 2, lf 3.
int lineEndingKind(const U_symbol* symbol, int* outKind);
int lineEndingSymbol(int kind, U_symbol** outSymbol);
// Each row's elements in display form joined with TAB, one LF after every
// row; rows that are not arrays are skipped.
U_array* newTabSeparatedText(const U_array* rows);

// ---- Columns and rows (in place unless the result is new) --------------------------
int columnIndexOfHeader(const U_array* csv, const char16_t* name, uint32_t* outIndex);
bool isColumnEmpty(const U_array* csv, uint32_t index);
int addCsvColumn(U_array* csv, const char16_t* headerText, const char16_t* value);
int removeCsvColumn(U_array* csv, uint32_t index);
int padCsvRows(U_array* csv, uint32_t width);
int removeEmptyCsvRows(U_array* csv);
bool isRectangularCsv(const U_array* csv);
int sortCsvRows(U_array* csv);
int replaceCsvColumnName(U_array* csv, const char16_t* oldName, const char16_t* newName);
U_map* newMapKeyedByColumn(const U_array* csv, const U_symbol* columnSymbol);
U_array* newJoinedColumnText(const U_array* csv, const char16_t* name, const char16_t* separator);
U_array* newRowsWithFirstField(const U_array* csv, const char16_t* a, const char16_t* b);
int columnValuesInRange(const U_array* csv, uint32_t firstRow, uint32_t endRow, const char16_t* name, double min,
                        double max);
int allColumnValuesInRange(const U_array* csv, const char16_t* name, double min, double max);
int columnJoinedEquals(const U_array* csv, const char16_t* name, const char16_t* separator,
                       const char16_t* expected, bool report);
U_array* newEmptyCsv(uint32_t n);
int ownCsvTexts(U_array* csv);

// ---- Script functions ------------------------------------------------------------
// [csvFromFile path [encodingSymbol]]: the CSV, or the symbol error.
U_val csvFromFile(K_platformApi* platform, const U_array* arguments);
// [csvFromText text [:allowCommaSeparation] [:preserveQuotes]]: the CSV, or
// undefined when the first argument is not a text.
U_val csvFromText(const U_array* arguments);

// ---- Shared by the CSV units -----------------------------------------------------
// A text element's units (text array or wide text), else null.
const char16_t* fieldText(const U_val& value);
// True for tab, line feed and space.
inline bool isCsvSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Built-in self-tests (k_file_csv_self_tests.cpp).
int testSortCsvRows();
int testNewSplitCsvFields();
int testReplaceCsvColumnName();
int testCsvWritableAs();
int testCsvFromFile();

}  // namespace K_file

namespace K {
int testCsv();
int testTrimmingCsvFields();
int testCommaSeparatedCsvFile();
}  // namespace K
