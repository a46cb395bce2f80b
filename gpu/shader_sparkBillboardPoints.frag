// A spark's point: a bright core falling off to its rim for the sprite, a
// soft Gaussian glow for the aura; added onto the frame.
in vec3 vSparkColor;
in float vSparkCoreShare;
out vec4 fragColor;

uniform uint uIsAuraPass;

void main() {
  vec2 p = gl_PointCoord * 2.0 - 1.0;
  float d2 = dot(p, p);
  if (d2 > 1.0) discard;
  // The sprite's light is the integral of (1 - d2)^k, pi / (k + 1): a
  // smaller share gathers toward the core with the same peak.
  float falloff = uIsAuraPass != 0u ? exp(-4.0 * d2) : pow(1.0 - d2, 2.0 / vSparkCoreShare);
  fragColor = vec4(vSparkColor * falloff, 0.0);
}
