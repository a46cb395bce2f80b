// The 3D interface layer's node tree (the render scene's ui3d value) walked
// and drawn: lists and groups (maps without t) draw their elements in order,
// lines and triangles nodes draw their line-vertex buffer (32-byte vertices:
// colour, position, stroke width) with the composed model and colour
// matrices, and transform nodes pass their child composed matrices unless
// disabled. Transforms compose parent first, so a vertex meets the innermost
// transform first.
//
// A typed node of another kind is logged and skipped; a node that is no
// array, map or undefined stops the program. UI thread only, inside the
// layer's pass with the line program in use.
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "u/value/u_val.h"

class RendererPassApi;

struct Ui3dNodeDrawer {
  RendererPassApi& renderer;
  // The line program's ModelMat and ColorMat; -1 when it has none.
  int32_t modelMatLocation = -1;
  int32_t colorMatLocation = -1;

  // Draws the node and what it holds; answers the draw calls made.
  int32_t drawUi3dNode(const U_val& node, const glm::mat4& model, const glm::mat4& color) const;
  // Whether drawing the node would make no draw call (nothing but empty
  // lists and groups, disabled transforms and nodes of other kinds); false
  // for a node that would stop the program, which drawing then stops. No GL.
  static bool drawsNothing(const U_val& node);
};
