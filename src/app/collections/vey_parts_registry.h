// Vey_partsRegistry: the effect collections the application keeps beyond
// the generic effects and my effects (which the application owns for its
// whole life): the effects files in order of creation and the network
// inventories in their order, the effect chooser's collection, and the rack
// part lists of the layout palette with their versions. It answers the part
// commands across all collections and the active show's own parts: the
// lookup by precedence, adding, copying into a show, replacing and selecting
// parts, and bringing a show's own parts in line with the collections.
//
// It reaches the application through two faces: what shows see of it
// (Vey_appApi) and the registry's own host (below).
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/show/parts/vey_aux_parts.h"
#include "u/value/u_val.h"

class K_table;
class U_evaluator;
class Vey_appApi;
class Vey_sessionFace;
class Vey_editSessionApi;
class Vey_effectChooserRows;
class Vey_partsFiles;
class Vey_show;

// What the registry asks of the application beyond Vey_appApi.
class Vey_partsRegistryHost {
 public:
  // The collections the application owns (null when absent).
  virtual Vey_auxParts* genericCollection() = 0;
  virtual Vey_auxParts* myEffectsCollection() = 0;
  // The collection the parts window shows (null for id 2) and its id.
  virtual Vey_auxParts* activeCollection() = 0;
  virtual void setActiveCollection(Vey_auxParts* collection, int32_t id) = 0;
  // A new collection from the factory table; null when it is empty.
  virtual std::unique_ptr<Vey_auxParts> makeCollection(int kind, bool ownIdIsActive, int32_t activeId,
                                                       U_array* hiddenColumns) = 0;
  virtual U_map* currentTranslationTable() = 0;
  virtual void storePerUserSetting(U_symbol* key, const U_val& value) = 0;
  // Every view refreshed; the parts window, or the app window, brought
  // forward.
  virtual void refreshViews() = 0;
  virtual void bringPartsWindowForward() = 0;
  virtual void bringAppWindowForward() = 0;
  // A message box over the app window.
  virtual void showMessageBox(U_evaluator* evaluator, const char16_t* text) = 0;
  // The last table export's format, write encoding and line ending (null
  // where none is remembered), and new ones remembered.
  virtual void lastTableExport(U_symbol** format, U_symbol** encoding, U_symbol** lineEnding) {
    *format = *encoding = *lineEnding = nullptr;
  }
  virtual void setLastTableExport(U_symbol* format, U_symbol* encoding, U_symbol* lineEnding) {
    (void)format, (void)encoding, (void)lineEnding;
  }
  // The effect chooser opened for the context (chooseEffectForEvent or
  // chooseEffectAndInsertEvent) with the filter phrase: Ok, or 1 when
  // refused.
  virtual int openEffectChooser(U_symbol* context, const U_val& filter) {
    (void)context, (void)filter;
    return 1;
  }
  // The effect chooser lists another collection: an open chooser draws its
  // rows again.
  virtual void effectChooserCollectionChanged(int32_t id) { (void)id; }
  virtual ~Vey_partsRegistryHost() = default;
};

class Vey_partsRegistry {
 public:
  Vey_partsRegistry(Vey_appApi* app, Vey_partsRegistryHost* host);
  ~Vey_partsRegistry();
  Vey_partsRegistry(const Vey_partsRegistry&) = delete;
  Vey_partsRegistry& operator=(const Vey_partsRegistry&) = delete;

  // ---- The effects files' operation and the effect chooser's rows
  Vey_partsFiles* partsFiles() const { return partsFiles_.get(); }
  Vey_effectChooserRows* effectChooserRows() const { return effectChooserRows_.get(); }

  // ---- The registry
  const std::vector<std::unique_ptr<Vey_auxParts>>& effectsFiles() const { return effectsFiles_; }
  const std::vector<std::unique_ptr<Vey_auxParts>>& networkInventories() const { return networkInventories_; }
  // Every collection: the generic effects, my effects, the files, the
  // inventories (those present).
  std::vector<Vey_auxParts*> allCollections();
  // 1 the generic effects, 2 none, 3 my effects, else the first file, then
  // the first inventory, of the id; null when none.
  Vey_auxParts* partsCollectionById(int32_t id);
  // 2: the active show's parts session; 0: the generic effects'; else the
  // collection's. Null when none.
  Vey_editSessionApi* partsSessionById(int32_t id);
  K_table* partsTableById(int32_t id);
  // An effects file (or a network inventory): ok and its id. 1, nothing
  // made, when the factory makes none or the kind's ids are used up.
  int newPartsCollection(bool select, int32_t* outId, bool inheritFilter, bool networkInventory);
  // The active effects file is closed (its successor, else the generic
  // effects, become active); 1 when the active collection is no effects
  // file of the list.
  int closeActiveEffectsFile();
  // The network inventory leaves the list and is destroyed (its id is not
  // given again); the parts window shows the generic effects first when it
  // showed it. 1 when it is no inventory of the list.
  int removeNetworkInventory(Vey_auxParts* inventory);
  // The active show's tables and the active collection lose their
  // selection.
  int clearSelections();
  // The collection the part commands act on: ok, or error for an id that
  // names none.
  U_val selectParts(int32_t id);
  int32_t effectChooserPartsId() const { return effectChooserPartsId_; }
  U_val effectChooserSelectParts(int32_t id);

  // ---- Looking parts up
  // By the precedence of the part commands (the active collection first
  // when it is the generic effects, my effects, an effects file or an
  // inventory). Ok with the row (borrowed) and the collection's id; 1 with
  // the outputs untouched.
  int lookupPart(U_symbol* partNumber, U_map** outRow, int32_t* outId);
  // The effect chooser's row of a part number (null when none).
  U_map* effectChooserPartRow(const U_val& value);
  // Selects the row of the sid in the active collection's table.
  int selectActivePartsRowBySid(int32_t sid);
  // The part of the active show's first selected event: with nameOnly the
  // name of the collection holding it (empty for the active collection);
  // otherwise its row is selected in that collection, which becomes active.
  // 1 when there is no such part.
  int selectEffectReferencedByScriptEvent(std::u16string* outText, bool nameOnly);

  // ---- Keeping shows in line
  // The show's own parts take the values of the first collection holding
  // each part number; the count of rows that differ (not changed when dry).
  int updatePerShowEffects(Vey_show* show, int32_t* outCount, bool dryRun);

  // ---- Rack parts of the layout palette
  int rackParts(int32_t showId, U_array** outGeneric, int32_t* outGenericVersion, U_array** outOther,
                int32_t* outOtherVersion);
  int refreshRackParts(int32_t showId);
  // Appends each row of the part type whose part number the seen set does
  // not hold yet, and enters that number.
  static int appendUniqueRowsOfPartType(U_array* rows, U_symbol* partType, U_array* out, U_map* seen);

  // ---- Form choices and name prefixes
  // A new array of [id label] pairs for the collection selectors.
  U_val partsCollectionOptions(bool includeGeneric);
  const char16_t* blueprintNamePrefix();
  const char16_t* positionNamePrefix();

  // ---- The effect and rack creation forms
  // The form's fields from the active collection's session: a new part
  // avoids the part numbers of every collection and of the active show's
  // own parts; edit starts from the active collection's one selected part.
  // Ok with *out the fields (the symbol error when edit finds no single
  // fitting part); 1 without an active collection.
  int partFormFields(U_val* out, bool rack, bool edit);

  // ---- The part commands (the arguments after the application object)
  void addPart(U_evaluator* evaluator, U_array* args);
  U_val addToPerShowParts(U_array* args);
  U_val bestSelectedOrBoxedPart();
  U_val replacePart(U_array* args);
  // The rack structure text of the rack creation form's rows; the form's
  // own reader takes the place of the default (the description row) once
  // it is installed (null: the default again).
  using RackStructureFields = U_val (*)(U_array* formRows);
  static void setRackStructureFields(RackStructureFields function);
  // Whether an id lies in the effects files' or the inventories' range.
  static bool isEffectsFileId(int32_t id);
  static bool isNetworkInventoryId(int32_t id);

 private:
  Vey_sessionFace* sessionOf(Vey_auxParts* collection);
  Vey_auxParts* firstOwnMasterHolding(U_symbol* partNumber, U_map** outRow);
  U_val addPartToTarget(U_evaluator* evaluator, int32_t target, const U_val& part, int32_t count);
  U_map* filledRowsOf(Vey_auxParts* source);

  Vey_appApi* app_;
  Vey_partsRegistryHost* host_;
  std::unique_ptr<Vey_partsFiles> partsFiles_;
  std::unique_ptr<Vey_effectChooserRows> effectChooserRows_;
  std::vector<std::unique_ptr<Vey_auxParts>> effectsFiles_;
  std::vector<std::unique_ptr<Vey_auxParts>> networkInventories_;
  int32_t effectChooserPartsId_ = 1;
  // The rack part cache and the marks it was built from.
  U_val genericRacks_, otherRacks_;
  int32_t genericRacksVersion_ = 0, otherRacksVersion_ = 0;
  int32_t myEffectsMark_ = -2;
  std::vector<std::pair<int32_t, int32_t>> fileMarks_, inventoryMarks_;
  bool marksKnown_ = false;
  int32_t showIdMark_ = -1, showPartsMark_ = -1;
  // Per collection: the rows asked for with their suggested fields filled,
  // valid while its data change count and serial stay.
  struct FilledRows {
    int32_t serial = -1, dataChangeCount = -1;
    U_val rows;
  };
  std::map<Vey_auxParts*, FilledRows> filledRows_;
};
