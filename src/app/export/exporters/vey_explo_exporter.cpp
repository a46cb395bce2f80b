// The Explo exporter (see vey_explo_exporter.h).
#include "app/export/exporters/vey_explo_exporter.h"

#include <cmath>
#include <string>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/show/vey_show_functions.h"
#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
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
using Vey_exportHelpers::msOfUnitCount;
using Vey_exportHelpers::takeText;
using Vey_exportHelpers::textAtKey;
using Vey_exportHelpers::textOfValue;

// Writes one table in the order of effect times from buckets that consolidate has prepared.
// consolidate stores cleaned and shortened texts on each bucket and also looks for effects too
// late for the time format; if there are some, it reports a single problem and marks the run as
// refused. lines then turns each bucket of the first group into a row with a fixed number of
// fields and measures the gap to the bucket after it, so it relies on their order. pinField joins
// the two steps, since it reads the module type, pin and custom part texts stored by consolidate.
constexpr int32_t kMaxTextLength = 80;
constexpr int kTimeStyle = 7;  // MM:SS.hh, minutes within the hour
constexpr int64_t kMsPerHour = 3600000;
constexpr int32_t kFirstFlameProgram = 1;
constexpr int32_t kLastFlameProgram = 66;
constexpr int32_t kPinOffset = 10;
// One more than the nineteen headings in lines: the heading line ends in a tab, which opens a
// twentieth column without a name, where the part number goes. Headings, fields and this count
// have to change together.
constexpr int kFieldCount = 20;

// Cleaning comes before the cut, so the limit applies to the text as it will be written. It counts
// UTF-16 units: an "ü" is one, a character beyond U+FFFF two.
std::u16string cleaned(const U_val& v) {
  return C::cutText(C::cleanedText(textOfValue(v).c_str(), C::CleanSeparators), kMaxTextLength, C::LimitUtf16Units);
}

U_val firstOf(U_map* bucket, U_symbol* arrayKey) {
  U_array* list = bucket->arrayAtKey(arrayKey);
  return list && list->length() ? list->valAtIndex(0) : U_val();
}

// Looks at the first row only; a value that just a later row has is not found.
U_val firstRowValue(U_map* bucket, U_symbol* key) {
  U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
  U_map* first = mapAt(rows, 0);
  return first ? first->valAtKey(key) : U_val();
}

std::u16string timeText(int64_t ms) { return takeText(U_string::newFormatMsByStyle(ms, kTimeStyle)); }
// One digit after a decimal comma: 1500 ms gives "1,5".
std::u16string secondsText(int64_t ms) { return takeText(K_string::newFormatMsSfNDigits(ms, u',', 1)); }

// The pin of the Box/Nr field: a flame unit fires the program its part
// names; the offset module types count their pins from 11.
std::u16string pinField(U_map* bucket) {
  std::u16string pin = textAtKey(bucket, S::consolidatedPinName.get());
  U_symbol* type = bucket->symbolAtKey(S::consolidatedModuleType.get());
  if (type == S::explo_flame.get()) {
    double program = 0;
    if (Vey_exportHelpers::customPartFieldNumber(&program, firstOf(bucket, S::bucketCustomPartFields.get())) == Ok) {
      // Rounding to the nearest whole number serves the range test alone: 0.5 counts as 1 and 66.4
      // as 66, while 66.5 counts as 67 and falls through to the ordinary pin, as does a field that
      // holds no number.
      const double whole = std::floor(program + 0.5);
      if (whole >= kFirstFlameProgram && whole <= kLastFlameProgram)
        return textAtKey(bucket, S::consolidatedCustomPartField.get());
    }
  } else if (type == S::explo_2x20k_offset_10.get() || type == S::explo_3x20k_offset_10.get()) {
    int32_t number = 0;
    // Pin 1 becomes 11. The sum is taken in 64 bits, so it cannot overflow, and a pin that does
    // not read as a whole number keeps its text.
    if (K_string::readIntStrictInRange(&number, pin.c_str()) == Ok) return decimalText(int64_t(number) + kPinOffset);
  }
  return pin;
}

// Empty fields get their tab too, so each joined line has nineteen separators and its values stay
// under their headings.
std::u16string joined(const std::u16string (&fields)[kFieldCount]) {
  std::u16string line = fields[0];
  for (int i = 1; i < kFieldCount; ++i) line += u"\t" + fields[i];
  return line;
}

}  // namespace

Vey_exploExporter::Vey_exploExporter() {
  values_.acceptedModuleTypes = {S::explo_30k.get(),
                                 S::explo_70k.get(),
                                 S::explo_2x20k.get(),
                                 S::explo_3x20k.get(),
                                 S::explo_2x20k_offset_10.get(),
                                 S::explo_3x20k_offset_10.get(),
                                 S::explo_flame.get()};
  values_.controller = S::explo.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitHundredths;
  // The effect time leads here and the firing time comes second, because the table is ordered and
  // written by effect time.
  values_.roundingTimeKey = S::bucketActionTime.get();
  values_.roundingSecondKey = S::bucketEventTime.get();
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Explo; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Explo; modules: {{~p}}; pins: {{~p}}";
}

void Vey_exploExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleName(buckets);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  C::consolidateDescription(buckets, kMaxTextLength, C::LimitUtf16Units);
  C::consolidateIntKey(buckets, S::duration.get(), S::consolidatedDuration.get(), C::AggregateFirst, 0);
  // Angles are stored twice: the marks end up under Beschreibung, the tilt, kept in
  // consolidatedAngle2, under Winkel.
  C::consolidateAngles(buckets, C::AngleMarks, S::consolidatedAngle.get(), kMaxTextLength, C::LimitUtf16Units, 0, false,
                       false);
  C::consolidateAngles(buckets, C::AngleTilt, S::consolidatedAngle2.get(), kMaxTextLength, C::LimitUtf16Units, 0, false,
                       true);
  C::consolidateSize(buckets, C::AggregateFirst, C::SizeAsTyped, kMaxTextLength, C::LimitUtf16Units, 0, false);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanSeparators, kMaxTextLength, C::LimitUtf16Units, 0,
                             false);
  int32_t lateRows = 0;
  U_map* lateRow = nullptr;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    auto setText = [bucket](U_symbol* key, const std::u16string& text) {
      bucket->setAtKey(key, U_val::newText(text.c_str(), int(text.size())));
    };
    setText(S::consolidatedPartType.get(), cleaned(firstOf(bucket, S::bucketPartTypes.get())));
    setText(S::consolidatedCustomScriptField.get(), cleaned(firstRowValue(bucket, S::customScriptField.get())));
    setText(S::consolidatedPartNumber.get(), cleaned(firstRowValue(bucket, S::partNumber.get())));
    // pinField returns this text as the pin of a flame unit, so it must be stored before lines
    // runs.
    setText(S::consolidatedCustomPartField.get(), cleaned(firstOf(bucket, S::bucketCustomPartFields.get())));
    // Minutes are written within the hour: a later effect would wrap.
    if (msOfUnitCount(intAt(bucket, S::bucketActionTime.get()), run.timeUnit) >= kMsPerHour) {
      U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
      // The first late bucket supplies the row for the message. The count is in rows, not buckets,
      // so a late bucket with three rows adds three.
      if (!lateRow) lateRow = bucket->mapAtKey(S::bucketEventForBucketActionTime.get());
      lateRows += rows ? int32_t(rows->length()) : 0;
    }
  }
  if (lateRows > 0) {
    // All late rows share one message, sent after the loop when their number is known.
    run.problems.push(
        Vey_exportRows::eventMessage(run.show, u"||Show longer than 60 minutes not supported", lateRows, lateRow));
    run.refused = true;
  }
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
}

void Vey_exploExporter::lines(Vey_exportRun& run, U_array* groups) {
  U_array* buckets = groups && groups->length() ? groups->arrayAtIndexZ(0) : nullptr;
  // Without a platform the name comes from ".mp3" alone. Both buffers belong to this method and
  // are released below, after the name has been added to the lines.
  char16_t* mp3 = run.platform ? K_fileNames::newPathnameWithExtension(run.path.c_str(), u"mp3") : nullptr;
  char16_t* mp3Name = K_file::newFilenameFromPathname(mp3 ? mp3 : u".mp3");
  run.lines.push_back(u"Exported from Corvel3D\t");
  run.lines.push_back(mp3Name ? mp3Name : u".mp3");
  delete[] mp3Name;
  delete[] mp3;
  run.lines.push_back(
      u"Box/Nr\tExplozeit\tAbstand Z\u00FCndzeit\tEffektbezeichnung\tStz.\tEfz.\tEfg.\tStop\tStk.\tBeschreibung\t"
      u"Position\tSteigh\u00F6he\tGr\u00F6\u00DFe\tEtk.\tEffekttop\tGruppe\tBereich\tWinkel\tPos.\t");
  int64_t lastMs = 0;
  const uint32_t count = buckets ? buckets->length() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    const Vey_bucketTimesMs times = Vey_exportStages::bucketTimesMs(run, bucket, S::bucketEventTime.get());
    const int64_t effectMs = times.actionMs;
    U_map* next = i + 1 < count ? mapAt(buckets, i + 1) : nullptr;
    // The gap runs from this effect to the next one, and the last line gets 0. Effects at 1000 and
    // 1250 hundredths are 10000 and 12500 ms, so the first line shows 00:02.50.
    const int64_t gap = next ? msOfUnitCount(intAt(next, S::bucketActionTime.get()), run.timeUnit) - effectMs : 0;
    const std::u16string devices = decimalText(intAt(bucket, S::bucketNumDevices.get()));
    const std::u16string tilt = textAtKey(bucket, S::consolidatedAngle2.get());
    // The blank entries hold the place of columns that stay empty. The number of devices goes into
    // two columns, Stk. and Etk., and the degree sign is added only where there is a tilt, so that
    // an empty one stays empty.
    const std::u16string fields[kFieldCount] = {
        textAtKey(bucket, S::consolidatedModuleName.get()) + u"/" + pinField(bucket),
        timeText(effectMs),
        timeText(gap),
        textAtKey(bucket, S::consolidatedDescription.get()),
        secondsText(times.delayMs()),
        secondsText(intAt(bucket, S::consolidatedDuration.get())),
        textAtKey(bucket, S::consolidatedPartType.get()),
        u"",
        devices,
        textAtKey(bucket, S::consolidatedAngle.get()),
        u"",
        u"",
        textAtKey(bucket, S::consolidatedSize.get()),
        devices,
        u"",
        textAtKey(bucket, S::consolidatedCustomScriptField.get()),
        u"",
        tilt.empty() ? tilt : tilt + u"\u00B0",
        textAtKey(bucket, S::consolidatedPositionName.get()),
        textAtKey(bucket, S::consolidatedPartNumber.get())};
    run.lines.push_back(joined(fields));
    // After the loop this is the effect time of the last bucket written, which the closing line
    // repeats; with no buckets it stays 0.
    lastMs = effectMs;
  }
  // The fields start out empty, so only the time (index 1) and the description (index 3) need a
  // value.
  std::u16string closing[kFieldCount];
  closing[1] = timeText(lastMs);
  closing[3] = u"Ende";
  run.lines.push_back(joined(closing));
  // An empty line: the text ends with a line feed.
  run.lines.push_back(u"");
}
