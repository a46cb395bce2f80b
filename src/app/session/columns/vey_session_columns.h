// Vey_sessionColumns: the columns of an edit session: their fit to the window, the column-edge drag, and the
// blueprints that save and apply a table's configuration. It reaches its session through the session's own
// accessors (row store, table, window, show, undo steps) and is reached through the session, which forwards the
// members outside callers name.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/session/core/vey_sibling_editors.h"
#include "u/value/u_val.h"

class Vey_editSession;

class Vey_sessionColumns : public Vey_coreBlueprint {
 public:
  explicit Vey_sessionColumns(Vey_editSession& session) : s_(session) {}
  Vey_sessionColumns(const Vey_sessionColumns&) = delete;
  Vey_sessionColumns& operator=(const Vey_sessionColumns&) = delete;

  // ---- Metrics and column fit (vey_session_columns.cpp) --------------------------
  // Lengths in points, each snapped to whole pixels at the resolution.
  struct TableMetrics {
    double availableHeight = 0;
    int32_t numVisibleRows = 1;
    double usableWidth = 0;
  };
  // Mode 1 is the window; any other mode is print. Row padding p in em (the
  // window passes none: 0.75).
  static TableMetrics computeTableMetrics(int mode, double dpi, double em, double pageWidth, double pageHeight,
                                          bool layoutKind, const U_val& rowPadding = U_val());
  static double roundedToNearestPixel(double points, double dpi);
  // The layout map panel of the window: width and height in points.
  static void layoutPanelSize(double dpi, double em, double pageWidth, double pageHeight, double* outWidth,
                              double* outHeight);
  // The width in points that a cell needs for the text (its padding and
  // grid lines included); negative when it cannot be measured.
  using CellTextMeasure = std::function<double(const char16_t* text)>;
  // The shown data columns share the available width in proportion to their
  // template width times their factor; the line-number column keeps its
  // natural width. A column whose template names a fitText keeps at least the
  // width that text needs (measured by `measure`, else as last measured),
  // the others giving it up in proportion, as long as every such column fits.
  // A window narrower than 10 em plus that column shows it alone.
  void fitColumnWidths(double availableWidth, double em, const CellTextMeasure& measure = nullptr);
  // The least width in points the last measure gave the column (0: none).
  double minimumColumnWidth(uint32_t column) const {
    return column < minimumWidths_.size() ? minimumWidths_[column] : 0;
  }
  // Template width times factor over the visible data columns and over the
  // visible line-number column.
  void sumColumnWidths(double* outData, double* outLineNumber);
  bool isLineNumberColumn(uint32_t column);
  bool isColumnShownBySession(uint32_t column);
  double columnFactor(uint32_t column);
  // The shown columns in display order.
  std::vector<uint32_t> displayedColumns();
  bool columnsNeedFit() const { return columnsNeedFit_; }
  double tableWidth() const { return tableWidth_; }
  // The column-edge drag: the hit test on a header cell ([:cellAssembledPos
  // [c r] :cellBorderRectPoints [w h] :cursorPosInCellBorderRectPoints [x
  // y]]), its start, its moves, and the resize of a column by a change in
  // points (1 when refused).
  struct EdgeHit {
    int32_t column = -1;
    bool leftEdge = false, nearEdge = false, hit = false;
  };
  EdgeHit hitTestColumnEdge(U_array* args);
  bool hasDataColumnBeside(uint32_t column, bool before);
  int beginColumnResize(U_array* args);
  bool continueColumnResize(U_array* args);
  void updateColumnEdgeHover(U_array* args);
  void updateColumnResizeFeedback();
  int resizeColumn(uint32_t column, bool leftEdge, double change);
  // Changes each data column of the range by its share of the change, none
  // below the minimum; the total change made.
  double scaleColumnsInRange(const std::vector<uint32_t>& columns, double change, double minimum);
  int32_t columnResizeColumn() const { return columnResizeColumn_; }
  // The column-resize cursor while an edge is dragged or hovered; 1 for none.
  int cursorShape(int32_t* outCursor, bool pressed);

  // ---- The applied blueprint's caption -------------------------------------------------
  void setAppliedBlueprintLabel(U_symbol* label) { appliedBlueprintLabel_ = label; }
  U_symbol* appliedBlueprintLabel() const { return appliedBlueprintLabel_; }
  // ---- Blueprints (vey_session_columns_blueprints.cpp) --------------------------------------
  // What a blueprint row configures, read as the session applies it: the
  // phrase (normalised by the table), the visibility overrides, width
  // factors and order values, the consolidation (deep copy; undefined when it
  // is none of the known forms) and the printing settings (shared, pageBreak
  // a deep copy). phraseRead is false when the table could not read it.
  struct BlueprintRead {
    U_val phrase, visibility, widths, consolidation, columnOrder;
    U_val pageBreak, pageSize, pageOrientation, emToPoints, paddingRem, pageTitle;
    bool phraseRead = false;
  };
  // An addressing blueprint of the addressing form's answers, named when a
  // name is given.
  U_val newBlueprintFromPhrase(U_array* formValues, const char16_t* name);
  // The table's present configuration as a blueprint of the window type and
  // subtype; undefined without a window document.
  U_val newBlueprintFromCurrentTable(U_symbol* name, U_symbol* windowType, U_symbol* subtype, const char16_t* phrase);
  // 0 and a new array; 1 when there are none and requireSome.
  int hiddenColumnsForBlueprint(U_val* out, bool requireSome);
  int columnWidthsForBlueprint(U_val* out, bool requireSome);
  void consolidationCopy(U_val* out);

  // ---- The consolidation (vey_session_consolidation.cpp) ----------------------------------
  bool consolidatesChains();
  // [groups chains] flags as the symbol groups, chains, groups_and_chains
  // (undefined for neither); any other value is copied.
  static void consolidationSymbolFromFlags(U_val* out, const U_val& value);
  // A consolidation of one of the forms a table knows (the three symbols, or
  // two booleans optionally followed by an array of keys) as it is; any
  // other value (from a file) undefined.
  static U_val validConsolidation(const U_val& value);
  // A name free in the show's blueprints table (null when none can be made).
  U_symbol* uniqueBlueprintName(const char16_t* prefix, bool skipBare, U_array* assigned, int32_t firstNumber,
                                int32_t width);
  U_val newBlueprintWithUniqueName(U_array* assigned, int32_t width);
  int readTableBlueprint(U_map* blueprint, BlueprintRead* out);
  // The phrase alone; undefined when the table cannot read it.
  U_val readTableBlueprint(U_map* blueprint);
  // The table shows the blueprint's configuration; its caption when named.
  int applyBlueprint(U_map* blueprint, bool quiet);
  // The name of the first blueprint of this table (type <table>_layout, or
  // the plain table name of older files) that reproduces the table's
  // present configuration; undefined when none does.
  void matchingBlueprint(U_val* out);
  // Positions session: the selected positions take the addressing
  // blueprint (undefined for null) as one undo step.
  int applyAddressingBlueprint(int32_t* outCount, U_symbol* name, bool requireSelection);
  int setConsolidation(const U_val& value, bool quiet);
  int setHiddenColumnsAndWidths(U_array* hidden, U_array* widths);
  U_val visibilityFromHiddenColumns(U_array* hidden);
  U_val widthsFromColumnWidths(U_array* widths);
  int setBlueprintCaption(U_symbol* name, U_symbol* group);
  void clearBlueprintCaption();
  U_symbol* appliedBlueprintName() const { return appliedBlueprintName_; }
  U_symbol* appliedBlueprintGroup() const { return appliedBlueprintGroup_; }
  // The applied blueprint's caption goes (the table no longer shows it).
  void clearAppliedBlueprint() override;

  // ---- The overrides others change and a print puts back ----------------------------
  // The width factors, order values and visibility overrides (arrays, or
  // undefined after release) and the fit they were last made for.
  const U_val& widthOverrides() const { return columnWidths_; }
  const U_val& orderOverrides() const { return columnOrder_; }
  const U_val& shownOverrides() const { return columnShown_; }
  double fittedWidth() const { return fittedWidth_; }
  double fittedEm() const { return fittedEmToPoints_; }
  void setOverrides(const U_val& widths, const U_val& order, const U_val& shown) {
    columnWidths_ = widths;
    columnOrder_ = order;
    columnShown_ = shown;
  }
  void setWidthOverrides(const U_val& widths) { columnWidths_ = widths; }
  void setShownOverrides(const U_val& shown) { columnShown_ = shown; }
  void setAppliedBlueprint(U_symbol* label, U_symbol* name, U_symbol* group) {
    appliedBlueprintLabel_ = label;
    appliedBlueprintName_ = name;
    appliedBlueprintGroup_ = group;
  }
  // The column's visibility override (the array grows to it); the columns
  // fit again.
  void setColumnShown(uint32_t column, bool shown);
  void markNeedsFit() { columnsNeedFit_ = true; }
  // True when the columns were fitted to that width and em and nothing
  // asked for a new fit since.
  bool fitMatches(double width, double em) const {
    return !columnsNeedFit_ && width == fittedWidth_ && em == fittedEmToPoints_;
  }
  void setTableWidth(double width) { tableWidth_ = width; }
  bool columnResizeStarted() const { return columnResizeStarted_; }
  // The header's button went up: no edge is dragged.
  void endColumnResize() {
    columnResizeColumn_ = -1;
    columnResizeStarted_ = false;
  }
  // The overrides go before the session's table does.
  void releaseOverrides() { columnWidths_ = columnOrder_ = columnShown_ = U_val(); }
  // Blueprints session: the properties on the row as one undo step.
  int updateBlueprintRow(U_map* row, U_map* props);
  int moveColumn(int32_t column, int32_t direction);

 private:
  void measureMinimumWidths(const CellTextMeasure& measure);

  Vey_editSession& s_;
  U_val columnWidths_ = U_val::newArray(), columnOrder_ = U_val::newArray(), columnShown_ = U_val::newArray();
  bool columnsNeedFit_ = true;
  double fittedWidth_ = 0, fittedEmToPoints_ = 0;
  // By column: the width its fitText needs, in points (0 for none).
  std::vector<double> minimumWidths_;
  double tableWidth_ = 1.0;
  U_symbol *appliedBlueprintLabel_ = nullptr, *appliedBlueprintName_ = nullptr, *appliedBlueprintGroup_ = nullptr;
  int32_t columnResizeColumn_ = -1;
  bool columnResizeLeftEdge_ = false, columnResizeNearEdge_ = false, columnResizeStarted_ = false;
  double columnResizeLastDelta_[2] = {0, 0};
};
