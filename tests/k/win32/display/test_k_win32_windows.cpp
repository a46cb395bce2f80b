// Windows on the display: what the X tools see of them, their kinds by
// flags, focus, closing, sizing states and the count of live windows.
#include <catch.hpp>

#include "display_test_support.h"
#include "k/k_test_support.h"
#include "k/win32/k_win32_window.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

K_win32WindowApi* newWindow(K_win32Platform& platform, bool visible, uint32_t flags, K_windowApi* parent = nullptr) {
  K_windowApi* window = platform.createWindow(visible, flags, parent);
  REQUIRE(window != nullptr);
  return static_cast<K_win32WindowApi*>(window->queryInterface(S::win32WindowApi.get(), nullptr, nullptr));
}

std::string windowInfo(K_win32WindowApi* window, const std::string& options = "") {
  return commandOutput("xwininfo " + options + " -id " + hexWindow(window->handle()));
}

}  // namespace

TEST_CASE("a shown window as the X tools see it", "[display][windows]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32WindowApi* window = newWindow(platform, false, 0);
  CHECK(window->setClientRect({400, 300}) == Ok);
  CHECK(window->setClientPos({50, 50}) == Ok);
  CHECK(window->setVisible(true) == Ok);
  CHECK(platform.waitFor([&] { return window->clientRect() == glm::dvec2(400, 300); }));
  std::string info = windowInfo(window);
  CHECK(info.find("Map State: IsViewable") != std::string::npos);
  CHECK(info.find("Depth: 24") != std::string::npos);
  CHECK(info.find("Absolute upper-left X:  50") != std::string::npos);
  CHECK(info.find("Absolute upper-left Y:  50") != std::string::npos);
  CHECK(info.find("Width: 400") != std::string::npos);
  CHECK(info.find("Height: 300") != std::string::npos);
  std::string name = commandOutput("xprop -id " + hexWindow(window->handle()) + " _NET_WM_NAME WM_NAME");
  CHECK(name.find("_NET_WM_NAME(UTF8_STRING) = \"Window\"") != std::string::npos);
  CHECK(name.find("WM_NAME") != std::string::npos);
  // Without a manager the frame is the client; under one it lies around
  // it (the window manager's own cases check its extents).
  if (!windowManagerRuns()) CHECK(window->framePos() == glm::dvec2(50, 50));
  CHECK(window->pixelsPerInch() == Approx(96.0).margin(1.0));
  // The plain window's grey, once painted.
  platform.settle();
  CHECK(platform.waitFor([&] { return screenshot("plain_window").at(250, 200) == 0xF0F0F0; }));
  releaseWindows({window});
}

TEST_CASE("flags make child windows, popups and windows that stay unfocused", "[display][windows]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32WindowApi* parent = newWindow(platform, true, 0);
  K_win32WindowApi* child = newWindow(platform, true, 1 | 8, parent);
  std::string tree = windowInfo(parent, "-children");
  CHECK(tree.find(hexWindow(child->handle())) != std::string::npos);
  CHECK(parent->ownedWindowCount() == 1);
  K_win32WindowApi* popup = newWindow(platform, true, 1);
  CHECK(windowInfo(popup).find("Override Redirect State: yes") != std::string::npos);
  CHECK(windowInfo(parent).find("Override Redirect State: no") != std::string::npos);
  // Shown, a popup takes the focus as a top-level window does; a window of
  // flag 16 leaves it where it is.
  CHECK(platform.waitFor([&] { return platform.activeWindow() == popup; }));
  CHECK(platform.activateWindow(parent) == Ok);
  CHECK(platform.waitFor([&] { return platform.activeWindow() == parent; }));
  K_win32WindowApi* quiet = newWindow(platform, true, 16);
  K_linuxDisplay::shared()->sync();
  CHECK(platform.activeWindow() == parent);
  CHECK_FALSE(quiet->hasFocus());
  // Flag 8 without a parent window makes nothing.
  CHECK(platform.createWindow(true, 8, nullptr) == nullptr);
  for (K_win32WindowApi* w : {quiet, popup, child, parent}) {
    releaseWindows({w});
  }
  CHECK(platform.numWin32Windows_ == 0);
}

TEST_CASE("a close request marks the window closed before event 8", "[display][windows]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32WindowApi* window = newWindow(platform, true, 0);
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
  K_linuxDisplay::shared()->sendCloseRequest(window->handle());
  REQUIRE(platform.waitFor([&] { return recorder.count(8) == 1; }));
  CHECK(recorder.closedAtEvent);
  CHECK(recorder.ofType(8)[0].x == static_cast<int32_t>(window->id()));
  window->removeEventHandlerObject(&recorder);
  releaseWindows({window});
}

TEST_CASE("closeOwnedWindows closes only the windows of the provenance", "[display][windows]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32WindowApi* owner = newWindow(platform, true, 0);
  K_win32WindowApi* marked = newWindow(platform, true, 0, owner);
  K_win32WindowApi* other = newWindow(platform, true, 0, owner);
  K_win32WindowApi* markedChild = newWindow(platform, true, 1 | 8, owner);
  U_symbol* chooser = U::internSymbol(u"chooser");
  marked->setProperty(S::provenance.get(), U_val(chooser));
  markedChild->setProperty(S::provenance.get(), U_val(chooser));
  other->setProperty(S::provenance.get(), U_val(U::internSymbol(u"dialog")));
  CHECK(owner->ownedWindowCount() == 3);
  CHECK(owner->closeOwnedWindows(chooser, U::internSymbol(u"open")) == 1);
  CHECK(owner->closeOwnedWindows(chooser, S::n_close.get()) == Ok);
  CHECK(platform.waitFor([&] { return marked->closed() && markedChild->closed(); }));
  CHECK_FALSE(other->closed());
  CHECK_FALSE(owner->closed());
  for (K_win32WindowApi* w : {markedChild, other, marked, owner}) {
    releaseWindows({w});
  }
}

TEST_CASE("activation notices come about 10 ms later, and never to a window gone", "[display][windows]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32WindowApi* first = newWindow(platform, true, 0);
  EventRecorder recorder;
  first->addEventHandlerObject(&recorder);
  CHECK(platform.waitFor([&] { return recorder.count(9) >= 1; }));
  // A window destroyed right after it took the focus hears nothing.
  K_win32WindowApi* brief = newWindow(platform, true, 0);
  EventRecorder briefRecorder;
  brief->addEventHandlerObject(&briefRecorder);
  K_linuxDisplay::shared()->sync();
  // Its focus event is read, its notice queued, and then it goes.
  CHECK(platform.waitFor([&] { return platform.numDeferredNotifications() > 0; }));
  releaseWindows({brief});
  CHECK(platform.waitFor([&] { return platform.numDeferredNotifications() == 0; }));
  CHECK(briefRecorder.events.empty());
  first->removeEventHandlerObject(&recorder);
  releaseWindows({first});
}

TEST_CASE("sizing states without a window manager", "[display][windows]") {
  K_linuxDisplay* display = requireDisplay();
  if (skippedUnderManager()) return;
  DisplayPlatform platform;
  K_win32WindowApi* window = newWindow(platform, false, 0);
  CHECK(window->setSizingState(S::n_max.get()) == 1);  // only while visible
  window->setVisible(true);
  window->setFramePos({30, 40});
  window->setFrameRect({200, 100});
  CHECK(window->setSizingState(U::internSymbol(u"rect")) == 1);
  CHECK(window->setSizingState(S::n_max.get()) == Ok);
  CHECK(window->sizingState() == S::n_max.get());
  int32_t x = 0, y = 0, w = 0, h = 0;
  display->workArea(&x, &y, &w, &h);
  CHECK(platform.waitFor([&] { return window->frameRect() == glm::dvec2(w, h); }));
  // Geometry is refused while maximised.
  CHECK(window->setFramePos({10, 10}) == 1);
  CHECK(window->setFrameRect({10, 10}) == 1);
  CHECK(window->setClientPos({10, 10}) == 1);
  CHECK(window->framePos() == glm::dvec2(x, y));
  CHECK(window->setSizingState(S::n_min.get()) == Ok);
  CHECK(window->visible());
  CHECK(windowInfo(window).find("IsUnMapped") != std::string::npos);
  CHECK(window->setSizingState(S::normal.get()) == Ok);
  CHECK(platform.waitFor([&] { return window->frameRect() == glm::dvec2(200, 100); }));
  CHECK(window->framePos() == glm::dvec2(30, 40));
  CHECK(windowInfo(window).find("IsViewable") != std::string::npos);
  releaseWindows({window});
}

TEST_CASE("windows made and released bring the count back to 0", "[display][windows]") {
  requireDisplay();
  DisplayPlatform platform;
  std::vector<K_windowApi*> windows;
  for (int i = 0; i < 3; ++i) windows.push_back(platform.createWindow(i != 1, 0, nullptr));
  CHECK(platform.numWin32Windows_ == 3);
  for (K_windowApi*& window : windows) K_releaseWindow(&window);
  CHECK(platform.numWin32Windows_ == 0);
  CHECK(K_win32WindowApi::liveWindows().empty());
}

TEST_CASE("pumpMessage(0) handles one waiting event and logs its time-out", "[display][pump]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32WindowApi* window = newWindow(platform, true, 0);
  platform.waitFor(
      [&] { return platform.numDeferredNotifications() == 0 && !K_win32WindowApi::paintPendingWindows(); });
  // Nothing else waits (a window manager sends a few events of its own
  // after the window shows).
  for (int i = 0; i < 100; ++i) {
    platform.pumpMessage(100);
    K_linuxDisplay::shared()->sync();
    if (!K_linuxDisplay::shared()->hasQueuedEvents()) break;
  }
  EventRecorder recorder;
  window->addEventHandlerObject(&recorder);
  for (int i = 0; i < 3; ++i) K_linuxDisplay::shared()->sendCloseRequest(window->handle());
  K_linuxDisplay::shared()->sync();
  LogCapture log;
  platform.pumpMessage(0);
  CHECK(recorder.count(8) == 1);
  CHECK(log.contains("K_win32Platform::pumpMessage() timeout dt "));
  CHECK(platform.waitFor([&] { return recorder.count(8) == 3; }));
  window->removeEventHandlerObject(&recorder);
  releaseWindows({window});
}

TEST_CASE("pumpWindowMessagesFor hands on window events but runs no timers", "[display][pump]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32WindowApi* window = newWindow(platform, true, 0);
  EventRecorder recorder, timer;
  window->addEventHandlerObject(&recorder);
  uint32_t timerId = 0;
  REQUIRE(platform.setTimer(&timerId, &timer, 0.01) == Ok);
  K_linuxDisplay::shared()->sendCloseRequest(window->handle());
  K_linuxDisplay::shared()->sync();
  double deadline = U::nowSeconds() + kDisplayWaitSeconds;
  while (recorder.count(8) == 0 && U::nowSeconds() < deadline) pumpWindowMessagesFor(100);
  CHECK(recorder.count(8) == 1);
  CHECK(timer.events.empty());
  platform.killTimer(timerId);
  window->removeEventHandlerObject(&recorder);
  releaseWindows({window});
}
