// The float dumps: a floating-point texture read back and written to the
// log as statistics (non-zero texels, their sums, the longest and the
// shortest non-zero texel) and a table of its top-left corner as seen on
// screen, at most 30 by 30 texels, top row first. For looking at what a
// pass produced when a picture is wrong.
#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <string>
#include <vector>

#include "k/util/k_log_printf.h"
#include "render/gl/k_fbo_info.h"
#include "render/renderer/k_renderer.h"

namespace {

// The corner of the table: columns and rows 0 to 29.
constexpr int32_t kDumpSide = 30;

void appendFormatted(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendFormatted(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  vsnprintfC(buffer, sizeof buffer, format, args);
  va_end(args);
  out += buffer;
}

struct DumpStats {
  int32_t pixelCount = 0;
  double totalValue = 0;
  double redValue = 0;
  // Texel indices; the first texel while none is non-zero.
  size_t maxAt = 0, minAt = 0;
  float maxLength = 0, minLength = 0;
  bool any = false;
};

DumpStats statsOf(int32_t width, int32_t height, const float* rgba) {
  DumpStats stats;
  const size_t texels = size_t(width) * size_t(height);
  for (size_t i = 0; i < texels; ++i) {
    const float* t = rgba + i * 4;
    if (t[0] == 0 && t[1] == 0 && t[2] == 0 && t[3] == 0) continue;
    ++stats.pixelCount;
    stats.totalValue += double(t[0]) + double(t[1]) + double(t[2]) + double(t[3]);
    stats.redValue += double(t[0]);
    const float length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2] + t[3] * t[3]);
    // Strictly greater or smaller: the first in row order wins a tie.
    if (!stats.any || length > stats.maxLength) {
      stats.maxLength = length;
      stats.maxAt = i;
    }
    if (length > 0 && (!stats.any || stats.minLength <= 0 || length < stats.minLength)) {
      stats.minLength = length;
      stats.minAt = i;
    }
    stats.any = true;
  }
  return stats;
}

void logTexel(const char* label, int32_t width, const float* rgba, size_t at) {
  const float* t = rgba + at * 4;
  K_LOG_PRINTF("%s (%4d,%4d): %f %f %f %f", label, int32_t(at % size_t(width)), int32_t(at / size_t(width)),
               double(t[0]), double(t[1]), double(t[2]), double(t[3]));
}

}  // namespace

void dumpFloats(int32_t width, int32_t height, const float* rgba, const char* name) {
  const DumpStats stats = statsOf(width, height, rgba);
  const int32_t lastColumn = std::min(width - 1, kDumpSide - 1), lastRow = std::min(height - 1, kDumpSide - 1);
  K_LOG_PRINTF("floats name: %s size: %dx%d dump region: [%d,%d -> %d,%d] pixelCount: %d totalValue: %f redValue: %f",
               name, width, height, 0, 0, lastColumn, lastRow, stats.pixelCount, stats.totalValue, stats.redValue);
  logTexel("max-len-pixel", width, rgba, stats.maxAt);
  logTexel("min-len-non0", width, rgba, stats.minAt);
  for (int32_t i = 0; i <= lastRow; ++i) {
    std::string line = "# ";
    const float* row = rgba + size_t(height - 1 - i) * size_t(width) * 4;
    for (int32_t k = 0; k <= lastColumn; ++k) {
      const float* t = row + size_t(k) * 4;
      appendFormatted(line, "% 10.6f % 10.6f % 10.6f % 10.6f |", double(t[0]), double(t[1]), double(t[2]),
                      double(t[3]));
    }
    K_LOG_PRINTF("%s", line.c_str());
  }
}

void dumpTextureFloats(uint32_t texture, const char* name) {
  GLint saved = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  std::vector<float> texels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4, 0.0f);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  dumpFloats(width, height, texels.data(), name);
  glBindTexture(GL_TEXTURE_2D, GLuint(saved));
}

void Renderer::dumpFboFloats(const std::shared_ptr<FboInfo>& fbo, const char* name) {
  dumpTextureFloats(fbo->colorTexture_->id_, name);
}
