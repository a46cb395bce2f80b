// The layout table's window shows the site layout map above its table: an
// upper section holding the top panel and one canvas node between the map's
// vertical and sideways scroll bars, and a lower section holding the table.
// The canvas's pointer events go to the session's layout handler and its
// background is the map's drawing, rebuilt before the window renders when
// the view state or the show changed. The bars show the visible window over
// the world and move it.
#include "app/session/canvas/vey_layout_canvas.h"

#include <algorithm>
#include <cmath>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_scroll_bar.h"
#include "u/value/u_symbols.h"

namespace {

// A scroll bar's thickness and the table's height below the map (points).
constexpr double kBar = 14, kLowerSection = 150;

// The canvas's size (points, at least 1) on the document's page: the page
// less the bars, the margins and the top panel.
void canvasSizeOfPage(K_domApi* dom, double* outWidth, double* outHeight) {
  K_domRendererApi* renderer = dom->renderer() ? dom->renderer() : dynamic_cast<K_domRendererApi*>(dom);
  const double em = renderer ? renderer->emToPoints() : 12, dpi = renderer ? renderer->pixelsPerInch() : 96;
  const double pageWidth = renderer ? renderer->pageWidth() : 800, pageHeight = renderer ? renderer->pageHeight() : 600;
  Vey_sessionColumns::layoutPanelSize(dpi, em, pageWidth, pageHeight, outWidth, outHeight);
  *outWidth = std::max(*outWidth, 1.0);
  *outHeight = std::max(*outHeight, 1.0);
}

}  // namespace

U_map* Vey_layoutCanvas::buildLayoutCanvas(U_map* body, U_map* topPanel) {
  layoutPanel_ = U_val();
  layoutGenerationShown_ = -1;
  for (std::array<double, 3>& thumb : layoutThumbShown_) thumb = {-1, -1, -1};
  layoutHScrollTracking_ = layoutVScrollTracking_ = K_scrollDragState();
  if (!s_.dom() || !body || s_.kind() != Vey_tables::KindLayout || !s_.layoutGui() || !s_.layoutViewState())
    return nullptr;
  U_map* panel = s_.dom()->newElementWithClass(S::n_div.get(), S::layoutPanel.get());
  const U_val action =
      U_val::newArray({U_val(S::handleDomEventLayout.get()), U_val(true, s_.scriptObject()), U_val(S::event_.get())});
  for (U_symbol* type : {S::buttonDown.get(), S::specialKeyDown.get(), S::rightButtonDown.get(), S::buttonStateUp.get(),
                         S::cursorPosition.get(), S::scrollWheelDelta.get()})
    s_.dom()->setAttribute(panel, type, action);
  layoutPanel_ = U_val(false, panel);
  sizeLayoutCanvas();

  // body -> upper section -> vertical panel -> sideways panel -> top panel
  // and the canvas's parent; each bar follows its panel.
  upperSection_ = U_val(false, s_.dom()->newElementWithClass(S::n_div.get(), S::upperSection.get()));
  lowerSection_ = U_val(false, s_.dom()->newElementWithClass(S::n_div.get(), S::lowerSection.get()));
  layoutPanelParent_ = U_val(false, s_.dom()->newElementWithClass(S::n_div.get(), S::layoutPanelParent.get()));
  U_map *vPanel = nullptr, *vBar = nullptr, *hPanel = nullptr, *hBar = nullptr;
  s_.dom()->newVerticalScrollBar(&vPanel, &vBar, nullptr);
  s_.dom()->newHorizontalScrollBar(&hPanel, &hBar, false, nullptr);
  layoutVScroll_ = U_val(false, vPanel);
  layoutVScrollHandle_ = U_val(false, vBar);
  layoutHScroll_ = U_val(false, hPanel);
  layoutHScrollHandle_ = U_val(false, hBar);
  for (U_map* bar : {hBar, vBar})
    s_.dom()->attachScrollBarHandler(S::handleDomEventLayout.get(), bar, s_.scriptObject(), true);
  U_map* upper = upperSection_.getMapZ();
  s_.dom()->appendChild(body, upper);
  s_.dom()->appendChild(upper, vPanel);
  s_.dom()->appendChild(upper, vBar);
  s_.dom()->appendChild(vPanel, hPanel);
  s_.dom()->appendChild(vPanel, hBar);
  if (topPanel) s_.dom()->appendChild(hPanel, topPanel);
  s_.dom()->appendChild(hPanel, layoutPanelParent_.getMapZ());
  s_.dom()->appendChild(layoutPanelParent_.getMapZ(), panel);
  s_.dom()->appendChild(body, lowerSection_.getMapZ());
  updateLayoutScrollBars();
  return lowerSection_.getMapZ();
}

int Vey_layoutCanvas::sizeLayoutCanvas() {
  U_map* panel = layoutCanvasNode();
  if (!s_.dom() || !panel) return 1;
  double width = 0, height = 0;
  canvasSizeOfPage(s_.dom(), &width, &height);
  double shownWidth = 0, shownHeight = 0;
  if (nodeStyleProperty(panel, S::width.get()).doublePermissive(&shownWidth) == Ok && shownWidth == width &&
      nodeStyleProperty(panel, S::height.get()).doublePermissive(&shownHeight) == Ok && shownHeight == height)
    return Ok;
  s_.dom()->setStyleProperty(panel, S::width.get(), U_val(width), true);
  s_.dom()->setStyleProperty(panel, S::height.get(), U_val(height), true);
  return Ok;
}

U_map* Vey_layoutCanvas::layoutScrollBar(bool vertical) const {
  const U_val& bar = vertical ? layoutVScrollHandle_ : layoutHScrollHandle_;
  return bar.isMap() ? bar.getMapZ() : nullptr;
}

int Vey_layoutCanvas::updateLayoutScrollBars() {
  if (!s_.dom() || !s_.layoutViewState() || !layoutScrollBar(false) || !layoutScrollBar(true)) return 1;
  K_domRendererApi* renderer = s_.dom()->renderer() ? s_.dom()->renderer() : dynamic_cast<K_domRendererApi*>(s_.dom());
  const double dpi = renderer ? renderer->pixelsPerInch() : 96;
  const double pageWidth = renderer ? renderer->pageWidth() : 800, pageHeight = renderer ? renderer->pageHeight() : 600;
  for (int axis = 0; axis < 2; ++axis) {
    double visible = 0, world = 0, leading = 0;
    if (s_.layoutViewState()->scrollAxis(axis, &visible, &world, &leading) != Ok) return 1;
    // The thumb stands for the visible window, placed by its leading edge
    // in a world that starts at minus half its extent.
    const std::array<double, 3> thumb = {leading + world / 2, visible, world};
    const double length = axis == 0 ? s_.columns().roundedToNearestPixel(pageWidth - kBar, dpi)
                                    : std::max(pageHeight - kLowerSection, 0.0);
    const double minimum = scrollThumbFraction(length, kBar);
    std::array<double, 3>& shown = layoutThumbShown_[axis];
    if (thumb == shown) continue;
    shown = thumb;
    if (axis == 0)
      s_.dom()->setHorizontalScrollBarPosition(layoutScrollBar(false), minimum, thumb[0], thumb[1], thumb[2]);
    else s_.dom()->setVerticalScrollBarPosition(layoutScrollBar(true), minimum, thumb[0], thumb[1], thumb[2]);
  }
  layoutScrollWidthSeen_ = pageWidth;
  layoutScrollHeightSeen_ = pageHeight;
  return Ok;
}

U_val Vey_layoutCanvas::handleLayoutScrollBarEvent(U_map* event, bool vertical) {
  U_map* bar = layoutScrollBar(vertical);
  const int axis = vertical ? 1 : 0;
  double visible = 0, world = 0, leading = 0;
  if (!s_.dom() || !bar || !s_.layoutViewState() ||
      s_.layoutViewState()->scrollAxis(axis, &visible, &world, &leading) != Ok)
    return U_val(true);
  bool handled = false;
  K_scrollResult result;
  K_scrollDragState* drag = vertical ? &layoutVScrollTracking_ : &layoutHScrollTracking_;
  if (handleScrollBarEvent(&handled, s_.uiSoundPlayer(), s_.dom(), event, bar, vertical, false, drag, visible, world,
                           &result) != Ok)
    return U_val(true);
  int32_t steps = 0;
  double at = 0;
  int moved = 1;
  if (result.code == K_scrollResult::Step && result.value.intPermissive(&steps) == Ok) {
    moved = s_.layoutViewState()->panAlong(axis, visible * 0.05 * steps);
  } else if (result.code == K_scrollResult::Wheel && result.value.intPermissive(&steps) == Ok) {
    // A wheel turned away from the user scrolls back, as over the table's bar.
    moved = s_.layoutViewState()->panAlong(axis, -visible * 0.05 * steps);
  } else if (result.code == K_scrollResult::ScrollTo && result.value.doublePermissive(&at) == Ok) {
    moved = s_.layoutViewState()->setLeadingEdge(axis, at - world / 2);
  }
  if (moved == Ok) {
    refreshLayoutCanvas();
    s_.dom()->invalidate();
  }
  return U_val(handled);
}

int Vey_layoutCanvas::refreshLayoutCanvas() {
  U_map* panel = layoutCanvasNode();
  if (!s_.dom() || !panel || !s_.layoutGui() || !s_.layoutViewState() || !s_.show()) return 1;
  // The size the page leaves the canvas first (the node takes it at the
  // next layout): it clamps a centre a drag scrolled outside the world.
  double width = 0, height = 0;
  sizeLayoutCanvas();
  canvasSizeOfPage(s_.dom(), &width, &height);
  s_.layoutViewState()->setViewSize(width, height);
  updateLayoutScrollBars();
  U_val drawingSize, drawing;
  int32_t generation = -1;
  const bool metric = s_.app() ? s_.app()->distanceUnitsMetric() : true;
  if (s_.layoutGui()->buildDomForShow(&drawingSize, &drawing, &generation, s_.show(), s_.layoutViewState(), metric) !=
      Ok)
    return 1;
  if (generation == layoutGenerationShown_) return Ok;
  layoutGenerationShown_ = generation;
  s_.dom()->setStyleProperty(panel, S::backgroundImageSize.get(), drawingSize, false);
  s_.dom()->setStyleProperty(panel, S::backgroundImageData.get(), drawing, false);
  s_.dom()->invalidate();
  return Ok;
}
