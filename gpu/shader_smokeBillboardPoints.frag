// A smoke puff: the puff texture's shape, premultiplied, blended over the
// frame (one, one minus source alpha). The puff's colour is the light it
// returns times its cover (vSmokeColor's alpha).
//
// Smoke hides what lies behind it less than it covers: its fine particles
// scatter most of the light they meet forward, so of the light of a bright
// sky behind a puff about half still reaches the eye round it. A puff that
// hid all it covered, lit only by the scene's ambient light, drew dark
// streaks over an evening sky.
in vec4 vSmokeColor;
out vec4 fragColor;

uniform sampler2D uPuffTexture;

// The share of the light from behind a puff that it scatters forward, on to
// the eye, instead of hiding it.
const float kForwardScattered = 0.55;

void main() {
  float shape = texture(uPuffTexture, gl_PointCoord).a;
  fragColor = vec4(vSmokeColor.rgb, vSmokeColor.a * (1.0 - kForwardScattered)) * shape;
}
