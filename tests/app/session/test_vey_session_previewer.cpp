// The effect previewer of the script and parts tables on a real session,
// with the pointer, the buttons and the clock set by the test: resting on
// the top edge of an effect's icon cell opens it below the cell, a press or
// a move restarts the wait, and an open previewer follows the pointer to
// another row's icon.
#include <catch.hpp>

#include <memory>
#include <string>

#include "app/session/vey_edit_session.h"
#include "k/dom/k_null_window.h"
#include "k/table/k_table.h"
#include "session/real_show_fixture.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

class HoverPlatform : public KeysPlatform {
 public:
  glm::dvec2 cursor{0, 0};
  uint32_t buttons = 0;
  double clock = 100;
  glm::dvec2 cursorPosition() override { return cursor; }
  uint32_t mouseButtons() override { return buttons; }
  int nowSeconds(double* out) override {
    *out = clock;
    return Ok;
  }
};

// The icon cells of the rows lie at x 100, each 20 points high from y 100.
constexpr double kLeft = 100, kTop = 100, kWidth = 30, kHeight = 20;

// The table reports the cell under the pointer as it moves.
void hoverCell(Vey_editSession* s, int32_t column, int32_t row) {
  const std::string text = "[nonHeaderTrackingCursorPosition false " + std::to_string(column) + " " +
                           std::to_string(row) + " false false 0 0 " + std::to_string(kLeft) + " " +
                           std::to_string(kTop + row * kHeight) + " " + std::to_string(kWidth) + " " +
                           std::to_string(kHeight) + "]";
  const std::u16string payload(text.begin(), text.end());
  U_val out;
  REQUIRE(s->handleCallback(&out, 0, S::table.get(), U::read(payload.c_str())) == Ok);
}

int32_t iconColumn(Vey_editSession* s) {
  uint32_t c = 0;
  REQUIRE(s->table()->columnIndexOfKey(S::icon.get(), &c) == Ok);
  return int32_t(c);
}

std::string partOf(const U_val& row) {
  U_val part = row.isMap() ? row.getMapZ()->valAtKey(S::partNumber.get()) : U_val();
  return part.isSymbol() ? nameOf(part.getSymbolZ()) : "?";
}

}  // namespace

TEST_CASE("Resting on an effect's icon opens the previewer", "[session][previewer]") {
  HoverPlatform platform;
  RealShow f(&platform);
  f.add(KindPositions, u"[{[position P1]}]");
  f.add(KindScript, u"[{[position P1] [partNumber A]} {[position P1] [partNumber B]} {[position P1] [partNumber C]}]");
  Vey_editSession* s = f.session(KindScript);
  auto* window = dynamic_cast<K_nullWindow*>(s->window());
  REQUIRE(window != nullptr);
  window->setClientSize({1000, 600});
  const int32_t icon = iconColumn(s);
  // The previewer's window: the pointer over it keeps it open.
  std::unique_ptr<K_windowApi, void (*)(K_windowApi*)> previewer(platform.createWindow(false, 0, nullptr),
                                                                 [](K_windowApi* w) { w->release(); });
  REQUIRE(previewer != nullptr);
  static_cast<K_nullWindow*>(previewer.get())->setClientSize({38, 38});
  f.app.previewerWindowInUse = previewer.get();
  const std::string first = partOf(U_val(true, s->assembledRows()->mapAtIndexZ(0)));
  const std::string second = partOf(U_val(true, s->assembledRows()->mapAtIndexZ(1)));
  bool more = false;

  // Two points below the top of row 0's icon cell.
  hoverCell(s, icon, 0);
  platform.cursor = {kLeft + 5, kTop + 2};
  REQUIRE(s->updateVdlPreviewer(&more) == Ok);
  CHECK(more);
  CHECK(f.app.previewerOpenings.empty());

  SECTION("after more than a quarter second it opens below the cell") {
    platform.clock += 0.2;
    s->updateVdlPreviewer(&more);
    CHECK(f.app.previewerOpenings.empty());
    platform.clock += 0.1;
    s->updateVdlPreviewer(&more);
    REQUIRE(f.app.previewerOpenings.size() == 1);
    CHECK(partOf(f.app.previewerOpenings[0].row) == first);
    CHECK(f.app.previewerOpenings[0].at == glm::dvec2(kLeft, kTop + kHeight));
    CHECK(s->previewedRow() == 0);
    // Resting on, it stays: no second opening.
    platform.clock += 1;
    s->updateVdlPreviewer(&more);
    CHECK(f.app.previewerOpenings.size() == 1);

    SECTION("moving to another row's icon switches it at once") {
      hoverCell(s, icon, 1);
      platform.cursor = {kLeft + 5, kTop + kHeight + 1};
      s->updateVdlPreviewer(&more);
      CHECK(f.app.popupCloses == 1);
      REQUIRE(f.app.previewerOpenings.size() == 2);
      CHECK(partOf(f.app.previewerOpenings[1].row) == second);
      CHECK(f.app.previewerOpenings[1].at == glm::dvec2(kLeft, kTop + 2 * kHeight));
    }
    SECTION("leaving the icon closes it, and the pointer over the previewer keeps it") {
      platform.cursor = {10, 10};
      s->updateVdlPreviewer(&more);
      CHECK(f.app.previewerShown);
      platform.cursor = {500, 500};
      s->updateVdlPreviewer(&more);
      CHECK_FALSE(f.app.previewerShown);
      CHECK(f.app.popupCloses == 1);
      CHECK(more);
    }
  }
  SECTION("a context menu open over the icon stays, and the previewer waits for it") {
    f.app.menuShown = true;
    platform.clock += 1;
    s->updateVdlPreviewer(&more);
    CHECK(f.app.previewerOpenings.empty());
    CHECK(f.app.popupCloses == 0);
    f.app.menuShown = false;
    s->updateVdlPreviewer(&more);
    CHECK(f.app.previewerOpenings.size() == 1);
  }
  SECTION("a button held restarts the wait") {
    platform.buttons = 1;
    platform.clock += 0.3;
    s->updateVdlPreviewer(&more);
    platform.buttons = 0;
    platform.clock += 0.2;
    s->updateVdlPreviewer(&more);
    CHECK(f.app.previewerOpenings.empty());
    platform.clock += 0.1;
    s->updateVdlPreviewer(&more);
    CHECK(f.app.previewerOpenings.size() == 1);
  }
  SECTION("resting lower in the cell, or outside it, opens nothing") {
    struct Case {
      const char* what;
      glm::dvec2 cursor;
    };
    const Case cases[] = {
        {"4 points below the top", {kLeft + 5, kTop + 4}},
        {"in the lower half of the cell", {kLeft + 5, kTop + 15}},
        {"left of the cell", {kLeft - 1, kTop + 2}},
        {"outside the window", {1200, kTop + 2}},
    };
    for (const Case& c : cases) {
      INFO(c.what);
      hoverCell(s, icon, 0);
      platform.cursor = c.cursor;
      s->updateVdlPreviewer(&more);
      platform.clock += 1;
      s->updateVdlPreviewer(&more);
      CHECK(f.app.previewerOpenings.empty());
    }
  }
  SECTION("a cell of another column opens nothing") {
    hoverCell(s, icon + 1, 0);
    s->updateVdlPreviewer(&more);
    platform.clock += 1;
    s->updateVdlPreviewer(&more);
    CHECK(f.app.previewerOpenings.empty());
    CHECK(s->hoverCellColumn() == -1);
  }
  SECTION("tables without effect icons have no previewer") {
    Vey_editSession* positions = f.session(KindPositions);
    CHECK_FALSE(positions->isPreviewIconColumn(0));
    CHECK(s->isPreviewIconColumn(icon));
  }
}
