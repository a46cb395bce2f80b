// For the tests of the scene passes: a renderer ready for passes over the
// program's own shader files, a render cache with its frame targets, the
// draw calls recorded through the GL loader's hooks, and small mesh and line
// buffers. Everything runs inside runWithGl's child process.
#pragma once

#include <glad/gl.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "k/platform/desktop/k_gl_context.h"
#include "k/util/k_fireworks_util.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/gl/k_render_values.h"
#include "render/proxy/k_proxy_values.h"
#include "render_gl_support.h"
#include "renderer/pass_test_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

struct RecordedDraw {
  std::string name;
  uint32_t mode;
  int32_t count;
};

inline std::vector<RecordedDraw>& recordedDraws() {
  static std::vector<RecordedDraw> draws;
  return draws;
}

// Records every draw call while it lives.
struct DrawRecorder {
  DrawRecorder() {
    recordedDraws().clear();
    setGlDrawObserver([](const char* name, uint32_t mode, int32_t count) {
      recordedDraws().push_back(RecordedDraw{name, mode, count});
    });
  }
  ~DrawRecorder() { setGlDrawObserver(nullptr); }
  DrawRecorder(const DrawRecorder&) = delete;
  DrawRecorder& operator=(const DrawRecorder&) = delete;
  size_t count() const { return recordedDraws().size(); }
  void clear() const { recordedDraws().clear(); }
};

struct SceneFixture {
  SceneFixture(K_platformApi* platform, int32_t w, int32_t h) : renderer(platform), width(w), height(h) {
    makeReadyForPasses(renderer);
    base = target(S::n_main, S::base, w, h);
  }
  std::shared_ptr<FboInfo> target(const U_symbolConstant& group, const U_symbolConstant& name, int32_t w, int32_t h) {
    return getOrCreateRenderTarget(cache.getMapZ(), group.get(), name.get(), w, h, GL_RGBA32F);
  }
  DrawParams params(const U_val& scene) const {
    DrawParams p((uint64_t(uint32_t(height)) << 32) | uint32_t(width));
    p.render_scene = scene;
    return p;
  }
  GLuint programId(const char16_t* vertex, const char16_t* fragment) {
    return renderer.programInfo(U_val::newArray({U_val(vertex), U_val(fragment)}), U_val())->getProgram()->id_;
  }

  Renderer renderer;
  U_val cache = U_val::newMap();
  int32_t width, height;
  std::shared_ptr<FboInfo> base;
};

// Runs the body in a GL child (see runWithGl) on a render test platform over
// the folder, with a scene of w x h: the log lines of the child come back.
inline std::vector<std::string> runWithScene(GpuFolder& folder, int32_t w, int32_t h,
                                             const std::function<void(SceneFixture&)>& body) {
  return runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    SceneFixture s(platform.get(), w, h);
    body(s);
  });
}

inline U_val numbers(std::initializer_list<double> values) {
  U_val list = U_val::newArray();
  for (double v : values) list.push(U_val(v));
  return list;
}

inline U_val bufferOf(const std::vector<float>& floats) {
  auto proxy = newRenderBufferProxy(u"test buffer");
  proxy->setData(uint32_t(floats.size() * sizeof(float)), floats.data());
  return valFromBufferProxy(proxy);
}

inline U_val indexBufferOf(const std::vector<uint32_t>& indices) {
  auto proxy = newRenderBufferProxy(u"test indices");
  proxy->setData(uint32_t(indices.size() * sizeof(uint32_t)), indices.data());
  return valFromBufferProxy(proxy);
}

// A mesh vertex: position, normal (towards +z), texture coordinate, colour.
inline void pushMeshVertex(std::vector<float>& out, float x, float y, float z, float r = 1, float g = 1, float b = 1) {
  for (float f : {x, y, z, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, r, g, b, 1.0f}) out.push_back(f);
}

// Two counter-clockwise triangles over [x0, x1] x [y0, y1] at depth z.
inline std::vector<float> quadVertices(float x0, float y0, float x1, float y1, float z, float r = 1, float g = 1,
                                       float b = 1) {
  std::vector<float> v;
  pushMeshVertex(v, x0, y0, z, r, g, b);
  pushMeshVertex(v, x1, y0, z, r, g, b);
  pushMeshVertex(v, x1, y1, z, r, g, b);
  pushMeshVertex(v, x0, y0, z, r, g, b);
  pushMeshVertex(v, x1, y1, z, r, g, b);
  pushMeshVertex(v, x0, y1, z, r, g, b);
  return v;
}

inline U_val meshEntry(int32_t flags, const U_val& vertexBuffer) {
  return U_val::newMap({S::drawFlags, U_val(flags), S::vertexBuffer, vertexBuffer});
}

// A render scene of the mesh entries under one key, with no launch
// positions and no satellite image.
inline U_val meshScene(std::initializer_list<U_val> entries) {
  U_val list = U_val::newArray();
  for (const U_val& e : entries) list.push(e);
  return U_val::newMap({S::triangle3ds, U_val::newMap({U::internSymbol(u"site"), list}), S::representedPositions,
                        U_val::newArray(), S::satdata, U_val()});
}

// The texel of the RGBA floats (rows bottom first).
inline const float* texel(const std::vector<float>& texels, int32_t width, int32_t x, int32_t y) {
  return &texels[(size_t(y) * size_t(width) + size_t(x)) * 4];
}

// Written into the working folder (the build folder) for a person to look at:
// each channel scaled so that scale maps to 255.
inline void keepPng(const char16_t* name, const std::vector<float>& texels, int32_t width, int32_t height,
                    float scale) {
  std::vector<uint8_t> image(size_t(width) * size_t(height) * 3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        // PNG rows run top first.
        const float v = texel(texels, width, x, height - 1 - y)[c] / scale;
        image[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
            uint8_t(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
      }
  REQUIRE(writePngFile(name, width, height, image.data(), false) == 0);
}

// A line vertex: colour, position, stroke width.
inline void pushLineVertex(std::vector<float>& out, float x, float y, float z, float r, float g, float b) {
  for (float f : {r, g, b, 1.0f, x, y, z, 1.0f}) out.push_back(f);
}

inline U_val uiNode(const U_val& type, const U_val& vertexBuffer) {
  return U_val::newMap({S::t, type, S::vertexBuffer, vertexBuffer});
}

inline U_val moveBy(double x, double y, double z) { return U_val::newMap({S::pos, numbers({x, y, z})}); }

// A frame whose camera maps world x and y times 0.25 onto the clip space.
inline DrawParams quarterScale(DrawParams p) {
  p.projectionMatrix = glm::mat4(1.0f);
  p.projectionMatrix[0][0] = p.projectionMatrix[1][1] = p.projectionMatrix[2][2] = 0.25f;
  return p;
}
