// The developer's slider panel over the 3D view: one row per render setting
// named in the render configuration's debug_mouse_sliders map, each with
// its range. A press on a row sets that setting; the two small boxes in the
// bottom-left corner draw every setting at random or give them back to the
// configuration file. Every change is logged, so that a look found by hand
// can be written into the file.
#include <cmath>
#include <random>

#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

bool exposureSetting(U_symbol* name) {
  return name == S::cameraExposureStops_edit.get() || name == S::cameraExposureStops_playback.get();
}

// The range [low high] of a panel entry: false when it is not two numbers.
bool rangeOf(const U_val& range, double* low, double* high) {
  if (!range.isArray() || range.length() != 2) return false;
  return range[0].doublePermissive(low) == Ok && range[1].doublePermissive(high) == Ok && std::isfinite(*low) &&
         std::isfinite(*high);
}

}  // namespace

void Vey_designView::debugSliderPress(const double* localPoint, const double* canvasSize) {
  K_platformApi* platform = app_ ? app_->platform() : nullptr;
  if (!platform) return;
  U_val sliders;
  K_fileProviders::renderConfigSetting(*platform, &sliders, S::base.get(), S::debug_mouse_sliders.get(), U_val());
  if (!sliders.isMap()) return;
  const double w = canvasSize[0], h = canvasSize[1];
  // The rows scale by the width between the margins: a canvas 20 points
  // wide or less has none, and its presses are ignored.
  if (!(w > 20) || !(h > 0)) return;
  const double x = localPoint[0], y = localPoint[1];
  U_map* entries = sliders.getMapZ();
  const uint32_t n = entries->length();
  if (n == 0) return;
  auto logAll = [&] {
    for (U_mapIterator it = entries->begin(); !it.atEnd(); it.next()) {
      const U_val key = it.getKey();
      if (!key.isSymbol() || exposureSetting(key.getSymbolZ())) continue;
      U_val current;
      K_fileProviders::renderConfigSetting(*platform, &current, S::base.get(), key.getSymbolZ(), U_val());
      U_LOG(u"~p ~p", key, current);
    }
  };
  // The corner boxes.
  if (x <= 0.025 * w && y >= 0.975 * h) {
    double now = 0;
    if (platform->nowSeconds(&now) != Ok) now = 0;
    std::mt19937 random(uint32_t(uint64_t(std::floor(now)) * 10000u));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (U_mapIterator it = entries->begin(); !it.atEnd(); it.next()) {
      const U_val key = it.getKey();
      double low = 0, high = 0;
      if (!key.isSymbol() || exposureSetting(key.getSymbolZ()) || !rangeOf(it.getValue(), &low, &high)) continue;
      K_fileProviders::setRenderConfigOverride(*platform, key.getSymbolZ(), U_val(low + unit(random) * (high - low)));
    }
    logAll();
    requestRedraw();
    return;
  }
  if (x <= 0.025 * w && y >= 0.925 * h && y <= 0.95 * h) {
    for (U_mapIterator it = entries->begin(); !it.atEnd(); it.next()) {
      const U_val key = it.getKey();
      if (key.isSymbol() && !exposureSetting(key.getSymbolZ()))
        K_fileProviders::setRenderConfigOverride(*platform, key.getSymbolZ(), U_val());
    }
    logAll();
    requestRedraw();
    return;
  }
  // A row of the panel.
  if (x < 10 || x > w - 10) return;
  const double rowHeight = h * std::min(1.0 / n, 0.05);
  const int64_t row = int64_t(std::floor(y / rowHeight));
  if (row < 0 || row >= int64_t(n)) return;
  U_mapIterator it = entries->begin();
  for (int64_t i = 0; i < row && !it.atEnd(); ++i) it.next();
  if (it.atEnd()) return;
  const U_val key = it.getKey();
  double low = 0, high = 0;
  if (!key.isSymbol() || !rangeOf(it.getValue(), &low, &high)) return;
  const double value = low + (x - 10) / (w - 20) * (high - low);
  U_symbol* name = key.getSymbolZ();
  if (exposureSetting(name)) {
    if (show_) show_->settings().setPerShowSetting(name, U_val(value));
  } else {
    K_fileProviders::setRenderConfigOverride(*platform, name, U_val(value));
  }
  U_LOG(u"new debug slider value: ~p ~p", key, U_val(value));
  requestRedraw();
}
