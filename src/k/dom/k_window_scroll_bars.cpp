// A window's scroll bars: each bar in a document of its own, laid out by a
// renderer whose page is the bar's strip of the client area and which draws
// through the window's renderer.
#include "k/dom/k_window_scroll_bars.h"

#include <algorithm>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The page of a bar: its strip of the client area, at the window's
// resolution, drawn by the window's renderer. The bar holds no text, and its
// size never follows the window's zoom.
class BarRenderer : public K_domRendererApi {
 public:
  explicit BarRenderer(K_domRendererApi* target) : target_(target) {}
  // Both origin and size are set by paint before each render, as the page the bar is laid out in
  // follows the window's client area.
  glm::dvec2 origin{0, 0};
  glm::dvec2 size{0, 0};

  K_windowApi* window() override { return target_->window(); }
  double pageWidth() override { return size.x; }
  double pageHeight() override { return size.y; }
  glm::dvec2 pageOrigin() override { return origin; }
  double emToPoints() override { return 10; }
  int setEmToPoints(double) override { return Ok; }
  double pixelsPerInch() override { return target_->pixelsPerInch(); }
  U_symbol* language() override { return S::en.get(); }
  // A change inside the bar's own document has to repaint the window, as the bar has no surface of
  // its own.
  int invalidate() override { return target_->invalidate(); }
  // Borders are the one kind of drawing passed on to the window's renderer; content operations are
  // dropped below.
  int addBorderRenderOp(const K_borderRenderOp& op) override { return target_->addBorderRenderOp(op); }
  // Every paint draws the whole bar: there is nothing to copy.
  int copyFromBackingBuffer(glm::ivec2, glm::ivec2, glm::ivec2, glm::ivec2, glm::ivec2) override { return Ok; }
  // Returns a non-null handle although no transformation is begun; endTransformation accordingly
  // has no work.
  void* addNewBegunTransformation(void*, glm::dvec2, double, double, bool) override { return this; }
  int endTransformation(void*) override { return Ok; }
  int fontMetrics(U_symbol*, K_fontMetrics* out) override {
    if (!out) return 1;
    *out = K_fontMetrics{8, 2, 10, 0};
    return Ok;
  }
  // Text measures as empty but reports success, so a layout that asks is not stopped by an error.
  int textMeasurements(U_symbol*, const char16_t* text, int32_t, K_textMeasure* out) override {
    if (!out || !text) return 1;
    *out = K_textMeasure();
    return Ok;
  }
  int addContentRenderOp(const K_contentRenderOp&) override { return Ok; }

 private:
  K_domRendererApi* target_;
};

// The right and bottom edges are excluded, so a point on the border between two adjoining
// rectangles belongs to just one of them.
bool inside(glm::dvec2 point, glm::dvec2 position, glm::dvec2 size) {
  return point.x >= position.x && point.y >= position.y && point.x < position.x + size.x &&
         point.y < position.y + size.y;
}

}  // namespace

struct K_windowScrollBars::Bar {
  Bar(K_platformApi* platform, K_domRendererApi* target, bool isVertical)
      : dom(platform), renderer(target), vertical(isVertical) {}
  K_domApi dom;
  BarRenderer renderer;
  bool vertical;
  // Held by the document's root.
  U_map* bar = nullptr;
  // Lives as long as the bar because a drag spans several events; release() resets it.
  K_scrollDragState drag;
  // True only if the latest paint showed the bar and succeeded. Hit tests and barRect depend on
  // it, since before that origin and size are not meaningful.
  bool drawn = false;
};

K_windowScrollBars::K_windowScrollBars(K_platformApi* platform, K_domRendererApi* target)
    : platform_(platform), target_(target) {}

// Defined here, where Bar is complete: the unique_ptr slots need the full type to destroy it.
K_windowScrollBars::~K_windowScrollBars() = default;

// Builds the bar on first use and returns the same one afterwards. Slot 1 is the vertical bar and
// slot 0 the horizontal one, the same numbering held_ uses.
K_windowScrollBars::Bar* K_windowScrollBars::bar(bool vertical) {
  std::unique_ptr<Bar>& slot = bars_[vertical ? 1 : 0];
  if (slot) return slot.get();
  auto made = std::make_unique<Bar>(platform_, target_, vertical);
  K_domApi& dom = made->dom;
  // The root fills the page, the bar the root.
  U_map* root = dom.newElement(S::n_div);
  dom.setStyleProperty(root, S::widthFraction, U_val(1.0), false);
  dom.setStyleProperty(root, S::heightFraction, U_val(1.0), false);
  U_map* panel = nullptr;
  U_map* barNode = nullptr;
  if (vertical) dom.newVerticalScrollBar(&panel, &barNode, nullptr);
  else dom.newHorizontalScrollBar(&panel, &barNode, false, nullptr);
  K_domApi::releaseNode(&panel);
  // The root must hold the bar before the local reference is released, because Bar keeps only a
  // plain pointer to it.
  dom.insertChild(root, barNode, false, false, false);
  made->bar = barNode;
  K_domApi::releaseNode(&barNode);
  dom.setDocument(root, false);
  K_domApi::releaseNode(&root);
  K_domApi::applyHotReloadStyles(&dom, U_val::newArray({U_val(u"kml/k_scroll_bar_style.kss")}));
  slot = std::move(made);
  return slot.get();
}

// Lays out and draws the bars that are shown. Their strips are recomputed each time, so a resized
// window needs no separate call.
int K_windowScrollBars::paint(glm::dvec2 client, const Axis& vertical, const Axis& sideways) {
  int status = Ok;
  for (bool isVertical : {true, false}) {
    const Axis& axis = isVertical ? vertical : sideways;
    const Axis& other = isVertical ? sideways : vertical;
    if (!axis.shown) {
      // A hidden bar is kept, not destroyed, and one never shown is not created just to be hidden.
      if (Bar* shown = bars_[isVertical ? 1 : 0].get()) shown->drawn = false;
      continue;
    }
    Bar* b = bar(isVertical);
    // The bars meet in a corner that belongs to neither.
    const double corner = other.shown ? kThickness : 0;
    if (isVertical) {
      // With a client area of 800 by 600, both bars shown and thickness t, the vertical strip
      // starts at (800 - t, 0) and is t by 600 - t. The clamps keep a window smaller than a bar
      // from giving negative values.
      b->renderer.origin = glm::dvec2(std::max(0.0, client.x - kThickness), 0);
      b->renderer.size = glm::dvec2(kThickness, std::max(0.0, client.y - corner));
    } else {
      b->renderer.origin = glm::dvec2(0, std::max(0.0, client.y - kThickness));
      b->renderer.size = glm::dvec2(std::max(0.0, client.x - corner), kThickness);
    }
    const double length = isVertical ? b->renderer.size.y : b->renderer.size.x;
    // The smallest share of the bar the thumb may take, computed from the strip's current length;
    // it therefore has to follow the sizing above.
    const double minimum = scrollThumbFraction(length, kThickness);
    if (isVertical) b->dom.setVerticalScrollBarPosition(b->bar, minimum, axis.position, axis.view, axis.total);
    else b->dom.setHorizontalScrollBarPosition(b->bar, minimum, axis.position, axis.view, axis.total);
    int32_t generation = 0;
    const int drawn = b->renderer.renderDocument(&b->dom, b->dom.root(), b->dom.styleRules(), b->dom.ruleFunctionTags(),
                                                 &generation, -1, -1, 0, false);
    b->drawn = drawn == Ok;
    // The codes are or-ed so that a failure of one bar neither stops the other nor gets lost.
    status |= drawn;
  }
  return status;
}

// Finds the part under the point; the first match wins, so the order of the list decides where
// parts overlap, and the bar itself comes last as the fallback.
U_map* K_windowScrollBars::partAt(const Bar& b, glm::dvec2 point) const {
  K_scrollBarParts parts;
  // The parts found are filled in even when one is not laid out.
  scrollBarPartsOfPanel(b.bar, b.vertical, false, &parts);
  for (U_map* node : {parts.thumb, parts.beforeThumb, parts.back, parts.forward, parts.track, b.bar}) {
    glm::dvec2 position, size;
    if (node && nodeBorderBoxRect(node, &position, &size, 1) == Ok && inside(point, position, size)) return node;
  }
  return nullptr;
}

// Offers a pointer event to the bars. True means a bar took it, even if its handler did nothing,
// and false leaves it to the window. The scroll result goes out through out; applying it is up to
// the caller.
bool K_windowScrollBars::takePointer(Pointer kind, glm::dvec2 point, int32_t wheelSteps, const Axis& vertical,
                                     const Axis& sideways, bool* outVertical, K_scrollResult* out) {
  // While a button is held, events go to the bar it went down on, wherever the pointer is, so a
  // thumb drag may leave the strip. With no bar held, moves and releases are refused.
  int32_t index = held_;
  if (index < 0) {
    if (kind != Pointer::Down && kind != Pointer::Wheel) return false;
    for (bool isVertical : {true, false}) {
      const Bar* b = bars_[isVertical ? 1 : 0].get();
      if ((isVertical ? vertical : sideways).shown && b && b->drawn &&
          inside(point, b->renderer.origin, b->renderer.size)) {
        index = isVertical ? 1 : 0;
        break;
      }
    }
    if (index < 0) return false;
  } else if (kind == Pointer::Wheel) {
    // Turning the wheel during a drag would compete with the thumb for the position, so it is not
    // taken.
    return false;
  }
  Bar& b = *bars_[index];
  const Axis& axis = index == 1 ? vertical : sideways;
  U_symbol* type = kind == Pointer::Down   ? S::buttonDown.get()
                   : kind == Pointer::Move ? S::cursorPosition.get()
                   : kind == Pointer::Up   ? S::buttonStateUp.get()
                                           : S::scrollWheelDelta.get();
  // The event as input dispatch would hand it to the bar's handler.
  U_val event = U_val::newMap();
  U_map* map = event.getMapZ();
  map->setAtKey(S::eventType.get(), U_val(type));
  map->setAtKey(S::eventData.get(), U_val(false, new U_array{U_val(point.x), U_val(point.y), U_val(wheelSteps)}));
  map->setAtKey(S::modifiers.get(), U_val(0));
  map->setAtKey(S::deepestHandlerNode.get(), U_val(b.bar));
  // Runs from the root to the deepest node. The hit part is added only if it differs from the bar,
  // which would otherwise appear twice.
  U_val path(false, new U_array{U_val(b.dom.root()), U_val(b.bar)});
  if (U_map* hit = partAt(b, point); hit && hit != b.bar) path.push(U_val(hit));
  map->setAtKey(S::fullNodePath.get(), path);
  K_scrollResult result;
  bool handled = false;
  handleScrollBarEvent(&handled, U_val(), &b.dom, map, b.bar, index == 1, false, &b.drag, axis.view, axis.total,
                       &result);
  // Changed after the handler has run; the release event itself thus still reaches the held bar.
  if (kind == Pointer::Down) held_ = index;
  if (kind == Pointer::Up) held_ = -1;
  if (outVertical) *outVertical = index == 1;
  if (out) *out = result;
  return true;
}

// Abandons a drag that will get no release event: without it held_ would keep claiming pointer
// moves, and the pressed look would stay on the bar's children.
void K_windowScrollBars::release() {
  held_ = -1;
  for (auto& b : bars_) {
    if (!b) continue;
    b->drag = K_scrollDragState();
    b->dom.removeClass(nodeChildAt(b->bar, 0), S::pressed.get());
    b->dom.removeClass(nodeChildAt(b->bar, 2), S::pressed.get());
  }
}

// Null until the bar has first been shown by a paint. The pointer is borrowed from the bar's
// document.
U_map* K_windowScrollBars::barNode(bool vertical) const {
  const Bar* b = bars_[vertical ? 1 : 0].get();
  return b ? b->bar : nullptr;
}

// Reports the strip from the last successful paint in the window's client coordinates; either
// output may be null.
bool K_windowScrollBars::barRect(bool vertical, glm::dvec2* outPosition, glm::dvec2* outSize) const {
  const Bar* b = bars_[vertical ? 1 : 0].get();
  if (!b || !b->drawn) return false;
  if (outPosition) *outPosition = b->renderer.origin;
  if (outSize) *outSize = b->renderer.size;
  return true;
}
