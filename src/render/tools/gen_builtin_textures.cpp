// Writes the renderer's built-in textures into a textures folder: the puff
// and smoke sprites and the water normal map, the evening and the night
// sky and the grass ground (PNG and JPEG through the pixmap codecs), and
// the two colour ramps (EXR). The output is kept in the source tree, so an
// installed tree needs no build step; run it again after changing a drawing
// here.
//
// The black-body ramp spans 1000 K (u = 0) to 12000 K (u = 1), linear in the
// temperature; the shaders map a temperature to u by the same range. The
// spectral ramp spans 390 nm to 710 nm. Both come from the multi-lobe
// Gaussian fit of the CIE 1931 colour-matching functions, in linear sRGB
// primaries; each black-body texel is scaled to a largest channel of 1, the
// spectral ramp by one factor so that its brightest channel is 1.
#include <tinyexr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int byteOf(double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Value noise on a lattice of the period, so that the image tiles.
double latticeValue(int x, int y, int period, uint32_t seed) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return double(h ^ (h >> 16)) / 4294967295.0;
}

double smoothNoise(double x, double y, int period, uint32_t seed) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  double fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double a = latticeValue(x0, y0, period, seed), b = latticeValue(x0 + 1, y0, period, seed);
  double c = latticeValue(x0, y0 + 1, period, seed), d = latticeValue(x0 + 1, y0 + 1, period, seed);
  return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// Octaves of noise over the unit square that tile with it; 0 to 1.
double fractal(double u, double v, int basePeriod, uint32_t seed) {
  double sum = 0, weight = 0, amplitude = 1;
  for (int octave = 0, period = basePeriod; octave < 4; ++octave, period *= 2, amplitude *= 0.5) {
    sum += amplitude * smoothNoise(u * period, v * period, period, seed + uint32_t(octave));
    weight += amplitude;
  }
  return sum / weight;
}

bool writeBytes(const std::string& path, const uint8_t* bytes, uint32_t length) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes), length);
  return bool(out);
}

bool save(const K_pixmap& pixmap, const std::string& path, bool png) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  int status = png ? K_pixmap::newPngFromPixmap(pixmap, &bytes, &length)
                   : K_pixmap::convertPixmapToJpeg(pixmap, &bytes, &length);
  bool ok = status == 0 && writeBytes(path, bytes, length);
  delete[] bytes;
  if (!ok) std::fprintf(stderr, "could not write %s\n", path.c_str());
  return ok;
}

template <class Shade>
bool drawImage(const std::string& path, int32_t width, int32_t height, bool png, Shade shade) {
  K_pixmap pixmap = K_pixmap::newPixmap(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      pixmap.pixels_[size_t(y) * size_t(pixmap.stride_) + size_t(x)] = shade((x + 0.5) / width, (y + 0.5) / height);
  bool ok = save(pixmap, path, png);
  K_pixmap::freePixmap(&pixmap);
  return ok;
}

// A soft white puff of the radius around (cx, cy), ragged by noise when
// roughness is above 0; alpha 0 at and beyond the radius.
uint32_t puff(double u, double v, double cx, double cy, double radius, double roughness, uint32_t seed) {
  double r = std::hypot(u - cx, v - cy) / radius;
  double ragged = r * (1.0 + roughness * (fractal(u, v, 8, seed) - 0.5));
  double alpha = ragged >= 1.0 ? 0.0 : std::pow(1.0 - ragged * ragged, 2.0);
  if (r >= 1.0) alpha = 0.0;
  return makeArgb(255, 255, 255, byteOf(alpha));
}

// The multi-lobe fit of the CIE 1931 2-degree colour-matching functions.
double lobe(double x, double mu, double s1, double s2) {
  double t = (x - mu) / (x < mu ? s1 : s2);
  return std::exp(-0.5 * t * t);
}

void xyzOfWavelength(double nm, double xyz[3]) {
  xyz[0] =
      1.056 * lobe(nm, 599.8, 37.9, 31.0) + 0.362 * lobe(nm, 442.0, 16.0, 26.7) - 0.065 * lobe(nm, 501.1, 20.4, 26.2);
  xyz[1] = 0.821 * lobe(nm, 568.8, 46.9, 40.5) + 0.286 * lobe(nm, 530.9, 16.3, 31.1);
  xyz[2] = 1.217 * lobe(nm, 437.0, 11.8, 36.0) + 0.681 * lobe(nm, 459.0, 26.0, 13.8);
}

void linearRgbOfXyz(const double xyz[3], float rgb[3]) {
  rgb[0] = float(3.2406 * xyz[0] - 1.5372 * xyz[1] - 0.4986 * xyz[2]);
  rgb[1] = float(-0.9689 * xyz[0] + 1.8758 * xyz[1] + 0.0415 * xyz[2]);
  rgb[2] = float(0.0557 * xyz[0] - 0.2040 * xyz[1] + 1.0570 * xyz[2]);
  for (int i = 0; i < 3; ++i) rgb[i] = std::max(rgb[i], 0.0f);
}

bool writeRamp(const std::string& path, const std::vector<float>& rgba) {
  const char* error = nullptr;
  int ret = SaveEXR(rgba.data(), int(rgba.size() / 4), 1, 4, 0, path.c_str(), &error);
  if (ret != 0) std::fprintf(stderr, "could not write %s: %s\n", path.c_str(), error ? error : "?");
  if (error) FreeEXRErrorMessage(error);
  return ret == 0;
}

bool blackbodyRamp(const std::string& path) {
  std::vector<float> rgba(1024 * 4);
  for (int i = 0; i < 1024; ++i) {
    double kelvin = 1000.0 + (12000.0 - 1000.0) * i / 1023.0;
    double xyz[3] = {0, 0, 0};
    for (double nm = 380.0; nm <= 780.0; nm += 1.0) {
      double m = nm * 1e-9;
      double planck = 1.0 / (std::pow(m, 5) * (std::exp(1.4388e-2 / (m * kelvin)) - 1.0));
      double cmf[3];
      xyzOfWavelength(nm, cmf);
      for (int k = 0; k < 3; ++k) xyz[k] += planck * cmf[k];
    }
    float rgb[3];
    linearRgbOfXyz(xyz, rgb);
    float top = std::max({rgb[0], rgb[1], rgb[2], 1e-30f});
    for (int k = 0; k < 3; ++k) rgba[size_t(i) * 4 + size_t(k)] = rgb[k] / top;
    rgba[size_t(i) * 4 + 3] = 1.0f;
  }
  return writeRamp(path, rgba);
}

bool spectralRamp(const std::string& path) {
  std::vector<float> rgba(1024 * 4);
  float top = 0.0f;
  for (int i = 0; i < 1024; ++i) {
    double xyz[3];
    xyzOfWavelength(390.0 + 320.0 * i / 1023.0, xyz);
    float rgb[3];
    linearRgbOfXyz(xyz, rgb);
    for (int k = 0; k < 3; ++k) {
      rgba[size_t(i) * 4 + size_t(k)] = rgb[k];
      top = std::max(top, rgb[k]);
    }
    rgba[size_t(i) * 4 + 3] = 1.0f;
  }
  for (size_t i = 0; i < rgba.size(); ++i)
    if (i % 4 != 3) rgba[i] /= top;
  return writeRamp(path, rgba);
}

// Height of the water surface: waves of whole periods over the tile.
double waterHeight(double u, double v) {
  return 0.5 * std::sin(2 * kPi * (3 * u + 2 * v)) + 0.3 * std::sin(2 * kPi * (-5 * u + 7 * v)) +
         0.2 * std::sin(2 * kPi * (11 * u + 4 * v)) + 0.4 * (fractal(u, v, 16, 7) - 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TEXTURES_FOLDER\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  bool ok = true;
  ok &= drawImage(dir + "/puff_256.png", 256, 256, true,
                  [](double u, double v) { return puff(u, v, 0.5, 0.5, 0.5, 0.0, 1); });
  ok &= drawImage(dir + "/smoke_puff.png", 256, 256, true,
                  [](double u, double v) { return puff(u, v, 0.5, 0.5, 0.5, 0.6, 2); });
  ok &= drawImage(dir + "/smoke_flipbook.png", 1024, 1024, true, [](double u, double v) {
    int column = std::min(3, int(u * 4)), row = std::min(3, int(v * 4));
    double frame = row * 4 + column;
    double fu = u * 4 - column, fv = v * 4 - row;
    return puff(fu, fv, 0.5, 0.5, 0.2 + 0.3 * frame / 15.0, 0.4 + 0.4 * frame / 15.0, 10 + uint32_t(frame));
  });
  ok &= drawImage(dir + "/water0.jpg", 512, 512, false, [](double u, double v) {
    const double e = 1.0 / 512;
    double dx = (waterHeight(u + e, v) - waterHeight(u - e, v)) / (2 * e) * 0.02;
    double dy = (waterHeight(u, v + e) - waterHeight(u, v - e)) / (2 * e) * 0.02;
    double n[3] = {-dx, -dy, 1.0};
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return makeArgb(byteOf(n[0] / length * 0.5 + 0.5), byteOf(n[1] / length * 0.5 + 0.5),
                    byteOf(n[2] / length * 0.5 + 0.5), 255);
  });
  // Row 0 is the zenith (v = 1); the horizon lies at v = 0.25, three
  // quarters down; below it the ground's dusk.
  ok &= drawImage(dir + "/evening_sky.jpg", 2048, 512, false, [](double u, double y) {
    double v = 1.0 - y;
    double glow = 0.5 + 0.5 * std::cos(2 * kPi * (u - 0.75));
    if (v < 0.25) return makeArgb(byteOf(0.10 + 0.05 * glow), byteOf(0.07), byteOf(0.08), 255);
    double h = std::pow((v - 0.25) / 0.75, 0.6);
    double warm = (1 - h) * (0.6 + 0.4 * glow);
    return makeArgb(byteOf(0.02 + 0.95 * warm), byteOf(0.04 + 0.45 * warm), byteOf(0.18 + 0.10 * (1 - warm)), 255);
  });
  // The same dome on a clear moonless night: blue-black above, a little
  // lighter toward the horizon, and a few faint stars; dark enough that the
  // bursts' light, not the sky's, sets the picture. The light low in a night
  // sky is airglow and the scattered light of distant towns, about as warm
  // as it is blue: a horizon as blue and as bright as the faint rim of a
  // star's glow turned the rims of gold glows a dull grey-brown.
  ok &= drawImage(dir + "/night_sky.jpg", 2048, 512, false, [](double u, double y) {
    double v = 1.0 - y;
    if (v < 0.25) return makeArgb(byteOf(0.03), byteOf(0.035), byteOf(0.04), 255);
    double h = std::pow((v - 0.25) / 0.75, 0.5);
    double haze = 0.004 * fractal(u, v, 8, 45);
    double star = latticeValue(int(u * 2048), int(y * 512), 2048, 77) > 0.9992 ? 0.25 * h : 0.0;
    return makeArgb(byteOf(0.012 + 0.024 * (1 - h) + haze + star), byteOf(0.016 + 0.022 * (1 - h) + haze + star),
                    byteOf(0.045 + 0.016 * (1 - h) + haze + star), 255);
  });
  ok &= drawImage(dir + "/grass.jpg", 512, 512, false, [](double u, double v) {
    double n = fractal(u, v, 8, 21), fine = fractal(u, v, 64, 33);
    return makeArgb(byteOf(0.12 + 0.12 * n), byteOf(0.30 + 0.25 * n + 0.1 * fine), byteOf(0.08 + 0.06 * fine), 255);
  });
  ok &= blackbodyRamp(dir + "/bbspectrum_rgb.exr");
  ok &= spectralRamp(dir + "/spectral_rgb.exr");
  return ok ? 0 : 1;
}
