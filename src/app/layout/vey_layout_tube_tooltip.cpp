// The tooltip of the tube under the cursor: the size, part number and
// description of the script event racked in it, its tilt in front, in white
// on red when the event does not fit the tube.
#include <string>

#include "app/addressing/vey_angle_texts.h"
#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "k/text/k_number_text.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace Vey_layoutCommands;

namespace {

// The longest tooltip drawn; a longer one is cut at a whole character.
constexpr size_t kMostTooltipUnits = 255;

std::u16string textOf(const U_val& v) {
  const char16_t* t = v.isDefined() && !v.isNumber() ? v.getWcsPermissive() : nullptr;
  return t ? std::u16string(t) : std::u16string();
}

bool blank(const std::u16string& t) { return t.find_first_not_of(u" \t\r\n") == std::u16string::npos; }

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
  const U_val partNumber = row->valAtKey(S::partNumber.get());
  const std::u16string number = textOf(partNumber);
  if (number.empty()) return;
  // 3. The text, from the part where the row has no size or description.
  U_map* parts = buildShow_ ? buildShow_->partNumbersMap() : nullptr;
  U_map* part = parts ? parts->mapAtKey(partNumber) : nullptr;
  double size = 0;
  if (row->valAtKey(S::size.get()).doublePermissive(&size) != Ok && part)
    part->valAtKey(S::size.get()).doublePermissive(&size);
  std::u16string description = textOf(row->valAtKey(S::description.get()));
  if (blank(description) && part) description = textOf(part->valAtKey(S::description.get()));
  std::u16string shown;
  char16_t angle[16] = {0};
  if (Vey_functions::formatAngleDegrees(angle, 16, row, false, angleFormat, true) == Ok && angle[0])
    shown = u"(" + std::u16string(angle) + u") ";
  if (size > 0) {
    U_val sizeText(false, K_string::newFormatTypedMicrons(size));
    shown += textOf(sizeText) + u" ";
  }
  shown += number;
  if (!blank(description)) shown += u" " + description;
  // 4.
  add(list, S::textColor.get(), {colour(misfit ? 0xFFFFFF : 0)});
  add(list, S::fillColor.get(), {colour(misfit ? 0xFFFF0000 : 0xFFF0D060)});
  add(list, S::fontSize.get(), {U_val(10)});
  add(list, S::strokeColor.get(), {U_val(S::transparent.get())});
  add(list, S::textWithBackground.get(),
      {U_val((s.hoveredPoint_.x - frame.left) * frame.ppm + 5), U_val((s.hoveredPoint_.y - frame.top) * frame.ppm - 6),
       text(cutAtWholeCharacter(shown, kMostTooltipUnits))});
}
