// The renderer's GL objects: one small handle per buffer, texture, program,
// shader, query, framebuffer or vertex array, always held by shared pointers,
// so that a GL object lives exactly as long as somebody holds its handle; the
// last release deletes it (with whatever GL context is current then). Every
// handle carries a debug name and is entered, weakly, in the process-wide
// registry of its kind (K::glHolderRegistry), which the GL object audit reads.
//
// The makers take a holder: an empty one gets a new handle and GL object, a
// full one is kept and worked on. Bindings an operation changes for its own
// work are saved and restored. UI thread only, with the renderer's context
// current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "k/platform/desktop/k_gl_census.h"

// Kind: the handle's index into K::kGlObjectKinds (its registry).
template <class Create, class Destroy, size_t Kind>
class GLHandle : public K_glHolder {
 public:
  using Creator = Create;
  static constexpr size_t kKind = Kind;
  const char16_t* name_ = nullptr;  // interned or a literal, never owned
  uint32_t id_ = 0;                 // 0: no GL object

  GLHandle() = default;
  GLHandle(const GLHandle&) = delete;
  GLHandle& operator=(const GLHandle&) = delete;
  ~GLHandle() override {
    if (id_ != 0) Destroy::destroy(id_);
  }
  uint32_t glId() const override { return id_; }
  const char16_t* handleName() const override { return name_; }
};

// The GL calls of each kind (k_gl_handles.cpp).
struct GLBuffer_create {
  static uint32_t create();
};
struct GLBuffer_destroy {
  static void destroy(uint32_t id);
};
struct GLTexture_create {
  static uint32_t create();
};
struct GLTexture_destroy {
  static void destroy(uint32_t id);
};
struct GLProgram_create {
  static uint32_t create();
};
struct GLProgram_destroy {
  static void destroy(uint32_t id);
};
struct GLShader_create {
  static uint32_t create(uint32_t shaderType);
};
struct GLShader_destroy {
  static void destroy(uint32_t id);
};
struct GLQuery_create {
  static uint32_t create();
};
struct GLQuery_destroy {
  static void destroy(uint32_t id);
};
struct GLFramebuffer_create {
  static uint32_t create();
};
struct GLFramebuffer_destroy {
  static void destroy(uint32_t id);
};
struct GLVertexArray_create {
  static uint32_t create();
};
struct GLVertexArray_destroy {
  static void destroy(uint32_t id);
};

// The kinds' registry indexes, in the census order of K::kGlObjectKinds.
enum K_glKind : size_t {
  kGlKindBuffer = 0,
  kGlKindFramebuffer = 1,
  kGlKindProgram = 2,
  kGlKindQuery = 3,
  kGlKindShader = 4,
  kGlKindTexture = 5,
  kGlKindVertexArray = 6,
};

class GLTexture : public GLHandle<GLTexture_create, GLTexture_destroy, kGlKindTexture> {};
class GLProgram : public GLHandle<GLProgram_create, GLProgram_destroy, kGlKindProgram> {};
class GLShader : public GLHandle<GLShader_create, GLShader_destroy, kGlKindShader> {};
class GLQuery : public GLHandle<GLQuery_create, GLQuery_destroy, kGlKindQuery> {};
class GLVertexArray : public GLHandle<GLVertexArray_create, GLVertexArray_destroy, kGlKindVertexArray> {};

class GLBuffer : public GLHandle<GLBuffer_create, GLBuffer_destroy, kGlKindBuffer> {
 public:
  // The first count bytes (the whole buffer for -1), read back through
  // GL_ARRAY_BUFFER, whose binding is restored.
  std::vector<uint8_t> readBytes(int64_t count) const;
};

// Keeps its attachments alive at least as long as itself; on destruction the
// depth texture goes first, then the color texture, then the framebuffer.
class GLFramebuffer : public GLHandle<GLFramebuffer_create, GLFramebuffer_destroy, kGlKindFramebuffer> {
 public:
  std::shared_ptr<GLTexture> colorTexture_;
  std::shared_ptr<GLTexture> depthTexture_;

  ~GLFramebuffer() override {
    depthTexture_.reset();
    colorTexture_.reset();
  }
};

// ---- Makers ---------------------------------------------------------------------
// Each makes a handle and its GL object when the holder is empty, named by
// the interned copy of the name.
void ensureGLTexture(const char16_t* name, std::shared_ptr<GLTexture>& holder);
void ensureGLVertexArray(const char16_t* name, std::shared_ptr<GLVertexArray>& holder);
void ensureGLProgram(const char16_t* name, std::shared_ptr<GLProgram>& holder);
void ensureGLQuery(const char16_t* name, std::shared_ptr<GLQuery>& holder);
// The name pointer itself is kept (a literal).
void ensureGLShader(const char16_t* name, std::shared_ptr<GLShader>& holder, uint32_t shaderType);
// Puts size bytes into the buffer (zeros for null bytes): new storage when
// the size differs from the buffer's, else overwritten in place (the usage is
// then not applied).
void uploadGLBuffer(const char16_t* name, std::shared_ptr<GLBuffer>& holder, uint32_t usage, int64_t size,
                    const void* bytes);
// Storage of size bytes for the buffer, its contents undefined (for a buffer
// the graphics card writes before anything reads it): new storage only when
// the size differs from the buffer's.
void allocateGLBuffer(const char16_t* name, std::shared_ptr<GLBuffer>& holder, uint32_t usage, int64_t size);
// Fresh level-0 storage of the size and internal format, repeat wrap and
// nearest filtering; storage not of the size asked for stops the program
// ("wanted width %d got %d", "wanted height %d got %d").
void allocateGLTexture2d(const char16_t* name, std::shared_ptr<GLTexture>& holder, int32_t width, int32_t height,
                         uint32_t internalFormat);
// Attaches the two textures as color attachment 0 and depth attachment; an
// incomplete framebuffer stops the program ("failed to create FBO: 0x%x").
void attachGLFramebuffer(const char16_t* name, std::shared_ptr<GLFramebuffer>& holder,
                         const std::shared_ptr<GLTexture>& colorTexture,
                         const std::shared_ptr<GLTexture>& depthTexture);
