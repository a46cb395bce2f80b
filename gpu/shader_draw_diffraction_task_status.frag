// The diffraction task's status over the viewport, in four quarters: the
// aperture (lower left), the latest intensity (lower right), the
// accumulation over wavelengths (upper left) and the result (upper right,
// divided by its middle texel's brightest channel: the result sums to about
// 1, so its texels are small, and an impulse peaks in the middle).
uniform sampler2D uApertureTexture;
uniform sampler2D uOutputTexture;
uniform sampler2D uAccumulateWavelengthsTexture;
uniform sampler2D uIntensityTexture;

in vec2 vTexCoord;
out vec4 fragColor;

void main() {
  vec2 quarter = floor(vTexCoord * 2.0);
  vec2 uv = fract(vTexCoord * 2.0);
  vec3 colour;
  if (quarter.y < 1.0) {
    colour = quarter.x < 1.0 ? texture(uApertureTexture, uv).rgb : texture(uIntensityTexture, uv).rgb;
  } else if (quarter.x < 1.0) {
    colour = texture(uAccumulateWavelengthsTexture, uv).rgb;
  } else {
    vec3 middle = texelFetch(uOutputTexture, textureSize(uOutputTexture, 0) / 2, 0).rgb;
    float peak = max(max(middle.r, middle.g), middle.b);
    colour = peak > 0.0 ? texture(uOutputTexture, uv).rgb / peak : vec3(0.0);
  }
  fragColor = vec4(colour, 1.0);
}
