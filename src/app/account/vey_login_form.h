// The login dialog's form: E-mail (from the per-machine default), a hidden
// Password, and whether to sync with the network after signing in.
#pragma once

#include "u/value/u_val.h"

namespace Vey_loginForm {

// The three fields username, password and syncWithNetwork. The e-mail starts
// as the display form of the default, or empty when the default is
// undefined, zero, false, null or an empty text; the check box is ticked
// unless CORVEL3D_QUORV_MODE is exactly "1".
U_val fields(const U_val& defaultEmail);

}  // namespace Vey_loginForm
