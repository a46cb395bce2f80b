// The render pass: which passes must run (the document's counters, the unit
// values, the page), the structure pass that rebuilds the layout nodes' child
// lists and reads the pointer capture, the style pass that computes every
// node's style from the rules, then layout and paint, and the statistics.
//
// Layout (k_layout_box.cpp, k_line_builder.cpp) and paint (k_paint.cpp) are
// in their own files.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_layout.h"
#include "k/dom/k_nob.h"
#include "k/dom/k_style_rules.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

namespace {

struct StylePassState {
  const U_map* rules;
  const U_map* functionTags;
  const K_styleUnits& units;
  const K_nobStyle& base;
  K_selectorContext context;
};

bool isLayerWanted(const K_nobStyle& s) { return s.transformAngle != 0 || s.transformScale != 1 || s.layerRequest; }

// Styles the node and its subtree; answers whether the subtree holds a layer.
bool styleNode(StylePassState& pass, K_nob* nob, K_nob* parent, K_nob* previousSibling, uint32_t depth) {
  // No rule styles a text node, so its place on the selector path (and any
  // classes a script gave its map) could only matter to its children: a
  // text node without children is styled without its map being read.
  const bool text = nob->tag_ == S::tx_hash_hash_text.get();
  const bool onPath = !text || !nob->children_.empty();
  if (onPath) pass.context.enter(nob, depth);
  const K_nobStyle* parentStyle = parent ? &parent->style_ : nullptr;
  K_nobStyle style = pass.base;
  prepareNodeStyle(&style, nob->tag_, parentStyle, parent ? parent->tag_ : nullptr, pass.units.thinWidth);
  if (text) finishStyle(&style);
  else
    applyStyleRules(pass.rules, pass.functionTags, nob, previousSibling, &style, pass.context, depth, parentStyle,
                    pass.units);

  // The new record is compared with the stored one before it takes its
  // place (the comparisons do not look at the layer flag, which waits for
  // the children): the children inherit from it while they are styled.
  const bool appearanceChanged = appearanceDiffers(style, nob->style_);
  const bool layerChanged = layerDiffers(style, nob->style_);
  const uint8_t storedOwnLayer = nob->style_.ownLayer;
  nob->style_ = style;
  nob->hasBlockChildren_ = 0;
  bool layerBelow = false;
  K_nob* previousChild = nullptr;
  const size_t count = nob->children_.size();
  for (size_t i = 0; i < count; ++i) {
    K_nob* child = nob->children_[i];
    // The next child's node map is read first thing: it comes in while this
    // child's subtree is styled.
    if (i + 1 < count)
      if (const U_map* next = nob->children_[i + 1]->node_) __builtin_prefetch(next);
    layerBelow = styleNode(pass, child, nob, previousChild, depth + 1) || layerBelow;
    previousChild = child;
  }
  if (onPath) pass.context.leave(nob);

  const uint8_t ownLayer = isLayerWanted(style) && !layerBelow;
  nob->style_.ownLayer = ownLayer;
  if (appearanceChanged || ownLayer != storedOwnLayer) nob->paintDirty_ = 1;
  if (parent && layerChanged) parent->paintDirty_ = 1;
  if (parent && (style.display == K_style::DisplayBlock || style.display == K_style::DisplayTable))
    parent->hasBlockChildren_ = 1;
  return layerBelow || ownLayer;
}

// Whether a node of the subtree asks for a layer.
bool subtreeWantsLayer(const K_nob* nob) {
  if (isLayerWanted(nob->style_)) return true;
  for (const K_nob* child : nob->children_)
    if (subtreeWantsLayer(child)) return true;
  return false;
}

// The block flags of the subtree (the style pass sets them, table layout
// clears those of cells), to be put back when layout does not run again.
void saveBlockFlags(K_nob* nob, std::vector<std::pair<K_nob*, uint8_t>>* out) {
  out->emplace_back(nob, nob->hasBlockChildren_);
  for (K_nob* child : nob->children_) saveBlockFlags(child, out);
}

// Whether the new style of a node of the subtree differs from its old one
// in more than colours.
bool restyledBeyondColours(const K_nob* nob, std::vector<K_nobStyle>::const_iterator* old) {
  if (differsBeyondColours(nob->style_, *(*old)++)) return true;
  for (const K_nob* child : nob->children_)
    if (restyledBeyondColours(child, old)) return true;
  return false;
}

void saveStyles(const K_nob* nob, std::vector<K_nobStyle>* out) {
  out->push_back(nob->style_);
  for (const K_nob* child : nob->children_) saveStyles(child, out);
}

// A text run takes its text node's colour when its line is built.
void recolourEntries(std::vector<std::unique_ptr<K_lineEntry>>& entries) {
  for (std::unique_ptr<K_lineEntry>& entry : entries) {
    if (entry->kind == K_lineEntry::TextRun && entry->nob) entry->color = entry->nob->style_.fontColor;
    recolourEntries(entry->nested);
  }
}

void recolourLines(K_nob* nob) {
  for (K_lineBox* line = nob->lineBoxes_; line; line = line->next) {
    recolourEntries(line->entries);
    recolourEntries(line->open);
  }
}

// The runs of the subtree's lines and its anonymous blocks (which copy
// their owner's text colour) brought to the current styles.
void recolourSubtree(K_nob* nob) {
  recolourLines(nob);
  for (K_nob* block : nob->anonymousBlocks_) {
    if (!block) continue;
    block->style_.fontColor = nob->style_.fontColor;
    recolourLines(block);
  }
  for (K_nob* child : nob->children_) recolourSubtree(child);
}

// Rebuilds the child lists from the node maps; the last node in document
// order whose capture is an integer holds the pointer capture.
void rebuildChildren(K_nob* nob, U_map** capturedNode, int32_t* captureButtons) {
  U_map* node = nob->node_;
  nob->children_.clear();
  for (U_map*& generated : nob->generatedNodes_) K_domApi::releaseNode(&generated);
  nob->generatedNodes_.clear();
  if (!node) return;
  U_val capture;
  if (nodeAttribute(node, S::capture.get(), &capture) == Ok && capture.isInt()) {
    *capturedNode = node;
    *captureButtons = capture.u_.i;
  }
  if (nob->tag_ == S::input.get()) {
    K_layout::buildInputDisplay(nob);
    return;
  }
  // Rebuilding a child's list leaves this node's children as they are.
  const U_array* children = node->arrayAtKey(S::childNodes.get());
  const uint32_t count = children ? children->length() : 0;
  nob->children_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (i + 1 < count) __builtin_prefetch(children->mapAtIndexZ(i + 1));
    if (K_nob* child = K_nob::of(children->mapAtIndexZ(i))) {
      nob->children_.push_back(child);
      rebuildChildren(child, capturedNode, captureButtons);
    }
  }
}

}  // namespace

void K_domRendererApi::structurePass(U_map* root) {
  ++structurePassCount_;
  capturedNode_ = nullptr;
  captureButtons_ = 0;
  if (K_nob* nob = K_nob::of(root)) rebuildChildren(nob, &capturedNode_, &captureButtons_);
}

void K_domRendererApi::stylePass(K_domApi* dom, U_map* root) {
  ++stylePassCount_;
  dom->baseStyle_ = K_nobStyle::defaults(units_);
  K_nob* nob = K_nob::of(root);
  if (!nob) return;
  StylePassState pass{styleRules_, ruleFunctionTags_, units_, dom->baseStyle_, {}};
  styleNode(pass, nob, nullptr, nullptr, 0);
}

bool K_domRendererApi::restyleChangedNodes(K_domApi* dom, U_map* root, const std::vector<U_map*>& nodes) {
  K_nob* rootNob = K_nob::of(root);
  if (!rootNob || nodes.empty()) return false;
  std::vector<K_nob*> chain;
  std::vector<K_nobStyle> oldStyles;
  std::vector<std::pair<K_nob*, uint8_t>> flags;
  for (U_map* node : nodes) {
    // The node's layout node and its ancestors', each a layout child of the
    // next, up to the root.
    chain.clear();
    for (U_map* m = node; m; m = nodeParent(m)) {
      K_nob* nob = K_nob::of(m);
      if (!nob) return false;
      if (!chain.empty() &&
          std::find(nob->children_.begin(), nob->children_.end(), chain.back()) == nob->children_.end())
        return false;
      chain.push_back(nob);
    }
    if (chain.back() != rootNob) return false;
    K_nob* nob = chain.front();
    if (subtreeWantsLayer(nob)) return false;
    K_nob* parent = chain.size() > 1 ? chain[1] : nullptr;
    oldStyles.clear();
    saveStyles(nob, &oldStyles);
    flags.clear();
    saveBlockFlags(nob, &flags);
    if (parent) flags.emplace_back(parent, parent->hasBlockChildren_);

    StylePassState pass{styleRules_, ruleFunctionTags_, units_, dom->baseStyle_, {}};
    const uint32_t depth = static_cast<uint32_t>(chain.size() - 1);
    for (uint32_t d = 0; d < depth; ++d) pass.context.enter(chain[chain.size() - 1 - d], d);
    // Without the previous sibling: a shared style is the one the rules give.
    if (styleNode(pass, nob, parent, nullptr, depth)) return false;
    std::vector<K_nobStyle>::const_iterator old = oldStyles.begin();
    if (restyledBeyondColours(nob, &old)) return false;
    for (const auto& [flagged, value] : flags) flagged->hasBlockChildren_ = value;
    // The lines holding the node's runs belong to its nearest block.
    size_t block = 0;
    while (block + 1 < chain.size() && K_layout::isInlineLevel(chain[block]->style_.display)) ++block;
    recolourSubtree(chain[block]);
  }
  return true;
}

void K_domRendererApi::layoutPass(K_nob* root) {
  K_flowContext ctx = K_layout::rootContext(pageOrigin_, pageSize_);
  K_layout::layoutBox(this, root, ctx, nullptr);
}

int K_domRendererApi::renderDocument(K_domApi* dom, U_map* root, U_map* styleRules, U_map* ruleFunctionTags,
                                     int32_t* outGeneration, int32_t backingGeneration, int32_t drawnGeneration,
                                     int32_t backingAllocation, bool logStatistics) {
  if (!dom || !root) return 1;
  statistics_ = Statistics();
  styleRules_ = styleRules;
  ruleFunctionTags_ = ruleFunctionTags;

  // Styled and laid out to the end last time, and on the same document.
  bool wasCurrent = serialKnown_ && dom->serial() == serialSeen_ && !structureDirty_ && !styleDirty_ && !layoutDirty_;
  const int32_t styleBefore = styleSeen_, structureBefore = structureSeen_;
  if (!serialKnown_ || dom->serial() != serialSeen_) {
    serialKnown_ = true;
    serialSeen_ = dom->serial();
    structureSeen_ = styleSeen_ = layoutSeen_ = invalidationSeen_ = -1;
    structureDirty_ = styleDirty_ = layoutDirty_ = repaintAll_ = true;
  }
  if (dom->structureChangeCount() != structureSeen_) structureDirty_ = true;
  if (dom->styleChangeCount() != styleSeen_) styleDirty_ = true;
  if (dom->layoutChangeCount() != layoutSeen_) layoutDirty_ = true;
  structureSeen_ = dom->structureChangeCount();
  styleSeen_ = dom->styleChangeCount();
  layoutSeen_ = dom->layoutChangeCount();
  invalidationSeen_ = dom->nodeInvalidationCount();

  if (U_symbol* language = this->language(); language != language_) {
    language_ = language;
    layoutDirty_ = repaintAll_ = true;
  }
  if (double em = emToPoints(); em != units_.emToPoints) {
    units_ = K_styleUnits::forDevice(em, units_.pixelsPerInch);
    styleDirty_ = layoutDirty_ = repaintAll_ = true;
    wasCurrent = false;
  }
  if (double ppi = pixelsPerInch(); ppi != units_.pixelsPerInch) {
    units_ = K_styleUnits::forDevice(units_.emToPoints, ppi);
    styleDirty_ = layoutDirty_ = repaintAll_ = true;
    wasCurrent = false;
  }

  if (structureDirty_) {
    structurePass(root);
    structureDirty_ = false;
    styleDirty_ = layoutDirty_ = true;
  }
  // A change of classes or own style on a few nodes restyles their subtrees;
  // when it changes only colours, the last layout stands.
  std::vector<U_map*> restyled;
  const bool listed = dom->takeRestyledNodes(styleBefore, structureBefore, &restyled);
  if (styleDirty_ && wasCurrent && listed && restyleChangedNodes(dom, root, restyled)) styleDirty_ = false;
  if (styleDirty_) {
    stylePass(dom, root);
    styleDirty_ = false;
    layoutDirty_ = true;
  }

  glm::dvec2 page(pageWidth(), pageHeight());
  glm::dvec2 origin = pageOrigin();
  if (page != pageSize_ || origin != pageOrigin_) {
    pageSize_ = page;
    pageOrigin_ = origin;
    layoutDirty_ = true;
  }
  K_nob* rootNob = K_nob::of(root);
  if (layoutDirty_) {
    if (rootNob) layoutPass(rootNob);
    layoutDirty_ = false;
  }

  bool copyAllowed = backingGeneration == renderGeneration_ && !repaintAll_;
  currentTransformation_ = nullptr;
  if (rootNob && paintPass(rootNob, copyAllowed, drawnGeneration)) ++renderGeneration_;
  repaintAll_ = false;

  statistics_.renderGeneration = renderGeneration_;
  statistics_.backingGeneration = backingGeneration;
  statistics_.backingAllocation = backingAllocation;
  if (logStatistics && (statistics_.blocksCopied || statistics_.blocksRedrawn)) {
    U_LOG(u"Render generation: ~s", U_val(statistics_.renderGeneration));
    U_LOG(u"Backing buffer render generation: ~s", U_val(statistics_.backingGeneration));
    U_LOG(u"Backing buffer allocation: ~s", U_val(statistics_.backingAllocation));
    U_LOG(u"Flowed nodes: ~s", U_val(static_cast<int>(statistics_.flowedNodes)));
    U_LOG(u"Materialized boxes: ~s", U_val(static_cast<int>(statistics_.materializedBoxes)));
    U_LOG(u"Blocks copied: ~s", U_val(static_cast<int>(statistics_.blocksCopied)));
    U_LOG(u"Blocks redrawn: ~s", U_val(static_cast<int>(statistics_.blocksRedrawn)));
    statistics_.flowedNodes = 0;
  }
  if (outGeneration) *outGeneration = renderGeneration_;
  return Ok;
}
