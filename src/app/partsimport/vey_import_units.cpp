// Import time units and column conversion.
#include "app/partsimport/vey_import_units.h"

#include <algorithm>

#include "app/partsimport/vey_import_table.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/text/u_format.h"
#include "u/value/u_symbols.h"

namespace Vey_partsImport {

namespace {

U_symbolConstant kSeconds(u"seconds");
U_symbolConstant kTenths(u"tenths");
U_symbolConstant kHunds(u"hunds");
U_symbolConstant kMs(u"ms");
U_symbolConstant kSsff(u"ssff");
U_symbolConstant kIgnore(u"ignore");
U_symbolConstant kGuess(u"guess");
U_symbolConstant kReadFromFile(u"readFromFile");

// Milliseconds per unit of the whole-number codes; 0 for the others.
int64_t msPerUnit(int32_t code) {
  switch (code) {
    case UnitsTenths: return 100;
    case UnitsHundredths: return 10;
    case UnitsMilliseconds: return 1;
    default: return 0;
  }
}

bool holdsDecimalMark(const char16_t* text) {
  for (; text && *text; ++text)
    if (*text == u'.' || *text == u',') return true;
  return false;
}

bool isFourDigits(const char16_t* text) {
  if (!text) return false;
  int n = 0;
  for (; text[n]; ++n)
    if (n >= 4 || text[n] < u'0' || text[n] > u'9') return false;
  return n == 4;
}

int readWhole(int32_t* n, const char16_t* text) { return K_string::readNonNegativeInt(n, text); }

void setCell(U_array* row, int32_t column, const U_val& text) {
  if (column >= 0 && uint32_t(column) < row->length()) row->setAtIndex(uint32_t(column), text);
}

}  // namespace

int readPrefireUnitsSymbol(int32_t* code, U_symbol* symbol) {
  if (symbol == kSeconds.get()) *code = UnitsSeconds;
  else if (symbol == kTenths.get()) *code = UnitsTenths;
  else if (symbol == kHunds.get()) *code = UnitsHundredths;
  else if (symbol == kMs.get()) *code = UnitsMilliseconds;
  else if (symbol == kIgnore.get()) *code = UnitsIgnore;
  else return 1;
  return Ok;
}

int readDurationUnitsSymbol(int32_t* code, U_symbol* symbol) {
  if (symbol == kSsff.get()) {
    *code = UnitsSsff;
    return Ok;
  }
  return readPrefireUnitsSymbol(code, symbol);
}

int readPartTypePolicySymbol(int32_t* code, U_symbol* symbol) {
  if (symbol == kGuess.get()) *code = PartTypeGuess;
  else if (symbol == kReadFromFile.get()) *code = PartTypeReadFromFile;
  else return 1;
  return Ok;
}

U_val secondsText(int64_t ms) { return U_val(false, U::format(u"~p", U_val(double(ms) / 1000.0))); }

int readTimeInUnits(int32_t* ms, const char16_t* text, int32_t code) {
  if (code == UnitsIgnore || !text) return 1;
  int32_t n = 0;
  if (const int64_t unit = msPerUnit(code)) {
    if (readWhole(&n, text) != Ok || int64_t(n) * unit > INT32_MAX) return 1;
    *ms = int32_t(int64_t(n) * unit);
    return Ok;
  }
  if (code == UnitsSsff) {
    if (readWhole(&n, text) != Ok) return 1;
    *ms = int32_t(int64_t(n / 100) * 1000 + int64_t(n % 100) * 1000 / 30);
    return Ok;
  }
  return K_string::readSecondsAsMs(ms, text);
}

int guessDurationUnits(int32_t* code, U_array* table, int32_t durationColumn, int32_t givenCode) {
  if (!table || durationColumn < 0 || givenCode != UnitsGuess) return 1;
  bool decimal = false, allFourDigits = true, notFrameCount = false;
  int32_t largest = 0;
  for (uint32_t r = 1; r < table->length(); ++r) {
    const char16_t* text = importCell(table, r, durationColumn);
    decimal = decimal || holdsDecimalMark(text);
    allFourDigits = allFourDigits && isFourDigits(text);
    int32_t n = 0;
    if (readWhole(&n, text) == Ok) {
      largest = std::max(largest, n);
      notFrameCount = notFrameCount || n % 100 >= 30;
    }
  }
  if (decimal) *code = UnitsSeconds;
  else if (largest >= 12000) *code = UnitsMilliseconds;
  else if (largest >= 120) *code = notFrameCount ? UnitsMilliseconds : UnitsSsff;
  else *code = notFrameCount || !allFourDigits ? UnitsSeconds : UnitsSsff;
  return Ok;
}

int convertPrefireColumn(U_array* table, int32_t pftColumn, int32_t prefireColumn, int32_t code) {
  if (!table || pftColumn < 0) return 1;
  if (code == UnitsGuess) {
    bool decimal = false;
    int32_t largest = 0;
    for (uint32_t r = 1; r < table->length(); ++r) {
      const char16_t* text = importCell(table, r, pftColumn);
      decimal = decimal || holdsDecimalMark(text);
      int32_t n = 0;
      if (readWhole(&n, text) == Ok) largest = std::max(largest, n);
    }
    if (!decimal && largest >= 100) code = UnitsMilliseconds;
    else if (!decimal && largest >= 10) code = UnitsTenths;
  }
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_array* row = importRow(table, r);
    const char16_t* text = importCell(table, r, pftColumn);
    if (!row || !text) continue;
    if (const int64_t unit = msPerUnit(code)) {
      int32_t n = 0;
      if (readWhole(&n, text) != Ok) continue;
      U_val seconds = secondsText(int64_t(n) * unit);
      setCell(row, pftColumn, seconds);
      setCell(row, prefireColumn, seconds);
    } else if (code == UnitsIgnore) {
      setCell(row, pftColumn, U_val::newText(u"0"));
      setCell(row, prefireColumn, U_val::newText(u"0"));
    } else {
      int32_t ms = 0;
      if (prefireColumn >= 0 && K_string::readSecondsAsMs(&ms, text) == Ok)
        setCell(row, prefireColumn, U_val::newText(text));
    }
  }
  return Ok;
}

void zeroPrefireColumn(U_array* table, int32_t prefireColumn, int32_t code) {
  if (!table || prefireColumn < 0 || code != UnitsIgnore) return;
  for (uint32_t r = 1; r < table->length(); ++r)
    if (U_array* row = importRow(table, r)) setCell(row, prefireColumn, U_val::newText(u"0"));
}

void convertDurationColumn(U_array* table, int32_t durationColumn, int32_t code, int32_t givenCode) {
  if (!table || durationColumn < 0) return;
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_array* row = importRow(table, r);
    const char16_t* text = importCell(table, r, durationColumn);
    if (!row || !text) continue;
    if (code == UnitsIgnore) {
      setCell(row, durationColumn, U_val::newText(u""));
      continue;
    }
    int32_t ms = 0;
    if (givenCode == UnitsGuess && K_string::readSecondsAsMs(&ms, text) == Ok && ms == 0) {
      setCell(row, durationColumn, U_val::newText(u""));
      continue;
    }
    if (msPerUnit(code) || code == UnitsSsff) {
      if (readTimeInUnits(&ms, text, code) == Ok) setCell(row, durationColumn, secondsText(ms));
      else setCell(row, durationColumn, U_val::newText(u""));
    }
  }
}

void clearColumn(U_array* table, int32_t column) {
  if (!table || column < 0) return;
  for (uint32_t r = 1; r < table->length(); ++r)
    if (U_array* row = importRow(table, r)) setCell(row, column, U_val::newText(u""));
}

}  // namespace Vey_partsImport
