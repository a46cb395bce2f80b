// Star and trail sparks as screen-aligned points: the sharp sprite, or the
// same spark as a wide soft aura (uIsAuraPass) for the low-resolution aura
// target. A particle that does not exist at the frame's time is put outside
// the clip volume, so it writes no fragment. Meteors are drawn larger. The
// record's colour is the effect vocabulary's display colour: its light is
// that colour decoded, so that a spark the tone map leaves unsaturated shows
// the colour as written.

uniform mat4 ProjMat;
uniform uint uIsInReflection;
uniform mat4 ViewMat;
uniform vec2 uFramebufferSize;
uniform uint uIsSpritePass;
uniform uint uIsAuraPass;
uniform float uEffectScaleIntensity;
uniform float R_sparkSpriteMinPixels;
uniform float R_sparkAuraScale;
uniform float R_sparkAuraIntensity;

out vec3 vSparkColor;
// The share of the point a spark of its own size would fill (1 for a spark
// at least as large as the smallest point).
out float vSparkCoreShare;

// llvmpipe draws points of at most 255 pixels.
const float kMaxPointPixels = 255.0;

void main() {
  particleAt(gl_VertexID);
  vec4 view = ViewMat * vec4(pPosition, 1.0);
  gl_ClipDistance[0] = mirrorClipDistance(uIsInReflection, pPosition.y);
  if (!pAlive || -view.z <= 0.0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    gl_PointSize = 1.0;
    vSparkColor = vec3(0.0);
    vSparkCoreShare = 1.0;
    return;
  }
  gl_Position = ProjMat * view;
  vec2 radiusGaussian = infoTexel(pInfo, kSparkRadius).xy;
  float radius = max(gaussian(radiusGaussian, pSeed, 41u), 0.0);
  if ((pMotionFlags & C_EmitFlag_Meteor) != 0) radius *= 2.0;
  float pixels = radius * ProjMat[1][1] * 0.5 * uFramebufferSize.y / gl_Position.w * 2.0;
  float intensity = infoTexel(pInfo, kSparkIntensity).x * sparkIntensityCurve(pInfo) * uEffectScaleIntensity;
  vec3 color = srgbDecode(infoTexel(pInfo, kSparkColor).rgb) * intensity;
  float minPixels = max(R_sparkSpriteMinPixels, 1.0);
  if (uIsAuraPass != 0u) {
    pixels = max(pixels, minPixels) * max(R_sparkAuraScale, 1.0);
    color *= R_sparkAuraIntensity;
  }
  // A spark smaller than the smallest point keeps its light, and its core
  // keeps its brightness: the light gathers toward the point's centre
  // instead of spreading thinner over it (a star far smaller than a pixel
  // still fills its pixel with light, so thinning it turned bright stars
  // into dim specks).
  float size = clamp(pixels, minPixels, kMaxPointPixels);
  vSparkCoreShare = clamp((pixels * pixels) / (size * size), 0.5, 1.0);
  gl_PointSize = size;
  vSparkColor = color;
}
