// Operations on CSV values: header lookups, adding, removing and renaming
// columns, padding, dropping empty rows, sorting data rows, and the column
// checks the importers and self-tests make.
#include <algorithm>
#include <string>
#include <vector>

#include "k/files/k_file.h"
#include "k/text/k_names.h"
#include "k/text/k_number_text.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_symbols.h"

namespace {

// Counted in UTF-16 units: a header of 500 can still be renamed, one of 501 is passed over.
constexpr size_t kMaxMatchedHeaderLength = 500;

// Row 0 is the header throughout these operations, and data rows start at 1. The pointer is
// borrowed from csv.
U_array* headerOf(const U_array* csv) { return csv && csv->length() > 0 ? csv->arrayAtIndexZ(0) : nullptr; }

// Null equals nothing, not even another null, so a caller may pass null for a text it does not
// want matched.
bool sameText(const char16_t* a, const char16_t* b) { return a && b && std::u16string_view(a) == b; }

std::u16string lowerCased(const char16_t* text) {
  std::u16string out(text);
  U_string::toLowerCaseUnicodeInPlace(out.data());
  return out;
}

// The text of a data row's field in the column, or null.
const char16_t* cell(const U_array* csv, uint32_t row, uint32_t column) {
  U_array* r = csv->arrayAtIndexZ(row);
  return r && column < r->length() ? K_file::fieldText(r->elementAsValue(column)) : nullptr;
}

// Joins the printed fields with tabs. A tab sorts below printable characters, so a field that ends
// sooner comes first. Numbers compare as text: 10 sorts before 9.
std::u16string sortKey(const U_array* row) {
  std::u16string key;
  for (uint32_t f = 0; f < row->length(); ++f) {
    if (f) key.push_back(u'\t');
    U_array* shown = U::newPrintifiedText(row->elementAsValue(f));
    key += shown->stringBuffer();
    U_array::release(shown);
  }
  return key;
}

}  // namespace

// Matches the exact text, case included, and answers the first of duplicate headers. On failure
// *outIndex keeps its old value. Success also proves csv non-null, which callers below rely on.
int K_file::columnIndexOfHeader(const U_array* csv, const char16_t* name, uint32_t* outIndex) {
  U_array* header = headerOf(csv);
  if (!header || !name || !outIndex) return 1;
  for (uint32_t i = 0; i < header->length(); ++i) {
    if (!sameText(fieldText(header->elementAsValue(i)), name)) continue;
    *outIndex = i;
    return Ok;
  }
  return 1;
}

// The header is not looked at, so a CSV with no data rows has only empty columns. A row too short
// for the column counts as empty there, and so does a field that is not text; a row that is not an
// array answers false.
bool K_file::isColumnEmpty(const U_array* csv, uint32_t index) {
  for (uint32_t r = 1; csv && r < csv->length(); ++r) {
    if (!csv->arrayAtIndexZ(r)) return false;
    const char16_t* text = cell(csv, r, index);
    if (text && !U_string::isAllWhitespace(text)) return false;
  }
  return true;
}

// The new column goes in front, so column indexes found earlier are one too low afterwards.
int K_file::addCsvColumn(U_array* csv, const char16_t* headerText, const char16_t* value) {
  if (!csv || !headerText || !value || csv->length() == 0) return 1;
  for (uint32_t r = 0; r < csv->length(); ++r) {
    U_array* row = csv->arrayAtIndexZ(r);
    if (row) row->pushFront(U_val(false, U_array::newStringFromWcs(r == 0 ? headerText : value)));
  }
  return Ok;
}

int K_file::removeCsvColumn(U_array* csv, uint32_t index) {
  if (!csv) return 1;
  for (uint32_t r = 0; r < csv->length(); ++r) {
    U_array* row = csv->arrayAtIndexZ(r);
    // Rows too short for the index stay as they are, and an index past every row still answers Ok.
    // Later columns move down by one.
    if (row && index < row->length()) row->removeAtIndex(index);
  }
  return Ok;
}

// Only lengthens: with width 4, a row of 2 fields gets two blanks and a row of 5 keeps all five.
int K_file::padCsvRows(U_array* csv, uint32_t width) {
  if (!csv) return 1;
  // The cells added share one empty text, as a read table's blank cells do.
  const U_val blank(false, U_array::newEmptyString());
  for (uint32_t r = 0; r < csv->length(); ++r) {
    U_array* row = csv->arrayAtIndexZ(r);
    while (row && row->length() < width) row->push(blank);
  }
  return Ok;
}

int K_file::removeEmptyCsvRows(U_array* csv) {
  if (!csv) return 1;
  // Goes from the last row to the first, so that a removal shifts only rows already checked.
  for (uint32_t r = csv->length(); r-- > 0;) {
    U_array* row = csv->arrayAtIndexZ(r);
    bool empty = true;
    for (uint32_t f = 0; row && empty && f < row->length(); ++f) {
      const char16_t* text = fieldText(row->elementAsValue(f));
      // Only a zero-length text is empty here. A single space keeps the row, and so does a field
      // that is not text; a row without fields goes.
      empty = text && !text[0];
    }
    if (!row || empty) csv->removeAtIndex(r);
  }
  return Ok;
}

bool K_file::isRectangularCsv(const U_array* csv) {
  U_array* header = headerOf(csv);
  if (!header) return false;
  // Starts at row 0 so that the header's own fields are also checked for being text.
  for (uint32_t r = 0; r < csv->length(); ++r) {
    U_array* row = csv->arrayAtIndexZ(r);
    if (!row || row->length() != header->length()) return false;
    for (uint32_t f = 0; f < row->length(); ++f)
      if (!fieldText(row->elementAsValue(f))) return false;
  }
  return true;
}

int K_file::sortCsvRows(U_array* csv) {
  if (!csv || csv->length() == 0) return 1;
  uint32_t n = csv->length() - 1;
  std::vector<std::u16string> keys(n);
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < n; ++i) {
    U_array* row = csv->arrayAtIndexZ(i + 1);
    // Leaves before anything in csv has been changed, as the rows are written back only after all
    // keys exist.
    if (!row) return 1;
    keys[i] = sortKey(row);
    // Row positions are sorted instead of the rows, and equal keys keep their earlier order.
    order[i] = i;
  }
  // char16_t compares as unsigned UTF-16 units, with no locale.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  std::vector<U_val> rows(n);
  // All rows are collected before any slot is written. With order {1, 0}, writing directly would
  // put the second row into the first slot and then find it there again, losing the first row.
  for (uint32_t i = 0; i < n; ++i) rows[i] = csv->elementAsValue(order[i] + 1);
  for (uint32_t i = 0; i < n; ++i) csv->setAtIndex(i + 1, rows[i]);
  return Ok;
}

int K_file::replaceCsvColumnName(U_array* csv, const char16_t* oldName, const char16_t* newName) {
  U_array* header = headerOf(csv);
  if (!header || !oldName || !newName || std::u16string_view(oldName).size() > kMaxMatchedHeaderLength) return 1;
  // Both sides are lower-cased, so HAMMER finds hammer. Only the first match is renamed.
  std::u16string wanted = lowerCased(oldName);
  for (uint32_t i = 0; i < header->length(); ++i) {
    const char16_t* field = fieldText(header->elementAsValue(i));
    if (!field || std::u16string_view(field).size() > kMaxMatchedHeaderLength || lowerCased(field) != wanted) continue;
    // Puts a new text in the slot instead of changing the old one, which other blank cells may
    // share.
    header->setAtIndex(i, U_val(false, U_array::newStringFromWcs(newName)));
    return Ok;
  }
  return 1;
}

// Builds a set of the column's names, each mapped to true, so duplicates collapse into one key.
// Cells that are not text or give no symbol are skipped. The new map is the caller's.
U_map* K_file::newMapKeyedByColumn(const U_array* csv, const U_symbol* columnSymbol) {
  uint32_t column = 0;
  if (!columnSymbol || columnIndexOfHeader(csv, U_val(columnSymbol).getWcsPermissive(), &column) != Ok) return nullptr;
  U_map* map = new U_map();
  for (uint32_t r = 1; r < csv->length(); ++r) {
    const char16_t* text = cell(csv, r, column);
    if (!text) continue;
    U_val key = K_string::readOptionalStandardNameSymbol(U_val(text), U_val(S::kw_defaultIfInvalid.get()));
    if (key.isSymbol()) map->setAtKey(key.getSymbolZ(), U_val(true));
  }
  return map;
}

// Null means that the column is missing or one of its cells is not text; a CSV with only a header
// gives an empty text instead.
U_array* K_file::newJoinedColumnText(const U_array* csv, const char16_t* name, const char16_t* separator) {
  uint32_t column = 0;
  if (columnIndexOfHeader(csv, name, &column) != Ok) return nullptr;
  std::u16string joined;
  for (uint32_t r = 1; r < csv->length(); ++r) {
    const char16_t* text = cell(csv, r, column);
    if (!text) return nullptr;
    // Tests the row number, not whether joined is empty, so blank cells keep their place: a blank
    // and then b, joined with a comma, give ",b".
    if (r > 1 && separator) joined += separator;
    joined += text;
  }
  return U_array::newStringFromWcs(joined.c_str());
}

// Row 0 is compared like the others, so a matching header is included. A null csv gives an empty
// array, not null.
U_array* K_file::newRowsWithFirstField(const U_array* csv, const char16_t* a, const char16_t* b) {
  U_array* rows = new U_array();
  for (uint32_t r = 0; csv && r < csv->length(); ++r) {
    const char16_t* first = cell(csv, r, 0);
    if (sameText(first, a) || sameText(first, b)) rows->push(csv->elementAsValue(r));
  }
  return rows;
}

// Checks rows firstRow up to but not including endRow, cut to the CSV's length. An empty range is
// Ok provided the column exists.
int K_file::columnValuesInRange(const U_array* csv, uint32_t firstRow, uint32_t endRow, const char16_t* name,
                                double min, double max) {
  uint32_t column = 0;
  if (columnIndexOfHeader(csv, name, &column) != Ok) return 1;
  uint32_t end = std::min(endRow, csv->length());
  for (uint32_t r = firstRow; r < end; ++r) {
    const char16_t* text = cell(csv, r, column);
    double value = 0;
    // Both bounds are inclusive. Written as a negated test, it also refuses NaN, for which every
    // comparison is false.
    if (!text || K_string::readDoubleStrict(&value, text) != Ok || !(min <= value && value <= max)) return 1;
  }
  return Ok;
}

int K_file::allColumnValuesInRange(const U_array* csv, const char16_t* name, double min, double max) {
  return columnValuesInRange(csv, 1, UINT32_MAX, name, min, max);
}

int K_file::columnJoinedEquals(const U_array* csv, const char16_t* name, const char16_t* separator,
                               const char16_t* expected, bool report) {
  U_val joined(false, newJoinedColumnText(csv, name, separator));
  const char16_t* text = joined.isArray() ? joined.getArrayZ()->stringBuffer() : nullptr;
  if (!text) {
    uint32_t column = 0;
    // The join fails for two reasons, and this lookup tells them apart: a missing column matches
    // an empty or null expected text, but a cell that is not text matches nothing.
    bool absent = columnIndexOfHeader(csv, name, &column) != Ok;
    return absent && (!expected || !expected[0]) ? Ok : 1;
  }
  if (sameText(text, expected ? expected : u"")) return Ok;
  if (report) testWcscmp(text, expected);
  return 1;
}

// Makes n + 1 rows without fields, the header and n data rows, so 0 still gives one row.
U_array* K_file::newEmptyCsv(uint32_t n) {
  U_array* csv = new U_array();
  for (uint32_t i = 0; i <= n; ++i) csv->push(U_val(false, new U_array()));
  return csv;
}

int K_file::ownCsvTexts(U_array* csv) {
  if (!csv) return 1;
  for (uint32_t r = 0; r < csv->length(); ++r) {
    U_array* row = csv->arrayAtIndexZ(r);
    for (uint32_t f = 0; row && f < row->length(); ++f) {
      U_val field = row->elementAsValue(f);
      // Replaces only borrowed texts; cells that already have a text array are left alone. It must
      // run while the borrowed units still exist.
      if (field.isWcs()) row->setAtIndex(f, U_val(false, U_array::newStringFromWcs(fieldText(field))));
    }
  }
  return Ok;
}
