// K_win32GdiImageDrawer: the desktop platform's cache of background images
// already scaled to the size a document box needs and kept in drawing
// contexts, so that repainting a window only copies them. Images come from
// the platform's raster image service. Lines of the cache are keyed by the
// image's file name or its drawing's identifier; the cache belongs to one
// owner key (the language) and is emptied when another one asks.
//
// Bounds: at most 1000 live buffers in all; a line is dropped once its
// buffers weigh more than 9 units of 2500 pixels with none idle for 200
// builds, and idle buffers are reused before new ones are made. UI thread
// only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "k/pixmap/k_pixmap.h"
#include "u/value/u_val.h"

class K_platformApi;
class K_win32GdiContext;

// What a box asks to be drawn: the image (a file name symbol or a drawing
// map) at the box's size over its background colours.
struct K_win32ImageRequest {
  glm::ivec2 size{0, 0};
  U_val image;
  uint32_t backgroundColor = 0;
  uint32_t secondColor = 0;
  int32_t fillType = -1;
  // Equal images (maps compared deeply) and equal sizes, colours and type.
  bool matches(const K_win32ImageRequest& other) const;
};

class K_win32GdiImageDrawer {
 public:
  static constexpr int32_t kMaxLiveBuffers = 1000;
  static constexpr uint32_t kIdleBuilds = 200;
  static constexpr int32_t kLineWeightLimit = 9;
  static constexpr uint32_t kMissingImageColour = 0xFF00FF00;

  explicit K_win32GdiImageDrawer(K_platformApi* platform);
  ~K_win32GdiImageDrawer();
  K_win32GdiImageDrawer(const K_win32GdiImageDrawer&) = delete;
  K_win32GdiImageDrawer& operator=(const K_win32GdiImageDrawer&) = delete;

  // The image scaled to the request's size at (x, y) of the destination;
  // an image that cannot be had is a green box. 1 after logging when the
  // request has no cache-line key or no buffer can be made.
  int drawImage(const K_win32ImageRequest& request, K_win32GdiContext* destination, int32_t x, int32_t y,
                U_symbol* ownerKey);
  void countCache(int32_t* outImages, int32_t* outLines) const;
  // Frees every line's buffers; the lines stay, empty.
  void clearCache();
  int32_t liveBuffers() const { return liveBuffers_; }
  uint32_t buildCounter() const { return buildCounter_; }
  // The request's cache-line key: a symbol image itself, a drawing map's
  // identifier; null for anything else.
  static U_symbol* cacheLineKey(const U_val& image);

 private:
  struct Entry {
    K_win32GdiContext* buffer = nullptr;
    uint32_t lastUsedCount = 0;
    K_win32ImageRequest request;
  };
  using Line = std::vector<Entry>;

  // A buffer of the request's size: an idle one of the line reused, or a
  // new one; the entry's index in its line.
  int newDrawableImageAndBuffer(size_t* outIndex, const K_win32ImageRequest& request, U_symbol* key);
  // The pixmap (composed over the background when it has alpha) scaled into
  // a buffer; false when none.
  bool newDrawableImage(const K_pixmap& pixmap, bool hasAlpha, const K_win32ImageRequest& request, U_symbol* key,
                        size_t* outIndex);
  K_win32GdiContext* touchEntry(Entry* entry);
  // The format's line with the numbers of images and lines of the cache.
  void logBufferFailure(const char16_t* format) const;
  void freeLine(Line* line);

  K_platformApi* platform_;
  std::unordered_map<U_symbol*, Line> cache_;
  U_symbol* ownerKey_ = nullptr;
  int32_t liveBuffers_ = 0;
  uint32_t buildCounter_ = 0;
  K_win32GdiContext* scratch_ = nullptr;
};
