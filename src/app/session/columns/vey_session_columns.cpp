// The session window's measures: the table metrics of the window and of
// print, the layout map's panel, the fit of the column widths to the page
// (fractions of the available width), and the column-edge drag that resizes
// a column against its neighbours. Widths live here as factors of
// the template widths (columnWidths_), so a refit keeps the user's ratios.
#include "app/session/columns/vey_session_columns.h"

#include <algorithm>
#include <cmath>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_table_templates.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The value at the index of an override array, undefined past its end.
U_val overrideAt(const U_val& overrides, uint32_t i) {
  // A member that was never set isn't an array yet; it reads as having no overrides, so the
  // caller's default applies.
  U_array* a = overrides.isArray() ? overrides.getArrayZ() : nullptr;
  return a && i < a->length() ? a->valAtIndex(i) : U_val();
}

// Creates the array on first use and pads it with undefined, so the columns skipped over still
// read as not overridden. Setting index 3 in an empty array pushes four undefined entries, then
// replaces the last.
void setOverrideAt(U_val& overrides, uint32_t i, const U_val& value) {
  if (!overrides.isArray()) overrides = U_val::newArray();
  U_array* a = overrides.getArrayZ();
  while (a->length() <= i) a->push(U_val());
  a->setAtIndex(i, value);
}

// The named entry [x y] of a callback's keyword arguments; 1 when missing.
int pairAfter(U_array* args, U_symbol* keyword, double* outA, double* outB) {
  if (!args) return 1;
  // The bound leaves room for both values after the keyword. The scan goes entry by entry, and the
  // first match decides: if a value there isn't a number, the result is 1 and the outputs stay
  // untouched.
  for (uint32_t i = 0; i + 2 < args->length(); ++i) {
    U_val v = args->valAtIndex(i);
    if (!v.isSymbol() || v.getSymbolZ() != keyword) continue;
    double a = 0, b = 0;
    if (args->valAtIndex(i + 1).doublePermissive(&a) != Ok || args->valAtIndex(i + 2).doublePermissive(&b) != Ok)
      return 1;
    *outA = a;
    *outB = b;
    return Ok;
  }
  return 1;
}

}  // namespace

// ---- Metrics ---------------------------------------------------------------------------

double Vey_sessionColumns::roundedToNearestPixel(double points, double dpi) {
  // Without a resolution the points pass through unrounded, which also avoids dividing by zero.
  // Otherwise 5.5 points at 96 dpi are 7.33 pixels, rounded to 7, and come back as 5.25 points.
  if (dpi <= 0) return points;
  return std::round(points * dpi / 72.0) * 72.0 / dpi;
}

// Mode 1 measures the window, any other mode the printed page. Example for a window at 72 dpi, em
// 10, page height 600 and default padding: band 25 and margin 6 leave 569; less the bottom margin
// of 6 that is 563; header and row are 1 + 16 + 10 = 27 each, so (563 - 27) / 27 rounds up to 20,
// and one more makes 21 rows.
Vey_sessionColumns::TableMetrics Vey_sessionColumns::computeTableMetrics(int mode, double dpi, double em,
                                                                         double pageWidth, double pageHeight,
                                                                         bool layoutKind, const U_val& rowPadding) {
  const bool window = mode == 1;
  double p = 0.75;
  if (rowPadding.isNumber()) rowPadding.doublePermissive(&p);
  auto px = [dpi](double points) { return roundedToNearestPixel(points, dpi); };
  // Print uses the double just below 9.9, so a band that 9.9 would put exactly on half a pixel can
  // round down instead of up.
  const double headerBand = px((window ? 2.5 : std::nextafter(9.9, 0.0)) * em);
  const double topMargin = px(window ? 5.5 : 18), leftMargin = px(window ? 5.5 : 26);
  const double bottomMargin = px(window ? 5.5 : 8);
  const double footer = window ? 0 : px(std::ceil((1 + p) * em) + 8);
  const double scrollBar = px(14), border = px(1);
  // The parts are rounded one by one before they are added, so header and row heights are sums of
  // whole pixels, not a rounded total.
  const double headerPad = px(0.75 * em), rowPad = px(p * em), text = px(em);

  TableMetrics m;
  // The table of a layout window has a fixed height whatever the page height is; layoutPanelSize
  // subtracts the same 150 points, so the two must change together.
  m.availableHeight = layoutKind && window ? px(150) : px(pageHeight - headerBand - topMargin);
  const double header = border + 2 * headerPad + text;
  const double row = border + 2 * rowPad + text;
  const double available = m.availableHeight - bottomMargin - footer;
  // A header that fills the space still leaves one row, and a row height of zero or less never
  // reaches the division.
  if (header >= available || row <= 0) m.numVisibleRows = 1;
  else m.numVisibleRows = int32_t(std::ceil((available - header) / row)) + 1;
  m.usableWidth = px(pageWidth - 2 * leftMargin - scrollBar);
  return m;
}

void Vey_sessionColumns::layoutPanelSize(double dpi, double em, double pageWidth, double pageHeight, double* outWidth,
                                         double* outHeight) {
  auto px = [dpi](double points) { return roundedToNearestPixel(points, dpi); };
  *outWidth = px(pageWidth - px(14) - px(5.5) - px(5.5));
  *outHeight = px(pageHeight - px(150) - px(2.5 * em) - px(5.5) - px(14) - px(11));
}

// ---- Columns as the session sees them --------------------------------------------------

bool Vey_sessionColumns::isLineNumberColumn(uint32_t column) {
  // A column whose key can't be read, or is null, counts as a line number column too. It therefore
  // stays out of the data sum, takes no share of the room and can't be resized.
  U_symbol* key = nullptr;
  return s_.table()->columnKeyAt(column, &key) != Ok || !key || key == S::k_lineNumber.get();
}

// A boolean override wins over the template in both directions; anything else, such as the
// undefined padding, leaves the choice to the template.
bool Vey_sessionColumns::isColumnShownBySession(uint32_t column) {
  U_val shown = overrideAt(columnShown_, column);
  if (shown.isBool()) return shown.isTruthy();
  return s_.table()->isTemplateColumnVisible(column);
}

// The factor multiplies the template width, so 1, the value without an override, means the
// template's own width.
double Vey_sessionColumns::columnFactor(uint32_t column) {
  double f = 1;
  U_val v = overrideAt(columnWidths_, column);
  if (v.isNumber()) v.doublePermissive(&f);
  return f;
}

namespace {

// A width the table can't give counts as 0: the column adds nothing to the sums, and code that
// divides by the width must skip it first.
double templateWidth(K_table* table, uint32_t column) {
  double w = 0;
  if (table->columnWidth(column, &w) != Ok) return 0;
  return w;
}

}  // namespace

// The sums are in template units times factor, not in fractions of the page, and hidden columns
// don't count. A line number column of 4 and data columns of 10 and 20, the last with factor 1.5,
// give 40 for data and 4 for line numbers.
void Vey_sessionColumns::sumColumnWidths(double* outData, double* outLineNumber) {
  double data = 0, lineNumber = 0;
  const uint32_t n = s_.table()->numColumns();
  for (uint32_t i = 0; i < n; ++i) {
    if (!isColumnShownBySession(i)) continue;
    const double w = templateWidth(s_.table(), i) * columnFactor(i);
    (isLineNumberColumn(i) ? lineNumber : data) += w;
  }
  *outData = data;
  *outLineNumber = lineNumber;
}

// Records the choice without telling the table; the table's visibility changes at the next fit,
// which the flag requests.
void Vey_sessionColumns::setColumnShown(uint32_t column, bool shown) {
  if (!columnShown_.isArray()) columnShown_ = U_val::newArray();
  U_array* overrides = columnShown_.getArrayZ();
  while (overrides->length() <= column) overrides->push(U_val());
  overrides->setAtIndex(column, U_val(shown));
  columnsNeedFit_ = true;
}

// The three are dropped together, so no label outlives its name or group. An edge drag does this
// as it takes hold, before any width changes.
void Vey_sessionColumns::clearAppliedBlueprint() {
  appliedBlueprintLabel_ = nullptr;
  appliedBlueprintName_ = nullptr;
  appliedBlueprintGroup_ = nullptr;
}

void Vey_sessionColumns::measureMinimumWidths(const CellTextMeasure& measure) {
  const uint32_t n = s_.table()->numColumns();
  // Starting from 0 means a column without a fit text has no minimum and is never pinned by the
  // fit. The measure must answer in the unit of the available width, since the fit compares the
  // two directly.
  minimumWidths_.assign(n, 0);
  U_map* tableTemplate = s_.table()->tableTemplate();
  U_array* columns = tableTemplate ? tableTemplate->arrayAtKey(S::tableColumns.get()) : nullptr;
  static U_symbol* const fitText = U::internSymbol(u"fitText");
  for (uint32_t i = 0; columns && i < n && i < columns->length(); ++i) {
    U_map* column = columns->mapAtIndexZ(i);
    const char16_t* text = column ? column->wcsAtKey(fitText) : nullptr;
    if (!text) continue;
    minimumWidths_[i] = std::max(0.0, measure(text));
  }
}

void Vey_sessionColumns::fitColumnWidths(double availableWidth, double em, const CellTextMeasure& measure) {
  fittedWidth_ = availableWidth;
  fittedEmToPoints_ = em;
  tableWidth_ = availableWidth;
  s_.takeFittedEm(em);
  columnsNeedFit_ = false;
  // Without a measure the minimums of the last measuring stay in force; resizeColumn refits this
  // way.
  if (measure) measureMinimumWidths(measure);
  double d = 0, l = 0;
  sumColumnWidths(&d, &l);
  const double w = availableWidth;
  // Narrow means less than 10 em remain beside the line numbers, or there is no data width to
  // share. The data columns are then hidden and the line number columns fill the whole width.
  // Otherwise line number widths are taken as points: 20 in a width of 520 becomes the fraction 20
  // / 520.
  const bool narrow = w < 10 * em + l || d == 0;
  const double lineFactor = (l == 0 || w == 0) ? 0 : narrow ? 1 / l : 1 / w;
  const double c = (l == 0 || w == 0) ? 0 : l;
  const uint32_t n = s_.table()->numColumns();

  // The data columns share room points in proportion to their template
  // width times factor (shares of them in all). A column whose share would
  // be less than its text needs takes that width out of the room; what is
  // left is shared again, until no share is too small. When the columns'
  // needs leave no room, all share in proportion as if none had any.
  std::vector<bool> pinned(n, false);
  // Example: width 520, line numbers 20, data shares 10 and 40, the first needing 150. Its share
  // of the 500 is 100, so it is pinned; room becomes 350 and shares 40, and the second column gets
  // all 350.
  double room = w - c, shares = d;
  // A pin lowers the points per share for the others, so a column that passed earlier may now fail
  // and has to be checked again. The loop ends because a repeated pass follows at least one new
  // pin.
  for (bool again = !narrow; again;) {
    again = false;
    for (uint32_t i = 0; i < n; ++i) {
      const double least = minimumColumnWidth(i);
      if (pinned[i] || least <= 0 || isLineNumberColumn(i) || !isColumnShownBySession(i)) continue;
      const double share = templateWidth(s_.table(), i) * columnFactor(i);
      if (shares > 0 && share * room / shares >= least) continue;
      pinned[i] = again = true;
      room -= least;
      shares -= share;
    }
    if (room < 0) {
      pinned.assign(n, false);
      room = w - c;
      shares = d;
      break;
    }
  }
  // Turns a share straight into a fraction of the available width, the unit the table is given
  // below; the test keeps a zero sum out of the division.
  const double dataFactor = narrow || shares <= 0 ? 0 : room / (shares * w);
  for (uint32_t i = 0; i < n; ++i) {
    const bool line = isLineNumberColumn(i), visible = isColumnShownBySession(i);
    // In a narrow window this differs from isColumnShownBySession, which still answers true for
    // the hidden data columns; that is how they return at the next fit that has room.
    const bool shown = line ? visible && l != 0 && w != 0 : visible && !narrow;
    s_.table()->setColumnVisible(i, shown);
    U_val order = overrideAt(columnOrder_, i);
    s_.table()->setColumnOrderPos(i, order.isInt() ? order.getIntZ() : -1);
    if (!shown) continue;
    const double share = templateWidth(s_.table(), i) * columnFactor(i) * (line ? lineFactor : dataFactor);
    s_.table()->setColumnWidth(i, pinned[i] ? minimumColumnWidth(i) / w : share);
  }
}

std::vector<uint32_t> Vey_sessionColumns::displayedColumns() {
  // Pairs sort by assembled position first, so the result holds table column indices in display
  // order. Neighbours in that list are neighbours on screen, which the drag code relies on;
  // columns without a position are left out.
  std::vector<std::pair<int32_t, uint32_t>> placed;
  const uint32_t n = s_.table()->numColumns();
  for (uint32_t i = 0; i < n; ++i) {
    int32_t pos = -1;
    if (s_.table()->assembledPosOfColumn(int32_t(i), &pos) == Ok && pos >= 0) placed.push_back({pos, i});
  }
  std::sort(placed.begin(), placed.end());
  std::vector<uint32_t> out;
  for (const auto& entry : placed) out.push_back(entry.second);
  return out;
}

// ---- The column-edge drag ----------------------------------------------------------------

bool Vey_sessionColumns::hasDataColumnBeside(uint32_t column, bool before) {
  // Line number columns don't count as neighbours, so the outer edges of the data columns can't be
  // gripped: there is no data column beyond them to trade width with.
  std::vector<uint32_t> shown = displayedColumns();
  auto at = std::find(shown.begin(), shown.end(), column);
  if (at == shown.end()) return false;
  auto data = [this](uint32_t c) { return !isLineNumberColumn(c); };
  return before ? std::any_of(shown.begin(), at, data) : std::any_of(at + 1, shown.end(), data);
}

Vey_sessionColumns::EdgeHit Vey_sessionColumns::hitTestColumnEdge(U_array* args) {
  EdgeHit out;
  double c = -1, r = -1, w = 0, h = 0, x = 0, y = 0;
  // Edges are gripped in assembled row -1 alone. From here on the column is reported even when no
  // edge is hit, so a caller must test hit, not column.
  if (pairAfter(args, S::kw_cellAssembledPos.get(), &c, &r) != Ok || r != -1) return out;
  int32_t column = -1;
  if (s_.table()->columnOfAssembledPos(int32_t(c), &column) != Ok || column < 0) return out;
  out.column = column;
  if (isLineNumberColumn(uint32_t(column))) return out;
  if (pairAfter(args, S::kw_cellBorderRectPoints.get(), &w, &h) != Ok ||
      pairAfter(args, S::kw_cursorPosInCellBorderRectPoints.get(), &x, &y) != Ok)
    return out;
  // The left zone is a third of the cell and the right zone a tenth, both at most 10 points. In a
  // cell 60 wide, x from 0 to below 10 grips the left edge and x from 54 the right. The left zone
  // is tested first; near means within 3 points there, while a right hit is always near.
  if (x >= 0 && x < std::min(w / 3, 10.0) && hasDataColumnBeside(uint32_t(column), true)) {
    out.hit = out.leftEdge = true;
    out.nearEdge = x <= 3;
  } else if (x >= w - std::min(w / 10, 10.0) && x < w && hasDataColumnBeside(uint32_t(column), false)) {
    out.hit = out.nearEdge = true;
  }
  return out;
}

void Vey_sessionColumns::updateColumnResizeFeedback() {
  s_.table()->setHoverState(columnResizeColumn_, columnResizeLeftEdge_, columnResizeNearEdge_,
                            columnResizeColumn_ != -1);
}

void Vey_sessionColumns::updateColumnEdgeHover(U_array* args) {
  // During a drag the hover state stays on the dragged column, even when the cursor passes over
  // other cells.
  if (columnResizeColumn_ != -1) return;
  if (s_.platform() && s_.platform()->mouseButtons() != 0) return;
  int32_t was = -1;
  bool l = false, n = false, hadHit = false;
  s_.table()->hoverState(&was, &l, &n, &hadHit);
  EdgeHit hit;
  U_symbol* menu = nullptr;
  // With no arguments or an open context menu the hit stays empty, and storing it clears the
  // previous hover.
  if (args && !(s_.app() && s_.app()->openContextMenuType(&menu) == Ok)) hit = hitTestColumnEdge(args);
  s_.table()->setHoverState(hit.column, hit.leftEdge, hit.nearEdge, hit.hit);
  if (hit.hit != hadHit && s_.app()) s_.app()->nudgeCursor();
}

int Vey_sessionColumns::beginColumnResize(U_array* args) {
  if (columnResizeColumn_ != -1) return 1;
  EdgeHit hit = hitTestColumnEdge(args);
  if (!hit.hit) return 1;
  s_.columns().clearAppliedBlueprint();
  columnResizeColumn_ = hit.column;
  columnResizeLeftEdge_ = hit.leftEdge;
  columnResizeNearEdge_ = hit.nearEdge;
  columnResizeStarted_ = true;
  // Drag steps arrive as totals from the anchor, so a new drag must start from zero or its first
  // step would include the previous drag's distance.
  columnResizeLastDelta_[0] = columnResizeLastDelta_[1] = 0;
  updateColumnResizeFeedback();
  if (s_.app()) s_.app()->nudgeCursor();
  return Ok;
}

bool Vey_sessionColumns::continueColumnResize(U_array* args) {
  if (columnResizeColumn_ == -1) return false;
  double dx = 0, dy = 0;
  if (pairAfter(args, S::kw_cursorDeltaFromAnchorPoints.get(), &dx, &dy) != Ok) return false;
  // The cursor delta is the distance from the anchor, so the part already handled is taken off:
  // totals of 4, 9 and 7 give steps of 4, 5 and -2. The total is stored before the resize is
  // tried, so a refused step is not repeated later.
  const double change = dx - columnResizeLastDelta_[0];
  columnResizeLastDelta_[0] = dx;
  columnResizeLastDelta_[1] = dy;
  if (change == 0) return false;
  const uint32_t a = uint32_t(columnResizeColumn_);
  std::vector<uint32_t> shown = displayedColumns();
  auto at = std::find(shown.begin(), shown.end(), a);
  if (at == shown.end()) return false;
  // The first data column's left edge moves that column; any other left edge
  // is the right edge of the column shown before it.
  auto firstData = std::find_if(shown.begin(), shown.end(), [this](uint32_t c) { return !isLineNumberColumn(c); });
  if (!columnResizeLeftEdge_) return resizeColumn(a, false, change) == Ok;
  if (at == firstData) return resizeColumn(a, true, -change) == Ok;
  return resizeColumn(*(at - 1), false, change) == Ok;
}

// Spreads the change in proportion to the current widths and returns what was really made, which
// differs when the minimum stops a column. Widths 30 and 10 with change -8 and minimum 9 become 24
// and 9, so the result is -7. Callers must balance against that result, not against what they
// asked for.
double Vey_sessionColumns::scaleColumnsInRange(const std::vector<uint32_t>& columns, double change, double minimum) {
  double total = 0;
  for (uint32_t c : columns) total += templateWidth(s_.table(), c) * columnFactor(c);
  if (total <= 0) return 0;
  double made = 0;
  for (uint32_t c : columns) {
    const double w = templateWidth(s_.table(), c);
    // A column without template width has no factor that could express a width, so it is left
    // alone.
    if (w <= 1e-6) continue;
    const double v = w * columnFactor(c);
    const double next = std::max(v + change * v / total, minimum);
    setOverrideAt(columnWidths_, c, U_val(next / w));
    made += next - v;
  }
  return made;
}

int Vey_sessionColumns::resizeColumn(uint32_t column, bool leftEdge, double change) {
  if (column >= s_.table()->numColumns() || isLineNumberColumn(column) || !isColumnShownBySession(column)) return 1;
  if (tableWidth_ < 1e-6) return 1;
  // A pending fit runs first, because the steps below read the displayed columns from the table
  // and the table width from the last fit.
  if (columnsNeedFit_) fitColumnWidths(fittedWidth_ > 0 ? fittedWidth_ : tableWidth_, s_.emToPoints());
  double d = 0, l = 0;
  sumColumnWidths(&d, &l);
  if (d <= 0 || tableWidth_ - l <= 1e-6) return 1;
  // Converts points into template units: with a data sum of 50 and 500 points beside the line
  // numbers, 10 points are 1 unit. From here a positive h widens the column and a negative one
  // narrows it.
  const double h = (leftEdge ? -change : change) / (tableWidth_ - l) * d;

  std::vector<uint32_t> shown = displayedColumns(), nearSide, farSide;
  auto at = std::find(shown.begin(), shown.end(), column);
  if (at == shown.end()) return 1;
  // The near side holds the data columns beyond the dragged edge, the far side those beyond the
  // opposite edge. Line number columns are in neither, so a drag never changes their width.
  for (auto it = shown.begin(); it != shown.end(); ++it) {
    if (it == at || isLineNumberColumn(*it)) continue;
    ((leftEdge ? it < at : it > at) ? nearSide : farSide).push_back(*it);
  }
  if (nearSide.empty()) return 1;
  double nearTotal = 0;
  for (uint32_t c : nearSide) nearTotal += templateWidth(s_.table(), c) * columnFactor(c);
  double farTotal = 0;
  for (uint32_t c : farSide) farTotal += templateWidth(s_.table(), c) * columnFactor(c);

  // No resized column goes below a sixtieth of the width of all shown columns.
  const double m = (d + l) / 60;
  const double w = templateWidth(s_.table(), column);
  if (w <= 1e-6) return 1;
  const double v = w * columnFactor(column);
  // Growing takes width from the near side first, and the column gets only what that side gave up.
  // Near columns of 20 and 10 with h = 3 become 18 and 9, and a column of 20 becomes 23, so the
  // sum is kept.
  if (h >= 0) {
    const double room = std::max(0.0, nearTotal - m);
    const double given = -scaleColumnsInRange(nearSide, -std::min(h, room), m);
    const double next = std::max(v + given, m);
    setOverrideAt(columnWidths_, column, U_val(next / w));
    // Not zero when the minimum lifted the column further than the near side paid for. From 0.5
    // with 0.1 given and a minimum of 0.9, the remainder is -0.3, and the far side shrinks by
    // that.
    const double remainder = given - (next - v);
    if (std::abs(remainder) > 1e-9 && farTotal > 0) scaleColumnsInRange(farSide, remainder, m);
  } else {
    const double next = std::max(v + h, m);
    setOverrideAt(columnWidths_, column, U_val(next / w));
    // What the column can't lose because of its minimum is taken from the far side, and the near
    // side gets both parts. With width 5, h = -7 and minimum 1, the column loses 4, the far side
    // gives 3 if it can, and the near side grows by 7.
    const double lost = v - next, stopped = -h - lost;
    double farMade = 0;
    if (stopped > 0 && farTotal > 0 && nearTotal > 0) farMade = scaleColumnsInRange(farSide, -stopped, m);
    scaleColumnsInRange(nearSide, lost - farMade, m);
  }
  // So far only the factors have changed; the table gets the widths at the next fit. If another
  // drag step comes first, it does that fit itself.
  columnsNeedFit_ = true;
  s_.table()->invalidate(1, false, false);
  return Ok;
}

int Vey_sessionColumns::cursorShape(int32_t* outCursor, bool pressed) {
  int32_t cursor = 0;
  // A nonzero shape from the table's input wins over the edge cursor, even during a column drag.
  if (s_.table()->input().cursorShape(&cursor, false) == Ok && cursor != 0) {
    *outCursor = cursor;
    return Ok;
  }
  int32_t column = -1;
  bool l = false, n = false, hit = false;
  s_.table()->hoverState(&column, &l, &n, &hit);
  // A running drag keeps the shape while the button is down; mere hovering over an edge gives it
  // only when nothing is pressed. In all other cases the result is 1 and the output is left unset.
  if (columnResizeColumn_ != -1 || (!pressed && hit)) {
    *outCursor = 6;
    return Ok;
  }
  return 1;
}
