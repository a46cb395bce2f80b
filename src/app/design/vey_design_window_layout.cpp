// The design window's document and its layout: kml > body > (panel > (the
// 3D view's letterbox container, the timeline's canvas), the timeline's
// scroll bar), built by the first layout; the letterbox padding of the 3D
// view; the timeline's scroll thumb following the page width; the document's
// release.
#include <cmath>

#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_scroll_bar.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kSixteenNinths = 16.0 / 9.0;

U_val domAction(U_map* objectMap) {
  return U_val::newArray({U_val(S::handleDomEvent.get()), U_val(true, objectMap), U_val(S::event_.get())});
}

// The style value equals the padding: both undefined, or an array of the
// four numbers.
bool paddingEquals(const U_val& current, const Vey_letterbox& box) {
  if (!box.defined) return !current.isDefined();
  if (!current.isArray()) return false;
  U_array* a = current.getArrayZ();
  if (a->length() != 4) return false;
  for (uint32_t i = 0; i < 4; ++i) {
    double v = 0;
    if (a->valAtIndex(i).doublePermissive(&v) != Ok || v != double(box.padding[i])) return false;
  }
  return true;
}

}  // namespace

Vey_letterbox Vey_letterbox::of(double width, double height, double dpi) {
  Vey_letterbox box;
  const double c = roundedToNearestPixel(Vey_appDesignWindow::kScrollBarHeight, dpi);
  const double hv = height - Vey_appDesignWindow::kTimelineHeight - c;
  // No room left for the view: no bars (a negative height would give
  // negative padding).
  if (!(hv > 0) || !(width > 0)) return box;
  const double ratio = width / hv;
  if (ratio > kSixteenNinths) {
    const int32_t f = int32_t(std::trunc((width - std::trunc(hv * kSixteenNinths)) * 0.5));
    box.defined = true;
    box.padding = {0, std::max(f, 0), 0, std::max(f, 0)};
  } else if (ratio < kSixteenNinths) {
    const int32_t f = int32_t(std::trunc((hv - width * 0.5625) * 0.5));
    box.defined = true;
    box.padding = {std::max(f, 0), 0, std::max(f, 0), 0};
  }
  return box;
}

int Vey_appDesignWindow::layoutViews(K_domApi* document) {
  if (!document_) return 1;
  // The window that hosts this one renders its document: the host's own
  // document (the argument) is that renderer when nothing renders now.
  K_domRendererApi* renderer = document_->renderer();
  if (!renderer && document) renderer = dynamic_cast<K_domRendererApi*>(document);
  if (!renderer) renderer = dynamic_cast<K_domRendererApi*>(document_);
  return layoutViewsWithRenderer(renderer);
}

int Vey_appDesignWindow::buildDocument(K_domRendererApi* renderer) {
  if (!document_ || !renderer) return 1;
  // 1. and 2. The page width and the nodes of both views.
  const double width = renderer->pageWidth();
  kmlNode_ = U_val(false, document_->newElement(S::kml.get()));
  timelineNode_ = U_val(false, timeline_->newCanvasNode());
  viewNode_ = U_val(false, view_->buildCanvasNode());
  // 3. The scroll bar and its input.
  U_map* panel = nullptr;
  U_map* bar = nullptr;
  document_->newHorizontalScrollBar(&panel, &bar, false, nullptr);
  scrollPanelNode_ = U_val(false, panel);
  scrollBarNode_ = U_val(false, bar);
  document_->attachScrollBarHandler(S::handleDomEvent.get(), bar, objectMap_, true);
  // 4. The window's own keys, presses and wheel.
  U_map* kml = mapOf(kmlNode_);
  for (U_symbol* name : {S::buttonDown.get(), S::specialKeyDown.get(), S::scrollWheelDelta.get()})
    document_->setAttribute(kml, name, domAction(objectMap_), false);
  // 5. The tree.
  bodyNode_ = U_val(false, document_->newElement(S::body.get()));
  document_->appendChild(kml, mapOf(bodyNode_));
  document_->appendChild(mapOf(bodyNode_), panel);
  if (mapOf(viewNode_)) document_->appendChild(panel, mapOf(viewNode_));
  if (mapOf(timelineNode_)) document_->appendChild(panel, mapOf(timelineNode_));
  document_->appendChild(mapOf(bodyNode_), bar);
  // 6. The timeline's thumb.
  timeline_->updateScrollBar(bar, scrollThumbFraction(width, kScrollBarHeight));
  drawnCanvasWidth_ = width;
  // 7. The root and the sheets.
  document_->setDocument(kml, true);
  K_domApi::applyHotReloadStyles(document_, styleSheets_);
  return Ok;
}

int Vey_appDesignWindow::layoutViewsWithRenderer(K_domRendererApi* renderer) {
  if (!document_ || !renderer) return 1;
  U_symbol* language = renderer->language();
  if (language != layoutLanguage_ && kmlNode_.isMap()) document_->invalidateAll(true);
  const double width = renderer->pageWidth(), height = renderer->pageHeight();
  const double dpi = renderer->pixelsPerInch();
  // The letterbox of the 3D view.
  U_map* container = mapOf(viewNode_);
  if (container && !nodeHasClass(container, S::letterboxContainer.get()))
    container = document_->findNodeWithClass(container, S::letterboxContainer.get());
  if (container) {
    Vey_letterbox box;
    if (show_ && show_->settings().perShowSettingFlag(S::drawLetterbox.get()))
      box = Vey_letterbox::of(width, height, dpi);
    const U_val current = nodeStyleProperty(container, S::paddingSizePrp.get());
    if (!paddingEquals(current, box)) {
      U_val padding;
      if (box.defined)
        padding = U_val::newArray(
            {U_val(box.padding[0]), U_val(box.padding[1]), U_val(box.padding[2]), U_val(box.padding[3])});
      document_->setStyleProperty(container, S::paddingSizePrp.get(), padding, true);
    }
  }
  fitScrollBarToPixels(dpi);
  if (document_->isContentUpdateRequested()) {
    if (width != drawnCanvasWidth_ && scrollBarNode_.isMap()) {
      timeline_->updateScrollBar(mapOf(scrollBarNode_), scrollThumbFraction(width, kScrollBarHeight));
      drawnCanvasWidth_ = width;
    }
    return Ok;
  }
  if (bodyNode_.isMap()) {
    if (width != drawnCanvasWidth_) {
      timeline_->updateScrollBar(mapOf(scrollBarNode_), scrollThumbFraction(width, kScrollBarHeight));
      drawnCanvasWidth_ = width;
    }
  } else {
    buildDocument(renderer);
    fitScrollBarToPixels(dpi);
    // The first build sets the letterbox too.
    if (U_map* built = mapOf(viewNode_)) {
      Vey_letterbox box;
      if (show_ && show_->settings().perShowSettingFlag(S::drawLetterbox.get()))
        box = Vey_letterbox::of(width, height, dpi);
      if (box.defined)
        document_->setStyleProperty(built, S::paddingSizePrp.get(),
                                    U_val::newArray({U_val(box.padding[0]), U_val(box.padding[1]),
                                                     U_val(box.padding[2]), U_val(box.padding[3])}),
                                    true);
    }
  }
  document_->requestContentUpdate();
  layoutLanguage_ = language;
  return Ok;
}

void Vey_appDesignWindow::fitScrollBarToPixels(double dpi) {
  // The bar is as high as the letterbox assumes, a whole number of pixels,
  // so that the strip above it keeps its 130 points.
  U_map* bar = mapOf(scrollBarNode_);
  U_map* panel = mapOf(scrollPanelNode_);
  if (!bar || !panel) return;
  const double c = roundedToNearestPixel(kScrollBarHeight, dpi);
  double current = 0;
  if (nodeStyleProperty(bar, S::height.get()).doublePermissive(&current) == Ok && current == c) return;
  document_->setStyleProperty(bar, S::height.get(), U_val(c), true);
  document_->setStyleProperty(bar, S::lineHeight.get(), U_val(c), true);
  document_->setStyleProperty(panel, S::heightDifference.get(), U_val(c), true);
}

void Vey_appDesignWindow::releaseDocument() {
  if (!document_) return;
  for (U_val* node : {&viewNode_, &timelineNode_, &scrollBarNode_, &scrollPanelNode_, &bodyNode_, &kmlNode_})
    *node = U_val();
  if (timeline_) timeline_->setCanvasNode(nullptr);
  document_->setDocument(nullptr, false);
  if (timeline_) timeline_->requestRedraw();
  if (view_) view_->requestRedraw();
}

bool Vey_appDesignWindow::cursorInNode(U_map* node) {
  if (!document_ || !node) return false;
  glm::dvec2 cursor, position, size;
  if (document_->cursorPositionPoints(&cursor) != Ok) return false;
  if (nodeBorderBoxRect(node, &position, &size, 0) != Ok) return false;
  return cursor.x >= position.x && cursor.y >= position.y && cursor.x < position.x + size.x &&
         cursor.y < position.y + size.y;
}

bool Vey_appDesignWindow::isCursorOverView() { return cursorInNode(mapOf(viewNode_)); }

bool Vey_appDesignWindow::isCursorOverTimeline() { return cursorInNode(mapOf(timelineNode_)); }
