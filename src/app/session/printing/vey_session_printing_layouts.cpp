// Site layout diagrams printed as PDF pages: the page plan (the whole site on
// one page, or one page a launch position with equipment placed at it), the
// page frame whose layout panel carries the picture a layout view draws for
// the page, and the print that renders each page through the platform's
// printer.
//
// Each page gets a layout view and a view state of its own, made through the
// application for that page and deleted after it, so the session window's
// map never moves. The print borrows the table as the table pages do
// (vey_session_print_scopes.h) and writes the finished document through the
// safe save; a document that failed half way is ended unwritten.
#include "app/session/printing/vey_session_printing.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/session/printing/vey_session_print_scopes.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_pdf_creator_api.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_printer_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using Vey_printNodes::appendOwned;
using Vey_printNodes::isBlank;
using Vey_printNodes::textElement;

namespace {

// 25.4 mm are 72 points; the page sizes below are in points, the margins in millimetres.
constexpr double kPointsPerMm = 72.0 / 25.4;
// Become about 28.3 points at the sides and bottom and 42.5 points for the header strip.
constexpr double kSideMarginMm = 10, kTopPanelMm = 15;
// The longest filter text a rack layout compares, in code units.
constexpr size_t kFilterCapacity = 100;

// Accepts a wide string or an array flagged as a string; a plain list is not text.
bool isTextValue(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

// The blueprint's filter text lower-cased (its first 100 units) and trimmed;
// empty without one.
std::u16string filterTextOf(U_map* blueprint) {
  U_val filter = blueprint ? blueprint->valAtKey(S::filter.get()) : U_val();
  if (!isTextValue(filter)) return u"";
  std::u16string text = filter.getWcsPermissive();
  // The cut comes before the trimming, so leading blanks use up part of the 100 units.
  if (text.size() > kFilterCapacity) text.resize(kFilterCapacity);
  U_string::toLowerCaseUnicodeInPlace(text.data());
  const size_t first = text.find_first_not_of(u" \t\r\n");
  // A filter of blanks alone counts as no filter and lets every position through.
  if (first == std::u16string::npos) return u"";
  const size_t last = text.find_last_not_of(u" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Tells whether the name contains the filter, ignoring case: "rail" is found in "Front Rail 2".
// The filter must already be lower-cased, as filterTextOf() leaves it, and position must not be
// null.
bool nameHolds(U_symbol* position, const std::u16string& filter) {
  if (filter.empty()) return true;
  // Works on a copy, because the symbol's own name is shared by all who use the symbol and must
  // keep its case.
  std::u16string name = position->name_;
  U_string::toLowerCaseUnicodeInPlace(name.data());
  return name.find(filter) != std::u16string::npos;
}

}  // namespace

// ---- The page plan ----------------------------------------------------------------------

int32_t Vey_sessionPrinting::numRowsAtPosition(U_symbol* position) {
  // No row store or a null position gives null here, and so a count of 0.
  U_array* rows = s_.rowStore() && position ? s_.rowStore()->rows() : nullptr;
  int32_t count = 0;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    // Compares symbols by pointer, not by spelling, and passes over null rows.
    if (row && row->symbolAtKey(S::position.get()) == position) ++count;
  }
  return count;
}

int Vey_sessionPrinting::planSiteLayoutPages(int32_t orientation, int32_t sizeKind, U_map* blueprint,
                                             SiteLayoutPagePlan* out) {
  if (!out) return 1;
  SiteLayoutPagePlan plan;
  // Only the rack layout format makes a page for each position; any other format, or no blueprint,
  // gets the single page of the whole site.
  if (blueprint && blueprint->symbolAtKey(S::format.get()) == S::rackLayout.get()) {
    const std::u16string filter = filterTextOf(blueprint);
    // The names come from the positions table and the equipment from the layout table, each held
    // by a session of its own. Without a show, or if either session is missing, no position is
    // kept and the plan has 0 pages.
    Vey_editSession* positions = s_.show() ? s_.rowInsertion().siblingSession(Vey_tables::KindPositions) : nullptr;
    Vey_editSession* layout = s_.show() ? s_.rowInsertion().siblingSession(Vey_tables::KindLayout) : nullptr;
    U_array* rows = positions && positions->rowStore() ? positions->rowStore()->rows() : nullptr;
    U_val kept = U_val::newArray();
    for (uint32_t i = 0; rows && layout && i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      U_symbol* position = row ? row->symbolAtKey(S::position.get()) : nullptr;
      // The cheap name test runs before the count, which goes through the whole layout table for
      // each position. A position with no equipment in the layout gets no page.
      if (position && nameHolds(position, filter) && layout->printing().numRowsAtPosition(position) != 0)
        kept.getArrayZ()->push(U_val(position));
    }
    // Pages follow the order of the sorted symbols, not that of the rows in the positions table.
    kept.getArrayZ()->sort();
    for (uint32_t i = 0; i < kept.getArrayZ()->length(); ++i)
      plan.positions.push_back(kept.getArrayZ()->symbolAtIndexZ(i));
  } else {
    // This symbol stands for the whole site. The page frame and the title both test for it, so it
    // must not be treated as the name of a position.
    plan.positions.push_back(S::vey_allPositions.get());
  }
  plan.pageCount = int32_t(plan.positions.size());
  plan.pageWidth = pagePointsWidth(sizeKind, orientation, -1, -1);
  plan.pageHeight = pagePointsHeight(sizeKind, orientation, -1, -1);
  plan.margin = kSideMarginMm * kPointsPerMm;
  plan.topPanel = kTopPanelMm * kPointsPerMm;
  // Pad and font grow with the strip up to a limit. With a strip of 42.5 points, pad is min(4.25,
  // 7.2) = 4.25 and font is min(34, 10) = 10.
  plan.pad = std::min(0.1 * plan.topPanel, 7.2);
  plan.font = std::min(0.8 * plan.topPanel, 10.0);
  // The space above the text, about 28.3 points here. Rest, font and pad add up to the strip's
  // height, and the style rules count on that.
  plan.rest = plan.topPanel - plan.pad - plan.font;
  // The diagram gets what the strip and one margin leave. A page of 792 by 612 points gives a
  // panel of about 735.3 by 541.1.
  plan.panelHeight = plan.pageHeight - plan.topPanel - plan.margin;
  plan.panelWidth = plan.pageWidth - 2 * plan.margin;
  *out = std::move(plan);
  return Ok;
}

// ---- The page frame -------------------------------------------------------------------------

U_map* Vey_sessionPrinting::siteLayoutPageFrame(K_domApi* document, const SiteLayoutPagePlan& plan, U_map* values,
                                                int32_t pageIndex, Vey_layoutGui* gui, Vey_layoutViewState* state) {
  if (!document) return nullptr;
  U_symbol* kmlClass = s_.kind() == Vey_tables::KindParts ? S::partButtonView.get() : S::scriptView.get();
  U_map* root = document->newElementWithClass(S::kml.get(), kmlClass);
  U_map* panel = document->newElementWithClass(S::n_div.get(), S::layoutPanel.get());

  // The view works in pixels and the plan in points. Both the fitting and the view size use these
  // converted values, so the drawing has the proportions of the panel.
  const double width = printPixels(plan.panelWidth), height = printPixels(plan.panelHeight);
  // Without a view, a state or a show the picture is left out, but the page still gets its header
  // and panel.
  if (gui && state && s_.show()) {
    {
      // Events first: asking for them may rebuild the positions.
      const std::vector<Vey_representedEvent*>* events = nullptr;
      const std::vector<Vey_representedPosition*>* positions = nullptr;
      const std::vector<Vey_representedPlacedEquipment*>* items = nullptr;
      Vey_show::EventsView eventsView(s_.show(), &events, nullptr);
      Vey_show::PositionsView positionsView(s_.show(), &positions, nullptr);
      Vey_show::PlacedEquipmentView itemsView(s_.show(), &items, nullptr);
      // A null filter means the same as the symbol for all positions. With one position the map is
      // fitted to the equipment placed there, not to the positions.
      U_symbol* filter = state->positionFilter();
      if (!filter || filter == S::vey_allPositions.get()) {
        if (positions) state->fitToAllPositions(*positions, width, height);
      } else if (items) {
        state->fitToPositionEquipment(*items, filter, width, height);
      }
    }
    // The three views on the show's lists have gone out of scope by now, before the drawing asks
    // the show for its contents again.
    state->setViewSize(width, height);
    U_val size, drawing;
    // Metric units are assumed when there is no application to ask.
    const bool metric = s_.app() ? s_.app()->distanceUnitsMetric() : true;
    // The picture becomes the panel's background, as two style properties that belong together:
    // its size and its data. If drawing fails neither is set, and the page goes on without a
    // picture.
    if (gui->buildDomForShow(&size, &drawing, nullptr, s_.show(), state, metric) == Ok) {
      document->setStyleProperty(panel, S::backgroundImageSize.get(), size, false);
      document->setStyleProperty(panel, S::backgroundImageData.get(), drawing, false);
    }
  }

  U_map* body = document->newElement(S::body.get());
  U_map* top = document->newElementWithClass(S::n_div.get(), S::topPanel.get());
  // Holds the heading that printSiteLayoutPages() sets before each page; an absent one prints as
  // an empty span.
  U_val name = values ? values->valAtKey(S::showNameOrAugmentedFilename.get()) : U_val();
  appendOwned(document, top,
              textElement(document, S::span.get(), U::internSymbol(u"name"),
                          isTextValue(name) ? name.getWcsPermissive() : u""));
  U_val number(false, U::format(u"~p / ~p", pageIndex + 1, plan.pageCount));
  appendOwned(document, top,
              textElement(document, S::span.get(), S::pageNumber.get(), number.getArrayZ()->stringBuffer()));
  // The header always comes first here, since the plan reserves its strip at the top of the page.
  appendOwned(document, body, top);
  appendOwned(document, body, panel);
  appendOwned(document, root, body);
  return root;
}

// Builds the rules once for all pages, as they depend on the plan's sizes and not on the page. The
// array is new and passes to the caller.
U_array* Vey_sessionPrinting::newSiteLayoutPageStyleRules(const SiteLayoutPagePlan& plan) {
  const double p = plan.topPanel, f = plan.font, m = plan.margin;
  U_array* rules = new U_array();
  // Each text is a list of rules: they go into the array one by one.
  auto add = [rules](U_array* formatted) {
    // The formatted text is parsed back into values, and the outer list is dropped so that rules
    // stays one flat list. Text that does not read as a list adds nothing.
    U_val text(false, formatted);
    U_val read = text.isArray() ? U::read(text.getArrayZ()->stringBuffer()) : U_val();
    for (uint32_t i = 0; read.isArray() && i < read.getArrayZ()->length(); ++i)
      rules->push(read.getArrayZ()->valAtIndex(i));
  };
  // Border box sizing puts the padding inside the height: 28.3 above, a 10 point line and 4.25
  // below fill the strip of 42.5, so the text sits near its lower edge.
  add(
      U::format(u"[[div [topPanel] {[boxSizing borderBox][fontColor \"aaa\"][marginSize 0][paddingSize 0]"
                u"[borderSize 0][height ~p][widthFraction 1]}][span [name] {[display inlineBlock][boxSizing "
                u"borderBox][height ~p][widthDifferenceRemp 20][textOverflow clip][verticalAlign top][lineHeight "
                u"~p][fontSize ~p][paddingSize [~p ~p ~p ~p]]}]]",
                p, p, f, f, plan.rest, m, plan.pad, m));
  // The number takes a fixed width of 20 at the right, the same 20 the name's rule subtracts from
  // its own width. Change both together, or the two spans no longer share one line.
  add(
      U::format(u"[[span [pageNumber] {[display inlineBlock][boxSizing borderBox][height ~p][widthRemp 20]"
                u"[textAlign right][textOverflow clip][verticalAlign top][lineHeight ~p][fontSize ~p][paddingSize "
                u"[~p ~p ~p ~p]]}]]",
                p, f, f, plan.rest, m, plan.pad, m));
  // The side margins and the panel width add up to the page width, so the panel fills the page
  // exactly between its margins.
  add(
      U::format(u"[[div [layoutPanel] {[boxSizing borderBox][fontColor \"aaa\"][backgroundColor \"f00\"]"
                u"[marginSize [0 ~p 0 ~p]][paddingSize 0][borderSize 0][height ~p][width ~p]}]]",
                m, m, plan.panelHeight, plan.panelWidth));
  return rules;
}

// ---- The print ----------------------------------------------------------------------------------

int Vey_sessionPrinting::printSiteLayoutPages(const char16_t* path, U_map* blueprint) {
  // Refuses before the table's edit or selection is touched.
  if (!blueprint || !s_.table() || !s_.platform() || !path) return 1;
  syncLanguage();
  {
    K_tableChangeScope scope(s_.table());
    s_.table()->leaveBox();
    s_.table()->unselectAll();
  }
  Vey_editSession* positionsSession = s_.show() ? s_.rowInsertion().siblingSession(Vey_tables::KindPositions) : nullptr;
  // The positions table is read for the plan and the drawing, so its open edit is ended as well.
  // When it is this session's own table, that was done just above.
  if (positionsSession && positionsSession != &s_ && positionsSession->table()) {
    K_tableChangeScope scope(positionsSession->table());
    positionsSession->table()->leaveBox();
    positionsSession->table()->unselectAll();
  }
  Vey_pdfPrint print(s_.platform()->createPrinter(), s_.languageSeen());
  if (!print.begun()) return 1;
  K_printerApi* printer = print.printer;
  K_domPdfCreatorApi* pdf = print.pdf;
  K_domApi* document = print.document;
  // A label page size has no size of its own for a diagram: such pages
  // print on Letter in landscape.
  U_symbol* orientationSetting = printPageSetting(blueprint, S::pageOrientation.get());
  // Each label size maps to orientation 2 and kind 1, whatever orientation was chosen. A missing
  // size setting also gives kind 1 but keeps the chosen orientation.
  U_symbol* sizeSetting = printPageSetting(blueprint, S::pageSize.get());
  const bool labelSize =
      sizeSetting == S::useLabelSize.get() || sizeSetting == S::useLabelSizeRotated90DegreesClockwise.get();
  const int32_t orientation = labelSize || orientationSetting == S::landscape.get() ? 2 : 1;
  const int32_t sizeKind = sizeSetting == S::a4.get() ? 2 : 1;

  int status = Ok;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  {
    // The scopes last until the document is finished: planning and drawing run with the table
    // detached and this blueprint in force, and both are undone before the file is written.
    Vey_detachedTableScope detached(s_.table(), s_.dom(), &s_);
    Vey_scopedBlueprint scoped(&s_, blueprint);
    printer->setEmToPoints(10);
    SiteLayoutPagePlan plan;
    planSiteLayoutPages(orientation, sizeKind, blueprint, &plan);
    const std::u16string base = printBaseTitle();
    U_val values = U_val::newMap();
    U_val rules(false, newSiteLayoutPageStyleRules(plan));

    bool allPages = true;
    int32_t printed = 0;
    for (int32_t page = 0; page < plan.pageCount; ++page) {
      U_symbol* position = plan.positions[size_t(page)];
      // The page title names what is shown, for example "Name (Site layout)" or "Name (Rail 2)".
      const std::u16string shown =
          position == S::vey_allPositions.get() ? printLocalized(u"||Site layout") : position->name_;
      values.getMapZ()->setAtKey(S::showNameOrAugmentedFilename.get(),
                                 U_val::newText((base + u" (" + shown + u")").c_str()));
      // Begun before the frame is built and rendered, so that the content lands on this page. A
      // failure ends the loop, and the document is then finished as failed.
      if (pdf->beginPdfPage(orientation, sizeKind, 0, -1, -1) != Ok) {
        U_LOG(u"error from beginPdfPage()");
        allPages = false;
        break;
      }
      // Both objects live for one turn of the loop, and the unique pointers delete them after the
      // page is rendered, on a break too. Without an application they are null and the page has no
      // picture.
      std::unique_ptr<Vey_layoutGui> gui(s_.app() ? s_.app()->newLayoutGui(s_.printId()) : nullptr);
      std::unique_ptr<Vey_layoutViewState> state(s_.app() ? s_.app()->newLayoutViewState() : nullptr);
      if (gui) {
        gui->setEditSession(&s_);
        gui->setPrintFlags(3);
      }
      if (state) {
        // The state is initialised before its filter is set, and siteLayoutPageFrame() reads the
        // filter back to choose what to fit.
        state->init();
        state->setPositionFilter(position);
      }
      U_map* root = siteLayoutPageFrame(document, plan, values.getMapZ(), page, gui.get(), state.get());
      if (renderPrintPage(document, printer, root, rules.getArrayZ(), U_val()) != Ok) {
        allPages = false;
        break;
      }
      ++printed;
    }
    // A rack layout without a position to show still gives the crew a page.
    if (allPages && printed == 0 && pdf->beginPdfPage(orientation, sizeKind, 0, -1, -1) != Ok) {
      U_LOG(u"error from beginPdfPage()");
      allPages = false;
    }
    // Must run after a failure as well, since it ends the document; allPages tells it whether the
    // result may be kept.
    status = print.finish(allPages, &bytes, &length);
    printDomRows_ = U_val();
  }
  // Runs when the table is back with the session, and passes on the status from finish() along
  // with the bytes.
  return writePdfPrint(path, status, bytes, length);
}
