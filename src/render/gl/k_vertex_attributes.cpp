// The vertex-attribute table's lookup and the attribute setup.
#include "render/gl/k_vertex_attributes.h"

#include <glad/gl.h>

#include <cstring>

#include "k/util/k_log_printf.h"

// Compares the text, not the pointer. Nothing follows the final call, so it must not return.
uint32_t attributeLocation(const char* name) {
  for (const K_vertexAttributeLocation& entry : kVertexAttributeLocations)
    if (std::strcmp(entry.name, name) == 0) return entry.location;
  die("unhandled attrib %s", name);
}

void setupVertexAttributes(const std::vector<VertexAttribute>& attributes) {
  GLint saved = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved);
  uint32_t boundId = 0;
  // Needed beside boundId because 0 is also the id used for an attribute without a buffer; without
  // it a first such attribute would skip its bind and take the caller's buffer.
  bool anyBound = false;
  for (const VertexAttribute& attribute : attributes) {
    uint32_t id = attribute.buffer ? attribute.buffer->id_ : 0;
    if (!anyBound || id != boundId) {
      glBindBuffer(GL_ARRAY_BUFFER, id);
      boundId = id;
      anyBound = true;
    }
    GLuint location = attributeLocation(attribute.name);
    glEnableVertexAttribArray(location);
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(attribute.offset));
    switch (attribute.type) {
      case GL_BYTE:
      case GL_UNSIGNED_BYTE:
      case GL_SHORT:
      case GL_UNSIGNED_SHORT:
      case GL_INT:
      case GL_UNSIGNED_INT:
        // Integers reach the shader unconverted; the other call would turn them into floats.
        glVertexAttribIPointer(location, attribute.components, attribute.type, attribute.stride, offset);
        break;
      default:
        glVertexAttribPointer(location, attribute.components, attribute.type, GL_FALSE, attribute.stride, offset);
    }
  }
  // Each attribute has already captured its buffer, so rebinding does not disturb it.
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved));
}
