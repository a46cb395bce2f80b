// Star and trail sparks as screen-aligned points: the sharp sprite, or the
// same spark as a wide soft aura (uIsAuraPass) for the low-resolution aura
// target. A particle that does not exist at the frame's time is put outside
// the clip volume, so it writes no fragment. The spark itself comes from
// sparkAt(), which a file before this one defines: from the physics
// (spark_physics.vert) or from a capture of it (spark_captured.vert).

uniform mat4 ProjMat;
uniform uint uIsInReflection;
uniform mat4 ViewMat;
uniform vec2 uFramebufferSize;
uniform uint uIsSpritePass;
uniform uint uIsAuraPass;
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
  vec3 position;
  bool alive;
  float radius;
  vec3 color;
  sparkAt(gl_VertexID, position, alive, radius, color);
  vec4 view = ViewMat * vec4(position, 1.0);
  gl_ClipDistance[0] = mirrorClipDistance(uIsInReflection, position.y);
  if (!alive || -view.z <= 0.0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    gl_PointSize = 1.0;
    vSparkColor = vec3(0.0);
    vSparkCoreShare = 1.0;
    return;
  }
  gl_Position = ProjMat * view;
  float pixels = radius * ProjMat[1][1] * 0.5 * uFramebufferSize.y / gl_Position.w * 2.0;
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
