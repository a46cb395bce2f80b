// Map allocation statistics over a scope.
#include "u/value/u_val.h"

namespace {
constexpr const char* kLogFile = "u_map.cpp";
constexpr int kStatsLogLine = 132;
}  // namespace

U_mapStats::U_mapStats(const char16_t* what)
    : numMapsAllocated(U_map::numMapsAllocated),
      numSlotsUsed(U_map::numSlotsUsed),
      numSlotsAllocated(U_map::numSlotsAllocated),
      label(what) {}

// The counters wrap at 2^32, so the differences are taken modulo 2^32 too.
void U_mapStats::differences(int32_t out[3]) const {
  out[0] = static_cast<int32_t>(U_map::numMapsAllocated - numMapsAllocated);
  out[1] = static_cast<int32_t>(U_map::numSlotsUsed - numSlotsUsed);
  out[2] = static_cast<int32_t>(U_map::numSlotsAllocated - numSlotsAllocated);
}

void U_mapStats::log() const {
  int32_t d[3];
  differences(d);
  U::log(kLogFile, kStatsLogLine,
         U_array{U_val(u"~pnumMapsAllocated = ~p; numSlotsUsed = ~p; numSlotsAllocated = ~p"), U_val(label),
                 U_val(d[0]), U_val(d[1]), U_val(d[2])});
}
