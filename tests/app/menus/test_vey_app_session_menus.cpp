// The session menus in the application object: made with it, refreshed at
// the end of its construction and on a stale tick, and a chosen item queued
// with the application bound and its sound played.
#include <catch.hpp>

#include <cstring>
#include <vector>

#include "app/application/menus/vey_app_session_menus.h"
#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app_windows_fixture.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "menus_test_support.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace appWindowsTest;

namespace {

class SoundRecorder : public K_uiSoundPlayerApi, public U_objectApi {
 public:
  std::vector<U_symbol*> played;
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(sound);
    return Ok;
  }
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    // The pointer leaves as void, so it must be cast to the requested base first: with two bases,
    // the address of the whole object need not be that of the sound player part.
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
};

struct MenusAppFixture {
  // Declared before the application, so the recorder is destroyed after it; the evaluator's
  // variable points at this member.
  SoundRecorder sounds;
  std::unique_ptr<AppFixture> f;
  explicit MenusAppFixture(bool noWindow, const char16_t* phrases = nullptr) {
    // The factory goes in before the application is made, because the application creates its
    // menus while it is being constructed.
    installSessionMenus(Vey_appFactories::installed());
    f = std::make_unique<AppFixture>(noWindow, phrases);
    f->ev.setVariable(
        S::uiSoundPlayer_.get(),
        U_val::newObjectMap(S::uiSoundPlayerApi.get(), static_cast<K_uiSoundPlayerApi*>(&sounds), &sounds), false);
  }
  ~MenusAppFixture() {
    // The variable is cleared while the evaluator still exists, then the application goes, and
    // last the factory table is emptied so that later tests do not get these menus.
    f->ev.setVariable(S::uiSoundPlayer_.get(), U_val(), false);
    f.reset();
    Vey_appFactories::installed() = Vey_appFactories();
  }
  void choose(const char16_t* id) {
    K_platformEvent menu;
    menu.type = 7;
    U_symbol* item = U::internSymbol(id);
    // The event has no field of its own for a symbol: the bytes of the pointer itself, not the
    // name, are copied in from x onwards, and a menu event of type 7 is read that way.
    std::memcpy(&menu.x, &item, sizeof item);
    bool handled = false;
    f->app->handleEvent(menu, &handled);
  }
};

}  // namespace

TEST_CASE("Vey_app makes and refreshes the session menus") {
  SECTION("with the app window the bar is built at construction") {
    MenusAppFixture m(false);
    REQUIRE(m.f->app);
    REQUIRE(m.f->app->menuSet());
    CHECK(m.f->app->menuSet()->menuBarBuilt());
    U_val tree = m.f->app->menuSet()->menuTree();
    REQUIRE(tree.isArray());
    CHECK(tree.getArrayZ()->length() == 13);
    // The first refresh put the collections in the Effects menu.
    CHECK(Vey_sessionMenus::findMenuItemById(tree.getArrayZ(), U::internSymbol(u"menuItemSelectBasicParts")));
  }
  SECTION("without a window the list is kept and shortcuts stay off") {
    MenusAppFixture m(true);
    REQUIRE(m.f->app);
    CHECK_FALSE(m.f->app->menuSet()->menuBarBuilt());
  }
}

TEST_CASE("Vey_app's state reaches the session menus") {
  MenusAppFixture m(false, u"{}");
  REQUIRE(m.f->app);
  // The tree is fetched once and read again after the tick below, so the last checks also show
  // that a refresh changes the items in place.
  U_val tree = m.f->app->menuSet()->menuTree();
  REQUIRE(tree.isArray());
  auto checked = [&](const char16_t* id) {
    U_array* item = Vey_sessionMenus::findMenuItemById(tree.getArrayZ(), U::internSymbol(id));
    REQUIRE(item);
    return item->valAtIndex(2).isTruthy();
  };
  // The fixture's language is de; the main window shows the design view.
  CHECK(checked(u"de"));
  CHECK_FALSE(checked(u"en"));
  CHECK(checked(u"menuItemDesign"));
  CHECK(checked(u"menuItemDetachDesign"));
  CHECK_FALSE(checked(u"menuItemScript"));
  // No show: the per-show defaults.
  CHECK(checked(u"menuItemSnapToMillis"));
  CHECK(checked(u"menuItemPositionSnapToNone"));
  CHECK(checked(u"menuItemSelectBasicParts"));
  // Compared with the application's own answer, so the check holds whichever way tracking starts
  // out.
  CHECK(checked(u"menuItemTurnOnCameraTracking") == m.f->app->cameraTracking());
  // Another main window shows after the next stale tick.
  CHECK(m.f->app->setAppWindowType(U::internSymbol(u"script")) == Ok);
  // This only marks the menus as stale; the next tick does the refresh.
  m.f->app->invalidateMenus();
  m.f->app->tick();
  CHECK(checked(u"menuItemScript"));
  CHECK_FALSE(checked(u"menuItemDesign"));
}

TEST_CASE("Vey_app queues a chosen menu item with the application bound") {
  MenusAppFixture m(false);
  REQUIRE(m.f->app);
  // The application's map is what the queued commands must hold as their first argument, in the
  // place the menu's prototype keeps for it.
  U_val app(m.f->app->scriptObjectMap());
  struct Case {
    const char16_t* id;
    std::vector<U_val> command;
    U_symbol* sound;
  };
  const std::vector<Case> cases = {
      {u"menuItemSave", {U_val(U::internSymbol(u"safeSaveShow")), app, U_val(true)}, nullptr},
      {u"menuItemClearAllRacks",
       {U_val(U::internSymbol(u"safeRemoveRacks")), app, U::read(u":all"), U::read(u":forShow")},
       U::internSymbol(u"operation")},
      // Its sound is written quoted: no symbol, no sound.
      {u"menuItemSetPositionHeight", {U_val(U::internSymbol(u"safeSetPositionHeight")), app}, nullptr},
  };
  for (const Case& c : cases) {
    INFO(menusTest::narrow(c.id));
    while (m.f->queue->length() > 0) m.f->queue->removeAtIndex(0);
    // The queue and the recorder are emptied for each case, so that the length of one and the
    // exact list of sounds below belong to this choice alone.
    m.sounds.played.clear();
    m.choose(c.id);
    // Choosing an item only queues its command: the array is still there to be compared element by
    // element, while the sound has already been played.
    REQUIRE(m.f->queue->length() == 1);
    U_array* queued = m.f->queue->arrayAtIndexZ(0);
    REQUIRE(queued);
    REQUIRE(queued->length() == c.command.size());
    for (uint32_t i = 0; i < c.command.size(); ++i) CHECK(queued->valAtIndex(i) == c.command[i]);
    if (c.sound) CHECK(m.sounds.played == std::vector<U_symbol*>{c.sound});
    else CHECK(m.sounds.played.empty());
  }
}
