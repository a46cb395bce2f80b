// Vey_iconRenderer: one effect's picture rendered offscreen into a PNG file.
// The effect's scene comes from the show renderer (its camera fitted to the
// effect, no smoke, no reflections); one frame of the platform's renderer
// is drawn on the master GL context, tone mapped with the scene's exposure
// and written as 8-bit RGB. No GL context is current afterwards. The parse
// cache is emptied every 100 icons to bound its memory. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

class K_platformApi;
class Vey_showRenderer;
struct IconFilenameRec;

class Vey_iconRenderer {
 public:
  explicit Vey_iconRenderer(K_platformApi* platform);
  ~Vey_iconRenderer();
  Vey_iconRenderer(const Vey_iconRenderer&) = delete;
  Vey_iconRenderer& operator=(const Vey_iconRenderer&) = delete;

  // Ok, or 1 (logged, nothing written) without a master GL context or a
  // renderer, or when the file cannot be written.
  int renderIconToFile(const char16_t* pathname, int width, int height, const IconFilenameRec& icon);
  // Icons rendered since this renderer was made.
  uint32_t iconsGenerated() const { return iconsGenerated_; }

 private:
  K_platformApi* platform_;
  std::unique_ptr<Vey_showRenderer> showRenderer_;
  uint32_t iconsGenerated_ = 0;
};
