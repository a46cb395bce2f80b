// The fan forms: what the make-into-fan dialog (a fan or a wave) and the
// make-flights-into-fans dialog show before the fan is made, and the small
// answers their dialogs share with the fan operation: the fan-pattern and
// firing-order choices and the sample counts of the selection.
#include <cstdint>
#include <string_view>

#include "app/session/chains/vey_event_grouping.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/timing/vey_session_timing.h"
#include "k/dialog/k_dialog_form.h"
#include "k/dialog/k_form_description.h"
#include "u/array/u_array.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Builds the field lists for the two fan dialogs and answers the small questions they share with
// the fan operation. Each form method first checks the selection and returns the error symbol when
// no fan can be made from it; otherwise it appends fields to a fresh array, and the order of the
// appends is the order of the fields. The choice tables serve both the menus and the lookup of the
// firing-order code, so menu and code cannot drift apart. The sample counts group the selection as
// the fan operation does, and fanSamplesPerCycle builds on fanSampleCount.
U_val keyword(const U_symbolConstant& k) { return U_val(k.get()); }

// The value is the name that gets interned into the symbol the dialog hands back; the label is
// only what the user reads.
struct Choice {
  const char16_t* value;
  const char16_t* label;
};

// The length is deduced from the table, so an entry added to a table appears in its menu without a
// count to update here.
template <size_t N>
U_val choices(const Choice (&list)[N]) {
  // Each entry becomes a pair of symbol and label, in table order.
  U_val out = U_val::newArray();
  for (const Choice& c : list)
    out.getArrayZ()->push(U_val::newArray({U_val(U::internSymbol(c.value)), U_val::newText(c.label)}));
  return out;
}

const Choice kFanTypes[] = {{u"leftToRight", u"||Spreading outward"}, {u"rightToLeft", u"||Pointing inward"},
                            {u"leftToUp", u"||Aiming out to up"},     {u"upToLeft", u"||Aiming up to out"},
                            {u"rightToUp", u"||Aiming in to up"},     {u"upToRight", u"||Aiming up to in"}};
// Holds the same six symbols as kFanTypes and differs only in the labels, so code that receives
// the chosen symbol needs no second set of cases for sideways fans.
const Choice kSidewaysFanTypes[] = {
    {u"leftToRight", u"||Spreading back to front"}, {u"rightToLeft", u"||Spreading front to back"},
    {u"leftToUp", u"||Spreading back to up"},       {u"upToLeft", u"||Spreading up to front"},
    {u"rightToUp", u"||Spreading front to up"},     {u"upToRight", u"||Spreading up to back"}};
// These names must stay among those anglePatternCode knows, where they get the codes 7 to 9.
const Choice kWaveTypes[] = {{u"triangle", u"||Triangle"}, {u"sawtooth", u"||Sawtooth"}, {u"sineWave", u"||Sine wave"}};
const Choice kPositionOrders[] = {{u"alphabeticalOrder", u"||Alphabetical order"},
                                  {u"leftToRight", u"||Left to right on screen"},
                                  {u"clockwise", u"||Clockwise"},
                                  {u"selectionOrder", u"||Selection order"}};
// The place in this table is the code: firingOrderCode returns the index plus one, so reordering
// the entries changes the codes.
const Choice kFiringOrders[] = {{u"firstToLast", u"||First to last"},
                                {u"lastToFirst", u"||Last to first"},
                                {u"centerToOutside", u"||Center to outside"},
                                {u"outsideToCenter", u"||Outside to center"}};

U_val text(const char16_t* t) { return U_val::newText(t); }

// Whole numbers without a fraction ("20", not "20.0").
U_val number(double v) { return U_val(false, U_string::newFormatNumber(v)); }

// [:width w :class cls] and :sameLine when asked.
U_val textExtras(double width, U_symbol* cls, bool sameLine) {
  // The extras are a flat list in which a keyword is followed by its value, except sameLine, which
  // stands alone as a flag.
  U_val extras = U_val::newArray({keyword(S::kw_width), U_val(width)});
  if (cls) {
    extras.push(keyword(S::kw_class));
    extras.push(U_val(cls));
  }
  if (sameLine) extras.push(keyword(S::kw_sameLine));
  return extras;
}

// The callers pass the selected symbol here and again as the value of the field; the two have to
// name the same choice.
U_val selectorExtras(const U_val& list, U_symbol* selected, U_symbol* cls) {
  return U_val::newArray({keyword(S::kw_width), U_val(20), keyword(S::kw_menuItemHeightRemp), U_val(2.5),
                          keyword(S::kw_selectorValues), list, keyword(S::kw_selectorValue), U_val(selected),
                          keyword(S::kw_class), U_val(cls)});
}

U_val checkboxExtras(U_symbol* cls) {
  return U_val::newArray({keyword(S::kw_isCheckbox), U_val(true), keyword(S::kw_class), U_val(cls)});
}

void appendInformation(U_array* f, const char16_t* label, const U_val& value, double width, U_symbol* cls,
                       bool sameLine) {
  // The class and the sameLine flag are attached to whatever item is last, so both calls must
  // follow this append directly.
  K_dialog::appendReadOnlyFormField(f, label, value, width, false);
  K_dialog::appendClassToLastItem(f, cls);
  if (sameLine) K_dialog::appendToLastItem(f, keyword(S::kw_sameLine));
}

// The fields that sort and shift the positions and group the events, which
// a fan and a wave share.
void appendOrderFields(U_array* f) {
  K_dialog::appendFormOption(f, S::sortBy.get(), u"||Sort positions by", U_val(S::alphabeticalOrder.get()),
                             selectorExtras(choices(kPositionOrders), S::alphabeticalOrder.get(), S::sortBy.get()));
  K_dialog::appendFormOption(f, S::shiftBy.get(), u"||Shifting by", text(u"0"), textExtras(6, S::shiftBy.get(), true));
  K_dialog::appendFormOption(f, S::grouping.get(), u"||Grouping", U_val(false), checkboxExtras(S::grouping.get()));
}

// A missing or non-numeric value reads as 0, so a row without a pan and a row with pan 0 compare
// as equal.
double numberAt(U_map* row, const U_symbolConstant& key) {
  U_val v = row->valAtKey(key.get());
  return v.isInt() ? v.getIntZ() : v.isDouble() ? v.getDoubleZ() : 0;
}

// Whether every row has the first one's position, time and angles: the
// grouping then makes each row a group of its own, which gives a fan no
// direction to spread in.
bool allAlike(U_array* rows) {
  U_map* first = rows && rows->length() > 0 ? rows->mapAtIndexZ(0) : nullptr;
  // No rows at all counts as alike, which lets the caller refuse an empty selection with the same
  // test.
  if (!first) return true;
  for (uint32_t i = 1; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    // Positions are compared as symbols, by pointer; two rows that both lack a position still
    // count as alike.
    if (!row || row->symbolAtKey(S::position.get()) != first->symbolAtKey(S::position.get())) return false;
    for (const U_symbolConstant* key : {&S::actionTime, &S::pan, &S::tilt, &S::spin})
      if (numberAt(row, *key) != numberAt(first, *key)) return false;
  }
  return true;
}

}  // namespace

U_val Vey_sessionChoreography::anglePatternOptions(bool sideways) {
  return sideways ? choices(kSidewaysFanTypes) : choices(kFanTypes);
}

U_val Vey_sessionChoreography::firingOrderOptions() { return choices(kFiringOrders); }

U_val Vey_sessionChoreography::positionOrderOptions() { return choices(kPositionOrders); }

// Gives 1 to 4 by table place, for example 3 for centerToOutside, and 0 for null or an unknown
// name. The loop bound is the length of kFiringOrders and has to grow with it.
int Vey_sessionChoreography::firingOrderCode(U_symbol* order) {
  for (int k = 0; order && k < 4; ++k)
    if (std::u16string_view(kFiringOrders[k].value) == order->name_) return k + 1;
  return 0;
}

// Returns 1 and leaves the output untouched when nothing is selected. The grouping flags have to
// match those in fanOut, or the dialog would show a different number of samples from the one the
// fan spreads over.
int Vey_sessionChoreography::fanSampleCount(int32_t* out, bool grouping) {
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  // The grouping of the fan operation: angles never count, positions and
  // times only when grouping.
  U_val groups(false,
               Vey_eventGrouping::groupEventsByPositionTimeAngles(rows, !grouping, true, !grouping, true, U_val()));
  *out = groups.isArray() ? int32_t(groups.getArrayZ()->length()) : 0;
  return Ok;
}

// Rounds the samples of a cycle down to a multiple of four: 20 samples in 3 cycles give 6, which
// becomes 4. Fewer than four per cycle give 0, and both outputs stay untouched on failure.
int Vey_sessionChoreography::fanSamplesPerCycle(int32_t* outTotal, int32_t* outPerCycle, int64_t cycles,
                                                bool grouping) {
  int32_t total = 0;
  if (fanSampleCount(&total, grouping) != Ok) return 1;
  // Zero or negative cycles count as one, which also keeps the division below from dividing by
  // zero.
  const uint64_t c = cycles < 1 ? 1 : uint64_t(cycles);
  *outTotal = total;
  *outPerCycle = int32_t((uint64_t(total) / c) & ~uint64_t(3));
  return Ok;
}

U_val Vey_sessionChoreography::makeIntoFanFormFields(bool sideways, bool wave) {
  const U_val refused(S::error.get());
  // Only the status of this call decides anything here; the times, names and positions it fills in
  // are not read afterwards.
  int64_t earliest = 0, latest = 0;
  U_val names, positions;
  if (core_.timing().positionsInFiringOrder(&earliest, &latest, &names, &positions, 1, false, false, false, true,
                                            U_val()) != Ok)
    return refused;
  U_val selected(false, core_.selectedRows());
  // A single row is alike with itself and is refused too, so at least two rows are selected from
  // here on.
  if (allAlike(selected.getArrayZ())) return refused;
  const int32_t n = selected.isArray() ? int32_t(selected.getArrayZ()->length()) : 0;
  // Eight is the smallest count that fills the two default cycles below with four events each.
  if (wave && n < 8) return refused;

  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  if (!wave) {
    // The default total fits the default interval of 5 in the next field: 10 events have 9 gaps,
    // which gives 45.
    K_dialog::appendFormOption(f, S::totalAngle.get(), u"||Total angle", number(n < 2 ? 5 : 5.0 * (n - 1)),
                               textExtras(6, S::totalAngle.get(), false));
    K_dialog::appendFormOption(f, S::angleInterval.get(), u"||Angle interval", text(u"5"),
                               textExtras(6, S::angleInterval.get(), true));
    K_dialog::appendFormOption(
        f, S::anglePattern.get(), u"||Fan type", U_val(S::leftToRight.get()),
        selectorExtras(anglePatternOptions(sideways), S::leftToRight.get(), S::anglePattern.get()));
    appendOrderFields(f);
    return fields;
  }
  // With at least 8 events this is never below 2, so the division below is sound: 8 to 11 events
  // give 2 cycles, 12 to 15 give 3, and 29 give 29 / 8 = 3.
  const int32_t cycles = n < 12 ? 2 : n < 16 ? 3 : n / 8;
  // Clearing the two low bits rounds down to a multiple of four: 29 events in 3 cycles give 9,
  // then 8.
  const int32_t perCycle = (n / cycles) & ~3;
  K_dialog::appendFormOption(f, S::numCycles.get(), u"||Number of cycles", number(cycles),
                             textExtras(6, S::numCycles.get(), false));
  K_dialog::appendFormOption(f, S::totalAngle.get(), u"||Total angle", number(45),
                             textExtras(6, S::totalAngle.get(), true));
  K_dialog::appendFormOption(f, S::anglePattern.get(), u"||Wave type", U_val(S::triangle.get()),
                             selectorExtras(choices(kWaveTypes), S::triangle.get(), S::anglePattern.get()));
  appendOrderFields(f);
  // This counts selected rows, whereas fanSampleCount counts groups.
  appendInformation(f, u"||Total events", U_val(n), 6, S::totalSamples.get(), false);
  appendInformation(f, u"||Events per cycle", U_val(perCycle), 6, S::samplesPerCycle.get(), true);
  // For 29 events at 8 per cycle this shows 5.
  appendInformation(f, u"||Leftover events", U_val(perCycle ? n % perCycle : 0), 6, S::leftoverSamples.get(), true);
  // Eight events per cycle show 11.25; the test for zero guards the division.
  appendInformation(f, u"||Angle interval", perCycle ? U_val(90.0 / perCycle) : text(u"undefined"), 12,
                    S::waveAngleInterval.get(), false);
  return fields;
}

// Unlike the fan form, this one accepts rows that are all alike, since each flight is spread row
// by row.
U_val Vey_sessionChoreography::makeFlightsIntoFansFormFields() {
  if (core_.selection().numRepresentedSelectedRows() < 1) return U_val(S::error.get());
  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  K_dialog::appendFormOption(f, S::angleInterval.get(), u"||Angle interval", text(u"5"), textExtras(6, nullptr, false));
  // The labels stay those of the plain fan, because the sideways choice is a check box in this
  // same form and is not known when the list is built.
  K_dialog::appendFormOption(f, S::anglePattern.get(), u"||Fan type", U_val(S::leftToRight.get()),
                             selectorExtras(anglePatternOptions(false), S::leftToRight.get(), S::anglePattern.get()));
  K_dialog::appendFormOption(f, S::sideways.get(), u"||Forward-Backward", U_val(false),
                             checkboxExtras(S::sideways.get()));
  return fields;
}
