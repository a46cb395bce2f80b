// Vey_effectChooserRows: the rows of the effect chooser (chooser kind 0): the
// active show's own parts first, the ones inserted into the script last on
// top, then the parts of the one collection the chooser lists, each part
// once and only effects (never racks), passing the filter typed into the
// chooser together with the show's column value filter, as a window of rows
// from the scroll position.
//
// While one chooser stays open the rows keep the order they were first
// listed in for its filter and collection: a part the user just inserted
// would otherwise jump to the top, and the next click would land on the row
// that moved under the pointer. The next opening lists the last inserted on
// top again.
//
// The rows count as up to date while the show's parts and script, the active
// collection's rows and the show's column filter are unchanged and the
// chooser asks for the same window, filter and collection. The change
// counters are kept whole and compared; the generation handed to the chooser
// is a number of its own that moves whenever any of them moves. The script
// counts because the parts' Used column counts its events.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "u/value/u_val.h"

class K_table;
class Vey_appApi;
class Vey_editSessionApi;
class Vey_partsRegistry;
class Vey_partsRegistryHost;

class Vey_effectChooserRows {
 public:
  static constexpr int kNumColumns = 15;
  // The columns of every row, the header included, in order.
  static U_symbol* columnKey(int index);

  Vey_effectChooserRows(Vey_appApi* app, Vey_partsRegistryHost* host, Vey_partsRegistry* registry);

  // The generation of the rows as they stand now: -1 without a show.
  int32_t generation();
  // The callback map's rows for the read inputs (see Vey_app's
  // testAndUpdateFormattedRows): left untouched while up to date or without
  // a show. effectChooserOpen: the open chooser is the effect chooser.
  void update(U_map* data, int32_t generation, int32_t scrollPos, int32_t rowCount, const std::u16string& filterText,
              bool effectChooserOpen);
  // The remembered window, filter and order go (a chooser opened).
  void reset();

  // Appends the header row: each column's display name in the session's
  // table, translated, or an empty text.
  static void appendHeaderRow(Vey_editSessionApi* session, U_array* rows);

 private:
  struct Marks {
    int64_t showId = -1;
    int64_t showParts = -1;
    int64_t showScript = -1;
    int64_t collection = 0;
    int64_t filterVersion = 0;
    bool operator==(const Marks&) const = default;
  };
  struct Entry {
    U_map* row;
    K_table* table;
    U_symbol* number;
  };
  // Appends the session's passing effect rows not yet seen, in the order
  // the chooser lists them (see above); sort kind 1 by part number, 2 then
  // by the last insertion.
  void collectRows(Vey_editSessionApi* session, int sortKind, U_array* filter, U_map* seen, std::vector<Entry>* out);
  // Puts the entries back in the order this chooser first listed them,
  // parts it never listed last; remembers the order when the filter, the
  // collection or the column filter changed since.
  void keepOrder(std::vector<Entry>* entries, const std::u16string& filterText, int32_t collectionId,
                 int64_t filterVersion);

  Vey_appApi* app_;
  Vey_partsRegistryHost* host_;
  Vey_partsRegistry* registry_;
  Marks marks_;
  int32_t generation_ = 0;
  bool built_ = false;
  int32_t scrollPos_ = 0;
  int32_t rowCount_ = 0;
  std::u16string filterText_;
  int32_t collectionId_ = 0;
  // The first listing's rank of each part number, and what it was listed for.
  std::unordered_map<U_symbol*, size_t> order_;
  bool orderKept_ = false;
  std::u16string orderFilter_;
  int32_t orderCollection_ = 0;
  int64_t orderFilterVersion_ = 0;
};
