// The renderer's vertex attributes: one fixed table of attribute names and
// locations, which every program binds before it links, so that a vertex
// array set up once serves every program; and the description of a vertex
// array's attributes. UI thread only, with the renderer's context current.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/gl/k_gl_handles.h"

struct K_vertexAttributeLocation {
  const char* name;
  uint32_t location;
};

// clang-format off
constexpr K_vertexAttributeLocation kVertexAttributeLocations[] = {
    {"aVertexPosition", 0},
    {"aPos0", 1},
    {"aColor", 2},
    {"aDiffuseUV", 3},
    {"aNormal", 4},
    {"aPos", 5},
    {"aStrokeWidth", 6},
};
// clang-format on

struct VertexAttribute {
  const char* name;  // a literal of the table above
  std::shared_ptr<GLBuffer> buffer;
  int32_t components;  // 1 to 4
  uint32_t type;       // GL enum of a component
  int32_t stride;      // bytes between vertices; 0 packed
  int64_t offset;      // of the first component in the buffer
};

// The attribute's location; a name not in the table stops the program
// ("unhandled attrib %s").
uint32_t attributeLocation(const char* name);
// Describes the attributes on the bound vertex array (integer types as
// integer attributes); the GL_ARRAY_BUFFER binding is restored.
void setupVertexAttributes(const std::vector<VertexAttribute>& attributes);
