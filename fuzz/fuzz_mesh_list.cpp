// libFuzzer target for the mesh-list cache files of imported models, which
// show files carry: the input is a file's bytes, held in a buffer exactly as
// long as the file (so the sanitiser catches any read past its end). A file
// the loader's checks refuse is left alone; one they pass is walked the way
// a show uses it: its render model with every mesh's proxies and texture,
// the mesh entries of a placement, rays from above and from the side through
// a turned model and through the show's mesh list, and the extents.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/model/vey_loaded_mesh_list.h"
#include "render/models/k_render_model.h"
#include "render/models/mesh_mmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An owned copy: libFuzzer's buffer is only valid during the call, and the
  // loaded mesh may be kept by the walks below.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const char* reason = nullptr;
  if (mesh::checkMeshList(bytes.get(), size, &reason) != 0) {
    if (!reason || !*reason) std::abort();  // every refusal says why
    return 0;
  }
  auto loaded = std::make_shared<mesh::LoadedMesh>(nullptr, bytes.get(), size);

  std::shared_ptr<RenderModel> model = newRenderModel(loaded);
  if (model->meshes_.size() != loaded->meshCount()) std::abort();
  U_fori turned;
  U_math::quaternionAboutYDegrees(turned, 90);
  U_val entries = model->triangle3dEntries({1, 2, 3}, turned, 2, kRenderModelLit | kRenderModelPolygonOffset, 0.5);
  if (entries.length() != loaded->meshCount()) std::abort();

  const U_dvec3 origins[] = {{0, 1000, 0}, {1000, 0.5, 0.25}, {0.1, -50, 0.2}};
  const U_dvec3 directions[] = {{0, -1, 0}, {-1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    U_dvec3 hit, normal;
    intersectRayWithModel(&hit, &normal, origins[i], directions[i], loaded, U_dvec3::zero(), U_fori::identity(), false);
    intersectRayWithModel(&hit, &normal, origins[i], directions[i], loaded, {5, 0, -5}, turned, true);
  }
  double horizontal = 0, vertical = 0;
  U_dvec3 centre;
  if (meshListExtents(loaded, &horizontal, &vertical, &centre) != 0) std::abort();

  Vey_loadedMeshList meshList(loaded);
  U_dvec3 low, high, hit, normal;
  meshList.bounds(&low, &high);
  meshList.rayTest(&hit, &normal, {0, 1000, 0}, {0, -1, 0}, U_dvec3::zero(), U_fori::identity(), 1.5, true);
  return 0;
}
