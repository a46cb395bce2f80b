// The PDF back end's boxes: backgrounds, borders, rounded corners, and the
// background images inside them (raster files through the platform's raster
// image service, inline drawings through the vector face), with one PDF
// image per distinct pixmap of a document.
#include <algorithm>
#include <cmath>

#include "k/dom/k_haru_dom.h"
#include "k/files/k_file.h"
#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A match makes imageFromPixmap reuse an image already in the document, so every word of the
// digest has to agree.
bool sameDigest(const K_sha1Digest& a, const K_sha1Digest& b) {
  return std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words));
}

// The corner radius counts only when every side has the same style of none,
// 2 or 3.
bool radiusApplies(uint32_t styles) { return styles == 0 || styles == 0x02020202u || styles == 0x03030303u; }

// Side 0 is the lowest byte: in 0x02030001 side 0 has style 1 and side 2 has style 3. The sides
// run top, right, bottom, left, as in the width and colour arrays.
uint8_t sideStyle(uint32_t styles, int side) { return static_cast<uint8_t>(styles >> (8 * side)); }

// A raster file: a symbol whose extension is not kvg.
bool isRasterFileName(const U_val& image) {
  // The last dot decides, so a.kvg.png is a raster file; a name without a dot counts as one too.
  if (!image.isSymbol()) return false;
  const char16_t* name = image.getSymbolZ()->name_;
  const char16_t* dot = nullptr;
  for (const char16_t* c = name; c && *c; ++c)
    if (*c == u'.') dot = c;
  return !(dot && K_file::isKvgExtension(dot + 1));
}

double mapNumber(U_map* map, const U_symbolConstant& key, double fallback) {
  double number = 0;
  if (map->valAtKey(key.get()).doublePermissive(&number) == Ok) return number;
  return fallback;
}

}  // namespace

// ---- Images ---------------------------------------------------------------------------------------

HPDF_Image K_haruDom::imageFromPixmap(const K_pixmap& pixmap) {
  if (!state_.document || pixmap.width_ <= 0 || pixmap.height_ <= 0 || !pixmap.pixels_) return nullptr;
  K_sha1Digest sha = K_pixmap::shaFromPixmap(pixmap);
  for (const CachedImage& cached : imageCache_)
    if (sameDigest(cached.sha, sha)) return cached.image;
  // 64-bit sizes: a pixmap near the largest allowed still fits.
  const int64_t width = pixmap.width_, height = pixmap.height_;
  // Three bytes per pixel: alpha is dropped here, so an image with transparency has to be composed
  // onto a colour first, as rasterBackground does.
  std::vector<uint8_t> bytes(static_cast<size_t>(width * height * 3));
  size_t at = 0;
  for (int64_t y = 0; y < height; ++y) {
    // stride_ counts pixels, not bytes, and may differ from the width, so each row's start is
    // worked out from it.
    const uint32_t* row = pixmap.pixels_ + y * pixmap.stride_;
    for (int64_t x = 0; x < width; ++x) {
      uint32_t p = row[x];
      // Red, green, blue is the order HPDF_CS_DEVICE_RGB reads: 0xFF804020 is stored as 80, 40,
      // 20.
      bytes[at++] = static_cast<uint8_t>(p >> 16);
      bytes[at++] = static_cast<uint8_t>(p >> 8);
      bytes[at++] = static_cast<uint8_t>(p);
    }
  }
  HPDF_Image image = HPDF_LoadRawImageFromMem(state_.document, bytes.data(), static_cast<HPDF_UINT>(width),
                                              static_cast<HPDF_UINT>(height), HPDF_CS_DEVICE_RGB, 8);
  // A failed load is not cached, so the next box with the same pixmap tries again.
  if (image) imageCache_.push_back(CachedImage{sha, image});
  return image;
}

HPDF_Image K_haruDom::rasterBackground(const K_borderRenderOp& op, const U_val& image) {
  if (!platform_) return nullptr;
  K_pixmap* pixmap = nullptr;
  bool hasAlpha = false;
  U_val owner = language_ ? U_val(language_) : U_val();
  if (platform_->rasterImage(image, image, op.size, &pixmap, &hasAlpha, owner) != Ok || !pixmap) return nullptr;
  if (!hasAlpha) return imageFromPixmap(*pixmap);
  // The page has no alpha here: the image is seen over the box's background.
  K_pixmap composed = K_pixmap::newPixmap(pixmap->width_, pixmap->height_);
  if (!composed.pixels_) return nullptr;
  // The backdrop is made opaque so that no pixel of the composed image depends on alpha. The
  // colour becomes part of the pixels, so one image over two background colours can need two PDF
  // images.
  K_pixmap::fill(composed, op.backgroundColor | 0xFF000000u);
  K_pixmap::drawTo(*pixmap, composed, 0, 0, 1);
  HPDF_Image result = imageFromPixmap(composed);
  // Freeing is fine at this point because imageFromPixmap has packed the pixels into its own
  // buffer.
  K_pixmap::freePixmap(&composed);
  return result;
}

// ---- Boxes ------------------------------------------------------------------------------------------

void K_haruDom::fillRectangle(double x, double y, double w, double h, uint32_t argb) {
  // Colour has to be applied before the path begins: PDF allows no colour operators between
  // building a path and painting it.
  setFill(argb);
  applyState();
  rectanglePath(x, y, w, h);
  HPDF_Page_Fill(state_.page);
}

// During a paged render the box is only copied into kept_, and Ok says nothing about painting.
// drawKept later calls drawBorder directly with a shifted copy, possibly once for each page the
// box touches.
int K_haruDom::addBorderRenderOp(const K_borderRenderOp& op) {
  if (keeping_ && state_.page) {
    KeptOp kept;
    kept.kind = KeptOp::Box;
    kept.border = op;
    keep(std::move(kept));
    return Ok;
  }
  return drawBorder(op);
}

int K_haruDom::drawBorder(const K_borderRenderOp& op) {
  if (!state_.page) return 1;
  // What of the box the clip leaves.
  int32_t left = std::max(op.position.x, op.clipPosition.x);
  // A box from 100 to 150 under a clip from 120 to 320 leaves 120 to 150. When nothing is left,
  // the function returns before any image is fetched.
  int32_t top = std::max(op.position.y, op.clipPosition.y);
  int32_t right = std::min(op.position.x + op.size.x, op.clipPosition.x + op.clipSize.x);
  int32_t bottom = std::min(op.position.y + op.size.y, op.clipPosition.y + op.clipSize.y);
  if (right <= left || bottom <= top) return Ok;
  HPDF_Image image = nullptr;
  U_val drawing;
  // A background image is looked up only for an op that carries this object's own canvas and a
  // style; other boxes still get their colour and borders.
  if (op.canvas && op.canvas == canvas_ && op.style) {
    const U_val& value = op.style->backgroundImageData;
    if (isRasterFileName(value)) {
      image = rasterBackground(op, value);
    } else {
      U_LOG(u"backgroundImageDataStyle = ~p", value);
      // A map without a kvg array leaves drawing unset, and then no background image is painted.
      if (value.isMap() && value.getMapZ()->arrayAtKey(S::kvg.get())) drawing = value;
    }
  }
  // Only the clip is cut down. The painters below still use the box's full rectangle, so borders
  // and image keep their places when a page break cuts through the box. The restore at the end
  // lifts the clip again, so no return may come between the two.
  clipTo(left, top, right - left, bottom - top);
  double radius = radiusApplies(op.borderStyles) ? op.radius : 0;
  if (radius < 1) paintSquareBox(op, image, drawing);
  else paintRoundedBox(op, radius, image, drawing);
  restore();
  return Ok;
}

// Each layer covers the ones before it: background colour, image, outer borders, then inner
// borders.
void K_haruDom::paintSquareBox(const K_borderRenderOp& op, HPDF_Image image, const U_val& drawing) {
  const double x = op.position.x, y = op.position.y, w = op.size.x, h = op.size.y;
  if (op.backgroundColor >> 24) fillRectangle(x, y, w, h, op.backgroundColor);
  paintBackgroundImage(op, image, drawing);
  const int32_t* b = op.borderWidths;
  auto painted = [&](int side) { return b[side] > 0 && sideStyle(op.borderStyles, side) != 0; };
  // Each side spans the whole edge, so they overlap at the corners and the later one wins: the
  // right side takes the top right corner, the bottom takes the bottom right, and the left takes
  // both of its own.
  if (painted(0)) fillRectangle(x, y, w, b[0], op.borderColors[0]);
  if (painted(1)) fillRectangle(x + w - b[1], y, b[1], h, op.borderColors[1]);
  if (painted(2)) fillRectangle(x, y + h - b[2], w, b[2], op.borderColors[2]);
  if (painted(3)) fillRectangle(x, y, b[3], h, op.borderColors[3]);
  const int32_t* in = op.innerBorderWidths;
  const uint32_t* inColor = op.innerBorderColors;
  // Inner borders lie against the inside of the outer widths: in a box 100 wide with outer borders
  // of 2, the top inner strip starts at (2, 2) and is 96 wide.
  if (in[0] > 0) fillRectangle(x + b[3], y + b[0], w - b[3] - b[1], in[0], inColor[0]);
  if (in[1] > 0) fillRectangle(x + w - b[1] - in[1], y + b[0], in[1], h - b[0] - b[2], inColor[1]);
  if (in[2] > 0) fillRectangle(x + b[3], y + h - b[2] - in[2], w - b[3] - b[1], in[2], inColor[2]);
  if (in[3] > 0) fillRectangle(x + b[3], y + b[0], in[3], h - b[0] - b[2], inColor[3]);
}

// The outline is a single stroked path, so side 0's width and colour serve for all four sides.
// drawBorder comes here only with a radius of at least 1.
void K_haruDom::paintRoundedBox(const K_borderRenderOp& op, double r, HPDF_Image image, const U_val& drawing) {
  HPDF_Page page = state_.page;
  const double k = kPointsPerDot;
  const double x = op.position.x, y = op.position.y, w = op.size.x, h = op.size.y;
  auto px = [k](double v) { return static_cast<HPDF_REAL>(v * k); };
  auto py = [k](double v) { return static_cast<HPDF_REAL>(-v * k); };
  // Corner centres with the arcs around them, clockwise from straight up.
  struct Corner {
    double cx, cy, from, to;
  };
  const Corner corners[4] = {{x + w - r, y + r, 0, 90},
                             {x + w - r, y + h - r, 90, 180},
                             {x + r, y + h - r, 180, 270},
                             {x + r, y + r, 270, 360}};
  setFill(op.backgroundColor);
  setLineWidth(op.borderWidths[0] * k);
  setStrokeColour(op.borderColors[0]);
  applyState();
  if (op.backgroundColor >> 24) {
    // The octagon cuts each corner off along a diagonal, and the wedges then fill out to the
    // curve. In a box 100 wide with radius 10 the top right cut runs from (90, 0) to (100, 10),
    // and the wedge around (90, 10) covers the sliver outside it.
    const double octagon[8][2] = {{x + r, y},         {x + w - r, y}, {x + w, y + r}, {x + w, y + h - r},
                                  {x + w - r, y + h}, {x + r, y + h}, {x, y + h - r}, {x, y + r}};
    HPDF_Page_MoveTo(page, px(octagon[0][0]), py(octagon[0][1]));
    for (int i = 1; i < 8; ++i) HPDF_Page_LineTo(page, px(octagon[i][0]), py(octagon[i][1]));
    HPDF_Page_ClosePath(page);
    HPDF_Page_Fill(page);
    for (const Corner& c : corners) {
      HPDF_Page_MoveTo(page, px(c.cx), py(c.cy));
      HPDF_Page_Arc(page, px(c.cx), py(c.cy), static_cast<HPDF_REAL>(r * k), static_cast<HPDF_REAL>(c.from),
                    static_cast<HPDF_REAL>(c.to));
      HPDF_Page_ClosePath(page);
    }
    HPDF_Page_Fill(page);
  }
  const double t = op.borderWidths[0];
  if (t > 0) {
    // A stroke spreads evenly to both sides of its path, so the path is inset by half the width to
    // keep the outer edge on the box. With radius 10 and width 4 the arc radius is 8 and the line
    // covers 6 to 10 from the corner's centre. The clamp matters for borders wider than twice the
    // radius: radius 3 and width 8 would give -1.
    const double half = t / 2, inner = std::max(r - half, 0.0);
    // The outline's straight edges run between the arcs, inset by half the width.
    HPDF_Page_MoveTo(page, px(x + r), py(y + half));
    HPDF_Page_LineTo(page, px(x + w - r), py(y + half));
    // The arc starts just where the top edge ended: its centre is r below the box's top and its
    // radius r - half, which leaves half.
    HPDF_Page_Arc(page, px(corners[0].cx), py(corners[0].cy), static_cast<HPDF_REAL>(inner * k), 0, 90);
    HPDF_Page_LineTo(page, px(x + w - half), py(y + h - r));
    HPDF_Page_Arc(page, px(corners[1].cx), py(corners[1].cy), static_cast<HPDF_REAL>(inner * k), 90, 180);
    HPDF_Page_LineTo(page, px(x + r), py(y + h - half));
    HPDF_Page_Arc(page, px(corners[2].cx), py(corners[2].cy), static_cast<HPDF_REAL>(inner * k), 180, 270);
    HPDF_Page_LineTo(page, px(x + half), py(y + r));
    HPDF_Page_Arc(page, px(corners[3].cx), py(corners[3].cy), static_cast<HPDF_REAL>(inner * k), 270, 360);
    HPDF_Page_ClosePath(page);
    HPDF_Page_Stroke(page);
  }
  paintBackgroundImage(op, image, drawing);
}

// Raster image and drawing share the same placement and differ only in where their size comes from
// and how they are painted. If both were given, the image would win.
void K_haruDom::paintBackgroundImage(const K_borderRenderOp& op, HPDF_Image image, const U_val& drawing) {
  if (!image && !drawing.isMap()) return;
  U_map* map = drawing.isMap() ? drawing.getMapZ() : nullptr;
  K_backgroundPlacementInput in;
  if (image) {
    in.imageSize = glm::dvec2(HPDF_Image_GetWidth(image), HPDF_Image_GetHeight(image));
  } else {
    // Scaling by 1000 before rounding keeps three decimals of the drawing's size: 12.3456 becomes
    // 12346. A missing width or height counts as 0.
    in.imageSize =
        glm::dvec2(std::round(mapNumber(map, S::width, 0) * 1000), std::round(mapNumber(map, S::height, 0) * 1000));
  }
  // This is the full box, not its clipped part, so a page break does not move or resize the image.
  in.boxSize = op.size;
  for (int i = 0; i < 4; ++i) in.borders[i] = op.borderWidths[i];
  in.pixelsPerInch = kDotsPerInch;
  if (op.style) {
    in.sizeMode = op.style->backgroundImageSizeMode;
    in.size = glm::dvec2(op.style->backgroundImageSize[0], op.style->backgroundImageSize[1]);
    in.position = glm::dvec2(op.style->backgroundImagePosition[0], op.style->backgroundImagePosition[1]);
    in.positionFlags = op.style->backgroundImagePositionFlags;
  }
  K_backgroundPlacement placed = placeBackgroundImage(in);
  const double x = op.position.x + placed.position.x, y = op.position.y + placed.position.y;
  const double w = placed.size.x, h = placed.size.y;
  if (image) {
    // HPDF_Page_DrawImage takes the lower left corner, which is y + h when counting downward: y
    // 100 and h 50 give -36 points.
    HPDF_Page_DrawImage(state_.page, image, static_cast<HPDF_REAL>(x * kPointsPerDot),
                        static_cast<HPDF_REAL>(-(y + h) * kPointsPerDot), static_cast<HPDF_REAL>(w * kPointsPerDot),
                        static_cast<HPDF_REAL>(h * kPointsPerDot));
    return;
  }
  uint32_t background = 0xFFFFFFFFu;
  if (const char16_t* text = K_file::fieldText(map->valAtKey(S::backgroundColor.get())))
    argbFromHexText(&background, text);
  // The backdrop is filled before the origin moves, because x and y are still measured from the
  // outer origin.
  fillRectangle(x, y, w, h, background | 0xFF000000u);
  // The floor of 1 keeps the division below from blowing up on a zero or negative height.
  const double designHeight = std::max(mapNumber(map, S::height, 72), 1.0);
  // Taken before the save, so the closing loop undoes this save as well as any the drawing left
  // open. Taken after it, the moved origin would leak into whatever is painted next.
  const int32_t depth = state_.depth;
  HPDF_Page_GSave(state_.page);
  ++state_.depth;
  HPDF_Page_Concat(state_.page, 1, 0, 0, 1, static_cast<HPDF_REAL>(x * kPointsPerDot),
                   static_cast<HPDF_REAL>(-y * kPointsPerDot));
  // The scale is placed dots per design unit: a drawing 72 high placed 300 dots high gets about
  // 4.17. The drawing is handed this object to draw on, with its corner now at the origin.
  drawKvg(this, U_val(map->arrayAtKey(S::kvg.get())), false, h / designHeight, 1,
          glm::ivec2(static_cast<int32_t>(w), static_cast<int32_t>(h)));
  // Groups the drawing left open close with it.
  while (state_.depth > depth) restore();
}
