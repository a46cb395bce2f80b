// A table printed as PDF pages: the page settings, the plan that cuts the
// assembled rows into pages (at the blueprint's break keys and where a page
// is full), the page frame with the report title, the section title, the
// show's information and the page number above the table's own header and
// rows, and the print that renders each page through the platform's printer.
//
// The table is borrowed from its window for the print: the scopes of
// vey_session_print_scopes.h put it back (attachment, print flags, blueprint,
// rows in view) on every path, failures included. A document that failed
// half way is ended unwritten.
#include "app/session/printing/vey_session_printing.h"

#include <cmath>
#include <set>
#include <string>

#include "app/addressing/vey_table_cells.h"
#include "app/session/printing/vey_session_print_scopes.h"
#include "app/session/vey_edit_session.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_pdf_creator_api.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "k/window/k_printer_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using Vey_printNodes::appendOwned;
using Vey_printNodes::isBlank;
using Vey_printNodes::textElement;

namespace {

constexpr double kPrintDpi = 300;
// These distances are in points, except the title block, which is in ems. newTablePageStyleRules
// repeats them as plain numbers (9.9, 18, 26, 8, and 52 for both side margins), so a change here
// must be made there too. Otherwise the plan counts rows for a different page than the one the
// style rules lay out.
constexpr double kTitleBlockEm = 9.9;
constexpr double kSpaceAboveTitle = 18, kSideMargin = 26, kSpaceAboveTable = 8, kScrollBarWidth = 14;

// A wide text or a text array (not a symbol).
bool isTextValue(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

// The text of a text or symbol value; empty for anything else.
std::u16string textOf(const U_val& v) {
  if (isTextValue(v)) return v.getWcsPermissive();
  if (v.isSymbol()) return v.getSymbolZ()->name_;
  return u"";
}

// Cuts at either kind of slash, so "/shows/summer" gives "summer". A path ending in a slash gives
// an empty text, which the print then replaces with its unnamed-show title.
std::u16string lastPathComponent(const std::u16string& path) {
  size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The values the break test compares: an integer and a real by number,
// texts by their characters, shared objects by the object they hold.
bool sameBreakValue(const U_val& a, const U_val& b) {
  // Two missing values count as equal, so neighbouring rows that both lack a break value stay on
  // one page. A missing value beside a present one falls through to the last comparison.
  if (a.isUndefined() && b.isUndefined()) return true;
  if (a.isNumber() && b.isNumber()) {
    double x = 0, y = 0;
    a.doublePermissive(&x);
    b.doublePermissive(&y);
    return x == y;
  }
  if (isTextValue(a) && isTextValue(b)) return std::u16string(a.getWcsPermissive()) == b.getWcsPermissive();
  if (a.isBool() && b.isBool()) return a.isTruthy() == b.isTruthy();
  return a == b;
}

// The blueprint's page break is a list of key lists: index 0 holds the columns whose change starts
// a new page, index 1 the columns named in the section title. A text is an array too and is
// refused here. Null means no such list, which the callers take as no break and no title.
U_array* keysAt(U_array* pageBreak, uint32_t index) {
  if (!pageBreak || index >= pageBreak->length()) return nullptr;
  U_val keys = pageBreak->valAtIndex(index);
  return keys.isArray() && !keys.getArrayZ()->isString() ? keys.getArrayZ() : nullptr;
}

}  // namespace

// ---- Vey_detachedTableScope -----------------------------------------------------------------

Vey_detachedTableScope::Vey_detachedTableScope(K_table* table, K_domApi* document, K_callbackHandlerApi* handler)
    : table_(table), document_(document), handler_(handler) {
  // The table is cut off from its document and handler before anything else changes. The
  // destructor puts back the pointers given to the constructor, not ones read from the table, so
  // the caller must pass the document and handler the table really has.
  table_->setTableDom(nullptr);
  table_->setInvalidatedDom(nullptr);
  table_->setAssemblyCallbackHandler(nullptr);
  for (int i = 0; i < 3; ++i) {
    // Each flag is saved before it is overwritten, since the destructor restores from these
    // copies.
    flags_[i] = table_->printFlag(i);
    table_->setPrintFlag(i, U_val(true));
  }
}

// The document and handler are attached again before the closing invalidate, so that call finds
// the table wired to its window. The table must outlive this scope.
Vey_detachedTableScope::~Vey_detachedTableScope() {
  table_->setTableDom(document_);
  table_->setInvalidatedDom(document_);
  table_->setAssemblyCallbackHandler(handler_);
  for (int i = 0; i < 3; ++i) table_->setPrintFlag(i, flags_[i]);
  table_->invalidate(4, false, false);
}

// ---- The page plan ------------------------------------------------------------------------------

// To the nearest pixel, a tie to the even one: 3 points are 12.5 pixels and
// print as 12 (2.88 points), 10 points are 41.67 and print as 42 (10.08).
double Vey_sessionPrinting::printPixels(double points) {
  // The result is in points again, moved onto the 300 dpi pixel grid. The tie rule comes from
  // nearbyint under the default rounding mode; another mode would change the planned row heights.
  const double perPoint = kPrintDpi / 72.0;
  return std::nearbyint(points * perPoint) / perPoint;
}

// Answers whether a page must end between two neighbouring rows: one differing break column is
// enough. Without break keys, a table or either row the answer is no, leaving only the page's
// capacity to end pages.
bool Vey_sessionPrinting::rowsDifferInBreakColumns(U_array* pageBreak, U_map* previous, U_map* row) {
  U_array* keys = keysAt(pageBreak, 0);
  if (!keys || !previous || !row || !s_.table()) return false;
  for (uint32_t i = 0; i < keys->length(); ++i) {
    U_val key = keys->valAtIndex(i);
    uint32_t column = 0;
    // A key that is not a symbol or names no column of this table is passed over, so it can't
    // force a break.
    if (!key.isSymbol() || s_.table()->columnIndexOfKey(key.getSymbolZ(), &column) != Ok) continue;
    if (!sameBreakValue(previous->valAtKey(key.getSymbolZ()), row->valAtKey(key.getSymbolZ()))) return true;
  }
  return false;
}

// Builds a text such as "Position: North, Cue: 12" from the title columns, using the table's own
// formatting of the cells. A column with a blank name or blank value is left out whole, so no
// label stands without a value. The result may be empty.
std::u16string Vey_sessionPrinting::pageSectionTitle(U_array* pageBreak, U_map* row) {
  std::u16string out;
  U_array* keys = keysAt(pageBreak, 1);
  if (!keys || !row || !s_.table()) return out;
  for (uint32_t i = 0; i < keys->length(); ++i) {
    U_val key = keys->valAtIndex(i);
    uint32_t column = 0;
    if (!key.isSymbol() || s_.table()->columnIndexOfKey(key.getSymbolZ(), &column) != Ok) continue;
    U_val title(false, s_.table()->newTranslatedColumnName(key.getSymbolZ()));
    if (!isTextValue(title) || isBlank(title.getWcsPermissive())) continue;
    std::u16string text = textOf(s_.table()->formattedCellValue(row, column, row->valAtKey(key.getSymbolZ())));
    if (isBlank(text)) continue;
    if (!out.empty()) out += u", ";
    out += title.getWcsPermissive();
    out += u": ";
    out += text;
  }
  return out;
}

// Works out the page measures in points, then cuts the assembled rows into pages. The plan is
// built in a local and moved out at the end, so a return of 1 leaves the caller's plan untouched.
// The em is read from the printer and must therefore be set on it beforehand.
int Vey_sessionPrinting::planTablePages(K_printerApi* printer, int32_t orientation, int32_t sizeKind,
                                        U_array* pageBreak, double padding, TablePagePlan* out) {
  if (!out || !s_.table()) return 1;
  TablePagePlan plan;
  const double e = printer ? printer->emToPoints() : 10;
  plan.em = e;
  plan.resolution = kPrintDpi;
  plan.pageWidth = pagePointsWidth(sizeKind, orientation, -1, -1);
  plan.pageHeight = pagePointsHeight(sizeKind, orientation, -1, -1);
  // Room for one padded line plus 8 points: with an em of 10 and padding 0.3 it is 13 + 8 = 21.
  // The same number becomes the table's bottom margin in the style rules.
  plan.bottomSpace = std::ceil((1 + padding) * e) + 8;
  auto px = printPixels;
  const double contentHeight =
      plan.pageHeight - kTitleBlockEm * e - kSpaceAboveTitle - px(kSpaceAboveTable) - px(plan.bottomSpace);
  // Each part is rounded to pixels by itself and then summed, as rounding the sum would drift over
  // a full page. With an em of 10 the header is 4 + 2 * 31 + 42 = 108 pixels, or 25.92 points.
  // With padding 0.3 a row is 4 + 2 * 12 + 42 = 70 pixels, or 16.8 points.
  const double header = px(1) + 2 * px(0.75 * e) + px(e);
  const double row = px(1) + 2 * px(padding * e) + px(e);
  // Both side margins and the scroll bar's width come off the page: a page 792 points wide leaves
  // 792 - 51.84 - 13.92 = 726.24 for the columns.
  plan.contentWidth = plan.pageWidth - 2 * px(kSideMargin) - px(kScrollBarWidth);
  // This count runs ahead of the whole rows that fit, and the capacity below takes 2 off again. If
  // 440.04 points remain under the header and a row takes 16.8, the quotient is 26.19, the count
  // 28 and the capacity 26. An exact quotient of 26 gives a capacity of 25, one row to spare.
  plan.rowsThatFit =
      contentHeight > header && row >= 0.000001 ? int32_t(std::ceil((contentHeight - header) / row)) + 1 : 1;

  U_array* rows = s_.table()->assembledRows();
  const uint32_t count = rows ? rows->length() : 0;
  // The three lists grow together, so one page index serves them all. The section title is taken
  // from the page's first row; a title column that is not also a break column may change further
  // down the page without showing there.
  auto closePage = [&](int32_t first, int32_t n) {
    plan.rowCounts.push_back(n);
    plan.firstRows.push_back(first);
    plan.sectionTitles.push_back(n > 0 ? pageSectionTitle(pageBreak, rows->mapAtIndexZ(uint32_t(first))) : u"");
  };
  // An empty table, or a page with too little height for a positive capacity, still gets one page,
  // planned with no rows and no section title. The page loop therefore has at least one page to
  // print.
  if (plan.rowsThatFit <= 2 || count == 0) {
    plan.rowCounts.push_back(0);
    plan.firstRows.push_back(0);
    plan.sectionTitles.push_back(u"");
  } else {
    const int32_t capacity = plan.rowsThatFit - 2;
    int32_t first = 0, onPage = 0;
    for (uint32_t i = 0; i < count; ++i) {
      // Each row is compared with the one before it, and the page is closed before the new row is
      // counted. With a capacity of 26, 30 rows without breaks give pages of 26 and 4, starting at
      // rows 0 and 26; a break at row 10 gives 10 and 20 instead. The test on i keeps the first
      // row from closing an empty page and reading row -1.
      if (i > 0 &&
          (onPage >= capacity || rowsDifferInBreakColumns(pageBreak, rows->mapAtIndexZ(i - 1), rows->mapAtIndexZ(i)))) {
        closePage(first, onPage);
        first = int32_t(i);
        onPage = 0;
      }
      ++onPage;
    }
    // The loop closes a page only when a later row needs a new one, so the last page is closed
    // here. It holds at least one row.
    closePage(first, onPage);
  }
  plan.pageCount = int32_t(plan.rowCounts.size());
  *out = std::move(plan);
  return Ok;
}

// ---- The page frame and its rules -------------------------------------------------------------

namespace {

std::u16string valueText(U_map* values, U_symbol* key) { return values ? textOf(values->valAtKey(key)) : u""; }

}  // namespace

// Builds the element tree for one page from the values map and the rows the table currently has in
// view, so the caller must set the visible rows first. pageIndex counts from zero. Returns null
// without a document or a table.
U_map* Vey_sessionPrinting::tablePageFrame(K_domApi* document, const TablePagePlan& plan, U_map* values,
                                           int32_t pageIndex, bool hasShow) {
  if (!document || !s_.table()) return nullptr;
  // A fresh array for every page, kept in a member so that it outlasts this call and is still
  // there while the page is rendered.
  printDomRows_ = U_val::newArray();
  int32_t assemblyCount = -1, scrollPos = 0;
  U_map* table =
      s_.table()->newDomTableElementAndLastDomRowFlags(document, printDomRows_.getArrayZ(), &assemblyCount, &scrollPos);
  auto localized = [this](const char16_t* text) {
    // When no translation is found, the text itself is used without its first two characters, the
    // "||" mark. Every text passed in must therefore begin with that mark.
    U_val t(false, s_.app() ? s_.app()->newLocalized(text) : nullptr);
    return isTextValue(t) ? std::u16string(t.getWcsPermissive()) : std::u16string(text + 2);
  };
  auto shown = [&](U_symbol* key) { return hasShow ? valueText(values, key) : std::u16string(u" "); };

  // The page-only style rules are scoped to these two classes. A page root with another class
  // would keep the side padding and panel padding that those rules remove.
  U_symbol* kmlClass = s_.kind() == Vey_tables::KindParts ? S::partButtonView.get() : S::scriptView.get();
  U_map* root = document->newElementWithClass(S::kml.get(), kmlClass);
  U_map* body = document->newElement(S::body.get());
  U_map* topPanel = document->newElementWithClass(S::n_div.get(), S::topPanel.get());
  U_map* header = document->newElementWithClass(S::n_div.get(), S::header.get());
  U_map* info = document->newElementWithClass(S::span.get(), S::info.get());
  appendOwned(document, info,
              textElement(document, S::n_div.get(), S::infoMajorRow.get(),
                          valueText(values, S::showNameOrAugmentedFilename.get())));
  // There are four rows whether or not the fields are filled, because the header's fixed height
  // counts on four. Without a show, the three optional rows hold single spaces and the date row
  // has the shorter label.
  const std::u16string minor[4][2] = {
      {localized(hasShow ? u"||Show date" : u"||Date"), valueText(values, S::showDateOrCurrentDate.get())},
      {hasShow ? localized(u"||Location") : u" ", shown(S::showLocation.get())},
      {shown(S::showOptionalFieldName1.get()), shown(S::showOptionalFieldValue1.get())},
      {shown(S::showOptionalFieldName2.get()), shown(S::showOptionalFieldValue2.get())},
  };
  for (const auto& field : minor) {
    U_map* rowNode = document->newElementWithClass(S::n_div.get(), S::infoMinorRow.get());
    appendOwned(document, rowNode, textElement(document, S::span.get(), S::infoFieldName.get(), field[0]));
    appendOwned(document, rowNode, textElement(document, S::span.get(), S::infoFieldValue.get(), field[1]));
    appendOwned(document, info, rowNode);
  }
  appendOwned(document, header, info);
  // The first of three pages reads "1 / 3".
  U_val number(false, U::format(u"~p / ~p", pageIndex + 1, plan.pageCount));
  appendOwned(document, header,
              textElement(document, S::span.get(), S::pageNumber.get(), number.getArrayZ()->stringBuffer()));
  appendOwned(document, topPanel, header);
  appendOwned(document, topPanel,
              textElement(document, S::n_div.get(), S::title1.get(), valueText(values, S::reportTitle.get())));
  appendOwned(document, topPanel,
              textElement(document, S::n_div.get(), S::title2.get(), valueText(values, S::sectionTitle.get())));
  appendOwned(document, body, topPanel);
  if (table) appendOwned(document, body, table);
  appendOwned(document, root, body);
  return root;
}

// Fills the four rule texts with the page's measures and joins them into one list. The arguments
// are matched to the ~p marks by position, so a mark added to or removed from a text needs the
// same change in its argument list below.
U_array* Vey_sessionPrinting::newTablePageStyleRules(double bottomSpace, double p) {
  // clang-format off
  const char16_t* frame =
      u"[[table {[marginSizePrp [~p ~p ~p ~p]]}]]";
  const char16_t* panel =
      u"[[tr {[backgroundColor transparent][fontColor \"000\"]}][tr [odd] {[backgroundColor \"ccc\"]}]"
      u"[td {[fontColor \"000\"][backgroundColor transparent][innerBorderSizePrp 0]}]"
      u"[td [scope odd] {[backgroundColor \"ccc\"]}][td [scope insertButton ]{[backgroundColor \"000\"]}]"
      u"[th {[fontColor \"aaa\"][backgroundColor transparent][innerBorderSizePrp [0 0 1 0]] [innerBorderColor \"000\"]}]"
      u"[div [topPanel] {[marginSizePrp [~p ~p 0 ~p]][heightRemp ~p][widthDifferencePrp ~p]}]"
      u"[div [header] {[marginSize 0][heightRem ~p]}]"
      u"[span [info] {[boxSizing borderBox][display inlineBlock] [widthDifferenceRemp 10]}]"
      u"[div [infoMajorRow] {[boxSizing borderBox][paddingSizeRem [0 0 ~p 0]][heightRem ~p][fontSizeRem ~p]}]]";
  const char16_t* fields =
      u"[[div [infoMinorRow] {}]"
      u"[span [infoFieldName] {[boxSizing borderBox][paddingSizeRem [0 0 ~p 0]][display inlineBlock][heightRem ~p]"
      u"[fontSizeRem ~p][widthRem 8]}]"
      u"[span [infoFieldValue] {[fontWeight normal][fontColor \"aaa\"][fontSizeRem ~p]}]"
      u"[div [title1] {[paddingSizeRem [0 0 ~p 0]][fontSizeRem ~p][textAlign center]}]"
      u"[div [title2] {[paddingSizeRem [0 0 ~p 0]][fontSizeRem ~p]}]"
      u"[span [pageNumber] {[boxSizing borderBox][display inlineBlock] [widthRemp 10][textAlign right]}]]";
  const char16_t* cells =
      u"[[span[ insertButtonIconContainer ]{[widthRem ~p] [heightRemp ~p] }]"
      u"[span[ insertButtonIcon ]{[widthRem ~p] [heightRemp ~p] }]"
      u"[td [antiScope insertButton] {[paddingSizeRemp [~p .1 ~p .1]]}]"
      u"[td [scope addressLocked] {[fontWeight normal][backgroundImageData undefined]}]"
      u"[td [scope hidden] {[fontWeight normal][backgroundImageData undefined]}]]";
  // clang-format on
  const double icon = 2 * p + 1;
  // The heights add up to the 9.9 em title block. The major row's 1.8 and four minor rows of 1.2
  // make the header's 6.6. The two titles' font sizes and bottom paddings, 1.6 + 0.2 + 1.3 + 0.2,
  // make the other 3.3. The icon's side is a line of text plus the padding above and below it, 1.6
  // em for a padding of 0.3, as high as a text cell without its border.
  U_val texts[4] = {
      U_val(false, U::format(frame, 8.0, 26.0, bottomSpace, 26.0)),
      U_val(false, U::format(panel, 18.0, 26.0, 26.0, 9.9, 52.0, 6.6, 0.4, 1.8, 1.4)),
      U_val(false, U::format(fields, 0.2, 1.2, 1.0, 1.0, 0.2, 1.6, 0.2, 1.3)),
      U_val(false, U::format(cells, icon, icon, icon, icon, p, p)),
  };
  U_array* rules = new U_array;
  // Last, what the window's sheets give the session window and a page must
  // not have: the body's side padding and the top panel's padding, which
  // would push the section title out of the title block, and the padding of
  // an insert-button cell, whose icon fills the row's height alone (with
  // the padding the rows grow taller than the plan and the last rows of a
  // full page would fall off it).
  U_val pageOnly = U::read(
      u"[[body [scope scriptView] {[paddingSize 0]}][body [scope partButtonView] {[paddingSize 0]}]"
      u"[td [scope insertButton] {[paddingSize 0]}]"
      u"[div [scope scriptView] [topPanel] {[paddingSize 0]}]"
      u"[div [scope partButtonView] [topPanel] {[paddingSize 0]}]]");
  // Each text reads as a list of rules, and the rules are pushed singly so that the result is one
  // flat list. A text that doesn't read as a list adds nothing.
  for (const U_val& text : texts) {
    U_val read = U::read(text.getWcsPermissive());
    if (!read.isArray()) continue;
    for (uint32_t i = 0; i < read.getArrayZ()->length(); ++i) rules->push(read.getArrayZ()->valAtIndex(i));
  }
  for (uint32_t i = 0; pageOnly.isArray() && i < pageOnly.getArrayZ()->length(); ++i)
    rules->push(pageOnly.getArrayZ()->valAtIndex(i));
  return rules;
}

// ---- Effect icons ---------------------------------------------------------------------------

int Vey_sessionPrinting::prepareEffectIconsForRows(bool* outIconMissing) {
  // The flag is cleared before any early return, so the caller can rely on it even when nothing is
  // checked. The return value says only whether rendering was possible; whether an icon is missing
  // is told by the flag alone.
  if (outIconMissing) *outIconMissing = false;
  if (s_.kind() != Vey_tables::KindScript && s_.kind() != Vey_tables::KindParts) return 1;
  Vey_appApi* app = s_.app();
  // The parts the rows name: the show's, or for an effects collection's
  // parts table the collection's.
  U_map* parts = nullptr;
  // The collection is looked at first, and only for a parts table; a script table takes its parts
  // from the show.
  if (s_.kind() == Vey_tables::KindParts && s_.collection()) parts = s_.collection()->partNumberMap();
  else if (s_.show()) parts = s_.show()->tables().partNumbersMap();
  U_array* rows = s_.table() ? s_.table()->assembledRows() : nullptr;
  if (!app || !parts || !rows) return 1;
  // Icons are rendered with the master graphics context; without it the
  // rows print with the icons already made. Either way the icons still
  // missing are told, so that they print blank.
  const bool canRender = s_.platform() && s_.platform()->getRenderer();
  // Each icon once, named as the rows' icon cells name it, so that the
  // page shows the file rendered here.
  std::set<U_symbol*> done;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    const U_val number = row ? row->valAtKey(S::partNumber.get()) : U_val();
    U_map* part = number.isSymbol() ? parts->mapAtKey(number) : nullptr;
    Vey_functions::EffectIconInputs effect;
    if (!Vey_functions::effectIconInputsOfPart(part, &effect)) continue;
    const U_val icon = app->effectIconPath(effect.description, effect.sizeMeters, effect.durationSeconds,
                                           effect.heightMeters, effect.delaySeconds, -1);
    // The set is keyed by the icon's name, not by the part. Ten rows with the same effect cause
    // one render, and so do two parts whose effects share an icon name.
    if (!icon.isSymbol() || !done.insert(icon.getSymbolZ()).second) continue;
    // The last argument says whether a missing icon may be rendered now. The loop goes on after a
    // failure, so one bad icon doesn't keep the later ones from being made.
    const int there = app->renderEffectIconNow(icon, effect.description, effect.sizeMeters, effect.durationSeconds,
                                               effect.heightMeters, effect.delaySeconds, -1, canRender);
    if (there != Ok && outIconMissing) *outIconMissing = true;
  }
  return canRender ? Ok : 1;
}

// ---- The print ----------------------------------------------------------------------------------

namespace {

// The per-user setting, replaced by the blueprint's when that has one of the
// right kind.
U_val pageSetting(Vey_appApi* app, U_map* blueprint, U_symbol* key, bool (*rightKind)(const U_val&)) {
  // A blueprint value of the wrong kind is ignored and the user's setting stands. If that is of
  // the wrong kind too, an undefined value is returned and the caller's default applies.
  U_val chosen = app ? app->perUserSettingValue(key) : U_val();
  if (blueprint) {
    U_val own = blueprint->valAtKey(key);
    if (rightKind(own)) chosen = own;
  }
  return rightKind(chosen) ? chosen : U_val();
}

bool isSymbolValue(const U_val& v) { return v.isSymbol(); }
bool isNumberValue(const U_val& v) { return v.isNumber(); }
bool isListValue(const U_val& v) { return v.isArray() && !v.getArrayZ()->isString(); }

double clamped(const U_val& v, double fallback, double low, double high) {
  double d = fallback;
  if (v.isNumber()) v.doublePermissive(&d);
  // NaN must be caught before the range test: both comparisons are false for it and it would pass
  // straight through. For the range 0 to 2, a padding of 5 becomes 2 and one of -1 becomes 0.
  if (!std::isfinite(d)) d = fallback;
  return d < low ? low : d > high ? high : d;
}

}  // namespace

Vey_sessionPrinting::TablePageSettings Vey_sessionPrinting::tablePageSettings(U_map* blueprint) {
  Vey_appApi* app = s_.app();
  TablePageSettings s;
  U_val size = pageSetting(app, blueprint, S::pageSize.get(), isSymbolValue);
  // Only a4 gives size 2, and below only portrait gives orientation 1. Any other symbol, or no
  // setting, gives size 1 and orientation 2.
  s.sizeKind = size.isSymbol() && size.getSymbolZ() == S::a4.get() ? 2 : 1;
  U_val orientation = pageSetting(app, blueprint, S::pageOrientation.get(), isSymbolValue);
  s.orientation = orientation.isSymbol() && orientation.getSymbolZ() == S::portrait.get() ? 1 : 2;
  s.em = clamped(pageSetting(app, blueprint, S::emToPoints.get(), isNumberValue), 10, 2, 72);
  s.padding = clamped(pageSetting(app, blueprint, S::paddingRem.get(), isNumberValue), 0.3, 0, 2);
  // Break keys and title come from the blueprint alone; there is no per-user value behind them.
  // Without a blueprint, pages end only where they are full.
  if (blueprint && isListValue(blueprint->valAtKey(S::pageBreak.get())))
    s.pageBreak = blueprint->valAtKey(S::pageBreak.get());
  if (blueprint && blueprint->valAtKey(S::pageTitle.get()).isSymbol())
    s.title = blueprint->valAtKey(S::pageTitle.get()).getSymbolZ();
  return s;
}

// Clears the selection, prepares the icons, starts the document, plans the pages, then for each
// page moves the table's view and renders a frame around it. A failed page ends the loop, and the
// outcome goes through finish to writePdfPrint. Returns 1 if the print can't start.
int Vey_sessionPrinting::printTablePages(const char16_t* path, U_map* blueprint) {
  if (!s_.table() || !s_.platform() || !path) return 1;
  // 1. Nothing is printed selected.
  {
    K_tableChangeScope scope(s_.table());
    s_.table()->leaveBox();
    s_.table()->unselectAll();
  }
  bool iconMissing = false;
  // The return value is not needed: a print without rendered icons still goes ahead, and the flag
  // decides below how the icon cells are coloured.
  prepareEffectIconsForRows(&iconMissing);

  Vey_pdfPrint print(s_.platform()->createPrinter(), s_.languageSeen());
  if (!print.begun()) return 1;
  K_printerApi* printer = print.printer;
  K_domPdfCreatorApi* pdf = print.pdf;
  K_domApi* document = print.document;
  const TablePageSettings settings = tablePageSettings(blueprint);
  // This pointer is taken from settings, which must stay in scope for as long as the planning uses
  // it.
  U_array* pageBreak = settings.pageBreak.getArrayZ();

  // The results are declared outside the block so that the table is already back in its window
  // when the bytes are written.
  int status = Ok;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  {
    // Scopes end in reverse order: the blueprint is put back while the table is still detached,
    // and only then is the table attached and invalidated. Swapping the two lines would turn that
    // around.
    Vey_detachedTableScope detached(s_.table(), s_.dom(), &s_);
    Vey_scopedBlueprint scoped(&s_, blueprint);
    // Must come before the plan, which reads the em back from the printer for every height it
    // computes.
    printer->setEmToPoints(settings.em);
    TablePagePlan plan;
    planTablePages(printer, settings.orientation, settings.sizeKind, pageBreak, settings.padding, &plan);

    // The page values.
    U_val values = U_val::newMap();
    U_map* map = values.getMapZ();
    auto put = [map](U_symbol* key, const std::u16string& text) {
      // A blank text is not stored; the frame then finds no value under the key and prints an
      // empty text.
      if (!isBlank(text)) map->setAtKey(key, U_val::newText(text.c_str()));
    };
    U_val title(false, settings.title && s_.app() ? s_.app()->newLocalizedSymbolName(settings.title)
                                                  : (s_.app() ? s_.app()->newLocalized(u"||My Report") : nullptr));
    put(S::reportTitle.get(), isTextValue(title) ? title.getWcsPermissive() : u"My Report");
    if (s_.show()) {
      U_val v;
      // The name falls back in steps: the show's own name, then the last part of its file path,
      // then the unnamed-show text. Blank counts as missing at each step.
      std::u16string name = s_.show()->settings().perShowSettingValue(S::showName.get(), &v) == Ok ? textOf(v) : u"";
      if (isBlank(name)) {
        U_val file = s_.show()->filePath();
        name = isTextValue(file) ? lastPathComponent(file.getWcsPermissive()) : u"";
        if (isBlank(name)) {
          U_val unnamed(false, s_.app() ? s_.app()->newLocalized(u"||Unnamed show") : nullptr);
          name = isTextValue(unnamed) ? unnamed.getWcsPermissive() : u"Unnamed show";
        }
      }
      put(S::showNameOrAugmentedFilename.get(), name);
      // Cleared before each lookup so that a value from an earlier setting can't be carried into
      // the next field.
      v = U_val();
      if (s_.show()->settings().perShowSettingValue(S::showDate.get(), &v) == Ok)
        put(S::showDateOrCurrentDate.get(), textOf(v));
      for (U_symbol* key : {S::showLocation.get(), S::showOptionalFieldName1.get(), S::showOptionalFieldValue1.get(),
                            S::showOptionalFieldName2.get(), S::showOptionalFieldValue2.get()}) {
        v = U_val();
        if (s_.show()->settings().perShowSettingValue(key, &v) == Ok) put(key, textOf(v));
      }
    } else {
      if (s_.collection()) {
        char16_t buffer[256] = {0};
        s_.collection()->title(buffer, 256, false);
        put(S::showNameOrAugmentedFilename.get(), buffer);
      }
      put(S::showDateOrCurrentDate.get(), u"Today");
    }

    // 10. One row, then the columns fitted to the page.
    s_.table()->setNumVisibleRows(1);
    // Done once before the page loop, so that all pages share the same column widths. Widths that
    // already match the planned content width and em are left as they are.
    if (!s_.columns().fitMatches(plan.contentWidth, settings.em))
      s_.columns().fitColumnWidths(plan.contentWidth, settings.em);

    U_val sheets =
        U_val::newArray({U_val::newText(u"kml/k_scroll_bar_style.kss"), U_val::newText(u"kml/k_table_style01.kss"),
                         U_val::newText(u"kml/k_table_style01b.kss"), U_val::newText(u"kml/k_table_style01c.kss")});
    if (s_.kind() == Vey_tables::KindLayout) sheets.getArrayZ()->push(U_val::newText(u"kml/vey_rack_layout_style.kss"));
    U_val rules(false, newTablePageStyleRules(plan.bottomSpace, settings.padding));
    // The icon cells are black behind the icons, whose sky is black: under
    // an icon that could not be made the cell would print as a black
    // square. Then every icon cell prints on the page's own ground.
    if (iconMissing) {
      U_val blank = U::read(u"[[td [scope insertButton] {[backgroundColor transparent]}]]");
      for (uint32_t i = 0; blank.isArray() && i < blank.getArrayZ()->length(); ++i)
        rules.getArrayZ()->push(blank.getArrayZ()->valAtIndex(i));
    }

    bool allPages = true;
    for (int32_t page = 0; page < plan.pageCount; ++page) {
      // Set directly and not through put, which skips blank texts: a page without a section title
      // would otherwise show the title of the page before it.
      map->setAtKey(S::sectionTitle.get(), U_val::newText(plan.sectionTitles[size_t(page)].c_str()));
      if (pdf->beginPdfPage(settings.orientation, settings.sizeKind, 0, -1, -1) != Ok) {
        U_LOG(u"error from beginPdfPage()");
        allPages = false;
        break;
      }
      const int32_t first = plan.firstRows[size_t(page)];
      // The view gets one row more than the page's planned count, so 26 planned rows ask for 27.
      // The first row is set afterwards and read back, because the table may clamp it; a clamped
      // page is logged and still printed.
      s_.table()->setNumVisibleRows(plan.rowCounts[size_t(page)] + 1);
      s_.table()->setFirstVisibleRow(first);
      if (s_.table()->firstVisibleRow() != first) U_LOG(u"Table clamped while printing.");
      U_map* root = tablePageFrame(document, plan, map, page, s_.show() != nullptr);
      if (renderPrintPage(document, printer, root, rules.getArrayZ(), sheets) != Ok) {
        allPages = false;
        break;
      }
    }
    // Called after a failed page too, with allPages false, so the document is ended either way.
    // The last page's row elements are let go only after that.
    status = print.finish(allPages, &bytes, &length);
    printDomRows_ = U_val();
  }
  return writePdfPrint(path, status, bytes, length);
}
