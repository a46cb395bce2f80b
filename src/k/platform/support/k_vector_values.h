// Conversions between the small fixed-size numeric types of the renderer and
// the show model and script values: vectors and the orientation U_fori become
// arrays of reals in memory order ([w x y z] for U_fori), integer pairs
// arrays of integers, and a packed ARGB colour [red green blue alpha] with
// each channel divided by 255. convert_from_uval answers Ok, or 1 leaving the
// output untouched when the value has another kind or length.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <utility>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

// A packed colour, alpha in bits 24 to 31, then red, green and blue.
enum class K_argb : uint32_t {};

U_val convert_to_uval(const glm::vec3& v);
U_val convert_to_uval(const glm::vec4& v);
U_val convert_to_uval(const std::pair<double, double>& v);
U_val convert_to_uval(const U_dvec3& v);
U_val convert_to_uval(const U_dvec4& v);
U_val convert_to_uval(const U_fori& q);
U_val convert_to_uval(const std::pair<int32_t, int32_t>& v);
U_val convert_to_uval(K_argb color);

// An integer as it is, a real truncated toward zero.
int convert_from_uval(int32_t& out, const U_val& value);
// An integer or a real, rounded to the nearest float.
int convert_from_uval(float& out, const U_val& value);
int convert_from_uval(glm::vec2& out, const U_val& value);
int convert_from_uval(glm::vec3& out, const U_val& value);
int convert_from_uval(glm::vec4& out, const U_val& value);
int convert_from_uval(U_dvec3& out, const U_val& value);
int convert_from_uval(U_dvec4& out, const U_val& value);
int convert_from_uval(U_fori& out, const U_val& value);
