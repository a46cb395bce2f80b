// The renderer's objects in values: boxing, unboxing of the exact type only,
// and the status form for render targets. No GL object is made: handles
// without one delete nothing.
#include <catch.hpp>

#include "child_process.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_gl_handles.h"
#include "render/gl/k_render_values.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_proxy.h"

// Round-trips the renderer's shared objects through U_val and checks what happens when the value
// holds something else. Each valFrom function used here has a counterpart that takes the pointer
// back out, and the pointers are compared, so a copy would not pass. The plain unboxing functions
// stop the process on a wrong value, while fboInfoFromVal returns a status and writes its result
// through a pointer.
TEST_CASE("A boxed renderer object comes back as itself and shares ownership with the value", "[render_values]") {
  auto texture = std::make_shared<GLTexture>();
  std::weak_ptr<GLTexture> watch = texture;
  U_val boxed = valFromTexture(texture);
  CHECK(boxed.isSharedPtr());
  CHECK(textureFromVal(boxed) == texture);
  // After this the boxed value is the sole owner, so watch follows the value's lifetime.
  texture.reset();
  CHECK_FALSE(watch.expired());  // the value holds it
  boxed = U_val();
  CHECK(watch.expired());

  auto proxy = newRenderBufferProxy(u"Test::buffer_");
  CHECK(bufferProxyFromVal(valFromBufferProxy(proxy)) == proxy);
  auto texture2d = newRenderTexture2dProxy(u"Test::texture_");
  CHECK(texture2dProxyFromVal(valFromTexture2dProxy(texture2d)) == texture2d);
  auto query = std::make_shared<GLQuery>();
  CHECK(queryFromVal(valFromQuery(query)) == query);
  auto vao = std::make_shared<GLVertexArray>();
  CHECK(vertexArrayFromVal(valFromVertexArray(vao)) == vao);
  auto target = std::make_shared<FboInfo>();
  std::shared_ptr<FboInfo> out;
  CHECK(fboInfoFromVal(U_val(target), &out) == 0);
  CHECK(out == target);
}

TEST_CASE("An empty pointer boxes to undefined", "[render_values]") {
  CHECK(valFromTexture(nullptr).isUndefined());
  CHECK(valFromQuery(nullptr).isUndefined());
  CHECK(valFromVertexArray(nullptr).isUndefined());
  CHECK(valFromBufferProxy(nullptr).isUndefined());
  CHECK(valFromTexture2dProxy(nullptr).isUndefined());
  CHECK(U_val(std::shared_ptr<FboInfo>()).isUndefined());
}

TEST_CASE("fboInfoFromVal of anything but a target answers 1 and leaves its output alone", "[render_values]") {
  auto kept = std::make_shared<FboInfo>();
  for (const U_val& value : {U_val(1), U_val(), valFromTexture(std::make_shared<GLTexture>())}) {
    // Starts out non-null, so that even a null written on failure would show.
    std::shared_ptr<FboInfo> out = kept;
    CHECK(fboInfoFromVal(value, &out) == 1);
    CHECK(out == kept);
  }
}

TEST_CASE("Unboxing as another type, or what is no shared object, stops the program", "[render_values]") {
  // Runs in a child because the mismatch aborts. The value does hold a shared pointer, so it gets
  // as far as the type check; the number below fails earlier, at isSharedPtr().
  ChildResult wrongType = runInChild([] { vertexArrayFromVal(valFromTexture(std::make_shared<GLTexture>())); });
  CHECK(wrongType.aborted());
  CHECK(wrongType.err.find("ERROR: can't extract to typeid ") != std::string::npos);
  ChildResult notShared = runInChild([] { textureFromVal(U_val(3)); });
  CHECK(notShared.aborted());
  CHECK(notShared.err.find("BAD U_VERIFY: isSharedPtr()") != std::string::npos);
}
