// The water: the mirrored frame (reflect/base) read where this fragment
// lies on the screen, its lookup disturbed a little by the water's normal
// map, scaled by the reflection's intensity; the pass adds it on.
in vec4 vClipPos;
in vec2 vWaterUV;
in vec4 vColor;

uniform sampler2D uReflectionTexture;
uniform sampler2D uWaterNormalMap;
uniform float uTimeInstant;
uniform float R_reflectionIntensity;

out vec4 fragColor;

void main() {
  vec2 screen = vClipPos.xy / vClipPos.w * 0.5 + 0.5;
  vec2 ripple = texture(uWaterNormalMap, vWaterUV + vec2(uTimeInstant * 0.01, 0.0)).xy * 2.0 - 1.0;
  vec2 uv = clamp(screen + ripple * 0.005, vec2(0.0), vec2(1.0));
  vec3 reflected = texture(uReflectionTexture, uv).rgb;
  fragColor = vec4(reflected * R_reflectionIntensity, 0.0);
}
