// The GDI drawing context: surfaces, pens and brushes, shapes, grids, text
// with the per-language font table, the clip and the world transforms.
#include "k/win32/k_win32_gdi_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_font_keys.h"
#include "k/pixmap/k_kvg_renderer_api.h"
#include "k/win32/linux/k_linux_fonts.h"
#include "k/win32/linux/k_linux_gdi_surface.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Grid edges therefore round the same way at negative positions.
int32_t roundHalfUp(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

// clang-format off
// The faces the Liberation fonts stand in for (metrically the same).
const struct { const char* face; const char* standsFor; } kStandIns[] = {
  {"Liberation Sans", "Arial"}, {"Liberation Mono", "Courier New"}, {"Liberation Serif", "Times New Roman"},
};
// clang-format on

const char* scoredName(const std::string& family) {
  for (const auto& standIn : kStandIns)
    if (family == standIn.face) return standIn.standsFor;
  return family.c_str();
}

// fontconfig's generic family of each family kind (Helvetica-like,
// Courier-like, Times-like).
const char* const kGenericOfKind[] = {"sans-serif", "monospace", "serif"};

bool has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// How well a face stands for the family kind; the face's style variants
// (weight 700 or more, italic; never underlined) add 0.00625 each.
double faceScore(const K_linuxFace& face, int kind, const std::vector<const K_linuxFace*>& variants) {
  // Example for kind 1: a swiss "Liberation Sans" is scored as "Arial" and gets 0.2 + 0.25 + 0.5 =
  // 0.95, and with all four styles 0.975.
  std::string name = scoredName(face.family);
  double score = 0;
  if (kind == 1) {
    if (face.pitchAndFamily == K_linuxFonts::kFamilySwiss) score += 0.2;
    if (has(name, "Helvetica") || has(name, "Arial") || has(name, "Tahoma")) score += 0.25;
    if (name == "Arial") score += 0.5;
  } else if (kind == 2) {
    if (face.pitchAndFamily == K_linuxFonts::kFamilyModern) score += 0.2;
    if (has(name, "Courier")) score += 0.25;
    if (name == "Courier New") score += 0.5;
  } else {
    if (face.pitchAndFamily == K_linuxFonts::kFamilyRoman) score += 0.2;
    if (has(name, "Times") || has(name, "Roman")) score += 0.25;
    if (has(name, "Times New Roman")) score += 0.5;
  }
  // Slots are 0 regular, 1 bold, 2 italic, 3 bold italic. Several weights in one slot count once,
  // so styles add at most 0.025 and mainly part families whose names score alike.
  bool seen[4] = {false, false, false, false};
  for (const K_linuxFace* v : variants) seen[(v->weight >= 700 ? 1 : 0) + (v->italic ? 2 : 0)] = true;
  for (bool s : seen)
    if (s) score += 0.00625;
  return score;
}

// The variant closest to the style: boldness 0.4 (0.3 for a weight above
// 700 when bold is wanted), italic 0.3, not underlined 0.3; the first best.
const K_linuxFace* bestStyleVariant(const std::vector<const K_linuxFace*>& variants, bool bold, bool italic) {
  const K_linuxFace* best = nullptr;
  double bestScore = 0;
  for (const K_linuxFace* v : variants) {
    // Example with bold upright wanted: weight 700 upright scores 1.0, weight 900 upright 0.9,
    // weight 400 upright 0.6. Weight counts more than slant: for bold italic, a bold upright face
    // (0.7) beats a regular italic one (0.6).
    double score = 0;
    if (bold) {
      if (v->weight == 700) score += 0.4;
      else if (v->weight > 700) score += 0.3;
    } else if (v->weight < 700) {
      score += 0.4;
    }
    if (v->italic == italic) score += 0.3;
    score += 0.3;
    if (score > bestScore) best = v, bestScore = score;
  }
  // Each variant scores at least 0.3, so best is null only for an empty list, and then the result
  // is null too.
  return best ? best : (variants.empty() ? nullptr : variants.front());
}

// Shared point buffer of the grid operations.
std::vector<glm::ivec2>& gridPoints(size_t need) {
  // The buffer grows and does not shrink, and it keeps the points of earlier calls. Users must
  // fill what they draw and pass their own count, not points.size(), and must be done with it
  // before the next call, which may move the storage.
  static std::vector<glm::ivec2> points;
  if (points.size() < need) points.resize(2 * need + 10);
  return points;
}

}  // namespace

K_win32GdiContext::K_win32GdiContext() = default;

K_win32GdiContext::~K_win32GdiContext() {
  // selectedFont_ is a borrowed pointer to a font owned by a record in fontTable_, so it is
  // dropped before the table is.
  selectedFont_ = nullptr;
  fontTable_.clear();
  surface_.reset();
  alive_ = 0;
}

// ---- Surfaces -------------------------------------------------------------------------------------

int K_win32GdiContext::prepareSurface(bool refuseNew, int32_t* outGeneration, int32_t* outPixelsPerInch,
                                      glm::ivec2 size, int32_t kind, bool exactSize, double displayScale) {
  // An existing surface is reused or refused here, not resized; reconfigure replaces it. With
  // 800x600 allocated, a request for 640x480 is served by narrowing usedSize_, unless exactSize is
  // set, in which case it answers 1.
  if (surface_) {
    bool sizeDiffers = allocatedSize_ != size;
    bool smaller = allocatedSize_.x < size.x || allocatedSize_.y < size.y;
    if (kind != kind_ || (sizeDiffers && (exactSize || smaller))) return 1;
    usedSize_ = size;
    if (outGeneration) *outGeneration = generation_;
    if (outPixelsPerInch) *outPixelsPerInch = pixelsPerInch_;
    return Ok;
  }
  if (refuseNew) return 1;
  // The font table remembers this number and is rebuilt when it differs, so a new surface has to
  // get a new one.
  ++generation_;
  if (kind == 2) {
    U_LOG(u"K_win32GdiContext: the OpenGL diagnostic surface is not made");
    return 1;
  }
  if (kind != 0 && kind != 1) return 1;
  // The surface is at least one pixel each way, while allocatedSize_ below keeps a requested 0, so
  // that a repeated 0x0 request with exactSize still compares equal and is reused.
  surface_.reset(K_linuxGdiSurface::create(std::max(size.x, 1), std::max(size.y, 1)));
  if (!surface_) {
    if (outPixelsPerInch) *outPixelsPerInch = 0;
    return 1;
  }
  pixelsPerInch_ = roundHalfUp(kScreenPixelsPerInch * displayScale);
  kind_ = kind;
  allocatedSize_ = glm::ivec2(std::max(size.x, 0), std::max(size.y, 0));
  usedSize_ = allocatedSize_;
  surface_->setTextByBaseline(kind == 0);
  initialDrawingState();
  transformIndex_ = 0;
  transforms_[0] = Transform();
  if (outGeneration) *outGeneration = generation_;
  if (outPixelsPerInch) *outPixelsPerInch = pixelsPerInch_;
  return Ok;
}

// The colour and pen setters skip the surface when the value equals the remembered one, so fields
// and surface must be brought to the same state together here. The fill is remembered with full
// alpha because alpha 0 means a hollow brush to setFillColor.
void K_win32GdiContext::initialDrawingState() {
  textColor_ = 0;
  surface_->setTextColor(0);
  selectedFont_ = nullptr;
  selectedFamily_ = nullptr;
  surface_->selectFont(nullptr);
  fillColor_ = 0xFF000000u;
  brushMade_ = true;
  gradientBrush_ = false;
  surface_->setSolidBrush(0);
  penColor_ = 0;
  penWidth_ = 0;
  surface_->setPen(0, 0);
}

// Keeps the context if its surface fits the request, else swaps in a new one. Only the generation
// and the language are carried over; clip, transforms, fonts and colours start afresh and must be
// set again by the caller.
int K_win32GdiContext::reconfigure(bool refuseNew, K_win32GdiContext** context, int32_t* outGeneration,
                                   int32_t* outPixelsPerInch, glm::ivec2 size, int32_t kind, bool exactSize,
                                   double displayScale) {
  if (!context) return 1;
  K_win32GdiContext* old = *context;
  // Passing true for refuseNew limits the old context to the reuse path: it may answer for the
  // surface it has, but does not make one.
  if (old && old->prepareSurface(true, outGeneration, outPixelsPerInch, size, kind, exactSize, displayScale) == Ok)
    return Ok;
  if (refuseNew) return 1;
  auto* fresh = new K_win32GdiContext();
  // prepareSurface adds one, so the first context reports generation 0 and a replacement reports
  // the old number plus one, which tells the caller that the surface changed.
  fresh->generation_ = old ? old->generation_ : -1;
  fresh->language_ = old ? old->language_ : nullptr;
  if (fresh->prepareSurface(false, outGeneration, outPixelsPerInch, size, kind, exactSize, displayScale) != Ok) {
    delete fresh;
    return 1;
  }
  // The old context goes only once the new one is ready, so after a failure *context still points
  // to the old one with its surface. After success, other copies of the old pointer are dead.
  delete old;
  *context = fresh;
  return Ok;
}

// Switching off resets the surface's matrix but leaves the transform stack alone, so switching on
// again brings the current transform back.
int K_win32GdiContext::setAdvancedMode(bool advanced) {
  if (!surface_) return 1;
  advanced_ = advanced;
  applyTransform();
  return Ok;
}

int K_win32GdiContext::setTextByBaseline(bool baseline) {
  if (!surface_) return 1;
  surface_->setTextByBaseline(baseline);
  return Ok;
}

// Lends the surface's pixels to outView, for kind 1 only. The loan lasts until releasePixels, and
// a second flush before that answers 1. Width and height are those of the used part, but rows lie
// stride_ apart in the allocated surface, so step by stride_, not by width.
int K_win32GdiContext::flush(K_pixmap* outView) {
  if (!surface_ || kind_ != 1 || locked_ || !outView) return 1;
  outView->pixels_ = surface_->flushedPixels();
  outView->width_ = std::max(usedSize_.x, 0);
  outView->height_ = std::max(usedSize_.y, 0);
  outView->stride_ = surface_->stride();
  locked_ = true;
  return Ok;
}

int K_win32GdiContext::releasePixels(K_pixmap* view) {
  if (!surface_ || kind_ != 1 || !locked_) return 1;
  // The borrower may have written to the pixels directly, which the surface cannot notice by
  // itself, so it is told here. The view loses its pointer so that it cannot be used after the
  // loan.
  surface_->markDirty();
  locked_ = false;
  if (view) view->pixels_ = nullptr;
  return Ok;
}

int K_win32GdiContext::blitTo(K_win32GdiContext* destination, int32_t x, int32_t y) {
  return blitRegionTo(destination, x, y, usedSize_.x, usedSize_.y, 0, 0);
}

int K_win32GdiContext::blitRegionTo(K_win32GdiContext* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                                    int32_t sourceX, int32_t sourceY) {
  if (!drawable() || !destination || !destination->drawable()) return 1;
  surface_->copyTo(destination->surface_.get(), x, y, width, height, sourceX, sourceY);
  return Ok;
}

int K_win32GdiContext::stretchTo(K_win32GdiContext* destination, glm::ivec4 d, glm::ivec4 s, bool colourOnColour) {
  if (!drawable() || !destination || !destination->drawable()) return 1;
  // The surface's last parameter has the opposite sense of colourOnColour, hence the negation.
  surface_->stretchTo(destination->surface_.get(), d.x, d.y, d.z, d.w, s.x, s.y, s.z, s.w, !colourOnColour);
  return Ok;
}

int K_win32GdiContext::showInWindow(K_linuxWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                                    int32_t sourceX, int32_t sourceY) {
  if (!drawable()) return 1;
  return surface_->showInWindow(window, x, y, width, height, sourceX, sourceY) ? Ok : 1;
}

// ---- Pens, brushes, text colour ---------------------------------------------------------------------

int K_win32GdiContext::setFillColor(uint32_t argb) {
  if (!drawable()) return 1;
  // The gradient flag is part of the test because a pattern brush has no single colour to compare;
  // after a gradient the solid brush is set anew.
  if (argb == fillColor_ && brushMade_ && !gradientBrush_) return Ok;
  if (argbAlpha(argb) != 0) surface_->setSolidBrush(argb);
  else surface_->setHollowBrush();
  fillColor_ = argb;
  brushMade_ = true;
  gradientBrush_ = false;
  return Ok;
}

int K_win32GdiContext::setFillGradient(uint32_t colour1, uint32_t colour2, glm::ivec2 position, glm::ivec2 size,
                                       int32_t type) {
  // Type -1 is plain colour1, 0 runs along x and 1 along y; other types answer 1 and leave the
  // brush as it was.
  if (type == -1) return setFillColor(colour1);
  if (type == 0) return setGradientBrush(colour1, colour2, position.x, size.x, false);
  if (type == 1) return setGradientBrush(colour1, colour2, position.y, size.y, true);
  return 1;
}

int K_win32GdiContext::setGradientBrush(uint32_t colour1, uint32_t colour2, int32_t origin, int32_t length,
                                        bool vertical) {
  // One colour is made for each pixel of the run, so length is also the size of the array: a run
  // of 200 pixels makes 200 colours, laid out from origin. The upper bound keeps that array small.
  if (!drawable() || length <= 0 || length > 65536) return 1;
  std::vector<uint32_t> colours(static_cast<size_t>(length));
  fillArgbGradient(colours.data(), length, colour1, colour2);
  surface_->setPatternBrush(colours.data(), length, vertical, origin);
  fillColor_ = kNoFill;
  brushMade_ = true;
  gradientBrush_ = true;
  return Ok;
}

int K_win32GdiContext::setPen(uint32_t argb, int32_t width) {
  if (!drawable()) return 1;
  if (argb == penColor_ && width == penWidth_) return Ok;
  surface_->setPen(argb, width);
  penColor_ = argb;
  penWidth_ = width;
  return Ok;
}

int K_win32GdiContext::clearPen() {
  if (!drawable()) return 1;
  if (penWidth_ == -1) return Ok;
  surface_->setNullPen();
  // Width -1 marks "no pen". A later setPen with a width of 0 or more then differs from the
  // remembered state and reaches the surface, even for colour 0.
  penWidth_ = -1;
  penColor_ = 0;
  return Ok;
}

int K_win32GdiContext::setTextColor(uint32_t argb) {
  if (!drawable()) return 1;
  if (argb == textColor_) return Ok;
  surface_->setTextColor(argb);
  textColor_ = argb;
  return Ok;
}

// ---- Shapes ------------------------------------------------------------------------------------------

int K_win32GdiContext::drawRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!drawable()) return 1;
  // An empty or negative size draws nothing and still counts as success. The surface takes
  // corners, not sizes, hence the sums; drawEllipse and fillRect do the same.
  if (width > 0 && height > 0) surface_->rectangle(x, y, x + width, y + height);
  return Ok;
}

int K_win32GdiContext::fillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!drawable()) return 1;
  if (width > 0 && height > 0) surface_->fillRect(x, y, x + width, y + height);
  return Ok;
}

int K_win32GdiContext::drawEllipse(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!drawable()) return 1;
  if (width > 0 && height > 0) surface_->ellipse(x, y, x + width, y + height);
  return Ok;
}

int K_win32GdiContext::drawLines(const glm::ivec2* points, int32_t count) {
  // Two points make one separate line, so an odd count is refused: 4 points are two lines that
  // need not touch.
  if (!drawable() || count % 2 != 0) return 1;
  if (count < 2 || !points) return Ok;
  // An ivec2 is two 32-bit integers side by side, so the array can be read as x, y, x, y. The
  // count stays the number of points, not of integers.
  surface_->segments(&points[0].x, count);
  return Ok;
}

int K_win32GdiContext::drawPolygon(const glm::ivec2* points, int32_t count) {
  if (!drawable()) return 1;
  if (count < 2 || !points) return Ok;
  surface_->polygon(&points[0].x, count);
  return Ok;
}

// columns and rows count the lines, not the cells: 4 column lines enclose 3 cells across. Flagged
// cells are painted first so that the grid lines end up on top of them.
int K_win32GdiContext::drawGrid(int32_t x0, int32_t y0, double cw, double rh, int32_t columns, int32_t rows,
                                glm::ivec2 origin, glm::ivec2 size, const int32_t* cellFlags) {
  if (!drawable()) return 1;
  if (columns < 0 || rows < 0) return 1;
  if (cellFlags && columns > 1 && rows > 1) {
    for (int32_t r = 0; r + 1 < rows; ++r)
      for (int32_t c = 0; c + 1 < columns; ++c) {
        // The flags lie row by row with columns - 1 to a row: with 4 column lines, the cell at row
        // 1, column 2 is flag 3 * 1 + 2 = 5.
        if (!cellFlags[(columns - 1) * r + c]) continue;
        // Each edge is rounded from the grid's origin instead of adding up rounded widths, so
        // errors do not pile up: a cell width of 10.4 puts edges at 0, 10, 21 and 31. The lines
        // below use the same formula and so meet the cells exactly.
        int32_t left = roundHalfUp(x0 + c * cw), top = roundHalfUp(y0 + r * rh);
        int32_t right = roundHalfUp(x0 + (c + 1) * cw), bottom = roundHalfUp(y0 + (r + 1) * rh);
        surface_->rectangle(left, top, right, bottom);
      }
  }
  // Two points for each line: 4 column lines and 3 row lines need 14.
  size_t need = 2 * static_cast<size_t>(columns + rows);
  std::vector<glm::ivec2>& points = gridPoints(need);
  size_t n = 0;
  for (int32_t i = 0; i < columns; ++i) {
    int32_t x = roundHalfUp(x0 + i * cw);
    points[n++] = glm::ivec2(x, origin.y);
    points[n++] = glm::ivec2(x, origin.y + size.y);
  }
  for (int32_t j = 0; j < rows; ++j) {
    int32_t y = roundHalfUp(y0 + j * rh);
    points[n++] = glm::ivec2(origin.x, y);
    points[n++] = glm::ivec2(origin.x + size.x, y);
  }
  if (n >= 2) surface_->segments(&points[0].x, static_cast<int32_t>(n));
  return Ok;
}

int K_win32GdiContext::drawGridCell(int32_t x0, int32_t y0, double cw, double rh, int32_t column, int32_t row,
                                    bool fill) {
  if (!drawable()) return 1;
  // Rounds as drawGrid does, so a cell redrawn alone falls on the lines of the full grid.
  int32_t left = roundHalfUp(x0 + column * cw), top = roundHalfUp(y0 + row * rh);
  int32_t right = roundHalfUp(x0 + (column + 1) * cw), bottom = roundHalfUp(y0 + (row + 1) * rh);
  if (fill) surface_->rectangle(left, top, right, bottom);
  std::vector<glm::ivec2>& points = gridPoints(8);
  // Four separate lines of two points each, which is why each corner appears twice.
  const glm::ivec2 edges[8] = {{left, top},     {right, top},   {right, top},   {right, bottom},
                               {right, bottom}, {left, bottom}, {left, bottom}, {left, top}};
  std::copy(std::begin(edges), std::end(edges), points.begin());
  surface_->segments(&points[0].x, 8);
  return Ok;
}

int K_win32GdiContext::drawRoundedBox(double x, double y, double width, double height, double radius) {
  if (!drawable()) return 1;
  surface_->roundedBox(x, y, width, height, radius);
  return Ok;
}

// ---- Text -------------------------------------------------------------------------------------------

int32_t K_win32GdiContext::charsetForLanguage(U_symbol* language) {
  // clang-format off
  const struct { const U_symbolConstant& language; int32_t charset; } kCharsets[] = {
    {S::ja, 128}, {S::ru, 204}, {S::zhHant, 136}, {S::zhHans, 134}, {S::ko, 129}, {S::tr, 162}, {S::pl, 238},
    {S::vi, 163},
  };
  // clang-format on
  for (const auto& entry : kCharsets)
    if (entry.language.get() == language) return entry.charset;
  return 0;
}

void K_win32GdiContext::buildFontTable() {
  // The selected font belongs to a record about to be freed, so the context and the surface both
  // let go of it before the table is cleared.
  selectedFont_ = nullptr;
  selectedFamily_ = nullptr;
  if (surface_) surface_->selectFont(nullptr);
  fontTable_.clear();
  // Marked as built before the early return below: without faces the table stays empty, and
  // refreshFontTable does not search again until the generation or the language changes.
  fontTableGeneration_ = generation_;
  fontTableLanguage_ = language_;
  fontTableBuilt_ = true;
  std::vector<K_linuxFace> faces = K_linuxFonts::faces(K_linuxFonts::languageOfCharset(charsetForLanguage(language_)));
  if (faces.empty()) return;
  // Families in order, each with its variants.
  std::vector<std::vector<const K_linuxFace*>> families;
  for (const K_linuxFace& face : faces) {
    // Only neighbouring faces are grouped, so this counts on the list keeping a family's faces
    // together. The groups point into faces, which must not change while they are in use; the
    // records later copy the face they keep.
    if (families.empty() || families.back().front()->family != face.family) families.emplace_back();
    families.back().push_back(&face);
  }
  const char* fontconfigLanguage = K_linuxFonts::languageOfCharset(charsetForLanguage(language_));
  for (int kind = 1; kind <= 3; ++kind) {
    // Faces that score alike (the Noto CJK faces cover Japanese and Chinese
    // alike, all with the same styles) go by fontconfig's preference for the
    // language, as the desktop system's own faces of a character set would:
    // a Japanese document in the Japanese face, a Chinese one in a Chinese.
    const std::vector<std::string> preferred =
        K_linuxFonts::preferredFamilies(kGenericOfKind[kind - 1], fontconfigLanguage);
    // The position in fontconfig's list, lower being better. A family not listed gets the list's
    // size and so comes after all listed ones.
    auto rank = [&](const std::string& family) {
      return static_cast<size_t>(std::find(preferred.begin(), preferred.end(), family) - preferred.begin());
    };
    const std::vector<const K_linuxFace*>* best = nullptr;
    double bestScore = -1;
    size_t bestRank = SIZE_MAX;
    for (const auto& family : families) {
      double score = faceScore(*family.front(), kind, family);
      // Scores are sums of fractions that may differ in the last bits, so a difference within 1e-9
      // counts as a tie. A tie goes to the better rank, and on equal rank the earlier family
      // stays.
      if (score > bestScore + 1e-9) {
        best = &family, bestScore = score, bestRank = rank(family.front()->family);
      } else if (score > bestScore - 1e-9) {
        size_t r = rank(family.front()->family);
        if (r < bestRank) best = &family, bestRank = r;
      }
    }
    for (const K_fontKey& entry : K_fontKeys::kTable) {
      if (entry.familyClass != kind) continue;
      auto record = std::make_shared<FontRecord>();
      // best is set by now: there is at least one family, and scores start at 0, above the initial
      // -1.
      const K_linuxFace* variant = bestStyleVariant(*best, entry.bold, entry.slanted);
      record->face = *variant;
      record->faceName = variant->family;
      record->bold = variant->weight >= 700;
      record->italic = variant->italic;
      record->score = bestScore;
      fontTable_[entry.key.get()] = record;
    }
  }
}

void K_win32GdiContext::refreshFontTable() {
  if (!fontTableBuilt_ || fontTableGeneration_ != generation_ || fontTableLanguage_ != language_) buildFontTable();
}

// Finds the family's record, then the font for the size and underline in that record's cache,
// opening it on a miss. A failure answers 1 and leaves the former selection in place, unless the
// refresh has just dropped it.
int K_win32GdiContext::selectFont(U_symbol* family, bool underline, double sizePoints) {
  if (!drawable() || !family) return 1;
  refreshFontTable();
  // The null test matters: selectedFont_ is cleared when its font is freed, while the remembered
  // size and underline may still match.
  if (selectedFont_ && family == selectedFamily_ && underline == selectedUnderline_ && sizePoints == selectedSize_)
    return Ok;
  auto found = fontTable_.find(family);
  std::shared_ptr<FontRecord> record;
  if (found != fontTable_.end()) {
    record = found->second;
  } else {
    // A family that is not a key itself is mapped to one, and the key's record is then stored
    // under the family too. Both names share one record and its cached fonts, and the next call
    // finds it directly.
    U_symbol* key = fontKeyFromName(family);
    auto byKey = key ? fontTable_.find(key) : fontTable_.end();
    if (byKey == fontTable_.end()) return 1;
    record = byKey->second;
    fontTable_[family] = record;
  }
  auto& cache = underline ? record->underlined : record->plain;
  // Sizes are told apart to a hundredth of a point: 10 and 10.004 both give 1000 and share a font.
  int32_t sizeKey = roundHalfUp(sizePoints * 100);
  auto cached = cache.find(sizeKey);
  const K_linuxFont* font = cached != cache.end() ? cached->second.get() : nullptr;
  if (!font) {
    // lfHeight = -MulDiv(size x 100, ppi, 7200): the em in whole pixels.
    int64_t pixels = (int64_t(sizeKey) * pixelsPerInch_ + 3600) / 7200;
    std::unique_ptr<K_linuxFont> made(
        K_linuxFont::open(record->face, static_cast<double>(std::max<int64_t>(pixels, 1)), underline));
    if (!made) return 1;
    // A full cache is emptied as a whole. The new font is already open, so a failed open costs no
    // cached ones, and selectedFont_ is cleared if it was among them. The surface gets the new
    // font just below, before anything is drawn.
    if (cache.size() >= kMaxSizesPerStyle) {
      for (auto& entry : cache)
        if (entry.second.get() == selectedFont_) selectedFont_ = nullptr;
      cache.clear();
    }
    font = made.get();
    cache[sizeKey] = std::move(made);
  }
  surface_->selectFont(font);
  selectedFont_ = font;
  selectedFamily_ = family;
  selectedUnderline_ = underline;
  selectedSize_ = sizePoints;
  return Ok;
}

std::string K_win32GdiContext::faceNameOf(U_symbol* key) {
  refreshFontTable();
  auto found = fontTable_.find(key);
  return found == fontTable_.end() ? std::string() : found->second->faceName;
}

// Being const, it does not refresh the table as faceNameOf does, and counts what is there now. An
// unknown key gives 0.
size_t K_win32GdiContext::cachedFontCount(U_symbol* key, bool underline) const {
  auto found = fontTable_.find(key);
  if (found == fontTable_.end()) return 0;
  return underline ? found->second->underlined.size() : found->second->plain.size();
}

int K_win32GdiContext::drawText(int32_t x, int32_t y, const char16_t* text, int32_t count) {
  if (!drawable() || !text || count < 0) return 1;
  // Text drawn before any font was chosen uses Helvetica at 10 points, and that stays selected
  // afterwards.
  if (!selectedFont_ && selectFont(S::Helvetica.get(), false, 10) != Ok) return 1;
  surface_->textOut(x, y, U_string::toUtf8String(text, static_cast<size_t>(count)));
  return Ok;
}

int K_win32GdiContext::measureText(double* outInkStart, double* outInkEnd, double* outAdvance, const char16_t* text,
                                   int32_t max) {
  if (!drawable() || !text || pixelsPerInch_ <= 0) return 1;
  if (!selectedFont_ && selectFont(S::Helvetica.get(), false, 10) != Ok) return 1;
  // A negative max stands for the whole text, up to its end.
  size_t n = max < 0 ? SIZE_MAX : static_cast<size_t>(max);
  // The font measures in pixels and callers work in points: 96 pixels at 96 pixels per inch are 72
  // points. The ink is reported as running from 0 to the advance, without the glyphs' side
  // bearings.
  double width = selectedFont_->advance(U_string::toUtf8String(text, n)) * 72.0 / pixelsPerInch_;
  if (outInkStart) *outInkStart = 0;
  if (outInkEnd) *outInkEnd = width;
  if (outAdvance) *outAdvance = width;
  return Ok;
}

int K_win32GdiContext::textMetrics(double* outAscent, double* outDescent, double* outMaxCharWidth,
                                   double* outInternalLeading) {
  // Unlike drawText and measureText, this does not pick a default font: without a selected one it
  // answers 1.
  if (!drawable() || !selectedFont_ || pixelsPerInch_ <= 0) return 1;
  double toPoints = 72.0 / pixelsPerInch_;
  double descent = selectedFont_->descent() * toPoints;
  if (outDescent) *outDescent = descent;
  // As high as the accents over capitals (Ё, Å, É) reach where that is
  // above the em less the descent: a line box without room for them has
  // them cut off on a window's first line.
  if (outAscent) *outAscent = std::max(selectedSize_ - descent, selectedFont_->ascent() * toPoints);
  if (outMaxCharWidth) *outMaxCharWidth = selectedFont_->maxCharWidth() * toPoints;
  if (outInternalLeading) *outInternalLeading = selectedFont_->internalLeading() * toPoints;
  return Ok;
}

// ---- Clip and transforms -------------------------------------------------------------------------------

int K_win32GdiContext::setClipRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Clips do not nest: a second rectangle is refused until clearClip, and clearClip without a clip
  // answers 1, so the two calls have to come in pairs.
  if (!drawable() || clipSet_) return 1;
  surface_->setClipRect(x, y, width, height);
  clipSet_ = true;
  return Ok;
}

int K_win32GdiContext::clearClip() {
  if (!drawable() || !clipSet_) return 1;
  surface_->clearClip();
  clipSet_ = false;
  return Ok;
}

void K_win32GdiContext::transformMatrix(double out[6]) const {
  const Transform& t = transforms_[transformIndex_];
  // Example: angle 90 and scale 2 give c = 0 and s = 2, so the point (1, 0) lands at (0, 2) from
  // the origin, which is downwards on the screen.
  double a = t.angle * kPi / 180, c = std::cos(a) * t.scale, s = std::sin(a) * t.scale;
  // The frame turns clockwise on the screen (y down), as translate moves
  // along it; all four terms carry the scale.
  out[0] = c, out[1] = s, out[2] = -s, out[3] = c, out[4] = t.x, out[5] = t.y;
}

void K_win32GdiContext::applyTransform() {
  if (!surface_) return;
  if (!advanced_) {
    surface_->resetWorldTransform();
    return;
  }
  double m[6];
  transformMatrix(m);
  surface_->setWorldTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

int K_win32GdiContext::pushTransform() {
  if (!transformsUsable() || transformIndex_ + 1 >= kTransformCount) return 1;
  // The new level starts as a copy, so drawing looks the same until it is changed, and
  // popTransform brings the former state back. A full stack answers 1 and pushes nothing, so that
  // call must not be matched by a pop.
  Transform previous = transforms_[transformIndex_];
  transforms_[++transformIndex_] = previous;
  applyTransform();
  return Ok;
}

int K_win32GdiContext::popTransform() {
  // The bottom level cannot be popped.
  if (!transformsUsable() || transformIndex_ == 0) return 1;
  --transformIndex_;
  applyTransform();
  return Ok;
}

int K_win32GdiContext::resetTransform() {
  if (!transformsUsable()) return 1;
  // Clears the current level only; the levels below it keep their values. resetTransforms drops
  // the whole stack.
  transforms_[transformIndex_] = Transform();
  applyTransform();
  return Ok;
}

int K_win32GdiContext::resetTransforms() {
  if (!transformsUsable()) return 1;
  transformIndex_ = 0;
  transforms_[0] = Transform();
  applyTransform();
  return Ok;
}

int K_win32GdiContext::translate(double dx, double dy) {
  if (!transformsUsable()) return 1;
  Transform& t = transforms_[transformIndex_];
  double a = t.angle * kPi / 180;
  // The step is turned and scaled by the current transform first, so it runs along the turned
  // axes: at 90 degrees and scale 2, translate(10, 0) adds 20 to y and nothing to x beyond
  // rounding error.
  t.x += t.scale * (dx * std::cos(a) - dy * std::sin(a));
  t.y += t.scale * (dx * std::sin(a) + dy * std::cos(a));
  applyTransform();
  return Ok;
}

int K_win32GdiContext::rotate(double degrees) {
  if (!transformsUsable()) return 1;
  // The origin stays where it is, so the turn is about the current origin. To turn about another
  // point, translate there first.
  transforms_[transformIndex_].angle += degrees;
  applyTransform();
  return Ok;
}

int K_win32GdiContext::scale(double factor) {
  if (!transformsUsable()) return 1;
  // Factors multiply, 2 and then 3 making 6. Offsets already made are kept, and only later
  // translate calls are stretched by the new scale.
  transforms_[transformIndex_].scale *= factor;
  applyTransform();
  return Ok;
}
