// The sum of one tile's texels (those inside the source), added into the
// target by the blending.
uniform sampler2D uTexture;
uniform int R_accumulate_tile_size;

flat in ivec2 vTileOrigin;
out vec4 fragColor;

void main() {
  int tile = max(R_accumulate_tile_size, 1);
  ivec2 size = textureSize(uTexture, 0);
  ivec2 end = min(vTileOrigin + ivec2(tile), size);
  vec4 sum = vec4(0.0);
  for (int y = vTileOrigin.y; y < end.y; ++y)
    for (int x = vTileOrigin.x; x < end.x; ++x) sum += texelFetch(uTexture, ivec2(x, y), 0);
  fragColor = sum;
}
