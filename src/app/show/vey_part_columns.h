// Which columns of a parts table hold what a user typed about an effect and
// which the table computes, as the effects maintenance and the forms' column
// lists need to tell them apart.
#pragma once

#include "u/value/u_val.h"

// sid, k_localSelected, k_originals, k_lineNumber, icon, insertButton, used,
// quota, qoh, available, remainingQuota, remainingQoh, remainingAvailable.
bool isComputedPartsColumn(U_symbol* key);
// partNumber, internalDelay, duration, numDevices: what every effect has.
bool isBasicPartField(U_symbol* key);
