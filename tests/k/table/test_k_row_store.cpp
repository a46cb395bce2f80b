// The row store: sids and selection counts, synthetic rows, keyed tables,
// removal by identity, shared state maps and change tracking; undo and redo
// as script records, their folding, the stores they target, and records that
// fail or whose store is gone; the store as scripts reach it.
#include <catch.hpp>

#include <functional>
#include <string>
#include <vector>

#include "k/k_test_support.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_undo_saved_point.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A store released at the end of the test.
struct Store {
  // Held by pointer so that destroy() can release the store in the middle of a test. It sets the
  // pointer to null, which tells the destructor that nothing is left to release.
  K_rowStoreApi* s = new K_rowStoreApi();
  Store() = default;
  // A store on a shared state map, set up as a show sets up its tables.
  Store(U_map* state, const char16_t* rowsKey, const char16_t* countKey, U_symbol* indexKey = nullptr,
        U_symbol* keyProperty = nullptr) {
    // The state map comes first, because init names entries of that map and initState works on
    // them. Stores given the same map use different keys for rows and counts but the same keys for
    // undo and redo, so they share one history.
    s->setStateMap(state);
    s->init(U::internSymbol(rowsKey), U::internSymbol(countKey), indexKey, keyProperty, S::undoStack.get(),
            S::redoStack.get(), S::undoState.get());
    s->initState();
  }
  ~Store() {
    if (s) s->release();
  }
  K_rowStoreApi* operator->() { return s; }
  void destroy() {
    s->release();
    s = nullptr;
  }
};

U_val readValue(const char16_t* text) {
  U_val v = U::read(text);
  REQUIRE(v.isDefined());
  return v;
}

std::string printed(const U_val& v) {
  // The text made is the caller's, so its characters are copied into the string before it is
  // released.
  U_array* text = U::newStringifiedText(v);
  std::string out = U_string::toUtf8String(text->stringBuffer());
  U_array::release(text);
  return out;
}

// The stacks are looked up in the state map and not in the store, so for two stores on one map
// this gives the same array.
U_array* undoStack(K_rowStoreApi* store) { return store->stateMap()->arrayAtKey(S::undoStack.get()); }
U_array* redoStack(K_rowStoreApi* store) { return store->stateMap()->arrayAtKey(S::redoStack.get()); }

// An undo record is a script call held as an array, with the function's symbol first. What is no
// array has no verb and gives nullptr.
U_symbol* verbOf(const U_val& record) { return record.isArray() ? record.getArrayZ()->symbolAtIndexZ(0) : nullptr; }

// The rows array a record quotes: [verb store [quote rows] ...].
U_array* quotedRows(const U_val& record) {
  // Index 2 of the record is [quote rows], and index 1 of that is the rows array. If the record
  // does not have this shape, the answer is nullptr.
  U_array* quote = record.isArray() ? record.getArrayZ()->arrayAtIndexZ(2) : nullptr;
  return quote ? quote->arrayAtIndexZ(1) : nullptr;
}

int sidAt(K_rowStoreApi* store, uint32_t i) { return store->rows()->mapAtIndexZ(i)->valAtKey(S::sid.get()).getIntZ(); }

// Both rows carry k_selected false, a property that resembles the store's own selection flag but
// must not act as one. Only the first has a weight.
const char16_t kTwoRows[] = u"[{[color red] [weight 10] [k_selected false]} {[color green] [k_selected false]}]";

// out, when given, receives the rows that were really stored, which in a keyed store can be fewer
// than the text holds.
void addText(K_rowStoreApi* store, const char16_t* text, U_val* out = nullptr) {
  U_val rows = readValue(text);
  REQUIRE(store->addRows(out, rows.getArrayZ()) == Ok);
}

// A keyed store over its own state map: key property name, index nameIndex.
struct KeyedStore : Store {
  KeyedStore() {
    // The index map has to be in the state map under the key that init is then told to use. The
    // second name passed to init is the row property that serves as the key.
    s->stateMap()->setAtKey(U::internSymbol(u"nameIndex"), U_val::newMap());
    s->init(S::rows.get(), S::numSelectedRows.get(), U::internSymbol(u"nameIndex"), U::internSymbol(u"name"),
            S::undoStack.get(), S::redoStack.get(), S::undoState.get());
  }
};

}  // namespace

TEST_CASE("row store: a new store and two added rows", "[k][table][rowStore]") {
  Store store;
  CHECK(store->numSelectedRows() == 0);
  CHECK(store->nextSid() == 1);
  CHECK(store->rows()->length() == 0);
  CHECK(undoStack(store.s)->length() == 0);
  CHECK(redoStack(store.s)->length() == 0);
  // With no rows there is nothing to select, and the call must not count as a change.
  store->selectAllRows();
  CHECK(store->dataChangeCount() == 0);
  CHECK(store->changeCount() == 0);

  U_val added;
  addText(store.s, kTwoRows, &added);
  REQUIRE(store->rows()->length() == 2);
  REQUIRE(added.getArrayZ()->length() == 2);
  for (uint32_t i = 0; i < 2; ++i) {
    U_map* row = store->rows()->mapAtIndexZ(i);
    // The added list holds the stored maps themselves, so a caller can go on working with those
    // rows without searching for them.
    CHECK(row == added.getArrayZ()->mapAtIndexZ(i));
    CHECK(row->valAtKey(S::k_localSelected.get()).isBool());
    // Added rows start out selected, by the store's own flag, although k_selected says false.
    CHECK(K_rowStoreApi::isRowSelected(row));
    // The unrelated k_selected entry stays an ordinary property.
    U_symbol* kSelected = U::internSymbol(u"k_selected");
    CHECK(row->valAtKey(kSelected).isBool());
    CHECK_FALSE(row->boolAtKey(kSelected));
    CHECK(sidAt(store.s, i) == int(i) + 1);
  }
  CHECK(store->numSelectedRows() == 2);
  CHECK(store->nextSid() == 3);
  int changes = store->changeCount();
  store->selectAllRows();
  // Selecting rows that are all selected already changes nothing, so the change count stays as it
  // was.
  CHECK(store->changeCount() == changes);
  CHECK(store->numSelectedRows() == 2);

  store->unselectAllRows();
  U_map* first = store->rows()->mapAtIndexZ(0);
  CHECK(store->numSelectedRows() == 0);
  CHECK_FALSE(K_rowStoreApi::isRowSelected(first));
  CHECK(K_rowStoreApi::hasRowSelectionFlag(first));
  // Unselecting both rows counts as one change and not as one per row. It is no data change
  // either: dataChangeCount is still 1, from the addition.
  CHECK(store->changeCount() == changes + 1);
  CHECK(store->dataChangeCount() == 1);

  // A row without a selection flag is not selected by selectRow.
  first->setAtKey(S::k_localSelected.get(), U_val());
  CHECK_FALSE(K_rowStoreApi::hasRowSelectionFlag(first));
  store->selectRow(first);
  CHECK_FALSE(K_rowStoreApi::isRowSelected(first));
  CHECK(store->numSelectedRows() == 0);
  // A flag that is present but false makes the row selectable again. Writing it into the map
  // leaves the count at 0, and selectRow is what raises it to 1.
  first->setAtKey(S::k_localSelected.get(), U_val(false));
  CHECK(K_rowStoreApi::hasRowSelectionFlag(first));
  store->selectRow(first);
  CHECK(store->numSelectedRows() == 1);
  store->unselectRow(first);
  CHECK(store->numSelectedRows() == 0);
}

TEST_CASE("row store: a synthetic row selects through its originals", "[k][table][rowStore]") {
  Store store;
  addText(store.s, kTwoRows);
  U_val synthetic = readValue(u"{[k_originals foo] [color blue] [k_selected true]}");
  U_map* row = synthetic.getMapZ();
  // Replaces the placeholder foo with a clone of the rows array. The clone is a new list of the
  // same row maps, so a change made through the synthetic row reaches the stored rows.
  row->setAtKey(S::k_originals.get(), U_val(false, store->rows()->newClone()));
  // Full selection is judged by the originals, both of which were selected when they were added.
  CHECK(K_rowStoreApi::isRowFullySelected(row));
  // Passed on to both originals, which takes the store's count from 2 to 0.
  store->setRowSelected(row, false);
  CHECK(store->numSelectedRows() == 0);
  CHECK_FALSE(K_rowStoreApi::isRowSelected(store->rows()->mapAtIndexZ(0)));
  CHECK_FALSE(K_rowStoreApi::isRowSelected(store->rows()->mapAtIndexZ(1)));
  // Its own flag is no selection of any stored row.
  row->setAtKey(S::k_localSelected.get(), U_val(true));
  CHECK(store->numSelectedRows() == 0);
  CHECK_FALSE(K_rowStoreApi::isRowSelected(row));
  CHECK_FALSE(K_rowStoreApi::isPlainRowSelected(row));
  // The row's own flag is seen by isRowLocalSelected alone of these three. The other two still
  // answer false, since the originals are unselected.
  CHECK(K_rowStoreApi::isRowLocalSelected(row));
  U_array* originals = K_rowStoreApi::newOriginalRows(row);
  CHECK(originals->length() == 2);
  U_array::release(originals);
  // Neither stored row is synthetic and both are unselected by now, so the first one is found.
  CHECK(K_rowStoreApi::firstSyntheticOrUnselectedRow(store->rows()) == store->rows()->mapAtIndexZ(0));
}

TEST_CASE("row store: a keyed store refuses duplicate and missing keys", "[k][table][rowStore]") {
  struct Case {
    const char* name;
    const char16_t* rows;
  };
  const Case cases[] = {
      {"a key already indexed", u"[{[name a] [color blue]}]"},
      {"no key", u"[{[color blue]}]"},
      {"a key of no usable kind", u"[{[name 1.5]}]"},
  };
  for (const Case& c : cases) {
    // Catch runs the test case again for each section, so the sections do not share a store and
    // the order of the cases does not matter.
    SECTION(c.name) {
      KeyedStore store;
      addText(store.s, u"[{[name a] [color red]}]");
      redoStack(store.s)->push(U_val(S::ok.get()));
      int steps = store->numUndoSteps();
      U_val added;
      addText(store.s, c.rows, &added);
      // A refused row is no error: addRows answers Ok, and the row is simply missing from the
      // added list.
      CHECK(added.getArrayZ()->length() == 0);
      CHECK(store->rows()->length() == 1);
      CHECK(store->numUndoSteps() == steps + 1);
      // The first addition made steps equal to 1, so the new record is at index 1. It is a
      // removeRows with an empty rows list, and undoing it takes nothing out.
      U_val record = undoStack(store.s)->valAtIndex(uint32_t(steps));
      CHECK(verbOf(record) == S::removeRows.get());
      CHECK(quotedRows(record)->length() == 0);
      CHECK(redoStack(store.s)->length() == 0);
    }
  }
}

TEST_CASE("row store: setRowsProps spreads the last props map and keeps keys", "[k][table][rowStore]") {
  SECTION("one props map for three rows") {
    Store store;
    addText(store.s, u"[{[n 1]} {[n 2]} {[n 3]}]");
    // Clears the selection first, so that the count of 3 below can come only from the true passed
    // to setRowsProps.
    store->unselectAllRows();
    U_val props = readValue(u"[{[color red]}]");
    // There is one props map for three rows. The last map serves the rows that have none of their
    // own, and the result is the number of rows changed.
    CHECK(store->setRowsProps(store->rows(), props.getArrayZ(), true) == 3);
    for (uint32_t i = 0; i < 3; ++i) CHECK(store->rows()->mapAtIndexZ(i)->symbolAtKey(S::color.get()) == S::red.get());
    CHECK(store->numSelectedRows() == 3);
    U_val record = undoStack(store.s)->valAtIndex(undoStack(store.s)->length() - 1);
    CHECK(printed(record).find("[setRowsProps ") == 0);
  }
  struct Case {
    const char* name;
    const char16_t* props;
    int changed;
    const char* colorAfter;
    const char* indexedAsB;  // the row the index holds at b
  };
  // A key that another row holds, or one of no usable kind, refuses the whole props map: the
  // colour stays red and the count is 0. The row's own key is no clash and lets the colour
  // through.
  const Case cases[] = {
      // A pasted line that restates the row's own key keeps its other cells.
      {"the row's own key", u"[{[name a] [color blue]}]", 1, "blue", "b"},
      {"a key another row holds", u"[{[name b] [color blue]}]", 0, "red", "b"},
      {"a new key", u"[{[name c] [color blue]}]", 1, "blue", "b"},
      {"a key of no usable kind", u"[{[name 2.5] [color blue]}]", 0, "red", "b"},
  };
  for (const Case& c : cases) {
    SECTION(c.name) {
      KeyedStore store;
      addText(store.s, u"[{[name a] [color red]} {[name b] [color green]}]");
      U_map* a = store->rows()->mapAtIndexZ(0);
      U_val rows = U_val::newArray({U_val(a)});
      U_val props = readValue(c.props);
      CHECK(store->setRowsProps(rows.getArrayZ(), props.getArrayZ(), false) == c.changed);
      CHECK(u8(a->symbolAtKey(S::color.get())->name_) == c.colorAfter);
      U_map* index = store->keyIndex();
      // Whatever was tried on row a, the index entry at b must still lead to the row named b.
      CHECK(index->mapAtKey(U::internSymbol(u"b"))->symbolAtKey(U::internSymbol(u"name"))->name_ ==
            std::u16string(u"b"));
      // The key is read after the change. For "a new key" it is c, so the index must have moved
      // row a to its new key, while in the other cases it is still a.
      U_val key = a->valAtKey(U::internSymbol(u"name"));
      CHECK(index->mapAtKey(key) == a);
    }
  }
}

TEST_CASE("row store: removal by identity, shared sids, change tracking", "[k][table][rowStore]") {
  SECTION("an equal copy is not the row") {
    Store store;
    addText(store.s, kTwoRows);
    // The clone has the same entries, the sid included, but it is a different map. Rows are
    // matched by identity, so removing the copy removes nothing.
    U_val copy(false, store->rows()->mapAtIndexZ(0)->newClone());
    CHECK(store->removeRows(U_val::newArray({copy}).getArrayZ()) == 0);
    CHECK(store->rows()->length() == 2);
    CHECK(store->removeRows(U_val::newArray({U_val(store->rows()->mapAtIndexZ(0))}).getArrayZ()) == 1);
    CHECK(store->rows()->length() == 1);
    CHECK(store->numSelectedRows() == 1);
  }
  SECTION("two stores on one state map") {
    U_val state = U_val::newMap();
    // Rows and selection counts have keys of their own, while the sids and the undo stack come
    // from the shared state map.
    Store a(state.getMapZ(), u"aRows", u"numSelectedA");
    Store b(state.getMapZ(), u"bRows", u"numSelectedB");
    addText(a.s, u"[{[x 1]}]");
    addText(b.s, u"[{[x 2]} {[x 3]}]");
    addText(a.s, u"[{[x 4]}]");
    // The sids follow the order of the additions across both stores: a gets 1, b gets 2 and 3, and
    // a gets 4. The three additions also make three undo steps on the one shared stack.
    CHECK(sidAt(a.s, 0) == 1);
    CHECK(sidAt(b.s, 0) == 2);
    CHECK(sidAt(b.s, 1) == 3);
    CHECK(sidAt(a.s, 1) == 4);
    CHECK(a->numSelectedRows() == 2);
    CHECK(b->numSelectedRows() == 2);
    CHECK(a->numUndoSteps() == 3);
  }
  SECTION("changed or added rows of a keyed store") {
    Store plain;
    // This map is the caller's memory between calls. Each successful call compares the rows with
    // it and brings it up to date, so the same map has to be passed again.
    U_val counts = U_val::newMap();
    U_val out = U_val::newMap();
    {
      LogCapture log;
      // Changes are reported by key, so a store without a key index answers 1, and it does so
      // without logging.
      CHECK(plain->getNextChangedOrAddedRows(out.getMapZ(), counts.getMapZ(), false) == 1);
      CHECK_FALSE(log.contains("getNextChangedOrAddedRows"));
    }
    KeyedStore store;
    addText(store.s, u"[{[name a]} {[name b]}]");
    {
      LogCapture log;
      CHECK(store->getNextChangedOrAddedRows(out.getMapZ(), counts.getMapZ(), false) == Ok);
      // An empty counts map makes every row look new, and the store notes that in the log while
      // still answering Ok.
      CHECK(log.contains("getNextChangedOrAddedRows() passing in 0 changeCounts"));
      CHECK(log.contains("k_row_store_api"));
    }
    CHECK(out.getMapZ()->length() == 2);
    CHECK(out.getMapZ()->mapAtKey(U::internSymbol(u"a")) == store->rows()->mapAtIndexZ(0));
    CHECK(counts.getMapZ()->length() == 2);
    U_val again = U_val::newMap();
    // Nothing has changed since the counts were filled, so the second call reports no row.
    CHECK(store->getNextChangedOrAddedRows(again.getMapZ(), counts.getMapZ(), false) == Ok);
    CHECK(again.getMapZ()->length() == 0);
    // A change of b is reported once.
    U_val rows = U_val::newArray({U_val(store->rows()->mapAtIndexZ(1))});
    store->setRowsProps(rows.getArrayZ(), readValue(u"[{[color red]}]").getArrayZ(), false);
    U_val changed = U_val::newMap();
    CHECK(store->getNextChangedOrAddedRows(changed.getMapZ(), counts.getMapZ(), false) == Ok);
    CHECK(changed.getMapZ()->length() == 1);
    CHECK(changed.getMapZ()->containsKey(U_val(U::internSymbol(u"b"))));
  }
}

TEST_CASE("row store: rows handed over are kept themselves only where a copy would be the same",
          "[k][table][rowStore]") {
  // Each row goes once through takeRows and, built again, once through
  // addRows into a second store: both stores must hold the same rows, and
  // the first the very map only where no one else could see a change of it.
  U_symbol* label = U::internSymbol(u"label");
  U_symbol* list = U::internSymbol(u"list");
  int object = 0;
  struct Case {
    const char* what;
    // Builds the row, and puts into keep whatever a second holder is to go on holding. It runs
    // twice per case, so the two stores get separate rows of equal content.
    std::function<void(U_map*, U_val* keep)> fill;
    // Whether takeRows must store the very map it was given.
    bool taken;
  };
  // A row is kept itself when its values are plain or held by it alone. A second holder of the row
  // or its text, a list of values, a map inside or an attached object makes the store take a copy
  // instead.
  const std::vector<Case> cases = {
      {"numbers, a symbol and a text of its own",
       [&](U_map* row, U_val*) {
         row->setAtKey(S::name.get(), U_val(U::internSymbol(u"peony")));
         row->setAtKey(U::internSymbol(u"count"), U_val(3));
         row->setAtKey(U::internSymbol(u"price"), U_val(5.5));
         row->setAtKey(label, U_val::newText(u"red"));
       },
       true},
      {"a list of numbers of its own",
       [&](U_map* row, U_val*) {
         U_val numbers(false, new U_array);
         numbers.getArrayZ()->pushInt(4);
         numbers.getArrayZ()->pushInt(5);
         row->setAtKey(list, numbers);
       },
       true},
      {"a row someone else holds", [&](U_map* row, U_val* keep) { *keep = U_val(row); }, false},
      {"a text someone else holds",
       [&](U_map* row, U_val* keep) {
         *keep = U_val::newText(u"shared");
         row->setAtKey(label, *keep);
       },
       false},
      {"a list of values", [&](U_map* row, U_val*) { row->setAtKey(list, readValue(u"[a b]")); }, false},
      {"a map inside", [&](U_map* row, U_val*) { row->setAtKey(list, readValue(u"{[a 1]}")); }, false},
      {"an object map", [&](U_map* row, U_val*) { row->attachObject(U::internSymbol(u"testThing"), &object, nullptr); },
       false},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    Store taking, copying;
    U_val keptByTaking, keptByCopying;
    U_val given(false, new U_map);
    c.fill(given.getMapZ(), &keptByTaking);
    // Remembers the address for the comparison below. It is a bare pointer on purpose, because a
    // counted reference would make the test itself another holder of the row.
    U_map* givenMap = given.getMapZ();
    U_val takenRows = U_val::newArray({given});
    // Drops this reference so that the array alone holds the row. Left in place, it would make the
    // rows that should be taken look shared.
    given = U_val();
    U_val copy(false, new U_map);
    c.fill(copy.getMapZ(), &keptByCopying);
    U_val copiedRows = U_val::newArray({copy});
    copy = U_val();

    U_val added;
    REQUIRE(taking->takeRows(&added, takenRows.getArrayZ()) == Ok);
    REQUIRE(copying->addRows(nullptr, copiedRows.getArrayZ()) == Ok);
    REQUIRE(taking->rows()->length() == 1);
    U_map* stored = taking->rows()->mapAtIndexZ(0);
    // Compares addresses: the stored row must be the given map exactly where the case expects it
    // to be taken.
    CHECK((stored == givenMap) == c.taken);
    CHECK(added.getArrayZ()->mapAtIndexZ(0) == stored);
    // Both stores are new and give the sid 1, so the printed rows have to match in full, whichever
    // way the row came in.
    CHECK(printed(U_val(taking->rows())) == printed(U_val(copying->rows())));
    CHECK(K_rowStoreApi::isRowSelected(stored));
    CHECK(taking->numSelectedRows() == 1);
    CHECK(taking->nextSid() == 2);
    // What another holder sees is never touched by the store.
    if (keptByTaking.isMap()) CHECK_FALSE(keptByTaking.getMapZ()->valAtKey(S::sid.get()).isDefined());
    // Where a second holder has the text, the stored row must have a text of its own, or a later
    // change of one would show in the other.
    if (keptByTaking.isArray()) CHECK(stored->valAtKey(label).getArrayZ() != keptByTaking.getArrayZ());
    // The caller's array going does not take the stored row with it.
    takenRows = U_val();
    // Printed again once the handed-over array is gone, which shows that the store holds its own
    // reference to the row.
    CHECK(printed(U_val(taking->rows())) == printed(U_val(copying->rows())));
    // Undone and redone, the row comes back as it was stored.
    REQUIRE(taking->undoOrRedo(false) == Ok);
    CHECK(taking->rows()->length() == 0);
    REQUIRE(taking->undoOrRedo(true) == Ok);
    CHECK(printed(U_val(taking->rows())) == printed(U_val(copying->rows())));
  }
}

TEST_CASE("row store: a keyed store takes handed-over rows as it adds them", "[k][table][rowStore]") {
  KeyedStore store;
  addText(store.s, u"[{[name a]}]");
  // In order: a key already stored, no key, a new key b, and b once more. The third row is the one
  // that gets in.
  U_val rows = readValue(u"[{[name a] [n 1]} {[n 2]} {[name b] [n 3]} {[name b] [n 4]}]");
  U_map* b = rows.getArrayZ()->mapAtIndexZ(2);
  REQUIRE(store->takeRows(nullptr, rows.getArrayZ()) == Ok);
  // The duplicate key, the missing key and the second b are skipped.
  REQUIRE(store->rows()->length() == 2);
  // The new row follows the stored a, and it is the handed-over map itself and not a copy.
  CHECK(store->rows()->mapAtIndexZ(1) == b);
  U_map* found = nullptr;
  REQUIRE(store->findRowByKey(U_val(U::internSymbol(u"b")), &found) == Ok);
  CHECK(found == b);
  // Of the two rows named b the first wins, so n is 3 and not 4.
  CHECK(found->valAtKey(U::internSymbol(u"n")).getIntZ() == 3);
}

TEST_CASE("row store undo: an addition undone and redone", "[k][table][rowStore][undo]") {
  Store store;
  addText(store.s, kTwoRows);
  U_map* first = store->rows()->mapAtIndexZ(0);
  U_map* second = store->rows()->mapAtIndexZ(1);
  // false undoes and true redoes. Undoing runs the removeRows record left by the addition, and
  // what that run does is recorded on the redo stack as its inverse, an addRows.
  REQUIRE(store->undoOrRedo(false) == Ok);
  CHECK(store->rows()->length() == 0);
  CHECK(store->numSelectedRows() == 0);
  CHECK(undoStack(store.s)->length() == 0);
  REQUIRE(redoStack(store.s)->length() == 1);
  U_val record = redoStack(store.s)->valAtIndex(0);
  CHECK(printed(record).find("[addRows {") == 0);
  CHECK(printed(record).find(" [quote [{") != std::string::npos);
  CHECK(printed(record).back() == ']');
  // Index 1 of a record is the object map of the store it works on, which is how a record on a
  // shared stack finds its own store.
  CHECK(record.getArrayZ()->mapAtIndexZ(1) == store->objectMap());
  // The record holds the row maps themselves. That is why the redo below brings back the same
  // pointers, with the same sids, and does not build new rows.
  CHECK(quotedRows(record)->mapAtIndexZ(0) == first);
  // The state has to return to this value after an undo, because it decides where the next change
  // is recorded.
  CHECK(store->stateMap()->symbolAtKey(S::undoState.get()) == S::doingForTheFirstTime.get());

  REQUIRE(store->undoOrRedo(true) == Ok);
  REQUIRE(store->rows()->length() == 2);
  CHECK(store->rows()->mapAtIndexZ(0) == first);
  CHECK(store->rows()->mapAtIndexZ(1) == second);
  CHECK(sidAt(store.s, 0) == 1);
  CHECK(sidAt(store.s, 1) == 2);
  CHECK(store->numSelectedRows() == 2);
  // Rows that come back keep the sids 1 and 2, so no new ones are used up and the next is still 3.
  CHECK(store->nextSid() == 3);
  REQUIRE(undoStack(store.s)->length() == 1);
  CHECK(verbOf(undoStack(store.s)->valAtIndex(0)) == S::removeRows.get());
  CHECK(redoStack(store.s)->length() == 0);
  // With an empty redo stack there is nothing to do, and the answer is 1.
  CHECK(store->undoOrRedo(true) == 1);

  // A new change after an undo ends what could be redone.
  REQUIRE(store->undoOrRedo(false) == Ok);
  CHECK(redoStack(store.s)->length() == 1);
  addText(store.s, u"[{[color blue]}]");
  CHECK(redoStack(store.s)->length() == 0);
  // clearUndoStack leaves the redo stack.
  REQUIRE(store->undoOrRedo(false) == Ok);
  CHECK(redoStack(store.s)->length() == 1);
  store->clearUndoStack();
  CHECK(undoStack(store.s)->length() == 0);
  CHECK(redoStack(store.s)->length() == 1);
}

// A removal undone gives each row back as it was taken out: a row the user
// had unselected must not come back selected.
TEST_CASE("row store undo: a removal comes back with its selection", "[k][table][rowStore][undo]") {
  Store store;
  addText(store.s, kTwoRows);
  U_map* first = store->rows()->mapAtIndexZ(0);
  // Leaves one of the two rows selected, so that a restored selection can be told from one where
  // both rows come back selected as new.
  REQUIRE(store->unselectRow(first) == Ok);
  REQUIRE(store->numSelectedRows() == 1);
  const std::string before = printed(U_val(store->rows()));
  // The list to remove is a clone, so it does not shrink along with the store's own rows.
  U_array* all = store->rows()->newClone();
  REQUIRE(store->removeRows(all) == 2);
  U_array::release(all);
  CHECK(store->numSelectedRows() == 0);
  REQUIRE(store->undoOrRedo(false) == Ok);
  CHECK(printed(U_val(store->rows())) == before);
  CHECK(store->numSelectedRows() == 1);
  CHECK_FALSE(K_rowStoreApi::isRowSelected(store->rows()->mapAtIndexZ(0)));
  CHECK(K_rowStoreApi::isRowSelected(store->rows()->mapAtIndexZ(1)));
  // Redone and undone again: the same rows, the same selection.
  REQUIRE(store->undoOrRedo(true) == Ok);
  CHECK(store->rows()->length() == 0);
  REQUIRE(store->undoOrRedo(false) == Ok);
  CHECK(printed(U_val(store->rows())) == before);
  CHECK(store->numSelectedRows() == 1);
}

TEST_CASE("row store undo: combined steps", "[k][table][rowStore][undo]") {
  Store store;
  addText(store.s, u"[{[name a]}]");
  U_map* a = store->rows()->mapAtIndexZ(0);
  // The second of three steps: add a, colour it red, add b. The tests below depend on this order.
  store->setRowProps(a, readValue(u"{[color red]}").getMapZ(), false);
  addText(store.s, u"[{[name b]}]");
  U_array* undo = undoStack(store.s);
  // Kept as values so that the records can still be recognised once the stack has been merged. r1
  // is the oldest.
  U_val r1 = undo->valAtIndex(0), r2 = undo->valAtIndex(1), r3 = undo->valAtIndex(2);

  SECTION("three into one, undone and redone") {
    CHECK(store->combineUndoSteps(3) == 3);
    REQUIRE(undo->length() == 1);
    U_array* progn = undo->arrayAtIndexZ(0);
    REQUIRE(progn->length() == 4);
    CHECK(progn->symbolAtIndexZ(0) == S::progn.get());
    // The records stand newest first because the progn runs from left to right: b has to go before
    // the colour is undone, and the colour before a is removed.
    CHECK(progn->arrayAtIndexZ(1) == r3.getArrayZ());
    CHECK(progn->arrayAtIndexZ(2) == r2.getArrayZ());
    CHECK(progn->arrayAtIndexZ(3) == r1.getArrayZ());

    REQUIRE(store->undoOrRedo(false) == Ok);
    CHECK(store->rows()->length() == 0);
    // Row a had no colour before the step, so undoing it takes the property away again.
    CHECK(a->valAtKey(S::color.get()).isUndefined());
    REQUIRE(redoStack(store.s)->length() == 1);
    U_val inverse = redoStack(store.s)->valAtIndex(0);
    REQUIRE(inverse.getArrayZ()->length() == 4);
    CHECK(verbOf(inverse) == S::progn.get());
    // Newest first: the inverse of r1, the last one undone, leads.
    CHECK(verbOf(inverse.getArrayZ()->valAtIndex(1)) == S::addRows.get());
    CHECK(quotedRows(inverse.getArrayZ()->valAtIndex(1))->mapAtIndexZ(0) == a);
    CHECK(verbOf(inverse.getArrayZ()->valAtIndex(2)) == S::setRowsProps.get());
    CHECK(verbOf(inverse.getArrayZ()->valAtIndex(3)) == S::addRows.get());

    REQUIRE(store->undoOrRedo(true) == Ok);
    REQUIRE(store->rows()->length() == 2);
    CHECK(store->rows()->mapAtIndexZ(0) == a);
    CHECK(a->symbolAtKey(S::color.get()) == S::red.get());
    CHECK(undo->length() == 1);
    CHECK(verbOf(undo->valAtIndex(0)) == S::progn.get());
  }
  SECTION("counts that merge nothing, and more than there are") {
    // Counts of 1 and 0 are answered as they are and leave the three steps alone.
    CHECK(store->combineUndoSteps(1) == 1);
    CHECK(store->combineUndoSteps(0) == 0);
    CHECK(undo->length() == 3);
    store->clearUndoStack();
    undo->push(r1);
    undo->push(r2);
    // Asked for five steps where there are two, it merges those two and answers the number really
    // merged.
    CHECK(store->combineUndoSteps(5) == 2);
    CHECK(undo->length() == 1);
  }
  SECTION("a progn among them is spliced") {
    CHECK(store->combineUndoSteps(2) == 2);
    // The first call merged r3 and r2, so this one merges that progn with r1. The result is the
    // flat [progn r3 r2 r1] and not a progn inside another.
    CHECK(store->combineUndoSteps(2) == 2);
    REQUIRE(undo->length() == 1);
    U_array* progn = undo->arrayAtIndexZ(0);
    REQUIRE(progn->length() == 4);
    for (uint32_t i = 1; i < 4; ++i) CHECK(verbOf(progn->valAtIndex(i)) != S::progn.get());
    CHECK(progn->arrayAtIndexZ(3) == r1.getArrayZ());
  }
}

TEST_CASE("row store undo: the saved point, reached again by undo and redo", "[k][table][rowStore][undo]") {
  // Steps: S saves (marks the point), a adds a row of a new name, u undoes,
  // r redoes, m merges the newest two steps, c empties the undo stack.
  struct Row {
    const char* steps;
    bool reached;
  };
  // Depth alone cannot decide these cases. After "aSua" the stack holds one step, as it did at the
  // save, but the row is n1 where n0 was saved, so the point does not count as reached.
  const Row rows[] = {
      {"", false},
      {"S", true},
      {"Sa", false},
      {"Sau", true},
      {"Saur", false},
      {"Sauru", true},
      {"aSu", false},
      {"aSur", true},
      {"Saua", false},
      {"Sauau", true},
      // A first-time change below the point ends the way back to it.
      {"aSua", false},
      {"aSuau", false},
      {"aSuaur", false},
      // Merged steps: above the point, ending at it, or across it.
      {"Saam", false},
      {"Saamu", true},
      {"aaSm", true},
      {"aaSmu", false},
      {"aaSmur", true},
      {"aSam", false},
      {"aSamu", false},
      // The stack emptied at the point keeps it; emptied under it, loses it.
      {"aSc", true},
      {"aSca", false},
      {"aScau", true},
      {"aSuc", false},
  };
  for (const Row& r : rows) {
    INFO("steps '" << r.steps << "'");
    Store store;
    int next = 0;
    std::vector<std::string> saved;
    // Reads the store by reference, so each call gives the names as they are at that moment, in
    // row order.
    auto names = [&] {
      std::vector<std::string> out;
      for (uint32_t i = 0; i < store->rows()->length(); ++i)
        out.push_back(printed(store->rows()->mapAtIndexZ(i)->valAtKey(S::name.get())));
      return out;
    };
    for (const char* c = r.steps; *c; ++c) {
      switch (*c) {
        case 'S':
          K_undoSavedPoint::mark(*store.s);
          saved = names();
          break;
        // The counter gives each added row a name of its own, n0, n1 and so on, so a row added
        // later cannot pass for a saved one. It makes a single digit, which allows ten additions
        // in one string.
        case 'a': addText(store.s, (u"[{[name n" + std::u16string(1, char16_t(u'0' + next++)) + u"]}]").c_str()); break;
        case 'u': REQUIRE(store->undoOrRedo(false) == Ok); break;
        case 'r': REQUIRE(store->undoOrRedo(true) == Ok); break;
        // Requires that two steps were there to merge, so an m too early in a string fails here.
        case 'm': REQUIRE(store->combineUndoSteps(2) == 2); break;
        case 'c': store->clearUndoStack(); break;
      }
    }
    CHECK(K_undoSavedPoint::reached(*store.s) == r.reached);
    // Where the point counts as reached, the rows are the saved ones.
    if (r.reached) CHECK(names() == saved);
  }
}

TEST_CASE("row store undo: stores of one history share its saved point", "[k][table][rowStore][undo]") {
  U_val state = U_val::newMap();
  Store first(state.getMapZ(), u"firstRows", u"numFirst");
  Store second(state.getMapZ(), u"secondRows", u"numSecond");
  addText(first.s, u"[{[name a]}]");
  // Marked through the second store and read through the first: the point belongs to the shared
  // history and not to one store.
  K_undoSavedPoint::mark(*second.s);
  CHECK(K_undoSavedPoint::reached(*first.s));
  addText(second.s, u"[{[name b]}]");
  CHECK_FALSE(K_undoSavedPoint::reached(*first.s));
  // Undoing the second table's step through the first store's history.
  REQUIRE(first->undoOrRedo(false) == Ok);
  // The first store's undo ran a record that names the second store, so it is the second store's
  // row that went.
  CHECK(second->rows()->length() == 0);
  CHECK(K_undoSavedPoint::reached(*first.s));
  CHECK(K_undoSavedPoint::reached(*second.s));
  // A first-time change of the first table below the point ends it for both.
  REQUIRE(first->undoOrRedo(false) == Ok);
  // The stack is as deep again as when the point was marked, but its step is a different one, so
  // the point cannot be reached any more.
  addText(first.s, u"[{[name c]}]");
  CHECK_FALSE(K_undoSavedPoint::reached(*second.s));
}

TEST_CASE("row store undo: the stores a step targets", "[k][table][rowStore][undo]") {
  U_val state = U_val::newMap();
  Store a(state.getMapZ(), u"aRows", u"numSelectedA");
  Store b(state.getMapZ(), u"bRows", u"numSelectedB");
  addText(a.s, u"[{[x 1]} {[x 2]}]");
  addText(b.s, u"[{[x 3]}]");
  // The second argument chooses the stack: false looks at the newest undo step, true at the newest
  // redo step. The newest undo step is the addition to b, and nothing can be redone yet.
  CHECK(a->lastUndoStepTargets(b.s, false));
  CHECK_FALSE(a->lastUndoStepTargets(a.s, false));
  CHECK_FALSE(a->lastUndoStepTargets(a.s, true));

  // A sibling's record leaves this store's selection.
  REQUIRE(a->undoOrRedo(false) == Ok);
  CHECK(b->rows()->length() == 0);
  // The step belonged to b, so both rows of a stay selected.
  CHECK(a->numSelectedRows() == 2);
  CHECK(a->lastUndoStepTargets(b.s, true));

  // Its own record unselects its rows first: an undone addition leaves none.
  addText(a.s, u"[{[x 4]}]");
  // At this point a has three selected rows. The undo clears the selection and takes the third row
  // out, which leaves two rows and none selected.
  REQUIRE(a->undoOrRedo(false) == Ok);
  CHECK(a->rows()->length() == 2);
  CHECK(a->numSelectedRows() == 0);
}

TEST_CASE("row store undo: a record that fails or whose store is gone", "[k][table][rowStore][undo]") {
  SECTION("an evaluator error part way") {
    Store store;
    addText(store.s, u"[{[x 1]}]");
    addText(store.s, u"[{[x 2]}]");
    U_array* undo = undoStack(store.s);
    // Two real records, newest first, and then a call of a function that does not exist. The
    // failure comes after both additions have already been undone.
    U_val broken = U_val::newArray({U_val(S::progn.get()), undo->valAtIndex(1), undo->valAtIndex(0),
                                    U_val::newArray({U_val(U::internSymbol(u"noSuchFunctionAnywhere"))})});
    undo->setLength(0);
    undo->push(broken);
    LogCapture log;
    // The answer is 1 although both rows are gone: the work done before the error is kept and not
    // rolled back.
    CHECK(store->undoOrRedo(false) == 1);
    CHECK(log.contains("undo failed: the record [progn] of 3 records stopped with"));
    CHECK(store->rows()->length() == 0);
    // The state has to be reset after a failure too, or the addition below would not be recorded
    // as a new change.
    CHECK(store->stateMap()->symbolAtKey(S::undoState.get()) == S::doingForTheFirstTime.get());
    REQUIRE(redoStack(store.s)->length() == 1);
    CHECK(verbOf(redoStack(store.s)->valAtIndex(0)) == S::progn.get());
    // The verb and two inverses: what had been undone by the time of the error can still be
    // redone.
    CHECK(redoStack(store.s)->arrayAtIndexZ(0)->length() == 3);
    // Later changes land where they belong again.
    addText(store.s, u"[{[x 3]}]");
    CHECK(undo->length() == 1);
    CHECK(redoStack(store.s)->length() == 0);
  }
  SECTION("a step naming a store that is gone") {
    U_val state = U_val::newMap();
    Store a(state.getMapZ(), u"aRows", u"numSelectedA");
    Store b(state.getMapZ(), u"bRows", u"numSelectedB");
    Store c(state.getMapZ(), u"cRows", u"numSelectedC");
    addText(a.s, u"[{[x 1]}]");
    addText(b.s, u"[{[x 2]}]");
    addText(c.s, u"[{[x 3]}]");
    // The merged step runs c, b, a, so the store that will be gone sits between two that are still
    // there.
    REQUIRE(a->combineUndoSteps(3) == 3);
    b.destroy();
    LogCapture log;
    // The step for b is lost and the answer is 1, but the record goes on: c was emptied before the
    // gap and a after it.
    CHECK(a->undoOrRedo(false) == 1);
    CHECK(log.contains("undo lost 1 step"));
    CHECK(a->rows()->length() == 0);
    CHECK(c->rows()->length() == 0);
    // Asked through c, this still counts the stack shared with a, from which the merged step has
    // been taken.
    REQUIRE(c->numUndoSteps() == 0);
    U_array* redo = redoStack(a.s);
    REQUIRE(redo->length() == 1);
    CHECK(verbOf(redo->valAtIndex(0)) == S::progn.get());
    // The verb and the inverses for c and a. The lost step leaves nothing to redo.
    CHECK(redo->arrayAtIndexZ(0)->length() == 3);
    CHECK(state.getMapZ()->symbolAtKey(S::undoState.get()) == S::doingForTheFirstTime.get());
  }
}

TEST_CASE("row store: scripts reach it through its object map", "[k][table][rowStore][script]") {
  Store store;
  addText(store.s, u"[{[x 1]} {[x 2]}]");
  // A script gets the store as this map, the same one that undo records name.
  U_val storeMap(store->objectMap());
  // This list still holds the row after the script has removed it, so the next call can add it
  // back.
  U_val rows = U_val::newArray({U_val(store->rows()->mapAtIndexZ(0))});
  U_evaluator* ev = new U_evaluator();
  ev->definePlatformFunctions();
  ev->setVariable(U::internSymbol(u"s"), storeMap, false);
  ev->setVariable(U::internSymbol(u"r"), rows, false);
  U_val out;
  ev->evaluateText(&out, u"[removeRows s r]");
  CHECK(out.isInt());
  CHECK(out.getIntZ() == 1);
  CHECK(store->rows()->length() == 1);
  ev->evaluateText(&out, u"[addRows s r]");
  CHECK(out.getIntZ() == 1);
  CHECK(store->rows()->length() == 2);
  // The row added back stands last, so the colour shows up at index 1 of the store.
  ev->evaluateText(&out, u"[setRowsProps s r '[{[color red]}]]");
  CHECK(out.getIntZ() == 1);
  CHECK(store->rows()->mapAtIndexZ(1)->symbolAtKey(S::color.get()) == S::red.get());
  // A map that belongs to no store gives the error symbol in place of a count.
  ev->evaluateText(&out, u"[removeRows {} r]");
  CHECK(out.getSymbolZ() == S::error.get());

  // A removed row lives on in the record that names it.
  U_map* removed = store->rows()->mapAtIndexZ(1);
  // The list is dropped before the undo, so it is not what keeps the removed row alive.
  U_val holder = U_val::newArray({U_val(removed)});
  store->removeRows(holder.getArrayZ());
  holder = U_val();
  REQUIRE(store->undoOrRedo(false) == Ok);
  // The row comes back as the same map and at the index it had.
  CHECK(store->rows()->mapAtIndexZ(1) == removed);

  // The script's variable still holds the object map after the store is gone. The call through it
  // must give the error symbol and not reach the released store.
  store.destroy();
  ev->evaluateText(&out, u"[removeRows s r]");
  CHECK(out.isSymbol());
  CHECK(out.getSymbolZ() == S::error.get());
  ev->release();
}

TEST_CASE("row store self-tests", "[k][table][rowStore][selfTest]") {
  // Both self-tests answer 0 when they pass.
  CHECK(K_rowStoreApi::testBasics() == 0);
  CHECK(K_rowStoreApi::testOriginals() == 0);
}
