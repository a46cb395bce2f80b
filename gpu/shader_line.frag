// The 3D interface layer: each fragment adds its colour (the pass blends
// additively, so overlapping lines add up).
in vec4 vColor;
out vec4 fragColor;

void main() { fragColor = vColor; }
