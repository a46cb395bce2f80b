// The application's upkeep of its effect collections: the ids that name
// one, the part numbers they hold, the show's use taken from a stock, and
// the show's usage table with assortments broken apart.
#include <catch.hpp>

#include <string>

#include "app/props/vey_usage_csv.h"
#include "collections/collections_fixture.h"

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
    CHECK(f.app->isValidPartsCollectionId(c.id, c.needsShow) == c.valid);
  }
  const int32_t file = f.newFile(false);
  const int32_t inventory = f.newInventory(true, true);
  REQUIRE(file == 4);
  REQUIRE(inventory == 1000004);
  f.newShow();
  for (const Case& c : {Case{2, true, true}, Case{4, true, true}, Case{5, false, false}, Case{1000004, false, true},
                        Case{1000005, false, false}}) {
    INFO(c.id << " " << c.needsShow);
    CHECK(f.app->isValidPartsCollectionId(c.id, c.needsShow) == c.valid);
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
  U_val numbers = f.app->partNumbersOfAllCollections();
  REQUIRE(numbers.isMap());
  U_map* m = numbers.getMapZ();
  for (const char16_t* n : {u"100", u"200", u"300"}) {
    INFO(u8(n));
    CHECK(m->valAtKey(sym(n)).isTruthy());
  }
  CHECK(m->length() == 3);
  // The generic effects are not among them.
  f.put(f.generic(), u"900", u"white strobe");
  CHECK(f.app->partNumbersOfAllCollections().getMapZ()->valAtKey(sym(u"900")).isUndefined());
}

TEST_CASE("Collection upkeep: the show's use taken from a stock", "[app][props][collections]") {
  CollectionsFixture f;
  CHECK(isError(f.app->subtractUsedFromAvailable(true)));
  f.newShow();
  SECTION("the generic effects have no stock") {
    REQUIRE(isOk(f.selectParts(1)));
    CHECK(isError(f.app->subtractUsedFromAvailable(true)));
    // The parts window came forward all the same.
    CHECK(f.app->activePartsCollectionId() == 1);
  }
  SECTION("my effects and effects files are stocks") {
    REQUIRE(isOk(f.selectParts(3)));
    U_val message = f.app->subtractUsedFromAvailable(true);
    CHECK_FALSE(isError(message));
    CHECK_FALSE(message.isUndefined());
  }
}

TEST_CASE("Collection upkeep: the usage table", "[app][props][collections]") {
  CollectionsFixture f;
  CHECK(isError(f.app->usageCsv(false, false, 0)));
  Vey_show* show = f.newShow();
  auto* script = dynamic_cast<Vey_editSession*>(show->session(Vey_tables::KindScript));
  REQUIRE(script);
  U_val rows = U::read(
      u"[{[actionTime 1000] [partNumber A100]} {[actionTime 2000] [partNumber C1]} "
      u"{[actionTime 3000] [partNumber A100]}]");
  REQUIRE(script->addRows(rows.getArrayZ(), false) == Ok);
  U_val usage = f.app->usageCsv(false, false, 0);
  REQUIRE(usage.isArray());
  CHECK(stringified(usage) == stringified(show->partUsageRows(false)));
  CHECK(stringified(U_val(usage.getArrayZ()->arrayAtIndexZ(0))) == "[#[\"partNumber\"] #[\"quantity\"]]");
  CHECK(usage.getArrayZ()->length() == 3);
  // No assortments in the collection: breaking apart changes nothing.
  CHECK(stringified(f.app->usageCsv(false, true, 3)) == stringified(usage));
  // My effects hold A100 as an assortment of two: each counts its uses.
  for (const char16_t* number : {u"A100", u"A100-1", u"A100-2"}) f.put(f.mine(), number, u"assorted cakes");
  CHECK(table(f.app->usageCsv(false, true, 3)) == "partNumber:quantity|A100-1:2|A100-2:2|C1:1");
  CHECK(table(f.app->usageCsv(false, false, 3)) == "partNumber:quantity|A100:2|C1:1");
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
  Vey_editSessionApi* own = user->session(Vey_tables::KindParts);
  U_val ownRows = U::read(u"[{[partNumber P100] [description \"red peony\"] [partType shell] [quota 12.0]}]");
  REQUIRE(sessionOf(own)->addRows(ownRows.getArrayZ(), false) == Ok);
  Vey_show* other = f.newShow();
  f.putOwn(other, u"P300", u"green comet");
  REQUIRE(isOk(f.selectParts(1)));
  const int userSteps = own->rowStore()->numUndoSteps();
  const int otherSteps = other->session(Vey_tables::KindParts)->rowStore()->numUndoSteps();
  U_val changed = U_val::newMap();
  changed.getMapZ()->setAtKey(sym(u"P100"), part(u"P100", u"blue peony"));
  changed.getMapZ()->setAtKey(sym(u"P500"), part(u"P500", u"gold willow"));
  CHECK(f.app->updateMyEffects(changed.getMapZ()) == 0);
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
  CHECK(descriptionIn(other->session(Vey_tables::KindParts), u"P100").empty());
  CHECK(other->session(Vey_tables::KindParts)->rowStore()->numUndoSteps() == otherSteps);
  // My effects come up in the effects window.
  CHECK(f.app->activePartsCollectionId() == 3);
  // Nothing to take: nothing changes and the window stays.
  REQUIRE(isOk(f.selectParts(1)));
  CHECK(f.app->updateMyEffects(U_val::newMap().getMapZ()) == 0);
  CHECK(f.app->activePartsCollectionId() == 1);
}
