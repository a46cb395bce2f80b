// A show's script table on the screen: a show loaded from its tables text
// (12 events at three positions), its script table (the script kind's
// template, the show's script context as its bindings) shown in a window of
// the desktop platform with events 2 and 3 selected. The screenshot is kept
// as show_table_view.png in the build folder for a person to look at; its
// pixels must show the header's colour across the top row, the selection's
// colour in exactly two row bands as high as the other rows, and striped
// rows between.
#include <catch.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/files/k_file.h"
#include "k/table/k_table.h"
#include "k/win32/display/display_test_support.h"
#include "show/show_doubles.h"
#include "show/table_stand_ins.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr long kHeaderColour = 0xDDE3EA;
constexpr long kSelectedColour = 0x3D6FB4;
constexpr long kOddColour = 0xF4F6F8;
constexpr long kEvenColour = 0xFFFFFF;

std::u16string fixtureText(const char* name) {
  std::ifstream in(std::string(CORVEL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  return std::u16string(text.begin(), text.end());  // the fixture is ASCII
}

// The table's owner: a refresh after each change, as a window's content
// update does.
struct Owner : K_callbackHandlerApi {
  U_array* flags = new U_array;
  ~Owner() override { U_array::release(flags); }
  Owner() = default;
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  int handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& event) override {
    *out = U_val();
    if (subject != S::table.get()) return 1;
    U_symbol* name = event.isSymbol()  ? event.getSymbolZ()
                     : event.isArray() ? event.getArrayZ()->symbolAtIndexZ(0)
                                       : nullptr;
    if (name == S::change.get()) flags->setLength(0);
    else if (name == S::invalidateDomRows.get() || name == S::selectionChange.get())
      K_table::mergeRowFlagsValue(event.getArrayZ()->valAtIndex(1), flags);
    return Ok;
  }
};

// The script kind's template with its forms read, as a session sets it.
void setScriptTemplate(K_table* table) {
  U_map* t = newTableTemplateForKind(Vey_tables::KindScript);
  for (const U_symbolConstant* key : {&S::extensionForm, &S::assemblyForm}) {
    const char16_t* text = t->wcsAtKey(key->get());
    if (text) t->setAtKey(key->get(), U::read(text));
  }
  installTableStandIns(table->evaluator(), t);
  table->setTableTemplate(t);
  U_map::release(t);
}

// Runs of screen lines (y from y0 to y1) in which the colour fills at least
// the share of the columns x0 to x1: [first line, line count] each.
std::vector<std::pair<int, int>> bands(const Screenshot& shot, long colour, int x0, int x1, int y0, int y1,
                                       double share) {
  std::vector<std::pair<int, int>> out;
  for (int y = y0; y < y1; ++y) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += shot.at(x, y) == colour;
    const bool filled = n >= share * (x1 - x0);
    if (!filled) continue;
    if (!out.empty() && out.back().first + out.back().second == y) ++out.back().second;
    else out.push_back({y, 1});
  }
  return out;
}

}  // namespace

TEST_CASE("A show's script table in a window", "[display][table]") {
  requireDisplay();
  DisplayPlatform platform;

  // The show, its script context bound to the built-ins of the platform.
  U_evaluator evaluator;
  installPlatformScriptFunctions(&evaluator);
  ShowFixture f;
  f.app.evaluator_ = &evaluator;
  const std::u16string text = fixtureText("show_12_events.txt");
  U_array* csv = K_file::newCsvFromText(text.c_str(), K_file::CsvTab, false);
  REQUIRE(f.show->tables().loadShowTablesCsv(csv) == Ok);
  U_array::release(csv);
  K_rowStoreApi* store = f.store(Vey_tables::KindScript);
  REQUIRE(store->rows()->length() == 12);
  REQUIRE(f.show->refreshScriptContexts(false, false) == Ok);

  Owner owner;
  K_table* table = new K_table();
  table->setRowStore(store);
  setScriptTemplate(table);
  table->setTableBindings(f.app.session(Vey_tables::KindScript)->bindings.getMapZ());
  table->setAssemblyCallbackHandler(&owner);
  table->setNumVisibleRows(30);
  U_array* shown = table->assembledRows();
  REQUIRE(shown != nullptr);
  REQUIRE(shown->length() == 12);
  store->unselectAllRows();
  for (uint32_t i : {1u, 2u}) REQUIRE(store->selectRow(shown->mapAtIndexZ(i)) == Ok);

  // The window and its document: the table in a body, the table sheets.
  K_windowApi* made = platform.createWindow(true, 0, nullptr);
  auto* window = dynamic_cast<K_win32GdiWindow*>(made);
  REQUIRE(window != nullptr);
  REQUIRE(window->setClientRect({1000, 600}) == 0);
  int32_t assemblyCount = -1, scrollPos = 0;
  U_map* element = table->newDomTableElementAndLastDomRowFlags(window, owner.flags, &assemblyCount, &scrollPos);
  REQUIRE(element != nullptr);
  U_map* body = window->newElement(S::body.get());
  window->setStyleProperty(body, S::backgroundColor.get(), U_val::newText(u"ffffff"), false);
  REQUIRE(window->appendChild(body, element) == Ok);
  REQUIRE(window->setDocument(body, true) == 0);
  U_val sheets = U::read(
      u"[\"kml/k_scroll_bar_style.kss\" \"kml/k_table_style01.kss\" \"kml/k_table_style01b.kss\" "
      u"\"kml/k_table_style01c.kss\"]");
  REQUIRE(K_domApi::applyHotReloadStyles(window, sheets) == Ok);
  window->invalidateWindow();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0; }));
  platform.settle();

  const glm::dvec2 origin = static_cast<K_win32WindowApi*>(window)->clientToScreen({0, 0});
  const int x0 = int(origin.x), y0 = int(origin.y), x1 = x0 + 1000, y1 = y0 + 600;
  command("xwd -root -silent | convert xwd:- show_table_view.png");
  Screenshot shot = readScreenshot("show_table_view.png");
  REQUIRE(shot.width > 0);
  INFO("screenshot kept in the build folder as " << shot.path << "; window at " << x0 << "," << y0);

  // The header: its colour across the window at the top (its texts break
  // the band into lines of their own), above every data row.
  auto header = bands(shot, kHeaderColour, x0, x1, y0, y1, 0.5);
  REQUIRE_FALSE(header.empty());
  CHECK(header.front().first - y0 < 20);
  // Two selected rows, each a band of its own (a grid line between them).
  auto selected = bands(shot, kSelectedColour, x0, x1, y0, y1, 0.8);
  REQUIRE(selected.size() == 2);
  const int rowHeight = selected[0].second;
  // Rows a fraction of a pixel high round to whole pixels one way or the
  // other.
  CHECK(std::abs(selected[1].second - rowHeight) <= 1);
  CHECK(selected[0].first > header.back().first + header.back().second);
  // Striped rows of the same height: of the twelve, six odd and six even,
  // one of each selected. (The white below the table is no row.)
  auto odd = bands(shot, kOddColour, x0, x1, y0, y1, 0.8);
  CHECK(odd.size() == 5);
  for (const auto& band : odd) CHECK(std::abs(band.second - rowHeight) <= 1);
  int evenRows = 0;
  for (const auto& band : bands(shot, kEvenColour, x0, x1, y0, y1, 0.8)) {
    if (band.second > 2 * rowHeight) continue;
    CHECK(std::abs(band.second - rowHeight) <= 1);
    ++evenRows;
  }
  CHECK(evenRows == 5);

  // The first event's description, read back from the picture when an OCR
  // program is at hand.
  if (command("command -v tesseract > /dev/null 2>&1") == 0) {
    std::string words = commandOutput("convert show_table_view.png -crop 1000x600+" + std::to_string(x0) + "+" +
                                      std::to_string(y0) + " -resize 300% png:- | tesseract - - 2>/dev/null");
    INFO("read: " << words);
    CHECK(words.find("Golden Willow") != std::string::npos);
  } else {
    WARN("tesseract is not installed: the description was not read back from the screenshot");
  }

  table->setAssemblyCallbackHandler(nullptr);
  window->setDocument(nullptr, false);
  K_domApi::releaseNode(&body);
  K_domApi::releaseNode(&element);
  table->release();
  K_releaseWindow(&made);
}
