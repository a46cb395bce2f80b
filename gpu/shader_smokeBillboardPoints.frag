// A smoke puff: the puff texture's shape, premultiplied, blended over the
// frame (one, one minus source alpha).
in vec4 vSmokeColor;
out vec4 fragColor;

uniform sampler2D uPuffTexture;

void main() {
  float shape = texture(uPuffTexture, gl_PointCoord).a;
  fragColor = vSmokeColor * shape;
}
