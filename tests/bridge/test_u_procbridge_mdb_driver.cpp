// The mdbtools driver's reading of table names. No Access file can be made
// on this system; on a file of zeros the driver connects, finds no tables and
// says which name it looked for, which shows how it reads the quoted name.
#include "bridge_test_support.h"

using namespace bridge_test;

TEST_CASE("The mdbtools driver reads the table name between double quotes", "[bridge]") {
  Scratch scratch;
  std::string mdb = scratch.path("zeros.mdb");
  writeText(mdb, std::string(4096, '\0'));
  struct Case {
    const char* table;      // in the request's readable form
    const char* lookedFor;  // the name in mdbtools' own message
  };
  Case cases[] = {
      {"we\\\"ird t", "we\"ird t is not a table in this database"},
      {"a b", "a b is not a table in this database"},
      {"[x]", "[x] is not a table in this database"},
  };
  for (const Case& c : cases) {
    INFO(c.table);
    std::filesystem::remove(scratch.path("in.txt"));
    Run run = runRequest(scratch.path("in.txt"), "[" + readableText(scratch.path("out.txt")) + " newMdbTableCsv [" +
                                                     readableText(mdb) + " \"" + c.table + "\" \"\" 4096]]");
    CHECK(run.exitCode == 102);
    CHECK(run.has("newMdbTableCsv_impl() 5\n"));
    CHECK(run.has(c.lookedFor));
    CHECK(run.lines().back() == "ERROR: newMdbTableCsv_impl failed, return 102");
  }
}
