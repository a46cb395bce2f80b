// Column recognition of imports: the rule table, header matching with its
// special mappings, the rebuilt table's columns, default part numbers,
// duplicates and what the record reports.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/partsimport/vey_import_analysis.h"
#include "import_table_support.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbol.h"

using namespace Vey_partsImport;
using import_test::cellsOf;
using import_test::columnCells;
using import_test::tableOf;

namespace {

// The header of a rebuilt table.
std::vector<std::string> headerOf(const U_val& table) {
  // These are the rules' keys, such as partNumber, not the file's own names, because the analysis
  // rewrites row 0. The file's names survive only in usedColumns and ignoredColumns of the record.
  std::vector<std::string> cells;
  U_array* header = importRow(table.getArrayZ(), 0);
  // A null header row gives an empty list, so a comparison fails with a readable difference
  // instead of a crash.
  for (uint32_t i = 0; header && i < header->length(); ++i) cells.push_back(u8(importCellOfRow(header, int32_t(i))));
  return cells;
}

// Finds the column by its key in the rebuilt header and reads its data cells. A key without a
// column gives an empty vector, while a column of blank cells gives one "" for each row. The
// checks on added columns rely on that difference.
std::vector<std::string> keyCells(const U_val& table, const char16_t* key) {
  const int32_t column = importColumnOfKey(table.getArrayZ(), key);
  if (column < 0) return {};
  return columnCells(table, column);
}

// Runs the analysis as one kind of import and requires it to succeed. The table is rebuilt in
// place through the reference, so callers read its header and cells afterwards from the same
// variable. Column numbers in the returned record refer to this rebuilt table, not to the file's
// layout.
ImportAnalysis analyzed(U_val& table, int32_t kind, Vey_importAnalysisHost* host = nullptr, int32_t collection = 0) {
  ImportAnalysisArgs args;
  args.kind = kind;
  // Only quotas turn inference off here, which is why their fill flags are expected to be false.
  args.noInference = kind == ImportKindQuotas;
  args.targetCollectionId = collection;
  ImportAnalysis analysis;
  REQUIRE(analyzeCsvForImport(host, args, &table, &analysis) == 0);
  REQUIRE(analysis.info.valid);
  return analysis;
}

// Stands in for the application: it answers the column-name lookup and the overwrite count from
// fixed data, and remembers which collection it was asked about.
class HostDouble : public Vey_importAnalysisHost {
 public:
  std::u16string translatedColumnName(const char16_t* name) override {
    // Names marked with a leading "||" come back without the mark and others unchanged. Only the
    // part-number name can be replaced, through partNumberName, to act as a translation.
    std::u16string text(name);
    if (text == u"||Part Number") return partNumberName;
    return text.starts_with(u"||") ? text.substr(2) : text;
  }
  // Pretends that the collection already holds A1 and C3, and counts how many of the given symbols
  // name one of them. A symbol listed twice counts twice, so the result also shows whether
  // repeated numbers were passed in.
  int32_t countRowsWithPartNumbers(int32_t collectionId, const std::vector<U_symbol*>& partNumbers) override {
    askedCollection = collectionId;
    int32_t n = 0;
    for (U_symbol* symbol : partNumbers)
      if (std::u16string(symbol->name_) == u"A1" || std::u16string(symbol->name_) == u"C3") ++n;
    return n;
  }
  // Stays 0 until the analysis asks for a count.
  int32_t askedCollection = 0;
  std::u16string partNumberName = u"Part Number";
};

}  // namespace

TEST_CASE("The column rules are the keys, kinds, templates, aliases and added kinds of imports", "[import_analysis]") {
  // One expected rule in a compact form. Import kinds are written as digits, so "13" means kinds 1
  // and 3, and an empty string means no kind.
  struct Rule {
    const char* key;
    const char* kinds;
    const char* templateName;
    std::vector<std::string> aliases;  // "@3": only in show imports
    // The kinds whose rebuilt table gets this column even when the file lacks it. For example,
    // color has "13", so a parts import without a colour column still ends up with an empty one.
    const char* added;
  };
  // The order matters, since the rules are compared index by index and added columns appear in
  // this order. An alias may stand under several keys: QTY means available for kind 1, quantity
  // for kind 2 and numDevices for kind 3, and Slat belongs to both moduleAddress and slatAddress.
  const std::vector<Rule> expected = {
      {"partNumber",
       "123",
       "parts",
       {"Product ID", "ProductID", "Stock #", "ProductNumber", "REF", "Item code", "Item number", "ItemCode",
        "ItemNumber"},
       "3"},
      {"exNumber", "13", "parts", {"EX", "EX Numbers"}, ""},
      {"ceNumber", "13", "parts", {"CE", "CE Numbers"}, ""},
      {"unNumber", "13", "parts", {"UN", "UN Numbers"}, ""},
      {"stdCost", "13", "parts", {"Cost"}, ""},
      {"safetyDistance", "13", "parts", {"Safety Distance Meters"}, ""},
      {"available", "1", "parts", {"avail", "Quantity", "QTY"}, ""},
      {"qoh", "1", "parts", {"On hand", "QuantityOnHand", "Quantity On Hand"}, ""},
      {"quantity", "2", "quotas", {"QTY", "Quota"}, ""},
      {"description", "13", "parts", {"Effect Name", "Effect Description"}, ""},
      {"manufacturerPartNumber",
       "13",
       "parts",
       {"Mfg Product ID", "Manufacturer Product ID", "Mfg ID", "VendorNumber"},
       ""},
      {"size", "13", "parts", {"Caliber", "Calibre", "CAL"}, "13"},
      {"color", "13", "parts", {"Colour"}, "13"},
      {"subtype", "13", "parts", {"Subtype"}, "13"},
      {"numTubes", "13", "parts", {}, ""},
      {"dmxPatch", "13", "parts", {"DMX"}, ""},
      {"fuseDelay", "13", "parts", {"fuse"}, ""},
      {"rackType", "13", "parts", {}, ""},
      {"internalDelay", "13", "parts", {"Prefire Time", "BreakTime", "Prefire Delay", "Prefire"}, "13"},
      {"duration", "13", "parts", {"DUR", "Duration"}, "13"},
      {"height", "13", "parts", {"Height Meters"}, "13"},
      {"lockoutDefault", "13", "parts", {"Priority", "Lockout Identifier", "CGHZ"}, ""},
      {"partType", "13", "parts", {"TYPE", "Choreography tab", "Category"}, "13"},
      {"category", "13", "parts", {"TYPE"}, ""},
      {"stdPrice", "13", "parts", {"PRICE1", "Item Price", "Price Per Device"}, ""},
      {"stdLocation", "13", "parts", {"MAGAZINE", "Location", "Std Bin ID", "Location Primary"}, ""},
      {"numDevices", "13", "parts", {"Number Of Devices", "Chain Number Of Devices", "QTY@3", "Quantity@3"}, "13"},
      {"vdl", "13", "parts", {"Nearest Match Animation", "Animation Search Phrase", "Animation Description"}, "13"},
      {"customPartField", "13", "parts", {"CUSTOM1", "Optional"}, ""},
      {"customScriptField", "13", "script", {"CUSTOM2", "Optional2"}, ""},
      {"manufacturer", "13", "parts", {"MFG"}, ""},
      {"notes", "13", "none", {"Notes"}, ""},
      {"partNotes", "13", "parts", {}, ""},
      {"positionNotes", "3", "positions", {}, ""},
      {"scriptNotes", "3", "script", {"Firing Notes", "Event Description", "Comment"}, "3"},
      {"position", "3", "script", {"Position", "POS", "Position Name"}, "3"},
      {"chainRef", "3", "script", {"Chain", "Chain Identifier"}, "3"},
      {"rack", "3", "script", {}, ""},
      {"tube", "3", "script", {}, ""},
      {"track", "3", "script", {"Track Identifier"}, ""},
      {"lockout", "3", "script", {}, ""},
      {"group", "3", "script", {}, ""},
      {"randomSeed", "3", "script", {}, ""},
      {"universe", "3", "script", {}, ""},
      {"section", "3", "script", {}, ""},
      {"moduleType", "3", "script", {"Module Description"}, "3"},
      {"railAddress", "3", "script", {}, "3"},
      {"pinAddress", "3", "script", {"Pin Address", "Cue", "Pin"}, "3"},
      {"moduleAddress", "3", "none", {"Module Address", "Module", "Slat"}, ""},
      {"slatAddress", "3", "none", {"Slat Address", "Slat"}, ""},
      {"addr", "3", "none", {"ADDR"}, ""},
      {"tilt", "3", "script", {}, ""},
      {"pan", "3", "script", {}, "3"},
      {"spin", "3", "script", {}, ""},
      {"coordinates", "3", "positions", {"Position Coordinates", "Coordinates"}, "3"},
      {"eventTime", "3", "script", {"Event Time", "Ignition Event Time"}, ""},
      {"externalDelay", "3", "script", {"Device Delay"}, "3"},
      {"actionTime", "3", "script", {"Action Time"}, "3"},
      {"scriptTimeMs", "3", "none", {"ScriptTimeMs"}, ""},
      {"delayTimeMs", "3", "none", {"DelayTimeMs"}, ""},
      {"hh", "3", "none", {"HH"}, ""},
      {"mm", "3", "none", {"MM"}, ""},
      {"ss", "3", "none", {"SS"}, ""},
      {"ff", "3", "none", {"FF"}, ""},
      {"delayTimePft", "13", "none", {"PFT"}, ""},
      {"chainDeviceVdl", "3", "none", {}, "3"},
  };
  // Turns a list of kinds into the digit form of the table, so {1, 3} becomes "13". This works
  // only while each kind is a single digit.
  auto digits = [](const std::vector<int32_t>& kinds) {
    std::string text;
    for (int32_t k : kinds) text += char('0' + k);
    return text;
  };
  const std::vector<ImportColumnRule>& rules = importColumnRules();
  // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
  REQUIRE(rules.size() == expected.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    INFO(expected[i].key);
    CHECK(u8(rules[i].key) == expected[i].key);
    CHECK(digits(rules[i].kinds) == expected[i].kinds);
    CHECK(u8(rules[i].templateName) == expected[i].templateName);
    std::vector<std::string> aliases;
    // showOnlyAliases runs parallel to aliases, one flag for each name. A set flag is written as
    // the "@3" suffix used in the expected table.
    for (size_t a = 0; a < rules[i].aliases.size(); ++a)
      aliases.push_back(u8(rules[i].aliases[a]) + (rules[i].showOnlyAliases[a] ? "@3" : ""));
    CHECK(aliases == expected[i].aliases);
    CHECK(digits(rules[i].addedKinds) == expected[i].added);
  }
}

TEST_CASE("Headers of other programs find their keys, without regard to case", "[import_analysis]") {
  struct Case {
    const char16_t* table;
    std::vector<std::string> header;
  };
  // The columns whose added kinds include 1, in rule order, less the three that every case below
  // supplies itself: size, internalDelay and duration.
  const std::vector<std::string> added = {"color", "subtype", "height", "partType", "numDevices", "vdl"};
  // Puts the columns found in the file first and the added ones after them, which is the order of
  // a rebuilt header.
  auto withAdded = [&](std::vector<std::string> first) {
    first.insert(first.end(), added.begin(), added.end());
    return first;
  };
  const Case cases[] = {
      {u"[[\"Item code\" \"Calibre\" \"Prefire Delay\" \"DUR\"][\"A\" \"3\\\"\" \"1.5\" \"4\"]]",
       withAdded({"partNumber", "size", "internalDelay", "duration"})},
      {u"[[\"ITEM CODE\" \"CALIBRE\" \"PREFIRE DELAY\" \"dur\"][\"A\" \"3\\\"\" \"1.5\" \"4\"]]",
       withAdded({"partNumber", "size", "internalDelay", "duration"})},
      // A hyphen for the blank is another name: no part-number column.
      {u"[[\"Item-code\" \"Calibre\" \"Prefire Delay\" \"DUR\"][\"A\" \"3\\\"\" \"1.5\" \"4\"]]",
       withAdded({"size", "internalDelay", "duration"})},
  };
  for (const Case& c : cases) {
    INFO(u8(c.table));
    U_val table = tableOf(c.table);
    ImportAnalysis analysis = analyzed(table, ImportKindParts);
    CHECK(headerOf(table) == c.header);
    // The cell is still the file's own text: the analysis moves columns but does not convert their
    // times.
    CHECK(keyCells(table, u"internalDelay") == cellsOf({"1.5"}));
  }
  // The third column has a blank header. It appears neither among the used nor among the ignored
  // names, although its cell holds "x", so only Item-code is counted as ignored.
  U_val table = tableOf(u"[[\"Item-code\" \"DUR\" \"\"][\"A\" \"4\" \"x\"]]");
  ImportAnalysis analysis = analyzed(table, ImportKindParts);
  // A parts import does not add a missing part-number column, since that rule has only kind 3
  // among its added kinds. Without the column there are no numbers to judge, and the skip list
  // stays empty instead of holding one false for each row.
  CHECK(analysis.info.partNumberColumn == -1);
  CHECK(analysis.skip.empty());
  CHECK(u8(analysis.info.usedColumns) == "DUR");
  CHECK(u8(analysis.info.ignoredColumns) == "Item-code");
  CHECK(analysis.info.numIgnoredColumns == 1);
}

TEST_CASE("A category column without a type column feeds both keys", "[import_analysis]") {
  U_val table = tableOf(u"[[\"Part Number\" \"Category\"][\"A1\" \"shell\"][\"A2\" \"cake\"]]");
  ImportAnalysis analysis = analyzed(table, ImportKindParts);
  // partType is filled from Category and therefore missing from the added columns at the end. The
  // file's single column becomes two in the table, yet usedColumns names it once.
  CHECK(headerOf(table) == cellsOf({"partNumber", "partType", "category", "size", "color", "subtype", "internalDelay",
                                    "duration", "height", "numDevices", "vdl"}));
  CHECK(keyCells(table, u"partType") == cellsOf({"shell", "cake"}));
  CHECK(keyCells(table, u"category") == cellsOf({"shell", "cake"}));
  CHECK(u8(analysis.info.usedColumns) == "Part Number, Category");
  CHECK(analysis.info.ignoredColumns.empty());
  CHECK(analysis.info.partTypeColumn == 1);
}

TEST_CASE("The animation column is found inside a longer header", "[import_analysis]") {
  // "Effect Description" is an exact alias of description, while the third header merely contains
  // the alias "Animation Description". SKU matches no rule and is dropped.
  U_val table = tableOf(
      u"[[\"SKU\" \"Effect Description\" \"Best Animation Description (v2)\"][\"x\" \"Red peony\" \"peony red\"]]");
  ImportAnalysis analysis = analyzed(table, ImportKindParts);
  CHECK(keyCells(table, u"description") == cellsOf({"Red peony"}));
  CHECK(keyCells(table, u"vdl") == cellsOf({"peony red"}));
  CHECK(analysis.info.vdlColumn == importColumnOfKey(table.getArrayZ(), u"vdl"));
  CHECK(u8(analysis.info.ignoredColumns) == "SKU");
}

TEST_CASE("An empty part-number column gets default part numbers", "[import_analysis]") {
  U_val table = tableOf(u"[[\"Part Number\" \"Description\"][\"\" \"a\"][\"\" \"b\"][\"\" \"c\"]]");
  ImportAnalysis analysis = analyzed(table, ImportKindParts);
  CHECK(analysis.defaultPartNumbers);
  // Numbering starts at P10000 and rises by one for each row, so the third row gets P10002. The
  // blanks are replaced, not rejected: none is counted as invalid and no row is skipped.
  CHECK(keyCells(table, u"partNumber") == cellsOf({"P10000", "P10001", "P10002"}));
  CHECK(analysis.info.numEmptyOrInvalidPartNumbers == 0);
  CHECK((analysis.skip == std::vector<bool>{false, false, false}));
  CHECK(analysis.info.numRows == 3);
}

TEST_CASE("Repeated, blank and invalid part numbers are skipped and counted", "[import_analysis]") {
  // A1 appears twice once its blanks are trimmed, B2 three times and C3 once, with one cell of
  // blanks only. Because some cells do hold numbers, the blank one gets no default.
  U_val table = tableOf(
      u"[[\"Part Number\" \"Description\"][\" A1\" \"a\"][\"A1 \" \"b\"][\"  \" \"c\"][\"B2\" \"d\"][\"B2\" \"e\"]"
      u"[\"B2\" \"f\"][\"C3\" \"g\"]]");
  HostDouble host;
  ImportAnalysis analysis = analyzed(table, ImportKindParts, &host, 4);
  CHECK_FALSE(analysis.defaultPartNumbers);
  // The first row of each number is kept and later ones are skipped. That makes three duplicates,
  // one of A1 and two of B2, while the list of names gives each repeated number once.
  CHECK((analysis.skip == std::vector<bool>{false, true, true, false, true, true, false}));
  CHECK(analysis.info.numDuplicatePartNumbers == 3);
  CHECK(analysis.info.numEmptyOrInvalidPartNumbers == 1);
  CHECK(u8(analysis.info.duplicatePartNumbers) == "A1, B2");
  // The kept rows' part numbers are trimmed.
  REQUIRE(keyCells(table, u"partNumber").size() == 7);
  CHECK(keyCells(table, u"partNumber")[0] == "A1");
  CHECK(host.askedCollection == 4);
  // The host is asked about the kept numbers A1, B2 and C3 and knows two of them. Passing the
  // repeated A1 as well would have given 3.
  CHECK(analysis.info.numOverwrites == 2);
}

TEST_CASE("The duplicate list is cut at 100 characters", "[import_analysis]") {
  std::u16string text = u"[[\"Part Number\"]";
  for (int i = 0; i < 30; ++i) {
    // Gives 30 distinct numbers: PARTA to PARTZ for the first 26, then PARTAZ to PARTDZ. Each is
    // written in two rows, so each is a duplicate once.
    std::u16string number = u"PART" + std::u16string(1, char16_t(u'A' + i % 26)) + (i >= 26 ? u"Z" : u"");
    text += u"[\"" + number + u"\"][\"" + number + u"\"]";
  }
  text += u"]";
  U_val table = tableOf(text.c_str());
  ImportAnalysis analysis = analyzed(table, ImportKindParts);
  CHECK(analysis.info.numDuplicatePartNumbers == 30);
  const std::string list = u8(analysis.info.duplicatePartNumbers);
  // The full list would take 212 characters: 154 for the numbers and 58 for the 29 separators. It
  // is cut to 100, and the "..." comes on top of that limit, which makes 103.
  CHECK(list.size() == 103);
  CHECK(list.substr(0, 13) == "PARTA, PARTB,");
  CHECK(list.substr(100) == "...");
  // -1 means that overwrites were not counted, as opposed to 0 for none found. Here there is
  // neither a host nor a target collection.
  CHECK(analysis.info.numOverwrites == -1);
}

TEST_CASE("Quotas find their part number and quantity and keep only those", "[import_analysis]") {
  struct Case {
    const char16_t* table;
    // The position in the rebuilt table, or -1 when no header names a quantity. "Amount" is no
    // alias, and a quota import does not add the missing column.
    int32_t quantityColumn;
  };
  const Case cases[] = {
      {u"[[\"Notes\" \"Part Number\" \"QTY\"][\"n\" \"A1\" \"4\"]]", 1},
      {u"[[\"part number\" \"Quota\"][\"A1\" \"4\"]]", 1},
      {u"[[\"Part Number\" \"Amount\"][\"A1\" \"4\"]]", -1},
  };
  for (const Case& c : cases) {
    INFO(u8(c.table));
    U_val table = tableOf(c.table);
    ImportAnalysis analysis = analyzed(table, ImportKindQuotas);
    // In the first case the part number is the file's second column, but it moves to 0 because
    // Notes is dropped.
    CHECK(analysis.info.partNumberColumn == 0);
    CHECK(analysis.info.quantityColumn == c.quantityColumn);
    CHECK(headerOf(table).size() == size_t(c.quantityColumn < 0 ? 1 : 2));
    CHECK_FALSE(analysis.info.fill.vdl);
    CHECK_FALSE(analysis.info.fill.size);
    CHECK_FALSE(analysis.info.noPanColumn);
  }
}

TEST_CASE("The template's translated column names are headers too", "[import_analysis]") {
  HostDouble host;
  host.partNumberName = u"Artikelnummer";
  // The header is in lower case and the translation is not, so translated names are also matched
  // without regard to case.
  U_val table = tableOf(u"[[\"artikelnummer\" \"Duration\"][\"A1\" \"4\"]]");
  ImportAnalysis analysis = analyzed(table, ImportKindParts, &host);
  CHECK(analysis.info.partNumberColumn == 0);
  CHECK(keyCells(table, u"partNumber") == cellsOf({"A1"}));
  // A host alone is not enough for the overwrite count: the target collection is 0 here, and the
  // result stays at -1.
  CHECK(analysis.info.numOverwrites == -1);
}

TEST_CASE("Slat is the module column alone and the slat column beside a module address", "[import_analysis]") {
  struct Case {
    const char16_t* table;
    std::vector<std::string> module;
    // Empty when the table must have no slat column at all, which differs from a column with a
    // blank cell.
    std::vector<std::string> slat;
  };
  const Case cases[] = {
      {u"[[\"Slat\" \"Module Address\"][\"s\" \"m\"]]", cellsOf({"m"}), cellsOf({"s"})},
      {u"[[\"Slat\" \"Cue\"][\"s\" \"c\"]]", cellsOf({"s"}), {}},
  };
  for (const Case& c : cases) {
    INFO(u8(c.table));
    U_val table = tableOf(c.table);
    analyzed(table, ImportKindShow);
    CHECK(keyCells(table, u"moduleAddress") == c.module);
    CHECK(keyCells(table, u"slatAddress") == c.slat);
    // A module column brings an empty rail column.
    CHECK(keyCells(table, u"railAddress") == cellsOf({""}));
  }
}

TEST_CASE("Show tables take an angle for an empty tilt and get the columns they need", "[import_analysis]") {
  // Both an empty tilt cell and one holding a single blank count as empty, so each row takes its
  // angle.
  U_val table =
      tableOf(u"[[\"Tilt\" \"Angle\" \"Chain\" \"Description\"][\"\" \"45\" \"#7\" \"x\"][\" \" \"-10\" \"3\" \"y\"]]");
  ImportAnalysis analysis = analyzed(table, ImportKindShow);
  CHECK(keyCells(table, u"tilt") == cellsOf({"45", "-10"}));
  CHECK(keyCells(table, u"pan") == cellsOf({"", ""}));
  CHECK(keyCells(table, u"chainDeviceVdl") == cellsOf({"", ""}));
  // The "#" before the 7 does not keep the chain number from being read.
  CHECK(analysis.info.chainCounterStart == 7);
  // Records that the file had no pan column. It stays true although the rebuilt table now has an
  // empty one, so the table alone cannot answer this.
  CHECK(analysis.info.noPanColumn);
  CHECK(analysis.skip.empty());
  // Tilt is reported as ignored because its cells were all blank and the values came from Angle.
  CHECK(u8(analysis.info.ignoredColumns) == "Tilt");

  U_val plain = tableOf(u"[[\"Description\"][\"x\"]]");
  ImportAnalysis none = analyzed(plain, ImportKindShow);
  CHECK(keyCells(plain, u"chainRef") == cellsOf({""}));
  // With no chain in the file the counter starts at 0, even though an empty chainRef column was
  // added.
  CHECK(none.info.chainCounterStart == 0);
}

TEST_CASE("A table without a header row is refused and left alone", "[import_analysis]") {
  ImportAnalysisArgs args;
  ImportAnalysis analysis;
  U_val empty = U_val::newArray();
  CHECK(analyzeCsvForImport(nullptr, args, &empty, &analysis) == 1);
  CHECK(empty.getArrayZ()->length() == 0);
  // This is an array, so it passes the check in tableOf, but its first element is a number and
  // cannot serve as a header row.
  U_val notRows = tableOf(u"[5 6]");
  CHECK(analyzeCsvForImport(nullptr, args, &notRows, &analysis) == 1);
  CHECK_FALSE(analysis.info.valid);
}
