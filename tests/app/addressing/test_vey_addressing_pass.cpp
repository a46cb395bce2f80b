// The addressing pass through requests built from value texts: each table
// entry is one request, compared as the comma-joined railAddress, pinAddress,
// rack and tube columns of its rows after the results are applied
// ("undefined" for a missing value).
#include <catch.hpp>

#include <string>
#include <vector>

#include "addressing_test_support.h"
#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_addresser_self_test_support.h"
#include "app/addressing/vey_addressing_locked.h"
#include "app/addressing/vey_addressing_pass.h"
#include "app/addressing/vey_addressing_request.h"
#include "app/addressing/vey_addressing_rules.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace Vey_addressing;

namespace {

// Interning gives the same symbol for the same name, so a symbol made here equals the one that
// reading a value text yields.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Joins one column of the rows with commas. Null rows give an empty string, and a row that is not
// a map still takes its place in the list, as a missing value, so that later rows do not shift.
std::string column(U_array* rows, U_symbol* key) {
  std::string out;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    if (i) out += ",";
    out += cell(rows->valAtIndex(i).isMap() ? rows->valAtIndex(i).getMapZ()->valAtKey(key) : U_val());
  }
  return out;
}

// The positions are the keys; the rows of the requests below refer to them by these names.
const char16_t* kPositions = u"{[posa true] [posb true] [posc true] [posd true]}";

using Vey_addresserSelfTests::PassCase;
using Vey_addresserSelfTests::RackCase;

// Runs one table entry in a section of its own, so that a failure names the case and the others
// still run. Catch tells sections of a loop apart by their names, so cases in one table need
// different ones. The run's own failure text is checked first, because the columns mean nothing
// after a failed run.
void checkPassCase(const PassCase& c) {
  SECTION(c.name) {
    Vey_addresserSelfTests::Columns out = Vey_addresserSelfTests::runPassCase(c);
    REQUIRE(out.failure.empty());
    CHECK(out.rails == c.rails);
    CHECK(out.pins == c.pins);
  }
}

}  // namespace

TEST_CASE("The pass shares pins, keeps chains and opens slats and modules as the keys say", "[addressing]") {
  for (const PassCase& c : Vey_addresserSelfTests::passCases()) checkPassCase(c);
}

TEST_CASE("Locked rows keep their addresses and reserve them", "[addressing]") {
  for (const PassCase& c : Vey_addresserSelfTests::lockedCases()) checkPassCase(c);
}

TEST_CASE("Requests without rows, and results that do not line up", "[addressing]") {
  SECTION("no rows and no positions give no results") {
    // Only the module type is set, so this is the smallest request the pass is given here. It must
    // succeed with an empty result list and not report an error.
    Request::Texts texts;
    texts.moduleType = S::fireone_fm.get();
    Request request(texts);
    CHECK(address(request.catalogue(), request.params()) == 0);
    CHECK(request.params()->results->length() == 0);
    CHECK(column(request.rows(), S::railAddress.get()).empty());
    CHECK(column(request.rows(), S::pinAddress.get()).empty());
  }
  SECTION("results and rows of different lengths change nothing") {
    Request::Texts texts;
    texts.moduleType = S::fireone_fm.get();
    texts.positions = kPositions;
    texts.addressNonEffects = true;
    texts.rows = u"[{[eventTime 1300] [position posa]} {[eventTime 1400] [position posa]}]";
    Request request(texts);
    address(request.catalogue(), request.params());
    // The pass yields one result for each row, and this is confirmed before the list is made too
    // long on purpose.
    REQUIRE(request.params()->results->length() == 2);
    request.params()->results->push(U_val::newMap(S::railAddress.get(), U_val(u"99")));
    // Applying is all or nothing: with three results for two rows it returns 1, and even the two
    // rows that have a result of their own stay without an address.
    CHECK(request.applyResults() == 1);
    CHECK(column(request.rows(), S::railAddress.get()) == "undefined,undefined");
  }
}

namespace {

// Widens each char to one UTF-16 unit, which is right for plain ASCII only; here it is used on
// numbers written as digits.
std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

TEST_CASE("With racks, rows go into free tubes that point their way", "[addressing]") {
  for (const RackCase& c : Vey_addresserSelfTests::rackCases()) {
    SECTION(c.name) {
      Vey_addresserSelfTests::Columns out = Vey_addresserSelfTests::runRackCase(c);
      REQUIRE(out.failure.empty());
      CHECK(out.racks == c.racksColumn);
      CHECK(out.tubes == c.tubesColumn);
      // An empty pins text in a rack case means that the case makes no statement about pins, not
      // that the column should be empty.
      if (!c.pins.empty()) CHECK(out.pins == c.pins);
    }
  }
}

TEST_CASE("Change-of rules compare rows by keys and comparison words", "[addressing]") {
  // count is how many rows the pin already has and max how many it may take; the cases use -1 for
  // both where fullness plays no part. follower marks a row that continues a chain.
  struct RuleCase {
    const char* name;
    const char16_t* previous;
    const char16_t* row;
    const char16_t* keys;
    bool follower;
    int32_t count, max;
    bool passes;
  };
  // The sign word compares directions and not amounts: tilts -30 and -40 share a pin, -30 and 30
  // do not, and 0 is a group of its own, so pan 90 differs from pan 0. A follower passes even at
  // another event time, 1400 after 1300, where an unchained row is refused for the same
  // difference.
  const std::vector<RuleCase> cases = {
      {"a full pin refuses a row even without keys", u"{}", u"{}", u"[]", false, 2, 2, false},
      {"a follower is never refused for fullness", u"{}", u"{}", u"[]", true, -1, -1, true},
      {"tilts -30 and -40 share", u"{[eventTime 1300] [pan 90] [tilt -30]}", u"{[eventTime 1300] [pan 90] [tilt -40]}",
       u"[eventTime anglePlusMinusZero chainNoChain]", false, 1, 99, true},
      {"tilts -30 and 30 do not", u"{[eventTime 1300] [pan 90] [tilt -30]}", u"{[eventTime 1300] [pan 90] [tilt 30]}",
       u"[eventTime anglePlusMinusZero chainNoChain]", false, 1, 99, false},
      {"a chained and an unchained row do not", u"{[eventTime 1300] [chainRef 1]}", u"{[eventTime 1300]}",
       u"[eventTime anglePlusMinusZero chainNoChain]", false, 1, 99, false},
      {"followers at different times share", u"{[eventTime 1300] [chainRef 1]}", u"{[eventTime 1400] [chainRef 1]}",
       u"[eventTime anglePlusMinusZero chainNoChain]", true, -1, -1, true},
      {"an unchained row at another time does not", u"{[eventTime 1300]}", u"{[eventTime 1400]}", u"[eventTime]", false,
       1, 99, false},
      {"pans 90 and 45 agree in sign", u"{[pan 90]}", u"{[pan 45]}", u"[anglePlusMinusZero]", false, -1, -1, true},
      {"pans 90 and 0 do not", u"{[pan 90]}", u"{[pan 0]}", u"[anglePlusMinusZero]", false, -1, -1, false},
      {"angleComposite needs equal angles", u"{[pan 90] [tilt -30]}", u"{[pan 90] [tilt -40]}", u"[angleComposite]",
       false, -1, -1, false},
      {"angleOrNot ignores the pan", u"{[pan 90] [tilt 10]}", u"{[pan 0] [tilt 20]}", u"[angleOrNot]", false, -1, -1,
       true},
      {"flightOrNot splits single and multiple flights", u"{[flightCount 1]}", u"{[flightCount 3]}", u"[flightOrNot]",
       false, -1, -1, false},
      {"rack words act only through the racks", u"{[rack 1]}", u"{[rack 2]}", u"[rack rackCluster]", false, -1, -1,
       true},
  };
  // Left without parts, racks or tubes, so the rack words have nothing to act on. That is why
  // racks 1 and 2 pass under "[rack rackCluster]".
  AddressingParams p;
  for (const RuleCase& c : cases) {
    SECTION(c.name) {
      U_val previous = U::read(c.previous), row = U::read(c.row), keys = U::read(c.keys);
      RuleCheck check;
      check.count = c.count;
      check.max = c.max;
      check.follower = c.follower;
      CHECK(passesChangeOfRules(p, previous.getMapZ(), row.getMapZ(), keys.getArrayZ(), check) == c.passes);
    }
  }
}

TEST_CASE("Rack filters keep racks that suit the address and leave the list when none does", "[addressing]") {
  U_val parts = U::read(u"{[r1 {[partType rack] [numTubes 5]}]}");
  U_val racks = U::read(u"[{[rack 1000] [partNumber r1]} {[rack 1001] [partNumber r1]}]");
  U_val keys = U::read(u"[pin]");
  U_val tubes = U::read(u"{[1000 [{} {} {} {} {}]] [1001 [{} {} {} {} {}]]}");
  RackUsage usage;
  // Rack 1000 already has a first row at pin 3 of rail 0. Rack 1001 has no entry, so nothing ties
  // it to an address yet.
  usage.firstRow[1000] = U::read(u"{[pinAddress 3] [railAddress 0]}");
  AddressingParams p;
  // The parameters hold plain pointers into the values above, so those values have to outlive each
  // call that uses p. As the usage is held by pointer too, changes made to it later in a section
  // are seen by the functions.
  p.parts = parts.getMapZ();
  p.rackConstraintKeys = keys.getArrayZ();
  p.rackTubes = tubes.getMapZ();
  p.rackUsage = &usage;
  U_map* r1000 = racks.getArrayZ()->valAtIndex(0).getMapZ();
  U_map* r1001 = racks.getArrayZ()->valAtIndex(1).getMapZ();
  U_val row = U::read(u"{[sid 1]}");

  SECTION("a rack whose first row has pin 3 takes no row for pin 4") {
    RackList list = {r1000, r1001};
    // The constraint key is the pin: rack 1000 is bound to pin 3 by its first row and drops out
    // for pin 4, while the unused rack 1001 stays.
    keepRacksUsableAtAddress(p, &list, PinKind, 4, row.getMapZ());
    CHECK(list == RackList{r1001});
    // The list is filled again because the filter removes racks from it in place.
    list = {r1000, r1001};
    keepRacksUsableAtAddress(p, &list, PinKind, 3, row.getMapZ());
    CHECK(list.size() == 2);
  }
  SECTION("a rule whose filters would empty the list fails and leaves it") {
    RackList list = {r1000};
    RuleCheck check;
    check.candidates = &list;
    check.filter = true;
    check.kind = PinKind;
    check.number = 4;
    // There is no previous row and there are no change-of keys, so the refusal can only come from
    // the rack filter. Rack 1000 is the sole candidate and does not suit pin 4; the rule fails and
    // the caller's list keeps its rack, ready for a try at another address.
    CHECK_FALSE(passesChangeOfRules(p, nullptr, row.getMapZ(), nullptr, check));
    CHECK(list == RackList{r1000});
  }
  SECTION("free tubes of a cluster count the racks in it") {
    U_val clusters = U::read(u"{[1000 7] [1001 7]}");
    p.rackClusters = clusters.getMapZ();
    // Five tubes with one of them taken leave four in rack 1001. Rack 1000 has no occupancy entry
    // and counts with all five, which makes the nine expected for cluster 7. No rack belongs to
    // cluster 8, so it has none.
    usage.occupancy[1001] = std::vector<U_val>(5);
    usage.occupancy[1001][2] = row;
    CHECK(freeTubesInCluster(p, 7, {r1000, r1001}) == 9);
    CHECK(freeTubesInCluster(p, 8, {r1000, r1001}) == 0);
  }
}

TEST_CASE("Modules end at the module field's capacity", "[addressing]") {
  // A module each for 100 positions under "#99": the hundredth has no module
  // left and must not be written "100".
  std::u16string positions = u"{", rows = u"[";
  // Every row has the same event time and a position of its own, so only the module key can
  // separate them, and it does so for each row.
  for (int i = 0; i < 100; ++i) {
    std::u16string name = u"p" + ascii(std::to_string(i));
    positions += u"[" + name + u" true] ";
    rows += u"{[eventTime 1300] [position " + name + u"]} ";
  }
  positions += u"}";
  rows += u"]";
  // The two strings are complete before their c_str pointers are taken, since appending more could
  // move the buffers and leave the pointers stale.
  Request::Texts texts;
  texts.positions = positions.c_str();
  texts.rows = rows.c_str();
  texts.pinKeys = u"[eventTime]";
  texts.moduleKeys = u"[position]";
  texts.moduleType = S::fireone_fm.get();
  texts.addressNonEffects = true;
  Request request(texts);
  address(request.catalogue(), request.params());
  REQUIRE(request.applyResults() == 0);
  U_array* out = request.rows();
  CHECK(cell(out->valAtIndex(0).getMapZ()->valAtKey(S::railAddress.get())) == "01");
  // Row 98 is the ninety-ninth and takes the last module. The next row gets "error" in both
  // columns, so that no half address is left behind.
  CHECK(cell(out->valAtIndex(98).getMapZ()->valAtKey(S::railAddress.get())) == "99");
  CHECK(cell(out->valAtIndex(99).getMapZ()->valAtKey(S::railAddress.get())) == "error");
  CHECK(cell(out->valAtIndex(99).getMapZ()->valAtKey(S::pinAddress.get())) == "error");
  // One failing row counts once, and its position is recorded so that it can be reported by name.
  CHECK(*request.params()->errorCount == 1);
  CHECK(request.params()->troublePositions->containsKey(U_val(sym(u"p99"))));
}

TEST_CASE("A locked address in a numbered section reserves the pin the pass would give", "[addressing]") {
  // Cobra raises the modules of section "#2" by 200: a locked "203"/"01" is
  // module 3, pin 0 of that section.
  U_symbol* section = sym(u"#2");
  U_symbol* cobra = sym(u"cobra_18m_10ths");
  Request::Texts texts;
  texts.positions = kPositions;
  // The first row is locked and carries an address, the second is free. They are at different
  // times and positions, so the free row needs a pin of its own.
  texts.rows =
      u"[{[eventTime 1200] [position posb] [addressFlags 1] [moduleType cobra_18m_10ths] [railAddress \"203\"]"
      u" [pinAddress \"01\"]} {[eventTime 1300] [position posa]}]";
  texts.railAddressTemplate = u"99-#18";
  texts.pinKeys = u"[eventTime]";
  texts.moduleType = cobra;
  // Rail 300 is module 3, pin 0 being its first pin. The pass therefore starts exactly at the
  // address the locked row holds, and only the reservation can keep it from giving that pin out
  // again.
  texts.startingRail = 300;
  texts.addressNonEffects = true;
  Request request(texts);
  AddressingParams* p = request.params();
  U_map* locked = request.rows()->valAtIndex(0).getMapZ();
  // The section has to be on the locked row as well as in the parameters; the 200 it adds to the
  // module is what makes "203" mean module 3.
  locked->setAtKey(S::section.get(), U_val(section));
  p->section = section;

  CollectorScope scope;
  scope.universe = p->universe;
  scope.controller = S::cobra.get();
  scope.defaultController = S::cobra.get();
  scope.defaultUniverse = p->universe;
  uint32_t rail = 0;
  int32_t pin = -1;
  REQUIRE(collectedAddressOfRow(request.catalogue(), scope, locked, &rail, &pin) == Ok);
  // 203 less the section's 200 is module 3, and "99" counts from zero, so the rail is 3 * 100 =
  // 300. The pin field "#18" counts from one, so "01" is pin 0.
  CHECK(rail == 300);
  CHECK(pin == 0);

  *p->usage = AddressUsage();
  // The usage was emptied just before and is collected again now that the section is set. This has
  // to come before the pass, which looks there for the pins already taken.
  lockedAddressMaps(request.catalogue(), scope, request.rows(), p->usage, nullptr);
  address(request.catalogue(), p);
  REQUIRE(request.applyResults() == 0);
  // The free row lands on the same module but on the next pin, so the reservation took one pin and
  // not the whole module. The rail is written with the section's 200 added again.
  CHECK(column(request.rows(), S::railAddress.get()) == "203,203");
  CHECK(column(request.rows(), S::pinAddress.get()) == "01,02");
}

TEST_CASE("A module is full after its hundredth slat, whatever the slat field allows", "[addressing]") {
  // "#99-#128-#10" lets the slat field reach 128, but a rail number holds
  // slats 0 to 99: slat 100 would fire on the next module's first slat.
  const char16_t* rat = u"#99-#128-#10";
  std::u16string rows = u"[";
  // The 1001 rows have different times, and with the event time as pin key and one row to a pin
  // each takes a pin of its own. A module holds 100 slats of 10 pins, which is 1000, so exactly
  // one row has to move on.
  for (int i = 0; i < 1001; ++i) rows += u"{[eventTime " + ascii(std::to_string(1000 + i)) + u"] [position posa]} ";
  rows += u"]";
  Request::Texts texts;
  texts.positions = kPositions;
  texts.rows = rows.c_str();
  texts.pinKeys = u"[eventTime]";
  texts.railAddressTemplate = rat;
  texts.maxRowsPerPin = 1;
  texts.moduleType = sym(u"pirotex_128x10ms_akm10");
  texts.addressNonEffects = true;
  Request request(texts);
  REQUIRE(address(request.catalogue(), request.params()) == 0);
  REQUIRE(request.applyResults() == 0);
  U_array* out = request.rows();
  REQUIRE(out->length() == 1001);
  auto text = [&](uint32_t i, U_symbol* key) { return cell(out->valAtIndex(i).getMapZ()->valAtKey(key)); };
  CHECK(text(0, S::railAddress.get()) == "01-01");
  CHECK(text(0, S::pinAddress.get()) == "01");
  // Row 989 is on slat 989 / 10 = 98, written "99" as the field counts from one. In the same way
  // row 999, on slat 99 and pin 9, is written "01-100" and "10".
  CHECK(text(989, S::railAddress.get()) == "01-99");
  CHECK(text(999, S::railAddress.get()) == "01-100");
  CHECK(text(999, S::pinAddress.get()) == "10");
  // The slat field could still write 101, but the row goes to the first slat of module 2 instead.
  CHECK(text(1000, S::railAddress.get()) == "02-01");
  CHECK(text(1000, S::pinAddress.get()) == "01");
  // Mismatches are counted and checked once at the end, which keeps a fault in many rows from
  // giving a thousand reports.
  int mismatches = 0;
  for (uint32_t i = 0; i < out->length(); ++i) {
    // Ten pins a slat: row i on slat i / 10, pin i % 10; the last on module 2.
    const uint32_t expectedRail = i < 1000 ? i / 10 : 100;
    // The last row is on rail 100, module 1 and slat 0 from zero, and starts again at pin 0.
    const int32_t expectedPin = i < 1000 ? int32_t(i % 10) : 0;
    U_map* row = out->valAtIndex(i).getMapZ();
    // Both start at values that no expected address has, so a reading that writes nothing cannot
    // look right.
    uint32_t rail = UINT32_MAX;
    int32_t pin = -1;
    const bool reads =
        Vey_functions::readRailNumber(row->valAtKey(S::railAddress.get()).getWcsPermissive(), rat, &rail) == Ok &&
        Vey_functions::readPinNumber(row->valAtKey(S::pinAddress.get()).getWcsPermissive(), rat, &pin) == Ok;
    // Besides the written texts, the usage must hold the same address as a number. A text that
    // reads well over a wrong reservation would otherwise go unnoticed.
    const bool assigned =
        request.params()->usage->pinRow.count(Vey_functions::railPinKey(expectedRail, uint32_t(expectedPin))) == 1;
    if (!reads || rail != expectedRail || pin != expectedPin || !assigned) ++mismatches;
  }
  CHECK(mismatches == 0);
  CHECK(*request.params()->errorCount == 0);
}

TEST_CASE("Opening a module opens its slats up to the hundredth, never the next module's", "[addressing]") {
  struct Case {
    const char* name;
    const char16_t* rat;
    int32_t slats;
    uint32_t rail;
    std::vector<uint32_t> first, last;  // the first two and the last open rail
    size_t count;
  };
  // Opening from rail 250 gives only what is left of that module, 250 to 299, which is 50 rails
  // and not 128. Twelve slats from rail 100 end at 111, well inside the module. A slat count of -1
  // stands for a template without a slat field and opens one rail.
  const std::vector<Case> cases = {
      {"a slat field reaching 128 stops at slat 100", u"#99-#128-#10", 128, 0, {0, 1}, {99}, 100},
      {"from a later slat of module 3", u"#99-#128-#10", 128, 250, {250, 251}, {299}, 50},
      {"a slat count within the rail number is kept", u"#99-L-#12", 12, 100, {100, 101}, {111}, 12},
      {"no slat field opens the rail alone", u"#99-#32", -1, 300, {300}, {300}, 1},
  };
  for (const Case& c : cases) {
    SECTION(c.name) {
      std::vector<uint32_t> open;
      openRail(&open, c.rat, c.slats, c.rail, nullptr);
      // The count must be right before the comparisons go on, because they take the first entries
      // by iterator and read the last one, which needs a list that is long enough.
      REQUIRE(open.size() == c.count);
      CHECK(std::vector<uint32_t>(open.begin(), open.begin() + c.first.size()) == c.first);
      CHECK(open.back() == c.last.back());
      // Holds for every rail in the list, not only its ends: dropping the slat must give the
      // module it was opened for.
      for (uint32_t r : open) CHECK(Vey_functions::moduleOfRailNumber(r) == Vey_functions::moduleOfRailNumber(c.rail));
    }
  }
}
