// The tooltip of the rail pin under the cursor: one line per script row on
// the pin, the rows not placed in a rack (white on red) above the racked
// ones (black on yellow), the last line just above the hovered cell.
#include <string>
#include <vector>

#include "app/export/vey_export_rows.h"
#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_rails.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace Vey_layoutCommands;

namespace {

// The longest line drawn; a longer one is cut at a whole character.
constexpr size_t kMostLineUnits = 255;
constexpr double kLineStep = 15;

bool hasNumber(U_map* row, U_symbol* key) {
  int32_t v = -1;
  return row->valAtKey(key).isNumber() && row->valAtKey(key).intPermissive(&v) == Ok && v != -1;
}

}  // namespace

void Vey_siteLayoutGui::drawPinTooltip(const Vey_layoutFrame& frame, const U_val& list, int32_t angleFormat) {
  (void)frame;
  const Vey_siteLayoutViewState& s = viewState_;
  if (!editSession_ || s.dragKind_ != 0 || s.hoveredKind_ != 6 || s.hoveredRail_ == -1 || s.hoveredPin_ == -1) return;
  U_array* rows = buildScriptRows_.isArray() ? buildScriptRows_.getArrayZ() : nullptr;
  if (!rows) return;
  // 1. and 2. The rows on the hovered pin, in table order.
  std::vector<std::u16string> unracked, racked;
  const U_val unrackedName = localized(u"||Unracked");
  const char16_t* unrackedText = unrackedName.getWcsPermissive();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row || row->valAtKey(S::position.get()).toSymbol() != s.positionFilter_) continue;
    if (Vey_exportRows::isBlankText(row->valAtKey(S::pinAddress.get()))) continue;
    U_symbol* moduleType = Vey_exportRows::moduleTypeOfRow(row, railReading_.defaultModuleType);
    int32_t rail = 0, pin = 0;
    const std::u16string railText = cellText(row, S::railAddress.get()), pinText = cellText(row, S::pinAddress.get());
    if (!moduleType || railReading_.read(moduleType, railText.c_str(), pinText.c_str(), &rail, &pin) != Ok) continue;
    if (rail != s.hoveredRail_ || pin != s.hoveredPin_) continue;
    std::u16string line;
    // A row without a part number leaves the pin without a tooltip.
    if (!rowEffectText(row, angleFormat, &line)) return;
    if (hasNumber(row, S::rack.get()) && hasNumber(row, S::tube.get())) {
      racked.push_back(cutAtWholeCharacter(line, kMostLineUnits));
    } else {
      line += u" ";
      line += unrackedText ? unrackedText : u"";
      unracked.push_back(cutAtWholeCharacter(line, kMostLineUnits));
    }
  }
  const size_t n = unracked.size() + racked.size();
  if (n == 0) return;
  // 3.
  add(list, S::fontSize.get(), {U_val(10)});
  add(list, S::strokeColor.get(), {U_val(S::transparent.get())});
  const double x = s.hoveredPinPoint_.x + 5, y = s.hoveredPinPoint_.y - 6;
  size_t k = 0;
  auto emit = [&](const std::vector<std::u16string>& lines, uint32_t textColour, uint32_t fill) {
    if (lines.empty()) return;
    add(list, S::textColor.get(), {colour(textColour)});
    add(list, S::fillColor.get(), {colour(fill)});
    for (const std::u16string& line : lines) {
      add(list, S::textWithBackground.get(), {U_val(x), U_val(y - double(n - 1 - k) * kLineStep), text(line)});
      ++k;
    }
  };
  emit(unracked, 0xFFFFFF, 0xFFFF0000);
  emit(racked, 0, 0xFFF0D060);
}
