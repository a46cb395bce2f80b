// The show's own effects kept tidy: quotas cleared (with the effects that
// held nothing else removed), effects no event uses removed, the counts the
// metrics command reports, and a part number resolved for the application's
// part lookups.
#include <map>
#include <vector>

#include "app/show/parts/vey_part_columns.h"
#include "app/show/vey_show.h"
#include "u/value/u_symbols.h"

namespace {

using UseCounts = std::map<U_symbol*, int>;

// Every parts row's part number (rows without one passed over), each with the
// number of script rows that use it.
UseCounts useCounts(U_array* partsRows, U_array* scriptRows) {
  UseCounts counts;
  for (uint32_t i = 0; partsRows && i < partsRows->length(); ++i) {
    U_map* row = partsRows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    // emplace leaves an existing entry alone, so parts rows with the same number share one count.
    if (number) counts.emplace(number, 0);
  }
  for (uint32_t i = 0; scriptRows && i < scriptRows->length(); ++i) {
    U_map* row = scriptRows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    // Numbers missing from the parts table are passed over, not added. Parts A and B with script
    // rows A, A and C give A 2 and B 0.
    auto found = number ? counts.find(number) : counts.end();
    if (found != counts.end()) ++found->second;
  }
  return counts;
}

// The row must not be null. A row without a part number counts as unused.
int useCountOf(const UseCounts& counts, U_map* row) {
  U_symbol* number = row->symbolAtKey(S::partNumber.get());
  auto found = number ? counts.find(number) : counts.end();
  return found == counts.end() ? 0 : found->second;
}

// Both flags false means a row with nothing of its own beyond what contentOf passes over.
struct PartContent {
  bool quota = false;
  bool otherData = false;
};

// What the row holds among the keys the table shows; basic fields count as
// other data unless skipBasic.
PartContent contentOf(U_map* row, K_table* table, bool skipBasic) {
  PartContent c;
  for (U_mapIterator it = row->begin(); !it.atEnd(); it.next()) {
    U_symbol* key = it.getKey().isSymbol() ? it.getKey().getSymbolZ() : nullptr;
    // Data under a key the table doesn't show is ignored, so it neither saves a row from
    // clearQuotas nor keeps it from counting as blank.
    if (!key || table->columnIndexOfKey(key, nullptr) != Ok || it.getValue().isUndefined()) continue;
    // Quota is tested first because isComputedPartsColumn lists it as well. A row with a number, a
    // quota and a duration holds only a quota when skipBasic is set, and has other data when it
    // isn't.
    if (key == S::quota.get()) {
      c.quota = true;
    } else if (key != S::partNumber.get() && !isComputedPartsColumn(key) && !(skipBasic && isBasicPartField(key))) {
      c.otherData = true;
    }
  }
  return c;
}

}  // namespace

// These columns never count as a row's own content in contentOf. Adding a key here therefore lets
// clearQuotas remove rows that hold nothing else.
bool isComputedPartsColumn(U_symbol* key) {
  for (const U_symbolConstant* c :
       {&S::sid, &S::k_localSelected, &S::k_originals, &S::k_lineNumber, &S::icon, &S::insertButton, &S::used,
        &S::quota, &S::qoh, &S::available, &S::remainingQuota, &S::remainingQoh, &S::remainingAvailable})
    if (key == c->get()) return true;
  return false;
}

bool isBasicPartField(U_symbol* key) {
  return key == S::partNumber.get() || key == S::internalDelay.get() || key == S::duration.get() ||
         key == S::numDevices.get();
}

// Sorts the rows into two lists first and changes the table afterwards, so the indexes and use
// counts stay valid while it decides.
int Vey_showParts::clearQuotas(bool removeUnusedQuotaOnlyRows) {
  Vey_editSessionApi* session = show_.tables_.session(Vey_tables::KindParts);
  K_rowStoreApi* store = session->rowStore();
  U_array* partsRows = store->rows();
  UseCounts counts = useCounts(partsRows, show_.tables_.session(Vey_tables::KindScript)->rowStore()->rows());
  U_val clear = U_val::newArray();
  U_val remove = U_val::newArray();
  for (uint32_t i = 0; partsRows && i < partsRows->length(); ++i) {
    U_map* row = partsRows->mapAtIndexZ(i);
    if (!row) continue;
    PartContent content = contentOf(row, session->table(), true);
    if (!content.quota) continue;
    // With the flag set, a row holding a quota and a duration is removed if no script row uses it;
    // a single use is enough for it to stay and lose only its quota.
    bool keep = !removeUnusedQuotaOnlyRows || content.otherData || useCountOf(counts, row) > 0;
    (keep ? clear : remove).getArrayZ()->push(U_val(row));
  }
  {
    K_tableChangeScope scope(session->table());
    // Removing and clearing may each add an undo step. The difference tells how many were made,
    // and two are joined so that one undo brings everything back.
    const int stepsBefore = store->numUndoSteps();
    if (remove.getArrayZ()->length()) store->removeRows(remove.getArrayZ());
    if (clear.getArrayZ()->length()) {
      // The undefined value is what empties the quota cell.
      U_val props = U_val::newArray({U_val::newMap(S::quota.get(), U_val())});
      store->setRowsProps(clear.getArrayZ(), props.getArrayZ(), false);
    }
    const int made = store->numUndoSteps() - stepsBefore;
    if (made > 1) store->combineUndoSteps(made);
  }
  return Ok;
}

int Vey_showParts::deleteUnreferencedEffects() {
  Vey_editSessionApi* session = show_.tables_.session(Vey_tables::KindParts);
  UseCounts counts =
      useCounts(session->rowStore()->rows(), show_.tables_.session(Vey_tables::KindScript)->rowStore()->rows());
  U_val remove = U_val::newArray();
  U_map* parts = show_.tables_.partNumbersMap();
  // Only numbered rows are in the counts, so a parts row without a part number is never removed
  // here.
  for (const auto& [number, count] : counts) {
    U_map* row = count == 0 && parts ? parts->mapAtKey(number) : nullptr;
    if (row) remove.getArrayZ()->push(U_val(row));
  }
  // Returns before the change scope opens, so a call with nothing to remove doesn't touch the
  // table.
  if (remove.getArrayZ()->length() == 0) return Ok;
  K_tableChangeScope scope(session->table());
  session->rowStore()->removeRows(remove.getArrayZ());
  return Ok;
}

U_val Vey_showParts::showMetrics() {
  Vey_editSessionApi* session = show_.tables_.session(Vey_tables::KindParts);
  U_array* scriptRows = show_.tables_.session(Vey_tables::KindScript)->rowStore()->rows();
  U_array* partsRows = session->rowStore()->rows();
  // Runs before any counting, so that the figures describe the table as the update leaves it.
  const int matching = show_.app_->updatePerShowEffects(true);
  // The update may have replaced the rows.
  scriptRows = show_.tables_.session(Vey_tables::KindScript)->rowStore()->rows();
  partsRows = session->rowStore()->rows();
  UseCounts counts = useCounts(partsRows, scriptRows);
  int blank = 0, quotaOnly = 0, quotas = 0, unreferenced = 0;
  for (const auto& entry : counts) unreferenced += entry.second == 0;
  for (uint32_t i = 0; partsRows && i < partsRows->length(); ++i) {
    U_map* row = partsRows->mapAtIndexZ(i);
    if (!row) continue;
    // Basic fields count as content here, unlike in clearQuotas: a row with a quota and a duration
    // is not quota-only in the metrics, though clearQuotas may remove it.
    PartContent content = contentOf(row, session->table(), false);
    // Each bool adds 0 or 1. A row with a quota and other data raises only quotas; one with just a
    // part number raises only blank.
    quotas += content.quota;
    quotaOnly += content.quota && !content.otherData;
    blank += !content.quota && !content.otherData;
  }
  int devices = 0;
  U_map* parts = show_.tables_.partNumbersMap();
  for (uint32_t i = 0; scriptRows && i < scriptRows->length(); ++i) {
    U_map* row = scriptRows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    U_map* part = number && parts ? parts->mapAtKey(number) : nullptr;
    if (!part) continue;
    // Each event counts once whatever its part's device count, except
    // that a part with no devices (a count from 0 up to below 1) counts
    // nothing; an unreadable count counts once.
    double n = 1;
    // Written as !(n >= 0) so that NaN is caught along with negative numbers. A count of 12 adds
    // 1, 0.5 adds 0, and -3 or an unreadable text adds 1.
    if (part->doubleAtKeyPermissive(S::numDevices.get(), &n) != Ok || !(n >= 0)) n = 1;
    devices += n >= 1 ? 1 : 0;
  }
  // Counts all script rows, also those without a known part, so it can be larger than devices.
  const int numEvents = scriptRows ? int(scriptRows->length()) : 0;
  const int numEffects = partsRows ? int(partsRows->length()) : 0;
  return U_val::newMap({S::numDevices, U_val(devices), S::numEvents, U_val(numEvents), S::numEffects, U_val(numEffects),
                        S::numMatchingEffects, U_val(matching), S::numUnreferencedEffects, U_val(unreferenced),
                        S::numBlankEffects, U_val(blank), S::numQuotaOnlyEffects, U_val(quotaOnly), S::numQuotas,
                        U_val(quotas)});
}

// The show's own row comes first only while this show is active and its effects are the active
// collection. Otherwise the application's lookup goes first and the own row is the fallback. A
// show that isn't active never answers from its own table.
int Vey_showParts::lookupPartNumber(U_symbol* partNumber, U_map** outRow, int* outSource) {
  // Serves both as the collection id to compare with and as the source reported to the caller.
  constexpr int kShowEffects = 2;
  const bool active = show_.app_->activeShow() == &show_;
  U_map* own =
      partNumber && show_.tables_.partNumbersMap() ? show_.tables_.partNumbersMap()->mapAtKey(partNumber) : nullptr;
  if (show_.app_->activePartsCollectionId() == kShowEffects && active && own) {
    *outRow = own;
    *outSource = kShowEffects;
    return Ok;
  }
  if (show_.app_->lookupPart(partNumber, outRow, outSource) == Ok) return Ok;
  if (active && own) {
    *outRow = own;
    *outSource = kShowEffects;
    return Ok;
  }
  return 1;
}
