// Printing tables to files, read back as a person's programs read them: CSV
// and tab-separated text through Python's csv module and byte checks, XLSX
// through openpyxl, PDF through poppler (pdfinfo, pdftotext, pdftoppm). Also
// the page plans, the break test and section titles, and that no print
// leaves the table changed, detached or with a selection, whether it works,
// fails half way or cannot write its file.
#include <catch.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session/vey_edit_session.h"
#include "app/show/parts/vey_aux_parts.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "session/print_test_support.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"

using Vey_tables::KindScript;

namespace {

// Interning yields one symbol object for each name, so a result can be compared by pointer, as
// showOnly does with the column keys.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// A script table of two plain text columns a and b (titles "A" and "B").
void useTwoColumns(Vey_editSession* s) {
  // The keys a and b are what addCells must use for its cells. The two bars before each name do
  // not reach the output: the files below carry the plain titles A and B.
  U_val t = U::read(
      u"{[tableColumns [{[name \"||A\"] [propertyKey a] [formatFuncName formatAddressingComponent]}"
      u" {[name \"||B\"] [propertyKey b] [formatFuncName formatAddressingComponent]}]]}");
  s->table()->setTableTemplate(t.getMapZ());
}

// Two rows of cells.
void addCells(PrintShow& f, const std::u16string& a1, const std::u16string& b1) {
  // Only the first row varies. The fixed second row x, y shows that quoting, dropped tabs or
  // replaced characters in the first row do not spill into the next line.
  U_val rows =
      U_val::newArray({U_val::newMap({sym(u"a"), U_val::newText(a1.c_str()), sym(u"b"), U_val::newText(b1.c_str())}),
                       U_val::newMap({sym(u"a"), U_val::newText(u"x"), sym(u"b"), U_val::newText(u"y")})});
  // A failure here ends the test case, so a later byte comparison cannot fail merely because the
  // rows were never added.
  REQUIRE(f.session(KindScript)->addRows(rows.getArrayZ(), false) == Ok);
}

std::string bytesOf(const std::string& path) { return fileText(path); }

// The grid Python's csv module reads from the file (delimiter and encoding
// given), one row a line, cells joined by "|".
std::string pythonGrid(const std::string& path, const char* delimiter, const char* encoding) {
  // newline='' hands the line endings to the csv module untouched. For tab-separated text
  // QUOTE_NONE makes a double quote an ordinary character, since the txt format writes quotes as
  // they are; with the module's default, a field that begins with one would be read as quoted.
  std::string script =
      "import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding=sys.argv[3]) as f:\n"
      "  for row in csv.reader(f, delimiter=sys.argv[2]" +
      std::string(*delimiter == '\t' ? ", quoting=csv.QUOTE_NONE" : "") +
      "):\n"
      "    print('|'.join(row))\n";
  // The script is written beside the file it reads, so that folder must be writable. The single
  // quotes in the command carry a tab or comma to Python as one argument.
  std::string scriptPath = path + ".read.py";
  writeText(scriptPath, script);
  return runTool("/usr/bin/python3 '" + scriptPath + "' '" + path + "' '" + delimiter + "' " + encoding);
}

// Only these columns of the script table shown.
void showOnly(Vey_editSession* s, std::initializer_list<const char16_t*> keys) {
  // Columns are hidden while the loop walks the table's own column indexes, so it relies on
  // hideColumn leaving the count and the indexes as they are.
  for (uint32_t i = 0; i < s->table()->numColumns(); ++i) {
    U_symbol* key = nullptr;
    s->table()->columnKeyAt(i, &key);
    bool keep = false;
    for (const char16_t* k : keys) keep = keep || key == sym(k);
    // The line number column keeps its state whatever keys are given, because it is no column a
    // test would name.
    if (!keep && !s->columns().isLineNumberColumn(i)) s->tableEditor().hideColumn(int32_t(i));
  }
}

}  // namespace

// Catch runs the case from the top for each leaf section, so each one starts with a new show and
// these two rows. A section that needs other cells builds a second show g instead of adding to the
// rows of f.
TEST_CASE("Text files: quoting, tabs, encodings and line endings", "[session][print]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  useTwoColumns(s);
  addCells(f, u"a,b", u"He said \"hi\"");

  SECTION("csv quotes a comma and a double quote, txt drops tabs and never quotes") {
    const std::string csv = f.path("grid.csv"), txt = f.path("grid.txt");
    // The second argument chooses the line ending: 1 writes CR, 2 writes CR LF and 3 writes LF, as
    // the expected bytes in this case show. The last argument is the blueprint; null prints the
    // table as it stands.
    REQUIRE(s->printing().printTable(wide(csv).c_str(), 3, S::utf8NoBom.get(), S::csv.get(), nullptr) == Ok);
    // The comma puts a,b in quotes. The quotes around hi are doubled and the cell is quoted as a
    // whole, so it ends in three quotes: two for the one in the text and one that closes the cell.
    // Cells with neither character stay bare.
    CHECK(bytesOf(csv) == "A,B\n\"a,b\",\"He said \"\"hi\"\"\"\nx,y\n");
    CHECK(pythonGrid(csv, ",", "utf-8") == "A|B\na,b|He said \"hi\"\nx|y\n");
    REQUIRE(s->printing().printTable(wide(txt).c_str(), 3, S::utf8NoBom.get(), S::txt.get(), nullptr) == Ok);
    CHECK(bytesOf(txt) == "A\tB\na,b\tHe said \"hi\"\nx\ty\n");
    CHECK(pythonGrid(txt, "\t", "utf-8") == "A|B\na,b|He said \"hi\"\nx|y\n");
    // Each successful print opens its file once, in the order of the prints.
    CHECK((f.platform->opened == std::vector<std::string>{csv, txt}));
  }
  SECTION("a cell's tab is dropped in txt; a path without a known extension gets the format's") {
    PrintShow g;
    useTwoColumns(g.session(KindScript));
    addCells(g, u"tab\there", u"plain");
    const std::string stem = g.path("noext");
    REQUIRE(g.session(KindScript)
                ->printing()
                .printTable(wide(stem).c_str(), 3, S::utf8NoBom.get(), S::txt.get(), nullptr) == Ok);
    // The tab inside the cell is removed, not turned into a blank, so the only tab left in that
    // line is the separator before plain. With it kept, the row would read as three columns.
    CHECK(bytesOf(stem + ".txt") == "A\tB\ntabhere\tplain\nx\ty\n");
  }
  SECTION("encodings, marks and line endings") {
    struct Case {
      const char* what;
      U_symbol* encoding;
      int lineEnding;
      std::string expected;
    };
    // Both lengths are given by hand because a string built from a bare literal ends at its first
    // zero byte, and here every second byte is zero. The ten bytes are the five characters A,
    // comma, B, CR and LF.
    const std::string u16 = std::string("\xFF\xFE", 2) + std::string("A\0,\0B\0\r\0\n\0", 10);
    // The mark stands in a literal of its own because a hex escape takes in all hex digits after
    // it, and the A of the title would become part of BF. The e acute is C3 A9 in UTF-8 and E9 in
    // code page 1252, the euro sign E2 82 AC and 80. ASCII has neither, hence the question marks.
    const Case cases[] = {
        {"utf8Bom with CR LF", S::utf8Bom.get(), 2,
         "\xEF\xBB\xBF"
         "A,B\r\n\xC3\xA9,\xE2\x82\xAC\r\nx,y\r\n"},
        {"utf8NoBom with CR", S::utf8NoBom.get(), 1, "A,B\r\xC3\xA9,\xE2\x82\xAC\rx,y\r"},
        {"ascii writes ? for both", S::ascii.get(), 3, "A,B\n?,?\nx,y\n"},
        {"codePage1252 holds the e acute and the euro sign", S::codePage1252.get(), 3, "A,B\n\xE9,\x80\nx,y\n"},
        {"an unknown encoding is ASCII without a mark", sym(u"klingon"), 3, "A,B\n?,?\nx,y\n"},
    };
    PrintShow g;
    useTwoColumns(g.session(KindScript));
    addCells(g, u"\u00e9", u"\u20ac");
    // All the cases write to the same path, so each print must replace the file whole: bytes left
    // over from the longer UTF-8 output would show in the shorter ASCII one.
    for (const Case& c : cases) {
      INFO(c.what);
      const std::string path = g.path("enc.csv");
      REQUIRE(g.session(KindScript)
                  ->printing()
                  .printTable(wide(path).c_str(), c.lineEnding, c.encoding, S::csv.get(), nullptr) == Ok);
      CHECK(bytesOf(path) == c.expected);
    }
    // Nested in the section above, this part goes on with the same show g and its two special
    // characters after the loop has run.
    SECTION("utf16Bom: FF FE, two bytes a character, low byte first") {
      const std::string path = g.path("wide.csv");
      REQUIRE(g.session(KindScript)
                  ->printing()
                  .printTable(wide(path).c_str(), 2, S::utf16Bom.get(), S::csv.get(), nullptr) == Ok);
      const std::string bytes = bytesOf(path);
      CHECK(bytes.substr(0, u16.size()) == u16);
      // The question marks only stand in for the two special characters to get the count: 15
      // characters of one 16-bit unit each, plus the two bytes of the mark, make 32 bytes.
      CHECK(bytes.size() == 2 + 2 * std::string("A,B\r\n?,?\r\nx,y\r\n").size());
      // Python's utf-16 codec takes the byte order from the mark and drops it, so a missing mark
      // or swapped bytes would change the grid.
      CHECK(pythonGrid(path, ",", "utf-16") == "A|B\n\u00e9|\u20ac\nx|y\n");
    }
  }
  SECTION("a table without rows writes the title row and one line ending") {
    PrintShow g;
    useTwoColumns(g.session(KindScript));
    const std::string path = g.path("empty.csv");
    REQUIRE(g.session(KindScript)
                ->printing()
                .printTable(wide(path).c_str(), 2, S::utf8NoBom.get(), S::csv.get(), nullptr) == Ok);
    CHECK(bytesOf(path) == "A,B\r\n");
  }
  SECTION("an unknown format writes nothing and answers 1") {
    const std::string path = f.path("grid.doc");
    // An unknown format is refused, while an unknown encoding falls back to ASCII. The path
    // already ends in .doc, so this is where a file would have appeared.
    CHECK(s->printing().printTable(wide(path).c_str(), 3, S::utf8NoBom.get(), sym(u"doc"), nullptr) == 1);
    CHECK_FALSE(std::filesystem::exists(path));
    CHECK(f.platform->opened.empty());
  }
}

// The checks after the sections run at the end of each of them, so hiding, consolidation and
// filter must each be undone by the print that applied them.
TEST_CASE("Text files hold the blueprint's columns and consolidation, and the table stays", "[session][print]") {
  PrintShow f;
  BlueprintStandInSession* s = f.session(KindScript);
  // The order of the keys here does not matter: the files show Part Number, Position, Group, which
  // is the table's own column order.
  showOnly(s, {u"position", u"partNumber", u"group"});
  f.add(KindScript,
        u"[{[position P1] [partNumber A] [group [g1]]} {[position P1] [partNumber B] [group [g1]]}"
        u" {[position P2] [partNumber C]}]");
  s->columns().fitColumnWidths(800, 10);
  // The phrase text can be null when no filter is set. Null and the empty text count as the same,
  // here and in the comparison at the end.
  const std::string before = s->tableEditor().tablePhraseText() ? u8(s->tableEditor().tablePhraseText()) : "";
  // Counted after showOnly, so the state to come back to is the narrowed table and not the full
  // set of script columns.
  const int shownBefore = int(s->columns().displayedColumns().size());

  SECTION("a hidden column is never written") {
    const std::string path = f.path("hidden.csv");
    U_val blueprint = U::read(u"{[hide [partNumber]] [caption Night]}");
    REQUIRE(s->printing().printTable(wide(path).c_str(), 3, S::utf8NoBom.get(), S::csv.get(), blueprint.getMapZ()) ==
            Ok);
    CHECK(s->applied == 1);
    const std::string grid = pythonGrid(path, ",", "utf-8");
    CHECK(contains(grid, "Part Number|Position|Group\n") == false);
    CHECK(contains(grid, "Position|Group\n"));
    CHECK_FALSE(contains(grid, "Part Number"));
    CHECK_FALSE(contains(grid, "|A|"));
  }
  SECTION("a consolidated group is one row") {
    const std::string path = f.path("grouped.txt");
    U_val blueprint = U::read(u"{[consolidation groups]}");
    REQUIRE(s->printing().printTable(wide(path).c_str(), 3, S::utf8NoBom.get(), S::txt.get(), blueprint.getMapZ()) ==
            Ok);
    const std::string grid = pythonGrid(path, "\t", "utf-8");
    // The two P1 rows share group g1 and become one line, and the P2 row has no group and keeps
    // its own. With the title row that makes three line endings.
    CHECK(std::count(grid.begin(), grid.end(), '\n') == 3);
    // The consolidation the blueprint asked for must not remain in the session's format slot once
    // the file is written.
    CHECK(s->tableFormatSlot()->valAtIndex(0).isUndefined());
  }
  SECTION("the blueprint's filter holds for the file only") {
    const std::string path = f.path("filtered.xlsx");
    U_val blueprint = U::read(u"{[filter \"P2\"] [caption Night]}");
    REQUIRE(s->printing().printTable(wide(path).c_str(), 3, S::utf8NoBom.get(), S::xlsx.get(), blueprint.getMapZ()) ==
            Ok);
    std::string cells = runTool(
        "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
        "print([[c.value for c in r] for r in ws.iter_rows()])\" '" +
        path + "'");
    // Only the P2 row passes the filter. Its missing group comes back as None, so the cell holds
    // no text that stands for an undefined value.
    CHECK(cells == "[['Part Number', 'Position', 'Group'], ['C', 'P2', None]]\n");
  }
  // The table as it was.
  CHECK((s->tableEditor().tablePhraseText() ? u8(s->tableEditor().tablePhraseText()) : "") == before);
  // Two of the blueprints carry the caption Night, which must not stay behind as the label of an
  // applied blueprint.
  CHECK(s->columns().appliedBlueprintLabel() == nullptr);
  CHECK(int(s->columns().displayedColumns().size()) == shownBefore);
  // All three rows are assembled again, although the grouped file held two and the filtered one a
  // single row.
  CHECK(s->assembledRows()->length() == 3);
}

TEST_CASE("XLSX: one sheet, titles in row 1, numbers as numbers and the rest as strings", "[session][print]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  useTwoColumns(s);
  addCells(f, u"12.5", u"He said \"hi\"");
  // The path ends in a known extension that is not the one of the format. It is replaced, not
  // added to, so the file to look for is book.xlsx.
  const std::string path = f.path("book.csv");
  REQUIRE(s->printing().printTable(wide(path).c_str(), 3, S::utf8NoBom.get(), S::xlsx.get(), nullptr) == Ok);
  const std::string book = f.path("book.xlsx");
  REQUIRE((f.platform->opened == std::vector<std::string>{book}));
  std::string read = runTool(
      "/usr/bin/python3 -c \"import openpyxl,sys; wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.active; "
      "print(len(wb.sheetnames)); "
      "print([[(c.value, c.data_type) for c in r] for r in ws.iter_rows()])\" '" +
      book + "'");
  // The cell was added as the text 12.5 and comes back with type n, so the writer recognises a
  // number by its text. Everything else, titles included, is type s.
  CHECK(read == "1\n[[('A', 's'), ('B', 's')], [(12.5, 'n'), ('He said \"hi\"', 's')], [('x', 's'), ('y', 's')]]\n");
}

TEST_CASE("A failed write answers 1, opens nothing and keeps the previous file", "[session][print]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  useTwoColumns(s);
  addCells(f, u"new", u"rows");
  SECTION("a folder that does not exist") {
    for (U_symbol* format : {S::csv.get(), S::xlsx.get(), S::pdf.get()}) {
      INFO(nameOf(format));
      // Nothing creates the folder missing, so each of the three writers meets a path it cannot
      // open. The extension already fits the format, which keeps the path as given.
      const std::string path = f.path("missing/out." + nameOf(format));
      CHECK(s->printing().printTable(wide(path).c_str(), 3, S::utf8NoBom.get(), format, nullptr) == 1);
      CHECK(f.platform->opened.empty());
    }
  }
  SECTION("an unwritable folder keeps the old file") {
    const std::string folder = f.path("locked");
    std::filesystem::create_directories(folder);
    writeText(folder + "/old.csv", "old export\n");
    // Read and execute still let the test look at old.csv, but without the write bit no file can
    // be created, renamed or removed in the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root is not bound by permission bits. If the probe file can be created, the lock has no
    // effect for this user and the checks are skipped, as they would fail for a reason that has
    // nothing to do with printing.
    const bool rootIgnoresPermissions = std::ofstream(folder + "/probe").good();
    if (!rootIgnoresPermissions) {
      // Only the folder is locked; the mode of old.csv itself is unchanged. The expected answer of
      // 1 thus rests on the print having to create a file in the folder, and not on writing over
      // the old one in place.
      CHECK(s->printing().printTable(wide(folder + "/old.csv").c_str(), 3, S::utf8NoBom.get(), S::csv.get(), nullptr) ==
            1);
      CHECK(s->printing().printTable(wide(folder + "/old.xlsx").c_str(), 3, S::utf8NoBom.get(), S::xlsx.get(),
                                     nullptr) == 1);
      CHECK(bytesOf(folder + "/old.csv") == "old export\n");
      CHECK(f.platform->opened.empty());
    }
    // The entries of a folder without write permission cannot be removed, so it is given back for
    // clearing up. The checks above are CHECK and not REQUIRE, which would leave the test before
    // this line.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  }
}

TEST_CASE("Page plans, pixels and page settings", "[session][print]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  K_printerApi* printer = f.platform->createPrinter();
  // Orientation 1 is portrait and 2 landscape; size kind 1 is Letter and 2 is A4. The em is in
  // points and the padding in multiples of it.
  struct Case {
    const char* what;
    int32_t orientation, sizeKind;
    double em, padding;
    int32_t rowsThatFit;
  };
  const Case cases[] = {
      {"Letter landscape, E 10, p 0.3", 2, 1, 10, 0.3, 28},
      {"Letter portrait", 1, 1, 10, 0.3, 38},
      {"A4 portrait", 1, 2, 10, 0.3, 41},
      {"Letter portrait, E 12, p 0.8", 1, 1, 12, 0.8, 20},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // The plan reads the em size from the printer and not from its arguments, so it has to be set
    // before each plan.
    printer->setEmToPoints(c.em);
    Vey_editSession::TablePagePlan plan;
    REQUIRE(s->printing().planTablePages(printer, c.orientation, c.sizeKind, nullptr, c.padding, &plan) == Ok);
    // This is the room on a page and not the number of rows printed: the table is still empty
    // here. A larger em and padding bring Letter portrait from 38 down to 20.
    CHECK(plan.rowsThatFit == c.rowsThatFit);
    // A table without rows still plans one page, so that its header gets printed.
    CHECK(plan.pageCount == 1);
  }
  SECTION("the page sizes of the document, not the library's") {
    Vey_editSession::TablePagePlan plan;
    s->printing().planTablePages(printer, 1, 2, nullptr, 0.3, &plan);
    // At 72 points an inch this is 8.267 by 11.692 inches. The comparison is exact, so A4 sizes
    // rounded another way, such as 595.28 by 841.89, would fail.
    CHECK(plan.pageWidth == 595.224);
    CHECK(plan.pageHeight == 841.824);
    s->printing().planTablePages(printer, 2, 1, nullptr, 0.3, &plan);
    CHECK(plan.pageWidth == 792);
    // 25.92 comes off on both sides and 13.92 once more, which leaves 792 - 51.84 - 13.92 = 726.24
    // points.
    CHECK(plan.contentWidth == Approx(792 - 2 * 25.92 - 13.92));
  }
  SECTION("pixels of 300 dots per inch") {
    // A dot is 72 / 300 = 0.24 points, and lengths snap to whole dots. 3 points are 12.5 dots and
    // become 12, or 2.88; 10 points are 41.67 dots and become 42, or 10.08; 8 points are 33.33
    // dots and become 33, or 7.92.
    CHECK(Vey_sessionPrinting::printPixels(3) == Approx(2.88));
    CHECK(Vey_sessionPrinting::printPixels(10) == Approx(10.08));
    CHECK(Vey_sessionPrinting::printPixels(8) == Approx(7.92));
  }
  SECTION("a page too small for a data row is one page of the header") {
    printer->setEmToPoints(72);
    // The two rows are there so that the count of zero below comes from the page being too small
    // and not from an empty table.
    f.add(KindScript, u"[{[position P1]} {[position P2]}]");
    Vey_editSession::TablePagePlan plan;
    s->printing().planTablePages(printer, 2, 1, nullptr, 2, &plan);
    // Two of the rows that fit are not data rows: where 28 fit, a full page takes 26. With two or
    // fewer none is left for data, and the plan is a single page of zero rows, since further pages
    // would not get on either.
    CHECK(plan.rowsThatFit <= 2);
    CHECK(plan.pageCount == 1);
    CHECK((plan.rowCounts == std::vector<int32_t>{0}));
  }
  // The section below lets printTable do the printing and needs no printer of its own, so this one
  // is released first.
  K_releasePrinter(&printer);

  SECTION("em size and padding are clamped; the blueprint overrides the user's settings of the right kind") {
    // The first setting shows the defaults: landscape, Letter, em 10, padding 0.3. The em is held
    // between 2 and 72 and the padding between 0 and 2. A value of the wrong kind, such as the
    // symbol twelve or the text 0.5, and an unknown name, such as upright or a3, are passed over
    // and the default holds.
    struct Setting {
      const char16_t* blueprint;
      const char* user;  // a per-user setting key, or null
      double userValue;
      int32_t orientation, sizeKind;
      double em, padding;
    };
    // clang-format off
    const Setting settings[] = {
        {u"{}",                                         nullptr,      0,   2, 1, 10, 0.3},
        {u"{[emToPoints 1]}",                           nullptr,      0,   2, 1, 2,  0.3},
        {u"{[emToPoints 100]}",                         nullptr,      0,   2, 1, 72, 0.3},
        {u"{[paddingRem 3]}",                           nullptr,      0,   2, 1, 10, 2},
        {u"{[paddingRem -1]}",                          nullptr,      0,   2, 1, 10, 0},
        {u"{[emToPoints twelve] [paddingRem \"0.5\"]}", nullptr,      0,   2, 1, 10, 0.3},
        {u"{}",                                         "emToPoints", 12,  2, 1, 12, 0.3},
        {u"{[emToPoints 14]}",                          "emToPoints", 12,  2, 1, 14, 0.3},
        {u"{[pageOrientation portrait] [pageSize a4]}", nullptr,      0,   1, 2, 10, 0.3},
        {u"{[pageOrientation upright] [pageSize a3]}",  nullptr,      0,   2, 1, 10, 0.3},
    };
    // clang-format on
    for (const Setting& c : settings) {
      INFO(u8(c.blueprint) << (c.user ? " with a user's setting" : ""));
      // Without this the user's em of 12 would live on into the later settings, which expect the
      // default of 10.
      f.app.perUserSettings.clear();
      if (c.user) f.app.perUserSettings[c.user] = U_val(c.userValue);
      U_val bp = U::read(c.blueprint);
      Vey_editSession::TablePageSettings got = s->printing().tablePageSettings(bp.getMapZ());
      CHECK(got.orientation == c.orientation);
      CHECK(got.sizeKind == c.sizeKind);
      CHECK(got.em == c.em);
      CHECK(got.padding == Approx(c.padding));
    }
    f.app.perUserSettings.clear();
    U_val titled = U::read(u"{[pageTitle Firing_Order] [pageBreak [[position] [position]]]}");
    Vey_editSession::TablePageSettings got = s->printing().tablePageSettings(titled.getMapZ());
    CHECK(got.title == sym(u"Firing_Order"));
    CHECK(stringified(got.pageBreak) == "[[position] [position]]");
    // Without a blueprint the page break is an empty array and not an undefined value, so its
    // length can be asked for without a test first.
    CHECK(s->printing().tablePageSettings(nullptr).pageBreak.getArrayZ()->length() == 0);
    U_val rules(false, Vey_sessionPrinting::newTablePageStyleRules(21, 2));
    CHECK(contains(stringified(rules), "[widthRem 5"));
    // These go through a whole print and not just the settings: with no blueprint, the user's
    // portrait setting turns the default Letter page to 612 by 792. The padding is above the limit
    // of 2 on purpose.
    f.app.perUserSettings["paddingRem"] = U_val(3.0);
    f.app.perUserSettings["pageOrientation"] = U_val(S::portrait.get());
    REQUIRE(s->printing().printTable(wide(f.path("portrait.pdf")).c_str(), 3, nullptr, S::pdf.get(), nullptr) == Ok);
    CHECK(contains(runTool("pdfinfo '" + f.path("portrait.pdf") + "'"), "612 x 792"));
    // The user's portrait setting is still in place, so here the blueprint is up against it as
    // well as against the default size.
    U_val landscape = U::read(u"{[pageOrientation landscape] [pageSize a4]}");
    REQUIRE(s->printing().printTable(wide(f.path("a4.pdf")).c_str(), 3, nullptr, S::pdf.get(), landscape.getMapZ()) ==
            Ok);
    CHECK(contains(runTool("pdfinfo '" + f.path("a4.pdf") + "'"), "(A4)"));
  }
}

TEST_CASE("Page breaks and section titles", "[session][print]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  K_printerApi* printer = f.platform->createPrinter();
  printer->setEmToPoints(10);
  std::u16string rows = u"[";
  // Thirty rows at P1 with times 0 to 290 come before three at P2 with times from 1000, so in time
  // order the position changes exactly once, at row 30.
  for (int i = 0; i < 30; ++i) rows += u"{[position P1] [actionTime " + wide(std::to_string(i * 10)) + u"]}";
  for (int i = 0; i < 3; ++i) rows += u"{[position P2] [actionTime " + wide(std::to_string(1000 + i)) + u"]}";
  rows += u"]";
  f.add(KindScript, rows.c_str());
  // The first inner list holds the columns whose change starts a page, the second those that are
  // written in the section title.
  U_val breaks = U::read(u"[[position] [position]]");

  SECTION("a change of position and a full page each start a page, titled from its own first row") {
    Vey_editSession::TablePagePlan plan;
    REQUIRE(s->printing().planTablePages(printer, 2, 1, breaks.getArrayZ(), 0.3, &plan) == Ok);
    // Of the 28 rows that fit, 26 are data. The 30 rows at P1 fill one page and leave 4 for the
    // next; the change to P2 at row 30 then starts a page although there is room left.
    CHECK((plan.rowCounts == std::vector<int32_t>{26, 4, 3}));
    CHECK((plan.firstRows == std::vector<int32_t>{0, 26, 30}));
    // The titles are read by index below, so a wrong count has to end the test here.
    REQUIRE(plan.sectionTitles.size() == 3);
    CHECK(u8(plan.sectionTitles[0]) == "Position: P1");
    CHECK(u8(plan.sectionTitles[1]) == "Position: P1");
    CHECK(u8(plan.sectionTitles[2]) == "Position: P2");
  }
  SECTION("break and title keys that name no column are ignored") {
    // With its only break key unknown the table breaks on full pages alone: 33 rows make 26 and 7.
    // The title leaves out the unknown key and keeps position. The second page starts at row 26,
    // still at P1, and is titled so although P2 rows follow on it.
    U_val unknown = U::read(u"[[nowhere] [nowhere position]]");
    Vey_editSession::TablePagePlan plan;
    s->printing().planTablePages(printer, 2, 1, unknown.getArrayZ(), 0.3, &plan);
    CHECK((plan.rowCounts == std::vector<int32_t>{26, 7}));
    CHECK(u8(plan.sectionTitles[1]) == "Position: P1");
  }
  SECTION("the break test compares numbers by value, texts by characters") {
    struct Case {
      U_val x, y;
      bool differ;
    };
    // The integer 2 and the double 2.0 are equal, but a text and a symbol with the same characters
    // differ, so the kind of value counts for texts. Two undefined values are no change, which
    // keeps rows without a value on one page.
    const Case cases[] = {
        {U_val(2), U_val(2.0), false},
        {U_val(2), U_val(3), true},
        {U_val::newText(u"a"), U_val::newText(u"a"), false},
        {U_val::newText(u"a"), U_val(sym(u"a")), true},
        {U_val(), U_val(), false},
        {U_val(true), U_val(true), false},
    };
    U_val key = U::read(u"[[partNumber] []]");
    for (const Case& c : cases) {
      // The rows are bare maps that were never added to the table: the test looks at nothing but
      // the two rows and the key list.
      U_val r1 = U_val::newMap({S::partNumber.get(), c.x}), r2 = U_val::newMap({S::partNumber.get(), c.y});
      CHECK(s->printing().rowsDifferInBreakColumns(key.getArrayZ(), r1.getMapZ(), r2.getMapZ()) == c.differ);
    }
  }
  K_releasePrinter(&printer);
}

namespace {

// Eighty script events at three positions, in time order.
void addEightyEvents(PrintShow& f) {
  std::u16string rows = u"[";
  for (int i = 0; i < 80; ++i) {
    // Rows 0 to 26 are at P1, 27 to 53 at P2 and 54 to 79 at P3. None of these runs fills the 36
    // data rows of a portrait Letter page, so a break on position gives exactly three pages.
    const char16_t* position = i < 27 ? u"P1" : i < 54 ? u"P2" : u"P3";
    // The number after Shell is the row's index, so the text of a page tells which rows were
    // printed on it.
    rows += u"{[position " + std::u16string(position) + u"] [actionTime " + wide(std::to_string(1000 + i * 500)) +
            u"] [partNumber Shell" + wide(std::to_string(i)) + u"]}";
  }
  f.add(KindScript, (rows + u"]").c_str());
}

// Pixels of a page rendered at 72 dots per inch, gray.
struct Page {
  int width = 0, height = 0;
  std::vector<uint8_t> gray;
  // Counts the pixels darker than 200 from row top up to but not including bottom. Rows beyond the
  // page are left out, so an empty Page answers 0.
  int darkIn(int top, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom && y < height; ++y)
      for (int x = 0; x < width; ++x) n += gray[size_t(y) * width + x] < 200;
    return n;
  }
};

Page renderFirstPage(const std::string& pdf) {
  // With -singlefile the picture is named after the given root without a page number, so it ends
  // up at the PDF's path plus .pgm.
  runTool("pdftoppm -r 72 -f 1 -l 1 -singlefile -gray '" + pdf + "' '" + pdf + "'");
  std::ifstream in(pdf + ".pgm", std::ios::binary);
  Page p;
  std::string magic;
  int maxValue = 0;
  in >> magic >> p.width >> p.height >> maxValue;
  // Exactly one whitespace byte stands between the header and the pixels. The reads above leave it
  // in the stream, and kept there it would shift every pixel by one.
  in.get();
  p.gray.resize(size_t(p.width) * p.height);
  in.read(reinterpret_cast<char*>(p.gray.data()), std::streamsize(p.gray.size()));
  // A missing file, a short read or another format gives a Page of height 0, which is why the
  // callers require a height before they count pixels.
  if (!in || magic != "P5") p = Page();
  return p;
}

}  // namespace

TEST_CASE("Real PDF pages of a script table", "[session][print]") {
  PrintShow f;
  BlueprintStandInSession* s = f.session(KindScript);
  addEightyEvents(f);
  showOnly(s, {u"actionTime", u"partNumber", u"position"});
  REQUIRE(f.show->settings().setPerShowSetting(S::showName.get(), U_val::newText(u"Harbour Finale")) == Ok);
  f.show->settings().setPerShowSetting(S::showLocation.get(), U_val::newText(u"Pier 4"));
  const std::string pdf = f.path("script.pdf");
  U_val blueprint = U::read(u"{[pageBreak [[position] [position]]] [pageOrientation portrait]}");
  // Has to exist before the print, whose log lines are checked below.
  LogCapture logged;
  REQUIRE(s->printing().printTable(wide(pdf).c_str(), 3, nullptr, S::pdf.get(), blueprint.getMapZ()) == Ok);
  REQUIRE((f.platform->opened == std::vector<std::string>{pdf}));
  CHECK(bytesOf(pdf).rfind("%PDF-", 0) == 0);
  CHECK(contains(runTool("pdfinfo '" + pdf + "'"), "Pages:           3"));
  CHECK(contains(logged.text(), "pathname = "));
  CHECK(contains(logged.text(), "buflen = "));

  const std::string first = runTool("pdftotext -f 1 -l 1 -raw '" + pdf + "' -");
  CHECK(contains(first, "1 / 3"));
  // The blueprint names no page title, so the default one is printed.
  CHECK(contains(first, "My Report"));
  CHECK(contains(first, "Harbour Finale"));
  CHECK(contains(first, "Pier 4"));
  CHECK(contains(first, "Position: P1"));
  CHECK(contains(first, "Shell0"));
  // Shell27 is the first row at P2 and belongs on the second page, even though the first still has
  // room.
  CHECK_FALSE(contains(first, "Shell27"));
  // The column titles in display order on one line.
  CHECK(contains(first, "\nEffect Time Part Number Position\n"));
  const std::string third = runTool("pdftotext -f 3 -l 3 -raw '" + pdf + "' -");
  CHECK(contains(third, "3 / 3"));
  CHECK(contains(third, "Position: P3"));
  CHECK(contains(third, "Shell79"));

  // What a person sees: the first page kept as a picture in the build folder.
  std::filesystem::create_directories("test-output");
  runTool("pdftoppm -r 72 -f 1 -l 1 -singlefile -png '" + pdf + "' test-output/session_print_table_page");
  CHECK(std::filesystem::exists("test-output/session_print_table_page.png"));
  Page page = renderFirstPage(pdf);
  // At 72 dots an inch one pixel is one point, so a portrait Letter page is 792 pixels high and
  // the bands below can be given in points.
  REQUIRE(page.height == 792);
  // Title block: 18 + 99 points; the table below it.
  CHECK(page.darkIn(0, 120) > 200);
  CHECK(page.darkIn(130, 700) > 2000);
}

TEST_CASE("A print wants each effect icon of its rows once, and one it cannot have prints blank", "[session][print]") {
  // The icon cells are black behind the icons: a cell whose icon is there
  // shows it (here the file is not, so the cell stays black, as a square
  // would under an icon never made); with an icon missing every cell
  // prints on the page's ground.
  int darkWhenThere = 0, darkWhenMissing = 0;
  for (const int answer : {int(Ok), 1}) {
    INFO((answer == Ok ? "every icon there" : "an icon missing"));
    PrintShow f;
    f.app.iconAnswer = answer;
    f.add(Vey_tables::KindParts,
          u"[{[partNumber E1] [partType shell] [vdl redPeony] [size 76200]} {[partNumber E2] [vdl greenPeony]}"
          u" {[partNumber R1] [partType rack] [size 76200]} {[partNumber N1] [partType shell]}"
          u" {[partNumber X1] [partType not_an_effect] [vdl bluePeony]}]");
    // E1 stands on two rows but its icon is expected once. Z9 is on a row without being among the
    // parts.
    f.add(KindScript,
          u"[{[position P1] [partNumber E1]} {[position P2] [partNumber E1]} {[position P3] [partNumber E2]}"
          u" {[position P4] [partNumber R1]} {[position P5] [partNumber N1]} {[position P6] [partNumber X1]}"
          u" {[position P7] [partNumber Z9]}]");
    BlueprintStandInSession* s = f.session(KindScript);
    showOnly(s, {u"icon", u"position"});
    const std::string pdf = f.path("icons.pdf");
    REQUIRE(s->printing().printTable(wide(pdf).c_str(), 3, nullptr, S::pdf.get(), nullptr) == Ok);
    // The two effects with a description, once each; racks, effects
    // without a description, other types and unknown parts want none. The
    // print platform has no renderer: the icons are taken as they are.
    CHECK(f.app.iconsWanted ==
          (std::vector<std::string>{"temp/icon_cache/redPeony as is", "temp/icon_cache/greenPeony as is"}));
    const Page page = renderFirstPage(pdf);
    // A page that failed to render would count no dark pixels and pass for the print with the
    // missing icon.
    REQUIRE(page.height > 0);
    (answer == Ok ? darkWhenThere : darkWhenMissing) = page.darkIn(0, page.height);
  }
  // The two prints differ only in the icon answer, and text on the page is dark in both. Comparing
  // them with each other therefore needs no fixed number of pixels, and the half leaves room for
  // that text.
  CHECK(darkWhenMissing < darkWhenThere / 2);
}

TEST_CASE("A pdf with a blueprint title, without rows, and of a collection", "[session][print]") {
  SECTION("the blueprint's title; a table without rows is one page with its header") {
    PrintShow f;
    Vey_editSession* s = f.session(KindScript);
    showOnly(s, {u"partNumber", u"position"});
    const std::string pdf = f.path("empty.pdf");
    U_val blueprint = U::read(u"{[pageTitle Firing_Order]}");
    REQUIRE(s->printing().printTable(wide(pdf).c_str(), 3, nullptr, S::pdf.get(), blueprint.getMapZ()) == Ok);
    CHECK(contains(runTool("pdfinfo '" + pdf + "'"), "Pages:           1"));
    const std::string text = runTool("pdftotext -raw '" + pdf + "' -");
    CHECK(contains(text, "Firing_Order"));
    CHECK_FALSE(contains(text, "My Report"));
    CHECK(contains(text, "1 / 1"));
    CHECK(contains(text, "Part Number"));
    // No show name was set, and the title block prints this text in its place.
    CHECK(contains(text, "Unnamed show"));
  }
  SECTION("an effects collection's table prints Date and Today") {
    struct Collection : Vey_auxParts {
      Vey_editSessionApi* editSession() override { return nullptr; }
      bool hasUnsavedChanges() override { return false; }
      // Copies no more than capacity - 1 characters and then ends the text itself, because copy
      // writes no closing zero. The capacity must be at least 1.
      void title(char16_t* buffer, size_t capacity, bool) override {
        std::u16string t = u"My effects";
        t.copy(buffer, capacity - 1);
        buffer[std::min(t.size(), capacity - 1)] = 0;
      }
      int updateWindowContent(K_domApi*) override { return 1; }
      void refreshView() override {}
      void setTranslationTable(U_map*) override {}
      int loadRows(U_array*) override { return 1; }
    } collection;
    K_platformHolder<PrintPlatform> platform(new PrintPlatform());
    U_evaluator evaluator;
    PrintApp app;
    app.printPlatform = platform.get();
    installPlatformScriptFunctions(&evaluator, platform.get());
    app.evaluator_ = &evaluator;
    U_val data = U_val::newMap();
    Vey_editSessionParams params = Vey_editSessionParams::ofKind(Vey_tables::KindParts, &app, data.getMapZ());
    // The collection gives the page its title and puts Date and Today where a show's print has its
    // location.
    params.partsCollection = &collection;
    {
      // The inner block ends the session while the application still has its evaluator, which is
      // taken away only afterwards.
      Vey_editSession session(params);
      const std::string pdf = newScratchFolder() + "/collection.pdf";
      REQUIRE(session.printing().printTable(wide(pdf).c_str(), 3, nullptr, S::pdf.get(), nullptr) == Ok);
      const std::string text = runTool("pdftotext -raw '" + pdf + "' -");
      CHECK(contains(text, "My effects"));
      CHECK(contains(text, "Date"));
      CHECK(contains(text, "Today"));
      CHECK_FALSE(contains(text, "Location"));
    }
    app.evaluator_ = nullptr;
  }
}

TEST_CASE("Printing leaves the table as it was, also when a page or a render fails", "[session][print]") {
  struct Case {
    const char* what;
    int failPageAt, failRenderAt;
    int status;
    const char* logged;
  };
  // The two numbers say which page and which render the platform is to refuse, counted from 1; 0
  // refuses none. Every case logs its own line, which shows that the print ended at the step
  // meant.
  const Case cases[] = {
      {"a whole print", 0, 0, Ok, "calling newPdfDocumentBinary()"},
      {"the second page refused", 2, 0, 1, "error from beginPdfPage()"},
      {"the first render failing", 0, 1, 1, "error from renderDom()"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    PrintShow f;
    BlueprintStandInSession* s = f.session(KindScript);
    addEightyEvents(f);
    s->columns().fitColumnWidths(900, 10);
    // Visible rows, first row and phrase are all set to something other than a new table's state,
    // so a print that merely reset the table would be noticed.
    s->table()->setNumVisibleRows(10);
    s->table()->setFirstVisibleRow(5);
    s->tableEditor().setTablePhrase(u"position = P1", true);
    const std::string phrase = u8(s->tableEditor().tablePhraseText());
    const auto columns = s->columns().displayedColumns();
    const U_val flags[3] = {s->table()->printFlag(0), s->table()->printFlag(1), s->table()->printFlag(2)};
    K_rowStoreApi* store = s->table()->rowStore();
    // The one thing that is not brought back: a row is selected before the print and none is
    // afterwards, in the failing cases too.
    store->selectRow(store->rows()->mapAtIndexZ(3));
    f.platform->failPageAt = c.failPageAt;
    f.platform->failRenderAt = c.failRenderAt;
    const std::string pdf = f.path("out.pdf");
    writeText(pdf, "the previous print\n");
    // One blueprint changes filter, columns, label and consolidation together, so a print that
    // fails half way has all of them to undo.
    U_val blueprint = U::read(
        u"{[filter \"\"] [hide [partNumber]] [caption Night] [consolidation groups]"
        u" [pageBreak [[position] [position]]]}");
    LogCapture logged;
    CHECK(s->printing().printTable(wide(pdf).c_str(), 3, nullptr, S::pdf.get(), blueprint.getMapZ()) == c.status);
    CHECK(contains(logged.text(), c.logged));
    if (c.status != Ok) {
      CHECK(bytesOf(pdf) == "the previous print\n");
      CHECK(f.platform->opened.empty());
      // After a failure the document is never asked for its bytes, so there is nothing that could
      // replace the previous file.
      CHECK_FALSE(contains(logged.text(), "calling newPdfDocumentBinary()"));
    }
    CHECK(u8(s->tableEditor().tablePhraseText()) == phrase);
    CHECK(s->columns().appliedBlueprintLabel() == nullptr);
    CHECK(s->tableFormatSlot()->valAtIndex(0).isUndefined());
    CHECK(s->columns().displayedColumns() == columns);
    CHECK(s->table()->firstVisibleRow() == 5);
    for (int i = 0; i < 3; ++i) CHECK(s->table()->printFlag(i) == flags[i]);
    // The session must be the table's handler again, otherwise later events of the table would not
    // reach it.
    CHECK(s->table()->callbackHandler() == s);
    CHECK(store->numSelectedRows() == 0);
  }
}

TEST_CASE("syncLanguage takes the application's language", "[session][print]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  CHECK(s->printing().syncLanguage() == Ok);
  CHECK(s->languageSeen() == K_dialog::currentLanguage(&f.evaluator));
  K_dialog::translationTableHandle(&f.evaluator)->setAtIndex(1, U_val(sym(u"de")));
  // The session keeps the language it last saw. A change in the application's table reaches it
  // only with the next syncLanguage.
  CHECK(s->languageSeen() != sym(u"de"));
  CHECK(s->printing().syncLanguage() == Ok);
  CHECK(s->languageSeen() == sym(u"de"));
}

TEST_CASE("A full page of every script column holds all of its planned rows", "[session][print]") {
  // An insert-button cell keeps no padding of the window's: with it the rows
  // grew taller than the plan and a full page lost its last rows.
  PrintShow f;
  addEightyEvents(f);
  const std::string pdf = f.path("all_columns.pdf");
  U_val blueprint = U::read(u"{[pageOrientation portrait]}");
  REQUIRE(
      f.session(KindScript)->printing().printTable(wide(pdf).c_str(), 3, nullptr, S::pdf.get(), blueprint.getMapZ()) ==
      Ok);
  CHECK(contains(runTool("pdfinfo '" + pdf + "'"), "Pages:           3"));
  const std::string first = runTool("pdftotext -f 1 -l 1 -raw '" + pdf + "' -");
  CHECK(contains(first, "Shell0 "));
  // 38 rows fit on a portrait Letter page and two of them are not data, so the first page ends
  // with row 35. The 80 rows make 36, 36 and 8, hence three pages. The blank after each number
  // keeps a longer number from matching.
  CHECK(contains(first, "Shell35 "));
  CHECK_FALSE(contains(first, "Shell36 "));
  CHECK(contains(runTool("pdftotext -f 3 -l 3 -raw '" + pdf + "' -"), "Shell79 "));
}
