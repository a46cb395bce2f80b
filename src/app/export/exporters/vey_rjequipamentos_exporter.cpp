// The RJ Equipamentos exporter (see vey_rjequipamentos_exporter.h).
#include "app/export/exporters/vey_rjequipamentos_exporter.h"

#include <string>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/show/vey_show_functions.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::textAt;
using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

constexpr int32_t kTextLength = 999;  // UTF-8 bytes
constexpr int32_t kLastTrack = 9999;
constexpr size_t kTimeDigits = 7;

const char16_t* const kHeader = u"Cue,Shot Time,Burst,Module,Chanel,Comment";

// Milliseconds with at least seven digits.
std::u16string msText(int64_t ms) {
  std::u16string text = decimalText(ms);
  return text.size() < kTimeDigits ? std::u16string(kTimeDigits - text.size(), u'0') + text : text;
}

}  // namespace

Vey_rjequipamentosExporter::Vey_rjequipamentosExporter() {
  values_.acceptedModuleTypes = {S::rjequipamentos_mdrx8.get(), S::rjequipamentos_mdrx16.get(),
                                 S::rjequipamentos_mdrx24.get()};
  values_.controller = S::rjequipamentos.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: RJ Equipamentos; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: RJ Equipamentos; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
  // The script's Module column numbers the controller's modules freely; the
  // template's one-module field only shapes the address text.
  values_.anyModuleNumber = true;
}

void Vey_rjequipamentosExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    const std::u16string description =
        C::cutText(C::countedDescription(bucket, C::CleanNothing), kTextLength, C::LimitUtf8Bytes);
    bucket->setAtKey(S::consolidatedDescription.get(), U_val::newText(description.c_str()));
  }
  Vey_exportHelpers::numberDistinctValues(buckets, S::bucketEventTime.get(), S::uniqueEventTimeCount.get());
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
  run.pinCount = Vey_exportHelpers::countNonDmxSignatures(buckets);
}

U_val Vey_rjequipamentosExporter::tracks(Vey_exportRun& run) {
  return Vey_exportStages::sequencedGroups(
      run, Vey_exportRows::firstModuleTypeOfRows(run.rows.getArrayZ(), run.defaultModuleType), kLastTrack,
      &withTracks_);
}

void Vey_rjequipamentosExporter::lines(Vey_exportRun& run, U_array* groups) {
  run.lines.push_back(kHeader);
  int32_t cue = 0;
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      int64_t shotMs = 0, delayMs = 0;
      C::bucketTimesMs(bucket, withTracks_, run.timeUnit, &shotMs, &delayMs);
      run.lines.push_back(Vey_exportHelpers::joinedFields(
          {decimalText(++cue), msText(shotMs), msText(shotMs + delayMs),
           textAt(bucket, S::consolidatedModuleName.get()), textAt(bucket, S::consolidatedPinName.get()),
           C::cleanedText(textAt(bucket, S::consolidatedDescription.get()).c_str(), C::CleanSeparators)},
          u","));
    }
  }
}
