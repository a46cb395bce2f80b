// Menu drawing with Cairo on X windows.
#include "k/win32/linux/k_linux_menu_painter.h"

#include <cairo-xlib.h>
#include <cairo.h>

#include <map>
#include <string>

#include "k/win32/linux/k_linux_cairo.h"
#include "k/win32/linux/k_linux_display_impl.h"
#include "k/win32/linux/k_linux_fonts.h"

namespace {

// Each paint call opens a Cairo context on the window with begin, fills the background, draws the
// cells in order over it and releases everything in end. Labels go through drawText, which may
// change the face for one text and puts the interface font back. Measuring uses the same face
// choice as drawing, so a width from textWidth fits the text later painted. The faces found are
// the one thing kept between calls.
constexpr double kFontPixels = 12.0;
constexpr int32_t kTextInset = 8;
// Labels start this far in whether checked or not; the mark takes 7 to 17 of it.
constexpr int32_t kCheckColumn = 22;
constexpr uint32_t kBackground = 0xF8F8F8;
constexpr uint32_t kRule = 0xD0D0D0;
constexpr uint32_t kHighlight = 0x3874D8;

using K_linuxCairo::setRgb;

void setFont(cairo_t* cr) { K_linuxCairo::setFont(cr, kFontPixels); }

void fill(cairo_t* cr, uint32_t rgb, double x, double y, double width, double height) {
  setRgb(cr, rgb);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
}

// The interface font, or a face that has the text's characters when it
// lacks some: the Language menu names each language in its own script.
// What fontconfig answers is kept, a menu being painted again and again.
void setFontFor(cairo_t* cr, const std::string& text) {
  // Keyed by the whole text, and entries stay for the life of the process.
  static std::map<std::string, std::string> families;
  auto found = families.find(text);
  if (found == families.end())
    found = families.emplace(text, K_linuxFonts::familyCovering(text, K_linuxCairo::kFontFamily)).first;
  cairo_select_font_face(cr, found->second.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontPixels);
}

// Text with its baseline centred in the cell's height, the baseline where
// the interface font puts it whatever face draws the text.
void drawText(cairo_t* cr, const std::string& text, double x, const K_linuxMenuCell& cell) {
  // The extents must come from the interface font, before the face is changed, or labels in
  // different scripts would sit at different heights. With ascent 11 and descent 3, a 24 high cell
  // at y 0 has its baseline at 16.
  setFont(cr);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  double baseline = cell.y + (cell.height + font.ascent - font.descent) / 2.0;
  setFontFor(cr, text);
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, text.c_str());
  setFont(cr);
}

uint32_t textColour(const K_linuxMenuCell& cell) {
  // Grey wins over the highlight's white.
  if (cell.grayed) return 0x8C8C8C;
  return cell.highlighted ? 0xFFFFFF : 0x000000;
}

// A Cairo context on the window, or null.
cairo_t* begin(K_linuxDisplay* display, K_linuxWindowHandle window, int32_t width, int32_t height,
               cairo_surface_t** surface) {
  // On null the surface is not made, so callers return without calling end.
  K_linuxDisplay::Impl* impl = kLinuxDisplayImpl();
  if (!impl || !display || width <= 0 || height <= 0) return nullptr;
  *surface = cairo_xlib_surface_create(impl->display, window, impl->visual, width, height);
  cairo_t* cr = cairo_create(*surface);
  setFont(cr);
  return cr;
}

void end(cairo_t* cr, cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

int32_t K_linuxMenuPainter::textWidth(const std::string& utf8) {
  // Nothing is drawn here, so a one-pixel image will do and no window is needed.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  setFontFor(cr, utf8);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, utf8.c_str(), &extents);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // Rounds up: 40.2 becomes 41, while a whole 40 stays 40.
  return static_cast<int32_t>(extents.x_advance + 0.999);
}

void K_linuxMenuPainter::paintBar(K_linuxDisplay* display, K_linuxWindowHandle window, int32_t width, int32_t height,
                                  const std::vector<K_linuxMenuCell>& cells) {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = begin(display, window, width, height, &surface);
  if (!cr) return;
  fill(cr, kBackground, 0, 0, width, height);
  fill(cr, kRule, 0, height - 1, width, 1);
  for (const K_linuxMenuCell& cell : cells) {
    // One row short, to leave the rule along the bottom visible.
    if (cell.highlighted) fill(cr, kHighlight, cell.x, cell.y, cell.width, cell.height - 1);
    setRgb(cr, textColour(cell));
    drawText(cr, cell.label, cell.x + kTextInset, cell);
  }
  end(cr, surface);
}

void K_linuxMenuPainter::paintDropDown(K_linuxDisplay* display, K_linuxWindowHandle window, int32_t width,
                                       int32_t height, const std::vector<K_linuxMenuCell>& cells) {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = begin(display, window, width, height, &surface);
  if (!cr) return;
  fill(cr, kBackground, 0, 0, width, height);
  setRgb(cr, 0x9A9A9A);
  cairo_set_line_width(cr, 1.0);
  // A 1 wide line is centred on its path, so the half-pixel offset makes it cover whole pixels and
  // stay sharp.
  cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
  cairo_stroke(cr);
  for (const K_linuxMenuCell& cell : cells) {
    if (cell.separator) {
      fill(cr, kRule, cell.x + 4, cell.y + cell.height / 2, cell.width - 8, 1);
      continue;
    }
    if (cell.highlighted && !cell.grayed) fill(cr, kHighlight, cell.x, cell.y, cell.width, cell.height);
    uint32_t colour = cell.highlighted && cell.grayed ? 0x8C8C8C : textColour(cell);
    // The check mark, label, shortcut and arrow all use this colour.
    setRgb(cr, colour);
    if (cell.checked) {
      double cx = cell.x + 7, cy = cell.y + cell.height / 2.0;
      cairo_set_line_width(cr, 1.8);
      cairo_move_to(cr, cx, cy);
      cairo_line_to(cr, cx + 3.5, cy + 3.5);
      cairo_line_to(cr, cx + 10, cy - 4);
      cairo_stroke(cr);
    }
    drawText(cr, cell.label, cell.x + kCheckColumn, cell);
    if (!cell.shortcut.empty()) {
      // In a 200 wide cell a 50 wide shortcut starts at 132 and ends at 182, clear of the arrow at
      // 188.
      int32_t w = textWidth(cell.shortcut);
      drawText(cr, cell.shortcut, cell.x + cell.width - kTextInset - 10 - w, cell);
    }
    if (cell.subMenu) {
      double ax = cell.x + cell.width - 12, ay = cell.y + cell.height / 2.0;
      cairo_move_to(cr, ax, ay - 4);
      cairo_line_to(cr, ax + 4, ay);
      cairo_line_to(cr, ax, ay + 4);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  end(cr, surface);
}
