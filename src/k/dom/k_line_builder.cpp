// Inline flow: text runs, inline boxes with their edges and continuations,
// inline-blocks, the wrap and the clip, then line finishing with text
// alignment, vertical alignment and leading.
#include "k/dom/k_line_builder.h"

#include <algorithm>
#include <string>

#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_nob.h"
#include "u/text/u_char.h"
#include "u/value/u_symbols.h"

namespace {

// Children are placed one after another at a running advance, and each becomes an entry on a stack
// of open entries. A closed entry moves into the entry below it, or into the line's own list when
// the stack is empty. When a line is finished, a first pass gathers heights from the innermost
// entries outwards, and a second pass turns them into coordinates from the outermost inwards. The
// caller feeds children through layoutChild, then calls finish, then takeLines, because an open
// line is not yet in the list that takeLines returns.
constexpr int32_t kClip = 1;
constexpr int32_t kWrap = 2;
constexpr int32_t kAlignTop = 1;
constexpr int32_t kAlignMiddle = 2;
constexpr int32_t kAlignBottom = 4;

// Box sides are indexed top, right, bottom, left, so 3 is the start edge and 1 the end edge.
double startEdges(const K_nobStyle& s) { return s.paddingSize[3] + s.borderSize[3] + s.marginSize[3]; }
double endEdges(const K_nobStyle& s) { return s.paddingSize[1] + s.borderSize[1] + s.marginSize[1]; }

int32_t skipWhitespace(const char16_t* text, int32_t position, int32_t length) {
  while (position < length && U_char::isWhitespace(text[position])) ++position;
  return position;
}

bool allWhitespace(const char16_t* text, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (!U_char::isWhitespace(text[i])) return false;
  return true;
}

// A line height as stored: a fraction is taken of the font's height, any
// other code stands for the font's height.
double usedLineHeight(double stored, double fontHeight) {
  if (stored >= 0) return stored;
  // With a font height of 20, a stored kFractionBase + 1.5 gives 30.
  if (stored >= K_style::kFractionBase && stored <= K_style::kFractionBase + 1000)
    return (stored - K_style::kFractionBase) * fontHeight;
  return fontHeight;
}

}  // namespace

K_lineBuilder::K_lineBuilder(K_domRendererApi* renderer, K_nob* block, glm::dvec2 contentOrigin, glm::dvec2 contentSize)
    : renderer_(renderer),
      block_(block),
      origin_(contentOrigin),
      size_(contentSize),
      // An unresolved width (shrink to fit) has room for nothing.
      lineLength_(std::max(0.0, contentSize.x)),
      textAlign_(block->style_.textAlign),
      textOverflow_(block->style_.textOverflow),
      inlineBlockOverflow_(block->style_.inlineBlockOverflow) {
  const K_nobStyle& s = block->style_;
  strut_.halfFontSize = s.fontSize / 2;
  K_layout::fontAscentDescent(renderer_, K_layout::fontOf(renderer_, s), &strut_.ascent, &strut_.descent);
  // The line height is kept as stored. finishLine uses it as a minimum height only when it is not
  // negative, so coded values have no effect there.
  strut_.lineHeight = s.lineHeight;
}

K_lineBuilder::~K_lineBuilder() {
  // The open line is not linked into the finished list, so it needs its own delete.
  delete currentLine_;
  freeLineBoxes(first_);
}

K_lineBox* K_lineBuilder::takeLines() {
  K_lineBox* lines = first_;
  // Both ends are cleared so that the destructor does not free lines the caller now owns.
  first_ = last_ = nullptr;
  return lines;
}

// ---- Lines and entries ------------------------------------------------------------------

void K_lineBuilder::startLine() {
  currentLine_ = new K_lineBox;
  currentLine_->lineLength = lineLength_;
  currentLine_->textAlign = textAlign_;
  currentLine_->strut = strut_;
}

K_lineEntry* K_lineBuilder::innermost() const {
  return currentLine_ && !currentLine_->open.empty() ? currentLine_->open.back().get() : nullptr;
}

double K_lineBuilder::remaining() const { return currentLine_ ? lineLength_ - advance_ : lineLength_; }

void K_lineBuilder::openEntry(std::unique_ptr<K_lineEntry> entry) { currentLine_->open.push_back(std::move(entry)); }

// Closes the innermost open entry. The mask removes edges that must not show on this line:
// closeLine masks out the end edge, so a box that goes on adds no end edge to the advance here.
void K_lineBuilder::closeEntry(uint32_t mask) {
  K_lineBox* line = currentLine_;
  K_lineEntry* closing = line->open.back().get();
  closing->edges &= mask;
  // The width is taken before the end edges are added, so it spans from the entry's start to the
  // end of its content.
  closing->width = advance_ - closing->start;
  // An inline-block's advance is already its full margin box width, so adding its edges here would
  // count them twice.
  if ((closing->edges & K_edges::kEnd) && closing->kind != K_lineEntry::InlineBlock) {
    double edges = endEdges(closing->nob->style_);
    advance_ += edges;
    inkEnd_ += edges;
  }
  // The only open entry of a line without entries (a cell's one text, as a
  // rule): the two lists trade places, and no list is made for it.
  if (line->open.size() == 1 && line->entries.empty()) {
    line->open.swap(line->entries);
    return;
  }
  std::unique_ptr<K_lineEntry> entry = std::move(line->open.back());
  line->open.pop_back();
  if (line->open.empty()) line->entries.push_back(std::move(entry));
  else line->open.back()->nested.push_back(std::move(entry));
}

// Wraps the line. The continuations are built first because finishLine empties the open stack.
// They keep the stack's order, so the innermost box is again the last one and takes the next
// content.
void K_lineBuilder::closeLine() {
  if (!currentLine_) return;
  std::vector<std::unique_ptr<K_lineEntry>> continuations;
  for (const std::unique_ptr<K_lineEntry>& open : currentLine_->open) {
    if (open->kind != K_lineEntry::Box) continue;
    auto next = std::make_unique<K_lineEntry>();
    next->nob = open->nob;
    next->ascent = open->ascent;
    next->descent = open->descent;
    next->textHolder = open->textHolder;
    // The start edge was already placed on the line where the box began, so the continuation drops
    // it and keeps the end edge if the box still had one.
    next->edges = open->edges & ~K_edges::kStart;
    continuations.push_back(std::move(next));
  }
  // The boxes that go on show no end edge on this line.
  finishLine(~K_edges::kEnd);
  startLine();
  currentLine_->open = std::move(continuations);
}

bool K_lineBuilder::finish(double* baseline) {
  if (currentLine_) finishLine(K_edges::kAll);
  // The baseline is written only if at least one line was finished; otherwise the caller's value
  // stays untouched.
  if (hasBaseline_ && baseline) *baseline = lastBaseline_;
  return hasBaseline_;
}

void K_lineBuilder::finishLine(uint32_t mask) {
  K_lineBox* line = currentLine_;
  // The ink range is stored before the open entries are closed, since closing them can add end
  // edges to inkEnd_. contentWidth and the text alignment below use the later value.
  line->inkStart = inkStart_;
  line->inkEnd = inkEnd_;
  while (!line->open.empty()) closeEntry(mask);
  line->x = 0;
  line->y = linesHeight_;
  VerticalExtents largest;
  for (const std::unique_ptr<K_lineEntry>& entry : line->entries) {
    VerticalExtents e = extents(entry.get(), strut_.halfFontSize, strut_.ascent, strut_.descent);
    largest.above = std::max(largest.above, e.above);
    largest.below = std::max(largest.below, e.below);
    largest.bottomAligned = std::max(largest.bottomAligned, e.bottomAligned);
    largest.topAligned = std::max(largest.topAligned, e.topAligned);
  }
  double base = largest.above;
  double height = largest.above + largest.below;
  // Bottom-aligned content taller than the line adds its extra height above the baseline. With 12
  // above, 4 below and a bottom-aligned 20, the height grows from 16 to 20 and the baseline moves
  // from 12 to 16.
  if (largest.bottomAligned > height) {
    base += largest.bottomAligned - height;
    height = largest.bottomAligned;
  }
  // Extra height from top-aligned content or the strut goes below the baseline, so base stays as
  // it is.
  if (largest.topAligned > height) height = largest.topAligned;
  if (strut_.lineHeight >= 0 && strut_.lineHeight > height) height = strut_.lineHeight;
  line->height = height;
  line->contentWidth = inkEnd_;
  double alignX = 0;
  // On a line of 100 with content ending at 60, value 2 shifts the entries by 20 and value 3 by
  // 40.
  if (line->textAlign == 2) alignX = (lineLength_ - inkEnd_) / 2;
  else if (line->textAlign == 3) alignX = lineLength_ - inkEnd_;
  for (const std::unique_ptr<K_lineEntry>& entry : line->entries)
    position(entry.get(), alignX, line->y + base, line->y, line->y + height, 3);
  hasBaseline_ = true;
  lastBaseline_ = line->y + base;
  linesHeight_ += height;
  if (last_) last_->next = line;
  else first_ = line;
  last_ = line;
  currentLine_ = nullptr;
  // The running offsets are relative to one line, so they restart here, and a line that was full
  // no longer blocks the next one.
  advance_ = inkStart_ = inkEnd_ = 0;
  lineFull_ = false;
}

// ---- Children ------------------------------------------------------------------------------

void K_lineBuilder::layoutChild(K_nob* child) {
  renderer_->countFlowed();
  K_layout::dropFlow(child);
  // The tag is tested before the display value, so a text node is laid out as text whatever its
  // style says.
  if (child->tag_ == S::tx_hash_hash_text.get()) layoutText(child);
  else if (child->style_.display == K_style::DisplayInline) layoutInlineBox(child);
  else if (child->style_.display == K_style::DisplayInlineBlock || child->style_.display == K_style::DisplayInlineTable)
    layoutInlineBlock(child);
}

void K_lineBuilder::layoutText(K_nob* node) {
  const char16_t* text = node->text_.getWcsPermissive();
  if (!text) return;
  int32_t length = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
  int32_t position = 0;
  while (flowTextPiece(node, text, length, &position)) {}
}

// Places at most one run per call and moves *position past what it used. Each path that gives up
// on the text sets *position to length, so the loop in layoutText ends.
bool K_lineBuilder::flowTextPiece(K_nob* node, const char16_t* text, int32_t length, int32_t* position) {
  if (*position >= length) return false;
  if (lineFull_) {
    *position = length;
    return false;
  }
  const K_nobStyle& s = node->style_;
  const bool clip = textOverflow_ == kClip;
  const bool wrap = textOverflow_ == kWrap;
  U_symbol* font = K_layout::fontOf(renderer_, s);
  // A line of 100 with 90 used leaves 10; when clipping with a font size of 12, the text is
  // measured against 34.
  double available = lineLength_ - (currentLine_ ? advance_ : 0);
  // Clipped text is drawn on past the end and cut at paint time.
  if (clip) available += 2 * s.fontSize;
  // Leading whitespace is dropped only at the start of a line. Text of nothing but whitespace
  // there returns before startLine, so it creates no line of its own.
  if (!s.noTrim && (!currentLine_ || (advance_ == 0 && inkStart_ == inkEnd_))) {
    *position = skipWhitespace(text, *position, length);
    if (*position >= length) return false;
  }
  int32_t rest = length - *position;
  K_textFit fit;
  if (renderer_->numCodePointsFittingInMeasure(available, wrap, font, text + *position, rest, &fit) != Ok) {
    *position = length;
    return false;
  }
  // Whitespace that does not fit entirely is dropped instead of being carried over, so it cannot
  // cause a wrap by itself.
  if (!s.noTrim && fit.rawFitUnits < rest && allWhitespace(text + *position, rest)) {
    *position = length;
    if (clip) lineFull_ = true;
    return false;
  }
  // Nothing fits in the space left, so the text is measured again against a whole line before the
  // current one is closed. If even that takes nothing, the rest of the text is dropped, which
  // keeps the loop from opening lines forever.
  if (fit.codePoints == 0) {
    if (clip) {
      lineFull_ = true;
      *position = length;
      return false;
    }
    *position = skipWhitespace(text, *position, length);
    // rest must follow the skipped whitespace, because the wrap test at the end compares it with
    // the new fit.
    rest = length - *position;
    bool refused = rest == 0 || renderer_->numCodePointsFittingInMeasure(lineLength_, wrap, font, text + *position,
                                                                         rest, &fit) != Ok;
    closeLine();
    if (refused || fit.codePoints == 0 || fit.unitsConsumed <= 0) {
      *position = length;
      return false;
    }
  }
  if (!currentLine_) startLine();
  double ascent = 0, descent = 0;
  K_layout::fontAscentDescent(renderer_, font, &ascent, &descent);
  // A run must sit inside a box entry. Text directly in the block gets a holder, which stays open
  // for further text until an inline box, an inline-block or the end of the line closes it.
  if (currentLine_->open.empty()) {
    auto holder = std::make_unique<K_lineEntry>();
    holder->textHolder = true;
    holder->nob = node;
    holder->ascent = ascent;
    holder->descent = descent;
    holder->start = advance_;
    openEntry(std::move(holder));
  }
  auto run = std::make_unique<K_lineEntry>();
  run->kind = K_lineEntry::TextRun;
  run->nob = node;
  run->text = text + *position;
  // Drawn and consumed units are separate counts: the run shows unitsDrawn, while the position
  // moves on by unitsConsumed.
  run->count = fit.unitsDrawn;
  run->reachesEnd = *position + fit.unitsDrawn >= length;
  run->start = advance_;
  run->inkStart = fit.measure.inkStart;
  run->inkEnd = fit.measure.inkEnd;
  run->advanceWidth = fit.measure.advance;
  run->ascent = ascent;
  run->descent = descent;
  run->font = font;
  run->color = s.fontColor;
  // These are copied out because the run is moved into its parent on the next line and can no
  // longer be read through this pointer.
  const double inkStart = run->inkStart, inkEnd = run->inkEnd, advance = run->advanceWidth;
  innermost()->nested.push_back(std::move(run));

  // Guard against a fit that consumes nothing: the text would never end.
  *position += std::max(fit.unitsConsumed, 1);
  if (*position < length && clip) lineFull_ = true;
  // Equal ink bounds mean that the line has no ink yet. Ink may also start left of the pen: at an
  // advance of 10, an inkStart of -2 gives 8.
  if (inkStart != inkEnd && (inkStart_ == inkEnd_ || advance_ + inkStart < inkStart_)) inkStart_ = advance_ + inkStart;
  inkEnd_ = advance_ + inkEnd;
  advance_ += advance;
  // The line is closed only if part of the text is left over. When all of it fits, the line stays
  // open for the next sibling.
  if (wrap && !lineFull_ && fit.rawFitUnits != rest) closeLine();
  return true;
}

void K_lineBuilder::layoutInlineBox(K_nob* box) {
  const K_nobStyle& s = box->style_;
  const double starts = startEdges(s);
  // A box whose start edges do not fit moves to a new line before it opens, so it leaves no empty
  // piece behind.
  if (currentLine_ && textOverflow_ == kWrap && starts > remaining()) closeLine();
  if (!currentLine_) startLine();
  double ascent = 0, descent = 0;
  K_layout::fontAscentDescent(renderer_, K_layout::fontOf(renderer_, s), &ascent, &descent);
  advance_ += starts;
  // A holder left open would take the box as nested content. Closing it makes the two siblings on
  // the line.
  if (K_lineEntry* open = innermost(); open && open->textHolder) closeEntry(K_edges::kAll);
  auto entry = std::make_unique<K_lineEntry>();
  entry->nob = box;
  entry->ascent = ascent;
  entry->descent = descent;
  entry->start = advance_;
  openEntry(std::move(entry));
  for (K_nob* child : box->children_)
    if (K_layout::isInlineLevel(child->style_.display)) layoutChild(child);
  // The innermost entry is looked up again because a child may have wrapped the line, in which
  // case the open entry is a continuation of the one made above. If the end edges do not fit, the
  // box goes on to one more line and shows them there.
  if (textOverflow_ == kWrap && innermost() && endEdges(innermost()->nob->style_) > remaining()) closeLine();
  closeEntry(K_edges::kAll);
}

// The block is laid out first because its size decides whether it fits. It is laid out at the
// content origin, and position later shifts the whole subtree to its place on the line.
void K_lineBuilder::layoutInlineBlock(K_nob* block) {
  K_flowContext context;
  context.parent = block_;
  context.origin = origin_;
  context.containingSize = size_;
  double baseline = 0;
  bool hasBaseline = K_layout::layoutBox(renderer_, block, context, &baseline);
  const double width = block->marginBox_[2], height = block->marginBox_[3];
  // Without a baseline of its own the block stands with its bottom margin edge on the line's
  // baseline. With one, a height of 50, a content offset of 5 and a baseline of 30 give an ascent
  // of 35 and a descent of 15.
  double ascent = height, descent = 0;
  if (hasBaseline) {
    ascent = block->contentBox_[1] + baseline;
    descent = height - ascent;
  }
  // The small tolerance keeps rounding errors from wrapping a block that exactly fills the line.
  const bool fits = width <= remaining() + 0.000001;
  const bool clips = block->style_.inlineBlockOverflow == kClip;
  if (!fits && clips) lineFull_ = true;
  // With no line open, the block is placed even if it is too wide. On an open line, a block that
  // does not fit wraps, unless it clips; then it stays and the line counts as full.
  if (!currentLine_) startLine();
  else if (!fits && !(lineFull_ && clips)) closeLine();
  if (K_lineEntry* open = innermost(); open && open->textHolder) closeEntry(K_edges::kAll);
  auto entry = std::make_unique<K_lineEntry>();
  entry->kind = K_lineEntry::InlineBlock;
  entry->nob = block;
  entry->ascent = ascent;
  entry->descent = descent;
  entry->start = advance_;
  openEntry(std::move(entry));
  if (inkStart_ == inkEnd_ && width > 0) inkStart_ = advance_;
  inkEnd_ = advance_ + width;
  advance_ += width;
  closeEntry(K_edges::kAll);
}

// ---- Vertical alignment ---------------------------------------------------------------------------

K_lineBuilder::VerticalExtents K_lineBuilder::extents(K_lineEntry* entry, double halfFontSize, double, double) {
  VerticalExtents out;
  double lineHeight, leading = 0, leadingAbove = 0;
  int32_t align;
  if (entry->kind == K_lineEntry::InlineBlock) {
    lineHeight = entry->ascent + entry->descent;
    align = entry->nob->style_.verticalAlign;
  } else {
    const K_nobStyle& s = entry->nob->style_;
    lineHeight = usedLineHeight(s.lineHeight, entry->ascent + entry->descent);
    leading = lineHeight - (entry->ascent + entry->descent);
    // With ascent 12, descent 4 and line height 24 the leading is 8. Value 1 puts all of it above
    // (a = 20, b = 4), 3 splits it (16 and 8), and other values put it below (12 and 12).
    leadingAbove = s.leading == 1 ? leading : s.leading == 3 ? leading / 2 : 0;
    align = s.verticalAlign;
  }
  const double a = entry->ascent + leadingAbove;
  const double b = lineHeight - a;

  bool anyNested = false;
  VerticalExtents nested;
  if (entry->kind == K_lineEntry::Box) {
    const double half = entry->nob->style_.fontSize / 2;
    for (const std::unique_ptr<K_lineEntry>& child : entry->nested) {
      if (child->kind == K_lineEntry::TextRun) {
        // A run takes its offset from the alignment of the box around it, and position is given
        // that same alignment, so the two must agree.
        child->baselineOffset = align == kAlignTop ? a : align == kAlignBottom ? b : 0;
        continue;
      }
      VerticalExtents e = extents(child.get(), half, entry->ascent, entry->descent);
      // The first nested extents are taken as they are, so a negative value is not raised to the
      // default zero.
      if (!anyNested) nested = e;
      nested.above = std::max(nested.above, e.above);
      nested.below = std::max(nested.below, e.below);
      nested.bottomAligned = std::max(nested.bottomAligned, e.bottomAligned);
      nested.topAligned = std::max(nested.topAligned, e.topAligned);
      anyNested = true;
    }
  }
  out.bottomAligned = nested.bottomAligned;
  out.topAligned = nested.topAligned;
  // Top and bottom alignment leave above and below at zero, so this content can make the line
  // taller without taking part in the search for its baseline.
  if (align == kAlignTop) {
    out.topAligned = std::max({nested.topAligned, lineHeight, nested.above + nested.below});
    entry->baselineOffset = anyNested ? std::max(nested.above, a) : a;
  } else if (align == kAlignBottom) {
    out.bottomAligned = std::max({nested.bottomAligned, lineHeight, nested.above + nested.below});
    entry->baselineOffset = anyNested ? std::max(nested.below, b) : b;
  } else if (align == kAlignMiddle) {
    // Centres the entry a quarter of the parent's font size above the parent's baseline. For an
    // inline-block with ascent 30 and no descent in a font of 16, halfFontSize is 8, so above is 4
    // + 15 = 19, below is 11 and the offset is 11 downwards.
    const double shift = leadingAbove - leading / 2;
    out.above = halfFontSize / 2 + lineHeight / 2 + shift;
    out.below = lineHeight / 2 - halfFontSize / 2 - shift;
    entry->baselineOffset = a - out.above;
    if (anyNested) {
      out.above = std::max(out.above, nested.above);
      out.below = std::max(out.below, nested.below);
    }
  } else {
    out.above = anyNested ? std::max(a, nested.above) : a;
    out.below = anyNested ? std::max(b, nested.below) : b;
    entry->baselineOffset = 0;
  }
  return out;
}

void K_lineBuilder::position(K_lineEntry* entry, double x, double parentBaseline, double top, double bottom,
                             int32_t holderAlign) {
  // A run has no alignment of its own and uses its holder's. finishLine passes 3 for the outermost
  // entries, which matches neither top nor bottom.
  const int32_t align = entry->kind == K_lineEntry::TextRun ? holderAlign : entry->nob->style_.verticalAlign;
  double baseline = parentBaseline + entry->baselineOffset;
  if (align == kAlignTop) baseline = top + entry->baselineOffset;
  else if (align == kAlignBottom) baseline = bottom - entry->baselineOffset;
  // The rectangle covers ascent and descent only; leading affects the line's height and the
  // baseline but not this box.
  entry->y = baseline - entry->ascent;
  entry->h = entry->ascent + entry->descent;
  entry->x = x + entry->start;
  if (entry->kind == K_lineEntry::TextRun) {
    entry->w = entry->inkEnd - entry->inkStart;
    return;
  }
  entry->w = entry->width;
  if (entry->kind == K_lineEntry::InlineBlock) {
    K_layout::shiftSubtree(entry->nob, glm::dvec2(entry->x, entry->y));
    return;
  }
  // Nested entries get the same x because each start is measured from the line's start, not from
  // the parent, but they get this entry's baseline as their reference.
  for (const std::unique_ptr<K_lineEntry>& child : entry->nested)
    position(child.get(), x, baseline, top, bottom, align);
}
