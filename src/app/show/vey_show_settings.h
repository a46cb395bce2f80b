// Vey_showSettings: a show's per-show settings, the rows of its
// perShowSettings table. It keeps the typed record of them (rebuilt when the
// table's change count moves), answers the accessors the timeline, views,
// addresser and exporters read, formats and reads times in the show's time
// format (vey_show_settings_time_read.cpp) and writes settings, the initial
// ones among them.
//
// The show owns it; it reaches the table through the show's tables and the
// timeline through the show.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/show/vey_per_show_settings.h"

class U_array;
class U_map;
class U_symbol;
class U_val;
class Vey_appApi;
class Vey_show;
class Vey_showTables;

class Vey_showSettings {
 public:
  Vey_showSettings(Vey_appApi* app, Vey_showTables* tables, Vey_show* show) : app_(app), tables_(tables), show_(show) {}
  Vey_showSettings(const Vey_showSettings&) = delete;
  Vey_showSettings& operator=(const Vey_showSettings&) = delete;

  // ---- The record (vey_show_settings.cpp)
  // The record, rebuilt when the table's change count moved; valid until
  // the next call. Always Ok.
  int perShowSettings(const Vey_perShowSettingsRecord** outRecord, int* outChangeCount);
  uint32_t durationMs();
  double timelineSnapToFps();
  bool drawOriginMan();
  bool positionsMoveVertically();
  bool positionsMoveStickingToModels();
  bool timeFormatUsesFrames();

  // ---- Times in the show's format
  // ms in the show's time format into the buffer (mode 1 adds a non-zero
  // plus-remainder to frame codes); 1, writing nothing, without a buffer.
  int formatTimeInShowFormat(char16_t* buffer, size_t capacity, int32_t ms, int mode);
  // New text (count 1).
  U_array* newTimeTextInShowFormat(int32_t ms, int mode);
  // A new function map (vey_show_settings_time_read.cpp): the script
  // function that reads time text in the show's format (readMsHHpMMpSSpFFF,
  // or the SMPTE reader of the frame rate); its config is the reader's name.
  U_val timeReadFunction();
  // Reads a time text in the show's format by applying timeReadFunction on a
  // short-lived evaluator: Ok and ms (a real result truncated), else 1.
  int readTimeInShowFormat(const char16_t* text, int32_t* outMs);
  // Whether a stored time text reads whole in the show's format, unsigned:
  // the table's readers take what they cannot read as 0 and drop a sign.
  bool timeTextReads(const char16_t* text);
  // New text (count 1): the text without a "＋00" remainder when the time
  // format counts frames at exactly the snap rate; else a copy.
  U_array* newTimeTextWithoutZeroRemainder(const char16_t* text);

  // ---- Rows read directly
  static void perShowSettingValueOrUndefined(U_val* out, U_map* settingsMap, U_symbol* name);
  void settingValueOf(U_val* out, U_symbol* name);
  // Ok and the row's settingValue (undefined when it has none); 1 without a
  // row of that name, *out untouched.
  int perShowSettingValue(U_symbol* name, U_val* out);
  bool perShowSettingFlag(U_symbol* name);
  bool positionsLockedInPlace();
  bool songsLockedInPlace();
  bool songsDragAlongEventsWhenMoved();
  bool hideTrajectoryDots();
  int32_t angleFormat();
  // The angle converted with the show's angle-format code.
  double angleInShowFormat(double angle);
  // A new map of the view's and render jobs' settings (see the .cpp).
  U_val renderSettings(bool playing);

  // ---- Writing
  int setPerShowSetting(U_symbol* name, const U_val& value);
  // Inserts one new row named "<translated Name> (n)", n the first number
  // from 1 no row's name uses; the session's status.
  int addPerShowSetting();
  // Passes durationMs to the timeline; 1 when the row is missing or holds no
  // number.
  int applyDurationToTimeline();
  // ok, or error without a customModuleControllerType (or template).
  void resetCustomModuleRailAddressTemplate(U_val* out);
  void resetCustomModuleTimeUnit(U_val* out);
  // The initial settings (durationMs the caller's, 120000 for -1), then the
  // per-machine copies. keepExisting writes only the rows the show lacks
  // (the copies always).
  int writeInitialPerShowSettings(bool keepExisting, int32_t durationMs);
  // The defaults a new show starts with, as [name value] pairs in their
  // order, durationMs first (shared: copy a value before storing it).
  static U_array* initialPerShowSettingPairs();

 private:
  U_map* settingsMap() const;

  Vey_appApi* app_;
  Vey_showTables* tables_;
  // The owner, for its timeline.
  Vey_show* show_;
  Vey_perShowSettingsRecord record_;
  int recordChangeCount_ = -1;
};
