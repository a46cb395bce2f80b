// The forms of the editing operations on the selected events: duplicating
// into flights, pairs, chains and with offsets, chaining flights, letters
// (horizontal and vertical), spreading in time and sequences. Each answers
// the symbol error when its precondition fails; the defaults of the
// duplicating forms are the user's. While a form is open its time and
// letter fields stay consistent through the dialog events.
#include <cmath>
#include <cstdint>

#include "app/session/forms/vey_session_forms.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "k/dialog/k_dialog_form.h"
#include "k/dialog/k_form_description.h"
#include "u/array/u_array.h"
#include "u/text/u_time_text.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Builds the field lists for dialogs that act on the selected events. Each form method tests its
// preconditions before it adds a field, so a caller receives either a complete array or the error
// symbol. The helpers append to a borrowed array pointer while the U_val beside it holds the array
// and is what the method returns. Field options are flat lists in which some keywords stand alone
// and others take the next entry as their value, so the order inside a list matters. Starting
// values come from the application's defaults, from the timing of the selection, or from fixed
// texts.
U_val keyword(const U_symbolConstant& k) { return U_val(k.get()); }

// Whole numbers without a fraction ("20", not "20.0").
U_val number(double v) { return U_val(false, U_string::newFormatNumber(v)); }

// Takes milliseconds, while the fixed defaults in the forms, such as "0.1", are already texts in
// seconds.
U_val seconds(int64_t ms) { return U_val(false, U_string::newFormatMsAsSeconds(ms)); }

// A text field [key label value :width w] with the extras after it.
void appendText(U_array* f, U_symbol* key, const char16_t* label, const U_val& value, double width,
                std::initializer_list<U_val> extras = {}) {
  // An extra that takes a value must be passed as two neighbouring entries, as with cls and
  // classed(...); sameLine is passed alone.
  U_val options = U_val::newArray({keyword(S::kw_width), U_val(width)});
  for (const U_val& e : extras) options.push(e);
  // Only arrays and wide strings pass through; a bare number would turn into an empty field, so
  // numbers go through number() or seconds() first.
  K_dialog::appendFormOption(f, key, label, value.isArray() || value.isWcs() ? value : U_val::newText(u""), options);
}

// The key doubles as the class, and the value stays a boolean rather than a text.
void appendCheckbox(U_array* f, U_symbol* key, const char16_t* label, bool value, bool spaceAfter = false) {
  U_val options = U_val::newArray({keyword(S::kw_isCheckbox), U_val(true), keyword(S::kw_class), U_val(key)});
  if (spaceAfter) options.push(keyword(S::kw_extraSpaceAfter));
  K_dialog::appendFormOption(f, key, label, U_val(value), options);
}

// A selector of width 20; without a selected value when choice is null.
void appendSelector(U_array* f, U_symbol* key, const char16_t* label, U_symbol* value, const U_val& list,
                    U_symbol* choice) {
  // The field's value and the selectorValue option are separate: a null choice drops the option,
  // but the field still carries its value.
  U_val options = U_val::newArray({keyword(S::kw_width), U_val(20), keyword(S::kw_menuItemHeightRemp), U_val(2.5),
                                   keyword(S::kw_selectorValues), list});
  if (choice) {
    options.push(keyword(S::kw_selectorValue));
    options.push(U_val(choice));
  }
  options.push(keyword(S::kw_class));
  options.push(U_val(key));
  K_dialog::appendFormOption(f, key, label, U_val(value), options);
}

void appendInformation(U_array* f, const char16_t* label, const U_val& value, double width, U_symbol* cls,
                       bool sameLine) {
  // The class and same-line keywords go to whatever item is last, so nothing may be appended
  // between these calls.
  K_dialog::appendReadOnlyFormField(f, label, value, width, false);
  K_dialog::appendClassToLastItem(f, cls);
  if (sameLine) K_dialog::appendToLastItem(f, keyword(S::kw_sameLine));
}

// Supplies the entry that must directly follow the class keyword in the extras.
U_val classed(U_symbol* cls) { return U_val(cls); }

}  // namespace

// Goes through the rows once and stops at the first one that rules letters out. The count needed
// for vertical letters is tested after the loop.
bool Vey_sessionForms::selectionUnsuitableForLetters(bool vertical) {
  U_val selected(false, s_.selectedRows());
  U_array* rows = selected.getArrayZ();
  // A missing row array is not a refusal here; lettersFormFields tests for an empty selection
  // before it asks.
  if (!rows) return false;
  U_val seen = U_val::newMap();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_map* part = nullptr;
    // A row whose part cannot be found does not count against the selection; only a part known to
    // be a shell or a cake does.
    if (row && s_.show() && s_.show()->parts().partRowOfRow(row, &part) == Ok && part) {
      U_symbol* type = part->symbolAtKey(S::partType.get());
      if (type == S::shell.get() || type == S::cake.get()) return true;
    }
    // Horizontal letters may have several events at one position, so the position test is skipped
    // for them.
    if (!vertical) continue;
    U_symbol* position = row ? row->symbolAtKey(S::position.get()) : nullptr;
    // The map serves as a set of positions met so far. With positions A, B, A the third row
    // answers true, as does a row without a position.
    if (!position || seen.getMapZ()->containsKey(position)) return true;
    seen.getMapZ()->setAtKey(position, U_val(true));
  }
  // Once the loop ends for vertical letters, the positions are all distinct, so the row count
  // equals the position count: four rows are refused, five accepted.
  return vertical && rows->length() < 5;
}

U_val Vey_sessionForms::duplicatingFormFields(U_symbol* k) {
  const bool anySelected = s_.selection().numRepresentedSelectedRows() >= 1;
  // Chaining flights is the one operation here that refuses an empty selection; the other forms
  // open without one.
  if (k == S::kw_makeFlightsIntoChains.get() && !anySelected) return U_val(S::error.get());
  const double angle = s_.app() ? s_.app()->defaultAngleBetween() : 5;
  const double time = s_.app() ? s_.app()->defaultTimeBetween() : 0.1;
  const int32_t devices = s_.app() ? s_.app()->defaultDevicesPerFlightOrChain() : 5;
  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  if (k == S::kw_makeFlightsIntoChains.get()) {
    // This interval starts from a fixed text, not from the application's default time between
    // events.
    appendText(f, S::timeInterval.get(), u"||Time interval", U_val::newText(u"0.1"), 6);
  } else if (k == S::kw_duplicateIntoFlights.get()) {
    appendText(f, S::devicesPerFlightOrChain.get(), u"||Devices per flight", number(devices), 6);
    appendText(f, S::angleInterval.get(), u"||Angle between", number(angle), 6);
  } else if (k == S::kw_duplicateIntoPairs.get()) {
    appendText(f, S::angleInterval.get(), u"||Angle between", number(angle), 6);
  } else if (k == S::kw_duplicateWithOffsets.get()) {
    appendText(f, S::timeInterval.get(), u"||Time between", number(time), 6);
    appendText(f, S::pan.get(), u"||Pan", number(s_.app() ? s_.app()->defaultPan() : 0), 6);
    appendText(f, S::tilt.get(), u"||Tilt", number(s_.app() ? s_.app()->defaultTilt() : 0), 6);
    appendText(f, S::spin.get(), u"||Spin", number(s_.app() ? s_.app()->defaultSpin() : 0), 6);
  } else {
    // Reached by any keyword not tested above; operationFormFields sends just the
    // duplicate-into-chains keyword this way.
    appendText(f, S::devicesPerFlightOrChain.get(), u"||Devices per chain", number(devices), 6);
    appendText(f, S::timeInterval.get(), u"||Time between", number(time), 6);
  }
  return fields;
}

U_val Vey_sessionForms::lettersFormFields(bool vertical) {
  // The count comes first because the suitability test answers false for horizontal letters when
  // there are no rows.
  if (s_.selection().numRepresentedSelectedRows() < 1 || selectionUnsuitableForLetters(vertical))
    return U_val(S::error.get());
  U_val selected(false, s_.selectedRows());
  const int32_t count = selected.isArray() ? int32_t(selected.getArrayZ()->length()) : 0;
  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  const U_val cls = keyword(S::kw_class), sameLine = keyword(S::kw_sameLine);
  appendText(f, S::letters.get(), u"||Letters", U_val::newText(u""), 20, {cls, classed(S::letters.get())});
  appendText(f, S::timeInterval.get(), u"||Delay between letters", U_val::newText(u"1.0"), 6,
             {cls, classed(S::timeInterval.get())});
  // Horizontal letters are laid out by two angles, vertical ones by two further delays.
  if (!vertical) {
    appendText(f, S::breadthAngle.get(), u"||Breadth angle", U_val::newText(u"20.0"), 6);
    appendText(f, S::heightAngle.get(), u"||Height angle", U_val::newText(u"30.0"), 6, {sameLine});
  } else {
    appendText(f, S::timeInterval2.get(), u"||Delay between rows", U_val::newText(u"0.1"), 6);
    appendText(f, S::timeInterval3.get(), u"||Increasing by", U_val::newText(u"0.0"), 6, {sameLine});
  }
  // Passing null leaves out the selectorValue option, unlike the same selector in
  // sequenceFormFields.
  appendSelector(f, S::sortBy.get(), u"||Sort positions by", S::alphabeticalOrder.get(),
                 Vey_sessionChoreography::positionOrderOptions(), nullptr);
  appendText(f, S::shiftBy.get(), u"||Shifting by", U_val::newText(u"0"), 6,
             {cls, classed(S::shiftBy.get()), sameLine});
  // The extra space belongs after the last checkbox: this one for vertical letters, "Flip
  // vertical" for horizontal ones.
  appendCheckbox(f, S::allCaps.get(), u"||Use capital letters", true, vertical);
  if (!vertical) {
    appendCheckbox(f, S::flipHorizontal.get(), u"||Flip horizontal", false);
    appendCheckbox(f, S::flipVertical.get(), u"||Flip vertical", false, true);
  }
  appendInformation(f, u"||Letters will appear as", U_val::newText(u""), 20, S::recognized.get(), false);
  if (!vertical) {
    // Zero matches the letters field, which starts empty.
    appendInformation(f, u"||Required events", U_val::newText(u"0"), 6, S::required.get(), false);
    // The count can stay a number because this helper, unlike appendText, does not blank values
    // that are not text.
    appendInformation(f, u"||Selected events", U_val(count), 6, S::selected.get(), true);
  }
  return fields;
}

U_val Vey_sessionForms::spreadingFormFields(U_symbol* k) {
  const U_val refused(S::error.get());
  if (s_.selection().numRepresentedSelectedRows() < 1 || !s_.show()) return refused;
  U_val args = U_val::newArray({keyword(S::kw_timeOperationDuration)});
  // The duration arrives as text in the show's time format; a symbol in its place means there is
  // none, and the form is refused.
  U_val span = s_.timing().formattedSelectionMetric(args.getArrayZ());
  const char16_t* spanText = span.isSymbol() ? nullptr : span.stringOrArrayStringBuffer();
  if (!spanText) return refused;
  int32_t spanMs = 0;
  // A duration that cannot be read back counts as zero, so the form still opens, with a zero
  // interval.
  if (s_.show()->settings().readTimeInShowFormat(spanText, &spanMs) != Ok) spanMs = 0;
  double n = 0;
  int64_t interval = 0;
  // n events have n - 1 gaps, and the result is rounded to whole milliseconds: 2000 ms over 5
  // events gives 500, 1000 ms over 4 gives 333. Below two there is no gap to divide by, and the
  // interval stays 0.
  if (s_.timing().retimeSelectedEvents(11, U_val(), 0, &n, false, 1, false) == Ok && n >= 2)
    interval = int64_t(std::floor(double(spanMs) / (n - 1) + 0.5));
  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  const U_val cls = keyword(S::kw_class);
  appendText(f, S::duration.get(), u"||Total duration", U_val::newText(spanText), 6, {cls, classed(S::duration.get())});
  // Only even spreading has one interval throughout; the other two kinds show the mean.
  appendText(f, S::timeInterval.get(), k == S::kw_evenly.get() ? u"||Time interval" : u"||Average time interval",
             seconds(interval), 6, {keyword(S::kw_sameLine), cls, classed(S::timeInterval.get())});
  if (k == S::kw_accelerating.get())
    appendText(f, S::characteristic.get(), u"||Acceleration rate", U_val::newText(u"10"), 6);
  else if (k == S::kw_withEaseInOut.get())
    appendText(f, S::characteristic.get(), u"||Ease in/out rate", U_val::newText(u"10"), 6);
  appendCheckbox(f, S::grouping.get(), u"||Grouping", false);
  return fields;
}

U_val Vey_sessionForms::sequenceFormFields(bool byFlights) {
  const U_val refused(S::error.get());
  if (s_.selection().numRepresentedSelectedRows() < 1) return refused;
  int64_t earliest = 0, latest = 0;
  U_val names, positions;
  // Only the status matters here: a selection that cannot be put in firing order gets no form.
  if (s_.timing().positionsInFiringOrder(&earliest, &latest, &names, &positions, 2, false, false, false, false,
                                         U_val()) != Ok)
    return refused;
  double n = 0;
  // A failed count does not refuse the form; it falls back to the shortest total below.
  if (s_.timing().retimeSelectedEvents(11, U_val(), 0, &n, false, 1, false) != Ok) n = 0;
  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  const U_val cls = keyword(S::kw_class), sameLine = keyword(S::kw_sameLine);
  if (!byFlights) {
    // Agrees with the 0.1 second interval offered below, so the two must change together: 5 events
    // give 400 ms, and fewer than two give 100 ms.
    const int64_t total = n < 2 ? 100 : int64_t(100 * (n - 1));
    appendText(f, S::duration.get(), u"||Total duration", seconds(total), 6, {cls, classed(S::duration.get())});
    appendText(f, S::timeInterval.get(), u"||Time interval", U_val::newText(u"0.1"), 6,
               {cls, classed(S::timeInterval.get()), sameLine});
    appendSelector(f, S::sortBy.get(), u"||Sort positions by", S::alphabeticalOrder.get(),
                   Vey_sessionChoreography::positionOrderOptions(), S::alphabeticalOrder.get());
    appendText(f, S::shiftBy.get(), u"||Shifting by", U_val::newText(u"0"), 6,
               {cls, classed(S::shiftBy.get()), sameLine});
  } else {
    appendText(f, S::timeInterval.get(), u"||Time interval", U_val::newText(u"0.1"), 6,
               {cls, classed(S::timeInterval.get())});
  }
  appendSelector(f, S::pattern.get(), u"||Firing order", S::firstToLast.get(),
                 Vey_sessionChoreography::firingOrderOptions(), S::firstToLast.get());
  if (!byFlights) appendCheckbox(f, S::grouping.get(), u"||Grouping", false);
  return fields;
}
