// The Pyroneo exporter (see vey_pyroneo_exporter.h).
#include "app/export/exporters/vey_pyroneo_exporter.h"

#include <string>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/show/vey_show_functions.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::decimalText;
using C::textAt;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// Turns firing buckets into "|" separated text lines. The work passes through three steps that
// must run in order: consolidate stores the printable values on the bucket maps, tracks groups the
// buckets and sets withTracks_, and lines reads both to write the script. The helpers at the top
// look through a bucket's rows for the first usable duration and the first part found. The bucket
// maps are changed in place, so a value that consolidate leaves out is absent when lines asks for
// it.
constexpr int32_t kNameBytes = 32;
constexpr int32_t kPositionBytes = 8;
constexpr int32_t kPartTypeBytes = 999;
constexpr int32_t kHighestGroup = 9;
constexpr int32_t kFirstTrack = 1;
constexpr int32_t kTrackCount = 9999;
// Used in two places: for a bucket whose rows give no duration, and in lines for a part type that
// is not allowed a duration of its own.
constexpr const char16_t* kStandardOnDuration = u"500";

// The on-duration of the bucket's first row that has one; 500 without.
std::u16string firstDuration(U_map* bucket) {
  U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    int32_t ms = 0;
    // Null rows and rows whose duration cannot be read are passed over. A duration that reads as 0
    // still counts as found and gives "0", not the standard 500.
    if (U_map* row = mapAt(rows, i); row && row->intAtKeyPermissive(S::duration.get(), &ms) == Ok)
      return decimalText(ms);
  }
  return kStandardOnDuration;
}

// The part type of the first row whose part is found; empty without.
U_symbol* firstPartType(U_map* bucket, U_map* partNumbers) {
  U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* part = nullptr;
    // A failed lookup is no error here, the next row gets its turn. The first part found decides,
    // even when its type is empty.
    if (Vey_functions::partRowOfRow(&part, mapAt(rows, i), partNumbers) != Ok || !part) continue;
    // The type is interned because lines fetches it back with symbolAtKey.
    return U::internSymbol(C::cutText(textAt(part, S::partType.get()), kPartTypeBytes, C::LimitUtf8Bytes).c_str());
  }
  return S::tx_empty.get();
}

}  // namespace

// Sets the values the shared export stages work with. The summary with a file has one slot more
// than the other, for the file name, so the slots of both texts must keep their order.
Vey_pyroneoExporter::Vey_pyroneoExporter() {
  values_.acceptedModuleTypes = {S::pyroneo_20ch.get(), S::pyroneo_26ch.get(), S::pyroneo_5ch.get()};
  values_.controller = S::pyroneo.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Pyroneo; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Pyroneo; modules: {{~p}}; pins: {{~p}}";
  values_.finalLineFeed = true;
}

void Vey_pyroneoExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanNothing, kPositionBytes, C::LimitUtf8Bytes, 0,
                             false);
  // The lockout becomes the one-digit group column, hence the range from 0 to 9.
  C::consolidateClampedPriority(run.show, buckets, S::consolidatedLockout.get(), 0, kHighestGroup, 0,
                                run.problems.getArrayZ());
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    // The limit counts UTF-8 bytes, not characters: twenty letters "é" take 40 bytes and already
    // exceed the 32.
    const std::u16string name =
        C::cutText(C::countedDescription(bucket, C::CleanNothing), kNameBytes, C::LimitUtf8Bytes);
    bucket->setAtKey(S::consolidatedDescription.get(), U_val::newText(name.c_str(), int(name.size())));
    const std::u16string duration = firstDuration(bucket);
    bucket->setAtKey(S::consolidatedDuration.get(), U_val::newText(duration.c_str(), int(duration.size())));
    // The part type is not a column of the script. It is kept on the bucket so that lines can
    // choose between the bucket's own duration and the standard one.
    bucket->setAtKey(S::consolidatedPartType.get(), U_val(firstPartType(bucket, run.partNumbers)));
  }
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
  run.pinCount = Vey_exportHelpers::countNonDmxSignatures(buckets);
}

// Besides returning the groups, the call fills withTracks_, which lines needs to choose the
// sequence number and the time column. Running lines without this step would print times and
// sequences by a stale flag.
U_val Vey_pyroneoExporter::tracks(Vey_exportRun& run) {
  return C::groupBucketsByTracks(run.show, run.buckets.getArrayZ(), true, kFirstTrack, kTrackCount,
                                 run.problems.getArrayZ(), run.mode, &withTracks_);
}

void Vey_pyroneoExporter::lines(Vey_exportRun& run, U_array* groups) {
  std::u16string stem;
  // Without a path the stem stays empty and the first line is just "#m".
  if (!run.path.empty()) {
    char16_t* withoutExtension = K_fileNames::newPathnameWithoutExtension(run.path.c_str());
    stem = withoutExtension ? withoutExtension : u"";
    // The returned buffer belongs to this method; stem holds its own copy by now.
    delete[] withoutExtension;
  }
  run.lines.push_back(u"#m" + stem);
  run.lines.push_back(u"; Corvel 3D Pyroneo export format v1.0");
  run.lines.push_back(
      u"; Shownummer|Sequenz|Flags|RelZeit|Modulnummer|Einschaltdauer|Kanalnummer|Gruppe|Position|Name");
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      U_symbol* partType = bucket->symbolAtKey(S::consolidatedPartType.get());
      // The order of this array is the column order announced in the third header line, so the two
      // must change together. With tracks the time is the delay within the track, otherwise the
      // event time, converted to milliseconds from run.timeUnit. A bucket with a stored duration
      // of 2000 prints 2000 only if its part type passes isOtherFlameOrNonEffect; with another
      // type it prints 500.
      const std::u16string fields[] = {
          u"0",
          withTracks_ ? decimalText(intAt(bucket, S::consolidatedTrackName.get())) : u"0",
          u"0",
          decimalText(Vey_exportHelpers::msOfUnitCount(
              intAt(bucket, withTracks_ ? S::bucketTrackDelayTime.get() : S::bucketEventTime.get()), run.timeUnit)),
          textAt(bucket, S::consolidatedModuleName.get()),
          Vey_functions::isOtherFlameOrNonEffect(partType) ? textAt(bucket, S::consolidatedDuration.get())
                                                           : kStandardOnDuration,
          textAt(bucket, S::consolidatedPinName.get()),
          decimalText(intAt(bucket, S::consolidatedLockout.get())),
          textAt(bucket, S::consolidatedPositionName.get()),
          textAt(bucket, S::consolidatedDescription.get()),
      };
      U_val texts = U_val::newArray();
      for (const std::u16string& field : fields) texts.push(U_val::newText(field.c_str(), int(field.size())));
      U_val printed = Vey_exportHelpers::newCopiedElements(texts.getArrayZ());
      // Quoting happens before the fields are joined, so that a "|" inside a position or name is
      // not taken for a column end.
      U_val quoted = C::quotedCsvFields(printed.getArrayZ(), u"|");
      std::u16string line;
      for (uint32_t f = 0; f < quoted.length(); ++f) {
        // The bar goes before every field but the first, so a line does not end with one.
        if (f) line += u"|";
        line += Vey_exportHelpers::textOfValue(quoted[U_val(int(f))]);
      }
      run.lines.push_back(line);
    }
  }
}
