// The render scene's numbers and switches, and the transform values its
// meshes and interface nodes carry.
#include <catch.hpp>

#include <glm/gtc/matrix_transform.hpp>

#include "render/draw/k_draw_step.h"
#include "render/models/k_render_scene.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

// Checks three helpers that read the render scene's value maps: one number by key with a default,
// one switch by key, and a 4x4 matrix from a transform map. Each test builds its map in place from
// symbol keys and compares the result exactly, since small integers and 2.5 have exact float
// forms. The default is for an absent key or a scene that is no map; a present value of the wrong
// kind gives 0.
TEST_CASE("A render scene's numbers: integers and reals, other kinds 0, absent keys their default", "[render_scene]") {
  struct Case {
    U_val value;
    double expected;
  };
  const Case cases[] = {
      {U_val(40000), 40000.0},  {U_val(2.5), 2.5}, {U_val(u"40000"), 0.0},       {U_val(true), 0.0},
      {U_val::newArray(), 0.0}, {U_val(-3), -3.0}, {U_val(S::z_far.get()), 0.0},
  };
  for (const Case& c : cases) {
    U_val scene = U_val::newMap({S::z_far, c.value});
    CHECK(renderSceneNumber(scene, S::z_far.get(), 7.0) == c.expected);
  }
  CHECK(renderSceneNumber(U_val::newMap(), S::z_far.get(), 7.0) == 7.0);
  CHECK(renderSceneNumber(U_val(), S::z_far.get(), 1.0) == 1.0);
}

TEST_CASE("A render scene's switches go by truth, absent is false", "[render_scene]") {
  // The map takes keys and values in turn. The integer 1 counts as true here.
  U_val scene = U_val::newMap({S::disable_motion_paths, U_val(1), S::R_drawTrailSparkAuras, U_val(false)});
  CHECK(renderSceneFlag(scene, S::disable_motion_paths.get()));
  CHECK_FALSE(renderSceneFlag(scene, S::R_drawTrailSparkAuras.get()));
  CHECK_FALSE(renderSceneFlag(scene, S::drawSmoke.get()));
}

TEST_CASE("A transform of only a scale or only a position", "[render_scene]") {
  glm::mat4 scaled = transformMatrixFromValue(U_val::newMap({S::scale, U_val(2)}));
  glm::mat4 expected(0.0f);
  expected[0][0] = expected[1][1] = expected[2][2] = 2.0f;
  // The corner stays 1, so the scale leaves w alone.
  expected[3][3] = 1.0f;
  CHECK(scaled == expected);
  U_val pos = U_val::newArray({U_val(1), U_val(2), U_val(3)});
  glm::mat4 moved = transformMatrixFromValue(U_val::newMap({S::pos, pos}));
  CHECK(moved == glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
  CHECK(moved * glm::vec4(0, 0, 0, 1) == glm::vec4(1, 2, 3, 1));
}
