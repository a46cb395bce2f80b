// Vey_perShowSettingsRecord: the typed view of a show's perShowSettings rows,
// rebuilt by the show when the table's change count moves, so that per-frame
// and per-row readers (timeline, snapping, addressing, exporters) read fields
// instead of looking rows up. Fields hold their defaults when no row sets
// them; every value read is clamped into its field's range.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

struct Vey_perShowSettingsRecord {
  double playbackEffectVolumeScale = 1.0;  // 0..1
  double playbackSongVolumeScale = 1.0;    // 0..1
  uint32_t durationMs = 120000;            // 10000..86400000
  bool modelsLockedInPlace = false;
  bool positionsLockedInPlace = false;
  bool songsLockedInPlace = false;
  bool songsDragAlongEventsWhenMoved = false;
  int32_t offsetMs = 0;
  double timelineSnapToFps = 1000;  // 1000, 100, 10, 30, 25, 24 or 29.97
  bool hideTrajectoryDots = false;
  bool positionsMoveVertically = false;
  bool positionsMoveStickingToModels = true;
  bool hideOriginMan = false;
  bool disableSpeedOfSoundDelay = false;
  int32_t timeFormat = 5;   // 5, 12, 13, 14 or 15
  int32_t angleFormat = 3;  // 1 to 4
  U_symbol* defaultModuleType = nullptr;
  U_symbol* customModuleControllerType = nullptr;
  U_symbol* customModuleTimeUnit = nullptr;
  U_symbol* defaultSection = nullptr;
  U_symbol* defaultUniverse = nullptr;
  U_symbol* defaultAddressingBlueprint = nullptr;
  U_symbol* defaultScriptBlueprint = nullptr;
  U_symbol* defaultPartsBlueprint = nullptr;
  // The record's own copy of the text (a text array), undefined when no row
  // holds a text: it stays valid however the rows change afterwards.
  U_val customModuleRailAddressTemplate;
  U_symbol* csvExportBlueprint = nullptr;

  // The rail address template's text, or null.
  const char16_t* railAddressTemplateText() const {
    return customModuleRailAddressTemplate.isArray() ? customModuleRailAddressTemplate.getArrayZ()->stringBuffer()
                                                     : nullptr;
  }
  // Every field back to its default.
  void reset() { *this = Vey_perShowSettingsRecord(); }
  // Reads one row's value into the field the name selects; names that select
  // no field are skipped. A later row of a name overwrites an earlier one.
  void applySetting(U_symbol* name, const U_val& value);
};

namespace Vey_settings {
// The code of a time-format symbol (timeFormat30Fps 12 ... timeFormat24Fps 15;
// anything else 5) and of an angle-format symbol (1 to 4; anything else 3).
int32_t timeFormatCode(const U_val& value);
int32_t angleFormatCode(const U_val& value);
// The frame rate of a frame time format, 0 for the others.
double frameRateOfTimeFormat(int32_t code);
}  // namespace Vey_settings
