// A texture over the viewport as it is: what shader_postProcess.frag does
// with the whole texture unflipped, unmodulated and not in blocks, without
// its switches (a software renderer pays for every branch of a program, and
// this copy runs for every shown frame and every frame's auras).
uniform sampler2D uTexture;

in vec2 vTexCoord;
out vec4 fragColor;

void main() { fragColor = texture(uTexture, vTexCoord); }
