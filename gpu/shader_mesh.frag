// The scene's meshes: the vertex colour times the material colour (a
// material colour of zeros leaves the vertex colour), times the diffuse
// texture when there is one (its texels display colours, decoded to linear
// light like the satellite image's); where the satellite image is projected
// from above it stands in for the diffuse texture's colours (a picture of
// the site tinted by the grass would show neither); lit by the sun and the
// ambient light unless self-lit; darkened in a small disc under each launch
// position; faded into the fog.
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vDiffuseUV;
in vec4 vColor;
in float vViewDistance;

uniform sampler2D uDiffuseTexture;
uniform sampler2DArray uSatDataTexture;
uniform float uTextureMesh;
uniform float uProjectTerrainOntoMesh;
uniform float uFogEnabled;
uniform float uSelfIlluminated;
uniform float uAlphaTestEnabled;
uniform float uLightingEnabled;
uniform float uFogNear;
uniform float uFogFar;
uniform vec4 uMaterialColor;
uniform float uDrawFakePositionShadows;
uniform float uFakePositionCount;
uniform vec3 uFakePositionLocations[128];
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientColor;

out vec4 fragColor;

// The site's ground image spans +-20000 units in x and z.
const float kSatelliteHalfExtent = 20000.0;
const float kFakeShadowRadius = 1.5;

void main() {
  vec4 color = vColor;
  if (uMaterialColor != vec4(0.0)) color *= uMaterialColor;
  bool satellite = uProjectTerrainOntoMesh > 0.5;
  if (uTextureMesh > 0.5) {
    vec4 texel = texture(uDiffuseTexture, vDiffuseUV);
    color *= vec4(satellite ? vec3(1.0) : srgbDecode(texel.rgb), texel.a);
  }
  if (satellite) {
    vec2 uv = vWorldPos.xz / (2.0 * kSatelliteHalfExtent) + 0.5;
    color.rgb *= srgbDecode(texture(uSatDataTexture, vec3(uv, 0.0)).rgb);
  }
  if (uAlphaTestEnabled > 0.5 && color.a < 0.5) discard;
  vec3 rgb = color.rgb;
  if (uSelfIlluminated < 0.5 && uLightingEnabled > 0.5) {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uSunDirection), 0.0);
    rgb = color.rgb * whiteSurfaceLight(uAmbientColor, uSunColor, diffuse);
  }
  if (uDrawFakePositionShadows > 0.5) {
    int count = int(uFakePositionCount);
    for (int i = 0; i < 128; ++i) {
      if (i >= count) break;
      float d = distance(vWorldPos.xz, uFakePositionLocations[i].xz);
      rgb *= mix(0.4, 1.0, linearStep(0.0, kFakeShadowRadius, d));
    }
  }
  if (uFogEnabled > 0.5 && uSelfIlluminated < 0.5) {
    float fog = linearStep(uFogNear, uFogFar, vViewDistance);
    rgb = mix(rgb, srgbDecode(uAmbientColor), fog);
  }
  fragColor = vec4(rgb, color.a);
}
