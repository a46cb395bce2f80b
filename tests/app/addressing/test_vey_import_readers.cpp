// Import readers: the dialog filters, effects files (with and without the
// zero byte of version.txt), tables in their encodings, Galaxis, Explo and
// PyroTronix files, business-program files and Access tables through a fake
// bridge, inventory quantities and the small text readers.
#include <sys/resource.h>

#include <catch.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/addressing/vey_import_readers.h"
#include "child_process.h"
#include "galaxis_files.h"
#include "k/files/k_zip_archive.h"
#include "k/k_test_support.h"
#include "k/text/k_translate.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/array/u_array_blocks.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_read_budget.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

// Answers Access tables from a map of table name to rows, and counts the
// requests.
class FakeSources : public Vey_importSources {
 public:
  // Each test fills this by table name; a name left out stands for a table the database lacks.
  std::map<std::u16string, U_val> tables;
  // Keeps the names in the order asked and is not cleared between reads, so a test must look at it
  // before its next read.
  std::vector<std::u16string> asked;
  U_val newMdbTableCsv(const char16_t* databasePath, const char16_t* table, const char16_t* text,
                       int32_t fieldSize) override {
    // These checks run on every request, so each Access test also fixes the arguments the reader
    // passes: no extra text, a field size of 4096 and a real path.
    CHECK(u8(text).empty());
    CHECK(fieldSize == 4096);
    CHECK(databasePath != nullptr);
    asked.push_back(table);
    auto found = tables.find(table);
    // An absent table answers undefined, and the reader has to pass over it and go on with the
    // next name.
    return found == tables.end() ? U_val() : found->second;
  }
  U_val newShowRowsFromScriptCsv(const U_val& script) override {
    // The marker row shows that the rows came from this call, and the script beneath it shows what
    // the reader had parsed and handed over.
    return U_val::newArray({U::read(u"[\"rows of\"]"), script});
  }
};

// n + 1 rows of one cell: a header and n data rows.
U_val tableOf(int n, const char16_t* name) {
  // The table's name is its only header cell, so a test can tell from cell 0,0 which table the
  // reader chose. With n = 0 there is a header and no data.
  U_val rows = U_val::newArray({U_val::newArray({U_val::newText(name)})});
  for (int i = 0; i < n; ++i) rows.push(U_val::newArray({U_val::newText(u"row")}));
  return rows;
}

// Binary mode keeps zero bytes and line ends as given. An existing file is replaced, and the
// stream closes on return, so the file is complete before it is read.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string u8Bytes(const std::u16string& text) { return u8(text); }

// Reads by row and column index without a bounds check. A cell that is not text comes back in its
// printed form, so numbers can be compared too.
std::string cellText(const U_val& rows, int r, int c) {
  U_val v = rows[r][c];
  const char16_t* t = v.stringOrArrayStringBuffer();
  return t ? u8(t) : stringified(v);
}

// Each test case has its own scratch folder, platform and bridge, but result is shared by all
// reads of one Reader. Tests that must prove a failed read stored nothing set result to a new
// ImportResult first.
struct Reader {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  FakeSources sources;
  ImportResult result;
  std::u16string path(const std::string& name) { return wide(dir + "/" + name); }
  // Encoding 0 leaves the encoding to the reader, and 4 names code page 1252. The answer is the
  // reader's status: 0 when rows were read, 1 when the file was refused.
  int read(const std::string& name, int encoding = 0, int kind = ImportParts, U_map* parts = nullptr,
           bool positions = false) {
    return readImportFile(&platform, sources, path(name).c_str(), encoding, kind, parts, positions, &result);
  }
  // An effects file of the two entries (none when the text is null).
  void writeEffects(const std::string& name, const std::string* version, const std::string* parts) {
    K_zipArchive zip(&platform, path(name).c_str());
    auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    // The size is passed along, so a zero byte at the end of version reaches the entry. A null
    // pointer leaves the entry out, which is a different case from an empty string, an entry of no
    // bytes.
    if (version) REQUIRE(zip.writeEntry(bytes(*version), uint32_t(version->size()), u"version.txt", false) == 0);
    if (parts) REQUIRE(zip.writeEntry(bytes(*parts), uint32_t(parts->size()), u"parts.txt", false) == 0);
  }
};

}  // namespace

TEST_CASE("file-dialog filter texts", "[addressing][importReaders]") {
  // The text alternates label and pattern, parted by single backslashes, with semicolons between
  // the patterns of one label; a double backslash ends the list. A null table gives the English
  // labels.
  CHECK(
      u8(importFileFilter(nullptr).stringOrArrayStringBuffer()) ==
      "Detect file type\\*.*\\CSV/TXT (UTF-8)\\*.TXT;*.CSV\\CSV/TXT (UTF-16)\\*.TXT;*.CSV\\CSV/TXT (ASCII)\\*.TXT;*.CSV"
      "\\CSV/TXT (CODE-PAGE-1252)\\*.TXT;*.CSV\\MDB (Shells)\\*.MDB\\MDB (Pyroseeking)\\*.MDB\\SCR (FireOne)\\*.SCR"
      "\\FIR (FireOne)\\*.FIR\\SCX (ShowDirector)\\*.SCX\\EFX (ShowDirector)\\*.EFX\\GS2 (Galaxis)\\*.GS2"
      "\\SHW (Explo)\\*.SHW\\PTX (Pyrotronix)\\*.PTX\\\\");
  CHECK(
      u8(importShowFileFilter(nullptr).stringOrArrayStringBuffer()) ==
      "Detect file type\\*.*\\CSV/TXT (UTF-8)\\*.TXT;*.CSV\\CSV/TXT (UTF-16)\\*.TXT;*.CSV\\CSV/TXT (ASCII)\\*.TXT;*.CSV"
      "\\CSV/TXT (CODE-PAGE-1252)\\*.TXT;*.CSV\\HBS (Corvel Business)\\*.HBS\\FIR (FireOne)\\*.FIR"
      "\\SCX (ShowDirector)\\*.SCX\\GS2 (Galaxis)\\*.GS2\\SHW (Explo)\\*.SHW\\PTX (Pyrotronix)\\*.PTX\\\\");
  // Begins with the pattern and not with a label, because both parts filters put their own start
  // and the label for detected encoding in front of it.
  const std::string partsTail =
      "\\*.TXT;*.CSV\\CSV/TXT (UTF-8)\\*.TXT;*.CSV\\CSV/TXT (UTF-16)\\*.TXT;*.CSV\\CSV/TXT (ASCII)\\*.TXT;*.CSV"
      "\\CSV/TXT (CODE-PAGE-1252)\\*.TXT;*.CSV\\SCX\\*.SCX\\EFX\\*.EFX\\MDB (Shells)\\*.MDB\\\\";
  CHECK(u8(partsImportOrOpenFileFilter(nullptr).stringOrArrayStringBuffer()) ==
        "FDB/CSV/TXT/SCX/EFX/MDB\\*.TXT;*.CSV;*.FDB;*.MDB;*.SCX;*.EFX\\FDB\\*.FDB\\CSV/TXT (Detect encoding)" +
            partsTail);
  CHECK(u8(partsImportFileFilter(nullptr).stringOrArrayStringBuffer()) == "CSV/TXT (Detect encoding)" + partsTail);
  // The quotas list stops after the table encodings: it offers none of the SCX, EFX and MDB
  // entries of the parts filters.
  CHECK(u8(quotasImportFileFilter(nullptr).stringOrArrayStringBuffer()) ==
        "CSV/TXT (Detect encoding)\\*.TXT;*.CSV\\CSV/TXT (UTF-8)\\*.TXT;*.CSV\\CSV/TXT (UTF-16)\\*.TXT;*.CSV"
        "\\CSV/TXT (ASCII)\\*.TXT;*.CSV\\CSV/TXT (CODE-PAGE-1252)\\*.TXT;*.CSV\\\\");
  CHECK(u8(effectsFileOpenFilter().stringOrArrayStringBuffer()) == "FDB\\*.FDB\\\\");

  // The labels are translated through the table.
  U_map* phrases = new U_map();
  // The lookup key carries the || mark, which does not appear in the filter text itself.
  phrases->setAtKey(u"||Detect file type", U_val(u"Dateityp erkennen"));
  U_map* table = K_translate::newTranslationTable(phrases);
  U_val translated = importFileFilter(table);
  // Compares only the start of the text, as no other label has a translation in this table.
  CHECK(u8(translated.stringOrArrayStringBuffer()).rfind("Dateityp erkennen\\*.*\\", 0) == 0);
  U_map::release(table);
  // The test still holds phrases after building the table from it, so both maps are released here.
  U_map::release(phrases);
}

TEST_CASE("effects files: version.txt ends in a zero byte", "[addressing][importReaders]") {
  Reader reader;
  // The zero byte is added by hand because a string built from the literal alone does not include
  // one. The three versions differ only in how they end: with the zero, without it, or with
  // nothing at all.
  const std::string good = std::string("3.1", 3) + '\0', noZero = "3.1", empty;
  const std::string parts = "partNumber\tdescription\n\"P1\"\t red peony \nP2\tblue\n";
  reader.writeEffects("good.fdb", &good, &parts);
  reader.writeEffects("nozero.fdb", &noZero, &parts);
  reader.writeEffects("empty.fdb", &empty, &parts);
  reader.writeEffects("noparts.fdb", &good, nullptr);
  reader.writeEffects("noversion.fdb", nullptr, &parts);

  U_val rows = newPartsCsvFromEffectsFile(&reader.platform, reader.path("good.fdb").c_str());
  REQUIRE(rows.length() == 3);
  // Quote marks stay in the cells of an effects file, while the spaces around red peony are
  // trimmed.
  CHECK(cellText(rows, 1, 0) == "\"P1\"");
  CHECK(cellText(rows, 1, 1) == "red peony");
  // Each file breaks one condition: no closing zero, an empty version, a missing entry, or no file
  // at all. All of them answer undefined.
  for (const char* name : {"nozero.fdb", "empty.fdb", "noparts.fdb", "noversion.fdb", "missing.fdb"}) {
    INFO(name);
    CHECK(newPartsCsvFromEffectsFile(&reader.platform, reader.path(name).c_str()).isUndefined());
  }

  // The same file through the general reader: the type is fdb, and the write settings stay null,
  // unlike those of a plain table.
  REQUIRE(reader.read("good.fdb") == 0);
  CHECK(reader.result.fileType == S::fdb.get());
  CHECK(reader.result.rows.length() == 3);
  CHECK(reader.result.writeEncoding == nullptr);
  CHECK(reader.result.writeFileType == nullptr);
  CHECK(reader.read("nozero.fdb") == 1);
}

TEST_CASE("tables: encodings, delimiters and write settings", "[addressing][importReaders]") {
  Reader reader;
  // The semicolon is taken as the delimiter, so the comma in y,1 belongs to the cell. Quote marks
  // around a cell are removed here, unlike in an effects file.
  writeBytes(reader.dir + "/plain.csv", "a;b;c\r\n\"x\";y,1;z\r\n");
  REQUIRE(reader.read("plain.csv") == 0);
  CHECK(reader.result.fileType == S::csv.get());
  REQUIRE(reader.result.rows.length() == 2);
  CHECK(cellText(reader.result.rows, 1, 0) == "x");
  CHECK(cellText(reader.result.rows, 1, 1) == "y,1");
  // The write settings record what the file was like, its type, line ending and encoding, here csv
  // with CR LF.
  CHECK(reader.result.writeFileType == S::csv.get());
  CHECK(reader.result.writeLineEnding == S::crLf.get());
  CHECK(reader.result.writeEncoding != nullptr);

  // The single byte e9 is an accented letter in code page 1252 but not valid UTF-8 on its own, so
  // the encoding is named. The expected text is the same letter as the two UTF-8 bytes c3 a9.
  writeBytes(reader.dir + "/latin.txt", "Caf\xe9\tx\n");
  REQUIRE(reader.read("latin.txt", 4) == 0);
  CHECK(cellText(reader.result.rows, 0, 0) == "Caf\xc3\xa9");
  CHECK(reader.result.writeLineEnding == S::lf.get());

  writeBytes(reader.dir + "/noextension", "a\tb\n");
  REQUIRE(reader.read("noextension") == 0);
  // Without an extension the file is still read as a table and gets the type txt.
  CHECK(reader.result.fileType == S::txt.get());
  CHECK(reader.read("absent.csv") == 1);
}

TEST_CASE("Galaxis, Explo and PyroTronix files", "[addressing][importReaders]") {
  Reader reader;
  GalaxisFile galaxis;
  galaxis.cues.push_back(GalaxisFile::cue(1, u"Front", u"3"));
  galaxis.positions.push_back({u"Front", {3}, {8}, 0, 1000, 2000, 3000});
  writeBytes(reader.dir + "/show.gs2", u8Bytes(galaxis.text()));
  REQUIRE(reader.read("show.gs2", 0, ImportShowRows) == 0);
  CHECK(reader.result.fileType == S::gs2.get());
  // One cue gives one data row below the rewritten header.
  REQUIRE(reader.result.rows.length() == 2);
  CHECK(cellText(reader.result.rows, 0, 13) == "moduleType");
  CHECK(cellText(reader.result.rows, 1, 13) == "galaxis_100ch_v2p6");
  // The coordinates come from the position block with the cue's position name; 1000, 2000 and 3000
  // are divided by 1000.
  CHECK(cellText(reader.result.rows, 1, 14) == "1.0 2.0 3.0");
  CHECK(reader.result.writeEncoding == nullptr);
  CHECK(reader.result.writeLineEnding == nullptr);
  // As parts, the columns stay as the file has them.
  REQUIRE(reader.read("show.gs2", 0, ImportParts) == 0);
  CHECK(cellText(reader.result.rows, 0, 0) == "Event Time Count");

  // Two lines of preamble and the file's own column line come before the data, so four lines give
  // a header and one row.
  writeBytes(reader.dir + "/show.shw",
             "Explo show\nversion 3\nRail/Pin\tTime\n"
             "12/3\t\"1.5\"\t\t\"Red\"\t0\t2\tShells\tx\t1\tnote\t\t\t75\t\t\t\t\t45\t\tPN\n");
  REQUIRE(reader.read("show.shw", 0, ImportShowRows) == 0);
  REQUIRE(reader.result.rows.length() == 2);
  CHECK(cellText(reader.result.rows, 1, 0) == "12");
  // The quote marks survive in this format, whereas the csv reader removed them.
  CHECK(cellText(reader.result.rows, 1, 1) == "\"1.5\"");
  CHECK(cellText(reader.result.rows, 1, 2) == "3");
  // The file's position cell is blank, so the column rewrite names it after rail 12.
  CHECK(cellText(reader.result.rows, 1, 10) == "Box12");
  CHECK(reader.result.writeFileType == S::shw.get());

  // The file has no header line. The reader puts one in front, so a single line of text gives two
  // rows.
  writeBytes(reader.dir + "/show.ptx", "1;00:01.00;0;;2;1;Red;;3;P1;4;5;;;;;;PN\n");
  REQUIRE(reader.read("show.ptx", 0, ImportShowRows) == 0);
  REQUIRE(reader.result.rows.length() == 2);
  CHECK(cellText(reader.result.rows, 0, 0) == "moduleType");
  // The count 1 in the first cell gives way to the fixed module type.
  CHECK(cellText(reader.result.rows, 1, 0) == "ptx_16ch_30ms");
  CHECK(cellText(reader.result.rows, 1, 7) == "P1");
  REQUIRE(reader.read("show.ptx", 0, ImportParts) == 0);
  // As parts, all 18 source columns keep their own names, and Part Number is the last, at index
  // 17.
  CHECK(cellText(reader.result.rows, 0, 17) == "Part Number");
}

TEST_CASE("Access databases through the bridge", "[addressing][importReaders]") {
  Reader reader;
  // The contents do not matter: the extension sends the reader to the bridge, and the rows come
  // from there.
  writeBytes(reader.dir + "/show.mdb", "not read here");
  // The sizes make the two kinds of import choose differently. Parts take Shells with 2 data rows
  // although Effects has 10; show rows take the fullest table, Effects.
  reader.sources.tables[u"Shells"] = tableOf(2, u"Shells");
  reader.sources.tables[u"Effects"] = tableOf(10, u"Effects");
  reader.sources.tables[u"Events"] = tableOf(0, u"Events");
  REQUIRE(reader.read("show.mdb", 0, ImportParts) == 0);
  CHECK(cellText(reader.result.rows, 0, 0) == "Shells");
  CHECK(reader.result.fileType == S::mdb.get());
  std::vector<std::string> asked;
  for (const std::u16string& table : reader.sources.asked) asked.push_back(u8(table));
  // All six names are asked in this order, even after a table with data has been found. The order
  // matters when two tables are equally long.
  CHECK(asked == (std::vector<std::string>{"tb_Layout", "FireData", "ScriptData", "Shells", "Effects", "Events"}));
  REQUIRE(reader.read("show.mdb", 0, ImportShowRows) == 0);
  CHECK(cellText(reader.result.rows, 0, 0) == "Effects");
  CHECK(reader.result.writeEncoding == nullptr);

  // Ties go to the first table; no table of more than a header fails.
  reader.sources.tables.clear();
  reader.sources.tables[u"FireData"] = tableOf(3, u"FireData");
  reader.sources.tables[u"Effects"] = tableOf(3, u"Effects");
  REQUIRE(reader.read("show.mdb", 0, ImportParts) == 0);
  CHECK(cellText(reader.result.rows, 0, 0) == "FireData");
  reader.sources.tables.clear();
  reader.sources.tables[u"Shells"] = tableOf(0, u"Shells");
  // Shells has a header and no data row, which counts as nothing found.
  CHECK(reader.read("show.mdb", 0, ImportParts) == 1);
}

TEST_CASE("business-program files", "[addressing][importReaders]") {
  Reader reader;
  writeBytes(reader.dir + "/show.hbs", "(\"a\" (1 2))");
  REQUIRE(reader.read("show.hbs") == 0);
  // The lists in round brackets are read as arrays, and the bridge gets the whole script as one
  // value.
  CHECK(stringified(reader.result.rows) == "[[\"rows of\"] [\"a\" [1 2]]]");
  // This text is readable but is a map instead of a list, so the reader refuses it.
  writeBytes(reader.dir + "/bad.hbs", "{[a 1]}");
  CHECK(reader.read("bad.hbs") == 1);
}

TEST_CASE("inventory quantities per location", "[addressing][importReaders]") {
  // Each location holds a tab-separated table as text. Shed has all three columns; van lacks
  // available, and other holds a number instead of a table, so neither shows up in the result.
  U_val locations = U::read(
      u"{[shed \"partNumber\\tqoh\\tavailable\\nP1\\t5\\t2,5\\n\\tx\\t1\\n\"]"
      u" [van \"partNumber\\tqoh\\nP1\\t5\\n\"] [#<\"other\"> 5]}");
  U_val quantities(false, newInventoryQuantitiesFromCsv(locations.getMapZ()));
  // The pair is qoh, then available. The comma in 2,5 is a decimal point, the x becomes 0.0, and
  // the row with a blank part number is kept.
  CHECK(stringified(quantities) == "{[shed {[P1 [5.0 2.5]] [#<\"\"> [0.0 1.0]]}]}");
  U_val none(false, newInventoryQuantitiesFromCsv(nullptr));
  CHECK(none.getMapZ()->count_ == 0);
}

TEST_CASE("text after the second line and PyroTronix tables", "[addressing][importReaders]") {
  // Drops everything up to and including the second line end. With exactly two line ends nothing
  // is left, but a text with only one is returned whole.
  CHECK(u8(textAfterSecondLine(u"a\nb\nc\nd").stringOrArrayStringBuffer()) == "c\nd");
  CHECK(u8(textAfterSecondLine(u"a\nb\n").stringOrArrayStringBuffer()).empty());
  CHECK(u8(textAfterSecondLine(u"one\nline").stringOrArrayStringBuffer()) == "one\nline");
  CHECK(u8(textAfterSecondLine(nullptr).stringOrArrayStringBuffer()).empty());
  // Semicolons become tabs below a fixed header of 18 names. A short line is not padded, and the
  // empty third cell stays as two tabs in a row.
  CHECK(u8(newTabTableFromPtxText(u"1;2;;3").stringOrArrayStringBuffer()) ==
        "Count\tEvent Time\tDelay\tEffect Time\tDuration\tDevices\tDescription\tType ID\tSize\tPosition"
        "\tModule Address\tPin Address\tAngle Graphic\tHazard\tNotes\tAngle\tStorage\tPart Number\r\n1\t2\t\t3");
}

namespace {

// The same seed always gives the same bytes, so a failure can be repeated. The unsigned arithmetic
// wraps by definition, and the top byte is used because the low bits of such a generator repeat
// after short cycles.
std::string randomBytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 24);
  }
  return s;
}

// Sets the read budget for one test. The destructor puts it back to 0 even when a REQUIRE ends the
// test early, so the small limit cannot reach later tests.
struct BudgetOf {
  explicit BudgetOf(uint64_t bytes) { U::setReadBudgetBytes(bytes); }
  ~BudgetOf() { U::setReadBudgetBytes(0); }
};

}  // namespace

TEST_CASE("tables that are no text answer an error naming what is wrong", "[addressing][importReaders]") {
  Reader reader;
  std::string table = "partNumber;description;size\r\n";
  for (int i = 0; i < 200; ++i) table += "P" + std::to_string(i) + ";red peony;75\r\n";
  std::string oneZero = table;
  // A single zero byte in the middle of an otherwise good table is enough to have it refused when
  // the encoding is detected.
  oneZero[table.size() / 2] = '\0';
  const std::string noise = randomBytes(3'000'000, 99);
  // Without zeros the noise gets past the zero-byte check, so these cases reach the header check
  // and its other message.
  std::string noZeros = noise;
  for (char& c : noZeros)
    if (c == '\0') c = '\x01';
  struct Case {
    const char* what;
    std::string name;
    // A reference avoids copying three megabytes per case. The two temporary strings in the list
    // live as long as the array, because brace initialisation of an aggregate extends them.
    const std::string& bytes;
    int encoding;
    const char* error;
  };
  // clang-format off
  const Case cases[] = {
      {"one zero byte in an ASCII table", "zero.csv", oneZero, 0, "not a UTF-16 file"},
      {"random bytes as .gs2", "noise.gs2", noise, 0, "not a UTF-16 file"},
      {"random bytes as .shw", "noise.shw", noise, 0, "not a UTF-16 file"},
      {"random bytes as .ptx", "noise.ptx", noise, 0, "not a UTF-16 file"},
      {"random bytes as .csv", "noise.csv", noise, 0, "not a UTF-16 file"},
      {"random bytes without zeros as .gs2", "other.gs2", noZeros, 0, "no header"},
      {"random bytes without zeros as .shw", "other.shw", noZeros, 0, "no header"},
      {"random bytes without zeros as .ptx", "other.ptx", noZeros, 0, "no header"},
      {"random bytes without zeros as .csv", "other.csv", noZeros, 0, "no header"},
      {"random bytes read as code page 1252", "latin.csv", noise, 4, "no header"},
      {"an empty table", "empty.csv", std::string(), 0, "no header"},
      {"a table that begins with a blank line", "blank.csv", "  \r\n" + table, 0, "no header"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    writeBytes(reader.dir + "/" + c.name, c.bytes);
    // Both kinds must refuse the file with the same message, so the check does not depend on the
    // column rewrites.
    for (int kind : {ImportParts, ImportShowRows}) {
      // A fresh result makes sure that undefined rows and the message belong to this read and not
      // to the one before.
      reader.result = ImportResult();
      CHECK(reader.read(c.name, c.encoding, kind) == 1);
      CHECK(u8(reader.result.error) == c.error);
      CHECK(reader.result.rows.isUndefined());
    }
  }
  // The same table without the stray byte, and with it when the encoding is
  // named, reads.
  writeBytes(reader.dir + "/table.csv", table);
  REQUIRE(reader.read("table.csv") == 0);
  // 200 data rows and the header.
  CHECK(reader.result.rows.length() == 201);
  CHECK(reader.result.error.empty());
  writeBytes(reader.dir + "/named.csv", oneZero);
  // Naming the encoding skips the detection that refused this zero byte, and no row is lost.
  REQUIRE(reader.read("named.csv", 3) == 0);
  CHECK(reader.result.rows.length() == 201);
}

TEST_CASE("imports past the read budget end with its error and keep nothing", "[addressing][importReaders][budget]") {
  Reader reader;
  // 64 MiB. The files are smaller than that on disk; what exceeds the budget is the memory for the
  // rows and cells made from them.
  BudgetOf budget(64u << 20);
  std::string rows;
  rows.reserve(10'000'000);
  // Five million lines of two bytes make 10 MB of text, with each line becoming a row of its own.
  for (int i = 0; i < 5'000'000; ++i) rows += "a\n";
  writeBytes(reader.dir + "/rows.csv", rows);
  // The opposite shape: ten million tabs make a single row of over ten million cells.
  writeBytes(reader.dir + "/line.txt", "name\n" + std::string(10'000'000, '\t'));
  const std::string version = std::string("3.1", 3) + '\0', tabs(50'000'000, '\t');
  reader.writeEffects("tabs.fdb", &version, &tabs);
  for (const char* name : {"rows.csv", "line.txt", "tabs.fdb"}) {
    INFO(name);
    // Encloses the read, so that used() can be compared before and after it. Growth below 4096
    // bytes shows that the partly built rows were given back.
    U_readBudgetScope outer;
    int64_t before = U_readBudgetScope::used();
    reader.result = ImportResult();
    CHECK(reader.read(name) == 1);
    CHECK(reader.result.error == U::kReadBudgetError);
    CHECK(reader.result.rows.isUndefined());
    // The count can only be compared where the array blocks report the sizes they were given, so
    // the check is skipped elsewhere.
    if (U_arrayBlocks::knowsGivenSizes()) CHECK(U_readBudgetScope::used() - before < 4096);
  }
  CHECK(newPartsCsvFromEffectsFile(&reader.platform, reader.path("tabs.fdb").c_str()).isUndefined());
}

TEST_CASE("a small effects file of fifty million tabs is refused under a limited address space",
          "[addressing][importReaders][budget]") {
  Reader reader;
  const std::string version = std::string("3.1", 3) + '\0', tabs(50'000'000, '\t');
  reader.writeEffects("tabs.fdb", &version, &tabs);
  // Fifty million equal bytes pack into less than 100,000, so the size of the file says nothing
  // about what reading it will need.
  CHECK(std::filesystem::file_size(reader.dir + "/tabs.fdb") < 100'000);
  // The address-space limit holds for the whole process and would starve the tests that follow, so
  // it is set in a child.
  ChildResult child = runInChild([&reader] {
    struct rlimit limit {};
    REQUIRE(getrlimit(RLIMIT_AS, &limit) == 0);
    uint64_t mapped = 0;
    std::ifstream status("/proc/self/status");
    // The value in this line is in kilobytes, hence the factor 1024; substr(7) skips the label
    // VmSize: itself.
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0) mapped = std::stoull(line.substr(7)) * 1024;
    REQUIRE(mapped > 0);
    // What the child holds now and one gigabyte: the read must stay within it.
    limit.rlim_cur = mapped + (uint64_t(1) << 30);
    REQUIRE(setrlimit(RLIMIT_AS, &limit) == 0);
    REQUIRE(reader.read("tabs.fdb") == 1);
    // The message matters as much as the status: the read has to stop at its budget, before an
    // allocation fails at the limit. No BudgetOf is set here, so the budget is the one in force
    // without it.
    REQUIRE(reader.result.error == U::kReadBudgetError);
  });
  INFO(child.err);
  // The exit status has a meaning only after a normal exit; a child ended by a signal fails here
  // first.
  CHECK(WIFEXITED(child.status));
  CHECK(WEXITSTATUS(child.status) == 0);
}

TEST_CASE("hostile firing-system files: cut, wrong-kind and huge files", "[addressing][importReaders]") {
  Reader reader;
  GalaxisFile galaxis;
  for (int i = 0; i < 4; ++i) galaxis.cues.push_back(GalaxisFile::cue(i + 1, u"Front", u"3"));
  galaxis.positions.push_back({u"Front", {3}, {8}, 0, 1000, 2000, 3000});
  const std::string gs2 = u8Bytes(galaxis.text());
  const std::string shw =
      "Explo show\nversion "
      "3\nRail/Pin\tTime\n12/3\t1.5\t\tRed\t0\t2\n12/4\t2.5\t\tBlue\t0\t2\n7/1\t3.5\t\tGold\t0\t2\n";
  const std::string ptx = "1;00:01.00;0;;2;1;Red;;3;P1;4;5;;;;;;PN\n1;00:02.00;0;;2;1;Blue;;3;P2;4;6;;;;;;PN2\n";
  std::string utf16;  // the PyroTronix text, little endian without a mark
  // Each character is below 128, so it is the low byte and the high byte is zero. The reader has
  // to recognise the encoding from that pattern alone.
  for (char c : ptx) {
    utf16 += c;
    utf16 += '\0';
  }
  std::string controls;
  // Takes the bytes 1 to 31 and puts x in place of both line ends, so the whole text is one line.
  for (int i = 1; i < 32; ++i) controls += i == '\n' || i == '\r' ? 'x' : char(i);
  std::string wideHeader = "a";
  // 100,001 columns with the first one. The reader adds its own PyroTronix header, so this wide
  // line counts as data and the file gives 3 rows.
  for (int i = 0; i < 100000; ++i) wideHeader += ";c";
  wideHeader += "\n1;00:01.00\n";
  // A quarter of a million rows: each row becomes some thirty cells, and a
  // million would hold near 3 GB while the test runs.
  std::string manyRows;
  for (int i = 0; i < 250000; ++i) manyRows += "1;00:01.00;0;;2;1;Red;;3;P1;4;5\n";
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    int status;
    uint32_t rows;  // header included
  };
  // Literals with zero bytes inside are given their length, 16 and 18, since they would otherwise
  // end at the first zero. The row counts include the added header: two PyroTronix lines give 3.
  const Case cases[] = {
      {"a Galaxis quarter", "q.gs2", gs2.substr(0, gs2.size() / 4), 1, 0},
      {"a Galaxis half", "h.gs2", gs2.substr(0, gs2.size() / 2), 1, 0},
      {"Galaxis three quarters", "t.gs2", gs2.substr(0, gs2.size() * 3 / 4), 1, 0},
      {"an Explo half", "h.shw", shw.substr(0, shw.size() / 2), 1, 0},
      {"a PyroTronix half", "h.ptx", ptx.substr(0, ptx.size() / 2), 1, 0},
      {"a PNG as .ptx", "png.ptx", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1, 0},
      {"a zip as .gs2", "zip.gs2", std::string("PK\x03\x04\x14\0\0\0\x08\0show.gs2", 18), 1, 0},
      {"UTF-16 without a mark", "u16.ptx", utf16, 0, 3},
      {"only control characters", "controls.shw", controls, 1, 0},
      {"a line of 100 MB", "long.ptx", "1;" + std::string(100 * 1024 * 1024, '9') + ";0\n", 0, 2},
      {"a header of 100,000 columns", "wide.ptx", wideHeader, 0, 3},
      {"many rows", "many.ptx", manyRows, 0, 250001},
      {"a time of 10^400", "huge.ptx", "1;1e400;1e400;;1e400\n", 0, 2},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    writeBytes(reader.dir + "/" + c.name, c.bytes);
    reader.result = ImportResult();
    CHECK(reader.read(c.name, 0, ImportShowRows) == c.status);
    // Undefined rows count as 0, so one comparison serves both refused and accepted files.
    CHECK((reader.result.rows.isArray() ? reader.result.rows.length() : 0) == c.rows);
    // Removed at once, so that the 100 MB line does not stay on disk during the later cases.
    std::filesystem::remove(reader.dir + "/" + c.name);
  }
}

// A file cut short must not read as a shorter show. Each format cut at a
// tenth to nine tenths: the Galaxis file by its fixed records and position
// blocks, the PyroTronix and Explo files by the line end every line of
// theirs has, a table of a person's making by a last line with fewer cells
// than the one before. A cut that falls on a line end cannot be told (the
// formats hold no count), so each cut is moved one character on from one;
// nor can a cut inside a person's table's last cell, which these rows leave
// empty.
TEST_CASE("imports cut short are refused with their message", "[addressing][importReaders]") {
  Reader reader;
  GalaxisFile galaxis;
  for (int i = 0; i < 40; ++i) galaxis.cues.push_back(GalaxisFile::cue(i + 1, u"Front", u"3"));
  galaxis.positions.push_back({u"Front", {3}, {8}, 0, 1000, 2000, 3000});
  // A copy of the same 40 cues, written in the older form with its own version line and no
  // position blocks.
  GalaxisFile older = galaxis;
  older.versionLine = u"V2";
  older.positionBlocks = false;
  std::string shw = "Explo show\nversion 3\nRail/Pin\tTime\n";
  std::string ptx, csv = "Event Time,Position,Part Number,Notes\n";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i + 1);
    shw += "12/" + n + "\t" + n + ".5\t\tRed\t0\t2\n";
    ptx += n + ";00:0" + std::to_string(i % 10) + ".00;0;;2;1;Red;;3;P" + n + ";4;5;;;;;;PN\n";
    // The closing comma gives each row a fourth, empty cell, to match the four column names.
    csv += "00:00:0" + std::to_string(i % 10) + ".000,posA,PN" + n + ",\n";
  }
  // The older Galaxis form gives its record count on its third line.
  auto afterLines = [](const std::u16string& text, size_t lines) {
    size_t at = 0;
    for (size_t i = 0; i < lines; ++i) at = text.find(u'\n', at) + 1;
    return at;
  };
  std::u16string olderText = older.text();
  const size_t third = afterLines(olderText, 2);
  // Replaces the third line but keeps its line end, which is what the - 1 is for. The new text may
  // differ in length, so the next statement looks up its offset afresh.
  olderText.replace(third, afterLines(olderText, 3) - 1 - third, u"10040");
  // Keeps 3 leading lines and 40 records of 70 lines, 2803 in all, and drops whatever follows
  // them.
  olderText.resize(afterLines(olderText, 3 + 40 * 70));
  struct Format {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const char* cut = "||The file is cut short: it ends inside a row.";
  const Format formats[] = {
      {"show.gs2", u8Bytes(galaxis.text()),
       "||The file is cut short: its cue records or position blocks are incomplete."},
      {"older.gs2", u8Bytes(olderText), "||The file is cut short: its cue records or position blocks are incomplete."},
      {"show.shw", shw, cut},
      {"show.ptx", ptx, cut},
      {"show.csv", csv, cut},
  };
  for (const Format& f : formats) {
    INFO(f.name);
    writeBytes(reader.dir + "/" + f.name, f.bytes);
    reader.result = ImportResult();
    // The whole file has to read first; otherwise the refusals below would prove nothing about the
    // cuts.
    REQUIRE(reader.read(f.name, 0, ImportShowRows) == 0);
    const uint32_t wholeRows = reader.result.rows.length();
    // Forty entries and a header make at least 41 rows.
    CHECK(wholeRows > 40);
    // Steps of two test the cuts at one, three, five, seven and nine tenths.
    for (int tenth = 1; tenth <= 9; tenth += 2) {
      size_t at = f.bytes.size() * tenth / 10;
      if (f.bytes[at - 1] == '\n') ++at;
      INFO(tenth << " tenths, at byte " << at);
      writeBytes(reader.dir + "/" + f.name, f.bytes.substr(0, at));
      reader.result = ImportResult();
      CHECK(reader.read(f.name, 0, ImportShowRows) == 1);
      CHECK(u8(reader.result.error) == f.message);
      // The rows before the cut must not be handed out either, or a caller could take them for the
      // whole show.
      CHECK(reader.result.rows.isUndefined());
    }
  }
  // A table of a person's making may lack its last line end.
  writeBytes(reader.dir + "/open.csv", "a,b\n1,2\n3,4");
  reader.result = ImportResult();
  REQUIRE(reader.read("open.csv", 0, ImportShowRows) == 0);
  // The last line has as many cells as the one before it, so it counts as whole: a header and two
  // rows.
  CHECK(reader.result.rows.length() == 3);
}
