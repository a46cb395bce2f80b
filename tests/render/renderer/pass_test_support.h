// For the tests of the passes: an application folder holding the program's
// own shader files (copied from the source tree's gpu folder, any of which a
// test may then break), and a renderer ready to run passes without the
// reset task's large built-in textures: the quad made, small stand-ins for
// the built-ins, and its reset task marked complete.
#pragma once

#include <glad/gl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/gl/k_fbo_info.h"
#include "render/gl/k_fullscreen_quad.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/k_renderer.h"
#include "render_test_platform.h"
#include "test_support.h"
#include "u/script/u_task.h"

class GpuFolder : public ShaderFolder {
 public:
  GpuFolder() {
    std::string source = sourceTreeFile("gpu");
    REQUIRE_FALSE(source.empty());
    for (const auto& entry : std::filesystem::directory_iterator(source))
      std::filesystem::copy_file(entry.path(), path("gpu/" + entry.path().filename().string()),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // A file that no longer compiles: every program built from it fails to link.
  void breakFile(const std::string& name) const { write("gpu/" + name, "this is not GLSL\n"); }
  void writeRenderConfig(const std::string& baseEntries) const {
    write("app/render_config.txt", "{[base {" + baseEntries + "}]}\n");
  }
};

inline std::shared_ptr<RenderTexture2dProxy> smallTexture(const char16_t* name, float value) {
  auto proxy = newRenderTexture2dProxy(name);
  const float texel[4] = {value, value, value, value};
  proxy->setData(GL_RGBA32F, 1, 1, GL_RGBA, GL_FLOAT, sizeof texel, texel);
  proxy->generateMipmaps_ = false;
  proxy->minFilter_ = GL_NEAREST;
  return proxy;
}

// The renderer with what the passes need, on the current GL context.
inline void makeReadyForPasses(Renderer& renderer) {
  RendererFullscreenQuad quad;
  makeFullscreenQuad(quad);
  renderer.mFullscreenVertexGlBuffer = quad.mFullscreenVertexGlBuffer;
  renderer.mFullscreenQuadVao = quad.mFullscreenQuadVao;
  renderer.empty_vao_ = quad.empty_vao_;
  renderer.blackbody_texture_ = smallTexture(u"test blackbody", 0.5f);
  renderer.spectral_rgb_texture_ = smallTexture(u"test spectral", 0.25f);
  renderer.spark_texture_array_ = newRenderTexture2dArrayProxy(u"test spark array");
  const float layers[8] = {1, 1, 1, 1, 2, 2, 2, 2};
  renderer.spark_texture_array_->setData(GL_RGBA32F, 1, 1, 2, GL_RGBA, GL_FLOAT, sizeof layers, layers);
  renderer.spark_texture_array_->generateMipmaps_ = false;
  renderer.spark_texture_array_->minFilter_ = GL_NEAREST;
  renderer.resetTask_ = U_task::makeShared();
  renderer.resetTask_->promise_ = U::makePromise();
  renderer.resetTask_->promise_->complete(Result2::Ok(U_val()));
}

// Fills the target's colour texture with RGBA floats, rows bottom first.
inline void fillTarget(const FboInfo& target, const std::vector<float>& texels) {
  REQUIRE(texels.size() == size_t(target.width_) * size_t(target.height_) * 4);
  glBindTexture(GL_TEXTURE_2D, target.colorTexture_->id_);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width_, target.height_, GL_RGBA, GL_FLOAT, texels.data());
}

// The first count floats of the uniform (a matrix holds 16).
inline std::vector<float> uniformFloats(GLuint program, const char* name, int count) {
  float buffer[16];
  for (float& f : buffer) f = -12345.0f;
  glGetUniformfv(program, glGetUniformLocation(program, name), buffer);
  return std::vector<float>(buffer, buffer + count);
}
