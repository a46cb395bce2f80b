// K_timingScope: a block whose end logs its label followed by the seconds it
// took, measured with a timer of the platform ("time = " 0.25). It is the
// platform library's elapsed-time scope under the name the dialogs and the
// application's start-up use.
#pragma once

#include "k/platform/k_elapsed_log_scope.h"

using K_timingScope = K_elapsedLogScope;
