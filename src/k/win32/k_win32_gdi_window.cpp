// The GDI window: its scope, its paint, and its renderer and document faces.
#include "k/win32/k_win32_gdi_window.h"

#include <algorithm>
#include <limits>
#include <string>

#include <glm/common.hpp>

#include "k/dom/k_insertion_point.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_canvas_api.h"
#include "k/win32/k_win32_canvas.h"
#include "k/win32/k_win32_gdi_context.h"
#include "k/win32/k_win32_platform.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

K_win32GdiWindow::K_win32GdiWindow(K_win32Platform* platform, K_linuxWindowHandle handle, uint32_t flags,
                                   K_windowApi* parent)
    : K_win32WindowApi(platform, handle, flags, parent), K_domApi(platform), imageCanvas_(new K_canvasApi) {}

K_win32GdiWindow::~K_win32GdiWindow() {
  if (scopeHolder_) clearCurrentDom(&scopeHolder_);
  delete imageCanvas_;
  imageCanvas_ = nullptr;
  for (Surface& surface : surfaces_) {
    delete surface.context;
    surface.context = nullptr;
  }
  liveness_ = kDead;
}

// ---- Scope -----------------------------------------------------------------------------------

void K_win32GdiWindow::enterScope() {
  if (renderDepth_++ == 0) setCurrentDom(&scopeHolder_, innermostDom(this), this);
  fontCacheNode_ = nullptr;
}

void K_win32GdiWindow::leaveScope() {
  fontCacheNode_ = nullptr;
  if (renderDepth_ > 0 && --renderDepth_ == 0) clearCurrentDom(&scopeHolder_);
}

int K_win32GdiWindow::handleEvent(const K_platformEvent& event, bool* handled) {
  // A handler may give back the window's last reference: the window holds
  // itself until its scope has closed.
  retain();
  int status = Ok;
  {
    Scope scope(this);
    if (takeScrollEvent(event)) {
      if (handled) *handled = true;
    } else {
      status = K_win32WindowApi::handleEvent(event, handled);
    }
  }
  release();
  return status;
}

void* K_win32GdiWindow::queryInterface(U_symbol* name, U_map* map, void* object) {
  if (name == S::domRendererApi.get()) return static_cast<K_domRendererApi*>(this);
  if (name == S::domApi.get()) return static_cast<K_domApi*>(this);
  if (name == S::kmlApi.get()) return static_cast<K_kmlApi*>(this);
  if (name == S::win32GdiWindow.get()) return this;
  return K_win32WindowApi::queryInterface(name, map, object);
}

// ---- Canvases -------------------------------------------------------------------------------

K_canvasApi* K_win32GdiWindow::newCanvas(const U_val& argument) {
  U_array* pair = argument.isArray() ? argument.getArrayZ() : nullptr;
  if (!pair || pair->length() != 2) return nullptr;
  int32_t size[2] = {0, 0};
  for (uint32_t i = 0; i < 2; ++i) {
    double d = 0;
    if (pair->elementAsValue(i).doublePermissive(&d) != Ok || !(d >= 0) || d > K_pixmap::kMaxSide) return nullptr;
    size[i] = static_cast<int32_t>(d);
  }
  auto* canvas = new K_win32Canvas(K_win32WindowApi::platform());
  canvas->setCanvasSize(size[0], size[1]);
  canvas->attachToGdiWindow(this);
  // Refused by the canvas, which asks this window when it needs to know.
  canvas->setPixelsPerInch(pixelsPerInch());
  canvas->setCanvasType(S::canvasType2d.get());
  return canvas;
}

void K_win32GdiWindow::setCanvasesHost(K_windowApi* host) {
  releaseCanvasSurfaces(host ? U_val(static_cast<void*>(host)) : U_val());
}

// ---- Paint -----------------------------------------------------------------------------------

bool K_win32GdiWindow::prepareFrontSurface(glm::ivec2 clientSize) {
  Surface& surface = surfaces_[front_];
  int32_t revision = -1, ppi = 0;
  if (K_win32GdiContext::reconfigure(false, &surface.context, &revision, &ppi, clientSize, 0, false, 1.0) != Ok)
    return false;
  if (revision != surface.revision || clientSize != surface.clientSize) surface.renderStamp = -1;
  surface.revision = revision;
  surface.pixelsPerInch = ppi;
  surface.clientSize = clientSize;
  return true;
}

void K_win32GdiWindow::invalidateSurfaces() {
  for (Surface& surface : surfaces_) surface.renderStamp = -1;
  invalidateWindow();
}

void K_win32GdiWindow::chooseCursor() {
  retain();
  {
    Scope scope(this);
    K_win32WindowApi::chooseCursor();
  }
  release();
}

void K_win32GdiWindow::paintClientArea(glm::ivec2, glm::ivec2) {
  ++paintCount_;
  retain();
  {
    Scope scope(this);
    // The surface this paint draws on is ready before the owner brings the
    // content up to date: the update measures texts on it (a table's
    // columns their widest times), the first paint's too.
    const bool flipped = innermostDom(this) != nullptr;
    if (flipped) {
      glm::dvec2 before = clientRect();
      front_ = 1 - front_;
      prepareFrontSurface(glm::ivec2(static_cast<int32_t>(before.x), static_cast<int32_t>(before.y)));
    }
    if (K_callbackHandlerApi* handler = callbackHandler()) {
      U_val answer;
      handler->handleCallback(&answer, static_cast<int32_t>(id()), S::window.get(),
                              U_val(S::testAndUpdateWindowContent.get()));
    }
    K_domApi* document = liveness_ == kAlive ? innermostDom(this) : nullptr;
    if (document) document->requestContentUpdate();
    glm::dvec2 client = clientRect();
    glm::ivec2 size(static_cast<int32_t>(client.x), static_cast<int32_t>(client.y));
    if (liveness_ == kAlive) {
      if (!flipped) front_ = 1 - front_;
      // Without a document to show (or a surface to show it on) the window is
      // a plain one.
      if (!document || !document->root() || !prepareFrontSurface(size)) {
        K_win32WindowApi::fillRect(glm::ivec2(0, 0), size, kNoSurfaceColour, nullptr);
      } else {
        Surface& current = surfaces_[front_];
        const Surface& other = surfaces_[1 - front_];
        // Another document starts at its top.
        if (scrolledSerial_ != document->serial()) {
          scrolledSerial_ = document->serial();
          scroll_ = 0;
          sideways_ = 0;
          scrollBarShown_ = false;
          sidewaysBarShown_ = false;
          if (scrollBars_) scrollBars_->release();
        }
        if (current.documentSerial != document->serial()) {
          current.renderStamp = -1;
          current.documentSerial = document->serial();
        }
        if (current.language != K_windowApi::language()) {
          current.renderStamp = -1;
          current.language = K_windowApi::language();
        }
        current.context->setLanguage(K_windowApi::language());
        // A box that shrank or went (the rows a filter removed) leaves its
        // pixels where no box draws now; the painter redraws or copies every
        // box, so the surface starts white again after such a change.
        const int32_t changes[3] = {document->structureChangeCount(), document->styleChangeCount(),
                                    document->layoutChangeCount()};
        if (!std::equal(changes, changes + 3, current.changeCounts)) {
          current.renderStamp = -1;
          std::copy(changes, changes + 3, current.changeCounts);
        }
        // A surface drawn from scratch starts white: the document need not
        // cover the whole client area.
        if (current.renderStamp == -1) {
          current.context->clearPen();
          current.context->setFillColor(0xFFFFFFFF);
          current.context->fillRect(0, 0, size.x, size.y);
        }
        painting_ = true;
        int32_t stamp = current.renderStamp;
        int status = document->render(&stamp, other.renderStamp, current.renderStamp, current.revision, false);
        painting_ = false;
        if (status == Ok) {
          current.renderStamp = stamp;
          ++renderedCount_;
        } else {
          current.renderStamp = -1;
        }
        if (updateScrollBar(size)) {
          // The bar came or went: lay out at the new width, draw again.
          for (Surface& surface : surfaces_) surface.renderStamp = -1;
          current.context->clearPen();
          current.context->setFillColor(0xFFFFFFFF);
          current.context->fillRect(0, 0, size.x, size.y);
          painting_ = true;
          stamp = -1;
          status = document->render(&stamp, -1, -1, current.revision, false);
          painting_ = false;
          current.renderStamp = status == Ok ? stamp : -1;
          updateScrollBar(size);
        }
        current.context->showInWindow(handle(), 0, menuBarHeight(), size.x, size.y, 0, 0);
        K_win32WindowApi::platform()->insertionPoint()->paintCaret(this, nullptr);
      }
      pumpDocumentInput();
    }
  }
  release();
}

// ---- Renderer face --------------------------------------------------------------------------------

K_windowApi* K_win32GdiWindow::window() { return this; }

double K_win32GdiWindow::pageWidth() {
  double width = clientRect().x * 72 / pixelsPerInch();
  return scrollBarShown_ ? std::max(0.0, width - kScrollBarPoints) : width;
}

double K_win32GdiWindow::pageHeight() {
  double height = clientRect().y * 72 / pixelsPerInch();
  return sidewaysBarShown_ ? std::max(0.0, height - kScrollBarPoints) : height;
}

glm::dvec2 K_win32GdiWindow::pageOrigin() { return glm::dvec2(-sideways_, -scroll_); }

// ---- Scrolling ------------------------------------------------------------------------------------

glm::dvec2 K_win32GdiWindow::measureExtent() {
  U_map* top = root();
  if (!top) return glm::dvec2(0, 0);
  // The root and its body may be held to the page; what they hold (a wide
  // table, inside divs of the user's) may reach further. Only boxes the last
  // layout placed count, and a box that clips its content (a scrolling
  // menu's panel, a table's scroll panel) holds what lies inside it: rows
  // cut off at its edge can never be scrolled into view by the window. The
  // measure runs once per render.
  glm::dvec2 reachEnd(0, 0);
  const double unlimited = std::numeric_limits<double>::infinity();
  auto reach = [&](auto& self, const U_map* node, int depth, glm::dvec2 limit) -> void {
    glm::dvec2 position, size;
    K_nob* nob = K_nob::of(node);
    if (nob && nob->positioned_ && nodeMarginBoxRect(node, &position, &size, 1) == Ok) {
      reachEnd = glm::max(reachEnd, glm::min(position + size, limit));
      if (nob->style_.clipContent) limit = glm::min(limit, position + size);
    }
    // Below a table only its rows and cells (a collapsed table's box may
    // stop short of the cells it spans).
    if (nodeTag(node) == S::table.get()) depth = std::min(depth, 3);
    if (depth > 0)
      for (uint32_t i = 0; i < nodeNumChildren(node); ++i) self(self, nodeChildAt(node, i), depth - 1, limit);
  };
  reach(reach, top, 16, glm::dvec2(unlimited, unlimited));
  return glm::max(glm::dvec2(0, 0), reachEnd + glm::dvec2(sideways_, scroll_));
}

void K_win32GdiWindow::scrollTo(double position) {
  double limit = std::max(0.0, extent_.y - pageHeight());
  position = std::max(0.0, std::min(position, limit));
  if (position == scroll_) return;
  scroll_ = position;
  invalidateSurfaces();
}

void K_win32GdiWindow::scrollSidewaysTo(double position) {
  double limit = std::max(0.0, extent_.x - pageWidth());
  position = std::max(0.0, std::min(position, limit));
  if (position == sideways_) return;
  sideways_ = position;
  invalidateSurfaces();
}

K_windowScrollBars::Axis K_win32GdiWindow::scrollAxis(bool vertical) {
  K_windowScrollBars::Axis axis;
  axis.shown = vertical ? scrollBarShown_ : sidewaysBarShown_;
  axis.position = vertical ? scroll_ : sideways_;
  axis.view = vertical ? pageHeight() : pageWidth();
  axis.total = vertical ? extent_.y : extent_.x;
  return axis;
}

bool K_win32GdiWindow::takeBarEvent(const K_platformEvent& event) {
  if (!scrollBars_) return false;
  K_windowScrollBars::Pointer kind;
  if (event.type == K_platformEvent::TypeButtonDown && event.extra2 == 1) kind = K_windowScrollBars::Pointer::Down;
  else if (event.type == K_platformEvent::TypePointerMove) kind = K_windowScrollBars::Pointer::Move;
  else if (event.type == K_platformEvent::TypeButtonUp) kind = K_windowScrollBars::Pointer::Up;
  else if (event.type == K_platformEvent::TypeWheel) kind = K_windowScrollBars::Pointer::Wheel;
  else return false;
  const double toPoints = 72 / pixelsPerInch();
  bool vertical = true;
  K_scrollResult result;
  if (!scrollBars_->takePointer(kind, glm::dvec2(event.x, event.y) * toPoints, static_cast<int32_t>(event.extra1),
                                scrollAxis(true), scrollAxis(false), &vertical, &result))
    return false;
  // A line per arrow step, as the keys move; the wheel over a bar moves
  // along that bar.
  const double line = 3 * emToPoints_ * 1.4;
  const double position = vertical ? scroll_ : sideways_;
  double target = position;
  if (result.code == K_scrollResult::Step) target = position + result.value.u_.i * line;
  else if (result.code == K_scrollResult::Wheel) target = position - result.value.u_.i * line;
  else if (result.code == K_scrollResult::ScrollTo) result.value.doublePermissive(&target);
  if (vertical) scrollTo(target);
  else scrollSidewaysTo(target);
  // A pressed arrow shows pressed, a released one plain: the bars draw over
  // the document, which is drawn again whole under them.
  invalidateSurfaces();
  return true;
}

bool K_win32GdiWindow::takeScrollEvent(const K_platformEvent& event) {
  // Only a document of this window that is larger than it; keys only while
  // no node has the focus (an input keeps its Home and End).
  if (liveness_ != kAlive || !root() || innermostDom(this) != static_cast<K_domApi*>(this)) return false;
  if (!scrollBarShown_ && !sidewaysBarShown_) return false;
  if (takeBarEvent(event)) return true;
  if (event.type == K_platformEvent::TypeSpecialKey && focusedNode()) return false;
  const double line = 3 * emToPoints_ * 1.4;
  if (event.type == K_platformEvent::TypeWheel) {
    // Away from the user (positive notches) moves the document down, or
    // with Shift to the right.
    const double steps = static_cast<int32_t>(event.extra1) * line;
    if ((event.modifiers & 1u) != 0) {
      if (!sidewaysBarShown_) return false;
      scrollSidewaysTo(sideways_ - steps);
    } else {
      if (!scrollBarShown_) return false;
      scrollTo(scroll_ - steps);
    }
    return true;
  }
  if (event.type != K_platformEvent::TypeSpecialKey) return false;
  // Left and Right move the document sideways; Page Up, Page Down, End,
  // Home, Up and Down (33 to 40) up and down.
  if (event.x == 37 || event.x == 39) {
    if (!sidewaysBarShown_) return false;
    scrollSidewaysTo(sideways_ + (event.x == 37 ? -line : line));
    return true;
  }
  if (!scrollBarShown_ || event.x < 33 || event.x > 40) return false;
  const double page = std::max(line, pageHeight() - line);
  const double targets[] = {scroll_ - page, scroll_ + page, extent_.y, 0, 0, scroll_ - line, 0, scroll_ + line};
  scrollTo(targets[event.x - 33]);
  return true;
}

bool K_win32GdiWindow::updateScrollBar(glm::ivec2 clientSize) {
  // Walking the cells of a large table at every event would be slow: the
  // measure keeps until the next render.
  extent_ = measureExtent();
  const glm::dvec2 extent = extent_;
  const double scale = pixelsPerInch() / 72;
  const glm::dvec2 client(clientSize.x / scale, clientSize.y / scale);
  // Windows that display shows documents in carry the property; the
  // application's own windows lay their pages out to fit. One bar takes
  // room the other may then need.
  const bool wanted = property(S::vertScrollBar.get()).isTruthy();
  bool vertical = wanted && extent.y > client.y + 0.5;
  const bool sideways = wanted && extent.x > client.x - (vertical ? kScrollBarPoints : 0) + 0.5;
  if (sideways && !vertical) vertical = wanted && extent.y > client.y - kScrollBarPoints + 0.5;
  bool relayout = false;
  if (vertical != scrollBarShown_ || sideways != sidewaysBarShown_) {
    scrollBarShown_ = vertical;
    sidewaysBarShown_ = sideways;
    relayout = true;
  }
  const double limit = std::max(0.0, extent.y - pageHeight());
  if (scroll_ > limit) {
    scroll_ = limit;
    relayout = true;
  }
  const double sidewaysLimit = std::max(0.0, extent.x - pageWidth());
  if (sideways_ > sidewaysLimit) {
    sideways_ = sidewaysLimit;
    relayout = true;
  }
  if (!scrollBarShown_ && !sidewaysBarShown_ && scrollBars_) scrollBars_->release();
  if (relayout || (!scrollBarShown_ && !sidewaysBarShown_)) return relayout;
  // The bars of nodes, drawn over the document's edges; the corner where
  // they meet in the bars' colour.
  if (!scrollBars_) scrollBars_ = std::make_unique<K_windowScrollBars>(K_win32WindowApi::platform(), this);
  scrollBars_->paint(client, scrollAxis(true), scrollAxis(false));
  K_win32GdiContext* c = context();
  if (c && scrollBarShown_ && sidewaysBarShown_) {
    const int32_t bar = static_cast<int32_t>(K_windowScrollBars::kThickness * scale + 0.5);
    c->clearPen();
    c->setFillColor(0xFFE8E8E8);
    c->fillRect(clientSize.x - bar, clientSize.y - bar, bar, bar);
  }
  return false;
}

double K_win32GdiWindow::emToPoints() { return emToPoints_; }

int K_win32GdiWindow::setEmToPoints(double points) {
  if (points == emToPoints_) return Ok;
  emToPoints_ = points;
  invalidateInnermost(this);
  return Ok;
}

double K_win32GdiWindow::pixelsPerInch() {
  K_win32GdiContext* c = context();
  return c && c->pixelsPerInch() > 0 ? c->pixelsPerInch() : K_win32GdiContext::kScreenPixelsPerInch;
}

U_symbol* K_win32GdiWindow::language() { return K_windowApi::language(); }

int K_win32GdiWindow::invalidate() {
  invalidateInnermost(this);
  return Ok;
}

int K_win32GdiWindow::addBorderRenderOp(const K_borderRenderOp& op) {
  K_win32BoxImage image;
  bool imageCanvas = op.canvas && op.canvas == imageCanvas_;
  if (imageCanvas && op.style) {
    const K_nobStyle& s = *op.style;
    glm::ivec2 natural(0, 0);
    if (K_win32WindowApi::platform()->rasterImageSize(s.backgroundImageData, &natural) == Ok) {
      K_backgroundPlacementInput in;
      in.imageSize = glm::dvec2(natural);
      in.boxSize = op.size;
      std::copy(op.borderWidths, op.borderWidths + 4, in.borders);
      in.pixelsPerInch = pixelsPerInch();
      in.sizeMode = s.backgroundImageSizeMode;
      in.size = glm::dvec2(s.backgroundImageSize[0], s.backgroundImageSize[1]);
      in.position = glm::dvec2(s.backgroundImagePosition[0], s.backgroundImagePosition[1]);
      in.positionFlags = s.backgroundImagePositionFlags;
      K_backgroundPlacement placement = placeBackgroundImage(in);
      image.ready = placement.size.x > 0 && placement.size.y > 0;
      image.position = placement.position;
      image.size = placement.size;
      image.coversBox = placement.coversInterior;
      boxImage_.size = placement.size;
      boxImage_.image = s.backgroundImageData;
      boxImage_.backgroundColor = op.backgroundColor;
      boxImage_.secondColor = op.secondColor;
      boxImage_.fillType = op.fillType;
    }
  }
  K_win32BoxPainter::paint(this, op, imageCanvas, image);
  boxImage_.image = U_val();
  return Ok;
}

int K_win32GdiWindow::copyFromBackingBuffer(glm::ivec2 source, glm::ivec2 size, glm::ivec2 destination,
                                            glm::ivec2 clipPosition, glm::ivec2 clipSize) {
  K_win32GdiContext* target = context();
  K_win32GdiContext* backing = testContext_ ? nullptr : backingContext();
  if (!target || !backing || size.x <= 0 || size.y <= 0) return Ok;
  bool clipped = !K_win32BoxPainter::rectInside(destination, size, clipPosition, clipSize);
  if (clipped) target->setClipRect(clipPosition.x, clipPosition.y, clipSize.x, clipSize.y);
  backing->blitRegionTo(target, destination.x, destination.y, size.x, size.y, source.x, source.y);
  if (clipped) target->clearClip();
  return Ok;
}

void* K_win32GdiWindow::addNewBegunTransformation(void* parent, glm::dvec2 position, double angle, double second,
                                                  bool flag) {
  recordTransformation(u"addNewBegunTransformation", parent, position, angle, flag);
  (void)second;
  return static_cast<K_domRendererApi*>(this);
}

int K_win32GdiWindow::endTransformation(void* handle) {
  recordTransformation(u"endTransformation", handle);
  return Ok;
}

int K_win32GdiWindow::updateTransformation(void* handle, glm::dvec2 position, double angle, double, bool flag) {
  recordTransformation(u"updateTransformation", handle, position, angle, flag);
  return Ok;
}

int K_win32GdiWindow::releaseTransformation(void* handle) {
  recordTransformation(u"releaseTransformation", handle);
  return 1;
}

int K_win32GdiWindow::selectFontKey(U_symbol* font) {
  if (font && font == fontCacheNode_) return Ok;
  U_symbol* key = nullptr;
  double size = 0;
  K_win32GdiContext* c = context();
  if (!c || lookupFont(font, &key, &size, nullptr, nullptr, nullptr) != Ok || !key) return 1;
  if (c->selectFont(key, false, size) != Ok) return 1;
  fontCacheNode_ = font;
  return Ok;
}

int K_win32GdiWindow::fontMetrics(U_symbol* font, K_fontMetrics* out) {
  if (!out || renderDepth_ <= 0 || selectFontKey(font) != Ok) return 1;
  K_fontMetrics m;
  if (context()->textMetrics(&m.ascent, &m.descent, &m.maxCharWidth, &m.internalLeading) != Ok) return 1;
  *out = m;
  return Ok;
}

int K_win32GdiWindow::textMeasurements(U_symbol* font, const char16_t* text, int32_t count, K_textMeasure* out) {
  if (!out || !text || renderDepth_ <= 0 || selectFontKey(font) != Ok) return 1;
  K_textMeasure m;
  if (context()->measureText(&m.inkStart, &m.inkEnd, &m.advance, text, count) != Ok) return 1;
  *out = m;
  return Ok;
}

int K_win32GdiWindow::addContentRenderOp(const K_contentRenderOp& op) {
  K_win32GdiContext* c = context();
  if (!op.text || !c) return Ok;
  if (selectFontKey(op.font) != Ok) return Ok;
  c->setTextColor(op.color);
  bool clipped = op.size.x > 0 && op.size.y > 0 &&
                 !K_win32BoxPainter::rectInside(op.position, op.size, op.clipPosition, op.clipSize);
  if (clipped) c->setClipRect(op.clipPosition.x, op.clipPosition.y, op.clipSize.x, op.clipSize.y);
  int32_t count = op.count;
  if (count < 0) count = static_cast<int32_t>(std::char_traits<char16_t>::length(op.text));
  // The render pass hands the baseline's start; these surfaces place text by it.
  c->drawText(op.origin.x, op.origin.y, op.text, count);
  if (clipped) c->clearClip();
  return Ok;
}

void* K_win32GdiWindow::backEndFor(U_symbol* kind) { return kind == S::k_win32GdiWindow.get() ? this : nullptr; }
K_canvasApi* K_win32GdiWindow::temporaryCanvas() { return imageCanvas_; }
int K_win32GdiWindow::releaseTemporaryCanvas(K_canvasApi**) { return Ok; }

// ---- Document face --------------------------------------------------------------------------------

int K_win32GdiWindow::attachRenderer() {
  auto* window = dynamic_cast<K_win32GdiWindow*>(innermostChild(this));
  if (!window || innermostDom(window) != static_cast<K_domApi*>(this)) return 1;
  window->enterScope();
  return Ok;
}

int K_win32GdiWindow::detachRenderer() {
  auto* window = dynamic_cast<K_win32GdiWindow*>(innermostChild(this));
  if (!window || innermostDom(window) != static_cast<K_domApi*>(this) || window->renderDepth_ <= 0) return 1;
  window->leaveScope();
  return Ok;
}

U_val K_win32GdiWindow::kml() { return K_domApi::newKmlFromNode(root()); }

void K_win32GdiWindow::setDrawContextForTests(K_win32GdiContext* context) {
  testContext_ = context;
  fontCacheNode_ = nullptr;
}

// ---- The box target ---------------------------------------------------------------------------------

int K_win32GdiWindow::boxClip(int32_t x, int32_t y, int32_t width, int32_t height) {
  return context() ? context()->setClipRect(x, y, width, height) : 1;
}

int K_win32GdiWindow::boxUnclip() { return context() ? context()->clearClip() : 1; }
int K_win32GdiWindow::boxFillColor(uint32_t argb) { return context() ? context()->setFillColor(argb) : 1; }

int K_win32GdiWindow::boxFillGradient(uint32_t colour1, uint32_t colour2, glm::ivec2 position, glm::ivec2 size,
                                      int32_t direction) {
  return context() ? context()->setFillGradient(colour1, colour2, position, size, direction) : 1;
}

int K_win32GdiWindow::boxPen(uint32_t argb, int32_t width) { return context() ? context()->setPen(argb, width) : 1; }

int K_win32GdiWindow::boxRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
  return context() ? context()->drawRectangle(x, y, width, height) : 1;
}

int K_win32GdiWindow::boxFillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  return context() ? context()->fillRect(x, y, width, height) : 1;
}

int K_win32GdiWindow::boxRoundedBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius,
                                    uint32_t colour1, uint32_t colour2, int32_t direction, uint32_t borderColour,
                                    int32_t borderWidth) {
  return K_win32CornerDrawer::drawRoundedBoxOn(context(), x, y, width, height, radius, colour1, colour2, direction,
                                               borderColour, borderWidth);
}

int K_win32GdiWindow::boxBackgroundImage(glm::ivec2 position) {
  if (!context() || !boxImage_.image.isDefined()) return 1;
  return K_win32WindowApi::platform()->imageDrawer()->drawImage(boxImage_, context(), position.x, position.y,
                                                                K_windowApi::language());
}

// A canvas element's canvas paints itself: a 2D surface is copied in, a 3D
// host is placed there.
int K_win32GdiWindow::boxCanvas(K_canvasApi* canvas, glm::ivec2 position) {
  auto* own = dynamic_cast<K_win32Canvas*>(canvas);
  return own && context() ? own->paintIntoGdi(context(), position.x, position.y) : 1;
}
