// Small imported tables for the import tests: rows from one column of cells
// under a header, and the cells of a column back as UTF-8.
#pragma once

#include <catch.hpp>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/partsimport/vey_import_table.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"

namespace import_test {

// A table from its text form: an array of rows of texts.
inline U_val tableOf(const char16_t* text) {
  U_val rows = U::read(text);
  REQUIRE(rows.isArray());
  return rows;
}

// The data cells of a column, a missing cell as "<none>".
inline std::vector<std::string> columnCells(const U_val& table, int32_t column) {
  std::vector<std::string> cells;
  for (uint32_t r = 1; r < table.getArrayZ()->length(); ++r) {
    const char16_t* text = Vey_partsImport::importCell(table.getArrayZ(), r, column);
    cells.push_back(text ? u8(text) : std::string("<none>"));
  }
  return cells;
}

inline std::vector<std::string> cellsOf(std::initializer_list<const char*> cells) {
  return std::vector<std::string>(cells.begin(), cells.end());
}

}  // namespace import_test
