// A 2D rectangle's texture, blended over the picture by its alpha.
uniform sampler2D uTexture;

in vec2 vTexCoord;
out vec4 fragColor;

void main() { fragColor = texture(uTexture, vTexCoord); }
