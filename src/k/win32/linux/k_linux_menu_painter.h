// Draws the menus the program keeps itself (a window's menu bar and its
// drop-downs) with Cairo, its labels in a fontconfig font: grey labels for
// disabled items, check marks, separators, sub-menu arrows and shortcut
// texts after the label. The layout is the caller's; this measures texts and
// paints what it is told where it is told.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "k/win32/linux/k_linux_display.h"

struct K_linuxMenuCell {
  std::string label;     // UTF-8
  std::string shortcut;  // UTF-8, drawn right-aligned after the label
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool grayed = false;
  bool checked = false;
  bool separator = false;
  bool subMenu = false;
  bool highlighted = false;
};

namespace K_linuxMenuPainter {

// The width in pixels of the text in the menu font.
int32_t textWidth(const std::string& utf8);
// The bar strip at the top of a window: its cells side by side.
void paintBar(K_linuxDisplay* display, K_linuxWindowHandle window, int32_t width, int32_t height,
              const std::vector<K_linuxMenuCell>& cells);
// A drop-down window: its cells one below the other, a frame around.
void paintDropDown(K_linuxDisplay* display, K_linuxWindowHandle window, int32_t width, int32_t height,
                   const std::vector<K_linuxMenuCell>& cells);

}  // namespace K_linuxMenuPainter
