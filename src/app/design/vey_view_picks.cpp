// The view's pick source over a show: its represented models, its default
// model standing for the origin figure, its terrain mesh and its surface.
#include "app/design/vey_view_picks.h"

#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "render/terrain/terrain_mesh.h"
#include "u/base/u_base.h"

// Passes the view's ray and height questions on to the show, looking up the models, the terrain
// and the settings again at each call, so a change in the show counts from the next pick. Without
// a show each method answers 1, the same as a miss, and leaves its outputs unwritten.
int Vey_showPickSource::pickModel(int* outSid, int* outPart, U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin,
                                  const U_dvec3& direction) {
  if (!show_) return 1;
  const std::vector<Vey_representedModel*>* models = nullptr;
  int generation = 0;
  if (show_->representedModels(&models, &generation) != Ok || !models) return 1;
  return show_->modelSurfaceUnderRay(outSid, outPart, outHit, outNormal, origin, direction, models, true);
}

int Vey_showPickSource::pickOriginFigure(U_dvec3* outHit, const U_dvec3& origin, const U_dvec3& direction) {
  // Tested at each pick, so a figure that is not drawn cannot be hit.
  if (!show_ || !show_->settings().drawOriginMan()) return 1;
  return show_->defaultModelHit(outHit, nullptr, origin, direction);
}

int Vey_showPickSource::terrainHit(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin,
                                   const U_dvec3& direction) {
  TerrainMesh* terrain = show_ ? show_->terrain() : nullptr;
  if (!terrain) return 1;
  return terrain->intersectRay(outHit, outNormal, origin, direction);
}

int Vey_showPickSource::surfaceHeight(double* outHeight, double x, double z) {
  if (!show_) return 1;
  const std::vector<Vey_representedModel*>* models = nullptr;
  int generation = 0;
  // The status is not read here, whereas pickModel ends on a failure: a height can come from the
  // ground alone.
  show_->representedModels(&models, &generation);
  return show_->surfaceHeightAt(outHeight, nullptr, x, z, false, false, models, true);
}
