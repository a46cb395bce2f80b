// The group, lock and address commands of the application over the active
// show: named groups made from the selected events (a typed name is
// trimmed and lower-cased and must be plain symbol text), group renames
// and signatures, the lock-in-place settings of models, positions and
// songs, and the clearing of every event's firing address. Each answers ok
// or error; without a show error.
#pragma once

#include "u/value/u_val.h"

class Vey_editHostApi;

namespace Vey_groupCommands {

// [name]: a text, or a symbol whose name is taken.
U_val combineAsGroup(Vey_editHostApi* host, U_array* args);
// [groupId name].
U_val renameGroup(Vey_editHostApi* host, U_array* args);
// [sid] (-1 when absent): the event's effective group symbol; error for
// none.
U_val nonNullEffectiveGroupSignature(Vey_editHostApi* host, U_array* args);
// [state]: its truth is the new lock state. Locking or unlocking models
// (songs) clears the models (songs) selection; positions keep theirs.
U_val lockModels(Vey_editHostApi* host, U_array* args);
U_val lockPositions(Vey_editHostApi* host, U_array* args);
U_val lockSongs(Vey_editHostApi* host, U_array* args);
// [:clear]: universe, section, module type, rack and tube undefined and
// rail and pin addresses empty on every event row, one undo step.
// [:blueprintOverride name]: every event addressed with the script
// blueprint's phrase (Vey_fillDown::readdressWithBlueprint). Anything else
// changes nothing and answers error.
U_val readdress(Vey_editHostApi* host, U_array* args);

}  // namespace Vey_groupCommands
