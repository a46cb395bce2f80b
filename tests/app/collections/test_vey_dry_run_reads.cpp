// The dry run of a show's own parts against the collections reads a
// description only when the fields it cannot change leave the question
// open: its answers are those of the applying run, and the fields the fill
// may write are the only ones it writes.
#include <catch.hpp>

#include <set>
#include <string>
#include <vector>

#include "app/show/vey_show_adapters.h"
#include "collections_fixture.h"

using namespace collectionsTest;

namespace {

int templateReads(Vey_app* app) {
  auto* functions = dynamic_cast<Vey_showRackFunctions*>(app->face().rackFunctions());
  REQUIRE(functions != nullptr);
  return functions->templateReads();
}

// The keys whose values differ between two rows (either side missing
// counts as different).
std::set<std::string> changedKeys(U_map* before, U_map* after) {
  std::set<std::string> out;
  for (U_map* side : {before, after})
    for (U_mapIterator it = side->begin(); !it.atEnd(); it.next()) {
      U_symbol* k = it.getKey().isSymbol() ? it.getKey().getSymbolZ() : nullptr;
      if (!k) continue;
      U_val a = before->valAtKey(k), b = after->valAtKey(k);
      if (a.isDefined() != b.isDefined() || (a.isDefined() && stringified(a) != stringified(b)))
        out.insert(u8(k->name_));
    }
  return out;
}

}  // namespace

TEST_CASE("dry run: the fill writes no field outside the suggested ones", "[collections]") {
  CollectionsFixture f;
  U_map* generic = f.generic()->partNumberMap();
  REQUIRE(generic != nullptr);
  REQUIRE(generic->length() > 0);
  Vey_show* show = f.newShow();
  // Each generic effect as it stands, stripped to what a typed part holds,
  // and with its size and type gone so that the fill suggests them.
  const std::vector<std::vector<const U_symbolConstant*>> strips = {
      {},
      {&S::size, &S::partType, &S::duration, &S::height, &S::internalDelay, &S::numDevices, &S::vdl, &S::color,
       &S::subtype},
      {&S::size},
      {&S::partType},
      {&S::vdl}};
  int filledSomething = 0;
  for (U_mapIterator it = generic->begin(); !it.atEnd(); it.next()) {
    U_map* row = it.getValue().getMapZ();
    for (const auto& strip : strips) {
      U_val before = U_val::newMap();
      for (U_mapIterator e = row->begin(); !e.atEnd(); e.next()) {
        bool stripped = false;
        for (const U_symbolConstant* key : strip) stripped = stripped || e.getKey() == U_val(key->get());
        if (!stripped) before.getMapZ()->setAtKey(e.getKey(), e.getValue());
      }
      U_val after(false, before.getMapZ()->newClone());
      show->parts().fillSuggestedPartFields(after.getMapZ());
      std::set<std::string> changed = changedKeys(before.getMapZ(), after.getMapZ());
      if (!changed.empty()) ++filledSomething;
      for (const std::string& key : changed) {
        INFO(u8(it.getKey().getSymbolZ()->name_) << " " << stringified(before) << " -> " << stringified(after));
        CHECK(Vey_showParts::isSuggestedPartField(U::internSymbol(U_string::fromUtf8String(key).c_str())));
      }
    }
  }
  // The stripped rows get their fields back: the check above saw writes.
  CHECK(filledSomething >= int(generic->length()));
}

TEST_CASE("dry run: answers as the applying run, reading only the descriptions it must", "[collections]") {
  // Each case: the show's own row against My effects' row of the same
  // number (with a description of its own, so that its reads are told
  // apart), whether they differ, and whether the dry run must read the
  // description to know.
  struct Case {
    const char* name;
    const char16_t* mine;
    const char16_t* own;  // null: My effects' row, filled as the show adds it
    bool fillOwn;
    const char* editOwn;  // a field of the own row set afterwards, or null
    bool differs, reads;
  };
  const Case cases[] = {
      {"another description", u"4 in lemon dahlia", u"3 in green peony", true, nullptr, true, false},
      {"the same row, filled", u"5 in aqua kamuro", nullptr, true, nullptr, false, true},
      {"the same row, unfilled", u"6 in pink strobe", nullptr, false, nullptr, true, true},
      {"a suggested field edited", u"8 in orange palm", nullptr, true, "height", true, true},
      {"another field edited", u"10 in white ring", nullptr, true, "manufacturer", true, false},
  };
  for (const Case& c : cases) {
    SECTION(c.name) {
      CollectionsFixture f;
      f.put(f.mine(), u"D1", c.mine);
      Vey_show* show = f.newShow();
      U_val own = c.own ? part(u"D1", c.own) : part(u"D1", c.mine);
      REQUIRE(show->parts().addToPerShowParts(own.getMapZ(), c.fillOwn, true) == Ok);
      if (c.editOwn) {
        U_map* row = show->tables().partNumbersMap()->mapAtKey(sym(u"D1"));
        REQUIRE(row != nullptr);
        U_val edit = U_val::newMap({sym(U_string::fromUtf8String(c.editOwn).c_str()), U_val(int32_t(777))});
        U_val rows = U_val::newArray({U_val(row)}), edits = U_val::newArray({edit});
        K_tableChangeScope scope(show->tables().session(Vey_tables::KindParts)->table());
        REQUIRE(show->tables()
                    .session(Vey_tables::KindParts)
                    ->rowStore()
                    ->setRowsProps(rows.getArrayZ(), edits.getArrayZ(), true) == 1);
      }
      REQUIRE(isOk(f.selectParts(3)));
      // The description of My effects' row is new to the reader unless the
      // show's own row was filled from it.
      const int before = templateReads(f.app);
      const bool readBefore = c.own == nullptr && c.fillOwn;
      int32_t dry = -1;
      REQUIRE(f.registry->updatePerShowEffects(show, &dry, true) == Ok);
      CHECK(dry == (c.differs ? 1 : 0));
      CHECK(templateReads(f.app) - before == (c.reads && !readBefore ? 1 : 0));
      // The dry run changed nothing; the applying run finds the same and
      // leaves nothing for a second dry run.
      int32_t applied = -1;
      REQUIRE(f.registry->updatePerShowEffects(show, &applied, false) == Ok);
      CHECK(applied == dry);
      REQUIRE(f.registry->updatePerShowEffects(show, &dry, true) == Ok);
      CHECK(dry == 0);
    }
  }
}

TEST_CASE("dry run: an edit of my effects still finds rows differing only in suggested fields", "[collections]") {
  // The show's row holds the description of the edited row but not what it
  // suggests: only reading it shows the difference, so the update is queued.
  CollectionsFixture f;
  f.put(f.mine(), u"E1", u"12 in silver willow");
  Vey_show* show = f.newShow();
  U_val own = part(u"E1", u"2.5 in purple crossette");
  REQUIRE(show->parts().addToPerShowParts(own.getMapZ(), false, true) == Ok);
  f.clearQueue();
  f.put(f.mine(), u"E1", u"2.5 in purple crossette");
  std::vector<U_val> queued = f.commands();
  REQUIRE(queued.size() == 1);
  CHECK(f.verbOf(queued[0]) == "safeUpdatePerShowEffects");
  CHECK(u8(f.argOf(queued[0], 2).stringOrArrayStringBuffer()) == "E1");
}
