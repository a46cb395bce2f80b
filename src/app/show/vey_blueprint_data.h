// The program's own tables behind blueprints and their forms: the blueprints
// a new show starts with, the label measurements with their defaults and
// bounds, the label styles and the fixed choice lists of the addressing and
// print forms. Each is read once from its data file (data/*.txt) and kept for
// the program's life; a data file that does not read as expected stops the
// program at its first use.
#pragma once

#include <cstdint>
#include <vector>

#include "u/value/u_val.h"

namespace Vey_blueprintData {

// The built-in blueprint rows in the order a new show gets them (borrowed:
// callers clone what they keep).
U_array* initialBlueprints();

// One of the 22 numbers of a label blueprint's labelMeasurements.
struct LabelMeasurement {
  U_symbol* key;
  bool integer;
  double defaultValue;
  double min;
  double max;
};
constexpr int kNumLabelMeasurements = 22;
// Indexes of the measurements the forms and readers name.
enum LabelMeasurementIndex : int {
  NumberOfColumns = 0,
  NumberOfRows = 1,
  CenterHeightFraction = 14,
};
const std::vector<LabelMeasurement>& labelMeasurements();

// [style "choice text"] pairs in the label form's order (borrowed).
U_array* labelStyles();

// The fixed choice list of that number, an array of [key "label"] pairs
// (borrowed); null for a number whose list depends on a table (7, 8, 9, 14,
// and 2 for any table but the script table), for 15 (labelStyles) and for
// numbers outside 1 to 15.
U_array* fixedChoiceList(int number);

}  // namespace Vey_blueprintData
