// The GL object handles and makers on the master context: buffers uploaded
// in place or respecified, texture storage, handle lifetimes and the registry
// the GL object audit reads; the fullscreen quad; the attribute table.
#include <catch.hpp>

#include <cstring>
#include <vector>

#include "render/gl/k_fullscreen_quad.h"
#include "render/gl/k_gl_handles.h"
#include "render/gl/k_vertex_attributes.h"
#include "render_gl_support.h"

namespace {

// Puts the caller's array buffer binding back, so that the later check of what uploadGLBuffer left
// bound is not answered by this helper.
GLint bufferSize(const GLBuffer& buffer) {
  GLint saved = 0, size = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved);
  glBindBuffer(GL_ARRAY_BUFFER, buffer.id_);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved));
  return size;
}

// Counts by walking the registry, as a second opinion on its own count(): the two would differ if
// dropped handles were still visited.
size_t liveEntries(size_t kind) {
  size_t live = 0;
  K::glHolderRegistry(kind).forEachLive([&](const K_glHolder&) { ++live; });
  return live;
}

}  // namespace

TEST_CASE("The fullscreen quad's buffer holds the four corners of a triangle strip", "[render_gl]") {
  runWithGl([] {
    RendererFullscreenQuad quad;
    makeFullscreenQuad(quad);
    std::vector<uint8_t> bytes = quad.mFullscreenVertexGlBuffer->readBytes(-1);
    // Four corners of three floats of four bytes each; -1 asks for the whole buffer.
    REQUIRE(bytes.size() == 48);
    float floats[12];
    std::memcpy(floats, bytes.data(), sizeof floats);
    // The order is top left, bottom left, top right, bottom right. A strip makes its second
    // triangle from the last three corners, so the two cover the whole clip square from -1 to 1.
    const float expected[12] = {-1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};
    for (int i = 0; i < 12; ++i) REQUIRE(floats[i] == expected[i]);
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    // makeFullscreenQuad leaves its vertex array bound. The attribute queries below read whichever
    // vertex array is bound, so they depend on this.
    REQUIRE(GLuint(bound) == quad.mFullscreenQuadVao->id_);
    GLint enabled = 0, size = 0, buffer = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    REQUIRE(enabled == GL_TRUE);
    REQUIRE(size == 3);
    REQUIRE(GLuint(buffer) == quad.mFullscreenVertexGlBuffer->id_);
    REQUIRE(quad.empty_vao_->id_ != 0);
    REQUIRE(quad.empty_vao_->id_ != quad.mFullscreenQuadVao->id_);
    REQUIRE((std::u16string(quad.mFullscreenQuadVao->name_) == u"Renderer::mFullscreenQuadVao"));
  });
}

TEST_CASE("uploadGLBuffer overwrites a buffer of the same size in place and respecifies another size", "[render_gl]") {
  runWithGl([] {
    std::shared_ptr<GLBuffer> buffer;
    const uint8_t first[4] = {1, 2, 3, 4}, second[4] = {9, 8, 7, 6};
    GLuint unrelated = 0;
    glGenBuffers(1, &unrelated);
    // A foreign buffer is bound first, so the check at the end can tell that the upload restored
    // the binding and did not merely leave 0.
    glBindBuffer(GL_ARRAY_BUFFER, unrelated);
    uploadGLBuffer(u"Test::buffer_", buffer, GL_STATIC_DRAW, 4, first);
    uint32_t id = buffer->id_;
    REQUIRE(id != 0);
    // Four bytes again, so only the contents change. The GL_DYNAMIC_DRAW passed here has no
    // effect, as the usage check below shows.
    uploadGLBuffer(u"Test::buffer_", buffer, GL_DYNAMIC_DRAW, 4, second);
    REQUIRE(buffer->id_ == id);
    REQUIRE(buffer->readBytes(-1) == std::vector<uint8_t>(second, second + 4));
    GLint usage = 0;
    glBindBuffer(GL_ARRAY_BUFFER, id);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    REQUIRE(usage == GL_STATIC_DRAW);  // overwritten in place: the usage stays
    // Reading the usage bound the tested buffer, so the foreign one has to be bound again before
    // the next upload.
    glBindBuffer(GL_ARRAY_BUFFER, unrelated);
    // Six bytes differ from four, so the storage is made anew under the same id. With a null
    // source the bytes read back as zeros, which glBufferData alone does not promise.
    uploadGLBuffer(u"Test::buffer_", buffer, GL_DYNAMIC_DRAW, 6, nullptr);
    REQUIRE(buffer->id_ == id);
    REQUIRE(bufferSize(*buffer) == 6);
    REQUIRE(buffer->readBytes(-1) == std::vector<uint8_t>(6, 0));
    REQUIRE(buffer->readBytes(2) == std::vector<uint8_t>(2, 0));
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    REQUIRE(GLuint(bound) == unrelated);
    REQUIRE((std::u16string(buffer->name_) == u"Test::buffer_"));
    glDeleteBuffers(1, &unrelated);
  });
}

TEST_CASE("allocateGLTexture2d gives depth and color storage of the size asked for", "[render_gl]") {
  runWithGl([] {
    // Both formats are sized, so GL reports the same value back as the internal format and it can
    // be compared directly.
    for (uint32_t format : {uint32_t(GL_DEPTH_COMPONENT24), uint32_t(GL_RGBA32F)}) {
      std::shared_ptr<GLTexture> texture;
      allocateGLTexture2d(u"Test::texture_", texture, 7, 3, format);
      GLint width = 0, height = 0, internal = 0;
      glBindTexture(GL_TEXTURE_2D, texture->id_);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
      REQUIRE(width == 7);
      REQUIRE(height == 3);
      REQUIRE(uint32_t(internal) == format);
      GLint wrap = 0, filter = 0;
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
      REQUIRE(wrap == GL_REPEAT);
      // GL's own default minifying filter reads mip levels, and a 7 x 3 texture with level 0 alone
      // would be incomplete under it. Nearest makes the texture usable as soon as it is allocated.
      REQUIRE(filter == GL_NEAREST);
      // Given to an existing holder, the same texture gets new storage.
      uint32_t id = texture->id_;
      allocateGLTexture2d(u"Test::texture_", texture, 2, 2, format);
      REQUIRE(texture->id_ == id);
    }
  });
}

TEST_CASE("A texture GL cannot make at the size asked for stops the program", "[render_gl]") {
  checkStopsWithGl(
      [] {
        // Lets the program run past the GL error that the oversized request raises, so that the
        // comparison of sizes is what stops it.
        setDieOnGlError(false);
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        std::shared_ptr<GLTexture> texture;
        // Twice the limit is refused whatever the driver's maximum is: with a limit of 16384 the
        // width asked for is 32768.
        allocateGLTexture2d(u"Test::texture_", texture, largest * 2, 1, GL_RGBA8);
      },
      "DIE: wanted width ");
}

TEST_CASE("The last release of a handle deletes its GL object; a handle without one deletes nothing", "[render_gl]") {
  runWithGl([] {
    std::shared_ptr<GLBuffer> buffer;
    uploadGLBuffer(u"Test::buffer_", buffer, GL_STATIC_DRAW, 4, nullptr);
    // The id is copied out because the handle is gone by the time GL is asked about it.
    uint32_t id = buffer->id_;
    // A second owner: resetting the first must leave the GL buffer alive, and only resetting this
    // one deletes it.
    std::shared_ptr<GLBuffer> other = buffer;
    buffer.reset();
    REQUIRE(glIsBuffer(id) == GL_TRUE);
    other.reset();
    REQUIRE(glIsBuffer(id) == GL_FALSE);

    // A handle holding no GL object leaves everything else alone.
    std::shared_ptr<GLBuffer> kept;
    uploadGLBuffer(u"Test::kept_", kept, GL_STATIC_DRAW, 4, nullptr);
    { auto empty = std::make_shared<GLBuffer>(); }
    REQUIRE(glIsBuffer(kept->id_) == GL_TRUE);

    // Each kind of handle is made with its GL object and names it.
    std::shared_ptr<GLQuery> query;
    ensureGLQuery(u"Test::query_", query);
    std::shared_ptr<GLProgram> program;
    ensureGLProgram(u"Test::program_", program);
    std::shared_ptr<GLShader> shader;
    ensureGLShader(u"GLShader", shader, GL_VERTEX_SHADER);
    REQUIRE(glIsProgram(program->id_) == GL_TRUE);
    REQUIRE(glIsShader(shader->id_) == GL_TRUE);
    // Only the id is checked, because glIsQuery denies a query that has never been begun.
    REQUIRE(query->id_ != 0);
    uint32_t programId = program->id_, shaderId = shader->id_;
    program.reset();
    shader.reset();
    // GL delays deleting a program in use or an attached shader. Neither applies here, so both are
    // gone at once.
    REQUIRE(glIsProgram(programId) == GL_FALSE);
    REQUIRE(glIsShader(shaderId) == GL_FALSE);
    // A maker keeps a handle the holder already has.
    std::shared_ptr<GLQuery> same = query;
    // The holder is already filled, so the new name is ignored along with the request.
    ensureGLQuery(u"Test::other_", query);
    REQUIRE(query == same);
    REQUIRE((std::u16string(query->name_) == u"Test::query_"));
  });
}

TEST_CASE("After handles are made and dropped the audit finds nothing and the registries hold the living",
          "[render_gl]") {
  std::vector<std::string> lines = runWithGl([] {
    std::vector<std::shared_ptr<GLTexture>> textures(5);
    for (auto& texture : textures) allocateGLTexture2d(u"Test::texture_", texture, 4, 4, GL_RGBA8);
    std::shared_ptr<GLBuffer> buffer;
    uploadGLBuffer(u"Test::buffer_", buffer, GL_STATIC_DRAW, 16, nullptr);
    std::shared_ptr<GLVertexArray> vao;
    ensureGLVertexArray(u"Test::vao_", vao);
    // Two handles from the middle are dropped, not the last ones, so the registry has to cope with
    // removals between living entries. Of five textures three remain.
    textures[1].reset();
    textures[3].reset();
    vao.reset();
    std::fprintf(stderr, "audit starts\n");
    K_platformServices::installed().auditGlObjects();
    std::fprintf(stderr, "audit ends\n");
    // The counts are exact, so they also show that nothing else in this process holds a registered
    // texture or buffer.
    REQUIRE(K::glHolderRegistry(kGlKindTexture).count() == 3);
    REQUIRE(liveEntries(kGlKindTexture) == 3);
    REQUIRE(K::glHolderRegistry(kGlKindVertexArray).count() == 0);
    REQUIRE(K::glHolderRegistry(kGlKindBuffer).count() == 1);
  });
  // Without this check, an audit that never finished would pass the next one simply by printing no
  // DIFF.
  CHECK(hasLineContaining(lines, "audit ends"));
  CHECK(countContaining(lines, "DIFF") == 0);
}

TEST_CASE("The attribute table gives every program's locations; an unknown name stops the program", "[render_gl]") {
  struct Case {
    const char* name;
    uint32_t location;
  };
  const Case cases[] = {{"aVertexPosition", 0}, {"aPos0", 1}, {"aColor", 2},      {"aDiffuseUV", 3},
                        {"aNormal", 4},         {"aPos", 5},  {"aStrokeWidth", 6}};
  for (const Case& c : cases) {
    INFO(c.name);
    CHECK(attributeLocation(c.name) == c.location);
  }
  // An unknown name aborts the process, so the call runs in a child. The lookup needs no GL
  // context, hence the plain runInChild.
  ChildResult run = runInChild([] { attributeLocation("aTangent"); });
  CHECK(run.aborted());
  CHECK(run.err.find("DIE: unhandled attrib aTangent") != std::string::npos);
}

TEST_CASE("setupVertexAttributes describes float and integer attributes and restores the array buffer", "[render_gl]") {
  runWithGl([] {
    std::shared_ptr<GLBuffer> buffer;
    // Room for two vertices of 32 bytes: four floats in bytes 0 to 15, three unsigned integers in
    // 16 to 27, and four bytes unused.
    uploadGLBuffer(u"Test::buffer_", buffer, GL_STATIC_DRAW, 64, nullptr);
    std::shared_ptr<GLVertexArray> vao;
    ensureGLVertexArray(u"Test::vao_", vao);
    // Attribute settings are stored in the bound vertex array, so it must be bound before the
    // setup and stay bound for the queries.
    glBindVertexArray(vao->id_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The component type decides the path: GL_UNSIGNED_INT reaches the shader as integers,
    // GL_FLOAT as floats. The queries below use 2 for aColor and 5 for aPos, their locations in
    // the attribute table.
    setupVertexAttributes({{"aColor", buffer, 4, GL_FLOAT, 32, 0}, {"aPos", buffer, 3, GL_UNSIGNED_INT, 32, 16}});
    GLint integer = -1, stride = 0;
    glGetVertexAttribiv(5, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &integer);
    REQUIRE(integer == GL_TRUE);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &integer);
    REQUIRE(integer == GL_FALSE);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    REQUIRE(stride == 32);
    void* offset = nullptr;
    glGetVertexAttribPointerv(5, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
    // With a buffer behind the attribute, GL's pointer is really a byte offset, here the 16 given
    // for aPos.
    REQUIRE(reinterpret_cast<uintptr_t>(offset) == 16);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    REQUIRE(bound == 0);
  });
}
