// One wavelength's intensity in its colour, added into the accumulation by
// the blending. The colour comes from the spectral ramp (390 to 710 nm across
// the texture); with normalising on, the intensity is divided by its sum
// first, so every wavelength weighs alike. Alpha counts the wavelengths.
uniform sampler2D uIntensityTexture;
uniform sampler2D uSumTexture;
uniform sampler2D uSpectralRgbTexture;
uniform float uAccumulateWavelength;
uniform bool R_diffraction_normalize_wavelength_intensity;

out vec4 fragColor;

void main() {
  float intensity = texelFetch(uIntensityTexture, ivec2(gl_FragCoord.xy), 0).r;
  if (R_diffraction_normalize_wavelength_intensity) {
    float sum = texelFetch(uSumTexture, ivec2(0, 0), 0).r;
    intensity = sum > 0.0 ? intensity / sum : 0.0;
  }
  float u = clamp((uAccumulateWavelength - 390.0) / 320.0, 0.0, 1.0);
  vec3 colour = texture(uSpectralRgbTexture, vec2(u, 0.5)).rgb;
  fragColor = vec4(colour * intensity, 1.0);
}
