// The diffraction debug mode's parts that need no GL: the parameters made
// from the render configuration (checked, since people edit that file), the
// default detector rows, the wavelengths of a run, and the float EXR writer
// of the result. The GL work is Renderer's (k_renderer_diffraction.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class K_platformApi;

// The widest detector accepted: beyond it a texture could not be made.
constexpr int32_t kDiffractionMaxDetectorWidth = 4096;

// W rows [0, y, W, 1] from the middle outward: W/2, W/2 - 1, W/2 + 1, ...
U_val defaultDetectorRects(int32_t width);

// The fraction of wavelength j of steps (390 nm at 0, 710 nm at 1): j / steps
// above three steps, else the fixed 0.8125, 0.5 and 0.1875.
double diffractionWavelengthFraction(int32_t j, int32_t steps);
// The wavelength the propagation shader takes for the fraction (base stands
// for 390 nm), and the accumulation wavelength in nanometres.
double diffractionWavelength(double base, double fraction);
double accumulateWavelengthNm(double fraction);

// The parameters map in its fixed key order, or undefined with the name of
// the first key that is missing, of the wrong kind or out of range in fault.
U_val newDiffractionParms(K_platformApi& platform, std::u16string* fault);

// Writes RGBA floats given bottom row first as an EXR file of 32-bit floats,
// top row first. False with the reason in error when nothing was written.
bool saveFloatImageExr(const std::string& path, int32_t width, int32_t height, const std::vector<float>& rgba,
                       std::string* error);
