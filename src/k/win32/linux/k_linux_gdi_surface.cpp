// GDI drawing on a Cairo image surface, and its copy to an X window.
#include "k/win32/linux/k_linux_gdi_surface.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "k/win32/linux/k_linux_display_impl.h"
#include "k/win32/linux/k_linux_fonts.h"

namespace {

// The sides are tested before the product, and both bounds meet at the largest square: 16384 *
// 16384 is 268435456, which is exactly kMaxPixels. The product is taken in 64 bits, as fillPixels
// takes its sums.
constexpr int32_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(256) << 20;

// The header declares the Cairo handles as void* so that its users need no cairo.h; the cast back
// is made here.
cairo_t* cr(void* p) { return static_cast<cairo_t*>(p); }

// Cairo takes channels from 0 to 1, so 0xFF8000 becomes 1.0, 128 / 255 and 0. A byte above the red
// one is masked out.
void setRgb(cairo_t* c, uint32_t rgb) {
  cairo_set_source_rgb(c, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void rectPath(cairo_t* c, double x, double y, double w, double h) { cairo_rectangle(c, x, y, w, h); }

// Adds the outline to the current path without drawing it. The four arcs run clockwise on the
// screen from the top right corner, and Cairo joins the end of each to the start of the next with
// a straight side. The radius must not exceed half of the shorter side, or the arcs would overlap;
// roundedBox clamps it first.
void roundedPath(cairo_t* c, double x, double y, double w, double h, double r) {
  if (r <= 0) {
    cairo_rectangle(c, x, y, w, h);
    return;
  }
  const double pi = 3.14159265358979323846;
  // Without a new sub-path the first arc would be joined by a line to whatever point the path
  // ended at.
  cairo_new_sub_path(c);
  cairo_arc(c, x + w - r, y + r, r, -pi / 2, 0);
  cairo_arc(c, x + w - r, y + h - r, r, 0, pi / 2);
  cairo_arc(c, x + r, y + h - r, r, pi / 2, pi);
  cairo_arc(c, x + r, y + r, r, pi, 3 * pi / 2);
  cairo_close_path(c);
}

}  // namespace

// Builds the pixel memory, the Cairo surface over it and the context in that order, and gives up
// with null at the first failure after releasing what was made so far. The caller owns the result.
K_linuxGdiSurface* K_linuxGdiSurface::create(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels)
    return nullptr;
  // Rounds up to the next multiple of 16: a width of 17 gives (17 + 15) / 16 * 16 = 32, and 16
  // stays 16. The stride counts pixels, while Cairo and X are given bytes, hence the factor of 4
  // there.
  int32_t stride = (width + 15) / 16 * 16;
  std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[size_t(stride) * size_t(height)]);
  if (!pixels) return nullptr;
  std::fill_n(pixels.get(), size_t(stride) * size_t(height), 0u);
  // The surface borrows the memory and never frees it, so pixels_ has to outlive surface_.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.get()),
                                                                 CAIRO_FORMAT_RGB24, width, height, stride * 4);
  // Cairo returns an error object instead of null, so the status is what tells a failure, and even
  // the error object is handed to its destroy function.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* c = cairo_create(surface);
  if (cairo_status(c) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(c);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  auto* s = new K_linuxGdiSurface();
  s->width_ = width;
  s->height_ = height;
  s->stride_ = stride;
  s->pixels_ = std::move(pixels);
  s->surface_ = surface;
  s->cairo_ = c;
  return s;
}

// The context goes before the surface it draws on. The pixel memory is a member, so it is freed
// only after this body has run, when no Cairo object refers to it any longer.
K_linuxGdiSurface::~K_linuxGdiSurface() {
  if (brushPattern_) cairo_pattern_destroy(static_cast<cairo_pattern_t*>(brushPattern_));
  cairo_destroy(cr(cairo_));
  cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

uint32_t* K_linuxGdiSurface::flushedPixels() {
  cairo_surface_flush(static_cast<cairo_surface_t*>(surface_));
  return pixels_.get();
}

// To be called after writing through flushedPixels: Cairo may otherwise go on with what it
// remembers of the old contents.
void K_linuxGdiSurface::markDirty() { cairo_surface_mark_dirty(static_cast<cairo_surface_t*>(surface_)); }

// ---- Drawing state ---------------------------------------------------------------------------

void K_linuxGdiSurface::setPen(uint32_t rgb, int32_t width) {
  // The width is kept as given. Rectangles, ellipses, segments and polygons raise it to at least 1
  // when they draw, while roundedBox takes 0 or less as no outline.
  penNull_ = false;
  penRgb_ = rgb & 0xFFFFFFu;
  penWidth_ = width;
}

void K_linuxGdiSurface::setNullPen() { penNull_ = true; }

// Also the common way out of the other brush kinds: it releases a pattern and ends the hollow
// state, so that at most one kind is in force.
void K_linuxGdiSurface::setSolidBrush(uint32_t rgb) {
  if (brushPattern_) cairo_pattern_destroy(static_cast<cairo_pattern_t*>(brushPattern_));
  brushPattern_ = nullptr;
  brushHollow_ = false;
  brushRgb_ = rgb & 0xFFFFFFu;
}

void K_linuxGdiSurface::setHollowBrush() {
  setSolidBrush(0);
  // Set after setSolidBrush, which clears the flag.
  brushHollow_ = true;
}

// Paints the colours into an image one pixel thick and repeats it in both directions, which gives
// stripes across the whole plane. The colours are copied, so the caller's array is not needed
// afterwards. On an empty list or a failed image the brush in force stays as it was.
void K_linuxGdiSurface::setPatternBrush(const uint32_t* colours, int32_t length, bool vertical, int32_t origin) {
  if (!colours || length <= 0) return;
  int32_t w = vertical ? 1 : length, h = vertical ? length : 1;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  for (int32_t i = 0; i < length; ++i) {
    // Vertical brushes step by whole rows, whose length in bytes Cairo chooses; horizontal ones
    // step by words within the single row.
    auto* pixel = reinterpret_cast<uint32_t*>(data + (vertical ? size_t(i) * size_t(stride) : 0)) + (vertical ? 0 : i);
    *pixel = colours[i] & 0xFFFFFFu;
  }
  cairo_surface_mark_dirty(image);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
  // The pattern holds its own reference to the image, so this only gives up ours.
  cairo_surface_destroy(image);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  // A pattern matrix leads from the drawing's coordinates to the image's, so the origin is
  // subtracted. With origin 5 and four colours, x = 5 reads colour 0, x = 8 colour 3, and x = 9
  // colour 0 again.
  cairo_matrix_init_translate(&m, vertical ? 0 : -origin, vertical ? -origin : 0);
  cairo_pattern_set_matrix(pattern, &m);
  // Releases the previous pattern; it has to come before the assignment, or it would destroy the
  // new one.
  setSolidBrush(0);
  brushPattern_ = pattern;
}

void K_linuxGdiSurface::setTextColor(uint32_t rgb) { textRgb_ = rgb & 0xFFFFFFu; }

// Only stored here. prepare hands it to Cairo before a shape, and fillPixels reads it directly.
void K_linuxGdiSurface::setWorldTransform(double m11, double m12, double m21, double m22, double dx, double dy) {
  transform_[0] = m11, transform_[1] = m12, transform_[2] = m21, transform_[3] = m22;
  transform_[4] = dx, transform_[5] = dy;
}

void K_linuxGdiSurface::resetWorldTransform() { setWorldTransform(1, 0, 0, 1, 0, 0); }

void K_linuxGdiSurface::setClipRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  cairo_t* c = cr(cairo_);
  // The clip is in device pixels, so the world transform a previous shape left in the context must
  // not apply to it. The old clip is reset as well, since cairo_clip would otherwise only narrow
  // it further.
  cairo_identity_matrix(c);
  cairo_reset_clip(c);
  cairo_new_path(c);
  cairo_rectangle(c, x, y, std::max(0, width), std::max(0, height));
  cairo_clip(c);
  // A second record of the clip for fillPixels, which writes past Cairo and has to cut its
  // rectangle itself. It must change together with Cairo's clip. A negative side counts as 0 in
  // both, which clips everything away.
  clipped_ = true;
  clip_[0] = x;
  clip_[1] = y;
  clip_[2] = std::max(0, width);
  clip_[3] = std::max(0, height);
}

void K_linuxGdiSurface::clearClip() {
  cairo_reset_clip(cr(cairo_));
  clipped_ = false;
}

// The world transform, no path, sharp edges; each shape chooses otherwise.
void K_linuxGdiSurface::prepare() {
  // Every shape calls this first, because setClipRect and the copies leave the identity matrix in
  // the context and other shapes leave their own antialiasing or fill rule.
  cairo_t* c = cr(cairo_);
  cairo_matrix_t m;
  cairo_matrix_init(&m, transform_[0], transform_[1], transform_[2], transform_[3], transform_[4], transform_[5]);
  cairo_set_matrix(c, &m);
  cairo_new_path(c);
  cairo_set_operator(c, CAIRO_OPERATOR_OVER);
  cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
}

// Chooses the source colour for the next fill or stroke. A hollow brush is not looked at here; the
// callers leave out the fill themselves.
void K_linuxGdiSurface::fillWith(bool pen) {
  cairo_t* c = cr(cairo_);
  if (pen) setRgb(c, penRgb_);
  else if (brushPattern_) cairo_set_source(c, static_cast<cairo_pattern_t*>(brushPattern_));
  else setRgb(c, brushRgb_);
}

// ---- Shapes ---------------------------------------------------------------------------------------

void K_linuxGdiSurface::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Tries direct pixel writes first and falls back to Cairo for a pattern brush or a transform
  // that fillPixels refuses. Both ways give the same areas: from (0, 0) to (10, 10) with a pen of
  // 2, the frame takes the outer two pixels on each side and the brush the pixels 2 to 7.
  int32_t w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  // Solid colours go straight into the pixels: the frame in the pen's, the
  // inside in the brush's.
  if (penNull_) {
    if (brushHollow_) return;
    if (!brushPattern_ && fillPixels(left, top, right, bottom, brushRgb_)) return;
  } else if (brushHollow_ || !brushPattern_) {
    const int32_t p = std::max(1, penWidth_);
    // The pen's two sides meet or overlap, so nothing is left for the brush: a box 4 pixels high
    // with a pen of 2 is all pen.
    if (2 * p >= w || 2 * p >= h) {
      // The answer of fillPixels depends on the transform alone. Once the first strip has been
      // accepted the others will be too, so their results need no check, and a refusal comes
      // before anything is drawn.
      if (fillPixels(left, top, right, bottom, penRgb_)) return;
    } else if (fillPixels(left, top, right, top + p, penRgb_)) {
      fillPixels(left, bottom - p, right, bottom, penRgb_);
      // The side strips leave out the rows that the top and bottom strips have covered.
      fillPixels(left, top + p, left + p, bottom - p, penRgb_);
      fillPixels(right - p, top + p, right, bottom - p, penRgb_);
      if (!brushHollow_) fillPixels(left + p, top + p, right - p, bottom - p, brushRgb_);
      return;
    }
  }
  cairo_t* c = cr(cairo_);
  prepare();
  if (penNull_) {
    if (brushHollow_) return;
    rectPath(c, left, top, w, h);
    fillWith(false);
    cairo_fill(c);
    return;
  }
  int32_t p = std::max(1, penWidth_);
  if (2 * p >= w || 2 * p >= h) {
    rectPath(c, left, top, w, h);
    fillWith(true);
    cairo_fill(c);
    return;
  }
  // With the even-odd rule the inner rectangle is a hole in the outer one, so that a single fill
  // paints just the frame.
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
  rectPath(c, left, top, w, h);
  rectPath(c, left + p, top + p, w - 2 * p, h - 2 * p);
  fillWith(true);
  cairo_fill(c);
  if (brushHollow_) return;
  rectPath(c, left + p, top + p, w - 2 * p, h - 2 * p);
  fillWith(false);
  cairo_fill(c);
}

bool K_linuxGdiSurface::fillPixels(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t rgb) {
  const double* m = transform_;
  // Accepts only a move by whole pixels; the bound on its size keeps the conversion to integers
  // within range. A refusal leaves the pixels untouched, and the caller draws through Cairo
  // instead.
  if (m[0] != 1 || m[1] != 0 || m[2] != 0 || m[3] != 1 || m[4] != std::floor(m[4]) || m[5] != std::floor(m[5]) ||
      std::fabs(m[4]) > kMaxSide || std::fabs(m[5]) > kMaxSide)
    return false;
  const int64_t dx = static_cast<int64_t>(m[4]), dy = static_cast<int64_t>(m[5]);
  // The sums are made in 64 bits, so that coordinates near the int32_t limits cannot wrap round
  // before they are cut to the surface and the clip.
  int64_t l = left + dx, t = top + dy, r = right + dx, b = bottom + dy;
  l = std::max<int64_t>(l, 0);
  t = std::max<int64_t>(t, 0);
  r = std::min<int64_t>(r, width_);
  b = std::min<int64_t>(b, height_);
  if (clipped_) {
    l = std::max<int64_t>(l, clip_[0]);
    t = std::max<int64_t>(t, clip_[1]);
    r = std::min<int64_t>(r, int64_t(clip_[0]) + clip_[2]);
    b = std::min<int64_t>(b, int64_t(clip_[1]) + clip_[3]);
  }
  // Nothing is visible, but the fill counts as done: false would send the caller to Cairo for no
  // result.
  if (r <= l || b <= t) return true;
  cairo_surface_t* surface = static_cast<cairo_surface_t*>(surface_);
  // Drawing Cairo still holds back has to land before the direct write, and Cairo has to hear of
  // the changed area after it.
  cairo_surface_flush(surface);
  // An opaque fill of an RGB24 surface stores the colour with a full alpha
  // byte.
  const uint32_t pixel = 0xFF000000u | (rgb & 0xFFFFFFu);
  // Rows are stride_ words apart, not width_; the padding at their end is not written.
  for (int64_t y = t; y < b; ++y)
    std::fill(&pixels_[size_t(y * stride_ + l)], &pixels_[size_t(y * stride_ + r)], pixel);
  cairo_surface_mark_dirty_rectangle(surface, int(l), int(t), int(r - l), int(b - t));
  return true;
}

// Unlike rectangle, this ignores the pen, so the brush covers the whole area up to right - 1 and
// bottom - 1.
void K_linuxGdiSurface::fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (right <= left || bottom <= top || brushHollow_) return;
  if (!brushPattern_ && fillPixels(left, top, right, bottom, brushRgb_)) return;
  cairo_t* c = cr(cairo_);
  prepare();
  rectPath(c, left, top, right - left, bottom - top);
  fillWith(false);
  cairo_fill(c);
}

void K_linuxGdiSurface::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  double w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  cairo_t* c = cr(cairo_);
  prepare();
  cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
  double p = penNull_ ? 0 : std::max(1, penWidth_);
  // The path runs along the middle of the pen, which keeps the outline inside the frame. For a box
  // of 10 with a pen of 2 the radius is 4, and the stroke covers from 3 to 5. A box no larger than
  // the pen in either direction draws nothing.
  double rx = std::max(0.0, (w - p) / 2), ry = std::max(0.0, (h - p) / 2);
  if (rx <= 0 || ry <= 0) return;
  // A unit circle is scaled into the ellipse. The restore comes before the stroke, because the
  // path keeps its shape while the line width would otherwise be scaled too, and unevenly.
  cairo_save(c);
  cairo_translate(c, left + w / 2, top + h / 2);
  cairo_scale(c, rx, ry);
  cairo_arc(c, 0, 0, 1, 0, 2 * 3.14159265358979323846);
  cairo_restore(c);
  if (!brushHollow_) {
    fillWith(false);
    // Keeps the path for the outline that follows.
    cairo_fill_preserve(c);
  }
  if (p > 0) {
    fillWith(true);
    cairo_set_line_width(c, p);
    cairo_stroke(c);
  }
  cairo_new_path(c);
}

void K_linuxGdiSurface::segments(const int32_t* xy, int32_t pointCount) {
  if (penNull_ || !xy || pointCount < 2) return;
  cairo_t* c = cr(cairo_);
  prepare();
  cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
  int32_t p = std::max(1, penWidth_);
  // Odd widths sit on pixel centres, as GDI's lines cover whole pixels;
  // each segment moves back half a pixel along itself, so that it covers
  // its first pixel and leaves out its last, as GDI's do.
  double o = p % 2 ? 0.5 : 0.0;
  // Steps by whole pairs, so an odd last point is ignored.
  for (int32_t i = 0; i + 1 < pointCount; i += 2) {
    double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * i + 2], y1 = xy[2 * i + 3];
    double length = std::hypot(x1 - x0, y1 - y0);
    // Two equal points have no direction, and the division below would be by zero.
    if (length <= 0) continue;
    // For (0, 3) to (10, 3) with a pen of 1, o is 0.5 and the shift is (0.5, 0): the line runs
    // from (0, 3.5) to (10, 3.5) and covers the pixels 0 to 9 of row 3.
    double bx = o * (x1 - x0) / length, by = o * (y1 - y0) / length;
    cairo_move_to(c, x0 + o - bx, y0 + o - by);
    cairo_line_to(c, x1 + o - bx, y1 + o - by);
  }
  cairo_set_line_width(c, p);
  // Butt caps end the line exactly at its end points; other caps would cover the last pixel again.
  cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
  fillWith(true);
  cairo_stroke(c);
}

void K_linuxGdiSurface::polygon(const int32_t* xy, int32_t pointCount) {
  if (!xy || pointCount < 2) return;
  cairo_t* c = cr(cairo_);
  prepare();
  cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
  // An odd outline sits on pixel centres, covering whole pixels as GDI's
  // does, instead of half of the pixels on each side of the edge.
  const double o = !penNull_ && std::max(1, penWidth_) % 2 ? 0.5 : 0.0;
  // The fill uses the same shifted path as the outline, so the two stay aligned; without a pen
  // there is no shift.
  cairo_move_to(c, xy[0] + o, xy[1] + o);
  for (int32_t i = 1; i < pointCount; ++i) cairo_line_to(c, xy[2 * i] + o, xy[2 * i + 1] + o);
  cairo_close_path(c);
  if (!brushHollow_) {
    fillWith(false);
    cairo_fill_preserve(c);
  }
  if (!penNull_) {
    fillWith(true);
    cairo_set_line_width(c, std::max(1, penWidth_));
    cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(c);
  }
  cairo_new_path(c);
}

void K_linuxGdiSurface::roundedBox(double x, double y, double width, double height, double radius) {
  if (width <= 0 || height <= 0) return;
  cairo_t* c = cr(cairo_);
  prepare();
  cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
  // Half of the shorter side is the most a corner can take: a box 20 by 10 with a radius of 8 gets
  // 5, and its short sides become half circles.
  double r = std::max(0.0, std::min(radius, std::min(width, height) / 2));
  if (!brushHollow_) {
    roundedPath(c, x, y, width, height, r);
    fillWith(false);
    cairo_fill(c);
  }
  if (penNull_ || penWidth_ <= 0) return;
  // The outline is inset by half its width, and its radius shrinks by the same amount. With a
  // radius of 5 and a pen of 2, the path has radius 4 at an inset of 1, so the stroke's outer edge
  // falls on the filled shape's edge.
  double p = std::min<double>(penWidth_, std::min(width, height) / 2);
  roundedPath(c, x + p / 2, y + p / 2, width - p, height - p, std::max(0.0, r - p / 2));
  cairo_set_line_width(c, p);
  fillWith(true);
  cairo_stroke(c);
}

void K_linuxGdiSurface::textOut(int32_t x, int32_t y, const std::string& utf8) {
  if (!font_ || utf8.empty()) return;
  cairo_t* c = cr(cairo_);
  prepare();
  cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
  setRgb(c, textRgb_);
  double baseline = textByBaseline_ ? y : y + font_->ascent();
  // Set once for all runs: cairo_show_text leaves the current point after the text it drew, and
  // the next run goes on from there on the same baseline.
  cairo_move_to(c, x, baseline);
  // Run by run, each in the face that has its characters.
  for (const K_linuxFont::Run& run : font_->runs(utf8)) {
    cairo_set_font_face(c, static_cast<cairo_font_face_t*>(run.font->cairoFace()));
    cairo_set_font_size(c, run.font->pixelSize());
    cairo_set_font_options(c, static_cast<const cairo_font_options_t*>(run.font->cairoOptions()));
    cairo_show_text(c, run.utf8.c_str());
  }
  if (font_->underline()) {
    // Both grow with the font and are at least one pixel. At 28 pixels the line is floor(2 + 0.5)
    // = 2 thick; a descent of 6 puts it 2 pixels below the baseline. The selected font decides,
    // even where a run used another face.
    double thickness = std::max(1.0, std::floor(font_->pixelSize() / 14 + 0.5));
    double below = std::max(1.0, std::floor(font_->descent() / 3.0 + 0.5));
    cairo_new_path(c);
    // A sharp edge keeps the thin line from blurring over two rows.
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(c, x, baseline + below, font_->advance(utf8), thickness);
    cairo_fill(c);
  }
  cairo_new_path(c);
}

// ---- Copies ---------------------------------------------------------------------------------------

void K_linuxGdiSurface::copyTo(K_linuxGdiSurface* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t sourceX, int32_t sourceY) {
  // A copy within one surface is refused, as reading and writing would overlap.
  if (!destination || destination == this || width <= 0 || height <= 0) return;
  cairo_surface_flush(static_cast<cairo_surface_t*>(surface_));
  cairo_t* c = cr(destination->cairo_);
  // Only the transform is dropped; the destination's clip is part of its context and still cuts
  // the copy.
  cairo_identity_matrix(c);
  cairo_new_path(c);
  cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  // The offset is where the source's own corner falls: to bring source column 5 to column 20 the
  // surface is laid at 15.
  cairo_set_source_surface(c, static_cast<cairo_surface_t*>(surface_), x - sourceX, y - sourceY);
  cairo_rectangle(c, x, y, width, height);
  cairo_fill(c);
  cairo_set_operator(c, CAIRO_OPERATOR_OVER);
}

void K_linuxGdiSurface::stretchTo(K_linuxGdiSurface* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                                  bool smooth) {
  if (!destination || destination == this || width <= 0 || height <= 0 || sourceWidth == 0 || sourceHeight == 0) return;
  cairo_surface_flush(static_cast<cairo_surface_t*>(surface_));
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(static_cast<cairo_surface_t*>(surface_));
  double sx = double(sourceWidth) / width, sy = double(sourceHeight) / height;
  cairo_matrix_t m;
  // Leads from destination to source. With x = 10, width = 20 and 40 source columns from 0, sx is
  // 2: column 10 reads 0 and the right edge, 30, reads 40. For a mirror, sourceX = 40 and
  // sourceWidth = -40 make sx -2, so that 10 reads 40 and 30 reads 0.
  cairo_matrix_init(&m, sx, 0, 0, sy, sourceX - x * sx, sourceY - y * sy);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  // Smoothing at the border reads beyond the surface; repeating the edge pixels keeps it from
  // blending with transparent ones.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_t* c = cr(destination->cairo_);
  cairo_identity_matrix(c);
  cairo_new_path(c);
  cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_set_source(c, pattern);
  cairo_rectangle(c, x, y, width, height);
  cairo_fill(c);
  cairo_set_operator(c, CAIRO_OPERATOR_OVER);
  cairo_pattern_destroy(pattern);
}

bool K_linuxGdiSurface::showInWindow(K_linuxWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                                     int32_t sourceX, int32_t sourceY) {
  K_linuxDisplay::Impl* impl = kLinuxDisplayImpl();
  if (!impl || !window) return false;
  // The visible part of the source.
  if (sourceX < 0) width += sourceX, x -= sourceX, sourceX = 0;
  // What is cut from the source moves the target by the same amount: sourceY = -5 with a height of
  // 20 at y = 10 becomes 15 rows at y = 15. The source is set to 0 last, as the other two steps
  // still need it.
  if (sourceY < 0) height += sourceY, y -= sourceY, sourceY = 0;
  width = std::min(width, width_ - sourceX);
  height = std::min(height, height_ - sourceY);
  // With nothing to show the call still succeeds; false is kept for a missing display, window or
  // image.
  if (width <= 0 || height <= 0) return true;
  flushedPixels();
  // The image only describes the existing memory, with its padded rows; no pixels are copied here.
  XImage* image = XCreateImage(impl->display, impl->visual, static_cast<unsigned>(impl->depth), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels_.get()), static_cast<unsigned>(width_),
                               static_cast<unsigned>(height_), 32, stride_ * 4);
  if (!image) return false;
  // The words are in this machine's order, blue first.
  image->byte_order = LSBFirst;
  // Made at the first use and kept in the display's state for later calls.
  if (!impl->gc) impl->gc = XCreateGC(impl->display, window, 0, nullptr);
  XPutImage(impl->display, window, impl->gc, image, sourceX, sourceY, x, y, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  // XDestroyImage frees the data along with the image, but this memory belongs to pixels_, so it
  // is detached first.
  image->data = nullptr;
  XDestroyImage(image);
  return true;
}

bool K_linuxGdiSurface::readWindowPixel(K_linuxWindowHandle window, int32_t x, int32_t y, uint32_t* out) {
  K_linuxDisplay::Impl* impl = kLinuxDisplayImpl();
  if (!impl || !window || !out || x < 0 || y < 0) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(impl->display, window, &attributes) || x >= attributes.width || y >= attributes.height)
    return false;
  XImage* image = XGetImage(impl->display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  auto channel = [](unsigned long value, unsigned long mask) {
    // An empty mask would keep the search for its lowest bit from ending, and leave a zero to
    // divide by.
    if (!mask) return 0u;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    unsigned long bits = mask >> shift;
    // Stretches the channel to 0 to 255 whatever its width: under the mask 0xF800, with five bits,
    // 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131.
    return static_cast<uint32_t>(((value & mask) >> shift) * 255 / bits);
  };
  *out = channel(pixel, impl->visual->red_mask) << 16 | channel(pixel, impl->visual->green_mask) << 8 |
         channel(pixel, impl->visual->blue_mask);
  return true;
}
