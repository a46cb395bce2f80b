// One point per tile of the source for the reductions: point i stands for
// tile (i mod nx, i / nx), nx = ceil(width / R_accumulate_tile_size), and
// is placed on the single pixel of the 1 x 1 target. The fragment stage
// reduces the tile's texels.
uniform sampler2D uTexture;
uniform int R_accumulate_tile_size;

flat out ivec2 vTileOrigin;

void main() {
  int tile = max(R_accumulate_tile_size, 1);
  ivec2 size = textureSize(uTexture, 0);
  int nx = (size.x + tile - 1) / tile;
  vTileOrigin = ivec2(gl_VertexID % nx, gl_VertexID / nx) * tile;
  gl_PointSize = 1.0;
  gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
