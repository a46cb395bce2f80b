// The diffraction debug mode's GL work: the state of a run (six float
// targets and the aperture texture), its task, the step that propagates a
// budget of detector rectangles for every wavelength and refreshes the
// result, the status image the canvas shows meanwhile, and the write of the
// finished result to textures/impulse_texture_1.exr.
//
// The result pass clears detector_fbo first, so the image written is the
// latest result alone, whatever the number of steps it took. A step program
// that cannot be used (a shader saved with a typo) fails the task instead of
// the program; the status image then shows the signal colour, and the next
// task builds the programs again.
#include <glad/gl.h>

#include <tinyexr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "k/files/k_file_val_provider.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_pathname.h"
#include "render/draw/k_draw_step.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_gl_handles.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/gl/k_render_values.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/k_diffraction.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Set in the state when a step program could not be used.
U_symbol* failedKey() { return U::internSymbol(u"program_failed"); }

// Starts null and is filled only through fboInfoFromVal. The callers below therefore check the
// pointers with U_VERIFY, or run after diffractionStep has checked them.
std::shared_ptr<FboInfo> fboAt(const U_val& state, const U_symbolConstant& key) {
  std::shared_ptr<FboInfo> fbo;
  fboInfoFromVal(U_val::access(U_val(), state, key.get()), &fbo);
  return fbo;
}

// glUniform1i writes to the program in use, so useProgram must have taken this same program first.
// A name without a location (-1) is left out, for example a uniform the shader compiler dropped as
// unused.
void setInt(HotReloadProgramInfo& program, const U_symbolConstant& name, int32_t value) {
  if (int32_t at = program.uniformLocation(name.get()); at != -1) glUniform1i(at, value);
}

void setFloat(HotReloadProgramInfo& program, const U_symbolConstant& name, double value) {
  if (int32_t at = program.uniformLocation(name.get()); at != -1) glUniform1f(at, float(value));
}

// Passes x, y, width and height unchanged, in the same pixel units the viewport and scissor calls
// take.
void setRect(HotReloadProgramInfo& program, const float rect[4]) {
  if (int32_t at = program.uniformLocation(S::uDetectorRect.get()); at != -1)
    glUniform4f(at, rect[0], rect[1], rect[2], rect[3]);
}

// The texture on the unit with its filters, mipmaps made from level 0.
void bindTexture(int32_t unit, uint32_t texture, uint32_t magFilter, uint32_t minFilter, bool clampToEdge) {
  // The unit is a plain number here, the same one a sampler uniform is given: 16 selects
  // GL_TEXTURE0 + 16. The unit stays active afterwards.
  glActiveTexture(GL_TEXTURE0 + GLenum(unit));
  glBindTexture(GL_TEXTURE_2D, texture);
  if (clampToEdge) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
  // The smaller levels are rebuilt at each call, because the render targets change between calls
  // and a mipmapped minifying filter would otherwise read levels made from an older picture.
  glGenerateMipmap(GL_TEXTURE_2D);
}

// A count for the log: an int while it fits.
U_val countVal(int64_t n) { return n <= INT32_MAX ? U_val(int32_t(n)) : U_val(double(n)); }

// Four vertices make the two triangles of the quad. Vertex array, program, framebuffer, viewport
// and blending are whatever the caller has set.
void drawStrip() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

// [x, y, width, height] as floats; anything else is the empty rectangle.
void rectOf(const U_val& entry, float out[4]) {
  // Zeroed before any check, so that every early return leaves the empty rectangle. The elements
  // are all tested before the first is written, which rules out a half-filled result.
  for (int c = 0; c < 4; ++c) out[c] = 0;
  if (!entry.isArray() || entry.length() != 4) return;
  for (int c = 0; c < 4; ++c)
    if (!entry[c].isNumber()) return;
  // [0, 128, 64, 1e9] gives 0, 128, 64, 65536, and a NaN or infinite element becomes 0. Negative
  // sizes pass through; diffractionStep raises them to 0 before they reach GL.
  for (int c = 0; c < 4; ++c) {
    double v = 0;
    entry[c].doublePermissive(&v);
    // Beyond any detector: kept finite so that the casts below are defined.
    out[c] = std::isfinite(v) ? float(std::max(-65536.0, std::min(65536.0, v))) : 0.0f;
  }
}

uint32_t filterSetting(K_platformApi& platform, const U_symbolConstant& key) {
  return texture_filter(
      U_val::access(U_val(), K_fileProviders::renderConfigValue(platform), {U_val(S::base.get()), U_val(key.get())}));
}

}  // namespace

// Builds everything a run carries from step to step. It allocates targets and textures, so the GL
// context must be current. The map is modified in place by diffractionStep and read back by the
// task's step function.
U_val Renderer::initialDiffractionState(const U_val& parms) {
  U_VERIFY(parms.isMap());
  const int32_t width = U_val::access(U_val(), parms, S::R_diffraction_detector_texture_width.get()).getIntZ();
  U_val name = U_val::access(U_val(), parms, S::aperture_texture_name.get());

  // Square targets of four 32-bit floats per texel: the passes add up many contributions, which an
  // 8-bit format would clamp at 1 and round.
  auto target = [&](const U_symbolConstant& key, int32_t side) {
    auto fbo = std::make_shared<FboInfo>();
    fbo->allocate(key.name(), side, side, GL_RGBA32F);
    return fbo;
  };
  U_val state = U_val::newMap();
  U_map* map = state.getMapZ();
  // The parameters travel with the state, so diffractionStep needs no other argument and a run
  // keeps to the values it was started with.
  map->setAtKey(S::diffraction_parms.get(), parms);

  const char16_t* relative = name.getWcsPermissive();
  // The returned buffer belongs to this function and is released with delete[] once the text value
  // has been made from it. A null result becomes an empty path.
  char16_t* resolved = K_pathname::newAppRelativePathname(*platform_, relative ? relative : u"");
  U_val path = resolved ? U_val::newText(resolved) : U_val(u"");
  delete[] resolved;
  float* rgba = nullptr;
  int imageWidth = 0;
  int imageHeight = 0;
  const char* error = nullptr;
  int ret = LoadEXR(&rgba, &imageWidth, &imageHeight, path.toStdString().c_str(), &error);
  // The message is allocated by tinyexr and has to go back through its own function. The log below
  // reports the return code instead.
  if (error) FreeEXRErrorMessage(error);
  std::shared_ptr<RenderTexture2dProxy> aperture = newRenderTexture2dProxy(u"aperture_texture");
  if (ret == 0) {
    // The last factor, 16, is the bytes per texel, four floats of 4 bytes: a 512 by 512 image is
    // 4,194,304 bytes. The product is formed in size_t so that it cannot overflow an int on the
    // way.
    aperture->setData(GL_RGBA32F, imageWidth, imageHeight, GL_RGBA, GL_FLOAT,
                      uint32_t(size_t(imageWidth) * size_t(imageHeight) * 16), rgba);
  } else {
    U_LOG(u"error from LoadEXR() ret ~p width ~p height ~p filename ~p", U_val(ret), U_val(imageWidth),
          U_val(imageHeight), path);
    // An image that cannot be loaded does not stop the run: a single white texel takes its place,
    // and every lookup in it reads 1.
    const float white[4] = {1, 1, 1, 1};
    aperture->setData(GL_RGBA32F, 1, 1, GL_RGBA, GL_FLOAT, sizeof white, white);
  }
  // LoadEXR allocates the pixels with malloc, hence free and not delete[]. After a failed load the
  // pointer may still be null, which free accepts.
  std::free(rgba);
  map->setAtKey(S::aperture_texture.get(), valFromTexture(glRenderObjectCache_->texture2dFor(aperture)));
  map->setAtKey(S::propagation_fbo.get(), U_val(target(S::propagation_fbo, width)));
  map->setAtKey(S::intensity_fbo.get(), U_val(target(S::intensity_fbo, width)));
  map->setAtKey(S::accumulate_wavelengths_fbo.get(), U_val(target(S::accumulate_wavelengths_fbo, width)));
  // The extremes and the sum are reductions of a whole image to one texel of four floats, so one
  // by one is enough.
  map->setAtKey(S::minmax_fbo.get(), U_val(target(S::minmax_fbo, 1)));
  map->setAtKey(S::sum_fbo.get(), U_val(target(S::sum_fbo, 1)));
  map->setAtKey(S::detector_fbo.get(), U_val(target(S::detector_fbo, width)));
  map->setAtKey(S::is_done.get(), U_val(false));
  // Despite its key this counts detector rectangles: it is the index in detector_rects of the next
  // one to compute, and the place where each step resumes.
  map->setAtKey(S::dst_tile.get(), U_val(0));
  U_LOG(u"initial diffraction_state ~p", state);
  return state;
}

// The targets are made and the aperture loaded here, before the first step. The step function
// holds the renderer by plain pointer, so the renderer must outlive the task.
std::shared_ptr<U_task> Renderer::createDiffractionTask(const DrawParams&, const U_val& parms, const U_val&) {
  std::shared_ptr<U_task> task = U_task::makeShared();
  task->state_ = initialDiffractionState(parms);
  U_val state = task->state_;
  // The promise owns the step function. A shared pointer captured in it would make the promise own
  // itself and never be freed.
  std::weak_ptr<U_promise> weakPromise = task->promise_;
  task->promise_->setStepFunction([this, state, parms, weakPromise]() -> bool {
    std::shared_ptr<U_promise> promise = weakPromise.lock();
    if (!promise) return false;
    // Taken before the step, so that the file is written only on the step that finishes the run. A
    // later call finds the state already done and skips the write.
    const bool wasDone = U_val::access(U_val(), state, S::is_done.get()).isTruthy();
    if (!diffractionStep(state)) {
      promise->complete(Result2::Err(U_val(u"a diffraction program cannot be used")));
      return true;
    }
    const bool done = U_val::access(U_val(), state, S::is_done.get()).isTruthy();
    if (done && !wasDone) {
      const int32_t width = U_val::access(U_val(), parms, S::R_diffraction_detector_texture_width.get()).getIntZ();
      // The detector target was made with this same width as its side, so the pixel count agrees
      // with the size handed to the writer.
      std::vector<float> pixels = fboAt(state, S::detector_fbo)->readColorPixels(0);
      char16_t* resolved = K_pathname::newAppRelativePathname(*platform_, u"textures/impulse_texture_1.exr");
      U_val path = resolved ? U_val::newText(resolved) : U_val(u"");
      delete[] resolved;
      std::string error;
      // A failed write fails the task although the computation finished; the state and its targets
      // are left as they are.
      if (!saveFloatImageExr(path.toStdString(), width, width, pixels, &error)) {
        U_val message = U_val::newTextFromUtf8(error.c_str());
        U_LOG(u"the diffraction image was not written to ~p: ~p", path, message);
        promise->complete(Result2::Err(message));
        return true;
      }
    }
    // Comes after the write, so whoever waits for the promise finds the image on disk when it
    // completes with Ok.
    if (done) promise->complete(Result2::Ok(U_val()));
    return true;
  });
  return task;
}

// Computes whole rectangles from dst_tile on until the time budget is used up, then derives the
// result image from all that has accumulated so far. False means a program failed. True does not
// mean finished: the caller has to look at is_done.
bool Renderer::diffractionStep(const U_val& state) {
  U_VERIFY(state.isMap());
  if (U_val::access(U_val(), state, S::is_done.get()).isTruthy()) return true;
  // A step stands for a frame: a program mended since the last one must
  // not leave the status red.
  clearGlUseProgramFailed();
  U_val parms = U_val::access(U_val(), state, S::diffraction_parms.get());
  U_VERIFY(parms.isMap());
  auto parm = [&](const U_symbolConstant& key) { return U_val::access(U_val(), parms, key.get()); };
  const double base = parm(S::R_diffraction_base_wavelength).getDoubleZ();
  const bool normalise = parm(S::R_diffraction_normalize_wavelength_intensity).isTruthy();
  const int32_t tileSize = parm(S::R_diffraction_tile_size).getIntZ();
  const int32_t pixelsPerStep = parm(S::R_diffraction_pixels_per_step).getIntZ();
  const int32_t steps = parm(S::R_diffraction_wavelength_steps).getIntZ();
  const int32_t samples = parm(S::R_diffraction_aperture_samples).getIntZ();
  U_val rects = parm(S::detector_rects);
  U_VERIFY(rects.isArray());
  std::shared_ptr<GLTexture> aperture = textureFromVal(U_val::access(U_val(), state, S::aperture_texture.get()));
  std::shared_ptr<FboInfo> propagation = fboAt(state, S::propagation_fbo);
  std::shared_ptr<FboInfo> intensity = fboAt(state, S::intensity_fbo);
  std::shared_ptr<FboInfo> accumulation = fboAt(state, S::accumulate_wavelengths_fbo);
  std::shared_ptr<FboInfo> minmax = fboAt(state, S::minmax_fbo);
  std::shared_ptr<FboInfo> sum = fboAt(state, S::sum_fbo);
  std::shared_ptr<FboInfo> detector = fboAt(state, S::detector_fbo);
  U_VERIFY(aperture && propagation && intensity && accumulation && minmax && sum && detector);

  auto program = [&](const char16_t* fragment, const char16_t* shared) {
    U_val files = U_val::newArray({U_val(u"gpu/shader_fullscreen.vert")});
    if (shared) files.push(U_val(shared));
    files.push(U_val(fragment));
    return programInfo(files, U_val());
  };
  std::shared_ptr<HotReloadProgramInfo> diffraction =
      program(u"gpu/shader_diffraction.frag", u"gpu/special_functions.glsl");
  std::shared_ptr<HotReloadProgramInfo> toIntensity =
      program(u"gpu/shader_complex_to_intensity.frag", u"gpu/special_functions.glsl");
  std::shared_ptr<HotReloadProgramInfo> accumulate = program(u"gpu/shader_accumulate_wavelengths.frag", nullptr);
  std::shared_ptr<HotReloadProgramInfo> result = program(u"gpu/shader_diffraction_result.frag", nullptr);
  // Leaves a mark in the state that drawDiffractionTaskStatus turns into the signal colour, and
  // returns false so that a caller can log, mark and leave in one statement. The name serves the
  // log only.
  auto failed = [&](const char16_t* name) {
    U_LOG(u"diffraction step: useProgram(~p) failed; the task ends", U_val(name));
    state.getMapZ()->setAtKey(failedKey(), U_val(true));
    return false;
  };

  // The once-per-step uniforms and units.
  if (!useProgram(toIntensity)) return failed(u"R_ComplexToIntensityShader");
  satisfyUniforms(toIntensity, nullptr, nullptr);
  // Units 16 to 20 are assigned once per step: propagation, intensity, sum, aperture and
  // accumulation. The loop then switches only programs and framebuffers, and none of its draws
  // here samples the target it writes.
  setInt(*toIntensity, S::uTexture, 16);
  bindTexture(16, propagation->colourTexture(), GL_NEAREST, GL_NEAREST, false);
  if (!useProgram(accumulate)) return failed(u"R_AccumulateWavelengthsShader");
  satisfyUniforms(accumulate, nullptr, nullptr);
  setInt(*accumulate, S::uIntensityTexture, 17);
  setInt(*accumulate, S::uSumTexture, 18);
  bindTexture(17, intensity->colourTexture(), GL_NEAREST, GL_NEAREST, false);
  bindTexture(18, sum->colourTexture(), GL_NEAREST, GL_NEAREST, false);
  if (!useProgram(result)) return failed(u"R_DiffractionResultShader");
  satisfyUniforms(result, nullptr, nullptr);
  setInt(*result, S::uAccumulateWavelengthsTexture, 20);
  // The same unit as for the accumulate program, with different contents over time: in the loop it
  // can hold the sum of one wavelength's intensity, after the loop that of the whole accumulation.
  setInt(*result, S::uSumTexture, 18);
  bindTexture(20, accumulation->colourTexture(), GL_NEAREST, GL_NEAREST, false);
  if (!useProgram(diffraction)) return failed(u"R_DiffractionShader");
  satisfyUniforms(diffraction, nullptr, nullptr);
  setInt(*diffraction, S::uApertureTexture, 19);
  bindTexture(19, aperture->id_, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, true);
  setFloat(*diffraction, S::uDiffractionWavelength, base);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBindVertexArray(mFullscreenQuadVao->id_);

  // The aperture is covered by square tiles, rounded up so that a partial tile at the edge is
  // kept: 1000 samples in tiles of 256 give ceil(3.9) = 4 per side, 16 in all. Integer division
  // would give 3 and lose the edge.
  const double tilesPerSide = std::ceil(double(samples) / double(tileSize));
  const int32_t tiles = int32_t(tilesPerSide * tilesPerSide);
  const int32_t rectCount = int32_t(rects.length());
  int32_t i = U_val::access(U_val(), state, S::dst_tile.get()).getIntZ();
  const double t0 = U::nowSeconds();
  int64_t pixelWork = 0;
  int64_t workSinceFlush = 0;
  int32_t rectsDone = 0;
  int32_t tileDraws = 0;
  int32_t drawCalls = 0;
  while (i < rectCount) {
    float rect[4];
    rectOf(rects[i], rect);
    const int64_t pixels = int64_t(int32_t(rect[3])) * int64_t(int32_t(rect[2]));
    for (int32_t j = 0; j < steps; ++j) {
      const double fraction = diffractionWavelengthFraction(j, steps);
      bindFbo(*propagation);
      // The viewport squeezes the fullscreen quad onto this one rectangle. GL rejects a negative
      // width or height, hence the lower bound of 0.
      glViewport(GLint(rect[0]), GLint(rect[1]), GLsizei(std::max(0.0f, rect[2])), GLsizei(std::max(0.0f, rect[3])));
      glBindVertexArray(mFullscreenQuadVao->id_);
      // Needed for each wavelength, because the passes at the end of the previous round left
      // another program in use.
      if (!useProgram(diffraction)) return failed(u"R_DiffractionShader");
      // The source tiles' contributions add up in the propagation target, which is why the first
      // tile must clear the rectangle before it draws.
      glBlendFunc(GL_ONE, GL_ONE);
      setFloat(*diffraction, S::uDiffractionWavelength, diffractionWavelength(base, fraction));
      setRect(*diffraction, rect);
      for (int32_t k = 0; k < tiles; ++k) {
        if (k == 0) {
          // Only the rectangle: the viewport does not bound a clear.
          glEnable(GL_SCISSOR_TEST);
          glScissor(GLint(rect[0]), GLint(rect[1]), GLsizei(std::max(0.0f, rect[2])), GLsizei(std::max(0.0f, rect[3])));
          glClearColor(0, 0, 0, 0);
          glClear(GL_COLOR_BUFFER_BIT);
          // Switched off at once: the scissor would also cut the later passes and clears.
          glDisable(GL_SCISSOR_TEST);
        }
        setFloat(*diffraction, S::uSrcTileId, double(k));
        drawStrip();
        ++tileDraws;
        ++drawCalls;
        // An estimate for the log, in 64 bits for a reason: a 64 by 64 rectangle with tiles of 256
        // is 4096 * 65536 = 268,435,456 per draw, and eight such draws already exceed a signed
        // 32-bit integer.
        const int64_t work = pixels * int64_t(tileSize) * int64_t(tileSize);
        pixelWork += work;
        workSinceFlush += work;
      }
      GLint viewport[4];
      // Remembered so that it can be set again after each change of framebuffer; the three passes
      // have to cover exactly the same rectangle.
      glGetIntegerv(GL_VIEWPORT, viewport);
      bindFbo(*intensity);
      glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
      if (!useProgram(toIntensity)) return failed(u"R_ComplexToIntensityShader");
      // Not additive, unlike the passes before and after: a fragment with alpha 1 replaces the
      // previous wavelength's intensity, and one with alpha 0 would add to it.
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      drawStrip();
      ++drawCalls;
      if (normalise) {
        // Has to stand between the intensity pass and the accumulate pass: it reduces what the
        // former has just drawn, and the latter samples the sum on unit 18.
        accumulateSum(sum, intensity);
        ++drawCalls;
      }
      bindFbo(*accumulation);
      glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
      glBindVertexArray(mFullscreenQuadVao->id_);
      if (!useProgram(accumulate)) return failed(u"R_AccumulateWavelengthsShader");
      // Blending is set up afresh, so this pass does not depend on the state accumulateSum leaves
      // behind.
      glEnable(GL_BLEND);
      glBlendEquation(GL_FUNC_ADD);
      // Wavelengths add up here and nothing in the loop clears this target, so drawing a rectangle
      // twice for the same wavelength would count it twice.
      glBlendFunc(GL_ONE, GL_ONE);
      setFloat(*accumulate, S::uAccumulateWavelength, accumulateWavelengthNm(fraction));
      drawStrip();
      ++drawCalls;
    }
    // Advanced only after all wavelengths of the rectangle, so a step never resumes in the middle
    // of one.
    ++i;
    ++rectsDone;
    if (workSinceFlush > pixelsPerStep) {
      U_LOG(u"flush ~p > ~p", countVal(workSinceFlush), U_val(pixelsPerStep));
      workSinceFlush = 0;
    }
    // Tested after a rectangle, never before: each step completes at least one while any are left,
    // so the run advances even with a tiny budget. One slow rectangle can overrun the budget.
    if (U::nowSeconds() - t0 > diffractionStepBudget_) break;
  }
  U_LOG(
      u"total_time ~00fms num_pixels_this_step ~p num_rects_this_step ~p num_src_tiles_this_step ~p "
      u"num_draw_calls_this_step ~p",
      U_val((U::nowSeconds() - t0) * 1000.0), countVal(pixelWork), U_val(rectsDone), U_val(tileDraws),
      U_val(drawCalls));
  state.getMapZ()->setAtKey(S::dst_tile.get(), U_val(i));
  // An empty list of rectangles is done on the first step, with the result pass still run below.
  if (i >= rectCount) state.getMapZ()->setAtKey(S::is_done.get(), U_val(true));

  accumulateMinMax(minmax, accumulation);
  // Overwrites the sum of a single wavelength with that of the whole accumulation. The result
  // program samples it, so this must come before the result pass.
  accumulateSum(sum, accumulation);
  // Reading pixels back makes the CPU wait until the GPU has finished the draws queued so far.
  std::vector<float> total = sum->readColorPixels(0);
  U_LOG(u"full accumulation sum_fbo ~000f ~000f ~000f ~000f", U_val(double(total[0])), U_val(double(total[1])),
        U_val(double(total[2])), U_val(double(total[3])));

  // The latest result alone: without the clear the blending would add it
  // to every earlier step's.
  bindAndClearFbo(*detector);
  glBindVertexArray(mFullscreenQuadVao->id_);
  if (!useProgram(result)) return failed(u"R_DiffractionResultShader");
  glDisable(GL_BLEND);
  drawStrip();
  return true;
}

// Draws the state of a run into the main base target without advancing it, so it can be called
// between steps and after the last one.
void Renderer::drawDiffractionTaskStatus(const DrawParams& params, const U_val& renderCache, const U_val& state) {
  std::shared_ptr<FboInfo> target = getOrCreateRenderTarget(renderCache.getMapZ(), S::n_main.get(), S::base.get(),
                                                            params.resolution.x, params.resolution.y, GL_RGBA32F);
  bindAndClearFbo(*target);
  // Binds the target itself, because it also serves at the end of the function, after other GL
  // work.
  auto signal = [&] {
    bindFbo(*target);
    glClearColor(1, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  };
  // No state (parameters at fault) or a failed run: the signal colour.
  if (!state.isMap() || U_val::access(U_val(), state, failedKey()).isTruthy()) {
    signal();
    return;
  }
  std::shared_ptr<HotReloadProgramInfo> program = programInfo(
      U_val::newArray({U_val(u"gpu/shader_fullscreen.vert"), U_val(u"gpu/shader_draw_diffraction_task_status.frag")}),
      U_val());
  if (useProgram(program)) {
    satisfyUniforms(program, target, &params);
    std::shared_ptr<GLTexture> aperture = textureFromVal(U_val::access(U_val(), state, S::aperture_texture.get()));
    std::shared_ptr<FboInfo> intensity = fboAt(state, S::intensity_fbo);
    std::shared_ptr<FboInfo> accumulation = fboAt(state, S::accumulate_wavelengths_fbo);
    std::shared_ptr<FboInfo> detector = fboAt(state, S::detector_fbo);
    U_VERIFY(aperture && intensity && accumulation && detector);
    // The units overlap those of diffractionStep but carry other textures: 16 is the aperture here
    // and the propagation target there. That works because each function binds its own set on
    // every call.
    setInt(*program, S::uApertureTexture, 16);
    bindTexture(16, aperture->id_, filterSetting(*platform_, S::R_diffraction_task_aperture_mag_filter),
                filterSetting(*platform_, S::R_diffraction_task_aperture_min_filter), true);
    setInt(*program, S::uOutputTexture, 17);
    bindTexture(17, detector->colourTexture(), filterSetting(*platform_, S::R_diffraction_task_output_mag_filter),
                filterSetting(*platform_, S::R_diffraction_task_output_min_filter), false);
    setInt(*program, S::uAccumulateWavelengthsTexture, 18);
    // These images have the detector's width, not the canvas's. When they are shown smaller, the
    // mipmaps that bindTexture has just rebuilt average the texels instead of skipping some.
    bindTexture(18, accumulation->colourTexture(), GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
    setInt(*program, S::uIntensityTexture, 19);
    bindTexture(19, intensity->colourTexture(), GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(mFullscreenQuadVao->id_);
    drawStrip();
  }
  // Covers the status program above and any other failure since the flag was last cleared, which
  // diffractionStep does at the start of a step with work left. The signal colour then replaces
  // whatever was drawn.
  if (anyGlUseProgramFailed()) signal();
}
