// Derived columns of the parts, racks and script tables.
#include "app/addressing/vey_derived_columns.h"

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/addressing/racks/vey_rack_layout.h"
#include "app/addressing/vey_angle_texts.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "k/text/k_ranges.h"
#include "u/math/u_math.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

constexpr int kTubeSlots = 100;
constexpr size_t kFullAddressMax = 29;

U_val argAt(U_array* args, uint32_t i) { return args && i < args->length() ? args->valAtIndex(i) : U_val(); }
U_map* mapArg(U_array* args, uint32_t i) { return Vey_racks::mapOrNull(argAt(args, i)); }
U_array* arrayArg(U_array* args, uint32_t i) { return Vey_racks::arrayOrNull(argAt(args, i)); }
U_map* rowAt(U_array* rows, uint32_t i) { return Vey_racks::mapOrNull(rows->valAtIndex(i)); }

bool intAt(U_map* row, U_symbol* key, int32_t* out) { return row && row->valAtKey(key).intStrict(out) == Ok; }
int32_t intOr0(U_map* row, U_symbol* key) {
  int32_t x = 0;
  if (row) row->intAtKeyPermissive(key, &x);
  return x;
}
double doubleOr0(U_map* row, U_symbol* key) {
  double x = 0;
  if (row) row->doubleAtKeyPermissive(key, &x);
  return x;
}
bool isKey(const U_val& v) { return v.isDefined() && U_map::isValidKey(v); }
bool settingFlag(U_map* settings, U_symbol* name, bool fallback) {
  U_val v = settingValue(settings, name);
  return v.isDefined() ? v.isTruthy() : fallback;
}
void copyKey(U_map* to, U_map* from, U_symbol* key) { to->setAtKey(key, from->valAtKey(key)); }
void clearKeys(U_map* row, std::initializer_list<U_symbol*> keys) {
  for (U_symbol* key : keys) row->setAtKey(key, U_val());
}
const char16_t* textAt(U_map* row, U_symbol* key) {
  U_val v = row ? row->valAtKey(key) : U_val();
  return v.isWcs() || v.isArray() ? v.getWcsPermissive() : nullptr;
}
bool sameText(const char16_t* a, const char16_t* b) {
  return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

// ---- Racks ----------------------------------------------------------------------

// What the script rows say about one rack.
struct RackUse {
  int32_t rows = 0;
  std::vector<std::u16string> railAddresses;
  U_val distinctAddressRows = U_val::newArray();
  U_val tubes[kTubeSlots];
  int highestTube = -1;
};

void noteScriptRow(std::map<int32_t, RackUse>* racks, U_map* row) {
  int32_t rack = 0;
  if (!intAt(row, S::rack.get(), &rack)) return;
  RackUse& use = (*racks)[rack];
  if (const char16_t* rail = textAt(row, S::railAddress.get())) {
    bool seen = false;
    for (const std::u16string& r : use.railAddresses) seen = seen || r == rail;
    if (!seen) {
      use.railAddresses.emplace_back(rail);
      use.distinctAddressRows.push(U_val(row));
    }
  }
  ++use.rows;
  int32_t tube = -1;
  if (!intAt(row, S::tube.get(), &tube) || tube < 0 || tube >= kTubeSlots) return;
  U_val& slot = use.tubes[tube];
  use.highestTube = std::max(use.highestTube, tube);
  if (slot.isUndefined()) {
    slot = U_val(row);
  } else if (slot.isMap()) {
    U_map* held = slot.getMapZ();
    if (!sameText(textAt(held, S::pinAddress.get()), textAt(row, S::pinAddress.get())) ||
        !sameText(textAt(held, S::railAddress.get()), textAt(row, S::railAddress.get())))
      slot = U_val(S::multipleDevices.get());
  }
}

void extendRackRow(U_map* row, U_map* parts, const std::map<int32_t, RackUse>& racks, U_map* clusters, U_map* flags,
                   int format) {
  U_map* part = nullptr;
  if (partRowOfRow(&part, row, parts) == Ok) {
    row->setAtKey(S::quantity.get(), U_val(1));
    for (U_symbol* key : {S::size.get(), S::numTubes.get(), S::description.get(), S::vdl.get(), S::rackType.get(),
                          S::category.get(), S::customPartField.get()})
      copyKey(row, part, key);
  } else {
    clearKeys(row, {S::size.get(), S::numTubes.get(), S::description.get(), S::category.get(), S::rackType.get(),
                    S::customPartField.get()});
  }
  row->setAtKey(S::angleGraphicsHpr.get(),
                angleGraphicsHprFromStandardAngle(row->valAtKey(S::rackAngle.get()), format, false));
  int32_t rack = 0;
  if (!intAt(row, S::rack.get(), &rack)) {
    row->setAtKey(S::usedTubes.get(), U_val(0));
    clearKeys(row, {S::tubeAddresses.get(), S::railAddress.get(), S::clusterRef.get()});
    return;
  }
  row->setAtKey(S::clusterRef.get(), clusters ? clusters->valAtKey(U_val(rack)) : U_val());
  auto found = racks.find(rack);
  const RackUse* use = found == racks.end() ? nullptr : &found->second;
  row->setAtKey(S::usedTubes.get(), U_val(use ? use->rows : 0));
  if (!use || use->highestTube < 0) {
    row->setAtKey(S::tubeAddresses.get(), U_val());
  } else {
    // Every tube of the rack, or up to the highest one used.
    int32_t count = std::min(kTubeSlots, std::max(use->highestTube + 1, intOr0(row, S::numTubes.get())));
    U_val tubes = U_val::newArray();
    for (int32_t t = 0; t < count; ++t) tubes.push(use->tubes[t]);
    row->setAtKey(S::tubeAddresses.get(), formatTubeAddressList(tubes.getArrayZ()));
  }
  U_array* distinct = use ? use->distinctAddressRows.getArrayZ() : nullptr;
  if (!distinct || distinct->length() == 0) {
    row->setAtKey(S::railAddress.get(), U_val());
  } else if (distinct->length() == 1) {
    row->setAtKey(S::railAddress.get(), rowAt(distinct, 0)->valAtKey(S::railAddress.get()));
  } else {
    bool hex = moduleTypeFlagOfRow(flags, rowAt(distinct, 0));
    row->setAtKey(S::railAddress.get(), K_string::rangifyRowsOptionalStringy(distinct, 0, distinct->length(),
                                                                             U_val(S::railAddress.get()), hex));
  }
}

// ---- Script rows --------------------------------------------------------------------

// The part's facts copied into an event row; the internal delay taken. The
// duration and the number of devices are the row's own columns too: a row
// that holds one keeps it (a flame burning 600 ms of its part's 3500, a
// flame unit firing no device), the part only fills in what the row lacks.
int32_t copyPartFacts(U_map* row, U_map* parts, bool perShell) {
  U_map* part = nullptr;
  const bool ownDevices = row->valAtKey(S::numDevices.get()).isDefined();
  if (partRowOfRow(&part, row, parts) != Ok) {
    clearKeys(row, {S::internalDelay.get(), S::size.get(), S::partType.get(), S::category.get(),
                    S::customPartField.get(), S::manufacturer.get(), S::stdLocation.get(), S::stdPrice.get()});
    if (!ownDevices) row->setAtKey(S::numDevices.get(), U_val(0));
    return 0;
  }
  for (U_symbol* key : {S::internalDelay.get(), S::description.get(), S::size.get(), S::partType.get(),
                        S::category.get(), S::customPartField.get(), S::manufacturer.get(), S::stdLocation.get()})
    copyKey(row, part, key);
  double price = 0;
  row->setAtKey(S::stdPrice.get(), unitPriceOfPart(&price, part, perShell) == Ok ? U_val(price) : U_val());
  U_symbol* partType = part->symbolAtKey(S::partType.get());
  int32_t chain = 0;
  const bool unchained = !row->containsKey(S::chainRef.get()) || (intAt(row, S::chainRef.get(), &chain) && chain == 0);
  if (partType != S::other_effect.get() && partType != S::not_an_effect.get() && unchained &&
      !row->valAtKey(S::duration.get()).isDefined())
    copyKey(row, part, S::duration.get());
  int32_t devices = 1;
  const bool noDevices = part->intAtKeyPermissive(S::numDevices.get(), &devices) == Ok && devices == 0;
  if (!ownDevices) row->setAtKey(S::numDevices.get(), U_val(noDevices ? 0 : 1));
  return intOr0(part, S::internalDelay.get());
}

void setTimes(U_map* row, int32_t delay, U_map* fireTimes) {
  int32_t chain = 0, actionTime = 0;
  const bool hasTime = row->intAtKeyPermissive(S::actionTime.get(), &actionTime) == Ok;
  if (!intAt(row, S::chainRef.get(), &chain)) {
    int64_t t = hasTime ? int64_t(actionTime) - delay - intOr0(row, S::externalDelay.get()) : 0;
    row->setAtKey(S::eventTime.get(), U_val(int32_t(std::max<int64_t>(t, 0))));
    return;
  }
  int32_t fire = 0;
  if (fireTimes) fireTimes->intAtKeyPermissive(chain, &fire);
  row->setAtKey(S::eventTime.get(), U_val(fire));
  if (hasTime)
    row->setAtKey(S::externalDelay.get(), U_val(int32_t(std::max<int64_t>(int64_t(actionTime) - fire - delay, 0))));
}

void setAngles(U_map* row, int format) {
  double pan = doubleOr0(row, S::pan.get()), tilt = doubleOr0(row, S::tilt.get());
  row->setAtKey(S::straightUp.get(), U_val(tilt == 0));
  double pitch = 0, roll = 0;
  if (U_math::pitchRollDegreesFromPanTiltDegrees(pitch, roll, pan, tilt) == Ok &&
      (std::fabs(pitch) > 1e-6 || std::fabs(roll) > 1e-6)) {
    row->setAtKey(S::pitch.get(), U_val(U_string::convertAngleFromFormat(pitch, format)));
    row->setAtKey(S::roll.get(), U_val(U_string::convertAngleFromFormat(roll, format)));
  } else {
    clearKeys(row, {S::pitch.get(), S::roll.get()});
  }
  row->setAtKey(S::angleGraphics.get(), angleGraphicsFromStandardAngleRoll(-tilt, format, true));
}

}  // namespace

// ---- Supporting functions -------------------------------------------------------------

U_val keywordArgument(U_array* args, U_symbol* keyword) {
  for (uint32_t i = 0; args && i + 1 < args->length(); ++i) {
    U_val v = args->valAtIndex(i);
    if (v.isSymbol() && v.getSymbolZ() == keyword) return args->valAtIndex(i + 1);
  }
  return U_val();
}

U_val settingValue(U_map* settings, U_symbol* name) {
  if (!settings) return U_val();
  U_val v = settings->valAtKey(name);
  return v.isMap() ? v.getMapZ()->valAtKey(S::settingValue.get()) : v;
}

int angleFormatOfSettings(U_map* showSettings) {
  int code = 3;
  U_string::angleFormatFromSymbol(&code, settingValue(showSettings, S::angleFormat.get()));
  return code;
}

void addShowModuleTypeFlags(U_map* flags, U_map* showSettings) {
  if (!flags || !showSettings) return;
  U_val custom = settingValue(showSettings, S::customModuleRailAddressTemplate.get());
  const char16_t* text = custom.isWcs() || custom.isArray() ? custom.getWcsPermissive() : nullptr;
  flags->setAtKey(S::custom_module.get(),
                  U_val(text && std::u16string_view(text).find(u'$') != std::u16string_view::npos));
  U_val defaultType = settingValue(showSettings, S::defaultModuleType.get());
  flags->setAtKey(S::defaultModuleType.get(), U_val(isKey(defaultType) && flags->boolAtKey(defaultType)));
}

bool moduleTypeFlagOfRow(U_map* flags, U_map* row) {
  if (!flags) return false;
  U_val type = row ? row->valAtKey(S::moduleType.get()) : U_val();
  return flags->boolAtKey(isKey(type) ? type : U_val(S::defaultModuleType.get()));
}

U_map* newChainFireTimeMap(U_map* partsByNumber, U_array* rows) {
  U_map* firsts = new U_map();
  firstRowOfEachChain(rows, firsts);
  U_map* out = new U_map();
  for (U_mapIterator it = firsts->begin(); !it.atEnd(); it.next()) {
    U_val chain = it.getKey();
    U_map* row = nullptr;
    if (it.getMapValue(&row) != Ok) continue;
    int32_t actionTime = 0, fire = 0;
    if (row->intAtKeyPermissive(S::actionTime.get(), &actionTime) == Ok) {
      U_map* part = nullptr;
      int32_t delay = partRowOfRow(&part, row, partsByNumber) == Ok ? intOr0(part, S::internalDelay.get()) : 0;
      fire = int32_t(std::max<int64_t>(int64_t(actionTime) - delay, 0));
    }
    out->setAtKey(chain, U_val(fire));
  }
  U_map::release(firsts);
  return out;
}

void setFullAddressInRow(U_map* row, bool withDash) {
  if (!row) return;
  const char16_t* rail = textAt(row, S::railAddress.get());
  const char16_t* pin = textAt(row, S::pinAddress.get());
  std::u16string full;
  const bool railBlank = !rail || U_string::isAllWhitespace(rail), pinBlank = !pin || U_string::isAllWhitespace(pin);
  if (!rail || !pin || (railBlank && pinBlank)) {
    full.clear();
  } else if (std::u16string_view(rail) == u"error" || std::u16string_view(pin) == u"error") {
    full = u"error";
  } else if (railBlank) {
    full = pin;
  } else if (pinBlank) {
    full = u"error";
  } else {
    full = std::u16string(rail) + (withDash ? u"-" : u"") + pin;
    // A longer address would be cut to one that names another pin.
    if (full.size() > kFullAddressMax) full = u"error";
  }
  if (sameText(textAt(row, S::fullAddress.get()), full.c_str()) && row->containsKey(S::fullAddress.get())) return;
  row->setAtKey(S::fullAddress.get(), U_val::newText(full.c_str()));
}

// ---- The built-ins ------------------------------------------------------------------------

U_val extendParts(U_array* args) {
  U_array* partsRows = arrayArg(args, 0);
  U_map* parts = mapArg(args, 1);
  U_map* quotas = mapArg(args, 2);
  U_array* scriptRows = arrayArg(args, 3);
  if (!partsRows || !parts || !quotas || !scriptRows) return U_val();
  U_map* inventory = mapArg(args, 4);
  U_map* userSettings = Vey_racks::mapOrNull(keywordArgument(args, S::kw_perUserSettings.get()));
  const bool perShell = settingFlag(userSettings, S::interpretChainQuantitiesAsPerShell.get(), false);

  U_val uses = U_val::newMap();
  for (uint32_t i = 0; i < scriptRows->length(); ++i) {
    U_map* row = rowAt(scriptRows, i);
    U_val number = row ? row->valAtKey(S::partNumber.get()) : U_val();
    if (!isKey(number)) continue;
    int32_t n = 0;
    uses.getMapZ()->intAtKeyPermissive(number, &n);
    uses.getMapZ()->setAtKey(number, U_val(n + 1));
  }

  for (uint32_t i = 0; i < partsRows->length(); ++i) {
    U_map* row = rowAt(partsRows, i);
    if (!row) continue;
    U_val p = row->valAtKey(S::partNumber.get());
    const bool valid = isKey(p);
    U_map* quotaRow = valid ? quotas->mapAtKey(p) : nullptr;
    row->setAtKey(S::insertButton.get(), p);
    int32_t q = intOr0(quotaRow, S::quota.get());
    if (quotas != parts) row->setAtKey(S::quota.get(), q > 0 ? U_val(q) : U_val());
    else if (q <= 0) row->setAtKey(S::quota.get(), U_val());
    int32_t u = 0;
    if (valid) {
      uses.getMapZ()->intAtKeyPermissive(p, &u);
      if (u == 0) {
        row->setAtKey(S::used.get(), U_val());
      } else if (perShell) {
        row->setAtKey(S::used.get(), U_val(u));
      } else {
        int32_t devices = 1;
        if (!quotaRow || quotaRow->intAtKeyPermissive(S::numDevices.get(), &devices) != Ok)
          row->intAtKeyPermissive(S::numDevices.get(), &devices);
        if (devices == 0) devices = 1;
        u /= devices;
        row->setAtKey(S::used.get(), U_val(u));
      }
      double qoh = 0, available = 0;
      if (inventory) {
        U_array* entry = inventory->arrayAtKey(p);
        if (entry && entry->length() >= 2) {
          entry->valAtIndex(0).doublePermissive(&qoh);
          entry->valAtIndex(1).doublePermissive(&available);
        }
        row->setAtKey(S::qoh.get(), U_val(qoh));
        row->setAtKey(S::available.get(), U_val(available));
      } else {
        row->doubleAtKeyPermissive(S::available.get(), &available);
        row->doubleAtKeyPermissive(S::qoh.get(), &qoh);
      }
      row->setAtKey(S::remainingAvailable.get(), U_val(int32_t(std::trunc(available - u))));
      row->setAtKey(S::remainingQoh.get(), U_val(int32_t(std::trunc(qoh - u))));
    }
    row->setAtKey(S::remainingQuota.get(), U_val(q - u));
  }
  return argAt(args, 0);
}

U_val extendRacks(U_array* args) {
  U_array* rackRows = arrayArg(args, 0);
  U_map* parts = mapArg(args, 1);
  if (!rackRows || !parts) return U_val();
  U_array* scriptRows = arrayArg(args, 2);
  U_map* flags = mapArg(args, 3);
  U_map* showSettings = mapArg(args, 4);
  addShowModuleTypeFlags(flags, showSettings);
  const int format = angleFormatOfSettings(showSettings);

  std::map<int32_t, RackUse> racks;
  for (uint32_t i = 0; scriptRows && i < scriptRows->length(); ++i) noteScriptRow(&racks, rowAt(scriptRows, i));
  U_map* clusters = Vey_racks::newRackGroupNumbers(parts, rackRows);
  for (uint32_t i = 0; i < rackRows->length(); ++i)
    if (U_map* row = rowAt(rackRows, i)) extendRackRow(row, parts, racks, clusters, flags, format);
  U_map::release(clusters);
  return argAt(args, 0);
}

U_val extendTriggeredActions(U_array* args) {
  U_array* rows = arrayArg(args, 0);
  U_map* parts = mapArg(args, 1);
  U_map* positions = mapArg(args, 2);
  if (!rows || !parts || !positions) return U_val();
  U_map* userSettings = Vey_racks::mapOrNull(keywordArgument(args, S::kw_perUserSettings.get()));
  U_map* showSettings = Vey_racks::mapOrNull(keywordArgument(args, S::kw_perShowSettingsMap.get()));
  const bool perShell = settingFlag(userSettings, S::interpretChainPricesAsPerShell.get(), false);
  const bool withDash = !settingFlag(showSettings, S::displayFullAddressesWithoutDash.get(), false);
  const int format = angleFormatOfSettings(showSettings);

  U_map* fireTimes = newChainFireTimeMap(parts, rows);
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rowAt(rows, i);
    if (!row) continue;
    U_val position = row->valAtKey(S::position.get());
    U_map* positionRow = isKey(position) ? positions->mapAtKey(position) : nullptr;
    row->setAtKey(S::customPositionField.get(),
                  positionRow ? positionRow->valAtKey(S::customPositionField.get()) : U_val());
    row->setAtKey(S::icon.get(), row->valAtKey(S::partNumber.get()));
    int32_t delay = copyPartFacts(row, parts, perShell);
    setTimes(row, delay, fireTimes);
    setFullAddressInRow(row, withDash);
    setAngles(row, format);
  }
  U_map::release(fireTimes);

  // Rows that fly together: one count per event time and position.
  std::map<std::pair<int32_t, U_symbol*>, int32_t> flights;
  auto keyOf = [](U_map* row) {
    U_symbol* position = row->symbolAtKey(S::position.get());
    return std::make_pair(intOr0(row, S::eventTime.get()), position ? position : S::none.get());
  };
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (U_map* row = rowAt(rows, i)) ++flights[keyOf(row)];
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rowAt(rows, i);
    if (!row) continue;
    int32_t count = flights[keyOf(row)];
    row->setAtKey(S::flightCount.get(), U_val(count));
    row->setAtKey(S::pair.get(), U_val(count == 2));
  }
  return argAt(args, 0);
}

}  // namespace Vey_functions
