// The filter bar, table and layout operations through the interfaces scripts
// call, on shows whose sessions are the program's own with their filter and
// selector operations recorded: which operation a keyword reaches, with what
// values, what it answers, and the blueprints saved into the show.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app/tableops/vey_table_operations.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "session/session_test_support.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindBlueprints;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

using appWindowsTest::AppFixture;

// The type is tested before the symbol is taken out, so a number, a map or an undefined answer
// gives false. The 0 that :addOrRemoveSelector answers is therefore not ok in this sense.
bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }
bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }
// Texts and symbols as they read, anything else printed.
std::string text(const U_val& v) {
  // Gives undefined answers a fixed spelling the cases can compare with, for example when no
  // blueprint is selected.
  if (v.isUndefined()) return "<undefined>";
  if (v.isSymbol() || v.isWcs() || (v.isArray() && v.getArrayZ()->isString())) return U_val(v).toStdString();
  return U_val(false, U::newPrintifiedText(v)).toStdString();
}
// Widens byte by byte, which is right for ASCII alone; here it is given decimal numbers.
std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The program's session with the filter and selector operations it is asked
// for logged ("filter x y code", "addSelector x", "selectorValue column value
// add shift" ...); the filter goes on to the real operation, the selectors
// answer ok.
class RecordingSession : public Vey_editSession {
 public:
  // The log belongs to the fixture, which drops the application and its sessions before the log
  // itself goes.
  RecordingSession(const Vey_editSessionParams& p, std::vector<std::string>* log) : Vey_editSession(p), log_(log) {}
  // Logged first and then passed on with the same arguments, so a case can check both the call and
  // the phrase that the real filter builds from it.
  int modifyFilter(int32_t column, int32_t row, int code) override {
    add("filter " + std::to_string(column) + " " + std::to_string(row) + " " + std::to_string(code));
    return Vey_editSession::modifyFilter(column, row, code);
  }
  int addSelector(int32_t column) override { return add("addSelector " + std::to_string(column)); }
  int removeSelector(int32_t column) override { return add("removeSelector " + std::to_string(column)); }
  int removeAllSelectors() override { return add("removeAllSelectors"); }
  int addOrRemoveSelector(int32_t column, bool show) override {
    return add("addOrRemoveSelector " + std::to_string(column) + (show ? " show" : " remove"));
  }
  int setCustomSelectorValue(int32_t column, const U_val& value, bool adding, bool shift) override {
    return add("selectorValue " + std::to_string(column) + " " + text(value) + (adding ? " add" : " remove") +
               (shift ? " shift" : ""));
  }

 private:
  // Calls on sessions of other kinds, such as blueprints, are left out, since the cases compare
  // the whole log and a stray line would fail them. Returning Ok lets each selector operation
  // succeed without changing a selector.
  int add(const std::string& line) {
    if (kind() == KindScript || kind() == KindPositions) log_->push_back(line);
    return Ok;
  }
  std::vector<std::string>* log_;
};

// Stands in for the interface sounds and keeps the names it is asked to play, in order. It lives
// inside the fixture, so the variable that points to it has to be cleared before the fixture goes.
class SoundRecorder : public K_uiSoundPlayerApi, public U_objectApi {
 public:
  std::vector<std::string> played;
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(U_val(sound->name_).toStdString());
    return Ok;
  }
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    // The cast picks the K_uiSoundPlayerApi part before the pointer turns into void*. With two
    // base classes the parts can lie at different addresses, and a plain this could be read back
    // as the wrong one.
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
};

// The layout view's state: its position filter alone.
class ViewStateDouble : public Vey_layoutViewState {
 public:
  void init() override { filter_ = S::vey_allPositions.get(); }
  void setPositionFilter(U_symbol* position) override { filter_ = position; }
  U_symbol* positionFilter() override { return filter_; }
  void resetZoom() override {}

 private:
  // Starts with the same value init() sets, so positionFilter() has an answer even before init()
  // is called.
  U_symbol* filter_ = S::vey_allPositions.get();
};

// Runs a whole application whose sessions and layout state come from the test. The order of the
// members matters: log and sounds are declared before f and so outlive it, and saved copies the
// factories before the constructor's body changes them.
struct OperationsFixture {
  std::vector<std::string> log;
  SoundRecorder sounds;
  Vey_appFactories saved = Vey_appFactories::installed();
  std::unique_ptr<AppFixture> f;
  explicit OperationsFixture(bool noWindow = true) {
    // Has to be installed before AppFixture is made below, so that the sessions of its shows are
    // created through it. The lambda keeps a pointer to this fixture, which is why the destructor
    // puts the saved factories back.
    Vey_appFactories::installed().editSession = [this](const Vey_editSessionParams& p) -> Vey_editSessionApi* {
      return new RecordingSession(p, &log);
    };
    Vey_appFactories::installed().layoutViewState = [] { return new ViewStateDouble(); };
    f = std::make_unique<AppFixture>(noWindow);
    f->ev.setVariable(
        S::uiSoundPlayer_.get(),
        U_val::newObjectMap(S::uiSoundPlayerApi.get(), static_cast<K_uiSoundPlayerApi*>(&sounds), &sounds), false);
  }
  ~OperationsFixture() {
    // Undone in reverse: the variable is cleared while f still exists to clear it on, then the
    // application goes, and the factories are restored last, so shutdown still meets the ones it
    // was started with.
    f->ev.setVariable(S::uiSoundPlayer_.get(), U_val(), false);
    f.reset();
    Vey_appFactories::installed() = saved;
  }
  Vey_app* app() { return f->app; }
  template <class Api>
  Api* a(const char16_t* name) {
    // A missing interface ends the test here with a clear failure instead of a null call in the
    // middle of a case.
    Api* found = f->api<Api>(name);
    REQUIRE(found);
    return found;
  }
  // Takes the argument list as text, the table's name first and then keywords with their values,
  // as in [script :addSelector ...]. The parsed value stays in args until the call returns, so the
  // array handed over remains alive during it.
  U_val table(const std::u16string& rest) {
    U_val args = U::read(rest.c_str());
    REQUIRE(args.isArray());
    return a<K_tableOperationApi>(u"tableOperationApi")->tableOperationForScript(args.getArrayZ());
  }
  U_val filterBar(const std::u16string& rest) {
    U_val args = U::read(rest.c_str());
    REQUIRE(args.isArray());
    return a<K_filterBarOperationApi>(u"filterBarOperationApi")->filterBarOperationForScript(args.getArrayZ());
  }
  U_val layout(const std::u16string& rest) {
    U_val args = U::read(rest.c_str());
    REQUIRE(args.isArray());
    return a<K_layoutOperationApi>(u"layoutOperationApi")->layoutOperationForScript(args.getArrayZ());
  }
  Vey_editSession* session(int kind) {
    // The cast also checks the setup: it gives null if the show has no session of this kind, and
    // REQUIRE stops before that null is used.
    auto* s = dynamic_cast<Vey_editSession*>(app()->activeShow()->tables().session(kind));
    REQUIRE(s);
    return s;
  }
  K_rowStoreApi* store(int kind) { return session(kind)->table()->rowStore(); }
  // Names go to rows by place, the first name to the first row, so there must be at least as many
  // rows as names. They are set as interned symbols because positions are compared by symbol, not
  // by text.
  void add(int kind, const char16_t* rows, std::initializer_list<const char16_t*> positions) {
    U_val read = U::read(rows);
    REQUIRE(read.isArray());
    uint32_t i = 0;
    for (const char16_t* name : positions)
      read.getArrayZ()->mapAtIndexZ(i++)->setAtKey(U_val(S::position.get()), U_val(U::internSymbol(name)));
    REQUIRE(session(kind)->addRows(read.getArrayZ(), false) == Ok);
  }
  // A show with positions P2, P1, P3 and events at P1 and P3, nothing
  // selected; the log cleared.
  void newShow() {
    // P2 is added before P1, so a case that expects the smallest name cannot pass by taking the
    // first row added. P2 has no event and P1 has two.
    REQUIRE(app()->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
    add(KindPositions, u"[{[coordinates [0.0 0.0 0.0]]} {[coordinates [10.0 0.0 0.0]]} {[coordinates [20.0 0.0 0.0]]}]",
        {u"P2", u"P1", u"P3"});
    add(KindScript, u"[{[actionTime 1000]} {[actionTime 2000]} {[actionTime 3000]}]", {u"P1", u"P3", u"P1"});
    // Clears whatever adding rows left selected, in both tables, since several operations act on
    // the selection and must start with none.
    store(KindPositions)->unselectAllRows();
    store(KindScript)->unselectAllRows();
    // Comes last, so that calls made while the show was being built do not reach the exact
    // comparisons in the cases.
    log.clear();
  }
  // Columns are looked up by key, so the cases do not depend on where a column stands in the
  // table.
  uint32_t column(int kind, U_symbol* key) {
    uint32_t c = 0;
    REQUIRE(session(kind)->table()->columnIndexOfKey(key, &c) == Ok);
    return c;
  }
  std::string phrase(int kind) {
    // A null phrase and an empty one both come back as an empty string, so the cases can test
    // empty() for either.
    const char16_t* p = session(kind)->tableEditor().tablePhraseText();
    return p ? U_val(p).toStdString() : "";
  }
  std::vector<std::string> selectedPositions() {
    std::vector<std::string> names;
    U_val selected(false, session(KindPositions)->selectedRows());
    // An answer that is not an array counts as no selection and gives an empty list.
    for (uint32_t i = 0; selected.isArray() && i < selected.getArrayZ()->length(); ++i)
      names.push_back(U_val(selected.getArrayZ()->mapAtIndexZ(i)->symbolAtKey(S::position.get())->name_).toStdString());
    return names;
  }
  int blueprintRows() { return int(store(KindBlueprints)->rows()->length()); }
  // Exactly the positions of the names selected (the store keeps its rows
  // in an order of its own).
  void selectPositions(std::initializer_list<const char16_t*> names) {
    K_rowStoreApi* positions = store(KindPositions);
    // Starts from nothing, since selectRow adds to the selection that is already there.
    positions->unselectAllRows();
    for (const char16_t* name : names) positions->selectRow(positionRow(name));
  }
  U_map* positionRow(const char16_t* name) {
    U_array* rows = store(KindPositions)->rows();
    for (uint32_t i = 0; i < rows->length(); ++i)
      if (rows->mapAtIndexZ(i)->symbolAtKey(S::position.get()) == U::internSymbol(name)) return rows->mapAtIndexZ(i);
    FAIL("no position " << U_val(name).toStdString());
    // Not reached, as FAIL leaves by an exception; it gives the function a value on every path for
    // the compiler.
    return nullptr;
  }
};

// Collects what fn logs. Callers put their CHECK inside fn, so the answer and the messages of one
// call are tested together. The sink refers to the local string and is replaced before that string
// is returned.
std::string captureLog(const std::function<void()>& fn) {
  std::string out;
  U::setLogSink([&](const char* b, int n) { out.append(b, size_t(n)); });
  fn();
  U::setLogSink(U_logSink());
  return out;
}

// Begins with a space so it can be appended straight after a keyword: cell(1, 0) gives " :cell {[x
// 1] [y 0]}". x is the column and y the row; y is signed because the sorting cases pass -1.
std::u16string cell(uint32_t x, int32_t y) {
  return u" :cell {[x " + u16(std::to_string(x)) + u"] [y " + u16(std::to_string(y)) + u"]}";
}

}  // namespace

TEST_CASE("Vey_app collection ids by what they name", "[app][tableops]") {
  struct Case {
    int32_t id;
    const char* kind;
  };
  // Both ends of the two ranges are here: 4 to 1000003 are files and 1000004 to 2000003 network
  // inventories. 0, -1 and 2000004 fall outside and belong to no kind. Each id goes through all
  // five predicates, so an id accepted by two of them fails.
  const Case cases[] = {
      {1, "generic"},       {2, "show"},          {3, "mine"}, {4, "file"},   {1000003, "file"},
      {1000004, "network"}, {2000003, "network"}, {0, ""},     {2000004, ""}, {-1, ""},
  };
  for (const Case& c : cases) {
    INFO(c.id);
    // Made a std::string so that == below compares characters and not the addresses of literals.
    const std::string kind = c.kind;
    CHECK(Vey_appCollections::isGenericEffectsCollectionId(c.id) == (kind == "generic"));
    CHECK(Vey_appCollections::isActiveShowEffectsCollectionId(c.id) == (kind == "show"));
    CHECK(Vey_appCollections::isMyEffectsCollectionId(c.id) == (kind == "mine"));
    CHECK(Vey_appCollections::isPartsFileCollectionId(c.id) == (kind == "file"));
    CHECK(Vey_appCollections::isNetworkInventoryCollectionId(c.id) == (kind == "network"));
  }
}

TEST_CASE("Vey_app generic part numbers and my effects' unsaved state", "[app][tableops]") {
  // Collections whose part numbers and unsaved state the test sets.
  struct PartsDouble : appWindowsTest::CollectionDouble {
    U_val parts = U_val::newMap();
    U_map* partNumberMap() override { return parts.getMapZ(); }
  };
  // These pointers own nothing: the application holds each collection through the unique_ptr the
  // factory returns, so they may be used only while the AppFixture that made them lives.
  std::vector<PartsDouble*> made;
  Vey_appFactories saved = Vey_appFactories::installed();
  {
    // Checked before the doubles are installed: here there is no generic part map, and the answers
    // are null and false.
    AppFixture none(true);
    CHECK(none.app->collections()->genericPartNumbers() == nullptr);
    CHECK_FALSE(none.app->collections()->myEffectsHasUnsavedChanges());
  }
  Vey_appFactories::installed().effectCollection = [&made](Vey_appApi*, int, bool, int32_t,
                                                           U_array*) -> std::unique_ptr<Vey_auxParts> {
    auto collection = std::make_unique<PartsDouble>();
    made.push_back(collection.get());
    return collection;
  };
  {
    AppFixture f(true);
    REQUIRE(made.size() >= 2);
    // The first collection made is the generic one and the second is my effects: a part put into
    // made[0] is found through genericPartNumbers(), while the unsaved flag of made[1] decides the
    // other answer.
    made[0]->parts.getMapZ()->setAtKey(U::internSymbol(u"P-100"), U_val::newMap());
    REQUIRE(f.app->collections()->genericPartNumbers());
    CHECK(f.app->collections()->genericPartNumbers()->mapAtKey(U::internSymbol(u"P-100")) != nullptr);
    CHECK_FALSE(f.app->collections()->myEffectsHasUnsavedChanges());
    made[1]->unsaved = true;
    CHECK(f.app->collections()->myEffectsHasUnsavedChanges());
    // With the flags swapped the answer must turn false, so unsaved generic effects are not
    // reported as the user's own.
    made[0]->unsaved = true;
    made[1]->unsaved = false;
    CHECK_FALSE(f.app->collections()->myEffectsHasUnsavedChanges());
  }
  // Restored after the inner block has ended, so the application has gone before its factories
  // change.
  Vey_appFactories::installed() = saved;
}

TEST_CASE("Vey_app table operations: selectors and filters of the cell", "[app][tableops]") {
  OperationsFixture f;
  CHECK(isError(f.table(u"[script :addSelector" + cell(1, 0) + u"]")));  // no show
  f.newShow();
  const uint32_t time = f.column(KindScript, S::actionTime.get());
  struct Case {
    std::u16string rest;
    std::string answer;
    std::vector<std::string> calls;
  };
  // The last number of a filter line is the code the keyword stands for: 2 sets the value and 1
  // adds it, 4 and 5 do the same for "not", 6 and 8 are > and >=, 7 and 9 are < and <=, and 3
  // resets. The final case has two filter keywords and no cell: the reset wins, and both
  // coordinates become -1. Missing arguments of :addOrRemoveSelector answer 0 without a call.
  const Case cases[] = {
      {u"[script :addSelector" + cell(time, 1) + u"]", "ok", {"addSelector " + std::to_string(time)}},
      {u"[script :removeSelector" + cell(time, 1) + u"]", "ok", {"removeSelector " + std::to_string(time)}},
      {u"[script :removeAllSelectors]", "ok", {"removeAllSelectors"}},
      {u"[script :addOrRemoveSelector 3 true]", "0", {"addOrRemoveSelector 3 show"}},
      {u"[script :addOrRemoveSelector 3 false]", "0", {"addOrRemoveSelector 3 remove"}},
      {u"[script :addOrRemoveSelector]", "0", {}},
      {u"[script :addOrRemoveSelector 3]", "0", {}},
      // The selectors come before the column widths and the filters.
      {u"[script :filterToThisValue :addSelector" + cell(time, 1) + u"]",
       "ok",
       {"addSelector " + std::to_string(time)}},
      {u"[script :filterToThisValue" + cell(time, 1) + u"]", "ok", {"filter " + std::to_string(time) + " 1 2"}},
      {u"[script :addThisValueToFilter" + cell(time, 1) + u"]", "ok", {"filter " + std::to_string(time) + " 1 1"}},
      {u"[script :filterToNotThisValue" + cell(time, 2) + u"]", "ok", {"filter " + std::to_string(time) + " 2 4"}},
      {u"[script :addNotThisValueToFilter" + cell(time, 2) + u"]", "ok", {"filter " + std::to_string(time) + " 2 5"}},
      {u"[script :filterToGreaterThanThisValue" + cell(time, 0) + u"]",
       "ok",
       {"filter " + std::to_string(time) + " 0 6"}},
      {u"[script :filterToGreaterThanOrEqualThisValue" + cell(time, 0) + u"]",
       "ok",
       {"filter " + std::to_string(time) + " 0 8"}},
      {u"[script :filterToLessThanThisValue" + cell(time, 2) + u"]", "ok", {"filter " + std::to_string(time) + " 2 7"}},
      {u"[script :filterToLessThanOrEqualThisValue" + cell(time, 2) + u"]",
       "ok",
       {"filter " + std::to_string(time) + " 2 9"}},
      {u"[script :resetFilter" + cell(time, 2) + u"]", "ok", {"filter " + std::to_string(time) + " 2 3"}},
      {u"[script :filterToLessThanThisValue :resetFilter]", "ok", {"filter -1 -1 3"}},
  };
  f.log.clear();
  for (const Case& c : cases) {
    INFO(U_val(c.rest.c_str()).toStdString());
    // Each case starts with an empty log, and the whole list is compared, so a second call from
    // the same arguments fails as well as a missing one.
    f.log.clear();
    CHECK(text(f.table(c.rest)) == c.answer);
    CHECK(f.log == c.calls);
  }
  // Catch runs the test case again from the top for every section, so each one gets a new show and
  // passes through all the cases above first.
  SECTION("an operation it does not know is logged and answers ok") {
    f.log.clear();
    // Compared with the phrase as it stands and not with an empty one, because the filter
    // operations above reached the real filter.
    const std::string before = f.phrase(KindScript);
    std::string logged = captureLog([&] { CHECK(isOk(f.table(u"[script :sortSideways" + cell(time, 0) + u"]"))); });
    CHECK(logged.find("Unimplemented") != std::string::npos);
    CHECK(f.phrase(KindScript) == before);
    CHECK(f.log.empty());
  }
  SECTION("a filter by a cell's value reaches the phrase") {
    // Works because the recording session passes filters on: code 8 on the time column must turn
    // up as >= in the real phrase.
    CHECK(isOk(f.table(u"[script :filterToGreaterThanOrEqualThisValue" + cell(time, 1) + u"]")));
    CHECK(f.phrase(KindScript).find(">=") != std::string::npos);
  }
}

TEST_CASE("Vey_app table operations: filtering to the selected positions", "[app][tableops]") {
  OperationsFixture f;
  f.newShow();
  // Nothing selected: nothing changes.
  CHECK(isOk(f.table(u"[script :filterToSelectedPositions]")));
  // An empty selection must not become a filter that matches no position and so hides every event.
  CHECK(f.phrase(KindScript).empty());
  // The selection is made in the positions table, but the filter lands on the script table. P2 has
  // no events and must still be named, since the phrase is built from the selected rows and not
  // from the script's.
  f.selectPositions({u"P2", u"P3"});
  CHECK(isOk(f.table(u"[script :filterToSelectedPositions :resetFilter]")));
  // The phrase's words come in lower case.
  const std::string phrase = f.phrase(KindScript);
  INFO(phrase);
  CHECK(phrase.find("position") != std::string::npos);
  CHECK(phrase.find("p2") != std::string::npos);
  CHECK(phrase.find("p3") != std::string::npos);
  CHECK(phrase.find("p1") == std::string::npos);
  // An empty log shows two things: this filter does not go through modifyFilter, and the
  // :resetFilter in the same call was not carried out.
  CHECK(f.log.empty());  // :filterToSelectedPositions came first
}

TEST_CASE("Vey_app filter bar: custom selector values", "[app][tableops]") {
  OperationsFixture f;
  // Before a show is open there is no session to take the value, so the answer is error and not a
  // quiet ok.
  CHECK(isError(f.filterBar(u"[script :addOrRemoveCustomSelectorValue position \"P1\" true]")));
  f.newShow();
  const std::string position = std::to_string(f.column(KindScript, S::position.get()));
  CHECK(isOk(f.filterBar(u"[script :addOrRemoveCustomSelectorValue position \"P1\" true]")));
  // The shift state comes from the platform and not from the arguments, so it is set around one
  // call and put back. The expected lines show shift on the P3 call alone.
  f.f->platform->modifiers = 1;
  CHECK(isOk(f.filterBar(u"[script :addOrRemoveCustomSelectorValue position \"P3\" false]")));
  f.f->platform->modifiers = 0;
  // Setting a column to all goes through the same session operation with an undefined value and
  // adding set, which is how it appears in the expected log.
  CHECK(isOk(f.filterBar(u"[script :setCustomSelectorValuesToAll position]")));
  const std::vector<std::string> expected = {"selectorValue " + position + " P1 add",
                                             "selectorValue " + position + " P3 remove shift",
                                             "selectorValue " + position + " <undefined> add"};
  CHECK(f.log == expected);
  f.log.clear();
  // An unknown column, and below it a missing one, must be refused before the session is called;
  // the log was cleared just above and has to stay empty.
  CHECK(isError(f.filterBar(u"[script :addOrRemoveCustomSelectorValue noSuchColumn \"P1\" true]")));
  CHECK(isError(f.filterBar(u"[script :setCustomSelectorValuesToAll]")));
  // Without the table's session the open chooser would take it: none is.
  CHECK(isError(f.filterBar(u"[nowhere :addOrRemoveCustomSelectorValue partNumber \"X\" true]")));
  CHECK(f.log.empty());
}

TEST_CASE("Vey_app filter bar: the immediate answers", "[app][tableops]") {
  OperationsFixture f;
  CHECK(isError(f.filterBar(u"[script :fatFilterPhrase]")));
  f.newShow();
  CHECK(isError(f.filterBar(u"[nowhere :fatFilterPhrase]")));
  const uint32_t time = f.column(KindScript, S::actionTime.get());
  REQUIRE(isOk(f.table(u"[script :sortByThisColumn" + cell(time, -1) + u"]")));
  // Two keywords in one call: the phrase is answered first. Had :selectedBlueprint been taken, the
  // answer would be undefined, as no blueprint is selected yet.
  CHECK(text(f.filterBar(u"[script :fatFilterPhrase :selectedBlueprint]")) == f.phrase(KindScript));
  SECTION("fill-down constraints are kept by the show") {
    CHECK(isOk(f.filterBar(u"[script :setFillDownConstraints [pin 2]]")));
    CHECK(text(f.app()->activeShow()->fillDownConstraints()) == text(U::read(u"[pin 2]")));
  }
  SECTION("blueprint queries") {
    CHECK(text(f.filterBar(u"[script :selectedBlueprint]")) == "<undefined>");
    CHECK(f.filterBar(u"[script :getBlueprint \"no such blueprint\"]").isUndefined());
    // Saving also selects the blueprint, which the next query for the selected one relies on. The
    // name is saved as text and then asked for as a symbol, and both forms must find it.
    CHECK(isOk(f.filterBar(u"[script :saveAsBlueprint \"frontleft\"]")));
    CHECK(f.filterBar(u"[script :getBlueprint frontleft]").isMap());
    CHECK(text(f.filterBar(u"[script :selectedBlueprint]")) == "frontleft");
    CHECK(text(f.filterBar(u"[script :fatFilterPhraseFromName frontleft]")) == f.phrase(KindScript));
    struct Case {
      const char16_t* rest;
      bool exists;
    };
    // Plain :blueprintNameExists wants the exact name, so "Front (Left)" is not found. The form
    // query with true finds it, as lower case without spaces and punctuation makes it frontleft,
    // the saved name. With false the same form answers false, and a form without a name does too.
    const Case cases[] = {
        {u"[script :blueprintNameExists \"frontleft\"]", true},
        {u"[script :blueprintNameExists frontleft]", true},
        {u"[script :blueprintNameExists \"Front (Left)\"]", false},
        {u"[script :blueprintNameInFormValuesExists {[name \"Front (Left)\"]} true]", true},
        {u"[script :blueprintNameInFormValuesExists {[name \"Front [#Left,.]\"]} true]", true},
        {u"[script :blueprintNameInFormValuesExists {[name \"Front (Left)\"]} false]", false},
        {u"[script :blueprintNameInFormValuesExists {[name \"back\"]} true]", false},
        {u"[script :blueprintNameInFormValuesExists {} true]", false},
    };
    for (const Case& c : cases) {
      INFO(U_val(c.rest).toStdString());
      const U_val answer = f.filterBar(c.rest);
      // Stops on an error symbol or an undefined answer before it is read as a boolean.
      REQUIRE(answer.isBool());
      CHECK(answer.getBoolZ() == c.exists);
    }
  }
  SECTION("moving a column: the cell's, or the table's current one") {
    auto order = [&] {
      U_array* copy = f.session(KindScript)->table()->newColumnOrderCopy();
      return copy ? text(U_val(false, copy)) : std::string("<none>");
    };
    const std::string start = order();
    // Without an amount to move by, the answer is error and the order must be left as it was.
    CHECK(isError(f.filterBar(u"[script :moveColumn]")));
    CHECK(order() == start);
    CHECK(isOk(f.filterBar(u"[script :moveColumn 1" + cell(time, 0) + u"]")));
    const std::string moved = order();
    CHECK(moved != start);
    // Asks that the order differs from the moved one; it does not compare it with the starting
    // order.
    CHECK(isOk(f.filterBar(u"[script :moveColumn -1" + cell(time, 0) + u"]")));
    CHECK(order() != moved);
  }
  SECTION("grouping toggles answer ok") {
    CHECK(isOk(f.filterBar(u"[script :consolidateChainRows]")));
    CHECK(isOk(f.filterBar(u"[script :consolidateGroupRows]")));
  }
}

TEST_CASE("Vey_app filter bar: blueprint names", "[app][tableops]") {
  auto comparable = [](const std::u16string& name) {
    return U_val(Vey_tableOperations::comparableBlueprintName(name).c_str()).toStdString();
  };
  CHECK(comparable(u"Front (Left)") == "frontleft");
  CHECK(comparable(u"A \"b\" \\c <d> #e [f], g. 'h' `i` {j} |k|") == "abcdefghijk");
  // A name this long comes back unchanged, still in capitals, whereas the short names above are
  // put into lower case.
  const std::u16string longName(200, u'X');
  CHECK(comparable(longName) == std::string(200, 'X'));
  struct Case {
    const char16_t* name;
    bool accepted;
    const char16_t* trimmed;
  };
  // Blanks around a name are trimmed before it is judged, so three spaces count as empty. Blanks
  // inside stay, but a line feed or carriage return between words refuses the name.
  const Case cases[] = {
      {u"Stage left", true, u"Stage left"},
      {u"  Stage left  ", true, u"Stage left"},
      {u"", false, u""},
      {u"   ", false, u""},
      {u"Stage\nleft", false, u""},
      {u"Stage\rleft", false, u""},
  };
  for (const Case& c : cases) {
    INFO(U_val(c.name).toStdString());
    std::u16string trimmed;
    CHECK(Vey_tableOperations::acceptableBlueprintName(U_val::newText(c.name), &trimmed) == c.accepted);
    // The trimmed text is looked at only for accepted names; for a refused one nothing is promised
    // about it.
    if (c.accepted) CHECK(U_val(trimmed.c_str()).toStdString() == U_val(c.trimmed).toStdString());
  }
  // 200 characters is the longest accepted name and 201 the first refused. These calls also show
  // that the place for the trimmed name may be null, and the last that a number is not taken as a
  // name.
  CHECK(Vey_tableOperations::acceptableBlueprintName(U_val::newText(std::u16string(200, u'a').c_str()), nullptr));
  CHECK_FALSE(Vey_tableOperations::acceptableBlueprintName(U_val::newText(std::u16string(201, u'a').c_str()), nullptr));
  CHECK_FALSE(Vey_tableOperations::acceptableBlueprintName(U_val(3), nullptr));
}

TEST_CASE("Vey_app filter bar: blueprints saved, created and selected", "[app][tableops]") {
  OperationsFixture f;
  f.newShow();
  // Counts are compared with this one, so the cases hold whatever number of blueprints a new show
  // begins with.
  const int before = f.blueprintRows();
  const uint32_t time = f.column(KindScript, S::actionTime.get());
  SECTION("a save adds one row; a second save of the name replaces it") {
    REQUIRE(isOk(f.table(u"[script :sortByThisColumn" + cell(time, -1) + u"]")));
    // The type is the table's name joined to the subtype: script and report give script_report.
    // The second save below names no subtype and falls back to script_layout.
    CHECK(isOk(f.filterBar(u"[script :saveAsBlueprint \"Stage left\" :blueprintSubtype report]")));
    CHECK(f.blueprintRows() == before + 1);
    U_map* row = f.app()->activeShow()->tables().blueprintNamed(U::internSymbol(u"Stage left"));
    REQUIRE(row);
    CHECK(text(row->valAtKey(S::type.get())) == "script_report");
    CHECK(isOk(f.filterBar(u"[script :saveAsBlueprint \"Stage left\"]")));
    CHECK(f.blueprintRows() == before + 1);
    // Looked up again after each save, since a save replaces the row and the earlier pointer may
    // not lead to the new one.
    row = f.app()->activeShow()->tables().blueprintNamed(U::internSymbol(u"Stage left"));
    REQUIRE(row);
    CHECK(text(row->valAtKey(S::type.get())) == "script_layout");
    CHECK(text(f.filterBar(u"[script :selectedBlueprint]")) == "Stage left");
  }
  SECTION("names that cannot be rows are refused and nothing is stored") {
    // One character over the limit of 200, so it is the length alone that refuses this name.
    const std::u16string tooLong(201, u'n');
    for (const std::u16string& rest :
         {std::u16string(u"[script :saveAsBlueprint \"\"]"), std::u16string(u"[script :saveAsBlueprint \"   \"]"),
          u"[script :saveAsBlueprint \"" + tooLong + u"\"]", std::u16string(u"[script :saveAsBlueprint 3]"),
          std::u16string(u"[script :saveReportTemplateBlueprint {[name \"\"]}]"),
          std::u16string(u"[script :createBlueprint \"\" {}]")}) {
      INFO(U_val(rest.c_str()).toStdString());
      CHECK(isError(f.filterBar(rest)));
    }
    // A line break, which no typed text reads with.
    U_val broken =
        U_val::newArray({U_val(S::script.get()), U_val(S::kw_saveAsBlueprint.get()), U_val::newText(u"two\nlines")});
    CHECK(isError(
        f.a<K_filterBarOperationApi>(u"filterBarOperationApi")->filterBarOperationForScript(broken.getArrayZ())));
    U_val form = U_val::newMap();
    form.getMapZ()->setAtKey(S::name.get(), U_val::newText(u"a\rb"));
    U_val named = U_val::newArray({U_val(S::script.get()), U_val(S::kw_createNamedBlueprint.get()), form});
    CHECK(isError(
        f.a<K_filterBarOperationApi>(u"filterBarOperationApi")->filterBarOperationForScript(named.getArrayZ())));
    // One count after all the refused calls: if any of them had stored a row before answering
    // error, it would show here.
    CHECK(f.blueprintRows() == before);
  }
  SECTION("a template form names the blueprint; labels take no caption") {
    CHECK(isOk(f.filterBar(u"[script :saveLabelsTemplateBlueprint {[name \"Tags\"]}]")));
    U_map* row = f.app()->activeShow()->tables().blueprintNamed(U::internSymbol(u"Tags"));
    REQUIRE(row);
    CHECK(text(row->valAtKey(S::type.get())) == "script_labels");
    // Saving a labels template leaves no blueprint selected, unlike the report template in the
    // next section, which becomes the selected one.
    CHECK(text(f.filterBar(u"[script :selectedBlueprint]")) == "<undefined>");
  }
  SECTION("a report template's page configuration goes into its blueprint") {
    CHECK(isOk(f.filterBar(
        u"[script :saveReportTemplateBlueprint {[name \"Cue sheet\"] [pageSize a4] [pageOrientation landscape]"
        u" [emToPoints \"12.5\"] [paddingRem \"0.5\"] [pageTitle \"Cues\"]}]")));
    U_map* row = f.app()->activeShow()->tables().blueprintNamed(U::internSymbol(u"Cue sheet"));
    REQUIRE(row);
    CHECK(text(row->valAtKey(S::type.get())) == "script_report");
    CHECK(text(row->valAtKey(S::pageSize.get())) == "a4");
    CHECK(text(row->valAtKey(S::pageOrientation.get())) == "landscape");
    CHECK(text(row->valAtKey(S::pageTitle.get())) == "Cues");
    CHECK(text(row->valAtKey(S::emToPoints.get())) == "12.5");
    CHECK(text(row->valAtKey(S::paddingRem.get())) == "0.5");
    CHECK(text(f.filterBar(u"[script :selectedBlueprint]")) == "Cue sheet");
    // A form without a font size leaves the blueprint's; one that does not
    // read gives none, and the pages take their usual size.
    CHECK(isOk(f.filterBar(u"[script :saveReportTemplateBlueprint {[name \"Cue sheet\"] [pageSize letter]}]")));
    row = f.app()->activeShow()->tables().blueprintNamed(U::internSymbol(u"Cue sheet"));
    REQUIRE(row);
    CHECK(text(row->valAtKey(S::emToPoints.get())) == "12.5");
    CHECK(text(row->valAtKey(S::pageSize.get())) == "letter");
    CHECK(isOk(f.filterBar(u"[script :saveReportTemplateBlueprint {[name \"Cue sheet\"] [emToPoints \"big\"]}]")));
    row = f.app()->activeShow()->tables().blueprintNamed(U::internSymbol(u"Cue sheet"));
    REQUIRE(row);
    CHECK(text(row->valAtKey(S::emToPoints.get())) == "<undefined>");
  }
  SECTION("an addressing blueprint created, made the default and selected") {
    // makeDefault stores the blueprint's name in the show's settings.
    // :selectDefaultAddressingBlueprint further down depends on that setting, so the order of the
    // steps matters.
    CHECK(isOk(f.filterBar(u"[script :createNamedBlueprint {[name \"Rails\"] [makeDefault true]}]")));
    CHECK(f.blueprintRows() == before + 1);
    U_val setting;
    f.app()->activeShow()->settings().perShowSettingValue(S::defaultAddressingBlueprint.get(), &setting);
    CHECK(text(setting) == "Rails");
    // Creating a name that exists answers ok but adds no second row, so names stay unique within
    // the show.
    CHECK(isOk(f.filterBar(u"[script :createBlueprint \"Rails\" {}]")));
    CHECK(f.blueprintRows() == before + 1);
    CHECK(isOk(f.filterBar(u"[script :selectDefaultAddressingBlueprint]")));
    CHECK(text(f.filterBar(u"[script :selectedBlueprint]")) == "Rails");
    // Drops sounds from the earlier steps, so the list compared below belongs to
    // :selectCustomLayout alone.
    f.sounds.played.clear();
    CHECK(isOk(f.filterBar(u"[script :selectCustomLayout]")));
    CHECK(text(f.filterBar(u"[script :selectedBlueprint]")) == "<undefined>");
    CHECK((f.sounds.played == std::vector<std::string>{"hoverOn"}));
    // Selecting a name that is not there is answered with ok, unlike saving under an unusable
    // name, which is an error.
    CHECK(isOk(f.filterBar(u"[script :selectBlueprint \"no such one\"]")));
  }
  SECTION("reset clears the sort and the filter") {
    REQUIRE(isOk(f.table(u"[script :sortByThisColumn" + cell(time, -1) + u"]")));
    REQUIRE(isOk(f.table(u"[script :filterToThisValue" + cell(time, 1) + u"]")));
    REQUIRE_FALSE(f.phrase(KindScript).empty());
    f.log.clear();
    CHECK(isOk(f.filterBar(u"[script :reset]")));
    CHECK(f.phrase(KindScript).empty());
    // The reset reaches the session as code 3 with the cell 0 0, where :resetFilter without a cell
    // passes -1 -1. The phrase was checked to be filled beforehand, so its being empty now is the
    // work of the reset.
    CHECK((f.log == std::vector<std::string>{"filter 0 0 3"}));
  }
}

TEST_CASE("Vey_app filter bar: addressing blueprints of the selected positions and constraints", "[app][tableops]") {
  OperationsFixture f;
  f.newShow();
  f.selectPositions({u"P2", u"P3"});
  CHECK(isError(f.filterBar(u"[positions :setPositionAddressingBlueprint rails]")));
  // Addressed to the script table, yet it writes to the rows selected in the positions table and
  // answers how many it changed, here P2 and P3. Addressed to positions, as above, or to layout,
  // as below, it is an error.
  const U_val count = f.filterBar(u"[script :setPositionAddressingBlueprint rails]");
  REQUIRE(count.isInt());
  CHECK(count.getIntZ() == 2);
  auto blueprintOf = [&](const char16_t* name) {
    return text(f.positionRow(name)->valAtKey(S::addressingBlueprint.get()));
  };
  CHECK(blueprintOf(u"P2") == "rails");
  CHECK(blueprintOf(u"P3") == "rails");
  CHECK(blueprintOf(u"P1") == "<undefined>");
  // Clearing works on the same selection and answers the same count; the value is then undefined
  // again, as on a row that was not given one.
  CHECK(text(f.filterBar(u"[script :clearPositionAddressingBlueprint]")) == "2");
  CHECK(blueprintOf(u"P2") == "<undefined>");
  CHECK(isError(f.filterBar(u"[layout :clearPositionAddressingBlueprint]")));
  // The constraints are accepted and change nothing.
  const int steps = f.store(KindScript)->numUndoSteps();
  const std::string phrase = f.phrase(KindScript);
  for (const char16_t* rest :
       {u"[script :addPinConstraint]", u"[script :addSlatConstraint]", u"[script :addModuleConstraint]",
        u"[script :resetConstraints]", u"[script :addMaxEmatchesPerPinConstraint 2]",
        u"[script :addMaxPinsPerRailConstraint 8]", u"[script :addMaxSlatsPerModuleConstraint 1]"}) {
    INFO(U_val(rest).toStdString());
    CHECK(isOk(f.filterBar(rest)));
  }
  CHECK(f.store(KindScript)->numUndoSteps() == steps);
  CHECK(f.phrase(KindScript) == phrase);
  // Although constraints have no effect here, their number is still checked: 8 is accepted above
  // and 0 is refused.
  CHECK(isError(f.filterBar(u"[script :addMaxPinsPerRailConstraint 0]")));
  CHECK(isError(f.filterBar(u"[script :somethingElse]")));
}

TEST_CASE("Vey_app layout operations", "[app][tableops]") {
  // Made with a window, unlike the other fixtures, because the first section detaches the layout
  // into a window of its own and attaches it again.
  OperationsFixture f(false);
  CHECK(isError(f.layout(u"[:makeLayoutVisible]")));  // no show
  f.newShow();
  CHECK(isError(f.layout(u"[:somethingElse]")));
  CHECK(isError(f.layout(u"[]")));
  SECTION("the layout comes into the app window unless it has its own") {
    REQUIRE(f.app()->arrangements()->detachOrReattachWindowType(S::layout.get(), true) == Ok);
    REQUIRE(f.app()->isWindowTypeDetached(S::layout.get()));
    // While the layout has its own window, making it visible must leave the type shown in the
    // application window alone. After reattaching, the same call has to switch that window to the
    // layout. Success is answered with undefined here, not with ok.
    U_symbol* type = f.app()->face().appWindowType();
    CHECK(f.layout(u"[:makeLayoutVisible]").isUndefined());
    CHECK(f.app()->face().appWindowType() == type);
    REQUIRE(f.app()->windows()->reattachWindowType(S::layout.get()) == Ok);
    CHECK(f.layout(u"[:makeLayoutVisible]").isUndefined());
    CHECK(f.app()->face().appWindowType() == S::layout.get());
  }
  SECTION("the best single position: the smallest name") {
    // With nothing selected the choice runs over all positions and gives P1. With P3 and P2
    // selected it stays within those two and gives P2, even though P1 is smaller.
    std::string logged = captureLog([&] { CHECK(f.layout(u"[:selectBestSinglePosition]").isUndefined()); });
    CHECK(logged.find("SelectBestSinglePosition") != std::string::npos);
    CHECK((f.selectedPositions() == std::vector<std::string>{"P1"}));
    f.selectPositions({u"P3", u"P2"});
    CHECK(f.layout(u"[:selectBestSinglePosition]").isUndefined());
    CHECK((f.selectedPositions() == std::vector<std::string>{"P2"}));
  }
  SECTION("choosing the layout's position selects it alone") {
    std::string logged = captureLog([&] { CHECK(f.layout(u"[selectCollection :collection P3]").isUndefined()); });
    CHECK(logged.find("targs: ") != std::string::npos);
    CHECK(logged.find("select collection: P3") != std::string::npos);
    CHECK((f.selectedPositions() == std::vector<std::string>{"P3"}));
    // Without :collection the arguments are still logged, but no position is chosen and the
    // earlier selection of P3 stays.
    logged = captureLog([&] { CHECK(f.layout(u"[selectCollection]").isUndefined()); });
    CHECK(logged.find("targs: ") != std::string::npos);
    CHECK(logged.find("select collection") == std::string::npos);
    CHECK((f.selectedPositions() == std::vector<std::string>{"P3"}));
  }
  SECTION("the positions selection follows a visible layout's position") {
    CHECK(f.layout(u"[selectCollection :collection P2]").isUndefined());
    // Removes the selection but not the layout's own position, P2, which the view state keeps. The
    // update has to bring the selection back from there.
    f.store(KindPositions)->unselectAllRows();
    // The layout must be the application window's type to count as visible, which the operation's
    // name makes its condition.
    REQUIRE(f.app()->setAppWindowType(S::layout.get()) == Ok);
    std::string logged =
        captureLog([&] { CHECK(f.layout(u"[:updatePositionSelectionForVisibleLayout]").isUndefined()); });
    CHECK(logged.find("update position selection") != std::string::npos);
    CHECK((f.selectedPositions() == std::vector<std::string>{"P2"}));
  }
}
