// A progress dialog on the display: its bar is filled over the fraction it
// was opened with, and moves when the fraction changes.
#include <catch.hpp>

#include <cstdlib>

#include "display_test_support.h"
#include "k/dialog/k_dialog_window.h"
#include "k/window/k_window_api.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

constexpr long kFill = 0x2f6fc0;

// In the client rectangle: the row holding the most fill pixels, its fill
// and the white rest of the bar in that row.
struct Bar {
  int fill = 0;
  int inside = 0;
};

Bar measureBar(const Screenshot& shot, glm::dvec2 origin, glm::dvec2 size) {
  Bar best;
  for (int y = int(origin.y); y < int(origin.y + size.y); ++y) {
    int fill = 0, white = 0;
    for (int x = int(origin.x); x < int(origin.x + size.x); ++x) {
      long colour = shot.at(x, y);
      if (colour == kFill) ++fill;
      if (colour == 0xffffff) ++white;
    }
    if (fill > best.fill) best = {fill, fill + white};
  }
  return best;
}

}  // namespace

TEST_CASE("A progress dialog's bar follows its fraction", "[display][dialog]") {
  requireDisplay();
  DisplayPlatform platform;
  U_evaluator* ev = new U_evaluator();
  ev->setVariable(S::platform_, U_val(static_cast<void*>(&platform)), false);
  ev->definePlatformFunctions();
  {
    U_val options = U::read(u"[\"Working\" :noInput :progress 0.5 :buttons [\"||Cancel\"]]");
    U_val window = K_dialog::newDialog(&platform, ev, options.getArrayZ());
    auto* w =
        window.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(window.getMapZ(), S::windowApi.get())) : nullptr;
    REQUIRE(w);
    platform.settle();
    glm::dvec2 origin = w->clientToScreen(glm::dvec2(0, 0));
    glm::dvec2 size = w->clientRect();
    Bar half = measureBar(screenshot("dialog_progress_half"), origin, size);
    INFO("half: " << half.fill << " of " << half.inside);
    REQUIRE(half.inside > 100);
    CHECK(std::abs(2 * half.fill - half.inside) <= 4);

    REQUIRE(K_dialog::setProgressDialogFraction(ev, window, 0.8) == 0);
    platform.settle();
    Bar more = measureBar(screenshot("dialog_progress_more"), origin, size);
    INFO("more: " << more.fill << " of " << more.inside);
    CHECK(std::abs(more.fill - 0.8 * more.inside) <= 2);
    CHECK(more.inside == half.inside);
  }
  ev->release();
}
