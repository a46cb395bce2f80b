// Reads the blueprint and form tables of data/ once each and checks their
// shape (see vey_blueprint_data.h).
#include "app/show/vey_blueprint_data.h"

#include "u/base/u_base.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

// The included file has to supply char16_t string literals and nothing else, since its contents
// become the initialiser of this array and the semicolon after the include ends it.
const char16_t kInitialBlueprintsText[] =
#include "app/show/initial_blueprints.inc"
    ;
const char16_t kLabelMeasurementsText[] =
#include "app/show/label_measurements.inc"
    ;
const char16_t kLabelStylesText[] =
#include "app/show/label_styles.inc"
    ;
const char16_t kFormChoiceListsText[] =
#include "app/show/form_choice_lists.inc"
    ;

// The array the text holds, kept for the program's life.
U_array* readArray(const char16_t* text) {
  U_val read = U::read(text);
  U_VERIFY(read.isArray());
  // The local value gives up its reference when the function returns, so the extra retain is what
  // keeps the array alive for the caller.
  U_array* kept = read.getArrayZ();
  kept->retain();
  return kept;
}

// [key "label"] pairs with a symbol key each.
void verifyChoices(U_array* choices) {
  // An empty list fails as well as a null one, so a verified list has at least one choice to
  // offer.
  U_VERIFY(choices && choices->length() > 0);
  for (uint32_t i = 0; i < choices->length(); ++i) {
    U_array* pair = choices->arrayAtIndexZ(i);
    U_VERIFY(pair && pair->length() == 2 && pair->symbolAtIndexZ(0) && pair->valAtIndex(1).getWcsPermissive());
  }
}

}  // namespace

namespace Vey_blueprintData {

U_array* initialBlueprints() {
  // The lambda runs once, on the first call, and later calls get the same array. Callers share it,
  // so a change made through the returned pointer would show up in every later use.
  static U_array* rows = [] {
    U_array* read = readArray(kInitialBlueprintsText);
    for (uint32_t i = 0; i < read->length(); ++i) {
      U_map* row = read->mapAtIndexZ(i);
      U_VERIFY(row && row->symbolAtKey(S::blueprint.get()) && row->symbolAtKey(S::type.get()));
    }
    return read;
  }();
  return rows;
}

const std::vector<LabelMeasurement>& labelMeasurements() {
  static const std::vector<LabelMeasurement> table = [] {
    U_val held(false, readArray(kLabelMeasurementsText));
    U_array* read = held.getArrayZ();
    // The count is checked because LabelMeasurementIndex addresses the rows by position: the data
    // file's row order is part of the contract, and a row added or moved there needs the enum and
    // kNumLabelMeasurements changed with it.
    U_VERIFY(read->length() == uint32_t(kNumLabelMeasurements));
    std::vector<LabelMeasurement> out;
    for (uint32_t i = 0; i < read->length(); ++i) {
      U_array* row = read->arrayAtIndexZ(i);
      // A row reads [key integer default min max], the second place being a boolean.
      U_VERIFY(row && row->length() == 5 && row->symbolAtIndexZ(0) && row->valAtIndex(1).isBool());
      LabelMeasurement m{row->symbolAtIndexZ(0), row->boolAtIndex(1), 0, 0, 0};
      U_VERIFY(row->getDoubleAtIndex(2, &m.defaultValue) == Ok && row->getDoubleAtIndex(3, &m.min) == Ok &&
               row->getDoubleAtIndex(4, &m.max) == Ok);
      // Both bounds are inclusive: a default of 1 within 1 to 10 passes, while a default of 0 with
      // the same bounds stops the program.
      U_VERIFY(m.min <= m.defaultValue && m.defaultValue <= m.max);
      out.push_back(m);
    }
    return out;
  }();
  return table;
}

U_array* labelStyles() {
  static U_array* styles = [] {
    U_array* read = readArray(kLabelStylesText);
    verifyChoices(read);
    return read;
  }();
  return styles;
}

U_array* fixedChoiceList(int number) {
  // The text read stays for the program's life: the lists are parts of it.
  static U_array* const source = readArray(kFormChoiceListsText);
  // Index n holds list n (null where the list is not fixed).
  static const std::vector<U_array*> lists = [] {
    // Sixteen slots let the list number serve as the index without an offset. Slots 0 and 15 stay
    // null, because the numbers accepted below end at 14.
    std::vector<U_array*> out(16, nullptr);
    U_array* read = source;
    for (uint32_t i = 0; i < read->length(); ++i) {
      // An entry is [[numbers] choices], so several numbers can share one list: with the numbers 3
      // and 5, both slots point to the same array.
      U_array* entry = read->arrayAtIndexZ(i);
      U_VERIFY(entry && entry->length() == 2);
      U_array* numbers = entry->arrayAtIndexZ(0);
      U_array* choices = entry->arrayAtIndexZ(1);
      verifyChoices(choices);
      U_VERIFY(numbers && numbers->length() > 0);
      for (uint32_t j = 0; j < numbers->length(); ++j) {
        int n = 0;
        // The range tests stand before the slot test so that an out-of-range number is rejected
        // before it is used as an index. The slot test rejects a number that an earlier entry, or
        // this one, has already claimed.
        U_VERIFY(numbers->getIntAtIndex(j, &n) == Ok && n >= 1 && n <= 14 && !out[size_t(n)]);
        out[size_t(n)] = choices;
      }
    }
    return out;
  }();
  return number >= 1 && number <= 15 ? lists[size_t(number)] : nullptr;
}

}  // namespace Vey_blueprintData
