// A 2D rectangle over the finished picture: uRect holds its lower left
// corner (x, y) and its width and height, in pixels of the viewport with the
// origin at its lower left. Drawn as a strip of four vertices made from
// gl_VertexID; vTexCoord runs from 0 to 1 across it.
uniform vec4 uRect;
uniform vec2 uViewportSize;

out vec2 vTexCoord;

void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vTexCoord = corner;
  vec2 pixel = uRect.xy + corner * uRect.zw;
  vec2 size = max(uViewportSize, vec2(1.0));
  gl_Position = vec4(pixel / size * 2.0 - 1.0, 0.0, 1.0);
}
