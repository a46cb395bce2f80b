// The built-in textures: images and colour ramps of the textures folder, the
// water surface, and the spark texture array with its impulse layers.
#include "render/renderer/k_builtin_textures.h"

#include <glad/gl.h>
#include <tinyexr.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_sha1.h"
#include "k/util/k_log_printf.h"
#include "render/gl/k_gl_handles.h"
#include "render/particles/vey_particle_tables.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/k_renderer.h"
#include "render/textures/k_model_texture.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"

namespace {

constexpr int32_t kRampWidth = 1024;

void logMissing(const char16_t* path) { U_LOG(u"missing built-in texture ~p", U_val(path)); }

// The image of the application-relative file, or 1 x 1 white when the file
// gave nothing. Resolved here, not by the reader: a relative path there
// would be opened against the working folder, which is the user's.
std::shared_ptr<ModelTextureImage> loadImageOrWhite(K_platformApi* platform, const char16_t* path) {
  char16_t* resolved = K_pathname::newAppRelativePathname(*platform, path);
  std::shared_ptr<ModelTextureImage> image = loadModelTexture(platform, resolved ? resolved : path, -1);
  delete[] resolved;
  if (image && image->width > 0 && image->height > 0) return image;
  logMissing(path);
  auto white = std::make_shared<ModelTextureImage>();
  white->width = white->height = 1;
  white->rgba = {255, 255, 255, 255};
  return white;
}

std::shared_ptr<RenderTexture2dProxy> loadImageProxy(Renderer& renderer, const char16_t* path, const char16_t* name) {
  std::shared_ptr<ModelTextureImage> image = loadImageOrWhite(renderer.platform_, path);
  std::shared_ptr<RenderTexture2dProxy> proxy = newRenderTexture2dProxy(name);
  proxy->setData(GL_RGBA8, image->width, image->height, GL_RGBA, GL_UNSIGNED_BYTE, uint32_t(image->rgba.size()),
                 image->rgba.data());
  return proxy;
}

// The ramp of the file, or a grey one of the required size when the file
// cannot be read.
std::shared_ptr<RenderTexture2dProxy> loadRamp(Renderer& renderer, const char16_t* path) {
  std::shared_ptr<RenderTexture2dProxy> ramp = loadExrTexture(renderer.platform_, U_val(path));
  if (!ramp) {
    logMissing(path);
    ramp = newRenderTexture2dProxy(u"load_exr");
    std::vector<float> grey(size_t(kRampWidth) * 4, 0.5f);
    for (size_t i = 3; i < grey.size(); i += 4) grey[i] = 1.0f;
    ramp->setData(GL_RGBA32F, kRampWidth, 1, GL_RGBA, GL_FLOAT, uint32_t(grey.size() * 4), grey.data());
  }
  ramp->wrapS_ = ramp->wrapT_ = GL_CLAMP_TO_EDGE;
  ramp->magFilter_ = GL_LINEAR;
  ramp->minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
  ramp->generateMipmaps_ = true;
  return ramp;
}

// The ring r of the square image, each texel once: the top and bottom rows
// whole, the side columns without their corners.
template <class Visit>
void forEachRingTexel(int32_t side, int32_t r, Visit visit) {
  int32_t c = side / 2;
  for (int32_t x = c - r; x <= c + r; ++x) {
    visit(c - r, x);
    visit(c + r, x);
  }
  for (int32_t y = c - r + 1; y <= c + r - 1; ++y) {
    visit(y, c - r);
    visit(y, c + r);
  }
}

// Row after row, in memory order: walking each ring on its own crossed the
// image column-wise on the side columns, a cache miss per texel, and a
// maximum does not depend on the order its values come in. Texel (y, x)
// lies on ring max(|y - c|, |x - c|); row 0 and column 0 of an even side lie
// on no ring below c. Texels of Channels floats, the first three (or all
// when fewer) the colour: a one-channel image gives the maxima of the RGBA
// image that repeats it in R, G and B.
template <int Channels>
std::vector<double> ringMaxes(const float* image, int32_t side) {
  int32_t c = side / 2;
  std::vector<double> out(size_t(c), 0.0);
  if (c == 0) return out;
  const float* centre = image + (size_t(c) * side + c) * Channels;
  auto texelMax = [](double m, const float* t) {
    if constexpr (Channels == 1) return std::max(m, double(t[0]));
    else return std::max({m, double(t[0]), double(t[1]), double(t[2])});
  };
  for (int32_t y = 1; y <= 2 * c - 1; ++y) {
    const int32_t dy = std::abs(y - c);
    const float* row = image + size_t(y) * side * Channels;
    // Columns nearer the centre than the row lie on the row's ring.
    double m = out[size_t(dy)];
    for (int32_t x = c - dy; x <= c + dy; ++x)
      if (dy != 0 || x != c) m = texelMax(m, row + size_t(x) * Channels);
    out[size_t(dy)] = m;
    // The others on the ring of their column.
    for (int32_t x = 1; x < c - dy; ++x) out[size_t(c - x)] = texelMax(out[size_t(c - x)], row + size_t(x) * Channels);
    for (int32_t x = c + dy + 1; x <= 2 * c - 1; ++x)
      out[size_t(x - c)] = texelMax(out[size_t(x - c)], row + size_t(x) * Channels);
  }
  out[0] = texelMax(-DBL_MAX, centre);
  for (int32_t r = c - 1; r >= 1; --r)
    if (out[size_t(r - 1)] < out[size_t(r)]) out[size_t(r - 1)] = out[size_t(r)];
  return out;
}

U_val arrayOf(const std::vector<double>& values) {
  U_val out = U_val::newArray();
  for (double v : values) out.push(U_val(v));
  return out;
}

// The most threads the radial texture is made on.
constexpr int32_t kRadialBands = 8;

// Rows from to to (excluded) of the radial texture: each texel the mean of
// 3 x 3 samples of the table by their distance from the centre.
void radialRows(const float* table, int32_t tableSize, float* out, int32_t side, int32_t from, int32_t to) {
  double c = side * 0.5 + (side % 2 == 0 ? 0.5 : 0.0);
  double d = 1.0 / (side - c - 0.5);
  const double offsets[3] = {1.0 / 6.0, 3.0 / 6.0, 5.0 / 6.0};
  const float ninth = 0.11111111f;
  for (int32_t i = from; i < to; ++i)
    for (int32_t j = 0; j < side; ++j) {
      float value = 0.0f;
      for (double oy : offsets) {
        double y = i + oy;
        for (double ox : offsets) {
          double x = j + ox;
          double r = std::sqrt((c - y) * (c - y) + (c - x) * (c - x)) * d;
          if (r <= 1.0) value += table[int32_t((tableSize - 1) * r)] * ninth;
        }
      }
      out[size_t(i) * side + j] = value;
    }
}

// Runs first on a thread of its own while second runs here; both have ended
// when it returns. Without a thread to be had both run here in turn.
template <class First, class Second>
void alongside(First first, Second second) {
  std::thread thread;
  try {
    thread = std::thread(first);
  } catch (const std::system_error&) {
    first();
  }
  second();
  if (thread.joinable()) thread.join();
}

// work(0) to work(count - 1), each on a thread of its own; all have ended
// when it returns. One that gets no thread runs here.
template <class Work>
void eachOnItsThread(int32_t count, Work work) {
  std::vector<std::thread> threads;
  for (int32_t i = 0; i < count; ++i) {
    try {
      threads.emplace_back(work, i);
    } catch (const std::system_error&) {
      work(i);
    }
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

void loadPuffTexture(Renderer& renderer) {
  renderer.puff_texture_ = loadImageProxy(renderer, u"textures/puff_256.png", u"Renderer::puff_texture_");
}

void loadSmokeFlipbookTexture(Renderer& renderer) {
  renderer.smoke_flipbook_texture_ =
      loadImageProxy(renderer, u"textures/smoke_flipbook.png", u"Renderer::smoke_flipbook_texture_");
}

void loadSmokePuffTexture(Renderer& renderer) {
  renderer.smoke_puff_texture_ = loadImageProxy(renderer, u"textures/smoke_puff.png", u"Renderer::smoke_puff_texture_");
}

void loadBlackbodyTexture(Renderer& renderer) {
  std::shared_ptr<RenderTexture2dProxy>& blackbody_texture_ = renderer.blackbody_texture_;
  blackbody_texture_ = loadRamp(renderer, u"textures/bbspectrum_rgb.exr");
  U_VERIFY(1 == blackbody_texture_->getHeight());
  U_VERIFY(1024 == blackbody_texture_->getWidth());
}

void loadSpectralRgbTexture(Renderer& renderer) {
  std::shared_ptr<RenderTexture2dProxy>& spectral_rgb_texture_ = renderer.spectral_rgb_texture_;
  spectral_rgb_texture_ = loadRamp(renderer, u"textures/spectral_rgb.exr");
  U_VERIFY(1 == spectral_rgb_texture_->getHeight());
  U_VERIFY(1024 == spectral_rgb_texture_->getWidth());
}

void loadWaterTexture(Renderer& renderer) {
  std::shared_ptr<ModelTextureImage> image = loadImageOrWhite(renderer.platform_, u"textures/water0.jpg");
  std::shared_ptr<GLTexture> texture;
  allocateGLTexture2d(u"Renderer::waterTextureData", texture, image->width, image->height, GL_RGBA8);
  glBindTexture(GL_TEXTURE_2D, texture->id_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image->rgba.data());
  // The smaller levels are halved on the processor, not by the driver.
  uploadHalvedRgba8Levels(image->rgba, image->width, image->height, GL_RGBA8, GL_RGBA);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  renderer.glTextures_.push_back(texture);
}

namespace {

// The radial spot of the spark array with its rings and digest. It depends
// on nothing but the built-in curve, so it is made once per process and
// kept: every renderer's layer 1 is filled from it.
struct RadialSpot {
  std::vector<float> image;
  std::vector<double> rings;
  K_sha1Digest digest;
  double milliseconds = 0.0;
};

RadialSpot makeRadialSpot() {
  RadialSpot out;
  out.image.assign(size_t(kSparkSide) * kSparkSide, 0.0f);
  double start = U::nowMilliseconds();
  createRadialTexture(gaussianCurveSamples(), 1024, out.image.data(), int32_t(kSparkSide));
  out.milliseconds = U::nowMilliseconds() - start;
  // The digest reads the image while its rings are measured (layer 1
  // repeats it in R, G and B: the same rings).
  const uint32_t bytes = uint32_t(out.image.size() * sizeof(float));
  alongside([&] { sha1OfBytes(out.image.data(), bytes, &out.digest); },
            [&] { out.rings = ringMaxes<1>(out.image.data(), int32_t(kSparkSide)); });
  return out;
}

// Never freed: a thread still making layers when the program ends must not
// find them gone.
struct SparkLayerStore {
  std::once_flag radialOnce;
  const RadialSpot* radial = nullptr;
  // Whether the time of making the spot was reported with a renderer's
  // layers (it is, once).
  std::atomic<bool> radialTimeTaken{false};
  std::mutex mutex;
  bool aheadStarted = false;
  std::future<SparkLayers> ahead;
};

SparkLayerStore& sparkLayerStore() {
  static SparkLayerStore* store = new SparkLayerStore();
  return *store;
}

const RadialSpot& keptRadialSpot() {
  SparkLayerStore& store = sparkLayerStore();
  std::call_once(store.radialOnce, [&store] { store.radial = new RadialSpot(makeRadialSpot()); });
  return *store.radial;
}

SparkLayers layersFromKeptSpot() {
  const RadialSpot& radial = keptRadialSpot();
  // The layers are made in the bytes the proxy keeps: a second copy of
  // their hundreds of megabytes made this the slowest step of the start.
  // They start as zero pages, so only layer 1 is written here.
  SparkLayers out;
  out.layers = K_texelBytes(size_t(kSparkLayers) * kSparkLayerFloats * sizeof(float));
  float* layer1 = reinterpret_cast<float*>(out.layers.data()) + kSparkLayerFloats;
  const size_t texels = radial.image.size();
  for (size_t i = 0; i < texels; ++i)
    for (int k = 0; k < 4; ++k) layer1[i * 4 + size_t(k)] = radial.image[i];
  out.radialRings = radial.rings;
  out.radialDigest = radial.digest;
  if (!sparkLayerStore().radialTimeTaken.exchange(true)) out.radialMilliseconds = radial.milliseconds;
  return out;
}

}  // namespace

void startSparkLayersAhead() {
  SparkLayerStore& store = sparkLayerStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  if (store.aheadStarted) return;
  store.aheadStarted = true;
  try {
    store.ahead = std::async(std::launch::async, layersFromKeptSpot);
  } catch (const std::system_error&) {
    // No thread to be had: the reset makes them, as without this start.
  }
}

SparkLayers computeSparkLayers() {
  std::future<SparkLayers> ahead;
  {
    SparkLayerStore& store = sparkLayerStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    ahead = std::move(store.ahead);
  }
  if (ahead.valid()) return ahead.get();
  return layersFromKeptSpot();
}

void installSparkTextureArray(Renderer& renderer, SparkLayers&& made) {
  if (made.radialMilliseconds >= 1.0) K_LOG_PRINTF("%s took %8.3fms\n", "createRadialTexture", made.radialMilliseconds);
  char16_t hex[41];
  sha1DigestToWcs(hex, 41, made.radialDigest);
  U_LOG(u"gaussian radial texture digest ~p", U_val(hex));
  std::shared_ptr<RenderTexture2dArrayProxy> array = newRenderTexture2dArrayProxy(u"Renderer::spark_texture_array_");
  renderer.spark_texture_array_ = array;
  array->setData(GL_RGBA32F, int32_t(kSparkSide), int32_t(kSparkSide), kSparkLayers, GL_RGBA, GL_FLOAT,
                 std::move(made.layers));
  array->wrapS_ = array->wrapT_ = GL_CLAMP_TO_BORDER;
  array->magFilter_ = GL_LINEAR;
  array->minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
  array->generateMipmaps_ = true;
  // The layers but 1 are zero: every ring 0.
  Renderer::SparkLayerRings& rings = renderer.sparkLayerRings_;
  rings.serial = array->serial_;
  rings.generation = array->generation_;
  rings.layers.assign(size_t(kSparkLayers), std::vector<double>(kSparkSide / 2, 0.0));
  rings.layers[1] = std::move(made.radialRings);
}

void makeSparkTextureArray(Renderer& renderer) { installSparkTextureArray(renderer, computeSparkLayers()); }

void ImpulseLoader::operator()() const {
  std::shared_ptr<RenderTexture2dProxy> image = loadExrTexture(renderer->platform_, path);
  if (!image) return;
  if (image->width_ != kImpulseSide) {
    U_LOG(u"texture width ~p is not the required ~p", U_val(image->width_), U_val(kImpulseSide));
    return;
  }
  if (image->height_ != kImpulseSide) {
    U_LOG(u"texture height ~p is not the required ~p", U_val(image->height_), U_val(kImpulseSide));
    return;
  }
  if (image->type_ != GL_FLOAT) {
    U_LOG(u"wrong texture data type");
    return;
  }
  if (image->format_ != GL_RGBA) {
    U_LOG(u"wrong texture data format");
    return;
  }
  std::vector<float> buffer(layerFloats, 0.0f);
  const float* pixels = reinterpret_cast<const float*>(image->data_.data());
  for (int32_t i = 0; i < kImpulseSide; ++i)
    std::memcpy(buffer.data() + size_t(i + 1) * kSparkSide * 4 + 4, pixels + size_t(i) * kImpulseSide * 4,
                size_t(kImpulseSide) * 4 * sizeof(float));
  uint32_t bytes = layerFloats * uint32_t(sizeof(float));
  RenderTexture2dArrayProxy& array = *renderer->spark_texture_array_;
  // Rings measured for this array stay so with the new layer's.
  Renderer::SparkLayerRings& rings = renderer->sparkLayerRings_;
  const bool measured = rings.serial == array.serial_ && rings.generation == array.generation_ &&
                        size_t(layer) < rings.layers.size() && layerFloats == kSparkLayerFloats;
  std::vector<double> layerRings;
  if (measured) layerRings = ringMaxes<4>(buffer.data(), int32_t(kSparkSide));
  array.setSubData(uint32_t(layer) * bytes, bytes, buffer.data());
  if (measured) {
    rings.layers[size_t(layer)] = std::move(layerRings);
    rings.generation = array.generation_;
  }
  renderer->spark_texture_intensity_radiuses_.reset();
  renderer->spark_texture_intensity_maxes_.reset();
}

std::shared_ptr<RenderTexture2dProxy> loadExrTexture(K_platformApi* platform, const U_val& path) {
  const char16_t* relative = path.getWcsPermissive();
  char16_t* resolved = K_pathname::newAppRelativePathname(*platform, relative ? relative : u"");
  U_val resolvedPath = resolved ? U_val::newText(resolved) : U_val(u"");
  delete[] resolved;
  std::string file = resolvedPath.toStdString();
  float* rgba = nullptr;
  int width = 0;
  int height = 0;
  const char* error = nullptr;
  int ret = LoadEXR(&rgba, &width, &height, file.c_str(), &error);
  if (error) FreeEXRErrorMessage(error);
  U_LOG(u"LoadEXR ret ~p width ~p height ~p pn ~p", U_val(ret), U_val(width), U_val(height), resolvedPath);
  if (ret != 0) {
    std::free(rgba);
    return nullptr;
  }
  std::shared_ptr<RenderTexture2dProxy> proxy = newRenderTexture2dProxy(u"load_exr");
  proxy->setData(GL_RGBA32F, width, height, GL_RGBA, GL_FLOAT, uint32_t(size_t(width) * size_t(height) * 16), rgba);
  std::free(rgba);
  return proxy;
}

U_val calculate_radius_maxes(const float* image, int32_t side) { return arrayOf(ringMaxes<4>(image, side)); }

U_val calculate_radius_sums(const float* image, int32_t side) {
  int32_t c = side / 2;
  std::vector<double> out(size_t(c), 0.0);
  if (c > 0) {
    const float* centre = image + (size_t(c) * side + c) * 4;
    out[0] = std::max({0.0f, centre[0], centre[1], centre[2]});
  }
  for (int32_t r = 1; r < c; ++r) {
    double sum = 0.0;
    forEachRingTexel(side, r, [&](int32_t y, int32_t x) {
      const float* t = image + (size_t(y) * side + x) * 4;
      sum += double(t[0]) + double(t[1]) + double(t[2]);
    });
    out[size_t(r)] = sum;
  }
  return arrayOf(out);
}

void createRadialTexture(const float* table, int32_t tableSize, float* out, int32_t side) {
  // Bands of rows on threads of their own: each texel is summed exactly as
  // on one thread, so the texture (and its digest) does not change.
  const int32_t bands = std::max(1, std::min({int32_t(std::thread::hardware_concurrency()), kRadialBands, side}));
  std::vector<std::thread> threads;
  int32_t from = 0;
  for (int32_t band = 0; band < bands; ++band) {
    const int32_t to = int32_t(int64_t(side) * (band + 1) / bands);
    try {
      threads.emplace_back(radialRows, table, tableSize, out, side, from, to);
    } catch (const std::system_error&) {
      radialRows(table, tableSize, out, side, from, to);
    }
    from = to;
  }
  for (std::thread& thread : threads) thread.join();
}

void Renderer::updateSparkTextureIntensities(double m) {
  if (spark_texture_intensity_radiuses_ && m == sparkIntensityParameter_) return;
  U_LOG(u"updateSparkTextureIntensities");
  sparkIntensityParameter_ = m;
  int32_t n = spark_texture_array_ ? int32_t(spark_texture_array_->data_.size() >> 26) : 0;
  std::vector<float> radiuses(size_t(kSparkSide) * kSparkSide, 0.0f);
  std::vector<float> maxes(size_t(n), 0.0f);
  const double k = 2.4663034623764317;
  // The rings measured where the layers were written; an array made or
  // changed elsewhere has its layers measured side by side: each reads its
  // 64 MiB, most of them pages never touched.
  SparkLayerRings& measured = sparkLayerRings_;
  if (!spark_texture_array_ || measured.serial != spark_texture_array_->serial_ ||
      measured.generation != spark_texture_array_->generation_ || measured.layers.size() != size_t(n)) {
    measured.layers.assign(size_t(n), {});
    eachOnItsThread(n, [&](int32_t p) {
      const float* layer =
          reinterpret_cast<const float*>(spark_texture_array_->data_.data()) + size_t(p) * kSparkLayerFloats;
      measured.layers[size_t(p)] = ringMaxes<4>(layer, int32_t(kSparkSide));
    });
    measured.serial = spark_texture_array_ ? spark_texture_array_->serial_ : 0;
    measured.generation = spark_texture_array_ ? spark_texture_array_->generation_ : -1;
  }
  const std::vector<std::vector<double>>& rings = measured.layers;
  for (int32_t p = 0; p < n; ++p) {
    const std::vector<double>& a = rings[size_t(p)];
    double e = a.back();
    // A layer with no light anywhere reaches nobody: radius 0 at every
    // intensity, and no intensity that makes it visible.
    if (!(e > 0.0)) {
      maxes[size_t(p)] = FLT_MAX;
      continue;
    }
    double q = m / e;
    maxes[size_t(p)] = float(q);
    for (uint32_t l = 0; l < kSparkSide; ++l) {
      double t = std::min(1.0, l * (1.0 / 2047));
      double v = std::pow(1.5, (std::log(q) * k - std::log(m) * k) * t + std::log(m) * k);
      size_t radius = a.size() - 1;
      for (size_t i = 0; i < a.size(); ++i)
        if (v < m / a[i]) {
          radius = i;
          break;
        }
      radiuses[size_t(p) * kSparkSide + l] = float(radius);
    }
  }
  spark_texture_intensity_maxes_ = newRenderBufferProxy(u"Renderer::spark_texture_intensity_maxes_");
  spark_texture_intensity_maxes_->setData(uint32_t(maxes.size() * sizeof(float)), maxes.data());
  spark_texture_intensity_radiuses_ = newRenderTexture2dProxy(u"Renderer::spark_texture_intensity_radiuses_");
  RenderTexture2dProxy& table = *spark_texture_intensity_radiuses_;
  table.setData(GL_R32F, int32_t(kSparkSide), int32_t(kSparkSide), GL_RED, GL_FLOAT,
                uint32_t(radiuses.size() * sizeof(float)), radiuses.data());
  table.wrapS_ = table.wrapT_ = GL_CLAMP_TO_EDGE;
  table.magFilter_ = GL_LINEAR;
  table.minFilter_ = GL_NEAREST;
  table.generateMipmaps_ = false;
}
