// Addressing a whole show, or the selected part of its script, in steps: the
// rows are split into addressing groups (universe, controller, section,
// position, start module, blueprint and module type), the groups are put in
// order once, and each step addresses one group with the addressing pass.
// Groups of one universe and controller share their usage, so that later
// groups never reuse a pin. After the last step the results go into the
// script table as one change, and a summary is composed for the user.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/addressing/vey_addressing_params.h"
#include "u/value/u_val.h"

class Vey_firingCatalogue;

namespace Vey_addressing {

// The clauses of a table phrase ("filter // sort(...) pin(...) ...").
struct PhraseClauses {
  std::u16string sort, filter, editgroup, pin, slat, module, rck;
};

// What addressing asks of a show: its tables, settings, phrases and undo.
class ShowApi {
 public:
  virtual ~ShowApi() = default;
  // The script table's stored rows (borrowed; null when it has none).
  virtual U_array* scriptRows() = 0;
  virtual int scriptRowsAndChangeCount(U_array** rows, int* changeCount) = 0;
  virtual int layoutRowsAndChangeCount(U_array** rows, int* changeCount) = 0;
  virtual U_array* positionRows() = 0;
  virtual U_array* blueprintRows() = 0;
  // Part number to part row (borrowed).
  virtual U_map* partsMap() = 0;
  // The per-show setting's value, undefined when not set.
  virtual U_val perShowSetting(U_symbol* name) = 0;
  // A new array of the script rows passing the filter (all rows when it
  // does not parse).
  virtual U_array* newScriptRowsPassingFilter(const char16_t* filter) = 0;
  // The sort keys and descending flags of a sort phrase; 1 when it does not
  // read.
  virtual int sortFromFilterPhrase(const char16_t* phrase, U_val* outKeys, U_val* outFlags) = 0;
  // The script table's comparison functions for the keys (a new array), or
  // undefined when it has none.
  virtual U_val sortFunctions(U_array* keys) = 0;
  virtual U_map* newTranslationTableCopy() = 0;
  virtual U_array* newColumnKeysCopy() = 0;
  // Always 0.
  virtual int splitFilterBarPhrase(const char16_t* phrase, PhraseClauses* out) = 0;
  // props[i] on rows[i], changed rows selected when asked, one undo step.
  virtual int setScriptRowsProps(U_array* rows, U_array* props, bool select) = 0;
  virtual int numUndoSteps() = 0;
  virtual int combineUndoSteps(int n) = 0;
  virtual void invalidateScriptRows() = 0;
  // The addressing defaults of the address dialog: stored as per-show
  // settings (one undo step), and the phrase they make (undefined when none).
  virtual int setAddressingDefaults(U_array* rows) = 0;
  virtual U_val addressingDefaultsPhrase(U_array* rows) = 0;
  // The translation of a "||" phrase.
  virtual std::u16string translate(const char16_t* phrase) = 0;
};

// ---- Group keys --------------------------------------------------------------------------------
struct GroupAttributes {
  U_symbol* universe = nullptr;
  U_symbol* controller = nullptr;
  U_symbol* section = nullptr;
  U_symbol* position = nullptr;  // null: "~"
  U_val startModule;             // a text, or undefined
  U_symbol* blueprint = nullptr;
  U_symbol* moduleType = nullptr;
};
// universe##controller##section##position##startModule##blueprint##moduleType.
U_symbol* addressingGroupKey(const GroupAttributes& g);
// Ok unless the key has fewer than seven parts; the position is not given back.
int parseAddressingGroupKey(U_symbol* key, GroupAttributes* out);
U_symbol* addressingGroupKeyWithoutPosition(U_symbol* key);
U_symbol* universeControllerKey(U_symbol* universe, U_symbol* controller);

// ---- Clauses and texts ----------------------------------------------------------------------------
struct AddressingClauses {
  U_val pinKeys, slatKeys, moduleKeys, rackKeys;  // new arrays
  int32_t pinNumber = -1, pinsNumber = -1, slatsNumber = -1;
};
void readAddressingClauses(const std::u16string& pin, const std::u16string& slat, const std::u16string& module,
                           const std::u16string& rack, U_map* translationTable, U_array* columnKeys,
                           AddressingClauses* out);
// "0"; "1 (<blank>)" for one blank name; else "n (a, b)".
std::u16string countedNamesText(ShowApi* show, const std::vector<U_symbol*>& names);

// ---- The run ------------------------------------------------------------------------------------------
struct RunOptions {
  const char16_t* phrase = nullptr;
  int32_t firstSelectedSid = -1;
  int32_t lastSelectedSid = -1;
  const char16_t* startingRailText = nullptr;
  const char16_t* startingPinText = nullptr;
  bool ignoreRowSettings = false;
  U_symbol* forcedBlueprint = nullptr;
  bool noBackfilling = false;
};

class Run;
// A run over the show's script, created complete (rows, groups and their
// order fixed); the caller owns it.
std::unique_ptr<Run> newAddressingRun(const Vey_firingCatalogue& catalogue, ShowApi* show, const RunOptions& options);

class Run {
 public:
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // One group; 1 when every group had been addressed before the call.
  int run();
  bool isFinished() const { return nextGroup_ >= groupOrder_.size(); }
  int stepCounts(uint32_t* done, uint32_t* total) const;
  // The fraction done and the positions of the next group (at most four,
  // "..." after them when there are more); 1 when nothing is left.
  int progress(double* fraction, std::u16string* text) const;
  // The summary after the last step, else the symbol error.
  const U_val& summary() const { return summary_; }
  int32_t wiringErrors() const { return totals_.wiringErrors; }
  int32_t rackingErrors() const { return totals_.rackingErrors; }
  const std::vector<U_symbol*>& groupOrder() const { return groupOrder_; }
  U_array* rows() const { return rows_.getArrayZ(); }
  U_array* otherRows() const { return otherRows_.getArrayZ(); }
  // The script or the layout changed after the run was made: nothing was
  // written.
  bool showChanged() const { return showChanged_; }
  // The undo steps before the results were written, and whether they were;
  // -1 before the last step.
  int undoStepsBeforeWrite() const { return undoStepsBeforeWrite_; }
  bool wroteResults() const { return wroteResults_; }

  // The summary of totals (vey_addressing_summary.cpp).
  struct Totals {
    std::vector<U_symbol*> blueprints, universes, sections;
    std::vector<std::pair<U_symbol*, int32_t>> modulesPerModuleType;
    std::vector<U_symbol*> troublePositions;
    int32_t usedModules = 0, usedRails = 0, usedPins = 0, unusedPins = 0, ematches = 0, wiringErrors = 0,
            rackingErrors = 0;
  };
  // Module types without a usable template are marked "(Invalid)"; those
  // the catalogue knows are named as its lists name them, with their
  // controller (without a catalogue, by their keys).
  static U_val newSummary(ShowApi* show, const Totals& totals, const std::function<bool(U_symbol*)>& hasUsableTemplate,
                          const Vey_firingCatalogue* catalogue = nullptr);

 private:
  friend std::unique_ptr<Run> newAddressingRun(const Vey_firingCatalogue&, ShowApi*, const RunOptions&);
  Run(const Vey_firingCatalogue& catalogue, ShowApi* show) : catalogue_(catalogue), show_(show) {}

  static bool hasBlueprint(ShowApi* show, U_symbol* blueprint);
  void groupOfPositionRow(U_map* row, GroupAttributes* out, bool* outDescending);
  void clausesOfBlueprint(U_symbol* blueprint, PhraseClauses* out);
  void orderGroups(const std::vector<std::pair<U_symbol*, bool>>& descending);
  const char16_t* templateOf(U_symbol* moduleType) const;
  void addUsageTotals();
  int startModuleRailRange(const U_val& startModule, U_symbol* moduleType, U_symbol* universe, U_symbol* groupKey,
                           U_symbol* defaultController, uint32_t* rail, int32_t* pin, int64_t* railLimit);
  void finish();

  const Vey_firingCatalogue& catalogue_;
  ShowApi* show_;
  U_val rows_, otherRows_;
  bool ignoreRowSettings_ = false;
  std::vector<std::pair<U_symbol*, std::vector<U_val>>> groups_;
  U_val results_, resultRows_;
  bool hasPhrase_ = false;
  U_val rackClusters_;
  U_symbol* forcedBlueprint_ = nullptr;
  bool noBackfilling_ = false;
  U_val chainLeaders_, chainRows_, clusterAngleCapacity_, rackAngleCapacity_, troublePositions_;
  uint32_t nextGroup_ = 0;
  std::vector<U_symbol*> groupOrder_;
  U_symbol* defaultUniverse_ = nullptr;
  U_symbol* defaultSection_ = nullptr;
  U_symbol* defaultModuleType_ = nullptr;
  U_symbol* defaultBlueprint_ = nullptr;
  U_val customRailAddressTemplate_;
  U_symbol* customControllerType_ = nullptr;
  bool started_ = false;
  U_symbol* previousUcKey_ = nullptr;
  int32_t handledCount_ = 0;
  bool carryPosition_ = true;
  uint32_t startRail_ = 0;
  int32_t startPin_ = 0;
  uint32_t currentRail_ = 0;
  int32_t currentPin_ = 0;
  AddressUsage usage_;
  std::map<U_symbol*, int64_t> highestModuleByKey_;
  Totals totals_;
  U_val racks_, rackTubes_, rackRowsMap_;
  RackUsage rackUsage_;
  U_val translationTable_, columnKeys_;
  int32_t attemptedCount_ = 0;
  bool hasRacks_ = false;
  U_val summary_;
  PhraseClauses phrase_;
  int scriptChangeCount_ = 0, layoutChangeCount_ = 0;
  bool showChanged_ = false;
  bool wroteResults_ = false;
  int undoStepsBeforeWrite_ = -1;
};

}  // namespace Vey_addressing
