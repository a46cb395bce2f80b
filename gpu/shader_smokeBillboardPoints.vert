// Smoke puffs as points: from the record's start size to its end size along
// the size curve by the end-size time, as dense as the record says, thinning
// out as it spreads. A puff returns the ambient light and a share of the
// sun's that grows with the smoke's light response (about half at 10, all
// but 5 % at 45): never more than a white surface facing the sun returns, as
// smoke gives no light of its own.
//
// Smoke round burning stars is also lit by them, in their colour. A star
// lights like a lamp whose light falls with the square of the distance
// beyond a metre and a half (its flame and glow): a puff at the star
// returns a quarter of the star's light, one 5 m away about a
// fiftieth, one 15 m away a four-hundredth. A puff a star trails gets
// its star's light while that star burns, and the light of the whole
// burst the star flies in (the record's burst light: all its stars), as if
// those stars stood as far from it as its own star stands from the break
// point. A puff a break throws out (a shell's break smoke) stays near the
// break point while the burst's stars fly out round it as a growing
// sphere: it gets the burst's light from the sphere's stars (on average
// as far from it as the square root of the sphere's radius squared plus
// its own distance from the centre squared), the less the more of them
// have burnt out.

uniform mat4 ProjMat;
uniform mat4 ViewMat;
uniform vec2 uFramebufferSize;
uniform vec3 uSunColor;
uniform vec3 uAmbientColor;
uniform float uSmokeLightResponse;

out vec4 vSmokeColor;

const float kMaxPointPixels = 255.0;
// The share of a star's light a puff at the star returns, and the
// distance beyond which the light falls with its square, metres.
const float kStarLightReturned = 0.25;
const float kStarLightRadius = 1.5;

// The share of a star's light a puff at the distance returns.
float starLightShare(float metres) {
  float d = metres / kStarLightRadius;
  return kStarLightReturned / (1.0 + d * d);
}

// How much of its density a puff keeps at the share of its life: it thins
// out as it spreads, from its first moment (a puff that stayed whole until
// its last third drew every trail as one opaque streak).
float smokeFade(float life) {
  float left = 1.0 - saturate(life);
  return left * left;
}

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
  float density = infoTexel(pInfo, kSmokeDensity).x * smokeFade(pAge / pLifetime);
  float pixels = size * ProjMat[1][1] * 0.5 * uFramebufferSize.y / gl_Position.w;
  gl_PointSize = clamp(pixels, 1.0, kMaxPointPixels);
  vec3 light = whiteSurfaceLight(uAmbientColor, uSunColor, 1.0 - exp(-max(uSmokeLightResponse, 0.0) / 15.0));
  vec3 starLight = max(infoTexel(pInfo, kSmokeStarLight).rgb, vec3(0.0));
  vec3 burstLight = max(infoTexel(pInfo, kSmokeBurstLight).rgb, vec3(0.0));
  if (pHasEmitter) {
    if (pEmitterBurning) {
      light += starLight * starLightShare(distance(pPosition, pEmitterPosition));
      if (pHasBreak) light += burstLight * starLightShare(distance(pEmitterPosition, pBreakPoint));
    }
  } else if (pHasBreak) {
    // The record's burst stars: speed, wind friction, burning seconds
    // (mean, deviation). The puff was born at the break.
    vec4 stars = infoTexel(pInfo, kSmokeBurstStars);
    float g, h;
    dragTerms(dragOf(stars.y), pAge, g, h);
    float sphere = max(stars.x, 0.0) * g;
    float off = distance(pPosition, pBreakPoint);
    float burning = saturate((stars.z + 2.0 * stars.w - pAge) / max(4.0 * stars.w, 0.05));
    light += burstLight * burning * starLightShare(sqrt(sphere * sphere + off * off));
  }
  float alpha = saturate(density);
  vSmokeColor = vec4(light * alpha, alpha);
}
