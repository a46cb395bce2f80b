// The volume curve and its inverse.
#include "u/math/u_volume_curve.h"

#include <cmath>

// Maps volume to amplitude and back with one shared divisor, about 17.49, so volume 0.5 gives
// about 0.189.
const double U::volumeCurveConstant = std::pow(1.2, 16.0) - 1.0;

double U::amplitudeFromVolume(double volume) { return (std::pow(1.2, 16.0 * volume) - 1.0) / volumeCurveConstant; }

double U::volumeFromAmplitude(double amplitude) {
  return std::log(amplitude * volumeCurveConstant + 1.0) / (16.0 * std::log(1.2));
}
