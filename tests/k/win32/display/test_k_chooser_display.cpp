// A chooser on the display over the owner double: its size without a parent
// window, typing a filter as a person would, choosing with the keys, and a
// screenshot (chooser.png) with the cursor row in the selected colour and
// the filter text in its field.
#include <catch.hpp>

#include <string>

#include "display_test_support.h"
#include "k/dialog/chooser_owner_double.h"
#include "k/dialog/k_chooser.h"
#include "k/dialog/k_dialog_operations.h"
#include "k/window/k_window_api.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_object_api.h"

namespace {

constexpr long kSelected = 0x3d6fb4;

std::string textOf(const U_val& v) {
  const char16_t* t = v.isWcs() || (v.isArray() && v.getArrayZ()->isString()) ? v.getWcsPermissive() : nullptr;
  return t ? U_val(t).toStdString() : std::string();
}

// The texts of a column of the rows shown.
std::vector<std::string> shownColumn(K_chooserObject* chooser, uint32_t column) {
  std::vector<std::string> out;
  U_map* tbody = chooser->tbody();
  for (uint32_t i = 1; i < nodeNumChildren(tbody); ++i) {
    U_map* td = nodeChildAt(nodeChildAt(tbody, i), column);
    out.push_back(textOf(nodeFirstChild(td) ? nodeFirstChild(td)->valAtKey(S::data.get()) : U_val()));
  }
  return out;
}

// Pixels of the colour in the rectangle.
int countColour(const Screenshot& shot, glm::dvec2 origin, glm::dvec2 size, long colour) {
  int n = 0;
  for (int y = int(origin.y); y < int(origin.y + size.y); ++y)
    for (int x = int(origin.x); x < int(origin.x + size.x); ++x) n += shot.at(x, y) == colour;
  return n;
}

}  // namespace

TEST_CASE("A chooser on the display: typing filters, the keys choose", "[display][dialog][chooser]") {
  requireDisplay();
  DisplayPlatform platform;
  U_evaluator* ev = new U_evaluator();
  ev->setVariable(S::platform_, U_val(static_cast<void*>(&platform)), false);
  ev->definePlatformFunctions();
  K_dialog::installOperations();
  {
    ChooserOwnerDouble owner;
    U_val args = U_val::newArray({U_val(S::kw_rowSource.get()), owner.map, U_val(S::kw_rowSourceCallbackId.get()),
                                  U_val(1), U_val(S::kw_title.get()), U_val(u"Choose effect")});
    U_val window = K_dialog::openChooser(&platform, ev, args.getArrayZ());
    auto* w =
        window.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(window.getMapZ(), S::windowApi.get())) : nullptr;
    REQUIRE(w);
    CHECK(w->clientRect() == glm::dvec2(400, 400));
    K_chooserObject* chooser = K_dialog::chooserObjectOfWindow(window);
    REQUIRE(chooser);
    REQUIRE(platform.waitFor([&] { return chooser->root() && chooser->numAssembledRows() == 200 && w->hasFocus(); }));

    REQUIRE(command("xdotool type --delay 60 red") == 0);
    const auto filtered = [&] {
      U_map* sent = owner.last(S::testAndUpdateFormattedRows.get());
      return sent && textOf(sent->valAtKey(S::customFilterString.get())) == "red" && chooser->numAssembledRows() == 40;
    };
    REQUIRE(platform.waitFor(filtered));
    std::vector<std::string> colours = shownColumn(chooser, 1);
    REQUIRE(colours.size() >= 3);
    for (const std::string& colour : colours) CHECK(colour == "red");

    REQUIRE(command("xdotool key --delay 60 Down Down") == 0);
    REQUIRE(platform.waitFor([&] { return chooser->cursorRow() == 2; }));
    platform.settle();
    Screenshot shot = screenshot("chooser");
    const glm::dvec2 origin = w->clientToScreen(glm::dvec2(0, 0));
    const glm::dvec2 size = w->clientRect();
    INFO("screenshot " << shot.path);
    // The cursor row: a band of the selected colour across the table.
    CHECK(countColour(shot, origin, size, kSelected) > 1000);
    // The filter text: dark pixels in the field above the rows.
    int dark = 0;
    for (int y = int(origin.y); y < int(origin.y + 22); ++y)
      for (int x = int(origin.x); x < int(origin.x + size.x / 2); ++x) {
        const long c = shot.at(x, y);
        dark += c >= 0 && ((c >> 16) & 0xff) < 0x60 && ((c >> 8) & 0xff) < 0x60 && (c & 0xff) < 0x60;
      }
    CHECK(dark > 20);

    REQUIRE(command("xdotool key Return") == 0);
    REQUIRE(platform.waitFor([&] { return !owner.chosen.empty(); }));
    CHECK(U_val::equalShallow(owner.chosen[0], owner.rowIds().getArrayZ()->valAtIndex(2)));
    CHECK(owner.chosen.size() == 1);
    window = U_val();
    CHECK(K_chooserObject::liveCount() == 0);
  }
  ev->release();
}
