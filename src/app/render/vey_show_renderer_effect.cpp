// The show renderer's scene of one effect description, with its camera fit.
#include <cmath>

#include "app/render/vey_show_renderer.h"
#include "k/platform/k_platform_api.h"
#include "render/definitions/vey_launch_def_compiler.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/definitions/vey_particle_definition_builder.h"
#include "render/definitions/vey_particle_event.h"
#include "render/models/k_render_scene_defaults.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Unlike settingNumber, this gives the default for a value of the wrong kind too, so a text
// duration counts as not given.
double paramNumber(const U_val& params, U_symbol* key, double dflt) {
  U_val v = U_val::access(U_val(), params, U_val(key));
  return v.isNumber() ? v.doublePermissiveZ() : dflt;
}

// Seconds as whole milliseconds toward zero; -1 stays "not given".
int32_t milliseconds(double seconds) { return seconds == -1 ? -1 : int32_t(std::trunc(seconds * 1000)); }

}  // namespace

U_val fitCameraToPoints(const std::vector<float>& xyz) {
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  // The bound stops at the last whole triple, so leftover numbers are ignored; an empty list
  // leaves the box at the origin.
  for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      float v = xyz[i + size_t(c)];
      // Heights below the ground, and NaN, count as 0, so the view is not stretched downward.
      if (c == 1 && !(v >= 0)) v = 0;
      // The first point seeds the box; the zeros above would otherwise draw the origin into the
      // fit.
      if (i == 0 || v < lo[c]) lo[c] = v;
      if (i == 0 || v > hi[c]) hi[c] = v;
    }
  }
  float centre[3];
  for (int c = 0; c < 3; ++c) centre[c] = (lo[c] + hi[c]) / 2;
  float z = std::max(hi[1] - lo[1], 30.0f);
  // Backs away in steps of 10 until the box's height fits an angle below 50 degrees; its width is
  // not considered. The factor is 360 / pi, which turns the half angle in radians into the full
  // one in degrees. For y from 50 to 150, z = 100 gives 53.1 and z = 110 gives 48.9, so it stops
  // there. From 1000 on, z is taken without a test.
  while (z < 1000) {
    const float fovy = float(std::atan((hi[1] - centre[1]) / z) * 114.59155902616465);
    U_LOG(u"bbox_min ~p bbox_max ~p z ~p got_fovy ~00f", U_val(double(lo[1])), U_val(double(hi[1])), U_val(double(z)),
          U_val(double(fovy)));
    if (fovy < 50) break;
    z += 10;
  }
  // The camera lies on the +z axis through the centre, looking along -z:
  // the look-at rotation with the world's up is the identity.
  return U_val::newMap(
      {S::cameraPos.get(),
       U_val::newArray({U_val(double(centre[0])), U_val(double(centre[1])), U_val(double(centre[2] + z))}),
       S::cameraOri.get(), U_val::newArray(1.0, 0.0, 0.0, 0.0)});
}

Vey_effectTimes effectTimes(const std::vector<CompiledLaunch>& launches, bool zoomForFullEffect) {
  Vey_effectTimes times;
  if (launches.empty()) return times;
  // Taken from the first launch in the list, with no search for an earlier break.
  times.breakTime = launches.front().t0 + launches.front().prefire;
  double lastBreak = 0;
  bool first = true;
  for (const CompiledLaunch& launch : launches) {
    const double end = launch.t0 + launch.endTime;
    // The flag lets the first launch set the end even when that is not above 0; on a tie the
    // earlier entry keeps its break. Launches breaking at 2 and 5 and ending at 6 and 9 give an
    // end of 9 and, without the zoom, a shown time of (9 + 5) / 2 = 7.
    if (first || end > times.endTime) {
      times.endTime = end;
      lastBreak = launch.t0 + launch.prefire;
      first = false;
    }
  }
  times.time = zoomForFullEffect ? times.endTime : (times.endTime + lastBreak) / 2;
  return times;
}

U_val Vey_showRenderer::buildRenderSceneForEffect(const U_val& options, const U_val& pieceParams, const U_val& vdl) {
  const bool zoom = U_val::access(U_val(false), options, U_val(S::zoomForFullEffect.get())).isTruthy();
  bool includeOrigin = U_val::access(U_val(false), options, U_val(S::includeOrigin.get())).isTruthy();
  U_LOG(u"Vey_showRenderer::buildRenderSceneForEffect() pieceParams ~p vdl ~p", pieceParams, vdl);
  U_val scene = newDefaultRenderScene();

  const int32_t prefireMs = milliseconds(paramNumber(pieceParams, S::prefire.get(), -1));
  Vey_particleEvent event;
  // A prefire not given stays -1 in internalDelay, but as an unsigned time -1 would wrap to
  // 4294967295, so actionTime becomes 0. With 2.5 seconds both are 2500.
  event.actionTime = prefireMs == -1 ? 0u : uint32_t(std::max(0, prefireMs));
  event.internalDelay = prefireMs;
  event.duration = milliseconds(paramNumber(pieceParams, S::duration.get(), -1));
  event.height = paramNumber(pieceParams, S::height.get(), -1);
  event.caliber = paramNumber(pieceParams, S::caliber.get(), -1);
  event.numDevices = int32_t(std::trunc(paramNumber(pieceParams, S::numDevices.get(), -1)));
  event.description = vdl.toSymbol();
  event.position = U_dvec3::zero();
  event.orientation = U_fori::identity();
  event.randomSeed = 42;

  std::shared_ptr<Vey_particleDefinition> definition = Vey_particleDefinition::make();
  if (event.description) {
    const std::vector<const Vey_particleEvent*> one{&event};
    // Without a renderer (no display) nothing compiles the effect: the
    // preview's scene stays empty rather than the program stopping.
    if (std::shared_ptr<Vey_particleDefinitionBuilder> builder = platform_->particleDefinitionBuilder())
      builder->addEvents(definition, one);
  }
  U_val noRandomness =
      U_val::newMap({S::breakTimeRandomness.get(), U_val(false), S::cakeTimeRandomness.get(), U_val(false),
                     S::launchAngleRandomness.get(), U_val(false), S::launchSpeedRandomness.get(), U_val(false)});
  U_val parse;
  // A null description, no builder, or any number of items other than one leaves parse undefined,
  // and the code below takes the empty-site path.
  if (definition->item_instances_.size() == 1)
    parse = U_val::access(U_val(), definition->item_instances_[0], U_val(S::parse.get()));
  // Typed text from the previewer or an icon's description may not parse:
  // the scene then shows the empty site round the origin.
  const bool parsed = parse.isDefined();
  double h = 0;
  if (parsed) {
    platform_->launchDefCompiler()->compile(definition, noRandomness);
    scene.setAtKey(S::particle_definition.get(), U_val(definition));
    U_val info = U_val::access(U_val(), parse, U_val(S::piece_info.get()));
    U_val category = U_val::access(U_val(), info, U_val(S::piece_category.get()));
    U_val height = U_val::access(U_val(), info, U_val(S::height.get()));
    if (height.isNumber()) h = height.doublePermissiveZ();
    if (category.isSymbol() && category.getSymbolZ() == S::cake.get()) includeOrigin = true;
  } else {
    U_LOG(u"Vey_showRenderer::buildRenderSceneForEffect(): no effect parses from ~p", vdl);
  }

  scene.setAtKey(S::wind_velocity.get(), U_val::newArray({U_val(-1.0), U_val(0.0), U_val(0.0)}));
  // Comes before the times, the smoke and reflection switches and the camera are set, so the
  // configuration cannot displace those.
  mergeRenderConfig(scene, true);

  const Vey_effectTimes times =
      effectTimes(parsed ? definition->compiled_launches_ : std::vector<CompiledLaunch>(), zoom);
  scene.setAtKey(S::breakTime.get(), U_val(times.breakTime));
  scene.setAtKey(S::endTime.get(), U_val(times.endTime));
  scene.setAtKey(S::n_time.get(), U_val(times.time));

  std::vector<float> points;
  if (includeOrigin || !parsed) points.insert(points.end(), {0, 0, 0});
  if (parsed) {
    const float fh = float(h);
    // Half, full and one and a half times the height frame the effect. Height 100 spans 50..150
    // and puts the camera at z 110; with the origin the span is 0..150 and z becomes 170. Without
    // a known height all three points fall on the origin and z is 30.
    points.insert(points.end(), {0, fh / 2, 0, 0, fh, 0, 0, 1.5f * fh, 0});
  }
  U_val fit = fitCameraToPoints(points);
  scene.setAtKey(S::drawReflections.get(), U_val(false));
  scene.setAtKey(S::drawSmoke.get(), U_val(false));
  scene.setAtKey(S::cameraPos.get(), U_val::access(U_val(), fit, U_val(S::cameraPos.get())));
  scene.setAtKey(S::cameraOri.get(), U_val::access(U_val(), fit, U_val(S::cameraOri.get())));
  return scene;
}
