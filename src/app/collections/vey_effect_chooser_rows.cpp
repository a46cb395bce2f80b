// The effect chooser's rows: the generation, the up-to-date test, the
// filter, and the show's and the chosen collection's rows in their order.
#include "app/collections/vey_effect_chooser_rows.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "app/collections/vey_parts_registry.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_filter.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// clang-format off
const U_symbolConstant* const kColumns[Vey_effectChooserRows::kNumColumns] = {
    &S::insertButton, &S::partNumber, &S::used, &S::quota, &S::qoh, &S::available, &S::description, &S::size,
    &S::color, &S::subtype, &S::duration, &S::manufacturer, &S::stdPrice, &S::category, &S::customPartField};
// clang-format on

int64_t changeCountOf(Vey_editSessionApi* session) {
  K_table* table = session ? session->table() : nullptr;
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  // -1 marks a missing session, table or store, which generation tells apart from a real count.
  return store ? store->dataChangeCount() : -1;
}

std::u16string partNumberName(U_map* row) {
  U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
  // A row without a part number gets an empty name and sorts first; collectRows drops it later.
  return number ? std::u16string(number->name_) : std::u16string();
}

}  // namespace

U_symbol* Vey_effectChooserRows::columnKey(int index) {
  return index >= 0 && index < kNumColumns ? kColumns[index]->get() : nullptr;
}

Vey_effectChooserRows::Vey_effectChooserRows(Vey_appApi* app, Vey_partsRegistryHost* host, Vey_partsRegistry* registry)
    : app_(app), host_(host), registry_(registry) {}

void Vey_effectChooserRows::reset() {
  // Clearing built_ makes the next update list the rows even if window, filter and generation are
  // the same. The kept order's filter and collection can stay, since orderKept_ alone forces a new
  // order.
  built_ = false;
  scrollPos_ = rowCount_ = 0;
  filterText_.clear();
  orderKept_ = false;
  order_.clear();
}

int32_t Vey_effectChooserRows::generation() {
  Vey_show* show = app_->activeShow();
  if (!show) return -1;
  Marks now;
  // The show's address serves as its identity, so a switch to another show counts as a change even
  // when both have equal change counts.
  now.showId = int64_t(reinterpret_cast<uintptr_t>(show));
  now.showParts = changeCountOf(show->tables().session(Vey_tables::KindParts));
  if (now.showParts < 0) return -1;
  now.showScript = changeCountOf(show->tables().session(Vey_tables::KindScript));
  Vey_auxParts* active = host_->activeCollection();
  // With a second collection chosen, both counts are folded into this one mark: 2 for the active
  // and 5 for the chosen one give 2 * 1000003 + 5 = 2000011, so a step in either moves it.
  now.collection = active ? active->dataChangeCount() : 0;
  // The collection the chooser lists may not be the active one: its changes
  // count too.
  if (Vey_auxParts* chosen = registry_->partsCollectionById(registry_->effectChooserPartsId());
      chosen && chosen != active)
    now.collection = now.collection * 1000003 + chosen->dataChangeCount();
  now.filterVersion = show->partsFacetFilter().generation;
  // The number moves only when a mark does: the first call with a show goes from 0 to 1, and a
  // repeat without changes stays at 1. After INT32_MAX it starts again at 0, because a negative
  // number would clash with the -1 for no show.
  if (!(now == marks_)) {
    marks_ = now;
    generation_ = generation_ == INT32_MAX ? 0 : generation_ + 1;
  }
  return generation_;
}

void Vey_effectChooserRows::appendHeaderRow(Vey_editSessionApi* session, U_array* rows) {
  K_table* table = session ? session->table() : nullptr;
  U_val header = U_val::newArray();
  for (int i = 0; i < kNumColumns; ++i) {
    U_val name = table ? table->translatedColumnNameValue(columnKey(i)) : U_val();
    // A name without text becomes an empty one, so the header has as many cells as there are
    // columns.
    header.push(name.getWcsPermissive() ? name : U_val::newText(u""));
  }
  rows->push(header);
}

void Vey_effectChooserRows::collectRows(Vey_editSessionApi* session, int sortKind, U_array* filter, U_map* seen,
                                        std::vector<Entry>* out) {
  K_table* table = session ? session->table() : nullptr;
  // The table's copies of the stored rows hold the derived columns (used,
  // quota, qoh, available) the chooser shows.
  U_array* stored = table ? table->storeRows() : nullptr;
  if (!stored) return;
  // Words of the filter search the rows' filter texts, which the table
  // keeps parallel to those copies.
  U_val indexes;
  if (filter && K_filter::rowFilterUsesRowTexts(filter)) indexes = table->filterTextIndexes();
  // Texts are matched to rows by index, so indexes of another length are left out altogether.
  const bool withTexts = indexes.isArray() && indexes.length() == stored->length();
  // The filter takes rows out of the array it is given, so it works on a new array and leaves the
  // table's own alone. The row maps themselves are shared, not copied.
  U_val copy = U_val::newArray(), texts = U_val::newArray();
  for (uint32_t i = 0; i < stored->length(); ++i) {
    // A skipped entry skips its text as well, which keeps copy and texts parallel.
    if (!stored->valAtIndex(i).isMap()) continue;
    copy.push(stored->valAtIndex(i));
    if (withTexts) texts.push(indexes.getArrayZ()->valAtIndex(i));
  }
  if (filter) K_filter::keepRowsPassingFilter(copy.getArrayZ(), filter, withTexts ? texts.getArrayZ() : nullptr);
  U_array* passing = copy.getArrayZ();
  // The sort keys are worked out once per row, so the comparisons need no lookups in the row maps.
  struct Sorted {
    U_map* row;
    std::u16string number;
    int32_t inserted;
  };
  std::vector<Sorted> order;
  order.reserve(passing->length());
  Vey_show* show = app_->activeShow();
  for (uint32_t i = 0; i < passing->length(); ++i) {
    U_map* row = passing->mapAtIndexZ(i);
    U_symbol* number = row->symbolAtKey(S::partNumber.get());
    order.push_back(
        {row, partNumberName(row), sortKind == 2 && show ? show->partsFacetFilter().lastInsertion(number) : 0});
  }
  std::stable_sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) { return a.number < b.number; });
  // The second sort is stable and keeps the part number order among equals: A, B, C, D last
  // inserted at 0, 7, 0, 9 come out as D, B, A, C.
  if (sortKind == 2)
    std::stable_sort(order.begin(), order.end(),
                     [](const Sorted& a, const Sorted& b) { return a.inserted > b.inserted; });
  for (const Sorted& entry : order) {
    U_symbol* number = entry.row->symbolAtKey(S::partNumber.get());
    // seen is carried from the show's rows to the collection's, so the show's own row wins over a
    // collection row of the same number.
    if (!number || seen->valAtKey(number).isDefined()) continue;
    if (!Vey_showParts::isPartType(entry.row->symbolAtKey(S::partType.get()))) continue;
    out->push_back({entry.row, table, number});
    // Marked only after the type test, so a row of another type does not hide an effect with the
    // same number.
    seen->setAtKey(number, U_val(true));
  }
}

void Vey_effectChooserRows::keepOrder(std::vector<Entry>* entries, const std::u16string& filterText,
                                      int32_t collectionId, int64_t filterVersion) {
  // A change in any of these starts a new order from the entries as they now stand, which need no
  // sorting then.
  if (!orderKept_ || filterText != orderFilter_ || collectionId != orderCollection_ ||
      filterVersion != orderFilterVersion_) {
    order_.clear();
    // Part numbers are unique here, because collectRows lets each through once, so each gets its
    // own rank.
    for (size_t i = 0; i < entries->size(); ++i) order_.emplace((*entries)[i].number, i);
    orderKept_ = true;
    orderFilter_ = filterText;
    orderCollection_ = collectionId;
    orderFilterVersion_ = filterVersion;
    return;
  }
  auto rank = [this](const Entry& e) {
    auto found = order_.find(e.number);
    // An unknown part ranks behind every known one. With A, B, C kept as 0, 1, 2, a new listing C,
    // D, A, B gives D rank 3 and comes out as A, B, C, D. Several unknown parts share that rank
    // and stay in the order of the new listing.
    return found == order_.end() ? order_.size() : found->second;
  };
  std::stable_sort(entries->begin(), entries->end(),
                   [&rank](const Entry& a, const Entry& b) { return rank(a) < rank(b); });
}

void Vey_effectChooserRows::update(U_map* data, int32_t generation, int32_t scrollPos, int32_t rowCount,
                                   const std::u16string& filterText, bool effectChooserOpen) {
  if (!data) return;
  Vey_show* show = app_->activeShow();
  // Stored on the show even when the rows turn out to be up to date.
  if (show) show->partsFacetFilter().chooserFilterText = U_val::newText(filterText.c_str());
  // The parameter generation hides the method of that name, hence this->. The parameter is the
  // number the chooser holds, now the one that holds at present.
  const int32_t now = this->generation();
  const int32_t collectionId = registry_->effectChooserPartsId();
  if (built_ && effectChooserOpen && now == generation && scrollPos == scrollPos_ && rowCount == rowCount_ &&
      collectionId == collectionId_ && filterText == filterText_)
    return;
  if (!show) return;
  Vey_editSessionApi* own = show->tables().session(Vey_tables::KindParts);
  K_table* ownTable = own ? own->table() : nullptr;
  // Leaving before built_ is set means the next call tries again.
  if (!ownTable) return;
  built_ = true;
  scrollPos_ = scrollPos;
  rowCount_ = rowCount;
  filterText_ = filterText;
  collectionId_ = collectionId;

  // The typed filter, with the words naming columns by the chooser's column
  // keys, and the column value filter's first clause.
  Vey_partsFacetFilter& facets = show->partsFacetFilter();
  // Columns set on the show's column filter take precedence; otherwise the parts table's own keys
  // are used.
  U_array* columns = facets.columnKeys.isArray() ? facets.columnKeys.getArrayZ() : ownTable->columnKeys();
  U_array *filter = nullptr, *editGroup = nullptr, *sortKeys = nullptr, *sortReversals = nullptr;
  K_filter::formattedRowFilter(&filter, &editGroup, &sortKeys, &sortReversals, filterText.c_str(), columns,
                               ownTable->translationTable(), ownTable, false);
  U_val filterHolder(false, filter);
  U_val editGroupHolder(false, editGroup), sortKeysHolder(false, sortKeys), reversalsHolder(false, sortReversals);
  if (filter && facets.phrase.isArray() && facets.phrase.getArrayZ()->length() > 0) {
    U_val columnFilter = U_val::newArray({facets.phrase});
    K_filter::appendFirstClauseTerms(filter, columnFilter.getArrayZ());
  }
  if (filter) K_filter::removeVacuousValueFilterTerms(filter);

  // The Used column counts the script's events: the script table gathers
  // them when it is brought up to date, and the parts table extends its
  // rows with them when it is; the chooser may ask before either window
  // draws.
  if (Vey_editSessionApi* script = show->tables().session(Vey_tables::KindScript); script && script->table())
    script->table()->update();
  // Both tables are updated before any row is collected, so the derived columns read below are
  // current.
  ownTable->update();
  // A window without room for a data row lists none.
  const int64_t end = int64_t(scrollPos) + rowCount - 1;
  std::vector<Entry> entries;
  if (end > 0) {
    U_val seen = U_val::newMap();
    collectRows(own, 2, filter, seen.getMapZ(), &entries);
    Vey_auxParts* collection = nullptr;
    // Any other id leaves collection null, and the chooser lists the show's own parts alone.
    if (collectionId == Vey_auxParts::kGenericEffectsId || collectionId == Vey_auxParts::kMyEffectsId ||
        collectionId >= Vey_auxParts::kFirstEffectsFileId)
      collection = registry_->partsCollectionById(collectionId);
    if (collection) collectRows(collection->editSession(), 1, filter, seen.getMapZ(), &entries);
    // Ordered as a whole before the window is cut, so that a scroll position keeps meaning the
    // same rows.
    keepOrder(&entries, filterText, collectionId, facets.generation);
  }

  U_val rows = U_val::newArray(), ids = U_val::newArray();
  if (rowCount > 0) appendHeaderRow(own, rows.getArrayZ());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    // Ids are collected for every entry, not just those in the window, so an id's index is the
    // row's position in the full list.
    ids.push(U_val(entry.number));
    // Rows outside the window are skipped before formatting, which spares the cost of their cells.
    if (int64_t(i) < scrollPos || int64_t(i) >= end) continue;
    U_val cells = U_val::newArray();
    for (int c = 0; c < kNumColumns; ++c) {
      // The icon cell is an element of its own (a td holding the icon's
      // spans): flattened to its texts it would be empty.
      const bool element = kColumns[c] == &S::insertButton;
      // Formatted by the table the entry came from, since show and collection rows belong to
      // different tables.
      U_val cell = entry.table->formattedCellValueForKey(entry.row, columnKey(c), -1, !element);
      const bool kml = element && cell.isArray() && !cell.getArrayZ()->isString();
      // A cell with neither an element nor text becomes an empty text, so later cells stay under
      // their headers.
      cells.push(kml || cell.getWcsPermissive() ? cell : U_val::newText(u""));
    }
    rows.push(cells);
  }
  // The count of all entries, not of the rows in the window.
  const int32_t counter = int32_t(entries.size());
  data->setAtKey(S::formattedRows.get(), rows);
  // The header cells carry their keys, so that a press on one opens its
  // column's menu.
  U_val keys = U_val::newArray();
  for (int i = 0; i < kNumColumns; ++i) keys.push(U_val(columnKey(i)));
  data->setAtKey(U::internSymbol(u"formattedColumnKeys"), keys);
  data->setAtKey(S::assembledRowIds.get(), ids);
  // now was taken before the tables were updated, so if an update moves a change count, the next
  // call sees a newer generation and lists again.
  data->setAtKey(S::generation.get(), U_val(now));
  data->setAtKey(S::numAssembledRows.get(), U_val(counter));
}
