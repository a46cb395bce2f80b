// The blur's composite: the sum of the first uNumTextures stage textures,
// each stretched over the whole frame (their own filter magnifies the
// smaller ones). Sampler arrays take constant indices only, so the sum is
// unrolled to the capacity of uTextures.
uniform vec2 uFramebufferSize;
uniform int uNumTextures;
uniform sampler2D uTextures[8];

out vec4 fragColor;

void main() {
  vec2 uv = gl_FragCoord.xy / uFramebufferSize;
  vec4 sum = vec4(0.0);
  if (uNumTextures > 0) sum += texture(uTextures[0], uv);
  if (uNumTextures > 1) sum += texture(uTextures[1], uv);
  if (uNumTextures > 2) sum += texture(uTextures[2], uv);
  if (uNumTextures > 3) sum += texture(uTextures[3], uv);
  if (uNumTextures > 4) sum += texture(uTextures[4], uv);
  if (uNumTextures > 5) sum += texture(uTextures[5], uv);
  if (uNumTextures > 6) sum += texture(uTextures[6], uv);
  if (uNumTextures > 7) sum += texture(uTextures[7], uv);
  fragColor = sum;
}
