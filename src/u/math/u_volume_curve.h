// The volume curve: volume in 0..1 to an amplitude factor and back, along
// (1.2^(16 v) - 1) / (1.2^16 - 1), so 0 and 1 map to themselves.
#pragma once

namespace U {

extern const double volumeCurveConstant;
double amplitudeFromVolume(double volume);
double volumeFromAmplitude(double amplitude);

}  // namespace U
