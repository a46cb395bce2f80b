// The show tables text: a new show's header rows, the round trip through the
// file's encoding, the reading rules, cells the format cannot hold, and the
// idle backup.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/show/vey_show_tables_text.h"
#include "k/files/k_file.h"
#include "k/files/k_safe_save.h"
#include "k/k_test_support.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

std::vector<std::string> rowTexts(U_array* row) {
  std::vector<std::string> out;
  for (uint32_t i = 0; row && i < row->length(); ++i) out.push_back(u8(K_file::fieldText(row->valAtIndex(i))));
  return out;
}

// The text as the show file holds it, decoded and split again.
U_array* newReadBack(U_array* csv) {
  uint8_t* bytes = nullptr;
  size_t length = 0;
  REQUIRE(K_file::newCsvBytes(&bytes, &length, csv, S::txt.get(), 1, false, 3, false, u'?') == Ok);
  char16_t* text = U_string::newInternalWcsFromUtf8EncodedText(bytes, length);
  delete[] bytes;
  U_array* rows = K_file::newCsvFromText(text, K_file::CsvTab, false);
  delete[] text;
  return rows;
}

void fillAllTables(ShowFixture& f) {
  REQUIRE(f.addRows(3, u"[{[position p1] [coordinates [1.5 0.0 -2.0]] [tags [@front]]} {[position p2]}]") == Ok);
  REQUIRE(f.addRows(9, u"[{[partNumber #<\"A-1\">] [description #<\"red peony\">] [duration 2500]}]") == Ok);
  REQUIRE(f.addRows(4, u"[{[modelRef 1] [modelName barge]}]") == Ok);
  REQUIRE(f.addRows(5, u"[{[songRef 1] [songName intro] [startTime 0] [volume 7]}]") == Ok);
  REQUIRE(f.addRows(6, u"[{[type script] [blueprint basic] [hiddenColumns [1 2]]}]") == Ok);
  REQUIRE(f.addRows(7,
                    u"[{[settingName durationMs] [settingValue 90000]} {[settingName sceneWindVelocity] "
                    u"[settingValue [-3.0 0.0 0.0]]}]") == Ok);
  REQUIRE(f.addRows(1,
                    u"[{[actionTime 1000] [partNumber #<\"A-1\">] [position p1] [eventTime 900] [pan 10.0] "
                    u"[randomSeed 7]} "
                    u"{[actionTime 2000] [position p2] [group [g1 g2]]}]") == Ok);
  REQUIRE(f.addRows(8, u"[{[name k1] [keyFrameTime 0] [cameraCoordinates [0.0 2.0 10.0]]}]") == Ok);
  REQUIRE(f.addRows(2, u"[{[position p1] [rack 1] [partNumber #<\"A-1\">]}]") == Ok);
}

}  // namespace

TEST_CASE("tables text: a new show's header rows", "[show][tablesText]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  U_val csv;
  int changed = -1;
  REQUIRE(f.show->tables().showTablesCsv(&csv, true, true, &changed) == Ok);
  CHECK(changed == 0);
  U_array* rows = csv.getArrayZ();
  REQUIRE(rows->length() == 9);
  const char* markers[] = {"##positionsHeader", "##partsHeader",      "##modelsHeader",
                           "##songsHeader",     "##blueprintsHeader", "##perShowSettingsHeader",
                           "##scriptHeader",    "##cameraHeader",     "##layoutHeader"};
  for (int i = 0; i < 9; ++i) {
    INFO(markers[i]);
    std::vector<std::string> row = rowTexts(rows->arrayAtIndexZ(uint32_t(i)));
    REQUIRE(row.size() == 33);
    CHECK(row[0] == markers[i]);
    // The rest: the stored columns of the table, then padding.
    U_array* keys = newStoredColumnKeys(Vey_showTablesText::kTextOrder[i]);
    for (uint32_t k = 0; k < keys->length(); ++k) CHECK(row[k + 1] == nameOf(keys->symbolAtIndexZ(k)));
    for (size_t k = keys->length() + 1; k < row.size(); ++k) CHECK(row[k].empty());
    U_array::release(keys);
  }
  std::vector<std::string> script = rowTexts(rows->arrayAtIndexZ(6));
  CHECK(std::find(script.begin(), script.end(), "eventTime") == script.end());
  CHECK(script[1] == "externalDelay");

  // Without songs and models: seven header rows, the widest still parts.
  U_val plain;
  REQUIRE(f.show->tables().showTablesCsv(&plain, false, false, nullptr) == Ok);
  U_array* plainRows = plain.getArrayZ();
  CHECK(plainRows->length() == 7);
  for (uint32_t i = 0; i < plainRows->length(); ++i) {
    std::string marker = rowTexts(plainRows->arrayAtIndexZ(i))[0];
    CHECK(marker != "##modelsHeader");
    CHECK(marker != "##songsHeader");
    CHECK(plainRows->arrayAtIndexZ(i)->length() == 33);
  }

  // A store without a rows array copies as one empty row: a header row of
  // its marker alone.
  f.show->tables().dataMap()->clearAtKey(S::camera.get(), false);
  U_val bare;
  REQUIRE(f.show->tables().showTablesCsv(&bare, true, true, nullptr) == Ok);
  std::vector<std::string> camera = rowTexts(bare.getArrayZ()->arrayAtIndexZ(7));
  CHECK(camera[0] == "##cameraHeader");
  CHECK(camera[1].empty());
}

TEST_CASE("tables text: round trip through the show file's encoding", "[show][tablesText]") {
  ShowFixture f;
  fillAllTables(f);
  U_val csv;
  REQUIRE(f.show->tables().showTablesCsv(&csv, true, true, nullptr) == Ok);
  U_array* rows = csv.getArrayZ();
  // Every data row follows its header, led by its marker; script rows lost
  // their event time.
  CHECK(rowTexts(rows->arrayAtIndexZ(1))[0] == "##positionsRow");
  CHECK(rowTexts(rows->arrayAtIndexZ(3))[0] == "##partsHeader");
  U_array* back = newReadBack(rows);
  ShowFixture g;
  LogCapture log;
  REQUIRE(g.show->tables().loadShowTablesCsv(back) == Ok);
  U_array::release(back);
  // A whole text drops nothing.
  CHECK_FALSE(log.contains("rows dropped"));
  for (int kind = 1; kind <= 9; ++kind) {
    INFO("kind " << kind);
    std::string expected = f.rowsText(kind);
    if (kind == 1) {
      // The derived event time is not stored; a row without a seed comes
      // back with seed 0, the seed it is drawn with.
      U_array* script = f.store(1)->rows();
      for (uint32_t i = 0; i < script->length(); ++i) {
        U_map* row = script->mapAtIndexZ(i);
        row->clearAtKey(S::eventTime.get(), false);
        if (row->valAtKey(S::randomSeed.get()).isUndefined()) row->setAtKey(S::randomSeed.get(), U_val(int32_t(0)));
      }
      expected = f.rowsText(kind);
      CHECK(expected.find("eventTime") == std::string::npos);
      CHECK(expected.find("[randomSeed 7]") != std::string::npos);
    }
    CHECK(g.rowsText(kind) == expected);
  }
  // New sids, nothing selected, no unsaved changes, no undo history.
  CHECK_FALSE(g.show->tables().hasUnsavedChanges());
  CHECK_FALSE(g.show->tables().tablesChangedSinceMark());
  CHECK(g.store(1)->numUndoSteps() == 0);
  for (int kind = 1; kind <= 9; ++kind) CHECK(g.store(kind)->numSelectedRows() == 0);
}

TEST_CASE("tables text: reading rules", "[show][tablesText]") {
  struct Case {
    const char* what;
    const char16_t* text;
    int kind;
    const char* rows;
  };
  // clang-format off
  const Case cases[] = {
      {"a settings header after its rows", u"##perShowSettingsRow\tdurationMs\t5000\n##perShowSettingsHeader\tsettingName\tsettingValue\n",
       7, "[{[settingName durationMs] [settingValue 5000]}]"},
      {"a second script header is dropped",
       u"##scriptHeader\tposition\tpan\n##scriptRow\tp1\t5\n##scriptHeader\tpan\tposition\n##scriptRow\tp2\t6\n", 1,
       "[{[pan 5.0] [position p1] [randomSeed 0]} {[pan 6.0] [position p2] [randomSeed 0]}]"},
      {"a marker in another letter case is dropped", u"##scriptHeader\tposition\n##ScriptRow\tp1\n##scriptRow\tp2\n",
       1, "[{[position p2] [randomSeed 0]}]"},
      {"parts header in another order and case",
       u"##partsHeader\tDESCRIPTION\tpartnumber\n##partsRow\tred\tA-1\n", 9,
       "[{[description red] [partNumber #<\"A-1\">]}]"},
      {"a second positions row of the same name is not added",
       u"##positionsHeader\tposition\tsize\n##positionsRow\tp1\t1\n##positionsRow\tp1\t2\n", 3,
       "[{[position p1] [size 1]}]"},
      {"a header matching no column loads nothing", u"##cameraHeader\tfoo\tbar\n##cameraRow\t1\t2\n", 8, "[]"},
      {"rows without a header load nothing", u"##cameraRow\t1\t2\n", 8, "[]"},
      {"unknown first fields are dropped", u"\tx\n##nothingRow\t1\n##modelsHeader\tmodelRef\n##modelsRow\t3\n", 4,
       "[{[modelRef 3]}]"},
      {"read-only columns and unknown fields are ignored",
       u"##layoutHeader\track\tsize\tbogus\n##layoutRow\t2\t5\t7\n", 2, "[{[rack 2]}]"},
      {"a title matches too", u"##songsHeader\tSong Reference\n##songsRow\t4\n", 5, "[{[songRef 4]}]"},
      // Found by the show-tables fuzz target: read as infinity, written as a
      // text that read as nothing.
      {"a number past the range of doubles is not read", u"##scriptHeader\tpan\tposition\n##scriptRow\t1e400\tp1\n",
       1, "[{[position p1] [randomSeed 0]}]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    U_array* rows = K_file::newCsvFromText(c.text, K_file::CsvTab, false);
    ShowFixture f;
    REQUIRE(f.show->tables().loadShowTablesCsv(rows) == Ok);
    U_array::release(rows);
    CHECK(f.rowsText(c.kind) == c.rows);
  }
}

TEST_CASE("splitShowTablesCsv: nine tables in text order, headers first", "[show][tablesText]") {
  U_array* rows = K_file::newCsvFromText(
      u"##cameraRow\ta\n##layoutHeader\tk\n##cameraHeader\th\n##cameraRow\tb\n##cameraHeader\tx\n", K_file::CsvTab,
      false);
  U_array* tables = nullptr;
  REQUIRE(splitShowTablesCsv(&tables, rows) == Ok);
  REQUIRE(tables->length() == 9);
  U_array* camera = tables->arrayAtIndexZ(7);
  REQUIRE(camera->length() == 3);
  CHECK(rowTexts(camera->arrayAtIndexZ(0)) == std::vector<std::string>{"h"});
  CHECK(rowTexts(camera->arrayAtIndexZ(1)) == std::vector<std::string>{"a"});
  CHECK(rowTexts(camera->arrayAtIndexZ(2)) == std::vector<std::string>{"b"});
  CHECK(rowTexts(tables->arrayAtIndexZ(8)->arrayAtIndexZ(0)) == std::vector<std::string>{"k"});
  CHECK(tables->arrayAtIndexZ(0)->length() == 1);
  CHECK(tables->arrayAtIndexZ(0)->arrayAtIndexZ(0)->length() == 0);
  U_array::release(tables);
  U_array::release(rows);
  CHECK(splitShowTablesCsv(&tables, nullptr) == 1);
}

TEST_CASE("tables text: cells the format cannot hold are cleaned, counted and logged", "[show][tablesText]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  REQUIRE(f.addRows(3,
                    u"[{[position \"p1\"] [positionNotes \"line one\\nline two\"]} {[position \"p2\"] "
                    u"[positionNotes \"  padded\\t\"]} {[position \"p3\"] [positionNotes \"fine\"]} "
                    u"{[position \"p4\"] [positionNotes \"a\\rb\"]}]") == Ok);
  LogCapture log;
  U_val csv;
  int changed = 0;
  REQUIRE(f.show->tables().showTablesCsv(&csv, true, true, &changed) == Ok);
  CHECK(changed == 3);
  // Table, column and sid; never the cell's text.
  CHECK(log.contains("positions positionNotes (sid 1)"));
  CHECK(log.contains("positions positionNotes (sid 2)"));
  CHECK(log.contains("positions positionNotes (sid 4)"));
  CHECK_FALSE(log.contains("(sid 3)"));
  CHECK_FALSE(log.contains("padded"));
  U_array* back = newReadBack(csv.getArrayZ());
  // The CR did not split its row: every row read back has its marker.
  for (uint32_t i = 0; i < back->length(); ++i) CHECK(rowTexts(back->arrayAtIndexZ(i))[0].compare(0, 2, "##") == 0);
  CHECK(rowTexts(back->arrayAtIndexZ(4))[12] == "ab");
  U_array::release(back);
}

TEST_CASE("tables text: cleaning as the text format demands", "[show][tablesText]") {
  // Cells as an editable-text function that writes texts bare would give
  // them: tabs and line ends go, edge blanks are trimmed, and each changed
  // cell is counted once.
  struct Case {
    const char16_t* notes;
    const char* stored;
    int changed;
  };
  // clang-format off
  const Case cases[] = {
      {u"plain", "plain", 0},           {u"a\\tb\\nc ", "abc", 1},
      {u"  both ends  ", "both ends", 1}, {u"line\\r\\nend", "lineend", 1},
      {u"inner  blanks", "inner  blanks", 0}, {u"\\t\\n", "", 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.notes));
    ShowFixture f{ShowFixture::RealSessions{}};
    std::u16string rows = u"[{[position \"p1\"] [positionNotes \"" + std::u16string(c.notes) + u"\"]}]";
    REQUIRE(f.addRows(3, rows.c_str()) == Ok);
    U_val csv;
    int changed = -1;
    REQUIRE(f.show->tables().showTablesCsv(&csv, false, false, &changed) == Ok);
    CHECK(changed == c.changed);
    std::vector<std::string> row = rowTexts(csv.getArrayZ()->arrayAtIndexZ(1));
    CHECK(row[0] == "##positionsRow");
    CHECK(row[1] == "p1");
    CHECK(row[12] == c.stored);
  }
}

TEST_CASE("backup: written beside the show with CR LF, only when tables changed", "[show][backup]") {
  std::string folder = newScratchFolder();
  REQUIRE_FALSE(folder.empty());
  ShowFixture f{ShowFixture::RealSessions{}};
  std::u16string path = U_string::fromUtf8String(folder + "/show1.vey");
  REQUIRE(f.show->setFilePath(path.c_str()) == Ok);
  std::string backup = folder + "/show1_bkp~.txt";
  // A pathless or unchanged show writes nothing.
  CHECK(f.show->tables().writeBackupTablesIfChanged() == Ok);
  CHECK_FALSE(K_safeSave::exists(backup));
  fillAllTables(f);
  CHECK(f.show->tables().tablesChangedSinceMark());
  CHECK(f.show->tables().writeBackupTablesIfChanged() == Ok);
  CHECK_FALSE(f.show->tables().tablesChangedSinceMark());
  std::string text = fileText(backup);
  CHECK(text.compare(0, 18, "##positionsHeader\t") == 0);
  CHECK(text.find("\r\n") != std::string::npos);
  CHECK(text.find("\n") == text.find("\r\n") + 1);
  CHECK(text.find("\xEF\xBB\xBF") == std::string::npos);
  CHECK_FALSE(K_safeSave::exists(folder + "/show1_tmp~.txt"));
  // Nothing changed since: nothing written.
  writeText(backup, "kept");
  CHECK(f.show->tables().writeBackupTablesIfChanged() == Ok);
  CHECK(fileText(backup) == "kept");
  // A write that fails answers 1 and keeps the mark: the next check retries.
  f.addRows(3, u"[{[position p9]}]");
  std::string blocked = folder + "/blocked";
  REQUIRE(mkdir(blocked.c_str(), 0755) == 0);
  std::u16string blockedPath = U_string::fromUtf8String(blocked + "/show2.vey");
  REQUIRE(f.show->setFilePath(blockedPath.c_str()) == Ok);
  REQUIRE(mkdir((blocked + "/show2_bkp~.txt").c_str(), 0755) == 0);  // a folder where the file would go
  CHECK(f.show->tables().writeBackupTablesIfChanged() == 1);
  CHECK(f.show->tables().tablesChangedSinceMark());
  REQUIRE(rmdir((blocked + "/show2_bkp~.txt").c_str()) == 0);
  CHECK(f.show->tables().writeBackupTablesIfChanged() == Ok);
  CHECK(fileText(blocked + "/show2_bkp~.txt").find("p9") != std::string::npos);
  CHECK_FALSE(f.show->tables().tablesChangedSinceMark());
}

namespace {

// The bytes of a show file's entry as the reader takes them: decoded by mark
// and content, split at tabs with quotes kept.
int loadBytes(ShowFixture& f, const std::string& bytes) {
  char16_t* text = U_string::newInternalWcsFromEncodedText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                           0, nullptr, nullptr, nullptr);
  U_array* rows = K_file::newCsvFromText(text ? text : u"", K_file::CsvTab, false);
  delete[] text;
  int status = f.show->tables().loadShowTablesCsv(rows);
  U_array::release(rows);
  return status;
}

std::string tablesBytes(ShowFixture& f) {
  U_val csv;
  REQUIRE(f.show->tables().showTablesCsv(&csv, true, true, nullptr) == Ok);
  uint8_t* bytes = nullptr;
  size_t length = 0;
  REQUIRE(K_file::newCsvBytes(&bytes, &length, csv.getArrayZ(), S::txt.get(), 1, false, 3, false, u'?') == Ok);
  std::string out(reinterpret_cast<const char*>(bytes), length);
  delete[] bytes;
  return out;
}

// Each script row's time and position, in the store's order, as value text.
std::string timesAndPositions(ShowFixture& f) {
  U_val all = U_val::newArray();
  U_array* rows = f.store(1)->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    all.push(U_val::newArray({row->valAtKey(S::actionTime.get()), row->valAtKey(S::position.get())}));
  }
  U_array* text = U::newStringifiedText(all);
  std::string out = u8(text->stringBuffer());
  U_array::release(text);
  return out;
}

uint32_t rowCount(ShowFixture& f, int kind) {
  U_array* rows = f.store(kind)->rows();
  return rows ? rows->length() : 0;
}

}  // namespace

TEST_CASE("tables text: a load that drops rows says how many per table", "[show][tablesText]") {
  struct Case {
    const char* what;
    const char16_t* text;
    const char* line;  // null: no line
  };
  // clang-format off
  const Case cases[] = {
      {"nothing dropped", u"##positionsHeader\tposition\n##positionsRow\tp1\n", nullptr},
      {"a duplicate position", u"##positionsHeader\tposition\n##positionsRow\tp1\n##positionsRow\tp1\n",
       "rows dropped on loading: positions 1"},
      {"a second header and unmarked rows",
       u"##scriptHeader\tposition\n##scriptRow\tp1\n##scriptHeader\tpan\n##ScriptRow\tp2\nx\n",
       "rows dropped on loading: script 1, unmarked 2"},
      {"rows without a header", u"##cameraRow\t1\n##cameraRow\t2\n", "rows dropped on loading: camera 2"},
      {"a header matching no column", u"##layoutHeader\tbogus\n##layoutRow\t1\n##partsHeader\tnope\n##partsRow\t2\n",
       "rows dropped on loading: parts 1, layout 1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    U_array* rows = K_file::newCsvFromText(c.text, K_file::CsvTab, false);
    ShowFixture f{ShowFixture::RealSessions{}};
    LogCapture log;
    REQUIRE(f.show->tables().loadShowTablesCsv(rows) == Ok);
    U_array::release(rows);
    if (c.line) {
      CHECK(log.contains(c.line));
    } else {
      CHECK_FALSE(log.contains("rows dropped"));
    }
  }
}

TEST_CASE("tables text: hostile texts load what they can and leave the show writable", "[show][tablesText]") {
  ShowFixture source{ShowFixture::RealSessions{}};
  fillAllTables(source);
  const std::string good = tablesBytes(source);
  std::string wideRow = "##positionsHeader\tposition\n##positionsRow\tp1";
  for (int i = 0; i < 100000; ++i) wideRow += "\tx";
  wideRow += "\n";
  std::string manyColumns = "##partsHeader\tpartNumber";
  for (int i = 0; i < 100000; ++i) manyColumns += "\tc" + std::to_string(i);
  manyColumns += "\n##partsRow\t\"A-1\"\n";
  std::string hugeLine = "##positionsHeader\tposition\tpositionNotes\n##positionsRow\tp1\t\"";
  hugeLine += std::string(100 * 1024 * 1024, 'n');
  hugeLine += "\"\n";
  std::string utf16;  // UTF-16 little endian without a mark
  for (char c : std::string("##positionsHeader\tposition\n##positionsRow\tp1\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  std::string controls;
  for (int i = 1; i < 32; ++i) controls += char(i);
  struct Case {
    const char* what;
    std::string bytes;
    int kind;        // the table looked at
    uint32_t least;  // at least this many rows there
    uint32_t most;   // and at most this many
  };
  const Case cases[] = {
      {"empty", "", 3, 0, 0},
      {"a quarter", good.substr(0, good.size() / 4), 9, 0, 1},
      {"a half", good.substr(0, good.size() / 2), 3, 2, 2},
      {"three quarters", good.substr(0, good.size() * 3 / 4), 3, 2, 2},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20), 3, 0, 0},
      {"a zip", std::string("PK\x03\x04\x14\0\0\0\x08\0show_tables.txt", 25), 3, 0, 0},
      {"UTF-16 without a mark", utf16, 3, 1, 1},
      {"only control characters", controls, 3, 0, 0},
      {"a row of 100,000 fields", wideRow, 3, 1, 1},
      {"a header of 100,000 columns", manyColumns, 9, 1, 1},
      {"a line of 100 MB", hugeLine, 3, 1, 1},
      {"a sid, a huge time and a map as action time",
       "##scriptHeader\tsid\tactionTime\tduration\tposition\n##scriptRow\t99999999999\t1e400\t1e400\tp1\n"
       "##scriptRow\t5\t{[a 1]}\t10^400\tp2\n",
       1, 2, 2},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    ShowFixture f{ShowFixture::RealSessions{}};
    REQUIRE(loadBytes(f, c.bytes) == Ok);
    CHECK(rowCount(f, c.kind) >= c.least);
    CHECK(rowCount(f, c.kind) <= c.most);
    U_val again;
    CHECK(f.show->tables().showTablesCsv(&again, true, true, nullptr) == Ok);
  }
}

TEST_CASE("tables text: a column named twice or in another case loads once and writes back as loaded",
          "[show][tablesText]") {
  struct Case {
    const char* what;
    const char16_t* text;
    const char16_t* plain;   // the same table named once, in the key's case
    const char* scriptRows;  // as the recording sessions hold them
  };
  // clang-format off
  const Case cases[] = {
      // Found by the show-tables fuzz target: the time check read the first
      // column, the table took the second, and "t" came back cleared.
      {"an unreadable time in a second actionTime column",
       u"##scriptHeader\t\tactionTime\tactionTime\n##scriptRow\t\t\tt\n",
       u"##scriptHeader\t\tactionTime\n##scriptRow\t\t\n", "[{[randomSeed 0]}]"},
      {"the first of two actionTime columns is loaded",
       u"##scriptHeader\tactionTime\tactionTime\tposition\n##scriptRow\t1000\t2000\tp1\n",
       u"##scriptHeader\tactionTime\tposition\n##scriptRow\t1000\tp1\n", "[{[actionTime 1000] [position p1] [randomSeed 0]}]"},
      {"an unreadable time in a column named in capitals",
       u"##scriptHeader\tACTIONTIME\tposition\n##scriptRow\tt\tp1\n",
       u"##scriptHeader\tactionTime\tposition\n##scriptRow\tt\tp1\n", "[{[position p1] [randomSeed 0]}]"},
      {"a position named twice",
       u"##scriptHeader\tposition\tactionTime\tPosition\n##scriptRow\tp1\t500\tp2\n",
       u"##scriptHeader\tposition\tactionTime\n##scriptRow\tp1\t500\n", "[{[actionTime 500] [position p1] [randomSeed 0]}]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    ShowFixture first;
    REQUIRE(loadBytes(first, u8(c.text)) == Ok);
    CHECK(first.rowsText(1) == c.scriptRows);
    ShowFixture plain;
    REQUIRE(loadBytes(plain, u8(c.plain)) == Ok);
    CHECK(plain.rowsText(1) == c.scriptRows);
    const std::string written = tablesBytes(first);
    ShowFixture second;
    REQUIRE(loadBytes(second, written) == Ok);
    CHECK(tablesBytes(second) == written);
    // The program's own sessions read the header as they read the plain one.
    ShowFixture real{ShowFixture::RealSessions{}};
    REQUIRE(loadBytes(real, u8(c.text)) == Ok);
    ShowFixture realPlain{ShowFixture::RealSessions{}};
    REQUIRE(loadBytes(realPlain, u8(c.plain)) == Ok);
    CHECK(timesAndPositions(real) == timesAndPositions(realPlain));
  }
}

// What a designer would lose on saving a loaded show and opening it again:
// a seed the text did not give came back as 0 where it had been none, and
// a row kept without a time (its text unreadable) came back at time 0, so
// that it would fire at the show's start. Each text is loaded, saved, and
// loaded again by the program's own sessions; times and seeds must be the
// same.
TEST_CASE("tables text: seeds and times not given come back as they were loaded", "[show][tablesText]") {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> unreadable;  // the rows named, both times
    const char* timesAndPositions;        // after each load
  };
  const char* header = "##scriptHeader\tactionTime\tpartNumber\tposition\n";
  // clang-format off
  const Case cases[] = {
      {"no seed column", "##scriptRow\t00:01.000\tP0\tpos1\n", {}, "[[1000 pos1]]"},
      {"an unreadable time",
       "##scriptRow\tabc\tP0\tpos1\n##scriptRow\t00:05.000\tP1\tpos2\n",
       {"row 1 (part P0, position pos1): abc", "row 1 (part P0, position pos1): no time"}, "[[undefined pos1] [5000 pos2]]"},
      {"a blank time, as a save writes a row kept without one",
       "##scriptRow\t\tP0\tpos1\n##scriptRow\t4\tP1\tpos2\n",
       {"row 1 (part P0, position pos1): no time", "row 1 (part P0, position pos1): no time"},
       "[[undefined pos1] [4000 pos2]]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    std::string written;
    for (int pass = 0; pass < 2; ++pass) {
      INFO("load " << pass + 1);
      ShowFixture f{ShowFixture::RealSessions{}};
      const std::string text = pass == 0 ? std::string(header) + c.text : written;
      char16_t* wide = U_string::newInternalWcsFromEncodedText(reinterpret_cast<const uint8_t*>(text.data()),
                                                               text.size(), 0, nullptr, nullptr, nullptr);
      U_array* rows = K_file::newCsvFromText(wide, K_file::CsvTab, false);
      delete[] wide;
      std::vector<std::u16string> named;
      REQUIRE(f.show->tables().loadShowTablesCsv(rows, &named) == Ok);
      U_array::release(rows);
      if (c.unreadable.empty()) {
        CHECK(named.empty());
      } else {
        REQUIRE(named.size() == 1);
        CHECK(u8(named[0].c_str()) == c.unreadable[size_t(pass)]);
      }
      CHECK(timesAndPositions(f) == c.timesAndPositions);
      // Every row has the seed it is drawn with: 0 when the text gave none.
      U_array* script = f.store(1)->rows();
      for (uint32_t i = 0; script && i < script->length(); ++i) {
        const U_val seed = script->mapAtIndexZ(i)->valAtKey(S::randomSeed.get());
        CHECK((seed.isInt() && seed.getIntZ() == 0));
      }
      if (pass == 0) written = tablesBytes(f);
      else CHECK(tablesBytes(f) == written);
    }
  }
}

TEST_CASE("tables text: a million rows of one table load", "[show][tablesText]") {
  std::string text = "##cameraHeader\tname\tkeyFrameTime\n";
  text.reserve(text.size() + 1000000 * 24);
  for (int i = 0; i < 1000000; ++i) text += "##cameraRow\tk\t" + std::to_string(i) + "\n";
  ShowFixture f{ShowFixture::RealSessions{}};
  REQUIRE(loadBytes(f, text) == Ok);
  CHECK(rowCount(f, 8) == 1000000);
  // Written again, every row is padded to the widest header (33 fields):
  // a tenth of the rows keeps the test's memory within reason.
  U_array* rows = f.store(8)->rows();
  U_array* surplus = rows->newSlice(100000, rows->length());
  f.store(8)->removeRows(surplus);
  U_array::release(surplus);
  REQUIRE(rowCount(f, 8) == 100000);
  U_val again;
  CHECK(f.show->tables().showTablesCsv(&again, true, true, nullptr) == Ok);
  CHECK(again.getArrayZ()->length() == 9 + 100000);
}
