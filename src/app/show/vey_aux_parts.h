// Vey_auxParts: what the application asks of an effects collection that is
// not a show's own (the generic effects, my effects, a parts file, a network
// inventory). Each collection has its own edit session, whose table view the
// parts window shows while the collection is active.
#pragma once

#include <cstddef>

#include "u/value/u_val.h"

class K_domApi;
class Vey_editSessionApi;

class Vey_auxParts {
 public:
  // The collection's edit session (borrowed, as long as the collection).
  virtual Vey_editSessionApi* editSession() = 0;
  virtual bool hasUnsavedChanges() = 0;
  // The display title, capitalised when asked, into the buffer (capacity
  // units with the terminator, at least 1).
  virtual void title(char16_t* buffer, size_t capacity, bool capitalised) = 0;
  // Fills a window's document with the collection's table view. Ok, or 1.
  virtual int updateWindowContent(K_domApi* document) = 0;
  virtual void refreshView() = 0;
  virtual void setTranslationTable(U_map* table) = 0;
  // Adds the table's rows (a header row naming the columns first) in one
  // change batch without replacing any, then clears the undo history and
  // marks the collection saved: its starting rows. Ok, or 1.
  virtual int loadRows(U_array* rows) = 0;
  virtual ~Vey_auxParts() = default;
};
