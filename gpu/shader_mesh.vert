// The scene's meshes (sky dome, ground, water, markers, site models): mesh
// vertices (position, normal, texture coordinate, colour) through the
// entry's model matrix into the camera. A mirrored draw keeps only what
// lies above the water plane y = -0.5.
in vec3 aPos0;
in vec3 aNormal;
in vec2 aDiffuseUV;
in vec4 aColor;

uniform mat4 ProjMat;
uniform uint uIsInReflection;
uniform mat4 ViewMat;
uniform mat4 ModelMat;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vDiffuseUV;
out vec4 vColor;
out float vViewDistance;

void main() {
  vec4 world = ModelMat * vec4(aPos0, 1.0);
  vec4 view = ViewMat * world;
  vWorldPos = world.xyz;
  vNormal = mat3(ModelMat) * aNormal;
  vDiffuseUV = aDiffuseUV;
  vColor = aColor;
  vViewDistance = length(view.xyz);
  gl_ClipDistance[0] = mirrorClipDistance(uIsInReflection, world.y);
  gl_Position = ProjMat * view;
}
