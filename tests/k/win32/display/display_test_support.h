// Helpers for the tests that run on an X display (under xvfb-run): a
// platform without a console, a handler that records the events a window
// sends, waiting on state with a generous limit (the machine is shared), the
// X tools the tests drive the display with, screenshots, and windows that
// show a document.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <catch.hpp>

#include "k/dom/k_dom_api.h"
#include "k/win32/k_win32_gdi_window.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_window.h"
#include "k/win32/linux/k_linux_display.h"
#include "u/base/u_log.h"

// Whether a screenshot's pixel (0xRRGGBB, negative when outside the shot)
// is within the tolerance of the colour in every channel.
inline bool nearColour(long colour, uint32_t rgb, int tolerance) {
  if (colour < 0) return false;
  for (int shift : {16, 8, 0})
    if (std::abs(int((colour >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// Waits on state, never on time: this long at most.
constexpr double kDisplayWaitSeconds = 30.0;

struct DisplayPlatform : K_win32Platform {
  // Without a console unless an input descriptor is given.
  explicit DisplayPlatform(int consoleInputFd = -1) : K_win32Platform(consoleInputFd, -1) {}

  // Runs the loop until the condition holds or the limit passed; whether it
  // holds.
  template <class Condition>
  bool waitFor(Condition condition, double limitSeconds = kDisplayWaitSeconds) {
    double deadline = U::nowSeconds() + limitSeconds;
    runUntil(nullptr, [&] { return condition() || U::nowSeconds() > deadline; });
    return condition();
  }

  // Hands on every window event waiting and paints what is invalid: a
  // screenshot then shows the windows as they are (a screenshot takes
  // seconds; it is no condition to poll while events wait).
  void settle() {
    K_linuxDisplay::shared()->sync();
    pumpMessage(60000);
  }
};

class EventRecorder : public K_eventHandlerApi {
 public:
  std::vector<K_platformEvent> events;
  int handleEvent(const K_platformEvent& event, bool* handled) override {
    events.push_back(event);
    if (handled) *handled = true;
    return Ok;
  }
  // The recorded events of the type.
  std::vector<K_platformEvent> ofType(int32_t type) const {
    std::vector<K_platformEvent> out;
    for (const K_platformEvent& e : events)
      if (e.type == type) out.push_back(e);
    return out;
  }
  size_t count(int32_t type) const { return ofType(type).size(); }
};

// Standard output of a shell command.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

inline int command(const std::string& line) { return std::system(line.c_str()); }

inline std::string hexWindow(K_linuxWindowHandle handle) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(handle));
  return text;
}

// A screenshot of the whole screen, kept as a PNG file in the test's
// user folder (for people to look at) and read back as pixels.
struct Screenshot {
  std::string path;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  // The colour (0xRRGGBB) of a pixel; -1 outside the picture.
  long at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (long(rgb[i]) << 16) | (long(rgb[i + 1]) << 8) | long(rgb[i + 2]);
  }
};

// Where the screenshot of that name is kept.
inline std::string screenshotPath(const std::string& name) {
  const char* base = std::getenv("CORVEL3D_USER_DIR");
  return std::string(base && *base ? base : "/tmp") + "/" + name + ".png";
}

// A screenshot already taken (by another process), read back as pixels; no
// pixels when it cannot be read.
inline Screenshot readScreenshot(const std::string& path) {
  Screenshot shot;
  shot.path = path;
  // A binary PPM: "P6", width, height, 255 (comments between them), one
  // blank, then the bytes.
  std::string ppm = commandOutput("convert " + shot.path + " -depth 8 ppm:-");
  int header[4] = {0, 0, 0, 0};
  size_t at = 0;
  for (int field = 0; field < 4 && at < ppm.size(); ++field) {
    while (at < ppm.size() && (std::isspace(static_cast<unsigned char>(ppm[at])) || ppm[at] == '#')) {
      if (ppm[at] == '#') at = ppm.find('\n', at);
      else ++at;
    }
    size_t end = at;
    while (end < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[end]))) ++end;
    header[field] = field == 0 ? (ppm.compare(at, end - at, "P6") == 0) : std::atoi(ppm.substr(at, end - at).c_str());
    at = end;
  }
  shot.width = header[1];
  shot.height = header[2];
  size_t start = at + 1;
  size_t size = static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 3;
  if (!header[0] || header[3] != 255 || ppm.size() < start + size) {
    shot.width = shot.height = 0;
    return shot;
  }
  shot.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start),
                  ppm.begin() + static_cast<std::ptrdiff_t>(start + size));
  return shot;
}

inline Screenshot screenshot(const std::string& name) {
  std::string path = screenshotPath(name);
  command("xwd -root -silent | convert xwd:- " + path);
  return readScreenshot(path);
}

// Moves the pointer to the screen point, unless it is there: xdotool would
// wait for a move that never comes.
inline int moveOnScreen(int x, int y) {
  int32_t px = -1, py = -1;
  K_linuxDisplay::shared()->queryPointer(&px, &py, nullptr, nullptr);
  if (px == x && py == y) return 0;
  return command("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
}

inline int clickOnScreen(int x, int y, int button = 1) {
  int moved = moveOnScreen(x, y);
  return moved != 0 ? moved : command("xdotool click " + std::to_string(button));
}

// Releases the windows, in order.
inline void releaseWindows(std::initializer_list<K_win32WindowApi*> windows) {
  for (K_win32WindowApi* window : windows) {
    K_windowApi* base = window;
    K_releaseWindow(&base);
  }
}

// The window the platform makes, at a client size, showing the document
// and asking for its first paint.
inline K_win32GdiWindow* documentWindow(DisplayPlatform& platform, const char16_t* kml, glm::dvec2 size) {
  K_windowApi* made = platform.createWindow(true, 0, nullptr);
  auto* window = dynamic_cast<K_win32GdiWindow*>(made);
  REQUIRE(window != nullptr);
  REQUIRE(window->setClientRect(size) == 0);
  U_map* root = window->newNodeFromKmlText(kml);
  REQUIRE(root != nullptr);
  REQUIRE(window->setDocument(root, true) == 0);
  K_domApi::releaseNode(&root);
  window->invalidateWindow();
  return window;
}

// Every test here needs the display xvfb-run gives it (and, run by
// run_with_window_manager.sh, openbox on it).
inline K_linuxDisplay* requireDisplay() {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  // Where it looked, should it find none.
  const char* name = std::getenv("DISPLAY");
  const char* auth = std::getenv("XAUTHORITY");
  INFO("DISPLAY=" << (name ? name : "(not set)") << " XAUTHORITY=" << (auth ? auth : "(not set)"));
  REQUIRE(display != nullptr);
  return display;
}

// Whether a window manager runs on the display.
inline bool windowManagerRuns() {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  return display && display->hasWindowManager();
}

// Cases about a window manager: the display, or null without a manager
// (the case then ends, saying it skipped).
inline K_linuxDisplay* displayWithManager() {
  K_linuxDisplay* display = requireDisplay();
  if (display->hasWindowManager()) return display;
  WARN("skipped: no window manager runs (run_with_window_manager.sh starts one)");
  return nullptr;
}

// Cases about the rules of a display without a manager (frame = client,
// max filling the work area): true, saying it skips, when one runs.
inline bool skippedUnderManager() {
  if (!windowManagerRuns()) return false;
  WARN("skipped: checks the display without a window manager");
  return true;
}
