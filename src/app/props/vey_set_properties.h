// The write-back of the property panels: the edited [key value] pairs of
// the song, model, position or event panel set on the rows of that table of
// the active show, coordinates and angles rebuilt from the components the
// panel edits, and a position's new name carried into the script and
// layout tables, all as one undo step.
#pragma once

#include "u/value/u_val.h"

class Vey_editHostApi;

namespace Vey_setProperties {

// [panel sid pairs option...] (sid -1 or absent: the selected rows; the
// options :reconstructCoordinates and :reconstructAngle): ok when every
// target row was written; error without a show, session, targets or pairs,
// when a write stopped part way (what it had changed is undone first), or
// when a position's new name could not be given (nothing is changed).
U_val setProperties(Vey_editHostApi* host, U_array* args);
// The same for the rows of the sids, in their order: the pairs and options
// as above (args at 2 and on). A sid whose row is missing stops the writes.
U_val setPropertiesOfSids(Vey_editHostApi* host, int kind, U_array* sids, U_array* args);

}  // namespace Vey_setProperties
