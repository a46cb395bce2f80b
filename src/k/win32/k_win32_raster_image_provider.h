// K_win32RasterImageProvider: the desktop platform's raster image service.
// It answers the platform's rasterImage, rasterImageSize and the forgetting
// of bad names (the platform computes the image's key first): image files
// of the application folder are decoded once (with their "_alpha"
// companion) and kept; vector drawings (.kvg files, or drawing maps written
// inline, keyed by their identifier) are rendered into a GDI context of its
// own at each size asked for, small ones at twice the size, kept per key
// with their generation, and dropped when the owner key (the language)
// changes or a key's line weighs too much. Names that failed are remembered
// until forgotten. Names with ".." parts or an absolute path are refused as
// unreadable files. It is also the vector renderer those drawings are drawn
// through. The pixmaps it answers stay its own. UI thread only.
//
// A drawing map: kvg (the commands), width and height (the design size, 72
// by default; the height is the number of drawing units per image height),
// backgroundColor (opaque, no alpha) or antialiasColor (the colour under an
// alpha-masked drawing, black by default), opacity, generation, identifier.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

#include "k/pixmap/k_kvg_renderer_api.h"
#include "k/pixmap/k_pixmap.h"
#include "k/pixmap/k_pixmap_loader.h"
#include "u/value/u_val.h"

class K_platformApi;
class K_win32GdiContext;

class K_win32RasterImageProvider : public K_kvgRendererApi {
 public:
  // Loads the icon "textures/vdl_icon.png" of the application folder.
  explicit K_win32RasterImageProvider(K_platformApi* platform);
  ~K_win32RasterImageProvider() override;
  K_win32RasterImageProvider(const K_win32RasterImageProvider&) = delete;
  K_win32RasterImageProvider& operator=(const K_win32RasterImageProvider&) = delete;

  // The image (a file name symbol or a drawing map) under its key: a raster
  // file at its natural size, a drawing at the size (doubled up to 128 on
  // both sides) for the owner key. 1 when it cannot be had.
  int rasterImage(const U_val& image, U_symbol* key, glm::ivec2 size, K_pixmap** out, bool* outHasAlpha,
                  const U_val& ownerKey);
  // A raster file's size, or a drawing map's design size (72 x 72 by
  // default); 1 for anything else.
  int rasterImageSize(const U_val& image, glm::ivec2* outSize);
  // The name may be tried again.
  void forgetRasterImage(U_symbol* name);
  // The drawing into a new pixmap of the size (the caller frees it).
  int renderDrawing(U_map* drawing, glm::ivec2 size, K_pixmap* out, bool* outHasAlpha);

  // ---- What tests read ------------------------------------------------------------------
  const K_pixmap& icon() const { return icon_; }
  bool isBadName(U_symbol* name) const { return badNames_.count(name) != 0; }
  // Drawings rendered so far, and the renderings kept under the key.
  int32_t renderCount() const { return renderCount_; }
  size_t drawingLineLength(U_symbol* key) const;
  // How often a request failed at once on a remembered bad name.
  int32_t badNameHits() const { return badNameHits_; }

  // ---- The vector renderer (into the provider's own context) ---------------------------------
  double pixelsPerInch() override;
  int setFillColor(uint32_t argb) override;
  int setTextColor(uint32_t rgb) override;
  int measureText(double* outLeft, double* outRight, double* outAdvance, const char16_t* text, int32_t count) override;
  int drawText(int32_t x, int32_t y, const char16_t* text, int32_t count) override;
  int selectFont(U_symbol* fontKey, int32_t variant, double sizePoints) override;
  int fontMetrics(int32_t* outAscent, int32_t* outLeading) override;
  int saveState() override;
  int restoreState() override;
  int translate(double dx, double dy) override;
  int rotate(double degrees) override;
  int scale(double factor) override;
  int circle(int32_t cx, int32_t cy, int32_t radius) override;
  int rect(int32_t x, int32_t y, int32_t w, int32_t h) override;
  int grid(int32_t x0, int32_t y0, double dx, double dy, int32_t columns, int32_t rows, glm::ivec2 origin,
           glm::ivec2 extent, const int32_t* cellFlags) override;
  int gridCell(int32_t x0, int32_t y0, double dx, double dy, int32_t column, int32_t row, bool filled) override;
  int polygon(const glm::ivec2* points, int32_t count) override;
  int lines(const glm::ivec2* points, int32_t count) override;
  int noStroke() override;
  int setStroke(uint32_t rgb, int32_t width) override;

  // A name that stays inside the application folder: no ".." part, no root.
  static bool isSafeRelativeName(const char16_t* name);

 private:
  struct Entry {
    K_pixmap pixmap;
    bool hasAlpha = false;
    int32_t generation = -1;
  };
  using Line = std::vector<Entry>;

  int rasterFile(U_symbol* name, K_pixmap** out, bool* outHasAlpha);
  // The drawing map of a .kvg file, read and decoded; 1 (the name bad) when
  // it cannot be read or does not begin with a map.
  int readDrawingFile(U_symbol* name, U_val* out);
  void freeLine(Line* line);
  void freeDrawings();

  K_platformApi* platform_;
  std::unordered_map<U_symbol*, Entry> files_;
  std::unordered_set<U_symbol*> badNames_;
  std::unordered_map<U_symbol*, Line> drawings_;
  U_symbol* ownerKey_ = nullptr;
  K_pixmapLoader loader_;
  K_pixmap icon_;
  K_win32GdiContext* context_ = nullptr;
  int32_t renderCount_ = 0;
  int32_t badNameHits_ = 0;
};
