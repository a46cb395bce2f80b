// Reading tables through the bridge and ODBC, on SQLite databases built by
// the test: field widths, NULLs, odd table names, and the checks that keep
// a request from steering the connection or the statement.
#include <catch.hpp>

#include <climits>
#include <cmath>

#include "bridge/u_procbridge_args.h"
#include "bridge/u_procbridge_odbc.h"
#include "bridge/u_procbridge_operations.h"
#include "bridge_test_support.h"
#include "u/script/u_procbridge.h"
#include "u/value/u_symbols.h"

using namespace bridge_test;

namespace {

// Runs through a to z again and again, so a shorter result is the beginning of a longer one:
// letters(511) is what remains of letters(600) when it is cut there.
std::string letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
  return s;
}
std::string repeated(const std::string& piece, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

// The table through the launcher, which finds the bridge beside this program.
U_val readTable(const std::string& scratch, const std::string& request) {
  ScopedEnv noOverride("CORVEL3D_PROCBRIDGE", std::nullopt);
  U_procbridgeOptions options;
  options.tempFolder = scratch;
  // The request here is just the argument array. The launcher is given the function's symbol
  // separately and a folder for its temporary files.
  return U::runProcbridge(S::newMdbTableCsv, U::read(U_string::fromUtf8String(request).c_str()), options);
}

}  // namespace

TEST_CASE("The launcher finds the built bridge beside the program", "[bridge]") {
  CHECK(U::procbridgeExePath().toStdString() == bridgeProgram());
}

TEST_CASE("A table reads as rows of texts, cut to the field width", "[bridge]") {
  Scratch scratch;
  std::string db = scratch.path("f.sqlite");
  makeFixture(db);
  // A width w leaves room for w - 1 characters: 601 keeps all 600 letters and 600.9 counts as 600
  // and keeps 599. A width of 0, a negative one, a text or a missing one keeps 511.
  const std::string whole = letters(600), cut = letters(511);
  const std::string unicode = "caf\u00e9 \u20ac \U0001F600", escapes = "say \"hi\" \\ back\nnext";
  const std::string digits5000 = repeated("0123456789", 500), digits4095 = digits5000.substr(0, 4095);
  // 104858 pieces of ten give 1048580 characters, cut to 1048575, which is one less than the
  // largest width of 1048576.
  const std::string lettersAtCap = repeated("abcdefghij", 104858).substr(0, 1048575);
  const std::string letters4095 = lettersAtCap.substr(0, 4095);
  struct Case {
    const char* table;
    const char* nullText;
    // Readable form of the fourth element, put into the request as it stands. An empty string
    // leaves the element out, and one with its own quotes sends a text instead of a number.
    const char* width;
    // The row of column names comes first, so the empty table still expects one row.
    Rows expected;
  };
  // clang-format off
  Case cases[] = {
      {"t", "-", "1000", {{"a", "b", "c"}, {whole, "1", unicode}, {"-", "42", escapes}, {"", "-", "-"}}},
      {"t", "-", "0", {{"a", "b", "c"}, {cut, "1", unicode}, {"-", "42", escapes}, {"", "-", "-"}}},
      {"t", "", "-5", {{"a", "b", "c"}, {cut, "1", unicode}, {"", "42", escapes}, {"", "", ""}}},
      {"t", "-", "4096.0", {{"a", "b", "c"}, {whole, "1", unicode}, {"-", "42", escapes}, {"", "-", "-"}}},
      {"t", "-", "600.9", {{"a", "b", "c"}, {letters(599), "1", unicode}, {"-", "42", escapes}, {"", "-", "-"}}},
      {"t", "-", "601", {{"a", "b", "c"}, {whole, "1", unicode}, {"-", "42", escapes}, {"", "-", "-"}}},
      {"t", "-", "\"1000\"", {{"a", "b", "c"}, {cut, "1", unicode}, {"-", "42", escapes}, {"", "-", "-"}}},
      {"t", "NULL", "", {{"a", "b", "c"}, {cut, "1", unicode}, {"NULL", "42", escapes}, {"", "NULL", "NULL"}}},
      {"empty", "-", "4096", {{"a", "b", "c"}}},
      {"we\\\"ird t", "-", "4096", {{"x"}, {"w"}}},
      {"long", "", "4096", {{"a"}, {digits4095}, {letters4095}}},
      {"long", "", "4096.0", {{"a"}, {digits4095}, {letters4095}}},
      // The width counts as at most 1,048,576 characters.
      {"long", "", "2000000", {{"a"}, {digits5000}, {lettersAtCap}}},
      {"long", "", "1000000000000.0", {{"a"}, {digits5000}, {lettersAtCap}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.table << " width " << c.width << " null " << c.nullText);
    // The space before the width is added just when there is one, so a missing width gives an
    // array of three elements.
    std::string request = "[" + readableText(db) + " \"" + c.table + "\" " + readableText(c.nullText) +
                          (*c.width ? " " : "") + c.width + "]";
    Rows rows = rowsOf(readTable(scratch.path(), request));
    // The sizes are required and not merely checked, because the loops index the expected rows by
    // the positions of the actual ones.
    REQUIRE(rows.size() == c.expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      INFO("row " << i);
      REQUIRE(rows[i].size() == c.expected[i].size());
      for (size_t j = 0; j < rows[i].size(); ++j) {
        // Cells can run to a million characters, and the length shows at once where a cut went
        // wrong.
        INFO("column " << j << " length " << rows[i][j].size());
        CHECK(rows[i][j] == c.expected[i][j]);
      }
    }
  }
}

TEST_CASE("A read that fails ends with exit 102 and says where", "[bridge]") {
  Scratch scratch;
  std::string db = scratch.path("f.sqlite");
  makeFixture(db);
  // The folder carries an accepted extension, so it can be refused just for not being a file. The
  // notes file below is the opposite: it exists, but its extension is wrong.
  std::filesystem::create_directory(scratch.path("folder.sqlite"));
  writeText(scratch.path("notes.txt"), "x");
  // Lies in the request's folder and does not exist yet, so the answer path cannot be what makes a
  // case fail.
  const std::string answer = readableText(scratch.path("out.txt"));
  struct Case {
    const char* what;
    std::string args;
    std::string line;  // the line before the failure, empty when the last progress line is it
    int lastProgress;  // 0: no ODBC step was taken
  };
  // clang-format off
  Case cases[] = {
      {"an unknown table", "[" + readableText(db) + " \"nope\" \"-\" 0]", "", 5},
      {"a 256-character name", "[" + readableText(db) + " \"" + letters(256) + "\" \"-\" 0]", "", 5},
      {"a 257-character name", "[" + readableText(db) + " \"" + letters(257) + "\" \"-\" 0]",
       "newMdbTableCsv_impl() table name is longer than 256 characters", 0},
      {"a semicolon", "[" + readableText(db + ";Driver=x.sqlite") + " \"t\" \"-\" 0]",
       "newMdbTableCsv_impl() database path holds ';', '{', '}' or a control character", 0},
      {"a brace", "[" + readableText(scratch.path("{x}.sqlite")) + " \"t\" \"-\" 0]",
       "newMdbTableCsv_impl() database path holds ';', '{', '}' or a control character", 0},
      {"a line feed", "[\"" + scratch.path("a\\nb.sqlite") + "\" \"t\" \"-\" 0]",
       "newMdbTableCsv_impl() database path holds ';', '{', '}' or a control character", 0},
      {"a path too long", "[" + readableText(scratch.path(letters(600) + ".sqlite")) + " \"t\" \"-\" 0]",
       "newMdbTableCsv_impl() database path is too long for the connection string", 0},
      {"a missing database", "[" + readableText(scratch.path("new.sqlite")) + " \"t\" \"-\" 0]",
       "newMdbTableCsv_impl() database path does not name an existing file", 0},
      {"a folder", "[" + readableText(scratch.path("folder.sqlite")) + " \"t\" \"-\" 0]",
       "newMdbTableCsv_impl() database path does not name an existing file", 0},
      {"another kind of file", "[" + readableText(scratch.path("notes.txt")) + " \"t\" \"-\" 0]",
       "newMdbTableCsv_impl() database path does not end in .mdb, .accdb or .sqlite", 0},
      {"a number as the path", "[5 \"t\" \"-\" 0]",
       "newMdbTableCsv_impl() arguments are not [database path, table, null text, width]", 0},
      {"a symbol as the table", "[" + readableText(db) + " t \"-\" 0]",
       "newMdbTableCsv_impl() arguments are not [database path, table, null text, width]", 0},
      {"no null text", "[" + readableText(db) + " \"t\"]",
       "newMdbTableCsv_impl() arguments are not [database path, table, null text, width]", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    std::filesystem::remove(scratch.path("in.txt"));
    Run run = runRequest(scratch.path("in.txt"), "[" + answer + " newMdbTableCsv " + c.args + "]");
    CHECK(run.exitCode == 102);
    std::vector<std::string> lines = run.lines();
    REQUIRE(lines.size() >= 2);
    CHECK(lines.back() == "ERROR: newMdbTableCsv_impl failed, return 102");
    // Finds the last numbered step in the log and where it stands. A line has to match in full:
    // "newMdbTableCsv_impl() 5" counts as step 5, while a message with the same prefix does not.
    int lastProgress = 0;
    size_t lastProgressAt = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      for (int step = 1; step <= 8; ++step)
        if (lines[i] == "newMdbTableCsv_impl() " + std::to_string(step)) lastProgress = step, lastProgressAt = i;
    }
    // A 0 shows that the arguments were refused before the first step. The 256-character name
    // passes the length check and gets as far as the unknown table does, to step 5.
    CHECK(lastProgress == c.lastProgress);
    if (c.line.empty()) {
      // Only the driver's own words may stand between the step and the end.
      for (size_t i = lastProgressAt + 1; i + 1 < lines.size(); ++i)
        CHECK(lines[i].rfind("newMdbTableCsv_impl() driver says ", 0) == 0);
    } else {
      // The reason stands directly before the closing ERROR line.
      CHECK(lines[lines.size() - 2] == c.line);
    }
    // A failed read must not leave even an empty answer file behind.
    CHECK_FALSE(exists(scratch.path("out.txt")));
  }
  // No driver was asked to create a database.
  CHECK_FALSE(exists(scratch.path("new.sqlite")));
}

TEST_CASE("The connection string is bounded and names the driver by the file's extension", "[bridge]") {
  Scratch scratch;
  std::u16string out;
  // The driver's part of the string, measured on a short path.
  for (const char* name : {"a.sqlite", "b.mdb", "c.MDB", "d.Accdb"}) writeText(scratch.path(name), "");
  struct Case {
    const char* name;
    // The keyword that introduces the path; it differs between the SQLite and the Access driver.
    const char16_t* key;
    const char* driver;
  };
  // clang-format off
  Case cases[] = {
      {"a.sqlite", u";Database=", "libsqlite3odbc.so"},
      {"b.mdb", u";DBQ=", "libmdbodbcW.so"},
      {"c.MDB", u";DBQ=", "libmdbodbcW.so"},
      {"d.Accdb", u";DBQ=", "libmdbodbcW.so"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    std::u16string path = U_string::fromUtf8String(scratch.path(c.name));
    REQUIRE(U_procbridge::connectionStringFor(u"test", path, &out) == 0);
    // The driver is given by an absolute path and not by a configured name.
    CHECK(out.rfind(u"DRIVER=/", 0) == 0);
    CHECK(out.size() > path.size());
    // The path ends the string unaltered, with nothing after it.
    CHECK(out.substr(out.size() - path.size()) == path);
    std::string utf8 = U_string::toUtf8String(out.c_str());
    // The slash in front and the key behind pin down the whole file name, as in
    // "/libmdbodbcW.so;DBQ=".
    CHECK(utf8.find(std::string("/") + c.driver + U_string::toUtf8String(c.key)) != std::string::npos);
  }

  // A path whose string takes exactly the limit is accepted, one character
  // more is not (nothing is cut).
  std::u16string shortPath = U_string::fromUtf8String(scratch.path("a.sqlite"));
  REQUIRE(U_procbridge::connectionStringFor(u"test", shortPath, &out) == 0);
  // All that is not the path. It stays the same for every .sqlite path, so the limit less this
  // amount is the longest path that fits.
  size_t overhead = out.size() - shortPath.size();
  size_t room = U_procbridge::kMaxConnectionChars - overhead;
  std::string folder = scratch.path();
  // One file name may hold just 255 bytes on common Linux file systems, so the length is built
  // from nested folders. Each adds 151 characters with its slash, which leaves between 50 and 200
  // for the file once one has been added.
  while (room - folder.size() > 200) {
    folder += "/" + letters(150);
    std::filesystem::create_directory(folder);
  }
  // Takes off 1 for the slash and 7 for ".sqlite": with 120 characters left, the name gets 112
  // letters and the path comes to exactly the room there is.
  std::string fitting = folder + "/" + std::string(room - folder.size() - 1 - 7, 'f') + ".sqlite";
  REQUIRE(fitting.size() == room);
  writeText(fitting, "");
  // Replaces the 7 characters of ".sqlite" by 8, one more than fits. The file is created as well,
  // so a missing file cannot be the cause of the refusal.
  std::string longer = fitting.substr(0, fitting.size() - 7) + "g.sqlite";
  writeText(longer, "");
  CHECK(U_procbridge::connectionStringFor(u"test", U_string::fromUtf8String(fitting), &out) == 0);
  CHECK(out.size() == U_procbridge::kMaxConnectionChars);
  CHECK(U_procbridge::connectionStringFor(u"test", U_string::fromUtf8String(longer), &out) == 1);
  // A lone surrogate names no file.
  std::u16string lone = shortPath.substr(0, shortPath.size() - 8) + u"\xD800.sqlite";
  // Taking 8 units off removes "a.sqlite", so the folder still exists and the extension is still
  // accepted; the unpaired surrogate is all that is wrong.
  CHECK(U_procbridge::connectionStringFor(u"test", lone, &out) == 1);
}

TEST_CASE("Field widths and select statements", "[bridge]") {
  // Fractions are cut towards zero, so 4096.9 gives 4096 and -7.5 gives -7. Large values stop at
  // 1048576, negative ones are passed on down to INT_MIN, and what is not a number, NaN included,
  // gives 0.
  struct Width {
    U_val value;
    int expected;
  };
  // clang-format off
  Width widths[] = {
      {U_val(4096), 4096},     {U_val(4096.0), 4096},     {U_val(4096.9), 4096},   {U_val(-5), -5},
      {U_val(-0.5), 0},        {U_val(-7.5), -7},         {U_val(1048576), 1048576}, {U_val(1048577), 1048576},
      {U_val(2147483647), 1048576}, {U_val(1e300), 1048576}, {U_val(-1e300), INT_MIN},   {U_val(u"4096"), 0},
      {U_val(), 0},            {U_val(true), 0},          {U_val(std::nan("")), 0},
  };
  // clang-format on
  for (const Width& w : widths) {
    INFO(w.value);
    CHECK(U_procbridge::fieldWidth(w.value) == w.expected);
  }

  // The name goes between double quotes and each quote inside it is doubled, so we"ird t becomes
  // "we""ird t". A name that tries to close the quote and add a statement thus stays one
  // identifier.
  struct Statement {
    std::u16string table;
    std::u16string expected;  // empty: refused
  };
  // clang-format off
  Statement statements[] = {
      {u"t", u"SELECT * FROM \"t\""},
      {u"we\"ird t", u"SELECT * FROM \"we\"\"ird t\""},
      {u"\"; DROP TABLE t; --", u"SELECT * FROM \"\"\"; DROP TABLE t; --\""},
      {u"[a]", u"SELECT * FROM \"[a]\""},
      {std::u16string(256, u'x'), u"SELECT * FROM \"" + std::u16string(256, u'x') + u"\""},
      {std::u16string(257, u'x'), u""},
  };
  // clang-format on
  for (const Statement& s : statements) {
    INFO(U_string::toUtf8String(s.table.c_str()));
    // Starts with a known text so that a refused name can be seen to leave the output as it was.
    std::u16string out = u"unchanged";
    CHECK(U_procbridge::selectStatementFor(s.table, &out) == (s.expected.empty() ? 1 : 0));
    CHECK(out == (s.expected.empty() ? u"unchanged" : s.expected));
  }
}
