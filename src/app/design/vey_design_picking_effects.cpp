// The effect under the pointer, from the pick records the trajectory pass
// leaves: a burst point near the pointer, else a flight line near it. Of
// several, a selected one that is really hit wins, then the nearer to the
// eye; a near miss never beats a hit.
#include <cmath>

#include "app/design/vey_design_picking.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "u/base/u_base.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Screen distances in the records' units: a candidate lies within
// kNear of the pointer, a hit within kHit.
constexpr double kNear = 8;
constexpr double kHit = 4;

struct Candidate {
  const Vey_trajectoryPickRecord* record = nullptr;
  int32_t part = 0;
  U_dvec3 point;
  double fraction = 0;
  double screen = 0;
  double eye = 0;
  bool hit() const { return screen < kHit; }
  bool selected() const { return record->selected; }
};

// The three replacement rules of a candidate against the best so far.
bool replaces(const Candidate& c, const Candidate& b) {
  if (c.selected() && c.hit() && (c.eye <= b.eye || !b.selected())) return true;
  if (!b.selected() && c.eye <= b.eye) return c.hit() || !b.hit();
  if (c.hit()) return !b.hit();
  return !b.hit() && c.eye <= b.eye;
}

U_dvec3 vec(const double* p) { return {p[0], p[1], p[2]}; }

}  // namespace

int Vey_designPicking::pickEffectIn(const std::vector<Vey_trajectoryPickRecord>& records, Vey_viewPick* out,
                                    const double* pointer) {
  if (!pointer || !out) return 1;
  const glm::dvec2 q(pointer[0], pointer[1]);
  Candidate best;
  for (const Vey_trajectoryPickRecord& r : records) {
    if (!r.valid) continue;
    Candidate c;
    c.record = &r;
    const glm::dvec2 top(r.topScreen[0], r.topScreen[1]), launch(r.launchScreen[0], r.launchScreen[1]);
    const double burst = std::hypot(q.x - top.x, q.y - top.y);
    if (burst < kNear) {
      c.part = 1;
      c.point = vec(r.topPoint);
      c.screen = burst;
      c.eye = r.topDistance;
    } else {
      const U_dvec3 from = vec(r.launchPoint), to = vec(r.topPoint);
      if (!((to - from).length() > 1) || !(std::hypot(top.x - launch.x, top.y - launch.y) > kNear)) continue;
      double t = 0;
      const double d = U_math::distanceToLineSegment(t, launch, top, q);
      if (!(d < kNear)) continue;
      c.part = 2;
      c.fraction = t;
      c.point = from + (to - from) * t;
      c.screen = d;
      c.eye = (c.point - view_.frameEyePoint()).length();
    }
    if (!best.record || replaces(c, best)) best = c;
  }
  if (!best.record || !show_) return 1;
  Vey_representedEvent* event = nullptr;
  int generation = 0;
  if (show_->representedEventBySid(best.record->sid, &event, &generation) != Ok || !event) return 1;
  *out = Vey_viewPick();
  out->kind = Vey_viewPick::Effect;
  out->sid = event->sid;
  out->hitPoint = best.point;
  out->effectItem = event;
  out->effectPart = best.part;
  out->effectLineFraction = best.fraction;
  out->effectGroup = event->group;
  out->effectChain = event->chainRef;
  if (event->partNumber && event->row.isMap()) {
    U_map* part = nullptr;
    // Parts keep their descriptions as texts or symbols.
    const U_val description = show_->parts().partRowOfRow(event->row.getMapZ(), &part) == Ok && part
                                  ? part->valAtKey(S::description.get())
                                  : U_val();
    const char16_t* text = description.isDefined() ? description.getWcsPermissive() : nullptr;
    if (text) out->effectDescription = U::internSymbol(text);
  }
  return Ok;
}

int Vey_designPicking::pickEffect(int32_t* outSid, U_symbol** outDescription, int32_t* outPart, U_dvec3* outPoint,
                                  U_symbol** outGroup, int32_t* outChain, const double* pointer) {
  Vey_viewPick pick;
  if (pickEffectIn(view_.trajectories().picks(), &pick, pointer) != Ok) return 1;
  if (outSid) *outSid = pick.sid;
  if (outDescription) *outDescription = pick.effectDescription;
  if (outPart) *outPart = pick.effectPart;
  if (outPoint) *outPoint = pick.hitPoint;
  if (outGroup) *outGroup = pick.effectGroup;
  if (outChain) *outChain = pick.effectChain;
  return Ok;
}
