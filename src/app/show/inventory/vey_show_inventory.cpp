// The show's quotas, assortments and inventory: quota CSVs applied to the
// per-show parts, assortment quotas shared among their constituents, usage
// recombined per assortment, and the show's use subtracted from a parts
// collection's available quantities.
#include <map>
#include <string>
#include <vector>

#include "app/show/parts/vey_show_quotas.h"
#include "app/show/vey_show.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/value/u_symbols.h"

namespace {

// Quota work turns a CSV into parallel lists for the parts session, then optionally moves each
// assortment's quota onto its constituents in the same undo step. The sharing pass plans its
// changes in local maps keyed by row or symbol pointer and writes them afterwards, so a preflight
// can run the same pass and only report. Subtraction goes the other way, counting script rows per
// part number and lowering the matching rows of the collection. A missing collection makes sharing
// and recombining return 1, while subtraction still runs and reports no matches.
U_array* collectionRows(Vey_appApi* app, int partsId) {
  K_table* table = app->partsCollectionTable(partsId);
  return table ? table->rowStore()->rows() : nullptr;
}

}  // namespace

// The undefined value for a missing collection matters to callers: both test isArray() and return
// 1 before touching any quota or usage row.
U_val Vey_showParts::findAssortments(int partsId) {
  K_table* table = show_.app_->partsCollectionTable(partsId);
  if (!table) return U_val();
  return Vey_quotas::newAssortments(table->rowStore()->rows());
}

// Rows without a part number, without a readable numDevices or with 0 devices are left out, so a
// lookup that finds nothing means no known device count. If a part number repeats, the last row
// with a positive count decides.
U_val Vey_showParts::numDevicesByPartNumber(int partsId) {
  K_table* table = show_.app_->partsCollectionTable(partsId);
  if (!table) return U_val();
  U_val out = U_val::newMap();
  U_array* rows = table->rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    double devices = 0;
    if (number && row->doubleAtKeyPermissive(S::numDevices.get(), &devices) == Ok && devices > 0)
      out.getMapZ()->setAtKey(number, U_val(devices));
  }
  return out;
}

// Reading comes first and can fail with nothing written. The session then sets the listed quotas,
// and sharing runs on the result, because it reads the quotas back from the parts rows.
int Vey_showParts::applyQuotasCsv(U_array* csv, bool breakApartAssortmentQuotas, bool chainsCountAsOneUnitInCsv,
                                  int preferredPartsId) {
  U_LOG(
      u"Vey_showParts::applyQuotasCsv() pbreakApartAssortmentQuotas ~p pchainsCountAsOneUnitInCsv ~p "
      u"preferredPartsIdOrPartsIdNull ~p",
      breakApartAssortmentQuotas, chainsCountAsOneUnitInCsv, preferredPartsId);
  const bool userCountsDevices =
      show_.app_->perUserSettingValue(S::interpretChainQuantitiesAsPerShell.get()).isTruthy();
  U_val devices = numDevicesByPartNumber(preferredPartsId);
  std::vector<Vey_quotas::QuotaEntry> entries;
  if (Vey_quotas::readQuotaCsv(&entries, csv, devices.isMap() ? devices.getMapZ() : nullptr, chainsCountAsOneUnitInCsv,
                               userCountsDevices) != Ok)
    return 1;
  // The parts session sets the quotas as it sets any quota list, so a file's
  // quotas follow the same rules (new rows from the parts template, the
  // changed rows selected); this side reads the file and finds the rows.
  U_val numbers = U_val::newArray(), rows = U_val::newArray(), quotas = U_val::newArray();
  U_map* parts = show_.tables_.partNumbersMap();
  for (const Vey_quotas::QuotaEntry& e : entries) {
    numbers.push(U_val(e.partNumber));
    // The three arrays run in parallel, one index per CSV entry. A null row marks a number that
    // the parts table lacks.
    rows.push(U_val(parts ? parts->mapAtKey(e.partNumber) : nullptr));
    quotas.push(U_val(e.quota));
  }
  Vey_editSessionApi* session = show_.tables_.session(Vey_tables::KindParts);
  K_rowStoreApi* store = session->rowStore();
  const int stepsBefore = store->numUndoSteps();
  if (session->applyQuotas(numbers.getArrayZ(), rows.getArrayZ(), quotas.getArrayZ(), false) != Ok) return 1;
  if (breakApartAssortmentQuotas) {
    // The summary is discarded here, but the callee writes through the pointer, so it needs a real
    // target. Its status is ignored too: a CSV without any assortment quota still ends in Ok.
    U_val message;
    redistributeAssortmentQuotas(false, &message, preferredPartsId);
  }
  // Sharing merges only its own steps, so the session's step and the shared one can both be
  // pending here. Counting from before the session call covers both.
  const int made = store->numUndoSteps() - stepsBefore;
  if (made > 1) store->combineUndoSteps(made);
  session->refreshWindow();
  return Ok;
}

// Walks the assortments once in collection order, planning every change before the first write.
// The message must not be null, since it is set whenever at least one assortment had a quota, in
// preflight as well.
int Vey_showParts::redistributeAssortmentQuotas(bool preflight, U_val* message, int partsId) {
  U_val assortments = findAssortments(partsId);
  if (!assortments.isArray()) return 1;
  Vey_editSessionApi* session = show_.tables_.session(Vey_tables::KindParts);
  U_map* parts = show_.tables_.partNumbersMap();
  // The quotas written so far, by row (existing) or part number (new rows).
  std::vector<U_map*> changedOrder;
  // The maps order their keys by address, which differs between runs, so the vectors beside them
  // keep the order in which rows and numbers were first met.
  std::map<U_map*, double> changed;
  std::vector<U_symbol*> newOrder;
  std::map<U_symbol*, double> added;
  // Planned values win over stored ones. An assortment that is itself a constituent of an earlier
  // one therefore passes on the share it has just received, and a repeated assortment reads 0 the
  // second time and is skipped.
  auto quotaOf = [&](U_map* row, double* out) {
    auto found = changed.find(row);
    if (found != changed.end()) {
      *out = found->second;
      return true;
    }
    return row->doubleAtKeyPermissive(S::quota.get(), out) == Ok;
  };
  auto setQuota = [&](U_map* row, double quota) {
    if (!changed.count(row)) changedOrder.push_back(row);
    changed[row] = quota;
  };
  int count = 0;
  std::u16string list;
  bool loggedUnfitting = false;
  U_array* all = assortments.getArrayZ();
  for (uint32_t i = 0; i < all->length(); ++i) {
    U_array* pair = all->arrayAtIndexZ(i);
    U_symbol* number = pair->symbolAtIndexZ(0);
    U_array* constituents = pair->arrayAtIndexZ(1);
    U_map* row = parts ? parts->mapAtKey(number) : nullptr;
    double q = 0;
    // Written as !(q > 0) so that a NaN quota is skipped along with zero and negative ones.
    if (!row || !quotaOf(row, &q) || !(q > 0)) continue;
    int32_t whole = 0;
    if (Vey_quotas::roundedQuota(&whole, q) != Ok) {
      if (!loggedUnfitting) U_LOG(u"Assortment ~p: the quota ~p is too large to share", number, q);
      loggedUnfitting = true;
      // The assortment keeps its quota and is not counted. Only the first such case is logged.
      continue;
    }
    ++count;
    // The message names at most four assortments: with six, the text reads as four names followed
    // by two dots, while the count still says 6.
    if (count <= 4) {
      if (count > 1) list += u", ";
      list += number->name_;
    } else if (count == 5) {
      list += u"..";
    }
    // Zeroed before the shares are added, so an assortment that lists itself as a constituent
    // would keep its share instead of losing it.
    setQuota(row, 0);
    std::vector<int64_t> shares = Vey_quotas::assortmentShares(whole, static_cast<int32_t>(constituents->length()));
    for (uint32_t j = 0; j < shares.size(); ++j) {
      U_symbol* constituent = constituents->symbolAtIndexZ(j);
      const double share = static_cast<double>(shares[j]);
      U_map* own = parts ? parts->mapAtKey(constituent) : nullptr;
      if (own) {
        double current = 0;
        if (!quotaOf(own, &current)) current = 0;
        // Shares add to what the part already has: a quota of 2 and a share of 3 give 5, and a
        // second assortment with the same constituent adds to that 5.
        setQuota(own, current + share);
      } else {
        // A constituent without a parts row gets one new row however many assortments name it;
        // shares of 3 and 2 become a single row with quota 5.
        if (!added.count(constituent)) newOrder.push_back(constituent);
        added[constituent] += share;
      }
    }
  }
  if (count == 0) return 1;
  if (!preflight) {
    K_rowStoreApi* store = session->rowStore();
    const int stepsBefore = store->numUndoSteps();
    {
      // The inner block ends the change scope before the undo steps are counted below. Changed
      // rows and added rows are two separate store calls, hence the merge.
      K_tableChangeScope scope(session->table());
      session->table()->unselectAll();
      session->table()->leaveBox();
      U_val rows = U_val::newArray();
      U_val props = U_val::newArray();
      for (U_map* row : changedOrder) {
        rows.getArrayZ()->push(U_val(true, row));
        props.getArrayZ()->push(U_val::newMap(S::quota.get(), U_val(changed[row])));
      }
      if (!changedOrder.empty()) store->setRowsProps(rows.getArrayZ(), props.getArrayZ(), true);
      U_val fresh = U_val::newArray();
      for (U_symbol* number : newOrder) {
        U_val row = session->newRow();
        // Without a template row from the session, a bare map holding just the part number and
        // quota is added.
        if (!row.isMap()) row = U_val::newMap();
        row.getMapZ()->setAtKey(S::partNumber.get(), U_val(number));
        row.getMapZ()->setAtKey(S::quota.get(), U_val(added[number]));
        fresh.getArrayZ()->push(row);
      }
      if (!newOrder.empty()) store->addRows(nullptr, fresh.getArrayZ());
    }
    const int made = store->numUndoSteps() - stepsBefore;
    if (made > 1) store->combineUndoSteps(made);
    session->refreshWindow();
  }
  U_val listText = U_val::newText(list.c_str());
  *message = U_val(false, preflight ? U::format(u"||This function looks for effects representing assortments, and "
                                                u"redistributes quotas to their constituents.  An assortment with part "
                                                u"number XYZ should have constituents with part numbers XYZ-01, "
                                                u"XYZ-02, etc.\nNumber of assortments: {{~p}}\nPart numbers: {{~p}}.",
                                                count, listText)
                                    : U::format(u"||Summary\nNumber of assortments: {{~p}}\nPart numbers: {{~p}}.",
                                                count, listText));
  return Ok;
}

// Edits the caller's array directly and touches no table, so there is no undo step. The checks run
// before the array is handed on, leaving it as it was when they fail.
int Vey_showParts::recombineAssortmentQuantities(U_array* usageCsv, int partsId) {
  if (!usageCsv || usageCsv->length() == 0) return 1;
  U_val assortments = findAssortments(partsId);
  if (!assortments.isArray()) return 1;
  return Vey_quotas::recombineAssortmentQuantities(usageCsv, assortments.getArrayZ());
}

// Counts script rows per part number, indexes the collection by number, then joins the two.
// Preflight goes through the same matching, so its figures agree with a real run on the same data.
void Vey_showParts::subtractUsedFromAvailable(U_val* message, int collection, bool preflight) {
  std::vector<U_symbol*> order;
  std::map<U_symbol*, int> uses;
  U_array* scriptRows = show_.tables_.session(Vey_tables::KindScript)->rowStore()->rows();
  for (uint32_t i = 0; scriptRows && i < scriptRows->length(); ++i) {
    U_map* row = scriptRows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    if (!number) continue;
    if (!uses.count(number)) order.push_back(number);
    ++uses[number];
  }
  const bool userCountsDevices =
      show_.app_->perUserSettingValue(S::interpretChainQuantitiesAsPerShell.get()).isTruthy();
  K_table* table = show_.app_->partsCollectionTable(collection);
  if (table && !preflight) table->unselectAll();
  std::map<U_symbol*, U_map*> byNumber;
  U_array* rows = collectionRows(show_.app_, collection);
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    // The first row wins when a collection repeats a part number, so the use is subtracted once
    // and not from each duplicate.
    if (number && !byNumber.count(number)) byNumber[number] = row;
  }
  int matches = 0;
  U_val changed = U_val::newArray();
  U_val props = U_val::newArray();
  for (U_symbol* number : order) {
    auto found = byNumber.find(number);
    if (found == byNumber.end()) continue;
    ++matches;
    // Stops after counting the match, so the change lists stay empty in preflight.
    if (preflight) continue;
    int64_t x = uses[number];
    if (!userCountsDevices) {
      double n = 0;
      // A missing or zero device count is treated as 1, which also keeps the division below from
      // dividing by zero.
      if (found->second->doubleAtKeyPermissive(S::numDevices.get(), &n) != Ok || n == 0) n = 1;
      // Converts devices to whole units, dropping the fraction: 10 script rows with 4 devices per
      // unit lower the quantity by 2.
      x = static_cast<int64_t>(static_cast<double>(x) / n);
    }
    double available = 0;
    found->second->doubleAtKeyPermissive(S::available.get(), &available);
    changed.getArrayZ()->push(U_val(true, found->second));
    props.getArrayZ()->push(U_val::newMap(S::available.get(), U_val(available - static_cast<double>(x))));
  }
  if (table && !preflight && changed.getArrayZ()->length())
    table->rowStore()->setRowsProps(changed.getArrayZ(), props.getArrayZ(), true);
  // Distinct part numbers, not script rows: rows A, A, B against a collection holding only A
  // report 1 match, 1 non-match and 2 in total.
  const int used = static_cast<int>(order.size());
  *message = U_val(false, preflight ? U::format(u"||This function subtracts the quantities of effects used in the show "
                                                u"from the available quantities in the My effects or effects file "
                                                u"window, for simple inventory management.\nNumber of matching part "
                                                u"numbers: {{~p}}\nNumber of non-matching part numbers: "
                                                u"{{~p}}\nTotal part numbers used in show: {{~p}}\n",
                                                matches, used - matches, used)
                                    : U::format(u"||Success!\nNumber of effect quantities updated: {{~p}}", matches));
}
