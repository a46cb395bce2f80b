// The layout display tests' common step: a site layout drawing shown as the
// background image of a 750 by 450 panel in a window on black, the screen
// shot once it rendered (kept as test-output/<name>.png), and the panel's
// origin on the screen.
#pragma once

#include <filesystem>
#include <string>

#include <catch.hpp>

#include "k/win32/display/display_test_support.h"
#include "k/win32/k_win32_gdi_window.h"
#include "u/value/u_symbols.h"

struct LayoutShot {
  Screenshot shot;
  int ox = 0, oy = 0;
  K_win32GdiWindow* window = nullptr;
};

inline LayoutShot shootLayoutDrawing(DisplayPlatform& platform, const U_val& drawing, const std::string& name) {
  LayoutShot result;
  K_win32GdiWindow* window = documentWindow(platform,
                                            u"[kml [body [style {[marginSize 0] [backgroundColor \"000000\"]}] "
                                            u"[div [style {[width 750] [height 450] [marginSize 0]}]]]]",
                                            {1000, 600});
  U_map* div = window->findNodeWithTag(nullptr, S::n_div);
  REQUIRE(div != nullptr);
  window->setStyleProperty(div, S::backgroundImageData, drawing, false);
  window->invalidateWindow();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0; }));
  platform.settle();
  const glm::dvec2 origin = static_cast<K_win32WindowApi*>(window)->clientToScreen({0, 0});
  result.ox = int(origin.x);
  result.oy = int(origin.y);
  result.window = window;
  result.shot = screenshot(name);
  REQUIRE(result.shot.width > 0);
  std::filesystem::create_directories("test-output");
  std::filesystem::copy_file(result.shot.path, "test-output/" + name + ".png",
                             std::filesystem::copy_options::overwrite_existing);
  return result;
}
