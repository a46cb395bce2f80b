// The raster image provider: image files, drawings rendered through the GDI
// context, their caches and the names that failed.
#include "k/win32/k_win32_raster_image_provider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "k/files/k_file.h"
#include "k/files/k_file_text.h"
#include "k/pixmap/k_argb.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_gdi_context.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int32_t kDefaultDesignSize = 72;
// Both sides must be within this limit for doubling: 128 x 128 is rendered at 256 x 256, while 129
// x 20 stays as asked.
constexpr int32_t kDoubleUpTo = 128;
// Weight is counted in units of 2500 pixels, at least 1 per rendering. A 64 x 64 rendering weighs
// 4096 / 2500 = 1, a 144 x 144 one weighs 8 and so exceeds the limit by itself.
constexpr int32_t kLineWeightLimit = 7;
constexpr uint32_t kFailedDrawing = 0xFF0000FF;

// The extension of the name's last part (after its last dot), or null.
const char16_t* extensionOf(const char16_t* name) {
  const char16_t* dot = nullptr;
  for (const char16_t* c = name; *c; ++c) {
    // A separator discards any dot seen before it, so "a.b/c" has no extension. A name ending in a
    // dot yields an empty text, not null.
    if (*c == u'/' || *c == u'\\') dot = nullptr;
    else if (*c == u'.') dot = c;
  }
  return dot ? dot + 1 : nullptr;
}

bool isDrawingFile(U_symbol* name) { return K_file::isKvgExtension(extensionOf(name->name_)); }

// The trace of a name already known to be missing goes to standard error:
// standard output carries the console's answers, which a mark in the
// middle of a print would corrupt for whoever reads them.
void writeMark(const char* mark) {
  std::fputs(mark, stderr);
  std::fflush(stderr);
}

// A null map, an absent key and a value that cannot be read as an integer all give the fallback.
int32_t intAt(U_map* map, U_symbol* key, int32_t fallback) {
  int32_t value = 0;
  return map && map->intAtKeyPermissive(key, &value) == Ok ? value : fallback;
}

double doubleAt(U_map* map, U_symbol* key, double fallback) {
  double value = 0;
  return map && map->doubleAtKeyPermissive(key, &value) == Ok ? value : fallback;
}

// The colour of a hexadecimal text under the key; 1 when absent or invalid.
int colourAt(U_map* map, U_symbol* key, uint32_t* out) {
  const char16_t* text = map ? map->wcsAtKey(key) : nullptr;
  return text ? argbFromHexText(out, text) : 1;
}

}  // namespace

bool K_win32RasterImageProvider::isSafeRelativeName(const char16_t* name) {
  if (!name || !*name || name[0] == u'/' || name[0] == u'\\') return false;
  // For a one-character name this reads the terminator, so the access stays in range.
  if (name[1] == u':') return false;
  std::u16string_view text(name);
  size_t start = 0;
  // The bound is inclusive so that the empty part after a trailing separator is handled too: for
  // "a/" the last pass starts at 2, the text's size, which substr still accepts.
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"/\\", start);
    if (end == std::u16string_view::npos) end = text.size();
    // Only a whole part equal to ".." refuses the name: "a/../b" fails, "a..b/c" passes.
    if (text.substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return true;
}

K_win32RasterImageProvider::K_win32RasterImageProvider(K_platformApi* platform)
    : platform_(platform), context_(new K_win32GdiContext()) {
  loader_.init();
  loader_.setPlatform(platform);
  // The directory has to be set before loadAll below, since the icon's name is relative to it.
  // Without a platform the provider still exists, but readDrawingFile then fails for every name.
  if (platform && platform->appDirectoryPath()) loader_.setDirectory(platform->appDirectoryPath());
  const char16_t* names[] = {u"textures/vdl_icon.png"};
  const uint32_t flags[] = {K_pixmapLoader::kAtMost1024};
  loader_.setFilenames(names, 1);
  loader_.setFlags(flags, 1);
  loader_.loadAll();
  loader_.getPixmap(0, &icon_);
}

K_win32RasterImageProvider::~K_win32RasterImageProvider() {
  for (auto& file : files_) K_pixmap::freePixmap(&file.second.pixmap);
  freeDrawings();
  delete context_;
}

// Pixels are released explicitly, entry by entry, before the vector is emptied. Any K_pixmap
// pointer that rasterImage handed out from this line is dead afterwards.
void K_win32RasterImageProvider::freeLine(Line* line) {
  for (Entry& entry : *line) K_pixmap::freePixmap(&entry.pixmap);
  line->clear();
}

void K_win32RasterImageProvider::freeDrawings() {
  for (auto& line : drawings_) freeLine(&line.second);
  drawings_.clear();
}

size_t K_win32RasterImageProvider::drawingLineLength(U_symbol* key) const {
  // Looks up with find rather than the index operator, which would add an empty line for an
  // unknown key.
  auto found = drawings_.find(key);
  return found == drawings_.end() ? 0 : found->second.size();
}

// Lifts only the mark of failure. Files and renderings already cached under the name stay as they
// are, so this does not make a changed file load again.
void K_win32RasterImageProvider::forgetRasterImage(U_symbol* name) { badNames_.erase(name); }

// The cache is asked first, then the failed names, and only then the disk. Both outcomes are
// remembered, so a name reaches the loader once until forgetRasterImage clears a failure. Lookups
// go by the symbol's pointer, not its text.
int K_win32RasterImageProvider::rasterFile(U_symbol* name, K_pixmap** out, bool* outHasAlpha) {
  auto cached = files_.find(name);
  if (cached != files_.end()) {
    if (out) *out = &cached->second.pixmap;
    if (outHasAlpha) *outHasAlpha = cached->second.hasAlpha;
    return Ok;
  }
  if (badNames_.count(name)) {
    ++badNameHits_;
    writeMark("D@");
    return 1;
  }
  Entry entry;
  // The name check comes first and short-circuits: a refused name never reaches the loader, but is
  // recorded as bad like a file that failed to load.
  if (!isSafeRelativeName(name->name_) || loader_.loadFile(name->name_, &entry.pixmap, &entry.hasAlpha) != Ok) {
    badNames_.insert(name);
    U_LOG(u"Adding to badfilenamesmap: ~p", U_val(name));
    return 1;
  }
  // The answer points into the map's own element. References to elements of an unordered_map
  // survive rehashing, so the pointer stays good while other files are added.
  Entry& stored = files_[name] = entry;
  if (out) *out = &stored.pixmap;
  if (outHasAlpha) *outHasAlpha = stored.hasAlpha;
  return Ok;
}

int K_win32RasterImageProvider::readDrawingFile(U_symbol* name, U_val* out) {
  U_val drawing;
  if (platform_ && isSafeRelativeName(name->name_)) {
    char16_t* pathname = K_pathname::newAppRelativePathname(*platform_, name->name_);
    char16_t* text = pathname ? K_fileText::newDecodedFileText(*platform_, pathname, 0) : nullptr;
    // Without a platform, a usable name or readable text, drawing keeps its initial value, which
    // is not a map, and so ends in the same failure branch below as text of the wrong kind.
    if (text) drawing = U::read(text);
    delete[] text;
    delete[] pathname;
  }
  if (!drawing.isMap()) {
    badNames_.insert(name);
    return 1;
  }
  *out = drawing;
  return Ok;
}

// Raster files leave early through rasterFile and ignore size and owner key. Drawings are looked
// up in the line of their key by rendered size, then by generation; on a miss the line may be
// emptied for its weight, and the drawing is rendered and appended.
int K_win32RasterImageProvider::rasterImage(const U_val& image, U_symbol* key, glm::ivec2 size, K_pixmap** out,
                                            bool* outHasAlpha, const U_val& ownerKey) {
  if (!key) return 1;
  if (image.isSymbol() && !isDrawingFile(image.getSymbolZ())) return rasterFile(image.getSymbolZ(), out, outHasAlpha);
  if (!image.isSymbol() && !image.isMap()) return 1;
  if (!ownerKey.isSymbol()) return 1;
  // Renderings belong to one owner key at a time, and renderDrawing uses ownerKey_ as the
  // context's language. The key must therefore be updated, and the old renderings dropped, before
  // the lookup.
  if (ownerKey.getSymbolZ() != ownerKey_) {
    ownerKey_ = ownerKey.getSymbolZ();
    freeDrawings();
  }
  if (size.x <= 0 || size.y <= 0) return 1;
  bool isFile = image.isSymbol();
  U_map* inlineMap = isFile ? nullptr : image.getMapZ();
  int32_t generation = 0;
  bool hasGeneration = inlineMap && inlineMap->intAtKeyPermissive(S::generation.get(), &generation) == Ok;
  glm::ivec2 renderSize = size;
  if (size.x <= kDoubleUpTo && size.y <= kDoubleUpTo) renderSize *= 2;
  Line& line = drawings_[key];
  int32_t weight = 0;
  for (Entry& entry : line) {
    // Entries are compared with the size after doubling: a request for 32 x 32 matches a 64 x 64
    // rendering.
    if (entry.pixmap.width_ == renderSize.x && entry.pixmap.height_ == renderSize.y) {
      // Generations count only for inline maps that carry one. If generation 4 is cached at this
      // size and 5 is asked for, the whole line goes, including its other sizes; a map without a
      // generation accepts whatever is cached.
      if (isFile || !hasGeneration || entry.generation == generation) {
        if (out) *out = &entry.pixmap;
        if (outHasAlpha) *outHasAlpha = entry.hasAlpha;
        return Ok;
      }
      // Another generation of the drawing: everything of it is stale.
      weight = 0;
      freeLine(&line);
      break;
    }
    weight += std::max(1, entry.pixmap.width_ * entry.pixmap.height_ / 2500);
  }
  // Reached only on a miss, so a heavy line still serves its hits. Eight 64 x 64 renderings weigh
  // 8, more than 7, and are all freed before a ninth size is added; seven are kept.
  if (weight > kLineWeightLimit) freeLine(&line);
  U_val drawing = image;
  if (isFile) {
    U_symbol* name = image.getSymbolZ();
    // Checked after the cache, so a rendering made earlier is still answered even if the name has
    // since been marked bad.
    if (badNames_.count(name)) {
      ++badNameHits_;
      writeMark("E@");
      return 1;
    }
    if (readDrawingFile(name, &drawing) != Ok) return 1;
  }
  Entry entry;
  // An entry without a generation gets -1.
  entry.generation = hasGeneration ? generation : -1;
  if (renderDrawing(drawing.getMapZ(), renderSize, &entry.pixmap, &entry.hasAlpha) != Ok) {
    // A drawing that fails to render is replaced by a filled pixmap, which is cached like a real
    // one. The request succeeds, and the failing render is not repeated until the entry is
    // dropped.
    entry.pixmap = K_pixmap::newPixmap(renderSize.x, renderSize.y);
    K_pixmap::fill(entry.pixmap, kFailedDrawing);
    entry.hasAlpha = false;
  }
  // Only when no pixels could be allocated does the request fail here, with nothing cached.
  if (!entry.pixmap.pixels_) return 1;
  line.push_back(entry);
  // This points into the vector: it is valid only until the line next grows or is freed, unlike
  // the pointers rasterFile gives.
  if (out) *out = &line.back().pixmap;
  if (outHasAlpha) *outHasAlpha = line.back().hasAlpha;
  return Ok;
}

int K_win32RasterImageProvider::rasterImageSize(const U_val& image, glm::ivec2* outSize) {
  if (!outSize) return 1;
  if (image.isSymbol() && !isDrawingFile(image.getSymbolZ())) {
    K_pixmap* pixmap = nullptr;
    if (rasterFile(image.getSymbolZ(), &pixmap, nullptr) != Ok) {
      writeMark("P@");
      return 1;
    }
    *outSize = glm::ivec2(pixmap->width_, pixmap->height_);
    return Ok;
  }
  // A symbol naming a .kvg file ends here with 1; its design size is not read from the file.
  if (!image.isMap()) return 1;
  U_map* map = image.getMapZ();
  // A map from outside may say anything: the sizes stay within what a
  // pixmap can be.
  auto side = [](double v) {
    // The finiteness test precedes the clamp because converting NaN to an integer is undefined.
    // NaN and -5 give 0, and a huge value gives kMaxSide.
    return static_cast<int32_t>(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, double(K_pixmap::kMaxSide)));
  };
  *outSize = glm::ivec2(side(intAt(map, S::width.get(), kDefaultDesignSize)),
                        side(doubleAt(map, S::height.get(), kDefaultDesignSize)));
  return Ok;
}

// Draws the program once over an opaque base and copies the pixels out. Without a usable
// backgroundColor it draws a second time, white on black, and takes the alpha from that pass. The
// provider passes itself to drawKvg, so the commands come back through the renderer methods below
// into context_.
int K_win32RasterImageProvider::renderDrawing(U_map* drawing, glm::ivec2 size, K_pixmap* out, bool* outHasAlpha) {
  if (!drawing || !out || size.x <= 0 || size.y <= 0) return 1;
  context_->setLanguage(ownerKey_);
  // The context pointer goes in by address, so context_ must be read again after this call.
  // Language, mode and transforms are then set on whatever it points to.
  if (K_win32GdiContext::reconfigure(false, &context_, nullptr, nullptr, size, 1, false, 1.0) != Ok) return 1;
  context_->setLanguage(ownerKey_);
  context_->setAdvancedMode(true);
  context_->resetTransforms();
  K_pixmap result = K_pixmap::newPixmap(size.x, size.y);
  if (!result.pixels_) return 1;
  uint32_t base = 0xFF000000u;
  bool masked = colourAt(drawing, S::backgroundColor.get(), &base) != Ok;
  // The base is set again here, so that nothing depends on what a failed parse left in it.
  if (masked && colourAt(drawing, S::antialiasColor.get(), &base) != Ok) base = 0xFF000000u;
  double opacity = doubleAt(drawing, S::opacity.get(), 1.0);
  // At least 1, which keeps the division below away from zero and negative heights.
  double designHeight = std::max(1.0, doubleAt(drawing, S::height.get(), kDefaultDesignSize));
  // The scale follows the height alone: a design height of 72 rendered 144 pixels high gives 2.
  double drawingScale = size.y / designHeight;
  U_val program;
  drawing->getValAtKey(S::kvg.get(), &program);
  auto draw = [&](bool white, uint32_t background) {
    context_->clearPen();
    context_->setFillColor(opaqueArgb(background));
    context_->fillRect(0, 0, size.x, size.y);
    context_->resetTransforms();
    // A kvg value that is not an array draws nothing, leaving just the background.
    if (program.isArray()) drawKvg(this, program, white, drawingScale, 1, size);
    // Transforms left over from the commands must not carry into the next pass.
    context_->resetTransforms();
  };
  draw(false, base);
  K_pixmap view;
  if (context_->flush(&view) != Ok) {
    K_pixmap::freePixmap(&result);
    return 1;
  }
  // Truncated, not rounded: an opacity of 0.5 gives 127.
  uint32_t alpha = static_cast<uint32_t>(std::clamp(opacity, 0.0, 1.0) * 255);
  // The view and the result each have their own stride, so rows are addressed separately.
  for (int32_t y = 0; y < size.y; ++y)
    for (int32_t x = 0; x < size.x; ++x)
      result.pixels_[y * result.stride_ + x] = argbWithAlpha(view.pixels_[y * view.stride_ + x], alpha);
  // Each successful flush is paired with a release, here before the context is drawn into again.
  context_->releasePixels(&view);
  if (masked) {
    draw(true, 0xFF000000u);
    if (context_->flush(&view) == Ok) {
      // This replaces the uniform alpha written above with the second pass's alpha, scaled by the
      // same opacity.
      K_pixmap::takeScaledAlphaFrom(view, result, std::clamp(opacity, 0.0, 1.0));
      context_->releasePixels(&view);
    }
  }
  ++renderCount_;
  *out = result;
  if (outHasAlpha) *outHasAlpha = masked || opacity != 1.0;
  return Ok;
}

// ---- The vector renderer -----------------------------------------------------------------------

double K_win32RasterImageProvider::pixelsPerInch() { return context_->pixelsPerInch(); }
int K_win32RasterImageProvider::setFillColor(uint32_t argb) { return context_->setFillColor(argb); }
// The colour is made opaque here, whereas setFillColor passes its alpha on unchanged.
int K_win32RasterImageProvider::setTextColor(uint32_t rgb) { return context_->setTextColor(opaqueArgb(rgb)); }

int K_win32RasterImageProvider::measureText(double* outLeft, double* outRight, double* outAdvance, const char16_t* text,
                                            int32_t count) {
  return context_->measureText(outLeft, outRight, outAdvance, text, count);
}

int K_win32RasterImageProvider::drawText(int32_t x, int32_t y, const char16_t* text, int32_t count) {
  return context_->drawText(x, y, text, count);
}

int K_win32RasterImageProvider::selectFont(U_symbol* fontKey, int32_t variant, double sizePoints) {
  return context_->selectFont(fontKey, variant != 0, sizePoints);
}

int K_win32RasterImageProvider::fontMetrics(int32_t* outAscent, int32_t* outLeading) {
  double ascent = 0, leading = 0;
  if (context_->textMetrics(&ascent, nullptr, nullptr, &leading) != Ok) return 1;
  double ppi = context_->pixelsPerInch();
  // Points become pixels, rounded to the nearest: an ascent of 10 points at 96 pixels per inch is
  // 13.33, so 13.
  if (outAscent) *outAscent = static_cast<int32_t>(std::floor(ppi * ascent / 72 + 0.5));
  if (outLeading) *outLeading = static_cast<int32_t>(std::floor(ppi * leading / 72 + 0.5));
  return Ok;
}

int K_win32RasterImageProvider::saveState() { return context_->pushTransform(); }
int K_win32RasterImageProvider::restoreState() { return context_->popTransform(); }
int K_win32RasterImageProvider::translate(double dx, double dy) { return context_->translate(dx, dy); }
int K_win32RasterImageProvider::rotate(double degrees) { return context_->rotate(degrees); }
int K_win32RasterImageProvider::scale(double factor) { return context_->scale(factor); }

int K_win32RasterImageProvider::circle(int32_t cx, int32_t cy, int32_t radius) {
  // The context wants a bounding box: centre (10, 10) with radius 4 becomes corner (6, 6) and
  // sides of 8.
  return context_->drawEllipse(cx - radius, cy - radius, 2 * radius, 2 * radius);
}

int K_win32RasterImageProvider::rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  return context_->drawRectangle(x, y, w, h);
}

int K_win32RasterImageProvider::grid(int32_t x0, int32_t y0, double dx, double dy, int32_t columns, int32_t rows,
                                     glm::ivec2 origin, glm::ivec2 extent, const int32_t* cellFlags) {
  return context_->drawGrid(x0, y0, dx, dy, columns, rows, origin, extent, cellFlags);
}

int K_win32RasterImageProvider::gridCell(int32_t x0, int32_t y0, double dx, double dy, int32_t column, int32_t row,
                                         bool filled) {
  return context_->drawGridCell(x0, y0, dx, dy, column, row, filled);
}

int K_win32RasterImageProvider::polygon(const glm::ivec2* points, int32_t count) {
  return context_->drawPolygon(points, count);
}

int K_win32RasterImageProvider::lines(const glm::ivec2* points, int32_t count) {
  return context_->drawLines(points, count);
}

int K_win32RasterImageProvider::noStroke() { return context_->clearPen(); }

int K_win32RasterImageProvider::setStroke(uint32_t rgb, int32_t width) {
  return context_->setPen(opaqueArgb(rgb), width);
}
