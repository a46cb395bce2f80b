// Painting of the laid-out K_nob tree: layers, copying unchanged boxes from
// the backing buffer instead of drawing them, device-pixel rounding,
// canvases (canvas elements and temporary canvases for background images),
// borders and backgrounds, the decorations of inline boxes with their
// per-line edges, text runs, and the rectangles each node keeps for the next
// paint.
//
// Invariants: rectangles handed to the renderer are device pixels; a node is
// clean after it was painted or copied; the renderer's current
// transformation is restored when a node's layer ends.
#include <algorithm>
#include <string>

#include <glm/common.hpp>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_layout.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_canvas_api.h"
#include "u/value/u_symbols.h"

namespace {

// A rectangle in points or pixels: position and size.
template <typename V>
struct Rect {
  V position;
  V size;
};
using PointRect = Rect<glm::dvec2>;
using PixelRect = Rect<glm::ivec2>;

template <typename V>
Rect<V> intersect(const Rect<V>& a, const Rect<V>& b) {
  V low = glm::max(a.position, b.position);
  V high = glm::min(a.position + a.size, b.position + b.size);
  return Rect<V>{low, glm::max(high - low, V(0))};
}

bool isEmpty(const PixelRect& r) { return r.size.x <= 0 || r.size.y <= 0; }

// Whether a lies within b (an empty a lies anywhere).
bool within(const PixelRect& a, const PixelRect& b) {
  if (isEmpty(a)) return true;
  return a.position.x >= b.position.x && a.position.y >= b.position.y &&
         a.position.x + a.size.x <= b.position.x + b.size.x && a.position.y + a.size.y <= b.position.y + b.size.y;
}

bool hasAlpha(uint32_t argb) { return (argb >> 24) != 0; }

bool isTextOrInline(const K_nob* nob) {
  return nob->tag_ == S::tx_hash_hash_text.get() || nob->style_.display == K_style::DisplayInline;
}

class Painter {
 public:
  Painter(K_domRendererApi* renderer, bool copyAllowed) : r_(renderer), copyAllowed_(copyAllowed) {}

  void paintNode(K_nob* nob, glm::dvec2 origin, const PointRect& clip);
  void placeCarets(K_nob* nob, const PixelRect& clip);

 private:
  PixelRect toPixels(const PointRect& rect) {
    PixelRect out;
    r_->rectToPixels(rect.position, glm::max(rect.size, glm::dvec2(0)), &out.position, &out.size);
    return out;
  }
  bool agreesToCopy(const K_nob* nob, const PixelRect& box, const PixelRect& clip);
  void moveStoredRects(K_nob* nob, glm::ivec2 offset, const PixelRect& clip);
  void drawDecoration(K_nob* nob, const PointRect& borderBox, const double borders[4], const PixelRect& clip,
                      glm::dvec2 radiusReference, K_canvasApi* canvas);
  // clip for the child boxes, textClip for the runs of the box's own lines.
  void paintChildren(K_nob* nob, glm::dvec2 contentOrigin, const PointRect& clip, const PointRect& textClip);
  void paintEntry(K_lineEntry* entry, glm::dvec2 contentOrigin, const PointRect& clip);
  void paintTextRun(const K_lineEntry* run, glm::dvec2 contentOrigin, const PixelRect& clip);
  void releaseLayers(K_nob* nob);

  K_domRendererApi* r_;
  bool copyAllowed_;
};

bool Painter::agreesToCopy(const K_nob* nob, const PixelRect& box, const PixelRect& clip) {
  const K_nobStyle& s = nob->style_;
  if (nob->paintDirty_ || !copyAllowed_ || !nob->everPainted_ || s.display == K_style::DisplayTableRowGroup)
    return false;
  // A background that shows what lies below it cannot be copied.
  bool opaque = s.backgroundUnderTransparencyConstant ||
                ((hasAlpha(s.backgroundColor) || s.backgroundGradientType != -1) && s.borderRadius == 0);
  if (!opaque) return false;
  if (s.transformAngle != nob->paintedTransformAngle_ || s.transformScale != nob->paintedTransformScale_) return false;
  PixelRect last{glm::ivec2(nob->paintedRect_[0], nob->paintedRect_[1]),
                 glm::ivec2(nob->paintedRect_[2], nob->paintedRect_[3])};
  PixelRect lastClip{glm::ivec2(nob->paintedClipRect_[0], nob->paintedClipRect_[1]),
                     glm::ivec2(nob->paintedClipRect_[2], nob->paintedClipRect_[3])};
  if (box.size != last.size) return false;
  // The part showing now must have been showing then.
  PixelRect now = intersect(box, clip);
  now.position -= box.position;
  PixelRect then = intersect(last, lastClip);
  then.position -= last.position;
  return within(now, then);
}

void Painter::moveStoredRects(K_nob* nob, glm::ivec2 offset, const PixelRect& clip) {
  if (!isTextOrInline(nob)) {
    nob->paintedRect_[0] += offset.x;
    nob->paintedRect_[1] += offset.y;
    PixelRect moved{glm::ivec2(nob->paintedClipRect_[0], nob->paintedClipRect_[1]) + offset,
                    glm::ivec2(nob->paintedClipRect_[2], nob->paintedClipRect_[3])};
    moved = intersect(moved, clip);
    nob->paintedClipRect_[0] = moved.position.x;
    nob->paintedClipRect_[1] = moved.position.y;
    nob->paintedClipRect_[2] = moved.size.x;
    nob->paintedClipRect_[3] = moved.size.y;
  }
  for (K_nob* child : nob->children_) moveStoredRects(child, offset, clip);
}

void Painter::placeCarets(K_nob* nob, const PixelRect& clip) {
  if (nob->tag_ == S::input.get()) r_->placeCaret(nob, clip.position, clip.size);
  for (K_nob* child : nob->children_) placeCarets(child, clip);
}

void Painter::releaseLayers(K_nob* nob) {
  if (nob->layer_) {
    r_->releaseTransformation(nob->layer_);
    nob->layer_ = nullptr;
  }
  const int32_t d = nob->style_.display;
  bool inlineContent = !nob->hasBlockChildren_ && (d == K_style::DisplayBlock || d == K_style::DisplayInline ||
                                                   d == K_style::DisplayInlineBlock || d == K_style::DisplayTableCell);
  if (!inlineContent) return;
  for (K_nob* child : nob->children_)
    if (K_layout::isInlineLevel(child->style_.display)) releaseLayers(child);
}

void Painter::drawDecoration(K_nob* nob, const PointRect& borderBox, const double borders[4], const PixelRect& clip,
                             glm::dvec2 radiusReference, K_canvasApi* canvas) {
  const K_nobStyle& s = nob->style_;
  K_borderRenderOp op;
  r_->rectToPixels(borderBox.position, borderBox.size, &op.position, &op.size);
  if (op.size.x <= 0 || op.size.y <= 0) return;
  op.style = &s;
  op.canvas = canvas;
  r_->borderWidthsToPixels(borderBox.position, borderBox.size, borders, op.borderWidths);
  for (int i = 0; i < 4; ++i) {
    op.borderColors[i] = nob->usedBorderColors_[i];
    op.innerBorderColors[i] = s.innerBorderColor[i];
  }
  r_->lengthsToPixels(s.innerBorderSize, op.innerBorderWidths);
  op.cornerColor = nob->usedBorderColors_[4];
  op.borderStyles = nob->usedBorderStyles_;
  // The radius is measured against the reference box.
  double reference =
      std::min(0.45 * std::max(radiusReference.x, radiusReference.y), std::min(radiusReference.x, radiusReference.y));
  double radius = s.borderRadius;
  if (radius == 0) radius = 0;
  else if (radius >= K_style::kFractionBase && radius <= K_style::kFractionBase + 1000)
    radius = (radius - K_style::kFractionBase) * reference;
  else radius = std::min(std::max(radius, 0.0), reference / 2);
  op.radius = r_->lengthToPixels(radius);
  op.backgroundColor = s.backgroundColor;
  op.secondColor = s.backgroundGradientColor;
  op.fillType = s.backgroundGradientType;
  op.clipPosition = clip.position;
  op.clipSize = clip.size;
  r_->addBorderRenderOp(op);
}

void Painter::paintNode(K_nob* nob, glm::dvec2 origin, const PointRect& clipIn) {
  r_->countVisited();
  const K_nobStyle& s = nob->style_;
  void* outerTransformation = r_->currentTransformation();
  const glm::dvec2 marginPosition = origin + glm::dvec2(nob->marginBox_[0], nob->marginBox_[1]);

  // Layer.
  PointRect clip = clipIn;
  if (s.ownLayer) {
    if (!nob->layer_) {
      nob->layer_ = r_->addNewBegunTransformation(outerTransformation, marginPosition, s.transformAngle,
                                                  s.transformScale, s.transformFlag != 0);
    } else if (nob->layerPosition_[0] != marginPosition.x || nob->layerPosition_[1] != marginPosition.y ||
               nob->layerTransformAngle_ != s.transformAngle || nob->layerTransformScale_ != s.transformScale ||
               nob->layerTransformFlag_ != s.transformFlag) {
      r_->updateTransformation(nob->layer_, marginPosition, s.transformAngle, s.transformScale, s.transformFlag != 0);
    }
    nob->layerPosition_[0] = marginPosition.x;
    nob->layerPosition_[1] = marginPosition.y;
    nob->layerTransformAngle_ = s.transformAngle;
    nob->layerTransformScale_ = s.transformScale;
    nob->layerTransformFlag_ = s.transformFlag;
    r_->setCurrentTransformation(nob->layer_);
    // Inside the layer everything is relative to its corner.
    clip.position -= marginPosition;
  } else if (nob->layer_) {
    r_->releaseTransformation(nob->layer_);
    nob->layer_ = nullptr;
  }
  const bool layered = nob->layer_ != nullptr;
  const glm::dvec2 base = layered ? glm::dvec2(0) : marginPosition;

  // Collapsed tables and rows paint the rectangle their cells span.
  PointRect borderBox{base + glm::dvec2(nob->borderBox_[0], nob->borderBox_[1]),
                      glm::dvec2(nob->borderBox_[2], nob->borderBox_[3])};
  if (double rect[4]; (s.display == K_style::DisplayTable || s.display == K_style::DisplayTableRow) &&
                      K_layout::tablePaintRect(nob, rect))
    borderBox = PointRect{base + glm::dvec2(rect[0], rect[1]), glm::dvec2(rect[2], rect[3])};
  PixelRect box = toPixels(borderBox);
  PixelRect pixelClip = toPixels(clip);

  if (agreesToCopy(nob, box, pixelClip)) {
    r_->countCopied();
    glm::ivec2 lastPosition(nob->paintedRect_[0], nob->paintedRect_[1]);
    r_->copyFromBackingBuffer(lastPosition, box.size, box.position, pixelClip.position, pixelClip.size);
    // The descendants' pixels moved with the copy; a focused input among
    // them shows its caret again.
    moveStoredRects(nob, box.position - lastPosition, pixelClip);
    placeCarets(nob, pixelClip);
  } else {
    r_->countDrawn();
    K_canvasApi* canvas = nullptr;
    bool temporary = false;
    if (nob->tag_ == S::canvas.get()) {
      canvas = nob->canvas_;
    } else if (backgroundImageIdentifier(s.backgroundImageData)) {
      canvas = r_->temporaryCanvas();
      temporary = canvas != nullptr;
    }
    if ((canvas || (s.hasBorderOrBackground && s.borderStyle != 0)) && nob->tag_ != S::tr.get() && !isEmpty(box)) {
      const bool element = canvas && !temporary;
      if (element) {
        canvas->setCanvasSize(box.size.x, box.size.y);
        canvas->setOwner(r_);
        U_val attribute;
        if (nodeAttribute(nob->node_, S::canvasType.get(), &attribute) == Ok && attribute.isSymbol())
          canvas->setCanvasType(attribute.u_.sym);
        if (nodeAttribute(nob->node_, S::renderer.get(), &attribute) == Ok) canvas->setRenderer(attribute);
        canvas->setCallbackHandler(nob->callbackId_, nob->callbackHandler_);
        U_val type;
        bool is3d = nodeAttribute(nob->node_, S::canvasType.get(), &type) == Ok && type.isSymbol() &&
                    type.u_.sym == S::canvasType3d.get();
        if (!is3d && nob->callbackHandler_) {
          U_val answer;
          nob->callbackHandler_->handleCallback(&answer, nob->callbackId_, S::updateCanvas.get(),
                                                U_val(static_cast<void*>(canvas)));
        }
      }
      drawDecoration(nob, borderBox, nob->usedBorderWidths_, pixelClip,
                     glm::dvec2(nob->contentBox_[2], nob->contentBox_[3]), canvas);
      if (element && nob->callbackHandler_) canvas->setOwner(nullptr);
    }
    if (temporary) r_->releaseTemporaryCanvas(&canvas);

    if (!nob->children_.empty()) {
      glm::dvec2 contentOrigin = base + glm::dvec2(nob->contentBox_[0], nob->contentBox_[1]);
      PointRect childClip = clip, textClip = clip;
      if (s.clipContent) {
        childClip = intersect(clip, PointRect{contentOrigin, glm::dvec2(nob->contentBox_[2], nob->contentBox_[3])});
        // A line as tall as the font's em (a table row's) is shorter than
        // its glyphs: their descenders reach below it, and a clip at the
        // content box would cut "peony" to "peonv". The box's own text may
        // run into its top and bottom padding, never past its sides.
        const double above = nob->contentBox_[1] - nob->paddingBox_[1];
        textClip = intersect(clip, PointRect{contentOrigin - glm::dvec2(0, above),
                                             glm::dvec2(nob->contentBox_[2], nob->paddingBox_[3])});
      }
      paintChildren(nob, contentOrigin, childClip, textClip);
    }
  }

  if (layered) r_->endTransformation(nob->layer_);
  r_->setCurrentTransformation(outerTransformation);
  if (nob->tag_ == S::input.get()) r_->placeCaret(nob, pixelClip.position, pixelClip.size);
  nob->paintedRect_[0] = box.position.x;
  nob->paintedRect_[1] = box.position.y;
  nob->paintedRect_[2] = box.size.x;
  nob->paintedRect_[3] = box.size.y;
  nob->paintedClipRect_[0] = pixelClip.position.x;
  nob->paintedClipRect_[1] = pixelClip.position.y;
  nob->paintedClipRect_[2] = pixelClip.size.x;
  nob->paintedClipRect_[3] = pixelClip.size.y;
  nob->paintedTransformAngle_ = s.transformAngle;
  nob->paintedTransformScale_ = s.transformScale;
  nob->everPainted_ = 1;
  nob->paintDirty_ = 0;
}

void Painter::paintChildren(K_nob* nob, glm::dvec2 contentOrigin, const PointRect& clip, const PointRect& textClip) {
  if (nob->hasBlockChildren_) {
    for (size_t i = 0; i < nob->children_.size(); ++i) {
      if (i < nob->anonymousBlocks_.size() && nob->anonymousBlocks_[i])
        paintNode(nob->anonymousBlocks_[i], contentOrigin, clip);
      if (!K_layout::isInlineLevel(nob->children_[i]->style_.display) &&
          K_layout::takesPartInLayout(nob, nob->children_[i]))
        paintNode(nob->children_[i], contentOrigin, clip);
    }
    return;
  }
  const int32_t d = nob->style_.display;
  const bool releases = d == K_style::DisplayBlock || d == K_style::DisplayInline || d == K_style::DisplayInlineBlock ||
                        d == K_style::DisplayTableCell;
  for (K_nob* child : nob->children_) {
    if (K_layout::isInlineLevel(child->style_.display)) {
      // The lines make layers again where the style asks for them.
      if (releases) releaseLayers(child);
    } else if (K_layout::takesPartInLayout(nob, child)) {
      paintNode(child, contentOrigin, clip);
    }
  }
  for (K_lineBox* line = nob->lineBoxes_; line; line = line->next)
    for (const std::unique_ptr<K_lineEntry>& entry : line->entries) paintEntry(entry.get(), contentOrigin, textClip);
}

void Painter::paintEntry(K_lineEntry* entry, glm::dvec2 contentOrigin, const PointRect& clip) {
  if (entry->kind == K_lineEntry::InlineBlock) {
    paintNode(entry->nob, contentOrigin + glm::dvec2(entry->x, entry->y), clip);
    return;
  }
  PixelRect pixelClip = toPixels(clip);
  if (entry->kind == K_lineEntry::TextRun) {
    paintTextRun(entry, contentOrigin, pixelClip);
    return;
  }
  r_->countVisited();
  K_nob* nob = entry->nob;
  const K_nobStyle& s = nob->style_;
  if (s.hasBorderOrBackground && s.borderStyle != 0) {
    // The content area grown by the padding and border of the sides this
    // line shows: the start side where the box begins, the end side where it
    // ends, top and bottom on every line.
    double borders[4] = {s.borderSize[0], 0, s.borderSize[2], 0};
    PointRect rect{contentOrigin + glm::dvec2(entry->x, entry->y), glm::dvec2(entry->w, entry->h)};
    const double top = s.paddingSize[0] + s.borderSize[0], bottom = s.paddingSize[2] + s.borderSize[2];
    rect.position.y -= top;
    rect.size.y += top + bottom;
    if (entry->edges & K_edges::kStart) {
      const double left = s.paddingSize[3] + s.borderSize[3];
      rect.position.x -= left;
      rect.size.x += left;
      borders[3] = s.borderSize[3];
    }
    if (entry->edges & K_edges::kEnd) {
      rect.size.x += s.paddingSize[1] + s.borderSize[1];
      borders[1] = s.borderSize[1];
    }
    drawDecoration(nob, rect, borders, pixelClip, glm::dvec2(entry->w, entry->h), nullptr);
  }
  for (const std::unique_ptr<K_lineEntry>& child : entry->nested) paintEntry(child.get(), contentOrigin, clip);
}

void Painter::paintTextRun(const K_lineEntry* run, glm::dvec2 contentOrigin, const PixelRect& clip) {
  const glm::dvec2 position = contentOrigin + glm::dvec2(run->x, run->y);
  K_contentRenderOp op;
  // A run that stops before the end of its text is drawn from a terminated copy.
  std::u16string copy;
  if (run->reachesEnd) {
    op.text = run->text;
  } else {
    copy.assign(run->text, static_cast<size_t>(std::max(run->count, 0)));
    op.text = copy.c_str();
  }
  op.count = run->count;
  op.font = run->font;
  op.color = run->color;
  op.origin = r_->pointToPixels(position + glm::dvec2(run->inkStart, run->ascent));
  r_->rectToPixels(position, glm::dvec2(run->w, run->h), &op.position, &op.size);
  op.clipPosition = clip.position;
  op.clipSize = clip.size;
  r_->addContentRenderOp(op);
}

}  // namespace

bool K_domRendererApi::paintPass(K_nob* root, bool copyAllowed, int32_t drawnGeneration) {
  bool dirty = K_layout::gatherDirtiness(root);
  // The buffer being drawn already shows this generation.
  if (drawnGeneration == renderGeneration_ && !repaintAll_ && !dirty) return false;
  // What shows of the page: a page moved up or left (a scrolled window)
  // still shows from the surface's corner, and what reaches past a root held
  // to the page (a wide table) shows in the room the move made.
  PointRect page{glm::max(pageOrigin_, glm::dvec2(0)), pageSize_};
  PointRect rootBox{
      glm::dvec2(root->parentOrigin_[0] + root->marginBox_[0], root->parentOrigin_[1] + root->marginBox_[1]),
      glm::dvec2(root->marginBox_[2], root->marginBox_[3]) + glm::max(-pageOrigin_, glm::dvec2(0))};
  caret_ = Caret();
  Painter painter(this, copyAllowed);
  painter.paintNode(root, glm::dvec2(root->parentOrigin_[0], root->parentOrigin_[1]), intersect(page, rootBox));
  return dirty;
}
