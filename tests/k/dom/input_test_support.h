// Input to documents under test: a headless platform whose clock, timers,
// held buttons, modifiers, pointer, cursor calls and active window the test
// sets and reads; a headless window loaded with a document whose handlers run
// in an event evaluator; the platform records the window receives; and an
// owner that records the interface sounds.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <catch.hpp>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "k/dom/k_null_window.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/k_timer_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "layout_test_support.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

// A clock that reads the platform's hand-set time.
class HandClock : public K_timerApi {
 public:
  explicit HandClock(const double* now) : now_(now) {}
  void release() override {
    if (--references_ == 0) delete this;
  }
  void retain() override { ++references_; }
  void reset() override { start_ = *now_; }
  double elapsedSeconds() override { return *now_ - start_; }

 private:
  const double* now_;
  double start_ = 0;
  int references_ = 1;
};

class InputPlatform : public K_nullPlatform {
 public:
  double now = 0;
  uint32_t buttons = 0;
  uint32_t modifiers = 0;
  glm::dvec2 pointer{0, 0};
  K_windowApi* active = nullptr;
  int cursorSets = 0;
  int lastCursor = 0;
  int nudges = 0;
  std::map<uint32_t, K_eventHandlerApi*> timers;
  std::map<uint32_t, double> intervals;
  uint32_t nextTimerId = 500;

  K_timerApi* createTimer() override { return new HandClock(&now); }
  int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double intervalSeconds) override {
    *outTimerId = nextTimerId++;
    timers[*outTimerId] = handler;
    intervals[*outTimerId] = intervalSeconds;
    return 0;
  }
  int killTimer(uint32_t timerId) override { return timers.erase(timerId) ? 0 : 1; }
  uint32_t modifierKeys() override { return modifiers; }
  uint32_t mouseButtons() override { return buttons; }
  glm::dvec2 cursorPosition() override { return pointer; }
  K_windowApi* activeWindow() override { return active; }
  int setCursor(int kind) override {
    ++cursorSets;
    lastCursor = kind;
    return 0;
  }
  int nudgeCursor() override {
    ++nudges;
    return 0;
  }
  int nowSeconds(double* out) override {
    *out = now;
    return 0;
  }
  // Delivers one tick of the timer (false when it is not running).
  bool fire(uint32_t id) {
    auto it = timers.find(id);
    if (it == timers.end()) return false;
    K_platformEvent tick;
    tick.type = K_platformEvent::TypeTimer;
    tick.x = static_cast<int32_t>(id);
    it->second->handleEvent(tick, nullptr);
    return true;
  }
};

// Records every interface sound with its argument.
struct RecordingSoundOwner : U_objectApi, K_uiSoundPlayerApi {
  std::vector<std::string> played;
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
  int playUiSound(U_symbol* sound, const U_val& argument) override {
    std::string entry = printedValue(U_val(sound));
    if (argument.isDefined()) entry += " " + printedValue(argument);
    played.push_back(entry);
    return 0;
  }
};

// Records the events the window's handlers receive.
struct WindowEvents : K_eventHandlerApi {
  std::vector<K_platformEvent> seen;
  int handleEvent(const K_platformEvent& event, bool* handled) override {
    seen.push_back(event);
    if (handled) *handled = true;
    return 0;
  }
};

// The platform records a window receives (all fields start at zero).
namespace records {

inline K_platformEvent make(int32_t type) {
  K_platformEvent e;
  e.type = type;
  return e;
}
inline K_platformEvent press(int32_t x, int32_t y, uint32_t modifiers = 0, bool doubleClick = false) {
  K_platformEvent e = make(K_platformEvent::TypeButtonDown);
  e.x = x;
  e.y = y;
  e.buttons = 1;
  e.extra2 = 1;
  e.extra1 = doubleClick ? 1 : 0;
  e.modifiers = modifiers;
  return e;
}
inline K_platformEvent release(int32_t x, int32_t y, uint32_t held = 0) {
  K_platformEvent e = make(K_platformEvent::TypeButtonUp);
  e.x = x;
  e.y = y;
  e.buttons = held;
  return e;
}
inline K_platformEvent move(int32_t x, int32_t y, uint32_t held = 0) {
  K_platformEvent e = make(K_platformEvent::TypePointerMove);
  e.x = x;
  e.y = y;
  e.buttons = held;
  return e;
}
inline K_platformEvent wheel(int32_t steps, uint32_t modifiers = 0) {
  K_platformEvent e = make(K_platformEvent::TypeWheel);
  e.x = 5;
  e.y = 5;
  e.extra1 = static_cast<uint32_t>(steps);
  e.modifiers = modifiers;
  return e;
}
// A key press as the windows send it: the key-down byte in the first further field.
inline K_platformEvent key(int32_t code, uint32_t modifiers = 0) {
  K_platformEvent e = make(K_platformEvent::TypeSpecialKey);
  e.x = code;
  e.extra1 = 1;
  e.modifiers = modifiers;
  return e;
}
inline K_platformEvent character(int32_t code, uint32_t modifiers = 0) {
  K_platformEvent e = make(K_platformEvent::TypeCharacter);
  e.x = code;
  e.modifiers = modifiers;
  return e;
}
inline K_platformEvent timer(int32_t id) {
  K_platformEvent e = make(K_platformEvent::TypeTimer);
  e.x = id;
  return e;
}

}  // namespace records

constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 2;

// A headless window on an InputPlatform with a document whose handlers run
// in an event evaluator of its own, and an owner recording sounds.
struct InputWindow {
  K_platformHolder<InputPlatform> platform{new InputPlatform};
  K_nullWindow* window = new K_nullWindow(platform.get(), false);
  U_evaluator* evaluator = new U_evaluator();
  RecordingSoundOwner sounds;
  WindowEvents handlers;

  InputWindow() {
    installPlatformScriptFunctions(evaluator, platform.get());
    window->setEventEvaluator(evaluator);
    window->setOwner(U_val::newObjectMap(S::a, &sounds, &sounds));
    window->addEventHandlerObject(&handlers);
    window->setClientSize({1000, 1000});
    platform->active = window;
  }
  ~InputWindow() {
    K_windowApi* w = window;
    K_releaseWindow(&w);
    evaluator->release();
  }
  InputWindow(const InputWindow&) = delete;
  InputWindow& operator=(const InputWindow&) = delete;

  // Loads the document (rules as a text of rule arrays) and paints it.
  InputWindow& load(const char16_t* kml, const char16_t* rules = nullptr) {
    U_map* root = window->newNodeFromKmlText(kml);
    REQUIRE(root);
    REQUIRE(window->setDocument(root, false) == Ok);
    K_domApi::releaseNode(&root);
    if (rules) {
      U_val parsed = U::read(rules);
      REQUIRE(parsed.isArray());
      window->addStyleRules(parsed.u_.array, false);
    }
    window->addStyleRulesFromKml(window->root(), false);
    paint();
    return *this;
  }
  bool layoutCurrent() {
    return window->isLayoutCurrent(window->serial(), window->structureChangeCount(), window->styleChangeCount(),
                                   window->layoutChangeCount());
  }
  // Paints, then drains what waited for the layout; as a window asked to
  // repaint does, again while what was drained changed the document.
  void paint() {
    for (int i = 0; i < 4; ++i) {
      REQUIRE(window->testAndUpdateContent() == Ok);
      if (layoutCurrent()) break;
    }
  }
  void send(const K_platformEvent& e) { K_nullWindow::sendTestEvent(window, e); }
  U_val global(const char16_t* name) {
    U_val v;
    evaluator->lookup(&v, U::internSymbol(name));
    return v;
  }
  void setGlobal(const char16_t* name, const U_val& v) { evaluator->setVariable(U::internSymbol(name), v, false); }
  U_map* byId(const char16_t* id) { return window->findNodeWithId(U::internSymbol(id)); }
  U_map* focused() { return window->focusedNode(); }
  // The centre of the node's border box, in pixels (72 dots per inch).
  glm::ivec2 centre(U_map* node) {
    glm::dvec2 p, s;
    REQUIRE(nodeBorderBoxRect(node, &p, &s, 1) == Ok);
    return glm::ivec2(static_cast<int32_t>(p.x + s.x / 2), static_cast<int32_t>(p.y + s.y / 2));
  }
  // A press and a release at the node's centre, each followed by a paint
  // (a focus or class change makes the layout stale: what follows waits).
  void click(U_map* node, uint32_t modifiers = 0) {
    glm::ivec2 c = centre(node);
    send(records::press(c.x, c.y, modifiers));
    paint();
    send(records::release(c.x, c.y));
    paint();
  }
  // Makes the layout stale: all four counters raised.
  void stale() { window->invalidateAll(false); }
};

inline bool hasClass(U_map* node, const char16_t* name) { return nodeHasClass(node, U::internSymbol(name)); }

inline std::string attribute(U_map* node, const char16_t* name) {
  U_val v;
  if (nodeAttribute(node, U::internSymbol(name), &v) != 0) return "missing";
  return printedValue(v);
}
