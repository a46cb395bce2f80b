// A texture copied over the viewport: the rectangle uTextureExtents (x, y,
// width, height in texture coordinates; a negative height flips) mapped onto
// the viewport, times uModulateColor. With uBlockifyDownsamples b above 0
// the picture is shown in blocks of 2^b texels, each the colour at its
// centre.
uniform sampler2D uTexture;
uniform vec4 uTextureExtents;
uniform vec4 uModulateColor;
uniform int uBlockifyDownsamples;

in vec2 vTexCoord;
out vec4 fragColor;

void main() {
  vec2 uv = uTextureExtents.xy + vTexCoord * uTextureExtents.zw;
  if (uBlockifyDownsamples > 0) {
    vec2 size = vec2(textureSize(uTexture, 0));
    float block = exp2(float(uBlockifyDownsamples));
    uv = (floor(uv * size / block) + 0.5) * block / size;
  }
  fragColor = texture(uTexture, uv) * uModulateColor;
}
