// The render object cache on the master context: first lookups, uploads only
// when the generation moved, texture parameters, the views and vertex arrays
// of a buffer, cleanup's log, and proxies born where dead ones lived.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/proxy/k_render_object_cache.h"
#include "render_gl_support.h"

namespace {

// Takes the length from the vector, so a zero byte would stay in the text, and a failed comparison
// prints readable characters.
std::string bytesText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Asks the driver, not the proxy, and leaves the active unit's binding as it found it. The saved
// binding is looked up as a 2D array's for any target but GL_TEXTURE_2D, so pass one of these two.
// The result starts at -1, which is no filter or wrap mode, so a query that fails cannot pass for
// a real setting.
GLint textureParameter(GLenum target, const GLTexture& texture, GLenum name) {
  GLint saved = 0, value = -1;
  glGetIntegerv(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_2D_ARRAY, &saved);
  glBindTexture(target, texture.id_);
  glGetTexParameteriv(target, name, &value);
  glBindTexture(target, GLuint(saved));
  return value;
}

// Reads the width of level 0 from the driver. Unlike textureParameter it leaves the texture bound
// on the active unit.
GLint textureWidth(const GLTexture& texture) {
  GLint width = -1;
  glBindTexture(GL_TEXTURE_2D, texture.id_);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  return width;
}

// Writes straight to the GL buffer, so the proxy's bytes and generation know nothing of it and a
// later read shows whether the cache uploaded again. The text must fit the storage the buffer
// already has, since glBufferSubData cannot grow it; the terminating zero is not written.
void overwriteBehindTheCache(const GLBuffer& buffer, const char* bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer.id_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(std::strlen(bytes)), bytes);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace

// The proxies are still at generation 0 here, so a cache that took 0 to mean "already uploaded"
// would hand back no usable object.
TEST_CASE("A proxy never given data is realised at its first lookup", "[render_cache]") {
  runWithGl([] {
    GlRenderObjectCache cache;
    auto buffer = newRenderBufferProxy(u"Test::empty_buffer_");
    std::shared_ptr<GLBuffer> glBuffer = cache.bufferFor(buffer);
    REQUIRE(glBuffer);
    // glIsBuffer is true only after a name has been bound once, so a name that was merely
    // generated would fail here.
    REQUIRE(glIsBuffer(glBuffer->id_) == GL_TRUE);
    REQUIRE(glBuffer->readBytes(-1).empty());
    // The extra parentheses hand Catch one bool instead of two UTF-16 strings to take apart and
    // print.
    REQUIRE((std::u16string(glBuffer->name_) == u"Test::empty_buffer_"));
    auto texture = newRenderTexture2dProxy(u"Test::empty_texture_");
    // The fields are set directly because setData would move the generation. GL needs a valid
    // format even for an image of no texels, and a new proxy's internalFormat_ is 0.
    texture->internalFormat_ = GL_RGBA8;
    texture->format_ = GL_RGBA;
    texture->type_ = GL_UNSIGNED_BYTE;
    // The default is true, but an image of width 0 has no levels to build.
    texture->generateMipmaps_ = false;
    std::shared_ptr<GLTexture> glTexture = cache.texture2dFor(texture);
    REQUIRE(glIsTexture(glTexture->id_) == GL_TRUE);
    REQUIRE(textureWidth(*glTexture) == 0);
  });
}

TEST_CASE("The cache uploads when the generation moved, also for unchanged contents, never on a plain lookup",
          "[render_cache]") {
  runWithGl([] {
    GlRenderObjectCache cache;
    auto proxy = newRenderBufferProxy(u"Test::buffer_");
    proxy->setData(4, "abcd");
    std::shared_ptr<GLBuffer> buffer = cache.bufferFor(proxy);
    overwriteBehindTheCache(*buffer, "zzzz");
    // Still the bytes written behind the cache: a lookup at an unchanged generation uploads
    // nothing.
    REQUIRE(bytesText(cache.bufferFor(proxy)->readBytes(-1)) == "zzzz");
    // The same four bytes again, so comparing contents would find no change; the generation going
    // from 1 to 2 is what brings "abcd" back.
    proxy->setData(4, "abcd");
    REQUIRE(bytesText(cache.bufferFor(proxy)->readBytes(-1)) == "abcd");
  });
}

TEST_CASE("A texture's changed filter takes effect only once its generation moves", "[render_cache]") {
  runWithGl([] {
    GlRenderObjectCache cache;
    auto proxy = newRenderTexture2dProxy(u"Test::texture_");
    const uint8_t texels[16] = {};
    proxy->setData(GL_RGBA8, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 16, texels);
    // Set after setData but before the first lookup, so it is in force when the texture is first
    // made.
    proxy->wrapT_ = GL_CLAMP_TO_EDGE;
    std::shared_ptr<GLTexture> texture = cache.texture2dFor(proxy);
    REQUIRE(textureParameter(GL_TEXTURE_2D, *texture, GL_TEXTURE_MIN_FILTER) == GL_LINEAR_MIPMAP_LINEAR);
    REQUIRE(textureParameter(GL_TEXTURE_2D, *texture, GL_TEXTURE_WRAP_T) == GL_CLAMP_TO_EDGE);
    REQUIRE(textureParameter(GL_TEXTURE_2D, *texture, GL_TEXTURE_MAG_FILTER) == GL_NEAREST);
    // A plain field write leaves the generation alone, so the lookup below still reports the old
    // filter.
    proxy->minFilter_ = GL_NEAREST;
    REQUIRE(textureParameter(GL_TEXTURE_2D, *cache.texture2dFor(proxy), GL_TEXTURE_MIN_FILTER) ==
            GL_LINEAR_MIPMAP_LINEAR);
    // Moves the generation by hand, as a setter would, without touching the texels. Code that
    // writes the sampling fields directly has to do the same to be noticed.
    ++proxy->generation_;
    std::shared_ptr<GLTexture> again = cache.texture2dFor(proxy);
    REQUIRE(again == texture);  // the texture object is reused
    REQUIRE(textureParameter(GL_TEXTURE_2D, *again, GL_TEXTURE_MIN_FILTER) == GL_NEAREST);
    REQUIRE(textureWidth(*again) == 2);
  });
}

// The tolerances follow from the rounding: each halving may be off by 0.5. 8 x 2 goes to 4 x 1, 2
// x 1 and 1 x 1, three steps and so 1.5; 2 x 4 goes to 1 x 2 and 1 x 1, two steps and so 1.0. A
// tolerance of 255 accepts any byte, so for 3 x 2 the first pass checks just the level sizes.
TEST_CASE("A mipmapped texture has every level down to one texel, made again with new contents", "[render_cache]") {
  struct Case {
    const char* what;
    int32_t width, height;
    GLenum format;
    double tolerance;  // of the last level from the mean, per channel
  } cases[] = {
      {"8 x 2 RGBA, halved on the processor", 8, 2, GL_RGBA, 1.5},
      {"2 x 4 BGRA, halved on the processor", 2, 4, GL_BGRA, 1.0},
      {"3 x 2 RGBA, not a power of two: the driver's", 3, 2, GL_RGBA, 255.0},
  };
  runWithGl([&] {
    for (const Case& c : cases) {
      INFO(c.what);
      GlRenderObjectCache cache;
      auto proxy = newRenderTexture2dProxy(u"Test::texture_");
      std::vector<uint8_t> texels(size_t(c.width) * size_t(c.height) * 4);
      // 251 is prime, so the bytes of one image, 64 at most, all differ: 0, 37, 74, 111, 148, 185,
      // 222, 8 and so on. A swapped texel or channel therefore shifts the means.
      for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t((i * 37) % 251);
      proxy->setData(GL_RGBA8, c.width, c.height, c.format, GL_UNSIGNED_BYTE, uint32_t(texels.size()), texels.data());
      std::shared_ptr<GLTexture> texture = cache.texture2dFor(proxy);
      glBindTexture(GL_TEXTURE_2D, texture->id_);
      GLint level = 0;
      // Sizes halve rounding down but never below 1, as GL defines its levels. The loop ends by
      // the break, before the step, so level still names the 1 x 1 level when it is read back
      // below.
      for (int32_t w = c.width, h = c.height;; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        INFO("level " << level);
        REQUIRE(width == w);
        REQUIRE(height == h);
        if (w == 1 && h == 1) break;
      }
      uint8_t last[4] = {};
      // Read back in the format it was uploaded in, so channel k means the same in last and in
      // texels, for BGRA too.
      glGetTexImage(GL_TEXTURE_2D, level, c.format, GL_UNSIGNED_BYTE, last);
      for (int k = 0; k < 4; ++k) {
        double sum = 0;
        for (size_t i = size_t(k); i < texels.size(); i += 4) sum += texels[i];
        CHECK(std::abs(double(last[k]) - sum / double(c.width * c.height)) <= c.tolerance);
      }
      // New contents reach every level, not only the first.
      std::fill(texels.begin(), texels.end(), uint8_t(200));
      // The size is unchanged, so level still names the last one. The mean of equal bytes is
      // exact, hence no tolerance below.
      proxy->setData(GL_RGBA8, c.width, c.height, c.format, GL_UNSIGNED_BYTE, uint32_t(texels.size()), texels.data());
      glBindTexture(GL_TEXTURE_2D, cache.texture2dFor(proxy)->id_);
      glGetTexImage(GL_TEXTURE_2D, level, c.format, GL_UNSIGNED_BYTE, last);
      for (int k = 0; k < 4; ++k) CHECK(int(last[k]) == 200);
    }
  });
}

TEST_CASE("A texture array's R wrap follows its S wrap", "[render_cache]") {
  runWithGl([] {
    GlRenderObjectCache cache;
    auto proxy = newRenderTexture2dArrayProxy(u"Test::array_");
    std::vector<uint8_t> texels(2 * 2 * 3 * 4, 7);
    proxy->setData(GL_RGBA8, 2, 2, 3, GL_RGBA, GL_UNSIGNED_BYTE, uint32_t(texels.size()), texels.data());
    // wrapT_ keeps its default GL_REPEAT, so a clamped R can only have come from S.
    proxy->wrapS_ = GL_CLAMP_TO_EDGE;
    std::shared_ptr<GLTexture> texture = cache.texture2dArrayFor(proxy);
    REQUIRE(textureParameter(GL_TEXTURE_2D_ARRAY, *texture, GL_TEXTURE_WRAP_R) == GL_CLAMP_TO_EDGE);
    REQUIRE(textureParameter(GL_TEXTURE_2D_ARRAY, *texture, GL_TEXTURE_WRAP_S) == GL_CLAMP_TO_EDGE);
    REQUIRE(textureParameter(GL_TEXTURE_2D_ARRAY, *texture, GL_TEXTURE_WRAP_T) == GL_REPEAT);
    GLint depth = 0;
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture->id_);
    glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &depth);
    REQUIRE(depth == 3);
  });
}

TEST_CASE("A buffer has one vertex array, of the layout asked for first, and a view per format", "[render_cache]") {
  runWithGl([] {
    GlRenderObjectCache cache;
    auto proxy = newRenderBufferProxy(u"Test::mesh_");
    // Three vertices of 48 bytes, the stride checked below.
    std::vector<uint8_t> vertices(48 * 3, 0);
    proxy->setData(uint32_t(vertices.size()), vertices.data());
    std::shared_ptr<GLVertexArray> mesh = cache.meshVertexArrayFor(proxy);
    // The line layout is asked for second and yields the mesh's vertex array. A buffer must
    // therefore not be used with both layouts: the first request decides.
    REQUIRE(cache.lineVertexArrayFor(proxy) == mesh);
    // Attribute queries read the vertex array that is bound, so it has to be bound first.
    glBindVertexArray(mesh->id_);
    GLint stride = 0, enabled = 0, offset = -1;
    glGetVertexAttribiv(4, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribiv(4, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(2, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // With a buffer behind the attribute, the "pointer" is a byte offset into that buffer, not an
    // address.
    offset = GLint(reinterpret_cast<uintptr_t>(pointer));
    REQUIRE(stride == 48);
    REQUIRE(enabled == GL_TRUE);
    REQUIRE(offset == 32);
    glBindVertexArray(0);

    // A second buffer, because the first is settled on the mesh layout. Its 64 bytes are two line
    // vertices of 32, and attribute 6 starts at byte 28 of each.
    auto lines = newRenderBufferProxy(u"Test::lines_");
    lines->setData(64, std::vector<uint8_t>(64, 0).data());
    std::shared_ptr<GLVertexArray> line = cache.lineVertexArrayFor(lines);
    glBindVertexArray(line->id_);
    glGetVertexAttribiv(6, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribPointerv(6, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    REQUIRE(stride == 32);
    REQUIRE(reinterpret_cast<uintptr_t>(pointer) == 28);
    glBindVertexArray(0);

    std::shared_ptr<GLTexture> view = cache.bufferTextureFor(proxy, GL_RGBA32F);
    REQUIRE(cache.bufferTextureFor(proxy, GL_RGBA32F) == view);
    // A new generation drops the view; the vertex array stays.
    proxy->setData(uint32_t(vertices.size()), vertices.data());
    // A weak pointer tells whether the old view is really gone; comparing addresses could mislead,
    // as a new view may land where the old one was.
    std::weak_ptr<GLTexture> old = view;
    // The test's own reference must go first, or old could not expire whatever the cache does.
    view.reset();
    std::shared_ptr<GLTexture> fresh = cache.bufferTextureFor(proxy, GL_RGBA32F);
    REQUIRE(old.expired());
    REQUIRE(cache.meshVertexArrayFor(proxy) == mesh);
  });
}

TEST_CASE("A cleanup logs only when it releases, with the counts of each kind", "[render_cache]") {
  std::vector<std::string> lines = runWithGl([] {
    GlRenderObjectCache cache;
    // Stays alive through all three cleanups, so it must not appear in the counts.
    auto kept = newRenderBufferProxy(u"Test::kept_");
    cache.bufferFor(kept);
    // The markers go to stderr like the cleanup's log, so the captured lines show in which phase a
    // message came.
    std::fprintf(stderr, "phase idle\n");
    cache.cleanup();
    std::fprintf(stderr, "phase release\n");
    const uint8_t texel[4] = {};
    for (int i = 0; i < 2; ++i) {
      // The proxy dies at the end of each round, leaving the cache with an entry whose owner is
      // gone.
      auto texture = newRenderTexture2dProxy(u"Test::texture_");
      texture->setData(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, texel);
      cache.texture2dFor(texture);
    }
    auto array = newRenderTexture2dArrayProxy(u"Test::array_");
    array->setData(GL_RGBA8, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, texel);
    cache.texture2dArrayFor(array);
    // Declared outside a loop, the array would otherwise outlive the cleanup below.
    array.reset();
    // Each proxy is a temporary and is dead by the end of its own call.
    for (int i = 0; i < 3; ++i) cache.bufferFor(newRenderBufferProxy(u"Test::buffer_"));
    cache.cleanup();
    std::fprintf(stderr, "phase again\n");
    cache.cleanup();
  });
  std::vector<std::string> phases = linesStartingWith(lines, {"phase ", "cleanup()"});
  // Two textures, one array (logged as tex2d) and three buffers. Nothing follows "phase idle" or
  // "phase again", since those cleanups had nothing to release.
  const std::vector<std::string> expected = {
      "phase idle", "phase release",
      "cleanup() released render proxies.  If this happens every frame, set log_names=true to debug.  tex 2 tex2d 1 "
      "buf 3",
      "phase again"};
  CHECK(phases == expected);
}

TEST_CASE("A new proxy never takes over the entry of a dead one", "[render_cache]") {
  runWithGl([] {
    GlRenderObjectCache cache;
    // Each proxy dies before the next is made, so the allocator hands the
    // same address out again; all are at generation 1.
    for (int i = 0; i < 50; ++i) {
      auto proxy = newRenderBufferProxy(u"Test::transient_");
      std::string bytes = "proxy " + std::to_string(i);
      proxy->setData(uint32_t(bytes.size()), bytes.data());
      // With address and generation both equal to the last round's, a cache comparing just these
      // two would return the previous text, such as "proxy 6" for "proxy 7".
      REQUIRE(proxy->generation_ == 1);
      REQUIRE(bytesText(cache.bufferFor(proxy)->readBytes(-1)) == bytes);
    }
  });
}

TEST_CASE("release_gl_objects drops the GL objects of living proxies and unbinds", "[render_cache]") {
  std::vector<std::string> lines = runWithGl([] {
    GlRenderObjectCache cache;
    auto proxy = newRenderTexture2dProxy(u"Test::texture_");
    const uint8_t texel[4] = {1, 2, 3, 4};
    proxy->setData(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, texel);
    // Keeps the number alone; a shared_ptr held here would be a second owner of the texture.
    uint32_t id = cache.texture2dFor(proxy)->id_;
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, id);
    cache.release_gl_objects();
    REQUIRE(glIsTexture(id) == GL_FALSE);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The active unit is not put back to 3, so a caller has to choose its unit again after a
    // release.
    REQUIRE(active == GL_TEXTURE15);
    // The proxy still holds its texels, so the next lookup makes the texture anew.
    REQUIRE(textureWidth(*cache.texture2dFor(proxy)) == 1);
  });
  CHECK(hasLineContaining(lines, "release_gl_objects()"));
  CHECK(countContaining(lines, "DIFF") == 0);
}
