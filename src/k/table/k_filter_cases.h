// K_filterCases: the runner of the filter language's case table
// (tests/k/table/filter_cases.txt) and the value reader the cases use. The
// table-driven test runs every line of the file; the built-in self-tests of
// K_filter run the lines they quote from it.
//
// A case line reads
//   operation input option... → expected
// where everything before the last " → " is read as values (the operation a
// symbol, the input a value, options keyword symbols each followed by its
// value when it takes one) and the expected result is the readable print of
// the result. Lines that are empty or start with "#" are comments. Cases
// that parse a phrase also check the round trip: the row filter written back
// and parsed again is the same row filter.
#pragma once

#include <string>

#include "k/table/k_filter.h"

namespace K_filterCases {

// The reader of the cases: every column reads numbers (K_string::readDoubleStrict)
// and the words true and false, and refuses other text with `error`; values
// are formatted in their display form. Column keys are the column list's symbols.
class TestReader : public K_filterValueReader {
 public:
  explicit TestReader(U_array* columns) : columns_(columns) {}
  U_val cellValueFromText(uint32_t columnIndex, const char16_t* text, bool errorIfInvalid) override;
  U_val formattedCellValue(uint32_t columnIndex, const U_val& value) override;
  int filterColumnIndexOfKey(U_symbol* key, uint32_t* out) override;
  int filterColumnKeyAt(uint32_t columnIndex, U_symbol** out) override;

 private:
  U_array* columns_;  // borrowed
};

// Ok when the line is a comment or its case holds; else 1 with what failed
// in *message (when given).
int runLine(const char16_t* line, std::u16string* message);
// The lines that the self-tests quote, all of them in order (each must be a
// line of the case table), and how many there are.
const char16_t* const* selfTestLines(size_t* count);
// Runs the lines, logging each failure; answers the number that failed.
int runLines(const char16_t* const* lines, size_t count);

}  // namespace K_filterCases
