// Vey_sessionProperties: the property fields and panels of an edit session:
// the form field a panel shows for the selected rows or one row, the text
// those rows share, the edited texts set back on a row as one undo step, and
// the panels of the selected events, models, positions and songs with the
// totals of what the positions fire. It reaches its session through the
// session's own accessors (table, row store, show, application).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_editSession;

class Vey_sessionProperties {
 public:
  explicit Vey_sessionProperties(Vey_editSession& session) : s_(session) {}
  Vey_sessionProperties(const Vey_sessionProperties&) = delete;
  Vey_sessionProperties& operator=(const Vey_sessionProperties&) = delete;

  // ---- Property fields and editable values (vey_session_property_fields.cpp) -------
  // Appends the field of the property (sid -1: the selected rows): kind 1
  // and 2 the x, y, z fields of coordinates (2 indents x), 3 and 4 the h,
  // p, r fields of an angle (4 indents h), any other kind one field (6
  // indented; readOnly applies to it alone). With emptyWhenDifferent a
  // value the rows do not share shows empty, else "undefined". 1, appending
  // nothing, when the key is no column of the table.
  int appendPropertyField(U_array* fields, U_symbol* key, int32_t sid, int kind, bool emptyWhenDifferent,
                          bool readOnly);
  // [sid key option...] (sid -1 or not an integer: the selected rows; the
  // options :deconstructCoordinates, :deconstructAngle,
  // :emptyStringForNonConsensusValues): the editable text the rows share;
  // the symbol error without a key, a column, the row or a selection.
  U_val propertyValueEditableText(U_array* request);
  // Reads each [key text] pair of the edits with its column (malformed
  // pairs, unknown keys and texts that do not read are dropped) and sets
  // them on the row of the sid as one undo step, selecting it. A value of
  // the unique key that another row holds is refused: its key goes to
  // refusedKeys (may be null), so that a caller renames references only
  // when the stored value really changed. 0 when the row exists; 1 without
  // edits or row.
  int setPropertyOfSelected(int32_t sid, U_array* edits, U_symbol* uniqueKey, U_array* refusedKeys = nullptr);
  int setPropertyOfSelectedEvent(int32_t sid, U_array* edits);
  int setPropertyOfSelectedModel(int32_t sid, U_array* edits, U_array* refusedKeys = nullptr);
  int setPropertyOfSelectedPosition(int32_t sid, U_array* edits, U_array* refusedKeys = nullptr);
  int setPropertyOfSelectedSong(int32_t sid, U_array* edits, U_array* refusedKeys = nullptr);
  // Every row whose value at the key is oldValues[i] takes newValues[i]
  // (none when newValues is shorter), as one undo step without selecting.
  int replaceValuesAtKey(U_array* oldValues, U_array* newValues, U_symbol* key);
  // :width and the width at the end of the last field; 1 without fields.
  static int setLastFieldWidth(U_array* fields, double width);

  // ---- Property panels (vey_session_property_panels.cpp) -------------------------------
  // The form of the selected rows (sid -1) or of one row: the symbol error
  // when no selected row is represented, else the fields array. Each for
  // its own table (script, models, positions, songs).
  U_val eventsSelectedPanel(int32_t sid);
  U_val modelsSelectedPanel(int32_t sid);
  U_val positionsSelectedPanel(int32_t sid);
  U_val songsSelectedPanel(int32_t sid);
  // What the events at positions fire: positions (models only), racks (the
  // layout rows at the positions), distinct firing times, events, devices,
  // pins (distinct per rail) and the sorted distinct rail labels.
  struct ContentCounts {
    int32_t positions = 0, racks = 0, cues = 0, events = 0, devices = 0, pins = 0;
    U_val rails = U_val::newArray();
  };
  // Adds the counts of the model (models session) or position (positions
  // session) of the sid; 1 when it is not represented or the script table
  // has no railAddress column.
  int modelContentCounts(int32_t sid, ContentCounts* out);
  int positionContentCounts(int32_t sid, ContentCounts* out);

 private:
  Vey_editSession& s_;
};
