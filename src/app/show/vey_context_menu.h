// Opening the application's context menu beside a table cell or button: the
// menu drops from the node's content box one pixel below it, its left edge
// on the box's left edge (or, right-aligned, its right edge on the box's).
#pragma once

#include "u/value/u_val.h"

class K_domApi;
class K_windowApi;
class Vey_appApi;

namespace Vey_functions {

// Opens the menu of the context {contextType, windowType, emToPoints},
// widthPoints wide (0: the menu's own width), below the node. Without a
// laid-out node or a renderer the menu opens at (100, 100) and the context
// has no emToPoints. An open menu of the same context type (or any, for a
// null type) is closed first. The document is redrawn.
void openContextMenuAtNode(Vey_appApi* app, K_windowApi* window, K_domApi* document, U_symbol* windowType, U_map* node,
                           U_symbol* contextType, bool rightAligned, double widthPoints);

}  // namespace Vey_functions
