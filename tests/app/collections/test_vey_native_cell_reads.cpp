// The parts table's cells read by the built-in readers' native forms give
// the rows that reading them through the evaluator gives: a block of cell
// texts of every kind (numbers, units, blanks, quotes, text that is not a
// value) loaded into two inventories, once each way.
#include <catch.hpp>

#include <string>
#include <vector>

#include "collections/collections_fixture.h"
#include "k/table/k_cell_readers.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using collectionsTest::sym;

// The parts table's editable columns, one per reader it uses (and a few
// readers twice), by key.
const char16_t* const kColumns[] = {u"quota",          u"qoh",       u"available",    u"description", u"size",
                                    u"internalDelay",  u"duration",  u"height",       u"numDevices",  u"color",
                                    u"partType",       u"stdPrice",  u"numTubes",     u"dmxPatch",    u"stdCost",
                                    u"safetyDistance", u"fuseDelay", u"manufacturer", u"partNotes",   u"used"};

// The read functions of those columns, which must have native forms for
// the comparison to compare anything.
const char16_t* const kReaders[] = {u"readStandardNameSymbol",
                                    u"readOptionalDouble",
                                    u"readOptionalStandardNameSymbol",
                                    u"readOptionalTypedMicrons",
                                    u"readOptionalMsHHpMMpSSpFFF",
                                    u"readOptionalDistanceMeters",
                                    u"readOptionalInt",
                                    u"readOptionalPartType",
                                    u"readOptionalCurrency",
                                    u"readOptionalNonNegativeInteger",
                                    u"readVal"};

// Cell texts, each put in every column of one row.
const char16_t* const kCells[] = {u"12", u"-3.5", u"1e3", u"0", u"007", u" 7 ", u"2.50",
                                  // units
                                  u"3 in", u"76.2mm", u"2.5\"", u"1:02.500", u"2s", u"$5.50", u"5,50", u"12 m", u"3ft",
                                  u"100%",
                                  // blanks
                                  u"", u"   ",
                                  // quotes
                                  u"\"quoted\"", u"'a'", u"\"unclosed", u"say \"\"hi\"\"",
                                  // text that is no value of the column
                                  u"x1y", u"[1 2", u"{", u"]", u"#<0x1234>", u"red peony", u"Z\u00fcrich", u"shell",
                                  u"-", u"1.2.3", u"NaN", u"inf", u"99999999999999999999"};

std::u16string csvBlock() {
  std::u16string text = u"partNumber";
  for (const char16_t* column : kColumns) text += std::u16string(u"\t") + column;
  text += u"\n";
  int n = 0;
  for (const char16_t* cell : kCells) {
    text += u"P" + U_string::fromUtf8String(std::to_string(n++));
    for (size_t c = 0; c < std::size(kColumns); ++c) text += std::u16string(u"\t") + cell;
    text += u"\n";
  }
  return text;
}

// Each row's value of every column, printed (a missing value as "-").
std::vector<std::string> printedRows(Vey_auxParts* inventory) {
  std::vector<std::string> out;
  U_array* rows = collectionsTest::rowsOf(inventory->editSession());
  for (uint32_t r = 0; rows && r < rows->length(); ++r) {
    U_map* row = rows->mapAtIndexZ(r);
    std::string printed;
    for (const char16_t* key : {u"partNumber"})
      printed += u8(U_val(false, U::newPrintifiedText(row->valAtKey(sym(key)))).getWcsPermissive());
    for (const char16_t* key : kColumns) {
      U_val v = row->valAtKey(sym(key));
      printed += std::string(" ") + u8(key) + "=" +
                 (v.isUndefined() ? std::string("-") : u8(U_val(false, U::newPrintifiedText(v)).getWcsPermissive()));
    }
    out.push_back(printed);
  }
  return out;
}

// The function map a name is bound to in an evaluator made as a table
// makes its own (the platform's built-ins).
U_map* boundMap(U_evaluator* ev, const char16_t* name) {
  const U_val* bound = ev->boundValue(sym(name));
  return bound && bound->isMap() ? bound->getMapZ() : nullptr;
}

struct ReadsRestored {
  ~ReadsRestored() { K_cellReaders::setEnabled(true); }
};

}  // namespace

TEST_CASE("Native cell reads give the rows the evaluator's reads give", "[collections][cellReads]") {
  collectionsTest::CollectionsFixture f;
  ReadsRestored restore;
  U_evaluator tableLike;
  tableLike.definePlatformFunctions();
  for (const char16_t* name : kReaders) {
    INFO(u8(name));
    CHECK(K_cellReaders::find(boundMap(&tableLike, name)) != nullptr);
  }
  U_val csv(false, K_file::newCsvFromText(csvBlock().c_str(), K_file::CsvTab, false));
  auto load = [&](bool native) {
    K_cellReaders::setEnabled(native);
    int32_t id = 0;
    REQUIRE(f.registry->newPartsCollection(false, &id, true, true) == Ok);
    Vey_auxParts* inventory = f.byId(id);
    REQUIRE(inventory);
    REQUIRE(dynamic_cast<Vey_effectCollection*>(inventory)->replaceRowsAsSaved(csv.getArrayZ()) == Ok);
    return printedRows(inventory);
  };
  std::vector<std::string> evaluated = load(false);
  std::vector<std::string> native = load(true);
  REQUIRE(evaluated.size() == std::size(kCells));
  REQUIRE(native.size() == evaluated.size());
  for (size_t i = 0; i < native.size(); ++i) {
    INFO("row " << i);
    CHECK(native[i] == evaluated[i]);
  }
  // The block is not read as text alone: numbers, sizes and symbols came
  // out of it (a load that read nothing would compare equal too).
  bool typed = false;
  for (const std::string& row : native) typed = typed || row.find("size=76200") != std::string::npos;
  CHECK(typed);
}

TEST_CASE("A read function a script binds to its own function is read through the evaluator",
          "[collections][cellReads]") {
  collectionsTest::CollectionsFixture f;
  U_evaluator tableLike;
  tableLike.definePlatformFunctions();
  // Maps without a native reader: another built-in's, a plain map, none.
  CHECK(K_cellReaders::find(boundMap(&tableLike, u"formatMsSf")) == nullptr);
  U_map plain;
  CHECK(K_cellReaders::find(&plain) == nullptr);
  CHECK(K_cellReaders::find(nullptr) == nullptr);
  int32_t id = 0;
  REQUIRE(f.registry->newPartsCollection(false, &id, true, true) == Ok);
  // The table's own bindings, with readOptionalDouble a script function.
  K_table* table = f.byId(id)->editSession()->table();
  U_val lambda;
  f.app->evaluator()->evaluateText(&lambda, u"[lambda [text mode] 42]");
  REQUIRE(lambda.isMap());
  REQUIRE(K_cellReaders::find(lambda.getMapZ()) == nullptr);
  U_val existing = table->interfaces().tableBindingsForScript();
  U_map* bindings = existing.isMap() ? existing.getMapZ()->newClone() : new U_map;
  bindings->setAtKey(sym(u"readOptionalDouble"), lambda);
  table->setTableBindings(bindings);
  U_map::release(bindings);
  U_val csv(false, K_file::newCsvFromText(u"partNumber\tqoh\tnumDevices\nP1\t12\t3\n", K_file::CsvTab, false));
  REQUIRE(dynamic_cast<Vey_effectCollection*>(f.byId(id))->replaceRowsAsSaved(csv.getArrayZ()) == Ok);
  U_map* row = collectionsTest::rowsOf(f.byId(id)->editSession())->mapAtIndexZ(0);
  REQUIRE(row);
  CHECK(row->valAtKey(S::qoh.get()) == U_val(42));
  // The other columns keep their built-in readers.
  CHECK(row->valAtKey(S::numDevices.get()) == U_val(3));
}
