// The show export as tables: the show-director workbook through the dialog
// (read back with openpyxl), the show-director and generic CSV written
// directly, the combined tables with the remembered format, encoding and line
// ending, the chains flag, the extensions of written files, and the save
// marks and path a successful export may change.
#include <catch.hpp>

#include <cstdlib>

#include "output_fixture.h"

using namespace outputTest;

namespace {

// Three cues one second apart on rail 10, pins 1 to 3. The row counts in the tests rest on this
// number: the workbook has 4 rows, a header and three cues, so a cue added here changes those
// counts too.
const char16_t* const kCues =
    u"[{[actionTime 1000] [partNumber p10000] [position pos11] [railAddress \"10\"] [pinAddress \"1\"]"
    u" [moduleType cobra_18m_100ths]}"
    u" {[actionTime 2000] [partNumber p10001] [position pos11] [railAddress \"10\"] [pinAddress \"2\"]"
    u" [moduleType cobra_18m_100ths]}"
    u" {[actionTime 3000] [partNumber p10002] [position pos11] [railAddress \"10\"] [pinAddress \"3\"]"
    u" [moduleType cobra_18m_100ths]}]";

// A chain of three rows on one pin.
const char16_t* const kChain =
    u"[{[actionTime 1000] [partNumber p10000] [chainRef 1] [railAddress \"10\"] [pinAddress \"1\"]}"
    u" {[actionTime 1100] [partNumber p10000] [chainRef 1] [railAddress \"10\"] [pinAddress \"1\"]}"
    u" {[actionTime 1200] [partNumber p10000] [chainRef 1] [railAddress \"10\"] [pinAddress \"1\"]}]";

// The fields of a CSV line (double quotes around fields, doubled inside).
std::vector<std::string> csvFields(const std::string& line) {
  // Starting with one empty field keeps out.back() valid from the first character, and gives an
  // empty line one empty field.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // This branch has to come before the plain quote test, which would toggle twice on a doubled
    // quote and lose the character. The ++i skips the second quote of the pair: "a""b",c gives a"b
    // and then c.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') out.back() += '"', ++i;
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// The lines of a file cut at the line ending.
std::vector<std::string> fileLines(const std::string& bytes, const std::string& ending) {
  // Only text followed by the ending is returned; a last piece without one is dropped. With LF,
  // "a\nb\n" gives two lines but "a\nb" gives one, so the size checks also prove that the last row
  // is terminated. The ending must not be empty, or start would never advance.
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = bytes.find(ending, start)) != std::string::npos; start = end + ending.size())
    out.push_back(bytes.substr(start, end - start));
  return out;
}

U_val args(std::initializer_list<U_val> values) { return U_val::newArray(values); }
U_val text(const std::string& s) { return U_val::newTextFromUtf8(s.c_str()); }
U_val sym(const U_symbolConstant& s) { return U_val(s.get()); }

// A snapshot of the symbol pointers, compared by identity and not released here.
struct Remembered {
  U_symbol *format, *encoding, *lineEnding;
};
Remembered remembered(OutputFixture& f) {
  return {f.app->textExportFileType(), f.app->textExportEncoding(), f.app->textExportLineEnding()};
}

}  // namespace

TEST_CASE("Show export: the show-director workbook always asks, and holds one row per cue", "[app][showExport]") {
  OutputFixture f;
  f.cobraShow(kCues);
  const Remembered before = remembered(f);
  // The answer has to be queued before the export, which opens the dialog during the call. Its
  // .txt differs from the workbook's extension on purpose, so that the replacement shows.
  f.dialogs->queueAnswer(wide(f.p("cues.txt")));
  // The path given here does not prevent the dialog: given.csv only supplies the suggested name,
  // without its extension.
  REQUIRE(isSym(f.exportShow(args({text(f.p("given.csv")), sym(S::kw_showDirectorXlsx)})), S::ok));
  REQUIRE(f.dialogs->requests().size() == 1);
  const K_fileDialogRequest& request = f.dialogs->requests()[0];
  CHECK(u8s(request.filter) == "XLSX\\*.XLSX\\\\");
  CHECK(u8s(request.suggestedName) == f.p("given"));
  CHECK(u8s(request.title) == "Export show as");
  // The written file carries the format's extension, whatever was chosen.
  CHECK_FALSE(fs::exists(f.p("cues.txt")));
  REQUIRE(fs::exists(f.p("cues.xlsx")));
  // An XLSX export leaves the remembered text settings alone.
  CHECK(remembered(f).format == before.format);
  CHECK(remembered(f).encoding == before.encoding);
  CHECK(remembered(f).lineEnding == before.lineEnding);

  const std::string out = f.p("cues_cells.txt");
  // Cells are joined with | and rows with a newline; an empty cell becomes an empty string, so
  // later columns keep their place. The doubled backslash leaves \n for Python to interpret. The
  // paths stand in single quotes for the shell and so must not contain one.
  const std::string command =
      "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active;"
      " open(sys.argv[2],'w').write('\\n'.join('|'.join('' if c is None else str(c) for c in r)"
      " for r in ws.iter_rows(values_only=True)))\" '" +
      f.p("cues.xlsx") + "' '" + out + "'";
  REQUIRE(std::system(command.c_str()) == 0);
  const std::vector<std::string> rows = lines(readFile(out));
  REQUIRE(rows.size() == 4);
  // rfind with position 0 is a prefix test, so columns after QTY would not fail it.
  CHECK(rows[0].rfind("CUE|HH|MM|SS|FF|Event Description|PFT|ADDR|CONTROL|MODULE|PIN|CGHZ|POS|QTY", 0) == 0);
  // The cues carry only part numbers, so finding the description shows that the row was joined
  // with its part.
  CHECK(rows[1].find("E-peony") != std::string::npos);
  CHECK(rows[3].find("G-peony") != std::string::npos);
}

TEST_CASE("Show export: a workbook that cannot be written is an error and leaves nothing", "[app][showExport]") {
  OutputFixture f;
  f.cobraShow(kCues);
  // The folder does not exist, which makes the write fail after the dialog has been answered.
  f.dialogs->queueAnswer(wide(f.p("missing/cues")));
  CHECK(isSym(f.exportShow(args({sym(S::kw_showDirectorXlsx)})), S::error));
  CHECK_FALSE(fs::exists(f.p("missing")));
  CHECK(f.platform->folders.empty());
}

TEST_CASE("Show export: tables written directly to a given path", "[app][showExport]") {
  OutputFixture f;
  f.cobraShow(kCues);
  f.addRows(Vey_tables::KindParts, u"[{[partNumber pr] [description \"Ros\u00e9\"]}]");
  // A fourth cue that uses the accented part, so both tables below have 5 lines: the header, the
  // three cues and this one.
  f.addRows(Vey_tables::KindScript, u"[{[actionTime 4000] [partNumber pr] [railAddress \"10\"] [pinAddress \"4\"]}]");

  SECTION("the show-director CSV in ASCII, a character it cannot hold as ?") {
    REQUIRE(isSym(f.exportShow(args({text(f.p("director.txt")), sym(S::kw_showDirectorCsv)})), S::ok));
    CHECK(f.dialogs->requests().empty());
    const std::string bytes = readFile(f.p("director.csv"));
    CHECK(bytes.find("Ros?") != std::string::npos);
    // C3 is the first byte of é in UTF-8; its absence shows the character was replaced and not
    // also written as UTF-8.
    CHECK(bytes.find("\xc3") == std::string::npos);
    const std::vector<std::string> rows = fileLines(bytes, "\r\n");
    REQUIRE(rows.size() == 5);
    CHECK(csvFields(rows[0]).at(0) == "CUE");
  }
  SECTION("the generic firing table in UTF-8 without a mark, its line ending given") {
    REQUIRE(isSym(f.exportShow(args({text(f.p("generic")), sym(S::kw_corvelGeneric), sym(S::lf)})), S::ok));
    const std::string bytes = readFile(f.p("generic.csv"));
    // Matching at position 0 also rules out a byte order mark before the header.
    CHECK(bytes.rfind("FIRING_HEADER_ROW,", 0) == 0);
    CHECK(bytes.find("Ros\xc3\xa9") != std::string::npos);
    CHECK(bytes.find('\r') == std::string::npos);
    CHECK(fileLines(bytes, "\n").size() == 5);
  }
}

TEST_CASE("Show export: the combined tables use the remembered settings, then the last choice", "[app][showExport]") {
  OutputFixture f;
  Vey_show* show = f.cobraShow(kCues);
  // The first time: txt, ascii and CR LF.
  REQUIRE(isSym(f.exportShow(args({text(f.p("first.csv"))})), S::ok));
  const std::string first = readFile(f.p("first.txt"));
  CHECK(first.rfind("##", 0) == 0);
  CHECK(first.find('\t') != std::string::npos);
  CHECK(first.find("\r\n") != std::string::npos);
  CHECK_FALSE(fs::exists(f.p("first.csv")));
  // A direct write shows no folder.
  CHECK(f.platform->folders.empty());

  // Through the dialog: CSV (UTF8-NOBOM-CR) is entry 12 + 3.
  f.dialogs->queueAnswer(wide(f.p("chosen")), 15);
  REQUIRE(isSym(f.exportShow(args({})), S::ok));
  // The requests accumulate over the test. The direct export above added none, so this is the
  // first; the sections below count on from 1.
  REQUIRE(f.dialogs->requests().size() == 1);
  // Preselected: TXT (ASCII-CRLF); the show has no path to suggest.
  CHECK(f.dialogs->requests()[0].filterIndex == 8);
  CHECK(f.dialogs->requests()[0].suggestedName.empty());
  CHECK(fs::exists(f.p("chosen.csv")));
  // After a write through the dialog the folder of the file is shown.
  CHECK(f.platform->folders == std::vector<std::string>{f.folder.string()});
  CHECK(f.app->textExportFileType() == S::csv.get());
  CHECK(f.app->textExportEncoding() == S::utf8NoBom.get());
  CHECK(f.app->textExportLineEnding() == S::cr.get());

  // The next export without arguments writes what was chosen last.
  REQUIRE(isSym(f.exportShow(args({text(f.p("next"))})), S::ok));
  const std::string next = readFile(f.p("next.csv"));
  // Both checks are needed to prove bare CR endings, since a CR LF file would pass the second
  // alone.
  CHECK(next.find("\r\n") == std::string::npos);
  CHECK(next.find('\r') != std::string::npos);
  CHECK(next.rfind("\xef\xbb\xbf", 0) == std::string::npos);

  // Catch runs the test case again from the top for each section, so each one starts with csv,
  // UTF-8 without a mark and CR remembered.
  SECTION("arguments over the remembered settings; the save marks and path after success") {
    // Without this mark the later check for no unsaved changes could pass even if the export
    // cleared nothing.
    show->tables().markModified();
    REQUIRE(isSym(f.exportShow(args({text(f.p("t")), sym(S::csv), sym(S::utf16Bom), sym(S::crLf),
                                     sym(S::kw_clearUnsavedChanges), sym(S::kw_renameAsSaved)})),
                  S::ok));
    const std::string bytes = readFile(f.p("t.csv"));
    CHECK(bytes.rfind("\xff\xfe", 0) == 0);
    CHECK_FALSE(show->tables().hasUnsavedChanges());
    // The show takes the path of the file as written, with its extension, not the "t" that was
    // passed.
    CHECK(u8(show->filePath()) == f.p("t.csv"));
    // :dontAskPathname now writes to the show's own path.
    REQUIRE(isSym(f.exportShow(args({sym(S::kw_dontAskPathname), sym(S::txt), sym(S::ascii)})), S::ok));
    CHECK(fs::exists(f.p("t.txt")));
    CHECK(f.dialogs->requests().size() == 1);
  }
  SECTION("a cancelled dialog writes nothing and remembers nothing") {
    f.dialogs->queueCancel();
    // The show has no path yet, so the dialog opens despite :dontAskPathname.
    REQUIRE(isSym(f.exportShow(args({sym(S::kw_dontAskPathname), sym(S::txt)})), S::cancel));
    CHECK(f.dialogs->requests().size() == 2);
    CHECK(f.dialogs->requests()[1].suggestedName.empty());
    CHECK(f.app->textExportFileType() == S::csv.get());
  }
  SECTION("a file that cannot be written is an error, and nothing is remembered") {
    // The txt and ascii passed here differ from the remembered csv and UTF-8, so a failed export
    // that stored its arguments would be noticed.
    REQUIRE(isSym(f.exportShow(args({text(f.p("missing/x.txt")), sym(S::txt), sym(S::ascii)})), S::error));
    CHECK_FALSE(fs::exists(f.p("missing")));
    CHECK(f.app->textExportFileType() == S::csv.get());
    CHECK(f.app->textExportEncoding() == S::utf8NoBom.get());
  }
}

TEST_CASE("Show export: chains count as one unit unless the flag that follows says not", "[app][showExport]") {
  struct Case {
    // Arguments appended after the path and format; a flag's value has to come directly after the
    // flag.
    std::vector<U_val> tail;
    const char* quantity;
  };
  // The flag alone means true, as does leaving it out; false and 0 both turn it off, and the three
  // chained rows then count as 3.
  const Case cases[] = {
      {{}, "1"},
      {{sym(S::kw_chainsCountAsOneUnit)}, "1"},
      {{sym(S::kw_chainsCountAsOneUnit), U_val(false)}, "3"},
      {{sym(S::kw_chainsCountAsOneUnit), U_val(0)}, "3"},
      {{sym(S::kw_chainsCountAsOneUnit), U_val(true)}, "1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new fixture for each case keeps settings and shows from carrying over to the next.
    OutputFixture f;
    f.cobraShow(kChain);
    const std::string name = "chain" + std::to_string(n++);
    U_val rest = args({text(f.p(name.c_str())), sym(S::kw_showDirectorCsv)});
    for (const U_val& v : c.tail) rest.push(v);
    INFO(name);
    REQUIRE(isSym(f.exportShow(rest), S::ok));
    const std::vector<std::string> rows = fileLines(readFile(f.p((name + ".csv").c_str())), "\r\n");
    // The chain stays one row under the header in every case; the flag changes only the quantity.
    REQUIRE(rows.size() == 2);
    // Checking the header first ensures that index 13, the fourteenth column, is still the
    // quantity.
    CHECK(csvFields(rows[0]).at(13) == "QTY");
    CHECK(csvFields(rows[1]).at(13) == c.quantity);
  }
}

TEST_CASE("Show export: without a show", "[app][showExport]") {
  OutputFixture f;
  CHECK(isSym(f.exportShow(args({text(f.p("x"))})), S::error));
  CHECK(f.dialogs->requests().empty());
}
