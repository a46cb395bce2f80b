// The Cobra exporter (see vey_cobra_exporter.h).
#include "app/export/exporters/vey_cobra_exporter.h"

#include <cmath>
#include <string>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/show/vey_show_functions.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/text/u_writer.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;
using Vey_exportHelpers::takeText;
using Vey_exportHelpers::textAtKey;

// Builds the Cobra script in three steps: consolidate reduces each bucket to the texts of one cue,
// tracks numbers the buckets and groups them, and lines writes the positions, then a header and
// the cues of each group, then the end mark. Whether the script is semi-automatic is not stored
// but worked out from the run's rows in both tracks and lines, so the rows must not change between
// the two. The answer decides how many tracks there are and which time a cue line shows.
constexpr int32_t kMaxDescriptionLength = 80;
constexpr int32_t kMaxPositionLength = 40;
// 1073741824 units, a limit so high that no practical text is cut.
constexpr int32_t kUncut = 1 << 30;
constexpr int32_t kFirstTrack = 1;
constexpr int32_t kTrackCount = 18;
// The script's lines end with CR LF: the common stages join them with LF.
constexpr const char16_t* kLineEnd = u"\r";

std::u16string displayed(double value) { return takeText(U::newPrintifiedText(U_val(value))); }

// Whether the script runs semi-automatically: the first row's module type
// (not a custom module) says.
bool isSemiAutomatic(Vey_exportRun& run) {
  U_array* rows = run.rows.getArrayZ();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_symbol* type = Vey_exportRows::moduleTypeOfRow(mapAt(rows, i), run.defaultModuleType);
    // Rows without a type and custom modules do not decide. With a custom module first, a
    // semi-automatic type second and an automatic one third, the second row settles it and the
    // third is not read.
    if (!type || type == S::custom_module.get()) continue;
    int code = 0;
    bool semiAuto = false;
    Vey_exportStages::timeUnitOfModuleType(run, &code, &semiAuto, type, false);
    return semiAuto;
  }
  // Reached when no row decides; the script then runs automatically.
  return false;
}

std::u16string timeText(int32_t count, int timeUnit) {
  int64_t ms = 0;
  // The count means nothing without its unit: 1234 is 12.34 seconds in hundredths, but 2 minutes
  // 3.4 seconds in tenths.
  Vey_showFunctions::timeUnitCountToMs(&ms, count, timeUnit);
  return takeText(timeUnit == Vey_showFunctions::TimeUnitTenths ? U_string::newFormatMsHHMMSSTenths(ms)
                                                                : U_string::newFormatMsHHMMSSHundredths(ms));
}

// The positions block: every position of the show with the modules of the
// rows standing on it.
void positionLines(Vey_exportRun& run, std::vector<std::u16string>* lines) {
  U_val modules = Vey_exportHelpers::newPositionKeyValues(run.buckets.getArrayZ(), S::consolidatedModuleName.get());
  lines->push_back(u"#version 2.0");
  lines->push_back(u"#beginPositions");
  lines->push_back(u"#positionName,x,y,z,diameter");
  for (const Vey_exportShowApi::Position& p : run.show->representedPositions()) {
    // Cleaned first, then cut, so the 40 units are counted on the text that is written. A position
    // without a name gets an empty one.
    const std::u16string name = C::cutText(C::cleanedText(p.name ? p.name->name_ : u"", C::CleanSeparators),
                                           kMaxPositionLength, C::LimitUtf16Units);
    lines->push_back(u"#" + name + u"," + displayed(p.x) + u"," + displayed(p.y) + u"," + displayed(p.z) + u"," +
                     displayed(p.size));
    // Looked up by the original symbol, not by the cleaned and cut text, so a position with a
    // shortened name still finds its modules.
    U_array* names = p.name ? modules.getMapZ()->arrayAtKey(p.name) : nullptr;
    // A position that no bucket stands on keeps its coordinate line but gets no module line.
    if (!names || names->length() == 0) continue;
    std::u16string line = u"#modulesAtPosition:";
    for (uint32_t i = 0; i < names->length(); ++i) {
      if (i) line.push_back(u',');
      line += takeText(U::newPrintifiedText(names->valAtIndex(i)));
    }
    lines->push_back(line);
  }
  lines->push_back(u"#endPositions");
}

}  // namespace

Vey_cobraExporter::Vey_cobraExporter() {
  values_.acceptedModuleTypes = {S::cobra_18m_10ths.get(), S::cobra_18m_100ths.get(),
                                 S::cobra_18m_10ths_semi_auto.get(), S::cobra_18m_100ths_semi_auto.get()};
  values_.controller = S::cobra.get();
  // A module type that names no unit of its own counts hundredths.
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitHundredths;
  // Rounding works on the time that automatic cue lines print and that tracks passes on for
  // grouping.
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Cobra; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Cobra; modules: {{~p}}; pins: {{~p}}";
}

// Writes the keys that lines reads for each cue, except the track, which is left to tracks.
// Lockout and pulse are prepared for every script, although one in tenths does not print them.
void Vey_cobraExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  run.pinCount = Vey_exportHelpers::countNonDmxSignatures(buckets);
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidateDescription(buckets, kMaxDescriptionLength, C::LimitUtf16Units);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  C::consolidateSymbolKey(buckets, S::lockout.get(), S::consolidatedLockout.get(), C::AggregateFirst,
                          C::CleanSeparators, kUncut, C::LimitUtf16Units, 0, false);
  C::consolidatePulseDuration(buckets, C::AggregateFirst, run.partNumbers);
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
}

U_val Vey_cobraExporter::tracks(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  const bool semiAuto = isSemiAutomatic(run);
  C::consolidateTrackName(run.show, buckets, kFirstTrack, kTrackCount, semiAuto, run.problems.getArrayZ(), run.mode,
                          S::bucketEventForBucketEventTime.get());
  // An automatic script has a single track, so whatever number the call above gave is replaced by
  // 1. This has to stand between that call and the grouping, which works by track.
  if (!semiAuto)
    for (uint32_t i = 0; i < buckets->length(); ++i)
      if (U_map* bucket = mapAt(buckets, i)) bucket->setAtKey(S::consolidatedTrackName.get(), U_val(kFirstTrack));
  return Vey_exportHelpers::groupBucketsByTrack(buckets, true, semiAuto, S::bucketEventTime.get(),
                                                S::bucketEventTime.get());
}

void Vey_cobraExporter::lines(Vey_exportRun& run, U_array* groups) {
  const bool semiAuto = isSemiAutomatic(run);
  // Any unit other than tenths is written as hundredths, the same split that timeText makes.
  const bool hundredths = run.timeUnit != Vey_showFunctions::TimeUnitTenths;
  std::vector<std::u16string> lines;
  if (run.show) positionLines(run, &lines);
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    U_map* first = mapAt(group, 0);
    // A group without a first bucket writes nothing, not even its track header.
    if (!first) continue;
    const std::u16string track = decimalText(intAt(first, S::consolidatedTrackName.get()));
    lines.push_back(u"#Track " + track);
    // The header's cue is the track number: track 3 gives "channel 0,cue 3".
    lines.push_back(u"channel 0,cue " + track + u",n/a,return-channel 0,audiobox");
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      // Semi-automatic cues show the delay time of their track, automatic ones the event time of
      // the show.
      const int32_t count = intAt(bucket, semiAuto ? S::bucketTrackDelayTime.get() : S::bucketEventTime.get());
      std::u16string line = timeText(count, run.timeUnit) + u"s,channel " +
                            textAtKey(bucket, S::consolidatedModuleName.get()) + u",cue " +
                            textAtKey(bucket, S::consolidatedPinName.get()) + u"," +
                            textAtKey(bucket, S::consolidatedDescription.get());
      // Only scripts in hundredths have the two extra columns; a line in tenths ends with the
      // description.
      if (hundredths) {
        // Stays empty when the bucket has no duration, while its comma is still written, so the
        // number of columns is constant.
        std::u16string pulse;
        int32_t ms = 0;
        // Rounds to the nearest hundredth of a second, halves upwards: 1234 ms become 1.23 and
        // 1235 ms become 1.24.
        if (bucket->intAtKeyPermissive(S::consolidatedPulseDurationMs.get(), &ms) == Ok)
          pulse = displayed(std::floor(ms / 10.0 + 0.5) / 100);
        line += u"," + textAtKey(bucket, S::consolidatedLockout.get()) + u"," + pulse;
      }
      lines.push_back(line);
    }
  }
  lines.push_back(u"end");
  // The line end is added here in one place, so the lines gathered above, "end" included, must not
  // carry their own.
  for (std::u16string& line : lines) run.lines.push_back(line + kLineEnd);
  // An empty last line: the text ends with "end" and CR LF.
  run.lines.push_back(u"");
}
