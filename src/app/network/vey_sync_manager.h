// Vey_syncManager: keeps My effects and the network inventories in step with
// the web service. It compares each collection's inventory text (its table
// as tab-separated text, partNumber first) with the text last received from
// the service, which the per-user cache holds, and describes the difference
// as added, changed and deleted rows in chunks under the header.
//
// The manager reaches the application only through Vey_syncHostApi, so its
// comparisons and summaries can be exercised without a whole application.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "app/core/vey_app_factories.h"
#include "u/value/u_val.h"

class K_platformApi;
class Vey_auxParts;

// What the synchronisation needs of the application.
class Vey_syncHostApi {
 public:
  virtual ~Vey_syncHostApi() = default;
  // My effects (null without it) and the network inventories in list order.
  virtual Vey_auxParts* myEffects() = 0;
  virtual std::vector<Vey_auxParts*> networkInventories() = 0;
  // An inventory's name as the service's blobs carry it.
  virtual U_val inventoryName(Vey_auxParts* inventory) = 0;
  // The collection's inventory text (collectionInventoryText).
  virtual U_val inventoryText(Vey_auxParts* collection) = 0;
  // The per-user cache: Ok and the value, or 1 with out untouched.
  virtual int readUserBlob(const U_val& key, U_val* out) = 0;
  virtual int writeUserBlob(const U_val& key, const U_val& value) = 0;
  // The signed-in account's name and token (undefined without a sign-in).
  virtual U_val currentUsername() = 0;
  virtual U_val currentAuthToken() = 0;
  // My effects loaded from an inventory text, and the inventory structures
  // applied (Vey_app::loadMyEffectsFromText, networkInventoryStructure):
  // Ok, or 1; the names of collections kept for their unsaved edits are
  // appended to *keptUnsaved.
  virtual int loadMyEffects(const U_val& text, U_val* keptUnsaved) {
    (void)text, (void)keptUnsaved;
    return 1;
  }
  virtual int applyInventoryStructures(U_array* structures, U_val* keptUnsaved) {
    (void)structures, (void)keptUnsaved;
    return 1;
  }
};

class Vey_syncManager : public Vey_syncManagerApi, public std::enable_shared_from_this<Vey_syncManager> {
 public:
  explicit Vey_syncManager(std::shared_ptr<Vey_syncHostApi> host) : host_(std::move(host)) {}

  // ---- Inventory texts (vey_inventory_diff.cpp) -----------------------------------
  // The change description of the new text against the old one: Ok, and
  // undefined when nothing changed or a map {add_count mod_count del_count
  // [adds] [mods] [dels]} whose row lists are chunks of at most chunkSize
  // rows under the header (one text of all rows when chunkSize < 1). 1 when
  // the old text does not read into rows whose header starts with
  // partNumber, or a text is too large to read.
  static int diffInventoryTexts(const U_val& oldText, const U_val& newText, int chunkSize, U_val* outChanges);
  // The new rows (header first) laid onto the old header's columns: the old
  // header, then one row per new data row as wide as it, each field at the
  // old column of the same name, empty where the new rows have none; new
  // columns the old header lacks are dropped.
  static U_val alignRowsToHeader(const U_val& oldRows, const U_val& newRows);
  // Both rows of one length with equal texts in every field.
  static bool sameRowTexts(const U_val& a, const U_val& b);
  // The rows in chunks, each the header and at most n rows; a row count
  // that is a multiple of n leaves a last chunk of the header alone.
  static U_val chunkRowsUnderHeader(const U_val& header, const U_val& rows, int n);
  // The collection's table as an inventory text: fields joined by tabs,
  // every row ended by a line feed; undefined when its table cannot be
  // copied.
  static U_val collectionInventoryText(K_platformApi* platform, Vey_auxParts* collection);
  // The old text with a change description's chunks applied (adds and mods
  // put by part number, dels removed), on the old header; undefined when a
  // text does not read.
  static U_val applyChangesToText(const U_val& oldText, const U_val& changes);

  // ---- Summary and state (vey_sync_manager.cpp) ----------------------------------
  // {change_summaries [myParts none] text needs_confirm}: what a
  // synchronisation would upload, one line per compared collection.
  U_val changeSummary() override;
  // My effects exists and holds unsaved edits.
  bool hasUnsavedChanges() override;
  // The bodies of the change calls a synchronisation sends, in order: none
  // when download only; else My effects' whole change description in
  // chunks of 1000, then for each editable network inventory its added,
  // then changed, then deleted rows, one call per chunk of 100. Each body is
  // {email auth_token user_blob_change|corvel_inventory_change}, the last a
  // copy of the cached blob with its changes and without its texts.
  U_val changeCalls(bool downloadOnly);
  // The cached "myParts" and "networkPartsCollections" applied to My
  // effects and the network inventories: ok, or {successResult ok
  // keptUnsaved [names]} when collections with unsaved edits were kept. A
  // cached list that is not an array is treated as absent (logged).
  U_val broadcastBlobs() override;
  // The synchronisation (vey_sync_task.cpp): the change calls (none when
  // download only) sent one at a time to "/v1/changeBlob", then
  // "/v1/fetchUserBlobs"; a good reply is cached and broadcast, and the task
  // completes with {successResult ok}, with keptUnsaved [names] when
  // collections with unsaved edits were kept. The second flag is not used.
  std::shared_ptr<U_task> createSyncWithNetworkTask(bool downloadOnly, bool second) override;

 private:
  // One change call and what it changes of the cache once accepted.
  struct PlannedCall {
    U_val body;
    bool myEffects = false;
    U_val name;     // the inventory's name
    U_val changes;  // {adds|mods|dels ...}
  };
  struct TaskState;
  std::vector<PlannedCall> plannedCalls(bool downloadOnly);
  bool stepSync(const std::shared_ptr<U_task>& task, TaskState* state);
  // The cached text of the call's collection brought forward by its chunk.
  void advanceCache(const PlannedCall& call);
  // The change description of the collection against the cached blob's
  // text (chunk size 0); false, logged, when the cached text is unusable.
  bool compareWithBlob(Vey_auxParts* collection, const U_val& blob, int chunkSize, U_val* outChanges);
  // One call's body: the blob's copy with the changes under the key.
  U_val changeCall(U_symbol* key, const U_val& blob, const U_val& changes);
  // The network inventories with their editable cached blobs, in the order
  // a synchronisation sends them.
  std::vector<std::pair<Vey_auxParts*, U_val>> editableInventories();

  std::shared_ptr<Vey_syncHostApi> host_;
};

// Puts the application's synchronisation manager into the factory table
// (defined with the application's jobs).
void installAppSyncManager(Vey_appFactories& factories);
