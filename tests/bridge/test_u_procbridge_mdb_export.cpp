// Reading a real Access file through the mdbtools driver, checked against
// mdbtools' own export. No Access file can be made on this system, so the
// test reads the file CORVEL3D_TEST_MDB names, and without one reports that
// it did not run (CTest then counts it as skipped).
#include <cstdlib>
#include <sstream>

#include "bridge_test_support.h"
#include "u/script/u_procbridge.h"
#include "u/value/u_symbols.h"

using namespace bridge_test;

namespace {

// Two hex digits make one byte, so "7462" gives "tb". A lone "-" stands for the empty text, which
// would otherwise leave no word on the line for words() to find. A last unpaired digit is dropped.
std::string unhexed(const std::string& hex) {
  if (hex == "-") return std::string();
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// What the listing says of one table. The numbers in textColumns count from 0 and index both
// labels and the cells of each row.
struct ReferenceTable {
  std::string name;
  std::vector<std::string> labels;
  size_t count = 0;
  std::vector<size_t> textColumns;
  Rows rows;
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// Runs the script and parses its listing line by line. A "table" line opens a new entry and the
// lines after it fill that entry, so "table 74" followed by "count 2" gives a table "t" with count
// 2.
std::vector<ReferenceTable> reference(const std::string& mdb, const std::string& scratch) {
  std::string script = sourceTreeFile("tests/bridge/mdb_reference.py");
  std::string listing = scratch + "/reference.txt";
  std::string command = "python3 '" + script + "' '" + mdb + "' > '" + listing + "'";
  REQUIRE(std::system(command.c_str()) == 0);
  std::vector<ReferenceTable> tables;
  std::istringstream in(fileText(listing));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> w = words(line);
    REQUIRE_FALSE(w.empty());
    if (w[0] == "table") {
      tables.emplace_back();
      tables.back().name = unhexed(w.at(1));
      continue;
    }
    // A detail line ahead of the first "table" line has no entry to go to, and back() on an empty
    // vector is undefined.
    REQUIRE_FALSE(tables.empty());
    ReferenceTable& t = tables.back();
    if (w[0] == "labels") {
      for (size_t i = 1; i < w.size(); ++i) t.labels.push_back(unhexed(w[i]));
    } else if (w[0] == "count") {
      t.count = size_t(std::stoul(w.at(1)));
    } else if (w[0] == "text") {
      for (size_t i = 1; i < w.size(); ++i) t.textColumns.push_back(size_t(std::stoul(w[i])));
    } else if (w[0] == "row") {
      t.rows.emplace_back();
      for (size_t i = 1; i < w.size(); ++i) t.rows.back().push_back(unhexed(w[i]));
    }
  }
  return tables;
}

}  // namespace

TEST_CASE("An Access file reads as mdbtools exports it", "[bridge]") {
  const char* mdb = getenv("CORVEL3D_TEST_MDB");
  if (!mdb || !*mdb) {
    WARN("CORVEL3D_TEST_MDB names no Access file: reading Access files was NOT tested");
    return;
  }
  Scratch scratch;
  std::vector<ReferenceTable> tables = reference(mdb, scratch.path());
  REQUIRE_FALSE(tables.empty());
  ScopedEnv noOverride("CORVEL3D_PROCBRIDGE", std::nullopt);
  U_procbridgeOptions options;
  options.tempFolder = scratch.path();
  for (const ReferenceTable& t : tables) {
    INFO("table " << t.name);
    U_val args =
        U_val::newArray({U_val::newTextFromUtf8(mdb), U_val::newTextFromUtf8(t.name.c_str()), U_val(u""), U_val(4096)});
    Rows rows = rowsOf(U::runProcbridge(S::newMdbTableCsv, args, options));
    REQUIRE_FALSE(rows.empty());
    // Row 0 holds the column labels, so record i of the reference is row i + 1 of the answer.
    CHECK(rows[0] == t.labels);
    CHECK(rows.size() - 1 == t.count);
    REQUIRE(t.rows.size() == t.count);
    // The row count above is a CHECK, which lets the test go on after a mismatch, so the loop is
    // bounded by both sides.
    for (size_t i = 0; i + 1 < rows.size() && i < t.rows.size(); ++i) {
      INFO("record " << i);
      // Values are compared in the text columns alone; the other columns count just towards the
      // labels.
      for (size_t column : t.textColumns) {
        INFO("column " << t.labels.at(column));
        REQUIRE(column < rows[i + 1].size());
        REQUIRE(column < t.rows[i].size());
        CHECK(rows[i + 1][column] == t.rows[i][column]);
      }
    }
  }
}
