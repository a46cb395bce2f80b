// The rail panel of the single-position layout map: the firing-system rails
// (modules) the script uses at the position, each a grid of pin cells in its
// module type's arrangement and numbering order. The metrics are the panel's
// model, recomputed from the script rows at every rebuild of the drawing and
// then laid out to fit the space given; pin editing finds cells and pin
// centres with the same geometry.
//
// Storage is fixed: 50 rails, 128 pins and 128 cells a rail, rail labels of
// 9 and pin labels of 3 units; nothing is allocated per rail or pin, and the
// rails past the fiftieth are dropped. Positions are pixels relative to the
// panel origin unless said otherwise.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_firingCatalogue;

// How the script's rail and pin texts read: the catalogue with the show's
// default module type, the custom module's controller and its rail address
// template.
struct Vey_railReading {
  const Vey_firingCatalogue* catalogue = nullptr;
  U_symbol* defaultModuleType = nullptr;
  U_symbol* customController = nullptr;
  const char16_t* customTemplate = nullptr;

  // Ok and the rail and pin numbers of the texts under the module type's
  // template; 1 when they do not read (or the rail number is past 32 bits).
  int read(U_symbol* moduleType, const char16_t* railText, const char16_t* pinText, int32_t* outRail,
           int32_t* outPin) const;
};

struct Vey_layoutRail {
  static constexpr int kMostPins = 128;
  static constexpr int kMostCells = 128;
  static constexpr int kLabelUnits = 9;
  static constexpr int kPinLabelUnits = 3;

  double x_ = 0, y_ = 0;           // top-left of the rail body
  double width_ = 0, height_ = 0;  // columns x pitch, rows x pitch
  char16_t label_[kLabelUnits + 1] = {};
  // Per cell: the pin text of the last row on the pin; "x" past the pins.
  char16_t pinLabels_[kMostCells][kPinLabelUnits + 1] = {};
  // Per pin: rows in a known rack with devices, and the devices of all rows.
  // Both saturate instead of wrapping: equal counters mean "all racked".
  uint32_t rackedRows_[kMostPins] = {};
  uint32_t devices_[kMostPins] = {};
  double pitch_ = 0;
  int32_t columns_ = 0, rows_ = 0;
  uint32_t pinCount_ = 0;
  int32_t cellCount_ = 0;
  U_symbol* numbering_ = nullptr;  // lrtb, lrbt, tblr or btlr
  int32_t railNumber_ = 0;
  U_symbol* moduleType_ = nullptr;

  // 1 (the rail not usable) for more than 128 pins or cells, or a grid
  // without cells; else the rail, empty, at 0, 0; Ok.
  int init(int32_t columns, int32_t rows, uint32_t pinCount, U_symbol* numbering, int32_t railNumber,
           const char16_t* railText, U_symbol* moduleType);
  // Counts a script row on the pin; 1 for a pin past the pin count. The rack
  // counts when it is not 0, the row has devices and the racks map (when
  // given) holds it; a negative device count counts as 1.
  int addPinUse(int32_t pin, const char16_t* pinText, int32_t devices, int32_t rack, U_map* racks);
  // The cell of the pin: its top-left and its row-major index; 1 (outputs
  // untouched) for an unknown numbering or a pin outside the grid.
  int pinCell(int32_t pin, double* outX, double* outY, int32_t* outIndex) const;
  // The pin's rows are not all racked.
  bool pinUnracked(int32_t pin) const;

  // One rail's pins: the labels into the pin-label list, the highlight of
  // one pin (-1 none) into the highlight list, the red cells into the colour
  // array (one per cell). fontSize carries the last font size written to the
  // pin-label list from rail to rail.
  void drawPins(double originX, double originY, const U_val& pinLabels, int32_t* cellColours, int32_t highlightedPin,
                const U_val& highlight, bool highlightNeedsLabel, int32_t hiddenPin, double* fontSize) const;
};

struct Vey_railMetrics {
  static constexpr int kMostRails = 50;

  Vey_layoutRail rails_[kMostRails];
  double width_ = 0, height_ = 0;  // the panel
  int32_t count_ = 0;

  // Empties the record.
  void clear();
  // The rail of the number (the first in slot order), or null.
  const Vey_layoutRail* railOfNumber(int32_t railNumber) const;
  // Lays the rails out in W x H pixels, a the largest row height, b the
  // unit; orders them by label.
  void layOut(double width, double height, double a, double b);
  // Orders the first n rails by label (code-unit order, stable).
  void sortByLabel(int32_t n);
  // The pixel centre of the pin's cell, the panel at the origin; 1 when no
  // rail has the number or the pin has no cell.
  int pinCentre(int32_t railNumber, int32_t pin, double originX, double originY, double* outX, double* outY) const;
  // The pixel centre of the cell of a script row's rail and pin texts, the
  // panel at the bottom of a view of that height; 1 when they do not read
  // with any rail's module type or name no rail's pin.
  int pinCentreForRow(double viewHeight, const Vey_railReading& reading, const char16_t* railText,
                      const char16_t* pinText, double* outX, double* outY) const;
  // The rail number and pin of the texts as the panel's rails read them; 1
  // when no rail matches.
  int railAndPinOf(const Vey_railReading& reading, const char16_t* railText, const char16_t* pinText, int32_t* outRail,
                   int32_t* outPin, const Vey_layoutRail** outLayoutRail = nullptr) const;
};
