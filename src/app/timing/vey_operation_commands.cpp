// The operation dialogs' commands: which form a dialog shows, and how its
// submitted values become the arguments of the operation it calls. The
// operations themselves are the script session's (through the forwarding
// commands where there is one); what lives here is the translation of the
// form values and the choice of the operation by its keyword.
#include "app/timing/vey_operation_commands.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/addressing/vey_letter_patterns.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "app/clipboard/vey_clipboard_commands.h"
#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_forwarding.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/session/forms/vey_session_forms.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/session/vey_session_face.h"
#include "app/show/camera/vey_camera_controller.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app/timing/vey_import_settings_form.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace A = Vey_editArguments;
using Vey_tables::KindScript;

namespace {

// The menus' request to write the answers of the show's own forms.
const U_symbolConstant kWriteShowFormFieldValues(u":writeShowFormFieldValues");

// The address flag bits of the script rows.
constexpr int32_t kAddressLockBit = 1;
constexpr int32_t kHiddenBit = 2;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Returns a view into the caller's characters, so that text must outlive the result. A text of
// blanks alone gives an empty view.
std::u16string_view trimmed(std::u16string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Null without a host or an active show, so a non-null result also proves that both are there.
Vey_sessionFace* scriptOf(Vey_editHostApi* host) {
  return host && host->activeShow() ? Vey_editTargets::showSession(host, KindScript) : nullptr;
}

// The form keys whose texts become reals after the keyword of their name.
const U_symbolConstant* const kRealKeys[] = {
    &S::timeInterval,  &S::timeInterval2, &S::timeInterval3, &S::characteristic,
    &S::angleInterval, &S::breadthAngle,  &S::heightAngle,   &S::numCycles,
    &S::totalAngle,    &S::pan,           &S::tilt,          &S::spin,
};

// The keyword ":name" of a form key.
U_symbol* keywordOf(U_symbol* key) { return U::internSymbol((u":" + std::u16string(key->name_)).c_str()); }

// The order of the positions the selected groups of events fire from
// (grouped as the sequence form groups them), by the sort kind, seen from
// the design view's camera and shifted by the places; undefined when fewer
// than two groups are selected.
U_val positionOrderMap(Vey_editHostApi* host, U_symbol* sortBy, int32_t shiftBy) {
  Vey_sessionFace* script = scriptOf(host);
  if (!script) return U_val();
  int64_t earliest = 0, latest = 0;
  U_val names, rows;
  if (script->timing().positionsInFiringOrder(&earliest, &latest, &names, &rows, 2, false, false, false, false,
                                              U_val()) != Ok)
    return U_val();
  std::vector<Vey_functions::OrderedItem> items;
  U_val selection = U_val::newMap();
  for (uint32_t i = 0; rows.isArray() && i < rows.getArrayZ()->length(); ++i) {
    U_map* row = rows.getArrayZ()->mapAtIndexZ(i);
    U_symbol* name = row ? row->symbolAtKey(S::position.get()) : nullptr;
    // A row without a position name is passed over and takes no rank, since the rank below is the
    // number of items kept so far.
    if (!name) continue;
    Vey_functions::OrderedItem item;
    item.point = Vey_functions::newPointFromVal(row->valAtKey(S::coordinates.get()));
    row->intAtKeyPermissive(S::sid.get(), &item.sid);
    item.name = name;
    // Selection order is the order the groups fire in.
    selection.getMapZ()->setAtKey(U_val(int(item.sid)), U_val(int(items.size())));
    items.push_back(item);
  }
  U_dvec3 eye;
  U_fori orientation = U_fori::identity();
  // The show needs no check here, because scriptOf returned a session above. Without a design
  // window or camera, eye and orientation keep the values they were declared with.
  Vey_designWindow* design = host->activeShow()->designWindow();
  if (Vey_cameraController* camera = design ? design->cameraController() : nullptr) {
    eye = camera->eyePosition();
    orientation = camera->orientation();
  }
  return U_val(false, Vey_functions::newOrderIndexMap(items, Vey_functions::orderKindFromSymbol(sortBy),
                                                      selection.getMapZ(), eye, orientation, shiftBy));
}

// The flags of the caller copied into the built arguments.
void copyFlags(U_array* from, U_array* to, std::initializer_list<const U_symbolConstant*> flags) {
  // The flags are pushed in the order of the list, whatever their order in the caller's arguments,
  // and absent ones are left out.
  for (const U_symbolConstant* flag : flags)
    if (A::hasFlag(from, flag->get())) to->pushSymbol(flag->get());
}

U_val forwarded(Vey_editHostApi* host, const char16_t* verb, const U_val& args) {
  return Vey_editForwarding::forward(host, verb, args.getArrayZ());
}

U_val setAddressFlag(Vey_sessionFace* script, int32_t bit, bool set) {
  // Without a session the status is 1, so the caller gets an error value and not a silent success.
  return A::okOrError(script ? script->choreography().setAddressFlagsOfSelected(bit, set) : 1);
}

// The map after a form-writing keyword (undefined when there is none).
U_map* formMapAfter(U_array* args, const U_symbolConstant& keyword) {
  U_val v = A::valueAfter(args, keyword.get());
  return v.isMap() ? v.getMapZ() : nullptr;
}

// The answers of the show's own forms (show information, firing system and
// module type, custom module, default blueprints) and the settings they
// go to, with the kind each must be: a text, a text with something besides
// blanks, a symbol, or the name of an addressing blueprint of the show.
enum class AnswerKind { Text, NonBlankText, Symbol, AddressingBlueprint };
// The key in the form and the setting written can differ, as with moduleType and
// defaultModuleType. The members are references, so an entry must name constants that live as long
// as the table.
struct ShowAnswer {
  const U_symbolConstant& key;
  const U_symbolConstant& setting;
  AnswerKind kind;
};
// clang-format off
const ShowAnswer kShowAnswers[] = {
    {S::showName,                        S::showName,                        AnswerKind::Text},
    {S::showDate,                        S::showDate,                        AnswerKind::Text},
    {S::showLocation,                    S::showLocation,                    AnswerKind::Text},
    {S::showOptionalFieldName1,          S::showOptionalFieldName1,          AnswerKind::Text},
    {S::showOptionalFieldValue1,         S::showOptionalFieldValue1,         AnswerKind::Text},
    {S::showOptionalFieldName2,          S::showOptionalFieldName2,          AnswerKind::Text},
    {S::showOptionalFieldValue2,         S::showOptionalFieldValue2,         AnswerKind::Text},
    {S::moduleType,                      S::defaultModuleType,               AnswerKind::Symbol},
    {S::customModuleControllerType,      S::customModuleControllerType,      AnswerKind::Symbol},
    {S::customModuleRailAddressTemplate, S::customModuleRailAddressTemplate, AnswerKind::NonBlankText},
    {S::customModuleTimeUnit,            S::customModuleTimeUnit,            AnswerKind::Symbol},
    {S::addressingBlueprint,             S::defaultAddressingBlueprint,      AnswerKind::AddressingBlueprint},
    {S::csvExportBlueprint,              S::csvExportBlueprint,              AnswerKind::AddressingBlueprint},
};
// clang-format on

bool hasNonBlank(const char16_t* text) {
  // A null text is accepted and counts as blank.
  for (; text && *text; ++text)
    if (*text != u' ' && *text != u'\t' && *text != u'\n' && *text != u'\r') return true;
  return false;
}

// The setting's value for the answer; undefined when the answer is of the
// wrong kind.
U_val showAnswerValue(Vey_show* show, const ShowAnswer& a, const U_val& answer) {
  // Two spaces pass as Text but are refused as NonBlankText, so the rail address template can't be
  // set to blanks while a show name can.
  const char16_t* text = A::textOf(answer);
  switch (a.kind) {
    case AnswerKind::Text: return text ? U_val::newText(text) : U_val();
    case AnswerKind::NonBlankText: return hasNonBlank(text) ? U_val::newText(text) : U_val();
    case AnswerKind::Symbol: return answer.isSymbol() ? answer : U_val();
    case AnswerKind::AddressingBlueprint: {
      // The blueprint is looked up only to check that it exists in this show and has the
      // addressing type; the value kept is its name.
      U_map* blueprint = answer.isSymbol() ? show->tables().blueprintNamed(answer.getSymbolZ()) : nullptr;
      return blueprint && blueprint->symbolAtKey(S::type.get()) == S::addressing.get() ? answer : U_val();
    }
  }
  return U_val();
}

// [[key value] ...] written as the show's settings, as one undo step; an
// answer of a known key but the wrong kind refuses them all (error) and
// nothing is written. Answers of other keys are passed over.
U_val writeShowFormValues(Vey_editHostApi* host, Vey_show* show, const U_val& answers) {
  // A string is an array too in this value type, so it has to be ruled out or its characters would
  // be taken for rows.
  U_array* rows = answers.isArray() && !answers.getArrayZ()->isString() ? answers.getArrayZ() : nullptr;
  if (!rows) return A::error();
  // The answers are checked and collected here first and written only after the loop, which is how
  // one bad answer can refuse them all before any setting has changed.
  std::vector<std::pair<U_symbol*, U_val>> writes;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_array* row = rows->arrayAtIndexZ(i);
    // The key stays null for a missing or short row and then matches no entry of the table. This
    // is what makes it valid to read the row's second value below without another check.
    U_symbol* key = row && row->length() >= 2 ? row->symbolAtIndexZ(0) : nullptr;
    for (const ShowAnswer& a : kShowAnswers) {
      if (a.key.get() != key) continue;
      U_val value = showAnswerValue(show, a, row->valAtIndex(1));
      if (value.isUndefined()) return A::error();
      writes.emplace_back(a.setting.get(), value);
    }
  }
  // A form in which no key is known is an error, not an empty success.
  if (writes.empty()) return A::error();
  Vey_editSessionApi* settings = show->tables().session(Vey_tables::KindPerShowSettings);
  if (!settings || !settings->table()) return A::error();
  K_rowStoreApi* store = settings->table()->rowStore();
  // Taken before the first write, so that the difference afterwards counts just the steps made
  // here.
  const int before = store->numUndoSteps();
  int status = Ok;
  {
    // The block ends this scope before the undo steps are counted again.
    K_tableChangeScope scope(settings->table());
    for (const auto& [setting, value] : writes)
      if ((status = show->settings().setPerShowSetting(setting, value)) != Ok) break;
  }
  // Each setting written is a step of its own: the dialog's are one.
  const int made = store->numUndoSteps() - before;
  // If there were 12 steps before and 15 after, the last 3 become one. A single step needs no
  // joining. This runs before the status is checked, so the settings written ahead of a failed one
  // are joined as well and can be undone together.
  if (made > 1) store->combineUndoSteps(uint32_t(made));
  if (status != Ok) return A::error();
  host->invalidateMenus();
  return A::ok();
}

}  // namespace

namespace Vey_operationCommands {

U_val operationFormFields(Vey_editHostApi* host, U_array* args) {
  if (!host) return A::error();
  // Handled before the session is fetched, because the import form must also work when no show is
  // open.
  if (A::hasFlag(args, S::kw_importSettings.get())) {
    U_val fileType = A::valueAfter(args, S::kw_importSettings.get());
    return Vey_importSettingsForm::importSettingsFormFields(host, fileType);
  }
  Vey_sessionFace* script = scriptOf(host);
  if (!script) return A::error();
  U_val out;
  return script->forms().operationFormFields(&out, args);
}

// Numbers the names of a comma-separated list from 0: "Front, Back,Left" gives Front 0, Back 1 and
// Left 2. A null text gives an empty map, and a repeated name is set again with its later number.
U_val positionListOrderMap(const char16_t* text) {
  U_val map = U_val::newMap();
  if (!text) return map;
  std::u16string_view rest(text);
  int32_t index = 0;
  for (;;) {
    // On the last name there is no comma, and substr with npos as its length takes all that
    // remains.
    const size_t comma = rest.find(u',');
    std::u16string_view name = trimmed(rest.substr(0, comma));
    // The index advances only when a name is stored, so one that is too long leaves no gap in the
    // numbering.
    if (name.size() <= kMaxPositionNameLength)
      map.getMapZ()->setAtKey(U_val(U::internSymbol(std::u16string(name).c_str())), U_val(index++));
    if (comma == std::u16string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return map;
}

// Translates [key value] pairs into a flat argument list, choosing the treatment by the type of
// the value first and by the key second. Pairs that are malformed, unknown or unreadable are
// dropped without an error, and a null form gives an empty list.
U_val operationArguments(Vey_editHostApi* host, U_array* formValues) {
  U_val built = U_val::newArray();
  U_array* out = built.getArrayZ();
  auto pairAt = [&](uint32_t i, U_symbol** key, U_val* value) {
    // The element's type is checked before it is fetched as an array, and a false result makes
    // both loops go on to the next pair.
    U_array* pair = formValues->valAtIndex(i).isArray() ? formValues->arrayAtIndexZ(i) : nullptr;
    if (!pair || pair->length() < 2 || !pair->valAtIndex(0).isSymbol()) return false;
    *key = pair->symbolAtIndexZ(0);
    *value = pair->valAtIndex(1);
    return true;
  };
  const uint32_t n = formValues ? formValues->length() : 0;
  int32_t shiftBy = 0;
  // A pass of its own for the shift, because the sort key needs it and may come earlier in the
  // form. The first shift that has a text decides; if its number can't be read, the shift is 0.
  for (uint32_t i = 0; i < n; ++i) {
    U_symbol* key = nullptr;
    U_val value;
    if (!pairAt(i, &key, &value) || key != S::shiftBy.get()) continue;
    if (const char16_t* text = A::textOf(value)) {
      if (K_string::readIntRounding(&shiftBy, text) != Ok) shiftBy = 0;
      break;
    }
  }
  for (uint32_t i = 0; i < n; ++i) {
    U_symbol* key = nullptr;
    U_val value;
    if (!pairAt(i, &key, &value)) continue;
    if (value.isBool()) {
      // Grouping is passed on with its value, so false reaches the operation too. The other
      // switches become a bare keyword when true and leave nothing when false.
      if (key == S::grouping.get()) {
        out->pushSymbol(S::kw_grouping.get());
        out->push(value);
      } else if (value.getBoolZ() && (key == S::sideways.get() || key == S::allCaps.get() ||
                                      key == S::flipHorizontal.get() || key == S::flipVertical.get())) {
        out->pushSymbol(keywordOf(key));
      }
    } else if (value.isSymbol()) {
      if (key == S::anglePattern.get() || key == S::pattern.get()) {
        out->pushSymbol(keywordOf(key));
        out->push(value);
      } else if (key == S::sortBy.get()) {
        // The order is worked out now, from the current selection and camera. When there is none,
        // neither the keyword nor a value is added, so no keyword is left without its value.
        U_val order = positionOrderMap(host, value.getSymbolZ(), shiftBy);
        if (order.isMap()) {
          out->pushSymbol(S::kw_positionOrderMap.get());
          out->push(order);
        }
      }
    } else if (const char16_t* text = A::textOf(value)) {
      if (key == S::letters.get()) {
        out->pushSymbol(S::kw_letters.get());
        out->push(U_val::newText(text));
      } else if (key == S::positionList.get()) {
        // Uses the same keyword as the sort order above, so the operation receives one kind of map
        // whether the order was typed or computed.
        out->pushSymbol(S::kw_positionOrderMap.get());
        out->push(positionListOrderMap(text));
      } else if (key == S::devicesPerFlightOrChain.get()) {
        int32_t devices = 0;
        // The keyword is pushed only once the number has been read, so an unreadable text drops
        // the whole pair.
        if (K_string::readIntRounding(&devices, text) == Ok) {
          out->pushSymbol(S::kw_devicesPerFlightOrChain.get());
          out->pushInt(devices);
        }
      } else {
        double real = 0;
        bool isDuration = key == S::duration.get();
        bool isReal = isDuration;
        for (const U_symbolConstant* k : kRealKeys) isReal = isReal || key == k->get();
        // This is also where the shift's own text ends up: it is not a real key, and it has
        // already been used for the sort order.
        if (!isReal || K_string::readDoubleStrict(&real, text) != Ok) continue;
        if (isDuration) {
          // The duration is a positional argument and goes to the front wherever it stood in the
          // form. The pairs timeInterval "0.5" and duration "3" give 3.0, :timeInterval, 0.5.
          out->insertAtIndexDouble(0, real);
        } else {
          out->pushSymbol(keywordOf(key));
          out->pushDouble(real);
        }
      }
    }
  }
  return built;
}

// Picks the operation by the first keyword found, in the order of the tests below, so that order
// decides when the arguments hold several. The form-writing keywords come first because they take
// their values as they are and not through operationArguments.
U_val applyOperation(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host ? host->activeShow() : nullptr;
  if (!show) return A::error();
  if (A::hasFlag(args, S::kw_writeMovieRenderFormFieldValues.get())) {
    U_map* values = formMapAfter(args, S::kw_writeMovieRenderFormFieldValues);
    return values ? host->applyMovieRenderFormValues(values) : A::error();
  }
  if (A::hasFlag(args, S::kw_writeSoundTrackFormFieldValues.get())) {
    U_map* values = formMapAfter(args, S::kw_writeSoundTrackFormFieldValues);
    return values ? host->applySoundTrackFormValues(values) : A::error();
  }
  if (A::hasFlag(args, S::kw_writeCustomRenderSettingsFormFieldValues.get())) {
    U_map* values = formMapAfter(args, S::kw_writeCustomRenderSettingsFormFieldValues);
    if (!values) return A::error();
    // The render form's writer covers the render setting keys as well.
    U_val result = host->applyMovieRenderFormValues(values);
    // Done whatever the writer returned, and the result is passed on unchanged.
    host->invalidateMenus();
    return result;
  }
  U_val first = A::at(args, 0);
  if (A::hasFlag(args, kWriteShowFormFieldValues.get())) return writeShowFormValues(host, show, first);
  // A first argument that isn't an array counts as an empty form, so an operation called by its
  // keyword alone still runs.
  U_val built = operationArguments(host, first.isArray() ? first.getArrayZ() : nullptr);
  // b is the array inside built: flags pushed through b are part of what forwarded receives.
  U_array* b = built.getArrayZ();
  auto has = [&](const U_symbolConstant& k) { return A::hasFlag(args, k.get()); };
  // May be null from here on. The branches that use it check for that, while the forwarded ones
  // don't need it.
  Vey_sessionFace* script = scriptOf(host);
  if (has(S::kw_makeIntoSequence)) {
    copyFlags(args, b, {&S::kw_byFlights, &S::kw_intoChain, &S::kw_alignToSnapToFps});
    return forwarded(host, u"makeIntoSequence", built);
  }
  if (has(S::kw_duplicateIntoFlights)) {
    copyFlags(args, b, {&S::kw_intoChain, &S::kw_leaveOnlyTheCopiesSelected});
    if (has(S::kw_withSameOffsets)) {
      // The host's defaults are paired with the keywords below by position, so the two lists must
      // keep the same order. They are appended after the values that came from the form.
      const double defaults[] = {host->defaultPan(), host->defaultTilt(), host->defaultSpin(),
                                 host->defaultTimeBetween()};
      const U_symbolConstant* keys[] = {&S::kw_pan, &S::kw_tilt, &S::kw_spin, &S::kw_timeInterval};
      for (int i = 0; i < 4; ++i) {
        b->pushSymbol(keys[i]->get());
        b->pushDouble(defaults[i]);
      }
    }
    return Vey_clipboardCommands::duplicateIntoFlights(host, b);
  }
  if (has(S::kw_accelerating) || has(S::kw_evenly) || has(S::kw_withEaseInOut)) {
    copyFlags(args, b, {&S::kw_alignToSnapToFps});
    // With more than one of the three keywords present, accelerating wins over evenly, and evenly
    // over ease in and out.
    const char16_t* verb = has(S::kw_accelerating) ? u"spreadOutAccelerating"
                           : has(S::kw_evenly)     ? u"spreadOutEvenly"
                                                   : u"spreadOutWithEaseInOut";
    return forwarded(host, verb, built);
  }
  if (has(S::kw_fanOut)) {
    copyFlags(args, b, {&S::kw_byFlights});
    return forwarded(host, u"fanOut", built);
  }
  if (has(S::kw_wave)) {
    // A wave is the fan operation with two extra keywords. Unlike the two other fans, it does not
    // pass on the caller's byFlights flag.
    b->pushSymbol(S::kw_wave.get());
    b->pushSymbol(S::kw_sideways.get());
    return forwarded(host, u"fanOut", built);
  }
  if (has(S::kw_makeIntoLetters)) {
    copyFlags(args, b, {&S::kw_alignToSnapToFps});
    return makeIntoLetters(host, b);
  }
  if (has(S::kw_resetCustomModuleRailAddressTemplate)) {
    // Starts as a success and is what gets returned; the reset can replace it through the pointer.
    U_val out = A::ok();
    show->settings().resetCustomModuleRailAddressTemplate(&out);
    return out;
  }
  if (has(S::kw_lockAddresses)) return setAddressFlag(script, kAddressLockBit, true);
  if (has(S::kw_unlockAddresses)) return setAddressFlag(script, kAddressLockBit, false);
  if (has(S::kw_hideEvents)) return setAddressFlag(script, kHiddenBit, true);
  if (has(S::kw_unhideEvents)) {
    K_table* table = script ? script->table() : nullptr;
    // The flag is changed on selected rows only, so with an empty selection there would be nothing
    // to unhide. Selecting all rows first makes the command cover the whole table, while an
    // existing selection is respected.
    if (table && table->rowStore() && table->rowStore()->numSelectedRows() == 0) table->selectAll();
    return setAddressFlag(script, kHiddenBit, false);
  }
  if (has(S::kw_resetCustomModuleTimeUnit)) {
    U_val out = A::ok();
    show->settings().resetCustomModuleTimeUnit(&out);
    return out;
  }
  if (has(S::kw_makeIntoSidewaysFan)) {
    // The keyword goes in ahead of the copied flag, after whatever the form supplied.
    b->pushSymbol(S::kw_sideways.get());
    copyFlags(args, b, {&S::kw_byFlights});
    return forwarded(host, u"fanOut", built);
  }
  // Reached when no keyword matched; nothing has been changed by then.
  return A::error();
}

// Takes arguments that are already built, so applyOperation passes its list straight in. Without a
// script session the status is 1 and the result an error.
U_val makeIntoLetters(Vey_editHostApi* host, U_array* args) {
  Vey_sessionFace* script = scriptOf(host);
  return A::okOrError(script ? script->choreography().makeLettersOrPattern(args) : 1);
}

}  // namespace Vey_operationCommands
