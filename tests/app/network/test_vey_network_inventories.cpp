// The network inventories in the application: the service's structures
// applied by name, the cached My effects and inventories loaded through
// loadCachedNetworkParts, the collection chosen by default, the preferred
// inventory's assortment rule and an order's quotas.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/application/startup/vey_script_startup.h"
#include "app/network/vey_sync_manager.h"
#include "collections/collections_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/dom/k_platform_script_functions.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using collectionsTest::sym;

U_val entry(const U_val& map, U_symbol* key) { return U_val::access(U_val(), map, U_val(key)); }

std::string text(const U_val& v) {
  const char16_t* wcs = v.getWcsPermissive();
  return wcs ? u8(wcs) : std::string("<none>");
}

// One structure: its name, its inventory text and the flags set.
U_val structure(const char16_t* name, const char16_t* blob, bool ownCompany = false, bool master = false) {
  // The name goes in as a symbol and the rows as a text, the form networkInventoryStructure
  // accepts. A flag is written only when true, so a missing key has to read as false.
  U_val s = U_val::newMap({S::name.get(), U_val(sym(name)), S::blobData.get(), U_val::newText(blob)});
  if (ownCompany) s.setAtKey(S::isOwnCompany.get(), U_val(true));
  if (master) s.setAtKey(S::isMasterInventory.get(), U_val(true));
  return s;
}

// A type of its own so that the installation can run as a member initialiser, at a fixed place
// among the fixture's members.
struct SyncManagerInstalled {
  SyncManagerInstalled() { installAppSyncManager(Vey_appFactories::installed()); }
};

// Members are built in the order written: the factory scope, then the synchronisation manager's
// factory, then the application that makes use of it. Moving sync below base would install it too
// late. Destruction runs the other way, so the application goes before the factory scope.
struct InventoriesFixture {
  collectionsTest::CollectionFactoryScope factories;
  SyncManagerInstalled sync;
  collectionsTest::FilesApp base;
  Vey_app* app = base.app;
  Vey_partsRegistry* registry = app->collections()->partsRegistry();

  // Compares interned symbols, so the name must match exactly. The registry owns the result, and
  // an apply may remove it, which is why the tests look the inventory up again after each apply.
  Vey_effectCollection* inventory(const char16_t* name) {
    for (const auto& each : registry->networkInventories()) {
      auto* c = dynamic_cast<Vey_effectCollection*>(each.get());
      if (c && c->name() == sym(name)) return c;
    }
    return nullptr;
  }
  // An inventory of the name holding the text's rows as saved rows.
  int32_t made(const char16_t* name, const char16_t* blob) {
    int32_t id = 0;
    REQUIRE(registry->newPartsCollection(false, &id, true, true) == Ok);
    auto* c = dynamic_cast<Vey_effectCollection*>(registry->partsCollectionById(id));
    c->setName(sym(name));
    U_val rows(false, K_file::newCsvFromText(blob, K_file::CsvTab, false));
    // Rows put in as saved leave no unsaved changes. With unsaved changes a later apply would keep
    // this inventory instead of refreshing or removing it.
    REQUIRE(c->replaceRowsAsSaved(rows.getArrayZ()) == Ok);
    return id;
  }
  // Answers Ok, or 1 when the list is refused. kept, if given, receives the names of the
  // inventories left alone because of unsaved edits.
  int apply(std::vector<U_val> elements, U_val* kept = nullptr) {
    U_val list = U_val::newArray();
    for (const U_val& e : elements) list.push(e);
    return app->collections()->networkInventoryStructure(list.getArrayZ(), kept);
  }
  // The part numbers of the collection's rows, in order.
  static std::vector<std::string> parts(Vey_auxParts* c) {
    // Reads the rows of the edit session, so edits not yet saved appear here as well.
    std::vector<std::string> out;
    U_array* rows = collectionsTest::rowsOf(c->editSession());
    for (uint32_t i = 0; i < rows->length(); ++i) out.push_back(text(entry(rows->valAtIndex(i), S::partNumber.get())));
    return out;
  }
  // Takes the way a script takes. The answer is the symbol ok, or a map with successResult and
  // keptUnsaved when something unsaved was left alone.
  U_val loadCached() {
    U_val rest = U::read(u"[]");
    return base.api<K_loadCachedNetworkPartsApi>(u"loadCachedNetworkPartsApi")
        ->loadCachedNetworkPartsForScript(rest.getArrayZ());
  }
  void cacheMyParts(const char16_t* blob) {
    // The cached entry has the same shape as one inventory structure, with myParts as its name. It
    // has to be written before loadCached is called.
    REQUIRE(app->settings()->writeUserBlob(U_val(S::myParts.get()),
                                           U_val::newMap({S::name.get(), U_val(S::myParts.get()), S::blobData.get(),
                                                          U_val::newText(blob)})) == Ok);
  }
  // Takes any value, not just a list, so that a damaged entry can be written too.
  void cacheInventories(const U_val& value) {
    REQUIRE(app->settings()->writeUserBlob(U_val(S::networkPartsCollections.get()), value) == Ok);
  }
};

// The two texts share no part number, so the list from parts tells which of them an inventory
// holds.
const char16_t* kOld = u"partNumber\tdescription\nA1\tred peony\n";
const char16_t* kNew = u"partNumber\tdescription\nA2\tgreen comet\nA3\tblue willow\n";

}  // namespace

TEST_CASE("Inventory structures create, refresh and remove inventories by name", "[networkInventories]") {
  InventoriesFixture f;
  const int32_t idA = f.made(u"A", kOld);
  const int32_t idC = f.made(u"C", kOld);
  // C is the collection shown, so its removal also tests where the parts window goes afterwards.
  REQUIRE(f.registry->selectParts(idC) == U_val(S::ok.get()));

  SECTION("applying [A, B] updates A, creates B and removes C, leaving the parts window first") {
    U_val a = structure(u"A", kNew);
    a.setAtKey(S::break_apart_assortments.get(), U_val(true));
    a.setAtKey(S::count_chains_as_1.get(), U_val(true));
    REQUIRE(f.apply({a, structure(u"B", kOld)}) == Ok);
    REQUIRE(f.inventory(u"A"));
    // A is matched by name and refreshed in place: its id stays, so whatever refers to the
    // collection by id still finds it.
    CHECK(f.inventory(u"A")->collectionId() == idA);
    CHECK(InventoriesFixture::parts(f.inventory(u"A")) == (std::vector<std::string>{"A2", "A3"}));
    CHECK(f.inventory(u"A")->breakApartAssortments());
    CHECK(f.inventory(u"A")->countChainsAs1());
    CHECK_FALSE(f.inventory(u"A")->hasUnsavedChanges());
    REQUIRE(f.inventory(u"B"));
    CHECK(f.inventory(u"B")->collectionId() > idC);  // C's id is not given again
    CHECK(InventoriesFixture::parts(f.inventory(u"B")) == (std::vector<std::string>{"A1"}));
    // The list is the complete set of inventories: C is removed because it is not named there.
    CHECK_FALSE(f.inventory(u"C"));
    CHECK(f.registry->networkInventories().size() == 2);
    CHECK(f.app->activePartsCollectionId() == Vey_auxParts::kGenericEffectsId);
    CHECK(f.app->collections()->activePartsCollection() == f.app->collections()->genericEffects());
  }
  SECTION("a bad element anywhere changes nothing at all") {
    U_val noBlob = U_val::newMap({S::name.get(), U_val(sym(u"B"))});
    U_val textName = structure(u"B", kOld);
    textName.setAtKey(S::name.get(), U_val::newText(u"B"));
    // An element without its text, a name given as text where a symbol is needed, and an element
    // that is no map.
    for (const U_val& bad : {noBlob, textName, U_val(3)}) {
      // The valid A comes before the bad element, so the entire list must be checked before
      // anything is applied. C is not in the list either, yet it must survive, because removal
      // belongs to the applying too.
      REQUIRE(f.apply({structure(u"A", kNew), bad}) == 1);
      CHECK(InventoriesFixture::parts(f.inventory(u"A")) == (std::vector<std::string>{"A1"}));
      CHECK(f.inventory(u"C"));
      CHECK_FALSE(f.inventory(u"B"));
      CHECK(f.app->activePartsCollectionId() == idC);
    }
  }
  SECTION("an inventory with unsaved edits is kept and named; the others are applied") {
    f.inventory(u"A")->markModified();
    U_val kept;
    // Keeping an edited inventory is no failure: the answer is still Ok, and only kept tells that
    // A was not refreshed.
    REQUIRE(f.apply({structure(u"A", kNew), structure(u"C", kNew)}, &kept) == Ok);
    CHECK(InventoriesFixture::parts(f.inventory(u"A")) == (std::vector<std::string>{"A1"}));
    CHECK(f.inventory(u"A")->hasUnsavedChanges());
    CHECK(InventoriesFixture::parts(f.inventory(u"C")) == (std::vector<std::string>{"A2", "A3"}));
    REQUIRE(kept.isArray());
    REQUIRE(kept.length() == 1);
    CHECK(kept.at(U_val(0)) == U_val(sym(u"A")));
  }
  SECTION("a text not keyed by partNumber leaves that inventory as it was") {
    // Unlike a malformed element, a text with the wrong key column does not refuse the list. A is
    // still named there, so it is neither refreshed nor removed, and C is applied as usual.
    REQUIRE(f.apply({structure(u"A", u"name\tdescription\nx\ty\n"), structure(u"C", kNew)}) == Ok);
    REQUIRE(f.inventory(u"A"));
    CHECK(InventoriesFixture::parts(f.inventory(u"A")) == (std::vector<std::string>{"A1"}));
    CHECK(InventoriesFixture::parts(f.inventory(u"C")) == (std::vector<std::string>{"A2", "A3"}));
  }
  SECTION("an element whose text holds no rows is passed over, and its inventory removed") {
    REQUIRE(f.apply({structure(u"A", u""), structure(u"C", kNew)}) == Ok);
    CHECK_FALSE(f.inventory(u"A"));
    CHECK(f.inventory(u"C"));
  }
}

TEST_CASE("The own company's master inventory is selected the first time only", "[networkInventories]") {
  InventoriesFixture f;
  // Other is a master inventory but not the own company's, so Main is chosen although it comes
  // second. Both flags are needed.
  REQUIRE(f.apply({structure(u"Other", kOld, false, true), structure(u"Main", kOld, true, true)}) == Ok);
  const int32_t main = f.inventory(u"Main")->collectionId();
  CHECK(f.app->activePartsCollectionId() == main);
  CHECK(f.app->collections()->autoSelectedCollectionId() == main);

  // Main is refreshed under its old id. Second carries both flags too, but the choice was made by
  // the first apply and is not made again.
  REQUIRE(f.apply({structure(u"Main", kNew, true, true), structure(u"Second", kOld, true, true)}) == Ok);
  CHECK(f.app->activePartsCollectionId() == main);
  // Nor does My effects take over once an inventory was chosen.
  f.cacheMyParts(kNew);
  f.loadCached();
  CHECK(f.app->activePartsCollectionId() == main);
}

TEST_CASE("loadCachedNetworkParts loads My effects and the inventories from the cache", "[networkInventories]") {
  InventoriesFixture f;
  REQUIRE(f.app->collections()->myEffects());

  SECTION("My effects take the cached rows as saved, and come up when nothing was chosen") {
    f.cacheMyParts(kNew);
    f.cacheInventories(U_val::newArray({structure(u"A", kOld)}));
    CHECK(f.loadCached() == U_val(S::ok.get()));
    CHECK(InventoriesFixture::parts(f.app->collections()->myEffects()) == (std::vector<std::string>{"A2", "A3"}));
    CHECK_FALSE(f.app->collections()->myEffects()->hasUnsavedChanges());
    // Loading from the cache is not an edit, so there must be nothing for the user to undo.
    CHECK(f.app->collections()->myEffects()->editSession()->table()->rowStore()->numUndoSteps() == 0);
    // The cached inventory A has no flags set and so does not compete with My effects for the
    // parts window.
    CHECK(f.app->activePartsCollectionId() == Vey_auxParts::kMyEffectsId);
    REQUIRE(f.inventory(u"A"));
    CHECK(InventoriesFixture::parts(f.inventory(u"A")) == (std::vector<std::string>{"A1"}));
  }
  SECTION("My effects with no rows are not chosen") {
    // A header line without rows: the load succeeds, but the parts window stays with the generic
    // effects.
    f.cacheMyParts(u"partNumber\tdescription\n");
    CHECK(f.loadCached() == U_val(S::ok.get()));
    CHECK(f.app->activePartsCollectionId() == Vey_auxParts::kGenericEffectsId);
  }
  SECTION("My effects with unsaved edits are kept and named in the answer") {
    // A real edit through the session, where the earlier test only marks the collection as
    // modified.
    collectionsTest::sessionOf(f.app->collections()->myEffects())
        ->addPart(collectionsTest::part(u"Z9", u"gold").getMapZ(), false, true);
    REQUIRE(f.app->collections()->myEffects()->hasUnsavedChanges());
    f.cacheMyParts(kNew);
    U_val answer = f.loadCached();
    // The answer is now a map, so a caller that compares it with ok alone would take this success
    // for a failure.
    CHECK(entry(answer, S::successResult.get()) == U_val(S::ok.get()));
    U_val kept = entry(answer, sym(u"keptUnsaved"));
    REQUIRE(kept.isArray());
    CHECK(text(kept.at(U_val(0))) == "My Effects");
    CHECK(InventoriesFixture::parts(f.app->collections()->myEffects()) == (std::vector<std::string>{"Z9"}));
    CHECK(f.app->collections()->myEffects()->hasUnsavedChanges());
  }
  SECTION("damaged cache entries change nothing") {
    // A has to exist beforehand: if the damaged list were taken as a list without elements, A
    // would be removed.
    f.made(u"A", kOld);
    // A list that is not an array, a My effects text keyed otherwise.
    f.cacheInventories(U_val::newText(u"not a list"));
    f.cacheMyParts(u"name\tdescription\nx\ty\n");
    CHECK(f.loadCached() == U_val(S::ok.get()));
    CHECK(InventoriesFixture::parts(f.inventory(u"A")) == (std::vector<std::string>{"A1"}));
    CHECK(collectionsTest::rowsOf(f.app->collections()->myEffects()->editSession())->length() == 0);
  }
}

TEST_CASE("Without a synchronisation manager loadCachedNetworkParts answers error", "[networkInventories]") {
  // Built by hand, as InventoriesFixture would install the synchronisation manager that has to be
  // absent here.
  collectionsTest::CollectionFactoryScope factories;
  collectionsTest::FilesApp base;
  U_val rest = U::read(u"[]");
  CHECK(base.api<K_loadCachedNetworkPartsApi>(u"loadCachedNetworkPartsApi")
            ->loadCachedNetworkPartsForScript(rest.getArrayZ()) == U_val(S::error.get()));
}

TEST_CASE("The preferred inventory's assortment rule and an order's quotas", "[networkInventories]") {
  InventoriesFixture f;
  U_val master = structure(u"Main", kOld, false, true);
  // The rule is set to false on purpose: out starts as true below, so a false can only have come
  // from an inventory.
  master.setAtKey(S::break_apart_assortments.get(), U_val(false));
  REQUIRE(f.apply({structure(u"Plain", kOld), master}) == Ok);
  const int32_t plain = f.inventory(u"Plain")->collectionId();
  U_symbol* rule = S::breakApartAndRecombineAssortmentQuantities.get();

  struct Case {
    const char* what;
    U_symbol* property;
    int32_t preferred;
    int answer;
    bool flag;
  };
  // A flag of true means that out was left as it was. Plain was given no rule and answers false,
  // while an id without an inventory answers 1 and does not fall back to the master. The id 3 is
  // treated like 0, so the master decides.
  const Case cases[] = {
      {"without a preferred id the master inventory", rule, 0, Ok, false},
      {"the preferred inventory itself", rule, plain, Ok, false},
      {"an id of no inventory finds nothing", rule, plain + 50, 1, true},
      {"an id outside the range counts as none", rule, 3, Ok, false},
      {"another property is not known", S::name.get(), 0, 1, true},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_val out(true);
    CHECK(f.app->collections()->preferredNetworkInventory(c.property, &out, c.preferred) == c.answer);
    CHECK(out == U_val(c.flag));
  }

  // The order's rows become the active show's quotas.
  U_val args = U::read(u"[]");
  REQUIRE(f.base.api<K_newShowApi>(u"newShowApi")->newShowForScript(args.getArrayZ()).isInt());
  Vey_show* show = f.app->activeShow();
  REQUIRE(show);
  // The first row names the columns and the others are data. The quantity arrives as the text "4"
  // and has to be stored as the integer 4. No inventory here lists Q7; the show gets a row for it
  // all the same.
  U_val command = U::read(u"[:applyOrderQuotas [[\"partNumber\" \"quantity\"] [\"Q7\" \"4\"]]]");
  auto* appCommand = f.base.api<K_appCommandApi>(u"appCommandApi");
  CHECK(appCommand->appCommandForScript(command.getArrayZ()) == U_val(S::ok.get()));
  U_map* own = show->tables().partNumbersMap();
  REQUIRE(own);
  U_map* row = own->mapAtKey(sym(u"Q7"));
  REQUIRE(row);
  CHECK(row->valAtKey(S::quota.get()) == U_val(4));

  // Something other than rows is answered with error, not taken as an order without rows.
  U_val notRows = U::read(u"[:applyOrderQuotas 7]");
  CHECK(appCommand->appCommandForScript(notRows.getArrayZ()) == U_val(S::error.get()));
}

namespace {

// An assortment and its two constituents, the rows the assortment rule
// reads from the collection the parts window shows.
const char16_t* kAssortment = u"partNumber\tdescription\nABC\tassorted\nABC-01\tred peony\nABC-02\tblue peony\n";

// The quota the show holds for the part (-1 without a row, 0 for none).
int32_t quotaIn(Vey_show* show, const char16_t* number) {
  U_map* row = show->tables().partNumbersMap() ? show->tables().partNumbersMap()->mapAtKey(sym(number)) : nullptr;
  if (!row) return -1;
  // Stays 0 when the row has no quota, which keeps that case apart from the -1 for a missing row.
  int32_t quota = 0;
  row->intAtKeyPermissive(S::quota.get(), &quota);
  return quota;
}

}  // namespace

TEST_CASE("An order's quotas break assortments apart unless the shown inventory says not to", "[networkInventories]") {
  InventoriesFixture f;
  U_val args = U::read(u"[]");
  REQUIRE(f.base.api<K_newShowApi>(u"newShowApi")->newShowForScript(args.getArrayZ()).isInt());
  Vey_show* show = f.app->activeShow();
  REQUIRE(show);
  // Ten of ABC, which has two constituents: broken apart, ABC falls to 0 and ABC-01 and ABC-02 get
  // 10 / 2 = 5 each.
  U_val order = U::read(u"[[\"partNumber\" \"quantity\"] [\"ABC\" \"10\"]]");
  auto applied = [&]() {
    // Counted before the order is applied, so the check holds whatever steps the show already has.
    // Two steps would let an undo take back the shares and leave the quotas.
    const int steps = show->tables().session(Vey_tables::KindParts)->rowStore()->numUndoSteps();
    CHECK(f.app->collections()->applyOrderQuotas(order.getArrayZ()) == U_val(S::ok.get()));
    // Quotas and their shares undo together.
    CHECK(show->tables().session(Vey_tables::KindParts)->rowStore()->numUndoSteps() == steps + 1);
  };
  // The constituents are looked up in the collection the parts window shows, so the rows must go
  // into that one. Put in as saved, they do not count as an edit.
  auto holdAssortment = [&](Vey_auxParts* collection) {
    U_val rows(false, K_file::newCsvFromText(kAssortment, K_file::CsvTab, false));
    REQUIRE(dynamic_cast<Vey_effectCollection*>(collection)->replaceRowsAsSaved(rows.getArrayZ()) == Ok);
  };
  auto brokenApart = [&]() {
    CHECK(quotaIn(show, u"ABC") == 0);
    CHECK(quotaIn(show, u"ABC-01") == 5);
    CHECK(quotaIn(show, u"ABC-02") == 5);
  };

  SECTION("My effects shown and no inventory: apart, the rule's default") {
    holdAssortment(f.app->collections()->myEffects());
    REQUIRE(f.registry->selectParts(Vey_auxParts::kMyEffectsId) == U_val(S::ok.get()));
    applied();
    brokenApart();
  }
  for (bool breakApart : {true, false}) {
    // The two passes need different section names, because Catch tells sections inside a loop
    // apart by name.
    SECTION(breakApart ? "an inventory shown that breaks them apart" : "an inventory shown that keeps them whole") {
      U_val shown = structure(u"Shown", kAssortment);
      shown.setAtKey(S::break_apart_assortments.get(), U_val(breakApart));
      // A master inventory elsewhere would decide only when none is shown.
      U_val master = structure(u"Main", kOld, false, true);
      // The master gets the opposite rule, so asking it by mistake would give the wrong quotas in
      // both passes.
      master.setAtKey(S::break_apart_assortments.get(), U_val(!breakApart));
      REQUIRE(f.apply({master, shown}) == Ok);
      // Selected only after the apply, which creates the inventory and gives it its id.
      REQUIRE(f.registry->selectParts(f.inventory(u"Shown")->collectionId()) == U_val(S::ok.get()));
      applied();
      if (breakApart) {
        brokenApart();
      } else {
        CHECK(quotaIn(show, u"ABC") == 10);
        // Kept whole, the order touches ABC alone: the constituents get no row at all, not a row
        // with quota 0.
        CHECK(quotaIn(show, u"ABC-01") == -1);
        CHECK(quotaIn(show, u"ABC-02") == -1);
      }
    }
  }
  SECTION("the shown inventory removed by the service: its rule goes with it") {
    U_val whole = structure(u"Whole", kAssortment);
    whole.setAtKey(S::break_apart_assortments.get(), U_val(false));
    REQUIRE(f.apply({whole}) == Ok);
    const int32_t removed = f.inventory(u"Whole")->collectionId();
    REQUIRE(f.registry->selectParts(removed) == U_val(S::ok.get()));
    // Whole is missing from the new list and is removed although it is the one shown.
    REQUIRE(f.apply({structure(u"Other", kOld)}) == Ok);
    U_val out(true);
    // The old id now finds nothing, so out keeps its true and Whole's false no longer has a say.
    CHECK(f.app->collections()->preferredNetworkInventory(S::breakApartAndRecombineAssortmentQuantities.get(), &out,
                                                          removed) == 1);
    CHECK(out == U_val(true));
    // The parts window went back to the generic effects; the assortment is
    // found there.
    REQUIRE(f.app->activePartsCollectionId() == Vey_auxParts::kGenericEffectsId);
    // Other is neither shown nor a master inventory, so the default applies again and ABC is
    // broken apart.
    holdAssortment(f.app->collections()->genericEffects());
    applied();
    brokenApart();
  }
}

TEST_CASE("The order chooser's queued command applies the order through the script functions",
          "[networkInventories][scriptFunctions]") {
  InventoriesFixture f;
  // The platform's script functions go in before the application's own, and both before the
  // lookup.
  installPlatformScriptFunctions(&f.base.ev, f.app->platform());
  Vey::apply_script_functions(&f.base.ev, f.app->platform());
  U_val defined;
  f.base.ev.lookup(&defined, U::internSymbol(u"safeApplyOrderQuotas"));
  // Checked first, so that a function that was never defined shows up here and not as an unclear
  // evaluation error.
  REQUIRE(defined.isDefined());
  U_val args = U::read(u"[]");
  REQUIRE(f.base.api<K_newShowApi>(u"newShowApi")->newShowForScript(args.getArrayZ()).isInt());
  Vey_show* show = f.app->activeShow();
  REQUIRE(show);
  // What the order chooser queues when an order is chosen for quotas.
  U_val rows = U::read(u"[[\"partNumber\" \"quantity\"] [\"Q7\" \"4\"] [\"Q8\" \"2\"]]");
  // A call as the evaluator sees it: the function's symbol, the script object, then the rows. The
  // quote hands the rows over as data; without it the evaluator would try to evaluate the nested
  // array itself.
  U_val command = U_val::newArray({U_val(U::internSymbol(u"safeApplyOrderQuotas")), f.base.scriptObject,
                                   U_val::newArray({U_val(S::quote.get()), rows})});
  U_val answer;
  f.base.ev.evaluate(&answer, command);
  CHECK_FALSE(f.base.ev.hasError());
  CHECK(answer == U_val(S::ok.get()));
  CHECK(quotaIn(show, u"Q7") == 4);
  CHECK(quotaIn(show, u"Q8") == 2);
  // The calls' environments hold the application map: they go first.
  f.base.ev.setVariable(S::apply_script_functions_listener.get(), U_val(), false);
  // Collected while the application still exists, and after the listener variable was cleared,
  // since environments still reachable through it would not be freed.
  f.base.ev.collectGarbage();
}
