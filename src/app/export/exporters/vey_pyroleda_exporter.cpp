// The Pyroleda exporter (see vey_pyroleda_exporter.h).
#include "app/export/exporters/vey_pyroleda_exporter.h"

#include <map>
#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::decimalText;
using C::textAt;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

constexpr int32_t kTextLength = 80;
constexpr int32_t kFirstTrack = 1;
constexpr int32_t kTrackCount = 5;
// The size of the lowercase buffer in firingMode, in UTF-16 units.
constexpr size_t kModeTextRoom = 100;

// A text of the format with the values ("~0000x" ...).
std::u16string formatted(const char16_t* format, std::initializer_list<U_val> values) {
  U_val text = U_val::newFormatted(format, values);
  // A null buffer becomes an empty text, because building a string from a null pointer is
  // undefined.
  const char16_t* chars = text.stringOrArrayStringBuffer();
  return chars ? chars : u"";
}

// The firing mode of the bucket: AUTO unless a row's customScriptField
// reads man, slave or auto in any case; the last such row decides.
const char16_t* firingMode(U_map* bucket) {
  // The mode always points to a literal, so the caller may keep the pointer. Rows reading "man",
  // "x" and "Slave" give SLAVE: the unknown word changes nothing and the last known one wins.
  const char16_t* mode = u"AUTO";
  U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    const std::u16string field = textAt(mapAt(rows, i), S::customScriptField.get());
    char16_t lower[kModeTextRoom];
    // A field that is empty or that cannot be converted into the buffer is passed over, leaving
    // the mode found so far.
    if (field.empty() || U_string::toLowerCaseUnicode(lower, kModeTextRoom, field.c_str()) != Ok) continue;
    const std::u16string_view text(lower);
    if (text == u"man") mode = u"MAN";
    else if (text == u"slave") mode = u"SLAVE";
    else if (text == u"auto") mode = u"AUTO";
  }
  return mode;
}

}  // namespace

Vey_pyroledaExporter::Vey_pyroledaExporter() {
  values_.acceptedModuleTypes = {S::pyroleda_f3.get(), S::pyroleda_sq3.get()};
  values_.controller = S::pyroleda.get();
  // A run is written in one format only, F3 or SQ3, so the two types stand in separate sets.
  values_.incompatibleModuleTypes = {{S::pyroleda_f3.get()}, {S::pyroleda_sq3.get()}};
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  values_.bucketByPinAlone();
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Pyroleda; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Pyroleda; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = false;
}

bool Vey_pyroledaExporter::runStages(Vey_exportRun& run) {
  // sq3_ is otherwise set only in consolidate. Without this reset, a run that ends before that
  // stage would leave writesSeveralFiles answering for the run before it.
  sq3_ = false;
  return Vey_stagedExporter::runStages(run);
}

void Vey_pyroledaExporter::consolidate(Vey_exportRun& run) {
  // The module type that decides the time unit decides the format.
  sq3_ = Vey_exportRows::firstModuleTypeOfRows(run.rows.getArrayZ(), run.defaultModuleType) == S::pyroleda_sq3.get();
  U_array* buckets = run.buckets.getArrayZ();
  // The module names have to be consolidated before the loop below, which reads them to decide
  // what is refused.
  C::consolidateModuleName(buckets);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  if (sq3_) {
    // Each module's lines go to the file its number names.
    std::vector<bool> refused;
    // The list gets one entry for each index, as the refusals are applied by index. Module 0 is
    // accepted; a negative number or a name such as "A1" is refused. F3 needs no such test because
    // it writes the name as text.
    for (uint32_t i = 0; i < buckets->length(); ++i) {
      int32_t number = 0;
      refused.push_back(K_string::readIntStrictInRange(
                            &number, textAt(mapAt(buckets, i), S::consolidatedModuleName.get()).c_str()) != Ok ||
                        number < 0);
    }
    if (C::leaveOutRefusedBuckets(run.show, &run.buckets, refused, run.problems.getArrayZ())) run.refused = true;
    // The call above may have replaced the array, so the pointer is fetched again.
    buckets = run.buckets.getArrayZ();
  }
  C::consolidateDescription(buckets, kTextLength, C::LimitUtf16Units);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanSeparators, kTextLength, C::LimitUtf16Units, 0,
                             false);
  // Numbering comes after the refusals, so a bucket that was left out takes no cue number and
  // leaves no gap. Buckets with the same event time share a number.
  Vey_exportHelpers::numberDistinctValues(buckets, S::bucketEventTime.get(), S::uniqueEventTimeCount.get());
  C::consolidateTrackName(run.show, buckets, kFirstTrack, kTrackCount, false, run.problems.getArrayZ(), run.mode,
                          S::bucketEventForBucketEventTime.get());
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
}

void Vey_pyroledaExporter::lines(Vey_exportRun& run, U_array* groups) {
  // Both formats write the first group only, and both accept a null array here.
  U_array* buckets = groups && groups->length() ? groups->arrayAtIndexZ(0) : nullptr;
  if (sq3_) sq3Lines(run, buckets);
  else f3Lines(run, buckets);
}

void Vey_pyroledaExporter::f3Lines(Vey_exportRun& run, U_array* buckets) {
  for (uint32_t i = 0; buckets && i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    // With time number 2, 1500 ms, track 1, module 3, pin 7, position Front and description Comet,
    // the line is "@3,1500,AUTO,1,3,7,(Front) Comet". The time numbers count from 0 and the cues
    // from 1, hence the added 1.
    run.lines.push_back(formatted(
        u"@~d,~d,~p,~d,~p,~p,(~p) ~p",
        {U_val(intAt(bucket, S::uniqueEventTimeCount.get()) + 1),
         U_val(int(Vey_exportHelpers::msOfUnitCount(intAt(bucket, S::bucketEventTime.get()), run.timeUnit))),
         U_val(firingMode(bucket)), U_val(intAt(bucket, S::consolidatedTrackName.get())),
         bucket->valAtKey(S::consolidatedModuleName.get()), bucket->valAtKey(S::consolidatedPinName.get()),
         bucket->valAtKey(S::consolidatedPositionName.get()), bucket->valAtKey(S::consolidatedDescription.get())}));
  }
  // The end mark is written even when there are no buckets. It brings its own line feed, since
  // finalLineFeed is false for this exporter.
  run.lines.push_back(u"@END\n");
}

void Vey_pyroledaExporter::sq3Lines(Vey_exportRun& run, U_array* buckets) {
  // This list keeps the modules in the order they first appear. The map alone would sort them as
  // text, with "10" before "9".
  std::vector<std::u16string> modules;
  std::map<std::u16string, std::u16string> partOfModule;
  for (uint32_t i = 0; buckets && i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    uint64_t hours = 0;
    uint32_t minutes = 0, seconds = 0, ms = 0;
    // The time is converted to milliseconds first and then split: 3723450 ms gives 1 hour, 2
    // minutes, 3 seconds and 450 ms. For pin 7 the line is "7;0;1;2;3;450", without padding.
    U_string::splitMs(Vey_exportHelpers::msOfUnitCount(intAt(bucket, S::bucketEventTime.get()), run.timeUnit), &hours,
                      &minutes, &seconds, &ms);
    const std::u16string module = textAt(bucket, S::consolidatedModuleName.get());
    // try_emplace adds an empty part only for a module not seen before and otherwise finds the
    // existing one, so lines of a module are collected even when its buckets are not neighbours.
    auto [part, added] = partOfModule.try_emplace(module);
    if (added) modules.push_back(module);
    part->second += textAt(bucket, S::consolidatedPinName.get()) + u";0;" + decimalText(int64_t(hours)) + u";" +
                    decimalText(minutes) + u";" + decimalText(seconds) + u";" + decimalText(ms) + u"\n";
  }
  // One part a module, named by its number: "#{-010}#".
  std::u16string text;
  for (const std::u16string& module : modules) {
    int32_t number = 0;
    // consolidate has already refused names that do not read as a number, so the 0 is only a
    // fallback.
    if (K_string::readIntStrictInRange(&number, module.c_str()) != Ok) number = 0;
    text += formatted(u"#{-~000d}#", {U_val(number)}) + partOfModule[module];
  }
  // All parts go out as a single entry of run.lines. Each row already ends in a line feed, so the
  // next part's mark starts on a line of its own. Without buckets nothing is added.
  if (!text.empty()) run.lines.push_back(text);
}
