// The Fraunhofer propagation of one source tile of aperture samples onto the
// detector pixels of the viewport: each sample's amplitude (the aperture
// image's red, shaped by the square and circle masks) with the phase
// 2 pi (x_a . x_d) / (lambda f), summed over the tile and added into the
// target by the blending as (real, imaginary). The amplitudes are divided
// by the number of samples, so an open aperture gives 1 at the centre.
uniform sampler2D uApertureTexture;
uniform float uDiffractionWavelength;
uniform vec4 uDetectorRect;
uniform float uSrcTileId;
uniform float R_diffraction_tile_size;
uniform float R_diffraction_aperture_samples;
uniform float R_diffraction_detector_texture_width;
uniform float R_diffraction_aperture_width;
uniform float R_diffraction_detector_width;
uniform float R_diffraction_focal_length;
uniform float R_diffraction_rotate;
uniform float R_diffraction_square_factor;
uniform float R_diffraction_circle_factor;
uniform float R_diffraction_circle_scale;

out vec4 fragColor;

void main() {
  int tile = max(int(R_diffraction_tile_size), 1);
  int samples = max(int(R_diffraction_aperture_samples), 1);
  int tilesPerSide = (samples + tile - 1) / tile;
  int id = int(uSrcTileId + 0.5);
  ivec2 origin = ivec2(id % tilesPerSide, id / tilesPerSide) * tile;
  ivec2 end = min(origin + ivec2(tile), ivec2(samples));

  float detectorTexels = max(R_diffraction_detector_texture_width, 1.0);
  vec2 detector = (gl_FragCoord.xy / detectorTexels - 0.5) * R_diffraction_detector_width;
  float k = 2.0 * kPi / (uDiffractionWavelength * R_diffraction_focal_length);

  vec2 field = vec2(0.0);
  for (int y = origin.y; y < end.y; ++y) {
    for (int x = origin.x; x < end.x; ++x) {
      vec2 unit = (vec2(x, y) + 0.5) / float(samples) - 0.5;
      vec2 turned = rotate2d(unit, R_diffraction_rotate);
      float shape = R_diffraction_square_factor * squareMask(turned, R_diffraction_circle_scale) +
                    R_diffraction_circle_factor * circleMask(turned, R_diffraction_circle_scale);
      float amplitude = texture(uApertureTexture, turned + 0.5).r * shape;
      vec2 aperture = unit * R_diffraction_aperture_width;
      field += amplitude * complexExp(-k * dot(aperture, detector));
    }
  }
  fragColor = vec4(field / float(samples * samples), 0.0, 0.0);
}
