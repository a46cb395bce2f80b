// The Pyrotronix exporter (see vey_pyrotronix_exporter.h).
#include "app/export/exporters/vey_pyrotronix_exporter.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/show/vey_show_functions.h"
#include "u/array/u_array.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::textAt;
using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;
using Vey_exportHelpers::takeText;

// Writes one of two semicolon-separated formats, PTX or PTX2, depending on the module type that
// decides for the whole script. Consolidate sets ptx2_ and the printable values, tracks uses ptx2_
// to set withSequences_ and groups the buckets, and lines needs both flags to choose columns and
// cue numbers. The three must therefore run in that order. Cue numbers come from the numbered
// distinct event times, so buckets that fire at the same time share a cue.
constexpr int32_t kDescriptionLength = 30;
constexpr int32_t kTextLength = 999;
constexpr int32_t kShotsAtOneTime = 999999;
constexpr int32_t kShortestPtx2DurationMs = 30;
constexpr int kTimeStyle = 3;  // h:mm:ss.hh
constexpr int kTrackSyntax = 1;
const char16_t* const kFirstSequence = u"1.1";

std::vector<U_symbol*> ptxTypes() { return {S::ptx_16ch_30ms.get(), S::ptx_16ch_60ms.get()}; }
// This list serves three purposes: the accepted types, the families that may not be mixed, and the
// test in consolidate that picks the format. A type added here is written as PTX2 at once.
std::vector<U_symbol*> ptx2Types() {
  return {S::ptx2_16ch_30ms.get(), S::ptx2_16ch_60ms.get(), S::ptx2_dmx_30ms.get(), S::ptx2_dmx_60ms.get()};
}

// Reads the consolidated type, so it gives a right answer only after consolidateModuleType has
// run.
bool isDmxBucket(U_map* bucket) {
  U_symbol* type = bucket->symbolAtKey(S::consolidatedModuleType.get());
  return type == S::ptx2_dmx_30ms.get() || type == S::ptx2_dmx_60ms.get();
}

// The duration of the bucket's first row that has one: whole milliseconds
// of at least 30 (PTX2; 30 without), or seconds (PTX; 0.0 without).
std::u16string durationText(U_map* bucket, bool ptx2) {
  U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    int32_t ms = 0;
    // The first readable duration wins, even if it is short: 10 ms becomes "30" for PTX2, while
    // 250 stays "250". The minimum does not apply to PTX, which prints seconds.
    if (U_map* row = mapAt(rows, i); row && row->intAtKeyPermissive(S::duration.get(), &ms) == Ok)
      return ptx2 ? decimalText(std::max(ms, kShortestPtx2DurationMs)) : takeText(U_string::newFormatMsAsSeconds(ms));
  }
  return ptx2 ? decimalText(kShortestPtx2DurationMs) : u"0.0";
}

}  // namespace

// Sets the values for the shared export stages. Both families are accepted, but they are listed as
// incompatible with each other, because one script can hold only one of the two formats.
Vey_pyrotronixExporter::Vey_pyrotronixExporter() {
  values_.acceptedModuleTypes = ptxTypes();
  for (U_symbol* type : ptx2Types()) values_.acceptedModuleTypes.push_back(type);
  values_.controller = S::pyrotronix.get();
  values_.incompatibleModuleTypes = {ptxTypes(), ptx2Types()};
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitHundredths;
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Pyrotronix; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Pyrotronix; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

void Vey_pyrotronixExporter::consolidate(Vey_exportRun& run) {
  // The module type that decided the time unit decides the format and the
  // frame step.
  U_symbol* deciding = Vey_exportRows::firstModuleTypeOfRows(run.rows.getArrayZ(), run.defaultModuleType);
  const std::vector<U_symbol*> second = ptx2Types();
  // A deciding type that is not in the PTX2 list selects PTX. The flag must be set before the
  // durations are made below, as they differ between the formats.
  ptx2_ = std::find(second.begin(), second.end(), deciding) != second.end();

  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  bool moved = false;
  // Works on the event and action times with the frame step of the deciding type. It has to come
  // before numberDistinctValues, or the cue numbers would be based on times that can still change.
  Vey_exportStages::separateBucketTimes(run.show, buckets, S::bucketEventTime.get(), S::bucketActionTime.get(), 2,
                                        nullptr, Vey_exportHelpers::ptxModuleFrameStep(deciding), kShotsAtOneTime,
                                        &moved, run.problems.getArrayZ());
  C::consolidateDescription(buckets, kDescriptionLength, C::LimitUtf16Units);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  // Separators are cleaned out because lines joins the fields with ";", and one left in a note
  // could be taken for a column end.
  C::consolidateTextKey(buckets, S::scriptNotes.get(), S::consolidatedNotes.get(), C::AggregateDistinct,
                        C::CleanSeparators, kTextLength, C::LimitUtf16Units, 0, false);
  // The angles are consolidated twice under separate keys, here as marks and below as tilt. The
  // PTX line has a column for each; the PTX2 line prints neither.
  C::consolidateAngles(buckets, C::AngleMarks, S::consolidatedAngle.get(), kTextLength, C::LimitUtf16Units, 0, false,
                       false);
  C::consolidateAngles(buckets, C::AngleTilt, S::consolidatedAngle2.get(), kTextLength, C::LimitUtf16Units, 0, false,
                       false);
  C::consolidateSize(buckets, C::AggregateFirst, C::SizeMillimetres, kTextLength, C::LimitUtf16Units, 0, false);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanSeparators, kTextLength, C::LimitUtf16Units, 0,
                             false);
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    bucket->setAtKey(S::consolidatedDuration.get(), U_val::newText(durationText(bucket, ptx2_).c_str()));
  }
  // Part number and lockout come from the first row alone, unlike the notes and positions, which
  // gather the distinct values of all rows.
  C::consolidateFirstRowText(buckets, S::partNumber.get(), S::consolidatedPartNumber.get(), C::CleanSeparators,
                             kTextLength, C::LimitUtf16Units);
  C::consolidateFirstRowText(buckets, S::lockout.get(), S::consolidatedLockout.get(), C::CleanSeparators, kTextLength,
                             C::LimitUtf16Units);
  // Gives equal event times the same number, which lines turns into the cue. It numbers all
  // buckets together, before they are split into groups.
  Vey_exportHelpers::numberDistinctValues(buckets, S::bucketEventTime.get(), S::uniqueEventTimeCount.get());
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
  run.pinCount = Vey_exportHelpers::countNonDmxSignatures(buckets);
}

U_val Vey_pyrotronixExporter::tracks(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  // Sequences need both the PTX2 format and at least one track among the buckets' event rows. A
  // PTX script has none, whatever tracks its rows carry.
  withSequences_ = ptx2_ && Vey_exportHelpers::countDistinctSymbols(buckets, S::track.get(),
                                                                    S::bucketEventForBucketEventTime.get()) > 0;
  U_symbol* first = U::internSymbol(kFirstSequence);
  if (withSequences_) {
    int32_t fallbacks = 0;
    C::consolidateCheckedTrackName(run.show, buckets, first, kTrackSyntax, true, run.problems.getArrayZ(), run.mode,
                                   S::bucketEventForBucketEventTime.get(), &fallbacks);
    // A bucket that fell back to "1.1" would play in a sequence its row did not name, so a single
    // one is enough to refuse the script.
    if (fallbacks > 0) run.refused = true;
  } else {
    // Without sequences every bucket gets the same track name, so a name is present on all of them
    // for the grouping.
    for (uint32_t i = 0; i < buckets->length(); ++i)
      if (U_map* bucket = mapAt(buckets, i)) bucket->setAtKey(S::consolidatedTrackName.get(), U_val(first));
  }
  return Vey_exportHelpers::groupBucketsByTrack(buckets, true, withSequences_, S::bucketEventTime.get(),
                                                S::bucketEventTime.get());
}

void Vey_pyrotronixExporter::lines(Vey_exportRun& run, U_array* groups) {
  // Data lines are held back because the PTX2 device section stands above them, and its entries
  // are known only after all buckets have been visited.
  std::vector<std::u16string> dataLines;
  std::vector<std::pair<std::u16string, std::u16string>> devices;
  U_map* positions = run.show ? run.show->positionsMap() : nullptr;
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    // The number of the group's first bucket is the base for its cues, which relies on the groups
    // being ordered by event time.
    const int32_t firstCue = intAt(mapAt(group, 0), S::uniqueEventTimeCount.get());
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      const int32_t unique = intAt(bucket, S::uniqueEventTimeCount.get());
      // With sequences each group counts from 1: numbers 4, 4 and 6 become cues 1, 1 and 3, the
      // gap being a time used by another group. Without sequences the same numbers become 5, 5 and
      // 7.
      const std::u16string cue = decimalText(withSequences_ ? unique - firstCue + 1 : unique + 1);
      int64_t timeMs = 0, delayMs = 0;
      C::bucketTimesMs(bucket, withSequences_, run.timeUnit, &timeMs, &delayMs);
      if (!ptx2_) {
        // The empty texts hold the places of unused columns and must stay, or the later fields
        // would move. The fourth column is the sum of time and delay: 10000 ms and 2500 ms give
        // the text for 12500 ms.
        dataLines.push_back(Vey_exportHelpers::joinedFields(
            {cue, C::msStyleText(timeMs, kTimeStyle), takeText(U_string::newFormatMsAsSeconds(delayMs)),
             C::msStyleText(timeMs + delayMs, kTimeStyle), textAt(bucket, S::consolidatedDuration.get()),
             decimalText(intAt(bucket, S::bucketNumDevices.get())), textAt(bucket, S::consolidatedDescription.get()),
             u"", textAt(bucket, S::consolidatedSize.get()), textAt(bucket, S::consolidatedPositionName.get()),
             textAt(bucket, S::consolidatedModuleName.get()), textAt(bucket, S::consolidatedPinName.get()),
             textAt(bucket, S::consolidatedAngle.get()), textAt(bucket, S::consolidatedLockout.get()),
             textAt(bucket, S::consolidatedNotes.get()), textAt(bucket, S::consolidatedAngle2.get()), u"",
             textAt(bucket, S::consolidatedPartNumber.get())},
            u";"));
        continue;
      }
      const bool dmx = isDmxBucket(bucket);
      std::u16string name = textAt(bucket, S::consolidatedDescription.get());
      if (dmx) {
        U_symbol *program = nullptr, *device = nullptr, *deviceAt = nullptr;
        Vey_exportHelpers::dmxCodesOfRow(&program, &device, &deviceAt, run.partNumbers, positions,
                                         bucket->mapAtKey(S::bucketEventForBucketEventTime.get()));
        // For a DMX bucket the program's code takes the place of the description in the name
        // column.
        name = program->name_;
        auto known =
            std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.first == device->name_; });
        // Each device code is listed once, in the order first met. If it comes up again with
        // another value, the later value replaces the earlier one and the entry keeps its place.
        if (known == devices.end()) devices.emplace_back(device->name_, deviceAt->name_);
        else known->second = deviceAt->name_;
      }
      // DMX lines carry the word "DMX" in the module column and an empty pin. The last column
      // stays empty without sequences, so the number of columns is the same for all lines.
      dataLines.push_back(Vey_exportHelpers::joinedFields(
          {cue, withSequences_ ? u"S" : u"A", decimalText(timeMs), textAt(bucket, S::consolidatedDuration.get()),
           dmx ? u"DMX" : textAt(bucket, S::consolidatedModuleName.get()),
           dmx ? u"" : textAt(bucket, S::consolidatedPinName.get()), textAt(bucket, S::consolidatedLockout.get()), name,
           withSequences_ ? textAt(bucket, S::consolidatedTrackName.get()) : u""},
          u";"));
    }
  }
  // Only PTX2 has these sections; a PTX script consists of data lines alone.
  if (ptx2_) {
    run.lines.push_back(u"[Project]");
    run.lines.push_back(u"version=1.0");
    run.lines.push_back(withSequences_ ? u"type=SQ" : u"type=IN");
    // The heading appears only if a DMX bucket was met, so a script without any goes straight to
    // the ignition data.
    if (!devices.empty()) run.lines.push_back(u"[DMX devices]");
    for (const auto& [code, value] : devices) run.lines.push_back(code + u"=" + value);
    run.lines.push_back(u"[Ignition data]");
  }
  // The lines are moved, not copied, so dataLines holds nothing of use afterwards.
  for (std::u16string& line : dataLines) run.lines.push_back(std::move(line));
}
