// Vey_effectCollection: one effect collection outside any show (the generic
// effects, my effects, an effects file or a network inventory) with its own
// parts-table edit session, its own data map and so its own undo history.
// It assembles its table from the bindings of newConsolidatedRows, counts
// the stock of a network inventory's selected locations, and answers the
// session's change reports by queuing safeUpdateMyEffects or
// safeUpdatePerShowEffects, which bring my effects and the open shows' own
// parts in line with the changed rows.
//
// Ids of effects files and network inventories come from two program-wide
// counters (4 and 1000004 at start) and are never reused; the registry
// refuses a new one once its kind's counter has passed the end of its range
// (Vey_partsRegistry::newPartsCollection).
//
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/show/parts/vey_aux_parts.h"
#include "u/value/u_val.h"

class K_platformApi;
class Vey_appApi;
class Vey_sessionFace;

class Vey_effectCollection : public Vey_auxParts {
 public:
  // Kind 1 to 4 (vey_aux_parts.h); the session starts from the collection's
  // own id when ownIdIsActive, else from activeId; the hidden columns (or
  // null) go to the session.
  Vey_effectCollection(Vey_appApi* app, int kind, bool ownIdIsActive, int32_t activeId, U_array* hiddenColumns);
  ~Vey_effectCollection() override;
  Vey_effectCollection(const Vey_effectCollection&) = delete;
  Vey_effectCollection& operator=(const Vey_effectCollection&) = delete;

  // ---- The program-wide counters
  // The id the next collection of the kind takes (kinds 3 and 4; 0 for the
  // others), and a test's way to set it.
  static int32_t nextIdOfKind(int kind);
  static void setNextIdOfKind(int kind, int32_t next);
  // The serial the next collection takes.
  static int32_t nextSerial();

  // ---- Vey_auxParts
  Vey_editSessionApi* editSession() override;
  bool hasUnsavedChanges() override;
  void title(char16_t* buffer, size_t capacity, bool capitalised) override;
  int updateWindowContent(K_domApi* document) override;
  void refreshView() override;
  void setTranslationTable(U_map* table) override;
  int loadRows(U_array* rows) override;
  int32_t collectionId() override { return id_; }
  int kind() override { return kind_; }
  int32_t serial() override { return serial_; }
  bool isOwnCompany() override { return isOwnCompany_; }
  bool isMasterInventory() override { return isMasterInventory_; }
  void setInventoryFlags(bool ownCompany, bool master) override {
    isOwnCompany_ = ownCompany;
    isMasterInventory_ = master;
  }
  U_map* partNumberMap() override;
  int dataChangeCount() override;
  void clearSelection() override;
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;

  Vey_sessionFace* session() const { return session_.get(); }
  U_map* dataMap() const { return dataMap_; }

  // ---- Titles and names
  // A new text: the title (capacity 1000) with " *" when withMark and the
  // session has unsaved changes.
  U_val newTitleWithUnsavedMark(bool capitalised, bool withMark);
  bool isUntitled() const;
  // A new text: the pathname, else the name's text; undefined for neither.
  U_val pathnameOrName() const;
  // Made absolute first (1, nothing changed, when that fails); the same
  // pathname again, or none without one, changes and invalidates nothing.
  int setPathname(const char16_t* pathname);
  const std::u16string* pathname() const { return hasPathname_ ? &pathname_ : nullptr; }
  int setName(U_symbol* name);
  U_symbol* name() const { return name_; }

  // ---- Saved state
  int markSaved();
  int markModified();
  // Every row replaced by the rows of a table text (header first), loaded
  // as what was last saved: not reported as an edit, no undo history, no
  // unsaved changes. 1, nothing changed, for no rows.
  int replaceRowsAsSaved(U_array* rows);

  // ---- Flags a network inventory takes from the service
  bool countChainsAs1() const { return countChainsAs1_; }
  void setCountChainsAs1(bool on) { countChainsAs1_ = on; }
  bool breakApartAssortments() const { return breakApartAssortments_; }
  void setBreakApartAssortments(bool on) { breakApartAssortments_ = on; }

  // ---- Bindings and rows
  // The map the table assembles its rows with: eleven keys in a fixed order
  // (the collected quantities left out while there are none).
  U_map* newConsolidatedRows();
  // Stores both, rebuilds the bindings and marks the rows for rebuilding.
  int setScriptBasis(U_array* scriptRows, U_map* quotaParts);
  // The collected quantities go stale; the bindings are rebuilt.
  int reloadRows();
  // For every part number whose row is truthy: set[part number] = true.
  int addPartNumbersTo(U_map* set);

  // ---- Stock locations (network inventories)
  // Location (symbol) to its table text; 1 for none. An empty map changes
  // nothing.
  int setLocationQuantities(U_map* locationTables);
  // Location (symbol) to whether it is counted (borrowed, never null).
  U_map* selectedLocations() const { return selectedLocations_; }
  // Part number to [qoh available] summed over the selected locations, or
  // undefined; brought up to date first.
  U_val collectedQuantities();

  // ---- Change batches and reports
  // Loading rows without reporting them: while a batch is open changes are
  // not reported, and closing it takes the rows changed so far as seen.
  class ChangeBatch {
   public:
    explicit ChangeBatch(Vey_effectCollection* collection);
    ~ChangeBatch();
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

   private:
    Vey_effectCollection* collection_;
  };
  uint32_t batchDepth() const { return batchDepth_; }
  void onInternalChange();
  // Queue [safeUpdateMyEffects summary rows], and [safeUpdatePerShowEffects
  // summary rows id skipConfirmation] unless the suppression lease is held
  // (then 1 and nothing queued).
  int requestSafeUpdateMyEffects(U_array* partNumbers, U_map* changedRows);
  int requestSafeUpdatePerShowEffects(U_array* partNumbers, U_map* changedRows);
  // The part numbers in display form joined with ", ", past three the first
  // three and ", ... (count)".
  static U_val summaryText(U_array* partNumbers);

 private:
  void collectLocationQuantities();
  void rebuildBindings();
  void invalidateWindowsAndMenus();

  U_map* dataMap_ = nullptr;
  bool isOwnCompany_ = false;
  bool isMasterInventory_ = false;
  bool unsavedNoticed_ = false;
  bool countChainsAs1_ = false;
  bool breakApartAssortments_ = false;
  int kind_ = 0;
  U_map* selectedLocations_ = nullptr;
  U_val collectedQuantities_;
  U_val locationQuantities_;
  bool collectedValid_ = false;
  int32_t id_ = 0;
  int32_t serial_ = 0;
  std::u16string pathname_;
  bool hasPathname_ = false;
  U_symbol* name_ = nullptr;
  std::unique_ptr<Vey_sessionFace> session_;
  Vey_appApi* app_ = nullptr;
  K_platformApi* platform_ = nullptr;
  U_map* changeCounts_ = nullptr;
  int32_t lastDataChangeCount_ = -1;
  uint32_t batchDepth_ = 0;
  U_val scriptBasisRows_;
  U_val quotaParts_;
};
