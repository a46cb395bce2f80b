// The GL object handles' GL calls, the makers and the buffer read-back.
#include "render/gl/k_gl_handles.h"

#include <glad/gl.h>

#include <vector>

#include "k/util/k_log_printf.h"
#include "u/value/u_intern.h"

// Creates, fills and deletes the GL objects behind the handles. The create and destroy functions
// are the plain GL calls that the handle template uses; makeHandle joins them to a shared holder,
// a registry entry and a name. The functions that work on buffers, textures and framebuffers first
// make sure of the handle, then bind it, do their work and bind what was bound before. Storage of
// the wrong size or an incomplete framebuffer ends the program there, so callers get no error to
// check.
uint32_t GLBuffer_create::create() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return id;
}
void GLBuffer_destroy::destroy(uint32_t id) { glDeleteBuffers(1, &id); }
uint32_t GLTexture_create::create() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return id;
}
void GLTexture_destroy::destroy(uint32_t id) { glDeleteTextures(1, &id); }
uint32_t GLProgram_create::create() { return glCreateProgram(); }
void GLProgram_destroy::destroy(uint32_t id) { glDeleteProgram(id); }
uint32_t GLShader_create::create(uint32_t shaderType) { return glCreateShader(shaderType); }
void GLShader_destroy::destroy(uint32_t id) { glDeleteShader(id); }
uint32_t GLQuery_create::create() {
  GLuint id = 0;
  glGenQueries(1, &id);
  return id;
}
void GLQuery_destroy::destroy(uint32_t id) { glDeleteQueries(1, &id); }
uint32_t GLFramebuffer_create::create() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return id;
}
void GLFramebuffer_destroy::destroy(uint32_t id) { glDeleteFramebuffers(1, &id); }
uint32_t GLVertexArray_create::create() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return id;
}
void GLVertexArray_destroy::destroy(uint32_t id) { glDeleteVertexArrays(1, &id); }

namespace {

// The holder owns the handle before the GL object exists, and the registry
// knows it, so that nothing made here is ever unaccounted for.
template <class Handle, class... Args>
void makeHandle(const char16_t* name, std::shared_ptr<Handle>& holder, bool intern, Args... args) {
  // A full holder is left alone, so the name and shader type of a later call have no effect on it.
  if (holder) return;
  holder = std::make_shared<Handle>();
  K::glHolderRegistry(Handle::kKind).add(holder);
  // Until this line id_ is 0, and a handle released in that state deletes nothing in GL.
  holder->id_ = Handle::Creator::create(args...);
  // Interning lets a caller pass a temporary text, as FboInfo::allocate does with its
  // "<name>.color"; the bare pointer would dangle once that value is gone. Without interning the
  // text must outlive the handle.
  holder->name_ = intern ? U::internString(name) : name;
}

// GL rejects a depth internal format paired with GL_RGBA pixels, even when no pixels are passed,
// so allocateGLTexture2d picks the pixel format by this.
bool isDepthFormat(uint32_t internalFormat) {
  return internalFormat == GL_DEPTH_COMPONENT || internalFormat == GL_DEPTH_COMPONENT16 ||
         internalFormat == GL_DEPTH_COMPONENT24 || internalFormat == GL_DEPTH_COMPONENT32;
}

}  // namespace

void ensureGLTexture(const char16_t* name, std::shared_ptr<GLTexture>& holder) { makeHandle(name, holder, true); }
void ensureGLVertexArray(const char16_t* name, std::shared_ptr<GLVertexArray>& holder) {
  makeHandle(name, holder, true);
}
void ensureGLProgram(const char16_t* name, std::shared_ptr<GLProgram>& holder) { makeHandle(name, holder, true); }
void ensureGLQuery(const char16_t* name, std::shared_ptr<GLQuery>& holder) { makeHandle(name, holder, true); }
void ensureGLShader(const char16_t* name, std::shared_ptr<GLShader>& holder, uint32_t shaderType) {
  makeHandle(name, holder, false, shaderType);
}

void uploadGLBuffer(const char16_t* name, std::shared_ptr<GLBuffer>& holder, uint32_t usage, int64_t size,
                    const void* bytes) {
  // The target GL_ARRAY_BUFFER serves for buffers of every use, since a buffer is not tied to the
  // target it was filled through; its binding is also not part of the vertex array's state.
  makeHandle(name, holder, true);
  GLint saved = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved);
  glBindBuffer(GL_ARRAY_BUFFER, holder->id_);
  GLint64 current = 0;
  // A buffer just made has size 0, so its first upload of a size above 0 goes to glBufferData.
  glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &current);
  std::vector<uint8_t> zeros;
  // A null pointer would leave the contents of new storage undefined, and glBufferSubData needs
  // real bytes to read.
  if (!bytes) {
    zeros.assign(size_t(size), 0);
    bytes = zeros.data();
  }
  // For a buffer of 48 bytes, another 48 are written in place, while 64 bring new storage and drop
  // the old contents.
  if (current != size) glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), bytes, usage);
  else if (size != 0) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size), bytes);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved));
}

// Unlike uploadGLBuffer it writes nothing: when the size already fits, the buffer keeps its old
// contents and usage.
void allocateGLBuffer(const char16_t* name, std::shared_ptr<GLBuffer>& holder, uint32_t usage, int64_t size) {
  makeHandle(name, holder, true);
  GLint saved = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved);
  glBindBuffer(GL_ARRAY_BUFFER, holder->id_);
  GLint64 current = 0;
  glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &current);
  if (current != size) glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), nullptr, usage);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved));
}

void allocateGLTexture2d(const char16_t* name, std::shared_ptr<GLTexture>& holder, int32_t width, int32_t height,
                         uint32_t internalFormat) {
  GLint saved = 0;
  // Bindings are saved for the active texture unit, which stays the same throughout.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
  makeHandle(name, holder, true);
  glBindTexture(GL_TEXTURE_2D, holder->id_);
  GLenum pixelFormat = isDepthFormat(internalFormat) ? GL_DEPTH_COMPONENT : GL_RGBA;
  // The null pointer reserves storage without filling it, so the texels are undefined until
  // something clears or draws them.
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, pixelFormat, GL_UNSIGNED_BYTE, nullptr);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(GL_REPEAT));
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(GL_REPEAT));
  // GL's default minifying filter wants mipmaps; with only level 0 present, the texture would be
  // incomplete and could not be sampled.
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLfloat(GL_NEAREST));
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(GL_NEAREST));
  GLint gotWidth = 0, gotHeight = 0;
  // glTexImage2D reports a failure only through the GL error state, so the size is read back. A
  // new texture whose width GL refuses still has width 0 and stops the program below.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &gotWidth);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &gotHeight);
  if (gotWidth != width) die("wanted width %d got %d", width, gotWidth);
  if (gotHeight != height) die("wanted height %d got %d", height, gotHeight);
  glBindTexture(GL_TEXTURE_2D, GLuint(saved));
}

void attachGLFramebuffer(const char16_t* name, std::shared_ptr<GLFramebuffer>& holder,
                         const std::shared_ptr<GLTexture>& colorTexture,
                         const std::shared_ptr<GLTexture>& depthTexture) {
  makeHandle(name, holder, true);
  // The handle shares ownership, so the attachments outlive the caller's own pointers. The
  // textures of an earlier call are released here.
  holder->colorTexture_ = colorTexture;
  holder->depthTexture_ = depthTexture;
  GLint saved = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
  glBindFramebuffer(GL_FRAMEBUFFER, holder->id_);
  // A null texture gives name 0, which detaches whatever was attached there, so a target remade
  // without depth loses its old depth attachment.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture ? colorTexture->id_ : 0, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture ? depthTexture->id_ : 0, 0);
  // Checks the framebuffer bound at this moment, so it has to come before the caller's is bound
  // again.
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) die("failed to create FBO: 0x%x", status);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(saved));
}

// A count of 0, or a negative one other than -1, gives an empty vector. A larger count must not
// exceed the buffer's size, because GL refuses a read past the end and the bytes then stay 0.
std::vector<uint8_t> GLBuffer::readBytes(int64_t count) const {
  GLint saved = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved);
  glBindBuffer(GL_ARRAY_BUFFER, id_);
  if (count == -1) {
    GLint64 size = 0;
    glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    count = size;
  }
  std::vector<uint8_t> bytes(size_t(count > 0 ? count : 0), 0);
  if (!bytes.empty()) glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes.size()), bytes.data());
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved));
  return bytes;
}
