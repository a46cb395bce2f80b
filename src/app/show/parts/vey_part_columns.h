// Which columns of a parts table hold what a user typed about an effect and
// which the table computes, which script columns come from the event's part
// rather than the event row, and the key sets a template's columns give, as
// the effects maintenance, the forms' column lists and the importers need to
// tell them apart.
#pragma once

#include "u/value/u_val.h"

// sid, k_localSelected, k_originals, k_lineNumber, icon, insertButton, used,
// quota, qoh, available, remainingQuota, remainingQoh, remainingAvailable.
bool isComputedPartsColumn(U_symbol* key);
// partNumber, internalDelay, duration, numDevices: what every effect has.
bool isBasicPartField(U_symbol* key);
// sid, k_localSelected, k_originals, k_lineNumber, eventTime, internalDelay,
// size, partType, stdLocation, manufacturer, stdPrice, category,
// customPartField.
bool isDerivedScriptColumn(U_symbol* key);
// A new map from each property key of the template's columns, in column
// order, to true, leaving out the classes asked for (bookkeeping: sid,
// k_localSelected, k_originals, k_lineNumber); null for a null template.
U_map* newColumnKeySet(U_map* tableTemplate, bool withoutComputedPartsColumns, bool withoutDerivedScriptColumns,
                       bool withoutBookkeepingKeys);
