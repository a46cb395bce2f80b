// The renderer's fullscreen quad: a buffer of four vertices covering the
// viewport as a triangle strip, its vertex array, and the empty vertex array
// of draws whose vertex shader makes its own positions. The renderer's reset
// task makes them once (makeFullscreenQuad) and keeps them for its life.
#pragma once

#include <memory>

#include "render/gl/k_gl_handles.h"

struct RendererFullscreenQuad {
  std::shared_ptr<GLBuffer> mFullscreenVertexGlBuffer;
  std::shared_ptr<GLVertexArray> mFullscreenQuadVao;
  std::shared_ptr<GLVertexArray> empty_vao_;
};

// Makes (or refills) the three objects; the quad's vertex array stays bound.
void makeFullscreenQuad(RendererFullscreenQuad& quad);
