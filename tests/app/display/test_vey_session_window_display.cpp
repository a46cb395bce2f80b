// A show's script session window on the screen: a show of three positions
// and twelve events whose nine tables are real sessions, on the desktop
// platform; the script session's own window shown at 1000 x 600 builds its
// document before its first render (the top panel with the filter input and
// the blueprint selector above the table). The screenshot is kept as
// session_window.png in the build folder; its pixels must show the top panel
// and at least 13 rows (the header and the twelve events). A click on the
// line-number header selects every event, and "position = P1" typed into
// the filter input with Enter leaves the events of P1. A selector in the
// filter shows as a token of its own colour beside the input, kept as
// session_window_selector.png; the eight rows it leaves of twelve show with
// the page's white below them, not the rows that went.
#include <catch.hpp>

#include <fstream>
#include <sstream>
#include <string>

#include "app/session/vey_edit_session.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/files/k_file.h"
#include "k/table/k_table.h"
#include "k/win32/display/display_test_support.h"
#include "session/real_show_fixture.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

std::u16string fixtureText(const char* name) {
  std::ifstream in(std::string(CORVEL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  return std::u16string(text.begin(), text.end());  // the fixture is ASCII
}

// Runs of screen lines between y0 and y1 with at least the share of the
// columns x0 to x1 not in the background colour.
int linesWithContent(const Screenshot& shot, long background, int x0, int x1, int y0, int y1, double share) {
  int lines = 0;
  for (int y = y0; y < y1; ++y) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += shot.at(x, y) != background;
    lines += n >= share * (x1 - x0);
  }
  return lines;
}

// Bands of lines whose middle column holds the colour over most of the width.
int bandsOfColour(const Screenshot& shot, long colour, int x0, int x1, int y0, int y1) {
  int bands = 0;
  bool in = false;
  for (int y = y0; y < y1; ++y) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += shot.at(x, y) == colour;
    const bool filled = n >= 0.5 * (x1 - x0);
    if (filled && !in) ++bands;
    in = filled;
  }
  return bands;
}

// The line after the last line of the nth band of the colour (as
// bandsOfColour counts them), or y1 when there are fewer bands.
int endOfBand(const Screenshot& shot, long colour, int x0, int x1, int y0, int y1, int nth) {
  int bands = 0;
  bool in = false;
  for (int y = y0; y < y1; ++y) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += shot.at(x, y) == colour;
    const bool filled = n >= 0.5 * (x1 - x0);
    if (filled && !in) ++bands;
    if (!filled && in && bands == nth) return y;
    in = filled;
  }
  return y1;
}

}  // namespace

TEST_CASE("A script session's window", "[display][session]") {
  requireDisplay();
  DisplayPlatform platform;
  RealShow f(&platform);
  const std::u16string text = fixtureText("show_3_positions_12_events.txt");
  U_array* csv = K_file::newCsvFromText(text.c_str(), K_file::CsvTab, false);
  REQUIRE(f.show->tables().loadShowTablesCsv(csv) == Ok);
  U_array::release(csv);
  REQUIRE(f.show->refreshScriptContexts(false, false) == Ok);
  Vey_editSession* s = f.session(Vey_tables::KindScript);
  REQUIRE(f.count(Vey_tables::KindScript) == 12);
  f.store(Vey_tables::KindScript)->unselectAllRows();

  auto* window = dynamic_cast<K_win32GdiWindow*>(s->window());
  REQUIRE(window != nullptr);
  REQUIRE(window->setClientRect({1000, 600}) == 0);
  REQUIRE(window->setVisible(true) == Ok);
  window->invalidateWindow();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0 && s->documentNode() != nullptr; }));
  window->invalidateWindow();
  const int32_t rendered = window->renderedCount();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > rendered; }));
  platform.settle();
  REQUIRE(s->filterInputNode() != nullptr);
  CHECK(u8(s->selectorText()) == "Custom layout");

  const glm::dvec2 origin = static_cast<K_win32WindowApi*>(window)->clientToScreen({0, 0});
  const int x0 = int(origin.x), y0 = int(origin.y), x1 = x0 + 1000, y1 = y0 + 600;
  command("xwd -root -silent | convert xwd:- session_window.png");
  Screenshot shot = readScreenshot("session_window.png");
  REQUIRE(shot.width > 0);
  INFO("screenshot kept in the build folder as " << shot.path << "; window at " << x0 << "," << y0);

  // The top panel: its colour and the filter input's frame in the first 30
  // points.
  CHECK(linesWithContent(shot, 0xFFFFFF, x0, x1, y0, y0 + 30, 0.5) >= 10);
  // The header and the twelve rows: the header's colour, the striped rows
  // and the white rows each make bands of their own.
  const int header = bandsOfColour(shot, 0xDDE3EA, x0, x1, y0 + 20, y1);
  const int odd = bandsOfColour(shot, 0xF4F6F8, x0, x1, y0 + 20, y1);
  CHECK(header >= 1);
  CHECK(odd == 6);
  // The header's titles, read back when an OCR program is at hand. Only the
  // header band is read, inside its frame lines: over the whole window the
  // OCR reads the rows but not the header. The columns share the window's
  // width in their template ratios (but for the two times, which keep the
  // width of their text), so with all of the script's columns shown most
  // titles are cut at their column's edge: the part number's shows as
  // "Part Num" and a letter cut in half, the description's as all but its
  // last letter. The titles stand apart, so they are read as scattered
  // words.
  if (command("command -v tesseract > /dev/null 2>&1") == 0) {
    int headerTop = y0 + 20;
    while (headerTop < y1 && bandsOfColour(shot, 0xDDE3EA, x0, x1, headerTop, headerTop + 1) == 0) ++headerTop;
    const int headerEnd = endOfBand(shot, 0xDDE3EA, x0, x1, y0 + 20, y1, 1);
    INFO("header band from " << headerTop << " to " << headerEnd);
    REQUIRE(headerEnd - headerTop > 12);
    std::string words =
        commandOutput("convert session_window.png -crop 1000x" + std::to_string(headerEnd - headerTop - 6) + "+" +
                      std::to_string(x0) + "+" + std::to_string(headerTop + 3) +
                      " +repage -colorspace Gray -normalize -resize 300% png:- |"
                      " tesseract - - --psm 11 2>/dev/null");
    INFO("read: " << words);
    CHECK(words.find("Part Num") != std::string::npos);
    CHECK(words.find("Descriptio") != std::string::npos);
  } else {
    WARN("tesseract is not installed: the header text was not read back from the screenshot");
  }

  SECTION("a resize that keeps the row count leaves the table element; a narrower page rebuilds it") {
    K_domRendererApi* renderer = window;
    REQUIRE(renderer != nullptr);
    const double dpi = renderer->pixelsPerInch(), em = renderer->emToPoints();
    auto rowsAt = [&](double pixels) {
      return Vey_sessionColumns::computeTableMetrics(1, dpi, em, 1000, pixels * 72 / dpi, false).numVisibleRows;
    };
    int taller = 0;
    for (int h = 601; h < 700 && !taller; ++h)
      if (rowsAt(h) == rowsAt(600)) taller = h;
    REQUIRE(taller > 0);
    auto renderAt = [&](double w, double h) {
      REQUIRE(window->setClientRect({w, h}) == 0);
      window->invalidateWindow();
      const int32_t before = window->renderedCount();
      REQUIRE(platform.waitFor([&] { return window->renderedCount() > before; }));
      platform.settle();
    };
    const int32_t builds = s->tableBuildCount();
    renderAt(1000, taller);
    CHECK(s->tableBuildCount() == builds);
    renderAt(900, taller);
    CHECK(s->tableBuildCount() == builds + 1);
  }
  SECTION("a click on the line-number header selects all 12 events") {
    U_val event = U::read(u"[buttonDown 0 false false]");
    U_val out;
    s->handleCallback(&out, 0, S::table.get(), event);
    CHECK(f.selected(Vey_tables::KindScript) == "0 1 2 3 4 5 6 7 8 9 10 11");
  }
  SECTION("position = P1 and Enter in the filter input leaves the rows of P1") {
    U_map* input = s->filterInputNode();
    REQUIRE(s->dom()->setFocus(input, true) == Ok);
    s->dom()->setAttribute(input, S::value.get(), U_val::newText(u"position = P1"));
    U_val event = U::read(u"{[eventType specialKeyDown] [modifiers 0] [eventData 13]}");
    event.getMapZ()->setAtKey(S::deepestHandlerNode.get(), U_val(true, input));
    CHECK(s->handleDomEvent(event.getMapZ()).isTruthy());
    CHECK(s->dom()->focusedNode() != input);
    U_array* shown = s->assembledRows();
    REQUIRE(shown != nullptr);
    CHECK(shown->length() == 4);
    for (uint32_t i = 0; i < shown->length(); ++i)
      CHECK(nameOf(shown->mapAtIndexZ(i)->valAtKey(S::position.get()).getSymbolZ()) == "P1");
  }
  SECTION("a selector in the filter shows as a token between the input and the blueprint selector") {
    REQUIRE(s->tableEditor().applyFilterText(u"position ( p1 p2 )", true, true) == Ok);
    window->invalidateWindow();
    const int32_t before = window->renderedCount();
    REQUIRE(platform.waitFor([&] { return window->renderedCount() > before; }));
    platform.settle();
    command("xwd -root -silent | convert xwd:- session_window_selector.png");
    Screenshot tokens = readScreenshot("session_window_selector.png");
    REQUIRE(tokens.width > 0);
    INFO("screenshot kept in the build folder as " << tokens.path);
    CHECK(s->assembledRows()->length() == 8);
    // Eight rows are left of twelve: four stripes, and below the last row
    // (the eighth, striped) the page's white where rows 9 to 12 stood.
    CHECK(bandsOfColour(tokens, 0xF4F6F8, x0, x1, y0 + 20, y1) == 4);
    const int below = endOfBand(tokens, 0xF4F6F8, x0, x1, y0 + 20, y1, 4) + 3;
    REQUIRE(below < y1);
    CHECK(linesWithContent(tokens, 0xFFFFFF, x0, x1, below, y1, 0.5) == 0);
    // The token's own colour fills part of the top panel: a run of columns
    // on the line through its middle, left of the blueprint selector.
    int tokenColumns = 0;
    for (int x = x0; x < x1; ++x) tokenColumns += tokens.at(x, y0 + 15) == 0xE4ECF6;
    CHECK(tokenColumns > 40);
    CHECK(tokenColumns < 400);
  }
}
