// New launch positions: numbered names that no position holds ("Pos-01",
// "Pos-02" ...), free places on the site near a point (a grid of cells in
// front of the camera, filled from the middle outwards and row by row away
// from it), and the position rows the show's add-positions command inserts.
// A batch of new rows counts the rows made before it as taken, so its names
// and places are distinct.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_camera_controller.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Names are built in a buffer of this many code units, terminator included.
constexpr size_t kNameBufferUnits = 50;
// The cells of one row of the free-spot grid, in the order they are tried.
constexpr int kColumnOrder[] = {0, 1, -1, 2, -2, 3, -3, 4, -4};
// A camera nearer than this to its target looks at a small site.
constexpr double kSmallSiteCameraDistance = 50;

// The name of the prefix and the number written with at least width digits;
// false when it does not fit the buffer.
bool numberedName(std::u16string* out, const std::u16string& prefix, int number, int width) {
  char digits[32];
  int w = width <= 1 ? 1 : width >= 4 ? 4 : width;
  std::snprintf(digits, sizeof digits, "%.*d", w, number);
  *out = prefix;
  for (const char* d = digits; *d; ++d) out->push_back(char16_t(*d));
  return out->size() < kNameBufferUnits;
}

bool assignedHolds(U_array* assigned, U_symbol* key, const U_val& value) {
  for (uint32_t i = 0; assigned && i < assigned->length(); ++i) {
    U_map* row = assigned->mapAtIndexZ(i);
    if (row && row->valAtKey(key) == value) return true;
  }
  return false;
}

// A store that cannot answer holds nothing.
bool storeHolds(Vey_editSession* session, const U_val& value) {
  bool held = false;
  K_rowStoreApi* store = session && session->table() ? session->table()->rowStore() : nullptr;
  return store && store->hasRowWithKey(value, &held) == Ok && held;
}

// The first free numbered name from the number on (the bare prefix first
// unless skipBare); null when no candidate fits. *outNumber is the number
// of the name answered (number - 1 for the bare prefix). The names a batch
// made so far (when given) count as assigned.
U_symbol* firstFreeNumberedName(int* outNumber, const std::u16string& prefix, bool skipBare, U_array* assigned,
                                int number, int width, Vey_editSession* positions, U_symbol* key,
                                const std::set<U_symbol*>* batch = nullptr) {
  auto isFree = [&](U_symbol* name) {
    const U_val v(name);
    return !(batch && batch->count(name)) && !storeHolds(positions, v) && !assignedHolds(assigned, key, v);
  };
  if (!skipBare && !prefix.empty() && prefix.size() < kNameBufferUnits) {
    U_symbol* bare = U::internSymbol(prefix.c_str());
    if (isFree(bare)) {
      if (outNumber) *outNumber = number - 1;
      return bare;
    }
  }
  std::u16string candidate;
  // Longer numbers only make longer names: once one does not fit, none will.
  for (int n = number < 0 ? 0 : number; n < INT32_MAX; ++n) {
    if (!numberedName(&candidate, prefix, n, width)) return nullptr;
    U_symbol* name = U::internSymbol(candidate.c_str());
    if (isFree(name)) {
      if (outNumber) *outNumber = n;
      return name;
    }
  }
  return nullptr;
}

// The cells of the free-spot grid that hold a row, and the search for the
// first free one in the order the cells are tried.
class FreeSpots {
 public:
  FreeSpots(const U_dvec3& centre, bool smallSite, bool behind)
      : centre_(centre), spacing_(smallSite ? 4 : 20), offset_(behind ? (smallSite ? -3 : -8) : 0) {}

  void markTaken(const U_val& coordinates) {
    if (!coordinates.isArray()) return;
    U_dvec3 p = Vey_functions::newPointFromVal(coordinates);
    double column = std::floor((p.x - centre_.x) / spacing_ + 0.5);
    double row = std::floor((p.z - centre_.z - offset_) / spacing_ + 0.5);
    if (std::isfinite(column) && std::isfinite(row) && std::fabs(column) < 1e9 && std::fabs(row) < 1e9)
      taken_.insert({int64_t(column), int64_t(row)});
  }
  void markRowsTaken(U_array* rows) {
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      if (U_map* row = rows->mapAtIndexZ(i)) markTaken(row->valAtKey(S::coordinates.get()));
  }
  // The first free cell from the last one answered: the cells before it
  // were taken then and stay taken.
  void nextFreeCell(int64_t* outColumn, int64_t* outRow, bool avoidTaken) {
    for (;; ++cursor_) {
      int64_t column = kColumnOrder[cursor_ % std::size(kColumnOrder)];
      int64_t row = -int64_t(cursor_ / std::size(kColumnOrder));
      if (!avoidTaken || !taken_.count({column, row})) {
        *outColumn = column;
        *outRow = row;
        return;
      }
    }
  }
  U_dvec3 pointOfCell(int64_t column, int64_t row) const {
    return {centre_.x + double(column) * spacing_, 0, centre_.z + double(row) * spacing_ + offset_};
  }

 private:
  U_dvec3 centre_;
  double spacing_, offset_;
  std::set<std::pair<int64_t, int64_t>> taken_;
  uint64_t cursor_ = 0;
};

}  // namespace

int Vey_editSession::numberWidthForCount(int n) { return n < 100 ? 2 : n < 1000 ? 3 : 4; }

U_symbol* Vey_editSession::uniqueNumberedName(const char16_t* prefix, bool skipBare, U_array* assigned, int number,
                                              int width, Vey_editSession* positions, U_symbol* key) {
  return firstFreeNumberedName(nullptr, prefix ? prefix : u"", skipBare, assigned, number, width, positions, key);
}

double Vey_editSession::surfaceHeightOrZero(double x, double z, const std::vector<Vey_representedModel*>* models) {
  double h = 0;
  if (!show_ || show_->surfaceHeightAt(&h, nullptr, x, z, true, false, models, false) != Ok || !std::isfinite(h))
    return 0;
  return h;
}

U_dvec3 Vey_editSession::findFreeSpotNear(const U_dvec3& centre, U_array* assigned, bool smallSite,
                                          const std::vector<Vey_representedModel*>* models, bool behind,
                                          bool avoidTaken) {
  FreeSpots spots(centre, smallSite, behind);
  if (avoidTaken) {
    spots.markRowsTaken(assigned);
    spots.markRowsTaken(rowStore_->rows());
  }
  int64_t column = 0, row = 0;
  spots.nextFreeCell(&column, &row, avoidTaken);
  U_dvec3 p = spots.pointOfCell(column, row);
  p.y = surfaceHeightOrZero(p.x, p.z, models);
  return p;
}

U_val Vey_editSession::newPositionRow(U_array* assigned, const U_dvec3& point, bool smallSite,
                                      const std::vector<Vey_representedModel*>* models, int width, bool behind,
                                      bool avoidTaken) {
  U_val rows = newPositionRowsNear(1, width, point, smallSite, models, behind, avoidTaken, assigned);
  return rows.isArray() && rows.getArrayZ()->length() == 1 ? rows.getArrayZ()->valAtIndex(0) : U_val();
}

U_val Vey_editSession::newPositionRowsNear(int count, int width, const U_dvec3& point, bool smallSite,
                                           const std::vector<Vey_representedModel*>* models, bool behind,
                                           bool avoidTaken, U_array* assignedBefore) {
  if (kind_ != Vey_tables::KindPositions || count < 1) return U_val();
  U_array* label = app_ ? app_->newLocalized(u"||Pos-") : U_array::newStringFromWcs(u"Pos-");
  std::u16string prefix = label && label->stringBuffer() ? label->stringBuffer() : u"Pos-";
  // An untranslated display text may keep its marks.
  if (prefix.rfind(u"||", 0) == 0) prefix.erase(0, 2);
  if (label) U_array::release(label);
  // Every row made so far counts as assigned for the next one.
  std::set<U_symbol*> madeNames;
  FreeSpots spots(point, smallSite, behind);
  if (models && avoidTaken) {
    spots.markRowsTaken(assignedBefore);
    spots.markRowsTaken(rowStore_->rows());
  }
  U_val made = U_val::newArray();
  int number = 1;
  for (int i = 0; i < count; ++i) {
    int used = number;
    U_symbol* name =
        firstFreeNumberedName(&used, prefix, true, assignedBefore, number, width, this, S::position.get(), &madeNames);
    if (!name) return U_val();
    number = used + 1;
    U_dvec3 at = point;
    if (models) {
      int64_t column = 0, row = 0;
      spots.nextFreeCell(&column, &row, avoidTaken);
      at = spots.pointOfCell(column, row);
      at.y = surfaceHeightOrZero(at.x, at.z, models);
    }
    U_val coordinates = Vey_functions::newArrayFromPoint(at);
    U_val row =
        U_val::newMap({S::position.get(), U_val(name), S::size.get(), U_val(3.0), S::coordinates.get(), coordinates});
    if (models && avoidTaken) spots.markTaken(coordinates);
    madeNames.insert(name);
    made.push(row);
  }
  return made;
}

U_val Vey_editSession::newPositionRows(int count, int digits, const U_dvec3& point, bool avoidOthers) {
  if (kind_ != Vey_tables::KindPositions || count < 1) return U_val();
  // A camera close to its target looks at a small site: the places are
  // closer together there, as the show's spacing of the line is.
  Vey_designWindow* design = show_ ? show_->designWindow() : nullptr;
  Vey_cameraController* camera = design ? design->cameraController() : nullptr;
  const bool smallSite = camera && camera->distance() < kSmallSiteCameraDistance;
  // Without a point of the user's the rows go clear of the other positions
  // and onto the represented models.
  const std::vector<Vey_representedModel*>* models = nullptr;
  static const std::vector<Vey_representedModel*> kNoModels;
  if (avoidOthers) {
    int generation = 0;
    if (!show_ || show_->representedModels(&models, &generation) != Ok || !models) models = &kNoModels;
  }
  return newPositionRowsNear(count, digits, point, smallSite, models, avoidOthers, avoidOthers, nullptr);
}
