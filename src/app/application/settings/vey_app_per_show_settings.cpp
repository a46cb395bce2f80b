// The settings of the active show as the application's commands reach them:
// the defaults a new or opened show receives, get, set (a duration read as a
// time among them), add and remove, the formatted values and the fields of
// the custom render settings form, the renderer output pass, the scene
// images and the default configuration of new shows.
#include <cmath>
#include <cstdint>

#include "app/application/settings/vey_app_per_show_settings.h"
#include "app/application/settings/vey_app_settings_service.h"
#include "app/movies/vey_render_forms.h"
#include "app/render/vey_show_renderer.h"
#include "app/session/columns/vey_session_columns.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_dialog_form.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Script commands answer with the symbols ok and error, while the int methods of this class answer
// Ok or 1, so the two kinds of result must not be mixed.
U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }

// The option matches at any position, so in a command that looks for one, a value equal to the
// option's symbol counts as the option. Null args hold no option.
bool hasOption(U_array* args, U_symbol* option) {
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == option) return true;
  return false;
}

// The element after the option (undefined when it is last or missing).
U_val valueAfterOption(U_array* args, U_symbol* option) {
  // The bound is written i + 1 < length rather than i < length - 1 because the length is unsigned:
  // for an empty array the subtraction would wrap round and the loop would run past the end. The
  // first match wins.
  for (uint32_t i = 0; args && i + 1 < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == option) return args->valAtIndex(i + 1);
  return U_val();
}

// The fields of the render settings form, in order. A number field reads
// its setting against the range, with the fallback; a layout mark follows
// each field (both when there are two).
enum class FieldKind { Number, Selector, Checkbox, RandomnessCheckbox };
// A mark ends up as a keyword inside the array of the field it follows, not as an entry of its own
// in the list of fields.
enum class Mark { None, Indent, SameLine };
struct RenderField {
  const char* key;
  FieldKind kind;
  const char16_t* label;
  bool extraSpaceAfter;
  // Read for Number fields only, so the other kinds hold zeros here. Both ends of the range are
  // allowed values.
  double minimum, maximum, fallback;
  // Selectors: the choices as a value text, and the width.
  const char16_t* choices;
  // Number fields leave this at 0 and take kNumberWidth instead.
  double width;
  Mark first, second;
};
constexpr double kNumberWidth = 8;
// clang-format off
const RenderField kRenderFields[] = {
    {"progressiveRenderFrameRateTarget_edit", FieldKind::Number, u"||Minimum framerate target.  0 = off.  Edit mode:", false, 0, 1000, 20, nullptr, 0, Mark::Indent, Mark::None},
    {"progressiveRenderFrameRateTarget_playback", FieldKind::Number, u"|| Playback mode:", false, 0, 1000, 20, nullptr, 0, Mark::SameLine, Mark::None},
    {"downscaleRender", FieldKind::Selector, u"||Reduce resolution in edit mode:", true, 0, 0, 0, u"[[none \"Disabled (best quality)\"][downscale2x \"2x\"][downscale4x \"4x\"][downscale8x \"8x (best speed)\"]]", 18, Mark::Indent, Mark::None},
    {"cameraExposureStops_edit", FieldKind::Number, u"||Global brightness. Edit mode:", false, -100, 1000, 0, nullptr, 0, Mark::Indent, Mark::None},
    {"cameraExposureStops_playback", FieldKind::Number, u"|| Render mode:", true, -100, 1000, 0, nullptr, 0, Mark::SameLine, Mark::None},
    {"renderSkydomeBrightness", FieldKind::Number, u"||Sky brightness", false, 0, 1000, 1, nullptr, 0, Mark::Indent, Mark::None},
    {"renderTerrainBrightness", FieldKind::Number, u"||Terrain brightness", false, 0, 1000, 1, nullptr, 0, Mark::SameLine, Mark::None},
    {"R_break_flash_world_brightness", FieldKind::Number, u"||Break flash world lighting", false, 0, 1000, 1, nullptr, 0, Mark::SameLine, Mark::None},
    {"renderEffectBrightness", FieldKind::Number, u"||Effect brightness", false, 0, 1000, 1, nullptr, 0, Mark::Indent, Mark::None},
    {"renderModelBrightness", FieldKind::Number, u"||Model brightness", true, 0, 1000, 1, nullptr, 0, Mark::SameLine, Mark::None},
    {"renderReflectionBrightness", FieldKind::Number, u"||Reflection brightness", true, 0, 1000, 1, nullptr, 0, Mark::SameLine, Mark::None},
    {"drawSmoke", FieldKind::Checkbox, u"||Draw smoke", false, 0, 0, 0, nullptr, 0, Mark::Indent, Mark::None},
    {"drawReflections", FieldKind::Checkbox, u"||Draw reflections", true, 0, 0, 0, nullptr, 0, Mark::SameLine, Mark::None},
    {"disable_motion_paths", FieldKind::Checkbox, u"||Compatibility mode (lower quality)", false, 0, 0, 0, nullptr, 0, Mark::SameLine, Mark::None},
    {"playbackEffectVolumeScale", FieldKind::Number, u"||Effect audio volume", false, 0, 1, 1, nullptr, 0, Mark::Indent, Mark::None},
    {"playbackSongVolumeScale", FieldKind::Number, u"||Song audio volume", false, 0, 1, 0.75, nullptr, 0, Mark::SameLine, Mark::None},
    {"smokeThickness", FieldKind::Selector, u"||Smoke thickness", false, 0, 0, 0, u"[[thin \"Thin\"][thick \"Thick\"]]", 12, Mark::Indent, Mark::None},
    {"windDirection", FieldKind::Selector, u"||Wind direction", false, 0, 0, 0, u"[[n \"N\"][nw \"NW\"][ne \"NE\"][w \"W\"][e \"E\"][sw \"SW\"][se \"SE\"][s \"S\"]]", 12, Mark::Indent, Mark::SameLine},
    {"windSpeed", FieldKind::Number, u"||Wind speed", false, 0, 100, 0.5, nullptr, 0, Mark::Indent, Mark::SameLine},
    {"trajectoryDriftRandomness", FieldKind::RandomnessCheckbox, u"||Trajectory drift randomness", false, 0, 0, 0, nullptr, 0, Mark::Indent, Mark::None},
    {"breakTimeRandomness", FieldKind::RandomnessCheckbox, u"||Break time randomness", false, 0, 0, 0, nullptr, 0, Mark::SameLine, Mark::None},
    {"cakeTimeRandomness", FieldKind::RandomnessCheckbox, u"||Cake shot timing randomness", false, 0, 0, 0, nullptr, 0, Mark::SameLine, Mark::None},
    {"drawFog", FieldKind::Checkbox, u"||Draw fog", true, 0, 0, 0, nullptr, 0, Mark::Indent, Mark::None},
    {"drawLetterbox", FieldKind::Checkbox, u"||Standard aspect ratio in edit mode (letterbox)", false, 0, 0, 0, nullptr, 0, Mark::SameLine, Mark::None},
};
// clang-format on
// The movie form leaves out the edit-mode fields, the first three.
constexpr size_t kMovieFormSkips = 3;

// The keyword is pushed onto whichever field is last in the list, so this has to run right after
// that field was appended and before the next one. With an empty list the mark is dropped.
void appendMark(U_array* fields, Mark mark) {
  if (mark == Mark::None || fields->length() == 0) return;
  U_array* last = fields->arrayAtIndexZ(fields->length() - 1);
  if (last) last->pushSymbol(mark == Mark::Indent ? S::kw_indent.get() : S::kw_sameLine.get());
}

// The scratch settings of admin mode, in the order they are added.
const char* const kScratchSettings[] = {"quorv_test_1", "quorv_test_2", "quorv_test_3", "quorv_test_4", "quorv_test_5",
                                        "zelk_test_1",  "zelk_test_2",  "zelk_test_3",  "zelk_test_4",  "zelk_test_5"};

// The render switches each machine sets for itself.
const U_symbolConstant* const kPerMachineSwitches[] = {&S::downscaleRender, &S::disable_motion_paths,
                                                       &S::drawReflections, &S::drawSmoke};

}  // namespace

// With keep, values the show already has stay and only missing ones are filled in; without it each
// default is written over them. The per-machine switches at the end are written in both cases.
// Without a show nothing is done and the result is 1.
int Vey_appPerShowSettings::initialPerShowSettings(Vey_show* show, bool keep, int32_t durationMs) {
  if (!show) return 1;
  U_val existing;
  // A durationMs of -1 means that none was given and becomes 120000, two minutes. With keep, a
  // duration already stored wins over the argument, whatever it is.
  if (!keep || show->settings().perShowSettingValue(S::durationMs.get(), &existing) != Ok)
    show->settings().setPerShowSetting(S::durationMs.get(), U_val(durationMs == -1 ? 120000 : durationMs));
  // The defaults after durationMs, then the scratch keys in admin mode.
  U_array* pairs = Vey_show::initialPerShowSettingPairs();
  // Each entry is a pair of a setting's name and its default value.
  for (uint32_t i = 0; i < pairs->length(); ++i) {
    U_array* pair = pairs->arrayAtIndexZ(i);
    U_symbol* name = pair->symbolAtIndexZ(0);
    // The duration was settled above. Writing it again here would, without keep, replace the
    // caller's duration with the shared default.
    if (name == S::durationMs.get()) continue;
    // What counts is whether the lookup succeeds, not what value it yields.
    if (keep && show->settings().perShowSettingValue(name, &existing) == Ok) continue;
    // A copy: the shared defaults never become a show's own values.
    show->settings().setPerShowSetting(name, pair->valAtIndex(1).clone(2));
  }
  // The scratch settings start with an undefined value, so they exist as rows without meaning
  // anything yet. With keep, one that already holds a value is left as it is.
  if (U::isAdminMode())
    for (const char* scratch : kScratchSettings) {
      U_symbol* name = U::internSymbolFromChars(scratch);
      if (keep && show->settings().perShowSettingValue(name, &existing) == Ok) continue;
      show->settings().setPerShowSetting(name, U_val());
    }
  // What this machine draws with holds over any show's own value, an unset
  // one too.
  for (const U_symbolConstant* name : kPerMachineSwitches)
    show->settings().setPerShowSetting(name->get(), settings_->perMachineSetting(name->get()));
  return Ok;
}

// ---- Reading ---------------------------------------------------------------------------------

int Vey_appPerShowSettings::perShowSettingInt(int32_t* out, U_symbol* key) {
  // On failure *out is left untouched, so a caller can preset it with its own default. A null out
  // just asks whether the setting is there as an integer; a value of another type, a double too,
  // gives 1.
  U_val value;
  if (!activeShow() || !key || activeShow()->settings().perShowSettingValue(key, &value) != Ok || !value.isInt())
    return 1;
  if (out) *out = value.getIntZ();
  return Ok;
}

// A value outside the range is replaced by the fallback, not clamped to the nearest end. With
// windSpeed (0 to 100, fallback 0.5) a stored 250 is shown as 0.5, not as 100, while a stored 100
// is shown as it is. A missing show or key and a value that is no number also give the fallback.
U_val Vey_appPerShowSettings::formattedPerShowSettingNumber(U_symbol* key, double fallback, double minimum,
                                                            double maximum) {
  double number = 0;
  U_val value;
  // The order of the tests matters: the show and the key are checked before the lookup, and the
  // conversion runs only on a value that was found.
  bool read = activeShow() && key && activeShow()->settings().perShowSettingValue(key, &value) == Ok &&
              K_string::doubleFromVal(&number, value) == Ok;
  if (read && !std::isnan(number) && number >= minimum && number <= maximum)
    return U_val(false, U::format(u"~p", number));
  // A whole fallback reads as the integer it is written as.
  if (std::floor(fallback) == fallback && std::fabs(fallback) < 2147483647.0)
    return U_val(false, U::format(u"~p", int32_t(fallback)));
  // Only fractional or very large fallbacks get here: 0.75 is formatted as a double, while 20 has
  // already left as the integer 20. The limit on the size above keeps the cast to int32_t within
  // its range.
  return U_val(false, U::format(u"~p", fallback));
}

// A number is taken as seconds, a text as a time in the active show's own format. So a number can
// be read without a show but a text cannot. On the failures found here *outMs is not written.
int Vey_appPerShowSettings::readTimeValueMs(const U_val& value, int32_t* outMs) {
  double seconds = 0;
  if (value.isNumber()) {
    seconds = value.isInt() ? value.getIntZ() : value.getDoubleZ();
    // Rounded to the nearest millisecond rather than cut off: 1.0006 seconds is 1000.6 ms and
    // becomes 1001.
    double ms = std::round(seconds * 1000);
    // The test has to come before the cast, since converting a double that does not fit into
    // int32_t is undefined in C++. 3000000 seconds would be 3000000000 ms and is refused.
    if (std::isnan(ms) || ms < -2147483648.0 || ms > 2147483647.0) return 1;
    *outMs = int32_t(ms);
    return Ok;
  }
  // An undefined value, such as an option given without anything after it, ends as a null text and
  // so as a failure.
  const char16_t* text = value.isUndefined() ? nullptr : value.stringOrArrayStringBuffer();
  if (!text || !activeShow()) return 1;
  return activeShow()->settings().readTimeInShowFormat(text, outMs);
}

// ---- The commands ---------------------------------------------------------------------------

U_val Vey_appPerShowSettings::perShowSettingForScript(U_array* rest) {
  // A setting that cannot be found is an error here; perShowSettingOrMissingForScript is the one
  // for scripts that must tell a missing setting from a failed call.
  U_symbol* key = rest && rest->length() > 0 ? rest->symbolAtIndexZ(0) : nullptr;
  U_val value;
  if (!key || !activeShow() || activeShow()->settings().perShowSettingValue(key, &value) != Ok) return error();
  return value;
}

// The lookup's result is ignored on purpose of the answer: error means no key or no show, and a
// lookup that writes nothing leaves the undefined value to be returned.
U_val Vey_appPerShowSettings::perShowSettingOrMissingForScript(U_array* rest) {
  U_symbol* key = rest && rest->length() > 0 ? rest->symbolAtIndexZ(0) : nullptr;
  if (!key || !activeShow()) return error();
  U_val value;
  activeShow()->settings().perShowSettingValue(key, &value);
  return value;
}

// Takes two forms: a :duration option followed by a time, with :setTimelineWidth if wanted, or a
// key followed by its value. Both need an active show with a settings record.
U_val Vey_appPerShowSettings::setPerShowSettingForScript(U_array* rest) {
  const Vey_perShowSettingsRecord* record = nullptr;
  if (!activeShow() || activeShow()->settings().perShowSettings(&record, nullptr) != Ok || !record) return error();
  Vey_editSessionApi* settings = activeShow()->tables().session(Vey_tables::KindPerShowSettings);
  K_table* table = settings ? settings->table() : nullptr;
  // Lives until the method returns, so the setting's write and the refreshes after it all happen
  // inside one change scope of the settings table.
  K_tableChangeScope scope(table);
  // This form is tested first and returns by itself, so the snapping and the script refresh
  // further down are reached by the key form only.
  if (hasOption(rest, S::kw_duration.get())) {
    int32_t ms = 0;
    // A show lasts some time: a duration of zero or less is refused.
    if (readTimeValueMs(valueAfterOption(rest, S::kw_duration.get()), &ms) != Ok || ms <= 0) return error();
    if (activeShow()->settings().setPerShowSetting(S::durationMs.get(), U_val(ms)) != Ok) return error();
    // Comes after the duration is stored, and only if storing succeeded, because the call takes no
    // duration and works from the show's settings.
    if (hasOption(rest, S::kw_setTimelineWidth.get())) activeShow()->settings().applyDurationToTimeline();
    // The title's unsaved mark follows the show.
    host_->invalidateWindows();
    return ok();
  }
  // A null rest gives a null key, and the test of the key comes first, so the length is read only
  // from a real array. A key without a value is refused instead of being stored as undefined.
  U_symbol* key = rest && rest->length() > 0 ? rest->symbolAtIndexZ(0) : nullptr;
  if (!key || rest->length() < 2) return error();
  if (activeShow()->settings().setPerShowSetting(key, rest->valAtIndex(1)) != Ok) return error();
  host_->setTickTimerActive(true);
  host_->invalidateWindows();
  host_->invalidateMenus();
  // The current time snaps to the nearest frame of the new rate, kept
  // visible with the margins of the go-to command.
  if (key == S::timelineSnapToFps.get())
    if (Vey_designWindow* design = activeShow()->designWindow(); design && design->timeline()) {
      Vey_timelineApi* timeline = design->timeline();
      timeline->setCurrentTimeAnchored(timeline->currentTimeMs(), true, 1, 0.065, 0.065);
    }
  // Done for each key set this way, after the value is stored, so that the contexts are refreshed
  // against the new value.
  activeShow()->refreshScriptContexts(false, true);
  return ok();
}

// The old selection is cleared before the row is added, so it is gone even if adding then fails.
// The window switches to the settings table only once the row exists.
U_val Vey_appPerShowSettings::addPerShowSettingForScript(U_array*) {
  if (!activeShow()) return error();
  Vey_editSessionApi* settings = activeShow()->tables().session(Vey_tables::KindPerShowSettings);
  if (settings) settings->unselectAll();
  if (activeShow()->settings().addPerShowSetting() != Ok) return error();
  host_->setAppWindowType(S::perShowSettings.get());
  return ok();
}

// The arguments are handed on to the table's own delete command and its answer is returned
// unchanged, so the options understood here are those of that command.
U_val Vey_appPerShowSettings::removePerShowSettingsForScript(U_array* rest) {
  Vey_editSessionApi* settings =
      activeShow() ? activeShow()->tables().session(Vey_tables::KindPerShowSettings) : nullptr;
  K_table* table = settings ? settings->table() : nullptr;
  if (!table) return error();
  // A null rest becomes an empty array, so the table's command is given an array either way. The
  // local value keeps that array alive during the call.
  U_val options = rest ? U_val(rest) : U_val::newArray();
  return table->interfaces().delForScript(options.getArrayZ());
}

// Only :duration can be asked for; any other request is an error, as is a show without a settings
// record.
U_val Vey_appPerShowSettings::formattedPerShowSettingForScript(U_array* rest) {
  const Vey_perShowSettingsRecord* record = nullptr;
  if (!activeShow() || activeShow()->settings().perShowSettings(&record, nullptr) != Ok || !record) return error();
  if (!hasOption(rest, S::kw_duration.get())) return error();
  U_array* text = U_string::newFormatMsByStyle(int64_t(activeShow()->settings().durationMs()), 5);
  return text ? U_val(false, text) : error();
}

// Needs no active show: the pass is remembered in the member and the design window is redrawn only
// if there is one.
U_val Vey_appPerShowSettings::setModernRendererOutputPassForScript(U_array* rest) {
  U_LOG(u"setModernRendererOutputPassApi() ~p", rest ? U_val(rest) : U_val());
  // Calling with no arguments, or with a first one that is no symbol, clears the pass, since the
  // whole choice is this one pointer.
  rendererOutputPass_ = rest && rest->length() > 0 ? rest->symbolAtIndexZ(0) : nullptr;
  host_->setTickTimerActive(true);
  host_->invalidateMenus();
  if (Vey_designWindow* design = activeShow() ? activeShow()->designWindow() : nullptr) design->invalidate();
  return ok();
}

// ---- The render settings form ---------------------------------------------------------------

void Vey_appPerShowSettings::customRenderSettingsFormFields(U_array* fields, bool movie) {
  if (!fields) return;
  const size_t count = sizeof kRenderFields / sizeof kRenderFields[0];
  // The movie form starts at index 3, cameraExposureStops_edit. The skip is by position, so a
  // field inserted at the top of the table changes which ones the movie form leaves out.
  for (size_t i = movie ? kMovieFormSkips : 0; i < count; ++i) {
    const RenderField& field = kRenderFields[i];
    U_symbol* key = U::internSymbolFromChars(field.key);
    U_val value;
    // Without a show the value stays undefined and the form still gets all its fields: numbers
    // with their fallbacks, selectors on their first choice, plain checkboxes off and randomness
    // checkboxes on.
    if (activeShow()) activeShow()->settings().perShowSettingValue(key, &value);
    switch (field.kind) {
      case FieldKind::Number:
        // The value read above is not used here; formattedPerShowSettingNumber looks the key up
        // again to apply the range and the fallback.
        K_dialog::appendTextFormField(fields, key, field.label,
                                      formattedPerShowSettingNumber(key, field.fallback, field.minimum, field.maximum),
                                      kNumberWidth, field.extraSpaceAfter);
        break;
      case FieldKind::Selector: {
        // The text reads as an array of pairs, each a symbol to store and a label to show. The
        // order matters, since the first pair is also the default: an unset smokeThickness shows
        // thin, an unset windDirection n.
        U_val choices = U::read(field.choices);
        // A setting that is no symbol shows the first choice.
        U_symbol* chosen = value.isSymbol() ? value.getSymbolZ() : nullptr;
        U_array* first = choices.isArray() ? choices.getArrayZ()->arrayAtIndexZ(0) : nullptr;
        if (!chosen && first) chosen = first->symbolAtIndexZ(0);
        K_dialog::appendSelectorFormField(fields, key, field.label, choices, chosen, field.width,
                                          field.extraSpaceAfter);
        break;
      }
      case FieldKind::Checkbox:
        // An unset setting shows as unchecked.
        K_dialog::appendCheckboxFormField(fields, key, field.label, value.isTruthy(), field.extraSpaceAfter, false,
                                          false);
        break;
      case FieldKind::RandomnessCheckbox:
        // Randomness is on unless a boolean false is stored: an unset value, or one that is no
        // boolean, shows as checked. This is why these fields have a kind of their own.
        K_dialog::appendCheckboxFormField(fields, key, field.label, value.isBool() ? value.getBoolZ() : true,
                                          field.extraSpaceAfter, false, false);
        break;
    }
    // Both marks go to the field just appended: windDirection gets :indent and then :sameLine in
    // its own array. Mark::None adds nothing.
    appendMark(fields, field.first);
    appendMark(fields, field.second);
  }
}

// ---- The render forms -------------------------------------------------------------------------

U_val Vey_appPerShowSettings::movieRenderFormFields() {
  if (!activeShow()) return error();
  U_val fields = U_val::newArray();
  Vey_renderForms::appendMovieFields(fields.getArrayZ(), activeShow());
  // The render settings follow the movie's own fields in the same array, without the fields that
  // the movie flag leaves out.
  customRenderSettingsFormFields(fields.getArrayZ(), true);
  return fields;
}

// Unlike the movie form, this one has no custom render settings after its own fields.
U_val Vey_appPerShowSettings::soundTrackFormFields() {
  if (!activeShow()) return error();
  U_val fields = U_val::newArray();
  Vey_renderForms::appendSoundTrackFields(fields.getArrayZ(), activeShow());
  return fields;
}

// The order matters: the renderer is replaced, then given the user's images, and only then do the
// design windows fetch it, so none of them picks up a renderer still without its images. All open
// shows are visited, not just the active one. If the host replaces nothing, the windows keep what
// they have.
void Vey_appPerShowSettings::resetShowRenderer() {
  if (!host_->replaceShowRenderer()) return;
  applySkyImageSetting();
  for (Vey_show* show : host_->openShows())
    if (Vey_designWindow* design = show ? show->designWindow() : nullptr) design->reacquireShowRenderer();
}

namespace {

// The changed render settings take effect at the 3D view's next frame.
void redrawDesignWindow(Vey_show* show) {
  if (Vey_designWindow* design = show->designWindow()) design->invalidate();
}

}  // namespace

// A new show renderer compiles the show's effects again with the
// randomness the form may have changed, which the one before kept cached.
U_val Vey_appPerShowSettings::applyMovieRenderFormValues(U_map* values) {
  // The form's code gets the time reader as a function, so times typed into it follow the same
  // rules as the :duration option: numbers are seconds, texts are in the show's format.
  auto readTime = [this](const U_val& value, int32_t* ms) { return readTimeValueMs(value, ms); };
  if (Vey_renderForms::applyMovieValues(activeShow(), values, readTime) != Ok) return error();
  // Reached only when the values were accepted; a refused form leaves the current renderer in
  // place.
  resetShowRenderer();
  redrawDesignWindow(activeShow());
  return ok();
}

// Follows the same steps as the movie form: read the values, and only on success replace the
// renderer and redraw.
U_val Vey_appPerShowSettings::applySoundTrackFormValues(U_map* values) {
  auto readTime = [this](const U_val& value, int32_t* ms) { return readTimeValueMs(value, ms); };
  if (Vey_renderForms::applySoundTrackValues(activeShow(), values, readTime) != Ok) return error();
  resetShowRenderer();
  redrawDesignWindow(activeShow());
  return ok();
}

// ---- The sky image -----------------------------------------------------------------------------

namespace {

const U_symbolConstant kSkyImage(u"skyImage");

// Text comes in two forms, a wide string or an array marked as a string. Anything else, an unset
// setting included, gives null, which the callers take as no image chosen.
const char16_t* settingText(const U_val& value) {
  if (value.isWcs() || (value.isArray() && value.getArrayZ()->isString())) return value.getWcsPermissive();
  return nullptr;
}

}  // namespace

int Vey_appPerShowSettings::setSkyImage(const char16_t* path) {
  return setSceneImage(kSkyImage.get(), &Vey_showRenderer::setSkyImage, path);
}

int Vey_appPerShowSettings::setGroundImage(const char16_t* path) {
  return setSceneImage(U::internSymbol(Vey_showRenderer::kGroundImageSetting), &Vey_showRenderer::setGroundImage, path);
}

// Shared by the sky and the ground, which differ only in the setting's name and the renderer
// method passed as apply. The renderer tries the image before anything is saved, so a path it
// refuses returns 1 and the saved choice stays as it was.
int Vey_appPerShowSettings::setSceneImage(U_symbol* setting, int (Vey_showRenderer::*apply)(const char16_t*),
                                          const char16_t* path) {
  // A null path and an empty one both mean the built-in image: the renderer is given null and the
  // setting is stored as undefined.
  const bool builtIn = !path || !*path;
  std::shared_ptr<Vey_showRenderer> renderer = host_->sharedShowRenderer();
  if (!renderer || ((*renderer).*apply)(builtIn ? nullptr : path) != Ok) return 1;
  settings_->setPerUserSetting(setting, builtIn ? U_val() : U_val::newText(path));
  // The choice is kept per user and not per show, so the windows of all open shows are redrawn.
  for (Vey_show* show : host_->openShows()) redrawDesignWindow(show);
  return Ok;
}

// The ground image the user chose (Scenery > Set ground image) goes with the
// sky to every renderer made.
void Vey_appPerShowSettings::applySkyImageSetting() {
  std::shared_ptr<Vey_showRenderer> renderer = host_->sharedShowRenderer();
  if (!renderer) return;
  const char16_t* sky = settingText(settings_->perUserSettingValue(kSkyImage.get()));
  // A failure is only logged: the setting is kept, and the ground image below is still tried. An
  // unset or empty setting leaves the new renderer as it was made.
  if (sky && *sky && renderer->setSkyImage(sky) != Ok)
    U_LOG(u"the sky image ~p of the user settings cannot be used: the built-in sky is drawn", U_val(sky));
  const char16_t* ground =
      settingText(settings_->perUserSettingValue(U::internSymbol(Vey_showRenderer::kGroundImageSetting)));
  if (ground && *ground && renderer->setGroundImage(ground) != Ok)
    U_LOG(u"the ground image ~p of the user settings cannot be used: the built-in grass is drawn", U_val(ground));
}

// ---- The default configuration of new shows -----------------------------------------------------

namespace {

const U_symbolConstant kDefaultShowConfiguration(u"defaultShowConfiguration");

// What belongs to one show and never to the shows after it.
const U_symbolConstant* const kShowsOwnSettings[] = {&S::showName,
                                                     &S::showDate,
                                                     &S::showLocation,
                                                     &S::showOptionalFieldName1,
                                                     &S::showOptionalFieldValue1,
                                                     &S::showOptionalFieldName2,
                                                     &S::showOptionalFieldValue2,
                                                     &S::durationMs};

// A copy of the blueprint row without its number (a row's number is its
// table's: the new show numbers its own).
U_val blueprintWithoutSid(U_map* row) {
  // Used both when the configuration is saved and when it is applied, so a number that is present
  // in the saved data is dropped as well. Undefined values are left out, so updating an existing
  // blueprint from the copy carries no entry for them.
  U_val copy = U_val::newMap();
  for (U_mapIterator it = row->begin(); !it.atEnd(); it.next()) {
    const U_val key = it.getKey();
    if (key.isSymbol() && key.getSymbolZ() == S::sid.get()) continue;
    if (it.getValue().isDefined()) copy.getMapZ()->setAtKey(key, it.getValue().clone(2));
  }
  return copy;
}

// Covers the per-machine switches too: durationMs and drawSmoke are held back, while windSpeed
// goes into the default configuration. Saving and applying both ask this, so a name added to
// either list is also ignored in configurations saved earlier.
bool isShowsOwnSetting(U_symbol* name) {
  for (const U_symbolConstant* own : kShowsOwnSettings)
    if (own->get() == name) return true;
  for (const U_symbolConstant* own : kPerMachineSwitches)
    if (own->get() == name) return true;
  return false;
}

}  // namespace

// Both sessions are needed before anything is written; if one is missing the result is 1 and the
// configuration saved before stays.
int Vey_appPerShowSettings::saveAsDefaultConfiguration() {
  Vey_show* show = activeShow();
  Vey_editSessionApi* settingsSession = show ? show->tables().session(Vey_tables::KindPerShowSettings) : nullptr;
  Vey_editSessionApi* blueprintsSession = show ? show->tables().session(Vey_tables::KindBlueprints) : nullptr;
  if (!settingsSession || !blueprintsSession) return 1;
  U_val settings = U_val::newArray();
  U_array* settingRows = settingsSession->rowStore()->rows();
  for (uint32_t i = 0; settingRows && i < settingRows->length(); ++i) {
    U_map* row = settingRows->mapAtIndexZ(i);
    U_symbol* name = row ? row->symbolAtKey(S::settingName.get()) : nullptr;
    if (!name || isShowsOwnSetting(name)) continue;
    // The shape is a name and a value, exactly two elements, which applyDefaultConfiguration
    // checks for. The value is cloned before it goes into the saved data.
    settings.push(U_val::newArray({U_val(name), row->valAtKey(S::settingValue.get()).clone(2)}));
  }
  U_val blueprints = U_val::newArray();
  U_array* blueprintRows = blueprintsSession->rowStore()->rows();
  for (uint32_t i = 0; blueprintRows && i < blueprintRows->length(); ++i) {
    U_map* row = blueprintRows->mapAtIndexZ(i);
    // Rows without a blueprint symbol are left out, because applying finds a show's existing
    // blueprint by that name.
    if (!row || !row->symbolAtKey(S::blueprint.get())) continue;
    blueprints.push(blueprintWithoutSid(row));
  }
  // Written once, after both lists are complete, and it replaces the earlier configuration as a
  // whole. A list may be empty: it is saved as such and adds nothing when applied.
  settings_->setPerUserSetting(kDefaultShowConfiguration.get(),
                               U_val::newMap({S::perShowSettings.get(), settings, S::blueprints.get(), blueprints}));
  return Ok;
}

// The two flags choose the halves to apply. Without a show, a saved map or a flag set, nothing
// happens, so a user who never saved a configuration gets the plain defaults.
void Vey_appPerShowSettings::applyDefaultConfiguration(Vey_show* show, bool settings, bool blueprints) {
  const U_val saved = settings_->perUserSettingValue(kDefaultShowConfiguration.get());
  if (!show || !saved.isMap() || (!settings && !blueprints)) return;
  bool skipped = false;
  U_array* settingPairs = settings ? saved.getMapZ()->arrayAtKey(S::perShowSettings.get()) : nullptr;
  for (uint32_t i = 0; settingPairs && i < settingPairs->length(); ++i) {
    U_array* pair = settingPairs->arrayAtIndexZ(i);
    // Strings are arrays here too, so a text of two characters would pass the length test alone;
    // isString keeps it out.
    U_symbol* name = pair && !pair->isString() && pair->length() == 2 ? pair->symbolAtIndexZ(0) : nullptr;
    if (!name || isShowsOwnSetting(name)) {
      skipped = true;
      continue;
    }
    show->settings().setPerShowSetting(name, pair->valAtIndex(1).clone(2));
  }
  U_array* saveds = blueprints ? saved.getMapZ()->arrayAtKey(S::blueprints.get()) : nullptr;
  // If the session is missing or has no such face this is null, and the blueprint part below is
  // passed over without a log line.
  auto* session = dynamic_cast<Vey_sessionFace*>(show->tables().session(Vey_tables::KindBlueprints));
  U_val added = U_val::newArray();
  for (uint32_t i = 0; session && saveds && i < saveds->length(); ++i) {
    U_map* row = saveds->mapAtIndexZ(i);
    U_symbol* name = row ? row->symbolAtKey(S::blueprint.get()) : nullptr;
    if (!name) {
      skipped = true;
      continue;
    }
    // A blueprint the show already has under this name is updated in place, and the others are
    // collected to be added together. If blueprints red and blue are saved and the show has blue,
    // blue is updated and red is added; blueprints the saved data does not name stay untouched.
    U_val copy = blueprintWithoutSid(row);
    if (U_map* existing = show->tables().blueprintNamed(name))
      session->columns().updateBlueprintRow(existing, copy.getMapZ());
    else added.push(copy);
  }
  if (session && added.length() > 0) {
    session->addRowsReplacingSelection(added.getArrayZ());
    // Adding replaces the selection, so it is cleared afterwards. When nothing is added both calls
    // are skipped and the user's selection stays.
    session->table()->unselectAll();
  }
  // One line for both halves, however many entries were passed over.
  if (skipped) U_LOG(u"the default show configuration has entries of the wrong shape: they were skipped");
}
