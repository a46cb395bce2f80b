// The image cache of the GDI windows: lookup by line key and request,
// scaled buffers made or reused, and the bounds that keep it small.
#include "k/win32/k_win32_gdi_image_drawer.h"

#include <algorithm>

#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_gdi_context.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Draws a request by copying an already scaled buffer, building that buffer first when no cached
// entry matches. drawImage picks the line by key and scans it; on a miss it asks the platform for
// the raster, and newDrawableImage composes and scales it through the shared scratch_ context into
// a buffer that newDrawableImageAndBuffer reused or made. buildCounter_ is the cache's clock: it
// advances with builds, not with time or plain redraws, and touchEntry stamps entries with it.
// Entries hold their buffers by raw pointer, so liveBuffers_ has to follow each new and delete of
// a buffer.
bool K_win32ImageRequest::matches(const K_win32ImageRequest& other) const {
  return size == other.size && backgroundColor == other.backgroundColor && secondColor == other.secondColor &&
         fillType == other.fillType && U_val::equalDeep(image, other.image);
}

U_symbol* K_win32GdiImageDrawer::cacheLineKey(const U_val& image) {
  if (image.isSymbol()) return image.getSymbolZ();
  if (!image.isMap() || !image.getMapZ()->arrayAtKey(S::kvg.get())) return nullptr;
  return image.getMapZ()->symbolAtKey(S::identifier.get());
}

K_win32GdiImageDrawer::K_win32GdiImageDrawer(K_platformApi* platform)
    : platform_(platform), scratch_(new K_win32GdiContext()) {}

K_win32GdiImageDrawer::~K_win32GdiImageDrawer() {
  for (auto& line : cache_) freeLine(&line.second);
  cache_.clear();
  delete scratch_;
}

// Clearing the vector alone would leak: Entry has no destructor and its copies share one pointer,
// so the buffers are deleted here first.
void K_win32GdiImageDrawer::freeLine(Line* line) {
  for (Entry& entry : *line) {
    delete entry.buffer;
    --liveBuffers_;
  }
  line->clear();
}

// Map nodes are kept on purpose: newDrawableImageAndBuffer holds a reference to its line across
// this call and then appends to it.
void K_win32GdiImageDrawer::clearCache() {
  for (auto& line : cache_) freeLine(&line.second);
}

// Lines that were emptied but not erased still count as lines. Either output may be null.
void K_win32GdiImageDrawer::countCache(int32_t* outImages, int32_t* outLines) const {
  int32_t images = 0;
  for (const auto& line : cache_) {
    images += static_cast<int32_t>(line.second.size());
    for (const Entry& entry : line.second)
      if (!entry.buffer) U_LOG(u"BAD drawableImageGdiBuffer (NULL)");
  }
  if (outImages) *outImages = images;
  if (outLines) *outLines = static_cast<int32_t>(cache_.size());
}

void K_win32GdiImageDrawer::logBufferFailure(const char16_t* format) const {
  int32_t images = 0, lines = 0;
  countCache(&images, &lines);
  U_LOG(format, images, lines);
}

// Makes the entry young again, so it is not taken for reuse until kIdleBuilds further builds have
// passed.
K_win32GdiContext* K_win32GdiImageDrawer::touchEntry(Entry* entry) {
  entry->lastUsedCount = buildCounter_;
  return entry->buffer;
}

int K_win32GdiImageDrawer::newDrawableImageAndBuffer(size_t* outIndex, const K_win32ImageRequest& request,
                                                     U_symbol* key) {
  Line& line = cache_[key];
  int32_t weight = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    Entry& entry = line[i];
    glm::ivec2 used = entry.buffer ? entry.buffer->usedSize() : glm::ivec2(0, 0);
    // Integer division with a floor of 1: 100 x 100 pixels weigh 4, 10 x 10 weigh 1. Three buffers
    // of 100 x 100 give 12 and exceed the limit of 9, two give 8 and do not.
    weight += std::max(1, used.x * used.y / 2500);
    if (buildCounter_ - entry.lastUsedCount < kIdleBuilds) continue;
    // Stamped before the attempt, so after a failure the next build passes over this entry instead
    // of trying it again.
    entry.lastUsedCount = buildCounter_;
    // reconfigure may put another context object in entry.buffer, hence the address. One replaces
    // one, so liveBuffers_ stays as it is.
    if (K_win32GdiContext::reconfigure(false, &entry.buffer, nullptr, nullptr, request.size, 0, false, 1.0) != Ok) {
      logBufferFailure(
          u"newDrawableImageAndDrawableImageGdiBuffer() ERROR, *REUSED* RECONFIGURE() FAILED! "
          u"#images = ~p, #cachelines = ~p");
      return 1;
    }
    ++buildCounter_;
    entry.request = request;
    // Later lookups compare against this image, so the entry keeps a clone and not the caller's
    // value.
    entry.request.image = request.image.clone(2);
    *outIndex = i;
    return Ok;
  }
  // Reached only when no entry was idle, so weight covers the whole line. Both limits are applied
  // before the new buffer exists; the new one is therefore never among those freed.
  if (weight > kLineWeightLimit) freeLine(&line);
  if (liveBuffers_ >= kMaxLiveBuffers) clearCache();
  K_win32GdiContext* buffer = new K_win32GdiContext();
  ++liveBuffers_;
  if (K_win32GdiContext::reconfigure(false, &buffer, nullptr, nullptr, request.size, 0, false, 1.0) != Ok) {
    delete buffer;
    --liveBuffers_;
    logBufferFailure(
        u"newDrawableImageAndDrawableImageGdiBuffer() ERROR, *NEW* RECONFIGURE() FAILED! "
        u"#images = ~p, #cachelines = ~p");
    return 1;
  }
  ++buildCounter_;
  Entry entry;
  entry.buffer = buffer;
  entry.lastUsedCount = buildCounter_;
  entry.request = request;
  entry.request.image = request.image.clone(2);
  line.push_back(entry);
  *outIndex = line.size() - 1;
  return Ok;
}

bool K_win32GdiImageDrawer::newDrawableImage(const K_pixmap& pixmap, bool hasAlpha, const K_win32ImageRequest& request,
                                             U_symbol* key, size_t* outIndex) {
  if (pixmap.width_ <= 0 || pixmap.height_ <= 0 || !pixmap.pixels_) return false;
  if (newDrawableImageAndBuffer(outIndex, request, key) != Ok) {
    U_LOG(u"NEWDRAWABLEIMAGE() RETURNING NULL!");
    ++buildCounter_;
    return false;
  }
  // Looked up again by index, because push_back may have moved the line's entries.
  K_win32GdiContext* buffer = cache_[key][*outIndex].buffer;
  K_pixmap composed;
  const K_pixmap* source = &pixmap;
  // Buffers are opaque, so transparency has to be resolved against the background colour before
  // scaling.
  if (hasAlpha) {
    composed = K_pixmap::newPixmap(pixmap.width_, pixmap.height_);
    K_pixmap::fill(composed, request.backgroundColor);
    K_pixmap::drawTo(pixmap, composed, 0, 0, 1);
    source = &composed;
  }
  glm::ivec2 size(source->width_, source->height_);
  // The scratch context is kind 1 because only that kind lends its pixels; the cached buffers are
  // kind 0.
  if (K_win32GdiContext::reconfigure(false, &scratch_, nullptr, nullptr, size, 1, false, 1.0) == Ok) {
    K_pixmap view;
    if (scratch_->flush(&view) == Ok) {
      // Copied row by row since the strides can differ: the surface pads its rows to a multiple of
      // 16 pixels.
      for (int32_t y = 0; y < size.y; ++y)
        std::copy_n(source->pixels_ + y * source->stride_, size.x, view.pixels_ + y * view.stride_);
      // Has to come before stretchTo, as a context refuses drawing while its pixels are lent out.
      scratch_->releasePixels(&view);
    }
    scratch_->stretchTo(buffer, {0, 0, request.size.x, request.size.y}, {0, 0, size.x, size.y}, false);
  }
  K_pixmap::freePixmap(&composed);
  return true;
}

int K_win32GdiImageDrawer::drawImage(const K_win32ImageRequest& request, K_win32GdiContext* destination, int32_t x,
                                     int32_t y, U_symbol* ownerKey) {
  if (ownerKey != ownerKey_) {
    ownerKey_ = ownerKey;
    clearCache();
  }
  U_symbol* key = cacheLineKey(request.image);
  if (!key) {
    U_LOG(u"MISSING CACHE LINE KEY!");
    return 1;
  }
  auto found = cache_.find(key);
  if (found != cache_.end()) {
    Line& line = found->second;
    bool stale = false;
    for (Entry& entry : line) {
      if (entry.request.matches(request)) {
        touchEntry(&entry)->blitTo(destination, x, y);
        return Ok;
      }
      // Same key but another image, such as a drawing edited under an unchanged identifier, makes
      // the line stale. The same image at another size does not; it just gains a further entry.
      if (!U_val::equalDeep(entry.request.image, request.image)) stale = true;
    }
    if (stale) freeLine(&line);
  }
  K_pixmap* pixmap = nullptr;
  bool hasAlpha = false;
  if (!platform_ ||
      platform_->rasterImage(request.image, U_val(key), request.size, &pixmap, &hasAlpha,
                             ownerKey ? U_val(ownerKey) : U_val()) != Ok ||
      !pixmap) {
    // Nothing is cached for a missing image, so the next paint asks the platform again.
    if (destination) {
      destination->setFillColor(kMissingImageColour);
      destination->fillRect(x, y, request.size.x, request.size.y);
    }
    return Ok;
  }
  size_t index = 0;
  if (!newDrawableImage(*pixmap, hasAlpha, request, key, &index)) {
    U_LOG(u"NEWDRAWABLEIMAGE() RETURNED NULL! UNEXPECTED!");
    return 1;
  }
  touchEntry(&cache_[key][index])->blitTo(destination, x, y);
  return Ok;
}
