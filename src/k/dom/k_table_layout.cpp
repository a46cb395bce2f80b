// Table layout: one walk over the rows and row groups of a table, columns
// fixed from the first row, the separated and the collapsed border models
// (border dominance decides the shared lines of a collapsed table), rows
// finished and their cells stretched once the next row is known, the content
// height reported to the flow, and the paint rectangles of collapsed tables
// and rows.
//
// Invariants: a cell's geometry is computed while its row is laid out and
// stored when the row is finished (the stretch needs the next row); until
// then it waits in the walk's pending records. Lengths are points; row y is
// relative to the table's content origin. UI thread only.
#include <algorithm>
#include <utility>
#include <vector>

#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_layout.h"
#include "k/dom/k_line_builder.h"
#include "k/dom/k_nob.h"
#include "u/value/u_symbols.h"

namespace {

using K_style::isDifference;
using K_style::isFraction;

enum Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };

// One side of a cell's border: style code, colour and width.
struct BorderSide {
  uint32_t style = 0;
  uint32_t color = 0;
  double width = 0;
};

BorderSide ownSide(const K_nob* cell, int side) {
  const K_nobStyle& s = cell->style_;
  return BorderSide{K_style::borderStyleSide(s.borderStyle, side), s.borderColor[side], s.borderSize[side]};
}

// The side that wins a shared line, earlier (above or left) against later.
const BorderSide& dominant(const BorderSide& earlier, const BorderSide& later) {
  return K_layout::compareBorders(earlier.style, earlier.width, later.style, later.width) > 0 ? later : earlier;
}

// A cell's geometry waiting for its row to be finished.
struct PendingCell {
  K_nob* cell;
  double margin[4] = {0, 0, 0, 0};
  double border[4] = {0, 0, 0, 0};
  double padding[4] = {0, 0, 0, 0};
  double content[4] = {0, 0, 0, 0};
  double usedWidths[4] = {0, 0, 0, 0};
  BorderSide ownBottom;
  int32_t column = 0;

  PendingCell(K_nob* nob, size_t j, const double (&m)[4], const double (&b)[4], const double (&p)[4],
              const double (&c)[4], const double (&widths)[4])
      : cell(nob), column(static_cast<int32_t>(j)) {
    for (int i = 0; i < 4; ++i) {
      margin[i] = m[i];
      border[i] = b[i];
      padding[i] = p[i];
      content[i] = c[i];
      usedWidths[i] = widths[i];
    }
  }
};

// What finishing a row needs of it.
struct RowState {
  K_nob* row = nullptr;
  double y = 0;
  double height = 0;
  double separatedBottom = 0;
  double collapsedBottom = 0;
  double firstCellTop = 0;
  double firstCellBottom = 0;
  std::vector<PendingCell> cells;
};

struct TableContext {
  K_domRendererApi* renderer = nullptr;
  K_nob* table = nullptr;
  glm::dvec2 origin{0, 0};
  double width = 0;
  bool collapsed = true;
  double sh = 0;
  double sv = 0;
  std::vector<double> columnX;
  std::vector<double> columnWidth;
  std::vector<double> pairLeft;
  std::vector<double> pairRight;
  std::vector<BorderSide> previousBottom;
  std::vector<double> currentTop;
  double borderSum = 0;
  size_t columnCount = 0;
  int32_t rows = 0;
  // The row being laid out.
  double rowY = 0;
  double rowHeightValue = -1;
  double separatedBottom = 0;
  double collapsedBottom = 0;
  double firstCellTop = 0;
  double firstCellBottom = 0;
  BorderSide previousRight;
  uint32_t previousTopStyle = 0;
  uint32_t previousTopColor = 0;
  // The last row laid out in the whole table (for the content height).
  double lastSeparatedBottom = 0;
  double lastCollapsedBottom = 0;
  double lastFirstCellBottom = 0;
};

bool isCell(const K_nob* nob) { return nob->style_.display == K_style::DisplayTableCell; }

// ---- Columns --------------------------------------------------------------------------------

// The rows of the table, row groups opened, in order.
void collectRows(K_nob* container, std::vector<K_nob*>* rows) {
  for (K_nob* child : container->children_) {
    if (child->style_.display == K_style::DisplayTableRowGroup) collectRows(child, rows);
    else if (child->style_.display == K_style::DisplayTableRow) rows->push_back(child);
  }
}

// The width of the node's texts set on one line (their max-content width),
// in points; 0 when the renderer cannot measure.
double maxContentWidth(K_domRendererApi* renderer, const K_nob* nob) {
  if (nob->tag_ == S::tx_hash_hash_text.get()) {
    const char16_t* text = nob->text_.getWcsPermissive();
    K_textMeasure measure;
    if (!text || !*text ||
        renderer->textMeasurements(K_layout::fontOf(renderer, nob->style_), text, -1, &measure) != Ok)
      return 0;
    return std::max(measure.advance, measure.inkEnd);
  }
  double width = 0;
  for (const K_nob* child : nob->children_) width += maxContentWidth(renderer, child);
  return width;
}

// Columns whose first-row cell gives no width share what the others leave of
// the table's width by their content, as a browser's automatic table layout
// does: each gets at least the widest of its cells (when there is room for
// all) and the rest in proportion to those widths; without room, the room
// goes in proportion to them.
void shareAutomaticColumns(TableContext& t, const std::vector<K_nob*>& cells, const std::vector<bool>& automatic,
                           const std::vector<double>& frame, double fixed) {
  std::vector<K_nob*> rows;
  collectRows(t.table, &rows);
  std::vector<double> content(cells.size(), 0);
  double contentSum = 0;
  size_t count = 0;
  for (size_t j = 0; j < cells.size(); ++j) {
    if (!automatic[j]) continue;
    ++count;
    for (K_nob* row : rows) {
      size_t column = 0;
      for (K_nob* cell : row->children_) {
        if (!isCell(cell)) continue;
        if (column++ == j) content[j] = std::max(content[j], maxContentWidth(t.renderer, cell));
      }
    }
    contentSum += content[j] + frame[j];
  }
  if (count == 0) return;
  const double spacing = t.collapsed ? 0 : t.sh * static_cast<double>(cells.size() + 1);
  const double room = t.width - fixed - spacing;
  for (size_t j = 0; j < cells.size(); ++j) {
    if (!automatic[j]) continue;
    double own = content[j] + frame[j];
    double width;
    if (contentSum <= 0) width = std::max(0.0, room) / static_cast<double>(count);
    else if (room >= contentSum) width = own + (room - contentSum) * own / contentSum;
    else width = std::max(frame[j], std::max(0.0, room) * own / contentSum);
    t.columnWidth[j] = width;
  }
}

void fixColumns(TableContext& t, K_nob* row) {
  const size_t room = row->children_.size();
  t.columnX.assign(room, 0);
  t.columnWidth.assign(room, 0);
  t.pairLeft.assign(room, 0);
  t.pairRight.assign(room, 0);
  t.previousBottom.assign(room, BorderSide());
  t.currentTop.assign(room, 0);
  std::vector<K_nob*> cells;
  for (K_nob* child : row->children_)
    if (isCell(child)) cells.push_back(child);
  t.columnCount = cells.size();
  t.borderSum = 0;
  for (size_t j = 0; j < cells.size(); ++j) {
    if (!t.collapsed) {
      t.pairLeft[j] = cells[j]->style_.borderSize[Left];
      t.pairRight[j] = cells[j]->style_.borderSize[Right];
      t.borderSum += t.pairLeft[j] + t.pairRight[j];
      continue;
    }
    double line = j == 0 ? cells[j]->style_.borderSize[Left]
                         : dominant(ownSide(cells[j - 1], Right), ownSide(cells[j], Left)).width;
    t.pairLeft[j] = line;
    if (j > 0) t.pairRight[j - 1] = line;
    t.borderSum += line * 0.5;
    if (j + 1 == cells.size()) {
      t.pairRight[j] = cells[j]->style_.borderSize[Right];
      t.borderSum += t.pairRight[j] * 0.5;
    }
  }
  const double f = t.collapsed ? 0.5 : 1.0;
  std::vector<bool> automatic(cells.size(), false);
  std::vector<double> frame(cells.size(), 0);
  double fixed = 0;
  for (size_t j = 0; j < cells.size(); ++j) {
    const K_nobStyle& s = cells[j]->style_;
    const double w = s.width;
    frame[j] = s.paddingSize[Left] + s.paddingSize[Right] + f * (t.pairLeft[j] + t.pairRight[j]);
    double columnWidth = 0;
    if (w >= 0) columnWidth = w + frame[j];
    else if (isFraction(w))
      columnWidth =
          t.collapsed ? (w - K_style::kFractionBase) * t.width : (t.width - t.sh) * (w - K_style::kFractionBase) - t.sh;
    else if (isDifference(w))
      columnWidth = t.collapsed ? t.width - (w - K_style::kDifferenceBase)
                                : t.width - t.sh - (w - K_style::kDifferenceBase) - t.sh;
    else automatic[j] = true;
    t.columnWidth[j] = columnWidth;
    fixed += columnWidth;
  }
  shareAutomaticColumns(t, cells, automatic, frame, fixed);
  double x = t.collapsed ? 0 : t.sh;
  for (size_t j = 0; j < cells.size(); ++j) {
    t.columnX[j] = x;
    x += t.columnWidth[j] + (t.collapsed ? 0 : t.sh);
  }
}

// ---- Cells -------------------------------------------------------------------------------------

// Lays out the cell's inline children as lines into the content box (left
// and top relative to the table's content origin); answers the lines' height.
double layoutCellLines(TableContext& t, K_nob* cell, double left, double top, double width) {
  K_lineBuilder lines(t.renderer, cell, t.origin + glm::dvec2(left, top), glm::dvec2(width, -1));
  for (K_nob* child : cell->children_) {
    if (K_layout::isInlineLevel(child->style_.display)) lines.layoutChild(child);
    else K_layout::resetSubtree(t.renderer, child);  // block content of a cell is not placed
  }
  lines.finish(nullptr);
  cell->lineBoxes_ = lines.takeLines();
  return lines.linesHeight();
}

double cellContentHeight(const TableContext& t, const K_nob* cell, double linesHeight) {
  if (t.rowHeightValue >= 0) return t.rowHeightValue;
  if (cell->style_.height >= 0) return cell->style_.height;
  return linesHeight;
}

PendingCell layoutSeparatedCell(TableContext& t, K_nob* cell, size_t j) {
  const K_nobStyle& s = cell->style_;
  const double* b = s.borderSize;
  const double* p = s.paddingSize;
  if (j == 0) {
    t.rowY = (t.rows > 0 ? t.separatedBottom : 0) + t.sv;
    t.separatedBottom = t.collapsedBottom = 0;
    t.firstCellBottom = b[Bottom];
  }
  for (int i = 0; i < 4; ++i) {
    cell->usedBorderWidths_[i] = b[i];
    cell->usedBorderColors_[i] = s.borderColor[i];
  }
  cell->usedBorderColors_[4] = s.borderColor[Top];
  cell->usedBorderStyles_ = s.borderStyle;
  const double contentWidth = t.columnWidth[j] - b[Left] - b[Right] - p[Left] - p[Right];
  const double lines =
      layoutCellLines(t, cell, t.columnX[j] + b[Left] + p[Left], t.rowY + b[Top] + p[Top], contentWidth);
  const double contentHeight = cellContentHeight(t, cell, lines);
  const double paddingWidth = contentWidth + p[Left] + p[Right], paddingHeight = contentHeight + p[Top] + p[Bottom];
  const double borderWidth = paddingWidth + b[Left] + b[Right], borderHeight = paddingHeight + b[Top] + b[Bottom];
  const double margin[4] = {t.columnX[j], t.rowY, t.columnWidth[j], borderHeight};
  const double border[4] = {0, 0, borderWidth, borderHeight};
  const double padding[4] = {b[Left], b[Top], paddingWidth, paddingHeight};
  const double content[4] = {b[Left] + p[Left], b[Top] + p[Top], contentWidth, contentHeight};
  const double widths[4] = {b[Top], b[Right], b[Bottom], b[Left]};
  PendingCell c(cell, j, margin, border, padding, content, widths);
  t.separatedBottom = std::max(t.separatedBottom, t.rowY + b[Top] + paddingHeight + b[Bottom]);
  return c;
}

PendingCell layoutCollapsedCell(TableContext& t, K_nob* cell, size_t j) {
  const K_nobStyle& s = cell->style_;
  const double* p = s.paddingSize;
  BorderSide top = ownSide(cell, Top);
  if (t.rows > 0) top = dominant(t.previousBottom[j], top);
  t.currentTop[j] = top.width;
  if (j == 0) {
    t.firstCellTop = top.width;
    t.rowY = t.rows > 0 ? top.width * 0.5 + t.collapsedBottom : 0;
    t.separatedBottom = t.collapsedBottom = 0;
    t.firstCellBottom = s.borderSize[Bottom];
  }
  BorderSide left = ownSide(cell, Left);
  if (j > 0) left = dominant(t.previousRight, left);
  const BorderSide right = ownSide(cell, Right), bottom = ownSide(cell, Bottom);
  t.previousBottom[j] = bottom;
  t.previousRight = right;

  const double ht = top.width * 0.5, hl = left.width * 0.5, hr = right.width * 0.5;
  const double contentWidth = t.columnWidth[j] - hl - hr - p[Left] - p[Right];
  const double lines = layoutCellLines(t, cell, t.columnX[j] + hl + p[Left], t.rowY + ht + p[Top], contentWidth);
  const double contentHeight = cellContentHeight(t, cell, lines);
  const bool lastColumn = j + 1 == t.columnCount;
  const double paddingWidth = contentWidth + p[Left] + p[Right], paddingHeight = contentHeight + p[Top] + p[Bottom];
  const double borderWidth = paddingWidth + left.width + (lastColumn ? right.width : 0);
  const double borderHeight = paddingHeight + top.width + bottom.width;
  const double margin[4] = {t.columnX[j] - hl, t.rowY - ht, borderWidth, borderHeight};
  const double border[4] = {0, 0, borderWidth, borderHeight};
  const double padding[4] = {left.width, top.width, paddingWidth, paddingHeight};
  const double content[4] = {left.width + p[Left], top.width + p[Top], contentWidth, contentHeight};
  const double widths[4] = {top.width, right.width, bottom.width, left.width};
  PendingCell c(cell, j, margin, border, padding, content, widths);
  c.ownBottom = bottom;
  t.collapsedBottom = std::max(t.collapsedBottom, top.width + margin[1] + paddingHeight);

  // The colour of the outline's corner: the top, unless the left or the
  // previous cell's top has a stronger (smaller, non-zero) style.
  uint32_t color = top.color, code = top.style;
  if (left.style != 0 && (left.style < code || code == 0)) {
    color = left.color;
    code = left.style;
  }
  if (j > 0 && t.previousTopStyle != 0 && (t.previousTopStyle < code || code == 0)) color = t.previousTopColor;
  t.previousTopStyle = top.style;
  t.previousTopColor = top.color;
  cell->usedBorderColors_[Top] = top.color;
  cell->usedBorderColors_[Right] = right.color;
  cell->usedBorderColors_[Bottom] = bottom.color;
  cell->usedBorderColors_[Left] = left.color;
  cell->usedBorderColors_[4] = color;
  cell->usedBorderStyles_ = top.style | right.style << 8 | bottom.style << 16 | left.style << 24;
  return c;
}

// ---- Rows -----------------------------------------------------------------------------------------

// Lays the row out into state, whose cells' room is kept from the row it
// held before.
void layoutRow(TableContext& t, K_nob* row, RowState& state) {
  t.renderer->countFlowed();
  K_layout::dropFlow(row);
  t.rowY = 0;
  t.rowHeightValue = row->style_.height >= 0 ? row->style_.height : -1;
  state.row = row;
  state.cells.clear();
  size_t j = 0;
  for (K_nob* child : row->children_) {
    if (!isCell(child) || t.columnCount == 0) {
      K_layout::resetSubtree(t.renderer, child);
      continue;
    }
    t.renderer->countFlowed();
    K_layout::dropFlow(child);
    child->hasBlockChildren_ = 0;
    state.cells.push_back(t.collapsed ? layoutCollapsedCell(t, child, j) : layoutSeparatedCell(t, child, j));
    if (j + 1 < t.columnCount) ++j;
  }
  state.y = t.rowY;
  state.height = t.collapsed ? 0 : t.separatedBottom - t.rowY;
  state.separatedBottom = t.separatedBottom;
  state.collapsedBottom = t.collapsedBottom;
  state.firstCellTop = t.firstCellTop;
  state.firstCellBottom = t.firstCellBottom;
  t.lastSeparatedBottom = t.separatedBottom;
  t.lastCollapsedBottom = t.collapsedBottom;
  t.lastFirstCellBottom = t.firstCellBottom;
}

void storeBoxes(K_nob* nob, K_nob* parent, glm::dvec2 parentOrigin, const double margin[4]) {
  nob->parentOrigin_[0] = parentOrigin.x;
  nob->parentOrigin_[1] = parentOrigin.y;
  const double box[4] = {0, 0, margin[2], margin[3]};
  K_layout::storeGeometry(nob, parent, margin, box, box, box);
}

// Stretches the row's cells and stores them relative to the row; next is
// the row laid out after it in the same walk, null for the walk's last row.
void finishRow(TableContext& t, RowState& row, K_nob* parent, const RowState* next) {
  const bool last = next == nullptr;
  const size_t columns = t.columnCount;
  for (PendingCell& c : row.cells) {
    const double y = c.margin[1], top = c.padding[1];
    double stretch;
    if (t.collapsed) {
      const double x = last ? row.firstCellBottom : next->firstCellTop;
      const double h = last ? c.ownBottom.width : t.currentTop[static_cast<size_t>(c.column)];
      stretch = row.collapsedBottom - (y + top + c.padding[3]) + (x - h) * 0.5;
      c.content[3] += stretch;
      c.padding[3] += stretch;
      c.border[3] = c.padding[3] + top + (last ? c.ownBottom.width : 0);
      if (!last) c.usedWidths[Bottom] = 0;
      if (static_cast<size_t>(c.column) + 1 != columns) c.usedWidths[Right] = 0;
    } else {
      stretch = row.separatedBottom - (y + top + c.padding[3] + c.usedWidths[Bottom]);
      c.content[3] += stretch;
      c.padding[3] += stretch;
      c.border[3] = c.padding[3] + top + c.usedWidths[Bottom];
    }
    c.margin[1] -= row.y;
    c.margin[3] = c.border[3];
    K_nob* cell = c.cell;
    bool bordersChanged = false;
    for (int i = 0; i < 4; ++i) {
      bordersChanged = bordersChanged || cell->usedBorderWidths_[i] != c.usedWidths[i];
      cell->usedBorderWidths_[i] = c.usedWidths[i];
    }
    if (bordersChanged) cell->paintDirty_ = 1;
    cell->parentOrigin_[0] = t.origin.x;
    cell->parentOrigin_[1] = t.origin.y + row.y;
    K_layout::storeGeometry(cell, row.row, c.margin, c.border, c.content, c.padding);
  }
  const double margin[4] = {0, row.y, t.width, row.height};
  storeBoxes(row.row, parent, t.origin, margin);
}

// One walk over the children of the table or of a row group; answers the
// bottom of its last row (0 without rows).
double walk(TableContext& t, K_nob* container) {
  // Two row records take turns, so that their cells' room is made once.
  RowState previous, current;
  bool hasPrevious = false;
  for (K_nob* child : container->children_) {
    const int32_t d = child->style_.display;
    if (d == K_style::DisplayTableRowGroup) {
      t.renderer->countFlowed();
      K_layout::dropFlow(child);
      const double bottom = walk(t, child);
      const double margin[4] = {0, 0, t.width, bottom};
      storeBoxes(child, container, t.origin, margin);
    } else if (d == K_style::DisplayTableRow) {
      if (t.rows == 0) fixColumns(t, child);
      layoutRow(t, child, current);
      if (hasPrevious) {
        if (t.collapsed) previous.height = current.y - previous.y;
        finishRow(t, previous, container, &current);
      }
      ++t.rows;
      std::swap(previous, current);
      hasPrevious = true;
    } else {
      K_layout::resetSubtree(t.renderer, child);
    }
  }
  if (!hasPrevious) return 0;
  if (t.collapsed) previous.height = previous.firstCellBottom * 0.5 + previous.collapsedBottom - previous.y;
  finishRow(t, previous, container, nullptr);
  return previous.y + previous.height;
}

// The first and last cell children of a row, or nulls.
void rowCells(const K_nob* row, K_nob** first, K_nob** last) {
  *first = *last = nullptr;
  for (K_nob* child : row->children_) {
    if (!isCell(child) || !child->positioned_) continue;
    if (!*first) *first = child;
    *last = child;
  }
}

glm::dvec2 marginCorner(const K_nob* nob) {
  return glm::dvec2(nob->parentOrigin_[0] + nob->marginBox_[0], nob->parentOrigin_[1] + nob->marginBox_[1]);
}

}  // namespace

namespace K_layout {

int compareBorders(uint32_t earlierStyle, double earlierWidth, uint32_t laterStyle, double laterWidth) {
  if (laterStyle != earlierStyle) return laterStyle < earlierStyle ? 1 : -1;
  if (laterWidth != earlierWidth) return laterWidth > earlierWidth ? 1 : -1;
  return 0;
}

double layoutTable(K_domRendererApi* renderer, K_nob* table, glm::dvec2 contentOrigin, double contentWidth,
                   double* columnsExtent) {
  TableContext t;
  t.renderer = renderer;
  t.table = table;
  t.origin = contentOrigin;
  t.width = contentWidth;
  t.collapsed = table->style_.borderCollapse != 0;
  if (!t.collapsed) {
    t.sh = table->style_.borderSpacing[0];
    t.sv = table->style_.borderSpacing[1];
  }
  walk(t, table);
  if (columnsExtent) {
    *columnsExtent = t.columnCount ? t.columnX[t.columnCount - 1] + t.columnWidth[t.columnCount - 1] : 0;
    if (!t.collapsed) *columnsExtent += t.sh;
  }
  if (t.rows == 0) return 0;
  return t.collapsed ? t.lastFirstCellBottom * 0.5 + t.lastCollapsedBottom : t.lastSeparatedBottom + t.sv;
}

bool tablePaintRect(const K_nob* nob, double rect[4]) {
  const K_nobStyle& s = nob->style_;
  if (!s.borderCollapse) return false;
  const glm::dvec2 corner = marginCorner(nob);
  K_nob *first = nullptr, *last = nullptr;
  if (s.display == K_style::DisplayTableRow) {
    rowCells(nob, &first, &last);
    if (!first) return false;
    const glm::dvec2 a = marginCorner(first), b = marginCorner(last);
    rect[0] = a.x - corner.x;
    rect[1] = a.y - corner.y;
    rect[2] = b.x + last->marginBox_[2] - a.x;
    rect[3] = first->marginBox_[3];
    return true;
  }
  if (s.display != K_style::DisplayTable || nob->children_.empty()) return false;
  const K_nob* container = nob->children_.front();
  if (container->style_.display != K_style::DisplayTableRow) {
    if (container->style_.display != K_style::DisplayTableRowGroup || container->children_.empty()) return false;
  } else {
    container = nob;
  }
  const K_nob* firstRow = container->children_.front();
  const K_nob* lastRow = container->children_.back();
  if (firstRow->style_.display != K_style::DisplayTableRow || lastRow->style_.display != K_style::DisplayTableRow)
    return false;
  K_nob *firstCell = nullptr, *unused = nullptr, *lastCell = nullptr;
  rowCells(firstRow, &firstCell, &unused);
  rowCells(lastRow, &unused, &lastCell);
  if (!firstCell || !lastCell) return false;
  const glm::dvec2 a = marginCorner(firstCell), b = marginCorner(lastCell);
  rect[0] = a.x - corner.x;
  rect[1] = a.y - corner.y;
  rect[2] = b.x + lastCell->marginBox_[2] - a.x;
  rect[3] = b.y + lastCell->marginBox_[3] - a.y;
  return true;
}

bool takesPartInLayout(const K_nob* parent, const K_nob* child) {
  const int32_t p = parent->style_.display, c = child->style_.display;
  switch (p) {
    case K_style::DisplayTable:
    case K_style::DisplayInlineTable:
    case K_style::DisplayTableRowGroup: return c == K_style::DisplayTableRow || c == K_style::DisplayTableRowGroup;
    case K_style::DisplayTableRow: return c == K_style::DisplayTableCell;
    case K_style::DisplayTableCell: return isInlineLevel(c);
    default: return true;
  }
}

}  // namespace K_layout
