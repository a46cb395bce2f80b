// A spark from the physics (physics.vert, before this file): its world
// position, whether it lives at the frame's time, its radius in metres and
// its light, for the billboard stage's main(). The same numbers also go out
// as vSparkWorld (position, 1 when alive) and vSparkLight (light, radius),
// which the frame's first sprite draw of a kind captures by transform
// feedback; the kind's mirrored sprites and auras then read them back
// (spark_captured.vert) instead of walking the physics again. Meteors are
// drawn larger. The record's colour is the effect vocabulary's display
// colour: its light is that colour decoded, so that a spark the tone map
// leaves unsaturated shows the colour as written.

uniform float uEffectScaleIntensity;

out vec4 vSparkWorld;
out vec4 vSparkLight;

void sparkAt(int index, out vec3 position, out bool alive, out float radius, out vec3 light) {
  particleAt(index);
  position = pPosition;
  alive = pAlive;
  vec2 radiusGaussian = infoTexel(pInfo, kSparkRadius).xy;
  radius = max(gaussian(radiusGaussian, pSeed, 41u), 0.0);
  if ((pMotionFlags & C_EmitFlag_Meteor) != 0) radius *= 2.0;
  float intensity = infoTexel(pInfo, kSparkIntensity).x * sparkIntensityCurve(pInfo) * uEffectScaleIntensity;
  light = srgbDecode(infoTexel(pInfo, kSparkColor).rgb) * intensity;
  vSparkWorld = vec4(position, alive ? 1.0 : 0.0);
  vSparkLight = vec4(light, radius);
}
