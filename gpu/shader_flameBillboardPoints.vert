// Flame puffs as points: their size grows from the record's start to its end
// size along its size curve, their temperature curve picks the colour on
// the blackbody ramp and their alpha curve fades them.

uniform mat4 ProjMat;
uniform uint uIsInReflection;
uniform mat4 ViewMat;
uniform vec2 uFramebufferSize;
uniform float uEffectScaleIntensity;
uniform sampler2D uBlackbodyTexture;

out vec4 vFlameColor;

const float kMaxPointPixels = 255.0;

void main() {
  particleAt(gl_VertexID);
  vec4 view = ViewMat * vec4(pPosition, 1.0);
  gl_ClipDistance[0] = mirrorClipDistance(uIsInReflection, pPosition.y);
  if (!pAlive || -view.z <= 0.0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    gl_PointSize = 1.0;
    vFlameColor = vec4(0.0);
    return;
  }
  gl_Position = ProjMat * view;
  float x = pAge / pLifetime;
  float size = mix(infoTexel(pInfo, kFlameStartSize).x, infoTexel(pInfo, kFlameEndSize).x,
                   curveAt(int(infoTexel(pInfo, kFlameSizeCurve).x), x));
  float temperature = curveAt(int(infoTexel(pInfo, kFlameTempCurve).x), x);
  float alpha = curveAt(int(infoTexel(pInfo, kFlameAlphaCurve).x), x);
  vec3 color = texture(uBlackbodyTexture, vec2(saturate(temperature), 0.5)).rgb;
  float pixels = size * ProjMat[1][1] * 0.5 * uFramebufferSize.y / gl_Position.w;
  gl_PointSize = clamp(pixels, 1.0, kMaxPointPixels);
  vFlameColor = vec4(color * alpha * uEffectScaleIntensity, alpha);
}
