// Small Cairo helpers the display layer's drawings share (menus, message
// boxes): colours from 0xRRGGBB and the interface font.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace K_linuxCairo {

// The font every drawing of the layer uses, found through fontconfig.
constexpr const char* kFontFamily = "DejaVu Sans";

inline void setFont(cairo_t* cr, double pixels) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, pixels);
}

inline void setRgb(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

}  // namespace K_linuxCairo
