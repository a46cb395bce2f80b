// Derived columns: uses and remaining quantities of parts, rack rows with
// their tubes, addresses and clusters, and script rows with chain fire
// times, full addresses, angles and flights.
#include <catch.hpp>

#include <string>

#include "app/addressing/vey_derived_columns.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

// The value at the key of row i (undefined when missing).
U_val at(const U_val& rows, uint32_t i, U_symbol* key) { return rows.getArrayZ()->mapAtIndexZ(i)->valAtKey(key); }
// Texts of both forms quoted, other values in readable form.
std::string shown(const U_val& v) {
  // Text may be a plain string value or an array marked as a string. Quoting both keeps the text
  // "5" apart from the number 5 and from a symbol, which prints bare.
  const bool text = v.isWcs() || (v.isArray() && v.getArrayZ()->isString());
  return text ? "\"" + u8(v.getWcsPermissive()) + "\"" : stringified(v);
}

// n script rows of the part number.
U_val scriptRowsOf(const char16_t* partNumber, int n) {
  U_val rows = U_val::newArray();
  // Each row gets a map of its own, holding nothing but the part number as a symbol.
  for (int i = 0; i < n; ++i) rows.push(U_val::newMap(S::partNumber.get(), U_val(U::internSymbol(partNumber))));
  return rows;
}

}  // namespace

TEST_CASE("parts rows: uses, quotas and what remains", "[addressing][derived]") {
  // P1 carries its device count in the table row itself; the part map below is empty, so the
  // division by 5 relies on this column.
  U_val partsRows = U::read(u"[{[partNumber P1] [numDevices 5] [available 7] [qoh 9]} {[partNumber P2] [quota 4]}]");
  U_val parts = U::read(u"{}");
  U_val quotas = U::read(u"{[P2 {[quota 4]}]}");
  U_val script = scriptRowsOf(u"P1", 10);
  // A row with an undefined part number must not count: P1 stays at ten rows.
  script.push(U::read(u"{[partNumber undefined]}"));

  // Catch runs the test case from the top for each section, so every section starts with fresh
  // tables although extendParts changes them in place.
  SECTION("whole parts: ten shells of five-shot pieces are two pieces") {
    U_val args = U_val::newArray({partsRows, parts, quotas, script});
    // The table passed in is also the result; the new columns are written into its own rows.
    REQUIRE(extendParts(args.getArrayZ()) == partsRows);
    CHECK(shown(at(partsRows, 0, S::insertButton.get())) == "P1");
    // 10 rows / 5 devices = 2 pieces, which leaves 7 - 2 = 5 available and 9 - 2 = 7 on hand.
    CHECK(shown(at(partsRows, 0, S::used.get())) == "2");
    CHECK(shown(at(partsRows, 0, S::remainingAvailable.get())) == "5");
    CHECK(shown(at(partsRows, 0, S::remainingQoh.get())) == "7");
    // Without a quota the remainder counts down from 0, while the quota column itself stays
    // undefined.
    CHECK(shown(at(partsRows, 0, S::remainingQuota.get())) == "-2");
    CHECK(at(partsRows, 0, S::quota.get()).isUndefined());
    // A part no script row uses.
    CHECK(at(partsRows, 1, S::used.get()).isUndefined());
    CHECK(shown(at(partsRows, 1, S::quota.get())) == "4");
    CHECK(shown(at(partsRows, 1, S::remainingQuota.get())) == "4");
  }
  SECTION("per shell, and the inventory map") {
    // The pair is quantity on hand, then available, and it replaces the row's own 9 and 7.
    U_val inventory = U::read(u"{[P1 [20 12]]}");
    U_val settings = U::read(u"{[interpretChainQuantitiesAsPerShell true]}");
    // The settings come as a keyword followed by its value, after the positional arguments.
    U_val args =
        U_val::newArray({partsRows, parts, quotas, script, inventory, U_val(S::kw_perUserSettings.get()), settings});
    REQUIRE(extendParts(args.getArrayZ()).isArray());
    CHECK(shown(at(partsRows, 0, S::used.get())) == "10");
    CHECK(shown(at(partsRows, 0, S::qoh.get())) == "20.0");
    CHECK(shown(at(partsRows, 0, S::available.get())) == "12.0");
    // Counted per shell all ten rows are used, so 12 - 10 = 2 remain.
    CHECK(shown(at(partsRows, 0, S::remainingAvailable.get())) == "2");
    // Not in the inventory: none there.
    CHECK(shown(at(partsRows, 1, S::available.get())) == "0.0");
  }
  SECTION("the quota map being the part map only clears quotas") {
    U_val own = U::read(u"{[P1 {[quota 3] [numDevices 1]}] [P2 {[quota 0]}]}");
    U_val rows = U::read(u"[{[partNumber P1] [quota 3]} {[partNumber P2] [quota 0]}]");
    // The same map serves as parts and as quotas. P1 keeps its quota of 3, and 3 - 1 = 2 remain;
    // the zero quota of P2 is cleared to undefined.
    U_val args = U_val::newArray({rows, own, own, scriptRowsOf(u"P1", 1)});
    REQUIRE(extendParts(args.getArrayZ()).isArray());
    CHECK(shown(at(rows, 0, S::quota.get())) == "3");
    CHECK(at(rows, 1, S::quota.get()).isUndefined());
    CHECK(shown(at(rows, 0, S::remainingQuota.get())) == "2");
  }
  SECTION("a required argument missing changes nothing") {
    // The script rows are left out. The call returns undefined before it writes any column.
    U_val args = U_val::newArray({partsRows, parts, quotas});
    CHECK(extendParts(args.getArrayZ()).isUndefined());
    CHECK(at(partsRows, 0, S::used.get()).isUndefined());
  }
}

TEST_CASE("rack rows: parts, tubes, addresses and clusters", "[addressing][derived]") {
  U_val parts = U::read(
      u"{[R10 {[partNumber R10] [partType rack] [size 76200.1] [numTubes 4] [description \"4 tubes\"] "
      u"[vdl \"rack (4)\"] [rackType low]}]}");
  // One rack with a known part, one whose part isn't in the map, and one without a rack number.
  U_val racks = U::read(
      u"[{[partNumber R10] [rack 1] [rackAngle [0 0 20]] [vdl \"old\"]}"
      u" {[partNumber NOPE] [rack 2] [vdl \"kept\"] [size 5] [numTubes 3] [description \"x\"]}"
      u" {[partNumber R10]}]");
  // Rack 1 has one row in tube 0 and three in tube 3, where 5:2 comes back after 6:2. Rack 2 has
  // the same address twice in tube 1.
  U_val script = U::read(
      u"[{[rack 1] [tube 0] [railAddress \"5\"] [pinAddress \"1\"]}"
      u" {[rack 1] [tube 3] [railAddress \"5\"] [pinAddress \"2\"]}"
      u" {[rack 1] [tube 3] [railAddress \"6\"] [pinAddress \"2\"]}"
      u" {[rack 1] [tube 3] [railAddress \"5\"] [pinAddress \"2\"]}"
      u" {[rack 2] [tube 1] [railAddress \"7\"] [pinAddress \"4\"]}"
      u" {[rack 2] [tube 1] [railAddress \"7\"] [pinAddress \"4\"]}]");
  // Starts empty and is filled by extendRacks, as the last two checks show.
  U_val flags = U::read(u"{}");
  U_val settings = U::read(u"{[angleFormat {[settingValue angleFormatLeft90Up0RightMinus90]}]}");
  U_val args = U_val::newArray({racks, parts, script, flags, settings});
  REQUIRE(extendRacks(args.getArrayZ()) == racks);

  // A known part: its facts copied.
  CHECK(shown(at(racks, 0, S::quantity.get())) == "1");
  // The part's text replaces the row's "old", unlike the unknown part below, whose row keeps its
  // own.
  CHECK(shown(at(racks, 0, S::vdl.get())) == "\"rack (4)\"");
  CHECK(shown(at(racks, 0, S::rackType.get())) == "low");
  CHECK(u8(at(racks, 0, S::angleGraphicsHpr.get()).getWcsPermissive()) == "\\ 20\u00b0");
  // Counts script rows, not distinct tubes: one in tube 0 and three in tube 3 make 4.
  CHECK(shown(at(racks, 0, S::usedTubes.get())) == "4");
  // Tube 3 holds two different addresses: several devices, whatever follows.
  CHECK(shown(at(racks, 0, S::tubeAddresses.get())) == "\"5:1,*,*,+\"");
  CHECK(at(racks, 0, S::railAddress.get()).isDefined());
  // Rack 1 spans rails 5 and 6, so its address can't be rail 5 alone. The check leaves the exact
  // form open.
  CHECK(shown(at(racks, 0, S::railAddress.get())) != "\"5\"");
  // An unknown part: its facts cleared, vdl kept.
  for (U_symbol* key : {S::size.get(), S::numTubes.get(), S::description.get(), S::category.get(), S::rackType.get(),
                        S::customPartField.get()})
    CHECK(at(racks, 1, key).isUndefined());
  CHECK(shown(at(racks, 1, S::vdl.get())) == "\"kept\"");
  // The same address twice keeps the tube's first row; one address is the rack's.
  CHECK(shown(at(racks, 1, S::tubeAddresses.get())) == "\"*,7:4\"");
  CHECK(shown(at(racks, 1, S::railAddress.get())) == "\"7\"");
  // Two rows in a single tube count as 2.
  CHECK(shown(at(racks, 1, S::usedTubes.get())) == "2");
  // A rack row without a number.
  CHECK(shown(at(racks, 2, S::usedTubes.get())) == "0");
  // Without a rack number no script row can be matched: the count is 0, but the addresses and the
  // cluster stay undefined. The missing angle is drawn as upright.
  CHECK(at(racks, 2, S::tubeAddresses.get()).isUndefined());
  CHECK(at(racks, 2, S::clusterRef.get()).isUndefined());
  CHECK(u8(at(racks, 2, S::angleGraphicsHpr.get()).getWcsPermissive()) == "| 0\u00b0");
  // The show's module-type flags.
  CHECK(flags.at(U_val(S::custom_module.get())) == U_val(false));
  CHECK(flags.at(U_val(S::defaultModuleType.get())) == U_val(false));
}

TEST_CASE("module-type flags of the show", "[addressing][derived]") {
  U_val flags = U::read(u"{[m16 true]}");
  // The template contains $FF, which turns on custom_module; the default type m16 takes its flag
  // from the entry already in the map.
  U_val settings = U::read(
      u"{[customModuleRailAddressTemplate {[settingValue \"$FF-$F\"]}] [defaultModuleType {[settingValue m16]}]}");
  addShowModuleTypeFlags(flags.getMapZ(), settings.getMapZ());
  CHECK(flags.at(U_val(S::custom_module.get())) == U_val(true));
  CHECK(flags.at(U_val(S::defaultModuleType.get())) == U_val(true));
  // A row that names no module type uses the default's flag. A row that names m8, which has no
  // entry, gets false and doesn't fall back to the default.
  CHECK(moduleTypeFlagOfRow(flags.getMapZ(), U::read(u"{}").getMapZ()));
  CHECK_FALSE(moduleTypeFlagOfRow(flags.getMapZ(), U::read(u"{[moduleType m8]}").getMapZ()));
  // Null flags read as false.
  CHECK_FALSE(moduleTypeFlagOfRow(nullptr, U::read(u"{}").getMapZ()));
}

TEST_CASE("script rows: part facts, chain times and flights", "[addressing][derived]") {
  U_val parts = U::read(
      u"{[S1 {[internalDelay 2000] [description \"red\"] [partType shell] [stdPrice 10.0] [numDevices 5]"
      u" [duration 3000]}]"
      u" [C1 {[partType cake] [numDevices 0] [duration 9000]}]}");
  U_val positions = U::read(u"{[P {[customPositionField \"north\"]}]}");
  // The chained rows are not in order of time: the third fires before the second. The rows at Q
  // and the one without a position test the flight counts.
  U_val rows = U::read(
      u"[{[sid 1] [chainRef 7] [actionTime 10000] [partNumber S1] [position P]}"
      u" {[sid 2] [chainRef 7] [actionTime 12500] [partNumber S1] [position P]}"
      u" {[sid 3] [chainRef 7] [actionTime 11000] [partNumber S1] [position P]}"
      u" {[sid 4] [actionTime 5000] [externalDelay 500] [partNumber C1] [position Q] [tilt 20]}"
      u" {[sid 5] [actionTime 5500] [position Q] [description \"kept\"] [duration 1]}"
      u" {[sid 6] [actionTime 5500] [position Q]}"
      u" {[sid 7] [actionTime 5500]}]");
  // No settings are passed, so prices count per piece and are divided among the shells.
  U_val args = U_val::newArray({rows, parts, positions});
  REQUIRE(extendTriggeredActions(args.getArrayZ()) == rows);

  for (uint32_t i = 0; i < 3; ++i) {
    INFO(i);
    // The chain's earliest action, 10000, less the internal delay of 2000; every row of the chain
    // shares it.
    CHECK(shown(at(rows, i, S::eventTime.get())) == "8000");
    // The three action times differ, so it is the shared event time and position that put these
    // rows in one flight. Three make no pair.
    CHECK(shown(at(rows, i, S::flightCount.get())) == "3");
    CHECK(at(rows, i, S::pair.get()) == U_val(false));
    CHECK(shown(at(rows, i, S::customPositionField.get())) == "\"north\"");
    // 10.0 for the piece / 5 devices.
    CHECK(shown(at(rows, i, S::stdPrice.get())) == "2.0");  // a shell's share of the price
    CHECK(at(rows, i, S::duration.get()).isUndefined());    // chained rows get no duration
  }
  // What is left after the shared start and the internal delay: 12500 - 2000 - 8000 = 2500.
  CHECK(shown(at(rows, 1, S::externalDelay.get())) == "2500");
  CHECK(shown(at(rows, 0, S::externalDelay.get())) == "0");
  CHECK(shown(at(rows, 0, S::icon.get())) == "S1");
  // The part has five devices, but each chained row stands for one of them.
  CHECK(shown(at(rows, 0, S::numDevices.get())) == "1");

  // Unchained: the action time less the delays; a cake of no devices.
  CHECK(shown(at(rows, 3, S::eventTime.get())) == "4500");
  // The part's 0 is a real value and isn't raised to 1.
  CHECK(shown(at(rows, 3, S::numDevices.get())) == "0");
  CHECK(shown(at(rows, 3, S::duration.get())) == "9000");
  CHECK(at(rows, 3, S::straightUp.get()) == U_val(false));
  CHECK(at(rows, 3, S::pitch.get()).isDefined());
  // Tilt 20 leans forward... shown as the leaning graphic of -20 in format 3.
  CHECK(u8(at(rows, 3, S::angleGraphics.get()).getWcsPermissive()) == "/ 20\u00b0");
  // Without a part: facts cleared, description and duration kept.
  CHECK(shown(at(rows, 4, S::description.get())) == "\"kept\"");
  CHECK(shown(at(rows, 4, S::duration.get())) == "1");
  // Without a part the device count is 0 rather than undefined.
  CHECK(shown(at(rows, 4, S::numDevices.get())) == "0");
  CHECK(at(rows, 4, S::internalDelay.get()).isUndefined());
  // No angle at all means straight up, and then neither a pitch nor a graphic is written.
  CHECK(at(rows, 4, S::straightUp.get()) == U_val(true));
  CHECK(at(rows, 4, S::pitch.get()).isUndefined());
  CHECK(at(rows, 4, S::angleGraphics.get()).isUndefined());
  // Two rows at Q at 5500: a pair; the row without a position flies alone.
  CHECK(shown(at(rows, 4, S::flightCount.get())) == "2");
  CHECK(at(rows, 5, S::pair.get()) == U_val(true));
  // This row has the same event time, 5500, as the pair, but without a position it is never
  // grouped.
  CHECK(shown(at(rows, 6, S::flightCount.get())) == "1");
  CHECK(shown(at(rows, 3, S::flightCount.get())) == "1");

  SECTION("whole prices per shell, required arguments") {
    U_val again = U::read(u"[{[partNumber S1]}]");
    U_val perShell = U::read(u"{[interpretChainPricesAsPerShell true]}");
    U_val more = U_val::newArray({again, parts, positions, U_val(S::kw_perUserSettings.get()), perShell});
    REQUIRE(extendTriggeredActions(more.getArrayZ()).isArray());
    // Read as a price per shell, 10.0 isn't divided by the five devices.
    CHECK(shown(at(again, 0, S::stdPrice.get())) == "10.0");
    // The same part gives no duration to its chained rows above; this row has no chain and gets
    // the part's 3000.
    CHECK(shown(at(again, 0, S::duration.get())) == "3000");
    // The positions are a required argument, so leaving them out gives undefined.
    U_val missing = U_val::newArray({again, parts});
    CHECK(extendTriggeredActions(missing.getArrayZ()).isUndefined());
  }
}

TEST_CASE("script rows: a row's own duration and devices win over its part's", "[addressing][derived]") {
  // A flame burning 3500 ms with one device, a shell of no duration, and a
  // part of no devices.
  U_val parts = U::read(
      u"{[F {[partType flame] [duration 3500] [numDevices 1]}] [S {[partType shell]}]"
      u" [Z {[partType shell] [duration 2000] [numDevices 0]}]}");
  struct Case {
    const char16_t* row;
    const char* duration;
    const char* devices;
  };
  // The row's own value comes first, then the part's. If both lack a duration it stays undefined,
  // while a shell without a device count gets 1. A 0 counts as given: S with its own 0 stays at 0,
  // and Z passes its 0 on. A part missing from the map still leaves the row's 3 devices.
  const Case cases[] = {
      {u"{[partNumber F] [duration 600] [numDevices 1]}", "600", "1"},
      {u"{[partNumber F]}", "3500", "1"},
      {u"{[partNumber S] [duration 2400] [numDevices 0]}", "2400", "0"},
      {u"{[partNumber S]}", "undefined", "1"},
      {u"{[partNumber Z] [numDevices 2]}", "2000", "2"},
      {u"{[partNumber Z]}", "2000", "0"},
      {u"{[partNumber missing] [numDevices 3]}", "undefined", "3"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.row));
    U_val rows = U_val::newArray({U::read(c.row)});
    // The position map is empty but must be there, as the call refuses to work without it.
    U_val args = U_val::newArray({rows, parts, U::read(u"{}")});
    REQUIRE(extendTriggeredActions(args.getArrayZ()) == rows);
    CHECK(shown(at(rows, 0, S::duration.get())) == c.duration);
    CHECK(shown(at(rows, 0, S::numDevices.get())) == c.devices);
  }
}

TEST_CASE("full addresses", "[addressing][derived]") {
  struct Case {
    const char16_t* row;
    bool withDash;
    const char* expected;
  };
  // An empty rail leaves the pin alone, but a missing rail gives an empty text. A rail without a
  // pin is an error unless the rail is blank too. On length, 14 + 1 + 14 = 29 characters fit and
  // 15 + 1 + 15 = 31 don't.
  const Case cases[] = {
      {u"{[railAddress \"5\"] [pinAddress \"12\"]}", true, "\"5-12\""},
      {u"{[railAddress \"5\"] [pinAddress \"12\"]}", false, "\"512\""},
      {u"{[railAddress \"5\"] [pinAddress \"\"]}", true, "\"error\""},
      {u"{[railAddress \"\"] [pinAddress \"12\"]}", true, "\"12\""},
      {u"{[railAddress \" \"] [pinAddress \"\"]}", true, "\"\""},
      {u"{[railAddress \"error\"] [pinAddress \"\"]}", true, "\"error\""},
      {u"{[railAddress \"5\"] [pinAddress \"error\"]}", true, "\"error\""},
      {u"{[pinAddress \"12\"]}", true, "\"\""},
      // Too long to show whole: an error rather than another pin's address.
      {u"{[railAddress \"123456789012345\"] [pinAddress \"123456789012345\"]}", true, "\"error\""},
      {u"{[railAddress \"12345678901234\"] [pinAddress \"12345678901234\"]}", true,
       "\"12345678901234-12345678901234\""},
  };
  for (const Case& c : cases) {
    INFO(u8(c.row));
    U_val row = U::read(c.row);
    setFullAddressInRow(row.getMapZ(), c.withDash);
    CHECK(shown(row.at(U_val(S::fullAddress.get()))) == c.expected);
  }
  // An unchanged address is not written again.
  U_val row = U::read(u"{[railAddress \"5\"] [pinAddress \"12\"] [fullAddress \"5-12\"]}");
  U_val before = row.at(U_val(S::fullAddress.get()));
  setFullAddressInRow(row.getMapZ(), true);
  CHECK(row.at(U_val(S::fullAddress.get())).getWcsPermissive() == before.getWcsPermissive());
}

TEST_CASE("chain fire times", "[addressing][derived]") {
  U_val parts = U::read(u"{[S1 {[internalDelay 3000]}]}");
  U_val rows = U::read(
      u"[{[sid 9] [chainRef 5] [actionTime 2000] [partNumber S1]}"
      u" {[sid 4] [chainRef 5] [actionTime 2000]}"
      u" {[sid 1] [chainRef 6] [actionTime 4000] [partNumber S1]}"
      u" {[sid 2] [chainRef 8]}]");
  // The new map has one entry for each chainRef. In chain 5 both rows act at 2000 and the lower
  // sid decides, though it comes later in the table; sid 9 would give 2000 - 3000, which is below
  // 0. Chain 6 gives 4000 - 3000 = 1000.
  U_map* fire = newChainFireTimeMap(parts.getMapZ(), rows.getArrayZ());
  U_val times(false, fire);
  // Chain 5 starts with sid 4 (no part): 2000; chain 6 less the delay; a
  // chain without a time fires at 0; never below 0.
  CHECK(stringified(times) == "{[5 2000] [6 1000] [8 0]}");
}
