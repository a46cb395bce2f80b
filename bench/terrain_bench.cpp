// Times terrain editing: 50 bumps, 20 flattenings and 10 waters of mixed
// radii and heights applied to a new mesh (in a fixed interleaved order, with
// repeatable parameters), then 1,000 heightAt queries over the edited site.
// Prints the vertex count reached, the milliseconds per operation (median and
// largest) and the microseconds per query. Targets at that size: a median
// modify within 20 ms and none above 100 ms, a query within 1 ms.
//   terrain_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "render/terrain/terrain_mesh.h"

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  TerrainMeshRef mesh = TerrainMeshRef::adopt(new TerrainMesh(20));
  std::mt19937 random(127);
  auto uniform = [&random](int low, int high) { return low + int(random() % uint32_t(high - low + 1)); };
  // Five bumps, two flattenings and one water, ten times over.
  const int pattern[] = {kTerrainBump,  kTerrainBump, kTerrainFlatten, kTerrainBump,
                         kTerrainWater, kTerrainBump, kTerrainFlatten, kTerrainBump};
  std::vector<double> times;
  for (int round = 0; round < 10; ++round) {
    for (int kind : pattern) {
      const int radius = uniform(0, 3) == 0 ? uniform(1000, 4000) : uniform(30, 600);
      const int x = uniform(-6000, 6000), z = uniform(-6000, 6000);
      const double height = kind == kTerrainWater ? 0 : uniform(-500, 4000) / 100.0;
      const auto start = std::chrono::steady_clock::now();
      if (mesh->modify(x, z, height, radius, kind) != 0) {
        std::fprintf(stderr, "modify refused\n");
        return 1;
      }
      times.push_back(msSince(start));
    }
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  const double median = (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;

  double sink = 0;
  const auto queries = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) {
    double height = 0, normal[3];
    if (mesh->heightAt(&height, normal, uniform(-8000, 8000), uniform(-8000, 8000)) == 0) sink += height;
  }
  const double microsPerQuery = msSince(queries) * 1000.0 / 1000;

  std::printf("operations            %zu (50 bumps, 20 flattenings, 10 waters)\n", times.size());
  std::printf("vertices              %zu\n", mesh->vertices().size());
  std::printf("triangles             %zu\n", mesh->triangles().size());
  std::printf("modify median         %.3f ms\n", median);
  std::printf("modify largest        %.3f ms\n", sorted.back());
  std::printf("heightAt              %.3f us per query (the first rebuilds the render data)\n", microsPerQuery);
  std::printf("(height sum %.3f)\n", sink);
  return 0;
}
