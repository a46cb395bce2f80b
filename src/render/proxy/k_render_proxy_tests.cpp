// The render object cache's own Catch cases, kept in the product so that the
// console program's test run checks them on the machine's own GL driver.
// They run on the master GL context, which the desktop platform installs in
// the platform services; the context current before is current again after.
#include <catch.hpp>

#include <glad/gl.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "k/platform/k_platform_services.h"
#include "render/proxy/k_render_object_cache.h"

namespace {

// The context current before is current again however the body ends.
class MasterGlContextScope {
 public:
  MasterGlContextScope() : services_(K_platformServices::installed()) {
    previous_ = services_.currentGlContext ? services_.currentGlContext() : nullptr;
    master_ = services_.masterGlContext ? services_.masterGlContext() : nullptr;
    if (master_) services_.makeGlContextCurrent(master_);
  }
  ~MasterGlContextScope() {
    if (master_) services_.makeGlContextCurrent(previous_);
  }
  MasterGlContextScope(const MasterGlContextScope&) = delete;
  MasterGlContextScope& operator=(const MasterGlContextScope&) = delete;
  bool current() const { return master_ != nullptr; }

 private:
  K_platformServices& services_;
  K_glContext* previous_ = nullptr;
  K_glContext* master_ = nullptr;
};

void withMasterGlContext(const std::function<void()>& body) {
  MasterGlContextScope scope;
  REQUIRE(scope.current());
  body();
}

std::string bytesText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST_CASE("GlRenderObjectCache lifetime management", "[render]") {
  withMasterGlContext([] {
    GlRenderObjectCache cache;
    auto proxy = newRenderBufferProxy(u"test");
    proxy->setData(4, "abcd");
    std::shared_ptr<GLBuffer> buffer = cache.bufferFor(proxy);
    std::weak_ptr<GLBuffer> watch = buffer;
    const uint32_t id = buffer->id_;
    CHECK(glIsBuffer(id) == GL_TRUE);
    buffer.reset();
    cache.cleanup();
    CHECK_FALSE(watch.expired());  // the cache holds it while the proxy lives
    CHECK(glIsBuffer(id) == GL_TRUE);
    proxy.reset();
    cache.cleanup();
    CHECK(watch.expired());
    CHECK(glIsBuffer(id) == GL_FALSE);

    auto kept = newRenderBufferProxy(u"test");
    kept->setData(4, "abcd");
    std::weak_ptr<GLBuffer> released = cache.bufferFor(kept);
    cache.release_gl_objects();
    CHECK(released.expired());
    // The living proxy is uploaded again at its next lookup.
    CHECK(bytesText(cache.bufferFor(kept)->readBytes(-1)) == "abcd");
  });
}

TEST_CASE("GlRenderObjectCache refreshes buffers when their data changes", "[render]") {
  withMasterGlContext([] {
    GlRenderObjectCache cache;
    auto proxy = newRenderBufferProxy(u"test");
    proxy->setData(4, "abcd");
    std::shared_ptr<GLBuffer> first = cache.bufferFor(proxy);
    CHECK(bytesText(first->readBytes(-1)) == "abcd");
    proxy->setData(6, "qwerty");
    std::shared_ptr<GLBuffer> second = cache.bufferFor(proxy);
    CHECK(bytesText(second->readBytes(-1)) == "qwerty");
    CHECK(second == first);  // one GL buffer serves every generation
  });
}

TEST_CASE("GlRenderObjectCache makes a float ramp's smaller levels as the driver does", "[render]") {
  withMasterGlContext([] {
    // Eight texels whose pair means are exact in floats: the driver's own
    // mipmap of the same texels is the reference, level by level.
    std::vector<float> texels;
    for (int i = 0; i < 8; ++i)
      for (int k = 0; k < 4; ++k) texels.push_back(float(i * (k + 1)) * 0.25f - float(k));
    GlRenderObjectCache cache;
    auto ramp = newRenderTexture2dProxy(u"test ramp");
    ramp->setData(GL_RGBA32F, 8, 1, GL_RGBA, GL_FLOAT, uint32_t(texels.size() * sizeof(float)), texels.data());
    ramp->minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
    ramp->generateMipmaps_ = true;
    std::shared_ptr<GLTexture> made = cache.texture2dFor(ramp);
    std::shared_ptr<GLTexture> reference;
    allocateGLTexture2d(u"test ramp reference", reference, 8, 1, GL_RGBA32F);
    glBindTexture(GL_TEXTURE_2D, reference->id_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 8, 1, 0, GL_RGBA, GL_FLOAT, texels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    auto level = [](const GLTexture& texture, GLint l, int width) {
      std::vector<float> out(size_t(width) * 4, -1.0f);
      glBindTexture(GL_TEXTURE_2D, texture.id_);
      GLint side = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_WIDTH, &side);
      if (side != width) return std::vector<float>();
      glGetTexImage(GL_TEXTURE_2D, l, GL_RGBA, GL_FLOAT, out.data());
      return out;
    };
    for (GLint l = 1, width = 4; l <= 3; ++l, width /= 2) {
      INFO("level " << l);
      const std::vector<float> expected = level(*reference, l, width);
      REQUIRE(expected.size() == size_t(width) * 4);
      CHECK(level(*made, l, width) == expected);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  });
}
