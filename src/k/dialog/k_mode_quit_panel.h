// The mode-quit panel: while the user works in a special interaction mode
// of a view, a small borderless window shows what the mode is about (one
// line, or two with :hint) and a "||Done" button whose input action (element
// 1 of the arguments, when an array) leaves the mode. 600 x 44 pixels unless
// :width or :height say otherwise, placed like a dialog, and kept above all
// windows unless it has a :parent. The caller holds the window value for as
// long as the mode lasts.
#pragma once

#include "u/value/u_val.h"

class K_platformApi;
class U_evaluator;

namespace K_dialog {

// The panel's document ([kml [body ...]]), or undefined when element 0 is
// no text.
U_val newModeQuitPanelKml(U_evaluator* ev, const U_array* args);
// The panel's window value, or the symbol error (nothing opens then).
U_val openModeQuitPanel(K_platformApi* platform, U_evaluator* ev, const U_array* args);

}  // namespace K_dialog
