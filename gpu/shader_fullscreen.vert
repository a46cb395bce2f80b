// The fullscreen quad: four corners at -1 and 1, drawn as a triangle strip.
// vTexCoord runs from 0 to 1 across the viewport.
in vec3 aVertexPosition;
out vec2 vTexCoord;

void main() {
  vTexCoord = aVertexPosition.xy * 0.5 + 0.5;
  gl_Position = vec4(aVertexPosition.xy, 0.0, 1.0);
}
