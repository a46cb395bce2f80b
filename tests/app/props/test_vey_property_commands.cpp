// The editable texts of the property panels by panel kind.
#include <catch.hpp>

#include <string>

#include "app/props/vey_property_commands.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"

using namespace editTest;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

struct PanelFixture : appWindowsTest::AppFixture {
  PanelFixture() : AppFixture(true) { ev.definePlatformFunctions(); }
  U_val run(const std::u16string& rest) {
    U_val out;
    std::u16string text = u"[propertyValueEditableText corvel_ " + rest + u"]";
    ev.evaluateText(&out, text.c_str());
    return out;
  }
};

}  // namespace

TEST_CASE("Property commands: the editable text of a panel field", "[app][props][panels]") {
  PanelFixture f;
  CHECK(isError(f.run(u":position -1 'coordinates")));
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f.app);
  selectStoredRows(storeOf(f.app, KindPositions), {1});
  const U_val x = f.run(u":position -1 'x :deconstructCoordinates");
  INFO(stringified(x));
  CHECK(stringified(x) == "#[\"10.0\"]");
  // One event by its sid.
  const std::string sid = std::to_string(storedRowSid(storeOf(f.app, KindScript), 2));
  const U_val time = f.run(u":event " + std::u16string(sid.begin(), sid.end()) + u" 'actionTime");
  INFO(stringified(time));
  CHECK(stringified(time) == "#[\"00:02.000\"]");
  // Another panel kind has no field texts; a panel without a key is error.
  CHECK(f.run(u":camera -1 'x").isUndefined());
  CHECK(f.run(u"3 -1 'x").isUndefined());
  CHECK(isError(f.run(u":event -1")));
}
