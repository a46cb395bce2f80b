// What the last layout tells about nodes: their box rectangles (refused
// while the layout is not current, unless the caller skips the check) and
// the hit test that input dispatch runs through the layout tree.
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_layout.h"
#include "k/dom/k_nob.h"
#include "u/value/u_symbols.h"

namespace {

enum class Box { Content, Padding, Border, Margin };

// Works on the boxes stored in the node's nob. On failure the result is 1 and the out values stay
// untouched; either pointer may be null.
int nodeBoxRect(const U_map* node, Box which, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck) {
  K_nob* nob = K_nob::of(node);
  if (!nob || !nob->dom_) return 1;
  K_domApi* dom = nob->dom_;
  if (skipCheck != 1) {
    K_domRendererApi* renderer = dom->renderer();
    // All four counters must match the renderer's last layout, so one change of structure, style
    // or layout is enough for a refusal. Only a skipCheck of exactly 1 passes this by.
    if (!renderer || !renderer->isLayoutCurrent(dom->serial(), dom->structureChangeCount(), dom->styleChangeCount(),
                                                dom->layoutChangeCount()))
      return 1;
  }
  if (nob->tag_ == S::tx_hash_hash_text.get()) return 1;
  switch (nob->style_.display) {
    case K_style::DisplayBlock:
    case K_style::DisplayInlineBlock:
    case K_style::DisplayTable:
    case K_style::DisplayInlineTable:
    case K_style::DisplayTableRow:
    case K_style::DisplayTableCell: break;
    default: return 1;  // inline boxes have no rectangle of their own
  }
  const double* box = which == Box::Content   ? nob->contentBox_
                      : which == Box::Padding ? nob->paddingBox_
                      : which == Box::Border  ? nob->borderBox_
                                              : nullptr;
  // The margin box is placed from the parent's origin, the inner boxes from the margin box's
  // corner. Origin 100, margin offset 10 and border offset 2 put the border box at 112. The size
  // is replaced, not added.
  glm::dvec2 position(nob->parentOrigin_[0] + nob->marginBox_[0], nob->parentOrigin_[1] + nob->marginBox_[1]);
  glm::dvec2 size(nob->marginBox_[2], nob->marginBox_[3]);
  if (box) {
    position += glm::dvec2(box[0], box[1]);
    size = glm::dvec2(box[2], box[3]);
  }
  if (outPosition) *outPosition = position;
  if (outSize) *outSize = size;
  return Ok;
}

bool handles(U_map* node, U_symbol* tag, U_symbol* eventName) {
  U_val handler;
  // A handler of undefined or false falls back to the tag's default, so setting false on a button
  // does not switch its default handling off.
  if (nodeAttribute(node, eventName, &handler) != Ok || handler.isUndefined() || (handler.isBool() && !handler.u_.b))
    return K_layout::handlesByDefault(tag, eventName);
  return true;
}

// Declared ahead because visitEntries and visit call each other.
void visit(K_nob* nob, glm::dvec2 parentOrigin, U_symbol* eventName, U_array* path, glm::dvec2 point, U_map** handler);

// Entries of a line: inline boxes against their own rectangle, inline-blocks
// as boxes; answers whether the path grew.
bool visitEntries(const std::vector<std::unique_ptr<K_lineEntry>>& entries, glm::dvec2 contentOrigin,
                  U_symbol* eventName, U_array* path, glm::dvec2 point, U_map** handler) {
  // Growth of the path is the sign of a hit throughout this search: once an entry or child
  // lengthens it, the later siblings are not tried.
  const uint32_t length = path->length();
  for (const std::unique_ptr<K_lineEntry>& e : entries) {
    // Text is no target of its own; a point over it counts for the box around it.
    if (e->kind == K_lineEntry::TextRun) continue;
    if (e->kind == K_lineEntry::InlineBlock) {
      visit(e->nob, contentOrigin + glm::dvec2(e->x, e->y), eventName, path, point, handler);
    } else {
      U_map* node = e->nob->node_;
      glm::dvec2 corner = contentOrigin + glm::dvec2(e->x, e->y);
      // The right and bottom edges are excluded, so boxes that touch do not share a point: x 10
      // and width 20 take in 10 but not 30.
      bool inside =
          point.x >= corner.x && point.y >= corner.y && point.x < corner.x + e->w && point.y < corner.y + e->h;
      if (!e->textHolder && node && inside) {
        path->pushMap(node);
        if (handles(node, e->nob->tag_, eventName)) *handler = node;
      }
      if (path->length() == length) visitEntries(e->nested, contentOrigin, eventName, path, point, handler);
    }
    if (path->length() != length) return true;
  }
  return false;
}

void visit(K_nob* nob, glm::dvec2 parentOrigin, U_symbol* eventName, U_array* path, glm::dvec2 point, U_map** handler) {
  const glm::dvec2 corner = parentOrigin + glm::dvec2(nob->marginBox_[0], nob->marginBox_[1]);
  const glm::dvec2 contentOrigin = corner + glm::dvec2(nob->contentBox_[0], nob->contentBox_[1]);
  const bool inside = point.x >= corner.x && point.y >= corner.y && point.x < corner.x + nob->marginBox_[2] &&
                      point.y < corner.y + nob->marginBox_[3];
  // Only a nob with a node is tested against its box and listed. One without, such as an anonymous
  // block, just hands the point on to its contents.
  if (U_map* node = nob->node_) {
    // A miss drops the whole subtree, so content that sticks out of its parent's box cannot be hit
    // there.
    if (!inside && nob->tag_ != S::kml.get()) return;
    path->pushMap(node);
    // Overwritten on the way down, so the deepest handling node wins, while the path runs from the
    // outermost node inwards.
    if (handles(node, nob->tag_, eventName)) *handler = node;
    // The root is listed even when the point lies outside it.
    if (!inside) return;
  }
  // Measured after the node's own entry, so only a hit further down counts as growth.
  const uint32_t length = path->length();
  if (!nob->hasBlockChildren_) {
    for (K_nob* child : nob->children_) {
      const int32_t d = child->style_.display;
      // Inline-level children are left to the line boxes below.
      if (K_layout::isInlineLevel(d) || d == K_style::DisplayBlock || d == K_style::DisplayTable ||
          !K_layout::takesPartInLayout(nob, child))
        continue;
      visit(child, contentOrigin, eventName, path, point, handler);
      if (path->length() != length) return;
    }
    for (K_lineBox* line = nob->lineBoxes_; line; line = line->next)
      if (visitEntries(line->entries, contentOrigin, eventName, path, point, handler)) return;
    return;
  }
  for (size_t i = 0; i < nob->children_.size(); ++i) {
    // The two lists share their index: an anonymous block at i is tried before child i. The list
    // may be shorter than the children, hence the bound. Inline-level children are passed over
    // below.
    if (i < nob->anonymousBlocks_.size() && nob->anonymousBlocks_[i]) {
      visit(nob->anonymousBlocks_[i], contentOrigin, eventName, path, point, handler);
      if (path->length() != length) return;
    }
    if (!K_layout::isInlineLevel(nob->children_[i]->style_.display) &&
        K_layout::takesPartInLayout(nob, nob->children_[i])) {
      visit(nob->children_[i], contentOrigin, eventName, path, point, handler);
      if (path->length() != length) return;
    }
  }
}

}  // namespace

int nodeContentBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck) {
  return nodeBoxRect(node, Box::Content, outPosition, outSize, skipCheck);
}

int nodePaddingBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck) {
  return nodeBoxRect(node, Box::Padding, outPosition, outSize, skipCheck);
}

int nodeBorderBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck) {
  return nodeBoxRect(node, Box::Border, outPosition, outSize, skipCheck);
}

int nodeMarginBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck) {
  return nodeBoxRect(node, Box::Margin, outPosition, outSize, skipCheck);
}

// These seven events are the ones handleInputEventDefault has branches for, so the two must change
// together. The hit test uses the answer to choose handlers, applyDefaultInputHandling to refuse
// events.
bool K_layout::handlesByDefault(U_symbol* tag, U_symbol* eventName) {
  const bool focusable = tag == S::input.get() || tag == S::button.get() || tag == S::n_link.get() ||
                         tag == S::checkbox.get() || tag == S::checkboxAlias.get() || tag == S::focusbox.get();
  if (!focusable) return false;
  return eventName == S::buttonDown.get() || eventName == S::buttonStateUp.get() ||
         eventName == S::cursorPosition.get() || eventName == S::losingFocus.get() || eventName == S::character.get() ||
         eventName == S::keyDown.get() || eventName == S::specialKeyDown.get();
}

void K_layout::hitTest(K_nob* nob, glm::dvec2 parentOrigin, U_symbol* eventName, U_array* path, glm::dvec2 point,
                       U_map** handler) {
  if (nob && path && handler) visit(nob, parentOrigin, eventName, path, point, handler);
}

// The result is null when no node under the point handles the event, yet the path may still have
// been filled.
U_map* K_domRendererApi::hitTest(U_map* root, U_symbol* eventName, glm::dvec2 point, U_array* path) {
  U_map* handler = nullptr;
  K_layout::hitTest(K_nob::of(root), pageOrigin_, eventName, path, point, &handler);
  return handler;
}
