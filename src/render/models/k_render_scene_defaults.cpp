// The default render scene and the camera matrices (see
// k_render_scene_defaults.h).
#include "render/models/k_render_scene_defaults.h"

#include <cmath>

#include "u/value/u_intern.h"

namespace {

// Builds the starting scene as nested maps keyed by interned symbols, and computes the two
// matrices that take world points to clip space. The matrix functions do not read the scene: the
// caller passes the camera values in. The view matrix applies first and the projection second, and
// the projection expects a camera that looks along its own negative z axis.
U_val key(const char16_t* name) { return U_val(U::internSymbol(name)); }

}  // namespace

U_val newDefaultRenderScene() {
  const double sun = 128.0 / 255.0;
  U_val sunLight =
      U_val::newMap({key(u"t"), key(u"DirectionalLight"), key(u"pos"), U_val::newArray({1.0, 1.0, 0.0}),
                     key(u"ambient"), U_val::newArray(0.0, 0.0, 0.0, 0.0), key(u"specular"),
                     U_val::newArray(0.0, 0.0, 0.0, 0.0), key(u"diffuse"), U_val::newArray(sun, sun, sun, 0.0)});
  // clang-format off
  return U_val::newMap({
      key(u"satdata"), U_val(),
      key(u"rect2ds"), U_val::newMap(),
      key(u"cameraPos"), U_val::newArray({0, 0, 10}),
      key(u"cameraOri"), U_val::newArray({1, 0, 0, 0}),
      key(u"camera_fovy"), U_val(60.0),
      key(u"z_near"), U_val(2.0),
      key(u"z_far"), U_val(40000.0),
      key(u"fog"), U_val::newMap({key(u"z_near"), U_val(1.0), key(u"z_far"), U_val(1000.0)}),
      key(u"ambient_color"), U_val::newArray(0.2, 0.2, 0.2, 0.0),
      key(u"light"), U_val::newMap({key(u"sun"), sunLight}),
      key(u"debug_mouse"), U_val::newArray(0.5, 0.5, 0.5, 0.5),
      key(u"drawSmoke"), U_val(true),
      key(u"drawReflections"), U_val(true),
      key(u"effectIntensity"), U_val(1.0),
      key(u"R_break_flash_near"), U_val(1.0e9),
      key(u"R_break_flash_far"), U_val(1.0e10),
      key(u"R_break_flash_world_brightness"), U_val(1.0),
      key(u"representedPositions"), U_val::newArray(),
      key(u"particle_definition"), U_val(),
      key(u"cameraExposureStops"), U_val(1.5),
      key(u"progressiveRenderFrameRateTarget"), U_val(60.0),
      key(u"progressiveRenderUnfinishedFrameDisplayMode"), key(u"normal"),
      key(u"disable_motion_paths"), U_val(false),
      key(u"smokeLightResponse"), U_val(45.0),
      key(u"wind_velocity"), U_val::newArray({-0.5, 0.0, 0.0}),
  });
  // clang-format on
}

glm::mat4 perspectiveMatrix(float aspect, float fovyDegrees, float zNear, float zFar) {
  glm::mat4 m(1.0f);
  // The cotangent of half the angle: 60 degrees gives 1 / tan(30) = 1.732. The angle and the
  // aspect must not be 0.
  const float f = 1.0f / std::tan(U_math::degreesToRadians(fovyDegrees) / 2.0f);
  m[0][0] = f / aspect;
  m[1][1] = f;
  m[2][2] = (zNear + zFar) / (zNear - zFar);
  m[2][3] = -1.0f;
  // Together with m[2][2] this puts z = -zNear at depth -1 and z = -zFar at depth 1 after the
  // divide by w, so the two distances must differ.
  m[3][2] = 2.0f * zFar * zNear / (zNear - zFar);
  // Clears the identity's 1, so that w is exactly -z.
  m[3][3] = 0.0f;
  return m;
}

glm::mat4 viewMatrix(const U_dvec3& cameraPosition, const U_fori& cameraOrientation) {
  // The conjugate undoes the rotation only for a unit quaternion.
  const U_fori inverse = cameraOrientation.conjugate();
  U_dvec3 translation;
  // The matrix rotates before it translates, so the negated position has to be rotated beforehand:
  // R(p - c) = Rp + R(-c).
  U_math::rotateByQuaternion(-cameraPosition, inverse, translation);
  glm::mat4 m;
  U_math::transformMatrixFromQuaternion(inverse, m, translation, U_dvec3{1, 1, 1});
  return m;
}
