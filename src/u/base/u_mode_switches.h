// The program's mode switches, set from the environment: each is on when its
// variable is exactly "1", and is read on every call, so a test can turn it
// on and off.
#pragma once

namespace U {

// CORVEL3D_ADMIN_MODE.
bool isAdminMode();
// CORVEL3D_QUORV_MODE.
bool isQuorvMode();

}  // namespace U
