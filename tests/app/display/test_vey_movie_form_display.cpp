// The movie render form of a new show in a dialog window of the display,
// shown as getUserInput shows a form: its fields drawn (the screenshot is
// kept as movie_form.png in the build folder for a person to look at) and,
// when tesseract is installed, its first label read back from the pixels.
#include <catch.hpp>

#include <algorithm>
#include <map>
#include <string>

#include "app_windows_fixture.h"
#include "k/dialog/k_dialog_window.h"
#include "k/win32/display/display_test_support.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

TEST_CASE("The movie render form is drawn with its fields", "[display][movieForm]") {
  requireDisplay();
  appWindowsTest::AppFixture app(true);
  U_val none = U_val::newArray();
  app.app->shows()->newShow(none.getArrayZ());
  U_val fields = app.app->perShowSettings()->movieRenderFormFields();
  REQUIRE(fields.isArray());
  REQUIRE(fields.length() > 0);

  DisplayPlatform platform;
  U_evaluator ev;
  ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(&platform)), false);
  U_val options = U_val::newArray({U_val(u"||Create Movie"), U_val(S::kw_formFields.get()), fields,
                                   U_val(S::kw_title.get()), U_val(u"||Create Movie"), U_val(S::kw_widthPoints.get()),
                                   U_val(640.0), U_val(S::kw_heightPoints.get()), U_val(420.0)});
  U_val dialog = K_dialog::newDialog(&platform, &ev, options.getArrayZ());
  REQUIRE(dialog.isMap());
  auto* window = static_cast<K_windowApi*>(U::apiFromObjectMap(dialog.getMapZ(), S::windowApi.get()));
  REQUIRE(window);
  platform.settle();
  Screenshot shot = screenshot("movie_form");
  command("cp " + shot.path + " movie_form.png");
  REQUIRE(shot.width == 1280);
  // The dialog's face is the screen's commonest colour but the black root
  // window; the fields' labels and values are the dark ink inside it.
  std::map<long, int> colours;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) ++colours[shot.at(x, y)];
  long face = -1;
  int most = 0;
  for (const auto& [colour, count] : colours)
    if (colour > 0 && count > most) most = count, face = colour;
  int left = shot.width, right = -1, top = shot.height, bottom = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.at(x, y) == face)
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  REQUIRE(right > left);
  int ink = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const long c = shot.at(x, y);
      if (c >= 0 && ((c >> 16) & 0xFF) < 110 && ((c >> 8) & 0xFF) < 110 && (c & 0xFF) < 110) ++ink;
    }
  INFO("face " << face << " from " << left << "," << top << " to " << right << "," << bottom << ", ink " << ink);
  CHECK(right - left > 400);
  CHECK(ink > 1500);
  if (command("command -v tesseract >/dev/null 2>&1") == 0) {
    const std::string text = commandOutput("tesseract movie_form.png stdout 2>/dev/null");
    INFO(text);
    CHECK(text.find("Output format") != std::string::npos);
  } else {
    WARN("tesseract is not installed: the form's text was NOT read back");
  }
}
