// The application object on a headless platform whose timers the test
// drives: its registry, its references, the close request of its window,
// and the tick timer on a clock the test sets.
#include <catch.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/k_timer_api.h"
#include "k/window/k_window_api.h"
#include "test_support.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The registry's names in their order (formattedSelectionMetricApi, which
// is registered twice, keeps its first place).
const char* const kInterfaceNames[] = {"quitApi",
                                       "jobServiceApi",
                                       "activeTableApi",
                                       "veyMessageDialogApi",
                                       "setLanguageApi",
                                       "setAppWindowTypeApi",
                                       "detachOrReattachWindowTypeApi",
                                       "activateWindowTypeApi",
                                       "arrangeWindowsApi",
                                       "activateShowApi",
                                       "activeShowIdApi",
                                       "activateShowAtIndexApi",
                                       "readdressUsingBlueprintAtIndexApi",
                                       "appCommandApi",
                                       "addAppWindowApi",
                                       "setSpecialInteractionModeApi",
                                       "addNewInactiveShowApi",
                                       "newShowApi",
                                       "closeShowApi",
                                       "addEventApi",
                                       "addToPerShowPartsApi",
                                       "addPerShowSettingApi",
                                       "addCameraKeyFrameOrPresetApi",
                                       "setCameraTrackingApi",
                                       "getNetworkSyncChangeSummaryApi",
                                       "loadCachedNetworkPartsApi",
                                       "toggleBoolSettingApi",
                                       "setShowAllPositionToolTipsApi",
                                       "enqueueCommandFromPrototypeApi",
                                       "closeContextMenuOrChooserOrPreviewerApi",
                                       "adjustViewApi",
                                       "contextMenuItemActionApi",
                                       "appWindowApi",
                                       "setTerrainDrawModeApi",
                                       "setModernRendererOutputPassApi",
                                       "syncManagerHasUnsavedChangesApi",
                                       "lockModelsApi",
                                       "set3dNavigationModeApi",
                                       "lockSongsApi",
                                       "lockPositionsApi",
                                       "setPositionDragModeApi",
                                       "setPerShowSettingApi",
                                       "setPerMachineSettingApi",
                                       "getPerMachineSettingApi",
                                       "setPerUserSettingApi",
                                       "getPerUserSettingApi",
                                       "perShowSettingApi",
                                       "perShowSettingOrMissingApi",
                                       "unsavedSessionSettingOrMissingApi",
                                       "formattedPerShowSettingApi",
                                       "numRepresentedSelectedPositionsApi",
                                       "numRepresentedSelectedEventsApi",
                                       "modifyTerrainApi",
                                       "addModelInstanceApi",
                                       "addSongInstanceApi",
                                       "setCameraKeyFramesVisibleApi",
                                       "addPartApi",
                                       "addPositionApi",
                                       "addBlueprintApi",
                                       "readdressApi",
                                       "exportShowApi",
                                       "exportScriptApi",
                                       "saveShowApi",
                                       "openShowApi",
                                       "arrangePositionsApi",
                                       "renamePositionApi",
                                       "makeIntoSequenceApi",
                                       "duplicateIntoFlightsApi",
                                       "makeIntoFanFormFieldsApi",
                                       "reverseOrderApi",
                                       "randomizeOrderApi",
                                       "adjustTimelineApi",
                                       "tableOperationApi",
                                       "filterBarOperationApi",
                                       "selectSimilarApi",
                                       "selectAllAtPositionApi",
                                       "selectAllAtModelApi",
                                       "invertSelectionOfEventsApi",
                                       "alignAtEarliestApi",
                                       "nthShowHasUnsavedChangesApi",
                                       "showIndexApi",
                                       "showIdAtIndexApi",
                                       "showTitleApi",
                                       "numShowsApi",
                                       "applyAngleOperationApi",
                                       "makeFlightsIntoFansFormFieldsApi",
                                       "formattedSelectionMetricApi",
                                       "spreadOutEvenlyApi",
                                       "spreadOutBasedOnEffectDurationsApi",
                                       "spreadOutAcceleratingApi",
                                       "combineAsChainApi",
                                       "combineAsGroupApi",
                                       "breakApartGroupApi",
                                       "selectGroupSubtreeNoFilterApi",
                                       "nonNullEffectiveGroupSignatureApi",
                                       "renameGroupApi",
                                       "editGroupApi",
                                       "breakApartChainApi",
                                       "spreadOutWithEaseInOutApi",
                                       "stretchTotalDurationApi",
                                       "adjustTimesApi",
                                       "alignNearlyEqualTimesApi",
                                       "selectMissingChainRowsApi",
                                       "unselectChainRowsApi",
                                       "numSelectedFlightsApi",
                                       "numSelectedFlightsOrChainsApi",
                                       "playOrPauseApi",
                                       "replacePartApi",
                                       "bestSelectedOrBoxedPartApi",
                                       "gotoTimeApi",
                                       "fanOutApi",
                                       "selectAllRepresentedPositionsApi",
                                       "selectAllRepresentedEventsApi",
                                       "removePositionsApi",
                                       "selectIfUnselectedApi",
                                       "selectBoxOrRowIfUnselectedApi",
                                       "selectIfUnselectedAndSelectGroupsNoFilterApi",
                                       "objectFormFieldsApi",
                                       "operationFormFieldsApi",
                                       "updateDefaultSettingsFromUserInputApi",
                                       "applyOperationApi",
                                       "setPropertiesApi",
                                       "removeModelsApi",
                                       "removeSongsApi",
                                       "propertyValueEditableTextApi",
                                       "removePerShowSettingsApi",
                                       "removeShowApi",
                                       "loginApi",
                                       "selectPartsApi",
                                       "effectChooserSelectPartsApi",
                                       "pasteApi",
                                       "duplicateApi",
                                       "offsetTimesApi",
                                       "copyApi",
                                       "cutApi",
                                       "delApi",
                                       "undoApi",
                                       "redoApi",
                                       "selectAllApi",
                                       "unselectAllApi",
                                       "getValueApi",
                                       "partsOperationApi",
                                       "importExportOperationApi",
                                       "convertBoxToRowSelectionApi",
                                       "addRackApi",
                                       "addRacksApi",
                                       "printOperationApi",
                                       "layoutOperationApi",
                                       "callbackHandlerApi",
                                       "handleDomEventApi"};

// A clock the test sets by hand; the application releases it.
class HandClock : public K_timerApi {
 public:
  // Time moves when the test assigns this, so deadlines can be met exactly and without waiting.
  double seconds = 0;
  // The clock deletes itself on the first release, and retain does nothing, so it can have a
  // single owner. After setClock that owner is the application, and the test's pointer is good for
  // as long as the application lives.
  void release() override { delete this; }
  void retain() override {}
  void reset() override { seconds = 0; }
  double elapsedSeconds() override { return seconds; }
};

// A headless window that reports as many owned windows as the test says.
class OwningWindow : public K_nullWindow {
 public:
  using K_nullWindow::K_nullWindow;
  // Set by a test to stand for an open dialog, without creating a second window.
  int32_t owned = 0;
  int32_t ownedWindowCount() override { return owned; }
};

// A headless platform that keeps the timers it is asked for; its windows
// are OwningWindows.
class TimerPlatform : public K_nullPlatform {
 public:
  // The ids of the timers now running: setTimer adds one and killTimer takes it out, so the size
  // tells how many are armed.
  std::vector<uint32_t> armed;
  // Ids start at 1, so 0 is not handed out as a timer.
  uint32_t nextId = 1;
  K_windowApi* createWindow(bool, uint32_t, K_windowApi* parent) override {
    // The requested options are dropped and just the parent is passed on. Since each window is an
    // OwningWindow, a test can cast the app window back to set its count.
    return new OwningWindow(this, false, parent);
  }
  int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double intervalSeconds) override {
    // Accepts the tick interval alone, so a request with another interval or without a handler
    // fails and leaves the id unwritten. The comparison is exact, which works when the caller
    // passes the same constant 0.01.
    if (!handler || intervalSeconds != 0.01) return 1;
    *outTimerId = nextId++;
    // The timer is recorded but does not fire; the tests call tick() themselves.
    armed.push_back(*outTimerId);
    return Ok;
  }
  int killTimer(uint32_t timerId) override {
    for (size_t i = 0; i < armed.size(); ++i)
      if (armed[i] == timerId) {
        // Erasing shifts the later ids down and invalidates iterators, so the loop returns at
        // once. Ids are unique, so there is no second match to look for.
        armed.erase(armed.begin() + static_cast<std::ptrdiff_t>(i));
        return Ok;
      }
    // An id that is not running is an error, as when a timer is killed twice.
    return 1;
  }
};

// A menu set with a fixed tree that counts what it is asked.
class MenuSetDouble : public Vey_menuSetApi {
 public:
  U_val tree;
  // The counters belong to the test's InstalledFactories, because the application owns this object
  // and destroys it with itself.
  int* staleMarks;
  int* refreshes;
  MenuSetDouble(U_val items, int* marks, int* refreshCount) : tree(items), staleMarks(marks), refreshes(refreshCount) {}
  void markStale() override { ++*staleMarks; }
  // Counts each request, whether or not the menus were marked stale before it.
  void refreshIfStale() override { ++*refreshes; }
  void refresh() override {}
  U_val menuTree() override { return tree; }
};

// Stands in for a background timer and notes when it is stopped. It writes to a list outside
// itself, so the record remains after the application has destroyed it.
class TimerDouble : public Vey_backgroundTaskTimerApi {
 public:
  std::vector<int>* stops;
  int kind;
  TimerDouble(std::vector<int>* stopped, int timerKind) : stops(stopped), kind(timerKind) {}
  void setActive(bool active) override {
    // Starting a timer is ignored. A stop adds the timer's kind, so the list also shows the order
    // of the stops.
    if (!active) stops->push_back(kind);
  }
};

// Fills the factories for the scope of a test, and empties them after.
struct InstalledFactories {
  // The doubles point at these three members. A test therefore declares this object before its
  // Fixture, so that the application, with the doubles it owns, is destroyed first.
  int staleMarks = 0;
  int refreshes = 0;
  std::vector<int> stops;
  explicit InstalledFactories(const char16_t* menuTree) {
    Vey_appFactories& f = Vey_appFactories::installed();
    // Parsed once here; the factory keeps the value and hands it to each menu set it makes.
    U_val tree = U::read(menuTree);
    // Captures this object's address, so it must not be copied or moved while the factories are
    // installed.
    f.menuSet = [this, tree] { return std::make_unique<MenuSetDouble>(tree, &staleMarks, &refreshes); };
    // The application chooses the kind when it asks for a timer; the double just remembers it.
    f.backgroundTaskTimer = [this](int kind) { return std::make_unique<TimerDouble>(&stops, kind); };
  }
  ~InstalledFactories() { Vey_appFactories::installed() = Vey_appFactories(); }
};

// An evaluator with the platform, a command queue and a window list bound.
struct Fixture {
  TimerPlatform* platform = new TimerPlatform();
  U_evaluator ev;
  // The fixture keeps a reference of its own to the queue and the window list, so tests can read
  // them directly.
  U_array* queue = new U_array();
  U_array* windows = new U_array();
  Fixture() {
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    // With true the value retains the array, which leaves the fixture's reference to be released
    // in the destructor. The window list is bound the same way.
    ev.setVariable(S::commandQueue_.get(), U_val(true, queue), false);
    ev.setVariable(S::appWindows_.get(), U_val(true, windows), false);
  }
  ~Fixture() {
    // Clearing corvel_ lets the application go while its queue, window list and platform still
    // exist; its teardown may need them. The fixture's own references and the platform follow.
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    U_array::release(queue);
    U_array::release(windows);
    // releasePlatform wants the address of an interface pointer, so the derived pointer is copied
    // into one first.
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  Vey_app* create(bool noWindow) {
    // An empty argument list asks for an application with a window; noWindow in it asks for one
    // without.
    U_val args = U_val::newArray({});
    if (noWindow) args.push(U_val(S::noWindow.get()));
    U_val map = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    void* object = nullptr;
    // Creation can return the error symbol instead of a map, and then there is no object to look
    // up. The pointer returned below is borrowed: the local map goes at the end, and corvel_ keeps
    // the application alive.
    if (!map.isMap() || U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) != Ok) return nullptr;
    return static_cast<Vey_app*>(object);
  }
};

std::string utf8(const U_val& value) { return value.toStdString(); }

}  // namespace

TEST_CASE("Vey_app: the registry of interfaces") {
  Fixture f;
  Vey_app* app = f.create(true);
  REQUIRE(app);
  // Counts registrations, not names: the list above has 150 names, and formattedSelectionMetricApi
  // is registered twice.
  CHECK(Vey_app::registrationCount() == 151);
  std::vector<std::string> keys;
  // Walks the registry in its own order, so the comparison below fails on a moved name as well as
  // on a missing or extra one.
  for (U_mapIterator it = app->registry()->begin(); !it.atEnd(); it.next()) keys.push_back(utf8(it.getKey()));
  std::vector<std::string> expected(std::begin(kInterfaceNames), std::end(kInterfaceNames));
  CHECK(keys == expected);

  U_map* map = app->scriptObjectMap();
  // A sample of registered names, with the script map and the application passed as the caller's
  // context.
  for (const char16_t* name : {u"copyApi", u"quitApi", u"adjustViewApi", u"jobServiceApi", u"callbackHandlerApi"}) {
    INFO(utf8(U_val(name)));
    CHECK(app->queryInterface(U::internSymbol(name), map, app) != nullptr);
  }
  // Names the registry does not have answer null rather than an error.
  for (const char16_t* name : {u"uiSoundPlayerApi", u"fooApi"}) {
    INFO(utf8(U_val(name)));
    CHECK(app->queryInterface(U::internSymbol(name), map, app) == nullptr);
  }
  // The entry built-ins' sound commands find the object outside the registry.
  CHECK(app->queryInterface(U::internSymbol(u"entryCommandsApi"), map, app) == static_cast<Vey_entryCommandsApi*>(app));
  // One name, registered twice, answers one adapter.
  CHECK(app->queryInterface(U::internSymbol(u"formattedSelectionMetricApi"), map, app) != nullptr);
}

TEST_CASE("Vey_app: references and the window list") {
  Fixture f;
  SECTION("windowless: corvel_ alone counts") {
    Vey_app* app = f.create(true);
    REQUIRE(app);
    // The script map bound to corvel_ holds the application, and nothing else counts a reference
    // to it.
    CHECK(app->referenceCount() == 1);
    CHECK(f.windows->length() == 0);
    CHECK(app->appWindow() == nullptr);
    // Without an app window there is nothing to ask to close, so a script's quit gets the error
    // symbol.
    CHECK(app->quitForScript() == U_val(S::error.get()));
    // Retains the map. Otherwise clearing corvel_ on the next line would drop the last reference
    // and destroy the application that the checks below still use.
    U_val kept = U_val(true, f.ev.lookupMap(S::corvel_.get()));
    f.ev.setVariable(S::corvel_.get(), U_val(), false);
    // The kept map still holds the object.
    CHECK(app->referenceCount() == 1);
    void* object = nullptr;
    // The object can still be reached through the kept map, and at the same address, so the map
    // and not the variable is what holds it.
    REQUIRE(U_map::getObjectPointerOfType(kept.getMapZ(), S::corvelApp.get(), &object) == Ok);
    CHECK(object == app);
  }
  SECTION("with a window: the window list's entry counts too") {
    Vey_app* app = f.create(false);
    REQUIRE(app);
    REQUIRE(app->appWindow());
    // One reference comes from the map in corvel_ and one from the entry in the window list.
    CHECK(app->referenceCount() == 2);
    CHECK(f.windows->length() == 1);
    CHECK(utf8(U_val(false, app->appWindow()->title())) == "Corvel");
    // A second application is refused while this one is registered.
    U_val second = Vey_app::createAndRegister(f.platform, &f.ev, nullptr);
    CHECK(second == U_val(S::error.get()));
    // The refused attempt must not leave an extra reference behind, or the first application would
    // outlive corvel_ and the window list.
    CHECK(app->referenceCount() == 2);
  }
}

TEST_CASE("Vey_app: the app window's close request queues safeQuit") {
  Fixture f;
  Vey_app* app = f.create(false);
  REQUIRE(app);
  REQUIRE(app->appWindow());
  K_platformEvent close;
  // For this event x carries the id of the window that is asked to close.
  close.type = 8;
  // An id that is not the app window's. The event is still consumed, but no quit may be queued for
  // it.
  close.x = static_cast<int32_t>(app->appWindow()->id()) + 1000;
  bool handled = false;
  app->handleEvent(close, &handled);
  CHECK(handled);
  CHECK(f.queue->length() == 0);
  close.x = static_cast<int32_t>(app->appWindow()->id());
  app->handleEvent(close, &handled);
  // The request does not quit on the spot: it leaves the command [safeQuit <application map>] for
  // the queue to run later.
  REQUIRE(f.queue->length() == 1);
  U_val command = f.queue->valAtIndex(0);
  REQUIRE(command.isArray());
  REQUIRE(command.getArrayZ()->length() == 2);
  CHECK(command.getArrayZ()->valAtIndex(0) == U_val(S::safeQuit.get()));
  // The command names the application by its script map, the same value that scripts know as
  // corvel_.
  CHECK(command.getArrayZ()->valAtIndex(1) == U_val(true, app->scriptObjectMap()));
  // Other events are left to the next handler.
  K_platformEvent move;
  // The flag is still true from the close request, so the check below shows that the application
  // itself sets it to false.
  move.type = K_platformEvent::TypePointerMove;
  app->handleEvent(move, &handled);
  CHECK_FALSE(handled);
}

TEST_CASE("Vey_app: the tick timer runs 5 s past the last activity") {
  Fixture f;
  Vey_app* app = f.create(true);
  REQUIRE(app);
  // Handed over to the application, which releases it; the test keeps the pointer just to move the
  // time.
  auto* clock = new HandClock();
  app->setClock(clock);
  // Creating a windowless application is not activity, so no tick is armed yet.
  CHECK_FALSE(app->tickTimerArmed());
  // Activity at 1.0 sets the deadline to 6.0.
  clock->seconds = 1.0;
  app->invalidateWindows();
  CHECK(app->tickTimerArmed());
  CHECK(f.platform->armed.size() == 1);
  // Activity renews the deadline rather than arming a second timer.
  clock->seconds = 2.0;
  // The deadline moves from 6.0 to 2.0 + 5 = 7.0 on the timer that is already running.
  app->invalidateMenus();
  CHECK(f.platform->armed.size() == 1);
  // Later than the first deadline of 6.0 and just short of the renewed one, so the timer still
  // runs only if the second activity counted.
  clock->seconds = 6.999;
  app->tick();
  CHECK(app->tickTimerArmed());
  // The deadline itself is already too late: at exactly 7.0 the tick stops its own timer.
  clock->seconds = 7.0;
  app->tick();
  CHECK_FALSE(app->tickTimerArmed());
  // The platform was told to kill the timer; it is not just the application's flag that changed.
  CHECK(f.platform->armed.empty());
  // No activity since: no timer is armed again.
  clock->seconds = 20.0;
  app->tick();
  CHECK_FALSE(app->tickTimerArmed());
  // Without a window there are no bounds to give, and the answer is undefined rather than an empty
  // rectangle.
  CHECK(app->windows()->visibleWindowsBounds().isUndefined());
}

TEST_CASE("Vey_app: placeholders of a command") {
  U_map* shared = new U_map();
  // Takes over the reference of the new map. Both sides of "the same map" are this value, so they
  // share one pointer.
  U_val sharedMap(false, shared);
  // As empty as the map it is compared with, but a separate object: maps match by identity, while
  // numbers and texts match by content.
  U_val sameContents = U_val::newMap();
  struct Case {
    const char* what;
    U_val placeholder;
    U_val element;
    bool replaced;
  };
  // Each row puts the element into a command and asks whether the placeholder matches it. Numbers
  // compare across integer and real, but a symbol does not match a text that spells its name.
  const Case cases[] = {
      {"an integer equals the same real", U_val(1), U_val(1.0), true},
      {"a real equals the same integer", U_val(2.5), U_val(2.5), true},
      {"different numbers", U_val(1), U_val(2), false},
      {"two texts of the same content", U_val::newText(u"a"), U_val::newText(u"a"), true},
      {"a text and a text array of the same content", U_val(u"a"), U::read(u"\"a\""), true},
      {"texts that differ", U_val::newText(u"a"), U_val::newText(u"b"), false},
      {"undefined matches undefined", U_val(), U_val(), true},
      {"undefined is not false", U_val(), U_val(false), false},
      {"the same map", sharedMap, sharedMap, true},
      {"two maps of equal contents", U_val::newMap(), sameContents, false},
      {"the same symbol", U_val(S::thisSid.get()), U_val(S::thisSid.get()), true},
      {"a symbol and its name", U_val(S::thisSid.get()), U_val::newText(u"thisSid"), false},
      {"booleans", U_val(true), U_val(true), true},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // The element sits after the command name, at index 1, which is where the result is read.
    U_val command = U_val::newArray({U_val(S::quit.get()), c.element});
    // The null stop symbol means that no nested array is left out.
    Vey_app::replaceValueInCommand(command.getArrayZ(), c.placeholder, U_val(S::ok.get()), nullptr);
    // None of the elements is the symbol ok to begin with, so finding it at index 1 means the
    // replacement took place.
    CHECK((command.getArrayZ()->valAtIndex(1) == U_val(S::ok.get())) == c.replaced);
  }

  SECTION("nested arrays are walked; one headed by the stop symbol only for its own elements") {
    // The array headed by b is walked all the way down to c. In the one headed by stop, its own
    // thisSid becomes 7, but the array inside it is not entered, so d keeps thisSid.
    U_val command = U::read(u"[a thisSid [b thisSid [c thisSid]] [stop thisSid [d thisSid]]]");
    Vey_app::replaceValueInCommand(command.getArrayZ(), U_val(S::thisSid.get()), U_val(7), U::internSymbol(u"stop"));
    CHECK(utf8(U_val(false, U::newPrintifiedText(command))) == "[a 7 [b 7 [c 7]] [stop 7 [d thisSid]]]");
  }
}

TEST_CASE("Vey_app: commands from prototypes and menu commands") {
  // Declared before the Fixture so that the application can take its menu set from it, and so that
  // it outlives the application. The single item has the id zoomInItem and an action with one
  // placeholder.
  InstalledFactories factories(u"[[\"Zoom in\" true false zoomInItem [adjustView thisChoreographySession :zoomIn]]]");
  Fixture f;
  Vey_app* app = f.create(false);
  REQUIRE(app);
  // Retains the map for as long as this value lives; both sections compare commands with it.
  U_val scriptObject(true, app->scriptObjectMap());

  SECTION("the context's sid replaces thisSid inside nested arrays too") {
    // The context supplies sid. Its timeMs is there to show that thisTimeMs is nevertheless left
    // in place.
    U_val context = U::read(u"{[sid 7] [timeMs 2.5]}");
    U_val command;
    // In the result thisChoreographySession becomes the application's map, both thisSid become 7,
    // and thisActiveScript becomes 0 because no table is active.
    REQUIRE(app->enqueueCommandFromPrototype(&command,
                                             U::read(u"[selectSid thisChoreographySession [thisSid "
                                                     u"[thisSid thisTimeMs]] thisActiveScript]"),
                                             context.getMapZ(), nullptr) == Ok);
    // Borrowed from the command, so it is valid while that value lives.
    U_array* a = command.getArrayZ();
    CHECK(a->valAtIndex(1) == scriptObject);
    CHECK(utf8(U_val(false, U::newPrintifiedText(a->valAtIndex(2)))) == "[7 [7 thisTimeMs]]");
    // No show is open: no table is active.
    CHECK(a->valAtIndex(3) == U_val(0));
    U_val none;
    // A prototype that is not an array cannot become a command: the call returns 1.
    CHECK(app->enqueueCommandFromPrototype(&none, U_val(S::quit.get()), nullptr, nullptr) == 1);
  }

  SECTION("a menu item's command is queued with the application") {
    K_platformEvent menu;
    menu.type = 7;
    // Interning gives the same pointer as the id that was read into the menu tree, so the item can
    // be found by comparing symbols.
    U_symbol* item = U::internSymbol(u"zoomInItem");
    // The event carries the symbol's pointer and not its name. Its bytes are copied in starting at
    // x, and the application has to read them back in the same way.
    std::memcpy(&menu.x, &item, sizeof item);
    bool handled = false;
    app->handleEvent(menu, &handled);
    CHECK(handled);
    REQUIRE(f.queue->length() == 1);
    U_val queued = f.queue->valAtIndex(0);
    // The action of three elements arrives whole, with the application's map in place of
    // thisChoreographySession.
    REQUIRE(queued.getArrayZ()->length() == 3);
    CHECK(queued.getArrayZ()->valAtIndex(0) == U_val(S::adjustView.get()));
    CHECK(queued.getArrayZ()->valAtIndex(1) == scriptObject);
    CHECK(queued.getArrayZ()->valAtIndex(2) == U_val(U::internSymbol(u":zoomIn")));

    // An id no item has: handled, nothing queued.
    U_symbol* unknown = U::internSymbol(u"noSuchItem");
    std::memcpy(&menu.x, &unknown, sizeof unknown);
    // Reset so that the next check sees what the second event does.
    handled = false;
    app->handleEvent(menu, &handled);
    CHECK(handled);
    // Still the one command from the first event.
    CHECK(f.queue->length() == 1);

    // A window the app window owns is a modal dialog: nothing is queued.
    auto* appWindow = dynamic_cast<OwningWindow*>(app->appWindow());
    REQUIRE(appWindow);
    CHECK_FALSE(app->modalWindowIsOpen());
    // A single owned window is enough to count as an open dialog.
    appWindow->owned = 1;
    CHECK(app->modalWindowIsOpen());
    // Back to the item that queued a command before, so the open dialog is the one reason left for
    // queueing nothing.
    std::memcpy(&menu.x, &item, sizeof item);
    app->handleEvent(menu, &handled);
    CHECK(handled);
    CHECK(f.queue->length() == 1);
  }

  SECTION("a resize invalidates the menus, which keeps the tick running") {
    f.platform->armed.clear();
    // Starts from a stopped tick, so the resize has to be what arms it.
    app->setTickTimerActive(false);
    K_platformEvent resized;
    resized.type = 15;
    bool handled = false;
    app->handleEvent(resized, &handled);
    CHECK(handled);
    CHECK(app->tickTimerArmed());
    // Not an exact number, because creating the application may already have marked the menus
    // stale.
    CHECK(factories.staleMarks > 0);
    // Taken as a starting value for the same reason: what counts is that one tick asks for one
    // refresh.
    int before = factories.refreshes;
    app->tick();
    CHECK(factories.refreshes == before + 1);
  }
}

TEST_CASE("Vey_app: neighbours come from the factories, and an empty one is absent") {
  SECTION("empty factories: no menu set, no row stores; a menu command queues nothing") {
    // No InstalledFactories here, so the factories are empty and the application has to do without
    // these neighbours.
    Fixture f;
    Vey_app* app = f.create(false);
    REQUIRE(app);
    // An absent neighbour shows as null, so code that uses the menu set or a row store has to
    // check for it first.
    CHECK(app->menuSet() == nullptr);
    CHECK(app->rowStore(0) == nullptr);
    K_platformEvent menu;
    menu.type = 7;
    U_symbol* item = U::internSymbol(u"zoomInItem");
    std::memcpy(&menu.x, &item, sizeof item);
    bool handled = false;
    app->handleEvent(menu, &handled);
    // The menu event still belongs to the application, so it is consumed although there is no tree
    // to find the item in.
    CHECK(handled);
    CHECK(f.queue->length() == 0);
    // Both calls normally reach the menu set, so here they must run to the end without one.
    app->invalidateMenus();
    app->tick();
  }
  SECTION("filled factories: the menu set, and both background timers stopped at teardown") {
    // An empty tree is enough, since this section needs the menu set to exist but no item in it.
    InstalledFactories factories(u"[]");
    {
      // In a block of its own, so that the application is destroyed before the stops are read,
      // while the factories still hold the list.
      Fixture f;
      Vey_app* app = f.create(true);
      REQUIRE(app);
      CHECK(app->menuSet() != nullptr);
    }
    // One stop for each timer, kind 1 before kind 2. A timer that was left running or stopped
    // twice would change the list.
    CHECK((factories.stops == std::vector<int>{1, 2}));
  }
}

TEST_CASE("Vey_app: teardown with a model still loaded") {
  // Declared outside the inner block, because the lines of interest are written while the fixture
  // and the application are being destroyed.
  std::string logged;
  // The text comes with a length, so exactly that many bytes are appended. The sink refers to the
  // local string and is removed below before the string goes.
  U::setLogSink([&logged](const char* bytes, int count) { logged.append(bytes, size_t(count)); });
  {
    Fixture f;
    Vey_app* app = f.create(true);
    REQUIRE(app);
    // One model stays counted, while the audio count goes up and back down to 0. Just the first
    // may be reported as a leak.
    app->face().countLoadedModelResources(1);
    app->face().countLoadedAudioResources(1);
    app->face().countLoadedAudioResources(-1);
    // Letting corvel_ go destroys the object.
    f.ev.setVariable(S::corvel_.get(), U_val(), false);
  }
  U::setLogSink(nullptr);
  size_t teardown = logged.find("Vey_app::~Vey_app()");
  size_t leak = logged.find("LEAK: loadedModelResourceCount_ = 1");
  // Checked before the order is compared: a missing line gives npos, the largest value, and a
  // missing leak line would then pass as coming later.
  CHECK(teardown != std::string::npos);
  CHECK(leak != std::string::npos);
  // A count that returned to zero must not be reported.
  CHECK(logged.find("LEAK: loadedAudioResourceCount_") == std::string::npos);
  // The leak is only logged, after the teardown began. (Without a quality
  // agent in this process the clean-shutdown event has no reader; the
  // program's start-up test sees it set.)
  CHECK(teardown < leak);
}
