// Vey_tableOperations: the filter bar's and the layout table's command
// interfaces. filterBarOperation routes a table's filter-bar buttons and
// menus (custom selector values, the phrase and blueprint queries, saving,
// creating and selecting blueprints, the addressing blueprint of the selected
// positions); layoutOperation the layout table's operations on the visible
// positions. The table and blueprint logic is the edit session's: here the
// target is found and the request routed.
//
// Blueprint names typed into forms become rows of the show file: a name that
// is empty after trimming, longer than kMaxBlueprintNameLength characters or
// holds a line break is refused. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

class K_platformApi;
class U_array;
class Vey_sessionFace;
class Vey_editSessionApi;
class Vey_show;

// What the operations ask of the application.
class Vey_tableOperationsHost {
 public:
  virtual Vey_show* activeShow() = 0;
  // The session of a table symbol (script ... parts); null for others.
  virtual Vey_editSessionApi* editSessionOfKind(U_symbol* table) = 0;
  virtual K_platformApi* platform() = 0;
  virtual bool isWindowTypeDetached(U_symbol* type) = 0;
  // The app window's type, or emptyPage while that type is detached.
  virtual U_symbol* effectiveAppWindowType() = 0;
  virtual int setAppWindowType(U_symbol* type) = 0;
  // The layout view shows the single selected position, else all of them.
  virtual int focusLayoutOnSelectedPosition() = 0;
  virtual int toggleChainsGrouping() = 0;
  virtual int toggleGroupsGrouping() = 0;
  virtual void playUiSound(U_symbol* sound) = 0;
  // The open effect chooser's selector of the column (of the active show's
  // effects table) adds or removes the value, or takes all (undefined); 1
  // when no chooser takes it.
  virtual int setChooserCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld) {
    return (void)column, (void)value, (void)add, (void)shiftHeld, 1;
  }
  // The answers (rows [key value]) of a report, labels or diagram template
  // form (kind report, labels or diagram) written into the blueprint as the
  // printers read them: title, sizes, label measurements and design, page
  // breaks and consolidation. 1 when the application writes no pages; the
  // save then keeps to the page size, orientation, title and font.
  virtual int applyReportOrLabelsOrDiagramConfigurationFormValues(U_map* blueprint, U_array* formValues,
                                                                  U_symbol* kind) {
    return (void)blueprint, (void)formValues, (void)kind, 1;
  }
  virtual ~Vey_tableOperationsHost() = default;
};

class Vey_tableOperations {
 public:
  static constexpr size_t kMaxBlueprintNameLength = 200;
  // The largest number the pin clause's maxima take (e-matches per pin,
  // pins per rail), as the addressing form's maximum of e-matches.
  static constexpr int32_t kMaxPinClauseNumber = 9999;

  explicit Vey_tableOperations(Vey_tableOperationsHost* host) : host_(host) {}

  // [table operation values ...]: see vey_filter_bar_operations.cpp.
  U_val filterBarOperationForScript(U_array* rest);
  // [operation values ...]: undefined for the known operations, error for
  // others or without an active show.
  U_val layoutOperationForScript(U_array* rest);

  // The name as the name-exists test compares it: under 200 characters,
  // lower case without spaces, quotes, backslashes, brackets of any kind,
  // number signs, commas, full stops, apostrophes, backquotes and vertical
  // bars; longer names as they are.
  static std::u16string comparableBlueprintName(const std::u16string& name);
  // The name trimmed of blanks at both ends; false for an empty name, one
  // longer than kMaxBlueprintNameLength or one holding a line break.
  static bool acceptableBlueprintName(const U_val& name, std::u16string* outTrimmed);
  // The page configuration of a template form (a map or a form's answers)
  // written into the blueprint: page size and orientation as symbols, the
  // title as text, font size and padding as numbers (from numbers or texts
  // that read as one). Fields the form lacks, or that do not read, are left
  // as they are. The number of values written.
  static int applyPageConfigurationFormValues(U_map* blueprint, const U_val& formValues);

 private:
  U_val customSelectorValue(Vey_show* show, Vey_sessionFace* target, U_array* rest);
  // The immediate answers; false when none of them applies.
  bool immediateAnswer(Vey_show* show, Vey_sessionFace* target, U_array* rest, U_val* out);
  // The script table's pin clause with its first (which 0: e-matches per
  // pin) or second number (1: pins per rail) set to the count, an integer
  // or a text of one from 1 to kMaxPinClauseNumber: ok, or error for
  // another table or count, or a phrase the table cannot read.
  U_val setPinClauseMaxConstraint(Vey_sessionFace* target, const U_val& which, const U_val& count);
  U_val addressingBlueprintOfSelectedPositions(Vey_show* show, Vey_sessionFace* target, U_symbol* name);
  // Save, create and select; false when the arguments ask for none of them.
  bool saveAsBlueprint(Vey_show* show, Vey_sessionFace* target, U_array* rest, U_val* out);
  bool createBlueprint(Vey_show* show, Vey_sessionFace* target, U_array* rest, U_val* out);
  bool selectBlueprint(Vey_show* show, Vey_sessionFace* target, U_array* rest, U_val* out);
  // The blueprint row of the name replaced by the blueprint, or the
  // blueprint added as a new row; 1 when adding failed.
  int storeBlueprint(Vey_show* show, U_symbol* name, U_map* blueprint);

  Vey_tableOperationsHost* host_;
};
