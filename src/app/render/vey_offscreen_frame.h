// Offscreen frames on the master GL context, for pictures written to files
// (effect icons, still images, movie frames): a scope that makes the master
// context current and leaves no context current when it ends, and one frame
// of the platform's renderer polled to completion and tone mapped as the
// canvases show it. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "u/value/u_val.h"

struct K_platformServices;
class Renderer;
class K_glContext;

class Vey_masterContextScope {
 public:
  explicit Vey_masterContextScope(K_platformServices& services);
  ~Vey_masterContextScope();
  Vey_masterContextScope(const Vey_masterContextScope&) = delete;
  Vey_masterContextScope& operator=(const Vey_masterContextScope&) = delete;
  // Whether there is a master context (and it was made current).
  bool current() const { return master_ != nullptr; }

 private:
  K_platformServices& services_;
  K_glContext* master_ = nullptr;
};

// The scene rendered at the time to completion, divided by the frames a
// long exposure accumulated, with the stars' glow and the 3D interface
// layer, times the exposure gain, tone mapped: 8-bit RGB (or RGBA with
// alpha), bottom row first as the PNG writer takes it. The renderer is
// started first when nothing has started it. Empty when it could not start
// or the tone map gave no target of the size. With a master context current.
std::vector<uint8_t> vey_renderOffscreenFrame(Renderer& renderer, const U_val& scene, int width, int height,
                                              double time, double exposureGain, bool alpha);
