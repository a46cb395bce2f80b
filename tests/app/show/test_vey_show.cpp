// The show document: what a new show holds, the order it builds its parts
// in, the change callback's effects per table, the change marks, the file
// path and the script-row search.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/k_test_support.h"
#include "k/table/k_row_store_api.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_live_objects.h"
#include "u/value/u_map.h"
#include "u/value/u_recursion_guard.h"
#include "u/value/u_symbols.h"

namespace {

std::vector<std::string> tableNamesIn(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(line.substr(prefix.size()));
  return out;
}

const std::vector<std::string> kKindOrder = {"script",     "layout",          "positions", "models", "songs",
                                             "blueprints", "perShowSettings", "camera",    "parts"};

}  // namespace

TEST_CASE("new show: the data map's entries in order", "[show]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  std::vector<std::string> keys;
  for (U_mapIterator it = f.show->tables().dataMap()->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    U_val value = it.getValue();
    keys.push_back(nameOf(key.getSymbolZ()));
    INFO(keys.back());
    std::string name = keys.back();
    if (name == "undoStack" || name == "redoStack" || name == "triggeredActions") {
      REQUIRE(value.isArray());
      CHECK(value.getArrayZ()->length() == 0);
    } else if (name == "undoState") {
      CHECK(value.isSymbol());
      CHECK(nameOf(value.getSymbolZ()) == "doingForTheFirstTime");
    } else if (name.compare(0, 11, "numSelected") == 0) {
      CHECK((value.isInt() && value.getIntZ() == 0));
    } else if (name == "placedEquipment" || name == "positions" || name == "models" || name == "songs" ||
               name == "blueprints" || name == "perShowSettings" || name == "camera" || name == "perShowParts") {
      CHECK((value.isArray() && value.getArrayZ()->length() == 0));
    } else if (name == "nextSid") {
      CHECK((value.isInt() && value.getIntZ() == 1));
    } else {
      REQUIRE(value.isMap());
      CHECK(value.getMapZ()->length() == 0);
    }
  }
  const std::vector<std::string> expected = {
      "undoStack", "redoStack", "undoState", "nextSid", "partNumbers", "positionsMap", "blueprintsMap", "modelsMap",
      "racksMap", "audioMap", "perShowSettingsMap", "triggeredActions",
      // Selection counts, set by the sessions in the order they are made,
      // each followed by the rows array its store makes.
      "numSelectedTriggeredActions", "numSelectedCameraKeyFrames", "camera", "numSelectedPlacedEquipment",
      "placedEquipment", "numSelectedPositions", "positions", "numSelectedModels", "models", "numSelectedAudios",
      "songs", "numSelectedBlueprints", "blueprints", "numSelectedPerShowSettings", "perShowSettings",
      "numSelectedPerShowParts", "perShowParts"};
  CHECK(keys == expected);
  CHECK_FALSE(f.show->tables().hasUnsavedChanges());
  CHECK_FALSE(f.show->tables().tablesChangedSinceMark());
}

TEST_CASE("new show: sessions, translation and bindings in construction order", "[show]") {
  ShowFixture f;
  const std::vector<std::string> made = {"script", "camera",     "layout",          "positions", "models",
                                         "songs",  "blueprints", "perShowSettings", "parts"};
  CHECK(tableNamesIn(f.app.log.withPrefix("session "), "session ") == made);
  CHECK(tableNamesIn(f.app.log.withPrefix("translate "), "translate ") == kKindOrder);
  CHECK(tableNamesIn(f.app.log.withPrefix("bind "), "bind ") == kKindOrder);
  // Sessions, then translation, then the design window, then the bindings.
  const std::vector<std::string>& lines = f.app.log.lines;
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  CHECK(at("terrain 20") < at("session script"));
  CHECK(at("session parts") < at("translate script"));
  CHECK(at("translate parts") < at("designWindow"));
  CHECK(at("designWindow") < at("bind script"));
  CHECK(at("bind parts") < at("loadModel"));
  // What each session was made with.
  for (int kind = 1; kind <= 9; ++kind) {
    const Vey_editSessionParams& p = f.app.session(kind)->params;
    INFO("kind " << kind);
    CHECK(p.kind == kind);
    CHECK(p.show == f.show.get());
    CHECK(p.stateMap == f.show->tables().dataMap());
    CHECK(p.partsSource == (kind == 9 ? 2 : 0));
    CHECK(p.partsSourceArgument == 1);
    CHECK(p.detached == (kind == 2));
    CHECK(p.rowsKey == Vey_tables::kindInfo(kind).rowsKey);
  }
  CHECK(f.app.designWindow()->params.dataMap == f.show->tables().dataMap());
  // The default model's format cannot be read here: no result, no model.
  CHECK(u8(f.app.modelJobPath).find("models/origin_man07.skp") != std::string::npos);
  CHECK(f.show->defaultModelFilename() == nullptr);
}

TEST_CASE("new show: with this platform's model import the show has no default model", "[show]") {
  LogCapture log;
  ShowFixture f(ShowFixture::RealModelImport{});
  // No reader of the format here: the log says models cannot be read,
  // not that the file is missing.
  CHECK(log.contains("default model not loaded"));
  CHECK(log.contains("cannot read SketchUp models"));
  CHECK_FALSE(log.contains("File not found"));
  CHECK(f.app.log.count("loadModel") == 1);
  CHECK(u8(f.app.modelJobPath).find("models/origin_man07.skp") != std::string::npos);
  CHECK(f.show->defaultModelFilename() == nullptr);
  CHECK(f.show->modelAssetsList().getArrayZ()->length() == 0);
  CHECK(f.app.meshLoader_.pathnames.empty());
  CHECK(f.app.loadedModelResources == 0);
  CHECK(f.show->defaultModelRenderProxy(false, U_val()).isUndefined());
}

TEST_CASE("new show: a model the job yields becomes the default model", "[show]") {
  RecordingApp app;
  app.modelJobResults =
      U_val::newArray({U_val::newMap(S::archivalModelFilename.get(), U_val(U::internSymbol(u"a.bin"))),
                       U_val::newMap(S::archivalModelFilename.get(), U_val(U::internSymbol(u"b.bin")))});
  Vey_show show(&app, 0, 0, nullptr);
  CHECK(nameOf(show.defaultModelFilename()) == "b.bin");
}

TEST_CASE("new show: instance numbers count up, the script object, and the one interface", "[show]") {
  ShowFixture a{ShowFixture::RealSessions{}};
  ShowFixture b{ShowFixture::RealSessions{}};
  CHECK(b.show->instanceNumber() == a.show->instanceNumber() + 1);
  CHECK(a.show->instanceNumber() >= 1);
  void* pointer = nullptr;
  REQUIRE(U_map::getObjectPointerOfType(a.show->scriptObjectMap(), S::show.get(), &pointer) == Ok);
  CHECK(pointer == a.show.get());
  void* api = a.show->queryInterface(S::handleDomEventOptionalArgsApi.get(), nullptr, nullptr);
  CHECK(api == static_cast<K_handleDomEventOptionalArgsApi*>(a.show.get()));
  for (const char16_t* other : {u"objectApi", u"handleDomEventApi", u"copyApi", u"show"})
    CHECK(a.show->queryInterface(U::internSymbol(other), nullptr, nullptr) == nullptr);
  CHECK(a.show->isActiveShow());
  CHECK_FALSE(b.show.get() == a.app.activeShow());
}

TEST_CASE("callback: what each table's change invalidates, marks stale and redraws", "[show][callback]") {
  // Each case changes one table's data (or only its selection) through its
  // store, whose session reports it; the log lines and cache generations
  // the change caused are compared.
  struct Case {
    int kind;
    bool dataChange;  // else a selection change
    std::vector<std::string> lines;
    Vey_showCacheGenerations stale;  // how far each generation moved
  };
  const Case cases[] = {
      {1,
       true,
       {"invalidate layout 1", "invalidate parts 0", "designWindow invalidate", "app invalidateAuxPartsExtendedRows 2"},
       {1, 0, 1, 0}},
      {1, false, {"designWindow invalidate"}, {1, 0, 0, 0}},
      {2, true, {"invalidate script 1"}, {0, 0, 0, 0}},
      {2, false, {}, {0, 0, 0, 0}},
      {3,
       true,
       {"app invalidateMenus", "designView redraw", "invalidate script 3", "timeline redraw",
        "layoutDocument invalidate"},
       {1, 0, 1, 0}},
      {3, false, {"app invalidateMenus", "designView redraw"}, {1, 0, 0, 0}},
      {4, true, {"designView redraw", "timeline redraw", "layoutDocument invalidate"}, {1, 1, 1, 0}},
      {4, false, {"designView redraw"}, {0, 0, 0, 0}},
      {5, true, {"timeline redraw"}, {0, 0, 0, 0}},
      {5, false, {"timeline redraw"}, {0, 0, 0, 0}},
      {6,
       true,
       {"clearHover script", "clearHover parts", "clearHover layout", "clearHover positions", "clearHover models",
        "clearHover songs", "clearHover perShowSettings", "clearHover camera", "app invalidateMenus"},
       {0, 0, 0, 0}},
      {6, false, {}, {0, 0, 0, 0}},
      {7, true, {"invalidate script 1", "timeline redraw", "designView redraw"}, {0, 0, 0, 0}},
      {7, false, {}, {0, 0, 0, 0}},
      {8, true, {"designWindow invalidate"}, {0, 0, 0, 1}},
      {8, false, {"timeline redraw"}, {0, 0, 0, 0}},
      {9,
       true,
       {"invalidate script 1", "invalidate layout 1", "designWindow invalidate",
        "app invalidateAuxPartsExtendedRows 2"},
       {1, 0, 0, 0}},
      {9, false, {}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    INFO("kind " << c.kind << (c.dataChange ? " data" : " selection"));
    ShowFixture f;
    // One row to select, then a clean slate.
    REQUIRE(f.addRows(c.kind, c.kind == 7 ? u"[{[settingName a]}]"
                                          : u"[{[position p] [rack 1] [modelRef 1] "
                                            u"[songRef 1] [blueprint b] [partNumber x]}]") == Ok);
    f.show->tables().markSaved();
    f.show->tables().markTablesUnchanged();
    f.app.log.clear();
    Vey_showCacheGenerations before = f.show->cacheGenerations();
    if (c.dataChange) {
      REQUIRE(f.addRows(c.kind, c.kind == 7 ? u"[{[settingName b]}]"
                                            : u"[{[position q] [rack 2] [modelRef 2] "
                                              u"[songRef 2] [blueprint c] [partNumber y]}]") == Ok);
    } else {
      f.store(c.kind)->setRowsWithSidsSelected(nullptr, false);
    }
    std::vector<std::string> expected = c.lines;
    if (c.dataChange) {
      // The title gains its " *" and the idle backup is due.
      expected.push_back("app invalidateWindows");
      expected.push_back("app invalidateMenus");
      expected.push_back("app armBackgroundTaskTimer");
    }
    CHECK(f.app.log.lines == expected);
    const Vey_showCacheGenerations& after = f.show->cacheGenerations();
    CHECK(after.events - before.events == c.stale.events);
    CHECK(after.positions - before.positions == c.stale.positions);
    CHECK(after.positionLabels - before.positionLabels == c.stale.positionLabels);
    CHECK(after.cameraInterpolator - before.cameraInterpolator == c.stale.cameraInterpolator);
  }
}

TEST_CASE("callback: the script session's report covers every table's data", "[show][callback]") {
  // Undo and redo are one history: the script session reports what its undo
  // changed in the other tables, and the show compares every table.
  ShowFixture f;
  f.show->tables().markSaved();
  f.app.log.clear();
  for (int kind : {3, 7, 8}) f.app.session(kind)->silent = true;
  f.addRows(7, u"[{[settingName x]}]");
  f.addRows(8, u"[{[name k]}]");
  f.addRows(3, u"[{[position p]}]");
  CHECK(f.app.log.lines.empty());
  Vey_showCacheGenerations before = f.show->cacheGenerations();
  U_val out(7);
  // Without the argument change the script's report acts on nothing.
  f.show->handleCallback(&out, 1, S::editSession.get(), U_val(U::internSymbol(u"refresh")));
  CHECK(out.isUndefined());
  CHECK(f.app.log.withPrefix("invalidate ").empty());
  f.app.log.clear();
  f.show->handleCallback(&out, 1, S::editSession.get(), U_val(S::change.get()));
  const std::vector<std::string> expected = {
      "invalidate positions 0", "invalidate script 3", "layoutDocument invalidate", "invalidate perShowSettings 0",
      "invalidate script 1", "app invalidateMenus", "timeline reapplyVisibleRangeAllowingOverscroll",
      "designWindow invalidate", "invalidate camera 0", "designWindow invalidate",
      // The star came with the first report already.
      "app armBackgroundTaskTimer"};
  CHECK(f.app.log.lines == expected);
  CHECK(f.show->cacheGenerations().events == before.events + 1);
  CHECK(f.show->cacheGenerations().positionLabels == before.positionLabels + 1);
  CHECK(f.show->cacheGenerations().cameraInterpolator == before.cameraInterpolator + 1);
  // Everything was seen: the same report again changes nothing but the
  // events cache.
  f.app.log.clear();
  f.show->handleCallback(&out, 1, S::editSession.get(), U_val(S::change.get()));
  CHECK(f.app.log.lines == std::vector<std::string>{"app armBackgroundTaskTimer"});
}

TEST_CASE("callback: ignored while constructing and inside another callback of the show", "[show][callback]") {
  // A session that reports during construction.
  struct EagerApp : RecordingApp {
    Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
      Vey_editSessionApi* s = RecordingApp::newEditSession(params);
      U_val out;
      params.show->handleCallback(&out, params.kind, S::editSession.get(), U_val(S::change.get()));
      return s;
    }
  };
  EagerApp app;
  Vey_show show(&app, 0, 0, nullptr);
  CHECK(app.log.withPrefix("invalidate ").empty());
  CHECK(app.log.count("app invalidateWindows") == 0);

  // A timeline whose redraw reports a layout change back to the show.
  ShowFixture f;
  f.show->tables().markSaved();
  f.app.log.clear();
  // Nesting: a report of a change made while handling another report.
  f.store(5)->addRows(nullptr, U_val::newArray({U_val::newMap(S::songRef.get(), U_val(1))}).getArrayZ());
  int layoutInvalidations = f.app.log.count("invalidate script 1");
  {
    U_recursionGuard outer(f.show.get());
    f.store(2)->addRows(nullptr, U_val::newArray({U_val::newMap(S::rack.get(), U_val(1))}).getArrayZ());
  }
  CHECK(f.app.log.count("invalidate script 1") == layoutInvalidations);
  // Outside, the same report acts (the layout count was not stored).
  U_val out;
  f.show->handleCallback(&out, 2, S::editSession.get(), U_val(S::change.get()));
  CHECK(f.app.log.count("invalidate script 1") == layoutInvalidations + 1);
}

TEST_CASE("callback: the timeline redraws the view only when its time moved", "[show][callback]") {
  ShowFixture f;
  f.app.log.clear();
  U_val out;
  f.show->handleCallback(&out, 0, S::timeline.get(), U_val());
  CHECK(f.app.log.lines.empty());
  f.app.designWindow()->timeline_.currentTimeMs_ = 1500;
  f.show->handleCallback(&out, 0, S::timeline.get(), U_val());
  CHECK(f.app.log.lines == std::vector<std::string>{"designView redraw"});
  CHECK(f.show->currentTimeSeconds() == Approx(1.5));
}

TEST_CASE("marks: unsaved changes, the title's star and the backup mark", "[show][marks]") {
  ShowFixture f;
  f.app.log.clear();
  // Selection alone never makes the show unsaved.
  f.store(3)->setRowsWithSidsSelected(nullptr, true);
  f.addRows(3, u"[{[position a]}]");
  f.show->tables().markSaved();
  CHECK_FALSE(f.show->tables().hasUnsavedChanges());
  f.app.log.clear();
  f.store(3)->setRowsWithSidsSelected(nullptr, false);
  CHECK_FALSE(f.show->tables().hasUnsavedChanges());
  CHECK(f.app.log.count("app invalidateWindows") == 0);
  // The first data change after the save shows the star, once.
  f.addRows(3, u"[{[position b]}]");
  f.addRows(3, u"[{[position c]}]");
  CHECK(f.show->tables().hasUnsavedChanges());
  CHECK(f.app.log.count("app invalidateWindows") == 1);
  f.show->tables().markSaved();
  CHECK_FALSE(f.show->tables().hasUnsavedChanges());
  CHECK(f.app.log.count("app invalidateWindows") == 2);
  // Saving again without changes does nothing.
  f.show->tables().markSaved();
  CHECK(f.app.log.count("app invalidateWindows") == 2);
  f.addRows(3, u"[{[position d]}]");
  CHECK(f.app.log.count("app invalidateWindows") == 3);
  // The backup mark is separate from the save mark.
  CHECK(f.show->tables().tablesChangedSinceMark());
  f.show->tables().markTablesUnchanged();
  CHECK_FALSE(f.show->tables().tablesChangedSinceMark());
  CHECK(f.show->tables().hasUnsavedChanges());
  // markModified forces unsaved changes only on a saved show.
  f.show->tables().markSaved();
  f.show->tables().markModified();
  CHECK(f.show->tables().hasUnsavedChanges());
}

TEST_CASE("marks: clearing the change lists empties the one undo stack", "[show][marks]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  f.addRows(3, u"[{[position a]}]");
  f.addRows(9, u"[{[partNumber x]}]");
  U_array* undo = f.show->tables().dataMap()->arrayAtKey(S::undoStack.get());
  CHECK(undo->length() == 2);
  CHECK(f.store(1)->numUndoSteps() == 2);
  U_array* redo = f.show->tables().dataMap()->arrayAtKey(S::redoStack.get());
  redo->pushInt(7);
  f.show->tables().clearTableChangeLists();
  CHECK(undo->length() == 0);
  CHECK(redo->length() == 1);
}

TEST_CASE("marks: undo and redo back to the saved point leave nothing unsaved", "[show][marks]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  K_rowStoreApi* positions = f.store(Vey_tables::KindPositions);
  K_rowStoreApi* parts = f.store(Vey_tables::KindParts);
  f.addRows(Vey_tables::KindPositions, u"[{[position a]}]");
  f.show->tables().markSaved();
  f.app.log.clear();
  // The notice a session gives its show once its table took a change.
  auto noticed = [&] {
    U_val ignored;
    f.show->handleCallback(&ignored, Vey_tables::KindPositions, S::editSession.get(), U_val(S::change.get()));
  };
  // A change and its undo: the title's star comes and goes again.
  f.addRows(Vey_tables::KindPositions, u"[{[position b]}]");
  noticed();
  CHECK(f.show->tables().hasUnsavedChanges());
  CHECK(f.app.log.count("app invalidateWindows") == 1);
  REQUIRE(positions->undoOrRedo(false) == Ok);
  noticed();
  CHECK_FALSE(f.show->tables().hasUnsavedChanges());
  CHECK(f.app.log.count("app invalidateWindows") == 2);
  noticed();
  CHECK(f.app.log.count("app invalidateWindows") == 2);
  // Redo goes away from the saved rows again, undo comes back.
  REQUIRE(positions->undoOrRedo(true) == Ok);
  CHECK(f.show->tables().hasUnsavedChanges());
  REQUIRE(positions->undoOrRedo(false) == Ok);
  CHECK_FALSE(f.show->tables().hasUnsavedChanges());
  // Undoing past the save is a change; redo back to it is none.
  REQUIRE(positions->undoOrRedo(false) == Ok);
  CHECK(f.show->tables().hasUnsavedChanges());
  REQUIRE(positions->undoOrRedo(true) == Ok);
  CHECK_FALSE(f.show->tables().hasUnsavedChanges());

  SECTION("steps of two tables, one history") {
    f.addRows(Vey_tables::KindParts, u"[{[partNumber x]}]");
    f.addRows(Vey_tables::KindPositions, u"[{[position c]}]");
    REQUIRE(parts->undoOrRedo(false) == Ok);
    CHECK(f.show->tables().hasUnsavedChanges());
    REQUIRE(parts->undoOrRedo(false) == Ok);
    CHECK_FALSE(f.show->tables().hasUnsavedChanges());
  }
  SECTION("a new change made after undoing past the save") {
    REQUIRE(positions->undoOrRedo(false) == Ok);
    f.addRows(Vey_tables::KindPositions, u"[{[position d]}]");
    REQUIRE(positions->undoOrRedo(false) == Ok);
    // The saved row a is gone: undo alone can no longer give it back.
    CHECK(f.show->tables().hasUnsavedChanges());
  }
  SECTION("a forced mark stays unsaved at the saved point") {
    f.show->tables().markModified();
    CHECK(f.show->tables().hasUnsavedChanges());
  }
  SECTION("saving at the point and cleared change lists keep it") {
    f.addRows(Vey_tables::KindPositions, u"[{[position e]}]");
    f.show->tables().markSaved();
    f.show->tables().clearTableChangeLists();
    f.addRows(Vey_tables::KindPositions, u"[{[position f]}]");
    CHECK(f.show->tables().hasUnsavedChanges());
    REQUIRE(positions->undoOrRedo(false) == Ok);
    CHECK_FALSE(f.show->tables().hasUnsavedChanges());
  }
}

TEST_CASE("refreshAllTables: a change scope around leaving box mode, table by table", "[show]") {
  ShowFixture f;
  f.app.log.clear();
  f.show->tables().refreshAllTables();
  std::vector<std::string> expected;
  for (const std::string& name : kKindOrder) {
    expected.push_back("scope+ " + name);
    expected.push_back("leaveBox " + name);
    expected.push_back("scope- " + name);
  }
  CHECK(f.app.log.lines == expected);
}

TEST_CASE("setFilePath: absolute, invalidating once per change", "[show]") {
  ShowFixture f;
  f.app.log.clear();
  CHECK(f.show->setFilePath(nullptr) == Ok);
  CHECK(f.app.log.lines.empty());
  CHECK(f.show->newFilePath() == nullptr);
  CHECK(f.show->setFilePath(u"/shows/one.vey") == Ok);
  CHECK(f.show->setFilePath(u"/shows/one.vey") == Ok);
  CHECK(f.app.log.count("app invalidateWindows") == 1);
  CHECK(f.app.log.count("app invalidateMenus") == 1);
  U_array* path = f.show->newFilePath();
  CHECK(u8(path->stringBuffer()) == "/shows/one.vey");
  path->setWcs(u"changed");
  U_array::release(path);
  U_array* again = f.show->newFilePath();
  CHECK(u8(again->stringBuffer()) == "/shows/one.vey");
  U_array::release(again);
  // A relative path is made absolute.
  CHECK(f.show->setFilePath(u"two.vey") == Ok);
  U_array* relative = f.show->newFilePath();
  std::string resolved = u8(relative->stringBuffer());
  CHECK(resolved.size() > std::string("/two.vey").size());
  CHECK(resolved.substr(resolved.size() - 8) == "/two.vey");
  U_array::release(relative);
  CHECK(f.show->setFilePath(nullptr) == Ok);
  CHECK(f.show->newFilePath() == nullptr);
  CHECK(f.app.log.count("app invalidateWindows") == 3);
}

TEST_CASE("scriptRowIndexOfSid: resumes, wraps, and restarts after a miss", "[show]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // Script rows assemble in event time order; sids follow insertion.
  REQUIRE(f.addRows(
              1, u"[{[eventTime 500]} {[eventTime 100]} {[eventTime 300]} {[eventTime 200]} {[eventTime 400]}]") == Ok);
  U_array* rows = f.show->tables().session(1)->table()->assembledRows();
  REQUIRE(rows->length() == 5);
  std::vector<int> sidsInOrder;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    int sid = 0;
    rows->mapAtIndexZ(i)->intAtKeyPermissive(S::sid.get(), &sid);
    sidsInOrder.push_back(sid);
  }
  // Consecutive sids in table order: each search resumes at the last row
  // found, so the rows are looked at about once each.
  uint64_t before = f.show->tables().scriptRowSearchSteps();
  for (uint32_t i = 0; i < sidsInOrder.size(); ++i) {
    uint32_t index = 99;
    CHECK(f.show->tables().scriptRowIndexOfSid(sidsInOrder[i], &index) == Ok);
    CHECK(index == i);
  }
  CHECK(f.show->tables().scriptRowSearchSteps() - before == 2 * sidsInOrder.size() - 1);
  // A row before the resume index is found by wrapping around.
  uint32_t index = 99;
  before = f.show->tables().scriptRowSearchSteps();
  CHECK(f.show->tables().scriptRowIndexOfSid(sidsInOrder[1], &index) == Ok);
  CHECK(index == 1);
  CHECK(f.show->tables().scriptRowSearchSteps() - before == 3);  // rows 4, 0, 1: wrapped after the last
  // A missing sid: 1, the whole table looked at once, and the next search
  // starts at row 0.
  before = f.show->tables().scriptRowSearchSteps();
  CHECK(f.show->tables().scriptRowIndexOfSid(12345, &index) == 1);
  CHECK(f.show->tables().scriptRowSearchSteps() - before == 5);
  before = f.show->tables().scriptRowSearchSteps();
  CHECK(f.show->tables().scriptRowIndexOfSid(sidsInOrder[0], &index) == Ok);
  CHECK(index == 0);
  CHECK(f.show->tables().scriptRowSearchSteps() - before == 1);
}

TEST_CASE("a show that is gone answers no map that still names it", "[show]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  Vey_show* show = f.show.get();
  U_symbol* domEvents = U::internSymbol(u"handleDomEventOptionalArgsApi");
  // A second map of the show, made apart from the show's own (as a script
  // argument or a window list would), outlives it.
  U_val other(false, U_map::newObjectMap(U::internSymbol(u"show"), show, show));
  REQUIRE(U::apiFromObjectMap(other.getMapZ(), domEvents) != nullptr);
  f.show.reset();
  CHECK_FALSE(U::isLiveObject(show, static_cast<U_objectApi*>(show)));
  CHECK(U::apiFromObjectMap(other.getMapZ(), domEvents) == nullptr);
}
