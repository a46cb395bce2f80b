// K_table: the view of a row store as a table: its columns (from a table
// template), the rows as shown (filtered, sorted, consolidated), and the
// capabilities other subsystems ask a table for. K_tableChangeScope is put
// around every change of a table; the outermost scope's end refreshes what
// the change touched.
#pragma once

#include "k/table/k_copy_api.h"
#include "k/table/k_filter_phrase_api.h"
#include "k/table/k_row_store_api.h"
#include "u/value/u_val.h"

class K_table {
 public:
  virtual K_rowStoreApi* rowStore() = 0;

  // Brings filter, sort and consolidation up to date; *rows are the rows as
  // shown (borrowed), *generation moves whenever the table re-assembles them.
  virtual int assembledRowsAndCount(U_array** rows, int* generation) = 0;
  U_array* assembledRows() {
    U_array* rows = nullptr;
    int generation = 0;
    return assembledRowsAndCount(&rows, &generation) == Ok ? rows : nullptr;
  }

  // The filter's current edit group (a symbol array, borrowed), or null when
  // the table edits no group.
  virtual U_array* filterEditGroup() { return nullptr; }

  // Scrolls so that the assembled row at the index shows, centred unless
  // notCentred. 1 when the table cannot scroll.
  virtual int scrollRowIntoView(uint32_t, bool) { return 1; }
  // The sort part of a table phrase: new arrays of the property keys in
  // order and of a flag per key (true: descending). 1 when it does not read.
  virtual int sortFromFilterPhrase(const char16_t*, U_val*, U_val*) { return 1; }

  // Marks the rows (level 1 to 3) or the whole table for rebuild; document
  // also invalidates the table's document.
  virtual void invalidate(int level, bool leaveBox, bool document) = 0;
  virtual void unselectAll() = 0;
  // Ends box selection and leaves box edit mode.
  virtual void leaveBox() = 0;

  // Recomputes the column arrays from the template's tableColumns.
  virtual void updateTemplate(U_map* tableTemplate) = 0;
  // A new array of the columns' property keys in column order.
  virtual U_array* newColumnKeysCopy() = 0;
  // The position of the property key's column in column order; -1 when no
  // column shows the key.
  virtual int32_t columnIndexOfKey(U_symbol* key) {
    U_array* keys = newColumnKeysCopy();
    int32_t found = -1;
    for (uint32_t i = 0; keys && found < 0 && i < keys->length(); ++i)
      if (keys->symbolAtIndexZ(i) == key) found = int32_t(i);
    U_array::release(keys);
    return found;
  }
  // New text: the cell of the key's column for the row at the index of the
  // assembled rows, as the table shows it; undefined when no column shows
  // the key.
  virtual U_val formattedCellValueForKey(U_map*, uint32_t, U_symbol*) { return U_val(); }

  // The capabilities (owned by the table).
  virtual K_copyApi* copyApi() = 0;
  // The filter-phrase operations of a table chosen by facets; null for the
  // others.
  virtual K_filterPhraseApi* filterPhraseApi() { return nullptr; }
  // K_setTranslationTableApi: titles starting with "||" are shown through it.
  virtual void setTranslationTable(U_map* translationTable) = 0;

  // The change scope's two ends (K_tableChangeScope calls them).
  virtual void beginChangeScope() = 0;
  virtual void endChangeScope() = 0;

  virtual ~K_table() = default;
};

class K_tableChangeScope {
 public:
  explicit K_tableChangeScope(K_table* table) : table_(table) { table_->beginChangeScope(); }
  ~K_tableChangeScope() { table_->endChangeScope(); }
  K_tableChangeScope(const K_tableChangeScope&) = delete;
  K_tableChangeScope& operator=(const K_tableChangeScope&) = delete;

 private:
  K_table* table_;
};
