// Draw steps: one draw described as a value map, run by executeDrawStep.
//
//   {uniforms   [[Uniform1f uName 0.5] ...]      set in order
//    textures   [[GL_TEXTURE_2D_ unit proxy] [GL_TEXTURE_BUFFER_ unit proxy format] ...]
//    enables    {GL_BLEND_ true ...}              glEnable or glDisable by truth
//    states     {BlendFunc [1 1] DepthMask 0 PolygonOffset [0 0] shader_filenames [...]}
//    draw_calls [[DrawArrays GL_POINTS_ first count] ...]
//    vao        boxed GLVertexArray}
//
// GL names written as data are symbols spelled like the GL constant with a
// trailing underscore; the translations below know a fixed set each. A word
// outside a step's vocabulary is a programming error and stops the program;
// a filter name comes from the user-editable render configuration, so an
// unknown one is only logged. Nothing a step sets is restored afterwards.
//
// Also the model matrix of a transform value {pos [x y z] ori [w x y z]
// scale s}: T(pos) R(ori) S(s). UI thread only, GL context current.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/mat4x4.hpp>

#include "u/value/u_val.h"

class HotReloadProgramInfo;
class RendererPassApi;

// GL_BLEND_, GL_DEPTH_TEST_, GL_PROGRAM_POINT_SIZE_, GL_CLIP_DISTANCE0_,
// GL_CULL_FACE_; anything else stops ("unhandled gl_capability_from_symbol ~p").
uint32_t gl_capability_from_symbol(const U_val& value);
// GL_POINTS_; anything else stops ("unhandled gl_primitive_mode_from_symbol ~p").
uint32_t gl_primitive_mode_from_symbol(const U_val& value);
// GL_TEXTURE_BUFFER_, GL_TEXTURE_2D_; anything else stops
// ("unhandled gl_target_from_symbol ~p").
uint32_t gl_target_from_symbol(const U_val& value);
// GL_LINEAR_, GL_NEAREST_ and the four mipmap filters; anything else (a
// text, undefined, a name without its underscore) logs "unhandled
// texture_filter ~p" and gives GL_NEAREST.
uint32_t texture_filter(const U_val& value);

// Runs the step with the description's uniform locations; the caller has
// bound its program. A step without draw calls touches nothing.
void executeDrawStep(RendererPassApi& renderer, const std::shared_ptr<HotReloadProgramInfo>& program,
                     const U_val& step);

// T(pos) R(ori) S(scale), column-major; missing keys keep the identity's
// parts, a scale that is no number counts 0.
glm::mat4 transformMatrixFromValue(const U_val& value);
