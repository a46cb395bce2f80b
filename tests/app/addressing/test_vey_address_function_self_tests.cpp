// The address, angle and duration functions' built-in self-tests, each run
// through its registration, in the catalogue's order.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/addressing/vey_address_function_self_tests.h"
#include "test_support.h"
#include "u/self_test_table.h"

using namespace Vey_functions;

namespace {

// Each name is written out beside its function, in the same form as in the catalogue below, and
// the two must be kept in step. The table holds fifteen of the eighteen catalogue names; the part
// template, field reading and world position tests are listed only there.
const SelfTestEntry kTests[] = {
    {u"Vey_functions::testFormatStandardAngleUp0Left90()", &testFormatStandardAngleUp0Left90},
    {u"Vey_functions::testNewAngleStringFromNthAngle()", &testNewAngleStringFromNthAngle},
    {u"Vey_functions::testAngleFromGalaxisAngle()", &testAngleFromGalaxisAngle},
    {u"Vey_functions::testParseAddressPartNumber()", &testParseAddressPartNumber},
    {u"Vey_functions::testMsFromDurationAndDurationTimeUnit()", &testMsFromDurationAndDurationTimeUnit},
    {u"Vey_functions::testReadPinAddress()", &testReadPinAddress},
    {u"Vey_functions::testSetRailAddressTemplate()", &testSetRailAddressTemplate},
    {u"Vey_functions::testRailAddressFormatting()", &testRailAddressFormatting},
    {u"Vey_functions::testReadRailAddress()", &testReadRailAddress},
    {u"Vey_functions::testPinAddressFormatting()", &testPinAddressFormatting},
    {u"Vey_functions::testAngles()", &testAngles},
    {u"Vey_functions::testConvertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ()",
     &testConvertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ},
    {u"Vey_functions::testRailAndPinAddressFromFullAddress()", &testRailAndPinAddressFromFullAddress},
    {u"Vey_functions::testAngleGraphicsFromStandardAngleRoll()", &testAngleGraphicsFromStandardAngleRoll},
    {u"Vey_functions::testAngleGraphicsHprFromStandardAngle()", &testAngleGraphicsHprFromStandardAngle},
};

}  // namespace

TEST_CASE("Built-in self-tests of the address, angle and duration functions", "[selfTests][addressing]") {
  // This runs the self-tests, while the next test case looks only at names and order, so a new
  // self-test needs an entry in both lists to be covered by both.
  checkSelfTests(kTests);
}

TEST_CASE("Every Vey_functions self-test is registered, in the catalogue's order", "[selfTests][addressing]") {
  std::vector<std::string> run;
  // Registrations form a linked list that starts at first_. The prefix must match at index 0, so
  // self-tests of other namespaces may stand between these without disturbing the comparison.
  for (const U_unitTest* t = U_unitTest::first_; t; t = t->next_)
    if (u8(t->name_).rfind("Vey_functions::", 0) == 0) run.push_back(u8(t->name_));
  // The names are spelled out rather than taken from the table above, because this list has to
  // hold every registered test with the prefix, including those the table does not run. A new one
  // goes in at the place where it is registered, not simply at the end.
  const std::vector<std::string> catalogue = {
      "Vey_functions::testFormatStandardAngleUp0Left90()",
      "Vey_functions::testNewAngleStringFromNthAngle()",
      "Vey_functions::testAngleFromGalaxisAngle()",
      "Vey_functions::testParseAddressPartNumber()",
      "Vey_functions::testMsFromDurationAndDurationTimeUnit()",
      "Vey_functions::testnewPartTemplateFromInputDescription()",
      "Vey_functions::testReadFieldsAndExtend()",
      "Vey_functions::testReadPinAddress()",
      "Vey_functions::testSetRailAddressTemplate()",
      "Vey_functions::testRailAddressFormatting()",
      "Vey_functions::testReadRailAddress()",
      "Vey_functions::testPinAddressFormatting()",
      "Vey_functions::testAngles()",
      "Vey_functions::testDragWorldPosOri()",
      "Vey_functions::testConvertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ()",
      "Vey_functions::testRailAndPinAddressFromFullAddress()",
      "Vey_functions::testAngleGraphicsFromStandardAngleRoll()",
      "Vey_functions::testAngleGraphicsHprFromStandardAngle()"};
  // Comparing whole vectors catches an absent, extra, repeated or moved name in one check.
  CHECK(run == catalogue);
}
