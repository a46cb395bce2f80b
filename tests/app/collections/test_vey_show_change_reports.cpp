// A real show of the real application hears its own sessions' change
// reports: an edit of its script reaches the tables of the effect
// collections, whose use column follows the active show, and an undo is
// heard the same way.
#include <string>

#include "app/collections/vey_parts_files.h"
#include "collections_fixture.h"
#include "k/dom/k_platform_script_functions.h"

namespace {

using namespace collectionsTest;

// The assembled row of the part in the collection's table (null without
// one): what the parts window shows.
U_map* shownRow(Vey_auxParts* collection, const char16_t* number) {
  U_array* rows = collection->editSession()->table()->assembledRows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (row && row->symbolAtKey(S::partNumber.get()) == sym(number)) return row;
  }
  return nullptr;
}

// The shown value of the key, stringified ("" when absent).
std::string shown(Vey_auxParts* collection, const char16_t* number, const U_symbolConstant& key) {
  U_map* row = shownRow(collection, number);
  REQUIRE(row);
  U_val v = row->valAtKey(key.get());
  return v.isDefined() ? stringified(v) : "";
}

struct ShowReportsFixture : CollectionsFixture {
  Vey_show* show = nullptr;
  ShowReportsFixture() {
    // The columns the collections' tables compute call the program's
    // built-ins.
    installPlatformScriptFunctions(&base.ev, app->platform());
    put(mine(), u"A1", u"3 in red peony");
    put(mine(), u"A2", u"3 in blue peony");
    show = newShow();
    REQUIRE(registry->partsFiles()->refreshCollectionScriptBases() == Ok);
  }
  void addEvents(const char16_t* rows) {
    U_val read = U::read(rows);
    REQUIRE(read.isArray());
    REQUIRE(sessionOf(show->tables().session(Vey_tables::KindScript))->addRows(read.getArrayZ(), false) == Ok);
  }
};

}  // namespace

TEST_CASE("show change reports: the show's events reach the collections' use column", "[collections][show]") {
  ShowReportsFixture f;
  // Built once before the edit, so a stale table would keep showing this.
  CHECK(shown(f.mine(), u"A1", S::used).empty());
  f.addEvents(
      u"[{[position P1] [partNumber A1] [actionTime 1000]} {[position P1] [partNumber A1] [actionTime 2000]}"
      u" {[position P1] [partNumber A2] [actionTime 3000]}]");
  CHECK(shown(f.mine(), u"A1", S::used) == "2");
  CHECK(shown(f.mine(), u"A2", S::used) == "1");
  SECTION("the generic effects and an effects file follow too") {
    const int32_t file = f.newFile(false);
    f.put(f.byId(file), u"A1", u"3 in red peony");
    REQUIRE(f.registry->partsFiles()->refreshCollectionScriptBases() == Ok);
    CHECK(shown(f.byId(file), u"A1", S::used) == "2");
    f.addEvents(u"[{[position P1] [partNumber A1] [actionTime 4000]}]");
    CHECK(shown(f.byId(file), u"A1", S::used) == "3");
    CHECK(shown(f.mine(), u"A1", S::used) == "3");
  }
  SECTION("an undo of the show is heard as well") {
    Vey_editSessionApi* script = f.show->tables().session(Vey_tables::KindScript);
    REQUIRE(script->table()->undo() == Ok);
    CHECK(shown(f.mine(), u"A1", S::used).empty());
    CHECK(shown(f.mine(), u"A2", S::used).empty());
  }
}

TEST_CASE("show change reports: a show part's quota shows in the collections' quota column", "[collections][show]") {
  ShowReportsFixture f;
  CHECK(shown(f.mine(), u"A1", S::quota).empty());
  U_val own = U::read(u"[{[partNumber A1] [description \"3 in red peony\"] [partType shell] [quota 4]}]");
  Vey_editSessionApi* parts = f.show->tables().session(Vey_tables::KindParts);
  REQUIRE(sessionOf(parts)->addRows(own.getArrayZ(), false) == Ok);
  CHECK(shown(f.mine(), u"A1", S::quota) == "4");
  // A part the show does not hold has no quota.
  CHECK(shown(f.mine(), u"A2", S::quota).empty());

  SECTION("a quota edited in the show's table follows, and a cleared one goes") {
    U_map* row = f.show->tables().partNumbersMap()->mapAtKey(sym(u"A1"));
    REQUIRE(row);
    auto setQuota = [&](int32_t quota) {
      // As the table's own edits do: the change is reported when the
      // outermost scope ends.
      K_tableChangeScope scope(parts->table());
      U_val changed = U_val::newArray({U_val(true, row)});
      U_val props = U_val::newArray({U_val::newMap(S::quota.get(), U_val(quota))});
      REQUIRE(parts->rowStore()->setRowsProps(changed.getArrayZ(), props.getArrayZ(), false) == 1);
    };
    setQuota(9);
    CHECK(shown(f.mine(), u"A1", S::quota) == "9");
    setQuota(0);
    CHECK(shown(f.mine(), u"A1", S::quota).empty());
  }
  SECTION("an order's quotas reach the column, an own part's and a new one's") {
    U_val order = U::read(u"[[\"partNumber\" \"quantity\"] [\"A1\" \"6\"] [\"A2\" \"3\"]]");
    REQUIRE(f.app->collections()->applyOrderQuotas(order.getArrayZ()) == U_val(S::ok.get()));
    CHECK(shown(f.mine(), u"A1", S::quota) == "6");
    CHECK(shown(f.mine(), u"A2", S::quota) == "3");
    // And an undo of the show takes them back.
    REQUIRE(parts->table()->undo() == Ok);
    CHECK(shown(f.mine(), u"A1", S::quota) == "4");
    CHECK(shown(f.mine(), u"A2", S::quota).empty());
  }
  SECTION("another show made active brings its own quotas, and the first its own again") {
    Vey_show* second = f.newShow();
    REQUIRE(second != f.show);
    CHECK(shown(f.mine(), u"A1", S::quota).empty());
    U_val its = U::read(u"[{[partNumber A2] [description \"3 in blue peony\"] [partType shell] [quota 8]}]");
    REQUIRE(sessionOf(second->tables().session(Vey_tables::KindParts))->addRows(its.getArrayZ(), false) == Ok);
    CHECK(shown(f.mine(), u"A2", S::quota) == "8");
    REQUIRE(f.app->shows()->activateShowAtIndex(0) == Ok);
    REQUIRE(f.app->activeShow() == f.show);
    CHECK(shown(f.mine(), u"A1", S::quota) == "4");
    CHECK(shown(f.mine(), u"A2", S::quota).empty());
  }
  SECTION("the active show closed, none is shown") {
    REQUIRE(f.app->shows()->removeShow(f.show->instanceNumber()) == Ok);
    REQUIRE_FALSE(f.app->activeShow());
    CHECK(shown(f.mine(), u"A1", S::quota).empty());
  }
}
