// The 3D interface layer's lines and triangles: line vertices (colour,
// position, stroke width) through the node's model matrix into the scene's
// camera; the colour through the node's colour matrix. A mirrored draw
// keeps only what lies above the water plane y = -0.5.
in vec4 aColor;
in vec3 aPos;
in float aStrokeWidth;

uniform mat4 ProjMat;
uniform uint uIsInReflection;
uniform mat4 ViewMat;
uniform mat4 ModelMat;
uniform mat4 ColorMat;

out vec4 vColor;

void main() {
  vec4 world = ModelMat * vec4(aPos, 1.0);
  vColor = ColorMat * aColor;
  gl_ClipDistance[0] = mirrorClipDistance(uIsInReflection, world.y);
  gl_Position = ProjMat * ViewMat * world;
}
