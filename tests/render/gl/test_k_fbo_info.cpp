// Render targets and the render cache on the master context: targets made
// once and remade on a new size or format, their debug names, what allocate
// binds and clears, the framebuffer's hold on its textures, and the lookup of
// a missing target.
#include <catch.hpp>

#include "render/gl/k_fbo_info.h"
#include "render_gl_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

GLint boundFramebuffer() {
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  return bound;
}

// Fills the target's color with red through a clear of its own.
void paintRed(FboInfo& target) {
  bindFbo(target);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

TEST_CASE("A render target is made once per size and format and named after its group and name", "[render_gl]") {
  runWithGl([] {
    U_val cache = U_val::newMap();
    U_map* map = cache.getMapZ();
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    auto first = getOrCreateRenderTarget(map, sym(u"main"), sym(u"base"), 8, 4, GL_RGBA32F);
    REQUIRE(first->width_ == 8);
    REQUIRE(first->height_ == 4);
    REQUIRE(first->internalFormat_ == GL_RGBA32F);
    REQUIRE(boundFramebuffer() == GLint(other));  // a new target leaves the caller's framebuffer bound
    std::vector<float> texels = first->readColorPixels(0);
    REQUIRE(texels.size() == 8 * 4 * 4);
    for (float t : texels) REQUIRE(t == 0.0f);

    paintRed(*first);
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    auto again = getOrCreateRenderTarget(map, sym(u"main"), sym(u"base"), 8, 4, GL_RGBA32F);
    REQUIRE(again == first);
    REQUIRE(boundFramebuffer() == GLint(other));  // a current target is neither bound nor cleared
    REQUIRE(again->readColorPixels(0)[0] == 1.0f);

    auto other16 = getOrCreateRenderTarget(map, sym(u"main"), sym(u"base"), 8, 4, GL_RGBA16F);
    REQUIRE(other16 != first);
    REQUIRE(renderTargetAt(map, sym(u"main"), sym(u"base")) == other16);
    REQUIRE((std::u16string(other16->colorTexture_->name_) == u"main.base.color"));
    REQUIRE((std::u16string(other16->depthTexture_->name_) == u"main.base.depth"));
    REQUIRE((std::u16string(other16->fbo_->name_) == u"main.base"));

    auto narrow = getOrCreateRenderTarget(map, sym(u"main"), sym(u"narrow"), 0, 0, GL_RGBA32F);
    REQUIRE(narrow->width_ == 1);
    REQUIRE(narrow->height_ == 1);
    REQUIRE(getOrCreateRenderTarget(map, sym(u"main"), sym(u"narrow"), 1, 1, GL_RGBA32F) == narrow);
    // The entry records the size after the replacement of 0 and the format.
    U_val entry = U_val::access(U_val(), cache, U_val(sym(u"main")), U_val(sym(u"narrow")));
    REQUIRE(entry.isArray());
    REQUIRE(entry[0] == U_val(1));
    REQUIRE(entry[1] == U_val(1));
    REQUIRE(entry[2] == U_val(int(GL_RGBA32F)));
    glDeleteFramebuffers(1, &other);
  });
}

TEST_CASE("FboInfo::allocate with the target's own size and format only binds and clears it", "[render_gl]") {
  runWithGl([] {
    // The unsized GL_RGBA, which GL reports as a sized format, counts as the
    // format the target has.
    for (uint32_t format : {uint32_t(GL_RGBA32F), uint32_t(GL_RGBA)}) {
      FboInfo target;
      target.allocate(u"test.target", 4, 2, format);
      uint32_t colorId = target.colorTexture_->id_, fboId = target.fbo_->id_;
      paintRed(target);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, 1, 1);
      target.allocate(u"test.target", 4, 2, format);
      REQUIRE(target.colorTexture_->id_ == colorId);
      REQUIRE(target.fbo_->id_ == fboId);
      REQUIRE(boundFramebuffer() == GLint(fboId));
      GLint viewport[4] = {};
      glGetIntegerv(GL_VIEWPORT, viewport);
      REQUIRE(viewport[2] == 4);
      REQUIRE(viewport[3] == 2);
      REQUIRE(target.readColorPixels(0)[0] == 0.0f);
      // Another size makes a new color texture in the same target.
      target.allocate(u"test.target", 2, 2, format);
      REQUIRE(target.width_ == 2);
      REQUIRE(target.colorTexture_->id_ != colorId);
      REQUIRE(target.fbo_->id_ == fboId);
    }
  });
}

TEST_CASE("A framebuffer keeps its textures alive after its target dropped them", "[render_gl]") {
  runWithGl([] {
    auto target = std::make_shared<FboInfo>();
    target->allocate(u"test.kept", 2, 2, GL_RGBA32F);
    std::shared_ptr<GLFramebuffer> fbo = target->fbo_;
    uint32_t color = target->colorTexture_->id_, depth = target->depthTexture_->id_;
    target.reset();
    REQUIRE(glIsTexture(color) == GL_TRUE);
    REQUIRE(glIsTexture(depth) == GL_TRUE);
    REQUIRE(fbo->colorTexture_->id_ == color);
    uint32_t fboId = fbo->id_;
    fbo.reset();
    REQUIRE(glIsTexture(color) == GL_FALSE);
    REQUIRE(glIsTexture(depth) == GL_FALSE);
    REQUIRE(glIsFramebuffer(fboId) == GL_FALSE);
  });
}

TEST_CASE("setColorTexture adopts a texture of another size and ignores one like its own", "[render_gl]") {
  runWithGl([] {
    FboInfo target;
    target.allocate(u"test.adopt", 4, 4, GL_RGBA32F);
    uint32_t depthId = target.depthTexture_->id_;
    std::shared_ptr<GLTexture> same;
    allocateGLTexture2d(u"test.same", same, 4, 4, GL_RGBA32F);
    target.setColorTexture(u"test.adopt", same);
    REQUIRE(target.colorTexture_ != same);
    std::shared_ptr<GLTexture> bigger;
    allocateGLTexture2d(u"test.bigger", bigger, 8, 8, GL_RGBA32F);
    target.setColorTexture(u"test.adopt", bigger);
    REQUIRE(target.colorTexture_ == bigger);
    REQUIRE(target.width_ == 8);
    REQUIRE(target.depthTexture_->id_ == depthId);  // reused, given new storage
    REQUIRE(target.fbo_->colorTexture_ == bigger);
  });
}

TEST_CASE("renderTargetAt on a name without a target fails its assertion", "[render_gl]") {
  checkStopsWithGl(
      [] {
        U_val cache = U_val::newMap();
        getOrCreateRenderTarget(cache.getMapZ(), sym(u"main"), sym(u"base"), 2, 2, GL_RGBA32F);
        renderTargetAt(cache.getMapZ(), sym(u"main"), sym(u"missing"));
      },
      "BAD U_VERIFY: result");
}
