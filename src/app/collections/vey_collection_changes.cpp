// How an effect collection reports its changes: change batches that take
// loaded rows as seen, the session's change reports under a recursion guard,
// and the commands queued for the open shows (safeUpdatePerShowEffects) or
// for my effects (safeUpdateMyEffects), with their summary text.
#include "app/collections/vey_effect_collection.h"

#include "app/session/core/vey_session_core.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_recursion_guard.h"
#include "u/value/u_symbols.h"

// Turns changes of the collection's rows into commands on the application's queue. handleCallback
// compares the session's change count with the last one handled and calls onInternalChange, which
// gathers the rows changed since changeCounts_ and passes them to one of the two request methods.
// While a ChangeBatch is open onInternalChange does nothing, and the batch's destructor moves
// changeCounts_ and lastDataChangeCount_ forward so that its rows are not reported afterwards. The
// depth is counted, so batches may nest.
Vey_effectCollection::ChangeBatch::ChangeBatch(Vey_effectCollection* collection) : collection_(collection) {
  ++collection_->batchDepth_;
}

Vey_effectCollection::ChangeBatch::~ChangeBatch() {
  --collection_->batchDepth_;
  // The rows changed inside the batch count as seen from now on.
  U_map* scratch = new U_map();
  // The gathered rows are thrown away; the call is made for its effect on changeCounts_, which
  // onInternalChange reads from next time.
  collection_->session_->table()->rowStore()->getNextChangedOrAddedRows(scratch, collection_->changeCounts_, false);
  U::releaseMap(&scratch);
  // Without this the next report would find a differing count and start a search for changes
  // already taken as seen.
  collection_->lastDataChangeCount_ = collection_->session_->dataChangeCount();
}

int Vey_effectCollection::handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val&) {
  if (out) *out = U_val();
  // A report while the session goes (the collection's destruction) finds
  // nothing to act on.
  if (!session_) return Ok;
  // A report that arrives while another is being handled is not the outermost one and falls
  // through to Ok.
  U_recursionGuard guard(this);
  if (U_recursionGuard::isOutermost(this) && subject == S::editSession.get()) {
    int32_t count = session_->dataChangeCount();
    if (count != lastDataChangeCount_) {
      onInternalChange();
      // Stores the count read before the handling, so a change made during it still differs at the
      // next report.
      lastDataChangeCount_ = count;
    }
    // The flag makes the windows and menus refresh at the first unsaved change, not at every later
    // one.
    if (session_->hasUnsavedChanges() && !unsavedNoticed_) {
      unsavedNoticed_ = true;
      invalidateWindowsAndMenus();
    }
  }
  return Ok;
}

void Vey_effectCollection::onInternalChange() {
  U_LOG(u"ON_INTERNAL_CHANGE()");
  if (batchDepth_ > 0) return;
  U_val changed = U_val::newMap();
  session_->table()->rowStore()->getNextChangedOrAddedRows(changed.getMapZ(), changeCounts_, false);
  U_map* rows = changed.getMapZ();
  const bool updatesShows =
      kind_ == KindMyEffects || kind_ == KindEffectsFile || (kind_ == KindNetworkInventory && isOwnCompany_);
  if (updatesShows) {
    // The shows' own parts that differ from the changed rows, once per show.
    U_val numbers = U_val::newArray();
    for (Vey_show* show : app_ ? app_->openShows() : std::vector<Vey_show*>()) {
      auto* parts = dynamic_cast<Vey_sessionCore*>(show ? show->tables().session(Vey_tables::KindParts) : nullptr);
      // A missing show or parts session casts to null and is passed over.
      if (!parts) continue;
      int32_t count = 0;
      // numbers is shared by the whole loop, so one command covers the differing parts of all open
      // shows.
      parts->parts().updatePartRowsFromMap(rows, &count, numbers.getArrayZ(), nullptr, nullptr, true, true);
    }
    // No command is queued when no show's part differs. The map sent along holds all the changed
    // rows, not just the differing ones.
    if (numbers.getArrayZ()->length() > 0) requestSafeUpdatePerShowEffects(numbers.getArrayZ(), rows);
  } else if (rows->length() > 0) {
    U_val numbers = U_val::newArray();
    for (U_mapIterator it = rows->begin(); !it.atEnd(); it.next()) numbers.getArrayZ()->push(it.getKey());
    requestSafeUpdateMyEffects(numbers.getArrayZ(), rows);
  }
}

U_val Vey_effectCollection::summaryText(U_array* partNumbers) {
  U_array* joined = partNumbers ? U_string::newTruncatedJoin(partNumbers, 3) : nullptr;
  return joined ? U_val(false, joined) : U_val::newText(u"");
}

int Vey_effectCollection::requestSafeUpdateMyEffects(U_array* partNumbers, U_map* changedRows) {
  U_val command = U::read(u"[safeUpdateMyEffects]");
  // The command is a list run later; quote keeps its text and its map of rows from being evaluated
  // as commands.
  command.push(U_val::newArray({U_val(S::quote.get()), summaryText(partNumbers)}));
  command.push(U_val::newArray({U_val(S::quote.get()), U_val(changedRows)}));
  if (app_) app_->enqueueCommand(command);
  return Ok;
}

int Vey_effectCollection::requestSafeUpdatePerShowEffects(U_array* partNumbers, U_map* changedRows) {
  bool skipConfirmation = false;
  if (app_ && app_->temporaryStateLease(S::updatePerShowEffectsConfirmationDialogSuppression.get()).isDefined()) {
    // Ending the lease on use limits it to a single request.
    app_->endTemporaryStateLease(S::updatePerShowEffectsConfirmationDialogSuppression.get());
    skipConfirmation = true;
  }
  if (app_ && app_->temporaryStateLease(S::updatePerShowEffectsSuppression.get()).isDefined()) {
    app_->endTemporaryStateLease(S::updatePerShowEffectsSuppression.get());
    // The rows already count as seen in changeCounts_, so a suppressed request is dropped, not
    // postponed.
    return 1;
  }
  U_val command = U::read(u"[safeUpdatePerShowEffects]");
  command.push(U_val::newArray({U_val(S::quote.get()), summaryText(partNumbers)}));
  command.push(U_val::newArray({U_val(S::quote.get()), U_val(changedRows)}));
  command.push(U_val(id_));
  command.push(U_val(skipConfirmation));
  if (app_) app_->enqueueCommand(command);
  return Ok;
}
