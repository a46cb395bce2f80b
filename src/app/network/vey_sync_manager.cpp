// The synchronisation manager's summary of pending changes, its view of
// unsaved edits.
#include "app/network/vey_sync_manager.h"

#include "app/show/parts/vey_aux_parts.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_val entry(const U_val& map, U_symbol* key) { return U_val::access(U_val(), map, U_val(key)); }

// Only a boolean true makes a blob editable. A missing flag, or one of another type such as the
// number 1, leaves the inventory out of both the summary and the uploads.
bool isEditable(const U_val& blob) {
  U_val flag = entry(blob, S::canEditProducts.get());
  return flag.isBool() && flag.getBoolZ();
}

// A count that is missing or not an integer reads as 0, which is how an unchanged collection,
// whose changes are undefined, still gets its summary line.
int countOf(const U_val& changes, U_symbol* key) {
  U_val n = entry(changes, key);
  return n.isInt() ? n.getIntZ() : 0;
}

}  // namespace

// True means the comparison was made, not that something differs: with equal texts it returns true
// and leaves the changes undefined, so plannedCalls also tests isMap before it builds a call.
bool Vey_syncManager::compareWithBlob(Vey_auxParts* collection, const U_val& blob, int chunkSize, U_val* outChanges) {
  U_val current = host_->inventoryText(collection);
  // A table that could not be copied is not an empty one: sending it would
  // delete every row on the service.
  if (!current.getWcsPermissive()) {
    U_LOG(u"skipped a collection whose table cannot be read: ~p", entry(blob, S::name.get()));
    return false;
  }
  // The cached text goes in as the old side and the collection's own as the new one, so a row
  // found only in the collection counts as added and a row found only in the cache as deleted.
  if (Vey_syncManager::diffInventoryTexts(entry(blob, S::blobData.get()), current, chunkSize, outChanges) != Ok) {
    U_LOG(u"skipped a collection whose cached text cannot be compared: ~p", entry(blob, S::name.get()));
    return false;
  }
  return true;
}

// Without a readable cached list there is no old text to compare with, so the result is empty and
// no inventory is summarised or uploaded.
std::vector<std::pair<Vey_auxParts*, U_val>> Vey_syncManager::editableInventories() {
  std::vector<std::pair<Vey_auxParts*, U_val>> found;
  std::vector<Vey_auxParts*> inventories = host_->networkInventories();
  if (inventories.empty()) return found;
  U_val cached;
  if (host_->readUserBlob(U_val(S::networkPartsCollections.get()), &cached) != Ok) return found;
  if (!cached.isArray()) {
    U_LOG(u"cached networkPartsCollections is not an array; treated as absent");
    return found;
  }
  for (Vey_auxParts* inventory : inventories) {
    U_val name = host_->inventoryName(inventory);
    for (uint32_t i = 0; i < cached.length(); ++i) {
      U_val blob = cached.at(U_val(int(i)));
      if (!blob.isMap() || !isEditable(blob)) continue;
      // The search goes on after a match, so cached blobs that share a name each give the
      // inventory a pair of their own.
      if (U_val::compareWithFlags(entry(blob, S::name.get()), name, 3) == 0) found.emplace_back(inventory, blob);
    }
  }
  return found;
}

U_val Vey_syncManager::changeSummary() {
  U_val summaries = U_val::newArray();
  U_val text = U_val::newText(u"||These changes will be applied to your network inventories:\n");
  bool needsConfirm = false;
  // Extends the structured list and the readable text together, so both report the same numbers.
  // Each call wraps the text built so far as the first argument of the next format.
  auto addLine = [&](const U_val& name, const U_val& changes, bool myEffects) {
    int adds = countOf(changes, S::add_count.get());
    int mods = countOf(changes, S::mod_count.get());
    int dels = countOf(changes, S::del_count.get());
    // Once set, the flag stays set: a collection with 2 new rows turns it on, and a later one with
    // 0, 0 and 0 does not turn it off.
    needsConfirm = needsConfirm || adds + mods + dels > 0;
    summaries.push(U_val::newMap(S::name.get(), name, S::add_count.get(), U_val(adds), S::mod_count.get(), U_val(mods),
                                 S::del_count.get(), U_val(dels)));
    text = myEffects ? U_val::newFormatted(u"~p\n\nMy Effects: ~p new rows, ~p changed rows, ~p deleted rows", text,
                                           U_val(adds), U_val(mods), U_val(dels))
                     : U_val::newFormatted(u"~p\n\n~p: ~p new rows, ~p changed rows, ~p deleted rows", text, name,
                                           U_val(adds), U_val(mods), U_val(dels));
  };
  Vey_auxParts* myEffects = host_->myEffects();
  U_val myBlob;
  if (myEffects && host_->readUserBlob(U_val(S::myParts.get()), &myBlob) == Ok && myBlob.isMap()) {
    U_val changes;
    // Chunk size 0 asks for undivided row lists, since only the counts are used here.
    if (compareWithBlob(myEffects, myBlob, 0, &changes)) addLine(U_val::newText(u"My Effects"), changes, true);
  }
  for (const auto& [inventory, blob] : editableInventories()) {
    U_val changes;
    if (compareWithBlob(inventory, blob, 0, &changes)) addLine(entry(blob, S::name.get()), changes, false);
  }
  U_val summary = U_val::newMap(S::change_summaries.get(), summaries);
  // This marks an application without My effects. When My effects exists but its cached blob is
  // missing or unusable, the key stays away and only its summary line is left out.
  if (!myEffects) summary.setAtKey(S::myParts.get(), U_val(S::none.get()));
  summary.setAtKey(S::text.get(), text);
  summary.setAtKey(S::needs_confirm.get(), U_val(needsConfirm));
  return summary;
}

bool Vey_syncManager::hasUnsavedChanges() {
  Vey_auxParts* myEffects = host_->myEffects();
  return myEffects && myEffects->hasUnsavedChanges();
}

U_val Vey_syncManager::changeCall(U_symbol* key, const U_val& blob, const U_val& changes) {
  // The clone keeps the cached blob's own text in place when the keys below are overwritten; the
  // same blob serves every chunk of its inventory. The blob must already be known to be a map, as
  // getMapZ is used unchecked.
  U_val copy(false, blob.getMapZ()->newClone());
  copy.setAtKey(S::changes.get(), changes);
  copy.setAtKey(S::blobData.get(), U_val());
  if (key == S::corvel_inventory_change.get()) copy.setAtKey(S::locationQuantities.get(), U_val());
  return U_val::newMap(
      {S::email.get(), host_->currentUsername(), S::auth_token.get(), host_->currentAuthToken(), key, copy});
}

// The whole plan is made at once, with the account name and token placed in every body at this
// moment. An inventory with 250 added and 3 deleted rows gives chunks of 100, 100 and 50, then one
// of 3, so four calls.
std::vector<Vey_syncManager::PlannedCall> Vey_syncManager::plannedCalls(bool downloadOnly) {
  std::vector<PlannedCall> calls;
  if (downloadOnly) return calls;
  Vey_auxParts* myEffects = host_->myEffects();
  U_val myBlob;
  U_val changes;
  if (myEffects && host_->readUserBlob(U_val(S::myParts.get()), &myBlob) == Ok && myBlob.isMap() &&
      compareWithBlob(myEffects, myBlob, 1000, &changes) && changes.isMap())
    calls.push_back({changeCall(S::user_blob_change.get(), myBlob, changes), true, U_val(), changes});
  for (const auto& [inventory, blob] : editableInventories()) {
    // The changes variable is shared by all passes. That works because a successful comparison
    // sets it anew, and a failed one skips the inventory before it is read.
    if (!compareWithBlob(inventory, blob, 100, &changes) || !changes.isMap()) continue;
    for (U_symbol* kind : {S::adds.get(), S::mods.get(), S::dels.get()}) {
      U_val chunks = entry(changes, kind);
      // A kind without rows has no list in the description, so the array test ends the loop before
      // its first pass.
      for (uint32_t i = 0; chunks.isArray() && i < chunks.length(); ++i) {
        // The same one-kind map goes into the body and into the planned call, so advanceCache
        // later applies to the cached text just what was sent.
        U_val chunk = U_val::newMap(kind, chunks.at(U_val(int(i))));
        calls.push_back(
            {changeCall(S::corvel_inventory_change.get(), blob, chunk), false, entry(blob, S::name.get()), chunk});
      }
    }
  }
  return calls;
}

U_val Vey_syncManager::changeCalls(bool downloadOnly) {
  U_val calls = U_val::newArray();
  for (const PlannedCall& call : plannedCalls(downloadOnly)) calls.push(call.body);
  U_LOG(u"changeblob_calls: ~p", U_val(int(calls.length())));
  return calls;
}

U_val Vey_syncManager::broadcastBlobs() {
  U_LOG(u"broadcastBlobs()");
  // Both loads below may append to this one list. It stays undefined when neither keeps a
  // collection, and that decides between the two forms of the answer.
  U_val kept;
  U_val myBlob;
  if (host_->readUserBlob(U_val(S::myParts.get()), &myBlob) == Ok && myBlob.isDefined()) {
    if (myBlob.isMap()) host_->loadMyEffects(entry(myBlob, S::blobData.get()), &kept);
    else U_LOG(u"cached myParts is not a map; treated as absent");
  }
  U_val cached;
  if (host_->readUserBlob(U_val(S::networkPartsCollections.get()), &cached) == Ok && cached.isDefined()) {
    if (!cached.isArray()) U_LOG(u"cached networkPartsCollections is not an array; treated as absent");
    else if (host_->applyInventoryStructures(cached.getArrayZ(), &kept) != Ok)
      U_LOG(u"cached networkPartsCollections refused: the inventories stay as they were");
  }
  if (!kept.isArray()) return U_val(S::ok.get());
  return U_val::newMap({S::successResult.get(), U_val(S::ok.get()), U::internSymbol(u"keptUnsaved"), kept});
}
