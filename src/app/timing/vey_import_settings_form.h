// The import settings form shown before a show from another system is
// imported: how its angles, prefires, durations, effect types and chains
// are read. Each field starts at the per-user setting of its key (the
// last import's choice), else at the field's default; the check box for
// empty cues starts ticked. No show is needed.
#pragma once

#include "u/value/u_val.h"

class Vey_editHostApi;

namespace Vey_importSettingsForm {

// The seven fields, in order: angle convention, prefire units, duration
// units, effect type, implied chain, chain quantity and "ignore empty
// cues". The file type is logged only: every type gets the same form.
U_val importSettingsFormFields(Vey_editHostApi* host, const U_val& fileType);

}  // namespace Vey_importSettingsForm
