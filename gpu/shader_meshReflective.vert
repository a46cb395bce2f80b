// The water surface drawn once more over the frame: its mesh vertices
// through the model matrix into the camera, with the screen position the
// mirrored frame is read at and texture coordinates for the ripples.
in vec3 aPos0;
in vec3 aNormal;
in vec2 aDiffuseUV;
in vec4 aColor;

uniform mat4 ProjMat;
uniform mat4 ViewMat;
uniform mat4 ModelMat;

out vec4 vClipPos;
out vec2 vWaterUV;
out vec4 vColor;

void main() {
  vec4 world = ModelMat * vec4(aPos0, 1.0);
  vClipPos = ProjMat * ViewMat * world;
  vWaterUV = world.xz * 0.05;
  vColor = aColor;
  gl_Position = vClipPos;
}
