// One direction of a blur stage. Output texel p is the input texel p of mip
// level uMipLevel weighted by uBlurWeights[0], plus the texels k apart on
// either side weighted by uBlurWeights[k], for k below uNumBlurWeights;
// texels beyond the edge count as black. The horizontal pass also scales by
// uTint, so that the stage is tinted once.
uniform sampler2D uTexture;
uniform int uHorizontal;
uniform int uMipLevel;
uniform float uTint;
uniform int uNumBlurWeights;
uniform float uBlurWeights[64];

out vec4 fragColor;

vec4 tap(ivec2 p, ivec2 size) {
  if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) return vec4(0.0);
  return texelFetch(uTexture, p, uMipLevel);
}

void main() {
  ivec2 size = textureSize(uTexture, uMipLevel);
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 along = uHorizontal != 0 ? ivec2(1, 0) : ivec2(0, 1);
  vec4 sum = vec4(0.0);
  if (uNumBlurWeights > 0) sum = uBlurWeights[0] * tap(p, size);
  for (int k = 1; k < 64; ++k) {
    if (k >= uNumBlurWeights) break;
    sum += uBlurWeights[k] * (tap(p + k * along, size) + tap(p - k * along, size));
  }
  fragColor = sum * (uHorizontal != 0 ? uTint : 1.0);
}
