// The built-in textures of the particle and water shaders: the steps of the
// reset task that make them, the spark texture array (a soft radial spot
// and three impulse layers read from EXR files), and the ring measures the
// spark intensity tables are computed from.
//
// A built-in image or colour ramp that is missing or cannot be decoded is
// logged ("missing built-in texture ~p") and replaced by a plain stand-in
// (1 x 1 white, or a 1024 x 1 grey ramp), so that 3D graphics still start.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "k/session/k_sha1.h"
#include "render/proxy/k_texel_bytes.h"
#include "u/value/u_val.h"

class K_platformApi;
class Renderer;
struct RenderTexture2dProxy;

// Floats of one layer of the spark array: 2048 x 2048 texels of RGBA.
constexpr uint32_t kSparkSide = 2048;
constexpr uint32_t kSparkLayerFloats = kSparkSide * kSparkSide * 4;
constexpr int32_t kSparkLayers = 7;
// The side of an impulse file: it fills rows and columns 1 to 2047.
constexpr int32_t kImpulseSide = 2047;

void loadPuffTexture(Renderer& renderer);
void loadSmokeFlipbookTexture(Renderer& renderer);
void loadSmokePuffTexture(Renderer& renderer);
void loadBlackbodyTexture(Renderer& renderer);
void loadSpectralRgbTexture(Renderer& renderer);
void loadWaterTexture(Renderer& renderer);
void makeSparkTextureArray(Renderer& renderer);

// The spark array's step in two: the layers, the radial texture's digest
// and the radial layer's rings, made without GL or the renderer (on a thread
// of their own while the reset task's other steps run), then made the
// renderer's array, the making's time and digest logged. The radial texture
// with its rings and digest is made once per process and kept; each
// renderer's layers are bytes of their own. radialMilliseconds is the time
// the radial texture took, given with the first layers made from it (0
// with the others: they did not make it).
struct SparkLayers {
  K_texelBytes layers;
  std::vector<double> radialRings;
  K_sha1Digest radialDigest;
  double radialMilliseconds = 0.0;
};
SparkLayers computeSparkLayers();
// Starts making one renderer's layers on a thread of their own, from now
// on: the interactive program calls it first thing, so that the layers are
// there by the time its 3D view's renderer resets. The next
// computeSparkLayers takes them (waiting for them if need be); later calls
// make their own. Does nothing after the first call, or without a thread.
void startSparkLayersAhead();
void installSparkTextureArray(Renderer& renderer, SparkLayers&& made);

// Reads an impulse file into its layer of the spark array; a file that
// cannot be read or is not 2047 x 2047 RGBA floats leaves the layer alone.
struct ImpulseLoader {
  Renderer* renderer;
  U_val path;
  uint32_t layerFloats;
  int32_t layer;
  void operator()() const;
};

// The EXR file (a path relative to the application folder) as RGBA floats,
// or empty when it cannot be read. Always logs the reader's answer.
std::shared_ptr<RenderTexture2dProxy> loadExrTexture(K_platformApi* platform, const U_val& path);

// Ring measures of a square RGBA float image of side S: element 0 for the
// centre texel (S/2, S/2), element r for the border of the square r texels
// around it, S/2 elements. Maxes: the largest channel over each ring and all
// rings outside it (never increasing). Sums: R + G + B over each ring.
U_val calculate_radius_maxes(const float* image, int32_t side);
U_val calculate_radius_sums(const float* image, int32_t side);

// The S x S image of the table (N samples from the centre out) around the
// centre, each texel the mean of nine samples, 0 beyond radius S/2 - 1.
void createRadialTexture(const float* table, int32_t tableSize, float* out, int32_t side);
