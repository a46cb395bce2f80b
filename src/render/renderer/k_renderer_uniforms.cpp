// The uniform binder: every active uniform of a bound program filled from the
// frame without code per uniform. The standard uniforms come from the draw
// parameters, their render scene, the particle definition and the target;
// the samplers of the built-in textures get their fixed units (0 blackbody,
// 4 spark array, 9 curves, 11 and 12 the spark intensity tables, 15 the
// spectral ramp). Any other name, a render tunable say, takes the show's
// per-show setting of that name, else the render scene's, else the render
// configuration's base section: booleans as 0 or 1 through glUniform1ui,
// numbers through glUniform1f. Only names beginning with R are reported when
// nothing gives them (the others are per-draw uniforms that steps set).
#include <glad/gl.h>

#include <cmath>

#include "k/files/k_file_val_provider.h"
#include "render/definitions/vey_launch_instances.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/models/k_render_scene.h"
#include "render/particles/vey_particle_static_data.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/renderer/k_renderer.h"
#include "render/renderer/vey_show_settings_api.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Exactly count numbers, else all zeros.
bool numbersOf(const U_val& value, uint32_t count, float* out) {
  for (uint32_t i = 0; i < count; ++i) out[i] = 0.0f;
  if (!value.isArray() || value.length() != count) return false;
  double numbers[4] = {};
  for (uint32_t i = 0; i < count; ++i)
    if (value[int(i)].doublePermissive(&numbers[i]) != Ok) return false;
  for (uint32_t i = 0; i < count; ++i) out[i] = float(numbers[i]);
  return true;
}

// Element i of light.sun.<key>, its default when missing, 0 when no number.
float sunComponent(const U_val& scene, U_symbol* key, int32_t i, double defaultValue) {
  U_val value =
      U_val::access(U_val(defaultValue), scene, U_val(S::light.get()), U_val(S::sun.get()), U_val(key), U_val(i));
  double number = 0;
  return value.doublePermissive(&number) == Ok ? float(number) : 0.0f;
}

struct UniformSources {
  Vey_showSettingsApi* show = nullptr;
  U_map* sources[2] = {nullptr, nullptr};  // the render scene, the configuration's base

  U_val valueOf(U_symbol* name) const {
    U_val value;
    if (show) {
      show->settingValueOf(&value, name);
      if (value.isDefined()) return value;
    }
    for (U_map* source : sources) {
      if (!source) continue;
      value = source->valAtKey(name);
      if (value.isDefined()) return value;
    }
    return U_val();
  }
  float numberOf(U_symbol* name) const {
    double number = 0;
    return valueOf(name).doublePermissive(&number) == Ok ? float(number) : 0.0f;
  }
};

void bindUnit(int32_t unit, uint32_t target, const std::shared_ptr<GLTexture>& texture) {
  glActiveTexture(GL_TEXTURE0 + GLenum(unit));
  glBindTexture(target, texture ? texture->id_ : 0);
}

void setSampler(int32_t location, int32_t unit) {
  if (location != -1) glUniform1i(location, unit);
}

}  // namespace

void Renderer::satisfyUniforms(const std::shared_ptr<HotReloadProgramInfo>& info,
                               const std::shared_ptr<FboInfo>& target, const DrawParams* params) {
  U_val scene = params ? params->render_scene : U_val();
  std::shared_ptr<Vey_particleDefinition> definition;
  UniformSources sources;
  double minContribution = 0.001;
  if (params) {
    particleDefinitionFromVal(U_val::access(U_val(), scene, U_val(S::particle_definition.get())), &definition);
    U_val show = U_val::access(U_val(), scene, U_val(S::show.get()));
    if (show.isPointer()) sources.show = static_cast<Vey_showSettingsApi*>(show.getPointerZ());
    minContribution = renderSceneNumber(scene, S::R_sparkMinContribution.get(), 0.001);
  }
  // The intensity tables are made for the programs that read them: the
  // first to draw would otherwise measure the spark array for the others.
  U_map* locations = info->uniformLocations_.getMapZ();
  if (locations->containsKey(S::uSparkTextureIntensityRadiuses.get()) ||
      locations->containsKey(S::uSparkTextureIntensityMaxes.get()))
    updateSparkTextureIntensities(minContribution);
  if (params && scene.isMap()) sources.sources[0] = scene.getMapZ();
  // The configuration is a file people edit: while it has no base section
  // (missing, or not parsing) the binder goes on without it.
  U_val base = U_val::access(U_val(), K_fileProviders::renderConfigValue(*platform_), U_val(S::base.get()));
  if (base.isMap()) sources.sources[1] = base.getMapZ();

  GlRenderObjectCache& objects = *glRenderObjectCache_;
  for (U_mapIterator it = info->uniformLocations_.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_val nameValue = it.getKey(), locationValue = it.getValue();
    U_VERIFY(locationValue.isInt());
    const int32_t at = locationValue.getIntZ();
    U_symbol* name = nameValue.getSymbolZ();
    const bool set = at != -1;

    if (name == S::uFramebufferSize.get() && target) {
      if (set) glUniform2f(at, float(target->width_), float(target->height_));
    } else if (name == S::uSparkMinContribution.get()) {
      if (set) glUniform1f(at, float(minContribution));
    } else if (name == S::uCameraExposureStops.get() && params) {
      if (set) glUniform1f(at, float(renderSceneNumber(scene, S::cameraExposureStops.get(), 0.0)));
    } else if (name == S::uCameraFovY.get() && params) {
      if (set) glUniform1f(at, float(renderSceneNumber(scene, S::camera_fovy.get(), 60.0)));
    } else if (name == S::uEffectScaleIntensity.get() && params) {
      if (set) glUniform1f(at, float(renderSceneNumber(scene, S::effectIntensity.get(), 1.0)));
    } else if (name == S::R_reflectionIntensity.get() && params) {
      if (set) glUniform1f(at, float(renderSceneNumber(scene, S::reflectionIntensity.get(), 1.0)));
    } else if (name == S::uTimeInstant.get() && params) {
      if (set) glUniform1f(at, float(params->time));
    } else if (name == S::uIsInReflection.get() && params) {
      if (set) glUniform1ui(at, params->isInReflection ? 1 : 0);
    } else if (name == S::ProjMat.get() && params) {
      if (set) glUniformMatrix4fv(at, 1, GL_FALSE, &params->projectionMatrix[0][0]);
    } else if (name == S::ViewMat.get() && params) {
      if (set) glUniformMatrix4fv(at, 1, GL_FALSE, &params->viewMatrix[0][0]);
    } else if (name == S::uSunDirection.get() && params) {
      float x = -sunComponent(scene, S::pos.get(), 0, 0.0), y = -sunComponent(scene, S::pos.get(), 1, 1.0),
            z = -sunComponent(scene, S::pos.get(), 2, 0.0);
      const float scale = 1.0f / std::sqrt(x * x + y * y + z * z);
      const float direction[3] = {x * scale, y * scale, z * scale};
      if (set) glUniform3fv(at, 1, direction);
    } else if (name == S::uSunColor.get() && params) {
      const float color[3] = {sunComponent(scene, S::diffuse.get(), 0, 10.0),
                              sunComponent(scene, S::diffuse.get(), 1, 0.0),
                              sunComponent(scene, S::diffuse.get(), 2, 10.0)};
      if (set) glUniform3fv(at, 1, color);
    } else if (name == S::uDebugMouse.get() && params) {
      float mouse[4];
      numbersOf(U_val::access(U_val(), scene, U_val(S::debug_mouse.get())), 4, mouse);
      if (set) glUniform4fv(at, 1, mouse);
    } else if (name == S::uAmbientColor.get() && params) {
      float ambient[4];
      numbersOf(U_val::access(U_val(), scene, U_val(S::ambient_color.get())), 4, ambient);
      if (set) glUniform3fv(at, 1, ambient);
    } else if (name == S::uWindVelocity.get() && params) {
      float wind[3];
      numbersOf(U_val::access(U_val(), scene, U_val(S::wind_velocity.get())), 3, wind);
      if (set) glUniform3fv(at, 1, wind);
    } else if (name == S::uBreakFlashIntensity.get() && definition) {
      float camera[3];
      numbersOf(U_val::access(U_val(), scene, U_val(S::cameraPos.get())), 3, camera);
      double light =
          breakFlashLight(*definition, params->time, glm::vec3(camera[0], camera[1], camera[2]),
                          sources.numberOf(S::R_break_flash_near.get()), sources.numberOf(S::R_break_flash_far.get()));
      if (set) glUniform1f(at, float(light * sources.numberOf(S::R_break_flash_world_brightness.get())));
    } else if (name == S::uCurveTexture.get() && definition) {
      const Vey_particleStaticData* data = definition->particle_static_data_.get();
      bindUnit(9, GL_TEXTURE_2D, data && data->curve_texture_ ? objects.texture2dFor(data->curve_texture_) : nullptr);
      setSampler(at, 9);
    } else if (name == S::uBlackbodyTexture.get()) {
      bindUnit(0, GL_TEXTURE_2D, blackbody_texture_ ? objects.texture2dFor(blackbody_texture_) : nullptr);
      setSampler(at, 0);
    } else if (name == S::uSparkTextureArray.get()) {
      bindUnit(4, GL_TEXTURE_2D_ARRAY,
               spark_texture_array_ ? objects.texture2dArrayFor(spark_texture_array_) : nullptr);
      setSampler(at, 4);
    } else if (name == S::uSparkTextureIntensityRadiuses.get()) {
      bindUnit(11, GL_TEXTURE_2D,
               spark_texture_intensity_radiuses_ ? objects.texture2dFor(spark_texture_intensity_radiuses_) : nullptr);
      setSampler(at, 11);
    } else if (name == S::uSparkTextureIntensityMaxes.get()) {
      bindUnit(
          12, GL_TEXTURE_BUFFER,
          spark_texture_intensity_maxes_ ? objects.bufferTextureFor(spark_texture_intensity_maxes_, GL_R32F) : nullptr);
      setSampler(at, 12);
    } else if (name == S::uSpectralRgbTexture.get()) {
      bindUnit(15, GL_TEXTURE_2D, spectral_rgb_texture_ ? objects.texture2dFor(spectral_rgb_texture_) : nullptr);
      setSampler(at, 15);
    } else {
      U_val value = sources.valueOf(name);
      if (value.isUndefined()) {
        const char16_t* text = nameValue.getWcsPermissive();
        if (text && text[0] == u'R') U_LOG(u"can't satisfy uniform ~p", nameValue);
      } else if (value.isBool()) {
        if (set) glUniform1ui(at, value.getBoolZ() ? 1 : 0);
      } else {
        double number = 0;
        if (value.doublePermissive(&number) != Ok) number = 0;
        if (set) glUniform1f(at, float(number));
      }
    }
  }
}
