// The diffraction parameters, default rows, wavelengths and the EXR writer.
//
// The parameters come from app/render_config.txt, which people edit while the
// program runs: a key that is missing or of the wrong kind is named to the
// caller instead of stopping the program, so the canvas can show the fault.
#include <tinyexr.h>

#include <cmath>
#include <cstring>

#include "k/files/k_file_val_provider.h"
#include "render/renderer/k_diffraction.h"
#include "u/value/u_symbols.h"

namespace {

// The keys read directly from the base section, in the map's order, with
// the kind each must be of.
enum class Kind { Text, Int, Real, Truth, Number };
struct ParmKey {
  const U_symbolConstant& key;
  Kind kind;
};

const ParmKey kParmKeys[] = {
    {S::R_accumulate_tile_size, Kind::Int},          {S::R_diffraction_tile_size, Kind::Int},
    {S::R_diffraction_pixels_per_step, Kind::Int},   {S::R_diffraction_rotate, Kind::Number},
    {S::R_diffraction_aperture_width, Kind::Number}, {S::R_diffraction_detector_texture_width, Kind::Int},
    {S::R_diffraction_aperture_samples, Kind::Int},  {S::R_diffraction_detector_width, Kind::Number},
    {S::R_diffraction_focal_length, Kind::Number},   {S::R_diffraction_base_wavelength, Kind::Real},
    {S::R_diffraction_wavelength_steps, Kind::Int},  {S::R_diffraction_normalize_wavelength_intensity, Kind::Truth},
    {S::R_diffraction_square_factor, Kind::Number},  {S::R_diffraction_circle_factor, Kind::Number},
    {S::R_diffraction_circle_scale, Kind::Number},
};

bool ofKind(const U_val& value, Kind kind) {
  switch (kind) {
    case Kind::Text: return value.isWcs() || value.isSymbol();
    case Kind::Int: return value.isInt();
    case Kind::Real: return value.isDouble() && std::isfinite(value.getDoubleZ()) && value.getDoubleZ() > 0;
    case Kind::Truth: return value.isBool();
    case Kind::Number: return value.isInt() || (value.isDouble() && std::isfinite(value.getDoubleZ()));
  }
  return false;
}

// Ints that must be at least 1: a tile of 0 samples never ends a row.
bool positive(U_symbol* key) {
  return key == S::R_diffraction_tile_size.get() || key == S::R_diffraction_wavelength_steps.get() ||
         key == S::R_diffraction_aperture_samples.get() || key == S::R_accumulate_tile_size.get();
}

}  // namespace

U_val defaultDetectorRects(int32_t width) {
  U_val rects = U_val::newArray();
  auto add = [&](int32_t y) {
    if (y >= 0 && y <= width - 1 && int32_t(rects.length()) < width)
      rects.push(U_val::newArray(0.0, double(y), double(width), 1.0));
  };
  const int32_t middle = width / 2;
  add(middle);
  for (int32_t k = 1; int32_t(rects.length()) < width && k <= width; ++k) {
    add(middle - k);
    add(middle + k);
  }
  return rects;
}

double diffractionWavelengthFraction(int32_t j, int32_t steps) {
  if (steps > 3) return double(j) / double(steps);
  static const double kFew[3] = {0.8125, 0.5, 0.1875};
  return j >= 0 && j < 3 ? kFew[j] : 0.0;
}

double diffractionWavelength(double base, double fraction) {
  return base + fraction * (base * 1.8205128205128205 - base);
}

double accumulateWavelengthNm(double fraction) { return 390.0 + 320.0 * fraction; }

U_val newDiffractionParms(K_platformApi& platform, std::u16string* fault) {
  U_val config = K_fileProviders::renderConfigValue(platform);
  auto direct = [&](U_symbol* key) { return U_val::access(U_val(), config, {U_val(S::base.get()), U_val(key)}); };

  U_val width = direct(S::R_diffraction_detector_texture_width.get());
  if (!width.isInt() || width.getIntZ() < 1 || width.getIntZ() > kDiffractionMaxDetectorWidth) {
    *fault = u"R_diffraction_detector_texture_width";
    return U_val();
  }
  U_val rects;
  K_fileProviders::renderConfigSetting(platform, &rects, S::base.get(), S::detector_rects.get(), U_val(false));
  if (!rects.isArray()) rects = defaultDetectorRects(width.getIntZ());

  U_val texture = direct(S::diffraction_aperture_texture.get());
  if (!ofKind(texture, Kind::Text)) {
    *fault = u"diffraction_aperture_texture";
    return U_val();
  }
  U_val parms = U_val::newMap();
  U_map* map = parms.getMapZ();
  map->setAtKey(S::detector_rects.get(), rects);
  map->setAtKey(S::aperture_texture_name.get(), texture);
  for (const ParmKey& entry : kParmKeys) {
    U_symbol* key = entry.key.get();
    U_val value = direct(key);
    if (!ofKind(value, entry.kind) || (positive(key) && value.getIntZ() < 1)) {
      *fault = entry.key.name();
      return U_val();
    }
    map->setAtKey(key, value);
  }
  return parms;
}

bool saveFloatImageExr(const std::string& path, int32_t width, int32_t height, const std::vector<float>& rgba,
                       std::string* error) {
  const size_t row = size_t(width) * 4;
  if (width < 1 || height < 1 || rgba.size() < row * size_t(height)) {
    *error = "the image has no pixels or fewer than its size";
    return false;
  }
  // GL gives the bottom row first; the file's first row is the top.
  std::vector<float> flipped(row * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(flipped.data() + size_t(y) * row, rgba.data() + size_t(height - 1 - y) * row, row * sizeof(float));
  const char* message = nullptr;
  int ret = SaveEXR(flipped.data(), width, height, 4, 0, path.c_str(), &message);
  if (ret != TINYEXR_SUCCESS) {
    *error = message ? message : "SaveEXR failed";
    if (message) FreeEXRErrorMessage(message);
    return false;
  }
  return true;
}
