// Property panels: the forms that show and edit the properties of the
// selected events, models, positions or songs (or of one row), built from the
// property fields (vey_session_property_fields.cpp), with the firing-system,
// module-type and addressing-blueprint selectors of positions and the
// read-only totals of what the positions fire. The application's form
// handler asks for them and hands the confirmed texts back to
// setPropertyOfSelected.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/addressing/vey_addresser.h"
#include "app/session/properties/vey_session_properties.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_dialog_form.h"
#include "k/dialog/k_form_description.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

using Vey_tables::KindLayout;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

// ---- Field tables -------------------------------------------------------------------

enum Attribute { None, Width, SameLine, Indent, ExtraSpaceAfter };
// One layout attribute for the form item appended last. The width is read for Width alone; a
// default Attr is None, which appendAttrs passes over.
struct Attr {
  Attribute attribute = None;
  double width = 0;
};
constexpr Attr W(double width) { return {Width, width}; }
constexpr Attr kSame{SameLine, 0}, kIndent{Indent, 0}, kSpace{ExtraSpaceAfter, 0};

// A plain field (kind 5) and the attributes appended to it in order.
struct PlainField {
  const U_symbolConstant& key;
  bool readOnly;
  // Entries a row leaves out are default-built to None, so a row may give fewer than three. Their
  // order is the order of the keywords on the item: {W(10), kSame, kSpace} appends :width 10
  // :sameLine :extraSpaceAfter.
  Attr attrs[3];
};

// clang-format off
const PlainField kEventFields[] = {
    {S::actionTime, false, {W(10)}},
    {S::partNumber, false, {kSame}},
    {S::position, false, {W(10)}},
    {S::pan, false, {W(10), kSame}},
    {S::tilt, false, {W(10), kSame}},
    {S::spin, false, {W(10), kSame, kSpace}},
    {S::railAddress, false, {W(10)}},
    {S::pinAddress, false, {W(10), kSame}},
    {S::rack, false, {W(10)}},
    {S::tube, false, {W(10), kSame, kSpace}},
    {S::duration, false, {W(10)}},
    {S::externalDelay, false, {W(10), kSame}},
    {S::track, false, {W(10)}},
    {S::lockout, false, {W(10), kSame}},
    {S::chainRef, false, {W(10), kSame}},
    {S::n_group, false, {W(10), kSame}},
    {S::scriptNotes, false, {W(60)}},
};

// The first three fields describe the song and are read-only here; the rest can be edited. A row
// without kSame starts a new line of the form, so cropEnd stands beside cropStart and
// fadeOutDuration beside fadeInDuration.
const PlainField kSongFields[] = {
    {S::songName, true, {W(60)}},
    {S::duration, true, {W(10)}},
    {S::songRef, true, {W(10), kSame, kSpace}},
    {S::volume, false, {W(10)}},
    {S::startTime, false, {W(10)}},
    {S::cropStart, false, {W(10)}},
    {S::cropEnd, false, {W(10), kSame}},
    {S::fadeInDuration, false, {W(10)}},
    {S::fadeOutDuration, false, {W(10), kSame}},
    {S::outputChannel, false, {W(10)}},
    {S::songNotes, false, {W(60)}},
};

// One line of the form: the first field is indented and the other three follow it with kSame. If
// universe were moved or dropped, the indent would have to go to whichever field then comes first.
const PlainField kPositionAddressFields[] = {
    {S::universe, false, {W(8), kIndent}},
    {S::section, false, {W(8), kSame}},
    {S::startModule, false, {W(8), kSame}},
    {S::dmxChannelBase, false, {W(8), kSame}},
};
// clang-format on

void appendAttrs(U_array* fields, const Attr (&attrs)[3]) {
  // These attributes go to whatever item is last in fields, so call this only right after the
  // append of its own field succeeded. After a failed append they would land on the field before
  // it.
  for (const Attr& a : attrs) {
    switch (a.attribute) {
      case Width: Vey_sessionProperties::setLastFieldWidth(fields, a.width); break;
      case SameLine: K_dialog::appendToLastItem(fields, U_val(S::kw_sameLine.get())); break;
      case Indent: K_dialog::appendToLastItem(fields, U_val(S::kw_indent.get())); break;
      case ExtraSpaceAfter: K_dialog::appendToLastItem(fields, U_val(S::kw_extraSpaceAfter.get())); break;
      case None: break;
    }
  }
}

// [dummyAttribute label text :readOnly :width width (:sameLine) (:indent)].
void appendTotalText(U_array* fields, const char16_t* label, const U_val& text, double width, bool sameLine,
                     bool indent) {
  // The keywords must stay directly before their values: :width is followed by its number, while
  // :readOnly, :sameLine and :indent stand alone.
  U_val extras = U_val::newArray({U_val(S::kw_readOnly.get()), U_val(S::kw_width.get()), U_val(width)});
  if (sameLine) extras.push(U_val(S::kw_sameLine.get()));
  if (indent) extras.push(U_val(S::kw_indent.get()));
  // Totals share this one key, so they differ in the form only by label and text and cannot be
  // looked up by key.
  K_dialog::appendFormOption(fields, S::dummyAttribute.get(), label, text, extras);
}

void appendTotal(U_array* fields, const char16_t* label, int32_t count, bool sameLine, bool indent = false) {
  appendTotalText(fields, label, U_val::newFormatted(u"~p", {U_val(count)}), 7, sameLine, indent);
}

// Without an application the text is returned untranslated, with its leading bars still in place.
U_val localized(Vey_appApi* app, const char16_t* text) {
  if (!app) return U_val::newText(text);
  return U_val(false, app->newLocalized(text));
}

// "(n total) a, b, c" of the sorted labels, or the translated "None".
U_val railText(Vey_appApi* app, U_array* rails) {
  if (!rails || rails->length() == 0) return localized(app, u"||None");
  std::u16string joined;
  for (uint32_t i = 0; i < rails->length(); ++i) {
    if (i > 0) joined += u", ";
    if (const char16_t* t = rails->valAtIndex(i).getWcsPermissive()) joined += t;
  }
  // With the labels 1, 2 and 10 the text reads "(3 total) 1, 2, 10", where "total" is the
  // translated word. The number is the length of the list, so the labels must already be distinct.
  return U_val::newFormatted(
      u"(~p ~p) ~p", {U_val(int32_t(rails->length())), localized(app, u"||total"), U_val::newText(joined.c_str())});
}

// The distinct texts of the labels, sorted numbers first. A selection's
// labels run into thousands: the repeats are found by hashing.
void makeDistinctAndSort(U_val* rails) {
  // Builds a new array and puts it in place of the old one, so a pointer taken earlier from
  // rails->getArrayZ() must not be used after the call.
  U_array* all = rails->getArrayZ();
  U_val distinct = U_val::newArray();
  std::unordered_set<std::u16string> seen;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_val label = all->valAtIndex(i);
    const char16_t* text = label.getWcsPermissive();
    // insert().second is true only the first time a text is seen, so the first label of each text
    // is kept; labels without text are dropped.
    if (text && seen.insert(text).second) distinct.push(label);
  }
  distinct.getArrayZ()->sortByNumericValue();
  *rails = distinct;
}

// Plain sums. Cues and pins are distinct within one part only: two positions that each fire once
// at the same instant add up to 2 cues, not 1.
void addCounts(Vey_sessionProperties::ContentCounts* total, const Vey_sessionProperties::ContentCounts& part) {
  total->positions += part.positions;
  total->racks += part.racks;
  total->cues += part.cues;
  total->events += part.events;
  total->devices += part.devices;
  total->pins += part.pins;
  U_array* rails = part.rails.getArrayZ();
  // Rails are appended with their repeats: parts with rails 1, 2 and 2, 3 give 1, 2, 2, 3. The
  // caller runs makeDistinctAndSort once after the last part, which leaves 1, 2, 3.
  for (uint32_t i = 0; rails && i < rails->length(); ++i) total->rails.push(rails->valAtIndex(i));
}

// A symbol gives its name and a value without text gives the empty string, which countEvents reads
// as "no address".
std::u16string textOf(const U_val& v) {
  if (v.isSymbol()) return v.getSymbolZ()->name_;
  const char16_t* t = v.getWcsPermissive();
  return t ? t : u"";
}

// When *has comes back false (null row, or a sid that is no integer) the returned 0 is only a
// filler and must not be used as a sid.
int32_t sidOfRow(U_map* row, bool* has) {
  int32_t sid = 0;
  *has = row && row->valAtKey(S::sid.get()).intStrict(&sid) == Ok;
  return sid;
}

}  // namespace

// ---- Counting what positions fire ------------------------------------------------------

namespace {

// The show's represented events indexed once by their position, and the
// layout rows per position name, so that a panel of many positions walks the
// events once. The event records stay valid while the panel is built: the
// tables do not change meanwhile, so no cache is rebuilt.
class Vey_positionContentCounter {
 public:
  // Each early return leaves ready_ false, and ready_ is set only as the last step, so a ready
  // counter has a show, a script table, a valid railColumn_ and a filled event index.
  explicit Vey_positionContentCounter(Vey_show* show) : show_(show) {
    if (!show_) return;
    Vey_editSessionApi* script = show_->tables().session(KindScript);
    scriptTable_ = script ? script->table() : nullptr;
    if (!scriptTable_ || scriptTable_->columnIndexOfKey(S::railAddress.get(), &railColumn_) != Ok) return;
    const std::vector<Vey_representedEvent*>* events = nullptr;
    {
      // The view lives only for this block. What stays behind in eventsAt_ are pointers to the
      // event records, not copies, so the counter should not be kept longer than the panel it
      // serves.
      Vey_show::EventsView view(show_, &events, nullptr);
      if (view.status() != Ok) return;
      for (const Vey_representedEvent* e : *events)
        if (e->positionSid >= 0) eventsAt_[e->positionSid].push_back(e);
    }
    // The layout is optional: without its session or table the counter still becomes ready and the
    // rack counts are 0.
    if (Vey_editSessionApi* layout = show_->tables().session(KindLayout)) {
      U_array* rows = layout->table() ? layout->table()->rowStore()->rows() : nullptr;
      // These are the stored layout rows, each counted as one rack of the position symbol it
      // holds: two rows at the same position make racksAt_ 2 for it. Rows whose position is no
      // symbol are not counted.
      for (uint32_t i = 0; rows && i < rows->length(); ++i)
        if (U_map* row = rows->mapAtIndexZ(i))
          if (U_symbol* position = row->symbolAtKey(S::position.get())) ++racksAt_[position];
    }
    ready_ = true;
  }

  // False when the events cannot be had or the script table lacks
  // railAddress: nothing can be counted then.
  bool ready() const { return ready_; }

  // Adds the counts of the represented position of the sid; 1 when there
  // is none or the script table lacks railAddress.
  int count(int32_t sid, Vey_sessionProperties::ContentCounts* out) {
    // This test also guards the use of show_ below, which may be null when the counter is not
    // ready.
    if (!ready_) return 1;
    Vey_representedPosition* position = show_->lookUpRepresentedPosition(sid);
    if (!position) return 1;
    // Racks are found by the position's name symbol but events by its sid. A position whose name
    // is no symbol therefore shows 0 racks and can still have events.
    U_symbol* name = position->name.isSymbol() ? position->name.getSymbolZ() : nullptr;
    // Counted apart and added to out only at the end, so out is untouched when 1 is returned. The
    // positions member stays 0 here; countModel increments it itself.
    Vey_sessionProperties::ContentCounts counts;
    auto racks = name ? racksAt_.find(name) : racksAt_.end();
    counts.racks = racks == racksAt_.end() ? 0 : racks->second;
    // A position without events is no failure: it adds its racks and zeros, and the result is Ok.
    if (auto events = eventsAt_.find(sid); events != eventsAt_.end()) countEvents(events->second, &counts);
    makeDistinctAndSort(&counts.rails);
    addCounts(out, counts);
    return Ok;
  }

 private:
  // The editable text of a rail address, formatted once per distinct text.
  U_val railLabel(const std::u16string& rail) {
    // The cache is keyed by the stored text, not the formatted one, and lasts as long as the
    // counter. Sharing one counter over a selection means a rail used by many positions is
    // formatted once.
    auto found = railLabels_.find(rail);
    if (found != railLabels_.end()) return found->second;
    U_val label = scriptTable_->formattedCellValue(nullptr, railColumn_, U_val::newText(rail.c_str()));
    railLabels_.emplace(rail, label);
    return label;
  }

  void countEvents(const std::vector<const Vey_representedEvent*>& events,
                   Vey_sessionProperties::ContentCounts* counts) {
    std::set<int64_t> times;
    std::set<std::u16string> rails;
    // A pin is identified together with its rail: pin 5 on rail 1 and pin 5 on rail 2 are two
    // pins, while two events on rail 1, pin 5 share one.
    std::set<std::pair<std::u16string, std::u16string>> pins;
    for (const Vey_representedEvent* e : events) {
      // Used without a test below, so the represented events are taken to have a map as their row.
      U_map* row = e->row.getMapZ();
      ++counts->events;
      // The ignition time: the action time less the prefire (and an
      // unchained event's delay), or the action time without a prefire.
      times.insert(e->fireTime != uint32_t(-1) ? int64_t(e->fireTime) : int64_t(e->actionTime));
      U_map* part = nullptr;
      // A count of 0 is a real answer and adds nothing. Only a negative count falls through to the
      // part lookup, where an event whose part is found counts as one device.
      if (e->numDevices >= 0) counts->devices += e->numDevices;
      else if (show_->parts().partRowOfRow(row, &part) == Ok && part) counts->devices += 1;
      std::u16string rail = textOf(row->valAtKey(S::railAddress.get()));
      // The set holds stored texts, so two different ones may still format to the same label;
      // makeDistinctAndSort in count removes such a repeat.
      if (!rail.empty() && rails.insert(rail).second) {
        U_val label = railLabel(rail);
        if (label.getWcsPermissive() && !label.isSymbol()) counts->rails.push(label);
      }
      std::u16string pin = textOf(row->valAtKey(S::pinAddress.get()));
      // rail is moved from here, so nothing after this line may read it. A pin without a rail
      // address is still counted, under the empty rail.
      if (!pin.empty()) pins.emplace(std::move(rail), std::move(pin));
    }
    // Events that ignite at 1000, 1000 and 2500 are 3 events but 2 cues.
    counts->cues = int32_t(times.size());
    counts->pins = int32_t(pins.size());
  }

  Vey_show* show_;
  K_table* scriptTable_ = nullptr;
  // Set by the constructor's column lookup and meaningful only while ready_ is true.
  uint32_t railColumn_ = 0;
  bool ready_ = false;
  // Keyed by position sid. Events with a negative position sid are left out, so no total includes
  // them.
  std::map<int32_t, std::vector<const Vey_representedEvent*>> eventsAt_;
  // Keyed by the symbol pointer itself, so lookups compare identity, not text.
  std::map<U_symbol*, int32_t> racksAt_;
  std::map<std::u16string, U_val> railLabels_;
};

// The counts of each model (by sid) over the positions standing on it.
int countModel(Vey_show* show, Vey_positionContentCounter* counter, int32_t sid,
               Vey_sessionProperties::ContentCounts* out) {
  Vey_representedModel* model = nullptr;
  // This view stays open to the end of the function, since model is read through it below.
  Vey_show::ModelsView view(show, sid, &model, nullptr);
  if (view.status() != Ok || !model) return 1;
  U_val modelRef = model->row.isMap() ? model->row.getMapZ()->valAtKey(S::modelRef.get()) : U_val();
  std::vector<int32_t> positionSids;
  {
    // Only the sids are taken out of this view; the counting runs after its block has ended and
    // looks each position up again by sid.
    const std::vector<Vey_representedPosition*>* positions = nullptr;
    Vey_show::PositionsView positionsView(show, &positions, nullptr);
    if (positionsView.status() != Ok) return 1;
    for (const Vey_representedPosition* p : *positions) {
      // The isDefined test keeps positions without a model reference from matching a model that
      // has none either.
      U_val ref = p->row.isMap() ? p->row.getMapZ()->valAtKey(S::modelRef.get()) : U_val();
      if (ref.isDefined() && ref == modelRef) positionSids.push_back(p->sid);
    }
  }
  Vey_sessionProperties::ContentCounts counts;
  // Positions that cannot be counted are skipped and do not raise the positions total.
  for (int32_t positionSid : positionSids)
    if (counter->count(positionSid, &counts) == Ok) ++counts.positions;
  // Each position's rails are distinct in themselves, but two positions on the same model may
  // share a rail.
  makeDistinctAndSort(&counts.rails);
  addCounts(out, counts);
  return Ok;
}

}  // namespace

int Vey_sessionProperties::positionContentCounts(int32_t sid, ContentCounts* out) {
  if (s_.kind() != KindPositions) return 1;
  // Builds a counter for this one call, which walks all represented events. To count many rows,
  // share one counter as the panels do. A null show is accepted here: the counter is then not
  // ready and count returns 1.
  Vey_positionContentCounter counter(s_.show());
  return counter.count(sid, out);
}

int Vey_sessionProperties::modelContentCounts(int32_t sid, ContentCounts* out) {
  // The show is tested here because countModel opens a view on it before it asks the counter
  // anything.
  if (s_.kind() != Vey_tables::KindModels || !s_.show()) return 1;
  Vey_positionContentCounter counter(s_.show());
  return countModel(s_.show(), &counter, sid, out);
}

// ---- The panels ------------------------------------------------------------------------

namespace {

void appendPlainFields(Vey_sessionProperties* properties, K_table* table, U_array* fields, int32_t sid,
                       const PlainField* begin, const PlainField* end, U_symbol* hiddenUnlessShown) {
  for (const PlainField* f = begin; f != end; ++f) {
    // hiddenUnlessShown names the one field that follows the visibility of its table column; null
    // means no field does. It is left out when the column is missing, lies beyond the list of
    // shown flags, or has a false flag.
    if (f->key.get() == hiddenUnlessShown) {
      uint32_t column = 0;
      U_array* shown = table->columnShown();
      if (table->columnIndexOfKey(f->key.get(), &column) != Ok || !shown || column >= shown->length() ||
          !shown->valAtIndex(column).isTruthy())
        continue;
    }
    // Kind 5 gives a single field without indent, and values the rows do not share show as
    // "undefined". The attributes are added only on Ok, because a key that is no column appends
    // nothing.
    if (properties->appendPropertyField(fields, f->key.get(), sid, 5, false, f->readOnly) == Ok)
      appendAttrs(fields, f->attrs);
  }
}

// The totals of the selection (sid -1) or of one row, through count; false
// when they cannot be had.
template <class Count>
bool selectionCounts(Vey_editSession* session, int32_t sid, Vey_sessionProperties::ContentCounts* out, Count count) {
  // For a single row the result of count decides, and its rails come back already distinct and
  // sorted. For the selection, rows without a sid or that fail to count are passed over and the
  // result is still true.
  if (sid != -1) return count(sid, out) == Ok;
  U_val rows(false, session->selectedRows());
  U_array* list = rows.getArrayZ();
  if (!list) return false;
  for (uint32_t i = 0; i < list->length(); ++i) {
    bool has = false;
    int32_t rowSid = sidOfRow(list->mapAtIndexZ(i), &has);
    if (has) count(rowSid, out);
  }
  makeDistinctAndSort(&out->rails);
  return true;
}

U_val selectorExtras(const U_val& choices, U_symbol* selected) {
  U_val extras;
  // The format must yield an array, as the pushes below extend it. The result is [:width 20
  // :menuItemHeightRemp 2.5 :selectorValues choices :selectorValue selected].
  U::readFormat(&extras, u"[:width ~p :menuItemHeightRemp 2.5]", 20);
  extras.push(U_val(S::kw_selectorValues.get()));
  extras.push(choices);
  extras.push(U_val(S::kw_selectorValue.get()));
  extras.push(U_val(selected));
  return extras;
}

// A choice is an array with its symbol at index 0, compared by identity. Entries of another shape
// are passed over, and a null value or a choices value that is no array gives false.
bool choicesHaveValue(const U_val& choices, U_symbol* value) {
  U_array* list = choices.isArray() ? choices.getArrayZ() : nullptr;
  for (uint32_t i = 0; value && list && i < list->length(); ++i)
    if (U_array* pair = list->arrayAtIndexZ(i); pair && pair->symbolAtIndexZ(0) == value) return true;
  return false;
}

// Appends the two general choices after the specific ones. A value that is no array is replaced by
// an empty one, so a selector offers at least these two.
U_val withFixedChoices(U_val choices) {
  if (!choices.isArray()) choices = U_val::newArray();
  K_dialog::appendUseDefaultChoice(choices.getArrayZ());
  K_dialog::appendUndefinedChoice(choices.getArrayZ());
  return choices;
}

}  // namespace

U_val Vey_sessionProperties::eventsSelectedPanel(int32_t sid) {
  // This is the size of the selection even when sid names a single row, so a panel for one row
  // also needs a selection and shows its count.
  int32_t selected = s_.selection().numRepresentedSelectedRows();
  if (s_.kind() != KindScript || selected == 0) return U_val(S::error.get());
  U_val fields = U_val::newArray();
  K_dialog::appendReadOnlyFormField(fields.getArrayZ(), u"||Events Selected", U_val(selected), 10, false);
  // externalDelay appears only while its column is shown in the table; the other fields need only
  // exist as columns.
  appendPlainFields(this, s_.table(), fields.getArrayZ(), sid, std::begin(kEventFields), std::end(kEventFields),
                    S::externalDelay.get());
  return fields;
}

U_val Vey_sessionProperties::songsSelectedPanel(int32_t sid) {
  int32_t selected = s_.selection().numRepresentedSelectedRows();
  if (s_.kind() != Vey_tables::KindSongs || selected == 0) return U_val(S::error.get());
  U_val fields = U_val::newArray();
  K_dialog::appendReadOnlyFormField(fields.getArrayZ(), u"||Songs Selected", U_val(selected), 10, false);
  appendPlainFields(this, s_.table(), fields.getArrayZ(), sid, std::begin(kSongFields), std::end(kSongFields), nullptr);
  return fields;
}

U_val Vey_sessionProperties::modelsSelectedPanel(int32_t sid) {
  int32_t selected = s_.selection().numRepresentedSelectedRows();
  if (s_.kind() != Vey_tables::KindModels || selected == 0) return U_val(S::error.get());
  U_val value = U_val::newArray();
  U_array* fields = value.getArrayZ();
  K_dialog::appendReadOnlyFormField(fields, u"||Models Selected", U_val(selected), 7, false);
  // The model reference is the unique key that setPropertyOfSelectedModel guards, so with several
  // rows selected it is read-only: one text could not be given to all of them.
  appendPropertyField(fields, S::modelRef.get(), sid, 5, false, sid == -1 && selected > 1);
  appendPropertyField(fields, S::modelName.get(), sid, 5, false, false);
  appendPropertyField(fields, S::coordinates.get(), sid, 1, false, false);
  // On Ok the last item is the R field, so the extra space follows the whole angle line.
  if (appendPropertyField(fields, S::angle.get(), sid, 3, false, false) == Ok)
    K_dialog::appendToLastItem(fields, U_val(S::kw_extraSpaceAfter.get()));
  if (!s_.show()) return value;
  // One counter serves all selected models, so the events are indexed once however many rows there
  // are.
  Vey_positionContentCounter counter(s_.show());
  ContentCounts counts;
  auto count = [&](int32_t s, ContentCounts* out) { return countModel(s_.show(), &counter, s, out); };
  // countModel returns Ok with zeros when none of its positions can be counted, so ready() is
  // asked first; the form then ends without totals instead of showing zeros.
  if (!counter.ready() || !selectionCounts(&s_, sid, &counts, count)) return value;
  appendTotal(fields, u"||Positions", counts.positions, false);
  appendTotal(fields, u"||Racks", counts.racks, true);
  appendTotalText(fields, u"||Rails", railText(s_.app(), counts.rails.getArrayZ()), 60, false, false);
  appendTotal(fields, u"||Cues", counts.cues, false);
  appendTotal(fields, u"||Events", counts.events, true);
  appendTotal(fields, u"||Devices", counts.devices, true);
  appendTotal(fields, u"||Pins", counts.pins, true);
  return value;
}

U_val Vey_sessionProperties::positionsSelectedPanel(int32_t sid) {
  int32_t selected = s_.selection().numRepresentedSelectedRows();
  // Unlike the models panel, this one cannot do without the show: the settings and the blueprint
  // choices come from it.
  if (s_.kind() != KindPositions || selected == 0 || !s_.show()) return U_val(S::error.get());
  const Vey_perShowSettingsRecord* settings = nullptr;
  if (s_.show()->settings().perShowSettings(&settings, nullptr) != Ok || !settings) return U_val(S::error.get());
  U_val value = U_val::newArray();
  U_array* fields = value.getArrayZ();
  K_dialog::appendSubtitleFormField(fields, u"||Positions selected");
  K_dialog::appendReadOnlyFormField(fields, u"||Count", U_val(selected), 7, false);
  K_dialog::appendToLastItem(fields, U_val(S::kw_indent.get()));
  // The position name is the unique key of this table and is read-only for several rows, as the
  // reference is in the models panel.
  if (appendPropertyField(fields, S::position.get(), sid, 5, false, sid == -1 && selected > 1) == Ok)
    K_dialog::appendToLastItem(fields, U_val(S::kw_sameLine.get()));
  K_dialog::appendSubtitleFormField(fields, u"||Editable properties applying to all selected positions");
  if (appendPropertyField(fields, S::size.get(), sid, 5, false, false) == Ok)
    K_dialog::appendToLastItem(fields, U_val(S::kw_indent.get()));
  if (appendPropertyField(fields, S::modelRef.get(), sid, 5, false, false) == Ok) {
    K_dialog::appendToLastItem(fields, U_val(S::kw_sameLine.get()));
    setLastFieldWidth(fields, 14);
  }
  appendPropertyField(fields, S::coordinates.get(), sid, 2, false, false);
  appendPropertyField(fields, S::angle.get(), sid, 4, false, false);

  // The module type the rows share, and what it says of the firing system.
  Vey_addresser* addresser = s_.app() ? s_.app()->addresser() : nullptr;
  U_val moduleText = propertyValueEditableText(U_val::newArray({U_val(sid), U_val(S::moduleType.get())}).getArrayZ());
  U_symbol* module = S::undefined.get();
  // The error symbol (no such column or row) leaves module at undefined. Otherwise the shared text
  // is interned, so that the comparisons below can go by symbol identity.
  if (moduleText.getWcsPermissive() && !moduleText.isSymbol()) module = U::internSymbol(moduleText.getWcsPermissive());
  U_val controllers = addresser ? addresser->controllerChoices() : U_val::newArray();
  U_symbol* customController = settings->customModuleControllerType;
  // Test this before withFixedChoices adds its general entries, so that only a listed firing
  // system matches. Without an addresser the list is empty and customController becomes null,
  // which is why the branch below may use addresser without testing it.
  if (customController && !choicesHaveValue(controllers, customController)) customController = nullptr;
  U_symbol* controller = S::undefined.get();
  U_val moduleChoices = U_val::newArray();
  if (module == S::tx_empty.get()) {
    controller = module;
  } else if (module == S::custom_module.get()) {
    // Without a listed custom controller the firing system stays undefined and the module selector
    // offers only the general choices.
    if (customController) {
      controller = customController;
      moduleChoices = addresser->moduleTypeChoices(customController);
    }
  } else if (module != S::undefined.get() && addresser) {
    U_symbol* of = addresser->controllerTypeOfModuleType(module, S::undefined.get());
    // A null answer keeps the undefined controller set above. An undefined one is taken over but
    // brings no module choices with it.
    if (of) {
      controller = of;
      if (of != S::undefined.get()) moduleChoices = addresser->moduleTypeChoices(of);
    }
  }
  K_dialog::appendFormOption(fields, S::controllerType.get(), u"||Firing System", U_val(controller),
                             selectorExtras(withFixedChoices(controllers), controller));
  K_dialog::appendClassToLastItem(fields, S::controllerType.get());
  K_dialog::appendToLastItem(fields, U_val(S::kw_indent.get()));
  uint32_t column = 0;
  // The firing system selector above is appended in any case, but this one needs its column. The
  // :sameLine places it beside that selector, so the two must stay adjacent.
  if (s_.table()->columnIndexOfKey(S::moduleType.get(), &column) == Ok) {
    K_dialog::appendFormOption(fields, S::moduleType.get(), u"||Module Or Slat Type", U_val(module),
                               selectorExtras(withFixedChoices(moduleChoices), module));
    K_dialog::appendClassToLastItem(fields, S::moduleType.get());
    K_dialog::appendToLastItem(fields, U_val(S::kw_sameLine.get()));
  }
  appendPlainFields(this, s_.table(), fields, sid, std::begin(kPositionAddressFields), std::end(kPositionAddressFields),
                    nullptr);

  if (s_.table()->columnIndexOfKey(S::addressingBlueprint.get(), &column) == Ok) {
    U_val blueprints = withFixedChoices(s_.show()->blueprintChoicesOfType(S::addressing.get()));
    U_val text =
        propertyValueEditableText(U_val::newArray({U_val(sid), U_val(S::addressingBlueprint.get())}).getArrayZ());
    U_symbol* chosen = text.getWcsPermissive() && !text.isSymbol() ? U::internSymbol(text.getWcsPermissive()) : nullptr;
    // Checked after the general choices were added, so these count as valid too. A stored name the
    // show no longer offers, or no usable text at all, is shown as undefined.
    if (!choicesHaveValue(blueprints, chosen)) chosen = S::undefined.get();
    K_dialog::appendFormOption(fields, S::addressingBlueprint.get(), u"||Addressing Blueprint", U_val(chosen),
                               selectorExtras(blueprints, chosen));
    K_dialog::appendToLastItem(fields, U_val(S::kw_indent.get()));
  }
  if (appendPropertyField(fields, S::positionNotes.get(), sid, 5, false, false) == Ok) {
    setLastFieldWidth(fields, 30);
    K_dialog::appendToLastItem(fields, U_val(S::kw_sameLine.get()));
  }
  if (appendPropertyField(fields, S::customPositionField.get(), sid, 5, false, false) == Ok) {
    setLastFieldWidth(fields, 30);
    K_dialog::appendToLastItem(fields, U_val(S::kw_indent.get()));
  }

  Vey_positionContentCounter counter(s_.show());
  ContentCounts counts;
  auto count = [&](int32_t s, ContentCounts* out) { return counter.count(s, out); };
  // Returning before the subtitle keeps the form from ending in a heading with nothing under it.
  if (!counter.ready() || !selectionCounts(&s_, sid, &counts, count)) return value;
  K_dialog::appendSubtitleFormField(fields, u"||Read-only information about the selected positions as a group");
  appendTotalText(fields, u"||Rails", railText(s_.app(), counts.rails.getArrayZ()), 60, false, true);
  appendTotal(fields, u"||Cues", counts.cues, false, true);
  appendTotal(fields, u"||Events", counts.events, true);
  appendTotal(fields, u"||Devices", counts.devices, true);
  appendTotal(fields, u"||Pins", counts.pins, true);
  // There is no positions total here: counter.count leaves that member at 0, and the Count field
  // at the top already gives the number selected.
  appendTotal(fields, u"||Racks", counts.racks, true);
  return value;
}
