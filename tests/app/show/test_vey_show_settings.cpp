// Per-show settings: the record's defaults and clamps, the rows read
// directly, render settings, the time texts, the reset operations and the
// initial settings of a new show.
#include <catch.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "k/text/k_time_text.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Returns a reference to the record the settings object hands out, not a copy. A later row change
// can rebuild that record, so tests call this again after each change instead of holding on to an
// old reference.
const Vey_perShowSettingsRecord& record(ShowFixture& f) {
  const Vey_perShowSettingsRecord* r = nullptr;
  int count = 0;
  REQUIRE(f.show->settings().perShowSettings(&r, &count) == Ok);
  return *r;
}

// The value goes through the reader, so its spelling picks the kind: 30 is a number, "30" inside
// escaped quotes is a string, and a bare word such as timeFormat25Fps is a symbol.
void set(ShowFixture& f, const char16_t* name, const char16_t* valueText) {
  REQUIRE(f.show->settings().setPerShowSetting(U::internSymbol(name), U::read(valueText)) == Ok);
}

}  // namespace

// Checks a show without setting rows first, then one row per case. The defaults in the first block
// are also what many cases fall back to when their value is refused.
TEST_CASE("settings record: defaults, clamps and kinds of value", "[show][settings]") {
  {
    ShowFixture f{ShowFixture::RealSessions{}};
    const Vey_perShowSettingsRecord& r = record(f);
    CHECK(r.durationMs == 120000);
    CHECK(r.timelineSnapToFps == 1000);
    CHECK(r.timeFormat == 5);
    CHECK(r.angleFormat == 3);
    CHECK(r.playbackEffectVolumeScale == 1.0);
    CHECK(r.playbackSongVolumeScale == 1.0);
    CHECK(r.positionsMoveStickingToModels);
    // The extra parentheses are needed because Catch cannot take apart a bare || expression. A
    // failure here says that some flag is on, not which one.
    CHECK_FALSE((r.modelsLockedInPlace || r.positionsLockedInPlace || r.songsLockedInPlace ||
                 r.songsDragAlongEventsWhenMoved || r.hideTrajectoryDots || r.positionsMoveVertically ||
                 r.hideOriginMan || r.disableSpeedOfSoundDelay));
    CHECK(r.offsetMs == 0);
    CHECK(r.defaultModuleType == nullptr);
    CHECK(r.railAddressTemplateText() == nullptr);
    CHECK_FALSE(f.show->settings().timeFormatUsesFrames());
    CHECK(f.show->settings().drawOriginMan());
  }
  // One setting row each; the field read back as the record gives it.
  struct Case {
    const char16_t* name;
    const char16_t* value;
    // A double can hold each integer, fraction and flag used here exactly, so one table and one
    // equality check serve all fields.
    double expected;
  };
  // Two rules appear side by side. Durations, offsets and volume scales are pulled to the nearest
  // bound: 5000 becomes 10000, 1.7 becomes 1.0. Frame rates and formats that are not accepted fall
  // back to the default instead: 60 gives 1000, not some nearby rate. Fractions are cut toward
  // zero, so 600000.9 gives 600000 and -1.5 gives -1. Flags follow truthiness: an empty array
  // counts as on, 0.0 and an empty string as off.
  const Case cases[] = {
      {u"durationMs", u"5000", 10000},
      {u"durationMs", u"100000000", 86400000},
      {u"durationMs", u"600000.9", 600000},
      {u"durationMs", u"-5", 86400000},  // negative durations count as unsigned
      {u"durationMs", u"1.0e12", 86400000},
      {u"durationMs", u"-1.0e12", 86400000},
      {u"durationMs", u"\"30000\"", 120000},  // not a number: the field stays
      {u"offsetMs", u"250", 250},
      {u"offsetMs", u"-1.5", -1},
      {u"offsetMs", u"1.0e12", 2147483647},
      {u"offsetMs", u"-1.0e12", -2147483648.0},
      {u"timelineSnapToFps", u"29.97", 29.97},
      {u"timelineSnapToFps", u"25", 25},
      {u"timelineSnapToFps", u"60", 1000},
      {u"timelineSnapToFps", u"\"30\"", 1000},
      {u"playbackEffectVolumeScale", u"1.7", 1.0},
      {u"playbackEffectVolumeScale", u"-0.2", 0},
      {u"playbackEffectVolumeScale", u"0.25", 0.25},
      {u"playbackSongVolumeScale", u"2", 1.0},
      {u"playbackSongVolumeScale", u"loud", 1.0},
      {u"timeFormat", u"timeFormat25Fps", 14},
      {u"timeFormat", u"timeFormat2997FpsSmpteDf", 13},
      {u"timeFormat", u"timeFormat60Fps", 5},
      {u"angleFormat", u"angleFormatLeft0Up90Right180", 4},
      {u"angleFormat", u"7", 3},
      {u"hideOriginMan", u"[]", 1},
      {u"positionsMoveStickingToModels", u"0.0", 0},
      {u"modelsLockedInPlace", u"\"\"", 0},
  };
  for (const Case& c : cases) {
    INFO(u8(c.name) << " " << u8(c.value));
    // A new show for each case, so a refused value falls back to the default and not to what an
    // earlier case stored.
    ShowFixture f{ShowFixture::RealSessions{}};
    set(f, c.name, c.value);
    const Vey_perShowSettingsRecord& r = record(f);
    std::string name = u8(c.name);
    // The last branch takes any name not listed above it as modelsLockedInPlace. A case for
    // another setting needs its own branch here, or it would be compared with the wrong field.
    double got = name == "durationMs"                      ? double(r.durationMs)
                 : name == "offsetMs"                      ? double(r.offsetMs)
                 : name == "timelineSnapToFps"             ? r.timelineSnapToFps
                 : name == "playbackEffectVolumeScale"     ? r.playbackEffectVolumeScale
                 : name == "playbackSongVolumeScale"       ? r.playbackSongVolumeScale
                 : name == "timeFormat"                    ? double(r.timeFormat)
                 : name == "angleFormat"                   ? double(r.angleFormat)
                 : name == "hideOriginMan"                 ? double(r.hideOriginMan)
                 : name == "positionsMoveStickingToModels" ? double(r.positionsMoveStickingToModels)
                                                           : double(r.modelsLockedInPlace);
    CHECK(got == c.expected);
  }
}

// Follows one show through added, changed and removed rows, reading the record after each step to
// see that it keeps up with the table.
TEST_CASE("settings record: rebuilt when the table changes, later rows winning", "[show][settings]") {
  ShowFixture f;
  // Two rows of one name (the store indexes only the first; the record walks
  // every row).
  f.addRows(7, u"[{[settingName offsetMs] [settingValue 100]} {[settingName other] [settingValue 1]}]");
  U_val rows =
      U_val::newArray({U_val::newMap({S::settingName, U_val(S::offsetMs.get()), S::settingValue, U_val(250)})});
  // The first row's index entry is dropped before a second row of the same name is added straight
  // to the store, leaving two offsetMs rows, 100 and then 250, in the table.
  f.store(7)->keyIndex()->clearAtKey(S::offsetMs.get(), false);
  f.store(7)->addRows(nullptr, rows.getArrayZ());
  // 250 comes from the later row. Taking the first match would give 100.
  CHECK(record(f).offsetMs == 250);
  set(f, u"offsetMs", u"40");
  CHECK(record(f).offsetMs == 40);
  set(f, u"timeFormat", u"timeFormat25Fps");
  CHECK(record(f).timeFormat == 14);
  CHECK(f.show->settings().timeFormatUsesFrames());
  // Removing the row gives the default back.
  U_map* row = f.store(7)->keyIndex()->mapAtKey(S::timeFormat.get());
  // Removal takes an array holding the row's own map, which is why the row is fetched from the key
  // index first.
  f.store(7)->removeRows(U_val::newArray({U_val(row)}).getArrayZ());
  CHECK(record(f).timeFormat == 5);
  CHECK_FALSE(f.show->settings().timeFormatUsesFrames());
}

TEST_CASE("settings record: the rail address template is the record's own copy", "[show][settings]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  set(f, u"customModuleRailAddressTemplate", u"\"Q-#9\"");
  const Vey_perShowSettingsRecord* r = nullptr;
  // The count is an optional output; null is accepted for it.
  f.show->settings().perShowSettings(&r, nullptr);
  const char16_t* text = r->railAddressTemplateText();
  // REQUIRE and not CHECK, because the next line reads through the pointer.
  REQUIRE(text);
  CHECK(u8(text) == "Q-#9");
  // The row changing does not change the text the record handed out until
  // the record is rebuilt.
  U_map* row = f.store(7)->keyIndex()->mapAtKey(S::customModuleRailAddressTemplate.get());
  // Edits the row's map in place, without going through setPerShowSetting, so the text handed out
  // earlier must still read as before.
  row->setAtKey(S::settingValue.get(), U_val(U::internSymbol(u"notText")));
  CHECK(u8(text) == "Q-#9");
  set(f, u"customModuleRailAddressTemplate", u"7");
  // 7 is a number and not text, so the rebuilt record has no template. The old text pointer must
  // not be read after this rebuild.
  CHECK(record(f).railAddressTemplateText() == nullptr);
}

// These accessors are asked by setting name, so made-up names work as well as known ones.
TEST_CASE("settings: rows read directly", "[show][settings]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  struct Case {
    const char16_t* value;  // null: no row
    bool flag;
  };
  // Off are a missing row, an empty string, zero, undefined and false. An empty array, a non-empty
  // string and any other symbol are on.
  const Case cases[] = {{nullptr, false}, {u"\"\"", false},      {u"0.0", false}, {u"[]", true},
                        {u"\"x\"", true}, {u"undefined", false}, {u"a", true},    {u"false", false}};
  int n = 0;
  for (const Case& c : cases) {
    // Gives the cases the names flaga, flagb and so on. They share one show, so each needs a name
    // of its own for the no-row case and the others to stay apart.
    std::u16string name = u"flag" + std::u16string(1, char16_t(u'a' + n++));
    INFO(u8(name));
    if (c.value) set(f, name.c_str(), c.value);
    CHECK(f.show->settings().perShowSettingFlag(U::internSymbol(name.c_str())) == c.flag);
    U_val v(5);
    // The result tells whether a row exists, not whether its value is useful: a row holding
    // undefined still gives Ok, and only the missing row gives 1.
    CHECK(f.show->settings().perShowSettingValue(U::internSymbol(name.c_str()), &v) == (c.value ? Ok : 1));
    // The 5 put in beforehand shows that a missing row leaves the output an integer and does not
    // turn it into undefined.
    if (!c.value) CHECK(v.isInt());
  }
  CHECK_FALSE(f.show->settings().positionsLockedInPlace());
  set(f, u"positionsLockedInPlace", u"true");
  CHECK(f.show->settings().positionsLockedInPlace());
  CHECK(f.show->settings().angleFormat() == 3);
  set(f, u"angleFormat", u"angleFormatLeft90Up0RightMinus90");
  CHECK(f.show->settings().angleFormat() == 2);
}

// Each intensity is a brightness row times an optional light scale row. The rows are chosen to
// show what a missing or non-numeric factor does, and which settings differ between editing and
// playing.
TEST_CASE("settings: render settings from the brightness rows", "[show][settings]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  set(f, u"renderModelBrightness", u"1.5");
  set(f, u"sceneModelLightScale", u"0.7");
  set(f, u"renderSkydomeBrightness", u"2");
  set(f, u"sceneSkydomeLightScale", u"\"bright\"");  // present but no number: times 0
  set(f, u"renderTerrainBrightness", u"3.0");
  set(f, u"renderEffectBrightness", u"\"x\"");
  set(f, u"cameraExposureStops_edit", u"1.5");
  set(f, u"cameraExposureStops_playback", u"0.75");
  set(f, u"progressiveRenderFrameRateTarget_edit", u"10.0");
  U_val edit = f.show->settings().renderSettings(false);
  U_map* m = edit.getMapZ();
  // Exact comparison holds because the expected value is the same double multiplication.
  CHECK(m->valAtKey(S::modelIntensity.get()).getDoubleZ() == 1.5 * 0.7);
  CHECK(m->valAtKey(S::skydomeIntensity.get()).getDoubleZ() == 0);
  // No terrain scale row was set, so a missing scale counts as 1, unlike the skydome's non-numeric
  // scale, which counts as 0.
  CHECK(m->valAtKey(S::terrainIntensity.get()).getDoubleZ() == 3.0);
  CHECK(m->valAtKey(S::effectIntensity.get()).getDoubleZ() == 0);
  // Reflections have no brightness row at all, and a missing brightness gives 0, not 1.
  CHECK(m->valAtKey(S::reflectionIntensity.get()).getDoubleZ() == 0);
  CHECK(m->valAtKey(S::cameraExposureStops.get()).getDoubleZ() == 1.5);
  CHECK(m->valAtKey(S::drawPositions.get()).getBoolZ());
  CHECK(m->valAtKey(S::drawOriginMan.get()).getBoolZ());
  CHECK(m->valAtKey(S::progressiveRenderFrameRateTarget.get()).getDoubleZ() == 10.0);
  CHECK(m->valAtKey(S::progressiveRenderUnfinishedFrameDisplayMode.get()).isUndefined());
  // True asks for the playing variant: positions and origin man are not drawn, and the _playback
  // rows are read in place of the _edit ones.
  U_val playing = f.show->settings().renderSettings(true);
  CHECK_FALSE(playing.getMapZ()->valAtKey(S::drawPositions.get()).getBoolZ());
  CHECK_FALSE(playing.getMapZ()->valAtKey(S::drawOriginMan.get()).getBoolZ());
  CHECK(playing.getMapZ()->valAtKey(S::cameraExposureStops.get()).getDoubleZ() == 0.75);
  // Only the _edit target was set. The playing variant does not borrow its 10.0 but leaves the key
  // undefined.
  CHECK(playing.getMapZ()->valAtKey(S::progressiveRenderFrameRateTarget.get()).isUndefined());
}

TEST_CASE("settings: time texts in the show's format", "[show][settings]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  set(f, u"timeFormat", u"timeFormat25Fps");
  char16_t code[50] = {};
  // 1000 ms + 20 ms lies on frame 25 exactly at 25 fps; 1010 is 10 ms past it.
  REQUIRE(K_string::formatSmpte25Fps(code, 50, 1010, 2) >= 0);
  std::u16string withRemainder = code;
  // The caller owns the returned array and must release it, so the text is copied into a string
  // first.
  U_array* exact = f.show->settings().newTimeTextInShowFormat(1000, 2);
  std::u16string zeroCode = exact->stringBuffer();
  U_array::release(exact);
  // The full-width plus sign separates the time code from the remainder. It must be present, since
  // the substr calls below would otherwise keep the whole text and prove nothing about cutting.
  REQUIRE(zeroCode.find(u'\uFF0B') != std::u16string::npos);
  // Snap 1000: unchanged.
  U_array* same = f.show->settings().newTimeTextWithoutZeroRemainder(zeroCode.c_str());
  CHECK(u8(same->stringBuffer()) == u8(zeroCode));
  U_array::release(same);
  set(f, u"timelineSnapToFps", u"25");
  // With the snap at 25 the zero remainder is dropped, leaving the part before the plus sign.
  U_array* cut = f.show->settings().newTimeTextWithoutZeroRemainder(zeroCode.c_str());
  CHECK(u8(cut->stringBuffer()) == u8(zeroCode.substr(0, zeroCode.find(u'\uFF0B'))));
  // A new text each time: the first stays as it was.
  U_array* other = f.show->settings().newTimeTextWithoutZeroRemainder(withRemainder.c_str());
  // Compared again after the second call, so a buffer shared between calls would show up here.
  CHECK(u8(cut->stringBuffer()) == u8(zeroCode.substr(0, zeroCode.find(u'\uFF0B'))));
  // This text carries a remainder of 10 ms, so it comes back whole even at snap 25.
  CHECK(u8(other->stringBuffer()) == u8(withRemainder));
  U_array::release(cut);
  U_array::release(other);
  int32_t ms = 0;
  CHECK(f.show->settings().readTimeInShowFormat(u"00:00:02;00", &ms) == Ok);
  // Two seconds and zero frames read back as 2 * 1000 ms.
  CHECK(ms == 2000);
  char16_t small[1];
  // A null buffer and a size of 0 are each refused with 1.
  CHECK(f.show->settings().formatTimeInShowFormat(nullptr, 50, 0, 0) == 1);
  CHECK(f.show->settings().formatTimeInShowFormat(small, 0, 0, 0) == 1);
}

// The resets look up the show's controller type and write what the addresser holds for it. Success
// or failure is reported as a symbol in the output value.
TEST_CASE("settings: resets from the controller, and the duration to the timeline", "[show][settings]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  f.app.addresser_.templates["cobra"] = u"#99-#18";
  f.app.addresser_.timeUnits["cobra"] = U_val(U::internSymbol(u"timeUnit10ths"));
  U_val out;
  // No controller type row exists yet, so both resets must report an error and leave the table
  // empty.
  f.show->settings().resetCustomModuleRailAddressTemplate(&out);
  CHECK(nameOf(out.getSymbolZ()) == "error");
  f.show->settings().resetCustomModuleTimeUnit(&out);
  CHECK(nameOf(out.getSymbolZ()) == "error");
  CHECK(f.store(7)->rows()->length() == 0);  // nothing written
  set(f, u"customModuleControllerType", u"cobra");
  f.show->settings().resetCustomModuleRailAddressTemplate(&out);
  CHECK(nameOf(out.getSymbolZ()) == "ok");
  // Read through the record, which shows that the reset wrote a row and that the record picked it
  // up.
  CHECK(u8(record(f).railAddressTemplateText()) == "#99-#18");
  f.show->settings().resetCustomModuleTimeUnit(&out);
  CHECK(nameOf(out.getSymbolZ()) == "ok");
  CHECK(nameOf(record(f).customModuleTimeUnit) == "timeUnit10ths");
  set(f, u"customModuleControllerType", u"unknown");
  f.show->settings().resetCustomModuleRailAddressTemplate(&out);
  // The addresser holds no template for this controller type, so having the row is not enough.
  CHECK(nameOf(out.getSymbolZ()) == "error");

  // Without a durationMs row nothing is applied and 1 comes back, even though the record would
  // offer its default of 120000.
  CHECK(f.show->settings().applyDurationToTimeline() == 1);
  set(f, u"durationMs", u"65000.5");
  CHECK(f.show->settings().applyDurationToTimeline() == Ok);
  // The fraction is cut off, as it is in the record.
  CHECK(f.app.designWindow()->timeline_.durationMs_ == 65000);
}

TEST_CASE("initial settings: the rows of a new show, and keep-existing mode", "[show][settings]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // One per-machine value whose name is among the initial rows and one whose name is not, to cover
  // both replacing a value and appending a row.
  f.app.perMachineSettings["downscaleRender"] = U_val(U::internSymbol(u"half"));
  f.app.perMachineSettings["drawSmoke"] = U_val(false);
  // With -1 the duration row gets 120000; the second show below passes 30000 and gets exactly
  // that.
  REQUIRE(f.show->settings().writeInitialPerShowSettings(false, -1) == Ok);
  U_array* rows = f.store(7)->rows();
  REQUIRE(rows);
  // 81 initial rows, then the per-machine drawSmoke (downscaleRender
  // replaced its row's value).
  CHECK(rows->length() == 82);
  // Reads names by position, because the order of the rows is checked too: the initial rows take
  // indexes 0 to 80 and the appended copy takes 81.
  auto nameAt = [&](uint32_t i) { return nameOf(rows->mapAtIndexZ(i)->symbolAtKey(S::settingName.get())); };
  auto value = [&](const char16_t* name) {
    U_val v;
    f.show->settingValueOf(&v, U::internSymbol(name));
    return v;
  };
  CHECK(nameAt(0) == "durationMs");
  CHECK(value(u"durationMs").getIntZ() == 120000);
  CHECK(nameAt(1) == "modelsLockedInPlace");
  CHECK(nameAt(80) == "progressiveRenderFrameRateTarget_playback");
  CHECK(nameAt(81) == "drawSmoke");
  CHECK(nameOf(value(u"defaultModuleType").getSymbolZ()) == "cobra_18m_100ths");
  CHECK(u8(value(u"customModuleRailAddressTemplate").stringOrArrayStringBuffer()) == "Z-#50");
  CHECK(U_val::equalDeep(value(u"sceneWindVelocity"), U::read(u"[-3.0 0.0 0.0]")));
  // The kind is checked apart from the amount, since a value stored as a double could still
  // compare equal as a number.
  CHECK(value(u"movieRenderVideoBitrateBase").isInt());
  CHECK(value(u"movieRenderVideoBitrateBase").getIntZ() == 25000000);
  CHECK(value(u"timelineSnapToFps").isInt());
  CHECK(value(u"playbackEffectVolumeScale").isDouble());
  CHECK(value(u"customModuleTimeUnit").isUndefined());
  CHECK(nameOf(value(u"addressingDefaultSortBy2").getSymbolZ()) == "eventTime");
  CHECK(nameOf(value(u"downscaleRender").getSymbolZ()) == "half");
  CHECK(value(u"drawSmoke").isBool());
  // Null is accepted for the output when only the row's presence matters. No initial row is
  // written for this name.
  CHECK(f.show->settings().perShowSettingValue(U::internSymbol(u"drawReflections"), nullptr) == 1);
  // The record agrees with the rows.
  CHECK(record(f).durationMs == 120000);
  // These flags are off in a show without rows, so seeing them on proves that the record read the
  // new rows.
  CHECK(record(f).modelsLockedInPlace);
  CHECK(record(f).songsLockedInPlace);
  CHECK(record(f).disableSpeedOfSoundDelay);
  // A show's array is its own: changing it leaves the next show's alone.
  value(u"sceneWindVelocity").getArrayZ()->setDoubleAtIndex(0, 9.0);
  // A second show, made after the first one's array was changed, must still get -3.0 as its first
  // wind component.
  ShowFixture g{ShowFixture::RealSessions{}};
  g.show->settings().writeInitialPerShowSettings(false, 30000);
  U_val wind;
  g.show->settingValueOf(&wind, U::internSymbol(u"sceneWindVelocity"));
  CHECK(U_val::equalDeep(wind, U::read(u"[-3.0 0.0 0.0]")));
  U_val duration;
  g.show->settingValueOf(&duration, S::durationMs.get());
  CHECK(duration.getIntZ() == 30000);

  // Keep-existing: only missing rows are written; the copies always.
  ShowFixture h{ShowFixture::RealSessions{}};
  // Both names are among the 81 initial ones, so 79 remain to be written.
  h.addRows(7, u"[{[settingName durationMs] [settingValue 99000]} {[settingName drawFog] [settingValue false]}]");
  h.app.perMachineSettings["drawSmoke"] = U_val(true);
  int before = h.store(7)->dataChangeCount();
  REQUIRE(h.show->settings().writeInitialPerShowSettings(true, 50000) == Ok);
  U_val v;
  h.show->settingValueOf(&v, S::durationMs.get());
  // The existing row wins over both the default and the 50000 passed in.
  CHECK(v.getIntZ() == 99000);
  h.show->settingValueOf(&v, U::internSymbol(u"drawFog"));
  CHECK_FALSE(v.getBoolZ());
  h.show->settingValueOf(&v, U::internSymbol(u"drawSmoke"));
  CHECK(v.getBoolZ());
  // 2 existing rows, 79 added ones and the drawSmoke copy make 82.
  CHECK(h.store(7)->rows()->length() == 82);
  // 79 rows added and the one copy.
  CHECK(h.store(7)->dataChangeCount() - before == 80);
}

TEST_CASE("settings: the renderer reads a show's own tunables through its settings face", "[show][settings]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  f.addRows(7, u"[{[settingName R_break_flash_world_brightness] [settingValue 0.5]}]");
  // Calls go through the interface type and not the show class, so this covers the path open to a
  // caller that knows only the interface.
  Vey_showSettingsApi* face = f.show.get();
  U_val v;
  face->settingValueOf(&v, U::internSymbol(u"R_break_flash_world_brightness"));
  CHECK(v.getDoubleZ() == 0.5);
  face->settingValueOf(&v, U::internSymbol(u"R_break_flash_near"));
  // The value held 0.5 from the read before, so a missing setting is actively written as
  // undefined. perShowSettingValue differs: it leaves the output as it was and returns 1.
  CHECK(v.isUndefined());
}

// With x as the internal angle, the default format gives -x, the left 90 format gives x, and the
// left 0 format gives 90 - x, so 0 becomes 90 and 180 becomes -90. An unknown symbol is treated
// like a missing row.
TEST_CASE("settings: angles in the show's angle format", "[show][settings]") {
  struct Case {
    const char16_t* format;  // null: no angleFormat row
    double angle;
    double expected;
  };
  // The internal convention is left 90, up 0, right -90.
  const Case cases[] = {
      {nullptr, 30, -30},  // 3 when missing: left -90, up 0, right 90
      {u"angleFormatLeftMinus90Up0Right90", -45, 45},
      {u"angleFormatLeft90Up0RightMinus90", 30, 30},
      {u"angleFormatLeft0Up90Right180", 0, 90},
      {u"angleFormatLeft0Up90Right180", 180, -90},
      {u"someOtherSymbol", 30, -30},
  };
  for (const Case& c : cases) {
    ShowFixture f{ShowFixture::RealSessions{}};
    if (c.format) set(f, u"angleFormat", c.format);
    INFO((c.format ? u8(c.format) : std::string("no row")) << " " << c.angle);
    CHECK(f.show->settings().angleInShowFormat(c.angle) == Approx(c.expected));
  }
}

TEST_CASE("settings: a new setting row takes the first free name", "[show][settings]") {
  struct Case {
    std::vector<const char16_t*> existing;  // names of rows already there
    const char* expected;
  };
  // The lowest free number is taken, so the gap between 1 and 3 is filled with 2. Names must match
  // exactly: a missing space or a lower-case n does not occupy a number.
  const Case cases[] = {
      {{}, "Name (1)"},
      {{u"Name (1)"}, "Name (2)"},
      {{u"Name (1)", u"Name (3)"}, "Name (2)"},
      {{u"Name (2)"}, "Name (1)"},
      {{u"Name (1)", u"Name(2)", u"name (2)"}, "Name (2)"},
  };
  for (const Case& c : cases) {
    ShowFixture f;
    for (const char16_t* name : c.existing)
      REQUIRE(f.show->settings().setPerShowSetting(U::internSymbol(name), U_val(1)) == Ok);
    uint32_t count = uint32_t(c.existing.size());
    INFO(c.expected);
    REQUIRE(f.show->settings().addPerShowSetting() == Ok);
    U_array* rows = f.store(Vey_tables::KindPerShowSettings)->rows();
    REQUIRE(rows->length() == count + 1);
    // The index equals the old row count, so the new row must stand last, whichever number it got.
    CHECK(nameOf(rows->mapAtIndexZ(count)->symbolAtKey(S::settingName.get())) == c.expected);
    // One insertion is logged however many rows the case set up beforehand.
    CHECK(f.app.log.count("insertRowMaps perShowSettings") == 1);
  }
}

TEST_CASE("settings: a new setting row is named on the translated label", "[show][settings]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // Only the label is translated; the numbering in parentheses continues from it in the same way.
  f.app.translations[u"||Name"] = u"Nom";
  REQUIRE(f.show->settings().addPerShowSetting() == Ok);
  REQUIRE(f.show->settings().addPerShowSetting() == Ok);
  U_map* index = f.store(Vey_tables::KindPerShowSettings)->keyIndex();
  // Looked up through the key index, so the new rows must be findable by name and not merely
  // present in the table.
  CHECK(index->mapAtKey(U::internSymbol(u"Nom (1)")) != nullptr);
  CHECK(index->mapAtKey(U::internSymbol(u"Nom (2)")) != nullptr);
  // One undoable insertion each, and the table is unsaved.
  CHECK(f.show->tables().hasUnsavedChanges());
}

TEST_CASE("settings record: a NaN setting", "[show][settings]") {
  struct Case {
    const char16_t* name;
    double expected;
  };
  // The two times keep what they stood at (their defaults here); a volume
  // scale gives 0.
  const Case cases[] = {
      {u"durationMs", 120000},           {u"offsetMs", 0},
      {u"playbackEffectVolumeScale", 0}, {u"playbackSongVolumeScale", 0},
      {u"timelineSnapToFps", 1000},
  };
  for (const Case& c : cases) {
    ShowFixture f{ShowFixture::RealSessions{}};
    // The value is built directly because set() takes text for the reader, and this case needs a
    // real NaN number.
    REQUIRE(f.show->settings().setPerShowSetting(U::internSymbol(c.name), U_val(std::nan(""))) == Ok);
    const Vey_perShowSettingsRecord& r = record(f);
    std::string name = u8(c.name);
    INFO(name);
    double got = name == "durationMs"                  ? double(r.durationMs)
                 : name == "offsetMs"                  ? double(r.offsetMs)
                 : name == "playbackEffectVolumeScale" ? r.playbackEffectVolumeScale
                 : name == "playbackSongVolumeScale"   ? r.playbackSongVolumeScale
                                                       : r.timelineSnapToFps;
    // NaN never equals anything, itself included, so this check also fails if a NaN reaches the
    // field.
    CHECK(got == c.expected);
  }
}
