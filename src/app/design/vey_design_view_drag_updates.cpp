// The 3D view's drags as the pointer moves and when the button is released.
// Until each drag's own steps are in, a move changes nothing and a release
// only ends the drag (the caller returns the view to state 0).
#include "app/design/vey_design_view.h"

void Vey_designView::dragMoveStep(const double* /*localPoint*/, const double* /*canvasSize*/, int32_t /*modifiers*/) {}

void Vey_designView::dragReleaseStep(const double* /*localPoint*/, int32_t /*modifiers*/) {}
