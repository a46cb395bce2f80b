// The Pyroseeking exporter (see vey_pyroseeking_exporter.h).
#include "app/export/exporters/vey_pyroseeking_exporter.h"

#include <string>
#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/show/vey_show_functions.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::textAt;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

}  // namespace

// Writes one SQL value tuple for each bucket that has a usable module and output number. The
// constructor asks for buckets by pin alone, consolidate turns the addresses into quoted numbers
// and takes out the buckets that have none, and lines numbers what is left. Consolidate must run
// first, since lines copies the stored texts as they are.
Vey_pyroseekingExporter::Vey_pyroseekingExporter() {
  values_.acceptedModuleTypes = {S::pyroseeking_32c.get()};
  values_.controller = S::pyroseeking.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  values_.bucketByPinAlone();
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Pyroseeking; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Pyroseeking; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

void Vey_pyroseekingExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleType(buckets, C::AggregateFirst);
  std::vector<bool> refused;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    // A null bucket gives a null rail and pin, which fail both checks below and mark the entry as
    // refused.
    const char16_t* rail = bucket ? C::firstBucketText(bucket, S::bucketRailAddresses.get()) : nullptr;
    const char16_t* pin = bucket ? C::firstBucketText(bucket, S::bucketAdjustedPinAddresses.get()) : nullptr;
    U_symbol* module = S::tx_empty.get();
    U_symbol* output = S::tx_empty.get();
    // Only the part of the rail address before the dash is the module: "7-2" gives module 7. The
    // quote mark is passed here because lines adds no quotes around the two numbers.
    const bool moduleFits = rail && C::zeroPaddedNumber(&module, C::symbolBeforeDash(rail)->name_, -1, u'\'') == Ok;
    const bool outputFits = pin && C::zeroPaddedNumber(&output, pin, -1, u'\'') == Ok;
    if (bucket) {
      bucket->setAtKey(S::consolidatedModuleName.get(), U_val(module));
      bucket->setAtKey(S::consolidatedPinName.get(), U_val(output));
    }
    // Every index gets an entry, null buckets too, so that refused[i] keeps matching bucket i.
    refused.push_back(!moduleFits || !outputFits);
  }
  if (C::leaveOutRefusedBuckets(run.show, &run.buckets, refused, run.problems.getArrayZ())) run.refused = true;
  // The buckets are fetched anew, because the call above receives run.buckets by address and may
  // change it.
  run.moduleCount = Vey_exportHelpers::countModuleNames(run.buckets.getArrayZ());
}

void Vey_pyroseekingExporter::lines(Vey_exportRun& run, U_array* groups) {
  // Only the first group is written; with no groups the loop does not run.
  U_array* buckets = groups && groups->length() ? groups->arrayAtIndexZ(0) : nullptr;
  for (uint32_t i = 0; buckets && i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    // The flow index is the number of lines already present, so skipped buckets leave no gap in
    // the numbering.
    run.lines.push_back(u"(" + C::decimalText(run.lines.size()) + u", 'HOST', 1, " +
                        C::decimalText(intAt(bucket, S::bucketEventTime.get())) + u", " +
                        textAt(bucket, S::consolidatedModuleName.get()) + u", " +
                        textAt(bucket, S::consolidatedPinName.get()) + u", 0, 0)");
  }
}
