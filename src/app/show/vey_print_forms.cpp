// The report, label and diagram forms: their rows, their initial values
// from a named blueprint or the defaults, the sort phrase of their answers,
// and the two texts the report printer asks for (a row's page-break heading
// and a blueprint's sort description).
#include <string>

#include "app/show/vey_form_fields.h"
#include "app/show/vey_label_layout.h"
#include "app/show/vey_show.h"
#include "k/dialog/k_dialog_form.h"
#include "k/dialog/k_form_description.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Builds the rows of the three print dialogs and turns sort answers and blueprints back into text.
// A blueprint, if one is named, is first read into a PrintFormValues laid over the defaults, and
// the form methods then append rows to an array in display order. Placement tags and classes act
// on the row appended last, so each must directly follow its row. The report and label forms share
// their opening through startSortedForm and then go their own ways; the diagram form uses just the
// title and page values. Sort choices are handled in priority order throughout.
constexpr int kSortRows = 8;

// What a print form starts with.
struct PrintFormValues {
  // Null sort entries take the per-show sort defaults.
  U_symbol* sort[kSortRows] = {};
  // Slots still null after the blueprint is read become the blank symbol at the end of
  // initialValues, so the form rows get a symbol for each of them.
  U_symbol* consolidation[8] = {};
  bool chains = false;
  bool groups = false;
  U_symbol* pageBreak[4] = {};
  U_symbol* subtitle[4] = {};
  std::u16string title;
  U_symbol* pageSize = nullptr;
  U_symbol* orientation = nullptr;
  // This and the padding are replaced only by a number from the blueprint; a text there leaves the
  // default standing.
  U_val emToPoints = U_val(10.0);
  U_val paddingRem = U_val(0.3);
  bool sortByRows = false;
  Vey_labelMeasurements measurements;
  Vey_labelDesign design;
  U_symbol* diagramType = nullptr;
  std::u16string positionNameFilter;
};

// The label form's own starting layout, which is not the reader's.
Vey_labelMeasurements formMeasurements() {
  // The order is that of the indices labelFormFields uses: 3 columns, 3 rows, 50 by 25 mm labels,
  // page margins of 25, inner margins of 2, three splits of 0.5 and three heights of 0.25. That
  // ends at index 15; the values for 16 to 21 are left to readLabelMeasurements.
  U_val defaults = U_val::newArray({U_val(3), U_val(3), U_val(50.0), U_val(25.0), U_val(25.0), U_val(25.0), U_val(25.0),
                                    U_val(2.0), U_val(2.0), U_val(2.0), U_val(0.5), U_val(0.5), U_val(0.5), U_val(0.25),
                                    U_val(0.25), U_val(0.25)});
  return readLabelMeasurements(defaults.getArrayZ());
}

// Changes null slots alone, so it has to run after the blueprint's values are in place.
void fillBlank(U_symbol** fields, int n) {
  for (int i = 0; i < n; ++i)
    if (!fields[i]) fields[i] = S::blank.get();
}

// The symbols of the list that name columns of the table, at most n.
void columnFields(U_symbol** out, int n, U_array* list, K_table* table) {
  // Counts the slots filled, apart from the list index, so a key that is no column leaves no gap.
  // A list of two columns with an unknown key between them fills slots 0 and 1, and the rest keep
  // what they held.
  int at = 0;
  for (uint32_t i = 0; list && i < list->length() && at < n; ++i) {
    U_symbol* key = list->symbolAtIndexZ(i);
    if (key && table->columnIndexOfKey(key, nullptr) == Ok) out[at++] = key;
  }
}

// A null symbol matches nothing, so a missing blueprint entry falls through to the default at the
// call sites.
bool isOneOf(U_symbol* s, std::initializer_list<const U_symbolConstant*> choices) {
  for (const U_symbolConstant* c : choices)
    if (s && s == c->get()) return true;
  return false;
}

U_val printed(const U_val& v) { return U_val(false, U::newPrintifiedText(v)); }

// The order is the sort priority. Entry i is the form key of sort row i in startSortedForm, and
// reportsSortPhrase reads the answers back in the same order, so moving an entry changes which key
// sorts first.
const U_symbolConstant* const kSortKeys[kSortRows] = {
    &S::reportsAndLabelsDefaultSortBy1, &S::reportsAndLabelsDefaultSortBy2, &S::reportsAndLabelsDefaultSortBy3,
    &S::reportsAndLabelsDefaultSortBy4, &S::reportsAndLabelsDefaultSortBy5, &S::reportsAndLabelsDefaultSortBy6,
    &S::reportsAndLabelsDefaultSortBy7, &S::reportsAndLabelsDefaultSortBy8};

}  // namespace

// Collects the answers that name a choice and leaves the wording of the phrase to Vey_form. Blank
// rows are skipped without ending the list: answers of position, blank, time sort by position and
// then time.
std::u16string Vey_show::reportsSortPhrase(U_array* answers) {
  U_val choices = U_val::newArray();
  for (const U_symbolConstant* key : kSortKeys) {
    U_val answer = Vey_form::answerOf(answers, key->get());
    if (answer.isSymbol() && answer.getSymbolZ() != S::blank.get()) choices.getArrayZ()->push(answer);
  }
  std::u16string sort = Vey_form::sortPhraseFromSortChoices(choices);
  // With no choices the result stays empty, so the caller never gets a sort clause with nothing in
  // it.
  return sort.empty() ? sort : u"sort( " + sort + u" )";
}

namespace {

// The initial values of a report or label form from the blueprint (may be
// null) of the form's session.
PrintFormValues initialValues(U_map* blueprint, Vey_editSessionApi* session, bool labels) {
  // Works by overlay: the defaults go in first and a blueprint entry replaces one only when it has
  // the expected type or is a known choice. A null blueprint therefore yields plain defaults, with
  // all sort entries still null.
  PrintFormValues v;
  v.pageSize = S::letter.get();
  v.orientation = S::landscape.get();
  v.measurements = formMeasurements();
  for (int f = 0; f < kNumLabelFields; ++f) {
    v.design.properties[size_t(f)] = S::blank.get();
    // Each label field starts with the first style of the first style list, so the form has a
    // style to show before a design is read.
    v.design.styles[size_t(f)] = Vey_blueprintData::labelStyles()->arrayAtIndexZ(0)->symbolAtIndexZ(0);
  }
  if (blueprint) {
    K_table* table = session->table();
    U_val phrase = session->readTableBlueprint(blueprint);
    U_val keys, descending;
    // All three tests must pass before any sort entry is written. If the phrase is missing or
    // holds no readable sort, the eight entries stay null and the per-show defaults apply.
    if (phrase.getWcsPermissive() &&
        table->phraseOps().sortFromFilterPhrase(phrase.getWcsPermissive(), &keys, &descending) == Ok &&
        keys.isArray()) {
      // Once the blueprint has a sort, the entries past its end become blank and not null. With
      // three choices, entries 0 to 2 are set and 3 to 7 are blank, so the per-show defaults do
      // not add keys the blueprint lacks.
      U_val choices = Vey_form::sortChoicesFromSortKeys(
          keys.getArrayZ(), descending.isArray() ? descending.getArrayZ() : nullptr, 2, session);
      for (uint32_t i = 0; i < kSortRows; ++i) {
        U_array* list = choices.getArrayZ();
        v.sort[i] = i < list->length() ? list->symbolAtIndexZ(i) : S::blank.get();
      }
    }
    U_val consolidation = blueprint->valAtKey(S::consolidation.get());
    // Consolidation comes in two shapes: a single symbol that names the boxes to tick, or an array
    // that also carries column fields.
    if (consolidation.isSymbol()) {
      U_symbol* c = consolidation.getSymbolZ();
      v.chains = c == S::chains.get() || c == S::groups_and_chains.get();
      v.groups = c == S::groups.get() || c == S::groups_and_chains.get();
    } else if (consolidation.isArray()) {
      U_array* a = consolidation.getArrayZ();
      // The array holds groups first, then chains, then the list of fields. This is the reverse of
      // the order in which the form shows the two boxes.
      v.groups = a->valAtIndex(0).isTruthy();
      v.chains = a->length() > 1 && a->valAtIndex(1).isTruthy();
      columnFields(v.consolidation, 8, a->length() > 2 ? a->arrayAtIndexZ(2) : nullptr, table);
    }
    U_array* pageBreak = blueprint->arrayAtKey(S::pageBreak.get());
    if (pageBreak) {
      // The first inner list holds the fields that cause a break, the second those shown in the
      // subtitle. Keys that are not columns of this table are dropped from both.
      columnFields(v.pageBreak, 4, pageBreak->arrayAtIndexZ(0), table);
      columnFields(v.subtitle, 4, pageBreak->length() > 1 ? pageBreak->arrayAtIndexZ(1) : nullptr, table);
    }
    U_val title = blueprint->valAtKey(S::pageTitle.get());
    if (title.getWcsPermissive()) v.title = title.getWcsPermissive();
    U_symbol* size = blueprint->symbolAtKey(S::pageSize.get());
    // Any other size, or none, leaves letter in place.
    if (isOneOf(size, {&S::a4, &S::letter, &S::useLabelSize, &S::useLabelSizeRotated90DegreesClockwise}))
      v.pageSize = size;
    U_symbol* orientation = blueprint->symbolAtKey(S::pageOrientation.get());
    if (isOneOf(orientation, {&S::landscape, &S::portrait})) v.orientation = orientation;
    if (blueprint->valAtKey(S::emToPoints.get()).isNumber()) v.emToPoints = blueprint->valAtKey(S::emToPoints.get());
    if (blueprint->valAtKey(S::paddingRem.get()).isNumber()) v.paddingRem = blueprint->valAtKey(S::paddingRem.get());
    // Label entries are read for the label form alone. Reports and diagrams pass false and keep
    // the default measurements and design even when the blueprint has its own.
    if (labels) {
      v.sortByRows = blueprint->symbolAtKey(S::format.get()) == S::sortByRows.get();
      if (U_array* m = blueprint->arrayAtKey(S::labelMeasurements.get())) v.measurements = readLabelMeasurements(m);
      if (U_array* d = blueprint->arrayAtKey(S::labelDesign.get())) v.design = readLabelDesign(session, d);
    }
  }
  // The sort entries are left out here on purpose of their null meaning: blanking them would hide
  // the per-show defaults.
  fillBlank(v.consolidation, 8);
  fillBlank(v.pageBreak, 4);
  fillBlank(v.subtitle, 4);
  return v;
}

}  // namespace

namespace {

void appendPrintFormHead(U_array* form, const char16_t* name, const std::u16string& title, bool titleHasClass) {
  K_dialog::appendTextFormField(form, S::name.get(), u"||Name", U_val::newText(name ? name : u""), 30, false);
  Vey_form::appendClassToLastRow(form);
  K_dialog::appendTextFormField(form, S::pageTitle.get(), u"||Title", U_val::newText(title.c_str()), 16, false);
  // Only the report form asks for this; the label and diagram forms pass false.
  if (titleHasClass) Vey_form::appendClassToLastRow(form);
  // Puts the title beside the name, and has to come after the title row is appended because it
  // tags the last item.
  K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
}

// count choice fields keyPrefix<first> ... on one line, the first without a
// label and indented.
void appendFieldLine(Vey_show& show, U_array* form, const char16_t* keyPrefix, int first, int count,
                     U_symbol* const* initial, int listNumber, const char16_t* joining, Vey_editSessionApi* session) {
  // The key counts from first while initial is read from 0, so a second line needs a shifted
  // pointer. With first 4 and consolidation + 4, the key consolidationField4 gets
  // consolidation[4].
  for (int i = 0; i < count; ++i) {
    std::u16string key = keyPrefix;
    // The digits of a decimal number are plain ASCII, so widening them one by one gives the right
    // UTF-16 text.
    for (char c : std::to_string(first + i)) key += char16_t(c);
    show.appendChoiceField(form, U::internSymbol(key.c_str()), i == 0 ? u"" : joining, initial[i], listNumber, session,
                           14);
    K_dialog::appendToLastItem(form, U_val(i == 0 ? S::kw_indent.get() : S::kw_sameLine.get()));
  }
}

void appendCombineBoxes(U_array* form, bool chains, bool groups) {
  K_dialog::appendCheckboxFormField(form, S::consolidateChains.get(), u"||Also combine: Chains", chains, false, false,
                                    false);
  Vey_form::appendClassToLastRow(form);
  K_dialog::appendToLastItem(form, U_val(S::kw_indent.get()));
  K_dialog::appendCheckboxFormField(form, S::consolidateGroups.get(), u"||and/or Groups", groups, false, false, false);
  Vey_form::appendClassToLastRow(form);
  K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
}

// The start the report and label forms share: the name and title, the
// eight sort rows in two lines of four, and the first line of consolidation
// fields with the chains and groups boxes of the script table after it
// (the report form's second line goes before them). Null when the table
// names no session.
Vey_editSessionApi* startSortedForm(Vey_show& show, U_array* form, const char16_t* name, U_symbol* table, bool labels,
                                    PrintFormValues* v) {
  // No table given means the script table.
  Vey_editSessionApi* session = show.tables().editSessionOfTable(table ? table : S::script.get());
  // Leaves before anything is appended and with v untouched; the form methods turn this null into
  // an undefined value.
  if (!session) return nullptr;
  *v = initialValues(name ? show.tables().blueprintNamed(U::internSymbol(name)) : nullptr, session, labels);
  appendPrintFormHead(form, name, v->title, !labels);
  K_dialog::appendSubtitleFormField(form, labels
                                              ? u"||1. How would you like the rows sorted?  Each row becomes a label."
                                              : u"||1. How would you like the rows sorted?");
  // Rows 0 and 4 are indented and so begin the two lines; 1 to 3 and 5 to 7 continue on the same
  // line. Only row 0 carries the opening label.
  for (int i = 0; i < kSortRows; ++i) {
    show.appendChoiceField(form, kSortKeys[i]->get(), i == 0 ? u"||First by" : u"||then", v->sort[i], 2, session, 14);
    K_dialog::appendToLastItem(form, U_val(i % 4 == 0 ? S::kw_indent.get() : S::kw_sameLine.get()));
  }
  K_dialog::appendSubtitleFormField(form, u"||2. Combine consecutive rows that have the same:");
  appendFieldLine(show, form, u"consolidationField", 0, 4, v->consolidation, 9, u"||and", session);
  // The label form offers just the first four consolidation fields, 0 to 3; the report form adds 4
  // to 7 on a second line.
  if (!labels) appendFieldLine(show, form, u"consolidationField", 4, 4, v->consolidation + 4, 9, u"||and", session);
  // Other tables get no chains or groups boxes, so their answers will not contain those two keys.
  if (session->kind() == Vey_tables::KindScript) appendCombineBoxes(form, v->chains, v->groups);
  return session;
}

}  // namespace

U_val Vey_show::reportFormFields(const char16_t* name, U_symbol* table) {
  U_val formValue = U_val::newArray();
  // Points into formValue, which holds the array and must outlive the appending.
  U_array* form = formValue.getArrayZ();
  PrintFormValues v;
  Vey_editSessionApi* session = startSortedForm(*this, form, name, table, false, &v);
  if (!session) return U_val();
  K_dialog::appendSubtitleFormField(form, u"||3. Add page break when consecutive rows have different:");
  appendFieldLine(*this, form, u"pageBreak", 0, 4, v.pageBreak, 8, u"||or", session);
  K_dialog::appendSubtitleFormField(form, u"||4. Page break subtitle includes:");
  appendFieldLine(*this, form, u"pageBreakTitle", 0, 4, v.subtitle, 7, u"||and", session);
  K_dialog::appendSubtitleFormField(form, u"||5. Page format:");
  appendChoiceField(form, S::pageSize.get(), u"||Page size", v.pageSize, 11, session, 11);
  K_dialog::appendToLastItem(form, U_val(S::kw_indent.get()));
  appendChoiceField(form, S::pageOrientation.get(), u"||Orientation", v.orientation, 13, session, 11);
  K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
  // Numbers enter a text field in printed form, so the answer comes back as text too.
  K_dialog::appendTextFormField(form, S::emToPoints.get(), u"||Font size", printed(v.emToPoints), 5, false);
  K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
  Vey_form::appendClassToLastRow(form);
  K_dialog::appendTextFormField(form, S::paddingRem.get(), u"||Padding", printed(v.paddingRem), 5, false);
  K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
  Vey_form::appendClassToLastRow(form);
  return formValue;
}

U_val Vey_show::labelFormFields(const char16_t* name, U_symbol* table) {
  U_val formValue = U_val::newArray();
  U_array* form = formValue.getArrayZ();
  PrintFormValues v;
  Vey_editSessionApi* session = startSortedForm(*this, form, name, table, true, &v);
  if (!session) return U_val();
  K_dialog::appendSubtitleFormField(form, u"||3. Add page break when consecutive labels have different:");
  appendFieldLine(*this, form, u"pageBreak", 0, 4, v.pageBreak, 8, u"||or", session);
  K_dialog::appendSubtitleFormField(form, u"||4. Measurements:");
  appendChoiceField(form, S::pageSize.get(), u"||Page size", v.pageSize, 12, session, 22);
  K_dialog::appendToLastItem(form, U_val(S::kw_indent.get()));
  const std::vector<Vey_blueprintData::LabelMeasurement>& specs = Vey_blueprintData::labelMeasurements();
  // Adds one measurement row. The index addresses both the specs, which give the key and the
  // number type, and the values read from the blueprint, so the two lists must keep the same
  // order.
  auto measurement = [&](int index, const char16_t* label, const U_symbolConstant& position) {
    const Vey_blueprintData::LabelMeasurement& m = specs[size_t(index)];
    double value = v.measurements.values[size_t(index)];
    // Whole-number measurements are cut to an integer before printing, so a column count held as
    // 3.0 is shown from the integer 3. The others keep their fraction.
    U_val number = m.integer ? U_val(int32_t(value)) : U_val(value);
    K_dialog::appendTextFormField(form, m.key, label, printed(number), 5, false);
    K_dialog::appendToLastItem(form, U_val(position.get()));
    Vey_form::appendClassToLastRow(form);
  };
  measurement(0, u"||Number of columns of labels", S::kw_sameLine);
  measurement(1, u"||Number of rows", S::kw_sameLine);
  measurement(2, u"||Label width (mm)", S::kw_sameLine);
  measurement(3, u"||Height (mm)", S::kw_sameLine);
  // Stands between measurements 3 and 4 because the order of appending is the order on screen; it
  // ends the first line of measurements.
  K_dialog::appendCheckboxFormField(form, S::sortByRows.get(), u"||Sort by rows", v.sortByRows, false, false, false);
  Vey_form::appendClassToLastRow(form);
  K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
  measurement(4, u"||Page margin sides (mm)", S::kw_indent);
  measurement(5, u"||Top (mm)", S::kw_sameLine);
  measurement(6, u"||Bottom (mm)", S::kw_sameLine);
  measurement(7, u"||Margin inside label sides (points)", S::kw_sameLine);
  measurement(8, u"||Top (points)", S::kw_sameLine);
  measurement(9, u"||Bottom (points)", S::kw_sameLine);
  K_dialog::appendSubtitleFormField(
      form,
      u"||5. What does the label contain?  Each label has eight fields arranged as four rows of "
      u"two fields each (left/right).");
  // One row of the label: the prefix of its answer keys, its two field labels, and the indices of
  // its split, height and padding in the measurements.
  struct LabelRow {
    const char16_t* name;
    const char16_t* leftLabel;
    const char16_t* rightLabel;
    int split;
    int height;
    int padding;
  };
  // For the first three rows the indices are grouped by kind, with splits at 10 to 12, heights at
  // 13 to 15 and paddings at 16 to 18. The extra row has its three together at 19 to 21, so no
  // single formula covers all four.
  const LabelRow rows[] = {{u"top", u"||Top left", u"||Top right", 10, 13, 16},
                           {u"center", u"||Center left", u"||Center right", 11, 14, 17},
                           {u"bottom", u"||Bottom left", u"||Bottom right", 12, 15, 18},
                           {u"extra", u"||Extra left", u"||Extra right", 19, 20, 21}};
  for (size_t r = 0; r < 4; ++r) {
    std::u16string prefix = rows[r].name;
    // Joins the row prefix to the field part: top and LeftLabelFieldProperty give
    // topLeftLabelFieldProperty.
    auto key = [&](const char16_t* rest) { return U::internSymbol((prefix + rest).c_str()); };
    // The design lists hold left and right in turn, so row r uses 2r and 2r + 1. The bottom row, r
    // = 2, takes entries 4 and 5.
    appendChoiceField(form, key(u"LeftLabelFieldProperty"), rows[r].leftLabel, v.design.properties[2 * r], 14, session,
                      14);
    K_dialog::appendToLastItem(form, U_val(S::kw_indent.get()));
    appendChoiceField(form, key(u"LeftLabelFieldStyle"), u"||Style", v.design.styles[2 * r], 15, session, 16);
    K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
    appendChoiceField(form, key(u"RightLabelFieldProperty"), rows[r].rightLabel, v.design.properties[2 * r + 1], 14,
                      session, 14);
    K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
    appendChoiceField(form, key(u"RightLabelFieldStyle"), u"||Style", v.design.styles[2 * r + 1], 15, session, 16);
    K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
    measurement(rows[r].split, u"||Split", S::kw_sameLine);
    measurement(rows[r].height, u"||Height", S::kw_sameLine);
    measurement(rows[r].padding, u"||Padding", S::kw_sameLine);
  }
  return formValue;
}

U_val Vey_show::diagramFormFields(const char16_t* name, U_symbol* table) {
  Vey_editSessionApi* session = tables_.editSessionOfTable(table ? table : S::script.get());
  if (!session) return U_val();
  U_map* blueprint = name ? tables_.blueprintNamed(U::internSymbol(name)) : nullptr;
  // Only the site layout is recognised by name. A missing blueprint or any other format opens the
  // form as a rack layout.
  U_symbol* type = blueprint && blueprint->symbolAtKey(S::format.get()) == S::siteLayout.get() ? S::siteLayout.get()
                                                                                               : S::rackLayout.get();
  PrintFormValues v = initialValues(blueprint, session, false);
  U_val filter = blueprint ? blueprint->valAtKey(S::filter.get()) : U_val();
  U_val formValue = U_val::newArray();
  U_array* form = formValue.getArrayZ();
  appendPrintFormHead(form, name, v.title, false);
  K_dialog::appendSubtitleFormField(form, u"||Diagram:");
  appendChoiceField(form, S::diagramType.get(), u"||Diagram type", type, 10, session, 16);
  K_dialog::appendToLastItem(form, U_val(S::kw_indent.get()));
  K_dialog::appendTextFormField(form, S::positionNameFilter.get(), u"||Position name filter",
                                U_val::newText(filter.getWcsPermissive() ? filter.getWcsPermissive() : u""), 16, false);
  Vey_form::appendClassToLastRow(form);
  K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
  K_dialog::appendSubtitleFormField(form, u"||Page format:");
  appendChoiceField(form, S::pageSize.get(), u"||Page size", v.pageSize, 11, session, 11);
  K_dialog::appendToLastItem(form, U_val(S::kw_indent.get()));
  appendChoiceField(form, S::pageOrientation.get(), u"||Orientation", v.orientation, 13, session, 11);
  K_dialog::appendToLastItem(form, U_val(S::kw_sameLine.get()));
  return formValue;
}

// Joins the label and cell text of each break field for one row, as in "Position North, Module 4".
// A missing row, session or field list gives an empty heading.
std::u16string Vey_show::pageBreakHeading(U_map* blueprint, Vey_editSessionApi* session, U_map* row, uint32_t index) {
  U_array* pageBreak = blueprint ? blueprint->arrayAtKey(S::pageBreak.get()) : nullptr;
  U_array* fields = pageBreak ? pageBreak->arrayAtIndexZ(0) : nullptr;
  if (!row || !session || !fields) return u"";
  U_val columns = session->columnChoices(false);
  std::u16string out;
  bool first = true;
  for (uint32_t i = 0; i < fields->length(); ++i) {
    U_symbol* field = fields->symbolAtIndexZ(i);
    // Blank fields, and fields the session's column choices do not know, have no label and are
    // left out together with their separator.
    const char16_t* label = field && field != S::blank.get() ? Vey_form::choiceLabel(columns, field) : nullptr;
    if (!label) continue;
    if (!first) out += u", ";
    first = false;
    U_array* localized = app_->newLocalized(label);
    // Copies the text before the localized array is released on the next line.
    out += localized->stringBuffer();
    U_array::release(localized);
    out += u' ';
    // Held in a local because the text pointer below is read from it.
    U_val cell = session->table()->formattedCellValueForKey(row, field, int32_t(index), true);
    const char16_t* text = cell.getWcsPermissive();
    // An empty cell still shows dashes, so the heading keeps a value after each label.
    out += text && *text ? text : u"---";
  }
  return out;
}

std::u16string Vey_show::sortDescription(U_map* blueprint, Vey_editSessionApi* session) {
  if (!blueprint || !session) return u"";
  U_val phrase = session->readTableBlueprint(blueprint);
  U_val keys, descending;
  // A blueprint without a readable sort gives an empty description, not an error.
  if (!phrase.getWcsPermissive() ||
      session->table()->phraseOps().sortFromFilterPhrase(phrase.getWcsPermissive(), &keys, &descending) != Ok ||
      !keys.isArray())
    return u"";
  // The same choice list, number 2, fills the sort rows of the forms, so the description uses the
  // labels a user picks from there.
  U_val list = Vey_form::formChoiceList(2, session);
  U_val choices = Vey_form::sortChoicesFromSortKeys(
      keys.getArrayZ(), descending.isArray() ? descending.getArrayZ() : nullptr, 2, session);
  std::u16string out;
  // Stops after the first four choices, and a skipped one still uses up a place. Two labelled
  // choices give a text such as "Position > Time".
  for (uint32_t i = 0; i < choices.getArrayZ()->length() && i < 4; ++i) {
    U_symbol* choice = choices.getArrayZ()->symbolAtIndexZ(i);
    const char16_t* label = choice != S::blank.get() ? Vey_form::choiceLabel(list, choice) : nullptr;
    if (!label) continue;
    if (!out.empty()) out += u" > ";
    U_array* localized = app_->newLocalized(label);
    out += localized->stringBuffer();
    U_array::release(localized);
  }
  return out;
}
