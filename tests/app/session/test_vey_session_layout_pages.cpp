// Site layout pages: the page plans of the whole site and of rack layouts,
// the page frame and what the layout view made for each page is asked (a
// stand-in map and view state), the printed pages read back through poppler
// (pdfinfo, pdftotext, pdftoppm), and the real site layout view drawing into
// the page's panel.
#include <catch.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_view_state.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_represented_rows.h"
#include "k/dom/k_dom_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_printer_api.h"
#include "session/print_test_support.h"
#include "u/array/u_array.h"

using Vey_tables::KindLayout;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// The anonymous namespace keeps this helper local to its source file, so other test files can
// define the same names without a clash when linking.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// 10 mm are 28.35 points and 15 mm are 42.52, the two lengths that return in the page checks
// below.
const double kPointsPerMm = 72.0 / 25.4;

// Stops at a blueprint that doesn't read as a map, so a typing error can't pass for a null or
// empty one, which the printing code accepts or refuses in its own way.
U_val blueprintOf(const std::u16string& text) {
  U_val b = U::read(text.c_str());
  REQUIRE(b.isMap());
  return b;
}

// Positions P1, P10, Ap1, P2, P11 and xq, 30 m apart; racks at P1 (two),
// P10, Ap1 and P2, none at P11 or xq.
void addSite(PrintShow& f, bool withEquipment = true) {
  // The racks below name this part, so it is in the show before them.
  f.add(Vey_tables::KindParts,
        u"[{[partNumber RACK10] [description \"10-tube rack\"] [partType rack] [numTubes 10] [size 75000]}]");
  f.add(KindPositions,
        u"[{[position P1] [coordinates [0 0 0]] [size 3]} {[position P10] [coordinates [30 0 0]] [size 3]}"
        u" {[position Ap1] [coordinates [60 0 0]] [size 3]} {[position P2] [coordinates [0 0 30]] [size 3]}"
        u" {[position P11] [coordinates [30 0 30]] [size 3]} {[position xq] [coordinates [60 0 30]] [size 3]}]");
  // Without equipment the positions stay in place. That separates a site with no positions from
  // one where no position has a rack to show.
  if (withEquipment)
    f.add(KindLayout,
          u"[{[rack 1] [position P1] [partNumber RACK10] [coordinates [0.5 0 0.5]] [rackAngle [0 0 0]]}"
          u" {[rack 2] [position P1] [partNumber RACK10] [coordinates [-0.5 0 0.5]] [rackAngle [0 0 0]]}"
          u" {[rack 3] [position P10] [partNumber RACK10] [coordinates [30.5 0 0.5]] [rackAngle [0 0 0]]}"
          u" {[rack 4] [position Ap1] [partNumber RACK10] [coordinates [60.5 0 0.5]] [rackAngle [0 0 0]]}"
          u" {[rack 5] [position P2] [partNumber RACK10] [coordinates [0.5 0 30.5]] [rackAngle [0 0 0]]}]");
}

// Keeps the order, so comparing the names also checks the sorting. The symbols must not be null.
std::vector<std::string> namesOf(const std::vector<U_symbol*>& symbols) {
  std::vector<std::string> names;
  for (U_symbol* s : symbols) names.push_back(u8(s->name_));
  return names;
}

// What the layout views made for printed pages were asked.
struct PageViews {
  int mapsLive = 0, statesLive = 0;
  // One entry for each map made, in page order; an empty list means that no layout view was
  // needed.
  std::vector<int32_t> ids;
  std::vector<int32_t> printFlags;
  std::vector<Vey_editSessionApi*> sessions;
  // The filter each map saw at the moment it was drawn, which is what decides the picture. Empty
  // text stands for no view state or no filter.
  std::vector<std::string> builtFilters;
  std::vector<std::string> fits;  // "all W H" or "P1 W H"
  std::vector<std::pair<double, double>> viewSizes;
  std::vector<bool> metric;
  int buildStatus = 0;
};

class MapDouble : public Vey_layoutGui {
 public:
  // Only borrows the record, which therefore has to outlive the map. The same holds for the view
  // state below.
  MapDouble(PageViews* views, int32_t id) : views_(views) {
    ++views_->mapsLive;
    views_->ids.push_back(id);
  }
  ~MapDouble() override { --views_->mapsLive; }
  void setEditSession(Vey_editSessionApi* session) override { views_->sessions.push_back(session); }
  void setPrintFlags(int32_t flags) override { views_->printFlags.push_back(flags); }
  int buildDomForShow(U_val* outSize, U_val* outDrawing, int32_t*, Vey_show* show, Vey_layoutViewState* state,
                      bool metric) override {
    // Drawing without a show is a mistake of the caller in every test here, so it ends the test at
    // once.
    REQUIRE(show);
    views_->metric.push_back(metric);
    // Recorded before the status is looked at, so a drawing that fails still shows which position
    // it was asked for.
    views_->builtFilters.push_back(state && state->positionFilter() ? u8(state->positionFilter()->name_) : "");
    // Leaves both results untouched, as the frame must cope with a drawing that returns nothing.
    if (views_->buildStatus != Ok) return views_->buildStatus;
    *outSize = U_val::newArray({U_val(50), U_val(40)});
    *outDrawing = U_val::newText(u"drawing");
    return Ok;
  }

 private:
  PageViews* views_;
};

class StateDouble : public Vey_layoutViewState {
 public:
  explicit StateDouble(PageViews* views) : views_(views) { ++views_->statesLive; }
  ~StateDouble() override { --views_->statesLive; }
  // Starts with the whole site, so a position filter set before this call would be lost.
  void init() override { filter_ = S::vey_allPositions.get(); }
  void setPositionFilter(U_symbol* position) override { filter_ = position; }
  U_symbol* positionFilter() override { return filter_; }
  void resetZoom() override {}
  int setViewSize(double width, double height) override {
    views_->viewSizes.push_back({width, height});
    return Ok;
  }
  int fitToAllPositions(const std::vector<Vey_representedPosition*>& positions, double width, double height) override {
    // Holds the number of positions with the size, so the test sees that all six took part,
    // including the two without racks. The sizes are written with six decimals.
    views_->fits.push_back("all " + std::to_string(positions.size()) + " " + std::to_string(width) + " " +
                           std::to_string(height));
    return Ok;
  }
  int fitToPositionEquipment(const std::vector<Vey_representedPlacedEquipment*>& items, U_symbol* position,
                             double width, double height) override {
    int here = 0;
    // Adds 1 for each item whose position is the same symbol, so P1 gives 2 and P10 is not
    // mistaken for it.
    for (auto* item : items) here += item->positionName == position;
    views_->fits.push_back(u8(position->name_) + " " + std::to_string(here) + " " + std::to_string(width) + " " +
                           std::to_string(height));
    return Ok;
  }

 private:
  PageViews* views_;
  U_symbol* filter_ = nullptr;
};

// The show's printing application hands out the stand-ins from now on.
void useDoubles(PrintShow& f, PageViews* views) {
  // Each call makes a new object and gives it away to the printing code. The record is captured by
  // pointer and must live until the last print is over.
  f.app.makeLayoutGui = [views](int32_t id) { return new MapDouble(views, id); };
  f.app.makeLayoutViewState = [views] { return new StateDouble(views); };
}

// The picture size of a Letter portrait page's layout panel.
std::string letterPicture() {
  // The panel is the page less 10 mm on each side, and in height less 15 mm for the top panel and
  // 10 mm at the bottom. The result is compared as text, so it has to agree with the real size to
  // the sixth decimal.
  const double w = Vey_sessionPrinting::printPixels(612 - 20 * kPointsPerMm);
  const double h = Vey_sessionPrinting::printPixels(792 - 25 * kPointsPerMm);
  return std::to_string(w) + " " + std::to_string(h);
}

// The limits leave room for slight changes in rendering, while white, grey and black all fail
// them.
bool isRed(const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }

}  // namespace

TEST_CASE("Site layout page plans", "[session][print][layout]") {
  PrintShow f;
  addSite(f);
  Vey_editSession* s = f.session(KindLayout);

  SECTION("the page and its panels on Letter portrait and A4 landscape") {
    Vey_editSession::SiteLayoutPagePlan plan;
    REQUIRE(s->printing().planSiteLayoutPages(1, 1, blueprintOf(u"{[format siteLayout]}").getMapZ(), &plan) == Ok);
    CHECK(plan.pageCount == 1);
    CHECK((namesOf(plan.positions) == std::vector<std::string>{"vey_allPositions"}));
    CHECK(plan.pageWidth == 612);
    CHECK(plan.pageHeight == 792);
    CHECK(plan.resolution == 300);
    // Lengths in mm turned into points: 15 for the top panel, 10 for the margin, 1.5 for the pad.
    // The panel is then 612 - 2 * 28.35 = 555.31 wide and 792 - 42.52 - 28.35 = 721.13 high.
    CHECK(plan.topPanel == Approx(42.52).margin(0.005));
    CHECK(plan.margin == Approx(28.35).margin(0.005));
    CHECK(plan.panelWidth == Approx(555.31).margin(0.005));
    CHECK(plan.panelHeight == Approx(721.13).margin(0.005));
    CHECK(plan.pad == Approx(4.252).margin(0.001));
    CHECK(plan.font == 10);
    // What the top panel has left below its pad and one line of the font: 42.52 - 4.25 - 10, about
    // 28.27 points.
    CHECK(plan.rest == Approx(42.51968503937008 - 4.251968503937008 - 10));

    // No blueprint at all is planned like a site layout. The same plan object is passed again, so
    // the planner has to overwrite what the Letter page left in it.
    REQUIRE(s->printing().planSiteLayoutPages(2, 2, nullptr, &plan) == Ok);
    CHECK(plan.pageCount == 1);
    CHECK(plan.pageWidth == pagePointsWidth(2, 2, -1, -1));
    CHECK(plan.pageHeight == pagePointsHeight(2, 2, -1, -1));
    CHECK(plan.pageWidth > plan.pageHeight);
    CHECK(plan.panelWidth == Approx(plan.pageWidth - 2 * 28.3465).margin(0.001));
    CHECK(plan.panelHeight == Approx(plan.pageHeight - 42.5197 - 28.3465).margin(0.001));
  }

  SECTION("rack layouts: the filter in any case, placed equipment, sorted") {
    // 102 units in all. The first 100 are p1 and 98 blanks, which trim down to p1; if the z were
    // kept, no position would match.
    const std::u16string longFilter = u"p1" + std::u16string(99, u' ') + u"z";
    struct Case {
      // The filter is trimmed and matches anywhere in a name, so p1 finds P1, P10 and Ap1. P11
      // contains it too but has no rack, and the plan lists only positions with placed equipment.
      // Formats other than rackLayout ignore the filter and give the whole site.
      std::u16string blueprint;
      std::vector<std::string> positions;
    } cases[] = {
        {u"{[format rackLayout] [filter \"p1\"]}", {"Ap1", "P1", "P10"}},
        {u"{[format rackLayout] [filter \"  P1 \"]}", {"Ap1", "P1", "P10"}},
        {u"{[format rackLayout] [filter \"\"]}", {"Ap1", "P1", "P10", "P2"}},
        {u"{[format rackLayout]}", {"Ap1", "P1", "P10", "P2"}},
        {u"{[format rackLayout] [filter \"10\"]}", {"P10"}},
        {u"{[format rackLayout] [filter \"zz\"]}", {}},
        {u"{[format rackLayout] [filter \"P11\"]}", {}},
        // Only the first 100 units count: the z past them is cut off.
        {u"{[format rackLayout] [filter \"" + longFilter + u"\"]}", {"Ap1", "P1", "P10"}},
        {u"{[format siteLayout] [filter \"p1\"]}", {"vey_allPositions"}},
        {u"{[format tableLayout]}", {"vey_allPositions"}},
    };
    for (const Case& c : cases) {
      INFO(u8(c.blueprint));
      Vey_editSession::SiteLayoutPagePlan plan;
      REQUIRE(s->printing().planSiteLayoutPages(1, 1, blueprintOf(c.blueprint).getMapZ(), &plan) == Ok);
      CHECK(namesOf(plan.positions) == c.positions);
      // One page for each position, so a filter that finds nothing plans 0 pages.
      CHECK(plan.pageCount == int32_t(c.positions.size()));
    }
  }

  SECTION("rows at a position") {
    CHECK(s->printing().numRowsAtPosition(sym(u"P1")) == 2);
    CHECK(s->printing().numRowsAtPosition(sym(u"P10")) == 1);
    CHECK(s->printing().numRowsAtPosition(sym(u"P11")) == 0);
    // No position is answered with 0 and not with the number of all rows.
    CHECK(s->printing().numRowsAtPosition(nullptr) == 0);
    // Any session counts its own rows: the positions table has one a name.
    CHECK(f.session(KindPositions)->printing().numRowsAtPosition(sym(u"P11")) == 1);
  }
}

TEST_CASE("Site layout plans without placed equipment", "[session][print][layout]") {
  PrintShow f;
  addSite(f, false);
  Vey_editSession::SiteLayoutPagePlan plan;
  // Planned from the script's session: the racks are looked up in the show and don't depend on the
  // table the session edits.
  REQUIRE(f.session(KindScript)
              ->printing()
              .planSiteLayoutPages(1, 1, blueprintOf(u"{[format rackLayout]}").getMapZ(), &plan) == Ok);
  CHECK(plan.pageCount == 0);
  CHECK(plan.positions.empty());

  // Printed, that is one empty page, and no layout view is made.
  PageViews views;
  useDoubles(f, &views);
  const std::string pdf = f.path("no_equipment.pdf");
  REQUIRE(f.session(KindScript)
              ->printing()
              .printSiteLayoutPages(wide(pdf).c_str(), blueprintOf(u"{[format rackLayout]}").getMapZ()) == Ok);
  CHECK((f.platform->opened == std::vector<std::string>{pdf}));
  CHECK(contains(runTool("pdfinfo '" + pdf + "'"), "Pages:           1"));
  // pdftotext ends each page with a form feed, so even an empty page gives some output. It has to
  // be among the skipped characters.
  CHECK(runTool("pdftotext -raw '" + pdf + "' -").find_first_not_of(" \n\f") == std::string::npos);
  CHECK(views.ids.empty());
}

TEST_CASE("A site layout page's frame", "[session][print][layout]") {
  PrintShow f;
  addSite(f);
  PageViews views;
  Vey_editSession* s = f.session(KindLayout);
  Vey_editSession::SiteLayoutPagePlan plan;
  REQUIRE(s->printing().planSiteLayoutPages(1, 1, blueprintOf(u"{[format siteLayout]}").getMapZ(), &plan) == Ok);
  K_platformHolder<PrintPlatform> platform(new PrintPlatform());
  // The frame is built directly in a printer's document, with no print around it. The nodes belong
  // to that document, so they are released before the printer is.
  K_printerApi* printer = platform->createPrinter();
  REQUIRE(printer);
  K_domApi* document = printer->dom();
  U_val values = U_val::newMap();
  // The title comes from these values and not from the show, so a frame can be made without a
  // print having filled them in.
  values.getMapZ()->setAtKey(S::showNameOrAugmentedFilename.get(), U_val::newText(u"Finale (Site layout)"));

  struct Case {
    const char16_t* filter;
    int buildStatus;
    std::string fit;
    bool picture;
  } cases[] = {
      {u"vey_allPositions", Ok, "all 6 " + letterPicture(), true},
      {u"P1", Ok, "P1 2 " + letterPicture(), true},
      // A drawing that fails leaves the panel without a picture.
      {u"P10", 1, "P10 1 " + letterPicture(), false},
  };
  for (const Case& c : cases) {
    INFO(u8(c.filter));
    views = PageViews();
    views.buildStatus = c.buildStatus;
    MapDouble map(&views, 7);
    StateDouble state(&views);
    // Must come before the filter is set, as it puts the filter back to the whole site.
    state.init();
    state.setPositionFilter(sym(c.filter));
    // Page index 0 of a plan of one page. The same plan serves all three cases, because the frame
    // takes its position from the view state.
    U_map* root = s->printing().siteLayoutPageFrame(document, plan, values.getMapZ(), 0, &map, &state);
    REQUIRE(root);
    CHECK(nodeTag(root) == S::kml.get());
    CHECK(nodeHasClass(root, S::scriptView.get()));
    U_map* body = nodeFirstChild(root);
    REQUIRE(body);
    CHECK(nodeTag(body) == S::body.get());
    // Exactly two children: a picture that fails takes away only the panel's background, never the
    // panel itself.
    REQUIRE(nodeNumChildren(body) == 2);
    U_map* top = nodeChildAt(body, 0);
    U_map* panel = nodeChildAt(body, 1);
    CHECK(nodeHasClass(top, S::topPanel.get()));
    CHECK(nodeHasClass(panel, S::layoutPanel.get()));
    REQUIRE(nodeNumChildren(top) == 2);
    CHECK(nodeHasClass(nodeChildAt(top, 0), sym(u"name")));
    CHECK(nodeHasClass(nodeChildAt(top, 1), S::pageNumber.get()));
    // The fit comes before the view size, both for the picture's size.
    CHECK((views.fits == std::vector<std::string>{c.fit}));
    REQUIRE(views.viewSizes.size() == 1);
    CHECK(views.viewSizes[0].first == Approx(Vey_sessionPrinting::printPixels(plan.panelWidth)));
    CHECK(views.viewSizes[0].second == Approx(Vey_sessionPrinting::printPixels(plan.panelHeight)));
    CHECK((views.builtFilters == std::vector<std::string>{u8(c.filter)}));
    // Both properties are set or neither is, since picture data without a size could not be
    // placed.
    U_val data = nodeStyleProperty(panel, S::backgroundImageData.get());
    U_val size = nodeStyleProperty(panel, S::backgroundImageSize.get());
    CHECK(data.isUndefined() == !c.picture);
    CHECK(size.isUndefined() == !c.picture);
    K_domApi::releaseNode(&root);
  }
  // Comes after the loop has released each root, while the holder still keeps the platform alive.
  K_releasePrinter(&printer);
}

TEST_CASE("Printing site layout pages", "[session][print][layout]") {
  PrintShow f;
  addSite(f);
  REQUIRE(f.show->settings().setPerShowSetting(S::showName.get(), U_val::newText(u"Harbour Finale")) == Ok);
  PageViews views;
  // Has to happen before the first print, which asks the application for its views.
  useDoubles(f, &views);
  Vey_editSession* s = f.session(KindLayout);

  SECTION("a rack layout: one page a position, titled with its name") {
    const std::string pdf = f.path("racks.pdf");
    LogCapture logged;
    // The filter leaves three of the four positions with racks; P2 doesn't contain p1.
    REQUIRE(s->printing().printSiteLayoutPages(
                wide(pdf).c_str(),
                blueprintOf(u"{[format rackLayout] [filter \"p1\"] [pageOrientation portrait]}").getMapZ()) == Ok);
    CHECK((f.platform->opened == std::vector<std::string>{pdf}));
    CHECK(contains(logged.text(), "calling newPdfDocumentBinary()"));
    const std::string info = runTool("pdfinfo '" + pdf + "'");
    CHECK(contains(info, "Pages:           3"));
    CHECK(contains(info, "612 x 792"));
    const char* names[] = {"Ap1", "P1", "P10"};
    for (int page = 1; page <= 3; ++page) {
      // Each page is read alone, so a title or a page number on the wrong page is noticed.
      const std::string text =
          runTool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " -raw '" + pdf + "' -");
      CHECK(contains(text, "Harbour Finale (" + std::string(names[page - 1]) + ")"));
      CHECK(contains(text, std::to_string(page) + " / 3"));
    }
    // Each page had a map and a view state of its own, made for printing
    // under the session's print id, and none outlived its page.
    CHECK((views.ids == std::vector<int32_t>(3, s->printId())));
    // Each map has its print flags set once, to the same value on each page.
    CHECK((views.printFlags == std::vector<int32_t>(3, 3)));
    CHECK((views.sessions == std::vector<Vey_editSessionApi*>(3, s)));
    CHECK((views.builtFilters == std::vector<std::string>{"Ap1", "P1", "P10"}));
    CHECK(views.mapsLive == 0);
    CHECK(views.statesLive == 0);
    // The session window's map is not one of them.
    CHECK(s->layoutGuiId() != s->printId());
  }

  SECTION("the whole site on one page; nothing printed selected") {
    // Everything is selected in both tables on purpose: a selected row would be drawn as selected
    // in the printed map. The checks at the end show that the print clears both selections and
    // doesn't bring them back.
    REQUIRE(f.session(KindPositions)->rowStore()->selectAllRows() == Ok);
    REQUIRE(s->rowStore()->selectAllRows() == Ok);
    const std::string pdf = f.path("site.pdf");
    REQUIRE(s->printing().printSiteLayoutPages(wide(pdf).c_str(), blueprintOf(u"{[format siteLayout]}").getMapZ()) ==
            Ok);
    CHECK(contains(runTool("pdfinfo '" + pdf + "'"), "Pages:           1"));
    CHECK(contains(runTool("pdftotext -raw '" + pdf + "' -"), "Harbour Finale (Site layout)"));
    CHECK((views.builtFilters == std::vector<std::string>{"vey_allPositions"}));
    CHECK(f.session(KindPositions)->rowStore()->numSelectedRows() == 0);
    CHECK(s->rowStore()->numSelectedRows() == 0);
    // The table is back in its window.
    CHECK(s->table()->callbackHandler() == s);
    // Metric units are what the test application has unless a test changes it, as the next section
    // does.
    CHECK((views.metric == std::vector<bool>{true}));
  }

  SECTION("the map is drawn in the application's distance units") {
    // Changed after the session was made, so the units have to be asked for when printing.
    f.app.metricUnits = false;
    const std::string pdf = f.path("feet.pdf");
    REQUIRE(s->printing().printSiteLayoutPages(wide(pdf).c_str(), blueprintOf(u"{[format siteLayout]}").getMapZ()) ==
            Ok);
    CHECK((views.metric == std::vector<bool>{false}));
  }

  SECTION("the layout panel's place on a Letter portrait page") {
    // Without a picture the panel shows its own red.
    views.buildStatus = 1;
    const std::string pdf = f.path("panel.pdf");
    REQUIRE(s->printing().printSiteLayoutPages(wide(pdf).c_str(), blueprintOf(u"{[format siteLayout]}").getMapZ()) ==
            Ok);
    Rgb page = renderColourPage(pdf, 1);
    REQUIRE(page.width == 612);
    REQUIRE(page.height == 792);
    // 28.35 points from each side, below a top panel of 42.52 points, down
    // to 28.35 points above the page's bottom edge.
    CHECK(isRed(page.at(29, 44)));
    CHECK(isRed(page.at(582, 44)));
    CHECK(isRed(page.at(29, 762)));
    CHECK(isRed(page.at(306, 400)));
    CHECK_FALSE(isRed(page.at(27, 400)));
    CHECK_FALSE(isRed(page.at(585, 400)));
    CHECK_FALSE(isRed(page.at(306, 41)));
    CHECK_FALSE(isRed(page.at(306, 765)));
  }

  SECTION("label page sizes print on Letter in landscape") {
    // A site layout has no label to take its size from. Both sizes fall back to Letter, turned to
    // landscape, with no rotation left over and no error in the log.
    for (const char16_t* size : {u"useLabelSize", u"useLabelSizeRotated90DegreesClockwise"}) {
      const std::string pdf = f.path("label_size.pdf");
      LogCapture logged;
      REQUIRE(s->printing().printSiteLayoutPages(
                  wide(pdf).c_str(),
                  blueprintOf(u"{[format siteLayout] [pageSize " + std::u16string(size) + u"]}").getMapZ()) == Ok);
      CHECK_FALSE(contains(logged.text(), "error from"));
      const std::string info = runTool("pdfinfo '" + pdf + "'");
      CHECK(contains(info, "792 x 612"));
      CHECK(contains(info, "Pages:           1"));
    }
  }

  SECTION("a rack layout with nothing to show is one empty page") {
    const std::string pdf = f.path("empty.pdf");
    // The plan has 0 pages, yet the document gets one, so the user has a file to open instead of a
    // failed print.
    REQUIRE(s->printing().printSiteLayoutPages(
                wide(pdf).c_str(), blueprintOf(u"{[format rackLayout] [filter \"nothing\"]}").getMapZ()) == Ok);
    CHECK(contains(runTool("pdfinfo '" + pdf + "'"), "Pages:           1"));
    CHECK(runTool("pdftotext -raw '" + pdf + "' -").find_first_not_of(" \n\f") == std::string::npos);
    CHECK(views.ids.empty());
  }

  SECTION("failures write and open nothing") {
    const std::string pdf = f.path("failed.pdf");
    CHECK(s->printing().printSiteLayoutPages(wide(pdf).c_str(), nullptr) == 1);
    // A missing blueprint is refused before a printer is created, so there is nothing to clean up.
    CHECK(f.platform->printersMade == 0);
    struct Case {
      int failPageAt, failRenderAt;
      // Without a filter the rack layout has four pages, so the second page and the third
      // rendering are reached after others have succeeded. 0 turns that failure off.
      const char* logged;
    } cases[] = {{2, 0, "error from beginPdfPage()"}, {0, 3, "error from renderDom()"}, {1, 0, "beginPdfPage()"}};
    for (const Case& c : cases) {
      INFO(c.logged);
      // Both are set for each case, so a failure from the case before doesn't stay switched on.
      f.platform->failPageAt = c.failPageAt;
      f.platform->failRenderAt = c.failRenderAt;
      LogCapture logged;
      CHECK(s->printing().printSiteLayoutPages(wide(pdf).c_str(), blueprintOf(u"{[format rackLayout]}").getMapZ()) ==
            1);
      CHECK(contains(logged.text(), c.logged));
      // The pages are finished before the document's bytes are asked for, so a late failure leaves
      // no partial file and nothing to open.
      CHECK_FALSE(contains(logged.text(), "calling newPdfDocumentBinary()"));
      CHECK_FALSE(std::filesystem::exists(pdf));
      CHECK(f.platform->opened.empty());
      CHECK(s->table()->callbackHandler() == s);
      // The failing page has its views already or is about to get them; either way none may be
      // left behind.
      CHECK(views.mapsLive == 0);
      CHECK(views.statesLive == 0);
    }
  }
}

TEST_CASE("Site layout pages drawn by the site layout view", "[session][print][layout]") {
  PrintShow f;
  addSite(f);
  // The real map needs the application as well as the id. The fixture is captured by reference and
  // outlives each print made here.
  f.app.makeLayoutGui = [&f](int32_t id) { return new Vey_siteLayoutGui(id, &f.app); };
  f.app.makeLayoutViewState = [] { return new Vey_siteLayoutViewState(); };
  Vey_editSession* s = f.session(KindLayout);
  const std::string pdf = f.path("drawn.pdf");
  REQUIRE(s->printing().printSiteLayoutPages(wide(pdf).c_str(),
                                             blueprintOf(u"{[format rackLayout] [filter \"p1\"]}").getMapZ()) == Ok);
  CHECK(contains(runTool("pdfinfo '" + pdf + "'"), "Pages:           3"));
  std::filesystem::create_directories("test-output");
  // Page 2 is P1, the position with two racks.
  runTool("pdftoppm -r 72 -f 2 -l 2 -singlefile -png '" + pdf + "' test-output/session_print_rack_layout_page");
  CHECK(std::filesystem::exists("test-output/session_print_rack_layout_page.png"));
  for (int number = 1; number <= 3; ++number) {
    INFO("page " << number);
    Rgb page = renderColourPage(pdf, number);
    REQUIRE(page.width == 612);
    // The map's picture covers the panel (no red of the panel shows through)
    // and holds more than one colour: the view drew into it.
    int red = 0, light = 0, dark = 0;
    // The grid stays inside the panel, so the white margins can't add to the light count. At every
    // second point it takes 276 by 359 samples, about 99,000.
    for (int y = 44; y < 762; y += 2)
      for (int x = 30; x < 581; x += 2) {
        const uint8_t* p = page.at(x, y);
        red += isRed(p);
        // Light is an average above 235 a channel and dark one below 200; what lies between counts
        // as neither, so soft edges don't decide the result.
        light += p[0] + p[1] + p[2] > 3 * 235;
        dark += p[0] + p[1] + p[2] < 3 * 200;
      }
    CHECK(red == 0);
    CHECK(light > 1000);
    // A low limit, because thin lines and small racks cover few of the samples. It only has to
    // rule out a blank picture.
    CHECK(dark > 20);
  }

  const std::string site = f.path("site_drawn.pdf");
  REQUIRE(s->printing().printSiteLayoutPages(wide(site).c_str(), blueprintOf(u"{[format siteLayout]}").getMapZ()) ==
          Ok);
  runTool("pdftoppm -r 72 -f 1 -l 1 -singlefile -png '" + site + "' test-output/session_print_site_layout_page");
  Rgb page = renderColourPage(site, 1);
  REQUIRE(page.width == 612);
  int red = 0;
  // Every fourth point is enough, as this only asks whether the picture covers the panel; a gap
  // would show its red.
  for (int y = 44; y < 762; y += 4)
    for (int x = 30; x < 581; x += 4) red += isRed(page.at(x, y));
  CHECK(red == 0);
}
