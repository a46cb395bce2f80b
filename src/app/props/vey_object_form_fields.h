// The forms of the dialogs and property panels that need the active show:
// the addressing form in its three modes, the report, label and diagram
// forms of a table, and the panels of the selected (or one) event,
// position, model or song. The application's own forms (sign-in, account,
// movies and render settings) and the effect and rack forms are the
// application's; every other kind comes here.
#pragma once

#include "u/value/u_val.h"

class Vey_editHostApi;

namespace Vey_objectFormFields {

// [kind option...]: the kind's fields, error without a show, for a panel
// without its integer at index 1 (a sid, -1 for the selected rows) and for
// a kind that has no form here.
U_val showFormFields(Vey_editHostApi* host, U_array* args);
// The mode of the addressing form the options ask for: 0 for a blueprint's
// (:forBlueprint), 2 for the fill-down (:fillDownConstraints), else 1.
int readdressMode(U_array* args);

}  // namespace Vey_objectFormFields
