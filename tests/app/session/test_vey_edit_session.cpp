// The edit session on the show tests' recording application and headless
// windows: its kinds and keys, its ids, marks and change counts, what its
// script object answers before and after the session, rows added as one undo
// step, the selected originals of consolidated rows, where its window is
// attached, its link actions and column lists.
#include <catch.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/addressing/vey_table_phrase.h"
#include "app/session/vey_edit_session.h"
#include "app/show/parts/vey_part_columns.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_window_api.h"
#include "session/session_test_support.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindCamera;
using Vey_tables::KindParts;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// A session of the kind on its own data map, made the way a show makes one.
struct SessionFixture {
  // Declaration order matters here: members are destroyed in reverse, so the sessions go first,
  // while the application and the data map they were made with still exist. Moving the sessions
  // above either of them would leave their destructors working with dead objects.
  RecordingApp app;
  U_val dataMap = U_val::newMap();
  // Sessions are held by pointer because tests keep the references make returns. The vector may
  // move its elements when it grows, but the sessions themselves stay where they are.
  std::vector<std::unique_ptr<Vey_editSession>> sessions;

  // Every session of one fixture gets the same data map and application, so a test that wants an
  // untouched map needs a fresh fixture.
  Vey_editSessionParams params(int kind) { return sessionParamsOfKind(&app, dataMap.getMapZ(), kind); }
  Vey_editSession& make(int kind) { return make(params(kind)); }
  Vey_editSession& make(const Vey_editSessionParams& p) {
    sessions.push_back(std::make_unique<Vey_editSession>(p));
    return *sessions.back();
  }
};

// The returned value owns the parsed rows. Callers take the raw array from the temporary inside
// the call to addRows, which works because the temporary lives to the end of that whole
// expression; storing the raw pointer for a later statement would not.
U_val rowsOf(const char16_t* text) { return U::read(text); }

// The values of the key in the store's rows, in store order.
std::string column(Vey_editSession& s, U_symbol* key) {
  // A space follows each value, the last one too, so rows named a and b give "a b " and an empty
  // store gives "". Expected strings must carry the trailing space.
  std::string out;
  U_array* rows = s.table()->rowStore()->rows();
  for (uint32_t i = 0; i < rows->length(); ++i) out += stringified(rows->mapAtIndexZ(i)->valAtKey(key)) + " ";
  return out;
}

}  // namespace

TEST_CASE("Each kind has its table symbol and data-map keys", "[session]") {
  struct Case {
    int kind;
    const char *table, *rows, *count, *key;
  };
  // clang-format off
  const Case cases[] = {
    {1, "script",          "triggeredActions", "numSelectedTriggeredActions", ""},
    {2, "layout",          "placedEquipment",  "numSelectedPlacedEquipment",  "rack"},
    {3, "positions",       "positions",        "numSelectedPositions",        "position"},
    {4, "models",          "models",           "numSelectedModels",           "modelRef"},
    {5, "songs",           "songs",            "numSelectedAudios",           "songRef"},
    {6, "blueprints",      "blueprints",       "numSelectedBlueprints",       "blueprint"},
    {7, "perShowSettings", "perShowSettings",  "numSelectedPerShowSettings",  "settingName"},
    {8, "camera",          "camera",           "numSelectedCameraKeyFrames",  ""},
    {9, "parts",           "perShowParts",     "numSelectedPerShowParts",     "partNumber"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.table);
    SessionFixture f;
    // The count starts at 5 so that the check for 0 below proves making the session resets it, and
    // not merely that the entry happened to be 0.
    f.dataMap.getMapZ()->setAtKey(U::internSymbolFromChars(c.count), U_val(5));
    Vey_editSession& s = f.make(c.kind);
    CHECK(nameOf(s.tableName()) == c.table);
    CHECK(Vey_tables::sessionKindFromTableName(s.tableName()) == c.kind);
    CHECK(Vey_tables::tableNameFromSessionKind(c.kind) == s.tableName());
    U_map* map = f.dataMap.getMapZ();
    CHECK(map->valAtKey(U::internSymbolFromChars(c.rows)).isArray());
    CHECK(stringified(map->valAtKey(U::internSymbolFromChars(c.count))) == "0");
    U_symbol* keyProperty = s.table()->rowStore()->keyProperty();
    // The script and camera tables have no key column, and their store answers null for it; null
    // is turned into an empty string so that one table of cases covers both situations.
    CHECK((keyProperty ? nameOf(keyProperty) : "") == c.key);
    CHECK(u8(s.table()->name()) == c.table);
  }
  // Kinds run from 1 to 9, so 0 and 10 are the values just outside the range, and both give a null
  // name. In the other direction 0 is the answer for a symbol that names no table.
  for (int kind : {0, 10, -1}) CHECK(Vey_tables::tableNameFromSessionKind(kind) == nullptr);
  CHECK(Vey_tables::sessionKindFromTableName(S::design.get()) == 0);
}

TEST_CASE("Sessions draw two ids each from one counter", "[session]") {
  SessionFixture f;
  // Reading the next id does not use it up. The checks are relative to n because the counter
  // belongs to the class, not to one fixture: with n at 7, the first session has 7 and 8, the
  // second 9 and 10, and the next id is 11.
  int32_t n = Vey_editSession::nextSessionId();
  Vey_editSession& a = f.make(KindScript);
  Vey_editSession& b = f.make(KindCamera);
  CHECK(a.layoutGuiId() == n);
  CHECK(a.printId() == n + 1);
  CHECK(b.layoutGuiId() == n + 2);
  CHECK(b.printId() == n + 3);
  CHECK(Vey_editSession::nextSessionId() == n + 4);

  SECTION("the layout session asks for its map with the first id") {
    Vey_editSession& layout = f.make(Vey_tables::KindLayout);
    CHECK(f.app.log.count("app newLayoutGui " + std::to_string(layout.layoutGuiId())) == 1);
    CHECK(layout.layoutGui() == nullptr);  // the site layout view is absent here
  }
}

TEST_CASE("Change counts, the save mark and the change mark", "[session]") {
  SessionFixture f;
  Vey_editSession& s = f.make(KindCamera);
  CHECK_FALSE(s.hasUnsavedChanges());
  CHECK_FALSE(s.hasChangesSinceMark());
  // Both counts are compared only as having grown, so the test does not fix how many steps one
  // added row is worth.
  int changes = s.changeCount(), data = s.dataChangeCount();

  REQUIRE(s.addRows(rowsOf(u"[{[name a]}]").getArrayZ(), false) == Ok);
  CHECK(s.hasUnsavedChanges());
  CHECK(s.hasChangesSinceMark());
  CHECK(s.dataChangeCount() > data);
  CHECK(s.changeCount() > changes);

  const std::vector<std::string> notified{"app invalidateWindows", "app invalidateMenus"};
  // Adding the row may have logged calls of its own, so the log is emptied to leave just what
  // setModified sends.
  f.app.log.clear();
  s.setModified(false);
  CHECK_FALSE(s.hasUnsavedChanges());
  // Saving and marking are separate: clearing the modified state leaves the change mark alone, so
  // the row added above still counts as a change since the mark.
  CHECK(s.hasChangesSinceMark());
  CHECK(f.app.log.lines == notified);

  SECTION("marking it modified twice notifies once") {
    f.app.log.clear();
    s.setModified(true);
    s.setModified(true);
    CHECK(s.hasUnsavedChanges());
    CHECK(f.app.log.lines == notified);
    s.setModified(false);
    s.setModified(false);
    // The log was not emptied after the check above, so the total of 2 is one call for the switch
    // to modified and one for the switch back. The repeated calls with an unchanged state add
    // none.
    CHECK(f.app.log.count("app invalidateMenus") == 2);
  }
  SECTION("a forced change mark holds until the mark is set again") {
    // Passing false moves the mark up to the present state, so nothing has changed since; passing
    // true forces the answer to be yes by setting the mark to -1. Asking does not use the forced
    // mark up, which is why the question is put twice.
    s.setChangeMark(false);
    CHECK_FALSE(s.hasChangesSinceMark());
    s.setChangeMark(true);
    CHECK(s.hasChangesSinceMark());
    CHECK(s.changeMark() == -1);
    CHECK(s.hasChangesSinceMark());
    s.setChangeMark(false);
    CHECK_FALSE(s.hasChangesSinceMark());
    // The one call counted here comes from setModified(false) ahead of the sections, since the log
    // has not been emptied since then.
    CHECK(f.app.log.count("app invalidateMenus") == 1);  // the change mark notifies no one
  }
}

TEST_CASE("The script object answers the session's four interfaces while it lives", "[session]") {
  SessionFixture f;
  // The session is held here and not by the fixture, so that it can be destroyed in mid-test while
  // its script object is still referenced.
  auto session = std::make_unique<Vey_editSession>(f.params(KindScript));
  U_map* object = session->scriptObject();
  REQUIRE(object);
  CHECK(object->symbolAtKey(U::objectTypeKey()) == S::editSession.get());
  struct Case {
    U_symbol* name;
    // Interfaces travel as untyped pointers. With several base classes, the address of a base part
    // can differ from that of the session, so each expected value is cast to its own interface
    // first; comparing with the plain session pointer could fail for a correct answer.
    void* want;
  };
  const Case cases[] = {
      {S::handleDomEventApi.get(), static_cast<K_handleDomEventApi*>(session.get())},
      {S::handleDomEventLayoutApi.get(), static_cast<K_handleDomEventLayoutApi*>(session.get())},
      {S::handleDomEventOptionalArgsApi.get(), static_cast<K_handleDomEventOptionalArgsApi*>(session.get())},
      {S::executeSynchronousCommandApi.get(), static_cast<K_executeSynchronousCommandApi*>(session.get())},
      {S::copyApi.get(), nullptr},
      {S::undoApi.get(), nullptr},
      {sym(u"handleDomEvent"), nullptr},
  };
  for (const Case& c : cases) {
    INFO(nameOf(c.name));
    CHECK(U::apiFromObjectMap(object, c.name) == c.want);
  }

  // A script holding the object past the session reaches nothing.
  U_val held(true, object);
  // The held value has its own reference to the object map, so the map outlives the session and
  // the lookups below run on a live map. Without that reference they would read freed memory.
  session.reset();
  CHECK(U::apiFromObjectMap(held.getMapZ(), S::executeSynchronousCommandApi.get()) == nullptr);
  CHECK(U::apiFromObjectMap(held.getMapZ(), S::handleDomEventApi.get()) == nullptr);
}

TEST_CASE("Rows are added as one undo step", "[session]") {
  SessionFixture f;
  Vey_editSession& s = f.make(KindCamera);
  K_rowStoreApi* store = s.table()->rowStore();
  REQUIRE(s.addRows(rowsOf(u"[{[name a]} {[name b]}]").getArrayZ(), false) == Ok);
  CHECK(column(s, S::name.get()) == "a b ");
  CHECK(store->numSelectedRows() == 0);  // added rows end unselected
  // Taken after the first two rows are in, so the sections below measure just their own steps.
  int steps = store->numUndoSteps();

  SECTION("no rows: 1, and nothing recorded") {
    // Replacing is asked for here, yet an empty list does not clear the table: the answer is 1,
    // the old rows stay and there is nothing to undo. A null list is treated the same way.
    CHECK(s.addRows(rowsOf(u"[]").getArrayZ(), true) == 1);
    CHECK(s.addRows(nullptr, false) == 1);
    CHECK(store->numUndoSteps() == steps);
    CHECK(column(s, S::name.get()) == "a b ");
  }
  SECTION("replacing every row, and one undo bringing the old rows back") {
    // The sids are kept as well as the names because undo must bring back the same rows; rows
    // rebuilt with equal names but new sids would pass a check of names alone.
    std::string oldSids = column(s, S::sid.get());
    REQUIRE(s.addRows(rowsOf(u"[{[name c]} {[name d]} {[name e]}]").getArrayZ(), true) == Ok);
    CHECK(column(s, S::name.get()) == "c d e ");
    // Taking out two rows and putting in three is a single step. If they were recorded apart, one
    // undo would leave the table empty instead of restoring a and b.
    CHECK(store->numUndoSteps() == steps + 1);
    REQUIRE(store->undoOrRedo(false) == Ok);
    CHECK(column(s, S::name.get()) == "a b ");
    CHECK(column(s, S::sid.get()) == oldSids);
    CHECK(store->numUndoSteps() == steps);
  }
  SECTION("adding beside the rows there") {
    REQUIRE(s.addRows(rowsOf(u"[{[name c]}]").getArrayZ(), false) == Ok);
    CHECK(column(s, S::name.get()) == "a b c ");
    CHECK(store->numUndoSteps() == steps + 1);
  }
}

namespace {

// [groupAll rows]: every row becomes an original of one consolidated row.
void groupAll(U_array* args, const U_val&, U_evaluator* ev) {
  U_array* rows = args->valAtIndex(0).isArray() ? args->valAtIndex(0).getArrayZ() : nullptr;
  // With an argument that is no array the function returns without setting a value.
  if (!rows) return;
  // The clone must be made before the array is emptied on the next line, or the originals would be
  // lost with it. It is a new list of the same row maps, which is what lets the test below compare
  // rows by address. The false hands the clone's reference over to the value.
  U_val originals(false, rows->newClone());
  rows->setLength(0);
  rows->push(U_val::newMap({S::name.get(), U_val::newText(u"all"), S::k_originals.get(), originals}));
  // The answer is the argument array itself, now holding one row, so the value takes a further
  // reference to it.
  ev->setValue(U_val(true, rows));
}

}  // namespace

TEST_CASE("The selected rows are the selected originals of the rows shown", "[session]") {
  SessionFixture f;
  Vey_editSession& s = f.make(KindCamera);
  REQUIRE(s.addRows(rowsOf(u"[{[name a]} {[name b]} {[name c]}]").getArrayZ(), false) == Ok);
  K_rowStoreApi* store = s.table()->rowStore();
  U_array* stored = store->rows();
  // The first and the third rows are selected and the middle one is skipped, so an answer that
  // simply took the first two rows, or all three, would be caught.
  store->selectRow(stored->mapAtIndexZ(0));
  store->selectRow(stored->mapAtIndexZ(2));

  SECTION("plain rows") {
    // The list comes back as a new array that the caller owns; wrapping it with false gives it to
    // the value, which releases it at the end of the section.
    U_val selected(false, s.selectedRows());
    CHECK(stringified(selected).find("[name a]") != std::string::npos);
    CHECK(selected.getArrayZ()->length() == 2);
  }
  SECTION("one consolidated row of three, two of them selected") {
    // The function is defined before the template that names it is set, so it is known whenever
    // the table assembles its rows.
    s.table()->evaluator()->defineFunction(sym(u"groupAll"), groupAll, true);
    U_val t = U::read(u"{[assemblyForm [groupAll table_]] [tableColumns [{[name \"Name\"] [propertyKey name]}]]}");
    s.table()->setTableTemplate(t.getMapZ());
    REQUIRE(s.assembledRows()->length() == 1);
    // The table now shows one row named "all", but the answer is neither that row nor its three
    // originals: it is the two originals selected in the store. The address checks below show they
    // are the stored maps and not copies.
    U_val selected(false, s.selectedRows());
    U_array* rows = selected.getArrayZ();
    REQUIRE(rows->length() == 2);
    CHECK(rows->mapAtIndexZ(0) == stored->mapAtIndexZ(0));
    CHECK(rows->mapAtIndexZ(1) == stored->mapAtIndexZ(2));
  }
  SECTION("unselectAll clears the rows, clearSelection only the box") {
    s.table()->setBoxActive(true);
    // The box is cleared first, while two rows are still selected. After unselectAll the row count
    // would be 0 anyway and could not show that clearSelection leaves the rows alone.
    s.clearSelection();
    CHECK_FALSE(s.table()->hasBox());
    CHECK(store->numSelectedRows() == 2);
    s.unselectAll();
    CHECK(store->numSelectedRows() == 0);
  }
}

TEST_CASE("The session window is attached where the window type says", "[session]") {
  SessionFixture f;
  // The three parents are made once for all the cases and belong to the test, which releases them
  // at the end. Each session must therefore let go of its parent before the next case begins.
  K_windowApi* appWindow = f.app.platform()->createWindow(false, 0, nullptr);
  K_windowApi* scriptJoist = f.app.platform()->createWindow(false, 0, nullptr);
  K_windowApi* partsJoist = f.app.platform()->createWindow(false, 0, nullptr);
  REQUIRE((appWindow && scriptJoist && partsJoist));
  f.app.appWindow_ = appWindow;
  f.app.joistWindows = {{"script", scriptJoist}, {"parts", partsJoist}};

  struct Case {
    int kind;
    bool detached;
    U_symbol* windowType;
    bool showActive;
    int collectionId, activePartsId;
    K_windowApi* parent;
    bool shownChild, windowShown;
  };
  // clang-format off
  const Case cases[] = {
    // Detached: the joist's child, its shown child only for the active show.
    {KindScript, true,  S::script.get(),    true,  0, 2, scriptJoist, true,  false},
    {KindScript, true,  S::script.get(),    false, 0, 2, scriptJoist, false, false},
    // Parts of a collection: shown when it is the active collection.
    {KindParts,  true,  S::script.get(),    false, 3, 3, partsJoist,  true,  false},
    {KindParts,  true,  S::script.get(),    false, 3, 2, partsJoist,  false, false},
    // Attached: the application window's child, shown for the type's kind.
    {KindScript, false, S::script.get(),    true,  0, 2, appWindow,   true,  true},
    {KindScript, false, S::positions.get(), true,  0, 2, appWindow,   false, false},
    {KindScript, false, S::script.get(),    false, 0, 2, appWindow,   false, false},
    {KindParts,  false, S::parts.get(),     false, 3, 3, appWindow,   true,  true},
    {KindParts,  false, S::parts.get(),     false, 4, 3, appWindow,   false, false},
  };
  // clang-format on
  int i = 0;
  for (const Case& c : cases) {
    INFO("case " << i++);
    Vey_editSessionParams p = f.params(c.kind);
    p.partsSource = c.collectionId;
    p.detached = c.detached;
    p.appWindowType = c.windowType;
    // For a script session this flag decides whether the window is shown. For parts it is false in
    // all four cases, and the result turns on whether the session's collection id equals the
    // active one: 3 and 3 is shown, 3 and 2 is not.
    p.byteArgument = c.showActive;
    p.partsSourceArgument = c.activePartsId;
    auto session = std::make_unique<Vey_editSession>(p);
    K_windowApi* w = session->window();
    REQUIRE(w);
    CHECK(w->host() == c.parent);
    // The two sides are compared as truth values, so the line also fails when a window is the
    // shown child and should not be.
    CHECK((c.parent->captured() == w) == c.shownChild);
    // This is not the same question as the line above. In the first case the window is its joist's
    // shown child, yet windowShown is false, because that answer is true here only for attached
    // windows.
    CHECK(session->windowShown() == c.windowShown);
    CHECK(session->windowDetached() == c.detached);
    CHECK(w->callbackHandler() == session.get());

    // Re-attached as not shown, the window is no longer the shown child;
    // gone, it is no child at all.
    session->attachWindow(c.detached, S::camera.get(), false, -1);
    CHECK(w->host() == c.parent);
    CHECK(c.parent->captured() != w);
    // The extra reference keeps the window readable after its session is gone, so the test can see
    // that both its parent and its callback to the session were cleared. A callback left behind
    // would point at a destroyed session.
    w->retain();
    session.reset();
    CHECK(w->host() == nullptr);
    CHECK(w->callbackHandler() == nullptr);
    w->release();
    // An empty list of children means the parent, which later cases use again, starts the next one
    // without leftovers.
    CHECK(c.parent->attached()->length() == 0);
  }
  for (K_windowApi* w : {appWindow, scriptJoist, partsJoist}) w->release();
}

namespace {

// The application's script object as far as the add-row action needs it:
// it takes the prototype it is handed, puts itself in place of
// thisChoreographySession, and queues the command.
struct QueueingApp : U_objectApi, K_enqueueCommandFromPrototypeApi {
  // The cast to the interface is needed because the caller receives an untyped pointer and takes
  // it for exactly that type; returning this uncast would give the address of the whole object.
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::enqueueCommandFromPrototypeApi.get() ? static_cast<K_enqueueCommandFromPrototypeApi*>(this)
                                                           : nullptr;
  }
  U_val enqueueCommandFromPrototypeForScript(U_array* rest) override {
    // The action has four elements: the function, the application, an empty map and the quoted
    // prototype. The first two are used up in reaching this object, so the map is element 0 here
    // and the prototype element 1. A shorter list gives an empty value, which the next line
    // answers with error.
    U_val prototype = rest && rest->length() > 1 ? rest->valAtIndex(1) : U_val();
    if (!prototype.isArray()) return U_val(S::error.get());
    // The prototype belongs to the action, which may be run again, so the session symbol is
    // replaced in a clone. Changing it in place would leave the application object inside the
    // action.
    U_array* command = prototype.getArrayZ()->newClone();
    for (uint32_t i = 0; i < command->length(); ++i)
      if (command->valAtIndex(i).isSymbol() && command->valAtIndex(i).getSymbolZ() == S::thisChoreographySession.get())
        command->setAtIndex(i, U_val(true, self));
    queued.push_back(U_val(false, command));
    return U_val(S::ok.get());
  }
  U_map* self = nullptr;
  std::vector<U_val> queued;
};

}  // namespace

TEST_CASE("The add-row action queues the command of the session's kind", "[session]") {
  // The application object outlives the sessions, which hold its map.
  QueueingApp queue;
  SessionFixture f;
  U_val appObject(false, U_map::newObjectMap(S::corvelApp.get(), &queue, &queue));
  // The map needs the queue's address to be made and the queue needs the map, so this pointer is
  // filled in afterwards. It takes no reference; appObject keeps the map alive.
  queue.self = appObject.getMapZ();
  f.app.scriptObjectMap_ = appObject;
  U_evaluator* ev = new U_evaluator();
  // The action is evaluated for real below, so the evaluator needs the platform's functions to get
  // from the action to the interface of the application object.
  installPlatformScriptFunctions(ev);

  struct Case {
    int kind;
    const char* prototype;
  };
  // clang-format off
  const Case cases[] = {
    {1, "[addEvent thisChoreographySession 1 :ignorePositions]"},
    {2, "[addEvent thisChoreographySession 1 :ignorePositions]"},
    {3, "[addPosition thisChoreographySession]"},
    {4, "[addModel thisChoreographySession]"},
    {5, "[safeAddAudio thisChoreographySession]"},
    {6, "[safeAddBlueprint thisChoreographySession]"},
    {7, "[addPerShowSetting thisChoreographySession]"},
    {8, "[addCameraKeyFrameOrPreset thisChoreographySession]"},
    {9, "[addPartFromDescription thisChoreographySession]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.prototype);
    Vey_editSession& s = f.make(c.kind);
    U_array* action = s.addRowAction();
    REQUIRE(action);
    REQUIRE(action->length() == 4);
    CHECK(action->valAtIndex(0).getSymbolZ() == S::enqueueCommandFromPrototype.get());
    CHECK(action->valAtIndex(1).getMapZ() == appObject.getMapZ());
    CHECK(stringified(action->valAtIndex(2)) == "{}");
    // The quote keeps the command as data: evaluating the action strips it and passes the array on
    // as it stands. Without it the evaluator would try to run addEvent and the others while
    // preparing the arguments.
    CHECK(stringified(action->valAtIndex(3)) == std::string("[quote ") + c.prototype + "]");

    // The queue is emptied at the start of each round and not at the end, so the last command is
    // still there for the check after the loop.
    queue.queued.clear();
    U_val out;
    ev->evaluate(&out, U_val(true, action));
    CHECK(stringified(out) == "ok");
    REQUIRE(queue.queued.size() == 1);
    U_array* command = queue.queued[0].getArrayZ();
    // In all nine prototypes the session symbol is the second element, so this is where the
    // application's own map must now stand.
    CHECK(command->valAtIndex(1).getMapZ() == appObject.getMapZ());
  }
  CHECK(nameOf(queue.queued[0].getArrayZ()->valAtIndex(0).getSymbolZ()) == "addPartFromDescription");
  ev->release();
}

TEST_CASE("The gear and addressing links open their menus at once", "[session]") {
  SessionFixture f;
  Vey_editSession& s = f.make(KindScript);
  U_array* gear = s.gearButtonAction();
  REQUIRE(gear->length() == 3);
  CHECK(gear->valAtIndex(0).getSymbolZ() == S::executeSynchronousCommand.get());
  CHECK(gear->valAtIndex(1).getMapZ() == s.scriptObject());
  CHECK(gear->valAtIndex(2).getSymbolZ() == S::kw_gearButtonAction.get());
  CHECK(s.addressingButtonAction()->valAtIndex(2).getSymbolZ() == S::kw_addressingButtonAction.get());

  // Runs one verb the way a script would, as a list of a single element, and gives the printed
  // answer for comparison.
  auto command = [&](U_symbol* verb) {
    U_val args = U_val::newArray({U_val(verb)});
    return stringified(s.executeSynchronousCommandForScript(args.getArrayZ()));
  };
  SECTION("without links nothing opens, and the answer is error") {
    // The answer alone does not tell whether a menu opened, since it is error with links as well;
    // the log check at the end of this section is what proves that nothing did.
    CHECK(command(S::kw_gearButtonAction.get()) == "error");
    CHECK(command(S::kw_addressingButtonAction.get()) == "error");
    CHECK(command(S::gear.get()) == "error");
    CHECK(stringified(s.executeSynchronousCommandForScript(nullptr)) == "error");
    CHECK(f.app.log.withPrefix("app openContextMenu").empty());
  }
  SECTION("with links, a gear command while the gear menu is open opens it anew") {
    // The new elements are owned by these two values, which last to the end of the section and so
    // stay alive through all the commands that use the links.
    U_val gearLink(false, s.dom()->newElement(S::n_div));
    U_val addressingLink(false, s.dom()->newElement(S::n_div));
    s.setButtonLinks(gearLink.getMapZ(), addressingLink.getMapZ());
    CHECK(command(S::kw_gearButtonAction.get()) == "error");
    CHECK(f.app.contextMenuType == S::gear.get());
    f.app.log.clear();
    CHECK(command(S::kw_gearButtonAction.get()) == "error");
    std::vector<std::string> calls = f.app.log.withPrefix("app ");
    // Exactly two calls, in this order: the open menu is closed and then opened again. A plain
    // toggle would log the close alone.
    REQUIRE(calls.size() == 2);
    CHECK(calls[0] == "app closeContextMenuOrChooser");
    CHECK(calls[1].find("[contextType gear] [windowType script]") != std::string::npos);
    // The last six characters include the leading space, so a final number such as 1300.0 would
    // not match.
    CHECK(calls[1].substr(calls[1].size() - 6) == " 300.0");
    f.app.log.clear();
    CHECK(command(S::kw_addressingButtonAction.get()) == "error");
    CHECK(f.app.contextMenuType == S::addressing.get());
    // The addressing menu is 320 points wide, its left edge on the link's.
    calls = f.app.log.withPrefix("app openContextMenu");
    REQUIRE(calls.size() == 1);
    CHECK(calls[0].find("[contextType addressing] [windowType script]") != std::string::npos);
    CHECK(calls[0].substr(calls[0].size() - 6) == " 320.0");
  }
  SECTION("the script object's interface runs the command") {
    auto* api = static_cast<K_executeSynchronousCommandApi*>(
        U::apiFromObjectMap(s.scriptObject(), S::executeSynchronousCommandApi.get()));
    REQUIRE(api);
    U_val args = U_val::newArray({U_val(S::kw_gearButtonAction.get())});
    CHECK(stringified(api->executeSynchronousCommandForScript(args.getArrayZ())) == "error");
  }
}

TEST_CASE("Column key sets and selector values", "[session][columns]") {
  auto keys = [](int kind, bool computed, bool derived, bool bookkeeping) {
    U_map* t = newTableTemplateForKind(kind);
    U_map* set = newColumnKeySet(t, computed, derived, bookkeeping);
    // The map's printed form lists its entries in order: {[key true] ...}.
    std::vector<std::string> out;
    // Each key is the text between an opening bracket and the next space. In "{[size true]}" the
    // bracket is at 1 and the space at 6, so 6 - 1 - 1 gives the four letters of size. A null set
    // is read as empty text and yields no keys.
    std::string text = set ? stringified(U_val(true, set)) : "";
    for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1))
      out.push_back(text.substr(at + 1, text.find(' ', at) - at - 1));
    U::releaseMap(&set);
    U::releaseMap(&t);
    return out;
  };
  std::vector<std::string> parts = keys(KindParts, true, false, false);
  REQUIRE(parts.size() == 28);
  const std::vector<std::string> first{"partNumber", "description", "size", "internalDelay"};
  CHECK(std::vector<std::string>(parts.begin(), parts.begin() + 4) == first);
  // With all three flags off the parts template gives 37 keys, and with the first one on 28. The
  // nine dropped are as many as the keys the selector section below expects to find absent.
  CHECK(keys(KindParts, false, false, false).size() == 37);
  std::vector<std::string> script = keys(KindScript, false, true, false);
  CHECK(std::find(script.begin(), script.end(), "eventTime") == script.end());
  CHECK(std::find(script.begin(), script.end(), "actionTime") != script.end());
  CHECK(script.size() == 46 - 10);  // k_lineNumber and nine derived columns
  std::vector<std::string> positions = keys(KindPositions, false, false, true);
  CHECK(positions.front() == "position");
  CHECK(newColumnKeySet(nullptr, true, true, true) == nullptr);

  for (const char16_t* key : {u"sid", u"eventTime", u"customPartField", u"stdPrice"})
    CHECK(isDerivedScriptColumn(sym(key)));
  for (const char16_t* key : {u"actionTime", u"partNumber", u"icon", u"position"})
    CHECK_FALSE(isDerivedScriptColumn(sym(key)));

  SECTION("a parts session's selector values") {
    SessionFixture f;
    Vey_editSession& s = f.make(KindParts);
    // "key=heading" per choice.
    auto choices = [](const U_val& values) {
      std::vector<std::string> out;
      for (uint32_t i = 0; i < values.getArrayZ()->length(); ++i) {
        U_array* pair = values.getArrayZ()->arrayAtIndexZ(i);
        out.push_back(nameOf(pair->symbolAtIndexZ(0)) + "=" + u8(pair->valAtIndex(1).getWcsPermissive()));
      }
      return out;
    };
    std::vector<std::string> withBlank = choices(s.columnChoices(true));
    // The blank choice comes on top of the 28 keys counted above and stands first; asking without
    // it starts straight at partNumber.
    REQUIRE(withBlank.size() == 1 + 28);
    CHECK(withBlank[0] == "blank=---");
    CHECK(withBlank[1] == "partNumber=Part Number");
    CHECK(withBlank[2] == "description=Description");
    for (const char* key : {"used", "quota", "qoh", "available", "insertButton", "remainingQuota", "remainingQoh",
                            "remainingAvailable", "k_lineNumber"})
      for (const std::string& choice : withBlank) CHECK(choice.rfind(std::string(key) + "=", 0) != 0);
    CHECK(choices(s.columnChoices(false))[0] == "partNumber=Part Number");
    // Headings come through the application's translations.
    f.app.translations[u"||Part Number"] = u"Artikel";
    // The same session gives the new heading as soon as the translation exists, so headings are
    // looked up on every call and must not be cached.
    CHECK(choices(s.columnChoices(false))[0] == "partNumber=Artikel");
  }
}

TEST_CASE("The session's phrase goes through its table and keeps its addressing clauses", "[session][phrase]") {
  SessionFixture f;
  Vey_editSession& s = f.make(KindScript);
  auto text = [](U_array* a) {
    // The array is released after reading, so each result can be read just once. Null prints as
    // "null", which keeps a result that was never filled apart from an empty one.
    std::string out = a ? u8(a->stringBuffer()) : "null";
    U::releaseArray(&a);
    return out;
  };
  U_array *sort = nullptr, *filter = nullptr, *group = nullptr, *pin = nullptr, *slat = nullptr, *module = nullptr,
          *rck = nullptr;
  REQUIRE(s.splitCurrentFilterBarPhrase(u"red // sort( size ) pin( position )  slat( size )", &sort, &filter, &group,
                                        &pin, &slat, &module, &rck) == Ok);
  CHECK(text(sort) == "size");
  CHECK(text(filter) == "red");
  // A clause the text does not have comes back as an empty array and not as null; the same holds
  // for module and rck below.
  CHECK(text(group) == "");
  CHECK(text(pin) == "position");
  CHECK(text(slat) == "size");
  CHECK(text(module) == "");
  CHECK(text(rck) == "");

  SECTION("the overrides that are given replace the text's clauses") {
    Vey_editSession::PhraseChange change;
    // Three situations in one call: pin is in the text and is overridden, rck is given but absent
    // from the text and gets added, and slat is not given and so keeps its value from the text.
    change.useAddressingOverrides = true;
    change.pin = u"chainRef 2";
    change.rck = u"module";
    U_array* phrase = nullptr;
    REQUIRE(s.currentTablePhrase(&phrase, u"red // pin( position ) slat( size )", change) == Ok);
    std::string written = text(phrase);
    INFO(written);
    CHECK(written.find("pin( chainRef 2 )") != std::string::npos);
    CHECK(written.find("slat( size )") != std::string::npos);
    CHECK(written.find("rck( module )") != std::string::npos);
    // The word stood only in the old pin clause, so finding it anywhere would mean that the
    // override was added beside the old value.
    CHECK(written.find("position") == std::string::npos);
  }
  SECTION("a new sort replaces the text's") {
    Vey_editSession::PhraseChange change;
    change.replaceSort = true;
    // The two lists run in parallel, one reversal for each key. The change stores plain pointers
    // into them, so both values must outlive the call to currentTablePhrase.
    U_val keys = U::read(u"[position]"), reversals = U::read(u"[true]");
    change.sortKeys = keys.getArrayZ();
    change.sortReversals = reversals.getArrayZ();
    U_array* phrase = nullptr;
    REQUIRE(s.currentTablePhrase(&phrase, u"red // sort( size )", change) == Ok);
    std::string written = text(phrase);
    INFO(written);
    U_array* newSort = nullptr;
    // Widening character by character is right only for ASCII text, which this phrase is.
    std::u16string w(written.begin(), written.end());
    // The phrase is split again instead of being compared as text, so the test does not depend on
    // how a reversed sort is written. The parts not wanted are passed as null.
    splitFilterSortEditGroup(w.c_str(), &newSort, nullptr, nullptr);
    CHECK(text(newSort).find("position") != std::string::npos);
  }
  SECTION("the face's split lists the parts that are there") {
    // Unlike the split above, this form keeps the clause names and brackets and leaves out what is
    // absent: three texts, with no empty ones for group or slat.
    CHECK(stringified(s.splitCurrentFilterBarPhrase(u"red // sort( size ) pin( position )")) ==
          "[#[\"red\"] #[\"sort( size )\"] #[\"pin( position )\"]]");
  }
  SECTION("the filter-bar text is copied") {
    s.setTablePhrase(u"red // sort( size )");
    CHECK(text(s.newFilterBarTextCopy()) == "red // sort( size )");
    CHECK(stringified(s.currentFilterBarPhrase()) == "#[\"red // sort( size )\"]");
  }
}

namespace {

// The show tests' application, making the show real sessions.
struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    // The raw pointer is noted so that the test can reach the session through the show's interface
    // type; the show deletes it, so the list is of no use once the show is gone.
    made.push_back(new Vey_editSession(params));
    return made.back();
  }
  std::vector<Vey_editSession*> made;  // owned by the show
};

}  // namespace

TEST_CASE("A show makes its nine real sessions in order on its data map", "[session][show]") {
  // The application is declared before the show and so outlives it, even if a failed check ends
  // the test early.
  RealSessionsApp app;
  auto show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  REQUIRE(app.made.size() == 9);
  std::vector<std::string> order;
  for (Vey_editSession* s : app.made) order.push_back(nameOf(s->tableName()));
  // The order of making is not the order of the kind numbers: camera is kind 8 but comes second.
  // The later checks by position rely on this list, with 0 for script, 1 for camera and 8 for
  // parts.
  const std::vector<std::string> creationOrder{"script", "camera",     "layout",          "positions", "models",
                                               "songs",  "blueprints", "perShowSettings", "parts"};
  CHECK(order == creationOrder);
  U_map* dataMap = app.made[0]->dataMap();
  REQUIRE(dataMap);
  for (Vey_editSession* s : app.made) {
    INFO(nameOf(s->tableName()));
    CHECK(s->dataMap() == dataMap);
    CHECK(show->tables().editSessionOfTable(s->tableName()) == s);
    Vey_tables::KindInfo info = Vey_tables::kindInfo(s->kind());
    CHECK(stringified(dataMap->valAtKey(info.selectionCountKey)) == "0");
    // Both sides must be the same array, not equal ones: the store works directly on the array in
    // the show's data map, so other readers of the map see its rows.
    CHECK(s->table()->rowStore()->rows() == dataMap->arrayAtKey(info.rowsKey));
    // The show hands every session its script context.
    CHECK(s->table()->tableBindings() != nullptr);
    CHECK_FALSE(s->hasUnsavedChanges());
  }
  CHECK(app.made[8]->collectionId() == 2);
  CHECK(app.made[0]->collectionId() == 0);

  // One undo history: a row added to the camera table is undone through the
  // script table's store.
  REQUIRE(app.made[1]->addRows(U::read(u"[{[name a]}]").getArrayZ(), false) == Ok);
  REQUIRE(app.made[0]->table()->rowStore()->undoOrRedo(false) == Ok);
  CHECK(app.made[1]->table()->rowStore()->rows()->length() == 0);
  show.reset();
}

TEST_CASE("Only a change of the window's attachment redraws the parent", "[session]") {
  SessionFixture f;
  K_windowApi* appWindow = f.app.platform()->createWindow(false, 0, nullptr);
  REQUIRE(appWindow);
  f.app.appWindow_ = appWindow;
  // Reads whether the parent needs redrawing, then lets updates through and holds them again,
  // which clears the state. Each call therefore reports just what happened since the one before,
  // and calling it twice in a row loses the answer.
  auto redrawn = [&] {
    bool dirty = appWindow->dirty();
    K_windowApi::setUpdatesHeld(appWindow, false);
    K_windowApi::setUpdatesHeld(appWindow, true);
    return dirty;
  };
  // Updates are held before the session exists, so that the redraw caused by attaching its window
  // is still pending when the first check reads it.
  K_windowApi::setUpdatesHeld(appWindow, true);
  Vey_editSessionParams p = f.params(KindScript);
  p.byteArgument = 1;
  auto session = std::make_unique<Vey_editSession>(p);
  CHECK(redrawn());  // attached and shown
  session->attachWindow(false, S::script.get(), true, 2);
  CHECK_FALSE(redrawn());  // as it was
  session->attachWindow(false, S::script.get(), false, 2);
  CHECK(redrawn());  // no longer the shown child
  session->attachWindow(false, S::script.get(), false, 2);
  CHECK_FALSE(redrawn());
  session.reset();
  K_windowApi::setUpdatesHeld(appWindow, false);
  appWindow->release();
}

TEST_CASE("Editing text: a cell's edit input or the filter input focused", "[session]") {
  SessionFixture f;
  Vey_editSession& s = f.make(KindCamera);
  REQUIRE(s.addRows(rowsOf(u"[{[name a]}]").getArrayZ(), false) == Ok);
  CHECK_FALSE(s.isEditingText());
  s.table()->cellEdit().setActive(true);
  // Makes sure the edit really began, so a wrong answer on the next line can be blamed on
  // isEditingText and not on an input that never became active.
  REQUIRE(s.table()->cellEdit().active());
  CHECK(s.isEditingText());
  s.table()->cellEdit().setActive(false);
  CHECK_FALSE(s.isEditingText());
  // A single boxed cell takes typing as the start of its edit, so a letter
  // typed there is text, not the letter's shortcut; a box of two cells, or
  // a table where typing starts no edit, leaves letters to the shortcuts.
  s.table()->setBoxCell(0, 0, true);
  s.table()->setBoxActive(true);
  CHECK(s.isEditingText());
  s.table()->setTypingStartsEdit(false);
  CHECK_FALSE(s.isEditingText());
  // Typing is switched back on before the box is put away, so the last answer can be false only
  // because the box is inactive.
  s.table()->setTypingStartsEdit(true);
  s.table()->setBoxActive(false);
  CHECK_FALSE(s.isEditingText());
}
