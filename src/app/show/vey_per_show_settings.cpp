// Reading one perShowSettings row into the settings record: which names
// select which field, and the clamps and defaults each field applies.
#include "app/show/vey_per_show_settings.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "k/text/k_time_text.h"
#include "u/value/u_symbols.h"

namespace {

// A number as the nearest 32-bit integer toward zero: a real beyond the range
// gets the range's end (as its nearest integer would); NaN and values that
// are no number give false.
bool clampedInt32(const U_val& v, int32_t* out) {
  // An int goes through unchanged. When the result is false, *out is left untouched, so a caller
  // can keep the value it already holds.
  if (v.isInt()) {
    *out = v.getIntZ();
    return true;
  }
  // NaN is refused here because it would fail both range comparisons below and reach the cast,
  // which is undefined for it.
  if (!v.isDouble() || std::isnan(v.getDoubleZ())) return false;
  double d = std::trunc(v.getDoubleZ());
  // The range is tested before the cast, since converting an out-of-range double to int32_t is
  // undefined. So 3e9 gives 2147483647, minus infinity gives -2147483648, and -2.7 truncates to
  // -2.
  if (d >= double(std::numeric_limits<int32_t>::max())) {
    *out = std::numeric_limits<int32_t>::max();
  } else if (d <= double(std::numeric_limits<int32_t>::min())) {
    *out = std::numeric_limits<int32_t>::min();
  } else {
    *out = int32_t(d);
  }
  return true;
}

// 0..1; NaN and values that are no number give 0 and 1.0 respectively.
double volumeScale(const U_val& v) {
  double d = 1.0;
  if (v.doublePermissive(&d) != Ok) return 1.0;
  // Written as a negated comparison so that NaN, for which every comparison is false, takes this
  // branch along with the negatives: -0.2 gives 0 and 1.7 gives 1.
  if (!(d >= 0)) return 0;
  return d > 1 ? 1 : d;
}

// The snap rates the timeline offers, exactly as the menus write them.
double snapRate(const U_val& v) {
  double d = 0;
  if (v.doublePermissive(&d) != Ok) return 1000;
  // The match is exact, with no tolerance: 29.97 is kept, while 29.9 or 60 falls through to 1000.
  for (double rate : {1000.0, 100.0, 10.0, 30.0, 25.0, 24.0, 29.97})
    if (d == rate) return rate;
  return 1000;
}

// A value of another kind becomes null, so in applySetting a row holding a number clears a symbol
// field instead of leaving its earlier value.
U_symbol* symbolOrNull(const U_val& v) { return v.isSymbol() ? v.getSymbolZ() : nullptr; }

}  // namespace

namespace Vey_settings {

// Symbols are interned, so comparing pointers compares names.
int32_t timeFormatCode(const U_val& value) {
  U_symbol* s = symbolOrNull(value);
  if (!s) return K_string::TimeFormatSeconds;
  if (s == S::timeFormat30Fps.get()) return K_string::TimeFormat30Fps;
  if (s == S::timeFormat2997FpsSmpteDf.get()) return K_string::TimeFormat2997FpsDropFrame;
  if (s == S::timeFormat25Fps.get()) return K_string::TimeFormat25Fps;
  if (s == S::timeFormat24Fps.get()) return K_string::TimeFormat24Fps;
  return K_string::TimeFormatSeconds;
}

int32_t angleFormatCode(const U_val& value) {
  U_symbol* s = symbolOrNull(value);
  // When the value is no symbol, s is null, matches none of the four and ends at the same 3 that
  // the third format gives.
  if (s == S::angleFormatLeftMinus0Up90Right0.get()) return 1;
  if (s == S::angleFormatLeft90Up0RightMinus90.get()) return 2;
  if (s == S::angleFormatLeftMinus90Up0Right90.get()) return 3;
  if (s == S::angleFormatLeft0Up90Right180.get()) return 4;
  return 3;
}

// The 0 marks a format without frames, so a caller must test for it before dividing by the rate.
double frameRateOfTimeFormat(int32_t code) {
  switch (code) {
    case K_string::TimeFormat30Fps: return 30;
    case K_string::TimeFormat2997FpsDropFrame: return 29.97;
    case K_string::TimeFormat25Fps: return 25;
    case K_string::TimeFormat24Fps: return 24;
    default: return 0;
  }
}

}  // namespace Vey_settings

// Touches just the field selected by name. A field whose row has gone keeps its old value unless
// reset() runs before the rows are read again.
void Vey_perShowSettingsRecord::applySetting(U_symbol* name, const U_val& value) {
  if (!name) return;
  // Scratch for the two integer fields, which are assigned only when clampedInt32 succeeds: a
  // value that is no number leaves them as they were, whereas the volume and snap fields fall back
  // to their defaults.
  int32_t i = 0;
  if (name == S::modelsLockedInPlace.get()) {
    modelsLockedInPlace = value.isTruthy();
  } else if (name == S::songsLockedInPlace.get()) {
    songsLockedInPlace = value.isTruthy();
  } else if (name == S::songsDragAlongEventsWhenMoved.get()) {
    songsDragAlongEventsWhenMoved = value.isTruthy();
  } else if (name == S::offsetMs.get()) {
    if (clampedInt32(value, &i)) offsetMs = i;
  } else if (name == S::hideTrajectoryDots.get()) {
    hideTrajectoryDots = value.isTruthy();
  } else if (name == S::defaultModuleType.get()) {
    defaultModuleType = symbolOrNull(value);
  } else if (name == S::customModuleControllerType.get()) {
    customModuleControllerType = symbolOrNull(value);
  } else if (name == S::customModuleTimeUnit.get()) {
    customModuleTimeUnit = symbolOrNull(value);
  } else if (name == S::defaultSection.get()) {
    defaultSection = symbolOrNull(value);
  } else if (name == S::defaultUniverse.get()) {
    defaultUniverse = symbolOrNull(value);
  } else if (name == S::defaultAddressingBlueprint.get()) {
    defaultAddressingBlueprint = symbolOrNull(value);
  } else if (name == S::defaultScriptBlueprint.get()) {
    defaultScriptBlueprint = symbolOrNull(value);
  } else if (name == S::defaultPartsBlueprint.get()) {
    defaultPartsBlueprint = symbolOrNull(value);
  } else if (name == S::customModuleRailAddressTemplate.get()) {
    // The kind is checked before the text is fetched. A new string array is then made, so the
    // record does not share the row's text; a value of another kind clears the field.
    const char16_t* text = value.isWcs() || value.isArray() ? value.stringOrArrayStringBuffer() : nullptr;
    customModuleRailAddressTemplate = text ? U_val(false, U_array::newStringFromWcs(text)) : U_val();
  } else if (name == S::csvExportBlueprint.get()) {
    csvExportBlueprint = symbolOrNull(value);
  } else if (name == S::timelineSnapToFps.get()) {
    timelineSnapToFps = snapRate(value);
  } else if (name == S::positionsLockedInPlace.get()) {
    positionsLockedInPlace = value.isTruthy();
  } else if (name == S::timeFormat.get()) {
    timeFormat = Vey_settings::timeFormatCode(value);
  } else if (name == S::angleFormat.get()) {
    angleFormat = Vey_settings::angleFormatCode(value);
  } else if (name == S::positionsMoveVertically.get()) {
    positionsMoveVertically = value.isTruthy();
  } else if (name == S::hideOriginMan.get()) {
    hideOriginMan = value.isTruthy();
  } else if (name == S::playbackEffectVolumeScale.get()) {
    playbackEffectVolumeScale = volumeScale(value);
  } else if (name == S::playbackSongVolumeScale.get()) {
    playbackSongVolumeScale = volumeScale(value);
  } else if (name == S::disableSpeedOfSoundDelay.get()) {
    disableSpeedOfSoundDelay = value.isTruthy();
  } else if (name == S::positionsMoveStickingToModels.get()) {
    positionsMoveStickingToModels = value.isTruthy();
  } else if (name == S::durationMs.get()) {
    // Taken as unsigned, so a negative duration clamps to the longest.
    if (clampedInt32(value, &i)) {
      // For example, -1 becomes 4294967295 and ends at 86400000 (24 hours), and 5000 is raised to
      // 10000 (10 seconds).
      uint32_t ms = uint32_t(i);
      durationMs = ms < 10000 ? 10000 : ms > 86400000 ? 86400000 : ms;
    }
  }
}
