// Constants and small helpers shared by every stage.
const float PI = 3.14159265358979;
const float TWO_PI = 6.28318530717959;

float saturate(float x) { return clamp(x, 0.0, 1.0); }
vec3 saturate(vec3 x) { return clamp(x, vec3(0.0), vec3(1.0)); }

// x mapped from [a, b] onto [0, 1], clamped.
float linearStep(float a, float b, float x) { return saturate((x - a) / (b - a)); }

// The clip distance of a point at height y: a mirrored draw keeps what lies
// above the water plane y = -0.5; any other draw keeps everything (some
// drivers clip by a written distance even while the plane is switched off).
float mirrorClipDistance(uint inReflection, float y) { return inReflection != 0u ? y + 0.5 : 1.0; }
