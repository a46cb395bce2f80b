// Reading a label blueprint's geometry and field design: the 22 label
// measurements (sheet, label, margins, and per label row its split, height
// and padding) and the eight fields' properties and styles. Both readers
// accept what users' own blueprints hold: short or malformed lists take the
// defaults, names are matched ignoring ASCII letter case.
#pragma once

#include <array>
#include <cstdint>

#include "app/show/vey_blueprint_data.h"
#include "u/value/u_val.h"

class Vey_editSessionApi;

struct Vey_labelMeasurements {
  // By the index of the measurement (Vey_blueprintData::labelMeasurements);
  // the integer entries hold whole numbers.
  std::array<double, Vey_blueprintData::kNumLabelMeasurements> values{};
  int32_t numberOfColumns() const { return int32_t(values[Vey_blueprintData::NumberOfColumns]); }
  int32_t numberOfRows() const { return int32_t(values[Vey_blueprintData::NumberOfRows]); }
};

// Entry i of the array (may be null or short), or its default when it is
// missing, not a number, NaN or infinite; an integer entry rounded to the
// nearest whole number (halves up); then clamped to its bounds.
Vey_labelMeasurements readLabelMeasurements(U_array* measurements);

// The label fields in the order top left, top right, center left, center
// right, bottom left, bottom right, extra left, extra right.
constexpr int kNumLabelFields = 8;
struct Vey_labelDesign {
  std::array<U_symbol*, kNumLabelFields> properties{};
  std::array<U_symbol*, kNumLabelFields> styles{};
};

// The design array holds, per field, its property and then its style. A
// property is a column key of the session's table or blank, a style one of
// the label styles, each matched ignoring ASCII letter case and given in its
// own spelling; anything else (or nothing) gives blank and blackTextOnWhite.
Vey_labelDesign readLabelDesign(Vey_editSessionApi* session, U_array* design);
