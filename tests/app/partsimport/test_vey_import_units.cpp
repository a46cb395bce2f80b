// Import time units: the option symbols, guessing a duration column's units,
// converting prefire and duration columns, and reading a cell in units.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/partsimport/vey_import_units.h"
#include "import_table_support.h"
#include "u/value/u_intern.h"

using namespace Vey_partsImport;
using import_test::cellsOf;
using import_test::columnCells;
using import_test::tableOf;

TEST_CASE("The unit option symbols give their codes and leave the code for others", "[import_units]") {
  struct Case {
    const char16_t* symbol;
    int32_t prefire;  // -1: refused, the code left
    int32_t duration;
  };
  // ssff is accepted only for durations. guess is refused by both unit readers, although the part
  // type policy reader further down does accept it.
  const Case cases[] = {
      {u"seconds", 1, 1}, {u"tenths", 2, 2}, {u"hunds", 3, 3},   {u"ms", 4, 4},
      {u"ssff", -1, 5},   {u"ignore", 6, 6}, {u"guess", -1, -1}, {u"minutes", -1, -1},
  };
  for (const Case& c : cases) {
    INFO(u8(c.symbol));
    // 99 is none of the expected codes, so finding it afterwards shows that a refused symbol left
    // the variable untouched. It is set again before the second reader.
    int32_t code = 99;
    CHECK(readPrefireUnitsSymbol(&code, U::internSymbol(c.symbol)) == (c.prefire < 0 ? 1 : 0));
    CHECK(code == (c.prefire < 0 ? 99 : c.prefire));
    code = 99;
    CHECK(readDurationUnitsSymbol(&code, U::internSymbol(c.symbol)) == (c.duration < 0 ? 1 : 0));
    CHECK(code == (c.duration < 0 ? 99 : c.duration));
  }
  int32_t policy = 0;
  CHECK(readPartTypePolicySymbol(&policy, U::internSymbol(u"guess")) == 0);
  CHECK(policy == PartTypeGuess);
  CHECK(readPartTypePolicySymbol(&policy, U::internSymbol(u"readFromFile")) == 0);
  CHECK(policy == PartTypeReadFromFile);
  // A unit symbol is no policy: the reader answers 1 and the value from the previous call stays.
  CHECK(readPartTypePolicySymbol(&policy, U::internSymbol(u"seconds")) == 1);
  CHECK(policy == PartTypeReadFromFile);
}

TEST_CASE("A cell reads in its units", "[import_units]") {
  struct Case {
    const char16_t* text;
    int32_t code;
    int status;
    int32_t ms;
  };
  // Whole units are scaled: 25 tenths are 2500 ms. In ssff the last two digits are frames, 30 to
  // the second, so 0105 is 1000 + 5000 / 30 = 1166 ms, rounded down. 99999999 tenths would be
  // 9999999900 ms, more than 32 bits hold, and is refused.
  const Case cases[] = {
      {u"25", UnitsTenths, 0, 2500},    {u"25", UnitsHundredths, 0, 250}, {u"25", UnitsMilliseconds, 0, 25},
      {u"2.5", UnitsTenths, 1, 0},      {u"-3", UnitsMilliseconds, 1, 0}, {u"0105", UnitsSsff, 0, 1166},
      {u"1015", UnitsSsff, 0, 10500},   {u"2,5", UnitsSeconds, 0, 2500},  {u"2.85", UnitsGuess, 0, 2850},
      {u"12", UnitsIgnore, 1, 0},       {u"", UnitsSeconds, 1, 0},        {u"abc", UnitsSsff, 1, 0},
      {u"99999999", UnitsTenths, 1, 0},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text) << " in units " << c.code);
    int32_t ms = 0;
    REQUIRE(readTimeInUnits(&ms, c.text, c.code) == c.status);
    // The milliseconds are compared only after a success; for a refused cell just the status
    // counts.
    if (c.status == 0) CHECK(ms == c.ms);
  }
}

TEST_CASE("Seconds texts print milliseconds as a real", "[import_units]") {
  // Trailing zeros are dropped, but one decimal stays, so 3000 ms prints as "3.0" and not as "3".
  CHECK(u8(secondsText(2850).getWcsPermissive()) == "2.85");
  CHECK(u8(secondsText(3000).getWcsPermissive()) == "3.0");
  CHECK(u8(secondsText(1166).getWcsPermissive()) == "1.166");
}

TEST_CASE("Duration units are guessed from the column and the column converted", "[import_units]") {
  struct Case {
    const char16_t* table;
    int32_t units;
    std::vector<std::string> converted;
  };
  // The second table differs from the first only in 0230: 30 is not a possible frame count, so the
  // whole column turns into milliseconds. In a seconds column readable cells keep their spelling,
  // "2,5" included.
  const Case cases[] = {
      // Four-digit numbers, no frame count of 30 or more, the largest 120 or
      // more: seconds and frames.
      {u"[[\"duration\"][\"0105\"][\"0229\"][\"1015\"]]", UnitsSsff, cellsOf({"1.166", "2.966", "10.5"})},
      {u"[[\"duration\"][\"0105\"][\"0230\"][\"1015\"]]", UnitsMilliseconds, cellsOf({"0.105", "0.23", "1.015"})},
      {u"[[\"duration\"][\"350\"][\"12000\"]]", UnitsMilliseconds, cellsOf({"0.35", "12.0"})},
      {u"[[\"duration\"][\"2,5\"][\"3\"]]", UnitsSeconds, cellsOf({"2,5", "3"})},
      // Small numbers not all of four digits are seconds.
      {u"[[\"duration\"][\"5\"][\"12\"]]", UnitsSeconds, cellsOf({"5", "12"})},
      {u"[[\"duration\"][\"0012\"][\"0105\"]]", UnitsSsff, cellsOf({"0.4", "1.166"})},
      // A guessed zero is emptied, whatever the units.
      {u"[[\"duration\"][\"0\"][\"4.5\"]]", UnitsSeconds, cellsOf({"", "4.5"})},
      {u"[[\"duration\"][\"0\"][\"350\"][\"x\"]]", UnitsMilliseconds, cellsOf({"", "0.35", ""})},
  };
  for (const Case& c : cases) {
    INFO(u8(c.table));
    U_val table = tableOf(c.table);
    int32_t units = -1;
    // Guessing only reads the column and stores the units; the conversion is a separate call that
    // has to be given the result.
    REQUIRE(guessDurationUnits(&units, table.getArrayZ(), 0, UnitsGuess) == 0);
    CHECK(units == c.units);
    // The third argument is the unit to convert with, the fourth the one originally asked for.
    // Passing UnitsGuess there is what empties zero cells; with given units they are kept.
    convertDurationColumn(table.getArrayZ(), 0, units, UnitsGuess);
    CHECK(columnCells(table, 0) == c.converted);
  }
}

TEST_CASE("Guessing does nothing without a column or with given units", "[import_units]") {
  U_val table = tableOf(u"[[\"duration\"][\"0105\"]]");
  int32_t units = 77;
  // A column index of -1 stands for a column the table lacks. In both calls the answer is 1 and
  // units keeps its 77.
  CHECK(guessDurationUnits(&units, table.getArrayZ(), -1, UnitsGuess) == 1);
  CHECK(guessDurationUnits(&units, table.getArrayZ(), 0, UnitsTenths) == 1);
  CHECK(units == 77);
}

TEST_CASE("Given duration units convert every cell and keep zeros", "[import_units]") {
  struct Case {
    int32_t units;
    std::vector<std::string> converted;
  };
  // For 0, 25, 1.5 and x: tenths give 0.0 and 2.5, and empty the last two, which are not whole
  // numbers. In ssff 25 means 25 frames, 0.833 s. Seconds change nothing, not even x, and ignore
  // empties the zero too.
  const Case cases[] = {
      {UnitsTenths, cellsOf({"0.0", "2.5", "", ""})}, {UnitsHundredths, cellsOf({"0.0", "0.25", "", ""})},
      {UnitsSsff, cellsOf({"0.0", "0.833", "", ""})}, {UnitsSeconds, cellsOf({"0", "25", "1.5", "x"})},
      {UnitsIgnore, cellsOf({"", "", "", ""})},
  };
  for (const Case& c : cases) {
    INFO("units " << c.units);
    U_val table = tableOf(u"[[\"duration\"][\"0\"][\"25\"][\"1.5\"][\"x\"]]");
    // The same code is passed twice, which says that the units were chosen and not guessed.
    convertDurationColumn(table.getArrayZ(), 0, c.units, c.units);
    CHECK(columnCells(table, 0) == c.converted);
  }
}

TEST_CASE("The PFT column converts into itself and the prefire column", "[import_units]") {
  struct Case {
    const char16_t* table;
    int32_t units;
    std::vector<std::string> pft;
    std::vector<std::string> prefire;
  };
  // The units are chosen for the column as a whole: one decimal cell, 2,5, makes the 300 beside it
  // seconds too. An unreadable PFT cell leaves both columns of its row alone, so x and 7 stay. A
  // readable one replaces an existing prefire value, as 3.0 replaces 1.
  const Case cases[] = {
      // Whole numbers from 10 to 99 are guessed as tenths.
      {u"[[\"delayTimePft\" \"internalDelay\"][\"25\" \"\"][\"30\" \"1\"]]", UnitsGuess, cellsOf({"2.5", "3.0"}),
       cellsOf({"2.5", "3.0"})},
      // From 100 up milliseconds.
      {u"[[\"delayTimePft\" \"internalDelay\"][\"250\" \"\"][\"x\" \"7\"]]", UnitsGuess, cellsOf({"0.25", "x"}),
       cellsOf({"0.25", "7"})},
      // Below 10, or with decimals, the cells are seconds and copied as they are.
      {u"[[\"delayTimePft\" \"internalDelay\"][\"2\" \"\"][\"x\" \"7\"]]", UnitsGuess, cellsOf({"2", "x"}),
       cellsOf({"2", "7"})},
      {u"[[\"delayTimePft\" \"internalDelay\"][\"2,5\" \"\"][\"300\" \"\"]]", UnitsGuess, cellsOf({"2,5", "300"}),
       cellsOf({"2,5", "300"})},
      {u"[[\"delayTimePft\" \"internalDelay\"][\"3\" \"\"]]", UnitsHundredths, cellsOf({"0.03"}), cellsOf({"0.03"})},
      {u"[[\"delayTimePft\" \"internalDelay\"][\"3\" \"5\"]]", UnitsIgnore, cellsOf({"0"}), cellsOf({"0"})},
  };
  for (const Case& c : cases) {
    INFO(u8(c.table) << " units " << c.units);
    U_val table = tableOf(c.table);
    // Column 0 is the PFT column and column 1 the prefire column; both are written in place.
    REQUIRE(convertPrefireColumn(table.getArrayZ(), 0, 1, c.units) == 0);
    CHECK(columnCells(table, 0) == c.pft);
    CHECK(columnCells(table, 1) == c.prefire);
  }
  U_val table = tableOf(u"[[\"internalDelay\"][\"5\"]]");
  // Without a PFT column the call answers 1 and the prefire values from the file remain.
  CHECK(convertPrefireColumn(table.getArrayZ(), -1, 0, UnitsTenths) == 1);
  CHECK(columnCells(table, 0) == cellsOf({"5"}));
}

TEST_CASE("Prefire units ignore zero the prefire column; clearing empties a column", "[import_units]") {
  U_val table = tableOf(u"[[\"internalDelay\" \"partType\"][\"5\" \"shell\"][\"\" \"cake\"]]");
  // Any units but ignore would be expected to keep the prefire cells; seconds is the one tried
  // here, and the empty cell is not filled.
  zeroPrefireColumn(table.getArrayZ(), 0, UnitsSeconds);
  CHECK(columnCells(table, 0) == cellsOf({"5", ""}));
  // With ignore each data cell becomes "0", the empty one included.
  zeroPrefireColumn(table.getArrayZ(), 0, UnitsIgnore);
  CHECK(columnCells(table, 0) == cellsOf({"0", "0"}));
  clearColumn(table.getArrayZ(), 1);
  CHECK(columnCells(table, 1) == cellsOf({"", ""}));
  // Clearing starts below the header, so the column can still be found by its key afterwards.
  CHECK(u8(importCell(table.getArrayZ(), 0, 1)) == "partType");
}
