// A spark's point: a bright core falling off to its rim for the sprite, a
// soft Gaussian glow for the aura; added onto the frame. The glow is
// lowered by its value at the rim, so that it fades to nothing there: cut
// off at a fiftieth of its peak, a bright star's glow ended in a faint ring
// of one dull colour round it.
// The auras' programs have spark-auras.glsl in front.
in vec3 vSparkColor;
in float vSparkCoreShare;
out vec4 fragColor;

const float kAuraRim = exp(-4.0);

void main() {
  vec2 p = gl_PointCoord * 2.0 - 1.0;
  float d2 = dot(p, p);
  if (d2 > 1.0) discard;
#ifdef SPARK_AURAS
  float falloff = (exp(-4.0 * d2) - kAuraRim) / (1.0 - kAuraRim);
#else
  // The sprite's light is the integral of (1 - d2)^k, pi / (k + 1): a
  // smaller share gathers toward the core with the same peak.
  float falloff = pow(1.0 - d2, 2.0 / vSparkCoreShare);
#endif
  fragColor = vec4(vSparkColor * falloff, 0.0);
}
