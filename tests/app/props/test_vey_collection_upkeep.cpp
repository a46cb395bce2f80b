// The application's upkeep of its effect collections: the ids that name
// one, the part numbers they hold, the show's use taken from a stock, the
// show's usage table with assortments broken apart, the show's own parts
// counted and updated against the collections, and the show's parts filter.
#include <catch.hpp>

#include <string>

#include "app/props/vey_usage_csv.h"
#include "collections/collections_fixture.h"
#include "k/dom/k_dom_api.h"
#include "k/table/k_filter.h"

using namespace collectionsTest;

namespace {

// The table's cells as texts: "a:b|c:d".
std::string table(const U_val& rows) {
  std::string out;
  for (uint32_t i = 0; rows.isArray() && i < rows.getArrayZ()->length(); ++i) {
    U_array* row = rows.getArrayZ()->arrayAtIndexZ(i);
    out += i ? "|" : "";
    for (uint32_t j = 0; row && j < row->length(); ++j) {
      const char16_t* t = row->valAtIndex(j).getWcsPermissive();
      out += (j ? ":" : "") + (t ? u8(t) : std::string("?"));
    }
  }
  return out;
}

}  // namespace

TEST_CASE("Collection upkeep: valid collection ids", "[app][props][collections]") {
  CollectionsFixture f;
  struct Case {
    int32_t id;
    bool needsShow, valid;
  };
  // Nothing open but the application's own collections, and no show.
  for (const Case& c :
       {Case{1, true, true}, Case{3, true, true}, Case{2, false, true}, Case{2, true, false}, Case{0, false, false},
        Case{-1, false, false}, Case{4, false, false}, Case{1000004, false, false}, Case{2000004, false, false}}) {
    INFO(c.id << " " << c.needsShow);
    CHECK(f.app->collections()->isValidPartsCollectionId(c.id, c.needsShow) == c.valid);
  }
  const int32_t file = f.newFile(false);
  const int32_t inventory = f.newInventory(true, true);
  REQUIRE(file == 4);
  REQUIRE(inventory == 1000004);
  f.newShow();
  for (const Case& c : {Case{2, true, true}, Case{4, true, true}, Case{5, false, false}, Case{1000004, false, true},
                        Case{1000005, false, false}}) {
    INFO(c.id << " " << c.needsShow);
    CHECK(f.app->collections()->isValidPartsCollectionId(c.id, c.needsShow) == c.valid);
  }
}

TEST_CASE("Collection upkeep: the part numbers of all collections", "[app][props][collections]") {
  CollectionsFixture f;
  f.put(f.mine(), u"100", u"red peony");
  const int32_t file = f.newFile(false);
  f.put(f.byId(file), u"200", u"green peony");
  const int32_t inventory = f.newInventory(true, true);
  f.put(f.byId(inventory), u"300", u"blue peony");
  f.put(f.byId(inventory), u"100", u"red peony");
  U_val numbers = f.app->collections()->partNumbersOfAllCollections();
  REQUIRE(numbers.isMap());
  U_map* m = numbers.getMapZ();
  for (const char16_t* n : {u"100", u"200", u"300"}) {
    INFO(u8(n));
    CHECK(m->valAtKey(sym(n)).isTruthy());
  }
  CHECK(m->length() == 3);
  // The generic effects are not among them.
  f.put(f.generic(), u"900", u"white strobe");
  CHECK(f.app->collections()->partNumbersOfAllCollections().getMapZ()->valAtKey(sym(u"900")).isUndefined());
}

TEST_CASE("Collection upkeep: the show's use taken from a stock", "[app][props][collections]") {
  CollectionsFixture f;
  CHECK(isError(f.app->collections()->subtractUsedFromAvailable(true)));
  f.newShow();
  SECTION("the generic effects have no stock") {
    REQUIRE(isOk(f.selectParts(1)));
    CHECK(isError(f.app->collections()->subtractUsedFromAvailable(true)));
    // The parts window came forward all the same.
    CHECK(f.app->activePartsCollectionId() == 1);
  }
  SECTION("my effects and effects files are stocks") {
    REQUIRE(isOk(f.selectParts(3)));
    U_val message = f.app->collections()->subtractUsedFromAvailable(true);
    CHECK_FALSE(isError(message));
    CHECK_FALSE(message.isUndefined());
  }
}

TEST_CASE("Collection upkeep: the usage table", "[app][props][collections]") {
  CollectionsFixture f;
  CHECK(isError(f.app->collections()->usageCsv(false, false, 0)));
  Vey_show* show = f.newShow();
  auto* script = dynamic_cast<Vey_editSession*>(show->tables().session(Vey_tables::KindScript));
  REQUIRE(script);
  U_val rows = U::read(
      u"[{[actionTime 1000] [partNumber A100]} {[actionTime 2000] [partNumber C1]} "
      u"{[actionTime 3000] [partNumber A100]}]");
  REQUIRE(script->addRows(rows.getArrayZ(), false) == Ok);
  U_val usage = f.app->collections()->usageCsv(false, false, 0);
  REQUIRE(usage.isArray());
  CHECK(stringified(usage) == stringified(show->parts().partUsageRows(false)));
  CHECK(stringified(U_val(usage.getArrayZ()->arrayAtIndexZ(0))) == "[#[\"partNumber\"] #[\"quantity\"]]");
  CHECK(usage.getArrayZ()->length() == 3);
  // No assortments in the collection: breaking apart changes nothing.
  CHECK(stringified(f.app->collections()->usageCsv(false, true, 3)) == stringified(usage));
  // My effects hold A100 as an assortment of two: each counts its uses.
  for (const char16_t* number : {u"A100", u"A100-1", u"A100-2"}) f.put(f.mine(), number, u"assorted cakes");
  CHECK(table(f.app->collections()->usageCsv(false, true, 3)) == "partNumber:quantity|A100-1:2|A100-2:2|C1:1");
  CHECK(table(f.app->collections()->usageCsv(false, false, 3)) == "partNumber:quantity|A100:2|C1:1");
}

TEST_CASE("Usage tables with assortments broken apart", "[app][props][collections]") {
  const U_val assortments = U::read(u"[[A100 [A100a A100b]] [B7 [B7x]]]");
  REQUIRE(assortments.isArray());
  struct Case {
    const char16_t* usage;
    const char* expected;
  };
  const Case cases[] = {
      // An assortment becomes its constituents, each with its quantity.
      {u"[[\"partNumber\" \"quantity\"] [\"A100\" \"3\"] [\"C1\" \"2\"]]", "partNumber:quantity|A100a:3|A100b:3|C1:2"},
      // Shares merge into the constituent's own row, where it stood first.
      {u"[[\"partNumber\" \"quantity\"] [\"A100b\" \"1\"] [\"A100\" \"2\"] [\"B7\" \"1.5\"]]",
       "partNumber:quantity|A100b:3|A100a:2|B7x:1.5"},
      // Rows that are no pair of texts stay as they were.
      {u"[[\"partNumber\" \"quantity\"] [\"A100\" \"x\"] [\"C1\"]]", "partNumber:quantity|A100:x|C1"},
      // No header: the table as it was.
      {u"[[\"C1\" \"2\"] [\"A100\" \"1\"]]", "C1:2|A100:1"},
      {u"[[\"partNumber\" \"quantity\"]]", "partNumber:quantity"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.usage));
    U_val usage = U::read(c.usage);
    REQUIRE(usage.isArray());
    CHECK(table(Vey_usageCsv::breakApartAssortments(usage.getArrayZ(), assortments.getArrayZ())) == c.expected);
  }
  // Without assortments nothing breaks apart.
  U_val usage = U::read(u"[[\"partNumber\" \"quantity\"] [\"A100\" \"3\"]]");
  CHECK(table(Vey_usageCsv::breakApartAssortments(usage.getArrayZ(), nullptr)) == "partNumber:quantity|A100:3");
}

namespace {

// The description of the part in the rows of the session; "" when none.
std::string descriptionIn(Vey_editSessionApi* session, const char16_t* number) {
  U_array* rows = rowsOf(session);
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (row && row->symbolAtKey(S::partNumber.get()) == sym(number)) {
      U_val d = row->valAtKey(S::description.get());
      if (d.isSymbol()) return u8(d.getSymbolZ()->name_);
      const char16_t* t = d.getWcsPermissive();
      return t ? u8(t) : "?";
    }
  }
  return "";
}

U_val quotaIn(Vey_editSessionApi* session, const char16_t* number) {
  U_array* rows = rowsOf(session);
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (row && row->symbolAtKey(S::partNumber.get()) == sym(number)) return row->valAtKey(S::quota.get());
  }
  return U_val();
}

}  // namespace

TEST_CASE("Collection upkeep: changed parts reach my effects and the shows", "[app][props][collections]") {
  CollectionsFixture f;
  f.put(f.mine(), u"P100", u"red peony");
  Vey_show* user = f.newShow();
  Vey_editSessionApi* own = user->tables().session(Vey_tables::KindParts);
  U_val ownRows = U::read(u"[{[partNumber P100] [description \"red peony\"] [partType shell] [quota 12.0]}]");
  REQUIRE(sessionOf(own)->addRows(ownRows.getArrayZ(), false) == Ok);
  Vey_show* other = f.newShow();
  f.putOwn(other, u"P300", u"green comet");
  REQUIRE(isOk(f.selectParts(1)));
  const int userSteps = own->rowStore()->numUndoSteps();
  const int otherSteps = other->tables().session(Vey_tables::KindParts)->rowStore()->numUndoSteps();
  U_val changed = U_val::newMap();
  changed.getMapZ()->setAtKey(sym(u"P100"), part(u"P100", u"blue peony"));
  changed.getMapZ()->setAtKey(sym(u"P500"), part(u"P500", u"gold willow"));
  CHECK(f.app->collections()->updateMyEffects(changed.getMapZ()) == 0);
  // My effects: one updated, one added.
  CHECK(descriptionIn(f.mine()->editSession(), u"P100") == "blue peony");
  CHECK(descriptionIn(f.mine()->editSession(), u"P500") == "gold willow");
  // The show that uses P100 takes it, its quota kept, in one step; no show
  // takes a part it does not use.
  CHECK(descriptionIn(own, u"P100") == "blue peony");
  double quota = 0;
  CHECK(quotaIn(own, u"P100").doublePermissive(&quota) == Ok);
  CHECK(quota == 12.0);
  CHECK(descriptionIn(own, u"P500").empty());
  CHECK(own->rowStore()->numUndoSteps() == userSteps + 1);
  CHECK(descriptionIn(other->tables().session(Vey_tables::KindParts), u"P100").empty());
  CHECK(other->tables().session(Vey_tables::KindParts)->rowStore()->numUndoSteps() == otherSteps);
  // My effects come up in the effects window.
  CHECK(f.app->activePartsCollectionId() == 3);
  // Nothing to take: nothing changes and the window stays.
  REQUIRE(isOk(f.selectParts(1)));
  CHECK(f.app->collections()->updateMyEffects(U_val::newMap().getMapZ()) == 0);
  CHECK(f.app->activePartsCollectionId() == 1);
}

TEST_CASE("Collection upkeep: the show's own parts counted and updated against the collections",
          "[app][props][collections]") {
  CollectionsFixture f;
  // My effects hold P100 of another description than the show's row, P300
  // as the show has it, and P400 the show does not hold.
  f.put(f.mine(), u"P100", u"blue peony");
  f.put(f.mine(), u"P300", u"green comet");
  f.put(f.mine(), u"P400", u"gold willow");
  Vey_show* show = f.newShow();
  Vey_editSessionApi* own = show->tables().session(Vey_tables::KindParts);
  U_val ownRows = U::read(
      u"[{[partNumber P100] [description \"red peony\"] [partType shell] [quota 12.0]}"
      u" {[partNumber P300] [description \"green comet\"] [partType shell] [quota 5.0]}]");
  REQUIRE(sessionOf(own)->addRows(ownRows.getArrayZ(), false) == Ok);
  // The show's P300 is filled in as the collection's rows are when they
  // are compared, so that only the description of P100 differs.
  U_val mineP300 = U_val(false, f.mine()->partNumberMap()->mapAtKey(sym(u"P300"))->newClone());
  show->parts().fillSuggestedPartFields(mineP300.getMapZ());
  mineP300.getMapZ()->setAtKey(S::quota.get(), U_val(5.0));
  REQUIRE(sessionOf(own)->parts().updatePartRow(mineP300.getMapZ(), false) == Ok);
  auto counts = [&] {
    U_val rest = U::read(u"[:matchingEffectCounts]");
    return stringified(f.app->appCommand(rest.getArrayZ()));
  };

  SECTION("the counts compare and change nothing") {
    struct Case {
      int32_t activeId;
      const char* expected;
    };
    // Rows, the quota update against the active collection, the per-show
    // effects update against every collection (my effects among them).
    for (const Case& c : {Case{3, "[2 1 1]"}, Case{1, "[2 0 1]"}, Case{2, "[2 0 1]"}}) {
      INFO(c.activeId);
      REQUIRE(isOk(f.selectParts(c.activeId)));
      CHECK(counts() == c.expected);
    }
    CHECK(descriptionIn(own, u"P100") == "red peony");
  }

  SECTION("every open show's own parts take the changed rows, quotas kept") {
    Vey_show* other = f.newShow();
    f.putOwn(other, u"P100", u"red peony");
    const int steps = own->rowStore()->numUndoSteps();
    U_val changed = U_val::newMap();
    changed.getMapZ()->setAtKey(sym(u"P100"), part(u"P100", u"violet peony"));
    changed.getMapZ()->setAtKey(sym(u"P500"), part(u"P500", u"silver crossette"));
    U_val command = U_val::newArray({U_val(S::kw_updatePerShowEffects.get()), changed, U_val(3)});
    CHECK(isOk(f.app->appCommand(command.getArrayZ())));
    for (Vey_show* s : {show, other}) {
      Vey_editSessionApi* parts = s->tables().session(Vey_tables::KindParts);
      CHECK(descriptionIn(parts, u"P100") == "violet peony");
      CHECK(descriptionIn(parts, u"P500").empty());
    }
    double quota = 0;
    CHECK(quotaIn(own, u"P100").doublePermissive(&quota) == Ok);
    CHECK(quota == 12.0);
    CHECK(quotaIn(own, u"P300").doublePermissive(&quota) == Ok);
    CHECK(quota == 5.0);
    CHECK(descriptionIn(own, u"P300") == "green comet");
    // One step for the show, and my effects left as they were.
    CHECK(own->rowStore()->numUndoSteps() == steps + 1);
    CHECK(descriptionIn(f.mine()->editSession(), u"P100") == "blue peony");
    // The same rows again change nothing.
    CHECK(isOk(f.app->appCommand(command.getArrayZ())));
    CHECK(own->rowStore()->numUndoSteps() == steps + 1);
  }
}

TEST_CASE("Collection upkeep: the show's parts filter takes and gives up column values", "[app][props][collections]") {
  CollectionsFixture f;
  CHECK(f.app->collections()->togglePartsColumnFilter(nullptr, nullptr, S::color.get(), U_val::newText(u"red"), true,
                                                      false) == 1);
  Vey_show* show = f.newShow();
  K_table* table = show->tables().session(Vey_tables::KindParts)->table();
  uint32_t colorIndex = 0;
  REQUIRE(table->columnIndexOfKey(S::color.get(), &colorIndex) == Ok);
  // The colour facet choosing all colours, as the chooser starts it.
  U_val term = U::read(u"[0 (]");
  term.getArrayZ()->setAtIndex(0, U_val(int32_t(colorIndex)));
  term.push(K_filter::newAllValue(nullptr));
  Vey_partsFacetFilter& facets = show->partsFacetFilter();
  facets.phrase = U_val::newArray({term});
  K_domApi document(f.base.platform);
  struct Case {
    U_symbol* column;
    const char16_t* value;
    bool add, keepOthers;
    const char* phrase;
  };
  const Case cases[] = {
      {S::color.get(), u"red", true, false, "color( red )"},
      {S::color.get(), u"blue", true, true, "color( red blue )"},
      {S::color.get(), u"green", true, false, "color( green )"},
      {S::color.get(), u"green", false, false, "color( all )"},
      // No term of the size column: the phrase stays.
      {S::size.get(), u"3in", true, false, "color( all )"},
  };
  int changes = 0;
  for (const Case& c : cases) {
    INFO(u8(c.value) << " " << c.add << " " << c.keepOthers);
    document.requestContentUpdate();
    CHECK(f.app->collections()->togglePartsColumnFilter(&document, show, c.column, U_val::newText(c.value), c.add,
                                                        c.keepOthers) == 0);
    // Every toggle counts, and the handler's document is drawn again.
    CHECK(facets.generation == ++changes);
    CHECK_FALSE(document.isContentUpdateRequested());
    CHECK(u8(facets.phraseText.getWcsPermissive()) == c.phrase);
    CHECK(u8(show->partsFilterPhrase().getWcsPermissive()) == c.phrase);
  }
  // A phrase without terms is an empty text.
  facets.phrase = U_val::newArray();
  CHECK(u8(show->partsFilterPhrase().getWcsPermissive()).empty());
}
