// The 3D view's terrain tools: the special interaction modes that shape the
// ground where the user clicks.
#include "app/design/vey_design_view.h"

void Vey_designView::applyTerrainTool() {}
