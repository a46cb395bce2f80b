// The part commands across the collections: adding parts by form,
// description and count, copying parts into the active show, the lookup's
// precedence, the effect chooser's collection, replacing the part of events,
// selecting collections, the rack lists and the selectors' choices.
#include <set>
#include <string>

#include "collections_fixture.h"

namespace {

using namespace collectionsTest;

// Runs the part commands against a fixture application and checks what they leave behind: rows in
// the collections, the show's own parts and script, selected rows and undo steps. Collections are
// addressed by id: 1 is the generic effects, 2 the show's own parts, 3 my effects, while effects
// files and network inventories get ids as they are made. A test typically fills collections with
// put or putOwn, makes one active with selectParts, runs a command and reads the rows back through
// an edit session. Each test builds its own CollectionsFixture, so row counts start from the
// fixture's state.
uint32_t numRows(Vey_auxParts* collection) { return rowsOf(collection->editSession())->length(); }

// An empty collection gives null, so a test that dereferences the answer needs a row there first,
// which is why a REQUIRE on numRows usually precedes the call.
U_map* lastRow(Vey_auxParts* collection) {
  U_array* rows = rowsOf(collection->editSession());
  return rows->length() > 0 ? rows->mapAtIndexZ(rows->length() - 1) : nullptr;
}

// The keys of a stored row that are not the store's bookkeeping.
std::set<std::string> partKeys(U_map* row) {
  std::set<std::string> keys;
  for (U_mapIterator it = row->begin(); !it.atEnd(); it.next()) {
    std::string key = u8(it.getKey().getSymbolZ()->name_);
    // A key whose value is undefined counts as absent, so a row of sid, partNumber and an
    // undefined size gives just partNumber.
    if (key != "sid" && key != "k_localSelected" && it.getValue().isDefined()) keys.insert(key);
  }
  return keys;
}

// Catch runs the body again for each section, so my effects is selected anew and starts with no
// rows in each of them.
TEST_CASE("part commands: addPart by description and count", "[collections]") {
  CollectionsFixture f;
  REQUIRE(isOk(f.selectParts(3)));
  SECTION("a description with a count of 3 adds one row of a new number") {
    CHECK(isOk(f.addPart(u"[3 :inputDescription \"3\\\" Red Peony\"]")));
    REQUIRE(numRows(f.mine()) == 1);
    U_map* row = lastRow(f.mine());
    // The command makes the number itself, so the test can ask only that there is one. The type is
    // not in the text either, yet the row comes out as a shell.
    CHECK(row->symbolAtKey(S::partNumber.get()) != nullptr);
    CHECK(row->symbolAtKey(S::partType.get()) == S::shell.get());
  }
  SECTION("a count without a part adds blank rows to the active collection") {
    CHECK(isOk(f.addPart(u"[3]")));
    CHECK(numRows(f.mine()) == 3);
    REQUIRE(isOk(f.selectParts(1)));
    // The generic effects may hold rows already, so the two blank rows are counted from here, not
    // from zero.
    const uint32_t generic = numRows(f.generic());
    CHECK(isOk(f.addPart(u"[2]")));
    CHECK(numRows(f.generic()) == generic + 2);
  }
  SECTION("a form's part number stays") {
    // The spaces around F-7 are part of the expected number: the form's text is stored untrimmed.
    // The description is also remembered as a per-user setting, to prefill the form.
    CHECK(isOk(f.addPart(u"[:formValues [[description \"red peony\"] [partNumber \"  F-7 \"] [collection 3]]]")));
    REQUIRE(numRows(f.mine()) == 1);
    CHECK(u8(lastRow(f.mine())->symbolAtKey(S::partNumber.get())->name_) == "  F-7 ");
    U_val stored = f.app->face().perUserSettingValue(S::defaultCreateEffectFormDescription.get());
    CHECK(u8(stored.stringOrArrayStringBuffer()) == "red peony");
  }
  SECTION("a blank part number gets a new one") {
    U_val args = U::read(u"[:formValues [[description \"red peony\"] [partNumber \"\"]]]");
    // The outer index 1 is the list of form values, the next 1 its partNumber pair, and
    // setAtIndex(1) replaces that pair's value. Real tab and newline characters go in this way
    // without depending on the reader's escapes.
    args.getArrayZ()->arrayAtIndexZ(1)->arrayAtIndexZ(1)->setAtIndex(1, U_val::newText(u" \t\n"));
    // This form names no collection, so the row goes to the active one, my effects.
    CHECK(isOk(f.addPart(args)));
    REQUIRE(numRows(f.mine()) == 1);
    CHECK(u8(lastRow(f.mine())->symbolAtKey(S::partNumber.get())->name_) != " \t\n");
  }
  SECTION("an id that names no collection") {
    CHECK(isError(f.addPart(u"[:formValues [[description \"red peony\"] [collection 77]]]")));
    // The row must not fall back to the active collection when the id is unknown.
    CHECK(numRows(f.mine()) == 0);
  }
}

TEST_CASE("part commands: addPart with the rack form", "[collections]") {
  CollectionsFixture f;
  // The test never selects a collection, so [collection 3] alone sends the rack to my effects. The
  // size and tube count given for row 1 come back as numTubes 5 and as the remembered text "50mm 5
  // tubes".
  const char16_t* form =
      u"[:formValues [[numRows 1] [row1 true] [numTubes1 5] [tubeSize1 \"50mm\"] [partNumber R5] [collection 3]]]";
  SECTION("a rack row and the stored structure") {
    CHECK(isOk(f.addPart(form)));
    REQUIRE(numRows(f.mine()) == 1);
    U_map* row = lastRow(f.mine());
    CHECK(row->symbolAtKey(S::partType.get()) == S::rack.get());
    CHECK(row->valAtKey(S::numTubes.get()).getIntZ() == 5);
    U_val stored = f.app->face().perUserSettingValue(S::defaultCreateRackFormDescription.get());
    CHECK(u8(stored.stringOrArrayStringBuffer()) == "50mm 5 tubes");
  }
  SECTION("without :edit the rack keeps its description") {
    CHECK(isOk(f.addPart(form)));
    // This is the counterpart of the :edit section, whose allowed keys leave description out.
    CHECK(partKeys(lastRow(f.mine())).count("description") == 1);
  }
  SECTION("with :edit only the five keys (and the table's own defaults)") {
    U_val args = U::read(form);
    // The keyword goes behind the form values, so both sections share one form text.
    args.push(U_val(S::kw_edit.get()));
    CHECK(isOk(f.addPart(args)));
    REQUIRE(numRows(f.mine()) == 1);
    // The check runs one way: a stored key outside this set fails, while an allowed key that the
    // row lacks does not. Defaults that the table fills in therefore have to be listed here too.
    const std::set<std::string> allowed = {"partNumber", "vdl",           "size",       "partType",
                                           "numTubes",   "internalDelay", "numDevices", "duration"};
    U_map* row = lastRow(f.mine());
    for (const std::string& key : partKeys(row)) {
      INFO(key);
      CHECK(allowed.count(key) == 1);
    }
    CHECK(row->valAtKey(S::duration.get()).getIntZ() == 0);
    CHECK(u8(row->symbolAtKey(S::partNumber.get())->name_) == "R5");
  }
}

TEST_CASE("part commands: addPart to the show's own parts needs a show", "[collections]") {
  CollectionsFixture f;
  // Without a show the answer is undefined, not the error that an unknown id such as 77 gives.
  CHECK(f.addPart(u"[:formValues [[description \"red peony\"] [collection 2]]]").isUndefined());
  Vey_show* show = f.newShow();
  CHECK(isOk(f.addPart(u"[2 :formValues [[description \"red peony\"] [partNumber S9] [collection 2]]]")));
  // Collection 2 is active afterwards although the test never calls selectParts.
  CHECK(f.app->activePartsCollectionId() == 2);
  CHECK(show->tables().partNumbersMap()->mapAtKey(sym(u"S9")) != nullptr);
}

TEST_CASE("part commands: addToPerShowParts", "[collections]") {
  CollectionsFixture f;
  // No show is open yet, and here that is an error, unlike addPart, which answers undefined.
  CHECK(isError(f.addToPerShowParts(u"[[A]]")));
  f.put(f.mine(), u"C1", u"red peony");
  Vey_show* show = f.newShow();
  f.putOwn(show, u"C2", u"green peony");
  f.putOwn(show, u"C3", u"blue peony");
  K_rowStoreApi* store = show->tables().session(Vey_tables::KindParts)->rowStore();
  // The row count and the undo count are both taken after the setup, because putOwn has already
  // put C2 and C3 into the show.
  const uint32_t before = rowsOf(show->tables().session(Vey_tables::KindParts))->length();
  const int steps = store->numUndoSteps();
  CHECK(isOk(f.addToPerShowParts(u"[[C1 C2 C3 NEW1 NEW2 7] :fillMissingSuggestedFields]")));
  // The three new rows are C1, NEW1 and NEW2: the show holds C2 and C3 already, and the integer 7
  // is not a part number symbol.
  CHECK(rowsOf(show->tables().session(Vey_tables::KindParts))->length() == before + 3);
  // The whole list is one undo step, not one for each row added.
  CHECK(store->numUndoSteps() == steps + 1);
  U_map* held = show->tables().partNumbersMap()->mapAtKey(sym(u"C1"));
  REQUIRE(held);
  CHECK(u8(held->symbolAtKey(S::description.get())->name_) == "red peony");
  U_map* fresh = show->tables().partNumbersMap()->mapAtKey(sym(u"NEW1"));
  REQUIRE(fresh);
  // No collection holds NEW1, so even with :fillMissingSuggestedFields its row has a number and no
  // description.
  CHECK(fresh->valAtKey(S::description.get()).isUndefined());
  CHECK(isError(f.addToPerShowParts(u"[]")));
  // A bare symbol is accepted in place of a list, also for a number the show holds by now.
  CHECK(isOk(f.addToPerShowParts(u"[C1]")));
}

TEST_CASE("part commands: the lookup's precedence", "[collections]") {
  CollectionsFixture f;
  f.put(f.generic(), u"X", u"generic text");
  f.put(f.mine(), u"M", u"mine text");
  const int32_t file = f.newFile(false);
  f.put(f.byId(file), u"X", u"file text");
  REQUIRE(isOk(f.selectParts(3)));
  U_map* row = nullptr;
  int32_t id = 0;
  // My effects is active but has no X, so the search goes on, and the effects file is reached
  // before the generic effects.
  REQUIRE(f.registry->lookupPart(sym(u"X"), &row, &id) == Ok);
  CHECK(id == file);
  REQUIRE(isOk(f.selectParts(1)));
  REQUIRE(f.registry->lookupPart(sym(u"X"), &row, &id) == Ok);
  // The active collection comes first: with the generic effects selected, their X wins over the
  // file's.
  CHECK(id == 1);
  CHECK(u8(row->symbolAtKey(S::description.get())->name_) == "generic text");
  row = nullptr;
  // The values set here show that a miss, answered by 1, leaves the caller's id alone instead of
  // clearing it.
  id = -1;
  CHECK(f.registry->lookupPart(sym(u"none"), &row, &id) == 1);
  CHECK(row == nullptr);
  CHECK(id == -1);

  SECTION("an own inventory that is not the master stands behind its master") {
    // The first argument makes an inventory the company's own and the second makes it the master,
    // so the branch is own but not master, and the last one belongs to another company.
    const int32_t branch = f.newInventory(true, false);
    const int32_t master = f.newInventory(true, true);
    const int32_t other = f.newInventory(false, false);
    f.put(f.byId(branch), u"Y", u"branch text");
    f.put(f.byId(master), u"Y", u"master text");
    f.put(f.byId(branch), u"Z", u"branch only");
    f.put(f.byId(branch), u"W", u"branch too");
    f.put(f.byId(other), u"W", u"other company");
    REQUIRE(isOk(f.selectParts(branch)));
    // The branch is active and holds Y, yet the master's row is the answer.
    REQUIRE(f.registry->lookupPart(sym(u"Y"), &row, &id) == Ok);
    CHECK(id == master);
    // A part that only the branch holds is not found at all, even with the branch active. W shows
    // the same from the other side: the branch has it too, but the other company's inventory
    // answers.
    CHECK(f.registry->lookupPart(sym(u"Z"), &row, &id) == 1);
    REQUIRE(f.registry->lookupPart(sym(u"W"), &row, &id) == Ok);
    CHECK(id == other);
  }
}

TEST_CASE("part commands: selectParts and the effect chooser's collection", "[collections]") {
  CollectionsFixture f;
  CHECK(isOk(f.selectParts(2)));
  CHECK(f.app->activePartsCollectionId() == 2);
  // Id 2 stands for the show's own parts, which are no collection object, so the pointer is null
  // while the id is 2. Code that asks for the active collection has to expect this.
  CHECK(f.app->collections()->activePartsCollection() == nullptr);
  // The first effects file would get id 4, but none is open, so the call fails and the earlier
  // selection stays.
  CHECK(isError(f.selectParts(4)));
  CHECK(f.app->activePartsCollectionId() == 2);
  CHECK(isOk(f.selectParts(3)));
  CHECK(f.app->collections()->activePartsCollection() == f.mine());

  const int32_t first = f.newFile(), second = f.newFile();
  REQUIRE(isOk(f.selectParts(first)));
  // Closing acts on the active file, so first has to be selected before it. Its id then names
  // nothing.
  REQUIRE(f.registry->closeActiveEffectsFile() == Ok);
  CHECK(isOk(f.chooserSelect(second)));
  CHECK(f.registry->effectChooserPartsId() == second);
  CHECK(isOk(f.chooserSelect(first)));
  // An id that cannot be used is answered with ok and ignored, so the chooser keeps second. That
  // differs from selectParts, which answers an error.
  CHECK(f.registry->effectChooserPartsId() == second);
  // Here 2 is ignored because no show is open; after newShow the same call is taken.
  for (int32_t ignored : {-1, 0, 2}) {
    CHECK(isOk(f.chooserSelect(ignored)));
    CHECK(f.registry->effectChooserPartsId() == second);
  }
  f.newShow();
  CHECK(isOk(f.chooserSelect(2)));
  CHECK(f.registry->effectChooserPartsId() == 2);
}

// Script rows of the part numbers, added to the active show's script.
void addEvents(Vey_show* show, std::initializer_list<const char16_t*> numbers) {
  U_val rows = U_val::newArray();
  int32_t time = 1000;
  for (const char16_t* number : numbers) {
    // Times rise by 1000 in the order of the list, so P, Q gives P at 1000 and Q at 2000, and a
    // test can address an event by its position in the list.
    rows.push(U_val::newMap({S::partNumber, U_val(sym(number)), S::actionTime, U_val(time)}));
    time += 1000;
  }
  REQUIRE(show->tables().session(Vey_tables::KindScript)->insertRowMaps(rows.getArrayZ()) == Ok);
}

TEST_CASE("part commands: replacePart", "[collections]") {
  CollectionsFixture f;
  // The command works on the active show's script, so without a show it is an error.
  CHECK(isError(f.replacePart(U::read(u"[P]"))));
  Vey_show* show = f.newShow();
  // P stands at rows 0, 2, 3 and 5, and Q at rows 1 and 4. The sections below rely on these
  // positions.
  addEvents(show, {u"P", u"Q", u"P", u"P", u"Q", u"P"});
  Vey_editSessionApi* script = show->tables().session(Vey_tables::KindScript);

  SECTION(":selectAllEventsUsingPart counts and selects exactly those events") {
    U_val answer = f.replacePart(U::read(u"[P :selectAllEventsUsingPart]"));
    REQUIRE(answer.isInt());
    CHECK(answer.getIntZ() == 4);
    U_array* rows = rowsOf(script);
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      // The comparison works both ways: a P row left unselected fails, and so does a Q row that is
      // selected.
      CHECK(K_rowStoreApi::isRowSelected(row) == (row->symbolAtKey(S::partNumber.get()) == sym(u"P")));
    }
    CHECK(isError(f.replacePart(U::read(u"[{} :selectAllEventsUsingPart]"))));
  }
  SECTION("a part no collection holds joins the show and one undo takes both back") {
    U_array* rows = rowsOf(script);
    K_rowStoreApi* store = script->table()->rowStore();
    // Whatever selection the insert left is dropped first, so that exactly one event, the Q in row
    // 1, is open to replacement.
    store->unselectAllRows();
    store->selectRow(rows->mapAtIndexZ(1));
    const int steps = store->numUndoSteps();
    CHECK(isOk(f.replacePart(U::read(u"[NEWPART]"))));
    CHECK(rows->mapAtIndexZ(1)->symbolAtKey(S::partNumber.get()) == sym(u"NEWPART"));
    CHECK(show->tables().partNumbersMap()->mapAtKey(sym(u"NEWPART")) != nullptr);
    // Two tables change, the script and the show's own parts, but the script's store counts one
    // step.
    CHECK(store->numUndoSteps() == steps + 1);
    REQUIRE(store->undoOrRedo(false) == Ok);
    // The rows are fetched again after the undo instead of being read through the earlier pointer.
    CHECK(rowsOf(script)->mapAtIndexZ(1)->symbolAtKey(S::partNumber.get()) == sym(u"Q"));
    CHECK(show->tables().partNumbersMap()->mapAtKey(sym(u"NEWPART")) == nullptr);
  }
  SECTION("a part row replaces the selected events' part") {
    U_array* rows = rowsOf(script);
    K_rowStoreApi* store = script->table()->rowStore();
    store->unselectAllRows();
    store->selectRow(rows->mapAtIndexZ(0));
    // The argument is a whole part row here, not a number. R2 is in no collection beforehand, and
    // the event still takes its number.
    U_val args = U_val::newArray({part(u"R2", u"red peony")});
    CHECK(isOk(f.replacePart(args)));
    CHECK(rows->mapAtIndexZ(0)->symbolAtKey(S::partNumber.get()) == sym(u"R2"));
    CHECK(isError(f.replacePart(U::read(u"[[not a part]]"))));
  }
}

TEST_CASE("part commands: the rack lists and their versions", "[collections]") {
  CollectionsFixture f;
  U_array *generic = nullptr, *other = nullptr;
  int32_t genericVersion = 0, otherVersion = 0;
  // The lists and versions are outputs of this call, so a test has to call it again after a change
  // before reading them. The 0 stands for no show.
  auto lists = [&] { REQUIRE(f.app->face().rackParts(0, &generic, &genericVersion, &other, &otherVersion) == Ok); };
  auto rack = [](const char16_t* number) {
    return U_val::newMap({S::partNumber, U_val(sym(number)), S::partType, U_val(S::rack.get()), S::description,
                          U_val(sym(u"( 5 x 3\" )"))});
  };
  auto add = [&](Vey_auxParts* c, const U_val& row) {
    REQUIRE(sessionOf(c)->addPart(row.getMapZ(), false, true) == Ok);
  };
  lists();
  // Racks that the generic effects already contain are counted first, and the later lengths build
  // on that number.
  const uint32_t shipped = generic->length();
  add(f.generic(), rack(u"GR-A"));
  add(f.generic(), rack(u"SAME"));
  lists();
  CHECK(other->length() == 0);
  CHECK(generic->length() == shipped + 2);
  const int32_t v0 = otherVersion;
  // Asking again without a change must keep the version, or a caller that compares versions would
  // rebuild its list for nothing.
  lists();
  CHECK(otherVersion == v0);

  add(f.mine(), rack(u"SAME"));
  lists();
  CHECK(otherVersion == v0 + 1);
  REQUIRE(other->length() == 1);
  // The generic list loses SAME once my effects has a rack of that number: shipped + 2 - 1. Adding
  // to one collection can therefore shorten the other list.
  CHECK(generic->length() == shipped + 1);
  // Index shipped is the first place after the racks that were there before, which GR-A keeps.
  CHECK(generic->mapAtIndexZ(shipped)->symbolAtKey(S::partNumber.get()) == sym(u"GR-A"));
  // Only the generic effects change: the rack of my effects stays theirs.
  add(f.generic(), rack(u"GR-B"));
  lists();
  CHECK(otherVersion == v0 + 1);
  // These are the shipped racks plus GR-A and GR-B; SAME is still held back.
  CHECK(generic->length() == shipped + 2);
  for (uint32_t i = 0; i < generic->length(); ++i)
    CHECK(generic->mapAtIndexZ(i)->symbolAtKey(S::partNumber.get()) != sym(u"SAME"));
  // A show's own racks count for that show.
  Vey_show* show = f.newShow();
  U_val own = rack(u"OWN");
  REQUIRE(show->parts().addToPerShowParts(own.getMapZ(), false, true) == Ok);
  REQUIRE(f.app->face().rackParts(show->instanceNumber(), &generic, &genericVersion, &other, &otherVersion) == Ok);
  CHECK(otherVersion == v0 + 2);
  // The two are SAME from my effects and OWN from the show.
  CHECK(other->length() == 2);
  // A new effects file moves the other list too.
  f.newFile(false);
  lists();
  // Since the previous call the show asked for went back to 0 and a file was opened, and the
  // version rises by one in all. The file has no rack, so the version can move without a new
  // entry.
  CHECK(otherVersion == v0 + 3);
}

TEST_CASE("part commands: the selectors' choices and the name prefixes", "[collections]") {
  CollectionsFixture f;
  const int32_t file = f.newFile(false);
  // The modified mark is what puts the " *" behind the file's name in the choices below.
  dynamic_cast<Vey_effectCollection*>(f.byId(file))->markModified();
  f.newInventory(false, false);
  CHECK(stringified(f.registry->partsCollectionOptions(true)) ==
        "[[1 \"||Generic effects\"] [3 \"||My effects\"] [4 \"Unnamed effects file *\"] [1000004 \"Unnamed network "
        "inventory\"]]");
  f.newShow();
  // Two things differ from the first list: the argument false drops the generic effects, and the
  // open show brings in entry 2, which stands after 3 and not in order of id.
  CHECK(stringified(f.registry->partsCollectionOptions(false)) ==
        "[[3 \"||My effects\"] [2 \"||Per-show effects\"] [4 \"Unnamed effects file *\"] [1000004 \"Unnamed "
        "network inventory\"]]");
  CHECK(u8(f.registry->blueprintNamePrefix()) == "Blueprint-");
  CHECK(u8(f.registry->positionNamePrefix()) == "Pos-");
}

TEST_CASE("part commands: a show's own parts brought in line with the collections", "[collections]") {
  CollectionsFixture f;
  f.put(f.generic(), u"U1", u"generic text");
  f.put(f.mine(), u"U1", u"mine text");
  f.put(f.mine(), u"U2", u"mine two");
  Vey_show* show = f.newShow();
  f.putOwn(show, u"U1", u"show text");
  f.putOwn(show, u"U2", u"mine two");
  f.putOwn(show, u"U3", u"nobody's");
  REQUIRE(isOk(f.selectParts(3)));
  // Starting at -1 makes a count that was never written visible.
  int32_t count = -1;
  // With true the call only counts: U1 still has the show's text afterwards. With false it writes,
  // and reports the same count.
  REQUIRE(f.registry->updatePerShowEffects(show, &count, true) == Ok);
  const int32_t differing = count;
  // U1 differs for certain. U2 has the same description, but other fields of its row may differ,
  // so the count is not fixed at 1.
  CHECK(differing >= 1);
  CHECK(u8(show->tables().partNumbersMap()->mapAtKey(sym(u"U1"))->symbolAtKey(S::description.get())->name_) ==
        "show text");
  REQUIRE(f.registry->updatePerShowEffects(show, &count, false) == Ok);
  CHECK(count == differing);
  // Both collections hold U1; my effects is active, so its text is taken.
  CHECK(u8(show->tables().partNumbersMap()->mapAtKey(sym(u"U1"))->symbolAtKey(S::description.get())->name_) ==
        "mine text");
  REQUIRE(f.registry->updatePerShowEffects(show, &count, true) == Ok);
  CHECK(count == 0);
  // No collection holds U3, so the update has nothing to copy and leaves the row as it was.
  CHECK(show->tables().partNumbersMap()->mapAtKey(sym(u"U3"))->symbolAtKey(S::description.get()) == sym(u"nobody's"));
  // With the generic effects active they come first.
  REQUIRE(isOk(f.selectParts(1)));
  REQUIRE(f.registry->updatePerShowEffects(show, &count, false) == Ok);
  CHECK(u8(show->tables().partNumbersMap()->mapAtKey(sym(u"U1"))->symbolAtKey(S::description.get())->name_) ==
        "generic text");
  // The show's own lookup goes through the application's registry.
  U_map* row = nullptr;
  int source = 0;
  REQUIRE(show->parts().lookupPartNumber(sym(u"U2"), &row, &source) == Ok);
  // The source is a collection id. U2 is in my effects and in the show, and the collection is
  // named first; U3 is in the show alone and gives 2.
  CHECK(source == 3);
  REQUIRE(show->parts().lookupPartNumber(sym(u"U3"), &row, &source) == Ok);
  CHECK(source == 2);
}

}  // namespace

namespace {

using namespace collectionsTest;

TEST_CASE("part commands: the effect of the selected event", "[collections]") {
  CollectionsFixture f;
  std::u16string name;
  // A 1 means there is nothing to select. It is the answer without a show, without a selected
  // event, and for an event whose part is found nowhere.
  CHECK(f.registry->selectEffectReferencedByScriptEvent(&name, true) == 1);
  f.put(f.mine(), u"E1", u"red peony");
  const int32_t file = f.newFile(false);
  f.put(f.byId(file), u"E2", u"blue peony");
  Vey_show* show = f.newShow();
  f.putOwn(show, u"E3", u"green peony");
  U_val events = U_val::newArray({U_val::newMap({S::partNumber, U_val(sym(u"E1")), S::actionTime, U_val(1000)}),
                                  U_val::newMap({S::partNumber, U_val(sym(u"E2")), S::actionTime, U_val(2000)}),
                                  U_val::newMap({S::partNumber, U_val(sym(u"E3")), S::actionTime, U_val(3000)}),
                                  U_val::newMap({S::partNumber, U_val(sym(u"E9")), S::actionTime, U_val(4000)})});
  Vey_editSessionApi* script = show->tables().session(Vey_tables::KindScript);
  REQUIRE(script->insertRowMaps(events.getArrayZ()) == Ok);
  K_rowStoreApi* store = script->table()->rowStore();
  // The old selection is cleared first, so the question is about a single event.
  auto selectEvent = [&](uint32_t i) {
    store->unselectAllRows();
    store->selectRow(rowsOf(script)->mapAtIndexZ(i));
  };
  store->unselectAllRows();
  CHECK(f.registry->selectEffectReferencedByScriptEvent(&name, true) == 1);
  // The names below depend on this choice: E1 lies in the active collection and gives an empty
  // name, while E2 and E3 lie elsewhere and give the name of their collection.
  REQUIRE(isOk(f.selectParts(3)));
  struct Case {
    uint32_t event;
    const char* name;
  };
  for (Case c : {Case{0, ""}, Case{1, "Unnamed effects file"}, Case{2, "Per-show effects"}}) {
    selectEvent(c.event);
    REQUIRE(f.registry->selectEffectReferencedByScriptEvent(&name, true) == Ok);
    CHECK(u8(name) == c.name);
  }
  selectEvent(3);
  CHECK(f.registry->selectEffectReferencedByScriptEvent(&name, true) == 1);

  selectEvent(1);
  // With true the calls above just reported a name. With false the collection becomes active and
  // the part's row is selected, and the name may be null.
  REQUIRE(f.registry->selectEffectReferencedByScriptEvent(nullptr, false) == Ok);
  CHECK(f.app->activePartsCollectionId() == file);
  U_map* row = f.byId(file)->partNumberMap()->mapAtKey(sym(u"E2"));
  CHECK(K_rowStoreApi::isRowSelected(row));
  // The effect chooser's row: the show's own parts with a show, else the
  // chooser's collection.
  CHECK(f.registry->effectChooserPartRow(U_val(sym(u"E3"))) != nullptr);
  // My effects holds E1, but with a show open the chooser looks in the show's own parts, where it
  // is missing.
  CHECK(f.registry->effectChooserPartRow(U_val(sym(u"E1"))) == nullptr);
  // clearSelections: the active collection loses its selection.
  REQUIRE(f.registry->clearSelections() == Ok);
  CHECK_FALSE(K_rowStoreApi::isRowSelected(row));
}

}  // namespace

namespace {

using namespace collectionsTest;

TEST_CASE("part commands: the part under the cursor of a parts window of its own", "[collections]") {
  CollectionsFixture f;
  // The interface is looked up and asked anew on each call, so one lambda serves before and after
  // the window is detached.
  auto best = [&] {
    U_val none = U::read(u"[]");
    return f.base.api<K_bestSelectedOrBoxedPartApi>(u"bestSelectedOrBoxedPartApi")
        ->bestSelectedOrBoxedPartForScript(none.getArrayZ());
  };
  REQUIRE(isOk(f.selectParts(3)));
  f.put(f.mine(), u"B1", u"red peony");
  f.put(f.mine(), u"B2", u"blue peony");
  // In the app window the parts give no answer.
  CHECK(best().isUndefined());
  f.app->arrangements()->detachOrReattachWindowType(S::parts.get(), true);
  REQUIRE(f.app->isWindowTypeDetached(S::parts.get()));
  K_rowStoreApi* store = f.mine()->editSession()->table()->rowStore();
  store->unselectAllRows();
  // Being detached is not enough; without a selected row there is still no answer.
  CHECK(best().isUndefined());
  store->selectRow(f.mine()->partNumberMap()->mapAtKey(sym(u"B2")));
  // The answer is the row's map, not just its part number.
  U_val row = best();
  REQUIRE(row.isMap());
  CHECK(row.getMapZ()->symbolAtKey(S::partNumber.get()) == sym(u"B2"));
}

}  // namespace
