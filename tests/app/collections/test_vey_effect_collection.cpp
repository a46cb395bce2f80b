// Effect collections: ids and their counters, closing the active effects
// file, the commands a change queues for the shows or for my effects, change
// batches, the suppression lease, stock locations, the pathname and titles,
// and the generic effects the program starts with.
#include <set>

#include "collections_fixture.h"
#include "vdl/vdl_test_support.h"

namespace {

using namespace collectionsTest;

// Effects files count up from 4 here and network inventories from 1000004, each on its own
// counter. Closing file 4 frees no id: the next file gets 5, and the inventory made in between
// keeps the id it had.
TEST_CASE("collections: ids come from two counters and are never reused", "[collections]") {
  CollectionsFixture f;
  CHECK(f.newFile() == 4);
  CHECK(f.newInventory(false, false) == 1000004);
  // Making the inventory left file 4 active. The close on the next line depends on that, since it
  // acts on whichever collection is active.
  CHECK(f.app->activePartsCollectionId() == 4);
  CHECK(f.registry->closeActiveEffectsFile() == Ok);
  CHECK(f.byId(4) == nullptr);
  CHECK(f.newFile() == 5);
  CHECK(f.byId(5) != nullptr);
  CHECK(f.byId(1000004) != nullptr);
  CHECK(f.byId(2) == nullptr);
}

// Setting a kind's counter to its last id lets exactly one more collection be made. The call after
// that has to fail without side effects, which is checked for both kinds.
TEST_CASE("collections: no collection once a kind's ids are used up", "[collections]") {
  CollectionsFixture f;
  struct Case {
    int kind;
    int32_t last;
    bool inventory;
  };
  for (Case c : {Case{Vey_auxParts::KindEffectsFile, Vey_auxParts::kLastEffectsFileId, false},
                 Case{Vey_auxParts::KindNetworkInventory, Vey_auxParts::kLastNetworkInventoryId, true}}) {
    Vey_effectCollection::setNextIdOfKind(c.kind, c.last);
    int32_t id = 0;
    REQUIRE(f.registry->newPartsCollection(false, &id, false, c.inventory) == Ok);
    CHECK(id == c.last);
    const size_t files = f.registry->effectsFiles().size(), inventories = f.registry->networkInventories().size();
    // A value that is no collection's id, so that the check after the failed call can tell an
    // untouched output from one set to 0 or to a used id.
    id = -7;
    // The refusal is the return value 1. Both lists keep their sizes, not just the one of the kind
    // that ran out, and the generic effects, id 1, stay active.
    CHECK(f.registry->newPartsCollection(true, &id, false, c.inventory) == 1);
    CHECK(id == -7);
    CHECK(f.registry->effectsFiles().size() == files);
    CHECK(f.registry->networkInventories().size() == inventories);
    CHECK(f.app->activePartsCollectionId() == 1);
  }
}

// A close has three outcomes: back to the generic effects when no other file is left, on to the
// next file when there is one, or a refusal with 1 when the active collection is not an effects
// file.
TEST_CASE("collections: closing the active effects file", "[collections]") {
  CollectionsFixture f;
  SECTION("the last one gives the generic effects") {
    f.newFile();
    CHECK(f.registry->closeActiveEffectsFile() == Ok);
    CHECK(f.app->activePartsCollectionId() == 1);
    CHECK(f.app->collections()->activePartsCollection() == f.generic());
  }
  SECTION("one with a successor gives the successor") {
    const int32_t first = f.newFile(), second = f.newFile();
    // A new file becomes the active one, so the first has to be selected again. Otherwise the
    // close would act on the second file, which has no successor.
    REQUIRE(isOk(f.selectParts(first)));
    CHECK(f.registry->closeActiveEffectsFile() == Ok);
    CHECK(f.app->activePartsCollectionId() == second);
    CHECK(f.app->collections()->activePartsCollection() == f.byId(second));
  }
  SECTION("anything else is refused") {
    // Nothing has been made yet, so the generic effects are active, and they cannot be closed this
    // way. An active inventory is refused below in the same manner and stays in the registry.
    CHECK(f.registry->closeActiveEffectsFile() == 1);
    f.newInventory(true, true);
    REQUIRE(isOk(f.selectParts(1000004)));
    CHECK(f.registry->closeActiveEffectsFile() == 1);
    CHECK(f.byId(1000004) != nullptr);
  }
}

// An edit of my effects is compared with the rows of all open shows, and the differences are
// gathered into a single command instead of one for each show.
TEST_CASE("collections: an edit of my effects queues one update for the shows that differ", "[collections]") {
  CollectionsFixture f;
  f.put(f.mine(), u"P1", u"red peony");
  f.put(f.mine(), u"P2", u"blue peony");
  Vey_show* a = f.newShow();
  f.putOwn(a, u"P1", u"old text");
  Vey_show* b = f.newShow();
  f.putOwn(b, u"P1", u"older text");
  f.putOwn(b, u"P2", u"blue peony");
  // The rows put in as setup may have queued commands of their own; only those of the edit below
  // are to be counted.
  f.clearQueue();
  f.put(f.mine(), u"P1", u"green peony");
  std::vector<U_val> queued = f.commands();
  REQUIRE(queued.size() == 1);
  CHECK(f.verbOf(queued[0]) == "safeUpdatePerShowEffects");
  // [verb corvel_ summary rows id skipConfirmation]
  REQUIRE(queued[0].getArrayZ()->length() == 6);
  // The summary has one entry for each show that differs, so P1 appears twice, for a and for b.
  // The rows map is keyed by part number and holds it once.
  CHECK(u8(f.argOf(queued[0], 2).stringOrArrayStringBuffer()) == "P1, P1");
  U_val rows = f.argOf(queued[0], 3);
  REQUIRE(rows.isMap());
  CHECK(rows.getMapZ()->length() == 1);
  CHECK(rows.getMapZ()->mapAtKey(sym(u"P1")) != nullptr);
  CHECK(f.argOf(queued[0], 4).getIntZ() == 3);
  CHECK(f.argOf(queued[0], 5).isBool());
  // Shows brought in line hold the values: the same edit again names none.
  int32_t count = 0;
  // False makes this the applying run. Both shows need it: one left with its old text would still
  // differ, and the repeated edit would queue a command again.
  REQUIRE(f.registry->updatePerShowEffects(a, &count, false) == Ok);
  REQUIRE(f.registry->updatePerShowEffects(b, &count, false) == Ok);
  f.clearQueue();
  f.put(f.mine(), u"P1", u"green peony");
  CHECK(f.commands().empty());
}

// Three numbers are written out in full. Seven are cut to the first three, followed by dots and
// the total, 7, in parentheses.
TEST_CASE("collections: the summary of a change", "[collections]") {
  struct Case {
    const char16_t* numbers;
    const char* summary;
  };
  for (Case c : {Case{u"[A1 A2 A3 A4 A5 A6 A7]", "A1, A2, A3, ... (7)"}, Case{u"[A1 A2 A3]", "A1, A2, A3"},
                 Case{u"[A1]", "A1"}}) {
    U_val numbers = U::read(c.numbers);
    CHECK(u8(Vey_effectCollection::summaryText(numbers.getArrayZ()).stringOrArrayStringBuffer()) == c.summary);
  }
}

TEST_CASE("collections: an edit of the generic effects updates my effects only", "[collections]") {
  CollectionsFixture f;
  Vey_show* show = f.newShow();
  // The show's row differs from the edited one on purpose: without a difference, the lack of an
  // update for the shows would prove nothing.
  f.putOwn(show, u"GX1", u"old text");
  f.clearQueue();
  f.put(f.generic(), u"GX1", u"red peony");
  std::vector<U_val> queued = f.commands();
  REQUIRE(queued.size() == 1);
  CHECK(f.verbOf(queued[0]) == "safeUpdateMyEffects");
  CHECK(u8(f.argOf(queued[0], 2).stringOrArrayStringBuffer()) == "GX1");
  for (const U_val& c : queued) CHECK(f.verbOf(c) != "safeUpdatePerShowEffects");
}

TEST_CASE("collections: rows loaded in a change batch are never reported", "[collections]") {
  CollectionsFixture f;
  auto* collection = dynamic_cast<Vey_effectCollection*>(f.generic());
  REQUIRE(collection);
  // The first row names the columns, so this loads two parts, B1 and B2.
  U_val table = U::read(u"[[\"partNumber\" \"description\"] [\"B1\" \"red peony\"] [\"B2\" \"blue peony\"]]");
  f.clearQueue();
  REQUIRE(collection->loadRows(table.getArrayZ()) == Ok);
  CHECK(f.commands().empty());
  // The load has to close its own batch. The single edit that follows is then reported at once,
  // and names B2 alone: the loaded rows are not carried over into it.
  CHECK(collection->batchDepth() == 0);
  f.put(f.generic(), u"B2", u"green peony");
  std::vector<U_val> queued = f.commands();
  REQUIRE(queued.size() == 1);
  CHECK(u8(f.argOf(queued[0], 2).stringOrArrayStringBuffer()) == "B2");
}

// The lease works once. The first edit finds it, queues nothing and uses it up, so the second edit
// is reported as usual.
TEST_CASE("collections: the suppression lease holds back one update", "[collections]") {
  CollectionsFixture f;
  f.put(f.mine(), u"L1", u"red peony");
  Vey_show* show = f.newShow();
  f.putOwn(show, u"L1", u"old text");
  f.clearQueue();
  U_symbol* lease = S::updatePerShowEffectsSuppression.get();
  REQUIRE(f.app->windows()->addTemporaryStateLease(lease, U_val(true), 1000) == Ok);
  f.put(f.mine(), u"L1", u"green peony");
  CHECK(f.commands().empty());
  CHECK(f.app->face().temporaryStateLease(lease).isUndefined());
  // The show still holds "old text", as no update has been applied, so this edit differs from it
  // too and has something to report.
  f.put(f.mine(), u"L1", u"blue peony");
  CHECK(f.commands().size() == 1);

  // Catch runs the body above again for each section, so both start with the suppression lease
  // used up and one command in the queue.
  SECTION("the confirmation lease skips the dialog once") {
    f.clearQueue();
    REQUIRE(f.app->windows()->addTemporaryStateLease(S::updatePerShowEffectsConfirmationDialogSuppression.get(),
                                                     U_val(true), 1000) == Ok);
    f.put(f.mine(), u"L1", u"gold peony");
    std::vector<U_val> queued = f.commands();
    REQUIRE(queued.size() == 1);
    // Unlike the suppression lease, this one does not hold the command back; it only turns its
    // skipConfirmation argument true.
    CHECK(f.argOf(queued[0], 5).isTruthy());
  }
  SECTION("an expired lease counts as absent and is removed") {
    // A negative duration makes the lease expired from the start, so the test need not wait.
    REQUIRE(f.app->windows()->addTemporaryStateLease(lease, U_val(true), -1) == Ok);
    CHECK(f.app->face().temporaryStateLease(lease).isUndefined());
    // The lookup above answers undefined for an expired lease whether or not its entry remains.
    // Only the map itself shows that the entry is gone.
    U_map* leases = f.app->windows()->temporaryStateLeases().getMapZ();
    CHECK(leases->valAtKey(U_val(lease)).isUndefined());
  }
}

// Each location is a tab-separated table with a header line. The quantities of a part are added up
// over the selected locations and kept as a pair, qoh first, then available.
TEST_CASE("collections: stock locations counted", "[collections]") {
  CollectionsFixture f;
  auto* inventory = dynamic_cast<Vey_effectCollection*>(f.byId(f.newInventory(true, true)));
  REQUIRE(inventory);
  // A null map is refused with 1, while an empty one is accepted and leaves the collected
  // quantities undefined, not an empty map.
  CHECK(inventory->setLocationQuantities(nullptr) == 1);
  U_val none = U_val::newMap();
  CHECK(inventory->setLocationQuantities(none.getMapZ()) == Ok);
  CHECK(inventory->collectedQuantities().isUndefined());
  U_val tables = U_val::newMap({sym(u"north"), U_val::newText(u"partNumber\tqoh\tavailable\nS1\t2\t1\nS2\t5\t5\n"),
                                sym(u"south"), U_val::newText(u"partNumber\tqoh\tavailable\nS1\t3\t3\n"), sym(u"east"),
                                U_val::newText(u"partNumber\tqoh\tavailable\nS1\t10\t4\n"), sym(u"west"),
                                U_val::newText(u"partNumber\tavailable\nS1\t99\n")});
  REQUIRE(inventory->setLocationQuantities(tables.getMapZ()) == Ok);
  U_val all = inventory->collectedQuantities();
  REQUIRE(all.isMap());
  // S1 adds up to 2 + 3 + 10 = 15 on hand and 1 + 3 + 4 = 8 available. The 99 of west is left out.
  // S2 is in north alone.
  CHECK(stringified(U_val(all.getMapZ()->arrayAtKey(sym(u"S1")))) == "[15.0 8.0]");
  CHECK(stringified(U_val(all.getMapZ()->arrayAtKey(sym(u"S2")))) == "[5.0 5.0]");
  // No selection meant all three: they are selected now (the one without a
  // qoh column is no location).
  for (const char16_t* location : {u"north", u"south", u"east"})
    CHECK(inventory->selectedLocations()->valAtKey(sym(location)).isTruthy());
  CHECK(inventory->selectedLocations()->valAtKey(sym(u"west")).isUndefined());
  // East is switched off with false while the other two stay selected. After the reload S1 is 2 +
  // 3 = 5 and 1 + 3 = 4.
  inventory->selectedLocations()->setAtKey(sym(u"east"), U_val(false));
  inventory->reloadRows();
  U_val two = inventory->collectedQuantities();
  CHECK(stringified(U_val(two.getMapZ()->arrayAtKey(sym(u"S1")))) == "[5.0 4.0]");
}

TEST_CASE("collections: the pathname and the titles", "[collections]") {
  CollectionsFixture f;
  auto* file = dynamic_cast<Vey_effectCollection*>(f.byId(f.newFile()));
  REQUIRE(file);
  char16_t buffer[64];
  file->title(buffer, 64, false);
  CHECK(u8(buffer) == "Unnamed effects file");
  CHECK(file->isUntitled());
  file->markModified();
  // The star needs the second argument as well as the change: the same modified file gives its
  // plain title when that argument is false.
  CHECK(u8(file->newTitleWithUnsavedMark(false, true).stringOrArrayStringBuffer()) == "Unnamed effects file *");
  CHECK(u8(file->newTitleWithUnsavedMark(false, false).stringOrArrayStringBuffer()) == "Unnamed effects file");

  REQUIRE(file->setPathname(u"/tmp/shows/my parts.fdb") == Ok);
  file->title(buffer, 64, true);
  CHECK(u8(buffer) == "my parts.fdb");
  // The size counts the terminating null: with 5, four characters fit, and the title is cut to "my
  // p" instead of running past the end.
  file->title(buffer, 5, true);
  CHECK(u8(buffer) == "my p");
  // The tick clears what the earlier changes made stale, so the checks below see the effect of
  // setPathname alone: the same pathname again leaves the menus as they are, and dropping it makes
  // them stale.
  f.app->tick();
  REQUIRE_FALSE(f.app->menusStale());
  CHECK(file->setPathname(u"/tmp/shows/my parts.fdb") == Ok);
  CHECK_FALSE(f.app->menusStale());
  CHECK(file->setPathname(nullptr) == Ok);
  CHECK(f.app->menusStale());
  CHECK(file->pathnameOrName().isUndefined());

  char16_t named[64];
  f.mine()->title(named, 64, true);
  CHECK(u8(named) == "My Effects");
  f.generic()->title(named, 64, false);
  CHECK(u8(named) == "Generic effects");
}

// The rows loaded at the start must match the shipped text file and look like no edit: no undo
// steps, no unsaved changes and no queued command.
TEST_CASE("collections: the generic effects the program starts with", "[collections]") {
  CollectionsFixture f;
  Vey_app* app = f.app;
  U_array* queue = f.base.queue;
  Vey_auxParts* generic = app->collections()->genericEffects();
  REQUIRE(generic);
  U_array* rows = rowsOf(generic->editSession());
  U_val file(false, K_file::newCsvFromText(
                        U_string::fromUtf8String(fileText(sourceTreeFile("translations/generic_effects.txt"))).c_str(),
                        K_file::CsvTab, false));
  REQUIRE(file.isArray());
  // The extra 1 is the file's header line, which is no row of the collection.
  CHECK(rows->length() + 1 == file.getArrayZ()->length());
  // The equality above would also hold for a file with nothing but its header; this lower bound
  // rules that out.
  CHECK(rows->length() >= 50);
  CHECK(generic->editSession()->table()->rowStore()->numUndoSteps() == 0);
  CHECK_FALSE(generic->hasUnsavedChanges());
  CHECK(queue->length() == 0);
  CHECK(app->activePartsCollectionId() == 1);

  // Every description reads as an effect; racks are of their own type.
  ShippedParser shipped;
  std::set<std::string> types;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* description = row->symbolAtKey(S::description.get());
    REQUIRE(description);
    U_symbol* type = row->symbolAtKey(S::partType.get());
    REQUIRE(type);
    types.insert(u8(type->name_));
    INFO(u8(description->name_));
    // No row is skipped because of its type, so the descriptions of racks have to parse as well.
    CHECK(shipped.parser->parse(U_val::newText(description->name_), U_val()).isMap());
    CHECK(row->symbolAtKey(S::partNumber.get()) != nullptr);
  }
  // A set counts a type as 0 or 1, so this asks that each of these occurs at least once. Further
  // types are allowed.
  for (const char* type : {"shell", "cake", "candle", "comet", "mine", "ground", "rack"}) CHECK(types.count(type) == 1);
}

}  // namespace
