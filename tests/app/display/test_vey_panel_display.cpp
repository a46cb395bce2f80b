// The events panel of three selected events shown as a dialog in a window
// of the display: each row of its form shows something, and typing 45 into
// the pan field and confirming sets pan 45 on the three events as one undo
// step, through what the application does with a confirmed panel. The
// screenshot is kept as panel_events.png in the build folder for a person to
// look at.
#include <catch.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "k/dialog/k_dialog_window.h"
#include "k/dialog/k_user_input_dialog.h"
#include "k/dom/k_dom_api.h"
#include "k/win32/display/display_test_support.h"
#include "session/property_test_support.h"
#include "u/value/u_object_api.h"

namespace {

// Every node of the tree under the node, depth first.
void collectNodes(U_map* node, std::vector<U_map*>* out) {
  if (!node) return;
  out->push_back(node);
  for (uint32_t i = 0; i < nodeNumChildren(node); ++i) collectNodes(nodeChildAt(node, i), out);
}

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

// The colour most pixels of the box have.
long commonColour(const Screenshot& shot, const Box& b) {
  std::map<long, int> counts;
  for (int y = b.y; y < b.y + b.height; ++y)
    for (int x = b.x; x < b.x + b.width; ++x) ++counts[shot.at(x, y)];
  return std::max_element(counts.begin(), counts.end(), [](auto& l, auto& r) { return l.second < r.second; })->first;
}

int pixelsNotOf(const Screenshot& shot, const Box& b, long colour) {
  int n = 0;
  for (int y = b.y; y < b.y + b.height; ++y)
    for (int x = b.x; x < b.x + b.width; ++x) n += shot.at(x, y) != colour;
  return n;
}

}  // namespace

TEST_CASE("The events panel in a dialog window", "[display][panels]") {
  requireDisplay();
  DisplayPlatform platform;
  PropertyShow f;
  f.evaluator.setVariable(S::platform_, U_val(static_cast<void*>(&platform)), false);
  f.add(f.script(),
        u"[{[actionTime 1000] [position P] [railAddress \"1\"] [pinAddress \"1\"]}"
        u" {[actionTime 2000] [position P] [railAddress \"1\"] [pinAddress \"2\"]}"
        u" {[actionTime 3000] [position P] [railAddress \"1\"] [pinAddress \"3\"]}]");
  f.select(f.script(), {0, 1, 2});
  U_val panel = f.script()->properties().eventsSelectedPanel(-1);
  REQUIRE(panel.isArray());
  // The rows of the form: every field that does not continue its line.
  int formRows = 0;
  for (uint32_t i = 0; i < panel.getArrayZ()->length(); ++i)
    formRows += panel.getArrayZ()->arrayAtIndexZ(i)->indexOf(U_val(S::kw_sameLine.get())) < 0 ? 1 : 0;
  REQUIRE(formRows == 8);

  U_val options = U_val::newArray({U_val(u"||Selected events"), U_val(S::kw_formFields.get()), panel,
                                   U_val(S::kw_title.get()), U_val(u"||Properties"), U_val(S::kw_widthPoints.get()),
                                   U_val(900.0), U_val(S::kw_heightPoints.get()), U_val(480.0)});
  U_val dialog = K_dialog::newDialog(&platform, &f.evaluator, options.getArrayZ());
  REQUIRE(dialog.isMap());
  auto* window = static_cast<K_windowApi*>(U::apiFromObjectMap(dialog.getMapZ(), S::windowApi.get()));
  auto* dom = dynamic_cast<K_domApi*>(window);
  REQUIRE(dom);
  platform.settle();

  // Each form row shows ink on its background.
  std::vector<U_map*> nodes;
  collectNodes(dom->root(), &nodes);
  U_symbol* formField = U::internSymbol(u"k_formField");
  U_symbol* formKey = U::internSymbol(u"data-formKey");
  std::vector<Box> rows;
  U_map* panInput = nullptr;
  for (U_map* node : nodes) {
    Box b;
    if (nodeHasClass(node, formField) && screenBox(window, node, &b)) rows.push_back(b);
    U_val key;
    if (nodeTag(node) == S::input.get() && nodeAttribute(node, formKey, &key) == Ok && key.isSymbol() &&
        key.getSymbolZ() == S::pan.get())
      panInput = node;
  }
  CHECK(int(rows.size()) == formRows);
  REQUIRE(panInput);
  Screenshot shot = screenshot("panel_events");
  command("cp " + shot.path + " panel_events.png");
  REQUIRE(shot.width == 1280);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Box& b = rows[i];
    INFO("row " << i << " at " << b.x << "," << b.y << " " << b.width << "x" << b.height);
    CHECK(pixelsNotOf(shot, b, commonColour(shot, b)) > 20);
  }

  // Typing into the pan field and confirming with Return.
  Box pan;
  REQUIRE(screenBox(window, panInput, &pan));
  REQUIRE(clickOnScreen(pan.x + pan.width / 2, pan.y + pan.height / 2) == 0);
  platform.settle();
  REQUIRE(command("xdotool type --delay 60 45") == 0);
  REQUIRE(command("xdotool key Return") == 0);
  // Collecting takes the applied answer once.
  U_val answers;
  bool answered = false;
  platform.waitFor([&] {
    if (!answered)
      answered = K_dialog::collectDialogFormValues(&f.evaluator, dialog, panel.getArrayZ(), &answers) == Ok &&
                 answers.isArray();
    return answered;
  });
  INFO(stringified(answers));
  REQUIRE(answered);
  K_rowStoreApi* store = f.store(f.script());
  const int steps = store->numUndoSteps();
  SetPropertiesDouble app{f};
  CHECK(app.setProperties(S::kw_event.get(), answers.getArrayZ()) == S::ok.get());
  CHECK(store->numUndoSteps() == steps + 1);
  for (uint32_t i = 0; i < 3; ++i) {
    CHECK(stringified(f.row(f.script(), i)->valAtKey(S::pan.get())) == "45.0");
    CHECK(f.row(f.script(), i)->valAtKey(S::actionTime.get()) == U_val(int(1000 * (i + 1))));
  }
}
