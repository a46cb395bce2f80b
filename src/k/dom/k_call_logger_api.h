// K_callLoggerApi: the call log of a window's renderer, PDF-creator and menu
// interfaces. Each logged call is a name and its argument values; the log
// keeps the arguments, the names and the records (the name followed by the
// arguments), all in call order.
//
// Invariants: every wide text logged, names included, is the interned copy
// (U::internString), so the log never points into a caller's buffer; the
// three lists always have one entry per call; the empty array is never
// written. UI thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "u/value/u_val.h"

class K_callLoggerApi {
 public:
  K_callLoggerApi();
  K_callLoggerApi(const K_callLoggerApi&) = delete;
  K_callLoggerApi& operator=(const K_callLoggerApi&) = delete;
  virtual ~K_callLoggerApi();

  void recordRenderOp0(const char16_t* name) { record(name, {}); }
  void recordRenderOp1(const char16_t* name, const U_val& a) { record(name, {a}); }
  void recordRenderOp2(const char16_t* name, const U_val& a, const U_val& b) { record(name, {a, b}); }
  void recordRenderOp3(const char16_t* name, const U_val& a, const U_val& b, const U_val& c) {
    record(name, {a, b, c});
  }
  void recordRenderOp4(const char16_t* name, const U_val& a, const U_val& b, const U_val& c, const U_val& d) {
    record(name, {a, b, c, d});
  }
  void recordRenderOp5(const char16_t* name, const U_val& a, const U_val& b, const U_val& c, const U_val& d,
                       const U_val& e) {
    record(name, {a, b, c, d, e});
  }
  void recordRenderOp6(const char16_t* name, const U_val& a, const U_val& b, const U_val& c, const U_val& d,
                       const U_val& e, const U_val& f) {
    record(name, {a, b, c, d, e, f});
  }
  void recordRenderOp7(const char16_t* name, const U_val& a, const U_val& b, const U_val& c, const U_val& d,
                       const U_val& e, const U_val& f, const U_val& g) {
    record(name, {a, b, c, d, e, f, g});
  }
  void recordRenderOp8(const char16_t* name, const U_val& a, const U_val& b, const U_val& c, const U_val& d,
                       const U_val& e, const U_val& f, const U_val& g, const U_val& h) {
    record(name, {a, b, c, d, e, f, g, h});
  }
  void recordRenderOp9(const char16_t* name, const U_val& a, const U_val& b, const U_val& c, const U_val& d,
                       const U_val& e, const U_val& f, const U_val& g, const U_val& h, const U_val& i) {
    record(name, {a, b, c, d, e, f, g, h, i});
  }

  // The transformation calls of a renderer that only records them:
  // [name handle x y angle flag], and [name handle] for the calls without a
  // place.
  void recordTransformation(const char16_t* name, void* handle, glm::dvec2 position, double angle, bool flag) {
    recordRenderOp5(name, U_val(handle), U_val(position.x), U_val(position.y), U_val(angle), U_val(flag));
  }
  void recordTransformation(const char16_t* name, void* handle) { recordRenderOp1(name, U_val(handle)); }

  // A log that only counts keeps no names, arguments or records from then
  // on, only how many calls of each name came (which renderOpCount adds to
  // what was recorded): for measuring the work behind the calls, not the
  // recording.
  void setCountingOnly(bool countingOnly) { countingOnly_ = countingOnly; }
  bool countingOnly() const { return countingOnly_; }

  // The records themselves, not a copy.
  U_array* renderOpRecording() const { return records_; }
  // The arguments of the n-th call (from 0) of that name; the empty array
  // when there are fewer.
  U_array* renderOpArguments(const char16_t* name, int32_t n) const;
  int32_t renderOpCount(const char16_t* name) const;
  // Records (of any recording, a copy included) whose first element is a
  // text equal to the name.
  static int32_t countRenderOps(const char16_t* name, const U_array* records);

 private:
  void record(const char16_t* name, std::initializer_list<U_val> values);

  U_array* arguments_;
  U_array* names_;
  U_array* records_;
  U_array* empty_;
  bool countingOnly_ = false;
  // The counts of a log that only counts, by the names the callers gave.
  std::vector<std::pair<const char16_t*, int32_t>> counts_;
};
