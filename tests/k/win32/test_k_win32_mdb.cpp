// The Access calls through the bridge: the fixed table list, inserts (which
// the real bridge refuses here, and a stand-in bridge answers as told), and
// tables read from SQLite databases through the bridge's ODBC code.
#include <catch.hpp>

#include <cstdlib>
#include <string>

#include "k/k_test_support.h"
#include "k/win32/k_win32_mdb.h"
#include "k/win32/k_win32_platform.h"
#include "u/value/u_symbols.h"

namespace {

struct BridgePlatform : K_win32Platform {
  BridgePlatform() : K_win32Platform(-1, -1) {}
};

// A database the bridge reads through the SQLite ODBC driver, built by the
// bridge tests' fixture script (tables t, empty, tb_Layout and others).
std::string newFixture(const std::string& folder) {
  const std::string script = sourceTreeFile("tests/bridge/make_fixture.py");
  REQUIRE_FALSE(script.empty());
  const std::string path = folder + "/show.sqlite";
  // The quotes keep a path with spaces as one argument. A nonzero exit status ends the test here,
  // before anything tries to read a database that was not built.
  REQUIRE(std::system(("python3 '" + script + "' '" + path + "'").c_str()) == 0);
  return path;
}

// The true flag gives the temporary value a reference of its own, so the caller's stays intact and
// many cells can be read from one array.
std::string cell(U_array* rows, uint32_t row, uint32_t column) {
  return U_val::access(U_val(), U_val(true, rows), int(row), int(column)).toStdString();
}

}  // namespace

TEST_CASE("The Access table list is fixed, whatever the path", "[mdb]") {
  // Neither path names a database, yet both calls must succeed with the same six names in the same
  // order.
  for (const char16_t* path : {u"/no/such/show.mdb", u""}) {
    U_array* list = nullptr;
    REQUIRE(newMdbTableList(path, nullptr, &list) == 0);
    REQUIRE(list != nullptr);
    CHECK(list->refCount() == 1);
    // The list arrives with a single reference, and false hands that one over to held, which
    // releases it at the end of the loop body.
    U_val held(false, list);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < held.length(); ++i)
      names.push_back(U_val::access(U_val(), held, int(i), S::name).toStdString());
    const std::vector<std::string> expected = {"tb_Layout", "FireData", "ScriptData", "Shells", "Effects", "Events"};
    CHECK(names == expected);
  }
}

TEST_CASE("Inserting rows answers Ok only for the bridge's ok", "[mdb]") {
  BridgePlatform platform;
  CHECK_FALSE(platform.canWriteAccessDatabases());
  const std::string folder = newScratchFolder();
  SECTION("the real bridge refuses, and the database is unchanged") {
    ScopedEnv bridge("CORVEL3D_PROCBRIDGE", std::string(CORVEL_PROCBRIDGE));
    const std::string db = newFixture(folder);
    // The whole file is compared as bytes, so a change anywhere in the database would show, not
    // just one in tb_Layout.
    const std::string before = fileText(db);
    CHECK(platform.mdbInsertRows(wide(db).c_str(), u"INSERT INTO tb_Layout VALUES %ls",
                                 u"(1, 'a', 'b', 'c', 'd', 'e', 'f', 'g')") == 1);
    CHECK(fileText(db) == before);
  }
  SECTION("a stand-in bridge's answers") {
    ScopedEnv bridge("CORVEL3D_PROCBRIDGE", sourceTreeFile("tests/u/fake_procbridge.py"));
    struct Case {
      const char* answer;
      const char* exitCode;
      int expected;
    };
    // Success needs both the answer "ok" and exit status 0. An error text with status 0 gives 1,
    // and so does "ok" with status 103; the last row alone gives 0.
    for (const Case& c : {Case{"\"could not open the database\"", "0", 1}, Case{"error", "0", 1}, Case{"ok", "103", 1},
                          Case{"ok", "0", 0}}) {
      INFO(c.answer << " exit " << c.exitCode);
      // Both variables are set anew for each row before the call, as the fake bridge takes its
      // behaviour from them.
      ScopedEnv answer("FAKE_PROCBRIDGE_ANSWER", std::string(c.answer));
      ScopedEnv exitCode("FAKE_PROCBRIDGE_EXIT", std::string(c.exitCode));
      CHECK(platform.mdbInsertRows(u"show.mdb", u"INSERT INTO t VALUES %ls", u"(1)") == c.expected);
    }
  }
  SECTION("no bridge") {
    // Names a file that does not exist in the fresh folder, so a bridge that cannot be run must
    // come back as the plain failure 1.
    ScopedEnv bridge("CORVEL3D_PROCBRIDGE", folder + "/no-such-bridge");
    CHECK(platform.mdbInsertRows(u"show.mdb", u"INSERT INTO t VALUES %ls", u"(1)") == 1);
  }
}

TEST_CASE("Reading a table through the bridge", "[mdb]") {
  ScopedEnv bridge("CORVEL3D_PROCBRIDGE", std::string(CORVEL_PROCBRIDGE));
  const std::string db = newFixture(newScratchFolder());
  // Its address serves as a recognizable start value for out: if out still points here after a
  // call, the call did not write its output.
  U_array sentinel;
  U_array* out = &sentinel;
  SECTION("a table the database lacks leaves the output alone") {
    CHECK(readMdbTable(nullptr, wide(db).c_str(), u"FireData", u"", 4096, &out) == 1);
    CHECK(out == &sentinel);
    // A missing database file answers the same 1 as a missing table, so the caller cannot tell the
    // two apart by the result.
    CHECK(readMdbTable(nullptr, u"/no/such/show.mdb", u"t", u"", 4096, &out) == 1);
    CHECK(out == &sentinel);
  }
  SECTION("a present table comes back with its labels first") {
    REQUIRE(readMdbTable(nullptr, wide(db).c_str(), u"t", u"-", 4096, &out) == 0);
    // Must hold before rows takes over the pointer: sentinel lives on the stack and must not be
    // released through a value.
    REQUIRE(out != &sentinel);
    CHECK(out->refCount() == 1);
    U_val rows(false, out);
    // Row 0 holds the column labels a, b and c, so four rows mean three rows of data and row 1 is
    // the first of them. The "-" expected at row 2, column 0 is the same text as the fourth
    // argument above.
    REQUIRE(rows.length() == 4);
    CHECK(cell(out, 0, 0) == "a");
    CHECK(cell(out, 0, 1) == "b");
    CHECK(cell(out, 0, 2) == "c");
    CHECK(cell(out, 1, 1) == "1");
    CHECK(cell(out, 2, 0) == "-");
    CHECK(cell(out, 2, 1) == "42");
  }
}
