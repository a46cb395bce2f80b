// A flame puff: the puff texture's shape times the puff's colour, added on.
in vec4 vFlameColor;
out vec4 fragColor;

uniform sampler2D uPuffTexture;

void main() {
  float shape = texture(uPuffTexture, gl_PointCoord).a;
  fragColor = vec4(vFlameColor.rgb * shape, 0.0);
}
