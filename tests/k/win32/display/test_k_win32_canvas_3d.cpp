// A 3D canvas element on a display: the document's paint makes its host,
// places the host's child window where the element lies in the window and
// hands it the canvas's handler, resolution and size; a changed size
// reaches the host; giving up the GL resources drops the child window
// until the next paint. With 3D graphics forced off the host shows its
// grey message there.
//
// Each scenario runs in a child process of its own (the master GL context
// is made once per process); the child prints its facts and the parent
// checks them.
#include <catch.hpp>

#include <string>
#include <vector>

#include "../gl_test_support.h"
#include "display_test_support.h"
#include "k/dom/k_nob.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/win32/k_win32_canvas.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "u/value/u_symbols.h"

namespace {

// Records what the canvas's handler is told.
class RecordingHandler : public K_callbackHandlerApi {
 public:
  std::vector<std::string> subjects;
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val&) override {
    if (out) *out = U_val();
    subjects.push_back(U_val(subject).toStdString() + " " + std::to_string(id));
    return Ok;
  }
};

std::string hex(long rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lx", rgb);
  return text;
}

}  // namespace

TEST_CASE("A 3D canvas element places its host where it lies", "[display][canvas][gl]") {
  ChildResult run = runInChild([] {
    requireDisplay();
    DisplayPlatform platform;
    K_fileProviders::setRenderConfigOverride(platform, S::debug_force_invalid_gl_display.get(), U_val(true));
    // Style sizes are points: a 150 x 112.5 canvas is 200 x 150 pixels at
    // (40, 40) of the window's client area.
    K_win32GdiWindow* window =
        documentWindow(platform,
                       u"[kml [body [style {[backgroundColor \"ffffff\"] [marginSize 30]}] "
                       u"[canvas [canvasType canvasType3d] [style {[width 150] [height 112.5]}]]]]",
                       {400, 300});
    RecordingHandler handler;
    U_map* node = window->findNodeWithTag(nullptr, S::canvas);
    REQUIRE(window->setNodeCallbackHandler(node, 9, &handler) == 0);
    auto* canvas = dynamic_cast<K_win32Canvas*>(K_nob::of(node)->canvas_);
    REQUIRE(canvas != nullptr);
    bool hosted = platform.waitFor([&] { return canvas->hostsGl() && canvas->glHost()->windowHandle() != 0; });
    printFact("hosted", hosted);
    REQUIRE(hosted);
    platform.settle();
    K_win32GlRenderer* host = canvas->glHost();
    printFact("position", std::to_string(host->position().x) + "," + std::to_string(host->position().y));
    int32_t w = 0, h = 0;
    host->pixelSize(&w, &h);
    printFact("size", std::to_string(w) + "x" + std::to_string(h));
    printFact("ppi", std::to_string(host->pixelsPerInch()));
    printFact("owner", host->ownerWindow() == static_cast<K_win32WindowApi*>(window));
    std::string told;
    for (const std::string& s : handler.subjects) told += s + ";";
    printFact("told", told);
    std::string tree = commandOutput("xwininfo -children -id " + hexWindow(window->handle()));
    printFact("listed", tree.find(hexWindow(host->windowHandle()) + " \"K_win32GlRenderer\"") != std::string::npos);
    Screenshot shot = screenshot("canvas_3d_host");
    glm::dvec2 centre = static_cast<K_win32WindowApi*>(window)->clientToScreen({140, 115});
    glm::dvec2 beside = static_cast<K_win32WindowApi*>(window)->clientToScreen({20, 115});
    printFact("centre", hex(shot.at(static_cast<int>(centre.x), static_cast<int>(centre.y))));
    printFact("beside", hex(shot.at(static_cast<int>(beside.x), static_cast<int>(beside.y))));
    // 2D drawing is refused while it hosts 3D.
    printFact("fill", std::to_string(canvas->setFillColor(0xFF000000)));
    // Giving up the GL resources drops the child window; the next paint
    // makes it again.
    window->setCanvasesHost(nullptr);
    printFact("released", host->windowHandle() == 0);
    window->invalidateSurfaces();
    printFact("again", platform.waitFor([&] { return host->windowHandle() != 0; }));
    // The same host follows a new size of the element.
    window->setStyleProperty(node, S::width, U_val(75), false);
    window->invalidateSurfaces();
    printFact("resized", platform.waitFor([&] {
      int32_t nw = 0, nh = 0;
      host->pixelSize(&nw, &nh);
      return nw == 100 && canvas->glHost() == host;
    }));
    K_windowApi* base = window;
    K_releaseWindow(&base);
  });
  INFO(run.err);
  CHECK(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "hosted") == "1");
  CHECK(fact(lines, "position") == "40,40");
  CHECK(fact(lines, "size") == "200x150");
  CHECK(fact(lines, "ppi") == "96.000000");
  CHECK(fact(lines, "owner") == "1");
  CHECK(fact(lines, "told") == "notifyEventBusSubject 9;");
  CHECK(fact(lines, "listed") == "1");
  CHECK(fact(lines, "centre") == "808080");
  CHECK(fact(lines, "beside") == "ffffff");
  CHECK(fact(lines, "fill") == "1");
  CHECK(fact(lines, "released") == "1");
  CHECK(fact(lines, "again") == "1");
  CHECK(fact(lines, "resized") == "1");
}
