// An effect icon arrived: the effect chooser's row that shows it is drawn
// again (see vey_transient_windows.h).
#include "app/popups/vey_transient_windows.h"
#include "k/dialog/k_dialog_options.h"
#include "k/dom/k_dom_api.h"
#include "k/window/k_window_api.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Redraws the effect chooser when one of its rows shows the icon that has just arrived. It answers
// Ok after a redraw, and 1 when no effect chooser is open or no row shows the icon.
int Vey_transientWindows::invalidateChooserRowWithIcon(const U_val& icon) {
  if (!icon.isSymbol() || !chooserOpen() || chooserKind(chooserContext_) != S::chooseEffect.get()) return 1;
  K_windowApi* window = K_dialogOptions::windowOfValue(chooser_);
  K_domApi* dom = window ? window->dom() : nullptr;
  U_map* tbody = dom && dom->root() ? dom->findNodeWithTag(dom->root(), S::tbody.get()) : nullptr;
  const uint32_t rows = tbody ? nodeNumChildren(tbody) : 0;
  // Row 0 is the header.
  for (uint32_t i = 1; i < rows; ++i) {
    // The icon is looked for on the innermost node reached by first children from the row's first
    // cell. A change of that nesting would hide it from this search.
    U_map* node = nodeFirstChild(nodeChildAt(tbody, i));
    for (U_map* child = nodeFirstChild(node); child; child = nodeFirstChild(child)) node = child;
    const U_val shown = node ? nodeStyleProperty(node, S::backgroundImageData.get()) : U_val();
    if (shown.isSymbol() && shown.getSymbolZ() == icon.getSymbolZ()) {
      // One call covers the whole document, so the search ends at the first match.
      dom->invalidate();
      return Ok;
    }
  }
  return 1;
}
