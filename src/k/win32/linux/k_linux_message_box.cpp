// The message box's layout, drawing and modal loop.
#include "k/win32/linux/k_linux_message_box.h"

#include <cairo-xlib.h>
#include <cairo.h>
#include <poll.h>

#include <algorithm>

#include "k/win32/linux/k_linux_cairo.h"
#include "k/win32/linux/k_linux_display_impl.h"

namespace {

// The text is wrapped and every position computed once by layout; run then makes the window and
// loops over the display's events until Box holds an answer. Events of the box's own window change
// the focus, pressed button or answer and repaint from the stored layout. Other windows' events go
// to the caller, except input, which is dropped and so makes the box modal. Button 0 is OK and
// button 1 Cancel throughout, while the answers are 1 for OK, 0 for Cancel and -1 when the box
// could not be shown.
constexpr double kFontPixels = 13.0;
constexpr int32_t kMargin = 18;
constexpr int32_t kIconSize = 32;
constexpr int32_t kIconGap = 14;
// The widest a line may get before it wraps; a shorter text makes a narrower box.
constexpr int32_t kTextWidth = 380;
constexpr int32_t kLineHeight = 18;
constexpr int32_t kButtonWidth = 84;
constexpr int32_t kButtonHeight = 26;
constexpr int32_t kButtonGap = 8;
// 26 for the button and 12 above and below it: 50.
constexpr int32_t kButtonStrip = kButtonHeight + 2 * 12;
constexpr uint32_t kBackground = 0xFFFFFF;
constexpr uint32_t kStripBackground = 0xF0F0F0;
constexpr uint32_t kFocus = 0x3874D8;

// Windows' virtual-key codes, as the display's key events carry them.
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeySpace = 32;
constexpr int32_t kKeyLeft = 37;
constexpr int32_t kKeyRight = 39;

using K_linuxCairo::setRgb;

void setFont(cairo_t* cr) { K_linuxCairo::setFont(cr, kFontPixels); }

// Measures texts in the box's font on a surface of its own.
class Measure {
 public:
  Measure() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), cr_(cairo_create(surface_)) {
    setFont(cr_);
  }
  ~Measure() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  double width(const std::string& utf8) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, utf8.c_str(), &extents);
    return extents.x_advance;
  }

 private:
  // Declared before cr_, because members are initialised in this order and the context is created
  // from the surface.
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// The byte length of the UTF-8 sequence that starts with the byte.
size_t sequenceLength(unsigned char lead) {
  // ASCII and stray continuation bytes both count as 1. The answer is never 0, so breakWord moves
  // on whatever the input.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// A word wider than the line, cut between characters into pieces that fit
// (at least one character each).
void breakWord(Measure& measure, const std::string& word, int32_t width, std::vector<std::string>* lines) {
  std::string piece;
  for (size_t i = 0; i < word.size();) {
    // Clamped to the bytes left, for a text that ends in the middle of a character.
    size_t n = std::min(sequenceLength(static_cast<unsigned char>(word[i])), word.size() - i);
    std::string next = piece + word.substr(i, n);
    // An empty piece takes the character even when it alone is too wide; otherwise an empty line
    // would be pushed.
    if (!piece.empty() && measure.width(next) > width) {
      lines->push_back(piece);
      piece = word.substr(i, n);
    } else {
      piece = next;
    }
    i += n;
  }
  if (!piece.empty()) lines->push_back(piece);
}

// Fills lines greedily: a word joins the current line while the two fit with a space between, else
// the line is pushed and the word begins the next.
void wrapParagraph(Measure& measure, const std::string& paragraph, int32_t width, std::vector<std::string>* lines) {
  std::string line;
  size_t start = 0;
  // Tells at the end whether this paragraph added lines, as the vector also holds those of earlier
  // paragraphs.
  size_t before = lines->size();
  // Equality is let in so that an empty paragraph gets one round; start is then size + 1, which
  // ends the loop.
  while (start <= paragraph.size()) {
    size_t end = paragraph.find(' ', start);
    if (end == std::string::npos) end = paragraph.size();
    std::string word = paragraph.substr(start, end - start);
    start = end + 1;
    // Skips the empty words between repeated spaces, so "a  b" is laid out as "a b".
    if (word.empty() && end < paragraph.size()) continue;
    std::string candidate = line.empty() ? word : line + " " + word;
    if (measure.width(candidate) <= width) {
      line = candidate;
    } else {
      if (!line.empty()) lines->push_back(line);
      line.clear();
      if (measure.width(word) <= width) {
        line = word;
      } else {
        breakWord(measure, word, width, lines);
        // The last piece goes on with the words after it.
        line = lines->back();
        lines->pop_back();
      }
    }
  }
  // An empty paragraph is an empty line.
  if (!line.empty() || lines->size() == before) lines->push_back(line);
}

void drawIcon(cairo_t* cr, K_linuxMessageBoxSpec::Icon icon, double x, double y) {
  double c = kIconSize / 2.0;
  // The restore at the end undoes the shift, line width and round cap, which would otherwise carry
  // over to the text and buttons.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  if (icon == K_linuxMessageBoxSpec::WarningIcon) {
    setRgb(cr, 0xF2C12E);
    cairo_move_to(cr, c, 1);
    cairo_line_to(cr, kIconSize - 1, kIconSize - 2);
    cairo_line_to(cr, 1, kIconSize - 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    setRgb(cr, 0x202020);
    cairo_rectangle(cr, c - 1.75, 10, 3.5, 11);
    cairo_fill(cr);
    cairo_arc(cr, c, 25.5, 2, 0, 6.2832);
    cairo_fill(cr);
  } else {
    // Anything but a warning or an error is drawn as the blue information disc.
    bool error = icon == K_linuxMessageBoxSpec::ErrorIcon;
    setRgb(cr, error ? 0xD83B3B : 0x3874D8);
    // Centre 16 and radius 15 leave one pixel free around the disc in its 32 pixel square.
    cairo_arc(cr, c, c, c - 1, 0, 6.2832);
    cairo_fill(cr);
    setRgb(cr, 0xFFFFFF);
    if (error) {
      cairo_set_line_width(cr, 3.5);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_move_to(cr, 10.5, 10.5);
      cairo_line_to(cr, kIconSize - 10.5, kIconSize - 10.5);
      cairo_move_to(cr, kIconSize - 10.5, 10.5);
      cairo_line_to(cr, 10.5, kIconSize - 10.5);
      cairo_stroke(cr);
    } else {
      cairo_arc(cr, c, 9.5, 2.2, 0, 6.2832);
      cairo_fill(cr);
      cairo_rectangle(cr, c - 2, 14, 4, 11);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// Draws the whole box anew each time, from the layout and the two button states, so no part of an
// earlier picture matters. A pressed value of -1 matches no button.
void paint(K_linuxDisplay::Impl* x, K_linuxWindowHandle window, const K_linuxMessageBoxSpec& spec,
           const K_linuxMessageBoxLayout& layout, size_t focused, int pressed) {
  cairo_surface_t* surface = cairo_xlib_surface_create(x->display, window, x->visual, layout.width, layout.height);
  cairo_t* cr = cairo_create(surface);
  setFont(cr);
  setRgb(cr, kBackground);
  cairo_paint(cr);
  int32_t stripTop = layout.height - kButtonStrip;
  setRgb(cr, kStripBackground);
  cairo_rectangle(cr, 0, stripTop, layout.width, kButtonStrip);
  cairo_fill(cr);
  drawIcon(cr, spec.icon, layout.iconX, layout.iconY);
  setRgb(cr, 0x000000);
  for (const K_linuxMessageBoxLayout::Line& line : layout.lines) {
    cairo_move_to(cr, layout.textX, line.baseline);
    cairo_show_text(cr, line.text.c_str());
  }
  // Set to the same font as the window's context, so the widths it gives centre the labels drawn
  // there.
  Measure measure;
  for (size_t i = 0; i < layout.buttons.size(); ++i) {
    const K_linuxMessageBoxLayout::Button& b = layout.buttons[i];
    setRgb(cr, pressed == int(i) ? 0xCCE0F8 : 0xFDFDFD);
    cairo_rectangle(cr, b.x + 0.5, b.y + 0.5, b.width - 1, b.height - 1);
    // Keeps the rectangle as the current path, which the stroke below outlines.
    cairo_fill_preserve(cr);
    bool focus = i == focused;
    setRgb(cr, focus ? kFocus : 0xA0A0A0);
    cairo_set_line_width(cr, focus ? 2.0 : 1.0);
    cairo_stroke(cr);
    setRgb(cr, 0x000000);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // A label 20 wide in an 84 wide button starts 32 in.
    double tx = b.x + (b.width - measure.width(b.label)) / 2.0;
    double ty = b.y + (b.height + font.ascent - font.descent) / 2.0;
    cairo_move_to(cr, tx, ty);
    cairo_show_text(cr, b.label.c_str());
  }
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // Sends the requests Xlib has buffered, so the new picture shows while the loop sleeps.
  XFlush(x->display);
}

// The kinds run keeps from the caller when they belong to other windows. Those not listed, such as
// expose events, are passed on, so the windows behind can still be redrawn.
bool isInput(K_linuxEvent::Kind kind) {
  return kind == K_linuxEvent::ButtonPressEvent || kind == K_linuxEvent::ButtonReleaseEvent ||
         kind == K_linuxEvent::MotionEvent || kind == K_linuxEvent::KeyPressEvent || kind == K_linuxEvent::LeaveEvent;
}

// The box's own state while it waits.
struct Box {
  K_linuxDisplay* display;
  K_linuxDisplay::Impl* x;
  K_linuxWindowHandle window;
  // A reference, so the spec must outlive the box; run's own parameter does.
  const K_linuxMessageBoxSpec& spec;
  K_linuxMessageBoxLayout layout;
  size_t focused = 0;
  int pressed = -1;
  // Negative while waiting; setting it to 0 or more ends run's loop.
  int answer = -1;

  // Without a Cancel button, closing the box or pressing Escape counts as OK.
  int escapeAnswer() const { return spec.cancelButton ? 0 : 1; }
  int answerOf(size_t button) const { return button == 0 ? 1 : 0; }
  void repaint() { paint(x, window, spec, layout, focused, pressed); }
  int buttonAt(int32_t px, int32_t py) const {
    for (size_t i = 0; i < layout.buttons.size(); ++i)
      if (layout.buttons[i].contains(px, py)) return int(i);
    return -1;
  }

  void handle(const K_linuxEvent& event) {
    switch (event.kind) {
      // Done on the map event and not sooner, because X cannot focus a window that is not yet
      // viewable.
      case K_linuxEvent::MapEvent: display->activate(window); break;
      case K_linuxEvent::ExposeEvent: repaint(); break;
      case K_linuxEvent::CloseRequestEvent:
      case K_linuxEvent::DestroyEvent: answer = escapeAnswer(); break;
      case K_linuxEvent::KeyPressEvent:
        if (event.virtualKey == kKeyReturn || event.virtualKey == kKeySpace) {
          answer = answerOf(focused);
        } else if (event.virtualKey == kKeyEscape) {
          answer = escapeAnswer();
        } else if (event.virtualKey == kKeyTab || event.virtualKey == kKeyLeft || event.virtualKey == kKeyRight) {
          // Left steps forward too: with at most two buttons, one step either way lands on the
          // same one. The layout always has OK, so the divisor is not 0.
          focused = (focused + 1) % layout.buttons.size();
          repaint();
        }
        break;
      case K_linuxEvent::ButtonPressEvent:
        if (event.button != 1) break;
        pressed = buttonAt(event.x, event.y);
        // A press beside the buttons leaves the focus where it was.
        if (pressed >= 0) focused = size_t(pressed);
        repaint();
        break;
      case K_linuxEvent::ButtonReleaseEvent:
        if (event.button != 1 || pressed < 0) break;
        // The click counts only when released over the button it began on; sliding off cancels it.
        if (buttonAt(event.x, event.y) == pressed) answer = answerOf(size_t(pressed));
        pressed = -1;
        // With an answer set the window is about to go, so it is not drawn again.
        if (answer < 0) repaint();
        break;
      default: break;
    }
  }
};

}  // namespace

std::vector<std::string> K_linuxMessageBox::wrapText(const std::string& utf8, int32_t width) {
  Measure measure;
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = utf8.find('\n', start);
    wrapParagraph(measure, utf8.substr(start, end == std::string::npos ? std::string::npos : end - start), width,
                  &lines);
    // Tested after wrapping, so the text behind the last newline counts even when empty: "a\n"
    // gives two lines.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

K_linuxMessageBoxLayout K_linuxMessageBox::layout(const K_linuxMessageBoxSpec& spec) {
  K_linuxMessageBoxLayout out;
  std::vector<std::string> lines = wrapText(spec.text, kTextWidth);
  Measure measure;
  double widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, measure.width(line));
  int32_t buttons = spec.cancelButton ? 2 : 1;
  // Two buttons take 2 * 84 + 8 = 176, one takes 84.
  int32_t buttonsWidth = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
  out.iconX = kMargin;
  out.iconY = kMargin;
  out.textX = kMargin + kIconSize + kIconGap;
  int32_t textHeight = int32_t(lines.size()) * kLineHeight;
  int32_t content = std::max(textHeight, kIconSize);
  out.width = std::max(out.textX + int32_t(widest + 0.999) + kMargin, buttonsWidth + 2 * kMargin);
  out.width = std::max(out.width, 240);
  out.height = kMargin + content + kMargin + kButtonStrip;
  // Text short of the icon's height sits in the middle of it.
  int32_t top = kMargin + (content - textHeight) / 2;
  // A single line has its top at 18 + (32 - 18) / 2 = 25 and its baseline 13 lower, at 38.
  for (size_t i = 0; i < lines.size(); ++i) out.lines.push_back({lines[i], top + int32_t(i) * kLineHeight + 13});
  int32_t x = out.width - kMargin - buttonsWidth;
  int32_t y = out.height - kButtonStrip + (kButtonStrip - kButtonHeight) / 2;
  // OK must come first: answerOf takes index 0 for it, and the focus starts there.
  out.buttons.push_back({"OK", x, y, kButtonWidth, kButtonHeight});
  if (spec.cancelButton)
    out.buttons.push_back({"Cancel", x + kButtonWidth + kButtonGap, y, kButtonWidth, kButtonHeight});
  return out;
}

int K_linuxMessageBox::run(K_linuxDisplay* display, const K_linuxMessageBoxSpec& spec,
                           const std::function<void(const K_linuxEvent&)>& otherEvent,
                           const std::function<void()>& afterEvents) {
  K_linuxDisplay::Impl* x = kLinuxDisplayImpl();
  if (!display || !x) return -1;
  K_linuxMessageBoxLayout boxLayout = layout(spec);
  // Centred on the owner, else on the screen.
  int32_t cx = display->screenWidth() / 2, cy = display->screenHeight() / 2;
  int32_t ox = 0, oy = 0, ow = 0, oh = 0;
  if (spec.owner && display->windowGeometry(spec.owner, &ox, &oy, &ow, &oh)) {
    cx = ox + ow / 2;
    cy = oy + oh / 2;
  }
  K_linuxWindowSpec windowSpec;
  windowSpec.owner = spec.owner;
  windowSpec.resizable = false;
  // Keeps the top left corner from going off the screen when the owner is near its edge or smaller
  // than the box.
  windowSpec.x = std::max(0, cx - boxLayout.width / 2);
  windowSpec.y = std::max(0, cy - boxLayout.height / 2);
  windowSpec.width = boxLayout.width;
  windowSpec.height = boxLayout.height;
  K_linuxWindowHandle window = display->createWindow(windowSpec);
  if (!window) return -1;
  display->setTitle(window, spec.title);
  display->setFrameHints(window, true, true, false, boxLayout.width, boxLayout.height);
  // A window manager keeps the focus on the box while its owner waits.
  K_linuxDisplay::StartState start;
  start.modal = spec.owner != 0;
  // Set before mapping, since a window manager reads a window's starting state when it is mapped.
  display->setStartState(window, start);
  display->mapWindow(window);
  display->flush();
  // Moves the layout out, so boxLayout must not be read below this line.
  Box box{display, x, window, spec, std::move(boxLayout)};
  while (box.answer < 0) {
    K_linuxEvent event;
    // The answer is tested first, so events behind the deciding one stay queued for the program's
    // own loop.
    while (box.answer < 0 && display->nextEvent(&event)) {
      if (event.window == window) {
        box.handle(event);
      } else if (!isInput(event.kind) && otherEvent) {
        otherEvent(event);
      }
    }
    if (box.answer >= 0) break;
    if (afterEvents) afterEvents();
    // Requests made by the handlers must go out before the sleep below, or their effect would show
    // late.
    display->flush();
    // Events already read from the socket would not wake poll, so they are handled before waiting.
    if (display->hasQueuedEvents()) continue;
    pollfd descriptor{display->fd(), POLLIN, 0};
    // Wakes after 250 ms even without events, so afterEvents keeps running. The result is not
    // needed, as the loop looks for events either way.
    poll(&descriptor, 1, 250);
  }
  display->destroyWindow(window);
  display->flush();
  return box.answer;
}
