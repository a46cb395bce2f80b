// Layout of the K_nob tree: the flow context of block flow, the line boxes
// and their entries that inline flow builds, and the tree operations that
// layout, painting and input share (storing geometry with change detection,
// shifting and resetting subtrees, gathering dirtiness, the hit test).
//
// Invariants: every length is in points; a line entry's position is relative
// to the content box of the block that owns the line until paint adds the
// block's absolute origin; an inline-block is shifted to its absolute place
// as soon as its line is positioned. A K_nob owns its line boxes, a line box
// owns its entries, an entry owns its nested entries. Layout is only ever run
// from the root (no partial relayout). UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "u/value/u_val.h"

class K_domRendererApi;
class K_nob;
struct K_nobStyle;

// Edge flags of a line entry: one byte per side.
namespace K_edges {
constexpr uint32_t kStart = 0x000000FFu;
constexpr uint32_t kBottom = 0x0000FF00u;
constexpr uint32_t kEnd = 0x00FF0000u;
constexpr uint32_t kTop = 0xFF000000u;
constexpr uint32_t kAll = 0xFFFFFFFFu;
}  // namespace K_edges

// A box on a line: an inline box (or the text holder of a text node that
// starts on a line without an open box), an inline-block, or a text run.
struct K_lineEntry {
  enum Kind : uint8_t { Box, InlineBlock, TextRun };
  Kind kind = Box;
  bool textHolder = false;
  uint32_t edges = K_edges::kAll;
  double ascent = 0;
  double descent = 0;
  // The advance after the start edges (for a run: where it starts).
  double start = 0;
  double baselineOffset = 0;
  // The advance when the entry closed minus its start.
  double width = 0;
  // The box's (or inline-block's) layout node; a run's is its text node.
  K_nob* nob = nullptr;
  std::vector<std::unique_ptr<K_lineEntry>> nested;
  // A text run: where its text starts in the node's text, how many units it
  // draws, whether they reach the end of the text, its measures and style.
  const char16_t* text = nullptr;
  int32_t count = 0;
  bool reachesEnd = false;
  double inkStart = 0;
  double inkEnd = 0;
  double advanceWidth = 0;
  U_symbol* font = nullptr;
  uint32_t color = 0;
  // After positioning, relative to the block's content box.
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// The strut: what a block gives each of its lines as the parent's metrics.
struct K_strut {
  double halfFontSize = 0;
  double ascent = 0;
  double descent = 0;
  double lineHeight = 0;
};

struct K_lineBox {
  // The inline boxes open at the end of the line, innermost last.
  std::vector<std::unique_ptr<K_lineEntry>> open;
  std::vector<std::unique_ptr<K_lineEntry>> entries;
  double lineLength = 0;
  int32_t textAlign = 1;
  K_strut strut;
  double inkStart = 0;
  double inkEnd = 0;
  double x = 0;
  double y = 0;
  double contentWidth = 0;
  double height = 0;
  K_lineBox* next = nullptr;
  ~K_lineBox();
};

// Frees a list of line boxes with their entries.
void freeLineBoxes(K_lineBox* first);

// The record a parent passes to each block-level child while stacking them.
struct K_flowContext {
  K_nob* parent = nullptr;
  double cursor = 0;
  double pendingPositive = 0;
  double pendingNegative = 0;
  double extent = 0;
  double startCursor = 0;
  glm::dvec2 origin{0, 0};
  // Negative: unresolved.
  glm::dvec2 containingSize{0, 0};
};

namespace K_layout {

// Used content size of one axis (see the box model): an explicit size less
// padding, border (and margin for marginBox); fractions and differences of a
// resolved containing size first; negative codes come back unchanged.
double usedContentSize(double specified, U_symbol* boxSizing, double padding, double border, double margin,
                       double containing);

// Lays out a block-level box and everything inside it in the flow context;
// answers whether it reports a baseline (relative to its content box).
bool layoutBox(K_domRendererApi* renderer, K_nob* box, K_flowContext& ctx, double* baseline);

// The root flow context of a render.
K_flowContext rootContext(glm::dvec2 origin, glm::dvec2 pageSize);

// Drops line boxes and anonymous blocks of the node and its subtree and
// counts each node as flowed (rows and cells table layout does not lay out).
void resetSubtree(K_domRendererApi* renderer, K_nob* nob);
// Drops the node's own line boxes and anonymous blocks.
void dropFlow(K_nob* nob);

// Adds the offset to parentOrigin_ of the node and of every descendant laid
// out relative to it.
void shiftSubtree(K_nob* nob, glm::dvec2 offset);

// Children first; a dirty child makes its parent dirty, and the anonymous
// block around its run too; text nodes and inline boxes are cleared again
// (their block paints them). Answers whether the node ended up dirty.
bool gatherDirtiness(K_nob* nob);

// Stores the new geometry (boxes as K_nob keeps them); a changed box makes
// its parent paint again.
void storeGeometry(K_nob* box, K_nob* parent, const double margin[4], const double border[4], const double content[4],
                   const double padding[4]);

// Table layout (k_table_layout.cpp): lays out the rows and cells of a table
// or inline table whose content box starts at the absolute origin and has
// the width; answers the content height and the right edge of the columns.
double layoutTable(K_domRendererApi* renderer, K_nob* table, glm::dvec2 contentOrigin, double contentWidth,
                   double* columnsExtent);
// The rectangle a collapsed table or row paints (offset from its margin-box
// corner, then size); false when it keeps its border box.
bool tablePaintRect(const K_nob* nob, double rect[4]);
// Border dominance of a shared line: 1 when the later side (below or right)
// wins, -1 when the earlier wins by style or width, 0 when both are equal.
int compareBorders(uint32_t earlierStyle, double earlierWidth, uint32_t laterStyle, double laterWidth);
// Whether layout places the child of the parent (tables, row groups and
// rows lay out only their rows and cells, cells only inline content).
bool takesPartInLayout(const K_nob* parent, const K_nob* child);

// Whether a node of this display takes part in inline flow.
bool isInlineLevel(int32_t display);

// The font instance and metrics of a style (zeros when refused).
U_symbol* fontOf(K_domRendererApi* renderer, const K_nobStyle& style);
void fontAscentDescent(K_domRendererApi* renderer, U_symbol* font, double* ascent, double* descent);

// The hit test: from the absolute origin of the parent's content box, fills
// the path with the node maps under the point and *handler with the deepest
// that handles the event.
void hitTest(K_nob* nob, glm::dvec2 parentOrigin, U_symbol* eventName, U_array* path, glm::dvec2 point,
             U_map** handler);

// Whether the tag handles the event type without a handler attribute.
bool handlesByDefault(U_symbol* tag, U_symbol* eventName);

// Rebuilds an input's display nodes from its attributes (k_text_input.cpp):
// the text before, inside (a selectedText span) and after the selection, or
// bullets for hideText; an empty text gives an empty span.
void buildInputDisplay(K_nob* input);

}  // namespace K_layout
