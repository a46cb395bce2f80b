// The order chooser on the display, over the orders of a getOrderInfos reply
// of the tests' server: a window titled "Choose order" (xwininfo), 680 points
// wide, that shows the header and the five orders sorted by id. The
// screenshot is kept as order_chooser.png in the build folder for a person to
// look at; tesseract, when installed, reads an order id in it.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/popups/vey_transient_windows.h"
#include "k/dialog/k_chooser.h"
#include "k/dialog/k_dialog_options.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/http_test_server.h"
#include "k/text/k_translate.h"
#include "k/win32/display/display_test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

// A value that is neither a wide string nor a string array, or whose text pointer is null, gives
// an empty string, so a missing cell can be compared like any other.
std::string textOf(const U_val& v) {
  const char16_t* t = v.isWcs() || (v.isArray() && v.getArrayZ()->isString()) ? v.getWcsPermissive() : nullptr;
  return t ? U_val(t).toStdString() : std::string();
}

// The texts of a column of the chooser's table, the header first.
std::vector<std::string> shownColumn(K_chooserObject* chooser, uint32_t column) {
  std::vector<std::string> out;
  U_map* tbody = chooser->tbody();
  // With no table body the loop does not run and the result is empty, so a comparison with
  // expected rows fails without a null being followed.
  for (uint32_t i = 0; tbody && i < nodeNumChildren(tbody); ++i) {
    U_map* td = nodeChildAt(nodeChildAt(tbody, i), column);
    // The text sits in the cell's first child node. A cell without one still adds an empty string,
    // so entry i always belongs to row i.
    out.push_back(textOf(td && nodeFirstChild(td) ? nodeFirstChild(td)->valAtKey(S::data.get()) : U_val()));
  }
  return out;
}

// The ids come unsorted (2041, 1999, 2102, 2010, 1875), so rows shown in reply order would fail
// the column checks.
const char* kOrders =
    "{[forQuotas ["
    "{[orderId SO_2041] [customer \"Harbour Festival\"] [saleOrderDate \"2024-06-01\"] [location \"Pier 4\"] "
    "[status open]} "
    "{[orderId SO_1999] [customer \"City of Lakeside\"] [saleOrderDate \"2024-05-12\"] [location \"Main yard\"] "
    "[status shipped]} "
    "{[orderId SO_2102] [customer \"Night Sky Weddings\"] [saleOrderDate \"2024-07-20\"] [location \"Depot\"] "
    "[status open]} "
    "{[orderId SO_2010] [customer \"Blue Ridge Fair\"] [saleOrderDate \"2024-05-30\"] [location \"Main yard\"] "
    "[status invoiced]} "
    "{[orderId SO_1875] [customer \"Summer Lights Ltd\"] [saleOrderDate \"2024-04-02\"] [location \"Pier 4\"] "
    "[status closed]}]]}";

}  // namespace

// The steps depend on each other: the server has its answer and the app its account ticket before
// the orders are fetched, and the fetch comes before the chooser opens.
TEST_CASE("The order chooser on the display", "[display][orders]") {
  requireDisplay();
  HttpTestServer server;
  ScopedEnv base("CORVEL3D_API_BASE", server.base());
  server.answer("/api1/getOrderInfos", {HttpTestServer::reply(200, kOrders)});
  DisplayPlatform platform;
  U_evaluator ev;
  // A void pointer forgets its type, so the platform is first cast to the interface; a reader
  // casting back to K_platformApi then gets the right address even if the base lies at an offset.
  ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(&platform))), false);
  installPlatformScriptFunctions(&ev, &platform);
  ev.setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
  ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
  // An empty table: the titles without their "||" markers.
  U_val phrases = U_val::newMap();
  U_val table(false, K_translate::newTranslationTable(phrases.getMapZ()));
  ev.setVariable(S::translationTableHandle_.get(), U_val::newArray({table, U_val(U::internSymbol(u"en"))}), false);
  Vey_app* app = nullptr;
  {
    U_val args = U_val::newArray({});
    U_val map = Vey_app::createAndRegister(&platform, &ev, args.getArrayZ());
    void* object = nullptr;
    REQUIRE(map.isMap());
    // The native application is taken out of its script object by type, and a mismatch ends the
    // test before app is used.
    REQUIRE(U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok);
    app = static_cast<Vey_app*>(object);
  }
  REQUIRE(app->appWindow());
  U_val showArgs = U_val::newArray({});
  REQUIRE(app->shows()->newShow(showArgs.getArrayZ()) != 0);
  app->windows()->setAppWindowRect(0, 0, 1200, 900);
  app->appWindow()->setVisible(true);
  REQUIRE(platform.waitFor([&] { return app->appWindow()->visible(); }));
  // Both values come back in the request body checked at the end: username is sent as email,
  // auth_token under its own name.
  app->settings()->setAccountTicket(U::read(u"{[username \"u@x\"] [auth_token \"tok\"]}"));

  const U_val fetched = app->jobs()->fetchOrderList(S::forQuotas.get());
  INFO(stringified(fetched));
  REQUIRE(U_val::access(U_val(), fetched, S::is_err.get()) == U_val(false));
  REQUIRE(app->transients()->openChooser(S::chooseOrderForQuotas.get(), U_val::newText(u"")) == Ok);
  K_chooserObject* chooser = K_dialog::chooserObjectOfWindow(app->transients()->chooser());
  auto* window = dynamic_cast<K_win32WindowApi*>(K_dialogOptions::windowOfValue(app->transients()->chooser()));
  REQUIRE(chooser);
  REQUIRE(window);
  // Visibility alone is not enough, as the rows are read next. The count of 5 leaves out the
  // header, which shownColumn does return, hence six entries per column.
  REQUIRE(platform.waitFor([&] { return window->visible() && chooser->numAssembledRows() == 5; }));
  CHECK((shownColumn(chooser, 0) ==
         std::vector<std::string>{"Order ID", "SO_1875", "SO_1999", "SO_2010", "SO_2041", "SO_2102"}));
  // The customers must follow their ids, which shows that whole rows were sorted: SO_1875 stays
  // with Summer Lights Ltd.
  CHECK((shownColumn(chooser, 1) == std::vector<std::string>{"Customer", "Summer Lights Ltd", "City of Lakeside",
                                                             "Blue Ridge Fair", "Harbour Festival",
                                                             "Night Sky Weddings"}));
  // The last row is SO_2102, the highest id, whose status in the reply is open.
  CHECK(shownColumn(chooser, 4).back() == "open");

  const std::string info = commandOutput("xwininfo -id " + hexWindow(window->handle()));
  INFO(info);
  // The quotes are part of the search, so a longer title containing these words does not match.
  CHECK(info.find("\"Choose order\"") != std::string::npos);
  const double dpi = app->appWindow()->pixelsPerInch();
  const size_t at = info.find("Width:");
  REQUIRE(at != std::string::npos);
  // The 6 skips the characters of "Width:". A point is 1/72 inch and the result is rounded to the
  // nearest pixel: at 96 dpi, 680 points are 906.67 pixels, so 907.
  CHECK(std::atoi(info.c_str() + at + 6) == int(std::floor(680 * dpi / 72 + 0.5)));

  platform.settle();
  // The screenshot is indexed in screen pixels, so the client area's corner is converted to them.
  const glm::dvec2 origin = window->clientToScreen({0, 0});
  const glm::dvec2 size = window->clientRect();
  // Declared outside the lambda so that the last screenshot taken while waiting is the one copied
  // and cropped below.
  Screenshot shot;
  // Text drawn in the rows: dark pixels below the filter field.
  const auto drawn = [&] {
    shot = screenshot("order_chooser");
    int dark = 0;
    for (int y = int(origin.y + 30); y < int(origin.y + size.y / 2); ++y)
      for (int x = int(origin.x); x < int(origin.x + size.x); ++x) {
        const long c = shot.at(x, y);
        // All three channels must be under 96, so 0x333333 counts and pure blue does not; negative
        // values are left out.
        dark += c >= 0 && ((c >> 16) & 0xff) < 0x60 && ((c >> 8) & 0xff) < 0x60 && (c & 0xff) < 0x60;
      }
    return dark > 500;
  };
  // A CHECK lets the test go on, so the screenshot is kept even when the text never appears.
  CHECK(platform.waitFor(drawn));
  command("cp " + shot.path + " order_chooser.png");
  if (command("command -v tesseract >/dev/null 2>&1") == 0) {
    const std::string crop = screenshotPath("order_chooser_crop");
    // The crop is given as width x height + x + y; +repage drops the offset left by cropping, and
    // the enlargement gives tesseract bigger letters.
    command("convert " + shot.path + " -crop " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) + "+" +
            std::to_string(int(origin.x)) + "+" + std::to_string(int(origin.y)) + " +repage -scale 200% " + crop);
    CHECK(commandOutput("tesseract " + crop + " - 2>/dev/null").find("2041") != std::string::npos);
  }
  std::vector<ReceivedRequest> got = server.requests();
  // One request in all: opening the chooser used the orders already fetched and did not ask again.
  REQUIRE(got.size() == 1);
  CHECK(got[0].body == R"({"auth_token":"tok","email":"u@x"})");

  app->transients()->closePopupAndChooserWithRefresh();
  // Done while the evaluator and the platform still exist; as locals they are destroyed in reverse
  // order, ev before platform.
  for (U_symbol* name : {S::corvel_.get(), S::commandQueue_.get(), S::appWindows_.get()})
    ev.setVariable(name, U_val(), false);
}
