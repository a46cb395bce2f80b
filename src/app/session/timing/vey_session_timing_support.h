// What the timing and sequence operations of the edit session share: the
// option readers of keyword arrays, the times of rows, and the new property
// maps of one setRowsProps call with its check that every new time fits the
// 32-bit range of a stored time.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace Vey_timingSupport {

// Ok and the element after the keyword, wherever the keyword is; 1 when it
// is absent or last.
inline int valueAfter(U_array* args, U_symbol* keyword, U_val* out) {
  const int32_t at = args ? args->indexOf(U_val(keyword)) : -1;
  if (at < 0 || uint32_t(at) + 1 >= args->length()) return 1;
  *out = args->valAtIndex(uint32_t(at) + 1);
  return 0;
}
inline bool hasKeyword(U_array* args, U_symbol* keyword) { return args && args->indexOf(U_val(keyword)) >= 0; }
// The boolean after the keyword; the default for anything else.
inline bool booleanAfter(U_array* args, U_symbol* keyword, bool dflt) {
  U_val v;
  return valueAfter(args, keyword, &v) == 0 && v.isBool() ? v.getBoolZ() : dflt;
}
// A finite number (a value that is not finite counts as none).
inline bool finiteNumber(const U_val& v, double* out) {
  if (!v.isNumber() || !std::isfinite(v.doublePermissiveZ())) return false;
  *out = v.doublePermissiveZ();
  return true;
}
inline bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

// The whole milliseconds at the key: an integer, or a real truncated; 0
// when missing or not a finite number.
inline int64_t timeOf(U_map* row, U_symbol* key) {
  U_val v = row ? row->valAtKey(key) : U_val();
  if (v.isInt()) return v.getIntZ();
  double d = 0;
  return finiteNumber(v, &d) ? int64_t(std::trunc(std::clamp(d, -1e15, 1e15))) : 0;
}
inline int64_t actionTimeOf(U_map* row) { return timeOf(row, S::actionTime.get()); }
inline int32_t sidOf(U_map* row) {
  int32_t sid = 0;
  return row && row->valAtKey(S::sid.get()).intStrict(&sid) == 0 ? sid : 0;
}

// The new values at one key of the rows, written as one undo record.
class TimeEdits {
 public:
  explicit TimeEdits(U_symbol* key) : key_(key) {}
  // The row takes the time (at least 0) when it differs from its own.
  void set(U_map* row, int64_t time) {
    if (time < 0) time = 0;
    if (time > INT32_MAX) overflow_ = true;
    if (row->valAtKey(key_) == U_val(int(std::min<int64_t>(time, INT32_MAX)))) return;
    rows_.push(U_val(true, row));
    props_.push(U_val::newMap(key_, U_val(int(std::min<int64_t>(time, INT32_MAX)))));
  }
  // The row takes the time and the extra property (always written).
  void setWith(U_map* row, int64_t time, U_symbol* key, const U_val& value) {
    if (time < 0) time = 0;
    if (time > INT32_MAX) overflow_ = true;
    rows_.push(U_val(true, row));
    props_.push(U_val::newMap({key_, U_val(int(std::min<int64_t>(time, INT32_MAX))), key, value}));
  }
  bool overflow() const { return overflow_; }
  uint32_t count() const { return rows_.getArrayZ()->length(); }
  // One setRowsProps without selecting (nothing for no change), then the
  // table rebuilds its rows and leaves box mode. 1, writing nothing, when a
  // time passed the range.
  int write(K_rowStoreApi* store, K_table* table) const {
    if (overflow_) return 1;
    if (count() > 0) store->setRowsProps(rows_.getArrayZ(), props_.getArrayZ(), false);
    if (table) table->invalidate(1, false, true);
    return 0;
  }

 private:
  U_symbol* key_;
  U_val rows_ = U_val::newArray();
  U_val props_ = U_val::newArray();
  bool overflow_ = false;
};

}  // namespace Vey_timingSupport
