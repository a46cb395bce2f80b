// The bodies of single shots and chains, the count of a piece's instances,
// and the piece timing: every launch definition's end and prefire, and the
// piece's duration, prefire, height and timeline duration from them and the
// instance sequences.
#include "vdl/timing/vdl_timing.h"

#include <algorithm>
#include <vector>

#include "u/value/u_symbols.h"
#include "vdl/stars/vdl_launch_defs.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;
using Vdl_value::numberOr;

namespace {

// Builds the parse maps of single shots and chains, and works out a piece's times from such maps.
// Both makers pair effectDefs with effectInstanceSequences, whose rows name a definition by the
// index at position 2. computePieceTiming walks the definitions first, storing endTime and prefire
// in their spawn_info maps and collecting each definition's latest end; the walk over the rows
// comes second because it looks those ends up by index. The chain flag, the category and the
// spread flag then decide which totals become the duration and prefire written to piece_info.
void set(const U_val& map, U_symbol* key, const U_val& value) { map.setAtKey(U_val(key), value); }

bool isList(const U_val& v) { return v.isArray() && !v.getArrayZ()->isString(); }

// A prefire no launch definition has lowered yet.
constexpr double kNoPrefire = 99.0;

}  // namespace

U_val Vdl_timing::newSingleShotParse(const U_val& shotDesc) {
  return U_val::newMap({S::effectInstanceSequences.get(),
                        U_val::newArray({U_val::newArray({U_val(0.0), U_val(0.0), U_val(0)})}), S::effectDefs.get(),
                        U_val::newArray({U_val::newMap(S::shot_desc.get(), shotDesc)})});
}

// Spreads numShots firings evenly over the stated duration, the descriptions taking turns. With 5
// shots, 2 descriptions and a duration of 4 the interval is 1, and the two rows fire at 0, 2, 4
// and at 1, 3. Descriptions beyond the number of shots are dropped; no shots or no descriptions
// give empty lists.
U_val Vdl_timing::newChainParse(const U_val& shotDescs, const U_val& pieceInfo) {
  const U_val numShots = at(pieceInfo, S::numShots.get());
  U_VERIFY(numShots.isInt());
  const uint32_t devices = uint32_t(std::max(numShots.getIntZ(), 0));
  // A single shot has to leave here, since the interval below divides by devices - 1.
  if (devices == 1) return newSingleShotParse(shotDescs[0]);
  U_val body = U_val::newMap({S::height.get(), at(pieceInfo, S::height.get()), S::numDevices.get(), numShots});
  U_val sequences = U_val::newArray(), defs = U_val::newArray();
  const uint32_t count = std::min(shotDescs.length(), devices);
  if (count > 0) {
    const U_val duration = at(pieceInfo, S::duration.get());
    U_VERIFY(duration.isDouble());
    const double interval = duration.getDoubleZ() / double(devices - 1);
    const uint32_t each = devices / count;
    for (uint32_t i = 0; i < count; ++i) {
      defs.push(U_val::newMap(S::shot_desc.get(), shotDescs[int(i)]));
      // The remainder of the division goes to the earliest rows: for 5 shots and 2 descriptions
      // each is 2, row 0 gets a third firing because 4 + 0 < 5, and row 1 does not because 4 + 1
      // is not.
      const int32_t firings = int32_t(each + (count * each + i < devices ? 1 : 0));
      sequences.push(U_val::newArray(
          {U_val(i * interval), U_val(0.0), U_val(int(i)), U_val(count * interval), U_val(0.0), U_val(int(firings))}));
    }
  }
  set(body, S::effectInstanceSequences.get(), sequences);
  set(body, S::effectDefs.get(), defs);
  return body;
}

int32_t Vdl_timing::numInstancesOfSequences(const U_val& sequences) {
  U_VERIFY(sequences.isArray());
  uint32_t total = 0;
  for (uint32_t i = 0; i < sequences.length(); ++i) {
    U_val sequence = sequences[int(i)];
    U_VERIFY(sequence.isArray());
    int n = 0;
    // Only a row of exactly six entries carries a count; any other length is one firing, and a
    // count that does not read as an integer adds nothing.
    if (sequence.length() != 6) n = 1;
    else if (sequence.getArrayZ()->getIntAtIndex(5, &n) != Ok) n = 0;
    total += uint32_t(n);
  }
  return int32_t(total);
}

int32_t Vdl_timing::numInstances(const U_val& parse) {
  return numInstancesOfSequences(parse[U_val(S::effectInstanceSequences.get())]);
}

// Recurses through the break stars and keeps the longest path. A break with mean 1.5 whose glowing
// child has a break with mean 0.5 and a glowing child of its own gives 0.5 + 1.5 = 2.
double Vdl_timing::breakChainDuration(const U_val& starRecord) {
  U_val breaks = at(starRecord, S::break_infos.get());
  if (!breaks.isArray()) return 0;
  double longest = 0;
  for (uint32_t b = 0; b < breaks.length(); ++b) {
    U_val info = breaks[int(b)];
    U_val childDuration = at(info, S::break_props.get(), S::childDurationGaussian.get());
    U_VERIFY(isList(childDuration) && childDuration.length() > 0);
    U_val mean = childDuration[0];
    U_VERIFY(mean.isDouble());
    double chain = 0;
    U_val children = at(info, S::break_star_records.get());
    for (uint32_t c = 0; children.isArray() && c < children.length(); ++c) {
      U_val child = children[int(c)];
      U_val infos = at(child, S::particle_infos.get());
      bool glows = false;
      for (uint32_t p = 0; infos.isArray() && p < infos.length() && !glows; ++p) {
        U_val kind = at(infos[int(p)], S::t.get());
        glows = kind == U_val(S::SparkProps.get()) || kind == U_val(S::FlameProps.get());
      }
      // A child with neither sparks nor flames is passed over together with its own breaks.
      if (glows) chain = std::max(chain, breakChainDuration(child) + mean.getDoubleZ());
    }
    longest = std::max(longest, chain);
  }
  return longest;
}

void Vdl_timing::computePieceTiming(const U_val& parse, double liftTime, bool spread, bool isChain) {
  U_val P = parse[U_val(S::piece_info.get())];
  U_val statedPrefire = at(P, S::prefire.get());
  if (statedPrefire.isDefined()) U_VERIFY(statedPrefire.isDouble());
  double M = numberOr(statedPrefire, 0.0);
  // Separates a prefire stated as 0, which wins over the lift time, from a missing one, which does
  // not.
  const bool prefireIsZero = statedPrefire.isNumber() && numberOr(statedPrefire, 1.0) == 0;
  U_val category = at(P, S::piece_category.get());
  U_val sequences = at(parse, S::effectInstanceSequences.get());
  if (!sequences.isArray()) sequences = U_val::newArray();
  U_val defs = at(parse, S::effectDefs.get());
  if (!defs.isArray()) defs = U_val::newArray();
  const int32_t total = numInstancesOfSequences(sequences);

  const bool cakeOrCandle = category == U_val(S::cake.get()) || category == U_val(S::candle.get());
  uint32_t first = 0;
  bool firstIsShell = false;
  if (cakeOrCandle) {
    int x = 0;
    if (sequences.length() == 0 || !sequences[0].isArray() || sequences[0].getArrayZ()->getIntAtIndex(2, &x) != Ok)
      x = 0;
    // A negative index becomes a huge unsigned one, fails the bounds test below and leaves
    // firstIsShell false.
    first = uint32_t(x);
    U_symbol* firstCategory = nullptr;
    firstIsShell = first < defs.length() &&
                   Vdl_launchDefs::shotCategoryOfEffectDef(&firstCategory, defs[int(first)]) == Ok &&
                   firstCategory == S::shell.get();
  }
  const bool shellSingle = firstIsShell && total == 1;

  // Every launch definition's end and prefire; each definition's latest end.
  double H = 0;
  bool firstPrefireFound = false;
  double F = kNoPrefire;
  std::vector<double> ends;
  for (uint32_t i = 0; i < defs.length(); ++i) {
    U_val launchDefs = Vdl_launchDefs::newLaunchDefsFromShotDesc(defs[int(i)][U_val(S::shot_desc.get())]);
    double E = 0;
    for (uint32_t j = 0; j < launchDefs.length(); ++j) {
      U_val spawn = launchDefs[int(j)][U_val(S::spawn_info.get())];
      H = std::max(H, numberOr(at(spawn, S::height.get()), 0.0));
      const double L = numberOr(at(spawn, S::launchDuration.get()), 0.0);
      // A shell with a lift of 3 and a break chain of 2 ends at 5 with prefire 3; other shot
      // categories get prefire 0.
      const double end = L + breakChainDuration(at(launchDefs[int(j)], S::launch_star_record.get()));
      set(spawn, S::endTime.get(), U_val(end));
      const double pre = at(spawn, S::shot_category.get()) == U_val(S::shell.get()) ? L : 0.0;
      set(spawn, S::prefire.get(), U_val(pre));
      if (i == first && j == 0) {
        F = pre;
        firstPrefireFound = true;
      }
      E = std::max(E, end);
    }
    // One entry per definition, even when it yields no launch definitions, keeps ends aligned with
    // the rows' indices.
    ends.push_back(E);
  }

  double Z = 0, S_ = 0, B = kNoPrefire;
  for (uint32_t r = 0; r < sequences.length(); ++r) {
    U_val sequence = sequences[int(r)];
    U_VERIFY(sequence.isArray());
    U_array* row = sequence.getArrayZ();
    double start = 0, step = 0;
    int k = 0, n = 1;
    row->getDoubleAtIndex(0, &start);
    row->getIntAtIndex(2, &k);
    if (row->length() > 3) row->getDoubleAtIndex(3, &step);
    if (row->length() > 5) row->getIntAtIndex(5, &n);
    // Start of the row's last firing: [0 0 0 2 0 3] gives (3 - 1) * 2 + 0 = 4. A three-entry row
    // keeps n = 1 and step = 0, so this is its start.
    const double last = (n - 1) * step + start;
    const double end = k >= 0 && size_t(k) < ends.size() ? ends[size_t(k)] : 0.0;
    Z = std::max(Z, end + last);
    S_ = std::max(S_, last);
    B = std::min(B, start);
  }
  // Without rows B would still be 99 and would wipe out liftTime in the spread case below.
  if (sequences.length() == 0) B = 0;

  // A first launch definition gives the lift time; without one the stated
  // prefire (or none) stays.
  auto liftPrefire = [&](double kept) { return prefireIsZero ? 0.0 : firstPrefireFound ? F : kept; };
  double duration = 0;
  if (isChain) {
    // A chain keeps a positive stated prefire; the other cases that call liftPrefire replace it
    // with the lift time.
    if (prefireIsZero) M = 0;
    else if (!(M > 0)) M = liftPrefire(M);
    duration = S_ - B;
  } else if (category == U_val(S::shell.get()) || shellSingle) {
    M = liftPrefire(M);
    // Counted from the break: an end of 5 less a lift of 3 gives 2, even when the prefire was
    // stated as 0.
    duration = Z - (firstPrefireFound ? F : 0.0);
  } else if (cakeOrCandle) {
    if (firstIsShell) M = liftPrefire(M);
    duration = spread ? S_ + liftTime - B : total < 2 ? Z : 0.0;
  } else {
    duration = Z;
  }
  duration = std::max(duration, 0.0);

  set(P, S::duration.get(), U_val(duration));
  set(P, S::timelineDuration.get(), U_val(Z - M > 0 ? Z - M : 0.0));
  set(P, S::prefire.get(), U_val(M));
  set(P, S::height.get(), U_val(H));
  if (at(P, S::nominalDuration.get()).isUndefined()) set(P, S::nominalDuration.get(), U_val(duration));
}
