// Show files: saving a show to its archive and opening it again, the archive's
// entries, the names around a show file, the refusals of damaged and foreign
// files, and a save whose write fails part way.
#include <sys/resource.h>

#include <catch.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/show/vey_show.h"
#include "k/api/k_capability_apis.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_zip_image.h"
#include "k/platform/k_platform_services.h"
#include "k/table/k_row_store_api.h"
#include "show_files_fixture.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace showFilesTest;

TEST_CASE("Show files: a saved show opens again with the same tables", "[app][showFiles]") {
  FilesFixture f;
  Vey_show* show = f.newShow();
  REQUIRE(show);
  REQUIRE(isSym(f.save(f.p("round.vey"), u":renameAsSaved :clearUnsavedChanges"), S::ok));
  // The tables as saved: a save writes the view's camera and the windows'
  // layouts into the show's settings first.
  const std::string before = tablesText(show);
  CHECK(f.lastMessage(true).empty());
  CHECK(u8(show->filePath()) == f.p("round.vey"));
  CHECK_FALSE(show->tables().hasUnsavedChanges());

  const uint32_t shows = f.app->shows()->numShows();
  REQUIRE(isSym(f.open(f.p("round.vey")), S::ok));
  CHECK(f.app->shows()->numShows() == shows + 1);
  Vey_show* opened = f.app->activeShow();
  REQUIRE(opened != show);
  CHECK(tablesText(opened) == before);
  CHECK(u8(opened->filePath()) == f.p("round.vey"));
  CHECK_FALSE(opened->tables().hasUnsavedChanges());

  // The archive: four entries in order, the version's six bytes, empty lists.
  const std::vector<std::string> four = {"version.txt", "show_tables.txt", "song_assets_list.txt",
                                         "model_assets_list.txt"};
  CHECK(entryNames(f.p("round.vey")) == four);
  CHECK(entry(f.p("round.vey"), "version.txt") == std::string("10100\0", 6));
  CHECK(entry(f.p("round.vey"), "song_assets_list.txt") == "[]");
  CHECK(entry(f.p("round.vey"), "model_assets_list.txt") == "[]");
  const std::string tables = entry(f.p("round.vey"), "show_tables.txt");
  CHECK(tables.rfind("##", 0) == 0);
  CHECK(tables.find('\r') == std::string::npos);
  CHECK(tables.find("##positionsHeader\t") != std::string::npos);
}

TEST_CASE("Show files: the names a save writes to and its options", "[app][showFiles]") {
  FilesFixture f;
  Vey_show* show = f.newShow();
  struct Case {
    const char* given;
    const char* written;
  } cases[] = {{"a.txt", "a.vey"}, {"b.CSV", "b.vey"}, {"x.b", "x.b.vey"}, {"plain", "plain.vey"}};
  for (const Case& c : cases) {
    INFO(c.given);
    REQUIRE(isSym(f.save(f.p(c.given)), S::ok));
    CHECK(fs::exists(f.p(c.written)));
  }
  // A copy: without the options the path and the unsaved mark stay.
  show->tables().markModified();
  CHECK_FALSE(show->filePath().isDefined());
  CHECK(show->tables().hasUnsavedChanges());

  // Saving over a file leaves neither a save backup nor a temporary file.
  REQUIRE(isSym(f.save(f.p("a.vey"), u":renameAsSaved"), S::ok));
  REQUIRE(isSym(f.save(f.p("a.vey")), S::ok));
  for (const auto& e : fs::directory_iterator(f.folder)) {
    INFO(e.path().string());
    CHECK(e.path().string().find('~') == std::string::npos);
  }
  // A save backup an interrupted save left goes back when no show file stands.
  fs::rename(f.p("a.vey"), f.p("a_bkp~.vey"));
  REQUIRE(isSym(f.save(f.p("a.vey")), S::ok));
  CHECK_FALSE(fs::exists(f.p("a_bkp~.vey")));
  CHECK(fs::exists(f.p("a.vey")));

  // :deleteBackup removes the automatic backups.
  writeFile(f.p("a_bkp~.txt"), "x");
  REQUIRE(isSym(f.save(f.p("a.vey"), u":deleteBackup"), S::ok));
  CHECK_FALSE(fs::exists(f.p("a_bkp~.txt")));

  // The dialog: cancelled, then answered; :dontAskPathname uses the path.
  f.dialogs->queueCancel();
  CHECK(isSym(f.save(""), S::cancel));
  f.dialogs->queueAnswer(U_string::fromUtf8String(f.p("asked.vey")));
  CHECK(isSym(f.save(""), S::ok));
  CHECK(fs::exists(f.p("asked.vey")));
  REQUIRE(!f.dialogs->requests().empty());
  // Titled after what it does, not after the kind of dialog.
  CHECK(U_string::toUtf8String(f.dialogs->requests().back().title.c_str()) == "||Save show as");
  fs::remove(f.p("a.vey"));
  CHECK(isSym(f.save("", u":dontAskPathname"), S::ok));
  CHECK(fs::exists(f.p("a.vey")));

  // No show: error.
  CHECK(isSym(f.save(f.p("none.vey"), u":showId 99999"), S::error));
  CHECK_FALSE(fs::exists(f.p("none.vey")));
}

TEST_CASE("Show files: a write that fails part way keeps the previous file", "[app][showFiles]") {
  FilesFixture f;
  f.newShow();
  REQUIRE(isSym(f.save(f.p("keep.vey")), S::ok));
  const std::string previous = readFile(f.p("keep.vey"));
  for (size_t after : {size_t(0), size_t(10), size_t(200)}) {
    INFO(after);
    K_zipImage::testHooks().failWritesAfterBytes = after;
    U_val answer = f.save(f.p("keep.vey"));
    K_zipImage::testHooks().failWritesAfterBytes = SIZE_MAX;
    CHECK(isSym(answer, S::error));
    CHECK(readFile(f.p("keep.vey")) == previous);
    CHECK(f.lastMessage(true).find("||The show could not be saved: {{writing ") == 0);
    CHECK_FALSE(fs::exists(f.p("keep_tmp~.vey")));
  }
  CHECK(isSym(f.save(f.p("keep.vey")), S::ok));
}

TEST_CASE("Show files: questions about a pathname", "[app][showFiles]") {
  FilesFixture f;
  CHECK(isSym(f.open(f.p("x.FIR"), u":getFileType"), U::internSymbol(u"fir")));
  CHECK(isSym(f.open("", u":getFileType"), S::error));
  writeFile(f.p("s_bkp~.txt"), "##x");
  CHECK(f.open(f.p("s.vey"), u":backupExists").getBoolZ());
  CHECK_FALSE(f.open(f.p("s.txt"), u":backupExists").getBoolZ());
  CHECK_FALSE(f.open(f.p("t.vey"), u":backupExists").getBoolZ());
  f.dialogs->queueCancel();
  CHECK(isSym(f.open(""), S::error));
  f.dialogs->queueAnswer(u"/somewhere/else.hbs");
  CHECK(u8(f.open("", u":justGetPathname")) == "/somewhere/else.hbs");
  CHECK(f.app->shows()->numShows() == 0);
}

TEST_CASE("Show files: the version entry and old angle columns", "[app][showFiles]") {
  FilesFixture f;
  const std::string tables = "##scriptHeader\tpartNumber\tangle\n##scriptRow\tP1\t30,20,5\n##scriptRow\tP2\tF15\n";
  struct Case {
    std::string version;
    bool opens;
  } cases[] = {
      {std::string("10100", 5), false}, {std::string("9\0", 2), true}, {std::string("\0", 1), true}, {"", false}};
  for (const Case& c : cases) {
    INFO(c.version.size());
    writeFile(f.p("v.vey"), archiveOf({{"version.txt", c.version}, {"show_tables.txt", tables}}));
    const uint32_t shows = f.app->shows()->numShows();
    U_val answer = f.open(f.p("v.vey"));
    CHECK(isSym(answer, c.opens ? S::ok : S::error));
    CHECK(f.app->shows()->numShows() == shows + (c.opens ? 1 : 0));
  }
  Vey_show* show = f.app->activeShow();
  REQUIRE(show);
  // The script header and rows of the tables text, as cells.
  U_val csv;
  REQUIRE(show->tables().showTablesCsv(&csv, true, true, nullptr) == Ok);
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> scriptRows;
  for (uint32_t i = 0; i < csv.getArrayZ()->length(); ++i) {
    U_array* row = csv.getArrayZ()->arrayAtIndexZ(i);
    std::vector<std::string> cells;
    for (uint32_t j = 0; j < row->length(); ++j) cells.push_back(u8(row->valAtIndex(j)));
    if (cells[0] == "##scriptHeader") header = cells;
    if (cells[0] == "##scriptRow") scriptRows.push_back(cells);
  }
  auto column = [&](const char* key) { return std::find(header.begin(), header.end(), key) - header.begin(); };
  CHECK(size_t(column("angle")) == header.size());
  REQUIRE(size_t(column("spin")) < header.size());
  REQUIRE(size_t(column("tilt")) < header.size());
  REQUIRE(scriptRows.size() == 2);
  for (const auto& r : scriptRows) CHECK((r[size_t(column("spin"))] == "0" || r[size_t(column("spin"))].empty()));
}

TEST_CASE("Show files: damaged and foreign files are refused and change nothing", "[app][showFiles]") {
  FilesFixture f;
  Vey_show* keep = f.newShow();
  REQUIRE(isSym(f.save(f.p("good.vey")), S::ok));
  const std::string good = readFile(f.p("good.vey"));
  const std::string keepTables = tablesText(keep);
  const std::string notShow = "||This file is not a show file.";
  const std::string damaged = "||This show file is damaged or incomplete.";
  const std::string tooLarge = "||This show file is too large to open.";
  std::string version("10100\0", 6);
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"half a good file", good.substr(0, good.size() / 2), damaged},
      {"cut inside its central directory", good.substr(0, good.size() - 30), damaged},
      {"0 bytes", "", damaged},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), notShow},
      {"a text file", "##scriptHeader\tpartNumber\n", notShow},
      {"a zip without version.txt", archiveOf({{"show_tables.txt", "##x"}}), notShow},
      {"a zip without show_tables.txt", archiveOf({{"version.txt", version}}), damaged},
      {"a huge table text", archiveOf({{"version.txt", version}, {"show_tables.txt", std::string(300u << 20, 'a')}}),
       tooLarge},
  };
  // Names that hold no file: said so, not called damaged.
  for (const std::string& missing : {f.p("missing.vey"), f.p("good.vey/inside.vey")}) {
    INFO(missing);
    CHECK(isSym(f.open(missing), S::error));
    CHECK(f.lastMessage(false) == "||This show file does not exist.");
    CHECK(f.app->activeShow() == keep);
  }
  std::filesystem::create_directories(f.p("folder.vey"));
  CHECK(isSym(f.open(f.p("folder.vey")), S::error));
  CHECK(f.lastMessage(false) == notShow);
  for (const Case& c : cases) {
    INFO(c.what);
    writeFile(f.p("bad.vey"), c.bytes);
    const uint32_t shows = f.app->shows()->numShows();
    CHECK(isSym(f.open(f.p("bad.vey")), S::error));
    CHECK(f.lastMessage(false) == c.message);
    CHECK(f.app->shows()->numShows() == shows);
    CHECK(f.app->activeShow() == keep);
    CHECK(readFile(f.p("bad.vey")) == c.bytes);
  }
  CHECK(tablesText(keep) == keepTables);
  // A clean open clears the message.
  REQUIRE(isSym(f.open(f.p("good.vey")), S::ok));
  CHECK(f.lastMessage(false).empty());
}

namespace {

long maxResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

// A small file whose tables text is tabs (and line feeds) splits into a
// cell per tab: counted before any is split, it is refused at once, without
// the gigabytes the cells would take. The files are some 250 KB.
TEST_CASE("Show files: a small file of tabs is refused before its cells are made", "[app][showFiles]") {
  FilesFixture f;
  Vey_show* keep = f.newShow();
  const std::string version("10100\0", 6);
  const size_t size = size_t(250) << 20;
  struct Case {
    const char* what;
    char filler;
    size_t lineEvery;  // 0: no line feeds
  } cases[] = {{"tabs only", '\t', 0}, {"rows of a thousand tabs", '\t', 1000}, {"line feeds only", '\n', 0}};
  for (const Case& c : cases) {
    INFO(c.what);
    {
      std::string text(size, c.filler);
      for (size_t at = c.lineEvery; c.lineEvery && at < size; at += c.lineEvery) text[at] = '\n';
      writeFile(f.p("tabs.vey"), archiveOf({{"version.txt", version}, {"show_tables.txt", text}}));
    }
    CHECK(std::filesystem::file_size(f.p("tabs.vey")) < 1024 * 1024);
    const long before = maxResidentKilobytes();
    CHECK(isSym(f.open(f.p("tabs.vey")), S::error));
    CHECK(f.lastMessage(false) == "||This show file is too large to open.");
    // The inflated text is held once, no cell of it.
    CHECK(maxResidentKilobytes() - before < 500 * 1024);
    CHECK(f.app->activeShow() == keep);
  }
  // A large show, twenty thousand rows of forty cells, is far under the limit.
  std::string rows = "##scriptHeader\tpartNumber\tposition\n";
  for (int i = 0; i < 20000; ++i) rows += "##scriptRow\tP\tpos1" + std::string(38, '\t') + "\n";
  writeFile(f.p("large.vey"), archiveOf({{"version.txt", version}, {"show_tables.txt", rows}}));
  CHECK(isSym(f.open(f.p("large.vey")), S::ok));
}

TEST_CASE("Show files: script times that cannot be read are named, kept without a time", "[app][showFiles]") {
  FilesFixture f;
  // A word, a number past any show, and two signed times the reader would
  // take as 1 s and 97 hours; then two good ones.
  const char* times[] = {"abc", "99999999999", "-1", "-99:99:99", "4", "00:05.000"};
  std::string tables = "##scriptHeader\tactionTime\tpartNumber\tposition\trailAddress\tpinAddress\tmoduleType\n";
  for (int i = 0; i < 6; ++i)
    tables += std::string("##scriptRow\t") + times[i] + "\tP" + std::to_string(i) + "\tpos1\t10\t" +
              std::to_string(i + 1) + "\tcobra_18m_100ths\n";
  writeFile(f.p("times.vey"), archiveOf({{"version.txt", std::string("10100\0", 6)}, {"show_tables.txt", tables}}));
  REQUIRE(isSym(f.open(f.p("times.vey")), S::ok));
  const std::string message = f.lastMessage(false);
  CHECK(message.rfind("||The times of these events could not be read.", 0) == 0);
  for (const char* named : {"row 1 (part P0, position pos1): abc", "row 2 (part P1, position pos1): 99999999999",
                            "row 3 (part P2, position pos1): -1", "row 4 (part P3, position pos1): -99:99:99"})
    CHECK(message.find(std::string("\n") + named) != std::string::npos);
  CHECK(message.find("P4") == std::string::npos);

  Vey_show* show = f.app->activeShow();
  REQUIRE(show);
  U_array* rows = show->tables().session(Vey_tables::KindScript)->rowStore()->rows();
  REQUIRE(rows->length() == 6);
  // Four rows keep no time; the good ones keep theirs.
  int untimed = 0;
  std::vector<int32_t> timed;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    int32_t ms = 0;
    U_map* row = rows->mapAtIndexZ(i);
    if (!row->valAtKey(S::actionTime.get()).isDefined()) ++untimed;
    else if (row->intAtKeyPermissive(S::actionTime.get(), &ms) == Ok) timed.push_back(ms);
  }
  std::sort(timed.begin(), timed.end());
  CHECK(untimed == 4);
  CHECK(timed == (std::vector<int32_t>{4000, 5000}));
}

// Saved, a row kept without a time is written with a blank time; opened
// again it must still be without one (not at 0, the show's start) and be
// named again. Many such rows are counted past the first twenty.
TEST_CASE("Show files: rows kept without a time stay so after a save and reopen", "[app][showFiles]") {
  FilesFixture f;
  std::string tables = "##scriptHeader\tactionTime\tpartNumber\tposition\n";
  for (int i = 0; i < 25; ++i)
    tables += std::string("##scriptRow\t") + (i < 2 ? "00:04.000" : "abc") + "\tP" + std::to_string(i) + "\tpos1\n";
  writeFile(f.p("untimed.vey"), archiveOf({{"version.txt", std::string("10100\0", 6)}, {"show_tables.txt", tables}}));
  auto untimed = [](Vey_show* show) {
    int n = 0;
    U_array* rows = show->tables().session(Vey_tables::KindScript)->rowStore()->rows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      if (!rows->mapAtIndexZ(i)->valAtKey(S::actionTime.get()).isDefined()) ++n;
    return n;
  };
  for (int pass = 0; pass < 2; ++pass) {
    INFO("open " << pass + 1);
    REQUIRE(isSym(f.open(f.p(pass == 0 ? "untimed.vey" : "saved.vey")), S::ok));
    const std::string message = f.lastMessage(false);
    CHECK(message.rfind("||The times of these events could not be read.", 0) == 0);
    const char* third =
        pass == 0 ? "\nrow 3 (part P2, position pos1): abc" : "\nrow 3 (part P2, position pos1): no time";
    CHECK(message.find(third) != std::string::npos);
    CHECK(message.find("(part P21,") != std::string::npos);
    CHECK(message.find("(part P22,") == std::string::npos);
    CHECK(message.find("\n||Events not listed: 3") != std::string::npos);
    Vey_show* show = f.app->activeShow();
    REQUIRE(show);
    CHECK(untimed(show) == 23);
    if (pass == 0) REQUIRE(isSym(f.save(f.p("saved.vey")), S::ok));
  }
}

TEST_CASE("Show files: a save leaves the undo and redo history as it was", "[app][showFiles]") {
  FilesFixture f;
  Vey_show* show = f.newShow();
  REQUIRE(show);
  K_rowStoreApi* positions = show->tables().session(Vey_tables::KindPositions)->rowStore();
  REQUIRE(positions);
  const uint32_t rowsAtStart = positions->rows()->length();
  U_val first = U::read(u"[{[position savedPos]}]");
  U_val second = U::read(u"[{[position undonePos]}]");
  positions->addRows(nullptr, first.getArrayZ());
  positions->addRows(nullptr, second.getArrayZ());
  REQUIRE(positions->undoOrRedo(false) == Ok);
  const int depth = positions->numUndoSteps();
  U_array* undo = nullptr;
  U_array* redo = nullptr;
  positions->undoAndRedoStacks(&undo, &redo, false);
  REQUIRE(redo->length() == 1);

  REQUIRE(isSym(f.save(f.p("history.vey"), u":renameAsSaved :clearUnsavedChanges"), S::ok));
  // The save did write the view state into the show's settings.
  CHECK(tablesText(show).find("WindowLayout") != std::string::npos);
  CHECK(positions->numUndoSteps() == depth);
  positions->undoAndRedoStacks(&undo, &redo, false);
  CHECK(redo->length() == 1);
  CHECK_FALSE(show->tables().hasUnsavedChanges());
  // What was undone before the save is redone, and the next undo takes back
  // the designer's own change, not the save's.
  REQUIRE(positions->undoOrRedo(true) == Ok);
  CHECK(positions->rows()->length() == rowsAtStart + 2);
  REQUIRE(positions->undoOrRedo(false) == Ok);
  REQUIRE(positions->undoOrRedo(false) == Ok);
  CHECK(positions->rows()->length() == rowsAtStart);
}
