// The walk over the 3D interface layer's nodes: transforms composed parent
// first (a vertex's pixel with known matrices), disabled subtrees, the
// order of a group, the draw sizes from the buffers, nodes of unknown type
// logged with their siblings still drawn, and the stop on a node of a kind
// the tree never holds. Draw calls are counted through the loader's hooks.
#include <catch.hpp>

#include <glm/gtc/type_ptr.hpp>

#include "render/passes/k_ui3d_nodes.h"
#include "scene_pass_support.h"

namespace {

const char16_t* const kLineVert = u"gpu/shader_line.vert";
const char16_t* const kLineFrag = u"gpu/shader_line.frag";

U_val segment(float x0, float y0, float x1, float y1, float z = 0) {
  std::vector<float> v;
  pushLineVertex(v, x0, y0, z, 1, 1, 1);
  pushLineVertex(v, x1, y1, z, 1, 1, 1);
  return bufferOf(v);
}

// The line program bound with the frame's uniforms, over the target.
struct LineDrawing {
  LineDrawing(SceneFixture& s, const DrawParams& params, const std::shared_ptr<FboInfo>& target)
      : program(s.renderer.programInfo(U_val::newArray({U_val(kLineVert), U_val(kLineFrag)}), U_val())),
        drawer{s.renderer, program->uniformLocation(S::ModelMat.get()), program->uniformLocation(S::ColorMat.get())} {
    REQUIRE(s.renderer.useProgram(program));
    bindAndClearFbo(*target);
    s.renderer.satisfyUniforms(program, target, &params);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
  }
  void draw(const U_val& node) const { drawer.drawUi3dNode(node, glm::mat4(1.0f), glm::mat4(1.0f)); }

  std::shared_ptr<HotReloadProgramInfo> program;
  Ui3dNodeDrawer drawer;
};

}  // namespace

TEST_CASE("Nested transforms compose parent first: a line's vertex moved by (1, 0, 0) and (0, 2, 0)", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 64, 64, [&](SceneFixture& s) {
    LineDrawing lines(s, quarterScale(s.params(U_val::newMap())), s.base);
    // From (0, 0, 0) along +x; with the camera's quarter scale, world (1, 2)
    // is clip (0.25, 0.5), the pixel (40, 48) of 64 x 64.
    U_val inner = U_val::newMap(
        {S::t, S::transform, S::modelTransform, moveBy(0, 2, 0), S::child, uiNode(S::lines, segment(0, 0, 1, 0))});
    lines.draw(U_val::newMap({S::t, S::transform, S::modelTransform, moveBy(1, 0, 0), S::child, inner}));
    std::vector<float> pixels = s.base->readColorPixels(0);
    keepPng(u"render_ui3d_nested_transforms.png", pixels, 64, 64, 1.0f);
    int32_t minX = 64, maxX = -1, minY = 64, maxY = -1;
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x)
        if (texel(pixels, 64, x, y)[0] > 0) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    REQUIRE(minX >= 39);
    REQUIRE(minX <= 41);
    REQUIRE(maxX >= 46);
    REQUIRE(maxX <= 48);
    REQUIRE(minY >= 47);
    REQUIRE(maxY <= 48);
    REQUIRE(maxY - minY == 0);
  });
}

TEST_CASE("The node walk: disabled subtrees, group order, draw sizes and the matrices it sets", "[passes]") {
  GpuFolder folder;
  std::vector<std::string> lines = runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    LineDrawing drawing(s, s.params(U_val::newMap()), s.base);
    DrawRecorder draws;
    U_val line = uiNode(S::lines, segment(-1, 0, 1, 0));
    for (const U_val& disabled : {U_val(true), U_val(1)}) {
      draws.clear();
      drawing.draw(U_val::newMap({S::t, S::transform, S::disabled, disabled, S::child, line}));
      REQUIRE(draws.count() == 0);
    }
    draws.clear();
    drawing.draw(U_val::newMap({S::t, S::transform, S::child, line}));
    REQUIRE(draws.count() == 1);

    // A group draws its values in insertion order, a list its elements.
    std::vector<float> triangle;
    pushLineVertex(triangle, -1, -1, 0, 1, 0, 0);
    pushLineVertex(triangle, 1, -1, 0, 1, 0, 0);
    pushLineVertex(triangle, 0, 1, 0, 1, 0, 0);
    draws.clear();
    drawing.draw(U_val::newMap({U::internSymbol(u"b"), line, U::internSymbol(u"a"),
                                U_val::newArray({uiNode(S::triangles, bufferOf(triangle)), U_val(), line})}));
    REQUIRE(recordedDraws().size() == 3);
    REQUIRE(recordedDraws()[0].mode == GL_LINES);
    REQUIRE(recordedDraws()[1].mode == GL_TRIANGLES);
    REQUIRE(recordedDraws()[1].count == 3);
    REQUIRE(recordedDraws()[2].mode == GL_LINES);

    // 64 vertex bytes are two vertices; an 8-byte index buffer two indices.
    std::vector<float> two;
    pushLineVertex(two, 0, 0, 0, 1, 1, 1);
    pushLineVertex(two, 1, 0, 0, 1, 1, 1);
    REQUIRE(two.size() * sizeof(float) == 64);
    U_val indexed = uiNode(S::lines, bufferOf(two));
    indexed.setAtKey(S::indexBuffer.get(), indexBufferOf({1, 0}));
    draws.clear();
    drawing.draw(U_val::newArray({uiNode(S::lines, bufferOf(two)), indexed}));
    REQUIRE(recordedDraws().size() == 2);
    REQUIRE(recordedDraws()[0].name == "glDrawArrays");
    REQUIRE(recordedDraws()[0].count == 2);
    REQUIRE(recordedDraws()[1].name == "glDrawElements");
    REQUIRE(recordedDraws()[1].count == 2);

    // The node's matrices are its ancestors' times its own.
    U_val scaled = uiNode(S::lines, bufferOf(two));
    scaled.setAtKey(S::colorTransform.get(), U_val::newMap({S::scale, U_val(0.5)}));
    drawing.draw(U_val::newMap({S::t, S::transform, S::modelTransform, moveBy(0, 3, 0), S::colorTransform,
                                U_val::newMap({S::scale, U_val(4)}), S::child, scaled}));
    GLuint id = drawing.program->getProgram()->id_;
    std::vector<float> model = uniformFloats(id, "ModelMat", 16), color = uniformFloats(id, "ColorMat", 16);
    REQUIRE(model[13] == 3.0f);
    REQUIRE(model[0] == 1.0f);
    REQUIRE(color[0] == 2.0f);
    REQUIRE(color[15] == 1.0f);

    // Unknown types are logged and skipped; their siblings are drawn.
    draws.clear();
    drawing.draw(U_val::newArray(
        {uiNode(U_val(U::internSymbol(u"points")), bufferOf(two)), U_val::newMap({S::t, U_val(u"lines")}), line}));
    REQUIRE(draws.count() == 1);
  });
  REQUIRE(countContaining(lines, "ui3d node type points unimplemented for node") == 1);
  REQUIRE(countContaining(lines, "ui3d node type lines unimplemented for node {[t \"lines\"]}") == 1);
}

TEST_CASE("A node that is no array, map or undefined stops the walk", "[passes]") {
  GpuFolder folder;
  checkStopsWithGl(
      [&] {
        K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
        SceneFixture s(platform.get(), 16, 16);
        LineDrawing drawing(s, s.params(U_val::newMap()), s.base);
        drawing.draw(U_val::newArray({U_val(), U_val(5)}));
      },
      "bad ui3d node 5");
}
