// The addressing engine's built-in self-tests, each run through its
// registration, in the catalogue's order.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/addressing/vey_addresser.h"
#include "app/addressing/vey_addresser_self_test_support.h"
#include "test_support.h"
#include "u/self_test_table.h"

namespace {

// Builds the registered name and the function pointer from one word, so the two cannot drift
// apart. The "u" on the first literal applies to the whole joined text.
#define ENTRY(name) \
  { u"Vey_addresser::" #name "()", &Vey_addresser::name }
// The order of the entries is part of the test: the names are compared with the registrations one
// by one further down, so a new self-test goes in where it is registered.
const SelfTestEntry kTests[] = {
    ENTRY(testFormulaicNumPinColumnsAndNumPinRowsFromNumPins),
    ENTRY(testRailNumPinColumnsAndRailNumPinRowsAndRailNumPinsFromRatAndModuleType),
    ENTRY(testEmptyFile),
    ENTRY(testLookahead),
    ENTRY(testReachBack),
    ENTRY(testApexM144SlatOverflow),
    ENTRY(testPracticalSort),
    ENTRY(testBasicChains),
    ENTRY(testChainRefConstraint),
    ENTRY(testChainNoChainConstraint),
    ENTRY(testAnglePlusMinusConstraint),
    ENTRY(testUnsatisfiableChain),
    ENTRY(testRatWithNoModule),
    ENTRY(testPracticalSortRangeOverflow),
    ENTRY(testReachingBackToAvailableRailsFromLockedAddresses),
    ENTRY(testBasicRackAddressing),
    ENTRY(testRackAddressingRackTypeAndCompatiblePartType),
    ENTRY(testRackAddressingSizeCompatibility),
    ENTRY(testRackAddressingAngleConstraint),
    ENTRY(testRackAddressingAdjustableRowAngleConstraint),
    ENTRY(testRackAddressingFixedRowAngleConstraint),
    ENTRY(testRackAddressingRotatedFixedRowAngleConstraint),
    ENTRY(testRackAddressingRotatedFanRack),
    ENTRY(testRackAddressingRotatedAdjustableRowAngleFanRack),
    ENTRY(testRackAddressingPitchedAdjustableRowAngleConstraint),
    ENTRY(testLocked),
};
#undef ENTRY

}  // namespace

TEST_CASE("Built-in self-tests of the addressing engine", "[selfTests][addressing]") { checkSelfTests(kTests); }

TEST_CASE("The addressing engine's self-tests run in the catalogue's order", "[selfTests][addressing]") {
  std::vector<std::string> run, expected;
  for (const U_unitTest* t = U_unitTest::first_; t; t = t->next_)
    if (u8(t->name_).rfind("Vey_addresser::", 0) == 0) run.push_back(u8(t->name_));
  // The expected names come from the table itself, so a self-test that is registered without an
  // entry here, or the other way round, makes the two lists differ.
  for (const SelfTestEntry& entry : kTests) expected.push_back(u8(entry.name));
  CHECK(run == expected);
}

TEST_CASE("An addressing case with a wrong expectation fails its check", "[selfTests][addressing]") {
  // Takes a copy of a case from the shared table. The name must be one the table has, since the
  // result of the lookup is dereferenced at once; renaming the case means changing it here too.
  Vey_addresserSelfTests::PassCase c = *Vey_addresserSelfTests::passCaseNamed("a module per chain");
  Vey_addresserSelfTests::Columns out = Vey_addresserSelfTests::runPassCase(c);
  CHECK(out.failure.empty());
  CHECK(out.pins == c.pins);
  // The pass runs without failure and gives the expected pins, yet its rails differ from seven
  // times "01". This shows that a wrong rails column would be noticed and does not slip through as
  // equal.
  CHECK(out.rails != "01,01,01,01,01,01,01");
  // An unknown name counts as one failure, so a misspelt case cannot pass unnoticed.
  CHECK(Vey_addresserSelfTests::checkPassCase("no case of this name") == 1);
}
