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

void withMasterGlContext(const std::function<void()>& body) {
  K_platformServices& services = K_platformServices::installed();
  K_glContext* master = services.masterGlContext ? services.masterGlContext() : nullptr;
  REQUIRE(master != nullptr);
  K_glContext* previous = services.currentGlContext ? services.currentGlContext() : nullptr;
  services.makeGlContextCurrent(master);
  body();
  services.makeGlContextCurrent(previous);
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
