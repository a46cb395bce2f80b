// The text the layout map's tooltips give a script row: its angle in front,
// its size in its typed unit, its part number and its description (the
// part's own where the row has none).
#include <string>

#include "app/addressing/vey_angle_texts.h"
#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_show.h"
#include "k/text/k_number_text.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

std::u16string textOf(const U_val& v) {
  const char16_t* t = v.isDefined() && !v.isNumber() ? v.getWcsPermissive() : nullptr;
  return t ? std::u16string(t) : std::u16string();
}

bool blank(const std::u16string& t) { return t.find_first_not_of(u" \t\r\n") == std::u16string::npos; }

}  // namespace

bool Vey_siteLayoutGui::rowEffectText(U_map* row, int32_t angleFormat, std::u16string* out) const {
  out->clear();
  const U_val partNumber = row ? row->valAtKey(S::partNumber.get()) : U_val();
  const std::u16string number = textOf(partNumber);
  if (number.empty()) return false;
  U_map* parts = buildShow_ ? buildShow_->tables().partNumbersMap() : nullptr;
  U_map* part = parts ? parts->mapAtKey(partNumber) : nullptr;
  double size = 0;
  if (row->valAtKey(S::size.get()).doublePermissive(&size) != Ok && part)
    part->valAtKey(S::size.get()).doublePermissive(&size);
  std::u16string description = textOf(row->valAtKey(S::description.get()));
  if (blank(description) && part) description = textOf(part->valAtKey(S::description.get()));
  char16_t angle[16] = {0};
  if (Vey_functions::formatAngleDegrees(angle, 16, row, false, angleFormat, true) == Ok && angle[0])
    *out = u"(" + std::u16string(angle) + u") ";
  if (size > 0) {
    U_val sizeText(false, K_string::newFormatTypedMicrons(size));
    *out += textOf(sizeText) + u" ";
  }
  *out += number;
  if (!blank(description)) *out += u" " + description;
  return true;
}
