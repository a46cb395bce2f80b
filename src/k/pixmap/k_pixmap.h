// K_pixmap: an uncompressed image of 32-bit colours (0xAARRGGBB, see
// k_argb.h) in memory, with the software drawing operations on it, the
// built-in 5 x 8 font, the digest, and the image codecs that turn files into
// pixmaps and back.
//
// The record is a plain value, copied freely: pixel (x, y) lives at
// pixels_ + y * stride_ + x, row 0 is the top, stride_ >= width_. A pixmap
// owns its pixels only when a creating operation made it (newPixmap, newCopy,
// the decoders, scaledCopy); it is freed exactly once with freePixmap, and
// copies of the record and views (records pointing into another pixmap's
// pixels with its stride) never free anything. An empty pixmap has width 0,
// height 0 and no pixels.
//
// Drawing never fails loudly and never allocates: coordinates, lengths and
// rectangles outside the pixmap are clipped, an unknown mode does nothing, a
// pixmap without pixels is left alone. The operation's pixmap is its first
// argument; the record is taken by value-like reference, the pixels it points
// to are what changes. Modes of the fills and lines: 1 blend over
// (blendArgbOver), 2 saturated add, 3 set.
#pragma once

#include <cstdint>

#include "k/session/k_sha1.h"

class K_pixmap {
 public:
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t* pixels_ = nullptr;
  int32_t stride_ = 0;

  // Images from outside larger than this on a side, or with more pixels than
  // kMaxPixels, are refused before any pixel memory is taken.
  static constexpr int32_t kMaxSide = 16384;
  static constexpr int64_t kMaxPixels = int64_t(256) << 20;
  static bool sizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
  }

  // ---- Creation, copies and access (k_pixmap.cpp) ----------------------------------
  // w x h pixels, all 0, stride w: one more live pixmap. Empty (and not
  // counted) when a side is 0 or less, the size is beyond sizeAllowed, or the
  // memory cannot be had.
  static K_pixmap newPixmap(int32_t width, int32_t height);
  // Frees the pixels (if any, one live pixmap less) and empties the record.
  static void freePixmap(K_pixmap* pixmap);
  // A new pixmap of the visible pixels, stride = width; empty for an empty source.
  static K_pixmap newCopy(const K_pixmap& src);
  // The pixel's address; the first pixel's for coordinates outside the image.
  static uint32_t* pixelAt(const K_pixmap& p, int32_t x, int32_t y);
  // The rectangle clipped to the pixmap, sharing its stride; empty when
  // nothing of it is inside.
  static K_pixmap clippedView(const K_pixmap& p, int32_t x, int32_t y, int32_t w, int32_t h);
  static int32_t liveCount();
  static int32_t peakLiveCount();

  // ---- Fills (k_pixmap_fill.cpp) ----------------------------------------------------
  static void fill(const K_pixmap& p, uint32_t colour);
  static void fillWithMode(const K_pixmap& p, uint32_t colour, int mode);
  // Column x is painted when (period + x - offset) % period < stripeWidth
  // (truncating remainder). Nothing for a period of 0.
  static void fillVerticalStripes(const K_pixmap& p, uint32_t colour, int mode, int32_t stripeWidth, int32_t offset,
                                  int32_t period);
  // Row i covers (i + 1) * width / height pixels, from the left when side is
  // 2, else against the right edge. Modes 2 and 3 only.
  static void fillTriangleWideBottom(const K_pixmap& p, uint32_t colour, int mode, int side);
  // Row i covers (height - i) * width / height pixels.
  static void fillTriangleWideTop(const K_pixmap& p, uint32_t colour, int mode, int side);
  // Kind 4: a triangle pointing down in the upper half; others: pointing up
  // in the lower half. Modes 2 and 3 only.
  static void fillCenteredTriangle(const K_pixmap& p, uint32_t colour, int mode, int kind);
  // Row i of n: mixArgb(bottom, top, 255 i / (n - 1)), alpha of top.
  static void fillVerticalGradient(const K_pixmap& p, uint32_t top, uint32_t bottom);
  // Each row the colour darkened by a factor running from `from` to `to`
  // along (row / rows) ^ power; a negative power runs the curve from the bottom.
  static void fillFadeGradient(const K_pixmap& p, uint32_t colour, double from, double to, double power);
  // Yellow, a black inset rectangle, two red quarters in it: the missing picture.
  static void fillPlaceholderPattern(const K_pixmap& p);

  // ---- Lines (k_pixmap_fill.cpp) ----------------------------------------------------
  // Mode 2 adds with addArgbSaturated(pixel, colour): the pixels take the
  // colour's alpha.
  static void drawHorizontalLine(const K_pixmap& p, uint32_t colour, int32_t x, int32_t y, int32_t length, int mode);
  // Dash 2 draws the even positions counted from the first drawn pixel,
  // dash 3 the odd ones, anything else all of them.
  static void drawVerticalLine(const K_pixmap& p, uint32_t colour, int32_t x, int32_t y, int32_t length, int mode,
                               int dash);
  static void setVerticalLine(const K_pixmap& p, uint32_t colour, int32_t x, int32_t y, int32_t length);

  // ---- One pixmap into another (k_pixmap_draw.cpp) -----------------------------------
  // The source's size placed at x, y in the destination, clipped to it.
  static void copyTo(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y);
  // Mode 1 blends non-zero source pixels over, 2 adds them
  // (addArgbSaturated(dst, src)), 3 copies, 4 copies the non-zero ones.
  static void drawTo(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y, int mode);
  // Modes 6 (amount AND a mask source), 7 (dimmed blend), 8 and 9
  // (brighten), 10 (mix), 11 (scaled add).
  static void drawFilteredTo(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y, uint32_t amount, int mode);
  // A quarter turn clockwise: source (sx, sy) lands at (h - 1 - sy, sx) of
  // the area at x, y; the colour is painted on the non-zero source pixels.
  static void drawFilteredRotatedTo(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y, uint32_t colour);
  // Nearest-neighbour scaling by num / den with its top-left corner at x, y.
  static void drawScaledTo(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y, int32_t num, int32_t den);

  // ---- Alpha and brightness (k_pixmap_fill.cpp) ------------------------------------------
  // Every pixel becomes the colour's red, green and blue with alpha = its brightness.
  static void toAlphaMask(const K_pixmap& p, uint32_t colour);
  // Over the overlap from the top-left corners, the target's alpha becomes
  // the mask's brightness (times the factor, rounded half up).
  static void takeAlphaFrom(const K_pixmap& mask, const K_pixmap& target);
  static void takeScaledAlphaFrom(const K_pixmap& mask, const K_pixmap& target, double factor);
  static void setAlpha(uint32_t alpha, const K_pixmap& p);
  // Alpha = min(255, amount + brightness).
  static void setAlphaFromBrightness(const K_pixmap& p, uint32_t amount);
  // Brightness raised to the power, hue kept; nothing for a power of exactly 1.
  static void applyBrightnessPower(const K_pixmap& p, double power);

  // ---- The built-in font (k_pixmap_font.cpp) ------------------------------------------
  // Codes 32 to 255 (code page 1252) have glyphs, any other code draws the
  // box of 127. Colour 0 draws nothing; each answers the advance in pixels.
  static int drawGlyph(const K_pixmap& p, int32_t x, int32_t y, uint32_t code, uint32_t colour);
  // The font has one size: size is ignored.
  static int drawChar(const K_pixmap& p, int32_t x, int32_t y, int size, uint32_t code, uint32_t colour);
  // Turned a quarter turn clockwise (reads downwards).
  static int drawGlyphRotated(const K_pixmap& p, int32_t x, int32_t y, uint32_t code, uint32_t colour);
  // The decimal digits of a value >= 0 downwards from y, each step the
  // previous digit's advance + 1; answers the sum of the steps. A negative
  // value draws its magnitude after a minus sign.
  static int drawIntegerRotated(const K_pixmap& p, int32_t x, int32_t y, int32_t value, uint32_t colour);

  // ---- Digest (k_pixmap.cpp) -------------------------------------------------------
  // SHA-1 of width, height and the visible pixels, as 32-bit little-endian words.
  static K_sha1Digest shaFromPixmap(const K_pixmap& p);

  // ---- Image codecs (k_image_codecs.cpp and the k_image_*.cpp of each format) ------------
  // All answer Ok or 1, give results through out-parameters and leave them
  // alone on failure; the caller frees a produced pixmap with freePixmap and
  // a produced byte buffer with delete[].
  // Format codes, as the image files' type codes of the design.
  static constexpr int kFormatJpeg = 0x0425;
  static constexpr int kFormatPng = 0x042A;
  static constexpr int kFormatPsd = 0x0439;
  static constexpr int kFormatTiff = 0x042E;
  // Decodes file bytes of the format into BGRA with row 0 at the top.
  static int newPixmapFromImageFile(int format, const uint8_t* bytes, uint32_t length, K_pixmap* out);
  static int convertJpegToPixmap(const uint8_t* bytes, uint32_t length, K_pixmap* out);
  static int newPixmapFromPng(const uint8_t* bytes, uint32_t length, K_pixmap* out);
  // Encodes JPEG, PNG, PSD or TIFF; a view whose stride differs from its
  // width is refused (copy it with newCopy first). JPEG quality 99; PNG, PSD
  // and TIFF keep the alpha, losslessly.
  static int newImageFileFromPixmap(const K_pixmap& p, int format, uint8_t** outBytes, uint32_t* outLength);
  static int convertPixmapToJpeg(const K_pixmap& p, uint8_t** outBytes, uint32_t* outLength);
  static int newPngFromPixmap(const K_pixmap& p, uint8_t** outBytes, uint32_t* outLength);
  // A new w x h pixmap resampled bilinearly (stride must equal width).
  static int scaledCopy(const K_pixmap& p, int32_t width, int32_t height, K_pixmap* out);
  // Raw pixels, no header, top row first. Kinds: 1 rgb (opaque), 2 argb,
  // 3 bgra, 4 rgba, 5 abgr.
  static int newPixmapFromRaw(int kind, const uint8_t* bytes, uint32_t length, int32_t width, int32_t height,
                              K_pixmap* out);
  // A square raw image: length / bytes-per-pixel must be n x n.
  static int newPixmapFromRawFile(int kind, const uint8_t* bytes, uint32_t length, K_pixmap* out);
  // Decodes by the extension at the end of the name, in any letter case:
  // .jpg .png .psd .tif and the raw .rgb .argb .bgra .rgba .abgr; 1 for any
  // other name.
  static int newPixmapFromStdFile(const uint8_t* bytes, uint32_t length, K_pixmap* out, const char16_t* filename);
  // The format code (or -raw kind) the name's extension selects; 0 for none.
  static int formatOfFilename(const char16_t* filename);

  // ---- Built-in self-tests (k_pixmap_self_tests.cpp) -------------------------------------
  static int testShaFromPixmap();
  static int testNewPixmapFromRawFile();
  static int testConvertJpegToPixmapSimple();
  static int testConvertPixmapToJpegChecksArguments();
  static int testConvertPixmapToJpegConvertsSimpleImage();
  static int testPixmapScaling();
  static int testPixmapJpegConversionsRoundtrip();
};

// Starts the image library the renderer's texture loader uses (DevIL and
// ILU), on the first call only; the pixmap codecs need no start.
void initImageCodecs();
