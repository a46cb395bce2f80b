// The tooltip of the tube under the cursor: the size, part number and
// description of the script event racked in it, its tilt in front, in white
// on red when the event does not fit the tube.
#include <string>

#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace Vey_layoutCommands;

namespace {

// The longest tooltip drawn; a longer one is cut at a whole character.
constexpr size_t kMostTooltipUnits = 255;

int32_t intOf(U_map* row, U_symbol* key) {
  int32_t v = -1;
  if (row->valAtKey(key).intPermissive(&v) != Ok) return -1;
  return v;
}

}  // namespace

void Vey_siteLayoutGui::drawTubeTooltip(const Vey_layoutFrame& frame, const U_val& list, int32_t angleFormat) {
  const Vey_siteLayoutViewState& s = viewState_;
  if (s.dragKind_ != 0 || s.hoveredSid_ < 0 || s.hoveredTube_ < 0 || s.hoveredKind_ != 2 || !editSession_) return;
  if (!buildItems_ || !buildEvents_) return;
  // 1. The rack of the hovered layout row.
  int32_t rack = -1;
  for (const Vey_representedPlacedEquipment* item : *buildItems_)
    if (item && item->sid == s.hoveredSid_) rack = item->rack;
  if (rack < 0) return;
  const bool misfit = tubeMisfits(rack, s.hoveredTube_);
  // 2. The first script row in that tube.
  U_map* row = nullptr;
  for (const Vey_representedEvent* e : *buildEvents_) {
    U_map* r = e && e->row.isMap() ? e->row.getMapZ() : nullptr;
    if (!r || r->valAtKey(S::position.get()).toSymbol() != s.positionFilter_) continue;
    if (intOf(r, S::rack.get()) != rack || intOf(r, S::tube.get()) != s.hoveredTube_) continue;
    row = r;
    break;
  }
  if (!row) return;
  // 3.
  std::u16string shown;
  if (!rowEffectText(row, angleFormat, &shown)) return;
  // 4.
  add(list, S::textColor.get(), {colour(misfit ? 0xFFFFFF : 0)});
  add(list, S::fillColor.get(), {colour(misfit ? 0xFFFF0000 : 0xFFF0D060)});
  add(list, S::fontSize.get(), {U_val(10)});
  add(list, S::strokeColor.get(), {U_val(S::transparent.get())});
  add(list, S::textWithBackground.get(),
      {U_val((s.hoveredPoint_.x - frame.left) * frame.ppm + 5), U_val((s.hoveredPoint_.y - frame.top) * frame.ppm - 6),
       text(cutAtWholeCharacter(shown, kMostTooltipUnits))});
}
