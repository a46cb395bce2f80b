// The FireTek exporter (see vey_firetek_exporter.h).
#include "app/export/exporters/vey_firetek_exporter.h"

#include <set>
#include <string>
#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/export/vey_pin_buckets.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// Module 105 is written 5. consolidate() keeps the unreduced number beside it to tell it from
// module 5.
constexpr int32_t kModuleModulus = 100;
// DMX channel 5 is written 105 in the pin column, which module pins share.
constexpr int32_t kDmxChannelOffset = 100;
// In milliseconds, applied after the conversion from the run's time unit.
constexpr int32_t kShortestIgnition = 10;
constexpr int32_t kTrackCount = 100;  // tracks 0 to 99

// These three types ask for the DMX layout; another type, or none, leads to the pin layout.
bool isDmxModuleType(U_symbol* type) {
  return type == S::firetek_dmx_m96.get() || type == S::firetek_dmx_m48.get() || type == S::firetek_dmx_device.get();
}

// Fills the stage values of one layout. The two sets differ only in their bucketing and in
// dmxModuleTypes; the rest is the same for both.
void setStages(Vey_exportStageValues* v, bool dmx) {
  v->acceptedModuleTypes = {S::firetek_m96.get(), S::firetek_m48.get(), S::firetek_dmx_m96.get(),
                            S::firetek_dmx_m48.get(), S::firetek_dmx_device.get()};
  v->controller = S::firetek.get();
  // Two families, plain modules and DMX types, matching the two layouts: one table cannot serve
  // both.
  v->incompatibleModuleTypes = {{S::firetek_m96.get(), S::firetek_m48.get()},
                                {S::firetek_dmx_m96.get(), S::firetek_dmx_m48.get(), S::firetek_dmx_device.get()}};
  v->defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  // One bucket per pin, whatever its times: the pin layout reports pins
  // fired at several times.
  for (int mode = ExportModeExport; mode <= ExportModeUnalignedTimes; ++mode)
    v->bucketing[mode] = {Vey_pinBuckets::ByPin, !dmx, false};
  // Both conflict modes are set after the loop, so that these entries replace what it may have
  // stored for them.
  v->bucketing[ExportModeEventTimeConflicts] = {Vey_pinBuckets::ByPin, true, false};
  v->bucketing[ExportModeEffectTimeConflicts] = {Vey_pinBuckets::ByPin, false, true};
  // Only devices are listed; the DMX modules fire pins like plain modules and get their lines from
  // those.
  if (dmx) v->dmxModuleTypes = {S::firetek_dmx_device.get()};
  // DMX modules and devices set channels again and again.
  v->repeatableModuleTypes = {S::firetek_dmx_m96.get(), S::firetek_dmx_m48.get(), S::firetek_dmx_device.get()};
  v->minimumDmxDurationMs = 10;
  v->roundingTimeKey = S::bucketEventTime.get();
  v->roundingSecondKey = S::bucketActionTime.get();
  v->roundingCollisionMode = 4;
  v->summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: FireTek; modules: {{~p}}; pins: {{~p}}";
  v->summaryWithoutFile = u"||{{~p}}. Controller: FireTek; modules: {{~p}}; pins: {{~p}}";
  v->finalLineFeed = true;
}

}  // namespace

// Both sets are built once and stay unchanged; a run merely points current_ at one of them.
Vey_fireTekExporter::Vey_fireTekExporter() {
  setStages(&pinValues_, false);
  setStages(&dmxValues_, true);
}

// Returns true when the mode ends with its check or report, and false once the script lines have
// been built.
bool Vey_fireTekExporter::runStages(Vey_exportRun& run) {
  // The layout follows the first checked row, so the stages run here in
  // their usual order with the layout chosen after the check.
  current_ = &pinValues_;
  withTracks_ = false;
  // values() gives the pin layout up to the choice below. The accepted, incompatible and
  // repeatable types and the default time unit are equal in both sets, so these do not depend on
  // the layout.
  Vey_exportStages::acceptModuleTypes(run, values());
  Vey_exportStages::validate(run, values());
  Vey_exportStages::checkFiring(run, values());
  Vey_exportStages::chooseTimeUnit(run, values());
  const bool dmx = isDmxModuleType(Vey_exportRows::firstModuleTypeOfRows(run.rows.getArrayZ(), run.defaultModuleType));
  // Has to be settled before makeBuckets, whose bucketing differs between the layouts, and before
  // tracks() and lines(), which compare this pointer.
  current_ = dmx ? &dmxValues_ : &pinValues_;
  // The problems these modes ask for are found by the checks above, so no buckets are needed.
  if (run.mode == ExportModeInvalidModuleTypes || run.mode == ExportModeInvalidAddresses ||
      run.mode == ExportModeMissingPartNumbers)
    return true;
  Vey_exportStages::makeBuckets(run, values());
  if (run.mode == ExportModeEventTimeConflicts || run.mode == ExportModeEffectTimeConflicts) return true;
  // Comes before the rounding, so that the buckets it adds for DMX channels are rounded along with
  // the others.
  Vey_exportStages::addDmxBuckets(run, values());
  Vey_exportStages::roundTimes(run, values());
  if (run.mode == ExportModeUnalignedTimes) return true;
  consolidate(run);
  // When tracks() gives no array, lines() receives null and writes the header alone.
  U_val groups = tracks(run);
  lines(run, groups.isArray() ? groups.getArrayZ() : nullptr);
  return false;
}

// Stores type, slat, pin and module under the consolidated keys. The type, slat and pin must be
// done before the loop, which reads all three to build the addresses.
void Vey_fireTekExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidateSlatName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  std::set<std::u16string> modules;
  std::vector<std::u16string> written, actual;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    std::u16string unreduced;
    // Yields two names at once: for module 105 the reduced "5", which is written, and the
    // unreduced "105".
    const std::u16string name = C::moduleNameOfBucket(bucket, kModuleModulus, &unreduced);
    bucket->setAtKey(S::consolidatedModuleName.get(), U_val::newText(name.c_str()));
    modules.insert(name);
    const bool device = bucket->symbolAtKey(S::consolidatedModuleType.get()) == S::firetek_dmx_device.get();
    const std::u16string rest = u"-" + C::textAt(bucket, S::consolidatedSlatName.get()) + u"-" +
                                C::textAt(bucket, S::consolidatedPinName.get());
    // Module 105, slat 2, pin 7 gives written "5-2-7" and actual "105-2-7". A device adds an empty
    // text to both lists, which keeps them the same length and leaves no written address that
    // differs from its actual one.
    written.push_back(device ? u"" : name + rest);
    actual.push_back(device ? u"" : unreduced + rest);
  }
  run.moduleCount = int32_t(modules.size());
  if (C::reportWrittenAddressCollisions(run.show, buckets, written, actual, run.problems.getArrayZ()))
    run.refused = true;
}

U_val Vey_fireTekExporter::tracks(Vey_exportRun& run) {
  // Tracks are open to the DMX layout only, since the pin layout has no sequence column to hold
  // them.
  return C::groupBucketsByTracks(run.show, run.buckets.getArrayZ(), current_ == &dmxValues_, 0, kTrackCount,
                                 run.problems.getArrayZ(), run.mode, &withTracks_);
}

void Vey_fireTekExporter::lines(Vey_exportRun& run, U_array* groups) {
  const bool dmx = current_ == &dmxValues_;
  // The header must match the line forms below: seven columns for DMX, four for pins.
  run.lines.push_back(dmx ? u"Module Address Or DMX Universe,Slat Address,Pin Address Or DMX Channel,Ignition Time,"
                            u"Sequence,DMX Value,Mask"
                          : u"Module Address,Slat Address,Pin Address,Ignition Time (ms)");
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      int64_t ignition = 0;
      // Bucket times are counts of the run's time unit while the column is in milliseconds. With
      // tracks the time within the track is used, otherwise the time within the show.
      Vey_showFunctions::timeUnitCountToMs(
          &ignition, intAt(bucket, withTracks_ ? S::bucketTrackDelayTime.get() : S::bucketEventTime.get()),
          run.timeUnit);
      // An ignition at 0 ms is written 10.
      if (ignition < kShortestIgnition) ignition = kShortestIgnition;
      const std::u16string module = C::textAt(bucket, S::consolidatedModuleName.get());
      const std::u16string slat = C::textAt(bucket, S::consolidatedSlatName.get());
      const std::u16string pin = C::textAt(bucket, S::consolidatedPinName.get());
      const std::u16string time = C::decimalText(ignition);
      if (!dmx) {
        run.lines.push_back(module + u"," + slat + u"," + pin + u"," + time);
        continue;
      }
      const std::u16string track = C::decimalText(intAt(bucket, S::consolidatedTrackName.get()));
      U_symbol* type = bucket->symbolAtKey(S::consolidatedModuleType.get());
      // A module pin in the DMX table keeps its slat and pin, with 0 for both value and mask.
      if (type == S::firetek_dmx_m96.get() || type == S::firetek_dmx_m48.get()) {
        run.lines.push_back(module + u"," + slat + u"," + pin + u"," + time + u"," + track + u",0,0");
      } else if (type == S::firetek_dmx_device.get() && bucket->containsKey(S::bucketDmxChannel.get()) &&
                 bucket->containsKey(S::bucketDmxValue.get())) {
        // A device line has the fixed slat 1 and its channel in the pin column. The sum is made in
        // 64 bits, so a large channel cannot overflow. A device bucket without a channel or a
        // value fails the condition above and writes no line.
        run.lines.push_back(
            module + u",1," + C::decimalText(int64_t(intAt(bucket, S::bucketDmxChannel.get())) + kDmxChannelOffset) +
            u"," + time + u"," + track + u"," + C::decimalText(intAt(bucket, S::bucketDmxValue.get())) + u",0");
      }
    }
  }
}
