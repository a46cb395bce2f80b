// The rail panel's metrics from the script rows: the rails the rows at the
// position use, created in row order from the module types' pin grids, each
// pin counting its rows, racked rows and devices; then the layout.
#include <memory>
#include <string>
#include <vector>

#include "app/addressing/vey_firing_catalogue.h"
#include "app/export/vey_export_rows.h"
#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_rails.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_per_show_settings.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using Vey_layoutCommands::cellText;

namespace {

int32_t intOr(U_map* row, U_symbol* key, int32_t fallback) {
  const U_val v = row->valAtKey(key);
  int32_t out = fallback;
  if (!v.isNumber() || v.intPermissive(&out) != Ok) return fallback;
  return out;
}

}  // namespace

int Vey_siteLayoutGui::computeRailMetrics(Vey_railMetrics* out, double width, double height, double a, double b,
                                          U_array* rows, bool noRows, U_symbol* position,
                                          const Vey_railReading& reading, U_map* racks) {
  out->clear();
  const uint32_t count = noRows || !rows ? 0 : rows->length();
  for (uint32_t i = 0; i < count; ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    // 1. Rows at the position with a pin address.
    if (row->valAtKey(S::position.get()).toSymbol() != position) continue;
    const std::u16string railText = cellText(row, S::railAddress.get());
    const std::u16string pinText = cellText(row, S::pinAddress.get());
    if (railText == u"error" || Vey_exportRows::isBlankText(row->valAtKey(S::pinAddress.get()))) continue;
    // 2. and 3. The module type, and the rail and pin it reads.
    U_symbol* moduleType = Vey_exportRows::moduleTypeOfRow(row, reading.defaultModuleType);
    int32_t railNumber = 0, pin = 0;
    if (!moduleType || reading.read(moduleType, railText.c_str(), pinText.c_str(), &railNumber, &pin) != Ok) continue;
    // 4. The rail of that number, or a new one while there is room.
    Vey_layoutRail* rail = nullptr;
    for (int32_t r = 0; r < out->count_ && !rail; ++r)
      if (out->rails_[r].railNumber_ == railNumber) rail = &out->rails_[r];
    if (!rail) {
      if (out->count_ >= Vey_railMetrics::kMostRails || !reading.catalogue) continue;
      Vey_pinGrid grid;
      int32_t pins = 0;
      const char16_t* rat =
          reading.catalogue->railAddressTemplate(reading.customTemplate, reading.defaultModuleType, moduleType, true);
      reading.catalogue->railNumPinColumnsAndRailNumPinRowsAndRailNumPinsFromRatAndModuleType(
          &grid, &pins, rat, moduleType, reading.customController);
      Vey_layoutRail& slot = out->rails_[out->count_];
      if (pins < 0 || pin >= pins ||
          slot.init(grid.columns, grid.rows, uint32_t(pins), grid.direction, railNumber, railText.c_str(),
                    moduleType) != Ok)
        continue;
      rail = &slot;
      ++out->count_;
    }
    // 5. The pin's use; a rack without a tube is no rack.
    const int32_t tube = intOr(row, S::tube.get(), -1);
    const int32_t rack = tube == -1 ? 0 : intOr(row, S::rack.get(), 0);
    rail->addPinUse(pin, pinText.c_str(), intOr(row, S::numDevices.get(), 1), rack, racks);
  }
  out->layOut(width, height, a, b);
  return Ok;
}

const Vey_firingCatalogue* Vey_siteLayoutGui::railCatalogue() {
  if (catalogue_) return catalogue_;
  if (auto* own = dynamic_cast<Vey_firingCatalogue*>(app_ ? app_->addresser() : nullptr)) return own;
  // The catalogue's tables are shared by every catalogue object: one more
  // costs two references.
  if (!ownCatalogue_) ownCatalogue_ = std::make_unique<Vey_firingCatalogue>();
  return ownCatalogue_.get();
}

void Vey_siteLayoutGui::computeRailPanel(const Vey_siteLayoutViewState& state, Vey_show* show,
                                         const std::vector<Vey_representedPlacedEquipment*>* items) {
  railPanel_ = false;
  const double w = state.viewWidth_ - 20, h = state.viewHeight_ * 0.3 - 30;
  if (state.positionFilter_ == S::vey_allPositions.get() || state.railsHidden_ || !editSession_ || !(w > 0) || !(h > 0))
    return;
  // The show's settings: how rail and pin texts read.
  railReading_ = Vey_railReading();
  railReading_.catalogue = railCatalogue();
  railTemplate_ = U_val();
  const Vey_perShowSettingsRecord* settings = nullptr;
  int settingsCount = 0;
  if (show && show->settings().perShowSettings(&settings, &settingsCount) == Ok && settings) {
    railReading_.defaultModuleType = settings->defaultModuleType;
    railReading_.customController = settings->customModuleControllerType;
    railTemplate_ = settings->customModuleRailAddressTemplate;
    railReading_.customTemplate = railTemplate_.isArray() ? railTemplate_.getArrayZ()->stringBuffer() : nullptr;
  }
  // The racks the show knows: its layout rows' rack numbers.
  U_val racks = U_val::newMap();
  for (const Vey_representedPlacedEquipment* item : items ? *items : std::vector<Vey_representedPlacedEquipment*>())
    if (item) racks.setAtKey(U_val(item->rack), U_val(true));
  if (!rails_) rails_ = std::make_unique<Vey_railMetrics>();
  U_array* rows = buildScriptRows_.isArray() ? buildScriptRows_.getArrayZ() : nullptr;
  computeRailMetrics(rails_.get(), w, h, 100, 10, rows, false, state.positionFilter_, railReading_, racks.getMapZ());
  railPanel_ = true;
}
