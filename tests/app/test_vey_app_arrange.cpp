// The window arrangements on injected displays, bringing a type up,
// detaching and reattaching, window cycling, the language switch and the
// grouping toggles, on a headless platform.
#include <catch.hpp>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_null_window.h"
#include "k/table/k_table.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace appWindowsTest;

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// A window's frame as the platform would place it: whole pixels.
std::array<int, 4> frameOf(K_windowApi* window) {
  // The casts drop any fraction, so neighbouring frames need not add up to the full screen: 1478
  // and 441 make 1919 of 1920.
  glm::dvec2 p = window->framePos();
  glm::dvec2 s = window->frameRect();
  return {static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(s.x), static_cast<int>(s.y)};
}

// The type must be one that has a joist, since the result is used without a test for null.
std::array<int, 4> frameOfType(Vey_app* app, const char16_t* type) {
  return frameOf(app->windowJoistOfType(sym(type))->window());
}

// Types come out in joist order, not in the order they were detached. A test that detaches the
// script before the parts still expects parts first.
std::vector<std::string> detachedTypes(Vey_app* app) {
  std::vector<std::string> out;
  for (int i = 0; i < Vey_app::kNumJoists; ++i)
    if (app->isWindowTypeDetached(Vey_appWindows::joistType(i)))
      out.push_back(U_val(Vey_appWindows::joistType(i)).toStdString());
  return out;
}

struct Placed {
  const char16_t* type;
  std::array<int, 4> frame;
};

}  // namespace

TEST_CASE("Vey_app arrangeWindows places the windows on one display") {
  AppFixture f(false);
  REQUIRE(f.app);
  // A screen is given as left, top, width and height. It has to be set before arranging, because
  // the expected frames are worked out from it.
  f.platform->screens = {{0, 0, 1920, 1080}};
  struct Case {
    const char16_t* arrangement;
    const char16_t* appType;
    std::array<int, 4> app;
    std::vector<Placed> others;
  };
  // The cases share one app, so each arrangement starts from the windows the one before it left.
  // The vertical case splits 1920 into 768, 768 and 384, which puts the parts at 768 + 768 = 1536.
  const std::vector<Case> cases = {
      {u"designScript", u"design", {0, 0, 960, 1080}, {{u"script", {960, 0, 960, 1080}}}},
      {u":designPartsIcons", u"design", {0, 0, 1478, 1080}, {{u"parts", {1478, 0, 441, 1080}}}},
      {u"designScriptPartsVertical",
       u"design",
       {0, 0, 768, 1080},
       {{u"script", {768, 0, 768, 1080}}, {u"parts", {1536, 0, 384, 1080}}}},
      {u":designScriptPartsPositions",
       u"design",
       {0, 0, 960, 1080},
       {{u"positions", {960, 0, 480, 540}}, {u"parts", {1440, 0, 480, 540}}, {u"script", {960, 540, 960, 540}}}},
      {u"layoutScriptParts",
       u"layout",
       {0, 0, 960, 1080},
       {{u"parts", {960, 0, 960, 540}}, {u"script", {960, 540, 960, 540}}}},
      {u"scriptParts", u"script", {0, 0, 960, 1080}, {{u"parts", {960, 0, 960, 1080}}}},
      {u"models", u"models", {0, 0, 1920, 1080}, {}},
  };
  for (const Case& c : cases) {
    INFO(U_val(sym(c.arrangement)).toStdString());
    REQUIRE(f.app->arrangements()->arrangeWindows(sym(c.arrangement)) == Ok);
    CHECK(f.app->face().appWindowType() == sym(c.appType));
    CHECK(frameOf(f.app->appWindow()) == c.app);
    std::vector<std::string> expected;
    for (const Placed& other : c.others) {
      CHECK(frameOfType(f.app, other.type) == other.frame);
      CHECK(f.app->windowJoistOfType(sym(other.type))->window()->visible());
    }
    // The count catches windows left over from the previous case. Four windows are followed by
    // three, so the positions window has to be reattached for the count to drop from 3 to 2.
    CHECK(detachedTypes(f.app).size() == c.others.size());
    // The app window comes to the front.
    CHECK(f.platform->active == f.app->appWindow());
  }

  // Catch runs the test case again from the top for each section, so this one starts with a new
  // fixture after the whole loop, with models shown and nothing detached.
  SECTION("small keeps the type and brings every window back") {
    REQUIRE(f.app->arrangements()->arrangeWindows(sym(u"designScript")) == Ok);
    // The app window is moved off the design type first, so the check below can tell keeping the
    // current type from going back to the arrangement's own.
    REQUIRE(f.app->setAppWindowType(S::models.get()) == Ok);
    REQUIRE(f.app->arrangements()->arrangeWindows(S::small.get()) == Ok);
    CHECK(f.app->face().appWindowType() == S::models.get());
    // The size is four fifths of the screen each way: 1920 * 0.8 = 1536 and 1080 * 0.8 = 864.
    CHECK(frameOf(f.app->appWindow()) == (std::array<int, 4>{43, 43, 1536, 864}));
    CHECK(detachedTypes(f.app).empty());
    CHECK_FALSE(f.app->windowJoistOfType(S::script.get())->window()->visible());
  }
  SECTION("a name of no arrangement shows the script and moves nothing") {
    REQUIRE(f.app->arrangements()->arrangeWindows(sym(u"designScript")) == Ok);
    // An odd rectangle that none of the arrangements above produces, so finding it unchanged
    // afterwards proves that nothing moved the window.
    f.app->windows()->setAppWindowRect(5, 6, 700, 500);
    // An unknown name still answers Ok. It does reattach the script window that the first
    // arrangement detached, and the app window then shows the script itself.
    REQUIRE(f.app->arrangements()->arrangeWindows(sym(u"noSuchArrangement")) == Ok);
    CHECK(f.app->face().appWindowType() == S::script.get());
    CHECK(detachedTypes(f.app).empty());
    CHECK(frameOf(f.app->appWindow()) == (std::array<int, 4>{5, 6, 700, 500}));
  }
}

TEST_CASE("Vey_app leaves box selection before windows move") {
  AppFixture f(false);
  REQUIRE(f.app);
  f.platform->screens = {{0, 0, 1920, 1080}};
  ShowFixture show;
  f.app->shows()->setActiveShow(show.show.get());
  K_table* script = show.app.session(Vey_tables::KindScript)->table();
  K_table* layout = show.app.session(Vey_tables::KindLayout)->table();
  REQUIRE(script);
  REQUIRE(layout);
  // The log is cleared after the boxes are switched on, so that what checkLeft counts comes from
  // the action under test alone.
  auto boxBoth = [&] {
    script->setBoxActive(true);
    layout->setBoxActive(true);
    show.app.log.clear();
  };
  // Exactly one entry per table is expected: none would mean the box stayed, and two that the same
  // action left it twice.
  auto checkLeft = [&] {
    CHECK_FALSE(script->hasBox());
    CHECK_FALSE(layout->hasBox());
    CHECK(show.app.log.count("leaveBox script") == 1);
    CHECK(show.app.log.count("leaveBox layout") == 1);
  };

  SECTION("an arrangement") {
    boxBoth();
    REQUIRE(f.app->arrangements()->arrangeWindows(sym(u"designScript")) == Ok);
    checkLeft();
  }
  SECTION("a move or size of the app window") {
    boxBoth();
    K_platformEvent move;
    move.type = 13;
    // Starts as false so that the check after the call proves the handler set it.
    bool handled = false;
    f.app->handleEvent(move, &handled);
    CHECK(handled);
    checkLeft();
  }
  // The show fixture is declared after the app fixture and so is destroyed before it. Without this
  // line the app would still have the destroyed show as its active one.
  f.app->shows()->setActiveShow(nullptr);
}

TEST_CASE("Vey_app arrangeWindows on two displays") {
  AppFixture f(false);
  REQUIRE(f.app);
  // The second screen begins where the first ends, at x = 1920, and is smaller, so a frame tells
  // by its position and size which screen it was worked out from.
  f.platform->screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};

  SECTION("one display unless the user lays windows out on several") {
    // The setting for several monitors has not been made here, so the split is the same as with a
    // single display: half of 1920 for the app window.
    REQUIRE(f.app->arrangements()->arrangeWindows(sym(u"designScript")) == Ok);
    CHECK(frameOf(f.app->appWindow()) == (std::array<int, 4>{0, 0, 960, 1080}));
  }
  SECTION("the first display for the app window, the second for the script") {
    // Set before arranging, since the setting is what lets windows go to the second display. Each
    // window then fills a display instead of half of one.
    f.app->settings()->setPerUserSetting(S::useMultipleMonitorsForWindowLayout.get(), U_val(true));
    REQUIRE(f.app->arrangements()->arrangeWindows(sym(u"designScript")) == Ok);
    CHECK(frameOf(f.app->appWindow()) == (std::array<int, 4>{0, 0, 1920, 1080}));
    CHECK(frameOfType(f.app, u"script") == (std::array<int, 4>{1920, 0, 1280, 1024}));

    // Added to the first setting, not in place of it. The two frames change places, and the app
    // window takes the smaller display's size.
    f.app->settings()->setPerUserSetting(S::swapMainAndSecondaryMonitorsForWindowLayout.get(), U_val(true));
    REQUIRE(f.app->arrangements()->arrangeWindows(sym(u"designScript")) == Ok);
    CHECK(frameOf(f.app->appWindow()) == (std::array<int, 4>{1920, 0, 1280, 1024}));
    CHECK(frameOfType(f.app, u"script") == (std::array<int, 4>{0, 0, 1920, 1080}));
  }
  SECTION("four windows: the tables share the second display") {
    f.app->settings()->setPerUserSetting(S::useMultipleMonitorsForWindowLayout.get(), U_val(true));
    REQUIRE(f.app->arrangements()->arrangeWindows(sym(u":designScriptPartsPositions")) == Ok);
    CHECK(frameOf(f.app->appWindow()) == (std::array<int, 4>{0, 0, 1920, 1080}));
    // The second display is divided into a half and two quarters of its 1280 pixels, all at full
    // height. The left edges follow from that: 1920, 1920 + 640 = 2560 and 2560 + 320 = 2880.
    CHECK(frameOfType(f.app, u"script") == (std::array<int, 4>{1920, 0, 640, 1024}));
    CHECK(frameOfType(f.app, u"positions") == (std::array<int, 4>{2560, 0, 320, 1024}));
    CHECK(frameOfType(f.app, u"parts") == (std::array<int, 4>{2880, 0, 320, 1024}));
  }
  SECTION("the parts icons stay on the first display") {
    f.app->settings()->setPerUserSetting(S::useMultipleMonitorsForWindowLayout.get(), U_val(true));
    REQUIRE(f.app->arrangements()->arrangeWindows(sym(u":designPartsIcons")) == Ok);
    // The same frame as in the single-display case, although the setting is on. The icons take the
    // right-hand part of the first display and leave the second unused.
    CHECK(frameOfType(f.app, u"parts") == (std::array<int, 4>{1478, 0, 441, 1080}));
  }
}

TEST_CASE("Vey_app window arrangement commands answer ok and error") {
  SECTION("no app window") {
    // With true the fixture makes an app that has no app window, so there is nothing to arrange
    // and the command answers error. The rest of the test uses false.
    AppFixture f(true);
    REQUIRE(f.app);
    CHECK(f.api<K_arrangeWindowsApi>(u"arrangeWindowsApi")->arrangeWindowsForScript(sym(u"design")) ==
          U_val(S::error.get()));
  }
  AppFixture f(false);
  REQUIRE(f.app);
  // Reads the argument list as a script would write it. The value returned is a temporary that
  // lives to the end of the full expression, so the array taken from it outlasts the call it is
  // passed to.
  auto rest = [](const char16_t* text) { return U::read(text); };
  CHECK(f.api<K_arrangeWindowsApi>(u"arrangeWindowsApi")->arrangeWindowsForScript(sym(u"design")) ==
        U_val(S::ok.get()));
  auto* activate = f.api<K_activateWindowTypeApi>(u"activateWindowTypeApi");
  auto* detach = f.api<K_detachOrReattachWindowTypeApi>(u"detachOrReattachWindowTypeApi");
  REQUIRE(activate);
  REQUIRE(detach);
  // An empty list and an unknown type are both refused with the error symbol.
  CHECK(activate->activateWindowTypeForScript(rest(u"[]").getArrayZ()) == U_val(S::error.get()));
  CHECK(activate->activateWindowTypeForScript(rest(u"[fooType]").getArrayZ()) == U_val(S::error.get()));
  // The type has to come first and be a symbol: the text "models" is refused, and so is the option
  // written ahead of the type.
  CHECK(detach->detachOrReattachWindowTypeForScript(rest(u"[\"models\"]").getArrayZ()) == U_val(S::error.get()));
  CHECK(detach->detachOrReattachWindowTypeForScript(rest(u"[:detachOnly models]").getArrayZ()) ==
        U_val(S::error.get()));
  CHECK(detach->detachOrReattachWindowTypeForScript(rest(u"[models :detachOnly]").getArrayZ()) == U_val(S::ok.get()));
  CHECK(f.app->isWindowTypeDetached(S::models.get()));
  // The option is found past an argument that means nothing here. Had it been missed, the call
  // would have toggled the window, which is already detached, and the next check would fail.
  CHECK(detach->detachOrReattachWindowTypeForScript(rest(u"[models 1 :detachOnly]").getArrayZ()) == U_val(S::ok.get()));
  CHECK(f.app->isWindowTypeDetached(S::models.get()));
  // Without the option the command toggles, so the window detached above goes back.
  CHECK(detach->detachOrReattachWindowTypeForScript(rest(u"[models]").getArrayZ()) == U_val(S::ok.get()));
  CHECK_FALSE(f.app->isWindowTypeDetached(S::models.get()));
  // Songs is neither shown in the app window nor detached at this point, so activating it gives it
  // a window of its own.
  CHECK(activate->activateWindowTypeForScript(rest(u"[songs]").getArrayZ()) == U_val(S::ok.get()));
  CHECK(f.app->isWindowTypeDetached(S::songs.get()));
}

TEST_CASE("Vey_app detaching, reattaching and bringing types up") {
  AppFixture f(false);
  REQUIRE(f.app);
  // The joist stays the same object while its type is detached and reattached, so one pointer
  // serves all sections.
  Vey_windowJoist* models = f.app->windowJoistOfType(S::models.get());

  SECTION("detachOnly keeps a detached window, a toggle reattaches it") {
    REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::models.get(), true) == Ok);
    CHECK(models->detached());
    CHECK(models->window()->visible());
    // Bringing it to the front activates its own window.
    CHECK(f.platform->active == models->window());
    // The flag makes the call repeatable: a second one leaves the window detached. Only the call
    // with false below takes it back and hides its window.
    REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::models.get(), true) == Ok);
    CHECK(models->detached());
    REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::models.get(), false) == Ok);
    CHECK_FALSE(models->detached());
    CHECK_FALSE(models->window()->visible());
  }
  SECTION("a minimised detached window is only restored") {
    REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::models.get(), true) == Ok);
    // Both flags are tried because false would normally reattach the window. While it is minimised
    // the call restores it instead, and it stays detached either way.
    for (bool detachOnly : {true, false}) {
      // Minimised again on each pass, since the call in the pass before has put the window back to
      // normal.
      models->setShowState(S::n_min.get());
      REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::models.get(), detachOnly) == Ok);
      CHECK(models->detached());
      U_symbol* state = nullptr;
      REQUIRE(models->showState(&state) == Ok);
      CHECK(state == S::normal.get());
    }
  }
  SECTION("a type neither shown nor detached gets its own window") {
    REQUIRE(f.app->activateWindowType(S::songs.get(), nullptr) == Ok);
    CHECK(f.app->isWindowTypeDetached(S::songs.get()));
    // The app window keeps showing the design type: activating another type does not replace what
    // it shows.
    CHECK(f.app->face().appWindowType() == S::design.get());
  }
  SECTION("the app window's own type activates the app window") {
    // Cleared so that the check below can only pass if the call activates the app window.
    f.platform->active = nullptr;
    REQUIRE(f.app->arrangements()->bringUpWindowType(S::design.get()) == Ok);
    CHECK(f.platform->active == f.app->appWindow());
    CHECK(f.app->arrangements()->bringUpWindowType(sym(u"fooType")) == 1);
  }
  SECTION("the script comes up beside the design view") {
    REQUIRE(f.app->arrangements()->bringUpWindowType(S::script.get()) == Ok);
    CHECK(f.app->face().appWindowType() == S::design.get());
    CHECK(f.app->isWindowTypeDetached(S::script.get()));
    // Bringing up the script detaches the script alone; the parts wait until they are asked for.
    CHECK_FALSE(f.app->isWindowTypeDetached(S::parts.get()));
    // The parts come up with the script and the design view.
    REQUIRE(f.app->arrangements()->bringUpWindowType(S::parts.get()) == Ok);
    CHECK(detachedTypes(f.app) == (std::vector<std::string>{"parts", "script"}));
  }
  SECTION("the camera comes up beside the design view") {
    // The app window is moved away from the design view first. Bringing up the camera has to
    // switch it back, and the script it showed does not get a window of its own.
    REQUIRE(f.app->setAppWindowType(S::script.get()) == Ok);
    REQUIRE(f.app->arrangements()->bringUpWindowType(S::camera.get()) == Ok);
    CHECK(f.app->face().appWindowType() == S::design.get());
    CHECK(detachedTypes(f.app) == (std::vector<std::string>{"camera"}));
  }
  SECTION("setAppWindowType with the current attached type changes nothing") {
    // A tick brings the menus up to date, and the next line makes sure of it. Otherwise the flag
    // could be left from the setup, and the check after the first call would say nothing about
    // that call.
    f.app->tick();
    REQUIRE_FALSE(f.app->menusStale());
    REQUIRE(f.app->setAppWindowType(S::design.get()) == Ok);
    CHECK_FALSE(f.app->menusStale());
    REQUIRE(f.app->setAppWindowType(S::models.get()) == Ok);
    CHECK(f.app->menusStale());
  }
  SECTION("a detached window's close request reattaches its type only") {
    REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::models.get(), true) == Ok);
    K_platformEvent close;
    close.type = 8;
    bool handled = false;
    models->handleEvent(close, &handled);
    CHECK(handled);
    CHECK_FALSE(models->detached());
    // The request closes only the detached window. The app window does not change over to the type
    // that came back.
    CHECK(f.app->face().appWindowType() == S::design.get());
  }
  SECTION("a table comes to the front for a command") {
    f.platform->active = f.app->appWindow();
    // Models is attached and not shown here, so bringing it to the front means switching the app
    // window from songs to models.
    REQUIRE(f.app->setAppWindowType(S::songs.get()) == Ok);
    REQUIRE(f.app->arrangements()->bringModelsToFront() == Ok);
    CHECK(f.app->face().appWindowType() == S::models.get());
    REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::positions.get(), true) == Ok);
    // Detaching has just made the positions window active, so the app window is made active again.
    // Without that the last check would pass even if the call did nothing.
    f.platform->active = f.app->appWindow();
    REQUIRE(f.app->arrangements()->bringPositionsToFront() == Ok);
    CHECK(f.platform->active == f.app->windowJoistOfType(S::positions.get())->window());
  }
}

TEST_CASE("Vey_app cycleWindows and isWindowTypeVisible") {
  AppFixture f(false);
  REQUIRE(f.app);
  K_windowApi* app = f.app->appWindow();
  f.platform->active = app;
  // The count of activations is compared as well as the active window, because activating the same
  // window again would leave the active pointer unchanged. With one window, cycling must not
  // activate at all.
  const int before = f.platform->activations;
  REQUIRE(f.app->windows()->cycleWindows(false) == Ok);
  CHECK(f.platform->activations == before);
  CHECK(f.platform->active == app);

  REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::script.get(), true) == Ok);
  REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::models.get(), true) == Ok);
  K_windowApi* script = f.app->windowJoistOfType(S::script.get())->window();
  K_windowApi* models = f.app->windowJoistOfType(S::models.get())->window();
  // Detaching activated the new windows, so the cycle is given a known start. Forward it runs app,
  // script, models and round to app; with true it runs the other way, from app straight to models.
  f.platform->active = app;
  f.app->windows()->cycleWindows(false);
  CHECK(f.platform->active == script);
  f.app->windows()->cycleWindows(false);
  CHECK(f.platform->active == models);
  f.app->windows()->cycleWindows(false);
  CHECK(f.platform->active == app);
  f.app->windows()->cycleWindows(true);
  CHECK(f.platform->active == models);
  // An active window outside the list counts as the first.
  f.platform->active = nullptr;
  // Going back from the first place wraps to the last, so the answer is models again.
  f.app->windows()->cycleWindows(true);
  CHECK(f.platform->active == models);

  bool visible = false;
  // An unknown type is reported by the return value 1, not by the flag.
  CHECK(f.app->windows()->isWindowTypeVisible(sym(u"fooType"), &visible) == 1);
  REQUIRE(f.app->windows()->isWindowTypeVisible(S::script.get(), &visible) == Ok);
  CHECK(visible);
  // A type counts as visible in either of two ways: design is shown in the app window, while the
  // script has a visible window of its own. Songs has neither.
  REQUIRE(f.app->windows()->isWindowTypeVisible(S::design.get(), &visible) == Ok);
  CHECK(visible);
  REQUIRE(f.app->windows()->isWindowTypeVisible(S::songs.get(), &visible) == Ok);
  CHECK_FALSE(visible);
}

TEST_CASE("Vey_app setLanguage switches the windows and shows") {
  AppFixture f(false);
  REQUIRE(f.app);
  // The languages the GUI services would list: Spanish with its table.
  U_val phrases = U::read(u"{[\"||Script\" \"Guion\"] [\"||Unnamed show\" \"Espectaculo sin nombre\"]}");
  U_val table(false, K_translate::newTranslationTable(phrases.getMapZ()));
  // An entry holds the language symbol, its name, an empty slot and the table. German is listed
  // with no table, to tell a listed language from a usable one.
  U_val entry = U_val::newArray({U_val(S::es.get()), U_val::newText(u"Espanol"), U_val(), table});
  U_val noTable = U_val::newArray({U_val(S::de.get()), U_val::newText(u"Deutsch"), U_val(), U_val()});
  // The list is put in the evaluator's variable, so it has to be there before a language is set.
  f.ev.setVariable(S::languageTables_.get(), U_val::newArray({entry, noTable}), false);
  ShowFixture show;
  f.app->shows()->setActiveShow(show.show.get());
  REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::script.get(), true) == Ok);
  f.app->windows()->refreshWindows();
  K_windowApi* script = f.app->windowJoistOfType(S::script.get())->window();
  // Without a table the texts stay as written.
  CHECK(titleOf(script) == "||Script");

  auto* set = f.api<K_setLanguageApi>(u"setLanguageApi");
  REQUIRE(set);
  show.app.log.clear();
  CHECK(set->setLanguageForScript(S::es.get()) == U_val(S::ok.get()));
  CHECK(f.app->currentLanguage() == S::es.get());
  // Compares pointers: the app uses the very table from the list, which later checks rely on to
  // show that nothing was replaced.
  CHECK(f.app->translationTable() == table.getMapZ());
  CHECK(K_dialog::currentLanguage(&f.ev) == S::es.get());
  CHECK(show.app.log.count("designWindow invalidate") >= 1);
  // The title is read after a refresh, as before the switch, so both readings reflect the language
  // in force at the time.
  f.app->windows()->refreshWindows();
  CHECK(titleOf(script) == "Guion");

  SECTION("a language without a table, or unlisted, changes nothing") {
    // Both calls answer ok although they change nothing, so the answer alone does not tell a
    // script whether the language was switched.
    for (U_symbol* language : {S::de.get(), sym(u"xx")}) {
      CHECK(set->setLanguageForScript(language) == U_val(S::ok.get()));
      CHECK(f.app->currentLanguage() == S::es.get());
      CHECK(f.app->translationTable() == table.getMapZ());
    }
  }
  SECTION("the current language again does nothing") {
    // Cleared because the switch to Spanish above has already logged an invalidation of the design
    // window.
    show.app.log.clear();
    REQUIRE(f.app->windows()->setLanguage(S::es.get()) == Ok);
    CHECK(show.app.log.count("designWindow invalidate") == 0);
  }
  f.app->shows()->setActiveShow(nullptr);
}

TEST_CASE("Vey_app grouping toggles and the helpers without a show") {
  struct Step {
    U_symbol* from;
    U_symbol* chains;
    U_symbol* groups;
  };
  // The four values encode two independent switches, with null for both off. From groups, toggling
  // chains adds them and gives groups_and_chains, while toggling groups switches the only one off
  // and gives null.
  const std::vector<Step> steps = {
      {nullptr, S::chains.get(), S::groups.get()},
      {S::chains.get(), nullptr, S::groups_and_chains.get()},
      {S::groups.get(), S::groups_and_chains.get(), nullptr},
      {S::groups_and_chains.get(), S::groups.get(), S::chains.get()},
  };
  for (const Step& step : steps) {
    CHECK(Vey_appWindows::nextChainsGrouping(step.from) == step.chains);
    CHECK(Vey_appWindows::nextGroupsGrouping(step.from) == step.groups);
  }

  AppFixture f(false);
  REQUIRE(f.app);
  // Without an active show these calls answer 1 instead of Ok and have nothing to act on.
  CHECK(f.app->toggleChainsGrouping() == 1);
  CHECK(f.app->toggleGroupsGrouping() == 1);
  CHECK(f.app->focusLayoutOnSelectedPosition() == 1);
  CHECK(f.app->windows()->clearDesignViewClickFlag() == 1);
  CHECK(f.app->windows()->renameCameraPreset(3, u"Wide") == 1);
  // No master GL context on the headless platform: no renderer to be ready.
  CHECK_FALSE(f.app->windows()->rendererReady());
  // No popup is open: nothing is dropped or found.
  f.app->dropClosedPopups();
  U_val types = U::read(u"[contextMenu chooser]");
  CHECK(f.app->openPopupTypeAmong(types.getArrayZ()).isUndefined());
  // A lease needs a name, so null is refused and the one stored below is the only one added here.
  CHECK(f.app->windows()->addTemporaryStateLease(nullptr, U_val(1), 5) == 1);
  REQUIRE(f.app->windows()->addTemporaryStateLease(sym(u"hint"), U_val(7), 5) == Ok);
  U_val lease = f.app->windows()->temporaryStateLeases().getMapZ()->valAtKey(sym(u"hint"));
  REQUIRE(lease.isArray());
  CHECK(lease.getArrayZ()->valAtIndex(0) == U_val(7));
  // The lease keeps its value at 0 and a number at 1 that is not below the 5 passed in.
  CHECK(lease.getArrayZ()->valAtIndex(1).getDoubleZ() >= 5);

  SECTION("with a show the script table's mode toggles") {
    ShowFixture show;
    f.app->shows()->setActiveShow(show.show.get());
    RecordingSession* script = show.app.session(Vey_tables::KindScript);
    // Starts from no grouping, so the first toggle gives chains and the second goes back to null.
    // This is the same rule as in the table above, now applied to the session.
    REQUIRE(f.app->toggleChainsGrouping() == Ok);
    CHECK(script->grouping == S::chains.get());
    REQUIRE(f.app->toggleChainsGrouping() == Ok);
    CHECK(script->grouping == nullptr);
    // Set directly to reach the combined mode in one step; toggling groups off must then leave
    // chains on.
    script->grouping = S::groups_and_chains.get();
    REQUIRE(f.app->toggleGroupsGrouping() == Ok);
    CHECK(script->grouping == S::chains.get());
    show.app.designWindow()->mouseHeld = true;
    REQUIRE(f.app->windows()->clearDesignViewClickFlag() == Ok);
    CHECK_FALSE(show.app.designWindow()->mouseHeld);
    f.app->shows()->setActiveShow(nullptr);
  }
}

TEST_CASE("Vey_app installLanguageTranslationFile refuses what is no translation file") {
  AppFixture f(false);
  REQUIRE(f.app);
  U_val phrases = U::read(u"{[\"||Script\" \"Guion\"]}");
  U_val table(false, K_translate::newTranslationTable(phrases.getMapZ()));
  U_val entry = U_val::newArray({U_val(S::es.get()), U_val::newText(u"Espanol"), U_val(), table});
  f.ev.setVariable(S::languageTables_.get(), U_val::newArray({entry}), false);
  // Spanish is made current first, so a refused file that changed the language or the table anyway
  // would be noticed.
  REQUIRE(f.app->windows()->setLanguage(S::es.get()) == Ok);

  // The random number keeps two runs on the same machine from sharing a folder, which would upset
  // the check that nothing was installed.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("corvel_install_language_" + std::to_string(std::random_device()()));
  // The subfolder is made in advance because is_empty at the end throws if the path does not
  // exist.
  std::filesystem::create_directories(folder / "translations");
  // The files are read for real; nothing may be installed in the folder.
  const std::string app = folder.string();
  f.platform->appDirectory = std::u16string(app.begin(), app.end());
  f.platform->realFiles = true;
  struct Case {
    const char* name;
    std::string content;
    const char* message;
  };
  // The files fail for different reasons: no language on the first line, a language that is not
  // listed, and a language with no phrases after it. The last is one byte over 10 MiB: 10 * 1024 *
  // 1024 + 1 = 10485761. A null message means any text will do.
  const std::vector<Case> cases = {
      {"not_translation.txt", "This is a shopping list\nmilk\n", nullptr},
      {"wrong_language.txt", "xx\n||Script\nGuion\n", nullptr},
      {"truncated.txt", "es", nullptr},
      // Refused before it is read.
      {"huge.txt", std::string(10 * 1024 * 1024 + 1, 'a'), "The file is too large."},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    const std::string path = (folder / c.name).string();
    writeText(path, c.content);
    std::u16string path16(path.begin(), path.end());
    U_val result = f.app->windows()->installLanguageTranslationFile(path16.c_str());
    REQUIRE(result.isMap());
    CHECK(result.getMapZ()->valAtKey(S::result.get()) == U_val(S::error.get()));
    // Every refusal has to carry a message that can be shown as text, even where its wording is
    // left open.
    CHECK(result.getMapZ()->valAtKey(S::message.get()).stringOrArrayStringBuffer() != nullptr);
    if (c.message) CHECK(text(result.getMapZ()->valAtKey(S::message.get())) == c.message);
    CHECK(f.app->currentLanguage() == S::es.get());
    CHECK(f.app->translationTable() == table.getMapZ());
  }
  CHECK(std::filesystem::is_empty(folder / "translations"));
  f.platform->realFiles = false;
  f.platform->appDirectory.clear();
  std::filesystem::remove_all(folder);
}

TEST_CASE("Vey_app installLanguageTranslationFile applies a valid file even in the current language") {
  AppFixture f(false);
  REQUIRE(f.app);
  U_val phrases = U::read(u"{[\"||Script\" \"Guion\"]}");
  U_val table(false, K_translate::newTranslationTable(phrases.getMapZ()));
  U_val entry = U_val::newArray({U_val(S::es.get()), U_val::newText(u"Espanol"), U_val(), table});
  f.ev.setVariable(S::languageTables_.get(), U_val::newArray({entry}), false);
  REQUIRE(f.app->windows()->setLanguage(S::es.get()) == Ok);
  // The script window is detached so that it has a title of its own to watch. That title must read
  // "Guion" before the install, or the change at the end would prove nothing.
  REQUIRE(f.app->arrangements()->detachOrReattachWindowType(S::script.get(), true) == Ok);
  K_windowApi* script = f.app->windowJoistOfType(S::script.get())->window();
  f.app->windows()->refreshWindows();
  REQUIRE(titleOf(script) == "Guion");

  // The installed table is written into the application folder: a
  // temporary one here.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("corvel_install_valid_" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(folder / "translations");
  const std::string app = folder.string();
  f.platform->appDirectory = std::u16string(app.begin(), app.end());
  f.platform->realFiles = true;
  const std::string chosen = (folder / "mine.txt").string();
  // The first line names the language, then each phrase is followed by its translation. The number
  // in front of the phrase is not part of the key, since the title ||Script is still found.
  writeText(chosen, "es\n0. ||Script\nGuion nuevo\n");
  std::u16string path16(chosen.begin(), chosen.end());

  U_val result = f.app->windows()->installLanguageTranslationFile(path16.c_str());
  REQUIRE(result.isMap());
  INFO(text(result.getMapZ()->valAtKey(S::message.get())));
  REQUIRE(result.getMapZ()->valAtKey(S::result.get()) == U_val(S::ok.get()));
  // The map also names the installed language, as a symbol under data2.
  CHECK(result.getMapZ()->valAtKey(S::data2.get()) == U_val(S::es.get()));
  // The chosen file was called mine.txt; the installed one is named after the language instead.
  CHECK(std::filesystem::exists(folder / "translations" / "translations_es.txt"));
  // Spanish was current, yet its new table is the one in use.
  CHECK(f.app->currentLanguage() == S::es.get());
  REQUIRE(f.app->translationTable());
  // The old table is still held by this test, so a different pointer means a newly made table. The
  // next check shows that the app and the evaluator's list agree on it.
  CHECK(f.app->translationTable() != table.getMapZ());
  CHECK(f.app->translationTable() == K_dialog::languageTranslationTable(&f.ev, S::es.get()));
  f.app->windows()->refreshWindows();
  CHECK(titleOf(script) == "Guion nuevo");
  // The fixture is taken off the real files before the folder is removed.
  f.platform->realFiles = false;
  f.platform->appDirectory.clear();
  std::filesystem::remove_all(folder);
}
