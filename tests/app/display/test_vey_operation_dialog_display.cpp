// Operation dialogs in windows of the display, their events reaching the
// session's dialog handler through the dialog's notification handler: the
// fan form of five selected groups, where typing 80 into the total angle
// shows an interval of 20, and the rack form, where clicking row 4's box
// checks rows 1 to 4. The screenshots are kept as dialog_fan.png and
// dialog_rack.png in the build folder for a person to look at.
#include <catch.hpp>

#include <algorithm>
#include <map>
#include <string>

#include "k/dialog/k_dialog_window.h"
#include "k/dom/k_dom_api.h"
#include "k/win32/display/display_test_support.h"
#include "session/form_test_support.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_object_api.h"

using namespace form_test;

namespace {

// The node's box on the screen, in pixels.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};
bool screenBox(K_windowApi* window, U_map* node, Box* out) {
  glm::dvec2 position, size;
  if (nodeContentBoxRect(node, &position, &size, 1) != Ok) return false;
  glm::dvec2 pixels, extent;
  pointsToPixels(&pixels, position, window->pixelsPerInch());
  pointsToPixels(&extent, size, window->pixelsPerInch());
  glm::dvec2 screen = window->clientToScreen(pixels);
  *out = {int(screen.x), int(screen.y), int(extent.x), int(extent.y)};
  return out->width > 0 && out->height > 0;
}

// The pixels of the box that are not of its most common colour: the ink of
// what it shows.
int inkPixels(const Screenshot& shot, const Box& b) {
  std::map<long, int> counts;
  for (int y = b.y; y < b.y + b.height; ++y)
    for (int x = b.x; x < b.x + b.width; ++x) ++counts[shot.at(x, y)];
  if (counts.empty()) return 0;
  const long background =
      std::max_element(counts.begin(), counts.end(), [](auto& l, auto& r) { return l.second < r.second; })->first;
  int n = 0;
  for (const auto& [colour, count] : counts) n += colour == background ? 0 : count;
  return n;
}

// The dialog of the fields in a window, its events going to the session's
// handler of the dialog keyword.
struct DialogWindow {
  U_val dialog;
  K_windowApi* window = nullptr;
  K_domApi* dom = nullptr;
  DialogWindow(DisplayPlatform& platform, FormShow& f, Vey_editSession* session, const U_val& fields,
               const U_symbolConstant& keyword, double heightPoints) {
    REQUIRE(fields.isArray());
    // The document keeps copies of its attributes' values, which carry no
    // native object: the handler names the session by a variable, as the
    // user-interface scripts do.
    U_symbol* name = U::internSymbol(u"operationDialogSession_");
    U_val handler = U_val::newArray(
        {U_val(S::handleDomEventOptionalArgs.get()), U_val(name), U_val(S::event_.get()), U_val(keyword.get())});
    f.evaluator.setVariable(name, U_val(session->scriptObject()), false);
    U_val options = U_val::newArray(
        {U_val(u"||Operation"), U_val(S::kw_formFields.get()), fields, U_val(S::kw_title.get()), U_val(u"||Operation"),
         U_val(S::kw_eventNotificationHandler.get()), handler, U_val(S::kw_widthPoints.get()), U_val(900.0),
         U_val(S::kw_heightPoints.get()), U_val(heightPoints)});
    dialog = K_dialog::newDialog(&platform, &f.evaluator, options.getArrayZ());
    REQUIRE(dialog.isMap());
    window = static_cast<K_windowApi*>(U::apiFromObjectMap(dialog.getMapZ(), S::windowApi.get()));
    dom = dynamic_cast<K_domApi*>(window);
    REQUIRE(dom);
    for (U_evaluator* ev : {dom->evaluator(), dom->eventEvaluator()})
      if (ev) ev->setVariable(name, U_val(session->scriptObject()), false);
    platform.settle();
  }
  U_map* node(const char* cls) {
    U_map* found = dom->findNodeWithClass(nullptr, sym(cls));
    REQUIRE(found);
    return found;
  }
  std::string value(const char* cls) {
    U_val v;
    nodeAttribute(node(cls), S::value.get(), &v);
    return textOf(v);
  }
  void click(DisplayPlatform& platform, const char* cls, bool atRightEnd) {
    Box b;
    REQUIRE(screenBox(window, node(cls), &b));
    REQUIRE(clickOnScreen(atRightEnd ? b.x + b.width - 2 : b.x + b.width / 2, b.y + b.height / 2) == 0);
    platform.settle();
  }
};

}  // namespace

TEST_CASE("The fan dialog keeps its interval in step with the total", "[display][operationDialogs]") {
  requireDisplay();
  DisplayPlatform platform;
  FormShow f(&platform);
  f.evaluator.setVariable(S::platform_, U_val(static_cast<void*>(&platform)), false);
  f.addTimedEvents(5);
  DialogWindow d(platform, f, f.script(), f.script()->choreography().makeIntoFanFormFields(false, false),
                 S::kw_angleOperationDialog, 400);
  REQUIRE(d.value("totalAngle") == "20");
  d.click(platform, "totalAngle", true);
  REQUIRE(command("xdotool key --delay 60 End BackSpace BackSpace BackSpace") == 0);
  REQUIRE(command("xdotool type --delay 60 80") == 0);
  const bool followed =
      platform.waitFor([&] { return d.value("totalAngle") == "80" && d.value("angleInterval") == "20"; });
  INFO("total " << d.value("totalAngle") << ", interval " << d.value("angleInterval"));
  CHECK(followed);
  CHECK(f.script()->dialogInteractionCount() > 0);
  platform.settle();
  Screenshot shot = screenshot("dialog_fan");
  command("cp " + shot.path + " dialog_fan.png");
  REQUIRE(shot.width == 1280);
  // The interval's box shows its new text.
  Box interval;
  REQUIRE(screenBox(d.window, d.node("angleInterval"), &interval));
  CHECK(inkPixels(shot, interval) > 20);
}

TEST_CASE("The rack dialog checks the rows up to the one clicked", "[display][operationDialogs]") {
  requireDisplay();
  DisplayPlatform platform;
  FormShow f(&platform);
  f.evaluator.setVariable(S::platform_, U_val(static_cast<void*>(&platform)), false);
  f.app.perUserSettings["defaultCreateRackFormDescription"] =
      U_val::newText(u"50mm (3 x 50mm 5 10 15) (4 x 50mm 0 0 0 0)");
  Vey_editSession* parts = f.session(Vey_tables::KindParts);
  Vey_sessionForms::EffectFormSources sources;
  sources.partsTable = parts->table();
  sources.collectionOptions = U::read(u"[[3 \"||My effects\"]]");
  U_val fields;
  REQUIRE(parts->racks().rackCreationFormFields(&fields, false, sources) == Ok);
  DialogWindow d(platform, f, parts, fields, S::kw_vdlRackDialog, 720);
  auto checkedRows = [&] {
    std::string rows;
    for (uint32_t i = 0; i < 10; ++i)
      rows += nodeHasClass(d.dom->findNodeWithClass(nullptr, Vey_rackFormDescriptions::rackRowKey(i)), S::checked.get())
                  ? "x"
                  : ".";
    return rows;
  };
  REQUIRE(checkedRows() == "xx........");
  d.click(platform, "row4", false);
  const bool checked = platform.waitFor([&] { return checkedRows() == "xxxx......"; });
  INFO("rows " << checkedRows());
  CHECK(checked);
  platform.settle();
  Screenshot shot = screenshot("dialog_rack");
  command("cp " + shot.path + " dialog_rack.png");
  CHECK(shot.width == 1280);
}
