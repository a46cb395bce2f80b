// K_copyApi: a table's copy of its rows as a table of texts.
#pragma once

#include "u/value/u_val.h"

class K_platformApi;

class K_copyApi {
 public:
  // options, symbols: :all (every row, else the selected ones), :noFilter
  // (the store's rows, else the filtered ones), :sortBySid, :noReadOnly (only
  // editable columns), :noClipboard (the table of texts goes to *out instead
  // of the clipboard), :noLocalize (header cells are property keys, else
  // translated titles), :noBox, :noEditGroupArray (group arrays whole).
  //
  // The table of texts: a header row (never the line-number column), then one
  // row per copied row; a cell is "" for a missing value, else the column's
  // editable-text function applied to (value, row). A store without a rows
  // array gives one empty row. Ok, or 1 when the copy cannot be made.
  virtual int copy(U_val* out, K_platformApi* platform, U_array* options) = 0;
  virtual ~K_copyApi() = default;
};
