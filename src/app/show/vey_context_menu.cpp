// The context menu below a document node.
#include "app/show/vey_context_menu.h"

#include <glm/vec2.hpp>

#include "app/show/vey_app_api.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/window/k_window_api.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

void openContextMenuAtNode(Vey_appApi* app, K_windowApi* window, K_domApi* document, U_symbol* windowType, U_map* node,
                           U_symbol* contextType, bool rightAligned, double widthPoints) {
  if (!app) return;
  U_symbol* openType = nullptr;
  // With a context type given, an open menu of another type is not closed here.
  if (app->openContextMenuType(&openType) == Ok && (!contextType || contextType == openType))
    app->closeContextMenuOrChooser();

  U_val context = U_val::newMap();
  if (contextType) context.setAtKey(U_val(S::contextType.get()), U_val(contextType));
  if (windowType) context.setAtKey(U_val(S::windowType.get()), U_val(windowType));
  glm::dvec2 position(100, 100);
  K_domRendererApi* renderer = document ? document->renderer() : nullptr;
  glm::dvec2 boxPosition, boxSize;
  // The box is measured only once a renderer and a window are known, since both are needed to turn
  // it into a screen position. If one of the three conditions fails, the starting position stands.
  if (renderer && window && nodeContentBoxRect(node, &boxPosition, &boxSize, 0) == Ok) {
    // A right-aligned menu starts its width left of the box's right edge.
    glm::dvec2 anchor(rightAligned ? boxPosition.x + boxSize.x - widthPoints : boxPosition.x,
                      boxPosition.y + boxSize.y);
    // Right-aligned, a box at x 50 that is 200 wide and a menu of 120 points give an anchor at x
    // 130, so the menu ends at 250, the box's right edge.
    glm::dvec2 pixels;
    pointsToPixels(&pixels, anchor, renderer->pixelsPerInch());
    // The offset is added after the conversion from points, so it remains one pixel at any
    // resolution.
    position = window->clientToScreen(pixels) + glm::dvec2(rightAligned ? -1 : 0, 1);
  }
  if (renderer) context.setAtKey(U_val(S::emToPoints.get()), U_val(renderer->emToPoints()));
  app->openContextMenu(context.getMapZ(), window, position, widthPoints);
  if (document) document->invalidate();
}

}  // namespace Vey_functions
