// The particle tables that come from data files (particles/data, generated
// into the build): the gaussian and gaussian_sigma curves, the sphere break
// directions and the built-in text break patterns.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>

// 1024 samples each.
const float* gaussianCurveSamples();
const float* gaussianSigmaCurveSamples();

constexpr int32_t C_NumSpherePoints = 1024;
// Unit directions (x, y, z, 0); every prefix of the table is spread over the
// sphere. The index is taken modulo 1024.
const glm::vec4& spherePoint(int32_t index);

// The text of a built-in text pattern ("heart", "smiley"), or null.
const char* builtInTextPattern(const char16_t* name);
