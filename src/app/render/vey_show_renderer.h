// Vey_showRenderer: a show, or one effect description, as a render scene.
// It owns the geometry of the site rather than of an effect (the sky dome,
// the water plane, the terrain surface, the sky and grass textures and two
// small line meshes used as 3D test markers) and fills the scene's keys from
// the show's events, per-show settings and the caller's view settings. The
// particle definition is rebuilt only when the show's events change, the
// terrain buffers only when the terrain's change count moves.
//
// One renderer serves the whole application (newShowRenderer); UI thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "u/value/u_val.h"

class K_platformApi;
class RenderBufferProxy;
class RenderTexture2dProxy;
class Vey_showSceneSource;

struct Vey_bufferGroup {
  std::shared_ptr<RenderBufferProxy> vertexBuffer_;
  std::shared_ptr<RenderBufferProxy> indexBuffer_;
};

struct CompiledLaunch;

// The camera that sees the points (x, y, z after each other):
// {cameraPos, cameraOri}. Each try is logged.
U_val fitCameraToPoints(const std::vector<float>& xyz);

// An effect's times, seconds: its first break, its end, and the moment
// shown (half way from the last-ending launch's break to the end, or the end
// when zooming out for the full effect).
struct Vey_effectTimes {
  double breakTime = 0, endTime = 0, time = 0;
};
Vey_effectTimes effectTimes(const std::vector<CompiledLaunch>& launches, bool zoomForFullEffect);

class Vey_showRenderer {
 public:
  explicit Vey_showRenderer(K_platformApi* platform);
  Vey_showRenderer(const Vey_showRenderer&) = delete;
  Vey_showRenderer& operator=(const Vey_showRenderer&) = delete;

  // Fills the caller's scene (a map it keeps across frames) for the show;
  // the keys the caller sets itself are left alone.
  void buildRenderSceneForShow(const U_val& renderScene, const U_val& renderSettings, Vey_showSceneSource& show);
  // A new scene for the description (wide text, text array or symbol), its
  // camera fitted to the effect. options: zoomForFullEffect, includeOrigin;
  // pieceParams: duration, prefire (seconds), caliber, height, numDevices.
  U_val buildRenderSceneForEffect(const U_val& options, const U_val& pieceParams, const U_val& vdl);

  // The sky dome takes the image file of the path (resolved by the caller)
  // in place of its present one; null or empty gives back the built-in
  // evening sky. Every scene that holds the sky texture draws the new image
  // at its next frame. 1, and the sky stays as it was, when the file cannot
  // be read or does not decode.
  int setSkyImage(const char16_t* path);
  // The same for the ground's texture, which the terrain repeats as it does
  // the built-in grass (null or empty gives the grass back).
  int setGroundImage(const char16_t* path);
  // The per-user setting that names the user's ground image.
  static constexpr const char16_t* kGroundImageSetting = u"groundImage";

  // The cached test nodes, each a one-level copy.
  U_val dodecahedronNode();
  U_val pentagonNode();

  const Vey_bufferGroup& skydomeBuffers() const { return skydome_buffergroup_; }
  const Vey_bufferGroup& waterBuffers() const { return water_buffergroup_; }
  const Vey_bufferGroup& terrainBuffers() const { return terrain_buffergroup_; }
  const std::shared_ptr<RenderTexture2dProxy>& skydomeTexture() const { return skydome_texture_; }
  const std::shared_ptr<RenderTexture2dProxy>& grassTexture() const { return grass_texture_; }
  int32_t eventsGeneration() const { return eventsGeneration_; }
  int32_t terrainGeneration() const { return terrainGeneration_; }
  // How often the terrain buffers were filled.
  uint32_t terrainCopies() const { return terrainCopies_; }

 private:
  U_val siteMeshes(const U_val& renderSettings, Vey_showSceneSource& show);
  U_val overlayNodes(Vey_showSceneSource& show);
  void updateTerrainBuffers(Vey_showSceneSource& show);
  void mergeRenderConfig(const U_val& scene, bool icon);

  K_platformApi* platform_;
  int32_t eventsGeneration_ = -1;
  int32_t terrainGeneration_ = -1;
  Vey_bufferGroup skydome_buffergroup_;
  Vey_bufferGroup water_buffergroup_;
  Vey_bufferGroup terrain_buffergroup_;
  std::shared_ptr<RenderTexture2dProxy> skydome_texture_;
  std::shared_ptr<RenderTexture2dProxy> grass_texture_;
  U_val dodecahedron_;
  U_val pentagon_;
  uint32_t terrainCopies_ = 0;
};

// The application's one renderer, made at start-up.
std::shared_ptr<Vey_showRenderer> newShowRenderer(K_platformApi* platform);

// The site geometry (vey_show_renderer_geometry.cpp): 48-byte mesh vertices
// and 32-bit indices of the sky dome; 32-byte line vertices and indices of
// the test markers.
void skydomeGeometry(std::vector<float>* vertices, std::vector<uint32_t>* indices);
void dodecahedronGeometry(std::vector<float>* vertices, std::vector<uint32_t>* indices);
void pentagonGeometry(std::vector<float>* vertices, std::vector<uint32_t>* lines, std::vector<uint32_t>* triangles);
