// Random numbers the same on every run and every device: an integer hash of
// a seed and an index (a particle's seed and the draw it needs), so that a
// show renders the same way each time.
uint randomHash(uint x) {
  x ^= x >> 16u;
  x *= 0x7feb352du;
  x ^= x >> 15u;
  x *= 0x846ca68bu;
  x ^= x >> 16u;
  return x;
}

uint randomUint(uint seed, uint index) { return randomHash(seed ^ randomHash(index + 0x9e3779b9u)); }

// In [0, 1): the top 24 bits, exact in a float.
float randomFloat(uint seed, uint index) { return float(randomUint(seed, index) >> 8u) * (1.0 / 16777216.0); }
