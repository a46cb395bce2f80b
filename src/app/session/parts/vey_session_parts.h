// Vey_sessionParts: the parts rows of a session: new and default parts,
// adding, updating and merging parts with their quotas, replacing the part
// of events, song and setting rows, and what an effect description reads
// as.
#pragma once

#include <cstdint>
#include <functional>
#include "u/value/u_val.h"

class K_table;
class U_array;
class U_map;
class Vey_sessionCore;

class Vey_sessionParts {
 public:
  explicit Vey_sessionParts(Vey_sessionCore& core) : core_(core) {}
  Vey_sessionParts(const Vey_sessionParts&) = delete;
  Vey_sessionParts& operator=(const Vey_sessionParts&) = delete;

  // The part added to the table (its suggested fields filled when asked),
  // quietly or not.
  int addPart(U_map* row, bool fillSuggestions, bool quiet);

  // ---- Parts rows and quotas (vey_session_part_rows.cpp, vey_session_quotas.cpp)
  // The first part number from 10000 up (as a symbol) that the avoid map
  // does not hold truthily and the store does not hold.
  U_symbol* newUniquePartNumber(U_map* avoid);
  // A new part map of a new unique number and the basic keys.
  U_val newDefaultPartRow();
  // count default parts added as one change, the new rows selected.
  int addDefaultParts(int count);

  // 1 when the part has no partNumber symbol or the table holds it already.
  int addPartRow(U_map* part, bool skipQuota);
  // Adds the part, or updates the part of its number; without a number it
  // gets a new unique one. With completeFromDescription a copy is first
  // completed by the show. 1 for a session that is not a parts table.
  int addPartWithOptions(U_map* part, bool skipQuota, bool completeFromDescription, bool redraw);
  // 1 when the number is missing or not stored, or not a parts table.
  int updatePartRow(U_map* part, bool skipQuota);
  int setRowsPropsExceptKey(U_array* rows, U_array* props, U_symbol* key);
  // The stored rows take the incoming parts' values (computed and quota
  // columns left alone); the changed count and numbers go out. 1 when
  // completion is asked without a show.
  int updatePartRowsFromMap(U_map* parts, int32_t* outCount, U_array* outNumbers, U_map* applied, U_map* seen,
                            bool completeFromDescription, bool collectOnly);
  // The same with the completion given: it answers the incoming part with
  // its suggested fields filled (a new copy, or one the caller keeps), or
  // an undefined value for the part as it is. When only collecting, a part
  // is completed only when no field the completion leaves alone differs.
  using PartCompletion = std::function<U_val(U_symbol* number, U_map* incoming)>;
  int updatePartRowsFromMap(U_map* parts, int32_t* outCount, U_array* outNumbers, U_map* applied, U_map* seen,
                            const PartCompletion& complete, bool collectOnly);
  int addMissingParts(U_map* parts, int32_t* outCount, bool unselectFirst);
  int mergeParts(U_map* parts, int32_t* outAdded, int32_t* outChanged, bool completeFromDescription);
  int deleteRowsWithValuesIn(U_symbol* key, U_map* values);
  int32_t countRowsWithValuesIn(U_symbol* key, U_map* values);
  // 1 when the text table has no row with a part number.
  int replacePartsFromTextTable(U_array* textTable);
  // script only: the selected events without a part, their times and rows.
  int selectedEventsWithoutPart(U_array* outTimes, U_array* outRows);
  // The position filter of the session's layout view, or null.
  U_symbol* layoutPositionFilter();

  // ---- Replacing parts, song rows, setting names (vey_session_replace_part.cpp)
  // script only: the selected events take the part (added to the show's own
  // parts first); events without a position take the first selected one
  // unless keepPositions. One undo step; 1 when it does not apply.
  int replacePart(U_map* part, bool keepPositions);
  // songs: the fields of a new song's row, its songRef the first number
  // neither the stored nor the assigned rows hold.
  U_val songRowFields(U_array* assigned, U_symbol* songName, int32_t durationMs);
  // perShowSettings: "Name (1)", "Name (2)", ... (the translated name cut to
  // fit 50 code units) the store does not hold; null after
  // kMaxSettingNameCandidates.
  static constexpr int32_t kMaxSettingNameCandidates = 100000;
  U_symbol* uniqueSettingName();
  // A text table of the header "settingName" and one row of a fresh name;
  // undefined when no name is free.
  U_val newPerShowSettingRowTable();
  // [handleDomEventOptionalArgs <script object> event_ keyword rest...].
  U_val optionalArgsEventAction(U_symbol* keyword, U_array* rest);

  // ---- Typed effect descriptions (vey_session_part_descriptions.cpp)
  // What a description reads as: raw values (undefined when the description
  // gives none) or texts (empty then), the times and the size as the
  // table's columns show them.
  struct PartDescriptionProperties {
    U_val vdl, partType, numDevices, prefire, duration, size, height, partTypeAndComponents;
  };
  int partPropertiesFromDescription(const char16_t* description, PartDescriptionProperties* out, bool formatted);
  // The description with its leading size first, then the height ("m "),
  // duration ("s ") and prefire (" PFT ") pieces where the given values
  // differ from the description's (over 0.09 m, 100 ms or more); undefined
  // values are ignored. A new text; empty for a blank description.
  U_val correctedPartDescription(const char16_t* description, const U_val& height, const U_val& duration,
                                 const U_val& prefire);
  U_val correctedDescriptionForPart(const char16_t* description, U_map* part);

 private:
  Vey_sessionCore& core_;
};
