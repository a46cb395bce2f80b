// The tone map: the sum of the first uNumTextures inputs, each times its
// prescale, texel for texel from the output's lower left corner (an input
// smaller than the output reads its border, black, beyond its edge). That
// scene-referred colour times uPostscale has its brightest channel m rolled
// off as 1 - exp(-m), the other channels scaled with it so that hues keep
// their ratios, and is encoded for the display with the sRGB curve; opaque.
// With uDoExposureAdjustment set, uPostscale scales the rolled-off colour
// instead (a display gain). Unrolled to the capacity of uTextures; a frame
// alone (tonemap-one-input.glsl in front) is read without the others.
uniform sampler2D uTextures[8];
uniform float uPrescales[8];
uniform int uNumTextures;
uniform int uDoExposureAdjustment;
uniform float uPostscale;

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

vec3 srgbEncode(vec3 linear) {
  vec3 low = linear * 12.92;
  vec3 high = 1.055 * pow(linear, vec3(1.0 / 2.4)) - 0.055;
  return mix(low, high, step(vec3(0.0031308), linear));
}

vec3 rollOff(vec3 c) {
  c = max(c, vec3(0.0));
  float m = max(c.r, max(c.g, c.b));
  return m > 0.0 ? c * ((1.0 - exp(-m)) / m) : vec3(0.0);
}

void main() {
  vec3 c = sceneColor();
  vec3 display = uDoExposureAdjustment != 0 ? rollOff(c) * uPostscale : rollOff(c * uPostscale);
  fragColor = vec4(clamp(srgbEncode(display), 0.0, 1.0), 1.0);
}
