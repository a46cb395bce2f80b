// K_tableObjectApi: the object interface a table's object map carries. After
// the five operations every native object has, it holds the two the edit
// input reaches the table through: the edit cell's backup text (the text Escape
// gives back) and whether focusing the input selects its whole text. Code that
// finds the type table on a map may take its u_objectApi as this interface.
#pragma once

#include "u/value/u_object_api.h"

class K_tableObjectApi : public U_objectApi {
 public:
  // ok, or error for a null text (the old backup text stays).
  virtual U_val setEditCellBackupText(const char16_t* text) = 0;
  // ok; any value other than 0 is taken as 1.
  virtual U_val setEditCellFocusFlag(int32_t focus) = 0;
};
