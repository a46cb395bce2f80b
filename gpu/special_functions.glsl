// Complex numbers as vec2 (real, imaginary) and the aperture's shape masks,
// for the diffraction programs.
const float kPi = 3.14159265358979;

vec2 complexMul(vec2 a, vec2 b) { return vec2(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x); }

// e^(i phase).
vec2 complexExp(float phase) { return vec2(cos(phase), sin(phase)); }

float squaredMagnitude(vec2 z) { return dot(z, z); }

// p is the offset from the aperture's centre in units of its width (-0.5 to
// 0.5); scale is the shape's size in the same units.
float circleMask(vec2 p, float scale) { return length(p) <= 0.5 * scale ? 1.0 : 0.0; }
float squareMask(vec2 p, float scale) { return max(abs(p.x), abs(p.y)) <= 0.5 * scale ? 1.0 : 0.0; }

vec2 rotate2d(vec2 p, float radians) {
  float c = cos(radians);
  float s = sin(radians);
  return vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}
