// The evening sky as its image holds it (textures/evening_sky.jpg), where a
// frame from a camera looking north sees the show renderer's dome, and the
// levels the tone map shows for it: the image's display colour decoded to
// linear light, times the gain, its brightest channel rolled off as
// 1 - exp(-m) with the others alike, encoded for the display again. At gain
// 1 the dark dusk shows within a few levels of the image.
//
// The dome is taken as the sphere of radius 20000 about the origin, its
// image wrapped with u = (22 - slice) / 26 over the slices 10 degrees apart
// (slice 9 faces north) and v = 0.25 + 0.75 * elevation / 90 degrees. Its
// vertex grey is 1 facing north and falls off to the sides, so the checks
// stay within a few degrees of north, where it is above 0.99.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "k/platform/k_platform_api.h"
#include "render/textures/k_model_texture.h"
#include "u/text/u_string.h"

class AuthoredSky {
 public:
  AuthoredSky(K_platformApi* platform, const std::string& appFolder) {
    const std::u16string path = U_string::fromUtf8String(appFolder + "/textures/evening_sky.jpg");
    image_ = loadModelTexture(platform, path.c_str(), -1);
  }
  bool loaded() const { return image_ && image_->width > 0 && image_->height > 0; }

  // The mean levels (0 to 255) over the pixels [x0, x1) x [y0, y1), rows
  // from the top, of a width x height frame seen from the camera position
  // looking north with the vertical field of view in degrees: as the image
  // holds them, or as the tone map shows them at the gain.
  glm::dvec3 authoredMean(const glm::dvec3& camera, double fovyDegrees, int width, int height, int x0, int x1, int y0,
                          int y1) const {
    return meanOver(camera, fovyDegrees, width, height, x0, x1, y0, y1, [](const glm::dvec3& light) {
      return glm::dvec3(encoded(light.x), encoded(light.y), encoded(light.z)) * 255.0;
    });
  }
  glm::dvec3 shownMean(const glm::dvec3& camera, double fovyDegrees, int width, int height, int x0, int x1, int y0,
                       int y1, double gain) const {
    return meanOver(camera, fovyDegrees, width, height, x0, x1, y0, y1,
                    [gain](const glm::dvec3& light) { return shown(light * gain); });
  }

 private:
  static double decoded(double level) {
    return level <= 0.04045 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
  }
  static double encoded(double light) {
    return light <= 0.0031308 ? light * 12.92 : 1.055 * std::pow(light, 1.0 / 2.4) - 0.055;
  }
  template <typename Levels>
  glm::dvec3 meanOver(const glm::dvec3& camera, double fovyDegrees, int width, int height, int x0, int x1, int y0,
                      int y1, Levels levels) const {
    const double pi = 3.14159265358979, tanHalf = std::tan(fovyDegrees * pi / 360.0);
    glm::dvec3 sum(0.0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const glm::dvec3 ray = glm::normalize(glm::dvec3((2.0 * (x + 0.5) / width - 1.0) * tanHalf * width / height,
                                                         (1.0 - 2.0 * (y + 0.5) / height) * tanHalf, -1.0));
        // Where the ray leaves the sphere about the origin.
        const double b = glm::dot(camera, ray), c = glm::dot(camera, camera) - 20000.0 * 20000.0;
        const glm::dvec3 p = camera + ray * (-b + std::sqrt(b * b - c));
        const double elevation = std::asin(std::clamp(p.y / glm::length(p), -1.0, 1.0)) * 180.0 / pi;
        double azimuth = std::atan2(-p.z, p.x) * 180.0 / pi;
        if (azimuth < 0) azimuth += 360.0;
        sum += levels(texel((22.0 - azimuth / 10.0) / 26.0, 0.25 + 0.75 * elevation / 90.0));
      }
    return sum / double((x1 - x0) * (y1 - y0));
  }
  static glm::dvec3 shown(const glm::dvec3& light) {
    const double m = std::max(light.x, std::max(light.y, light.z));
    const glm::dvec3 rolled = m > 0 ? light * ((1.0 - std::exp(-m)) / m) : glm::dvec3(0.0);
    return glm::dvec3(encoded(rolled.x), encoded(rolled.y), encoded(rolled.z)) * 255.0;
  }
  // The linear light of the image at (u, v), bilinear over its texels
  // (rows from the bottom, as the texture holds them).
  glm::dvec3 texel(double u, double v) const {
    const int w = image_->width, h = image_->height;
    const double fx = std::clamp(u * w - 0.5, 0.0, w - 1.0), fy = std::clamp(v * h - 0.5, 0.0, h - 1.0);
    const int ix = int(fx), iy = int(fy), jx = std::min(ix + 1, w - 1), jy = std::min(iy + 1, h - 1);
    const double ax = fx - ix, ay = fy - iy;
    glm::dvec3 out(0.0);
    for (int c = 0; c < 3; ++c) {
      auto at = [&](int x, int y) {
        return decoded(image_->rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + c] / 255.0);
      };
      out[c] = (at(ix, iy) * (1 - ax) + at(jx, iy) * ax) * (1 - ay) + (at(ix, jy) * (1 - ax) + at(jx, jy) * ax) * ay;
    }
    return out;
  }

  std::shared_ptr<ModelTextureImage> image_;
};
