// The window base through the headless window: its state and object face,
// invalidation with held updates, event routing and the document pump,
// attachment and capture, menu bars, shortcut texts, lookups and chords, page
// sizes, the printer face, content updates and the platform's windows.
#include <catch.hpp>

#include <string>
#include <vector>

#include "dom_test_support.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/window/k_printer_api.h"
#include "k/window/k_window_api.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using PlatformHolder = K_platformHolder<K_nullPlatform>;

// The stringified text is new and owned here. The false makes the U_val take over that reference
// instead of adding one, so it is released when the temporary goes.
std::string printed(const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  return U_val(false, text).toStdString();
}

// The text of a new title, which the caller releases.
std::string titleOf(K_windowApi& window) {
  // Adopted with false, so the title's reference is given back when this holder ends. The
  // std::string returned is a copy and does not depend on it.
  U_val title(false, window.title());
  REQUIRE(title.isArray());
  return u8(title.getArrayZ()->stringBuffer());
}

std::string printedRecords(K_nullWindow& window) { return printed(U_val(window.renderOpRecording())); }

// A headless window that counts its repaints.
struct CountingWindow : K_nullWindow {
  // The override only counts and does not call the base, so the tests see how many repaints were
  // asked for, with no other effect of a repaint mixed in.
  explicit CountingWindow(K_nullPlatform* platform) : K_nullWindow(platform, false) {}
  void invalidateWindow() override { ++repaints; }
  int repaints = 0;
};

// A headless window that keeps the menu bar it is given, as a desktop
// window does.
struct MenuBarWindow : K_nullWindow {
  explicit MenuBarWindow(K_nullPlatform* platform) : K_nullWindow(platform, false) {}
  // Remembers the symbol each build starts with. A build that fails later has changed building but
  // not bar, which is how the tests tell a menu that was started from one that was shown.
  int newMenu(int32_t* outMenu, U_symbol* menuSymbol) override {
    built.push_back(menuSymbol);
    building = menuSymbol;
    return K_nullWindow::newMenu(outMenu, menuSymbol);
  }
  int setRootMenu(int32_t menu) override {
    // The menu number is not looked up. A build makes one menu, sub-menus included, so the last
    // symbol given to newMenu is the one being shown. Number 0 means that the bar is taken away.
    bar = menu == 0 ? nullptr : building;
    return K_nullWindow::setRootMenu(menu);
  }
  int rootMenuSymbol(U_symbol** out) override {
    // With no bar the answer is 1 and *out is left as it was, so a caller may read the symbol only
    // after Ok.
    if (!bar) return 1;
    *out = bar;
    return Ok;
  }
  std::vector<U_symbol*> built;
  U_symbol* building = nullptr;
  U_symbol* bar = nullptr;
};

// Records the x of every event it is offered; takes them when asked to.
struct RecordingHandler : K_eventHandlerApi {
  int handleEvent(const K_platformEvent& event, bool* handled) override {
    // The x is recorded before onEvent runs, so an event whose callback destroys a window still
    // counts as seen.
    seen.push_back(event.x);
    // The check is needed because calling an empty std::function throws.
    if (onEvent) onEvent(event);
    *handled = takes;
    return Ok;
  }
  std::vector<int32_t> seen;
  bool takes = false;
  std::function<void(const K_platformEvent&)> onEvent;
};

// Fields other than type and x keep the defaults of K_platformEvent. The x tells events apart in
// the handlers' lists, and is the key for special keys.
K_platformEvent event(int32_t type, int32_t x) {
  K_platformEvent e;
  e.type = type;
  e.x = x;
  return e;
}

// The map holds a reference to the window for as long as it lives, so the window's count rises by
// one here and falls when the last copy of the value goes.
U_val newWindowMap(K_nullWindow* window) {
  K_windowApi* face = window;
  return U_val::newObjectMap(S::window, face, static_cast<U_objectApi*>(face));
}

// A text that cannot be read ends the test at once, before a caller takes an array or map out of
// an undefined value.
U_val parsed(const char16_t* text) {
  U_val v = U::read(text);
  REQUIRE(v.isDefined());
  return v;
}

}  // namespace

TEST_CASE("A new headless window's state", "[window]") {
  PlatformHolder platform(K_nullPlatform::create());
  auto* first = static_cast<K_nullWindow*>(platform->createWindow(true, 0, nullptr));
  auto* second = static_cast<K_nullWindow*>(platform->createWindow(true, 0, nullptr));
  REQUIRE((first && second));
  // The ids are compared with each other and not with fixed numbers, because the counter belongs
  // to the process and other cases may already have made windows.
  CHECK(second->id() == first->id() + 1);
  CHECK(platform->windowById(static_cast<int32_t>(first->id())) == first);
  CHECK(platform->windowCount() == 2);

  K_nullWindow& w = *first;
  CHECK(w.language() == S::en.get());
  CHECK(w.sizing() == 1);
  CHECK(titleOf(w).empty());
  CHECK_FALSE(w.closed());
  CHECK(w.frameRect() == glm::dvec2(1000, 1000));
  CHECK(w.clientRect() == glm::dvec2(1000, 1000));
  CHECK(w.framePos() == glm::dvec2(0, 0));
  CHECK(w.pixelsPerInch() == 72.0);
  CHECK(w.emToPoints() == 10.0);
  CHECK(w.sizingState() == S::normal.get());
  CHECK(w.referenceCount() == 1);

  SECTION("setting the client rectangle sets the frame rectangle too") {
    CHECK(w.setClientRect({300, 200}) == Ok);
    CHECK(w.frameRect() == glm::dvec2(300, 200));
    CHECK(w.setClientPos({5, 6}) == Ok);
    CHECK(w.framePos() == glm::dvec2(5, 6));
  }
  SECTION("sizing states, titles, properties and closing") {
    CHECK(w.setSizingState(S::n_max.get()) == Ok);
    CHECK(w.sizingState() == S::n_max.get());
    // A symbol that is no sizing state is refused with 1, and the state set before stays. A null
    // title below is refused in the same way and leaves "Show 1".
    CHECK(w.setSizingState(S::window.get()) == 1);
    CHECK(w.sizingState() == S::n_max.get());
    CHECK(w.setTitle(u"Show 1") == Ok);
    CHECK(w.setTitle(nullptr) == 1);
    CHECK(titleOf(w) == "Show 1");
    CHECK(w.setProperty(nullptr, U_val(1)) == 1);
    CHECK(w.property(nullptr).isUndefined());
    CHECK(w.setProperty(S::verboseLogging, U_val(true)) == Ok);
    CHECK(printed(w.property(S::verboseLogging)) == "true");
    w.setClosed(true);
    CHECK(w.closed());
  }
  SECTION("the object face") {
    U_val map = newWindowMap(&w);
    // One reference is the creator's and the other belongs to the map.
    CHECK(w.referenceCount() == 2);
    U_map* m = map.getMapZ();
    CHECK(U::apiFromObjectMap(m, S::setVisibleApi) == nullptr);
    // Each expected pointer is cast to its own base class, since in an object with several bases
    // the address of one face need not be that of another.
    CHECK(U::apiFromObjectMap(m, S::windowApi) == static_cast<K_windowApi*>(&w));
    CHECK(U::apiFromObjectMap(m, S::domRendererApi) == static_cast<K_domRendererApi*>(&w));
    CHECK(U::apiFromObjectMap(m, S::domApi) == static_cast<K_domApi*>(&w));
    CHECK(U::apiFromObjectMap(m, S::printerApi) == static_cast<K_printerApi*>(&w));
    CHECK(U::apiFromObjectMap(m, S::nullWindow) == &w);
    CHECK(U::apiFromObjectMap(m, S::table) == nullptr);
    auto* guts = static_cast<K_gutsApi*>(U::apiFromObjectMap(m, S::gutsApi));
    REQUIRE(guts);
    CHECK(guts->gutsForScript().isUndefined());
    auto* setClient = static_cast<K_setClientRectApi*>(U::apiFromObjectMap(m, S::setClientRectApi));
    auto* frame = static_cast<K_frameRectApi*>(U::apiFromObjectMap(m, S::frameRectApi));
    REQUIRE((setClient && frame));
    // The size is set through one face and read through another. Setting the client rectangle also
    // sets the frame, so frameRectApi answers 640 by 480.
    CHECK(printed(setClient->setClientRectForScript(640, 480)) == "ok");
    CHECK(printed(frame->frameRectForScript()) == "[640.0 480.0]");
    auto* setSizing = static_cast<K_setSizingApi*>(U::apiFromObjectMap(m, S::setSizingApi));
    REQUIRE(setSizing);
    CHECK(printed(setSizing->setSizingForScript(S::n_min.get())) == "ok");
    // The script face answers a refused state with the symbol error, where the direct call
    // setSizingState answers the number 1.
    CHECK(printed(setSizing->setSizingForScript(S::table.get())) == "error");
    auto* language = static_cast<K_languageApi*>(U::apiFromObjectMap(m, S::languageApi));
    REQUIRE(language);
    CHECK(printed(language->languageForScript()) == "en");
    {
      // The copy takes a reference of its own, which the end of the block gives back. Clearing map
      // afterwards drops the last one that is not the creator's.
      U_val copy = map.clone(1);
      CHECK(w.referenceCount() == 3);
    }
    CHECK(w.referenceCount() == 2);
    map = U_val();
    CHECK(w.referenceCount() == 1);
  }
  // K_releaseWindow needs the address of a K_windowApi pointer so that it can clear it, and a
  // K_nullWindow pointer's address does not convert to that type.
  K_windowApi* a = first;
  K_windowApi* b = second;
  CHECK(K_releaseWindow(&a) == Ok);
  CHECK(K_releaseWindow(&b) == Ok);
  CHECK(a == nullptr);
  CHECK(platform->windowCount() == 0);
  // The first release cleared the pointer, so a second one through the same variable answers 1 and
  // does not touch the freed window.
  CHECK(K_releaseWindow(&a) == 1);
  CHECK(K_releaseWindow(nullptr) == 1);
}

TEST_CASE("Invalidation goes to the top of the chain and waits while updates are held", "[window]") {
  PlatformHolder platform(K_nullPlatform::create());
  auto* host = new CountingWindow(platform.get());
  auto* child = new CountingWindow(platform.get());

  SECTION("one language set twice invalidates once; so does one sizing") {
    // The symbol only has to differ from the initial en. The first call changes the language and
    // repaints, while the second finds it already set and does nothing.
    host->setLanguage(S::n_close.get());
    host->setLanguage(S::n_close.get());
    CHECK(host->repaints == 1);
    host->setSizing(2);
    host->setSizing(2);
    CHECK(host->repaints == 2);
    CHECK(host->sizing() == 2);
  }
  SECTION("a held window only marks itself dirty, and repaints once when the hold ends") {
    K_windowApi::attachToHost(child, host, false);
    // Read after attaching, so that a repaint caused by the attachment itself is not counted.
    int before = host->repaints;
    // The hold is asked for through the child but lands on the host, the top of the chain. The
    // child's own flag stays false, as the next checks show.
    K_windowApi::setUpdatesHeld(child, true);
    CHECK(host->updatesHeld());
    CHECK_FALSE(child->updatesHeld());
    CHECK(printed(child->invalidateForScript()) == "ok");
    // This is the second invalidation during the hold. Both are merged into one dirty mark on the
    // host, so the end of the hold repaints once and not twice.
    child->setLanguage(S::window.get());
    CHECK(host->repaints == before);
    CHECK(child->repaints == 0);
    CHECK(host->dirty());
    CHECK_FALSE(child->dirty());
    K_windowApi::setUpdatesHeld(host, false);
    CHECK(host->repaints == before + 1);
    CHECK_FALSE(host->dirty());
    // Ending a hold when none is on and nothing is dirty must not repaint again.
    K_windowApi::setUpdatesHeld(host, false);
    CHECK(host->repaints == before + 1);
    // The attachment keeps references between the two windows. It is undone first so that the
    // releases below are the last ones and the platform's count reaches 0.
    K_windowApi::attachToHost(child, nullptr, false);
  }
  static_cast<K_windowApi*>(child)->release();
  static_cast<K_windowApi*>(host)->release();
  CHECK(platform->windowCount() == 0);
}

TEST_CASE("Events reach the handlers through the document, in order", "[window]") {
  PlatformHolder platform(K_nullPlatform::create());
  auto* window = static_cast<K_nullWindow*>(platform->createWindow(true, 0, nullptr));
  RecordingHandler first, second;
  window->addEventHandlerObject(&first);
  window->addEventHandlerObject(&second);

  SECTION("records sent as test events, each offered to every handler until one takes it") {
    for (int32_t x : {65, 66, 67}) K_nullWindow::sendTestEvent(window, event(K_platformEvent::TypeSpecialKey, x));
    CHECK(first.seen == std::vector<int32_t>({65, 66, 67}));
    CHECK(second.seen == std::vector<int32_t>({65, 66, 67}));
    first.takes = true;
    // The first handler now takes the event, so the second is not offered it and its last entry
    // stays 67.
    K_nullWindow::sendTestEvent(window, event(K_platformEvent::TypeCharacter, 68));
    CHECK(first.seen.back() == 68);
    CHECK(second.seen.back() == 67);
    CHECK(window->pendingEventCount() == 0);
    // The platform counts by event type. The three special keys are counted here and the character
    // event that followed is not.
    CHECK(platform->specialKeyCount() == 3);
  }
  SECTION("removed handlers hear nothing more") {
    CHECK(window->removeEventHandlerObject(&first) == Ok);
    CHECK(window->removeEventHandlerObject(&first) == 1);
    K_nullWindow::sendTestEvent(window, event(K_platformEvent::TypeButtonDown, 1));
    CHECK(first.seen.empty());
    CHECK(second.seen == std::vector<int32_t>({1}));
    CHECK(platform->buttonDownCount() == 1);
  }
  SECTION("while updates are held only type 16 reaches the handlers") {
    K_windowApi::setUpdatesHeld(window, true);
    bool handled = false;
    CHECK(window->handleEvent(event(K_platformEvent::TypeButtonDown, 1), &handled) == Ok);
    // The flag started false, so the window itself set it: a held window answers a button press as
    // handled, though no handler saw it.
    CHECK(handled);
    CHECK(window->handleEvent(event(K_platformEvent::TypeCharacter, 2), &handled) == Ok);
    CHECK(window->handleEvent(event(K_platformEvent::TypeButtonDownWhileHeld, 3), &handled) == Ok);
    // The character before it left the flag true, so this false is written by the type 16 event,
    // which did reach a handler that does not take events.
    CHECK_FALSE(handled);
    CHECK(first.seen == std::vector<int32_t>({3}));
    // Input that comes during a hold is dropped, not queued, so it will not turn up when the hold
    // ends.
    CHECK(window->pendingEventCount() == 0);
  }
  SECTION("a handler that destroys a window stops the pump and leaves the rest queued") {
    K_windowApi* doomed = platform->createWindow(true, 0, nullptr);
    first.onEvent = [&](const K_platformEvent&) {
      // K_releaseWindow clears doomed, so the later events that run this same callback find null
      // and release nothing.
      if (doomed) K_releaseWindow(&doomed);
    };
    window->queueEvent(event(K_platformEvent::TypeCharacter, 10));
    window->queueEvent(event(K_platformEvent::TypeCharacter, 11));
    K_nullWindow::sendTestEvent(window, event(K_platformEvent::TypeCharacter, 12));
    // Three events are waiting: 10, 11 and 12. The window is destroyed while 10 is handled, so the
    // pump stops there and 11 and 12 stay queued, in order.
    CHECK(first.seen == std::vector<int32_t>({10}));
    CHECK(window->pendingEventCount() == 2);
    CHECK(doomed == nullptr);
    // The next event drains what was left, in order.
    K_nullWindow::sendTestEvent(window, event(K_platformEvent::TypeCharacter, 13));
    CHECK(first.seen == std::vector<int32_t>({10, 11, 12, 13}));
  }
  SECTION("a binding of a window that has gone is passed over") {
    K_windowApi* other = platform->createWindow(true, 0, nullptr);
    // The true keeps a reference of the test's own on the binding, so the map can still be used to
    // remove the handler after its window is gone.
    U_val binding(true, other->eventHandlerBinding());
    window->addEventHandler(binding.getMapZ());
    K_releaseWindow(&other);
    K_nullWindow::sendTestEvent(window, event(K_platformEvent::TypeCharacter, 5));
    CHECK(second.seen == std::vector<int32_t>({5}));
    // The dead window's binding was skipped during the event but not taken off the list, so the
    // first removal finds it and only the second answers 1.
    CHECK(window->removeEventHandler(binding.getMapZ()) == Ok);
    CHECK(window->removeEventHandler(binding.getMapZ()) == 1);
  }
  K_windowApi* w = window;
  K_releaseWindow(&w);
  CHECK(platform->windowCount() == 0);
}

TEST_CASE("Attaching with capture holds both windows and routes input to the captured one", "[window]") {
  PlatformHolder platform(K_nullPlatform::create());
  auto* host = static_cast<K_nullWindow*>(platform->createWindow(true, 0, nullptr));
  auto* child = static_cast<K_nullWindow*>(platform->createWindow(true, 0, nullptr));
  RecordingHandler hostHandler, childHandler;
  host->addEventHandlerObject(&hostHandler);
  child->addEventHandlerObject(&childHandler);

  // The pump flags are shared by the process, not kept per window, so a flag left by an earlier
  // case has to be cleared before this one is tested.
  K_windowApi::clearPumpFlags();
  CHECK(K_windowApi::attachToHost(child, host, true) == Ok);
  CHECK(K_windowApi::captureChangedFlag());
  // Attaching adds a reference on each side, so neither window can go away while the other still
  // points to it.
  CHECK(host->referenceCount() == 2);
  CHECK(child->referenceCount() == 2);
  CHECK(child->host() == host);
  bool captured = false;
  CHECK(host->isCaptured(child, &captured) == Ok);
  CHECK(captured);
  // A window is not attached to itself. Status 1 means "not attached here", which differs from Ok
  // with the flag false, "attached but not captured".
  CHECK(host->isCaptured(host, &captured) == 1);
  // The two lookups go opposite ways: asked of the child, innermostChild answers the host, and
  // asked of the host, innermostDom answers the document of the captured child.
  CHECK(K_windowApi::innermostChild(child) == host);
  CHECK(K_windowApi::innermostDom(host) == static_cast<K_domApi*>(child));

  // The host's input goes into the captured window's document.
  K_nullWindow::sendTestEvent(host, event(K_platformEvent::TypeCharacter, 7));
  // Routing changes the document the input goes to, not who listens: the host's own handler hears
  // the event and the handlers registered on the child do not.
  CHECK(hostHandler.seen == std::vector<int32_t>({7}));
  CHECK(childHandler.seen.empty());

  SECTION("releasing the capture keeps the attachment") {
    // Queued without pumping, so that there is something waiting on the child when the capture is
    // released. Its queue is empty afterwards.
    child->queueEvent(event(K_platformEvent::TypeCharacter, 8));
    CHECK(K_windowApi::setCapture(host, child, false) == Ok);
    CHECK(host->isCaptured(child, &captured) == Ok);
    CHECK_FALSE(captured);
    CHECK(child->pendingEventCount() == 0);
    // The reference belongs to the attachment and not to the capture, so it is still held here and
    // the child must be detached to give it back.
    CHECK(host->referenceCount() == 2);
    CHECK(K_windowApi::attachToHost(child, nullptr, false) == Ok);
  }
  SECTION("releasing the attached windows gives the references back") {
    CHECK(K_windowApi::releaseAttachedWindows(host) == Ok);
  }
  // Both sections must end in this state, whether the child was detached or the host released its
  // attached windows: one reference each, no host, nothing attached.
  CHECK(host->referenceCount() == 1);
  CHECK(child->referenceCount() == 1);
  CHECK(child->host() == nullptr);
  CHECK(host->attached()->length() == 0);
  CHECK(host->isCaptured(child, &captured) == 1);
  // Capture can be set only for an attached window, so asking for it after the detachment is
  // refused.
  CHECK(K_windowApi::setCapture(host, child, true) == 1);
  K_windowApi* h = host;
  K_windowApi* c = child;
  K_releaseWindow(&c);
  K_releaseWindow(&h);
  CHECK(platform->windowCount() == 0);
}

TEST_CASE("Menu bars of the headless window", "[window]") {
  PlatformHolder platform(K_nullPlatform::create());
  // In an item the first entry is the label, the fourth the id, the fifth the action and the sixth
  // the sound. A sub-menu has a [children ...] array in the action's place, and [separator] stands
  // alone.
  const char16_t* kItems =
      u"[[\"File\" false false file [children [\"Open\" false false open doOpen click] [separator]]]]";
  U_val items = parsed(kItems);
  U_val shortcuts = parsed(u"{[open [\"control\" \"o\"]]}");

  SECTION("the calls a build records") {
    K_nullWindow window(platform.get(), false);
    // Starts true so that the check proves a good build clears the flag. The failing build below
    // starts from false for the same reason.
    bool error = true;
    K_windowApi::setMenuBarItems(&window, &error, items.getArrayZ(), shortcuts.getMapZ(), nullptr);
    CHECK_FALSE(error);
    // The order matters: the symbol of the present bar is asked for before a new menu is made, and
    // the menu is released only after it has been set as the root. The shortcut of Open is found
    // under the item's id.
    CHECK(printedRecords(window) ==
          "[[\"rootMenuSymbol\"] [\"newMenu\"] [\"appendSubMenu\" \"File\" file] [\"appendMenuItem\" \"Open\" open "
          "[\"control\" \"o\"]] [\"appendMenuItemSeparator\"] [\"setRootMenu\"] [\"releaseMenu\"]]");
  }
  SECTION("an item without an id stops the build with the error flag") {
    K_nullWindow window(platform.get(), false);
    // Three entries only, so there is no fourth one to give the id.
    U_val broken = parsed(u"[[\"Edit\" false false]]");
    bool error = false;
    K_windowApi::setMenuBarItems(&window, &error, broken.getArrayZ(), nullptr, nullptr);
    CHECK(error);
    CHECK(window.renderOpCount(u"setRootMenu") == 0);
    // The build stops before setRootMenu but still releases the menu it made, so a failure does
    // not leak one.
    CHECK(window.renderOpCount(u"releaseMenu") == 1);
  }
  SECTION("a window that keeps its bar alternates the bar's symbol; an empty list removes it") {
    MenuBarWindow window(platform.get());
    bool error = true;
    // With no bar the build uses k_menuBar. The second build finds that symbol on screen and takes
    // k_menuBar2, and the third goes back to k_menuBar.
    for (int i = 0; i < 3; ++i) K_windowApi::setMenuBarItems(&window, &error, items.getArrayZ(), nullptr, nullptr);
    CHECK_FALSE(error);
    REQUIRE(window.built.size() == 3);
    CHECK(window.built[0] == S::k_menuBar.get());
    CHECK(window.built[1] == S::k_menuBar2.get());
    CHECK(window.built[2] == S::k_menuBar.get());
    U_val empty = U_val::newArray();
    K_windowApi::setMenuBarItems(&window, &error, empty.getArrayZ(), nullptr, nullptr);
    CHECK(window.bar == nullptr);
    // Still three: an empty list sets root menu 0 without making a new menu first.
    CHECK(window.built.size() == 3);
    // A failed build leaves the bar on screen as it was.
    K_windowApi::setMenuBarItems(&window, &error, items.getArrayZ(), nullptr, nullptr);
    U_val broken = parsed(u"[[\"Edit\" false false]]");
    K_windowApi::setMenuBarItems(&window, &error, broken.getArrayZ(), nullptr, nullptr);
    CHECK(error);
    // The good build after the removal used k_menuBar. Had the broken one been shown, the
    // alternation would have put k_menuBar2 here.
    CHECK(window.bar == S::k_menuBar.get());
  }
  SECTION("actions and sounds by id, through sub-menus") {
    U_val action;
    CHECK(K_windowApi::menuItemActionById(&action, items.getArrayZ(), U::internSymbol(u"open")) == Ok);
    CHECK(printed(action) == "doOpen");
    CHECK(K_windowApi::menuItemSoundById(items.getArrayZ(), U::internSymbol(u"open")) == U::internSymbol(u"click"));
    // A sub-menu can be looked up by id like an item. Its action is then the whole children array,
    // and its sound is null because it has no sixth entry.
    CHECK(K_windowApi::menuItemActionById(&action, items.getArrayZ(), U::internSymbol(u"file")) == Ok);
    CHECK(printed(action) == "[children [\"Open\" false false open doOpen click] [separator]]");
    CHECK(K_windowApi::menuItemSoundById(items.getArrayZ(), U::internSymbol(u"file")) == nullptr);
    CHECK(K_windowApi::menuItemActionById(&action, items.getArrayZ(), U::internSymbol(u"save")) == 1);
  }
}

TEST_CASE("Shortcut texts", "[window]") {
  struct Case {
    const char16_t* record;
    int status;
    const char* text;
  };
  // Letters are shown as capitals except i, which stays small even when the record has I. A
  // four-entry record is shown with its second pair first, because that pair is pressed first: e
  // then f in the record becomes "Ctrl-F then Ctrl-E". A missing key or one of two characters
  // gives status 1.
  const Case cases[] = {
      {u"[\"control shift\" \"k\"]", Ok, "Ctrl-Shift-K"},
      {u"[\"shift\" \" \"]", Ok, "Shift-Space"},
      {u"[\"control\" \"i\"]", Ok, "Ctrl-i"},
      {u"[\"\" \"I\"]", Ok, "i"},
      {u"[\"control\" \"e\" \"control\" \"f\"]", Ok, "Ctrl-F then Ctrl-E"},
      {u"[\"\" \"5\"]", Ok, "5"},
      {u"[\"control\" \"ab\"]", 1, ""},
      {u"[\"control\"]", 1, ""},
      {u"[]", 1, ""},
  };
  for (const Case& c : cases) {
    INFO(U_val(c.record).toStdString());
    U_val record = parsed(c.record);
    // Left without a value on purpose of the check: the refused records must still write an empty,
    // terminated text, since it is read whatever the status.
    char16_t text[100];
    CHECK(K_windowApi::shortcutText(text, 100, record.getArrayZ(), u"Shift", u"Space") == c.status);
    CHECK(u8(text) == c.text);
  }

  SECTION("a text is cut to the buffer given and nothing is written past it") {
    U_val record = parsed(u"[\"control shift\" \"k\"]");
    char16_t buffer[8];
    // The marks show any unit written beyond the capacity passed, which is smaller than the real
    // buffer.
    for (char16_t& unit : buffer) unit = u'#';
    // The capacity counts the terminating zero: 5 units hold the four of "Ctrl" and the zero, so
    // buffer[5] must keep its mark.
    CHECK(K_windowApi::shortcutText(buffer, 5, record.getArrayZ(), u"Shift", u"Space") == Ok);
    CHECK(u8(buffer) == "Ctrl");
    CHECK(int(buffer[5]) == '#');
    for (char16_t& unit : buffer) unit = u'#';
    // Room for one unit leaves space for the terminator alone. A cut text is still answered with
    // Ok.
    CHECK(K_windowApi::shortcutText(buffer, 1, record.getArrayZ(), u"Shift", u"Space") == Ok);
    CHECK(int(buffer[0]) == 0);
    CHECK(int(buffer[1]) == '#');
    // Translated words of any length stay inside the working buffer too.
    std::u16string longWord(300, u'W');
    CHECK(K_windowApi::shortcutText(buffer, 8, record.getArrayZ(), longWord.c_str(), u"Space") == Ok);
    // Eight units hold "Ctrl-", two letters of the long word and the zero. The rest of the word
    // and the key are lost.
    CHECK(u8(buffer) == "Ctrl-WW");
  }
  SECTION("the menu's symbol of a shortcut") {
    U_val record = parsed(u"[\"control\" \"o\"]");
    // Interned symbols with the same text are the same pointer, so comparing pointers compares the
    // texts.
    CHECK(K_windowApi::shortcutTextForMenu(record.getArrayZ(), nullptr) == U::internSymbol(u"Ctrl-O"));
    U_val none = parsed(u"[\"control\"]");
    CHECK(K_windowApi::shortcutTextForMenu(none.getArrayZ(), nullptr) == nullptr);
  }
  SECTION("a debug name is cut to the buffer given") {
    PlatformHolder platform(K_nullPlatform::create());
    K_nullWindow window(platform.get(), false);
    std::u16string longName(400, u'n');
    window.setDebugName(longName.c_str());
    char16_t buffer[300];
    for (char16_t& unit : buffer) unit = u'#';
    int32_t capacity = 0;
    CHECK(window.debugName(buffer, 4, &capacity) == Ok);
    // The capacity reported is that of the window's own store, not the 4 passed in. It includes
    // the zero, so of 400 letters 255 are kept.
    CHECK(capacity == 256);
    CHECK(u8(buffer) == "nnn");
    CHECK(int(buffer[4]) == '#');
    CHECK(window.debugName(buffer, 300, &capacity) == Ok);
    CHECK(std::u16string(buffer).size() == 255);
    // Without room for even the terminator the call is refused.
    CHECK(window.debugName(buffer, 0, &capacity) == 1);
  }
}

TEST_CASE("Menu items by shortcut and two-key chords", "[window]") {
  U_val shortcuts = parsed(
      u"{[open [\"control\" \"o\"]] [saveAs [\"control shift\" \"s\"]] [upper [\"control\" \"A\"]] "
      u"[space [\"\" \" \"]] [export [\"control\" \"e\" \"control\" \"f\"]] [digit [\"shift\" \"7\"]]}");
  U_map* map = shortcuts.getMapZ();
  U_symbol* kNone = nullptr;
  struct Case {
    int32_t key;
    uint32_t modifiers;
    int32_t chordKey;
    uint32_t chordModifiers;
    const char16_t* found;
  };
  // Modifiers are bits: 1 is shift, 2 control and 3 both, and they must match exactly, so O with 3
  // does not find open. Keys come as capitals and match small letters in the record; a record with
  // a capital A is never found. For a chord, key is the second press and chordKey the first. With
  // a chord begun, plain shortcuts such as O are not found.
  const Case cases[] = {
      {'O', 2, 0, 0, u"open"}, {'O', 3, 0, 0, nullptr},   {'O', 0, 0, 0, nullptr},   {'S', 3, 0, 0, u"saveAs"},
      {'A', 2, 0, 0, nullptr}, {32, 0, 0, 0, u"space"},   {'7', 1, 0, 0, u"digit"},  {'E', 2, 'F', 2, u"export"},
      {'E', 2, 0, 0, nullptr}, {'E', 2, 'F', 0, nullptr}, {'O', 2, 'F', 2, nullptr},
  };
  for (const Case& c : cases) {
    INFO("key " << c.key << " modifiers " << c.modifiers << " chord " << c.chordKey);
    U_symbol* expected = c.found ? U::internSymbol(c.found) : kNone;
    CHECK(K_windowApi::menuItemForShortcut(map, c.key, c.modifiers, c.chordKey, c.chordModifiers) == expected);
  }

  int32_t pending = 0, first = 0;
  uint32_t pendingModifiers = 0, firstModifiers = 0;
  // Each press works on the same four variables, so a chord carries over from one call to the
  // next. The key is passed by address and comes back 0 when it was swallowed. F with control
  // starts a chord and key 27 cancels it.
  auto press = [&](int32_t key, uint32_t modifiers) {
    K_windowApi::trackShortcutChord(&key, &pending, &pendingModifiers, &first, &firstModifiers, modifiers, 'F', 2, 27,
                                    0);
    return key;
  };
  SECTION("Ctrl+F then Ctrl+E finds the chord's item") {
    CHECK(press('F', 2) == 0);
    CHECK(pending == 'F');
    CHECK(first == 0);
    // The second press goes through unchanged. The waiting F and its modifiers move from pending
    // to first, where the lookup needs them, and pending is cleared so that the next key starts
    // afresh.
    int32_t key = press('E', 2);
    CHECK(key == 'E');
    CHECK(first == 'F');
    CHECK(firstModifiers == 2);
    CHECK(pending == 0);
    CHECK(K_windowApi::menuItemForShortcut(map, key, 2, first, firstModifiers) == U::internSymbol(u"export"));
  }
  SECTION("Escape cancels a pending chord and is swallowed") {
    CHECK(press('F', 2) == 0);
    // The cancel works although modifier 1 is down and the call names 0 for the cancelling key.
    CHECK(press(27, 1) == 0);
    CHECK(pending == 0);
    CHECK(press('E', 2) == 'E');
    // After a cancel nothing is handed over as the first key, so this E would not find export.
    CHECK(first == 0);
  }
  SECTION("other keys pass; the start key without its modifiers starts nothing") {
    // With no chord waiting there is nothing to cancel, so the key is passed on to the window.
    CHECK(press(27, 0) == 27);
    CHECK(press('F', 0) == 'F');
    CHECK(pending == 0);
    CHECK(press('F', 2) == 0);
    // Key 16 passes through without using up the waiting chord, unlike E above.
    CHECK(press(16, 2) == 16);
    CHECK(pending == 'F');
  }
}

TEST_CASE("Page sizes in points", "[window]") {
  struct Case {
    int32_t kind;
    int32_t orientation;
    double width;
    double height;
  };
  // Orientation 2 swaps width and height. Kind 2 is 8.267 by 11.692 inches at 72 points each. Kind
  // 7, and kind 3 when its size is given as -1, fall back to the 612 by 792 of kind 1.
  const Case cases[] = {
      {1, 1, 612, 792},         {1, 2, 792, 612}, {2, 1, 595.224, 841.824},
      {2, 2, 841.824, 595.224}, {7, 1, 612, 792}, {3, 1, 612, 792},
  };
  for (const Case& c : cases) {
    INFO("kind " << c.kind << " orientation " << c.orientation);
    // The tolerance is relative and very tight: 210 mm converted exactly gives 595.276 points and
    // would fail against 595.224.
    CHECK(pagePointsWidth(c.kind, c.orientation, -1, -1) == Approx(c.width).epsilon(1e-12));
    CHECK(pagePointsHeight(c.kind, c.orientation, -1, -1) == Approx(c.height).epsilon(1e-12));
  }
  // Custom paper is w wide and h tall whatever the orientation, as its PDF
  // page is made.
  for (int32_t orientation : {1, 2}) {
    // The custom size is in millimetres: 254 / 25.4 is 10 inches, or 720 points, and 127 gives
    // 360.
    CHECK(pagePointsWidth(3, orientation, 254, 127) == Approx(720));
    CHECK(pagePointsHeight(3, orientation, 254, 127) == Approx(360));
  }
}

TEST_CASE("The headless printer", "[window]") {
  PlatformHolder platform(K_nullPlatform::create());
  K_printerApi* printer = platform->createPrinter();
  REQUIRE(printer);
  K_domApi* document = printer->dom();
  REQUIRE(document);
  // The printer's document, its window and its PDF creator are one object seen through different
  // faces, so the recording of the printing can be read from the window.
  auto* window = static_cast<K_nullWindow*>(document);
  // The checks after the sections run for each of them. Only the section that prints raises this
  // to 1.
  int expectedPdfDocuments = 0;
  CHECK(printer->pdfCreator() == static_cast<K_domPdfCreatorApi*>(window));
  CHECK(printer->emToPoints() == 10.0);

  SECTION("it measures outside a render; a plain window does not") {
    U_symbol* font = window->fontFor(U::internSymbol(u"sans"), 12, 0, 0, 0);
    K_fontMetrics metrics;
    CHECK(window->fontMetrics(font, &metrics) == Ok);
    CHECK(metrics.ascent == 9.0);
    K_nullWindow plain(platform.get(), false);
    U_symbol* plainFont = plain.fontFor(U::internSymbol(u"sans"), 12, 0, 0, 0);
    CHECK(plain.fontMetrics(plainFont, &metrics) == 1);
    // The refusal comes before anything is recorded, so a plain window outside a render leaves no
    // trace of the attempt.
    CHECK(plain.renderOpCount(u"fontMetrics") == 0);
  }
  SECTION("printToFile begins a document, lays it out and answers an empty buffer") {
    U_map* root = window->newNodeFromKmlText(u"[kml [body \"hello default kml!\"]]");
    REQUIRE(root);
    REQUIRE(window->setDocument(root, false) == Ok);
    // Gives up only the test's reference. The window keeps the document, as the printing below
    // lays it out.
    K_domApi::releaseNode(&root);
    uint8_t* bytes = nullptr;
    // Starts at 99 so that the 0 checked below must have been written by the call.
    uint32_t length = 99;
    CHECK(printer->printToFile(&bytes, &length, S::en.get(), 1, 2) == Ok);
    CHECK(bytes != nullptr);
    CHECK(length == 0);
    // The buffer is the caller's to free, with the array form of delete, even when its length is
    // 0.
    delete[] bytes;
    CHECK(window->renderOpCount(u"beginPdfDocument") == 1);
    CHECK(window->renderOpCount(u"addContentRenderOp") == 1);
    CHECK(window->renderer() == nullptr);
    // A null output pointer is refused without beginning a second document, which the count of 1
    // at the end confirms.
    CHECK(printer->printToFile(nullptr, &length, S::en.get(), 1, 2) == 1);
    expectedPdfDocuments = 1;
  }
  CHECK(K_releasePrinter(&printer) == Ok);
  CHECK(printer == nullptr);
  CHECK(platform->windowCount() == 0);
  // The printer's window is gone by now, but the platform keeps the recording of the last window
  // destroyed, so the calls can still be counted.
  U_array* kept = platform->lastWindowRecording();
  REQUIRE(kept);
  CHECK(K_callLoggerApi::countRenderOps(u"beginPdfDocument", kept) == expectedPdfDocuments);
  CHECK(K_callLoggerApi::countRenderOps(u"addContentRenderOp", kept) == expectedPdfDocuments);
}

TEST_CASE("A content update tells the callback handler inside a render scope", "[window]") {
  struct Handler : K_callbackHandlerApi {
    int handleCallback(U_val*, int32_t id, U_symbol* subject, const U_val& argument) override {
      calls.push_back(std::to_string(id) + " " + printed(U_val(subject)) + " " + printed(argument));
      // Looks at the window during the call, since the render scope has ended by the time the test
      // can check it.
      rendering.push_back(window->renderDepth_ > 0 && window->renderer() == window);
      return Ok;
    }
    K_nullWindow* window = nullptr;
    std::vector<std::string> calls;
    std::vector<bool> rendering;
  };
  PlatformHolder platform(K_nullPlatform::create());
  K_nullWindow window(platform.get(), false);
  U_map* root = window.newNodeFromKmlText(u"[kml [body \"x\"]]");
  REQUIRE(root);
  window.setDocument(root, false);
  K_domApi::releaseNode(&root);
  // Without a handler the update still succeeds. It runs before the handler is set, so only the
  // second update appears in calls.
  CHECK(window.testAndUpdateContent() == Ok);
  Handler handler;
  handler.window = &window;
  window.setCallbackHandler(&handler);
  CHECK(window.callbackHandler() == &handler);
  CHECK(K_nullWindow::testAndUpdateContent(&window) == Ok);
  REQUIRE(handler.calls.size() == 1);
  CHECK(handler.calls[0] == std::to_string(window.id()) + " window testAndUpdateWindowContent");
  CHECK(handler.rendering[0]);
  CHECK(window.renderDepth_ == 0);
}

TEST_CASE("The headless platform's windows and printers come and go", "[window]") {
  SECTION("createWindow then K_releaseWindow leaves nothing") {
    PlatformHolder platform(K_nullPlatform::create());
    K_windowApi* window = platform->createWindow(false, 0, nullptr);
    REQUIRE(window);
    K_windowApi* kindWindow = nullptr;
    U_symbol* kind = nullptr;
    CHECK(window->platformKind(&kindWindow, &kind) == Ok);
    CHECK(kindWindow == window);
    CHECK(kind == S::null.get());
    CHECK(window->parent() == nullptr);
    CHECK(platform->windowCount() == 1);
    CHECK(K_releaseWindow(&window) == Ok);
    CHECK(window == nullptr);
    CHECK(platform->windowCount() == 0);
  }
  SECTION("a window made with a parent keeps it") {
    PlatformHolder platform(K_nullPlatform::create());
    K_windowApi* parent = platform->createWindow(false, 0, nullptr);
    K_windowApi* child = platform->createWindow(false, 0, parent);
    CHECK(child->parent() == parent);
    K_releaseWindow(&child);
    K_releaseWindow(&parent);
  }
  SECTION("a platform released while a window lives leaves the window without it") {
    // A plain pointer instead of the holder, because the platform has to be released here in the
    // middle of the test, before its window.
    K_platformApi* platform = K_nullPlatform::create();
    K_windowApi* window = platform->createWindow(false, 0, nullptr);
    uint32_t id = window->id();
    REQUIRE(platform->windowById(static_cast<int32_t>(id)) == window);
    K_platformApi::releasePlatform(&platform);
    CHECK(window->ownerPlatform() == nullptr);
    CHECK(static_cast<K_nullWindow*>(window)->nullPlatform_ == nullptr);
    CHECK(static_cast<K_nullWindow*>(window)->platform() == nullptr);
    // Releasing it later touches nothing of the freed platform.
    CHECK(K_releaseWindow(&window) == Ok);
  }
}

TEST_CASE("A verbose printer lays out a two-by-two table", "[window]") {
  PlatformHolder platform(K_nullPlatform::create());
  K_printerApi* printer = platform->createPrinter();
  REQUIRE(printer);
  auto* window = static_cast<K_nullWindow*>(printer->dom());
  window->setProperty(S::verboseLogging, U_val(true));
  U_map* root =
      window->newNodeFromKmlText(u"[kml [table [tr [td \"Big\"] [td \"Dog\"]] [tr [td \"Little\"] [td \"Cat\"]]]]");
  REQUIRE(root);
  REQUIRE(window->setDocument(root, false) == Ok);
  K_domApi::releaseNode(&root);
  window->clearStyleRules(false);
  // Both rules match td and are added separately, so a cell must combine them: the border size
  // from one and the background colour from the other.
  for (const char16_t* rules : {u"[[td {[borderSize 5.0]}]]", u"[[td {[backgroundColor \"a06\"]}]]"})
    window->addStyleRules(parsed(rules).getArrayZ(), false);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  CHECK(printer->printToFile(&bytes, &length, S::en.get(), 1, 1) == Ok);
  delete[] bytes;
  // One border box and one content record for each of the four cells.
  CHECK(window->renderOpCount(u"addBorderRenderOp") == 4);
  CHECK(window->renderOpCount(u"addContentRenderOp") == 4);
  // The two columns share the page's width by their content.
  CHECK(printed(U_val(window->renderOpArguments(u"addBorderRenderOp", 0))) == "[-2 -2 650 15 5 5 -5635994]");
  K_releasePrinter(&printer);
  U_array* kept = platform->lastWindowRecording();
  REQUIRE(kept);
  CHECK(K_callLoggerApi::countRenderOps(u"addBorderRenderOp", kept) == 4);
  CHECK(K_callLoggerApi::countRenderOps(u"beginPdfDocument", kept) == 1);
}
