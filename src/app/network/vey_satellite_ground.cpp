// The satellite ground of a place (see vey_satellite_ground.h).
#include "app/network/vey_satellite_ground.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/model/vey_asset_cache.h"
#include "app/network/vey_download_url.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "k/files/k_safe_save.h"
#include "k/platform/k_folders.h"
#include "k/script/k_operation_slots.h"
#include "render/proxy/k_render_proxy.h"
#include "render/textures/k_model_texture.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/base/u_user_folder.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr uint32_t kLayerBytes = uint32_t(Vey_sceneFunctions::kSide) * Vey_sceneFunctions::kSide * 4;
Vey_sceneFunctions::AppOfObject appOfObject = nullptr;

constexpr int kLevels = Vey_sceneFunctions::kNearestZoom - Vey_sceneFunctions::kFarthestZoom + 1;

std::u16string fileName(int zoom) { return u"staticmap" + U_string::fromUtf8String(std::to_string(zoom)) + u".png"; }

std::u16string settingText(Vey_appApi* app, const char16_t* name) {
  U_val value = app->perMachineSettingValue(U::internSymbol(name));
  const char16_t* text = value.getWcsPermissive();
  return text ? text : u"";
}

}  // namespace

std::u16string Vey_sceneFunctions::mapImageAddress(const std::u16string& base, const std::u16string& place, int zoom,
                                                   const std::u16string& key) {
  std::u16string address = base;
  while (!address.empty() && address.back() == u'/') address.pop_back();
  // A comma separates latitude and longitude and means nothing else in a
  // query value; every other reserved character is written as %XX.
  address += u"/maps/api/staticmap?center=" + U_string::fromUtf8String(Vey_download::percentEncoded(place, ","));
  address += u"&zoom=" + U_string::fromUtf8String(std::to_string(zoom));
  address += u"&size=512x512&maptype=satellite&key=" + U_string::fromUtf8String(Vey_download::percentEncoded(key));
  return address;
}

namespace {

Vey_designView* activeDesignView(Vey_appApi* app) {
  Vey_show* show = app ? app->activeShow() : nullptr;
  Vey_designWindow* window = show ? show->designWindow() : nullptr;
  auto* designWindow = dynamic_cast<Vey_appDesignWindow*>(window);
  return designWindow ? designWindow->view() : nullptr;
}

}  // namespace

int Vey_sceneFunctions::clearGround(Vey_appApi* app) {
  Vey_designView* view = activeDesignView(app);
  if (!view) return 1;
  view->setSatelliteData(U_val());
  return Ok;
}

int Vey_sceneFunctions::groundToLatLong(K_platformApi* platform, Vey_appApi* app, const std::u16string& place) {
  Vey_designView* view = activeDesignView(app);
  if (!view) {
    U_LOG(u"setGroundToLatLong: no design view of an active show");
    return 1;
  }
  U_val data;
  if (fetchSatelliteData(platform, settingText(app, u"satelliteMapServiceAddress"),
                         settingText(app, u"satelliteMapServiceKey"), place, &data) != Ok)
    return 1;
  view->setSatelliteData(data);
  return Ok;
}

int Vey_sceneFunctions::fetchSatelliteData(K_platformApi* platform, const std::u16string& base,
                                           const std::u16string& key, const std::u16string& place, U_val* out) {
  if (base.empty()) {
    U_LOG(u"setGroundToLatLong: no map service address is set");
    return 1;
  }
  if (U::makeFolders(K_folders::inUserFolder(u"temp/asset_cache").toStdString()) != Ok) return 1;
  // Every level is fetched into a file of its own beside the cache first, so
  // that nothing is replaced until all nine decoded.
  std::vector<std::u16string> fetched, targets;
  auto dropFetched = [&fetched] {
    for (const std::u16string& path : fetched) std::remove(U_string::toUtf8String(path.c_str(), path.size()).c_str());
  };
  std::vector<uint8_t> layers;
  layers.reserve(size_t(kLayerBytes) * kLevels);
  for (int zoom = kNearestZoom; zoom >= kFarthestZoom; --zoom) {
    const std::u16string target = Vey_assetCache::pathname(fileName(zoom).c_str()).getWcsPermissive();
    // The decoder goes by the name's extension.
    const std::u16string partial = target.substr(0, target.size() - 4) + u"_download.png";
    fetched.push_back(partial);
    targets.push_back(target);
    if (Vey_download::download_url(platform, mapImageAddress(base, place, zoom, key), partial.c_str()) != Ok) {
      dropFetched();
      return 1;
    }
    std::shared_ptr<ModelTextureImage> image = loadModelTexture(platform, partial.c_str(), 2048);
    if (!image || image->width != kSide || image->height != kSide || image->rgba.size() != kLayerBytes) {
      U_LOG(u"setGroundToLatLong: zoom ~p is not a 512 x 512 image", U_val(zoom));
      dropFetched();
      return 1;
    }
    layers.insert(layers.end(), image->rgba.begin(), image->rgba.end());
  }
  for (size_t i = 0; i < fetched.size(); ++i) {
    if (K_safeSave::replaceFileSafely(platform, fetched[i].c_str(), targets[i].c_str()) != Ok) {
      U_LOG(u"setGroundToLatLong: could not keep ~p", U_val(targets[i].c_str()));
      dropFetched();
      return 1;
    }
  }
  std::shared_ptr<RenderTexture2dArrayProxy> array = newRenderTexture2dArrayProxy(u"google_maps_data");
  array->setData(GL_RGBA8, kSide, kSide, kLevels, GL_RGBA, GL_UNSIGNED_BYTE, uint32_t(layers.size()), layers.data());
  array->wrapS_ = array->wrapT_ = GL_CLAMP_TO_EDGE;
  array->magFilter_ = GL_LINEAR;
  *out = U_val::newMap({S::t.get(), U_val(S::satdata.get()), S::texture_array.get(), U_val(array)});
  return Ok;
}

void Vey_sceneFunctions::setGroundToLatLong(K_platformApi* platform, U_evaluator* ev, U_array* args) {
  U_LOG(u"Vey_sceneFunctions::setGroundToLatLong() ~p", args ? U_val(true, args) : U_val());
  void* object = nullptr;
  U_val first = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  U_val second = args && args->length() > 1 ? args->valAtIndex(1) : U_val();
  const char16_t* place = second.getWcsPermissive();
  bool isApp = first.isMap() && U_map::getObjectPointerOfType(first.getMapZ(), S::corvelApp.get(), &object) == Ok;
  if (!isApp || !object || !place || !place[0]) {
    ev->setValue(U_val(S::error.get()));
    return;
  }
  Vey_appApi* app = appOfObject ? appOfObject(object) : nullptr;
  if (!app) {
    ev->setValue(U_val(S::error.get()));
    return;
  }
  int status = groundToLatLong(platform, app, place);
  ev->setValue(U_val(status == Ok ? S::ok.get() : S::error.get()));
}

void Vey_sceneFunctions::install(AppOfObject appOf) {
  appOfObject = appOf;
  K_operationSlots::fill(K_operationSlots::Slot::setGroundToLatLong, &Vey_sceneFunctions::setGroundToLatLong);
}
