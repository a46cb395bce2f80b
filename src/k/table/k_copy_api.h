// K_copyApi: a table's copy of its rows as a table of texts (K_table answers
// it; scripts reach it through the verb copy).
#pragma once

#include "u/value/u_val.h"

class K_platformApi;

class K_copyApi {
 public:
  // options, keyword symbols: :all (every row, else the selected ones; a
  // synthetic row counts when one of its originals is), :noFilter (the
  // store's rows, else the rows shown), :sortBySid, :noReadOnly (only
  // editable columns), :noClipboard (the table of texts goes to *out instead
  // of the clipboard), :noLocalize (header cells are property keys, else
  // translated names), :noBox, :noEditGroupArray (group arrays whole, else
  // shortened by the phrase's edit group), :datatype headerText rowText (a
  // first cell of each row), :filterKeyAndValuesMap key map (only the rows
  // whose value at the key is a truthy key of the map).
  //
  // The table of texts: a header row (never the line-number column), then one
  // row per copied original row; a cell is "" for a missing value, else the
  // column's editable-text function applied to (value, row). A store without
  // a rows array gives one empty row. To the clipboard: one line per row, each
  // ended by a line feed, cells separated by tabs; nothing copied empties the
  // clipboard, and *out becomes ok. Ok, or 1 when the copy cannot be made
  // (no platform for the clipboard).
  virtual int copy(U_val* out, K_platformApi* platform, U_array* options) = 0;
  virtual ~K_copyApi() = default;
};
