// The intensity of the complex field: its squared magnitude in red, green
// and blue, with alpha 1 so that (1, 1 - alpha) blending replaces the texel.
uniform sampler2D uTexture;

out vec4 fragColor;

void main() {
  vec2 field = texelFetch(uTexture, ivec2(gl_FragCoord.xy), 0).xy;
  float intensity = squaredMagnitude(field);
  fragColor = vec4(vec3(intensity), 1.0);
}
