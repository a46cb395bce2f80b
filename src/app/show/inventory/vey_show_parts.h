// Vey_showParts: the show's own parts rows and what keeps them in step:
// the fields a row lacks suggested from its description, the parts row of a
// script row, the part numbers the script uses but the parts table lacks,
// the usage counts, the quotas, assortments and inventory against the
// effect collections, the built-in and default blueprints, and the upkeep
// that clears quotas and unused effects. It belongs to its show and works
// on the show's tables and sessions. UI thread only.
#pragma once

#include "u/value/u_val.h"

class U_array;
class U_map;
class U_symbol;
class Vey_show;

class Vey_showParts {
 public:
  explicit Vey_showParts(Vey_show& show) : show_(show) {}
  Vey_showParts(const Vey_showParts&) = delete;
  Vey_showParts& operator=(const Vey_showParts&) = delete;

  // ---- Part rows (vey_part_rows.cpp)
  // Ok and the parts row of the row's partNumber; 1 without
  // one.
  int partRowOfRow(U_map* row, U_map** out);
  // Fills the fields the parts row lacks from what its description (or vdl)
  // says: 0 when filled, 1 when nothing could be suggested (a rack, a blank
  // description, nothing readable).
  int fillSuggestedPartFields(U_map* row);
  // Whether fillSuggestedPartFields may write the key: every other field of
  // a row stays as it was, so a comparison on those needs no filling.
  static bool isSuggestedPartField(U_symbol* key);
  // The script's part numbers the parts table lacks, in script-row order,
  // go to the application's add-to-per-show-parts command.
  int addMissingPerShowParts(bool suppress);
  // A new array: ["partNumber" "quantity"], then per used part number its
  // row count (per device when asked) as texts.
  U_val partUsageRows(bool perDevice);
  // count new blank parts rows, selected.
  int addPart(int count);
  // ---- Quotas, assortments and inventory (vey_show_inventory.cpp). A
  // parts collection id of 0, or one that names no collection, means the
  // application's active collection.
  // A new array of [partNumber [constituents]] of the collection's
  // assortments in row order; undefined when there is no collection.
  U_val findAssortments(int partsId);
  // A new map from part number to numDevices (reals, only those above 0);
  // undefined when there is no collection.
  U_val numDevicesByPartNumber(int partsId);
  // Applies the quotas of a quota CSV to the per-show parts (unlisted parts
  // get 0, unknown ones new rows), with the assortments' quotas
  // redistributed when asked, as one undo step. 1 (nothing changed) for an
  // empty CSV, a missing column or a row that is not an array.
  int applyQuotasCsv(U_array* csv, bool breakApartAssortmentQuotas, bool chainsCountAsOneUnitInCsv,
                     int preferredPartsId);
  // Shares the quota of every assortment among its constituents (one undo
  // step unless preflight). 0 with the message set when an assortment with a
  // quota was found, else 1.
  int redistributeAssortmentQuotas(bool preflight, U_val* message, int partsId);
  // Adds the constituents' quantities of a usage CSV into their assortments'
  // rows (in place); 1 (unchanged) for an empty CSV, no collection or no
  // quantity header.
  int recombineAssortmentQuantities(U_array* usageCsv, int partsId);
  // Lowers the collection's available quantities by the show's use (one
  // undo step unless preflight); the message is always set.
  void subtractUsedFromAvailable(U_val* message, int collection, bool preflight);
  int addToPerShowParts(U_map* row, bool fillSuggestions, bool quiet);
  // cake, candle, shell, ground, other_effect, flame, rocket, mine, comet,
  // single_shot.
  static bool isPartType(U_symbol* type);

  // ---- Blueprints (vey_default_blueprints.cpp)
  // Adds the built-in blueprints as one addition and leaves none of the
  // blueprints rows selected; the addition's status.
  int addInitialBlueprints();
  // Configures the script table by the defaultScriptBlueprint setting (else
  // basic_script_fields) and the show's and every effect collection's parts
  // tables by defaultPartsBlueprint (else all_effects), quietly; a missing
  // setting changes nothing. Always Ok.
  int applyDefaultBlueprints();
  // The first blueprints row whose name equals the text ignoring ASCII
  // letter case; null when none does.
  U_map* findBlueprintByName(const char16_t* name);

  // ---- Effects maintenance (vey_effects_maintenance.cpp)
  // Clears the quotas of the parts rows; with
  // the flag, a row that holds only its basic fields and a quota and that no
  // event uses is removed instead. One undo step. Always Ok.
  int clearQuotas(bool removeUnusedQuotaOnlyRows);
  // Removes, in one step, every parts row whose part number no event uses.
  int deleteUnreferencedEffects();
  // Brings the show's effects in step with the collections and answers a new
  // map of numDevices, numEvents, numEffects, numMatchingEffects,
  // numUnreferencedEffects, numBlankEffects, numQuotaOnlyEffects, numQuotas.
  U_val showMetrics();
  // Ok with the part's row (borrowed) and source: the show's own effect
  // (source 2) when they are the active collection and this is the active
  // show, else the active collection's, else the show's own when active; 1
  // when none holds the part number.
  int lookupPartNumber(U_symbol* partNumber, U_map** outRow, int* outSource);

 private:
  Vey_show& show_;
};
