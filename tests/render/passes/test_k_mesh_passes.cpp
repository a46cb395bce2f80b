// The mesh and water passes: which entries each pass draws (counted through
// the loader's call hooks), the uniforms and GL state an entry's drawFlags
// give, the draw sizes from the buffers, the water pass's own state and its
// skipping of an unusable program, and the colour a self-lit quad leaves
// (kept as a PNG). Identity camera matrices: world x and y are the clip
// coordinates.
#include <catch.hpp>

#include "render/passes/k_mesh_passes.h"
#include "render/proxy/k_render_object_cache.h"
#include "scene_pass_support.h"

namespace {

// The same pair of files that the mesh pass draws with, so programId gives the program whose
// uniforms that pass has just set, and they can be read back afterwards.
const char16_t* const kMeshVert = u"gpu/shader_mesh.vert";
const char16_t* const kMeshFrag = u"gpu/shader_mesh.frag";

// With identity matrices this quad at depth 0 covers the whole target. It is one entry with one
// vertex buffer, so a pass that accepts the entry makes exactly one draw call for it.
U_val fullQuad(int32_t flags) { return meshEntry(flags, bufferOf(quadVertices(-1, -1, 1, 1, 0))); }

// Sets the reflection flag alone and leaves the matrices as they are. Whatever differs from the
// frame's pass then comes from how the pass treats the flag, not from a different camera.
DrawParams mirrored(const SceneFixture& s, const U_val& scene) {
  DrawParams p = s.params(scene);
  p.isInReflection = true;
  return p;
}

}  // namespace

TEST_CASE("The mirrored mesh pass leaves out 0x800, draws into reflect/base, and the water pass only 0x80",
          "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> reflect = s.target(S::reflect, S::base, 16, 16);
    struct Case {
      int32_t flags;
      size_t frame, mirrored, water;
    };
    // Each row gives drawFlags and the draw calls expected from the frame, mirrored and water
    // passes. 0x800 drops out of the mirrored pass only. The water pass goes by 0x80: 0x88 and
    // 0x80 are drawn, while 0x8 by itself is not.
    const Case cases[] = {{0x800, 1, 0, 0}, {0x88, 1, 1, 1}, {0x80, 1, 1, 1}, {0x8, 1, 1, 0}, {0, 1, 1, 0}};
    for (const Case& c : cases) {
      INFO("drawFlags " << c.flags);
      U_val scene = meshScene({fullQuad(c.flags | 0x1000)});
      // Made anew for each case, since its constructor empties the shared list. The clear calls
      // between the passes below keep each count to one pass.
      DrawRecorder draws;
      REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(scene)).isOk());
      REQUIRE(draws.count() == c.frame);
      draws.clear();
      REQUIRE(drawMeshEntries(s.renderer, s.cache, mirrored(s, scene)).isOk());
      REQUIRE(draws.count() == c.mirrored);
      // The pass leaves its target bound, so the binding can be checked after it returns. This
      // holds for the 0x800 row too, where the mirrored pass has drawn nothing.
      GLint bound = 0;
      glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
      REQUIRE(GLuint(bound) == reflect->fbo_->id_);
      draws.clear();
      drawWaterReflection(s.renderer, s.cache, s.params(scene), s.base);
      REQUIRE(draws.count() == c.water);
    }
  });
}

TEST_CASE("drawFlags choose depth writes, blending and polygon offset, and 0x88 is added again by the water pass",
          "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    s.target(S::reflect, S::base, 16, 16);
    struct Case {
      int32_t flags;
      GLboolean depthWrites;
      bool blend;
      GLint source, destination;
      float offset;
    };
    // 0x88 turns depth writes off, the other rows keep them on. 0x3 is 0x1 and 0x2 together and
    // expects the factors of 0x1, so 0x1 wins; 0x2 gives additive blending only when it stands
    // without 0x1.
    const Case cases[] = {
        {0x88, GL_FALSE, false, 0, 0, 0.0f},
        {0x1, GL_TRUE, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0.0f},
        {0x3, GL_TRUE, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0.0f},
        {0x2, GL_TRUE, true, GL_SRC_ALPHA, GL_ONE, 0.0f},
        {0x100, GL_TRUE, false, 0, 0, -1.0f},
    };
    for (const Case& c : cases) {
      INFO("drawFlags " << c.flags);
      REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(meshScene({fullQuad(c.flags)}))).isOk());
      // The pass does not restore the depth mask or blending when it returns, so the state read
      // here is that of the last entry drawn, which is the scene's single one.
      GLboolean depthWrites = GL_TRUE;
      glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
      REQUIRE(depthWrites == c.depthWrites);
      REQUIRE(bool(glIsEnabled(GL_BLEND)) == c.blend);
      // The zeros in the rows without blending are only fillers: with blending off the factors
      // have no effect and are not compared.
      if (c.blend) {
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        REQUIRE(source == c.source);
        REQUIRE(destination == c.destination);
      }
      // The offset is the entry's while drawing and (0, 0) once the pass ends.
      GLfloat factor = 5, units = 5;
      // The variables start at 5, a value the test does not expect, so a query that wrote nothing
      // would fail the checks instead of passing by chance.
      glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
      glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
      REQUIRE(factor == 0.0f);
      REQUIRE(units == 0.0f);
    }
    // The offset of the entry itself, seen by a draw of it.
    static float offsetWhileDrawing = 5;
    // The pass resets the offset before it returns, so the entry's own value can be seen only from
    // inside the draw call. The variable is static so that the lambda can write it without a
    // capture.
    setGlDrawObserver(
        [](const char*, uint32_t, int32_t) { glad_glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offsetWhileDrawing); });
    REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(meshScene({fullQuad(0x100)}))).isOk());
    // No destructor takes this observer out, unlike DrawRecorder's. Left in place, it would also
    // run for the water pass's draw below.
    setGlDrawObserver(nullptr);
    REQUIRE(offsetWhileDrawing == -1.0f);

    // The water pass adds: blending one, one, with the reflection on unit 0.
    drawWaterReflection(s.renderer, s.cache, s.params(meshScene({fullQuad(0x88)})), s.base);
    // The 0x88 row above showed the mesh pass leaving blending off for this entry, so the enabled
    // blending and the factors one, one can only come from the water pass.
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    REQUIRE(glIsEnabled(GL_BLEND));
    REQUIRE(source == GL_ONE);
    REQUIRE(destination == GL_ONE);
  });
}

TEST_CASE("The mesh pass's uniforms: positions capped at 128, fog distances, no projection without satdata",
          "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    // Sized once and not grown afterwards: the values pushed below hold raw pointers to the first
    // of three doubles in here, and a reallocation would leave them dangling. Position i is (i,
    // 0.5, -i), so each element can be told from its neighbours.
    std::vector<double> xyz(200 * 3);
    U_val positions = U_val::newArray();
    for (size_t i = 0; i < 200; ++i) {
      xyz[i * 3] = double(i);
      xyz[i * 3 + 1] = 0.5;
      xyz[i * 3 + 2] = -double(i);
      positions.push(U_val(static_cast<void*>(&xyz[i * 3])));
    }
    U_val scene = meshScene({fullQuad(0x200 | 0x400)});
    scene.setAtKey(S::representedPositions.get(), positions);
    // One distance is given as an integer and the other as a double, so both kinds of number have
    // to reach the float uniforms.
    scene.setAtKey(S::fog.get(), U_val::newMap({S::z_near, U_val(5), S::z_far, U_val(250.0)}));
    // Something on unit 1 beforehand, which the pass must not replace.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(scene)).isOk());
    // Uniform values belong to the program object and outlast the draw, so they can be read once
    // the pass has returned. Of the 200 positions 128 are kept, the last at index 127 with the
    // value (127, 0.5, -127).
    GLuint program = s.programId(kMeshVert, kMeshFrag);
    REQUIRE(uniformFloats(program, "uFakePositionCount", 1)[0] == 128.0f);
    REQUIRE((uniformFloats(program, "uFakePositionLocations[127]", 3) == std::vector<float>{127.0f, 0.5f, -127.0f}));
    REQUIRE(uniformFloats(program, "uDrawFakePositionShadows", 1)[0] == 1.0f);
    REQUIRE(uniformFloats(program, "uFogNear", 1)[0] == 5.0f);
    REQUIRE(uniformFloats(program, "uFogFar", 1)[0] == 250.0f);
    // The entry does carry 0x200 here; it is the missing satellite image that keeps the projection
    // off.
    REQUIRE(uniformFloats(program, "uProjectTerrainOntoMesh", 1)[0] == 0.0f);
    glActiveTexture(GL_TEXTURE1);
    GLint onUnit1 = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &onUnit1);
    REQUIRE(onUnit1 == 0);

    // With a satellite image the entry is projected; without 0x200 it is not.
    auto satellite = newRenderTexture2dArrayProxy(u"test satellite");
    const float layer[4] = {1, 1, 1, 1};
    satellite->setData(GL_RGBA32F, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof layer, layer);
    // The texture has one level and no mipmaps. With a minifying filter that needs mipmaps it
    // would be incomplete in GL, so the filter is set to a plain one as well.
    satellite->generateMipmaps_ = false;
    satellite->minFilter_ = GL_NEAREST;
    // The same scene is drawn again with only satdata changed, so the uniform's step from 0 to 1
    // is due to the image alone.
    scene.setAtKey(S::satdata.get(), U_val::newMap({S::texture_array, U_val(satellite)}));
    REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(scene)).isOk());
    REQUIRE(uniformFloats(program, "uProjectTerrainOntoMesh", 1)[0] == 1.0f);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &onUnit1);
    REQUIRE(GLuint(onUnit1) == s.renderer.glRenderObjectCache_->texture2dArrayFor(satellite)->id_);
    // A new scene without positions or fog: the count must fall back to 0 and the fog to 1 and
    // 1000, not keep the values that the earlier draws left in the program.
    scene = meshScene({fullQuad(0x400)});
    REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(scene)).isOk());
    REQUIRE(uniformFloats(program, "uFakePositionCount", 1)[0] == 0.0f);
    REQUIRE(uniformFloats(program, "uDrawFakePositionShadows", 1)[0] == 0.0f);
    REQUIRE(uniformFloats(program, "uFogNear", 1)[0] == 1.0f);
    REQUIRE(uniformFloats(program, "uFogFar", 1)[0] == 1000.0f);
  });
}

TEST_CASE("A mesh is drawn by its vertex bytes, or by its index bytes", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    std::vector<float> triangle;
    pushMeshVertex(triangle, -1, -1, 0);
    pushMeshVertex(triangle, 1, -1, 0);
    pushMeshVertex(triangle, 0, 1, 0);
    // A vertex is 12 floats, or 48 bytes, so 144 bytes make the 3 vertices that the draw count
    // below must show.
    REQUIRE(triangle.size() * sizeof(float) == 144);
    U_val plain = meshEntry(0, bufferOf(triangle));
    U_val indexed = meshEntry(0x80, bufferOf(triangle));
    // Six indices over three vertices: a count of 6 can only come from the index buffer's 24
    // bytes, not from the vertex buffer.
    indexed.setAtKey(S::indexBuffer.get(), indexBufferOf({0, 1, 2, 2, 1, 0}));
    s.target(S::reflect, S::base, 16, 16);
    DrawRecorder draws;
    REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(meshScene({plain, indexed}))).isOk());
    REQUIRE(recordedDraws().size() == 2);
    REQUIRE(recordedDraws()[0].name == "glDrawArrays");
    REQUIRE(recordedDraws()[0].mode == GL_TRIANGLES);
    REQUIRE(recordedDraws()[0].count == 3);
    REQUIRE(recordedDraws()[1].name == "glDrawElements");
    REQUIRE(recordedDraws()[1].count == 6);
    // The water pass draws the reflective one the same way.
    draws.clear();
    drawWaterReflection(s.renderer, s.cache, s.params(meshScene({plain, indexed})), s.base);
    // Only the indexed entry carries 0x80, so the plain one is left out here.
    REQUIRE(recordedDraws().size() == 1);
    REQUIRE(recordedDraws()[0].name == "glDrawElements");
    REQUIRE(recordedDraws()[0].count == 6);
  });
}

TEST_CASE("Without triangle3ds the mesh pass draws nothing and leaves the polygon offset at 0", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    // A non-zero offset beforehand shows that the pass resets it even when there is no entry to
    // draw.
    glPolygonOffset(3, 4);
    DrawRecorder draws;
    REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(U_val::newMap())).isOk());
    REQUIRE(draws.count() == 0);
    GLfloat factor = 9, units = 9;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    REQUIRE(factor == 0.0f);
    REQUIRE(units == 0.0f);
  });
}

TEST_CASE("A self-lit quad fills its pixels with its material colour", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 32, 32, [&](SceneFixture& s) {
    // The left half of the target, lit by nothing but itself.
    U_val entry = meshEntry(0x1000, bufferOf(quadVertices(-1, -1, 0, 1, 0)));
    entry.setAtKey(S::color.get(), numbers({0.2, 0.4, 0.6, 1.0}));
    REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(meshScene({entry}))).isOk());
    std::vector<float> pixels = s.base->readColorPixels(0);
    keepPng(u"render_mesh_self_lit_quad.png", pixels, 32, 32, 1.0f);
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        const float* t = texel(pixels, 32, x, y);
        // Pixel centres decide the coverage: column 15 has its centre at x = -0.03125, inside the
        // quad, and column 16 at 0.03125, outside. No centre lies on the edge at 0.
        if (x < 16) {
          REQUIRE(t[0] == Approx(0.2f).margin(1e-5));
          REQUIRE(t[1] == Approx(0.4f).margin(1e-5));
          REQUIRE(t[2] == Approx(0.6f).margin(1e-5));
        } else {
          REQUIRE(t[0] == 0.0f);
          REQUIRE(t[1] == 0.0f);
          REQUIRE(t[2] == 0.0f);
        }
      }
  });
}

TEST_CASE("The water pass sets its own state, and an unusable program leaves it out without stopping", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    s.target(S::reflect, S::base, 16, 16);
    U_val scene = meshScene({fullQuad(0x88)});
    // What earlier passes may leave behind.
    glDepthMask(GL_TRUE);
    // Each state set here is the opposite of what the checks below expect, so the pass has to
    // change it itself rather than find it right.
    glEnable(GL_CULL_FACE);
    glPolygonOffset(-1, -1);
    glEnable(GL_CLIP_DISTANCE0);
    drawWaterReflection(s.renderer, s.cache, s.params(scene), s.base);
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    REQUIRE(depthWrites == GL_FALSE);
    REQUIRE_FALSE(glIsEnabled(GL_CULL_FACE));
    REQUIRE_FALSE(glIsEnabled(GL_CLIP_DISTANCE0));
    GLfloat factor = 9;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    REQUIRE(factor == 0.0f);
  });
  // Broken only now, after the first child has finished with the intact files; the next
  // runWithScene starts another child that has to build its programs from the broken ones.
  folder.breakFile("shader_reflective.frag");
  folder.breakFile("shader_mesh.frag");
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    s.target(S::reflect, S::base, 16, 16);
    U_val scene = meshScene({fullQuad(0x88)});
    DrawRecorder draws;
    // The mesh pass reports the failure in its result. The water pass reports nothing here, so the
    // draw count is what shows that it was left out.
    REQUIRE_FALSE(drawMeshEntries(s.renderer, s.cache, s.params(scene)).isOk());
    drawWaterReflection(s.renderer, s.cache, s.params(scene), s.base);
    REQUIRE(draws.count() == 0);
    REQUIRE(anyGlUseProgramFailed());
  });
}

TEST_CASE("The mirrored mesh pass keeps only what lies above the water plane", "[passes]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    std::shared_ptr<FboInfo> reflect = s.target(S::reflect, S::base, 16, 16);
    U_val scene = meshScene({fullQuad(0x1000)});
    REQUIRE(drawMeshEntries(s.renderer, s.cache, s.params(scene)).isOk());
    REQUIRE(drawMeshEntries(s.renderer, s.cache, mirrored(s, scene)).isOk());
    std::vector<float> frame = s.base->readColorPixels(0), mirror = reflect->readColorPixels(0);
    // World y is the clip y: rows 0 to 3 lie below y = -0.5.
    for (int32_t y = 0; y < 16; ++y) {
      INFO("row " << y);
      REQUIRE(texel(frame, 16, 8, y)[0] == 1.0f);
      // Row y has its centre at -1 + (y + 0.5) / 8: row 3 is at -0.5625, below the plane, and row
      // 4 at -0.4375, above it. The frame's pass keeps both, so the cut belongs to the mirrored
      // pass. One column is enough, as the quad spans the full width.
      REQUIRE(texel(mirror, 16, 8, y)[0] == (y < 4 ? 0.0f : 1.0f));
    }
  });
}
