// K_table on a document: the formatted rows in view (also what formatTable
// and formattedText answer), the consolidated display of repeated values,
// the table element with its header and data rows, the refresh that
// rebuilds only the rows flagged, scrolled in or re-highlighted, the
// scroll-bar thumb and the editable-text table of every assembled row.
//
// The element: [table [creator <this>] <seven input actions sharing one
// array> [tbody [tr th…] [tr td…]…]]. DOM row k >= 1 shows assembled row
// scrollPosY_ + k - 1. The owner keeps one flag per DOM row (bit 0: rebuild)
// between refreshes; an empty flags array rebuilds every row.
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "k/dom/k_dom_api.h"
#include "k/table/k_table.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

// A cell's text is either a plain wide string or a string array. Any other array is taken as KML,
// so this test decides between a text node and a node built from KML.
bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

// A sid that can't be a map key, such as an undefined one, and a stored value that isn't a symbol
// both mean no highlight.
U_symbol* highlightOf(U_map* highlights, const U_val& sid) {
  if (!highlights || !U_map::isValidKey(sid)) return nullptr;
  U_val v = highlights->valAtKey(sid);
  return v.isSymbol() ? v.getSymbolZ() : nullptr;
}

// Two highlights of one synthetic row's originals: the first stays, a later
// highlighted3 wins, and highlighted1 with highlighted2 make highlighted3.
U_symbol* combinedHighlight(U_symbol* first, U_symbol* next) {
  if (!first) return next;
  if (!next) return first;
  if (next == S::highlighted3.get()) return next;
  if ((first == S::highlighted1.get() && next == S::highlighted2.get()) ||
      (first == S::highlighted2.get() && next == S::highlighted1.get()))
    return S::highlighted3.get();
  // Equal highlights end here, and so does a highlighted3 already reached: 1 then 2 gives 3, and a
  // following 1 leaves it at 3.
  return first;
}

U_symbol* rowHighlight(U_map* highlights, U_map* row) {
  if (!highlights || !row) return nullptr;
  U_val sid = row->valAtKey(S::sid.get());
  // A row with its own sid is looked up directly. A synthetic row has none and takes the combined
  // highlight of its originals; a row with neither, such as a tally, gets no highlight.
  if (sid.isDefined()) return highlightOf(highlights, sid);
  U_val originals = row->valAtKey(S::k_originals.get());
  if (!originals.isArray()) return nullptr;
  U_array* a = originals.getArrayZ();
  U_symbol* out = nullptr;
  for (uint32_t i = 0; i < a->length(); ++i) {
    U_map* original = a->mapAtIndexZ(i);
    if (original) out = combinedHighlight(out, highlightOf(highlights, original->valAtKey(S::sid.get())));
  }
  return out;
}

// Whether the kept row's highlight class is still the right one.
bool highlightStillRight(U_map* tr, U_symbol* highlight) {
  // Looking for the one class is enough, because a row is given at most one highlight when it is
  // built or refilled.
  if (highlight) return nodeHasClass(tr, highlight);
  return !nodeHasClass(tr, S::highlighted1.get()) && !nodeHasClass(tr, S::highlighted2.get()) &&
         !nodeHasClass(tr, S::highlighted3.get());
}

// A text made only of tabs, line feeds and spaces.
bool isBlankText(const U_val& text) {
  // A null or empty text ends the loop at once and counts as blank.
  for (const char16_t* t = text.getWcsPermissive(); t && *t; ++t)
    if (*t != u'\t' && *t != u'\n' && *t != u' ') return false;
  return true;
}

// A new element of the class as the parent's last child (borrowed).
U_map* appendElement(K_domApi* dom, U_map* parent, U_symbol* tag, U_symbol* cls) {
  // The parent keeps the node alive after the local reference is released, which is why the
  // borrowed pointer can be returned. If the append fails nothing else holds the node, so null is
  // answered instead.
  U_map* node = dom->newElement(tag);
  if (!node) return nullptr;
  dom->setClass(node, cls, false);
  U_map* borrowed = node;
  if (dom->appendChild(parent, node) != Ok) borrowed = nullptr;
  K_domApi::releaseNode(&node);
  return borrowed;
}

void appendText(K_domApi* dom, U_map* parent, const U_val& data) {
  U_map* node = dom->newTextNode(data);
  if (node) dom->appendChild(parent, node);
  K_domApi::releaseNode(&node);
}

// A node with no attributes but its classes (a row or cell refreshed in place
// must look as newly built).
bool holdsOnlyClasses(const U_map* node) {
  // Tag, children, parent, classes and reserved keys are allowed; a style or an input action, for
  // example, makes the answer false. refillDataRow then leaves the row to be built anew, since it
  // could not take such leftovers away.
  for (U_mapIterator it = node->begin(); !it.atEnd(); it.next()) {
    const U_val key = it.getKey();
    if (!key.isSymbol()) return false;
    U_symbol* name = key.getSymbolZ();
    if (name != S::tag.get() && name != S::childNodes.get() && name != S::parentNode.get() &&
        name != S::n_class.get() && !U::isReservedObjectKey(key))
      return false;
  }
  return true;
}

// Up to five classes in the order a new node is given them; nulls are none.
using ClassList = std::array<U_symbol*, 5>;

bool hasNone(const ClassList& classes) {
  for (U_symbol* c : classes)
    if (c) return false;
  return true;
}

// Whether the node can be given exactly these classes as a new node would
// have them: a node without classes has no class map, and a map once there
// keeps its key.
bool canTakeClasses(const U_map* node, const ClassList& classes) {
  // Scrolling by one shows both cases: a plain row can become odd in place, but an odd row that
  // should turn plain has a class map and nothing to put in it, so it has to be built anew.
  return !hasNone(classes) || !node->containsKey(S::n_class.get());
}

// The node's classes made exactly these, in their order, as setting each on
// a new node leaves them. The caller counts the change.
void setOnlyClasses(K_domApi* dom, U_map* node, const ClassList& classes) {
  // With no classes wanted there is nothing to do, provided canTakeClasses was asked first: the
  // node then has no class map.
  if (hasNone(classes)) return;
  // A new map replaces the old one, so classes of the row shown before can't stay behind and the
  // order is that of the list.
  U_map* map = new U_map;
  for (U_symbol* c : classes)
    if (c) map->setAtKey(c, U_val(true));
  dom->setAttribute(node, S::n_class.get(), U_val(false, map), false);
}

// Whether the text node already holds the cell's text as a new text node of
// it would (a stable text as it is, any other as a text array).
bool holdsCellText(const U_map* textNode, const U_val& cell) {
  const U_val data = textNode->valAtKey(S::data.get());
  const bool asIs = cell.isWcs() && U_map::isStableWcs(cell.getWcsPermissive());
  // The kind of storage is compared before the characters: the same text held in the other form
  // doesn't count as equal, and the text node is then replaced.
  if (data.isWcs() != asIs || !(data.isWcs() || (data.isArray() && data.getArrayZ()->isString()))) return false;
  const char16_t* a = data.getWcsPermissive();
  const char16_t* b = cell.getWcsPermissive();
  return a && b && std::u16string_view(a) == std::u16string_view(b);
}

// Rounds to six decimals, so a third becomes 0.333333.
double roundedFraction(double x) { return std::floor(x * 1000000.0 + 0.5) * 0.000001; }

// Text of a formatted cell: with every tab and line feed removed and trimmed.
U_val editableCellText(const U_val& result) {
  if (result.isWcs()) return U_val::newText(result.getWcsPermissive());
  // A cell that is KML or no text at all has nothing to edit as text and becomes the empty text.
  if (!isText(result)) return U_val::newText(u"");
  const char16_t* t = result.getWcsPermissive();
  // Tabs and line feeds in a string array are dropped, not turned into spaces, and then spaces are
  // cut at both ends: " a\tb " becomes "ab".
  U_array* out = U_array::newEmptyString();
  for (; *t; ++t)
    if (*t != u'\t' && *t != u'\n') out->appendWchar(*t);
  const char16_t* b = out->stringBuffer();
  uint32_t start = 0, end = out->stringLength();
  while (start < end && b[start] == u' ') ++start;
  while (end > start && b[end - 1] == u' ') --end;
  // With nothing to trim the filtered array itself is handed over; otherwise a second one is
  // filled and the first released.
  if (start == 0 && end == out->stringLength()) return U_val(false, out);
  U_array* trimmed = U_array::newEmptyString();
  for (uint32_t i = start; i < end; ++i) trimmed->appendWchar(b[i]);
  U::releaseArray(&out);
  return U_val(false, trimmed);
}

}  // namespace

// ---- Formatted rows --------------------------------------------------------------------

int32_t K_table::numDisplayColumns() {
  // Counts slots, not real columns: an entry of -1 in assembledColumns_ is an empty slot and is
  // included.
  updateColumns();
  return int32_t(assembledColumns_->length());
}

void K_table::setNumVisibleRows(int32_t count) {
  // An unchanged count returns before displayStale_ is set, so repeated calls don't make the rows
  // format again.
  if (count == tableRectY_) return;
  tableRectY_ = count;
  displayStale_ = true;
  // More rows fit: a scroll made while fewer did (or while the window's
  // height was not known, when the last row's extra room counted as
  // hidden) stops at the new end at once. Otherwise the rows stayed moved
  // until the next event, and a click jumped them under the pointer
  // between its press and its release, boxing two cells.
  if (count != 0 && scrollPosY_ > maxScrollPosY()) scrollPosY_ = maxScrollPosY();
}

// The row may be null; rowIndex counts assembled rows from 0. A line number is made from the
// index, so assembled row 0 shows 1, whatever the row stores under that key.
U_val K_table::displayCell(U_map* row, int32_t rowIndex, int32_t column) {
  if (column < 0 || uint32_t(column) >= columnKeys_->length()) return U_val::newText(u"");
  U_symbol* key = columnKeys_->symbolAtIndexZ(uint32_t(column));
  if (!key) return U_val::newText(u"");
  U_val value = key == S::k_lineNumber.get() ? U_val(rowIndex + 1) : (row ? row->valAtKey(key) : U_val());
  // An undefined value shows as empty text without a call, so a format function needn't expect one
  // from here.
  if (value.isUndefined()) return U_val::newText(u"");
  U_symbol* format = formatFuncNames_->symbolAtIndexZ(uint32_t(column));
  U_val result;
  // When the column's function fails the cell falls back to the value's own display text, so one
  // bad formatter doesn't stop the table from showing.
  if (callColumnFunction(format ? format : ES::printifyQuote.get(), value, U_val(row), row != nullptr, &result) != Ok)
    return displayTextOf(value);
  return result;
}

void K_table::updateFormattedRows() {
  update();
  updateColumns();
  // The stale flag is read after update() and updateColumns(), so that anything they mark stale is
  // formatted in this same call.
  if (!displayStale_ && formattedRows_.isArray()) return;
  U_array* rows = assembledRows();
  const int32_t count = int32_t(rows ? rows->length() : 0);
  const int32_t n = int32_t(assembledColumns_->length());
  const int32_t shown = numDisplayRows();
  // The display rows include the header, so one fewer holds data. With 5 display rows, scroll
  // position 8 and 10 assembled rows, v is 4 and end is min(12, 10) = 10: rows 8 and 9 are
  // formatted and two blank rows fill up the rest.
  const int32_t v = shown > 0 ? shown - 1 : 0;
  const int32_t start = scrollPosY_;
  const int32_t end = std::min(start + v, count);
  U_array* table = new U_array;
  U_array* header = new U_array;
  for (int32_t i = 0; i < n; ++i) {
    int32_t column = assembledColumns_->intAtIndex(uint32_t(i));
    const char16_t* name = column >= 0 ? shownColumnName(uint32_t(column)) : nullptr;
    header->push(U_val::newText(name ? name : u""));
  }
  table->pushArray(header);
  U::releaseArray(&header);
  U_array* consolidate = consolidationColumns_.isArray() ? consolidationColumns_.getArrayZ() : nullptr;
  for (int32_t r = start; r < end; ++r) {
    U_map* row = rows->mapAtIndexZ(uint32_t(r));
    U_array* cells = new U_array;
    bool examining = consolidate != nullptr;
    U_map* previous = r > 0 ? rows->mapAtIndexZ(uint32_t(r - 1)) : nullptr;
    // Row 0 has nothing above it to repeat. With consolidationDisplay_ set the first row in view
    // also shows all its values; without it that row is compared with the one scrolled out above.
    if (r == 0 || (consolidationDisplay_ && r == scrollPosY_) || !row || !previous) examining = false;
    for (int32_t i = 0; i < n; ++i) {
      int32_t column = assembledColumns_->intAtIndex(uint32_t(i));
      U_val cell = column >= 0 ? displayCell(row, r, column) : U_val::newText(u"");
      if (examining && column >= 0) {
        U_symbol* key = columnKeys_->symbolAtIndexZ(uint32_t(column));
        if (key != S::k_lineNumber.get()) {
          // Blanking runs from the left and ends at the first column that differs or isn't a
          // consolidation column. After (x, 1) the row (x, 2) shows ("", 2), but (y, 1) shows both
          // cells. The previous row's cell is formatted again, not read from the table, because
          // there it may already be blanked.
          if (!key || consolidate->indexOf(U_val(key)) < 0 ||
              !U_val::equalDeep(cell, displayCell(previous, r - 1, column))) {
            examining = false;
          } else {
            cell = U_val::newText(u"");
          }
        }
      }
      cells->push(cell);
    }
    table->pushArray(cells);
    U::releaseArray(&cells);
  }
  // Fills the view with blank rows when the data ends early. refreshRows makes no DOM rows of
  // them.
  for (int32_t r = end - start; r < v; ++r) {
    U_array* cells = new U_array;
    for (int32_t i = 0; i < n; ++i) cells->push(U_val::newText(u""));
    table->pushArray(cells);
    U::releaseArray(&cells);
  }
  formattedRows_ = U_val(false, table);
  displayStale_ = false;
  ++formatCount_;
}

// The array is borrowed from formattedRows_, so don't keep it across a call that may format the
// rows again.
U_array* K_table::formattedRows() {
  updateFormattedRows();
  return formattedRows_.getArrayZ();
}

U_val K_table::formatTable() {
  updateFormattedRows();
  return formattedRows_;
}

// Both numbers are relative to the view: slot counts the shown slots and row 0 is the header, so
// row 1 is assembled row scrollPosY_. Blank filler rows answer the empty text, while a KML cell or
// a place outside the view answers error.
U_val K_table::formattedText(int32_t slot, int32_t row) {
  U_array* rows = formattedRows();
  if (!rows || slot < 0 || row < 0 || uint32_t(row) >= rows->length()) return U_val(S::error.get());
  U_array* cells = rows->arrayAtIndexZ(uint32_t(row));
  if (!cells || uint32_t(slot) >= cells->length()) return U_val(S::error.get());
  U_val cell = cells->valAtIndex(uint32_t(slot));
  if (!isText(cell)) return U_val(S::error.get());
  return U_val::newText(cell.getWcsPermissive());
}

// ---- The editable-text table ---------------------------------------------------------

U_array* K_table::newCsvFromFormattedAssembledRows(bool includeLineNumbers) {
  U_array* rows = assembledRows();
  updateColumns();
  if (!rows) return nullptr;
  // The columns picked while the header is built are reused for the data rows, which keeps names
  // and cells aligned.
  std::vector<uint32_t> columns;
  U_array* table = new U_array;
  U_array* header = new U_array;
  for (uint32_t p = 0; p < orderedColumns_->length(); ++p) {
    int32_t column = orderedColumns_->intAtIndex(p);
    // Hidden columns and empty slots are left out. Scrolling plays no part here: every assembled
    // row is written.
    if (column < 0 || !columnShown_->valAtIndex(uint32_t(column)).isTruthy()) continue;
    if (!includeLineNumbers && columnKeys_->symbolAtIndexZ(uint32_t(column)) == S::k_lineNumber.get()) continue;
    columns.push_back(uint32_t(column));
    const char16_t* name = shownColumnName(uint32_t(column));
    header->push(U_val::newText(name ? name : u""));
  }
  table->pushArray(header);
  U::releaseArray(&header);
  for (uint32_t r = 0; r < rows->length(); ++r) {
    U_map* row = rows->mapAtIndexZ(r);
    U_array* cells = new U_array;
    for (uint32_t column : columns) {
      U_symbol* key = columnKeys_->symbolAtIndexZ(column);
      // The line number counts all assembled rows from 1, so it doesn't depend on what is in view.
      U_val value = !key                           ? U_val()
                    : key == S::k_lineNumber.get() ? U_val(int32_t(r) + 1)
                    : row                          ? row->valAtKey(key)
                                                   : U_val();
      // An undefined value becomes an empty cell without calling the column's function; the cell
      // is still pushed, or the later ones would slip under the wrong names.
      if (value.isUndefined()) {
        cells->push(U_val::newText(u""));
        continue;
      }
      U_val result;
      if (callColumnFunction(editableFunctionOf(column), value, U_val(row), row != nullptr, &result) != Ok)
        result = displayTextOf(value);
      cells->push(editableCellText(result));
    }
    table->pushArray(cells);
    U::releaseArray(&cells);
  }
  return table;
}

U_val K_table::csvFromFormattedAssembledRows() {
  U_array* table = newCsvFromFormattedAssembledRows(false);
  // The value takes over the new array's reference. Without assembled rows the answer is
  // undefined, not an empty table.
  return table ? U_val(false, table) : U_val();
}

// ---- Building the element --------------------------------------------------------------

U_map* K_table::highlightMap(U_val* holder) {
  *holder = U_val();
  // The answer stays alive in the caller's holder, and the returned map is borrowed from it, so
  // the holder must outlive every use of the map. An answer that isn't a map means no highlights.
  sendEvent(U_val(S::getNextHighlightedRowSids.get()), holder);
  return holder->isMap() ? holder->getMapZ() : nullptr;
}

// Each case needs hoverFlag3_. With hoverFlag1_ clear the hovered column itself gets the pad; with
// it set the column in the slot before does, if hoverFlag2_ or headerControlsEnabled_ is set as
// well. hideHeaderControls_ overrules them all.
bool K_table::hasRightResizePad(int32_t column, int32_t next) const {
  if (hideHeaderControls_) return false;
  if (column == hoverColumn_ && !hoverFlag1_ && hoverFlag3_) return true;
  if (next == hoverColumn_ && hoverFlag1_ && hoverFlag2_ && hoverFlag3_) return true;
  return headerControlsEnabled_ && next == hoverColumn_ && hoverFlag1_ && hoverFlag3_;
}

U_val K_table::optionalArgsAction(U_symbol* keyword, int32_t value) const {
  return U_val::newArray({U_val(S::handleDomEventOptionalArgs.get()), U_val(scriptObject_), U_val(S::event_.get()),
                          U_val(keyword), U_val(value)});
}

U_map* K_table::newHeaderRow(K_domApi* dom) {
  // Reads formattedRows_ without bringing it up to date, so the caller must have run
  // updateFormattedRows() first. The returned row belongs to the caller.
  U_array* header = formattedRows_.getArrayZ()->arrayAtIndexZ(0);
  U_map* tr = dom->newElement(S::tr.get());
  const uint32_t n = assembledColumns_->length();
  double sum = 0;
  uint32_t real = 0;
  // A column whose width isn't a number counts as 1.0.
  auto widthOf = [&](int32_t column) {
    U_val w = columnWidths_->valAtIndex(uint32_t(column));
    return w.isNumber() ? w.doublePermissiveZ() : 1.0;
  };
  for (uint32_t i = 0; i < n; ++i) {
    int32_t column = assembledColumns_->intAtIndex(i);
    if (column >= 0) {
      sum += widthOf(column);
      ++real;
    }
  }
  // Empty slots take the average width of the real ones. Widths 1 and 3 with one empty slot give
  // an average of 2 and a total of 6, so the fractions are 0.166667, 0.5 and 0.333333.
  const double average = real ? sum / real : 1.0;
  // A total of zero is replaced by 1, since every slot's width is divided by it.
  const double total = sum + average * (n - real) == 0 ? 1.0 : sum + average * (n - real);
  bool lineNumberFound = false;
  for (uint32_t i = 0; i < n; ++i) {
    int32_t column = assembledColumns_->intAtIndex(i);
    U_map* th = dom->newElement(S::th.get());
    U_symbol* key = column >= 0 ? columnKeys_->symbolAtIndexZ(uint32_t(column)) : nullptr;
    if (key && !hideSortMarks_ && sortProperties_) {
      int at = sortProperties_->indexOf(U_val(key));
      if (at >= 0) {
        // sortReversals_ runs parallel to sortProperties_, so the same index tells the direction.
        bool reversed = sortReversals_ && sortReversals_->valAtIndex(uint32_t(at)).isTruthy();
        dom->setClass(th, reversed ? S::sortReversed.get() : S::sort.get(), false);
      }
    }
    // Only the first line-number slot gets the class and can carry the count of hidden columns.
    const bool lineNumberSlot = key == S::k_lineNumber.get() && !lineNumberFound;
    if (lineNumberSlot) {
      lineNumberFound = true;
      dom->setClass(th, S::lineNumber.get(), false);
    }
    double width = column >= 0 ? widthOf(column) : average;
    dom->setStyleProperty(th, S::widthFraction.get(), U_val(roundedFraction(width / total)), false);
    U_val text = header ? header->valAtIndex(i) : U_val();
    // A cell that is not text shows as the empty text but counts as not blank.
    const bool blank = isText(text) && isBlankText(text);
    if (!isText(text)) text = U_val::newText(u"");
    // The last slot has no neighbour and passes -1, the same number that marks an empty slot.
    const int32_t next = i + 1 < n ? assembledColumns_->intAtIndex(i + 1) : -1;
    if (hasRightResizePad(column, next)) {
      dom->setClass(th, S::hasResizePadOrMenuBox.get(), false);
      dom->setClass(th, S::hasRightResizePad.get(), false);
      U_map* body = appendElement(dom, th, S::span.get(), S::resizeRightBody.get());
      appendText(dom, body, text);
      U_map* pad = appendElement(dom, th, S::span.get(), S::resizePad.get());
      for (U_symbol* part : {S::resizePadLine.get(), S::resizePadSpace.get(), S::resizePadLine.get(),
                             S::resizePadSpace.get(), S::resizePadLine.get()})
        appendElement(dom, pad, S::n_div.get(), part);
    } else if (!headerControlsEnabled_ && column != -1 && column == hoverColumn_ && i != 0 && !blank) {
      // The menu box goes to the hovered column, and just while headerControlsEnabled_ is off. The
      // first slot and a blank name don't get one, and a resize pad takes precedence over it.
      dom->setClass(th, S::hasResizePadOrMenuBox.get(), false);
      dom->setClass(th, S::hasMenuBox.get(), false);
      U_map* link = appendElement(dom, th, S::n_link.get(), S::menuBox.get());
      dom->setAttribute(link, S::inputAction.get(), optionalArgsAction(S::kw_menuBoxAction.get(), column), false);
      U_map* body = appendElement(dom, th, S::span.get(), S::menuBoxBody.get());
      appendText(dom, body, text);
    } else if (lineNumberSlot && !hideColumnGhost_ && int32_t(numColumns()) != int32_t(real)) {
      // With 34 columns and 3 real slots shown the cell reads +31. If all columns are shown the
      // cell falls through to its plain text.
      const int32_t hidden = int32_t(numColumns()) - int32_t(real);
      // The count as its decimal text (a text node shows only text), with a
      // plus: over the row numbers a bare "31" reads as a count of rows,
      // not of the columns the link brings back.
      const std::string digits = "+" + std::to_string(hidden);
      appendText(dom, th, U_val::newText(std::u16string(digits.begin(), digits.end()).c_str()));
      U_map* link = appendElement(dom, th, S::n_link.get(), S::columnGhost.get());
      dom->setAttribute(link, S::inputAction.get(), optionalArgsAction(S::kw_columnGhostAction.get(), hidden), false);
    } else {
      appendText(dom, th, text);
    }
    dom->appendChild(tr, th);
    K_domApi::releaseNode(&th);
  }
  return tr;
}

// Answers a slot and not a column number, or -1 if line numbers aren't shown. The first match
// wins, the same one the header marks.
int32_t K_table::lineNumberColumnSlot() const {
  for (uint32_t i = 0; i < assembledColumns_->length(); ++i) {
    const int32_t column = assembledColumns_->intAtIndex(i);
    if (column >= 0 && columnKeys_->symbolAtIndexZ(uint32_t(column)) == S::k_lineNumber.get()) return int32_t(i);
  }
  return -1;
}

// The pressed look needs interaction mode 1 and the hovered look below needs mode 2, so a cell
// never has both.
bool K_table::pressedLookAt(int32_t column, int32_t assembledRow) {
  return input_.interactionMode() == 1 && column == input_.pressedColumn() && assembledRow == input_.pressedRow() &&
         input_.pressedLook();
}

bool K_table::hoveredAt(int32_t column, int32_t assembledRow) {
  return input_.interactionMode() == 2 && column == input_.hoveredColumn() && assembledRow == input_.hoveredRow();
}

U_map* K_table::newDataRow(K_domApi* dom, int32_t assembledRow, U_map* highlights, U_map* previousInput) {
  U_array* rows = assembledRows();
  U_map* row = rows ? rows->mapAtIndexZ(uint32_t(assembledRow)) : nullptr;
  // Row 0 of the formatted rows is the header, hence the + 1: with scrollPosY_ 10 assembled row 12
  // is at index 3. The row must lie in the formatted view, and the returned tr belongs to the
  // caller.
  U_array* cells = formattedRows_.getArrayZ()->arrayAtIndexZ(uint32_t(assembledRow - scrollPosY_ + 1));
  U_map* tr = dom->newElement(S::tr.get());
  // The stripe follows the assembled row and not the place on screen, so a row keeps its colour
  // while it scrolls.
  if (assembledRow % 2 == 1) dom->setClass(tr, S::odd.get(), false);
  if (U_symbol* h = rowHighlight(highlights, row)) dom->setClass(tr, h, false);
  if (row && K_rowStoreApi::isRowSelected(row)) dom->setClass(tr, S::selected.get(), false);
  // The box's size is read just below and its cells further down, so it has to be brought up to
  // date first.
  updateBox();
  const bool singletonBox = boxActive_ && boxWidth_ == 1 && boxHeight_ == 1;
  const int32_t numberSlot = lineNumberColumnSlot();
  const uint32_t n = assembledColumns_->length();
  int32_t editSlot = -1;
  // editSlot stays -1 when another row is edited, and then no input is built here.
  if (cellEdit_.active() && cellEdit_.row() == assembledRow) assembledPosOfColumn(cellEdit_.column(), &editSlot);
  auto boxClasses = [&](U_map* node, int32_t column) {
    if (!boxActive_ || column < 0) return;
    if (isCellInBox(column, assembledRow)) {
      dom->setClass(node, S::boxed.get(), false);
      // A box of one cell is marked as singleton if its column can be edited; larger boxes are
      // just boxed.
      if (singletonBox && columnEditable_->valAtIndex(uint32_t(column)).isTruthy())
        dom->setClass(node, S::singleton.get(), false);
    }
  };
  for (uint32_t i = 0; i < n; ++i) {
    int32_t column = assembledColumns_->intAtIndex(i);
    U_val cell = cells ? cells->valAtIndex(i) : U_val();
    const bool pressedHere = pressedLookAt(column, assembledRow);
    const bool hoveredHere = hoveredAt(column, assembledRow);
    U_map* td = nullptr;
    // The edit cell comes before the other cases, so it replaces a text cell and a KML cell alike
    // and gets no box, pressed or hover classes.
    if (int32_t(i) == editSlot) {
      td = dom->newElement(S::td.get());
      U_map* input = dom->newElement(S::input.get());
      U_val action = U_val::newArray({U_val(S::handleDomEvent.get()), U_val(scriptObject_), U_val(S::event_.get())});
      dom->setAttribute(input, S::maxLength.get(), U_val(int32_t(K_tableCellEdit::kInputMaxLength)), false);
      dom->setAttribute(input, S::specialKeyDown.get(), action, false);
      dom->setAttribute(input, S::losingFocus.get(), action, false);
      dom->setAttribute(input, S::type.get(), U_val(S::text.get()), false);
      // While the same edit goes on the old input holds what was typed since, so its value,
      // selection and scroll position win over the text in cellEdit_. Optional attributes are
      // copied only when defined, so the new input doesn't gain undefined ones.
      if (previousInput) {
        U_val v;
        nodeAttribute(previousInput, S::value.get(), &v);
        dom->setAttribute(input, S::value.get(), v, false);
        for (U_symbol* name :
             {S::textSelectionExtendFrom.get(), S::textSelectionExtendTo.get(), S::textScrollPosition.get(),
              S::textSelectionNonDirectionalMinMax.get(), S::backupValue.get(), S::capture.get()}) {
          U_val a;
          if (nodeAttribute(previousInput, name, &a) == Ok && a.isDefined()) dom->setAttribute(input, name, a, false);
        }
      } else {
        dom->setAttribute(input, S::value.get(), cellEdit_.text().isDefined() ? cellEdit_.text() : U_val::newText(u""),
                          false);
        dom->setAttribute(input, S::backupValue.get(), cellEdit_.backupText(), false);
      }
      dom->appendChild(td, input);
      // A rebuilt input keeps the caret and selection copied above.
      if (!previousInput) dom->setFocus(input, cellEdit_.focus());
      else if (nodeHasClass(previousInput, S::focus.get())) dom->setClass(input, S::focus.get(), false);
      K_domApi::releaseNode(&input);
      dom->setClass(td, S::editCell.get(), false);
    } else if (isText(cell) || !cell.isArray()) {
      td = dom->newElement(S::td.get());
      boxClasses(td, column);
      if (int32_t(i) == numberSlot) dom->setClass(td, S::lineNumber.get(), false);
      if (pressedHere) dom->setClass(td, S::pressed.get(), false);
      if (hoveredHere) dom->setClass(td, S::hoveredOver.get(), false);
      // A cell that is neither text nor an array leaves its td empty; refillDataRow does the same.
      U_map* text = isText(cell) ? dom->newTextNode(cell) : nullptr;
      if (text && dom->appendChild(td, text) != Ok) K_domApi::releaseNode(&text);
      K_domApi::releaseNode(&text);
    } else {
      td = dom->newNodeFromKml(cell, false);
      // A cell that yields no node leaves the row one child short. refillDataRow compares the
      // child count with the slots and so won't refill such a row.
      if (!td) continue;
      if (pressedHere) dom->setClass(td, S::pressed.get(), false);
      if (hoveredHere) dom->setClass(td, S::hoveredOver.get(), false);
      // The node from KML may have another tag. Pressed and hover classes go on it anyway, but the
      // box classes need a td.
      if (nodeTag(td) == S::td.get()) boxClasses(td, column);
    }
    if (dom->appendChild(tr, td) != Ok) K_domApi::releaseNode(&td);
    K_domApi::releaseNode(&td);
  }
  return tr;
}

// Works in two passes. The first checks the row and all its cells and changes nothing, so a false
// answer leaves the row whole for the caller to replace; the second writes and can no longer turn
// back.
bool K_table::refillDataRow(K_domApi* dom, U_map* tr, int32_t assembledRow, U_map* highlights) {
  U_array* rows = assembledRows();
  U_map* row = rows ? rows->mapAtIndexZ(uint32_t(assembledRow)) : nullptr;
  U_array* cells = formattedRows_.getArrayZ()->arrayAtIndexZ(uint32_t(assembledRow - scrollPosY_ + 1));
  const uint32_t n = assembledColumns_->length();
  if (!cells || nodeTag(tr) != S::tr.get() || nodeNumChildren(tr) != n || !holdsOnlyClasses(tr)) return false;
  // The edited row needs an input with its attributes, which only newDataRow builds.
  if (cellEdit_.active() && cellEdit_.row() == assembledRow) return false;
  // The classes newDataRow sets, in its order.
  const ClassList rowClasses = {assembledRow % 2 == 1 ? S::odd.get() : nullptr, rowHighlight(highlights, row),
                                row && K_rowStoreApi::isRowSelected(row) ? S::selected.get() : nullptr, nullptr,
                                nullptr};
  if (!canTakeClasses(tr, rowClasses)) return false;
  updateBox();
  const bool singletonBox = boxActive_ && boxWidth_ == 1 && boxHeight_ == 1;
  const int32_t numberSlot = lineNumberColumnSlot();
  // The classes worked out while checking are kept for the writing pass, so both passes use the
  // same ones.
  std::vector<ClassList> cellClasses(n);
  for (uint32_t i = 0; i < n; ++i) {
    U_map* td = nodeChildAt(tr, i);
    // Only a td with no child or a single text node can be refilled. One that held KML or an input
    // doesn't pass.
    if (nodeTag(td) != S::td.get() || nodeNumChildren(td) > 1 || !holdsOnlyClasses(td)) return false;
    U_map* text = nodeFirstChild(td);
    if (text && nodeTag(text) != S::tx_hash_hash_text.get()) return false;
    U_val cell = cells->valAtIndex(i);
    if (!isText(cell) && cell.isArray()) return false;
    const int32_t column = assembledColumns_->intAtIndex(i);
    const bool pressedHere = pressedLookAt(column, assembledRow);
    const bool hoveredHere = hoveredAt(column, assembledRow);
    const bool boxed = boxActive_ && column >= 0 && isCellInBox(column, assembledRow);
    const bool singleton = boxed && singletonBox && columnEditable_->valAtIndex(uint32_t(column)).isTruthy();
    cellClasses[i] = {boxed ? S::boxed.get() : nullptr, singleton ? S::singleton.get() : nullptr,
                      int32_t(i) == numberSlot ? S::lineNumber.get() : nullptr,
                      pressedHere ? S::pressed.get() : nullptr, hoveredHere ? S::hoveredOver.get() : nullptr};
    if (!canTakeClasses(td, cellClasses[i])) return false;
  }
  setOnlyClasses(dom, tr, rowClasses);
  for (uint32_t i = 0; i < n; ++i) {
    const U_val cell = cells->valAtIndex(i);
    U_map* td = nodeChildAt(tr, i);
    setOnlyClasses(dom, td, cellClasses[i]);
    U_map* old = nodeFirstChild(td);
    if (!isText(cell)) {
      if (old) dom->removeChild(td, &old);
      continue;
    }
    // A text that is already right keeps its node, so repeated values cost nothing when the table
    // scrolls.
    if (old && holdsCellText(old, cell)) continue;
    U_map* text = dom->newTextNode(cell);
    if (old) dom->removeChild(td, &old);
    if (text) dom->appendChild(td, text);
    K_domApi::releaseNode(&text);
  }
  return true;
}

void K_table::refreshRows(K_domApi* dom, U_map* tbody, U_array* flags, int32_t previousScrollPos,
                          U_map* previousInput) {
  U_val holder;
  U_map* highlights = highlightMap(&holder);
  U_array* formatted = formattedRows_.getArrayZ();
  U_array* rows = assembledRows();
  const int32_t count = int32_t(rows ? rows->length() : 0);
  // R counts the formatted data rows, blank ones included, and S_ the data rows now in the tbody.
  // A fresh tbody has no header yet, so S_ is -1 and no row can be kept.
  const int32_t R = int32_t(formatted->length()) - 1;
  const int32_t S_ = int32_t(nodeNumChildren(tbody)) - 1;
  const int32_t P = scrollPosY_, Q = previousScrollPos;
  int32_t insert = 0, remove = 0, keep = 0;
  // P is the new scroll position and Q the one the DOM rows show. With R and S_ both 5, going from
  // 10 to 8 inserts 2 rows on top and keeps 3; going from 10 to 12 removes 2 and keeps 3. A jump
  // of 5 or more keeps none.
  if (P < Q) {
    const int32_t d = Q - P;
    if (d < R && S_ > 0) insert = d, keep = std::min(R - d, S_);
  } else {
    const int32_t d = P - Q;
    if (d < S_ && R > 0) remove = d, keep = std::min(S_ - d, R);
  }
  // Index 1 each time: the rows below move up after every removal, and the header stays at 0.
  for (int32_t i = 0; i < remove; ++i) dom->removeChildAt(tbody, 1);
  auto flagClear = [&](int32_t k) {
    // A row without a flag counts as flagged, which is how an empty array rebuilds everything. A
    // flag is clear if it is false or an integer with bit 0 unset; any other value rebuilds the
    // row.
    if (k < 0 || uint32_t(k) >= flags->length()) return false;
    U_val v = flags->valAtIndex(uint32_t(k));
    return v.isBool() ? !v.isTruthy() : !(v.isInt() && (v.getIntZ() & 1));
  };
  int32_t built = 0;
  bool refilled = false;
  for (int32_t k = 0; k <= R; ++k) {
    if (k == 0) {
      if (!(flagClear(0) && nodeNumChildren(tbody) > 0)) {
        U_map* header = newHeaderRow(dom);
        U_map* old = nodeChildAt(tbody, 0);
        if (old) dom->replaceChild(tbody, &old, header);
        else dom->appendChild(tbody, header);
        K_domApi::releaseNode(&header);
      }
      built = 1;
      continue;
    }
    const int32_t j = k - 1, A = P + j;
    // The formatted rows may go on with blank filler, but the DOM ends with the last assembled
    // row.
    if (A >= count) break;
    // The flags still have the numbering from before the scroll. After scrolling down by 2, DOM
    // row 1 is the old row 3, so flag 1 - 0 + 2 = 3 is the one to ask.
    if (j >= insert && j < insert + keep && flagClear(k - insert + remove)) {
      U_map* existing = nodeChildAt(tbody, uint32_t(k));
      if (existing && highlightStillRight(existing, rowHighlight(highlights, rows->mapAtIndexZ(uint32_t(A))))) {
        built = k + 1;
        continue;
      }
    }
    // A row that showed another one takes this one's cells in place.
    if (j >= insert + keep) {
      U_map* old = nodeChildAt(tbody, uint32_t(k));
      if (old && refillDataRow(dom, old, A, highlights)) {
        refilled = true;
        built = k + 1;
        continue;
      }
    }
    // Reached by rows scrolled in at the top, kept rows that are flagged or have the wrong
    // highlight, and rows that couldn't be refilled. previousInput matters just to the row with
    // the edit cell.
    U_map* tr = newDataRow(dom, A, highlights, previousInput);
    if (j < insert) {
      // Inserting at k pushes the kept rows down to the places the numbering above expects; any
      // surplus at the bottom is cut after the loop.
      dom->insertChildAt(tbody, tr, uint32_t(k));
    } else if (U_map* old = nodeChildAt(tbody, uint32_t(k))) {
      dom->replaceChild(tbody, &old, tr);
    } else {
      dom->appendChild(tbody, tr);
    }
    K_domApi::releaseNode(&tr);
    built = k + 1;
  }
  // The flags now match the DOM again: one clear entry for the header and each row built, ready
  // for the owner to mark rows in.
  flags->setLength(0);
  for (int32_t k = 0; k < built; ++k) flags->pushInt(0);
  // Removed from the end, so the indexes still to be visited don't shift.
  for (int32_t k = int32_t(nodeNumChildren(tbody)) - 1; k >= built; --k) dom->removeChildAt(tbody, uint32_t(k));
  // Classes set in place are counted as the rows they stand for would be.
  if (refilled) dom->invalidateAll(true);
}

U_map* K_table::newDomTableElementAndLastDomRowFlags(K_domApi* dom, U_array* flags, int32_t* assemblyCount,
                                                     int32_t* scrollPos) {
  // Answers null without touching the flags or the two numbers. On success the caller owns the
  // element and hands the flags and numbers back to updateDomTable.
  if (!dom || !flags) return nullptr;
  updateFormattedRows();
  U_map* table = dom->newElement(S::table.get());
  dom->setAttribute(table, S::creator.get(), U_val(static_cast<void*>(this)), false);
  // With selection mode none the table gets no input actions at all.
  if (selectionMode_ != S::none.get()) {
    U_val action = U_val::newArray({U_val(S::handleDomEvent.get()), U_val(scriptObject_), U_val(S::event_.get())});
    for (U_symbol* name :
         {S::buttonDown.get(), S::rightButtonDown.get(), S::cursorPosition.get(), S::buttonStateUp.get(),
          S::scrollWheelDelta.get(), S::specialKeyDown.get(), S::character.get()})
      dom->setAttribute(table, name, action, false);
  }
  U_map* tbody = dom->newElement(S::tbody.get());
  // Old flags would describe another tbody. Emptying them makes refreshRows build every row, and
  // the equal scroll positions rule out any shift.
  flags->setLength(0);
  refreshRows(dom, tbody, flags, scrollPosY_, nullptr);
  dom->appendChild(table, tbody);
  K_domApi::releaseNode(&tbody);
  // updateDomTable looks for an existing input only while this is set, so what is typed into the
  // input just built can pass to its successor.
  cellEdit_.setInputReusable(true);
  *assemblyCount = assemblyCount_;
  *scrollPos = scrollPosY_;
  return table;
}

int K_table::updateDomTable(K_domApi* dom, U_map* element, U_array* flags, int32_t* assemblyCount, int32_t* scrollPos) {
  U_map* tbody = element ? nodeFirstChild(element) : nullptr;
  // Answers 1 before anything is changed, also when the element has no first child to serve as the
  // tbody.
  if (!dom || !tbody || !flags) return 1;
  U_map* previousInput = cellEdit_.inputReusable() ? dom->findNodeWithTag(tbody, S::input.get()) : nullptr;
  // The previous input leaves with its row: keep it alive while it is read.
  U_val inputHold = previousInput ? U_val(previousInput) : U_val();
  updateFormattedRows();
  // After a new assembly a DOM row may stand for a different row, so the flags no longer say what
  // changed; emptying them forces a full rebuild.
  if (assemblyCount_ != *assemblyCount) {
    flags->setLength(0);
    *assemblyCount = assemblyCount_;
  }
  if (flags->length() == 0) {
    // A full rebuild fills a tbody off the document and swaps it in at the end, so the old rows
    // aren't altered one by one.
    U_map* fresh = dom->newElement(S::tbody.get());
    refreshRows(dom, fresh, flags, scrollPosY_, previousInput);
    dom->replaceChild(element, &tbody, fresh);
    K_domApi::releaseNode(&fresh);
  } else {
    // *scrollPos must still be the position the DOM rows were built for, since the shift is worked
    // out from it. It takes the new position afterwards.
    refreshRows(dom, tbody, flags, *scrollPos, previousInput);
  }
  *scrollPos = scrollPosY_;
  cellEdit_.setInputReusable(true);
  return Ok;
}

// ---- Scroll bar ------------------------------------------------------------------------

void K_table::updateScrollBars(K_domApi* dom, U_map* scrollPanel) {
  // The panel is stored even when it is null, which drops the former one; the handler is attached
  // only when both document and panel are there.
  input_.setScrollBarNode(scrollPanel);
  if (dom && scrollPanel) dom->attachScrollBarHandler(S::handleDomEvent.get(), scrollPanel, scriptObject_, true);
}

int K_table::setScrollBarPosition(K_domApi* dom, U_map* bar, double minimumThumbFraction) {
  if (!dom || !bar) return 1;
  U_array* rows = assembledRows();
  // The total is the assembled rows plus 2. With 100 rows and tableRectY_ 20 it is 102, and the
  // position is held to at most 82. With 5 rows the total is 7, shown is cut to 7 and the position
  // to 0, so the thumb covers the whole range.
  const double total = 1.0 + (rows ? rows->length() : 0) + 1.0;
  const double shown = std::min(double(tableRectY_), total);
  return dom->setVerticalScrollBarPosition(bar, minimumThumbFraction, std::min(double(scrollPosY_), total - shown),
                                           shown, total);
}
