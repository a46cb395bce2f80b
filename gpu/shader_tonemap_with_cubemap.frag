// The tone map through the cube: the inputs summed as in shader_tonemap.frag
// and scaled by uPostscale, then looked up in uTonemapTexture, the 32^3
// cube whose texel i along each axis holds the tone map of
// 2047 * (i / 31)^p. The lookup inverts that lattice: the texel coordinate
// of a channel c is 31 * (c / 2047)^(1 / p), where p, the cube's power,
// is the render setting R_cubemap_power.
uniform sampler2D uTextures[8];
uniform float uPrescales[8];
uniform int uNumTextures;
uniform int uDoExposureAdjustment;
uniform float uPostscale;
uniform sampler3D uTonemapTexture;
uniform float R_cubemap_power;

out vec4 fragColor;

vec3 inputAt(int i, vec3 texel) { return texel * uPrescales[i]; }

vec3 sceneColor() {
#ifdef TONEMAP_ONE_INPUT
  return inputAt(0, texture(uTextures[0], gl_FragCoord.xy / vec2(textureSize(uTextures[0], 0))).rgb);
#else
  vec3 sum = vec3(0.0);
  if (uNumTextures > 0) sum += inputAt(0, texture(uTextures[0], gl_FragCoord.xy / vec2(textureSize(uTextures[0], 0))).rgb);
  if (uNumTextures > 1) sum += inputAt(1, texture(uTextures[1], gl_FragCoord.xy / vec2(textureSize(uTextures[1], 0))).rgb);
  if (uNumTextures > 2) sum += inputAt(2, texture(uTextures[2], gl_FragCoord.xy / vec2(textureSize(uTextures[2], 0))).rgb);
  if (uNumTextures > 3) sum += inputAt(3, texture(uTextures[3], gl_FragCoord.xy / vec2(textureSize(uTextures[3], 0))).rgb);
  if (uNumTextures > 4) sum += inputAt(4, texture(uTextures[4], gl_FragCoord.xy / vec2(textureSize(uTextures[4], 0))).rgb);
  if (uNumTextures > 5) sum += inputAt(5, texture(uTextures[5], gl_FragCoord.xy / vec2(textureSize(uTextures[5], 0))).rgb);
  if (uNumTextures > 6) sum += inputAt(6, texture(uTextures[6], gl_FragCoord.xy / vec2(textureSize(uTextures[6], 0))).rgb);
  if (uNumTextures > 7) sum += inputAt(7, texture(uTextures[7], gl_FragCoord.xy / vec2(textureSize(uTextures[7], 0))).rgb);
  return sum;
#endif
}

void main() {
  float power = R_cubemap_power > 0.0 ? R_cubemap_power : 1.0;
  vec3 c = clamp(sceneColor() * uPostscale, 0.0, 2047.0);
  vec3 lattice = 31.0 * pow(c / 2047.0, vec3(1.0 / power));
  vec3 display = texture(uTonemapTexture, (lattice + 0.5) / 32.0).rgb;
  fragColor = vec4(display, 1.0);
}
