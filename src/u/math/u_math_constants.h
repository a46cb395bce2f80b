// The angle constants shared by the U_math sources. The rounded forms of π
// decide exactly where decomposed angles wrap: keep them as they are.
#pragma once

namespace U_mathConstants {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr float kDegreesToRadiansF = 0.017453292f;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr float kRadiansToDegreesF = 57.295776f;
constexpr double kHalfDegreesToRadians = 0.008726646259971648;
constexpr double kInversePi = 0.3183098861837907;
constexpr double kPi = 3.14159265359;
constexpr double kHalfPi = 1.570796326795;
constexpr double kTwoPi = 6.28318530718;

// Angles taken out of orientations and directions are converted this way.
constexpr double toDegrees(double radians) { return radians * 180.0 * kInversePi; }

}  // namespace U_mathConstants
