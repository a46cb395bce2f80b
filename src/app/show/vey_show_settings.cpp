// The show's per-show settings: the record rebuilt from the perShowSettings
// rows, the accessors the timeline, views, addresser and exporters call, the
// render settings, the time texts in the show's format, and the operations
// that write settings (the initial ones among them, read once from
// data/initial_per_show_settings.txt).
#include "app/show/vey_show_settings.h"

#include <cmath>

#include "app/show/vey_show.h"
#include "app/show/vey_show_tables.h"
#include "k/text/k_time_text.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// The included file has to expand to string literals, since it is the whole initializer of this
// array.
const char16_t kInitialSettingsText[] =
#include "app/show/initial_per_show_settings.inc"
    ;

// The initial settings as [name value] pairs, read and checked once.
U_array* initialSettings() {
  // Kept for the program's life.
  static const U_val* data = [] {
    // The lambda runs once, on first use, and the value is never freed, so the returned array
    // stays valid for all callers.
    U_val* read = new U_val(U::read(kInitialSettingsText));
    U_VERIFY(read->isArray());
    U_array* pairs = read->getArrayZ();
    for (uint32_t i = 0; i < pairs->length(); ++i) {
      U_array* pair = pairs->arrayAtIndexZ(i);
      // Checking each entry here lets writeInitialPerShowSettings use the pairs without null or
      // length checks.
      U_VERIFY(pair && pair->length() == 2 && pair->symbolAtIndexZ(0));
    }
    // durationMs has to be the first pair, which also makes it the first setting written for a new
    // show.
    U_VERIFY(pairs->length() > 0 && pairs->arrayAtIndexZ(0)->symbolAtIndexZ(0) == S::durationMs.get());
    return read;
  }();
  return data->getArrayZ();
}

// A value that cannot be read as a number counts as 0 and is not reported as an error.
double numberOrZero(const U_val& v) {
  double d = 0;
  return v.doublePermissive(&d) == Ok ? d : 0;
}

}  // namespace

// The record is a cache of the rows, valid for one change count of the store. If it was built at
// count 12 and the store now reports 13, it is rebuilt from all rows; otherwise the call costs one
// comparison.
int Vey_showSettings::perShowSettings(const Vey_perShowSettingsRecord** outRecord, int* outChangeCount) {
  K_rowStoreApi* store = tables_->session(Vey_tables::KindPerShowSettings)->rowStore();
  int count = store->changeCount();
  if (recordChangeCount_ == -1 || recordChangeCount_ != count) {
    // The count is marked invalid until the rebuild is complete, so a half-filled record cannot
    // pass for a current one.
    recordChangeCount_ = -1;
    // Starting from a reset record means that a setting whose row was deleted does not keep its
    // old value.
    record_.reset();
    if (U_array* rows = store->rows()) {
      for (uint32_t i = 0; i < rows->length(); ++i) {
        U_map* row = rows->mapAtIndexZ(i);
        if (row) record_.applySetting(row->symbolAtKey(S::settingName.get()), row->valAtKey(S::settingValue.get()));
      }
    }
    recordChangeCount_ = count;
  }
  // The caller gets a pointer to the cached record itself, whose contents change with the next
  // rebuild. Either output may be null, as in the accessors below, which call this only to refresh
  // record_.
  if (outRecord) *outRecord = &record_;
  if (outChangeCount) *outChangeCount = recordChangeCount_;
  return Ok;
}

uint32_t Vey_showSettings::durationMs() {
  perShowSettings(nullptr, nullptr);
  return record_.durationMs;
}

double Vey_showSettings::timelineSnapToFps() {
  perShowSettings(nullptr, nullptr);
  return record_.timelineSnapToFps;
}

// The record stores the opposite flag, hence the negation.
bool Vey_showSettings::drawOriginMan() {
  perShowSettings(nullptr, nullptr);
  return !record_.hideOriginMan;
}

bool Vey_showSettings::positionsMoveVertically() {
  perShowSettings(nullptr, nullptr);
  return record_.positionsMoveVertically;
}

bool Vey_showSettings::positionsMoveStickingToModels() {
  perShowSettings(nullptr, nullptr);
  return record_.positionsMoveStickingToModels;
}

bool Vey_showSettings::timeFormatUsesFrames() {
  perShowSettings(nullptr, nullptr);
  // Any format other than these two counts as one with frames, so a new format without frames must
  // be added to this test.
  return record_.timeFormat != K_string::TimeFormatGeneral && record_.timeFormat != K_string::TimeFormatSeconds;
}

int Vey_showSettings::formatTimeInShowFormat(char16_t* buffer, size_t capacity, int32_t ms, int mode) {
  if (!buffer || capacity == 0) return 1;
  perShowSettings(nullptr, nullptr);
  switch (record_.timeFormat) {
    case K_string::TimeFormat30Fps: K_string::formatSmpte30Fps(buffer, capacity, ms, mode); break;
    case K_string::TimeFormat2997FpsDropFrame: K_string::formatSmpte2997FpsDropFrame(buffer, capacity, ms, mode); break;
    case K_string::TimeFormat25Fps: K_string::formatSmpte25Fps(buffer, capacity, ms, mode); break;
    case K_string::TimeFormat24Fps: K_string::formatSmpte24Fps(buffer, capacity, ms, mode); break;
    // The general and seconds formats, and any unknown one, end here, where mode has no effect.
    default: U_string::formatMsPointMillisIntoBuffer(buffer, capacity, ms); break;
  }
  return Ok;
}

U_array* Vey_showSettings::newTimeTextInShowFormat(int32_t ms, int mode) {
  // The buffer starts zeroed, so it is a valid empty text even before the formatter writes to it.
  char16_t buffer[50] = {};
  formatTimeInShowFormat(buffer, 50, ms, mode);
  return U_array::newStringFromWcs(buffer);
}

U_array* Vey_showSettings::newTimeTextWithoutZeroRemainder(const char16_t* text) {
  if (!text) return U_array::newEmptyString();
  perShowSettings(nullptr, nullptr);
  const char16_t* mark = K_string::findZeroRemainder(text);
  double rate = Vey_settings::frameRateOfTimeFormat(record_.timeFormat);
  // The remainder is cut only when the timeline snaps at exactly the rate of the time format, for
  // instance a snap of 25 with the 25 fps format. With the mark at offset 11, the first 11
  // characters are kept. A rate of 0 or less, or a mark 100 or more characters in, leaves the text
  // whole.
  if (mark && mark - text < 100 && rate > 0 && record_.timelineSnapToFps == rate)
    return U_array::newStringFromWcsRange(text, 0, uint32_t(mark - text));
  return U_array::newStringFromWcs(text);
}

// ---- Rows read directly ------------------------------------------------------------

U_map* Vey_showSettings::settingsMap() const { return tables_->keyIndexMap(Vey_tables::KindPerShowSettings); }

// A null map, a null name and a missing row all give undefined, so a caller who must tell a
// missing row from an undefined value needs perShowSettingValue.
void Vey_showSettings::perShowSettingValueOrUndefined(U_val* out, U_map* settingsMap, U_symbol* name) {
  U_map* row = settingsMap && name ? settingsMap->mapAtKey(name) : nullptr;
  *out = row ? row->valAtKey(S::settingValue.get()) : U_val();
}

void Vey_showSettings::settingValueOf(U_val* out, U_symbol* name) {
  perShowSettingValueOrUndefined(out, settingsMap(), name);
}

int Vey_showSettings::perShowSettingValue(U_symbol* name, U_val* out) {
  U_map* map = settingsMap();
  U_map* row = map && name ? map->mapAtKey(name) : nullptr;
  // The output is left untouched when there is no row.
  if (!row) return 1;
  *out = row->valAtKey(S::settingValue.get());
  return Ok;
}

// The flags below are looked up in the key index at each call and do not go through the cached
// record.
bool Vey_showSettings::perShowSettingFlag(U_symbol* name) {
  U_val v;
  settingValueOf(&v, name);
  return v.isTruthy();
}

bool Vey_showSettings::positionsLockedInPlace() { return perShowSettingFlag(S::positionsLockedInPlace.get()); }
bool Vey_showSettings::songsLockedInPlace() { return perShowSettingFlag(S::songsLockedInPlace.get()); }
bool Vey_showSettings::songsDragAlongEventsWhenMoved() {
  return perShowSettingFlag(S::songsDragAlongEventsWhenMoved.get());
}
bool Vey_showSettings::hideTrajectoryDots() { return perShowSettingFlag(S::hideTrajectoryDots.get()); }

int32_t Vey_showSettings::angleFormat() {
  U_val v;
  // Without a row the format code is 3; a stored value goes through angleFormatCode.
  if (perShowSettingValue(S::angleFormat.get(), &v) != Ok) return 3;
  return Vey_settings::angleFormatCode(v);
}

double Vey_showSettings::angleInShowFormat(double angle) {
  return U_string::convertAngleFromFormat(angle, angleFormat());
}

// Brightnesses are numbers (anything else 0), scaled by their light scale
// when that row exists; the other entries are the settings' values as stored.
U_val Vey_showSettings::renderSettings(bool playing) {
  auto value = [this](const U_symbolConstant& name) {
    U_val v;
    settingValueOf(&v, name.get());
    return v;
  };
  auto brightness = [&](const U_symbolConstant& name, const U_symbolConstant* scale) {
    double b = numberOrZero(value(name));
    U_val factor;
    // A brightness of 0.5 with a scale row of 2 gives 1.0, and without a scale row it stays 0.5. A
    // scale row that holds no number turns the result into 0, because the row exists but reads as
    // 0.
    if (scale && perShowSettingValue(scale->get(), &factor) == Ok) b *= numberOrZero(factor);
    return b;
  };
  double skydome = brightness(S::renderSkydomeBrightness, &S::sceneSkydomeLightScale);
  double terrain = brightness(S::renderTerrainBrightness, &S::sceneTerrainLightScale);
  double model = brightness(S::renderModelBrightness, &S::sceneModelLightScale);
  // Reflection and effect brightness have no light scale, so their stored numbers are used as they
  // are.
  double reflection = brightness(S::renderReflectionBrightness, nullptr);
  double effect = brightness(S::renderEffectBrightness, nullptr);
  // clang-format off
  return U_val::newMap({
      S::cameraExposureStops, value(playing ? S::cameraExposureStops_playback : S::cameraExposureStops_edit),
      S::drawPositions, U_val(!playing),
      S::drawOriginMan, U_val(!playing),
      S::skydomeIntensity, U_val(skydome),
      S::terrainIntensity, U_val(terrain),
      S::effectIntensity, U_val(effect),
      S::modelIntensity, U_val(model),
      S::reflectionIntensity, U_val(reflection),
      S::progressiveRenderFrameRateTarget,
      value(playing ? S::progressiveRenderFrameRateTarget_playback : S::progressiveRenderFrameRateTarget_edit),
      S::progressiveRenderUnfinishedFrameDisplayMode, value(S::progressiveRenderUnfinishedFrameDisplayMode),
  });
  // clang-format on
}

// ---- Writing ------------------------------------------------------------------------

int Vey_showSettings::setPerShowSetting(U_symbol* name, const U_val& value) {
  if (!name) return 1;
  // record_ is not updated here; the next perShowSettings call picks up the write through the
  // store's change count.
  return tables_->session(Vey_tables::KindPerShowSettings)->setPerShowSettingRow(name, value);
}

int Vey_showSettings::addPerShowSetting() {
  U_array* label = app_->newLocalized(u"||Name");
  if (!label) return 1;
  U_map* names = settingsMap();
  // The first number no row's name uses; the table cannot hold more rows
  // than an int counts, so the search ends.
  U_symbol* name = nullptr;
  // With the label "Name" and rows "Name (1)" and "Name (2)" present, the search stops at "Name
  // (3)". A gap is filled first: if only "Name (2)" exists, the result is "Name (1)".
  for (int n = 1; n > 0 && !name; ++n) {
    U_array* text = U::format(u"~p (~p)", label->stringBuffer(), n);
    U_symbol* candidate = U::internSymbol(text->stringBuffer());
    U::releaseArray(&text);
    // Without an index map there is nothing to clash with, so the first candidate is taken.
    if (!names || !names->mapAtKey(candidate)) name = candidate;
  }
  // The label is used in each round of the loop, so it is released only after the search, and
  // before the exit for a missing name.
  U::releaseArray(&label);
  if (!name) return 1;
  U_val rows(false, new U_array);
  // The new row has a name but no settingValue.
  rows.getArrayZ()->push(U_val::newMap({S::settingName, U_val(name)}));
  return tables_->session(Vey_tables::KindPerShowSettings)->insertRowMaps(rows.getArrayZ());
}

int Vey_showSettings::applyDurationToTimeline() {
  U_val v;
  settingValueOf(&v, S::durationMs.get());
  if (!v.isNumber()) return 1;
  double d = v.isInt() ? v.getIntZ() : v.getDoubleZ();
  // NaN would fail both range comparisons below and reach the cast, whose result would be
  // undefined.
  if (std::isnan(d)) return 1;
  // The timeline clamps to its own range; only the cast must stay defined.
  int32_t ms = d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? INT32_MIN : int32_t(d);
  Vey_timelineApi* t = show_->timeline();
  if (!t) return 1;
  t->setVisibleRange(ms, 0, true);
  return Ok;
}

void Vey_showSettings::resetCustomModuleRailAddressTemplate(U_val* out) {
  const Vey_perShowSettingsRecord* record = nullptr;
  *out = U_val(S::error.get());
  // The output already holds error, so each early return reports failure, and ok is set only after
  // the setting has been written.
  if (perShowSettings(&record, nullptr) != Ok || !record) return;
  U_symbol* controller = record->customModuleControllerType;
  Vey_addresser* addresser = app_->addresser();
  // A missing controller, a missing addresser and a controller without a template all end as a
  // null text, and the setting keeps its old value.
  const char16_t* text = controller && addresser ? addresser->railAddressTemplateOfController(controller) : nullptr;
  if (!text) return;
  if (setPerShowSetting(S::customModuleRailAddressTemplate.get(), U_val(false, U_array::newStringFromWcs(text))) == Ok)
    *out = U_val(S::ok.get());
}

void Vey_showSettings::resetCustomModuleTimeUnit(U_val* out) {
  const Vey_perShowSettingsRecord* record = nullptr;
  *out = U_val(S::error.get());
  if (perShowSettings(&record, nullptr) != Ok || !record) return;
  U_symbol* controller = record->customModuleControllerType;
  Vey_addresser* addresser = app_->addresser();
  if (!controller || !addresser) return;
  // The time unit is stored as the addresser gives it, with no check of the value, unlike the
  // address template above.
  if (setPerShowSetting(S::customModuleTimeUnit.get(), addresser->timeUnitOfController(controller)) == Ok)
    *out = U_val(S::ok.get());
}

U_array* Vey_showSettings::initialPerShowSettingPairs() { return initialSettings(); }

// Returns 1 if any write failed, but still tries all the others, so a failure can leave the
// settings partly written.
int Vey_showSettings::writeInitialPerShowSettings(bool keepExisting, int32_t durationMs) {
  U_array* pairs = initialSettings();
  int status = Ok;
  for (uint32_t i = 0; i < pairs->length(); ++i) {
    U_array* pair = pairs->arrayAtIndexZ(i);
    U_symbol* name = pair->symbolAtIndexZ(0);
    U_val existing;
    // The row's existence decides, not its value: a setting stored as undefined is kept too.
    if (keepExisting && perShowSettingValue(name, &existing) == Ok) continue;
    // A copy: arrays of the shared data must never become a show's rows.
    U_val value =
        name == S::durationMs.get() && durationMs >= 0 ? U_val(int(durationMs)) : pair->valAtIndex(1).clone(2);
    if (setPerShowSetting(name, value) != Ok) status = 1;
  }
  // What this machine is set to draw and render with overrides the defaults.
  for (const U_symbolConstant* name :
       {&S::downscaleRender, &S::disable_motion_paths, &S::drawReflections, &S::drawSmoke}) {
    U_val value = app_->perMachineSettingValue(name->get());
    // This happens even with keepExisting, so a machine value replaces one already in the show. An
    // undefined machine value leaves the row alone.
    if (value.isDefined() && setPerShowSetting(name->get(), value) != Ok) status = 1;
  }
  return status;
}
