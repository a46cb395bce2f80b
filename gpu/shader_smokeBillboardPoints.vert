// Smoke puffs as points: from the record's start size to its end size along
// the size curve by the end-size time, as dense as the record says. A puff
// returns the ambient light and a share of the sun's that grows with the
// smoke's light response (about half at 10, all but 5 % at 45): never more
// than a white surface facing the sun returns, as smoke gives no light of
// its own.

uniform mat4 ProjMat;
uniform mat4 ViewMat;
uniform vec2 uFramebufferSize;
uniform vec3 uSunColor;
uniform vec3 uAmbientColor;
uniform float uSmokeLightResponse;

out vec4 vSmokeColor;

const float kMaxPointPixels = 255.0;

void main() {
  particleAt(gl_VertexID);
  vec4 view = ViewMat * vec4(pPosition, 1.0);
  if (!pAlive || -view.z <= 0.0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    gl_PointSize = 1.0;
    vSmokeColor = vec4(0.0);
    return;
  }
  gl_Position = ProjMat * view;
  float endTime = max(infoTexel(pInfo, kSmokeEndSizeTime).x, 1e-3);
  float grow = curveAt(int(infoTexel(pInfo, kSmokeSizeCurve).x), pAge / endTime);
  float size = mix(infoTexel(pInfo, kSmokeStartSize).x, infoTexel(pInfo, kSmokeEndSize).x, grow);
  float density = infoTexel(pInfo, kSmokeDensity).x * (1.0 - linearStep(0.7, 1.0, pAge / pLifetime));
  float pixels = size * ProjMat[1][1] * 0.5 * uFramebufferSize.y / gl_Position.w;
  gl_PointSize = clamp(pixels, 1.0, kMaxPointPixels);
  vec3 light = whiteSurfaceLight(uAmbientColor, uSunColor, 1.0 - exp(-max(uSmokeLightResponse, 0.0) / 15.0));
  float alpha = saturate(density);
  vSmokeColor = vec4(light * alpha, alpha);
}
