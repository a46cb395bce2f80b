// The selection operations of the edit session that work on its own table:
// select all and invert, click selection with the box turned into rows, the
// flight and chain counts, rows without a tube, similar position names and
// chain rows unselected. Selection lives in the rows' flags, which the row
// store keeps out of the undo history, so none of these records an undo
// step; each runs in one change scope so the table notifies once.
#include "app/session/selection/vey_session_selection.h"

#include <cstdint>
#include <string_view>

#include "app/session/chains/vey_event_grouping.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_linked_rows.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// A missing sid, a null row and a sid of the wrong type all come back through has as false.
// Callers must test it, since the number alone does not tell a missing sid from a real one.
int32_t sidOf(U_map* row, bool* has) {
  int32_t sid = 0;
  *has = row && row->valAtKey(S::sid.get()).intStrict(&sid) == Ok;
  return sid;
}

// Calls the visitor with every original of every shown row, in display order.
template <class Visit>
void forEachShownOriginal(U_array* shown, Visit visit) {
  U_array* originals = new U_array;
  for (uint32_t i = 0; shown && i < shown->length(); ++i) {
    U_map* row = shown->mapAtIndexZ(i);
    if (!row) continue;
    // The scratch array is shared by all shown rows, so it must be emptied here; otherwise the
    // originals of earlier rows would be visited again under a later index.
    originals->setLength(0);
    K_rowStoreApi::appendOriginalRows(originals, row);
    // The index passed on is that of the shown row, so several originals merged into one shown row
    // share it. The box conversion relies on this when it compares the index with the box's
    // bounds.
    for (uint32_t j = 0; j < originals->length(); ++j)
      if (U_map* original = originals->mapAtIndexZ(j)) visit(i, original);
  }
  U_array::release(originals);
}

// The stem of a position name: the text before its first digit less the
// hyphens, periods and spaces that end it. False when there is none.
constexpr size_t kStemCapacity = 100;
// "Stage-12" and "Stage 3" both give the stem "Stage" and so count as similar, while a name such
// as "12" has nothing before its first digit and gives false.
bool nameStem(U_map* row, char16_t (&stem)[kStemCapacity]) {
  U_val name = row ? row->valAtKey(S::position.get()) : U_val();
  if (!name.isSymbol()) return false;
  if (U_string::copyLeadingNonDigits(stem, kStemCapacity, name.getSymbolZ()->name_, u"-. ") != Ok) return false;
  return !U_string::isAllWhitespace(stem);
}

}  // namespace

// Works in two passes over the shown rows: the first decides between selecting and unselecting,
// the second collects the originals whose flag has to change, so that the store gets them in one
// call.
int Vey_sessionSelection::selectAll(bool invertIfAllSelected) {
  K_tableChangeScope scope(s_.table());
  U_array* shown = s_.assembledRows();
  // An empty table does not count as all selected. A merged row counts only when it is fully
  // selected, so one unselected original is enough to make the command select instead of invert.
  bool allSelected = shown && shown->length() > 0;
  for (uint32_t i = 0; allSelected && i < shown->length(); ++i)
    if (U_map* row = shown->mapAtIndexZ(i); row && !K_rowStoreApi::isRowFullySelected(row)) allSelected = false;
  bool unselect = invertIfAllSelected && allSelected;
  U_map* sids = new U_map;
  forEachShownOriginal(shown, [&](uint32_t, U_map* original) {
    bool has = false;
    int32_t sid = sidOf(original, &has);
    // Comparing with unselect picks the originals in the wrong state: the unselected ones when
    // selecting, the selected ones when unselecting.
    if (has && K_rowStoreApi::isPlainRowSelected(original) == unselect) sids->setAtKey(sid, U_val(true));
  });
  if (sids->length() > 0) s_.rowStore()->setRowsWithSidsSelected(sids, !unselect);
  U_map::release(sids);
  return Ok;
}

int Vey_sessionSelection::endBoxSelection() {
  K_tableChangeScope scope(s_.table());
  s_.table()->setBoxActive(false);
  return Ok;
}

int Vey_sessionSelection::selectIfUnselected(U_array* args) {
  K_tableChangeScope scope(s_.table());
  // With this keyword the selection is cleared first, so a row that belonged to a larger selection
  // is then found unselected and ends up selected alone. It happens before the sid is read, so a
  // list without a usable sid still clears the selection before answering 1.
  if (args && args->indexOf(U_val(S::kw_singleSelected.get())) >= 0) {
    s_.table()->leaveBox();
    s_.rowStore()->unselectAllRows();
  }
  int32_t at = args ? args->indexOf(U_val(S::kw_sid.get())) : -1;
  // The sid is the element after its keyword: with the keyword at index 2 it is read from index 3,
  // and a keyword that ends the list gives 1.
  if (at < 0 || uint32_t(at + 1) >= args->length()) return 1;
  int32_t sid = 0;
  if (args->valAtIndex(uint32_t(at + 1)).intStrict(&sid) != Ok) return 1;
  return selectSidIfUnselected(sid, true);
}

int Vey_sessionSelection::selectSidIfUnselected(int32_t sid, bool notifyDesignView) {
  K_tableChangeScope scope(s_.table());
  bool selected = false;
  // The query also serves as the check that the sid exists; when it fails, box and selection are
  // still untouched.
  if (s_.rowStore()->isSidSelected(sid, &selected) != Ok) return 1;
  if (!selected) {
    bool applied = false;
    // The box gets the first chance. Only when it does not contain the sid, or there is no usable
    // box, does the click fall back to selecting the single row.
    convertBoxToRowSelectionAtSid(sid, &applied);
    if (!applied) {
      s_.table()->leaveBox();
      s_.rowStore()->unselectAllRows();
      s_.rowStore()->setSidSelected(sid, true);
    }
  }
  // The position clicked becomes the 3D view's current one; a show without
  // a design window has no view to tell.
  Vey_designWindow* design = s_.show() ? s_.show()->designWindow() : nullptr;
  // This runs even when the row was already selected and nothing changed in the table. Only a
  // positions session reports, because the sid passed on is taken as a position's.
  if (notifyDesignView && s_.kind() == Vey_tables::KindPositions && design) design->setCurrentPosition(sid);
  return Ok;
}

int Vey_sessionSelection::convertBoxToRowSelectionAtSid(int32_t sid, bool* applied) {
  *applied = false;
  if (!s_.table()->hasBox()) return Ok;
  int32_t left = 0, top = 0, width = 0, height = 0;
  s_.table()->boxBounds(&left, &top, &width, &height);
  // Such a box has no rows to convert. The answer is Ok with applied still false, which makes the
  // caller select the single row.
  if (height == 0 || height == -1) return Ok;
  K_tableChangeScope scope(s_.table());
  U_map* sids = new U_map;
  bool found = false;
  forEachShownOriginal(s_.assembledRows(), [&](uint32_t index, U_map* original) {
    bool has = false;
    int32_t s = sidOf(original, &has);
    // The range is half open: top 4 and height 3 accept the shown indexes 4, 5 and 6. Originals
    // without a sid are skipped because the selection is set by sid.
    if (!has || int32_t(index) < top || int32_t(index) >= top + height) return;
    sids->setAtKey(s, U_val(true));
    if (s == sid) found = true;
  });
  // Box and selection change only once the sid is known to be inside; a click outside the box
  // leaves both as they were for the caller to handle.
  if (found) {
    s_.table()->leaveBox();
    s_.rowStore()->unselectAllRows();
    s_.rowStore()->setRowsWithSidsSelected(sids, true);
    *applied = true;
  }
  U_map::release(sids);
  return Ok;
}

int Vey_sessionSelection::convertBoxToRowSelection() {
  if (!s_.table()->hasBox()) return 1;
  int32_t left = 0, top = 0, width = 0, height = 0;
  s_.table()->boxBounds(&left, &top, &width, &height);
  if (height <= 0) return 1;
  K_tableChangeScope scope(s_.table());
  U_array* shown = s_.assembledRows();
  // One selected shown row is enough to clear the whole selection, and one call clears every row,
  // so the loop stops there.
  for (uint32_t i = 0; shown && i < shown->length(); ++i)
    if (U_map* row = shown->mapAtIndexZ(i); row && K_rowStoreApi::isRowSelected(row)) {
      s_.rowStore()->unselectAllRows();
      break;
    }
  s_.table()->leaveBox();
  // The last index is inclusive here, hence the minus one: top 4 and height 3 select rows 4 to 6.
  // The bounds were read before the box was left.
  s_.table()->setAssembledRowsSelected(top, top + height - 1, true);
  return Ok;
}

// The rows are grouped into flights just to count them. An empty selection is not an error: it
// skips the grouping and answers 0 with Ok. Both arrays are owned here and must be released on
// each path.
int Vey_sessionSelection::numSelectedFlights(int32_t* out, bool doNotKeepChainsAtomic) {
  *out = 0;
  U_array* selected = s_.selectedRows();
  if (!selected) return 1;
  if (selected->length() > 0) {
    U_array* flights = Vey_eventGrouping::groupEventsIntoFlights(selected, doNotKeepChainsAtomic, U_val());
    if (!flights) {
      U_array::release(selected);
      return 1;
    }
    *out = int32_t(flights->length());
    U_array::release(flights);
  }
  U_array::release(selected);
  return Ok;
}

int Vey_sessionSelection::numSelectedFlightsOrChains(int32_t* out) {
  *out = 0;
  U_array* selected = s_.selectedRows();
  if (!selected) return 1;
  U_array* chained = new U_array;
  U_array* unchained = new U_array;
  for (uint32_t i = 0; i < selected->length(); ++i) {
    U_map* row = selected->mapAtIndexZ(i);
    if (!row) continue;
    // A row counts as chained only when its chainRef reads strictly as an integer; any other value
    // sends it to the flights. Each row goes to exactly one list, so none is counted twice.
    int32_t chain = 0;
    (row->valAtKey(S::chainRef.get()).intStrict(&chain) == Ok ? chained : unchained)->pushMap(row);
  }
  U_array* chains = Vey_eventGrouping::groupEventsIntoChains(chained, true);
  // Chains need not be kept whole in this call, since the rows passed have no chain number.
  U_array* flights = Vey_eventGrouping::groupEventsIntoFlights(unchained, true, U_val());
  *out = int32_t(chains->length() + flights->length());
  U_array::release(chains);
  U_array::release(flights);
  U_array::release(chained);
  U_array::release(unchained);
  U_array::release(selected);
  return Ok;
}

// A shown row can stand for several originals and adds only the selected ones: a merged row of
// three with two selected adds 2.
int32_t Vey_sessionSelection::numRepresentedSelectedRows() {
  int32_t count = 0;
  U_array* shown = s_.assembledRows();
  for (uint32_t i = 0; shown && i < shown->length(); ++i)
    if (U_map* row = shown->mapAtIndexZ(i)) count += K_rowStoreApi::numSelectedOriginals(row);
  return count;
}

int Vey_sessionSelection::selectEventsMissingTubeAssignments() {
  K_tableChangeScope scope(s_.table());
  U_map* wanted = new U_map;
  // These are the stored rows, not the shown ones, so rows hidden by the filter change their
  // selection too.
  U_array* rows = s_.rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    bool has = false;
    int32_t sid = sidOf(row, &has);
    // The map holds true for rows to select and false for rows to unselect, so one call sets both.
    // No null check is needed, because sidOf reports no sid for a null row.
    if (has) wanted->setAtKey(sid, U_val(!row->valAtKey(S::tube.get()).isNumber()));
  }
  if (wanted->length() > 0) s_.rowStore()->applySelectionMap(wanted);
  U_map::release(wanted);
  s_.table()->invalidate(0, false, true);
  return Ok;
}

int Vey_sessionSelection::selectSimilarPositions() {
  K_tableChangeScope scope(s_.table());
  U_array* selected = s_.rowStore()->newSelectedRows();
  U_array* rows = s_.rowStore()->rows();
  char16_t stem[kStemCapacity], other[kStemCapacity];
  for (uint32_t s = 0; selected && s < selected->length(); ++s) {
    // A selected row without a stem, such as one named by digits alone, has nothing similar to it
    // and is passed over.
    if (!nameStem(selected->mapAtIndexZ(s), stem)) continue;
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      // Each view ends at the first zero, so characters left in the reused buffers by a longer
      // earlier stem do not matter. The whole stem must be equal: "Stage" does not match "Stage
      // left".
      if (row && row != selected->mapAtIndexZ(s) && nameStem(row, other) &&
          std::u16string_view(stem) == std::u16string_view(other))
        s_.rowStore()->selectRow(row);
    }
  }
  if (selected) U_array::release(selected);
  return Ok;
}

int Vey_sessionSelection::unselectChainRows() {
  K_tableChangeScope scope(s_.table());
  U_array* selected = s_.rowStore()->newSelectedRows();
  if (!selected) return 1;
  U_map* sids = new U_map;
  for (uint32_t i = 0; i < selected->length(); ++i) {
    U_map* row = selected->mapAtIndexZ(i);
    bool has = false;
    int32_t sid = sidOf(row, &has);
    // The presence of the chainRef key is enough here, whatever its value, unlike the chain count,
    // which wants an integer.
    if (has && row->containsKey(U_val(S::chainRef.get()))) sids->setAtKey(sid, U_val(true));
  }
  if (sids->length() > 0) s_.rowStore()->setRowsWithSidsSelected(sids, false);
  U_map::release(sids);
  U_array::release(selected);
  return Ok;
}

int Vey_sessionSelection::boxedRow(U_map** out) {
  *out = nullptr;
  if (!s_.table()->hasBox()) return 1;
  int32_t left = 0, top = 0, width = 0, height = 0;
  s_.table()->boxBounds(&left, &top, &width, &height);
  U_array* shown = s_.assembledRows();
  // Only the top of the box is tested; its height plays no part in finding the row.
  if (!shown || top < 0 || uint32_t(top) >= shown->length()) return 1;
  U_map* row = shown->mapAtIndexZ(uint32_t(top));
  U_array* originals = row ? K_rowStoreApi::newOriginalRows(row) : nullptr;
  if (originals && originals->length() > 0) *out = K_linkedRows::storedRowOf(originals->mapAtIndexZ(0));
  if (originals) U_array::release(originals);
  return *out ? Ok : 1;
}

int Vey_sessionSelection::firstSelectedPlainRow(U_map** out) {
  *out = nullptr;
  forEachShownOriginal(s_.assembledRows(), [&](uint32_t, U_map* original) {
    // The walk cannot be stopped early, so the test on out keeps the first match and ignores later
    // ones.
    if (!*out && K_rowStoreApi::isPlainRowSelected(original)) *out = K_linkedRows::storedRowOf(original);
  });
  return *out ? Ok : 1;
}

// Judges the shown row as a whole and returns its stored row, whereas firstSelectedPlainRow looks
// at the single originals behind it.
U_map* Vey_sessionSelection::firstSelectedRow() {
  U_array* shown = s_.assembledRows();
  for (uint32_t i = 0; shown && i < shown->length(); ++i)
    if (U_map* row = shown->mapAtIndexZ(i); row && K_rowStoreApi::isRowSelected(row))
      return K_linkedRows::storedRowOf(row);
  return nullptr;
}

int Vey_sessionSelection::scrollToFirstSelectedRow() {
  K_tableChangeScope scope(s_.table());
  U_array* shown = s_.assembledRows();
  for (uint32_t i = 0; shown && i < shown->length(); ++i)
    if (U_map* row = shown->mapAtIndexZ(i); row && K_rowStoreApi::isRowSelected(row))
      return s_.table()->scrollRowIntoView(int32_t(i), false);
  return 1;
}

// Only an empty name counts as lacking; a name made of spaces does not, although
// selectedPartNumbers leaves such a name out.
bool Vey_sessionSelection::rowLacksPartNumber(U_map* row) {
  U_val partNumber = row ? row->valAtKey(S::partNumber.get()) : U_val();
  return !partNumber.isSymbol() || partNumber.getSymbolZ()->name_[0] == 0;
}

// The map removes duplicates: three selected rows with the same part number leave one entry. The
// caller owns the map, which is empty when nothing qualifies.
U_map* Vey_sessionSelection::selectedPartNumbers() {
  U_map* parts = new U_map;
  U_array* selected = s_.rowStore()->newSelectedRows();
  for (uint32_t i = 0; selected && i < selected->length(); ++i) {
    U_val partNumber = selected->mapAtIndexZ(i)->valAtKey(S::partNumber.get());
    if (partNumber.isSymbol() && !U_string::isAllWhitespace(partNumber.getSymbolZ()->name_))
      parts->setAtKey(partNumber, U_val(true));
  }
  if (selected) U_array::release(selected);
  return parts;
}
