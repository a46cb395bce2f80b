// Built-in self-tests of the row store: sids, selection counts, an addition
// undone and redone; and the selection of synthetic rows through their
// originals. Each answers the number of checks that failed (0: passed); a
// failing check logs what it expected.
#include "k/table/k_row_store_api.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace U_selfTest;

namespace {

// A new store holding the two rows red and green.
K_rowStoreApi* newStoreWithTwoRows() {
  // The caller owns the store and releases it. On a new store the red row gets sid 1 and the green
  // one sid 2, and both are selected as addRows leaves them, which the checks below count on.
  K_rowStoreApi* store = new K_rowStoreApi();
  U_val rows = U::read(u"[{[color red] [weight 10]} {[color green]}]");
  if (rows.isArray()) store->addRows(nullptr, rows.getArrayZ());
  return store;
}

}  // namespace

int K_rowStoreApi::testBasics() {
  int failures = 0;
  K_rowStoreApi* store = new K_rowStoreApi();
  failures += expectInt(store->nextSid(), 1, u"a new store hands out sid 1 first");
  failures += expectInt(store->numSelectedRows(), 0, u"a new store has no selected rows");
  store->release();

  store = newStoreWithTwoRows();
  // Borrowed, and read again after the undo and the redo: the checks count on the store changing
  // this array in place instead of replacing it.
  U_array* rows = store->rows();
  failures += expectInt(rows ? rows->length() : 0, 2, u"two rows added");
  failures += expectInt(store->numSelectedRows(), 2, u"added rows are selected");
  failures += expectInt(store->nextSid(), 3, u"two sids handed out");
  failures += expectInt(store->undoOrRedo(false), 0, u"the addition undoes");
  failures += expectInt(rows->length(), 0, u"the undo removes both rows");
  failures += expectInt(store->numSelectedRows(), 0, u"and their selection");
  failures += expectInt(store->undoOrRedo(true), 0, u"the undo redoes");
  failures += expectInt(rows->length(), 2, u"the redo brings both rows back");
  U_map* first = rows->mapAtIndexZ(0);
  // The undo record holds the very row maps, so the redo brings back the red row with sid 1;
  // adding it afresh would have given it a sid of 3 or more.
  failures += expectInt(first ? first->valAtKey(S::sid.get()).getIntZ() : 0, 1, u"with their own sids");
  failures += expectInt(store->numSelectedRows(), 2, u"selected");
  // The addition was one step, so the one redo has emptied the redo stack, and an empty stack
  // answers 1.
  failures += expectInt(store->undoOrRedo(true), 1, u"nothing more to redo");
  store->release();
  return failures;
}

int K_rowStoreApi::testOriginals() {
  int failures = 0;
  K_rowStoreApi* store = newStoreWithTwoRows();
  // Its own flag starts as true so that a later check can show that unselecting the row changes
  // the originals and not this flag.
  U_val synthetic = U::read(u"{[color blue] [k_localSelected true]}");
  U_array* rows = store->rows();
  if (!synthetic.isMap() || !rows) {
    store->release();
    return expect(false, u"the synthetic row reads");
  }
  // The clone holds the store's very row maps, so a flag set through the store shows in the
  // synthetic row at once. With deep copies the checks below would fail.
  synthetic.getMapZ()->setAtKey(S::k_originals.get(), U_val(false, rows->newClone()));
  U_map* row = synthetic.getMapZ();
  failures += expect(isRowSelected(row) && isRowFullySelected(row), u"both originals selected");
  failures += expect(!isPlainRowSelected(row), u"a synthetic row is never plainly selected");
  store->unselectRow(rows->mapAtIndexZ(0));
  failures += expect(isRowSelected(row) && !isRowFullySelected(row), u"one original selected");
  failures += expectInt(numSelectedOriginals(row), 1, u"one selected original");
  store->setRowSelected(row, false);
  failures += expectInt(store->numSelectedRows(), 0, u"unselecting the synthetic row unselects its originals");
  failures += expect(isRowLocalSelected(row), u"its own flag is left alone");
  store->setRowSelected(row, true);
  failures += expectInt(store->numSelectedRows(), 2, u"selecting it selects both originals");
  bool has = false;
  failures += expectInt(rowHasSid(row, 2, &has), 0, u"its originals have sids");
  failures += expect(has, u"it covers sid 2");
  store->release();
  return failures;
}

U_REGISTER_SELF_TEST(K_rowStoreApi, testBasics);
U_REGISTER_SELF_TEST(K_rowStoreApi, testOriginals);
