// The open and save dialogs scripts ask for by the kind of file (one keyword
// among the arguments: :model, :song, :png, :movie, :soundTrack, :text),
// with :title (else "||Select File", translated), :directory and
// :ownershipParent (a window value). The answer is the chosen path, or error
// when no kind is given, the kind is not offered for saving, or the user
// cancels.
#pragma once

#include "u/value/u_val.h"

class K_platformApi;
class U_evaluator;

namespace K_dialog {

U_val getFilenameToOpenForKind(K_platformApi* platform, U_evaluator* ev, const U_array* args);
U_val getFilenameToSaveForKind(K_platformApi* platform, U_evaluator* ev, const U_array* args);

}  // namespace K_dialog
