// The reference show's scene.
#include "render/renderer/k_reference_scene.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "k/platform/k_platform_api.h"
#include "k/platform/support/k_vector_values.h"
#include "render/definitions/vey_launch_def_compiler.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/definitions/vey_particle_definition_builder.h"
#include "render/definitions/vey_particle_event.h"
#include "render/models/k_render_scene_defaults.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "vdl/timing/vdl_shell_ballistics.h"

namespace {

// Turns a text file of particle events into a render scene whose break points are known in
// advance, and predicts where a point of that scene lands in a rendered frame. The events are
// read, parsed and compiled into launches; each launch is flown to its break, and the mean break
// height then places the camera. The projection rebuilds that camera from the stored height and
// the two constants here instead of reading it back from the scene, so both sides have to use the
// same values.
constexpr double kCameraDistance = 200.0, kFovy = 60.0;

bool readEvents(const std::string& appFolder, std::vector<Vey_particleEvent>* events) {
  std::ifstream in(appFolder + "/test/render/reference_events.txt", std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  U_val list = U::read(text.c_str());
  if (!list.isArray()) return false;
  for (uint32_t i = 0; i < list.length(); ++i) {
    U_val entry = list[int(i)];
    U_val description = U_val::access(U_val(), entry, S::description.get());
    Vey_particleEvent e;
    // Description, position and caliber are required, and one bad entry fails the whole read.
    // Entries before it stay in the vector, so the result counts only when true is returned.
    // Action time and seed are read with 0 as the fallback.
    if (!description.getWcsPermissive() ||
        convert_from_uval(e.position, U_val::access(U_val(), entry, S::position.get())) != Ok ||
        U_val::access(U_val(), entry, S::caliber.get()).doublePermissive(&e.caliber) != Ok)
      return false;
    e.description = U::internSymbol(description.getWcsPermissive());
    e.actionTime = uint32_t(U_val::access(U_val(0), entry, S::actionTime.get()).getIntZ());
    e.randomSeed = U_val::access(U_val(0), entry, S::randomSeed.get()).getIntZ();
    e.orientation = U_fori::identity();
    e.numDevices = 1;
    events->push_back(e);
  }
  return true;
}

}  // namespace

// Failures come back in fault with the scene not yet filled in, so check fault before using the
// rest.
ReferenceScene newReferenceScene(K_platformApi& platform, const std::string& appFolder) {
  ReferenceScene reference;
  std::vector<Vey_particleEvent> events;
  if (!readEvents(appFolder, &events) || events.empty()) {
    reference.fault = "test/render/reference_events.txt cannot be read";
    return reference;
  }
  // These point into events, which must not grow or go away while they are in use.
  std::vector<const Vey_particleEvent*> pointers;
  for (const Vey_particleEvent& e : events) pointers.push_back(&e);
  std::shared_ptr<Vey_particleDefinition> definition = Vey_particleDefinition::make();
  if (platform.particleDefinitionBuilder()->addEvents(definition, pointers) != Ok) {
    reference.fault = "the reference events do not parse";
    return reference;
  }
  U_val noRandomness =
      U_val::newMap({S::breakTimeRandomness.get(), U_val(false), S::cakeTimeRandomness.get(), U_val(false),
                     S::launchSpeedRandomness.get(), U_val(false), S::launchAngleRandomness.get(), U_val(false)});
  platform.launchDefCompiler()->compile(definition, noRandomness);
  // One launch per event also makes events.size() the right divisor for the mean height below.
  if (definition->compiled_launches_.size() != events.size()) {
    reference.fault = "the reference events do not compile to one launch each";
    return reference;
  }
  // Only a starting value for the minimum: there is at least one launch here, because an empty
  // event list has already returned.
  reference.firstBreak = 1e30;
  for (const CompiledLaunch& launch : definition->compiled_launches_) {
    // The shell's flight with drag up to its break.
    shellBallistics::ShellFlightState start;
    for (int c = 0; c < 3; ++c) start.vel[c] = launch.vel[c];
    start.acc[1] = float(-9.8 * launch.gravityFactor);
    start.drag = float(launch.windFriction);
    shellBallistics::ShellFlightState end = shellBallistics::advanceShellFlight(start, float(launch.duration));
    reference.breaks.push_back(launch.pos + glm::vec3(end.pos[0], end.pos[1], end.pos[2]));
    // A running mean: breaks at 90, 100 and 110 add 30, 33.3 and 36.7, giving 100.
    reference.height += reference.breaks.back().y / double(events.size());
    reference.firstBreak = std::min(reference.firstBreak, launch.t0 + launch.duration);
  }
  // After this, an index into breaks no longer follows the order of the launches.
  std::sort(reference.breaks.begin(), reference.breaks.end(),
            [](const glm::vec3& a, const glm::vec3& b) { return a.x < b.x; });
  reference.scene = newDefaultRenderScene();
  reference.scene.setAtKey(S::particle_definition.get(), U_val(definition));
  reference.scene.setAtKey(S::cameraPos.get(),
                           U_val::newArray({U_val(0.0), U_val(reference.height), U_val(kCameraDistance)}));
  reference.scene.setAtKey(S::cameraOri.get(), U_val::newArray(1.0, 0.0, 0.0, 0.0));
  reference.scene.setAtKey(S::camera_fovy.get(), U_val(kFovy));
  return reference;
}

// The result is neither rounded nor clamped, so a point outside the view gives coordinates outside
// the frame.
glm::dvec2 referencePixel(const ReferenceScene& reference, const glm::vec3& point, int width, int height) {
  double zNear = 2.0, zFar = 40000.0;
  U_val::access(U_val(zNear), reference.scene, S::z_near.get()).doublePermissive(&zNear);
  U_val::access(U_val(zFar), reference.scene, S::z_far.get()).doublePermissive(&zFar);
  const glm::mat4 view = viewMatrix(U_dvec3{0, reference.height, kCameraDistance}, U_fori::identity());
  const glm::mat4 projection =
      perspectiveMatrix(float(double(width) / double(height)), float(kFovy), float(zNear), float(zFar));
  glm::vec4 clip = projection * view * glm::vec4(point, 1.0f);
  // Clip coordinates of -1 to 1 become 0 to 1, with y turned over to count from the top. In an 800
  // by 600 frame, 0.5 on both axes gives x = 0.75 * 800 = 600 and y = 0.25 * 600 = 150.
  return glm::dvec2((clip.x / clip.w * 0.5 + 0.5) * width, (1.0 - (clip.y / clip.w * 0.5 + 0.5)) * height);
}
