// The show import's built-in self-tests: each registered under its
// catalogue name (two of them in the marked run) and passing.
#include <catch.hpp>

#include <string>

#include "test_support.h"
#include "u/base/u_unit_test.h"

// Walks the linked list that starts at U_unitTest::first_ once for each table entry, then calls
// the self-test it finds and expects a result of zero. The table pairs a full name with the focus
// value expected of it. Names are compared as whole text, so a self-test renamed in the program
// must be renamed here too, or its lookup fails.
TEST_CASE("Built-in self-tests of the show import", "[selfTests]") {
  struct Entry {
    const char16_t* name;
    uint32_t focus;
  };
  static const Entry kTests[] = {
      {u"Vey_partsImporter::testChainWithDelays()", 0},
      {u"Vey_partsImporter::testChainDemuxing()", 0},
      {u"Vey_partsImporter::testChainMuxingAndDemuxing()", 0},
      {u"Vey_partsImporter::testTwoPairs()", 0},
      {u"Vey_partsImporter::testDoItYourselfCsvWithMuxedChains()", 0},
      {u"Vey_partsImporter::testDoItYourselfCsvWithMuxedFlights()", 0},
      {u"Vey_partsImporter::testMultipleExplicitAnglesDetermineQuantity()", 0},
      {u"Vey_partsImporter::testDoItYourselfCsvSmpteWithConflatedFlights()", 0},
      {u"Vey_partsImporter::testDoItYourselfCsvScxConventions()", 2},
      {u"Vey_partsImporter::testDoItYourselfCsvFanAnglesWithDashesConventions()", 0},
      {u"Vey_partsImporter::testScxNewShowDirector1()", 0},
      {u"Vey_partsImporter::testSkinnyScxOldShowDirector()", 0},
      {u"Vey_partsImporter::testSkinnyScxOldShowDirectorRemovingEmptyCues()", 0},
      {u"Vey_partsImporter::testScxOldShowDirector()", 2},
      {u"Vey_partsImporter::testScxNewShowDirector2()", 0},
      {u"Vey_partsImporter::testFir1()", 0},
      {u"Vey_partsImporter::testSkinnyFir()", 0},
      {u"Vey_partsImporter::testSkinnyFirRemovingEmptyCues()", 0},
      {u"Vey_partsImporter::testFir2()", 0},
      {u"Vey_partsImporter::testCorvelGenericRoundTrip()", 0},
      {u"Vey_partsImporter::testChainQuantityMeansNumberOfChains()", 0},
      {u"Vey_partsImporter::testChainDemuxingQuantityMeansDevices()", 0},
      {u"Vey_partsImporter::testChainDemuxingQuantityMeansChains()", 0},
      {u"Vey_partsImporter::testImportingChainEffects()", 0},
  };
  for (const Entry& entry : kTests) {
    INFO(u8(entry.name));
    const U_unitTest* registered = nullptr;
    // The walk goes on after a match, so if two nodes had the same name, the later one would be
    // checked and run.
    for (const U_unitTest* t = U_unitTest::first_; t; t = t->next_)
      if (std::u16string(t->name_) == entry.name) registered = t;
    CHECK(U_unitTest::catalogueIndex(entry.name) >= 0);
    // REQUIRE ends the whole case here, because the next checks go through the pointer; entries
    // after a missing self-test are then not run.
    REQUIRE(registered);
    CHECK(registered->focus_ == entry.focus);
    CHECK(registered->function_() == 0);
  }
}
