// Addressing runs that the edit commands start and finish at once: the
// fill-down of the selected events from a starting rail and pin address,
// and the readdressing of the whole script with a blueprint's phrase. Each
// is one undo step, the answers of its form included.
#pragma once

#include "u/value/u_val.h"

class Vey_editHostApi;
class Vey_sessionFace;

namespace Vey_fillDown {

// The script view shows the stored events one per row (no groups or chains
// consolidated), so that a selected run of rows is a run of events.
bool isFillDownPossible(Vey_sessionFace* script);
// The form values ([key value] pairs: the addressing answers, backfilling,
// startingRailAddress and startingPinAddress) stored in the show, then the
// selected events addressed down from the start with the script's phrase
// completed by the show's addressing defaults. 0, or 1 without a show or
// addressing, or on a consolidated view.
int fillDownAddresses(Vey_editHostApi* host, U_array* formValues);
// Every event addressed with the phrase of the script blueprint of the
// name, completed by the addressing defaults. Ok, or error when there is
// no such blueprint, show or addressing.
U_val readdressWithBlueprint(Vey_editHostApi* host, U_symbol* blueprint);
// [index]: the blueprints row at the index (store order) must be a script
// blueprint; readdress with it as the override.
U_val readdressUsingBlueprintAtIndex(Vey_editHostApi* host, U_array* args);

}  // namespace Vey_fillDown
