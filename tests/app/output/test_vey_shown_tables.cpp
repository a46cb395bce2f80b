// What a table on screen does to the show: nothing it keeps. The nine tables
// shown, printed and exported leave the show's tables text and its undo
// history as they were; the worked Explo script comes out byte for byte the
// same before and after its table is shown, after a save and after the saved
// show is opened again; a flame keeps its own burn time over its part's.
#include <catch.hpp>

#include <map>
#include <string>
#include <vector>

#include "../export/golden_files.h"
#include "k/files/k_zip_image.h"
#include "k/table/k_table.h"
#include "output_fixture.h"
#include "u/text/u_writer.h"

using namespace outputTest;

namespace {

// The parts and events of the Explo exporter's worked example (the flame
// unit fires no device and burns 2400 ms; the parts give no duration).
const char16_t* const kExploParts =
    u"[{[partNumber p10000] [description \"E-peony\"] [partType shell] [internalDelay 3000] [size 76200.0]}"
    u" {[partNumber p10001] [description \"F-peony\"] [partType shell] [internalDelay 3000] [size 76200.0]}"
    u" {[partNumber p10002] [description \"G-peony\"] [partType shell] [internalDelay 3000] [size 76200.0]}"
    u" {[partNumber p10003] [description \"H-peony\"] [partType shell] [internalDelay 3000] [size 76200.0]}"
    u" {[partNumber p10000exploFlame31] [description \"Explo Flame Step LR15 Short\"] [partType flame]"
    u" [internalDelay 0] [customPartField \"31\"]}]";
const char16_t* const kExploEvents =
    u"[{[actionTime 4000] [partNumber p10000] [position pos11] [railAddress \"10\"] [pinAddress \"1\"]"
    u" [moduleType explo_70k] [numDevices 1] [duration 2800]}"
    u" {[actionTime 4010] [partNumber p10001] [position pos11] [railAddress \"10\"] [pinAddress \"2\"]"
    u" [moduleType explo_70k] [numDevices 1] [duration 2800]}"
    u" {[actionTime 4100] [partNumber p10002] [position pos11] [railAddress \"10\"] [pinAddress \"3\"]"
    u" [moduleType explo_70k] [numDevices 1] [duration 2800]}"
    u" {[actionTime 4110] [partNumber p10003] [position pos11] [railAddress \"10\"] [pinAddress \"4\"]"
    u" [moduleType explo_70k] [numDevices 1] [duration 2800]}"
    u" {[actionTime 5110] [partNumber p10003] [position pos11] [railAddress \"10\"] [pinAddress \"4\"]"
    u" [moduleType explo_70k] [numDevices 1] [duration 2800] [tilt 30] [pan 90] [customScriptField \"c\"]}"
    u" {[actionTime 15110] [partNumber p10003] [position pos11] [railAddress \"10-B\"] [pinAddress \"1\"]"
    u" [moduleType explo_2x20k] [numDevices 1] [duration 2800]}"
    u" {[actionTime 20000] [partNumber p10000exploFlame31] [position pos11] [railAddress \"20\"] [pinAddress \"1\"]"
    u" [moduleType explo_flame] [numDevices 0] [duration 2400]}]";

// The Pyroneo exporter's worked example: the flame's part burns 3500 ms, the
// flame's event 600.
const char16_t* const kPyroneoParts =
    u"[{[partNumber p10000] [size 76200.0] [internalDelay 3000] [partType shell] [description \"3\\\"E-|peony\"]}"
    u" {[partNumber p10001] [size 76200.0] [internalDelay 3000] [partType flame] [duration 3500]"
    u" [description \"Flame\"]}"
    u" {[partNumber p10002] [size 76200.0] [internalDelay 3000] [partType shell] [description \"G|-peony\"]}"
    u" {[partNumber p10003] [size 76200.0] [internalDelay 3000] [partType shell] [description \"H-peony\"]}]";
const char16_t* const kPyroneoEvents =
    u"[{[actionTime 4000] [partNumber p10000] [position pos11abcdef] [railAddress \"10\"] [pinAddress \"1\"]"
    u" [moduleType pyroneo_20ch] [track \"3\"] [numDevices 1] [duration 600] [lockout \"3\"]}"
    u" {[actionTime 4011] [partNumber p10001] [position pos11abcdef] [railAddress \"10\"] [pinAddress \"2\"]"
    u" [moduleType pyroneo_20ch] [track \"3\"] [numDevices 1] [duration 600]}"
    u" {[actionTime 4100] [partNumber p10002] [position pos11abcdef] [railAddress \"10\"] [pinAddress \"3\"]"
    u" [moduleType pyroneo_20ch] [track \"1\"] [numDevices 1] [duration 600]}"
    u" {[actionTime 4110] [partNumber p10003] [position pos11abcdef] [railAddress \"10\"] [pinAddress \"4\"]"
    u" [moduleType pyroneo_20ch] [track \"1\"] [numDevices 1] [lockout \"3\"]}"
    u" {[actionTime 4110] [partNumber p10003] [position pos11abcdef] [railAddress \"11\"] [pinAddress \"1\"]"
    u" [moduleType pyroneo_20ch] [track \"1\"] [numDevices 1]}"
    u" {[actionTime 4110] [partNumber p10003] [position pos11abcdef] [railAddress \"11\"] [pinAddress \"1\"]"
    u" [moduleType pyroneo_20ch] [track \"1\"] [numDevices 1]}]";

std::string textOf(const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  std::string out = U_string::toUtf8String(text->stringBuffer());
  U_array::release(text);
  return out;
}

// What the show keeps of its nine tables (the show tables text a save
// writes) and the show's undo steps.
struct Stored {
  std::string tables;
  int undoSteps = 0;
  bool operator==(const Stored&) const = default;
};
Stored stored(OutputFixture& f) {
  U_val csv;
  REQUIRE(f.app->activeShow()->tables().showTablesCsv(&csv, true, true, nullptr) == Ok);
  return {textOf(csv), f.store(Vey_tables::KindScript)->numUndoSteps()};
}

K_table* tableOf(OutputFixture& f, int kind) { return f.app->activeShow()->tables().session(kind)->table(); }

// True for a per-show setting that keeps how the windows were left (the
// camera, a table window's column layout): a save writes those on purpose.
bool isViewStateSetting(U_map* row) {
  std::string name = row ? textOf(row->valAtKey(S::settingName.get())) : std::string();
  std::erase(name, '"');
  const std::string suffix = "WindowLayout";
  return name == "designViewCamera" ||
         (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

// Every stored row of the nine tables whole (each key and value), in the
// store's order; of the per-show settings, all but the windows' view state.
using StoredRows = std::vector<std::vector<std::string>>;
StoredRows storedRows(OutputFixture& f) {
  StoredRows out;
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
    U_array* rows = f.store(kind)->rows();
    std::vector<std::string> texts;
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      if (kind != Vey_tables::KindPerShowSettings || !isViewStateSetting(rows->mapAtIndexZ(i)))
        texts.push_back(textOf(rows->valAtIndex(i)));
    out.push_back(texts);
  }
  return out;
}

// Each kind's rows that differ, by index, for the failure message.
std::string differences(const StoredRows& a, const StoredRows& b) {
  std::string out;
  for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
    if (a[k].size() != b[k].size()) out += "kind " + std::to_string(k + 1) + ": row count\n";
    for (size_t i = 0; i < a[k].size() && i < b[k].size(); ++i)
      if (a[k][i] != b[k][i])
        out +=
            "kind " + std::to_string(k + 1) + " row " + std::to_string(i) + ":\n  " + a[k][i] + "\n  " + b[k][i] + "\n";
  }
  return out;
}
#define CHECK_STORED_ROWS(before, f) \
  do { \
    const StoredRows now_ = storedRows(f); \
    INFO(differences(before, now_)); \
    CHECK(now_ == before); \
  } while (0)

// The worked show, nothing selected; tracks and hazards are names, as the
// script table reads them. Reversed, the events are stored latest first.
void loadShow(OutputFixture& f, const char16_t* parts, const char16_t* events, bool reversed = false) {
  REQUIRE(f.newShow());
  f.addRows(Vey_tables::KindParts, parts);
  U_val rows = U::read(events);
  REQUIRE(rows.isArray());
  if (reversed) rows.getArrayZ()->reverse();
  for (uint32_t i = 0; i < rows.getArrayZ()->length(); ++i)
    for (U_symbol* key : {S::track.get(), S::lockout.get()}) {
      U_map* row = rows.getArrayZ()->mapAtIndexZ(i);
      if (const char16_t* name = row->valAtKey(key).isDefined() ? row->valAtKey(key).getWcsPermissive() : nullptr)
        row->setAtKey(key, U_val(U::internSymbol(name)));
    }
  REQUIRE(f.store(Vey_tables::KindScript)->addRows(nullptr, rows.getArrayZ()) == Ok);
  f.app->activeShow()->tables().unselectAllScriptRows();
}

// The show's firing script written to the folder under the name.
std::string exported(OutputFixture& f, const std::string& folder, const char* name) {
  fs::create_directories(f.p(folder.c_str()));
  const std::string path = f.p((folder + "/" + name).c_str());
  std::string message;
  REQUIRE(isPair(f.exportScript((u"[\"" + wide(path) + u"\" :exportFiles]").c_str()), S::ok, &message));
  return readFile(path);
}

U_val openShowFile(OutputFixture& f, bool save, const std::string& path) {
  U_val rest = U_val::newArray({U_val::newTextFromUtf8(path.c_str())});
  if (save) return f.api<K_saveShowApi>(u"saveShowApi")->saveShowForScript(rest.getArrayZ());
  return f.api<K_openShowApi>(u"openShowApi")->openShowForScript(rest.getArrayZ());
}

// The script rows of a show tables text: each a map from header key to cell.
std::vector<std::map<std::string, std::string>> scriptRowsOf(const std::string& tables) {
  std::vector<std::map<std::string, std::string>> out;
  std::vector<std::string> header;
  for (const std::string& line : lines(tables)) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
    if (cells[0] == "##scriptHeader") header = cells;
    if (cells[0] != "##scriptRow") continue;
    std::map<std::string, std::string> row;
    for (size_t i = 1; i < cells.size() && i < header.size(); ++i) row[header[i]] = cells[i];
    out.push_back(row);
  }
  return out;
}

std::string showTablesEntry(const std::string& path) {
  K_zipImage::Reader archive(path);
  std::vector<uint8_t> bytes;
  REQUIRE(archive.read("show_tables.txt", size_t(1) << 30, &bytes) == K_zipImage::Reader::Read);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_CASE("Shown tables: showing, printing and exporting the nine tables changes no stored row", "[app][shownTables]") {
  OutputFixture f;
  loadShow(f, kExploParts, kExploEvents);
  const Stored before = stored(f);
  REQUIRE(before.tables.find("##scriptRow") != std::string::npos);

  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
    INFO("kind " << kind);
    K_table* table = tableOf(f, kind);
    REQUIRE(table);
    table->assembledRows();
    CHECK(table->csvFromFormattedAssembledRows().isArray());
  }
  // The script table shows the columns its extension derives.
  U_array* shown = tableOf(f, Vey_tables::KindScript)->assembledRows();
  REQUIRE(shown);
  REQUIRE(shown->length() == 7);
  for (uint32_t i = 0; i < shown->length(); ++i) CHECK(shown->mapAtIndexZ(i)->valAtKey(S::eventTime.get()).isInt());

  // A report of the script table as PDF, the parts table as CSV, the script.
  const std::string report = f.p("script");
  REQUIRE(isSym(f.printOperation(U_val::newArray({U_val(S::script.get()), U_val(S::kw_save.get()),
                                                  U_val::newArray({U_val::newTextFromUtf8(report.c_str()), U_val(2),
                                                                   U_val(S::banana.get()), U_val(S::pdf.get())})})),
                S::ok));
  REQUIRE(fs::exists(report + ".pdf"));
  CHECK(runTool("pdftotext -raw '" + report + ".pdf' -").find("H-peony") != std::string::npos);
  const std::string table = f.p("parts");
  REQUIRE(isSym(f.printOperation(U_val::newArray({U_val(S::parts.get()), U_val(S::kw_save.get()),
                                                  U_val::newArray({U_val::newTextFromUtf8(table.c_str()), U_val(1),
                                                                   U_val(S::utf8NoBom.get()), U_val(S::csv.get())}),
                                                  U_val(S::kw_export.get())})),
                S::ok));
  CHECK(readFile(table + ".csv").find("H-peony") != std::string::npos);
  CHECK_FALSE(exported(f, "script", "test.shw").empty());

  CHECK(stored(f) == before);
}

// The table derives its columns on copies of the stored rows and sorts
// those: the store keeps its rows, each whole, in the order they were added.
TEST_CASE("Shown tables: showing, printing, exporting and saving keep every stored row and its place",
          "[app][shownTables]") {
  OutputFixture f;
  loadShow(f, kExploParts, kExploEvents, true);
  const StoredRows before = storedRows(f);
  // Stored latest first, so a table that sorted its store would show here.
  REQUIRE(before[Vey_tables::KindScript - 1].size() == 7);
  CHECK(before[Vey_tables::KindScript - 1][0].find("p10000exploFlame31") != std::string::npos);
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
    INFO("kind " << kind);
    K_table* table = tableOf(f, kind);
    REQUIRE(table);
    table->assembledRows();
    CHECK_STORED_ROWS(before, f);
    CHECK(table->csvFromFormattedAssembledRows().isArray());
    CHECK_STORED_ROWS(before, f);
  }
  const std::string report = f.p("script");
  REQUIRE(isSym(f.printOperation(U_val::newArray({U_val(S::script.get()), U_val(S::kw_save.get()),
                                                  U_val::newArray({U_val::newTextFromUtf8(report.c_str()), U_val(2),
                                                                   U_val(S::banana.get()), U_val(S::pdf.get())})})),
                S::ok));
  CHECK_STORED_ROWS(before, f);
  CHECK_FALSE(exported(f, "script", "test.shw").empty());
  CHECK_STORED_ROWS(before, f);
  REQUIRE(isSym(openShowFile(f, true, f.p("shown.vey")), S::ok));
  CHECK_STORED_ROWS(before, f);
}

TEST_CASE("Shown tables: the worked Explo script is the same shown or not, saved and opened again",
          "[app][shownTables]") {
  OutputFixture f;
  loadShow(f, kExploParts, kExploEvents);
  const std::string first = exported(f, "first", "test.shw");
  CHECK_GOLDEN(first, "explo/scenario.shw");

  REQUIRE(tableOf(f, Vey_tables::KindScript)->csvFromFormattedAssembledRows().isArray());
  CHECK(visibleBytes(exported(f, "shown", "test.shw")) == visibleBytes(first));

  const std::string path = f.p("explo.vey");
  REQUIRE(isSym(openShowFile(f, true, path), S::ok));
  CHECK(visibleBytes(exported(f, "saved", "test.shw")) == visibleBytes(first));
  // The file keeps each event's own burn time and the flame unit's no device.
  const auto saved = scriptRowsOf(showTablesEntry(path));
  REQUIRE(saved.size() == 7);
  for (const auto& row : saved) {
    INFO(row.at("partNumber"));
    const bool flame = row.at("partNumber") == "p10000exploFlame31";
    CHECK(row.at("duration") == (flame ? "2.4" : "2.8"));
    CHECK(row.at("numDevices") == (flame ? "0" : "1"));
  }

  Vey_show* before = f.app->activeShow();
  REQUIRE(isSym(openShowFile(f, false, path), S::ok));
  REQUIRE(f.app->activeShow() != before);
  CHECK(visibleBytes(exported(f, "opened", "test.shw")) == visibleBytes(first));
}

TEST_CASE("Shown tables: a flame keeps its own burn time over its part's", "[app][shownTables]") {
  OutputFixture f;
  loadShow(f, kPyroneoParts, kPyroneoEvents);
  const std::string golden = goldenFile("pyroneo/six_rows.csw");
  const std::string worked = golden.substr(golden.find('\n') + 1);
  const std::string unshown = exported(f, "unshown", "test.csw");
  CHECK(visibleBytes(unshown.substr(unshown.find('\n') + 1)) == visibleBytes(worked));

  K_table* table = tableOf(f, Vey_tables::KindScript);
  U_array* shown = table->assembledRows();
  REQUIRE(shown);
  // On screen too the flame burns 600 ms; an event without its own time shows
  // its part's.
  for (uint32_t i = 0; i < shown->length(); ++i) {
    U_map* row = shown->mapAtIndexZ(i);
    if (row->symbolAtKey(S::partNumber.get()) == U::internSymbol(u"p10001"))
      CHECK(row->valAtKey(S::duration.get()) == U_val(600));
  }
  const std::string after = exported(f, "shown", "test.csw");
  CHECK(visibleBytes(after.substr(after.find('\n') + 1)) == visibleBytes(worked));
  CHECK(after.find("0|3|0|11|10|600|2|0|pos11abc|Flame\r\n") != std::string::npos);
}
