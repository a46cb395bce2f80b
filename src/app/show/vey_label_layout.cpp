// Label measurements and label design read from a blueprint's arrays.
#include "app/show/vey_label_layout.h"

#include <cmath>

#include "app/show/vey_edit_session_api.h"
#include "u/text/u_char.h"
#include "u/value/u_symbols.h"

namespace {

// The symbol of the list whose name equals the text ignoring ASCII case.
U_symbol* matchIgnoringCase(U_symbol* wanted, const std::vector<U_symbol*>& candidates) {
  if (!wanted) return nullptr;
  // The candidate is returned rather than the wanted symbol, so callers get the list's own
  // spelling; of two candidates that differ only in case, the earlier wins.
  for (U_symbol* c : candidates)
    if (c && U_char::wcsCaseCompareAscii(c->name_, wanted->name_) == 0) return c;
  return nullptr;
}

}  // namespace

Vey_labelMeasurements readLabelMeasurements(U_array* measurements) {
  const std::vector<Vey_blueprintData::LabelMeasurement>& table = Vey_blueprintData::labelMeasurements();
  Vey_labelMeasurements out;
  for (size_t i = 0; i < table.size(); ++i) {
    const Vey_blueprintData::LabelMeasurement& m = table[i];
    // The default passes through the same rounding and clamping as a user's value, because only v
    // is replaced below.
    double v = m.defaultValue;
    U_val entry = measurements && i < measurements->length() ? measurements->valAtIndex(uint32_t(i)) : U_val();
    if (entry.isNumber()) {
      double d = entry.isInt() ? double(entry.getIntZ()) : entry.getDoubleZ();
      // NaN or an infinity would spread through every layout computed
      // from it.
      if (std::isfinite(d)) v = d;
    }
    // Rounding comes before the clamp so that the bounds have the last word: 2.5 becomes 3, and an
    // upper bound of 2 would then bring it down to 2.
    if (m.integer) v = std::floor(v + 0.5);
    out.values[i] = v < m.min ? m.min : v > m.max ? m.max : v;
  }
  return out;
}

Vey_labelDesign readLabelDesign(Vey_editSessionApi* session, U_array* design) {
  std::vector<U_symbol*> properties{S::blank.get()};
  if (session) {
    U_array* keys = session->table()->newColumnKeysCopy();
    for (uint32_t i = 0; keys && i < keys->length(); ++i) properties.push_back(keys->symbolAtIndexZ(i));
    U_array::release(keys);
  }
  std::vector<U_symbol*> styles;
  U_array* styleChoices = Vey_blueprintData::labelStyles();
  // The first item of each choice is its key. The first style is also the fallback below, so the
  // style list must not be empty.
  for (uint32_t i = 0; i < styleChoices->length(); ++i)
    styles.push_back(styleChoices->arrayAtIndexZ(i)->symbolAtIndexZ(0));
  Vey_labelDesign out;
  for (int f = 0; f < kNumLabelFields; ++f) {
    // Entries come in pairs: field 3 reads its property at 6 and its style at 7. Each index is
    // checked on its own, so a list of 7 items still gives field 3 its property, with the default
    // style.
    uint32_t at = uint32_t(2 * f);
    U_symbol* property = design && at < design->length() ? design->symbolAtIndexZ(at) : nullptr;
    U_symbol* style = design && at + 1 < design->length() ? design->symbolAtIndexZ(at + 1) : nullptr;
    out.properties[size_t(f)] = matchIgnoringCase(property, properties);
    if (!out.properties[size_t(f)]) out.properties[size_t(f)] = S::blank.get();
    out.styles[size_t(f)] = matchIgnoringCase(style, styles);
    if (!out.styles[size_t(f)]) out.styles[size_t(f)] = styles.front();
  }
  return out;
}
