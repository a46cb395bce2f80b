// Block flow and the box model: used content sizes, box sizing, minimum
// height, collapsing vertical margins, anonymous blocks around inline runs,
// shrink to fit, storing geometry with change detection, and the subtree
// walks (reset, shift, dirtiness) that layout and paint share.
#include <algorithm>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_layout.h"
#include "k/dom/k_line_builder.h"
#include "k/dom/k_nob.h"
#include "u/value/u_symbols.h"

namespace {

using K_style::isDifference;
using K_style::isFraction;

// The block-level displays that can still sit under a node without block children; shiftSubtree
// looks for them there because no line entry leads to them.
bool isTablePart(int32_t display) {
  return display == K_style::DisplayTableRow || display == K_style::DisplayTableCell ||
         display == K_style::DisplayTableRowGroup || display == K_style::DisplayTableCaption;
}

// A vertical margin joins the margins meeting at a point: the largest
// positive and the most negative are kept.
void joinMargin(double margin, double* positive, double* negative) {
  // Margins 20, 10 and -5 meeting at a point leave 20 and -5, and the gap is their sum, 15. A zero
  // margin changes neither value.
  if (margin > 0) *positive = std::max(*positive, margin);
  else if (margin < 0) *negative = std::min(*negative, margin);
}

// An explicit size under borderBox or marginBox sets the border box itself.
double borderBoxSize(double specified, U_symbol* boxSizing, double fromContent, double margins) {
  // A negative size is a code, not a length, so the content decides. Taking the explicit size
  // directly matters when the edges exceed it: width 10 under borderBox with two borders of 8 has
  // content 0, yet its border box stays 10 and not 16.
  if (specified < 0) return fromContent;
  if (boxSizing == S::borderBox.get()) return specified;
  if (boxSizing == S::marginBox.get()) return std::max(0.0, specified - margins);
  return fromContent;
}

// The anonymous block that wraps the run of inline-level children starting
// at first; *end receives the index just past the run.
K_nob* newAnonymousBlock(K_nob* box, size_t first, size_t* end) {
  K_nob* block = new K_nob(box->dom_, nullptr);
  // Together with the missing node this marks the block as anonymous: storeGeometry follows
  // runOwner_ to mark the real box for painting.
  block->runOwner_ = box;
  const K_nobStyle& from = box->style_;
  K_nobStyle s = box->dom_ ? box->dom_->baseStyle() : K_nobStyle::defaults(K_styleUnits());
  for (int i = 0; i < 2; ++i) {
    s.backgroundImageSize[i] = from.backgroundImageSize[i];
    s.backgroundImagePosition[i] = from.backgroundImagePosition[i];
    s.borderSpacing[i] = from.borderSpacing[i];
  }
  s.backgroundImageData = from.backgroundImageData;
  s.backgroundImageRepeat = from.backgroundImageRepeat;
  s.backgroundImageSizeMode = from.backgroundImageSizeMode;
  s.backgroundImagePositionFlags = from.backgroundImagePositionFlags;
  s.backgroundImageOrigin = from.backgroundImageOrigin;
  for (int i = 0; i < 4; ++i) {
    s.innerBorderSize[i] = from.innerBorderSize[i];
    s.borderColor[i] = from.borderColor[i];
    s.innerBorderColor[i] = from.innerBorderColor[i];
    // All edges are zero so that the run starts at the box's content corner and the margins of
    // neighbouring children collapse through the block as if it were not there.
    s.marginSize[i] = s.borderSize[i] = s.paddingSize[i] = 0;
  }
  s.lineHeight = from.lineHeight;
  s.fontSize = from.fontSize;
  s.borderRadius = from.borderRadius;
  s.fontKey = from.fontKey;
  s.fontFamily = from.fontFamily;
  s.fontStyle = from.fontStyle;
  s.fontWeight = from.fontWeight;
  s.fontFlag = from.fontFlag;
  s.fontColor = from.fontColor;
  s.borderStyle = from.borderStyle;
  s.leading = from.leading;
  // The display may be inlineBlock here, but the width set below is a fraction and not shrink to
  // fit, so layoutBox does not run its measuring pass for this block.
  s.display = from.display;
  s.verticalAlign = from.verticalAlign;
  s.borderCollapse = from.borderCollapse;
  s.noTrim = from.noTrim;
  s.textAlign = from.textAlign;
  s.boxSizing = from.boxSizing;
  s.backgroundColor = 0;
  s.backgroundGradientColor = 0;
  s.backgroundGradientType = -1;
  // A fraction of 1: the block takes the whole content width of the box, while its height comes
  // from its lines.
  s.width = K_style::kFractionBase + 1;
  s.height = K_style::kShrinkToFit;
  // These never come from the wrapped box.
  s.textOverflow = 2;
  s.inlineBlockOverflow = 2;
  s.clipContent = 1;
  s.backgroundUnderTransparencyConstant = 1;
  s.minHeight = 0;
  finishStyle(&s);
  block->style_ = s;
  // The run's nodes stay in the box's children_ and are listed in the block as well. The caller
  // starts at an inline-level child, so the block gets at least one and *end moves past first.
  size_t i = first;
  while (i < box->children_.size() && K_layout::isInlineLevel(box->children_[i]->style_.display))
    block->children_.push_back(box->children_[i++]);
  *end = i;
  return block;
}

}  // namespace

// ---- Line boxes ---------------------------------------------------------------------------

K_lineBox::~K_lineBox() = default;

// The next pointer is read before the delete because it lives in the deleted line. A line box does
// not free its successor, so the whole list has to be walked here.
void freeLineBoxes(K_lineBox* first) {
  while (first) {
    K_lineBox* next = first->next;
    delete first;
    first = next;
  }
}

namespace K_layout {

void storeGeometry(K_nob* box, K_nob* parent, const double margin[4], const double border[4], const double content[4],
                   const double padding[4]) {
  // The old values are copied out first because the loop below overwrites the boxes while
  // comparing them.
  double old[16];
  for (int i = 0; i < 4; ++i) {
    old[i] = box->marginBox_[i];
    old[4 + i] = box->contentBox_[i];
    old[8 + i] = box->paddingBox_[i];
    old[12 + i] = box->borderBox_[i];
  }
  // A box placed for the first time counts as changed even if its numbers happen to equal the
  // initial ones.
  bool changed = !box->positioned_;
  for (int i = 0; i < 4; ++i) {
    box->marginBox_[i] = margin[i];
    box->borderBox_[i] = border[i];
    box->contentBox_[i] = content[i];
    box->paddingBox_[i] = padding[i];
    // The four boxes are relative to the parent, so a box that only travels along with its parent
    // compares equal. parentOrigin_ is not compared, and such a box causes no repaint of its
    // parent here.
    changed = changed || old[i] != margin[i] || old[4 + i] != content[i] || old[8 + i] != padding[i] ||
              old[12 + i] != border[i];
  }
  box->positioned_ = 1;
  // An anonymous block is painted with the box whose run it wraps.
  if (parent && !parent->node_ && parent->runOwner_) parent = parent->runOwner_;
  if (changed && parent && !parent->paintDirty_) parent->paintDirty_ = 1;
}

bool isInlineLevel(int32_t display) {
  return display == K_style::DisplayInline || display == K_style::DisplayInlineBlock ||
         display == K_style::DisplayInlineTable;
}

U_symbol* fontOf(K_domRendererApi* renderer, const K_nobStyle& s) {
  return renderer->fontFor(s.fontKey, s.fontSize, s.fontFlag, s.lineAxis, s.lineProgressionAxis);
}

void fontAscentDescent(K_domRendererApi* renderer, U_symbol* font, double* ascent, double* descent) {
  K_fontMetrics metrics;
  // After a failure the metrics are reset, so nothing the renderer may have written to them is
  // used.
  if (renderer->fontMetrics(font, &metrics) != Ok) metrics = K_fontMetrics();
  *ascent = metrics.ascent;
  *descent = metrics.descent;
}

double usedContentSize(double specified, U_symbol* boxSizing, double padding, double border, double margin,
                       double containing) {
  // A width of 500 under marginBox with borders of 8 and margins of 4 on both sides gives 500 - 16
  // - 8 = 476. Edges larger than the size give 0, never a negative number, which would read as a
  // code.
  auto reduce = [&](double size) {
    if (boxSizing != S::contentBox.get()) size -= padding + border;
    if (boxSizing == S::marginBox.get()) size -= margin;
    return std::max(0.0, size);
  };
  if (specified >= 0) return reduce(specified);
  // Fractions and differences need a containing size. While that is unresolved the code is
  // returned as it is, and layoutBox, seeing a negative value, sizes the box from its content.
  if (containing < 0) return specified;
  // With 800 to fill, a fraction of 0.5 asks for 400 and a difference of 100 for 700; both are
  // then reduced by the edges like an explicit size.
  if (isFraction(specified)) return reduce((specified - K_style::kFractionBase) * containing);
  if (isDifference(specified)) return reduce(containing - (specified - K_style::kDifferenceBase));
  return specified;
}

K_flowContext rootContext(glm::dvec2 origin, glm::dvec2 pageSize) {
  K_flowContext ctx;
  ctx.origin = origin;
  ctx.containingSize = pageSize;
  return ctx;
}

void dropFlow(K_nob* nob) {
  // The line boxes and blocks belong to the node. The pointer and the list are cleared at once
  // because each new layout calls this again and would otherwise free them twice. The list may
  // hold null entries, on which delete does nothing.
  freeLineBoxes(nob->lineBoxes_);
  nob->lineBoxes_ = nullptr;
  for (K_nob* block : nob->anonymousBlocks_) delete block;
  nob->anonymousBlocks_.clear();
}

void resetSubtree(K_domRendererApi* renderer, K_nob* nob) {
  renderer->countFlowed();
  dropFlow(nob);
  for (K_nob* child : nob->children_) resetSubtree(renderer, child);
}

// Joins the top margin, lays out the content in a context of its own, then stores the boxes and
// leaves the cursor and the pending margins in ctx for the next sibling. Siblings must therefore
// be laid out in document order with the same ctx.
bool layoutBox(K_domRendererApi* renderer, K_nob* box, K_flowContext& ctx, double* baseline) {
  bool hasBaseline = false;
  double base = 0;
  renderer->countFlowed();
  // Results of the previous layout go first: the new line boxes and anonymous blocks are stored in
  // the same fields.
  dropFlow(box);
  const K_nobStyle& s = box->style_;
  for (int i = 0; i < 4; ++i) {
    box->usedBorderWidths_[i] = s.borderSize[i];
    box->usedBorderColors_[i] = s.borderColor[i];
  }
  box->usedBorderColors_[4] = s.borderColor[0];
  box->usedBorderStyles_ = s.borderStyle;
  const double* m = s.marginSize;
  // b points into the box and not into the style, so the sizes computed after the children use the
  // border widths the box holds by then.
  const double* b = box->usedBorderWidths_;
  const double* p = s.paddingSize;

  // The top margin joins what earlier siblings left pending. With the cursor at 30, 10 pending and
  // a margin of 25, the border box starts at 55, not at 65.
  joinMargin(m[0], &ctx.pendingPositive, &ctx.pendingNegative);
  const double borderTop = ctx.cursor + ctx.pendingPositive + ctx.pendingNegative;
  const double contentTop = borderTop + b[0] + p[0];
  const double contentLeft = m[3] + b[3] + p[3];
  double contentWidth =
      usedContentSize(s.width, s.boxSizing, p[1] + p[3], b[1] + b[3], m[1] + m[3], ctx.containingSize.x);
  double contentHeight =
      usedContentSize(s.height, s.boxSizing, p[0] + p[2], b[0] + b[2], m[0] + m[2], ctx.containingSize.y);
  const glm::dvec2 origin = ctx.origin + glm::dvec2(contentLeft, contentTop);
  const bool noVerticalEdges = b[0] == 0 && b[2] == 0 && p[0] == 0 && p[2] == 0;

  K_flowContext child;
  child.parent = box;
  if (b[0] == 0 && p[0] == 0) {
    // The first child's top margin collapses with this box's.
    child.pendingPositive = ctx.pendingPositive;
    child.pendingNegative = ctx.pendingNegative;
    // The pending margin already lies above this box, so the child cursor starts that far back.
    // With 25 pending and a child margin of 20 the child starts at -25 + 25 = 0; with a child
    // margin of 40 it starts at 15.
    child.cursor = -(ctx.pendingPositive + ctx.pendingNegative);
  }
  // Kept to find out afterwards whether a child with any height moved the cursor.
  child.startCursor = child.cursor;
  child.origin = origin;
  child.containingSize = glm::dvec2(contentWidth, contentHeight);

  double fromChildren = 0;
  double leavingPositive = 0, leavingNegative = 0;
  const bool table = s.display == K_style::DisplayTable || s.display == K_style::DisplayInlineTable;
  if (table) {
    double columnsExtent = 0;
    // An unresolved width is a negative code, so the table gets 0 instead; its columns' right edge
    // then serves as the extent that sets the width below.
    fromChildren = layoutTable(renderer, box, origin, std::max(0.0, contentWidth), &columnsExtent);
    child.extent = columnsExtent;
  } else if (!box->hasBlockChildren_) {
    if (s.width == K_style::kShrinkToFit && s.display == K_style::DisplayInlineBlock) {
      // An inline-block (a dialog's button) shrinking to fit its inline
      // content takes its widest line in the room there is; a block doing
      // so stays 0 wide.
      double room = ctx.containingSize.x >= 0 ? ctx.containingSize.x - (p[1] + p[3] + b[1] + b[3] + m[1] + m[3]) : 1e6;
      K_lineBuilder probe(renderer, box, origin, glm::dvec2(std::max(0.0, room), child.containingSize.y));
      for (K_nob* c : box->children_) {
        double partBase = 0;
        if (isInlineLevel(c->style_.display)) probe.layoutChild(c);
        else layoutBox(renderer, c, child, &partBase);
      }
      double probeBase = 0;
      probe.finish(&probeBase);
      K_lineBox* measured = probe.takeLines();
      double widest = 0;
      for (K_lineBox* line = measured; line; line = line->next) widest = std::max(widest, line->contentWidth);
      // The measuring lines were placed in the full room, so they are thrown away and the content
      // is flowed again in the width found.
      freeLineBoxes(measured);
      contentWidth = widest;
      child.containingSize.x = widest;
    }
    K_lineBuilder lines(renderer, box, origin, child.containingSize);
    for (K_nob* c : box->children_) {
      double partBase = 0;
      if (isInlineLevel(c->style_.display)) lines.layoutChild(c);
      else layoutBox(renderer, c, child, &partBase);  // a table part among inline content
    }
    double lineBase = 0;
    if (lines.finish(&lineBase)) {
      hasBaseline = true;
      base = lineBase;
    }
    fromChildren = lines.linesHeight();
    // The box takes over the lines from the builder; dropFlow frees them.
    box->lineBoxes_ = lines.takeLines();
  } else {
    for (size_t i = 0; i < box->children_.size(); ++i) {
      K_nob* c = box->children_[i];
      double childBase = 0;
      bool reported = false;
      if (!isInlineLevel(c->style_.display)) {
        reported = layoutBox(renderer, c, child, &childBase);
      } else {
        size_t end = i;
        K_nob* anonymous = newAnonymousBlock(box, i, &end);
        // The list is indexed like children_: a block sits at the index of the first child of its
        // run, the other places stay null. gatherDirtiness finds the runs by these positions.
        if (box->anonymousBlocks_.size() < box->children_.size())
          box->anonymousBlocks_.resize(box->children_.size(), nullptr);
        box->anonymousBlocks_[i] = anonymous;
        reported = layoutBox(renderer, anonymous, child, &childBase);
        // Continues after the run, since the loop itself adds one.
        i = end - 1;
      }
      // Each report replaces the one before, so the last child with a baseline gives the box its
      // own, passed on without the child's offset.
      if (reported) {
        hasBaseline = true;
        base = childBase;
      }
    }
    // The cursor moves only past children whose border box has a height, so an unchanged cursor
    // means that nothing but margins was met.
    if (child.cursor != child.startCursor) {
      // Without vertical edges, a child 10 high with a bottom margin of 10 makes the content 10
      // high and hands the margin on. With a border or padding at the top or bottom the margin
      // stays inside and the content is 20 high.
      if (noVerticalEdges) {
        // The last child's bottom margin collapses through this box's bottom.
        fromChildren = child.cursor;
        leavingPositive = child.pendingPositive;
        leavingNegative = child.pendingNegative;
      } else {
        fromChildren = child.cursor + child.pendingPositive + child.pendingNegative;
      }
    } else if (noVerticalEdges) {
      // An empty box: its top and bottom margins meet.
      leavingPositive = ctx.pendingPositive;
      leavingNegative = ctx.pendingNegative;
    } else {
      fromChildren = child.cursor + child.pendingPositive + child.pendingNegative;
    }
  }
  joinMargin(m[2], &leavingPositive, &leavingNegative);
  // Replaces the pending margins instead of adding to them: the old ones have been spent in
  // borderTop, or were copied into the leaving ones for an empty box.
  ctx.pendingPositive = leavingPositive;
  ctx.pendingNegative = leavingNegative;

  // Still negative means shrink to fit or unresolved: the height then comes from the children and
  // the width from the widest child's margin box or the table's columns.
  if (contentHeight < 0) contentHeight = fromChildren;
  if (contentWidth < 0) contentWidth = child.extent;

  const double paddingWidth = contentWidth + p[1] + p[3], paddingHeight = contentHeight + p[0] + p[2];
  const double borderWidth = borderBoxSize(s.width, s.boxSizing, paddingWidth + b[1] + b[3], m[1] + m[3]);
  const double borderHeight = borderBoxSize(s.height, s.boxSizing, paddingHeight + b[0] + b[2], m[0] + m[2]);
  // The margin box is placed in the parent's content box; the other three are relative to the
  // margin box's corner. So the content starts at borderTop - m[0] + m[0] + b[0] + p[0], which is
  // contentTop.
  double margin[4] = {0, borderTop - m[0], borderWidth + m[1] + m[3], borderHeight + m[0] + m[2]};
  double border[4] = {m[3], m[0], borderWidth, borderHeight};
  double padding[4] = {m[3] + b[3], m[0] + b[0], paddingWidth, paddingHeight};
  double content[4] = {contentLeft, m[0] + b[0] + p[0], contentWidth, contentHeight};

  // The minimum height grows the stored boxes only: the flow below goes on
  // from the bottom computed without it.
  double minHeight = s.minHeight;
  // A fraction of an unresolved containing height counts as no minimum.
  if (isFraction(minHeight))
    minHeight = ctx.containingSize.y >= 0 ? (minHeight - K_style::kFractionBase) * ctx.containingSize.y : 0;
  if (minHeight != 0) {
    // The minimum is compared with the box that boxSizing names. A border box of 30 against a
    // minimum of 50 under borderBox makes all four boxes 20 higher.
    double measured = s.boxSizing == S::contentBox.get()  ? content[3]
                      : s.boxSizing == S::marginBox.get() ? margin[3]
                                                          : border[3];
    if (minHeight > measured) {
      double grow = minHeight - measured;
      margin[3] += grow;
      border[3] += grow;
      padding[3] += grow;
      content[3] += grow;
    }
  }
  // The absolute origin the relative boxes start from; shiftSubtree moves a laid-out box by
  // changing this alone.
  box->parentOrigin_[0] = ctx.origin.x;
  box->parentOrigin_[1] = ctx.origin.y;
  storeGeometry(box, ctx.parent, margin, border, content, padding);

  ctx.extent = std::max(ctx.extent, borderWidth + m[1] + m[3]);
  // A box without height leaves the cursor alone, so its margins go on meeting those of the next
  // sibling.
  if (borderHeight != 0) ctx.cursor = borderTop + borderHeight;
  if (hasBaseline && baseline) *baseline = base;
  return hasBaseline;
}

void shiftSubtree(K_nob* nob, glm::dvec2 offset) {
  nob->parentOrigin_[0] += offset.x;
  nob->parentOrigin_[1] += offset.y;
  // With block children the inline-level ones are not visited directly: they are reached through
  // the anonymous block whose lines hold them.
  if (nob->hasBlockChildren_) {
    for (K_nob* child : nob->children_)
      if (!isInlineLevel(child->style_.display)) shiftSubtree(child, offset);
    for (K_nob* block : nob->anonymousBlocks_)
      if (block) shiftSubtree(block, offset);
    return;
  }
  for (K_nob* child : nob->children_)
    if (isTablePart(child->style_.display)) shiftSubtree(child, offset);
  struct Walk {
    static void entries(const std::vector<std::unique_ptr<K_lineEntry>>& list, glm::dvec2 offset) {
      for (const std::unique_ptr<K_lineEntry>& e : list) {
        // Inline-blocks have an absolute origin of their own and must follow. Text runs are placed
        // relative to the block, so moving its origin is enough for them, and inline boxes are
        // entered only to find inline-blocks inside.
        if (e->kind == K_lineEntry::InlineBlock) shiftSubtree(e->nob, offset);
        else if (e->kind == K_lineEntry::Box) entries(e->nested, offset);
      }
    }
  };
  for (K_lineBox* line = nob->lineBoxes_; line; line = line->next) Walk::entries(line->entries, offset);
}

bool gatherDirtiness(K_nob* nob) {
  bool dirty = nob->paintDirty_ != 0;
  // An anonymous block is painted (or copied) on its own, between the run's
  // owner and the run: it must be dirty when a box of its run is, or the
  // paint copies the run's old pixels. Its children are children_[i, end).
  K_nob* block = nullptr;
  size_t blockEnd = 0;
  bool blockDirty = false;
  for (size_t i = 0; i < nob->children_.size(); ++i) {
    if (i < nob->anonymousBlocks_.size() && nob->anonymousBlocks_[i]) {
      block = nob->anonymousBlocks_[i];
      blockEnd = i + block->children_.size();
      blockDirty = block->paintDirty_ != 0;
    }
    // Called before the || below, so no subtree is skipped once something is dirty; the flags in
    // each subtree have to be settled as well.
    const bool childDirty = gatherDirtiness(nob->children_[i]);
    dirty = childDirty || dirty;
    if (!block) continue;
    blockDirty = blockDirty || childDirty;
    // At the last child of the run the block's flag is final. It is written here, and it also
    // makes the box around it dirty.
    if (i + 1 >= blockEnd) {
      block->paintDirty_ = blockDirty ? 1 : 0;
      dirty = blockDirty || dirty;
      block = nullptr;
    }
  }
  nob->paintDirty_ = dirty ? 1 : 0;
  // Cleared only after dirty was computed: the answer still tells the parent about the change,
  // though the node itself carries no mark.
  if (nob->tag_ == S::tx_hash_hash_text.get() || nob->style_.display == K_style::DisplayInline) nob->paintDirty_ = 0;
  return dirty;
}

}  // namespace K_layout
