// The render forms' fields and appliers (see vey_render_forms.h).
#include "app/movies/vey_render_forms.h"

#include <cmath>

#include "app/session/core/vey_undo_step_scope.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_dialog_form.h"
#include "k/table/k_table.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A selector's symbol and the number it stands for.
struct Choice {
  // Held as a pointer so that get() is called when a form is applied, not while this static table
  // is being initialised.
  const U_symbolConstant* symbol;
  double number;
};
const Choice kResolutions[] = {{&S::resolution2160p, 2160}, {&S::resolution1080p, 1080}, {&S::resolution720p, 720}};
// Paired by index with kSlowMotionFactors, whose length sets the loop bounds for both; a new speed
// needs an entry at the same place in each, and a choice in the form's selector.
const char* const kSlowMotionSymbols[] = {"sym001", "sym010", "sym025", "sym050", "sym100", "sym200", "sym400"};
const double kSlowMotionFactors[] = {0.01, 0.1, 0.25, 0.5, 1.0, 2.0, 4.0};
constexpr size_t kSlowMotionCount = sizeof kSlowMotionFactors / sizeof kSlowMotionFactors[0];

// Applied as numbers, after the rate, in this order.
const char* const kNumberSettings[] = {"progressiveRenderFrameRateTarget_edit",
                                       "progressiveRenderFrameRateTarget_playback",
                                       "cameraExposureStops_edit",
                                       "cameraExposureStops_playback",
                                       "renderSkydomeBrightness",
                                       "renderTerrainBrightness",
                                       "renderModelBrightness",
                                       "renderReflectionBrightness",
                                       "renderEffectBrightness",
                                       "R_break_flash_world_brightness",
                                       "playbackEffectVolumeScale",
                                       "playbackSongVolumeScale"};
// Stored as entered, in this order.
const char* const kPlainSettings[] = {"movieRenderOutputFormat",
                                      "trajectoryDriftRandomness",
                                      "breakTimeRandomness",
                                      "cakeTimeRandomness",
                                      "drawLetterbox",
                                      "drawFog",
                                      "downscaleRender",
                                      "disable_motion_paths",
                                      "drawSmoke",
                                      "drawReflections",
                                      "smokeThickness",
                                      "movieSlowMotionFactor",
                                      "windDirection"};

// Interned symbols are unique for their name, so the code below compares them by pointer.
U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

// A null show yields the default value, which lets the forms be built without a show.
U_val setting(Vey_show* show, U_symbol* name) {
  U_val value;
  if (show) show->settings().perShowSettingValue(name, &value);
  return value;
}

// The setting as a number, or the fallback when absent, unreadable or
// outside the range.
double numberSetting(Vey_show* show, U_symbol* name, double fallback, double minimum, double maximum) {
  double number = 0;
  U_val value = setting(show, name);
  // NaN needs its own test: both range comparisons are false for it, so it would otherwise pass as
  // a valid number.
  if (value.isUndefined() || K_string::doubleFromVal(&number, value) != Ok || std::isnan(number) || number < minimum ||
      number > maximum)
    return fallback;
  return number;
}

// Seconds held as an int or a double; anything else counts as 0.
double secondsSetting(const U_val& value) {
  if (value.isInt()) return value.getIntZ();
  if (value.isDouble()) return value.getDoubleZ();
  return 0;
}

U_val timeText(double seconds) {
  // Cuts below the millisecond rather than rounding: 12.3456 seconds becomes 12345 ms.
  return U_val(false, U_string::newFormatMsPointMillis(int64_t(std::trunc(seconds * 1000))));
}

// The setting's symbol when it heads one of the choices, else the first.
U_symbol* chosenOf(const U_val& choices, const U_val& value) {
  // Each choice is an array of a symbol and its label. With the mp4 and png choices, a stored png
  // selects png; an unset value, a non-symbol or a symbol not in the list selects mp4, the first.
  U_array* list = choices.isArray() ? choices.getArrayZ() : nullptr;
  for (uint32_t i = 0; list && value.isSymbol() && i < list->length(); ++i)
    if (U_array* choice = list->arrayAtIndexZ(i); choice && choice->symbolAtIndexZ(0) == value.getSymbolZ())
      return value.getSymbolZ();
  U_array* first = list ? list->arrayAtIndexZ(0) : nullptr;
  return first ? first->symbolAtIndexZ(0) : nullptr;
}

// Layout keywords are pushed onto the field appended last, so each call has to come straight after
// the append it belongs to. With no fields yet it does nothing.
void mark(U_array* fields, U_symbol* keyword) {
  if (U_array* last = fields->length() ? fields->arrayAtIndexZ(fields->length() - 1) : nullptr)
    last->pushSymbol(keyword);
}

U_symbol* indent() { return S::kw_indent.get(); }
U_symbol* sameLine() { return S::kw_sameLine.get(); }

void appendSelector(U_array* fields, Vey_show* show, U_symbol* key, const char16_t* label, const char16_t* choices,
                    double width) {
  // The choices are written as source text and parsed here; the same parsed list feeds both the
  // field and the search for the stored symbol, so the selection is one the list offers.
  U_val list = U::read(choices);
  K_dialog::appendSelectorFormField(fields, key, label, list, chosenOf(list, setting(show, key)), width, false);
}

// The values an apply writes go through the settings table; the show's
// tables share one undo history, so the scope merges the whole form.
K_table* settingsTable(Vey_show* show) {
  Vey_editSessionApi* session = show->tables().session(Vey_tables::KindPerShowSettings);
  return session ? session->table() : nullptr;
}

// Both appliers ask this before opening their undo step, so a refused form writes nothing. The
// record is fetched only to learn that the show has one.
bool canApply(Vey_show* show, U_map* values) {
  const Vey_perShowSettingsRecord* record = nullptr;
  return show && values && show->settings().perShowSettings(&record, nullptr) == Ok && record;
}

// A key missing from the form or a value that does not read as a number leaves the setting as it
// was. What is written is a double, whatever type was entered.
void applyNumber(Vey_show* show, U_map* values, U_symbol* key) {
  double number = 0;
  if (values->containsKey(key) && K_string::doubleFromVal(&number, values->valAtKey(key)) == Ok)
    show->settings().setPerShowSetting(key, U_val(number));
}

void applyTime(Vey_show* show, U_map* values, U_symbol* key, const Vey_renderForms::TimeReader& readTime) {
  if (!values->containsKey(key)) return;
  U_val value = values->valAtKey(key);
  // A symbol reads by its name.
  if (value.isSymbol()) value = U_val(false, U_array::newStringFromWcs(value.getSymbolZ()->name_));
  // A double has no text and goes to readTime alone. Any other value without text, undefined
  // included, is dropped at the next line and the stored time stays.
  const char16_t* text = value.isDouble() || value.isUndefined() ? nullptr : value.stringOrArrayStringBuffer();
  if (!value.isDouble() && !text) return;
  int32_t ms = 0;
  // The caller's reader goes first, so its format wins where both could read the text. It may be
  // an empty function, in which case only the general reader is tried.
  bool read = readTime && readTime(value, &ms) == Ok;
  // The fields show their times as minutes, seconds and milliseconds,
  // which the show's own time format may not read: a time left as the form
  // showed it still reads.
  if (!read && text) read = K_string::readMsGeneral(&ms, text) == Ok;
  // Times are stored in seconds: 12345 ms is written as 12.345. An unreadable time writes nothing.
  if (read) show->settings().setPerShowSetting(key, U_val(ms * 0.001));
}

}  // namespace

namespace Vey_renderForms {

void appendMovieFields(U_array* fields, Vey_show* show) {
  if (!fields) return;
  appendSelector(fields, show, S::movieRenderOutputFormat.get(), u"||Output format",
                 u"[[mp4 \"MP4 video\"][png \"PNG image sequence\"]]", 18);
  mark(fields, indent());

  // Absent, unreadable or out-of-range heights become 1080 and show as 1080p. A height within the
  // range that matches no choice, such as 1440, falls to the last branch and shows as 720p.
  double height = numberSetting(show, S::movieRenderHeight.get(), 1080, 10, 10000);
  U_symbol* resolution = height == 1080   ? S::resolution1080p.get()
                         : height == 2160 ? S::resolution2160p.get()
                                          : S::resolution720p.get();
  K_dialog::appendSelectorFormField(fields, S::movieRenderResolutionEnum.get(), u"||Resolution",
                                    U::read(u"[[resolution2160p \"2160p (4k)\"][resolution1080p \"1080p\"]"
                                            u"[resolution720p \"720p\"]]"),
                                    resolution, 18, false);
  mark(fields, indent());

  // A stored number shows as it is held (an int as an int); the fallback
  // as the whole number it is.
  U_val fps = setting(show, S::movieRenderFps.get());
  // Handles a stored value that is not a number, such as text, by reading it as one; an absent
  // rate gives 30 here.
  if (!fps.isNumber()) fps = U_val(numberSetting(show, S::movieRenderFps.get(), 30, 1, 1000));
  // The fallback -1 lies outside 1 to 1000, so getting it back means that the setting is absent or
  // unusable. A stored 5000 is a number and passes the line above unchanged, but is replaced by 30
  // here.
  if (numberSetting(show, S::movieRenderFps.get(), -1, 1, 1000) == -1) fps = U_val(30);
  K_dialog::appendTextFormField(fields, S::movieRenderFps.get(), u"||Frames per second",
                                U_val(false, U::format(u"~p", fps)), 8, false);
  mark(fields, sameLine());

  K_dialog::appendTextFormField(fields, S::movieRenderBeginTime.get(), u"||Begin Time",
                                timeText(secondsSetting(setting(show, S::movieRenderBeginTime.get()))), 12, false);
  mark(fields, indent());
  U_val end = setting(show, S::movieRenderEndTime.get());
  // Only an undefined end time takes the show's duration, converted from milliseconds to seconds;
  // a stored 0 remains 0.
  double endSeconds = end.isUndefined() ? (show ? show->settings().durationMs() * 0.001 : 0) : secondsSetting(end);
  K_dialog::appendTextFormField(fields, S::movieRenderEndTime.get(), u"||End Time", timeText(endSeconds), 12, false);
  mark(fields, sameLine());

  double factor = numberSetting(show, sym("movieSlowMotionFactor"), 1, 0.01, 4);
  // Normal speed is the starting choice and stays when no factor matches. The comparison is exact,
  // which works for factors written by applyMovieValues because they come from the same table; a
  // stored 0.3 would show as 100%.
  U_symbol* slowMotion = sym("sym100");
  for (size_t i = 0; i < kSlowMotionCount; ++i)
    if (factor == kSlowMotionFactors[i]) slowMotion = sym(kSlowMotionSymbols[i]);
  K_dialog::appendSelectorFormField(fields, sym("movieSlowMotionEnum"), u"||Slow-motion",
                                    U::read(u"[[sym001 \"1% (slowest)\"][sym010 \"10%\"][sym025 \"25%\"]"
                                            u"[sym050 \"50%\"][sym100 \"100% (normal)\"][sym200 \"200%\"]"
                                            u"[sym400 \"400% (fastest)\"]]"),
                                    slowMotion, 27, false);
  mark(fields, indent());
  K_dialog::appendSubtitleFormField(fields, u"||Render Settings");
}

void appendSoundTrackFields(U_array* fields, Vey_show* show) {
  if (!fields) return;
  // The times offered are the whole show, from 0 to its duration, whatever an earlier apply
  // stored. Only the output format below is taken from the settings.
  K_dialog::appendTextFormField(fields, S::soundTrackBeginTime.get(), u"||Begin Time", timeText(0), 12, false);
  mark(fields, indent());
  K_dialog::appendTextFormField(fields, S::soundTrackEndTime.get(), u"||End Time",
                                timeText(show ? show->settings().durationMs() * 0.001 : 0), 12, false);
  mark(fields, sameLine());
  appendSelector(fields, show, S::soundTrackOutputFormat.get(), u"||Output format", u"[[wav \"WAV audio file\"]]", 12);
  mark(fields, indent());
}

int applyMovieValues(Vey_show* show, U_map* values, const TimeReader& readTime) {
  if (!canApply(show, values)) return 1;
  K_table* table = settingsTable(show);
  if (!table) return 1;
  // The undo step is opened before the table change and so, as locals are destroyed in reverse,
  // closes after it. Both last until the return, which puts every setting written below inside
  // them.
  Vey_undoStepScope step(table->rowStore());
  K_tableChangeScope change(table);
  // The form holds a symbol under its own key while the setting is a number: resolution720p writes
  // 720 to movieRenderHeight. A missing or unknown symbol matches no choice and leaves the height
  // alone.
  U_val resolution = values->valAtKey(S::movieRenderResolutionEnum.get());
  for (const Choice& choice : kResolutions)
    if (resolution.isSymbol() && resolution.getSymbolZ() == choice.symbol->get())
      show->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(choice.number));
  // Translated in the same way: sym025 writes 0.25. If the form also carries movieSlowMotionFactor
  // itself, the plain settings at the end write it again and that value stands.
  U_val slowMotion = values->valAtKey(sym("movieSlowMotionEnum"));
  for (size_t i = 0; i < kSlowMotionCount; ++i)
    if (slowMotion.isSymbol() && slowMotion.getSymbolZ() == sym(kSlowMotionSymbols[i]))
      show->settings().setPerShowSetting(sym("movieSlowMotionFactor"), U_val(kSlowMotionFactors[i]));
  applyNumber(show, values, S::movieRenderFps.get());
  applyNumber(show, values, sym("windSpeed"));
  applyTime(show, values, S::movieRenderBeginTime.get(), readTime);
  applyTime(show, values, S::movieRenderEndTime.get(), readTime);
  for (const char* name : kNumberSettings) applyNumber(show, values, sym(name));
  // Presence of the key decides, not its value, so a false or otherwise empty entry is stored too.
  // No conversion is made, unlike in applyNumber.
  for (const char* name : kPlainSettings)
    if (values->containsKey(sym(name))) show->settings().setPerShowSetting(sym(name), values->valAtKey(sym(name)));
  return Ok;
}

int applySoundTrackValues(Vey_show* show, U_map* values, const TimeReader& readTime) {
  if (!canApply(show, values)) return 1;
  K_table* table = settingsTable(show);
  if (!table) return 1;
  Vey_undoStepScope step(table->rowStore());
  K_tableChangeScope change(table);
  // Each time is applied on its own: one that is missing or unreadable keeps its stored value,
  // while the other and the format are still written, and the result is still Ok.
  applyTime(show, values, S::soundTrackBeginTime.get(), readTime);
  applyTime(show, values, S::soundTrackEndTime.get(), readTime);
  if (values->containsKey(S::soundTrackOutputFormat.get()))
    show->settings().setPerShowSetting(S::soundTrackOutputFormat.get(),
                                       values->valAtKey(S::soundTrackOutputFormat.get()));
  return Ok;
}

}  // namespace Vey_renderForms
