// The mode-quit panel: its one- and two-line documents, the Done button's
// action, its size, the topmost rule, and the refusal of a message that is
// no text.
#include <catch.hpp>

#include <string>

#include "dialog_test_support.h"
#include "k/dialog/k_mode_quit_panel.h"
#include "k/window/k_window_api.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"

namespace {

struct TopmostWindows {
  DialogScript s;
  TopmostWindows() { s.platform->monitors = {{0, 0, 1280, 1024}}; }
  U_val open(const char16_t* args) {
    U_val list = U::read(args);
    return K_dialog::openModeQuitPanel(s.platform.get(), s.ev, list.getArrayZ());
  }
  std::string kml(const char16_t* args) {
    U_val list = U::read(args);
    return stringified(K_dialog::newModeQuitPanelKml(s.ev, list.getArrayZ()));
  }
};

K_windowApi* windowOf(const U_val& value) {
  return value.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(value.getMapZ(), S::windowApi.get())) : nullptr;
}

}  // namespace

TEST_CASE("The mode-quit panel's one and two lines and its Done button", "[dialog][modeQuit]") {
  TopmostWindows t;
  CHECK(t.kml(u"[\"||Move\" [cd \"done\"]]") ==
        "[kml [body [class {[k_modeQuitPanel true]}] [div [span [class {[k_leftAlignedSpan true]}] [div [class "
        "{[k_modeQuitSingleLine true]}] \"Move\"]] [span [class {[k_rightAlignedSpan true]}] [button [class "
        "{[focus true]}] [inputAction [cd \"done\"]] \"Done\"]]]]]");
  CHECK(t.kml(u"[\"Move\" :hint \"Drag the item\"]") ==
        "[kml [body [class {[k_modeQuitPanel true]}] [div [span [class {[k_leftAlignedSpan true]}] [div [class "
        "{[k_modeQuitTopLine true]}] \"Move\"] [div [class {[k_modeQuitBottomLine true]}] \"Drag the item\"]] "
        "[span [class {[k_rightAlignedSpan true]}] [button [class {[focus true]}] \"Done\"]]]]]");
  // A hint that is no text is ignored; an action that is no array too.
  const std::string ignored = t.kml(u"[\"Move\" done :hint 5]");
  CHECK(ignored.find("k_modeQuitSingleLine") != std::string::npos);
  CHECK(ignored.find("inputAction") == std::string::npos);
}

TEST_CASE("The mode-quit panel's window", "[dialog][modeQuit]") {
  TopmostWindows t;
  SECTION("600 x 44, topmost, centred on the layout monitor") {
    U_val panel = t.open(u"[\"||Move\" [cd \"done\"]]");
    K_windowApi* w = windowOf(panel);
    REQUIRE(w);
    CHECK(w->clientRect().x == 600);
    CHECK(w->clientRect().y == 44);
    CHECK(w->framePos().x == 340);
    CHECK(w->framePos().y == 490);
    CHECK(stringified(w->property(S::provenance.get())) == "modeQuitPanel");
    CHECK(w->visible());
  }
  SECTION("a given width stays and only the height is added") {
    U_val panel = t.open(u"[\"Move\" :width 300]");
    REQUIRE(windowOf(panel));
    CHECK(windowOf(panel)->clientRect().x == 300);
    CHECK(windowOf(panel)->clientRect().y == 44);
  }
  SECTION("a message that is no text opens nothing") {
    for (const char16_t* args : {u"[move [cd \"done\"]]", u"[]", u"[5]"}) CHECK(stringified(t.open(args)) == "error");
  }
  SECTION("through the script function") {
    CHECK(t.s.printed(u"[modeQuitPanel 'move]") == "error");
    U_val panel = t.s.run(u"[modeQuitPanel \"Move\" :hint \"Drag\"]");
    REQUIRE(windowOf(panel));
    CHECK(windowOf(panel)->clientRect().x == 600);
  }
}
