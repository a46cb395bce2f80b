// The page-configuration form of a report, labels or diagram template turned
// into the blueprint's keys: the title, the sizes and orientation, the label
// measurements and design, the page breaks and the consolidation. The form
// values are rows [key value]; a key's row is the first that starts with it.
// A row of the wrong kind falls back to its default (or to undefined, as the
// key's entry says); nothing here fails.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "app/output/vey_file_outputs.h"
#include "app/output/vey_output_values.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_outputValues::isText;

// The row that starts with the key, or null.
U_array* rowOf(U_array* formValues, U_symbol* key) {
  for (uint32_t i = 0; formValues && i < formValues->length(); ++i) {
    U_val row = formValues->valAtIndex(i);
    if (!row.isArray() || row.getArrayZ()->isString() || row.getArrayZ()->length() == 0) continue;
    if (row.getArrayZ()->symbolAtIndexZ(0) == key) return row.getArrayZ();
  }
  return nullptr;
}

// The value after the key in its row; undefined without one.
U_val formValue(U_array* formValues, U_symbol* key, bool* outPresent = nullptr) {
  U_array* row = rowOf(formValues, key);
  if (outPresent) *outPresent = row != nullptr;
  return row && row->length() > 1 ? row->valAtIndex(1) : U_val();
}

// The label measurements in the blueprint's order, with the label sheet's
// own defaults (a padding of half the row would leave its text no height);
// the counts of columns and rows are whole numbers.
struct Measurement {
  const U_symbolConstant* key;
  double defaultValue;
  bool integer;
};
const Measurement kLabelMeasurements[22] = {
    {&S::numberOfColumns, 1, true},
    {&S::numberOfRows, 1, true},
    {&S::labelWidth, 50, false},
    {&S::labelHeight, 50, false},
    {&S::pageMarginSides, 25, false},
    {&S::pageMarginTop, 25, false},
    {&S::pageMarginBottom, 25, false},
    {&S::labelMarginSides, 0, false},
    {&S::labelMarginTop, 0, false},
    {&S::labelMarginBottom, 0, false},
    {&S::topLeftRightSplit, 0.5, false},
    {&S::centerLeftRightSplit, 0.5, false},
    {&S::bottomLeftRightSplit, 0.5, false},
    {&S::topHeightFraction, 0.25, false},
    {&S::centerHeightFraction, 0.5, false},
    {&S::bottomHeightFraction, 0.25, false},
    {&S::topPadding, 0.1, false},
    {&S::centerPadding, 0.1, false},
    {&S::bottomPadding, 0.1, false},
    {&S::extraLeftRightSplit, 0.5, false},
    {&S::extraHeightFraction, 0, false},
    {&S::extraPadding, 0.1, false},
};

// The label design's sixteen fields, property then style of each place.
const U_symbolConstant* const kLabelDesign[16] = {
    &S::topLeftLabelFieldProperty,     &S::topLeftLabelFieldStyle,        &S::topRightLabelFieldProperty,
    &S::topRightLabelFieldStyle,       &S::centerLeftLabelFieldProperty,  &S::centerLeftLabelFieldStyle,
    &S::centerRightLabelFieldProperty, &S::centerRightLabelFieldStyle,    &S::bottomLeftLabelFieldProperty,
    &S::bottomLeftLabelFieldStyle,     &S::bottomRightLabelFieldProperty, &S::bottomRightLabelFieldStyle,
    &S::extraLeftLabelFieldProperty,   &S::extraLeftLabelFieldStyle,      &S::extraRightLabelFieldProperty,
    &S::extraRightLabelFieldStyle,
};

const U_symbolConstant* const kPageBreaks[4] = {&S::pageBreak0, &S::pageBreak1, &S::pageBreak2, &S::pageBreak3};
const U_symbolConstant* const kPageBreakTitles[4] = {&S::pageBreakTitle0, &S::pageBreakTitle1, &S::pageBreakTitle2,
                                                     &S::pageBreakTitle3};
const U_symbolConstant* const kConsolidationFields[8] = {
    &S::consolidationField0, &S::consolidationField1, &S::consolidationField2, &S::consolidationField3,
    &S::consolidationField4, &S::consolidationField5, &S::consolidationField6, &S::consolidationField7};

// A real from the key's text row: the number, undefined when it does not
// read; false when the row is missing (the key then stays as it was).
bool realOfRow(U_array* formValues, U_symbol* key, U_val* out) {
  bool present = false;
  U_val v = formValue(formValues, key, &present);
  if (!present) return false;
  double number = 0;
  *out = isText(v) && K_string::readDoubleStrict(&number, v.getWcsPermissive()) == Ok ? U_val(number) : U_val();
  return true;
}

// One of the allowed symbols, undefined for another value; false when the
// row is missing.
bool choiceOfRow(U_array* formValues, U_symbol* key, std::initializer_list<const U_symbolConstant*> allowed,
                 U_val* out) {
  bool present = false;
  U_val v = formValue(formValues, key, &present);
  if (!present) return false;
  *out = U_val();
  if (v.isSymbol())
    for (const U_symbolConstant* a : allowed)
      if (v.getSymbolZ() == a->get()) *out = v;
  return true;
}

// The distinct symbols of the rows, blank left out, in order.
std::vector<U_symbol*> distinctSymbols(U_array* formValues, const U_symbolConstant* const* keys, size_t count) {
  std::vector<U_symbol*> out;
  for (size_t i = 0; i < count; ++i) {
    U_val v = formValue(formValues, keys[i]->get());
    if (!v.isSymbol() || v.getSymbolZ() == S::blank.get()) continue;
    if (std::find(out.begin(), out.end(), v.getSymbolZ()) == out.end()) out.push_back(v.getSymbolZ());
  }
  return out;
}

U_val symbolArray(const std::vector<U_symbol*>& symbols) {
  U_val out = U_val::newArray();
  for (U_symbol* s : symbols) out.push(U_val(s));
  return out;
}

}  // namespace

void Vey_fileOutputs::pushFormNumber(U_array* out, U_array* formValues, U_symbol* key, double defaultValue,
                                     bool integer) {
  U_val v = formValue(formValues, key);
  double number = defaultValue;
  if (!isText(v) || K_string::readDoubleStrict(&number, v.getWcsPermissive()) != Ok) number = defaultValue;
  if (integer) out->push(U_val(int32_t(std::floor(number + 0.5))));
  else out->push(U_val(number));
}

int Vey_fileOutputs::pushFormSymbol(U_array* out, U_array* formValues, U_symbol* key, U_symbol* defaultSymbol) {
  U_val v = formValue(formValues, key);
  U_symbol* symbol = v.isSymbol() ? v.getSymbolZ() : defaultSymbol;
  if (!symbol) return 1;
  char16_t lower[100];
  if (U_string::toLowerCaseUnicode(lower, 100, symbol->name_) != Ok) lower[0] = 0;
  out->push(U_val(U::internSymbol(lower)));
  return Ok;
}

int Vey_fileOutputs::applyReportOrLabelsOrDiagramConfigurationFormValues(U_map* blueprint, U_array* formValues,
                                                                         U_symbol* kind) {
  U_LOG(u"\n\napplyReportOrLabelsOrDiagramConfigurationFormValues\n~p", formValues ? U_val(true, formValues) : U_val());
  if (!blueprint) return Ok;
  const bool labels = kind == S::labels.get();
  const bool diagram = kind == S::diagram.get();
  const bool report = !labels && !diagram;
  U_val v;

  U_val title = formValue(formValues, S::pageTitle.get());
  if (isText(title)) blueprint->setAtKey(S::pageTitle.get(), U_val(U::internSymbol(title.getWcsPermissive())));
  if (report && realOfRow(formValues, S::emToPoints.get(), &v)) blueprint->setAtKey(S::emToPoints.get(), v);
  if (labels) {
    U_val byRows = formValue(formValues, S::sortByRows.get());
    const bool rows = byRows.isBool() && byRows.isTruthy();
    blueprint->setAtKey(S::format.get(), U_val(rows ? S::sortByRows.get() : S::sortByColumns.get()));
    U_val measurements = U_val::newArray();
    for (const Measurement& m : kLabelMeasurements)
      pushFormNumber(measurements.getArrayZ(), formValues, m.key->get(), m.defaultValue, m.integer);
    blueprint->setAtKey(S::labelMeasurements.get(), measurements);
    U_val design = U_val::newArray();
    for (const U_symbolConstant* key : kLabelDesign)
      pushFormSymbol(design.getArrayZ(), formValues, key->get(), S::blank.get());
    blueprint->setAtKey(S::labelDesign.get(), design);
  }
  if (report && realOfRow(formValues, S::paddingRem.get(), &v)) blueprint->setAtKey(S::paddingRem.get(), v);
  const bool sized =
      labels ? choiceOfRow(formValues, S::pageSize.get(),
                           {&S::letter, &S::a4, &S::useLabelSize, &S::useLabelSizeRotated90DegreesClockwise}, &v)
             : choiceOfRow(formValues, S::pageSize.get(), {&S::letter, &S::a4}, &v);
  if (sized) blueprint->setAtKey(S::pageSize.get(), v);
  if (!labels && choiceOfRow(formValues, S::pageOrientation.get(), {&S::landscape, &S::portrait}, &v))
    blueprint->setAtKey(S::pageOrientation.get(), v);
  if (diagram && choiceOfRow(formValues, S::diagramType.get(), {&S::rackLayout, &S::siteLayout}, &v))
    blueprint->setAtKey(S::format.get(), v);

  const std::vector<U_symbol*> breaks = distinctSymbols(formValues, kPageBreaks, 4);
  const std::vector<U_symbol*> titles = distinctSymbols(formValues, kPageBreakTitles, 4);
  blueprint->setAtKey(S::pageBreak.get(), breaks.empty() && titles.empty()
                                              ? U_val()
                                              : U_val::newArray({symbolArray(breaks), symbolArray(titles)}));

  const std::vector<U_symbol*> fields = distinctSymbols(formValues, kConsolidationFields, 8);
  const bool groups = formValue(formValues, S::consolidateGroups.get()).isTruthy();
  const bool chains = formValue(formValues, S::consolidateChains.get()).isTruthy();
  U_val consolidation;
  if (!fields.empty()) consolidation = U_val::newArray({U_val(groups), U_val(chains), symbolArray(fields)});
  else if (groups && chains) consolidation = U_val(S::groups_and_chains.get());
  else if (groups) consolidation = U_val(S::groups.get());
  else if (chains) consolidation = U_val(S::chains.get());
  blueprint->setAtKey(S::consolidation.get(), consolidation);
  return Ok;
}
