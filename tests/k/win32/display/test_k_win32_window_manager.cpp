// Windows under a window manager (openbox, started by
// run_with_window_manager.sh): the frame around the client, sizing asked of
// the manager and read back from it, the minimise and maximise boxes,
// staying on top, activation and its notices, closing through the frame's
// button, windows that never take the focus, and a screenshot of a framed
// document. Without a manager these cases skip; what a window tells any
// manager about itself (its type, decorations, owner) is checked on both.
#include <catch.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "display_test_support.h"
#include "k/win32/k_win32_window.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

K_win32WindowApi* newWindow(K_win32Platform& platform, bool visible, uint32_t flags, K_windowApi* parent = nullptr) {
  K_windowApi* window = platform.createWindow(visible, flags, parent);
  REQUIRE(window != nullptr);
  return static_cast<K_win32WindowApi*>(window->queryInterface(S::win32WindowApi.get(), nullptr, nullptr));
}

std::string property(K_linuxWindowHandle window, const std::string& name) {
  return commandOutput("xprop -id " + hexWindow(window) + " " + name);
}

// The comma-separated numbers after the first "=" or "#" of xprop's line
// (decimal or 0x hexadecimal); none when the property is absent.
std::vector<long> numbersOf(const std::string& line) {
  std::vector<long> out;
  size_t at = line.find_first_of("=#");
  if (at == std::string::npos || line.find("not found") != std::string::npos) return out;
  const char* p = line.c_str() + at + 1;
  for (;;) {
    char* end = nullptr;
    long value = std::strtol(p, &end, 0);
    if (end == p) break;
    out.push_back(value);
    p = end;
    while (*p == ' ' || *p == ',') ++p;
  }
  return out;
}

// The frame extents the manager published: left, right, top, bottom.
std::vector<long> frameExtents(K_win32WindowApi* window) {
  return numbersOf(property(window->handle(), "_NET_FRAME_EXTENTS"));
}

// xwininfo's absolute upper-left corner of the X window (the client).
glm::ivec2 absoluteCorner(K_win32WindowApi* window) {
  std::string info = commandOutput("xwininfo -id " + hexWindow(window->handle()));
  auto after = [&](const std::string& label) {
    size_t at = info.find(label);
    return at == std::string::npos ? -99999 : std::atoi(info.c_str() + at + label.size());
  };
  return glm::ivec2(after("Absolute upper-left X:"), after("Absolute upper-left Y:"));
}

// The position of the window in the manager's stacking list (bottom
// first); -1 when absent.
int stackingIndex(K_win32WindowApi* window) {
  std::vector<long> list = numbersOf(commandOutput("xprop -root _NET_CLIENT_LIST_STACKING"));
  for (size_t i = 0; i < list.size(); ++i)
    if (static_cast<K_linuxWindowHandle>(list[i]) == window->handle()) return static_cast<int>(i);
  return -1;
}

// Waits until the manager framed the shown window (its extents are out and
// it maps the window).
void waitFramed(DisplayPlatform& platform, K_win32WindowApi* window) {
  REQUIRE(platform.waitFor([&] {
    std::vector<long> e = frameExtents(window);
    return e.size() == 4 && e[2] > 0 && property(window->handle(), "WM_STATE").find("Normal") != std::string::npos;
  }));
}

std::string activeWindow() { return commandOutput("xdotool getactivewindow"); }

long decimalOf(K_linuxWindowHandle handle) { return static_cast<long>(handle); }

}  // namespace

TEST_CASE("a framed window's client is where asked and its frame lies around it", "[display][manager]") {
  if (!displayWithManager()) return;
  DisplayPlatform platform;
  K_win32WindowApi* window = newWindow(platform, false, 0);
  CHECK(window->setClientRect({400, 300}) == Ok);
  CHECK(window->setClientPos({50, 50}) == Ok);
  CHECK(window->setVisible(true) == Ok);
  waitFramed(platform, window);
  REQUIRE(platform.waitFor([&] { return absoluteCorner(window) == glm::ivec2(50, 50); }));
  std::vector<long> e = frameExtents(window);
  REQUIRE(e.size() == 4);
  INFO("extents " << e[0] << " " << e[1] << " " << e[2] << " " << e[3]);
  CHECK(window->clientRect() == glm::dvec2(400, 300));
  CHECK(window->frameRect() == glm::dvec2(400 + e[0] + e[1], 300 + e[2] + e[3]));
  CHECK(window->framePos() == glm::dvec2(50 - e[0], 50 - e[2]));
  // The manager's frame window is that size too.
  std::string frame = commandOutput("xwininfo -id " + hexWindow(K_linuxDisplay::shared()->parentOf(window->handle())));
  CHECK(frame.find("Width: " + std::to_string(400 + e[0] + e[1])) != std::string::npos);
  CHECK(frame.find("Height: " + std::to_string(300 + e[2] + e[3])) != std::string::npos);
  // Client coordinates stay the client's.
  CHECK(window->clientToScreen({0, 0}) == glm::dvec2(50, 50));
  // The frame moved and sized by its own corner and size.
  CHECK(window->setFramePos({100, 120}) == Ok);
  CHECK(window->setFrameRect({500, 400}) == Ok);
  CHECK(platform.waitFor([&] { return absoluteCorner(window) == glm::ivec2(100 + e[0], 120 + e[2]); }));
  CHECK(window->framePos() == glm::dvec2(100, 120));
  CHECK(window->frameRect() == glm::dvec2(500, 400));
  CHECK(window->clientRect() == glm::dvec2(500 - e[0] - e[1], 400 - e[2] - e[3]));
  releaseWindows({window});
}

TEST_CASE("sizing goes through the manager and is read back from it", "[display][manager]") {
  K_linuxDisplay* display = displayWithManager();
  if (!display) return;
  DisplayPlatform platform;
  K_win32WindowApi* window = newWindow(platform, false, 0);
  window->setClientRect({300, 200});
  window->setClientPos({80, 90});
  window->setVisible(true);
  waitFramed(platform, window);
  EventRecorder recorder;
  window->addEventHandlerObject(&recorder);

  CHECK(window->setSizingState(S::n_max.get()) == Ok);
  CHECK(window->sizingState() == S::n_max.get());
  CHECK(platform.waitFor([&] {
    std::string state = property(window->handle(), "_NET_WM_STATE");
    return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
           state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
  }));
  CHECK(platform.waitFor([&] { return recorder.count(15) >= 1; }));
  CHECK(window->sizingState() == S::n_max.get());
  CHECK(window->clientRect().x > 1000);
  CHECK(window->setFramePos({10, 10}) == 1);
  CHECK(window->setClientRect({10, 10}) == 1);

  CHECK(window->setSizingState(S::normal.get()) == Ok);
  CHECK(platform.waitFor(
      [&] { return window->clientRect() == glm::dvec2(300, 200) && absoluteCorner(window) == glm::ivec2(80, 90); }));
  // The manager restores the geometry before it drops the maximised state
  // from the window's properties, and the state is read back from them.
  CHECK(platform.waitFor([&] { return window->sizingState() == S::normal.get(); }));
  CHECK(property(window->handle(), "_NET_WM_STATE").find("MAXIMIZED") == std::string::npos);

  CHECK(window->setSizingState(S::n_min.get()) == Ok);
  CHECK(platform.waitFor(
      [&] { return property(window->handle(), "WM_STATE").find("window state: Iconic") != std::string::npos; }));
  CHECK(platform.waitFor([&] { return window->sizingState() == S::n_min.get(); }));
  CHECK(window->visible());
  CHECK(window->setFramePos({10, 10}) == 1);
  // The user brings it back through the manager.
  command("xdotool windowactivate " + std::to_string(decimalOf(window->handle())));
  CHECK(platform.waitFor([&] { return window->sizingState() == S::normal.get(); }));
  CHECK(property(window->handle(), "WM_STATE").find("window state: Normal") != std::string::npos);

  // Minimised by the manager while the program has not heard of it yet:
  // the geometry setters read the state and refuse.
  // (The shell waits for the manager, so that the program reads no event
  // meanwhile.)
  const std::string id = hexWindow(window->handle());
  command("xdotool windowminimize " + id + "; for i in $(seq 200); do xprop -id " + id +
          " WM_STATE | grep -q Iconic && break; sleep 0.05; done");
  CHECK(property(window->handle(), "WM_STATE").find("window state: Iconic") != std::string::npos);
  CHECK(window->setFramePos({10, 10}) == 1);
  CHECK(window->setFrameRect({100, 100}) == 1);
  CHECK(window->setClientPos({10, 10}) == 1);
  CHECK(platform.waitFor([&] { return window->sizingState() == S::n_min.get(); }));

  // Hidden and shown again, it comes back maximised as it was left.
  CHECK(window->setSizingState(S::n_max.get()) == Ok);
  CHECK(platform.waitFor([&] {
    return property(window->handle(), "_NET_WM_STATE").find("MAXIMIZED_HORZ") != std::string::npos &&
           window->clientRect().x > 1000 && window->sizingState() == S::n_max.get();
  }));
  // Every report of the manager read.
  platform.settle();
  window->setVisible(false);
  CHECK(window->sizingState() == S::n_max.get());
  window->setVisible(true);
  CHECK(platform.waitFor([&] {
    return property(window->handle(), "_NET_WM_STATE").find("MAXIMIZED_HORZ") != std::string::npos &&
           window->clientRect().x > 1000;
  }));
  CHECK(window->sizingState() == S::n_max.get());
  window->removeEventHandlerObject(&recorder);
  releaseWindows({window});
}

TEST_CASE("the boxes come and go with the functions, and topmost stays above", "[display][manager]") {
  if (!displayWithManager()) return;
  DisplayPlatform platform;
  K_win32WindowApi* window = newWindow(platform, true, 0);
  waitFramed(platform, window);
  // _MOTIF_WM_HINTS: flags, functions, decorations; functions 8 minimise,
  // 16 maximise.
  CHECK(window->setMinMaxBoxes(false) == Ok);
  std::vector<long> motif = numbersOf(property(window->handle(), "_MOTIF_WM_HINTS"));
  REQUIRE(motif.size() == 5);
  CHECK((motif[0] & 1) == 1);
  CHECK((motif[1] & (8 | 16)) == 0);
  CHECK((motif[1] & 32) == 32);  // closing stays
  CHECK((motif[2] & (1 | 32 | 64)) == 0);
  CHECK((motif[2] & 8) == 8);  // the title stays
  CHECK(window->setMinMaxBoxes(true) == Ok);
  motif = numbersOf(property(window->handle(), "_MOTIF_WM_HINTS"));
  REQUIRE(motif.size() == 5);
  CHECK((motif[0] & 1) == 0);
  CHECK(motif[2] == 1);

  CHECK(window->setTopmost(true) == Ok);
  CHECK(platform.waitFor(
      [&] { return property(window->handle(), "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos; }));
  K_win32WindowApi* other = newWindow(platform, true, 0);
  waitFramed(platform, other);
  command("xdotool windowactivate --sync " + std::to_string(decimalOf(other->handle())));
  CHECK(platform.waitFor([&] { return platform.activeWindow() == other; }));
  CHECK(platform.waitFor([&] { return stackingIndex(other) >= 0; }));
  CHECK(stackingIndex(window) > stackingIndex(other));
  CHECK(window->setTopmost(false) == Ok);
  CHECK(platform.waitFor(
      [&] { return property(window->handle(), "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") == std::string::npos; }));
  command("xdotool windowactivate --sync " + std::to_string(decimalOf(other->handle())));
  CHECK(platform.waitFor([&] { return stackingIndex(other) > stackingIndex(window); }));
  releaseWindows({other, window});
}

TEST_CASE("activation through the manager: one notice each way", "[display][manager]") {
  if (!displayWithManager()) return;
  DisplayPlatform platform;
  EventRecorder firstHeard, secondHeard;
  K_win32WindowApi* first = newWindow(platform, true, 0);
  first->addEventHandlerObject(&firstHeard);
  K_win32WindowApi* second = newWindow(platform, true, 0);
  second->addEventHandlerObject(&secondHeard);
  waitFramed(platform, first);
  waitFramed(platform, second);
  REQUIRE(platform.waitFor([&] { return platform.activeWindow() == second; }));
  REQUIRE(platform.waitFor([&] { return secondHeard.count(9) == 1 && platform.numDeferredNotifications() == 0; }));
  struct Step {
    K_win32WindowApi* activated;
    EventRecorder* on;
    EventRecorder* off;
  };
  for (const Step& step : {Step{first, &firstHeard, &secondHeard}, Step{second, &secondHeard, &firstHeard}}) {
    firstHeard.events.clear();
    secondHeard.events.clear();
    command("xdotool windowactivate --sync " + std::to_string(decimalOf(step.activated->handle())));
    REQUIRE(platform.waitFor([&] { return platform.activeWindow() == step.activated; }));
    REQUIRE(platform.waitFor([&] { return step.on->count(9) >= 1 && step.off->count(10) >= 1; }));
    // Time for any notice more to come.
    double until = U::nowSeconds() + 0.3;
    platform.waitFor([&] { return U::nowSeconds() > until; });
    CHECK(step.on->count(9) == 1);
    CHECK(step.on->count(10) == 0);
    CHECK(step.off->count(10) == 1);
    CHECK(step.off->count(9) == 0);
  }
  // The program's own activation asks the manager (_NET_ACTIVE_WINDOW).
  CHECK(platform.activateWindow(first) == Ok);
  CHECK(platform.waitFor([&] { return activeWindow().find(std::to_string(decimalOf(first->handle()))) == 0; }));
  first->removeEventHandlerObject(&firstHeard);
  second->removeEventHandlerObject(&secondHeard);
  releaseWindows({second, first});
}

TEST_CASE("closing by the frame's button sends event 8; flag 16 leaves the focus", "[display][manager]") {
  if (!displayWithManager()) return;
  DisplayPlatform platform;
  K_win32WindowApi* window = newWindow(platform, false, 0);
  window->setClientRect({300, 200});
  window->setClientPos({200, 200});
  window->setVisible(true);
  waitFramed(platform, window);
  REQUIRE(platform.waitFor([&] { return platform.activeWindow() == window; }));
  const std::string before = activeWindow();
  K_win32WindowApi* quiet = newWindow(platform, true, 16);
  waitFramed(platform, quiet);
  platform.settle();
  CHECK(activeWindow() == before);
  CHECK_FALSE(quiet->hasFocus());
  CHECK(property(quiet->handle(), "_NET_WM_USER_TIME").find("= 0") != std::string::npos);
  releaseWindows({quiet});

  struct ClosedWhenSent : EventRecorder {
    K_windowApi* window = nullptr;
    bool closedAtEvent = false;
    int handleEvent(const K_platformEvent& event, bool* handled) override {
      if (event.type == 8) closedAtEvent = window->closed();
      return EventRecorder::handleEvent(event, handled);
    }
  } recorder;
  recorder.window = window;
  window->addEventHandlerObject(&recorder);
  // The close button sits at the right end of the title bar.
  std::vector<long> e = frameExtents(window);
  REQUIRE(e.size() == 4);
  glm::dvec2 pos = window->framePos(), size = window->frameRect();
  int x = static_cast<int>(pos.x + size.x) - static_cast<int>(e[1]) - static_cast<int>(e[2]) / 2;
  int y = static_cast<int>(pos.y) + static_cast<int>(e[2]) / 2;
  REQUIRE(clickOnScreen(x, y) == 0);
  REQUIRE(platform.waitFor([&] { return recorder.count(8) == 1; }));
  CHECK(recorder.closedAtEvent);
  CHECK(recorder.ofType(8)[0].x == static_cast<int32_t>(window->id()));
  CHECK_FALSE(window->visible());
  window->removeEventHandlerObject(&recorder);
  releaseWindows({window});
}

TEST_CASE("a framed document's screenshot: the client shows the document, the frame does not", "[display][manager]") {
  if (!displayWithManager()) return;
  DisplayPlatform platform;
  const char16_t* kml =
      u"[kml [body [style {[backgroundColor \"ffffff\"] [marginSize 8]}] "
      u"[table [style {[width 300] [borderSize 3] [borderColor \"0000ff\"] [borderCollapse false] [borderSpacing 4]}] "
      u"[tr [td [style {[widthFraction 0.5] [borderSize 1] [borderColor \"0000ff\"]}] \"one\"] "
      u"[td [style {[widthFraction 0.5] [borderSize 1] [borderColor \"0000ff\"]}] \"two\"]]]]]";
  K_win32GdiWindow* window = documentWindow(platform, kml, {400, 240});
  auto* desktop = static_cast<K_win32WindowApi*>(window);
  REQUIRE(desktop->setClientPos({120, 140}) == Ok);
  waitFramed(platform, desktop);
  REQUIRE(
      platform.waitFor([&] { return window->renderedCount() > 0 && absoluteCorner(desktop) == glm::ivec2(120, 140); }));
  platform.settle();
  Screenshot shot = screenshot("wm");
  REQUIRE(shot.width > 0);
  INFO("screenshot " << shot.path);
  // The client's corner is the document's white background.
  CHECK(shot.at(120, 140) == 0xFFFFFF);
  // The frame: its border beside the client and its title bar above.
  std::vector<long> e = frameExtents(desktop);
  REQUIRE(e.size() == 4);
  CHECK(shot.at(120 - 1 - static_cast<int>(e[0]) / 2, 200) != 0xFFFFFF);
  CHECK(shot.at(220, 140 - static_cast<int>(e[2]) / 2) != 0xFFFFFF);
  // The table's blue border inside.
  int blue = 0;
  for (int y = 140; y < 200; ++y)
    for (int x = 120; x < 440; ++x) blue += shot.at(x, y) == 0x0000FF;
  CHECK(blue > 100);
  releaseWindows({desktop});
}

TEST_CASE("windows tell any manager their type, decorations and owner", "[display][manager]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32WindowApi* plain = newWindow(platform, false, 0);
  K_win32WindowApi* thin = newWindow(platform, false, 4);
  K_win32WindowApi* popup = newWindow(platform, false, 1);
  K_win32WindowApi* owned = newWindow(platform, false, 0, plain);
  struct Case {
    K_win32WindowApi* window;
    const char* type;
  };
  for (const Case& c : {Case{plain, "_NET_WM_WINDOW_TYPE_NORMAL"}, Case{thin, "_NET_WM_WINDOW_TYPE_DIALOG"},
                        Case{popup, "_NET_WM_WINDOW_TYPE_POPUP_MENU"}, Case{owned, "_NET_WM_WINDOW_TYPE_NORMAL"}}) {
    INFO(c.type);
    CHECK(property(c.window->handle(), "_NET_WM_WINDOW_TYPE").find(std::string("= ") + c.type) != std::string::npos);
  }
  // A thin border: border, title and menu, the boxes, no resize handles.
  std::vector<long> motif = numbersOf(property(thin->handle(), "_MOTIF_WM_HINTS"));
  REQUIRE(motif.size() == 5);
  CHECK(motif[2] == (2 | 8 | 16 | 32 | 64));
  std::vector<long> owner = numbersOf(property(owned->handle(), "WM_TRANSIENT_FOR"));
  REQUIRE(owner.size() == 1);
  CHECK(static_cast<K_linuxWindowHandle>(owner[0]) == plain->handle());
  CHECK(property(plain->handle(), "WM_TRANSIENT_FOR").find("not found") != std::string::npos);
  releaseWindows({owned, popup, thin, plain});
}
