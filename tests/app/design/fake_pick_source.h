// A pick source for the 3D view's tests that places every hit exactly: a
// model, the origin figure and the terrain at set distances along the
// pointer ray, or a flat terrain at a set height; none where nothing is
// set. The surface under any point is one height (none answers when unset).
#pragma once

#include <optional>

#include "app/design/vey_view_picks.h"
#include "u/base/u_base.h"

struct FakePickSource : Vey_viewPickSource {
  std::optional<double> model, figure, terrain;
  // A flat terrain at this height, met by rays going down from above it;
  // it takes the place of the terrain distance.
  std::optional<double> terrainHeight;
  int modelSid = 77, modelPart = 7;
  std::optional<double> surface = 0.0;

  int pickModel(int* sid, int* part, U_dvec3* hit, U_dvec3* normal, const U_dvec3& o, const U_dvec3& d) override {
    if (!model) return 1;
    *sid = modelSid;
    *part = modelPart;
    *hit = o + d * *model;
    if (normal) *normal = U_dvec3::up();
    return Ok;
  }
  int pickOriginFigure(U_dvec3* hit, const U_dvec3& o, const U_dvec3& d) override {
    if (!figure) return 1;
    *hit = o + d * *figure;
    return Ok;
  }
  int terrainHit(U_dvec3* hit, U_dvec3* normal, const U_dvec3& o, const U_dvec3& d) override {
    if (terrainHeight) {
      if (!(d.y < 0) || o.y < *terrainHeight) return 1;
      *hit = o + d * ((*terrainHeight - o.y) / d.y);
    } else if (terrain) {
      *hit = o + d * *terrain;
    } else {
      return 1;
    }
    if (normal) *normal = U_dvec3::up();
    return Ok;
  }
  int surfaceHeight(double* h, double, double) override {
    if (!surface) return 1;
    *h = *surface;
    return Ok;
  }
};
