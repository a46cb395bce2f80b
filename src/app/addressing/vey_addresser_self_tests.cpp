// Built-in self-tests of the addressing engine: pin grids, the addressing
// pass over rows built from value texts (pins shared by time and angle,
// chains, change-of rules, reach-back, rail limits, locked rows) and rows
// placed in rack tubes, all on the real firing-system catalogue.
#include <string>
#include <vector>

#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_addresser.h"
#include "app/addressing/vey_addresser_self_test_support.h"
#include "app/addressing/vey_addressing_pass.h"
#include "app/addressing/vey_addressing_request.h"
#include "app/addressing/vey_addressing_rules.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

// Checks the addressing engine by running it on small requests and comparing what comes out with
// fixed expectations. A test returns the number of checks that failed, so 0 is a pass and the
// parts of a test are simply added up. Many tests only pass a case name to checkPassCase or
// checkRackCase; the name must match an entry of the shared case lists exactly, and a name that is
// not found counts as a failure. The two overflow tests build their own row texts, then go through
// Request, address and applyResults in that order before reading addresses from the rows. The
// remaining checks call the pin grid, catalogue or change-of rule functions directly.
U_REGISTER_SELF_TEST(Vey_addresser, testFormulaicNumPinColumnsAndNumPinRowsFromNumPins);
U_REGISTER_SELF_TEST(Vey_addresser, testRailNumPinColumnsAndRailNumPinRowsAndRailNumPinsFromRatAndModuleType);
U_REGISTER_SELF_TEST(Vey_addresser, testEmptyFile);
U_REGISTER_SELF_TEST(Vey_addresser, testLookahead);
U_REGISTER_SELF_TEST(Vey_addresser, testReachBack);
U_REGISTER_SELF_TEST(Vey_addresser, testApexM144SlatOverflow);
U_REGISTER_SELF_TEST(Vey_addresser, testPracticalSort);
U_REGISTER_SELF_TEST(Vey_addresser, testBasicChains);
U_REGISTER_SELF_TEST(Vey_addresser, testChainRefConstraint);
U_REGISTER_SELF_TEST(Vey_addresser, testChainNoChainConstraint);
U_REGISTER_SELF_TEST(Vey_addresser, testAnglePlusMinusConstraint);
U_REGISTER_SELF_TEST(Vey_addresser, testUnsatisfiableChain);
U_REGISTER_SELF_TEST(Vey_addresser, testRatWithNoModule);
U_REGISTER_SELF_TEST(Vey_addresser, testPracticalSortRangeOverflow);
U_REGISTER_SELF_TEST(Vey_addresser, testReachingBackToAvailableRailsFromLockedAddresses);
U_REGISTER_SELF_TEST(Vey_addresser, testBasicRackAddressing);
U_REGISTER_SELF_TEST(Vey_addresser, testRackAddressingRackTypeAndCompatiblePartType);
U_REGISTER_SELF_TEST(Vey_addresser, testRackAddressingSizeCompatibility);
U_REGISTER_SELF_TEST(Vey_addresser, testRackAddressingAngleConstraint);
U_REGISTER_SELF_TEST(Vey_addresser, testRackAddressingAdjustableRowAngleConstraint);
U_REGISTER_SELF_TEST(Vey_addresser, testRackAddressingFixedRowAngleConstraint);
U_REGISTER_SELF_TEST(Vey_addresser, testRackAddressingRotatedFixedRowAngleConstraint);
U_REGISTER_SELF_TEST(Vey_addresser, testRackAddressingRotatedFanRack);
U_REGISTER_SELF_TEST(Vey_addresser, testRackAddressingRotatedAdjustableRowAngleFanRack);
U_REGISTER_SELF_TEST(Vey_addresser, testRackAddressingPitchedAdjustableRowAngleConstraint);
U_REGISTER_SELF_TEST(Vey_addresser, testLocked);

using U_selfTest::expect;
using U_selfTest::expectInt;
using Vey_addresserSelfTests::checkPassCase;
using Vey_addresserSelfTests::checkRackCase;

namespace {

// Interned symbols are compared by pointer in these tests, so an expected name has to go through
// here before it can equal a symbol the engine returns.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The change-of rules that decide whether two rows may share a pin.
int rulesShare(const char16_t* previous, const char16_t* row, const char16_t* keys, bool shares, const char16_t* what) {
  // Default parameters carry no chain maps, racks or limits from a request, so the outcome rests
  // on the two rows, the keys and the check below.
  Vey_addressing::AddressingParams p;
  // The parsed values stay in locals because the maps and the key array taken from them are handed
  // on as plain pointers.
  U_val a = U::read(previous), b = U::read(row), k = U::read(keys);
  Vey_addressing::RuleCheck check;
  // A count of 1 against a maximum of 99 keeps the row limit out of play, so a refusal can only
  // come from the keys.
  check.count = 1;
  check.max = 99;
  return expect(Vey_addressing::passesChangeOfRules(p, a.getMapZ(), b.getMapZ(), k.getArrayZ(), check) == shares, what);
}

}  // namespace

int Vey_addresser::testFormulaicNumPinColumnsAndNumPinRowsFromNumPins() {
  struct Case {
    uint32_t pins;
    int32_t columns, rows;
    const char16_t* direction;
  };
  // In each entry columns times rows equals the pins, for example 6 x 3 = 18. The one-column grids
  // (12 and 50 pins) run top to bottom, the wider ones left to right.
  const Case cases[] = {{12, 1, 12, u"tblr"}, {32, 8, 4, u"lrtb"}, {100, 10, 10, u"lrtb"},
                        {18, 6, 3, u"lrtb"},  {20, 5, 4, u"lrtb"}, {50, 1, 50, u"tblr"}};
  int failures = 0;
  for (const Case& c : cases) {
    // The grid comes from the pin count alone, with no module type or catalogue involved; the
    // catalogue test below covers the cases where a type has a say.
    Vey_pinGrid g = pinGridFromPinCount(c.pins);
    failures += expectInt(g.columns, c.columns, u"pin columns") + expectInt(g.rows, c.rows, u"pin rows") +
                expect(g.direction == sym(c.direction), c.direction);
  }
  return failures;
}

int Vey_addresser::testRailNumPinColumnsAndRailNumPinRowsAndRailNumPinsFromRatAndModuleType() {
  Vey_firingCatalogue catalogue;
  struct Case {
    const char16_t* rat;
    const char16_t* moduleType;
    const char16_t* controller;
    int32_t columns, rows, pins;
    const char16_t* direction;
  };
  // A null controller means the module type must be enough by itself. The unknown type ends with 5
  // x 4 for 20 pins, the same grid pinGridFromPinCount gives for that count in the test above.
  const Case cases[] = {
      {u"99-#18", u"cobra_18m_100ths", nullptr, 6, 3, 18, u"lrtb"},
      {u"#99-#32", u"fireone_fm", nullptr, 8, 4, 32, u"lrtb"},
      // A custom module smaller than the controller's standard one is drawn
      // as it; four slats do not match it, so the pin count sets the grid.
      {u"#99-#28", u"custom_module", u"fireone", 8, 4, 32, u"lrtb"},
      {u"#99-D-#8", u"custom_module", u"fireone", 1, 8, 8, u"tblr"},
      // The pins come from the template, the grid from the module type.
      {u"#99-#10", u"apex_m32", nullptr, 8, 4, 10, u"lrtb"},
      {u"#99-#20", u"unknown_type", nullptr, 5, 4, 20, u"lrtb"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    Vey_pinGrid grid;
    int32_t pins = 0;
    // The controller is interned only when the case names one, so that null reaches the catalogue
    // as null and not as a symbol.
    const int status = catalogue.railNumPinColumnsAndRailNumPinRowsAndRailNumPinsFromRatAndModuleType(
        &grid, &pins, c.rat, sym(c.moduleType), c.controller ? sym(c.controller) : nullptr);
    // Status, grid, pins and direction are one check, so a case counts at most one failure,
    // labelled with its template text.
    failures += expect(status == Ok && grid.columns == c.columns && grid.rows == c.rows && pins == c.pins &&
                           grid.direction == sym(c.direction),
                       c.rat);
  }
  return failures;
}

int Vey_addresser::testEmptyFile() {
  // Only the module type is set. With no rows the pass must still succeed, leaving an empty result
  // array and an error count of 0, not report the missing input as a failure.
  Vey_addressing::Request::Texts texts;
  texts.moduleType = S::fireone_fm.get();
  Vey_addressing::Request request(texts);
  int failures = expectInt(Vey_addressing::address(request.catalogue(), request.params()), 0, u"status");
  failures += expectInt(request.params()->results->length(), 0, u"results");
  return failures + expectInt(*request.params()->errorCount, 0, u"errors");
}

int Vey_addresser::testLookahead() {
  return checkPassCase("a full pin sends the third row on") +
         checkPassCase("two rows at 1310 share each pin, the third opens the next");
}

int Vey_addresser::testReachBack() { return checkPassCase("later rows reach back into slat B"); }

int Vey_addresser::testApexM144SlatOverflow() {
  // This is the case testReachBack runs as well, so changing its expectation affects both tests.
  int failures = checkPassCase("later rows reach back into slat B");
  // A slat field reaching 128: a module is still full after its hundredth
  // slat, since slat 100 would be the next module's first.
  const char16_t* rat = u"#99-#128-#10";
  std::u16string rows = u"[";
  // Every row has its own time (1000 to 2000), and with eventTime as pin key and one row a pin
  // none can share. Ten pins on each of 100 slats hold 1000 rows, so 1001 is the smallest count
  // that spills into a second module.
  for (int i = 0; i < 1001; ++i) {
    const std::string time = std::to_string(1000 + i);
    rows += u"{[eventTime " + std::u16string(time.begin(), time.end()) + u"] [position posa]} ";
  }
  rows += u"]";
  Vey_addressing::Request::Texts texts;
  texts.positions = u"{[posa true]}";
  // The request takes a pointer into the string, so rows must be complete here and stay unchanged
  // until the request has been built.
  texts.rows = rows.c_str();
  texts.pinKeys = u"[eventTime]";
  texts.railAddressTemplate = rat;
  texts.maxRowsPerPin = 1;
  texts.moduleType = sym(u"pirotex_128x10ms_akm10");
  texts.addressNonEffects = true;
  Vey_addressing::Request request(texts);
  // Addresses appear in the rows only after applyResults, so the loop below has nothing to compare
  // if either call fails and the test ends early.
  if (Vey_addressing::address(request.catalogue(), request.params()) != 0 || request.applyResults() != 0)
    return failures + expect(false, u"the 1001 rows were not addressed");
  U_array* out = request.rows();
  int wrong = 0;
  for (uint32_t i = 0; i < out->length(); ++i) {
    // Row 25 belongs on rail 2, pin 5; row 999 on rail 99, pin 9; row 1000 on rail 100, which is
    // module 1, slat 0 counted from 0.
    const uint32_t rail = i < 1000 ? i / 10 : 100;  // ten pins a slat; the last on module 2
    const int32_t pin = i < 1000 ? int32_t(i % 10) : 0;
    U_map* row = out->valAtIndex(i).getMapZ();
    const char16_t* railText = row->valAtKey(S::railAddress.get()).getWcsPermissive();
    const char16_t* pinText = row->valAtKey(S::pinAddress.get()).getWcsPermissive();
    // Neither start value is an expected address, so a read that leaves them untouched cannot pass
    // for a match.
    uint32_t readRail = UINT32_MAX;
    int32_t readPin = -1;
    // The written texts are read back through the template and must give the expected numbers, and
    // the usage map must hold the same pin under its key. This ties the text in the row to the
    // bookkeeping of the pass.
    const bool asAssigned = Vey_functions::readRailNumber(railText, rat, &readRail) == Ok &&
                            Vey_functions::readPinNumber(pinText, rat, &readPin) == Ok && readRail == rail &&
                            readPin == pin &&
                            request.params()->usage->pinRow.count(Vey_functions::railPinKey(rail, uint32_t(pin))) == 1;
    // Formatting the expected rail must also reproduce the row's text exactly, which catches
    // padding that reading would accept. Bad rows are tallied and reported as one failure, not up
    // to 1001.
    if (!asAssigned || Vey_functions::formatRailNumber(rail, rat) != railText) ++wrong;
  }
  failures += expectInt(wrong, 0, u"rows not on the rail and pin their place gives");
  // Pin keys are rail x 2^32 + pin (no longer rail x 2000 + pin, under which
  // pin 2000 of a rail and pin 0 of the next were one key).
  failures += expect(Vey_functions::railPinKey(1, 0) != Vey_functions::railPinKey(0, 2000), u"pin keys of two rails");
  failures += expect(Vey_functions::railPinKey(99, 9) == (uint64_t(99) << 32) + 9, u"the pin key of slat 100, pin 10");
  // Texts count from 1 while rails count from 0: rail 99 is module 0, slat 99 and reads 01-100,
  // and rail 100 reads 02-01.
  failures += testWcscmp(out->valAtIndex(999).getMapZ()->valAtKey(S::railAddress.get()).getWcsPermissive(), u"01-100");
  failures += testWcscmp(out->valAtIndex(1000).getMapZ()->valAtKey(S::railAddress.get()).getWcsPermissive(), u"02-01");
  return failures;
}

int Vey_addresser::testPracticalSort() { return checkPassCase("positions and angles on modules of their own"); }

int Vey_addresser::testBasicChains() { return checkPassCase("sign and chainedness share pins"); }

int Vey_addresser::testChainRefConstraint() {
  return checkPassCase("one row a pin, chains on their leader's pin") + checkPassCase("a module per chain");
}

int Vey_addresser::testChainNoChainConstraint() {
  // Both rows have the same time and differ only in chainRef, so the refusal must come from the
  // chainNoChain key.
  return checkPassCase("chained and unchained rows on modules of their own") +
         rulesShare(u"{[eventTime 1300] [chainRef 1]}", u"{[eventTime 1300]}", u"[chainNoChain]", false,
                    u"a chained and an unchained row");
}

int Vey_addresser::testAnglePlusMinusConstraint() {
  // The two rows of each pair using these keys share their time, which leaves the angle key to
  // decide.
  const char16_t* keys = u"[eventTime anglePlusMinusZero]";
  // testBasicChains runs this case too; the direct rule checks after it pin down the angle key
  // without a whole pass.
  int failures = checkPassCase("sign and chainedness share pins");
  failures += rulesShare(u"{[eventTime 1300] [pan 90] [tilt -30]}", u"{[eventTime 1300] [pan 90] [tilt -40]}", keys,
                         true, u"tilts -30 and -40");
  // The pan is 90 in both rows, so a tilt of opposite sign is enough to keep them apart even when
  // the pans agree.
  failures += rulesShare(u"{[eventTime 1300] [pan 90] [tilt -30]}", u"{[eventTime 1300] [pan 90] [tilt 30]}", keys,
                         false, u"tilts -30 and 30");
  failures += rulesShare(u"{[pan 90]}", u"{[pan 45]}", u"[anglePlusMinusZero]", true, u"pans 90 and 45");
  // Zero is a class of its own: 90 and 45 may share a pin, 90 and 0 may not.
  failures += rulesShare(u"{[pan 90]}", u"{[pan 0]}", u"[anglePlusMinusZero]", false, u"pans 90 and 0");
  return failures;
}

int Vey_addresser::testUnsatisfiableChain() { return checkPassCase("the same with a module part"); }

int Vey_addresser::testRatWithNoModule() {
  return checkPassCase("followers of another size cannot share; no module part");
}

int Vey_addresser::testPracticalSortRangeOverflow() {
  int failures = checkPassCase("rows beyond the rail limit get error");
  // A module beyond the module field's capacity gives "error" (it used to
  // be written "100" under "#99"): a module for each of 100 positions.
  std::u16string positions = u"{", rows = u"[";
  // Each name, p0 to p99, goes both into the positions map and into one row. All rows have the
  // same time, so only the position can separate them.
  for (int i = 0; i < 100; ++i) {
    const std::string digits = std::to_string(i);
    const std::u16string name = u"p" + std::u16string(digits.begin(), digits.end());
    positions += u"[" + name + u" true] ";
    rows += u"{[eventTime 1300] [position " + name + u"]} ";
  }
  positions += u"}";
  rows += u"]";
  Vey_addressing::Request::Texts texts;
  texts.positions = positions.c_str();
  texts.rows = rows.c_str();
  texts.pinKeys = u"[eventTime]";
  // Position as module key gives every row a module of its own, so 100 rows ask for one module
  // more than a two-digit field ending at 99 can number.
  texts.moduleKeys = u"[position]";
  texts.moduleType = S::fireone_fm.get();
  texts.addressNonEffects = true;
  Vey_addressing::Request request(texts);
  Vey_addressing::address(request.catalogue(), request.params());
  if (request.applyResults() != 0) return failures + expect(false, u"the 100 rows were not addressed");
  U_array* out = request.rows();
  auto railOf = [&](uint32_t i) {
    return out->valAtIndex(i).getMapZ()->valAtKey(S::railAddress.get()).getWcsPermissive();
  };
  // Row 98 takes the last module that can be written, 99. Row 99 must get the word error in place
  // of an address, without disturbing the rows before it.
  failures += testWcscmp(railOf(0), u"01") + testWcscmp(railOf(98), u"99") + testWcscmp(railOf(99), u"error");
  // Exactly one row is over the limit, so a higher count would mean that rows which do fit were
  // refused.
  return failures + expectInt(*request.params()->errorCount, 1, u"rows without a module");
}

int Vey_addresser::testReachingBackToAvailableRailsFromLockedAddresses() {
  return checkPassCase("open rails beyond the current rail are passed over");
}

int Vey_addresser::testBasicRackAddressing() { return checkRackCase("five tubes, then a row without a rack"); }

int Vey_addresser::testRackAddressingRackTypeAndCompatiblePartType() {
  return checkRackCase("rack types and the part types a rack takes");
}

int Vey_addresser::testRackAddressingSizeCompatibility() { return checkRackCase("shells go to racks of their size"); }

int Vey_addresser::testRackAddressingAngleConstraint() {
  return checkRackCase("an upright rack refuses a tilted event");
}

int Vey_addresser::testRackAddressingAdjustableRowAngleConstraint() {
  return checkRackCase("each group of an adjustable row takes the angle of its first event");
}

int Vey_addresser::testRackAddressingFixedRowAngleConstraint() {
  return checkRackCase("a fixed row takes the events that point its way");
}

int Vey_addresser::testRackAddressingRotatedFixedRowAngleConstraint() {
  return checkRackCase("fixed rows of four turned racks");
}

int Vey_addresser::testRackAddressingRotatedFanRack() {
  // Looks at racks 1001 and 1002 of the case the previous test checks in full, so an edit to that
  // case has to suit both tests.
  return Vey_addresserSelfTests::checkRackCaseRows("fixed rows of four turned racks", {"1001", "1002"});
}

int Vey_addresser::testRackAddressingRotatedAdjustableRowAngleFanRack() {
  // The whole case is checked here, while the test below repeats it for rack 1000 only; a failure
  // in both points to the pitched rack.
  return checkRackCase("a pitched adjustable row and a turned rack of any size");
}

// The pitched rack alone: its first group takes no 100 mm shell, the second
// points its own way, so the third group takes the first two events and
// then the angle of the first.
int Vey_addresser::testRackAddressingPitchedAdjustableRowAngleConstraint() {
  return Vey_addresserSelfTests::checkRackCaseRows("a pitched adjustable row and a turned rack of any size", {"1000"});
}

int Vey_addresser::testLocked() {
  return checkPassCase("a locked row's slat is filled by rows that may share its module");
}
