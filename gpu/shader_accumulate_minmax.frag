// One tile's largest red, green and blue and smallest alpha (of the texels
// inside the source), combined into the target by the blending: GL_MAX for
// the colour, GL_MIN for alpha.
uniform sampler2D uTexture;
uniform int R_accumulate_tile_size;

flat in ivec2 vTileOrigin;
out vec4 fragColor;

void main() {
  int tile = max(R_accumulate_tile_size, 1);
  ivec2 size = textureSize(uTexture, 0);
  ivec2 end = min(vTileOrigin + ivec2(tile), size);
  vec4 first = texelFetch(uTexture, vTileOrigin, 0);
  vec3 high = first.rgb;
  float low = first.a;
  for (int y = vTileOrigin.y; y < end.y; ++y)
    for (int x = vTileOrigin.x; x < end.x; ++x) {
      vec4 t = texelFetch(uTexture, ivec2(x, y), 0);
      high = max(high, t.rgb);
      low = min(low, t.a);
    }
  fragColor = vec4(high, low);
}
