// Colour helpers shared by every stage: luminance of linear RGB and the
// sRGB transfer curve both ways.
float oclLuminance(vec3 rgb) { return dot(rgb, vec3(0.2126, 0.7152, 0.0722)); }

vec3 oclLinearToSrgb(vec3 linear) {
  vec3 c = max(linear, vec3(0.0));
  vec3 low = c * 12.92;
  vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
  return mix(low, high, step(vec3(0.0031308), c));
}

vec3 oclSrgbToLinear(vec3 srgb) {
  vec3 c = max(srgb, vec3(0.0));
  vec3 low = c / 12.92;
  vec3 high = pow((c + 0.055) / 1.055, vec3(2.4));
  return mix(low, high, step(vec3(0.04045), c));
}
