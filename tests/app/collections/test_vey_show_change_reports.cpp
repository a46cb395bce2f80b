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
    REQUIRE(sessionOf(show->session(Vey_tables::KindScript))->addRows(read.getArrayZ(), false) == Ok);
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
    Vey_editSessionApi* script = f.show->session(Vey_tables::KindScript);
    REQUIRE(script->table()->undo() == Ok);
    CHECK(shown(f.mine(), u"A1", S::used).empty());
    CHECK(shown(f.mine(), u"A2", S::used).empty());
  }
}
