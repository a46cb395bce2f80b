// A message box of our own on the X display: a window with an icon, the text
// wrapped to the box's width, and the buttons OK or OK and Cancel, drawn with
// Cairo. It takes the keyboard focus and runs its own event loop until it is
// answered: Enter (or Space) answers the focused button, which is OK until
// Tab or an arrow moves the focus; Escape and the close button answer Cancel
// (OK when OK is the only button); a click answers the button it was
// released on. The program's other windows are still painted (the loop
// hands their events that are not input to the caller) but take no input,
// and the caller's timers wait: nothing else runs meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "k/win32/linux/k_linux_display.h"

struct K_linuxMessageBoxSpec {
  // The window the box is transient for; 0 for none (centred on the screen).
  K_linuxWindowHandle owner = 0;
  std::string title;  // UTF-8
  std::string text;   // UTF-8; line feeds end paragraphs
  enum Icon : int32_t { ErrorIcon, WarningIcon, InformationIcon };
  Icon icon = InformationIcon;
  bool cancelButton = false;
};

// Where the box's parts lie, in pixels of its window.
struct K_linuxMessageBoxLayout {
  struct Line {
    std::string text;
    int32_t baseline = 0;
  };
  struct Button {
    std::string label;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool contains(int32_t px, int32_t py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  };
  int32_t width = 0;
  int32_t height = 0;
  int32_t iconX = 0;
  int32_t iconY = 0;
  int32_t textX = 0;
  std::vector<Line> lines;
  // OK first, then Cancel when asked for.
  std::vector<Button> buttons;
};

namespace K_linuxMessageBox {

// The text broken at spaces into lines no wider than the width (a word wider
// than that alone on its line, broken between characters), paragraphs kept.
std::vector<std::string> wrapText(const std::string& utf8, int32_t width);
K_linuxMessageBoxLayout layout(const K_linuxMessageBoxSpec& spec);

// Shows the box and waits for its answer: 1 for OK, 0 for Cancel, -1 at
// once when no window could be made. Events of other windows that are not
// input go to otherEvent, and afterEvents runs after each batch of events
// (the caller paints there).
int run(K_linuxDisplay* display, const K_linuxMessageBoxSpec& spec,
        const std::function<void(const K_linuxEvent&)>& otherEvent, const std::function<void()>& afterEvents);

}  // namespace K_linuxMessageBox
