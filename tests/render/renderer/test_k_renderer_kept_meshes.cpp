// A sequence of frames that keeps its meshes (a movie's): frames whose
// meshes have the same inputs as the frame before start from a copy of that
// frame's instead of drawing them, and any change to what the mesh pass
// reads (an entry's colour changed in place, its vertices replaced, the
// camera moved) draws them again. Each frame's targets are compared value
// for value with the same frames drawn in full, whatever the frame before
// left in the depths.
#include <catch.hpp>

#include <cstring>

#include "../passes/particle_pass_support.h"
#include "render/passes/k_mesh_passes.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/k_renderer.h"

namespace {

// Two sparks before and behind three quads: a self-lit one, a lit one
// and water.
U_val sparksAndQuads(bool reflections) {
  ProgramBuilder b;
  SparkInfo big = redSpark();
  big.aRadiusGaussian = glm::vec2(2.0f, 0.0f);
  int32_t spark = b.infos().addSparkInfo(big);
  std::shared_ptr<LifetimeProgram> program = b.kind(C_ParticleKind_Spark, 1, 0, {op(C_op_draw, float(spark))}).done();
  U_val scene =
      particleScene({launchOf(program, 0.0, 10.0, glm::vec3(5, 0, 30), glm::vec3(0), 0.0, C_EmitFlag_MotionStatic),
                     launchOf(program, 0.0, 10.0, glm::vec3(-5, 0, -50), glm::vec3(0), 0.0, C_EmitFlag_MotionStatic)});
  U_val sky = meshEntry(0x1000, bufferOf(quadVertices(-30, -20, 30, 20, 0, 0.2f, 0.3f, 0.4f)));
  U_val ground = meshEntry(0x20, bufferOf(quadVertices(-60, -40, 0, 0, 10, 0.5f, 0.5f, 0.1f)));
  // Water, added again through the reflection where the depths let it.
  U_val water = meshEntry(0x88, bufferOf(quadVertices(-20, -30, 20, -5, 5, 0.1f, 0.2f, 0.6f)));
  U_val meshes = meshScene({sky, ground, water});
  for (U_mapIterator it = meshes.getMapZ()->begin(); !it.atEnd(); it.next())
    scene.setAtKey(it.getKey().getSymbolZ(), it.getValue());
  scene.setAtKey(S::drawSmoke.get(), U_val(false));
  scene.setAtKey(S::drawReflections.get(), U_val(reflections));
  scene.setAtKey(S::cameraPos.get(), numbers({0, 0, 100}));
  scene.setAtKey(S::cameraOri.get(), U_val::newArray(1.0, 0.0, 0.0, 0.0));
  scene.setAtKey(S::camera_fovy.get(), U_val(60.0));
  scene.setAtKey(S::z_near.get(), U_val(1.0));
  scene.setAtKey(S::z_far.get(), U_val(1000.0));
  return scene;
}

U_map* firstEntry(const U_val& scene) {
  U_val meshes = scene[U_val(S::triangle3ds.get())];
  return meshes.getMapZ()->begin().getValue()[0].getMapZ();
}

// The target's depths, bottom row first.
std::vector<float> depthsOf(const FboInfo& target) {
  std::vector<float> depths(size_t(target.width_) * size_t(target.height_));
  glBindTexture(GL_TEXTURE_2D, target.depthTexture_->id_);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
  return depths;
}

struct Drawn {
  std::vector<float> base, reflection, depths;
  size_t meshDraws = 0;
};

// One frame of the scene at 1 s into the cache, the meshes kept or not.
Drawn frameOf(SceneFixture& s, const U_val& cache, const U_val& scene, bool keeps) {
  DrawParams params = s.params(scene);
  params.time = 1.0;
  params.keepsStillMeshes = keeps;
  Drawn drawn;
  {
    DrawRecorder draws;
    std::shared_ptr<U_task> task = s.renderer.createFrameTask(params, cache);
    REQUIRE(U::waitForTask(task).isOk());
    for (const RecordedDraw& d : recordedDraws())
      if (d.mode == GL_TRIANGLES) ++drawn.meshDraws;
  }
  drawn.base = renderTargetAt(cache.getMapZ(), S::n_main.get(), S::base.get())->readColorPixels(0);
  drawn.depths = depthsOf(*renderTargetAt(cache.getMapZ(), S::n_main.get(), S::base.get()));
  if (scene[U_val(S::drawReflections.get())].isTruthy())
    drawn.reflection = renderTargetAt(cache.getMapZ(), S::reflect.get(), S::base.get())->readColorPixels(0);
  return drawn;
}

}  // namespace

TEST_CASE("Frames that keep their meshes draw what frames drawn in full draw, and draw again what changed",
          "[frames]") {
  GpuFolder folder;
  runWithScene(folder, 48, 32, [&](SceneFixture& s) {
    for (bool reflections : {false, true}) {
      INFO("reflections " << reflections);
      U_val scene = sparksAndQuads(reflections);
      U_val kept = U_val::newMap(), full = U_val::newMap();
      // What happens to the scene before each frame, and whether the frame
      // that keeps its meshes starts from the copy.
      struct Step {
        const char* change;
        bool fromCopy;
      };
      const Step steps[] = {{"", false},         {"", false}, {"", true},        {"colour", false},
                            {"", false},         {"", true},  {"camera", false}, {"", false},
                            {"vertices", false}, {"", false}, {"", true},        {"", true}};
      for (const Step& step : steps) {
        INFO("after " << (step.change[0] ? step.change : "nothing"));
        if (std::strcmp(step.change, "colour") == 0) {
          firstEntry(scene)->setAtKey(S::color.get(), numbers({0.9, 0.1, 0.1, 1.0}));
        } else if (std::strcmp(step.change, "camera") == 0) {
          scene.setAtKey(S::cameraPos.get(), numbers({3, 2, 100}));
        } else if (std::strcmp(step.change, "vertices") == 0) {
          std::vector<float> v = quadVertices(-10, -10, 40, 30, 0, 0.7f, 0.6f, 0.5f);
          bufferProxyFromVal(firstEntry(scene)->valAtKey(S::vertexBuffer.get()))
              ->setData(uint32_t(v.size() * sizeof(float)), v.data());
        }
        // Depths written after the meshes (by a pass of the frame before)
        // must not reach the frame that starts from the copy.
        for (U_symbol* group : {S::n_main.get(), S::reflect.get()}) {
          U_val entry = U_val::access(U_val(), kept, U_val(group), U_val(S::base.get()));
          if (!entry.isArray()) continue;
          bindFbo(*renderTargetAt(kept.getMapZ(), group, S::base.get()));
          glDepthMask(GL_TRUE);
          glClearDepth(0.5);
          glClear(GL_DEPTH_BUFFER_BIT);
          glClearDepth(1.0);
        }
        const Drawn a = frameOf(s, kept, scene, true);
        const Drawn b = frameOf(s, full, scene, false);
        // Of the triangles only the water pass's remain.
        const size_t waterDraws = reflections ? 1 : 0;
        CHECK((a.meshDraws == waterDraws) == step.fromCopy);
        CHECK(b.meshDraws > waterDraws);
        REQUIRE(a.base.size() == b.base.size());
        CHECK(a.base == b.base);
        CHECK(a.reflection == b.reflection);
        CHECK(a.depths == b.depths);
        CHECK(a.reflection.empty() == !reflections);
      }
      // Something was drawn over the cleared target: the quads and a spark.
      const Drawn last = frameOf(s, full, scene, false);
      float brightest = 0;
      for (float f : last.base) brightest = std::max(brightest, f);
      CHECK(brightest > 0.1f);
    }
  });
}

TEST_CASE("Inputs of none let a kept copy go, and the next frame draws its meshes", "[frames]") {
  GpuFolder folder;
  runWithScene(folder, 16, 16, [&](SceneFixture& s) {
    U_val scene = sparksAndQuads(false);
    U_val cache = U_val::newMap();
    static U_symbol* const key = U::internSymbol(u"kept_meshes");
    for (int i = 0; i < 2; ++i) frameOf(s, cache, scene, true);
    U_val copy = cache.getMapZ()->valAtKey(key);
    REQUIRE(copy.isArray());
    CHECK(copy.length() == 3);
    // The inputs change to none (an unusable program, or no mesh pass):
    // nothing is held for them.
    keepMeshes(cache, U_val());
    CHECK(cache.getMapZ()->valAtKey(key).isUndefined());
    CHECK_FALSE(restoreKeptMeshes(cache, U_val()));
    Drawn again = frameOf(s, cache, scene, true);
    CHECK(again.meshDraws > 0);
  });
}
