// K_rendererApi: what the 3D canvases need of the OpenGL renderer, which is
// built above this library. The renderer implements this face and installs
// it as the platform service rendererApi; the canvas host (the desktop
// platform's GL renderer host) drives frames through it.
//
// Every call runs on the UI thread with the master GL context current.
// Render targets travel in values as shared objects of the exact type
// std::shared_ptr<K_renderTarget> (a task result's output_fbo, the entries
// of the state map), so that any holder can take them out again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "u/value/u_val.h"

class K_platformApi;
class Result2;
class U_map;
class U_promise;
class U_task;

// The draw parameters of one frame: what the owner of a 3D canvas hands its
// host (setDrawParams) and the host hands the renderer, by value.
struct DrawParams {
  // From the packed size: the width in the low 32 bits, the height in the
  // high 32 bits (the GL canvas passes 1 by 1).
  explicit DrawParams(uint64_t packedSize = (uint64_t(1) << 32) | 1)
      : resolution(int32_t(uint32_t(packedSize)), int32_t(uint32_t(packedSize >> 32))),
        aspect(double(resolution.x) / double(resolution.y)) {}

  // Pixels of the frame and its width over height.
  glm::ivec2 resolution;
  double aspect;
  // The show time the frame shows, in seconds.
  double time = 0.0;
  // True while the reflection pass draws.
  bool isInReflection = false;
  // A frame written to a file (a movie's, a still's, an icon's), whose
  // interface layer gets its targets only once it has something to draw;
  // a canvas keeps them from its first frame.
  bool layerTargetsWhenDrawn = false;
  // One of a sequence of frames of the same render cache (a movie's): the
  // meshes, drawn from the same inputs as in the frame before, are copied
  // from that frame's instead of drawn again.
  bool keepsStillMeshes = false;
  // The draw calls a step of the frame's task makes at most, each step
  // ending with a flush; 0 takes the render settings' (a canvas draws a
  // step at a time between its presents). A frame polled to its end (a
  // movie's) needs the steps only to bound what the driver holds between
  // flushes.
  int32_t drawCallsPerStep = 0;
  // The winding of front faces (GL_CCW).
  uint32_t frontFace = 0x0901;
  // World to camera, and camera to clip space, column-major.
  glm::mat4 viewMatrix{1.0f};
  glm::mat4 projectionMatrix{1.0f};
  // The render scene (a map; undefined reads as empty), among its settings
  // progressiveRenderFrameRateTarget, progressiveRenderUnfinishedFrameDisplayMode,
  // cameraExposureStops and the 2D rectangles rect2ds.
  U_val render_scene;
};

// A framebuffer object the renderer draws into, with its colour texture. The
// renderer's own targets derive it and answer from their GL objects, which
// they may remake; the fields serve targets that only name GL objects.
class K_renderTarget {
 public:
  K_renderTarget() = default;
  K_renderTarget(uint32_t framebuffer, uint32_t colourTexture, glm::ivec2 size)
      : framebuffer_(framebuffer), colourTexture_(colourTexture), size_(size) {}
  virtual ~K_renderTarget() = default;

  virtual uint32_t framebuffer() const { return framebuffer_; }
  virtual uint32_t colourTexture() const { return colourTexture_; }
  virtual glm::ivec2 size() const { return size_; }

 protected:
  uint32_t framebuffer_ = 0;
  uint32_t colourTexture_ = 0;
  glm::ivec2 size_{0, 0};
};

class K_rendererApi {
 public:
  virtual ~K_rendererApi() = default;

  // The renderer's start-up work (textures, programs): one shared promise,
  // made on the first call; stepped by whoever waits for it.
  virtual std::shared_ptr<U_promise> resetTask() = 0;
  // A new progressive frame: each step renders more. The task's state_ holds
  // output_fbo (the render target to show) and, for a long exposure,
  // accumulated_frame_count, while it runs and once it is complete (the
  // promise completes with Ok(undefined)).
  virtual std::shared_ptr<U_task> createFrameTask(const DrawParams& params, U_map* state) = 0;
  // The diffraction parameters map made from the render configuration.
  virtual U_val diffractionParmsFromConfig(K_platformApi* platform) = 0;
  // The diffraction-debugging task used in place of the frame task.
  virtual std::shared_ptr<U_task> createDiffractionTask(const DrawParams& params, const U_val& diffractionParms,
                                                        U_map* state) = 0;
  // Draws the diffraction task's status into the render targets.
  virtual void drawDiffractionTaskStatus(const DrawParams& params, U_map* state, const U_val& taskResult) = 0;
  // The state map's render target of the owner and name (main with base,
  // ui3d, small_blur_out), or null.
  virtual std::shared_ptr<K_renderTarget> findFbo(U_map* state, U_symbol* owner, U_symbol* name) = 0;
  // findFbo, where the target must exist (a failed assertion otherwise).
  std::shared_ptr<K_renderTarget> requireFbo(U_map* state, U_symbol* owner, U_symbol* name);
  // The inputs weighted and summed, scaled by the exposure factor and tone
  // mapped; the result map holds output_fbo.
  virtual U_val tonemap(U_map* state, const std::vector<std::shared_ptr<K_renderTarget>>& inputs,
                        const std::vector<double>& weights, double exposure) = 0;
  // The render target a value holds (an output_fbo of a task's state or of
  // a tone map's result), whatever type the renderer boxed it as; null when
  // it holds none.
  virtual std::shared_ptr<K_renderTarget> targetOf(const U_val& value) = 0;
  // Draws the target's colour texture over the current viewport of the
  // bound framebuffer, flipped vertically when asked, replacing what is
  // there when noBlending, else added onto it.
  virtual void drawFboTexture(const K_renderTarget& target, bool flip, bool noBlending) = 0;
  // Draws the draw parameters' 2D rectangles.
  virtual void drawRect2dEntries(const DrawParams& params) = 0;
  // Writes the target to an image file whose name ends with the suffix.
  virtual void dumpFbo(const K_renderTarget& target, const char* suffix) = 0;
  // The task's timing details for the frame log.
  virtual std::string timingText(const U_val& taskResult) = 0;
};
