// Vey_auxParts: what the application asks of an effects collection that is
// not a show's own (the generic effects, my effects, an effects file, a
// network inventory). Each collection has its own edit session, whose table
// view the parts window shows while the collection is active, and hears that
// session's change reports through its K_callbackHandlerApi face (slot 0,
// subject editSession).
//
// Collection ids, the currency of every part command: 1 the generic effects,
// 2 the active show's own parts (no collection object), 3 my effects, 4 to
// 1000003 effects files, 1000004 to 2000003 network inventories. Kinds: 1
// generic effects, 2 my effects, 3 network inventory, 4 effects file.
//
// The members with bodies here are what a collection double need not
// answer; the real collection (app/collections) answers them all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "k/platform/k_callback_handler_api.h"
#include "u/value/u_val.h"

class K_domApi;
class Vey_editSessionApi;

class Vey_auxParts : public K_callbackHandlerApi {
 public:
  static constexpr int32_t kGenericEffectsId = 1;
  static constexpr int32_t kPerShowEffectsId = 2;
  static constexpr int32_t kMyEffectsId = 3;
  static constexpr int32_t kFirstEffectsFileId = 4;
  static constexpr int32_t kLastEffectsFileId = 1000003;
  static constexpr int32_t kFirstNetworkInventoryId = 1000004;
  static constexpr int32_t kLastNetworkInventoryId = 2000003;
  enum Kind { KindGenericEffects = 1, KindMyEffects = 2, KindNetworkInventory = 3, KindEffectsFile = 4 };

  // The collection's edit session (borrowed, as long as the collection).
  virtual Vey_editSessionApi* editSession() = 0;
  virtual bool hasUnsavedChanges() = 0;
  // The display title, capitalised when asked, into the buffer (capacity
  // units with the terminator, at least 1).
  virtual void title(char16_t* buffer, size_t capacity, bool capitalised) = 0;
  // Fills a window's document with the collection's table view. Ok, or 1.
  virtual int updateWindowContent(K_domApi* document) = 0;
  virtual void refreshView() = 0;
  virtual void setTranslationTable(U_map* table) = 0;
  // Adds the table's rows (a header row naming the columns first) in one
  // change batch without replacing any, then clears the undo history and
  // marks the collection saved: its starting rows. Ok, or 1.
  virtual int loadRows(U_array* rows) = 0;

  // ---- Identity and the registry's view
  virtual int32_t collectionId() { return 0; }
  virtual int kind() { return 0; }
  // The program-wide creation serial (0 for the first collection made).
  virtual int32_t serial() { return -1; }
  // Network inventories: of the user's own company, and its master.
  virtual bool isOwnCompany() { return false; }
  virtual bool isMasterInventory() { return false; }
  virtual void setInventoryFlags(bool ownCompany, bool master) { (void)ownCompany, (void)master; }
  // Part number (symbol) to the part's row (borrowed); null without rows.
  virtual U_map* partNumberMap() { return nullptr; }
  // The data change count of the session's row store (-1 without one).
  virtual int dataChangeCount() { return -1; }
  virtual void clearSelection() {}

  // ---- K_callbackHandlerApi: the session's change reports
  int handleCallback(U_val* out, int32_t, U_symbol*, const U_val&) override {
    if (out) *out = U_val();
    return 1;
  }
  ~Vey_auxParts() override = default;
};
