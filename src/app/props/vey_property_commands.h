// The property panel commands of the application: the editable text a
// panel field shows for the rows of the song, model, position or event
// panel, read from that table's edit session of the active show.
#pragma once

#include "u/value/u_val.h"

class Vey_editHostApi;

namespace Vey_propertyCommands {

// The panel's table kind of :song, :model, :position or :event; 0 for
// anything else.
int panelTableKind(const U_val& panel);
// [panel sid-or-selection key option...]: the session's editable text for
// the arguments after the panel; undefined for another panel, error
// without a show.
U_val propertyValueEditableText(Vey_editHostApi* host, U_array* args);

}  // namespace Vey_propertyCommands
