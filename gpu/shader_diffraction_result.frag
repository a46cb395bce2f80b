// The result image: the accumulation scaled so that its red, green and blue
// together sum to 3 over the detector (the accumulation's sum is on
// uSumTexture), i.e. each channel averages a total of 1. Alpha is 1.
uniform sampler2D uAccumulateWavelengthsTexture;
uniform sampler2D uSumTexture;

out vec4 fragColor;

void main() {
  vec3 colour = texelFetch(uAccumulateWavelengthsTexture, ivec2(gl_FragCoord.xy), 0).rgb;
  vec3 sum = texelFetch(uSumTexture, ivec2(0, 0), 0).rgb;
  float total = (sum.r + sum.g + sum.b) / 3.0;
  fragColor = vec4(total > 0.0 ? colour / total : vec3(0.0), 1.0);
}
