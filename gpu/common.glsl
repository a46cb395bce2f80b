// Constants and small helpers shared by every stage.
const float PI = 3.14159265358979;
const float TWO_PI = 6.28318530717959;

float saturate(float x) { return clamp(x, 0.0, 1.0); }
vec3 saturate(vec3 x) { return clamp(x, vec3(0.0), vec3(1.0)); }

// x mapped from [a, b] onto [0, 1], clamped.
float linearStep(float a, float b, float x) { return saturate((x - a) / (b - a)); }

// A colour written for the display (image texels, the effect vocabulary's
// colours, the scene's light colours) as the linear light that the frame
// adds up; the tone map encodes the sum back for the display.
vec3 srgbDecode(vec3 encoded) {
  vec3 c = max(encoded, vec3(0.0));
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

// The light a white surface returns: all of the ambient light, and of the
// sun's the share sunFacing (1 facing the sun squarely, 0 turned away). The
// scene's light colours are display colours.
const float kSunDiffuseScale = 0.1;
vec3 whiteSurfaceLight(vec3 ambientColor, vec3 sunColor, float sunFacing) {
  return srgbDecode(ambientColor) + srgbDecode(sunColor) * (kSunDiffuseScale * saturate(sunFacing));
}

// The clip distance of a point at height y: a mirrored draw keeps what lies
// above the water plane y = -0.5; any other draw keeps everything (some
// drivers clip by a written distance even while the plane is switched off).
float mirrorClipDistance(uint inReflection, float y) { return inReflection != 0u ? y + 0.5 : 1.0; }
