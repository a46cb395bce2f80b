// The application's open shows: new shows and their options, the active show
// and the one after a removal, ids, indexes and titles, closing with the
// backup, the app window's title, and the edit sessions by kind.
#include <catch.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/show/vey_show.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_event.h"
#include "render/definitions/vey_particle_services.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using appWindowsTest::AppFixture;
using appWindowsTest::text;
using appWindowsTest::titleOf;

// Parses the text as a script value, so u"[:durationMs 30000]" becomes an array of a keyword and a
// number. The result is a temporary that lasts until the end of the full expression:
// args(rest).getArrayZ() can be passed to a call, but the bare array must not be kept for a later
// statement.
U_val args(const char16_t* text) { return U::read(text); }

// The show commands as scripts call them (the arguments after corvel_).
struct ShowsFixture : AppFixture {
  // Tests that read a window's title, type or joist leave noWindow false; the others pass true and
  // work on the shows alone.
  explicit ShowsFixture(bool noWindow = false, const char16_t* phrases = nullptr) : AppFixture(noWindow, phrases) {}
  U_val newShow(const char16_t* rest = u"[]") {
    return api<K_newShowApi>(u"newShowApi")->newShowForScript(args(rest).getArrayZ());
  }
  U_val addInactive(const char16_t* rest = u"[]") {
    return api<K_addNewInactiveShowApi>(u"addNewInactiveShowApi")->addNewInactiveShowForScript(args(rest).getArrayZ());
  }
  // The id is known only at run time, so the caller builds the argument array, often with one(),
  // instead of reading it from a literal. The copy made here keeps the value alive until the call
  // returns.
  U_val closeShow(const U_val& rest) {
    return api<K_closeShowApi>(u"closeShowApi")->closeShowForScript(U_val(rest).getArrayZ());
  }
  U_val removeShow(int32_t id) { return api<K_removeShowApi>(u"removeShowApi")->removeShowForScript(id); }
  U_val activate(int32_t id) { return api<K_activateShowApi>(u"activateShowApi")->activateShowForScript(id); }
  U_val activateAt(int32_t index) {
    return api<K_activateShowAtIndexApi>(u"activateShowAtIndexApi")->activateShowAtIndexForScript(index);
  }
  int32_t activeId() { return api<K_activeShowIdApi>(u"activeShowIdApi")->activeShowIdForScript().getIntZ(); }
  U_val numShows() { return api<K_numShowsApi>(u"numShowsApi")->numShowsForScript(args(u"[]").getArrayZ()); }
  U_val idAt(const U_val& rest) {
    return api<K_showIdAtIndexApi>(u"showIdAtIndexApi")->showIdAtIndexForScript(U_val(rest).getArrayZ());
  }
  U_val indexOf(const U_val& rest) {
    return api<K_showIndexApi>(u"showIndexApi")->showIndexForScript(U_val(rest).getArrayZ());
  }
  U_val title(const U_val& rest) {
    return api<K_showTitleApi>(u"showTitleApi")->showTitleForScript(U_val(rest).getArrayZ());
  }
  U_val unsaved(const U_val& rest) {
    return api<K_nthShowHasUnsavedChangesApi>(u"nthShowHasUnsavedChangesApi")
        ->nthShowHasUnsavedChangesForScript(U_val(rest).getArrayZ());
  }
  U_val setting(const char16_t* rest) {
    return api<K_perShowSettingApi>(u"perShowSettingApi")->perShowSettingForScript(args(rest).getArrayZ());
  }
  U_val activeTable() {
    return api<K_activeTableApi>(u"activeTableApi")->activeTableForScript(args(u"[]").getArrayZ());
  }
};

// Makes the argument list for calls that take an array even for a single id or index:
// one(U_val(7)) is [7].
U_val one(const U_val& v) { return U_val::newArray({v}); }
// The type is tested before the symbol is fetched, so an answer that is a number, a text or a map
// is simply false here.
bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }
bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }

// An application whose shows get the recording sessions of the show tests,
// which make position rows as a show asks.
class RecordingSessionsApp : public Vey_app {
 public:
  explicit RecordingSessionsApp(U_evaluator* ev) : Vey_app(ev, true) {}
  // Replaces the factory through which a show's tables get their sessions. The new session goes to
  // the caller, and its pointer is also noted under its kind so that a test can reach the store
  // behind it. A second show would overwrite these entries, so they describe the newest session of
  // each kind.
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    auto* session = new RecordingSession(params, &log);
    sessions[params.kind] = session;
    return session;
  }
  // One log for the sessions of every kind, so a test can count a call without knowing which
  // session received it.
  CallLog log;
  // Indexed by the kind itself. The extra slot makes an index equal to kNumKinds valid, and an
  // entry stays null until a session of that kind has been made.
  RecordingSession* sessions[Vey_tables::kNumKinds + 1] = {};
};

}  // namespace

TEST_CASE("Vey_app shows: removing the active show activates the next one", "[app][shows]") {
  ShowsFixture f;
  REQUIRE(f.app);
  // Id 0 means that no show is active, which is why a real id is checked below to be other than 0.
  CHECK(f.activeId() == 0);
  CHECK(titleOf(f.app->appWindow()) == "Corvel");
  int32_t a = f.newShow().getIntZ();
  int32_t b = f.newShow().getIntZ();
  int32_t c = f.newShow().getIntZ();
  CHECK(a != 0);
  CHECK(a != b);
  CHECK(b != c);
  CHECK(f.activeId() == c);
  REQUIRE(isOk(f.activate(b)));
  CHECK(f.activeId() == b);
  CHECK(f.numShows().getIntZ() == 3);
  // Indexes follow the order of creation: A is 0, B is 1, C is 2. Activating B just before has not
  // reordered the list.
  CHECK(f.indexOf(one(U_val(c))).getIntZ() == 2);
  CHECK(f.idAt(one(U_val(0))).getIntZ() == a);

  // B at index 1 goes: (1 + 1) mod 2 = 0, A.
  REQUIRE(isOk(f.removeShow(b)));
  CHECK(f.activeId() == a);
  // The id of a removed show is not taken over by the show that moves into its place: C now has
  // index 1, and asking for B is an error.
  CHECK(isError(f.indexOf(one(U_val(b)))));
  // A at index 0 goes: C, the only one left.
  REQUIRE(isOk(f.removeShow(a)));
  CHECK(f.activeId() == c);
  // The active show can be read as an id and as a pointer; both must name the same object after a
  // removal.
  CHECK(f.app->activeShow() == f.app->shows()->showById(c));
  REQUIRE(isOk(f.removeShow(c)));
  CHECK(f.activeId() == 0);
  CHECK(f.numShows().getIntZ() == 0);
  // With the last show gone, the pointer is null just as the id is 0, so users of activeShow()
  // have to allow for null.
  CHECK(f.app->activeShow() == nullptr);
  CHECK(titleOf(f.app->appWindow()) == "Corvel");
  // Nothing left to remove or activate.
  CHECK(isError(f.removeShow(c)));
  CHECK(isError(f.activate(c)));
}

TEST_CASE("Vey_app shows: an inactive show leaves the active one; removing an inactive one too", "[app][shows]") {
  ShowsFixture f(true);
  int32_t a = f.newShow().getIntZ();
  // Adding this way puts the show in the list, so the count rises to 2, but leaves the activation
  // where newShow put it.
  int32_t b = f.addInactive().getIntZ();
  CHECK(f.activeId() == a);
  CHECK(f.numShows().getIntZ() == 2);
  REQUIRE(isOk(f.removeShow(b)));
  CHECK(f.activeId() == a);
  // Index 0 is A, which is active already. Activating it again is answered with ok, not treated as
  // an error.
  REQUIRE(isOk(f.activateAt(0)));
  CHECK(f.activeId() == a);
}

TEST_CASE("Vey_app shows: indexes and ids out of range answer error", "[app][shows]") {
  ShowsFixture f(true);
  // With a single show 0 is the one valid index, so -1 and 1 are the nearest wrong values on
  // either side.
  f.newShow();
  struct Case {
    const char* what;
    U_val answer;
  };
  // The calls run here, in the order of the list, while the array is being filled; the loop below
  // only judges the stored answers. A text "0" is not taken as the index 0, and an empty argument
  // list is refused as well.
  const Case cases[] = {
      {"activateShowAtIndex -1", f.activateAt(-1)},
      {"activateShowAtIndex 1", f.activateAt(1)},
      {"showIdAtIndex -1", f.idAt(one(U_val(-1)))},
      {"showIdAtIndex 1", f.idAt(one(U_val(1)))},
      {"showIdAtIndex a text", f.idAt(one(U_val::newText(u"0")))},
      {"nthShowHasUnsavedChanges -1", f.unsaved(one(U_val(-1)))},
      {"nthShowHasUnsavedChanges 1", f.unsaved(one(U_val(1)))},
      {"nthShowHasUnsavedChanges none", f.unsaved(U_val::newArray())},
      {"showIndex of no show", f.indexOf(one(U_val(99999)))},
      {"showTitle of no show", f.title(one(U_val(99999)))},
      {"showTitle without an id", f.title(U_val::newArray())},
      {"closeShow of no show", f.closeShow(one(U_val(99999)))},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(isError(c.answer));
  }
  // The refused calls, closeShow with an unknown id among them, must not have touched the one open
  // show.
  CHECK(f.numShows().getIntZ() == 1);
}

TEST_CASE("Vey_app shows: the duration option and the initial settings", "[app][shows]") {
  ShowsFixture f(true);
  f.newShow(u"[:durationMs 30000]");
  // The setting is read from the active show, which is the one made last, so each newShow call
  // here changes which show the next line asks.
  CHECK(f.setting(u"[durationMs]").getIntZ() == 30000);
  f.newShow();
  // 120000 is the value a show gets when no duration is given; the 30000 of the previous show is
  // not carried over.
  CHECK(f.setting(u"[durationMs]").getIntZ() == 120000);
  // Without the initial settings the duration option is ignored: the show
  // has no settings at all.
  f.newShow(u"[:doNotSetInitialPerShowSettings :durationMs 30000]");
  CHECK(isError(f.setting(u"[durationMs]")));
  // An error alone could also mean a row that lacks this key. The empty store shows that no
  // settings row was made.
  CHECK(f.app->activeShow()->tables().session(Vey_tables::KindPerShowSettings)->table()->rowStore()->rows()->length() ==
        0);
}

TEST_CASE("Vey_app shows: titles, the window title and the unsaved mark", "[app][shows]") {
  // German phrases make the lookup visible: the default title is "Unnamed show" in the code, so
  // reading "Unbenannte Show" proves that it went through the language table.
  ShowsFixture f(false, appWindowsTest::kGermanPhrases);
  CHECK(f.activeId() == 0);
  int32_t id = f.newShow().getIntZ();
  CHECK(text(f.title(one(U_val(id)))) == "Unbenannte Show");
  CHECK(f.unsaved(one(U_val(0))).getBoolZ() == false);
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix. What follows the bracket is left open.
  CHECK(titleOf(f.app->appWindow()).rfind("Unbenannte Show (", 0) == 0);
  CHECK(titleOf(f.app->appWindow()).find(" *") == std::string::npos);
  REQUIRE(isOk(f.api<K_setPerShowSettingApi>(u"setPerShowSettingApi")
                   ->setPerShowSettingForScript(args(u"[windSpeed 3.0]").getArrayZ())));
  // The unsaved answer turns true with the change itself, whereas the title is read after the
  // windows have been refreshed.
  CHECK(f.unsaved(one(U_val(0))).getBoolZ());
  f.app->windows()->refreshWindows();
  std::string title = titleOf(f.app->appWindow());
  // A mark needs a name before it, hence more than two characters. The next line compares the last
  // two: for a title of 6 characters, substr(4) has to be " *".
  CHECK(title.size() > 2);
  CHECK(title.substr(title.size() - 2) == " *");
  // A show with a file: its file name.
  int32_t named = f.newShow(u"[\"/tmp/shows/Finale.vey\"]").getIntZ();
  // The title is the last part of the path, taken without its folders but with its extension.
  CHECK(text(f.title(one(U_val(named)))) == "Finale.vey");
}

TEST_CASE("Vey_app shows: nine launch positions in a line, and the show counts as unchanged", "[app][shows]") {
  // Supplies the evaluator on which the second application runs, so it has to outlive that
  // application, which is deleted before this fixture leaves the scope.
  AppFixture base(true);
  // A second application on the same evaluator, not registered as corvel_.
  auto* app = new RecordingSessionsApp(&base.ev);
  U_val options = args(u"[:addInitialLaunchPosition]");
  int32_t id = app->shows()->newShow(options.getArrayZ());
  REQUIRE(id != 0);
  // Creating the show has made a session of each kind it needs through the overridden factory,
  // which noted this one under its kind.
  K_rowStoreApi* positions = app->sessions[Vey_tables::KindPositions]->store();
  U_array* rows = positions->rows();
  REQUIRE(rows);
  REQUIRE(rows->length() == 9);
  // One line: nine positions 20 m apart without a camera, spread evenly
  // along x.
  CHECK(app->log.count("newPositionRows 9 2 avoiding") == 1);
  CHECK(app->log.count("arrangePositions 180") == 1);
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_array* at = rows->mapAtIndexZ(i)->arrayAtKey(S::coordinates.get());
    REQUIRE(at);
    // Nine places have eight gaps, so neighbours stand 180 / 8 = 22.5 m apart: row 0 at 0, row 4
    // at 90, row 8 at 180. The row order is the order along the line.
    CHECK(at->doubleAtIndex(0) == Approx(180.0 * i / 8));
    CHECK(at->doubleAtIndex(1) == 0);
    CHECK(at->doubleAtIndex(2) == 0);
  }
  // The positions were put in by the creation of the show, not by an edit, so neither the unsaved
  // state nor the change mark may report them. Otherwise an untouched new show would look edited.
  CHECK_FALSE(app->activeShow()->tables().hasUnsavedChanges());
  CHECK_FALSE(app->activeShow()->tables().tablesChangedSinceMark());
  delete app;
}

TEST_CASE("Vey_app shows: a new show on real sessions gets nine launch positions in a line", "[app][shows]") {
  ShowsFixture f(true);
  // The same option as in the test before, now through the script call and with real sessions, so
  // names and final coordinates come from the real code instead of the recording doubles.
  int32_t id = f.newShow(u"[:addInitialLaunchPosition]").getIntZ();
  REQUIRE(id != 0);
  Vey_show* show = f.app->activeShow();
  REQUIRE(show);
  U_array* rows = show->tables().session(Vey_tables::KindPositions)->table()->rowStore()->rows();
  REQUIRE(rows);
  REQUIRE(rows->length() == 9);
  // Without a design view the camera's target is the origin: the places
  // behind it, lined up 180 m long through their centre.
  for (uint32_t i = 0; i < rows->length(); ++i) {
    INFO(i);
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* name = row->symbolAtKey(S::position.get());
    REQUIRE(name);
    // Numbering starts at 1 while the index starts at 0: row 0 is Pos-01 and row 8 is Pos-09. The
    // fixed zero in the expected text holds because there are fewer than ten rows.
    CHECK(u8(name->name_) == "Pos-0" + std::to_string(i + 1));
    U_array* at = row->arrayAtKey(S::coordinates.get());
    REQUIRE(at);
    // The line is centred on x = 0: row 0 stands at -90, row 4 at -90 + 90 = 0 and row 8 at 90.
    CHECK(at->doubleAtIndex(0) == Approx(-90 + 22.5 * i));
    CHECK(at->doubleAtIndex(1) == 0);
    CHECK(at->doubleAtIndex(2) == -8);
  }
  CHECK(f.unsaved(one(U_val(0))).getBoolZ() == false);
  CHECK_FALSE(show->tables().tablesChangedSinceMark());
}

TEST_CASE("Vey_app shows: models added on real sessions take the next free reference", "[app][shows]") {
  ShowsFixture f(true);
  REQUIRE(f.newShow().getIntZ() != 0);
  Vey_show* show = f.app->activeShow();
  REQUIRE(show);
  // The store keeps its rows by modelRef: a blank row without one would be
  // refused and the model never shown.
  REQUIRE(show->addModelInstance(u"/models/a/box.skp", U::internSymbol(u"asset-1.bin")) == Ok);
  // Another folder and another asset but the same file name, so the second model has to get a name
  // of its own.
  REQUIRE(show->addModelInstance(u"/models/b/box.skp", U::internSymbol(u"asset-2.bin")) == Ok);
  U_array* rows = show->tables().session(Vey_tables::KindModels)->table()->rowStore()->rows();
  REQUIRE(rows);
  REQUIRE(rows->length() == 2);
  std::vector<int32_t> refs;
  std::vector<std::string> names;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    // Starts at 0, which is not among the expected references, so a row without a readable
    // modelRef also fails the comparison below.
    int32_t ref = 0;
    CHECK(rows->mapAtIndexZ(i)->intAtKeyPermissive(S::modelRef.get(), &ref) == Ok);
    refs.push_back(ref);
    U_symbol* name = rows->mapAtIndexZ(i)->symbolAtKey(S::modelName.get());
    // A missing name becomes an empty text and fails the comparison below, instead of being read
    // through a null pointer.
    names.push_back(name ? u8(name->name_) : "");
  }
  // Sorting makes the checks independent of the order in which the store keeps its rows. The two
  // lists are sorted apart, so which name belongs to which reference is not tested.
  std::sort(refs.begin(), refs.end());
  std::sort(names.begin(), names.end());
  CHECK((refs == std::vector<int32_t>{1, 2}));
  CHECK((names == std::vector<std::string>{"box.skp", "box.skp (1)"}));
}

TEST_CASE("Vey_app shows: closing deletes the backup the show writes, and can keep the show", "[app][shows]") {
  namespace fs = std::filesystem;
  // The file operations of the real platform (the headless one has none).
  K_platformApi* platform = vocabularyPlatform();
  AppFixture f(true);
  f.ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(platform)), false);
  Vey_app app(&f.ev, true);
  // The random number keeps two runs on one machine from sharing a folder, where one would delete
  // the files of the other.
  fs::path folder = fs::temp_directory_path() / ("corvel_close_show_" + std::to_string(std::random_device()()));
  fs::create_directories(folder);
  fs::path show = folder / "Finale.vey";
  // The name the close command has to work out from the show's path: the extension .vey is dropped
  // and _bkp~.txt added. If that rule changes, this name must change with it.
  fs::path backup = folder / "Finale_bkp~.txt";
  writeText(backup.string(), "tables");
  U_val options = U_val::newArray({U_val::newText(U_string::fromUtf8String(show.string()).c_str())});
  int32_t id = app.shows()->newShow(options.getArrayZ());
  // The id selects the show, and the two keywords ask for the backup to go while the show stays
  // open, so the count after the call is still 1.
  U_val keep = U_val::newArray({U_val(id), U_val(S::kw_dontCloseShow.get()), U_val(S::kw_deleteBackup.get())});
  CHECK(isOk(app.shows()->closeShowForScript(keep.getArrayZ())));
  CHECK_FALSE(fs::exists(backup));
  CHECK(app.shows()->numShows() == 1);
  // Again with no backup there: no error; then the active show closes.
  CHECK(isOk(app.shows()->closeShowForScript(keep.getArrayZ())));
  // No id in the list: the command then takes the active show. Once that is closed, the same list
  // has no show to act on and is answered with error.
  U_val close = U_val::newArray({U_val(S::kw_deleteBackup.get())});
  CHECK(isOk(app.shows()->closeShowForScript(close.getArrayZ())));
  CHECK(app.shows()->numShows() == 0);
  CHECK(isError(app.shows()->closeShowForScript(close.getArrayZ())));
  // The steps after creating the folder use CHECK, which does not end the test, so a failed check
  // still gets to this removal.
  fs::remove_all(folder);
}

TEST_CASE("Vey_app shows: a closed show leaves no parses in the platform's cache", "[app][shows]") {
  K_platformApi* platform = vocabularyPlatform();
  AppFixture f(true);
  f.ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(platform)), false);
  // Installed only where no cache factory is present, so one that is already there is kept. It has
  // to happen before parseCache() is asked for the cache.
  if (!platform->services().makeParseCache) installParticleServices(platform->services());
  Vey_app app(&f.ev, true);
  std::shared_ptr<Vey_parseCache> cache = platform->parseCache();
  REQUIRE(cache);
  // The cache belongs to the platform, not to this application, and entries from elsewhere would
  // spoil the exact counts of 3 and 0.
  cache->clear();
  for (int round = 0; round < 20; ++round) {
    INFO("round " << round);
    REQUIRE(app.shows()->newShow(U_val::newArray().getArrayZ()) != 0);
    // Each show's effects are parsed under their own names.
    for (int e = 0; e < 3; ++e) {
      Vey_particleEvent event;
      event.caliber = 0.0762;
      // The first letter is the effect and the second the round: round 0 gives "red peony aa",
      // "ba" and "ca", and round 19 ends with "ct". No name comes back in a later round, so a
      // leftover parse cannot hide behind an equal key.
      const std::u16string name =
          u"red peony " + std::u16string(1, char16_t(u'a' + e)) + std::u16string(1, char16_t(u'a' + round));
      event.description = U::internSymbol(name.c_str());
      cache->parse(&event);
    }
    // Exactly the three parses of this round; anything left from an earlier show would raise the
    // number.
    CHECK(cache->size() == 3);
    U_val close = U_val::newArray();
    CHECK(isOk(app.shows()->closeShowForScript(close.getArrayZ())));
    CHECK(cache->size() == 0);
  }
}

TEST_CASE("Vey_app shows: the session of a kind and the table the app window shows", "[app][shows]") {
  ShowsFixture f;
  // Before a show is open a valid kind has no session, and the active table is an error rather
  // than an empty value.
  CHECK(f.app->editSessionOfKind(S::script.get()) == nullptr);
  CHECK(isError(f.activeTable()));
  f.newShow();
  Vey_show* show = f.app->activeShow();
  REQUIRE(show);
  CHECK(f.app->editSessionOfKind(S::script.get()) == show->tables().session(Vey_tables::KindScript));
  CHECK(f.app->editSessionOfKind(S::camera.get()) == show->tables().session(Vey_tables::KindCamera));
  CHECK(f.app->editSessionOfKind(S::design.get()) == nullptr);
  // A symbol that names no kind of table is answered with null, just like a kind without a
  // session.
  CHECK(f.app->editSessionOfKind(S::ok.get()) == nullptr);
  // Without a collection of its own the parts are the show's.
  f.app->collections()->setActivePartsCollection(nullptr, 2);
  CHECK(f.app->editSessionOfKind(S::parts.get()) == show->tables().session(Vey_tables::KindParts));
  CHECK(f.app->shows()->activePartsSession() == show->tables().session(Vey_tables::KindParts));
  // The design view shows no table; the songs type shows the songs table.
  CHECK(isError(f.activeTable()));
  REQUIRE(f.app->setAppWindowType(S::songs.get()) == Ok);
  U_val table = f.activeTable();
  REQUIRE(table.isMap());
  void* object = nullptr;
  // The pointer is handed out under a type symbol, so it has to be asked for with the same symbol.
  // Comparing addresses shows that scripts get the table itself and not a copy.
  REQUIRE(U_map::getObjectPointerOfType(table.getMapZ(), S::table.get(), &object) == Ok);
  CHECK(object == show->tables().session(Vey_tables::KindSongs)->table());
}

TEST_CASE("Vey_app as its shows' application: names, texts, tables and services", "[app][shows]") {
  ShowsFixture f(false, appWindowsTest::kGermanPhrases);
  Vey_appApi* app = &f.app->face();
  // Catch runs the whole body again for each section, so every section begins with a new fixture
  // and no open show.
  SECTION("the backup names") {
    struct Case {
      const char16_t* path;
      const char* idle;
      const char* plain;
    };
    // The first form replaces the last extension alone, so Finale.show.vey keeps its ".show"; the
    // second appends to the complete name. A name without an extension is valid for both.
    const Case cases[] = {
        {u"/shows/Finale.vey", "/shows/Finale_bkp~.txt", "/shows/Finale.vey_bkp~"},
        {u"/shows/Finale", "/shows/Finale_bkp~.txt", "/shows/Finale_bkp~"},
        {u"/shows.d/Finale.show.vey", "/shows.d/Finale.show_bkp~.txt", "/shows.d/Finale.show.vey_bkp~"},
    };
    for (const Case& c : cases) {
      INFO(u8(c.path));
      // Returns an array that the caller owns and must free with delete[]; for a null path it
      // returns null.
      char16_t* idle = app->newBackupPathname(c.path);
      REQUIRE(idle);
      CHECK(u8(idle) == c.idle);
      delete[] idle;
      CHECK(u8(Vey_appShows::backupPathname(c.path)) == c.plain);
    }
    CHECK(app->newBackupPathname(nullptr) == nullptr);
  }
  SECTION("texts through the language table") {
    // The leading || marks a text for lookup. A text missing from the table comes back without the
    // mark, and one that never had the mark comes back as it is.
    CHECK(takeText(app->newLocalized(u"||Unnamed show")) == "Unbenannte Show");
    CHECK(takeText(app->newLocalized(u"||Not in the table")) == "Not in the table");
    CHECK(takeText(app->newLocalized(u"plain")) == "plain");
  }
  SECTION("waveform peaks: the largest byte of each bin") {
    // At 500 the bins are (1, 9), (3, 4) and (7, 2), giving 9, 4 and 7. The last byte, 8, fills no
    // bin and is dropped although it is larger than most peaks. At 1000 each byte is its own bin,
    // so the output equals the input.
    std::vector<uint8_t> wave{1, 9, 3, 4, 7, 2, 8};
    // 500 bins a second: two bytes a bin, as many whole bins as fit.
    CHECK(app->waveformPeaks(wave, 500) == (std::vector<uint8_t>{9, 4, 7}));
    CHECK(app->waveformPeaks(wave, 1000) == wave);
    CHECK(app->waveformPeaks({}, 500).empty());
  }
  SECTION("the show's tables, parts and windows") {
    CHECK(app->partsCollectionTable(2) == nullptr);
    f.newShow();
    Vey_show* show = f.app->activeShow();
    K_table* parts = show->tables().session(Vey_tables::KindParts)->table();
    CHECK(app->partsCollectionTable(2) == parts);
    f.app->collections()->setActivePartsCollection(nullptr, 2);
    // Asked after the show's parts were made active, 0 gives the same table as 2.
    CHECK(app->partsCollectionTable(0) == parts);
    U_val rows = U::read(u"[{[partNumber P100] [description \"red peony\"]}]");
    REQUIRE(show->tables().session(Vey_tables::KindParts)->insertRowMaps(rows.getArrayZ()) == Ok);
    U_map* row = nullptr;
    int source = 0;
    // The show's own parts come first while they are the active collection;
    // the application's lookup holds the collections alone.
    REQUIRE(show->parts().lookupPartNumber(U::internSymbol(u"P100"), &row, &source) == Ok);
    CHECK(source == 2);
    CHECK(row->symbolAtKey(S::partNumber.get()) == U::internSymbol(u"P100"));
    // Returns 1 for a part that only the show has, exactly as for P200, which exists nowhere. Code
    // that needs the show's own parts must go through the show's lookup.
    CHECK(app->lookupPart(U::internSymbol(u"P100"), &row, &source) == 1);
    CHECK(app->lookupPart(U::internSymbol(u"P200"), &row, &source) == 1);
    CHECK(app->openShows() == (std::vector<Vey_show*>{show}));
    CHECK(app->joistWindow(S::script.get()) == f.app->windowJoistOfType(S::script.get())->window());
    CHECK(app->joistWindow(S::ok.get()) == nullptr);
    CHECK(app->windowEventHandler() == static_cast<K_eventHandlerApi*>(f.app));
  }
  SECTION("neighbours: the factory table's absent, the rest the application's own") {
    Vey_designWindowParams params;
    // These three factories answer null here, so code that asks for them through this interface
    // has to accept getting nothing.
    CHECK(app->newDesignWindow(params) == nullptr);
    CHECK(app->newTerrainMesh(64) == nullptr);
    CHECK(app->newLayoutGui(1) == nullptr);
    CHECK(app->descriptionParser() != nullptr);
    CHECK(app->rackFunctions() != nullptr);
    CHECK(app->rackPlacer() != nullptr);
    CHECK(app->songStreams() != nullptr);
    CHECK(app->addresser() == f.app->addresser());
    U_symbol* type = nullptr;
    CHECK(app->openContextMenuType(&type) == 1);
  }
}
