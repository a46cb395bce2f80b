// Derived columns of the show's tables, added before a table is shown,
// printed or exported: facts copied from the part each row refers to, how
// much of a part or rack is used, firing times of chained events, full
// addresses, angle graphics and simultaneous flights. The three built-ins
// change the rows of their first argument in place and answer that array, or
// undefined (changing nothing) when a required argument is missing.
//
// Keyword arguments follow the positional ones: :perUserSettings and the
// per-user settings map, :perShowSettingsMap and the show's settings map
// (each setting a map whose settingValue holds the value).
#pragma once

#include "u/value/u_val.h"

namespace Vey_functions {

// [parts rows, part map, quota map, script rows, inventory map (optional,
// part number to [qoh available])]: insertButton, quota, used, qoh,
// available, remainingAvailable, remainingQoh and remainingQuota. Uses count
// whole parts unless interpretChainQuantitiesAsPerShell.
U_val extendParts(U_array* args);
// [rack rows, part map, script rows, module-type flag map, settings map]:
// the rack part's facts, angleGraphicsHpr, usedTubes, tubeAddresses,
// railAddress (ranges when several) and clusterRef.
U_val extendRacks(U_array* args);
// [script rows, part map, position map]: the part's facts, eventTime and
// externalDelay (chains fire together), fullAddress, straightUp, pitch,
// roll, angleGraphics, flightCount and pair.
U_val extendTriggeredActions(U_array* args);

// ---- Supporting functions --------------------------------------------------------
// The value after the keyword in the argument array, or undefined.
U_val keywordArgument(U_array* args, U_symbol* keyword);
// The setting's value: a setting map's settingValue, else the value itself;
// undefined without a settings map.
U_val settingValue(U_map* settings, U_symbol* name);
// The show's angleFormat code, 3 when absent or unknown.
int angleFormatOfSettings(U_map* showSettings);
// Sets custom_module (the custom template holds "$") and defaultModuleType
// (the flag of the show's default module type) in the flag map.
void addShowModuleTypeFlags(U_map* flags, U_map* showSettings);
// Whether the module type's addresses hold hexadecimal parts: the flag of
// the row's moduleType, else of defaultModuleType; false without flags.
bool moduleTypeFlagOfRow(U_map* flags, U_map* row);
// chainRef to the chain's fire time: its first row's actionTime less its
// part's internalDelay, at least 0.
U_map* newChainFireTimeMap(U_map* partsByNumber, U_array* rows);
// "rail-pin" (without the dash when asked), the pin alone for a blank rail,
// "error" for an error text, a rail without a pin or an address longer than
// 29 characters, the empty text without either; written only when changed.
void setFullAddressInRow(U_map* row, bool withDash);

}  // namespace Vey_functions
