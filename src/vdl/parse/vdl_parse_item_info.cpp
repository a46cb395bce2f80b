// The renderer's view of a parse: every launch definition once, and every
// firing of one as a launch instance pointing into that list, with the seed
// offsets that keep launch groups, instances and rows apart.
#include "vdl/parse/vdl_parse.h"

#include <algorithm>
#include <vector>

#include "u/value/u_symbols.h"
#include "vdl/stars/vdl_launch_defs.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;

namespace {

// An element of a sequence row read as a real or an integer; absent or not
// a number keeps the default.
double realAt(U_array* row, uint32_t index, double dflt) {
  double d = dflt;
  return index < row->length() && row->valAtIndex(index).isNumber() && row->getDoubleAtIndex(index, &d) == Ok ? d
                                                                                                              : dflt;
}

int32_t intAt(U_array* row, uint32_t index, int32_t dflt) {
  return Vdl_value::intOr(index < row->length() ? row->valAtIndex(index) : U_val(), dflt);
}

struct DefLaunches {
  uint32_t first = 0;
  std::vector<U_val> groups;
};

}  // namespace

U_val Vdl_parse::newItemInfo(const U_val& parse) {
  U_val defs = at(parse, S::effectDefs.get());
  U_val sequences = at(parse, S::effectInstanceSequences.get());
  const uint32_t numDefs = sequences.isDefined() && defs.isArray() ? defs.length() : 0;
  U_val launchDefInfos = U_val::newArray(), launchInstances = U_val::newArray();
  // clang-format off
  U_val itemInfo = U_val::newMap({
      S::t.get(), U_val(S::ItemInfo.get()),
      S::itemDefProps.get(), U_val::newMap(),
      S::launchDefInfos.get(), launchDefInfos,
      S::launchInstances.get(), launchInstances});
  // clang-format on
  std::vector<DefLaunches> perDef(numDefs);
  uint32_t sofar = 0;
  for (uint32_t i = 0; i < numDefs; ++i) {
    U_val launchDefs = Vdl_launchDefs::newLaunchDefsFromShotDesc(defs[int(i)][U_val(S::shot_desc.get())]);
    perDef[i].first = sofar;
    for (uint32_t j = 0; j < launchDefs.length(); ++j) {
      launchDefInfos.push(launchDefs[int(j)]);
      perDef[i].groups.push_back(at(launchDefs[int(j)], S::spawn_info.get(), S::randomGroupId.get()));
    }
    sofar += launchDefs.length();
  }
  if (numDefs == 0) return itemInfo;

  // Seeds: group g of a row of k instances takes the k offsets from the
  // row's base + g * k; the next row starts after the row's largest group.
  uint32_t base = 0;
  U_VERIFY(sequences.isArray());
  for (uint32_t r = 0; r < sequences.length(); ++r) {
    U_val sequence = sequences[int(r)];
    U_VERIFY(sequence.isArray());
    U_array* row = sequence.getArrayZ();
    const double time = realAt(row, 0, 0.0), angle = realAt(row, 1, 0.0);
    const int32_t def = intAt(row, 2, 0);
    double timeDelta = 0.0, angleDelta = 0.0;
    int32_t count = 1;
    if (row->length() > 3) {
      timeDelta = realAt(row, 3, 0.0);
      angleDelta = realAt(row, 4, 0.0);
      count = intAt(row, 5, 1);
    }
    const uint32_t k = uint32_t(count);
    uint32_t widest = 0;
    if (def >= 0 && uint32_t(def) < numDefs) {
      const DefLaunches& launches = perDef[uint32_t(def)];
      for (uint32_t j = 0; j < launches.groups.size(); ++j) {
        const uint32_t g = uint32_t(Vdl_value::intOr(launches.groups[j], 0));
        widest = std::max(widest, g);
        // clang-format off
        launchInstances.push(U_val::newMap({
            S::randomSeedOffset.get(), U_val(int(g * k + base)),
            S::launchTime.get(), U_val(time),
            S::launchTimeDelta.get(), U_val(timeDelta),
            S::launchAngle.get(), U_val(angle),
            S::launchAngleDelta.get(), U_val(angleDelta),
            S::launchDefIndex.get(), U_val(int(launches.first + j)),
            S::numInstances.get(), U_val(int(count))}));
        // clang-format on
      }
    }
    base += (widest + 1) * k;
  }
  return itemInfo;
}
