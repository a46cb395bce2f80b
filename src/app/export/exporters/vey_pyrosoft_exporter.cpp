// The PyroSoftware exporter (see vey_pyrosoft_exporter.h).
#include "app/export/exporters/vey_pyrosoft_exporter.h"

#include <cmath>
#include <string>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/export/vey_pin_buckets.h"
#include "app/show/vey_show_functions.h"
#include "k/files/k_file.h"
#include "u/array/u_array.h"
#include "u/text/u_char.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// Builds one JSON document from the firing buckets. Consolidate gathers texts, prices and sizes on
// the bucket maps, and lines turns each bucket into a record, reading some of those texts back as
// numbers. The small helpers do the rounding, number parsing and unit conversion for both steps.
// Consolidate has to run before lines, and the document is added to the run only after all groups
// have been gone through.
constexpr int32_t kMaxTextLength = 999;
constexpr const char16_t* kFormatVersion = u"1.1.2";

// The nearest whole number, halves up, within the int range; 0 for NaN.
int32_t roundedHalfUp(double x) {
  // Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
  const double r = std::floor(x + 0.5);
  // NaN is the one value unequal to itself. This test and the two range checks must come before
  // the cast, as converting NaN or an out-of-range double to an integer is undefined in C++.
  if (!(r == r)) return 0;
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return int32_t(r);
}

// The leading number of the text rounded half up; 0 for none or the empty text.
int32_t leadingNumber(const std::u16string& text) {
  if (text.empty()) return 0;
  const char16_t* end = nullptr;
  // Text after the number is ignored: "45.6 deg" gives 46.
  return roundedHalfUp(U_char::fastWcstod(text.c_str(), &end));
}

U_val textVal(const std::u16string& text) { return U_val::newText(text.c_str(), int(text.size())); }

// Map keys are symbols, so each field name is interned before use.
U_symbol* key(const char16_t* name) { return U::internSymbol(name); }

// The first size of the bucket in whole millimetres, "<n> mm" ("0 mm"
// without a size; a negative size counts as 0).
std::u16string millimetreSize(U_map* bucket) {
  U_array* sizes = bucket->arrayAtKey(S::bucketSizes.get());
  double microns = 0;
  if (sizes && sizes->length() && sizes->valAtIndex(0).doublePermissive(&microns) != Ok) microns = 0;
  // Written as a negated comparison so that NaN ends up as 0 along with negative sizes.
  if (!(microns > 0)) microns = 0;
  // Sizes are held in microns: 76200 becomes 76.2, then 76.7 with the half added, and floor gives
  // "76 mm".
  return decimalText(int64_t(std::floor(std::trunc(microns) * 0.001 + 0.5))) + u" mm";
}

// The manufacturer of the part of the bucket's first row whose part is found.
std::u16string manufacturer(U_map* bucket, U_map* partNumbers) {
  U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* part = nullptr;
    // Rows without a part are skipped, but the first part found ends the search: if it has no
    // manufacturer the result is empty, even when a later row's part has one.
    if (Vey_functions::partRowOfRow(&part, mapAt(rows, i), partNumbers) != Ok || !part) continue;
    U_symbol* name = part->symbolAtKey(S::manufacturer.get());
    return name ? C::cutText(name->name_, kMaxTextLength, C::LimitUtf16Units) : u"";
  }
  return u"";
}

}  // namespace

// Sets the values for the shared export stages. The bucketing loop includes both end modes and
// relies on the export modes being consecutive numbers; a mode added outside that range would keep
// the default bucketing.
Vey_pyroSoftExporter::Vey_pyroSoftExporter() {
  values_.acceptedModuleTypes = {S::pyrosoft_25c.get(), S::pyrosoft_50c.get()};
  values_.controller = S::pyrosoft.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  // One record per pin: its rows at several times are reported in every mode.
  for (int mode = ExportModeExport; mode <= ExportModeUnalignedTimes; ++mode)
    values_.bucketing[mode] = {Vey_pinBuckets::ByPin, true, mode == ExportModeEffectTimeConflicts};
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: PyroSoftware; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: PyroSoftware; modules: {{~p}}; pins: {{~p}}";
}

void Vey_pyroSoftExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  C::consolidateTextKey(buckets, S::scriptNotes.get(), S::consolidatedNotes.get(), C::AggregateDistinct,
                        C::CleanNothing, kMaxTextLength, C::LimitUtf16Units, 0, false);
  C::consolidateSymbolKey(buckets, S::partNumber.get(), S::consolidatedPartNumber.get(), C::AggregateFirst,
                          C::CleanNothing, kMaxTextLength, C::LimitUtf16Units, 0, false);
  C::consolidatePartValue(buckets, S::stdPrice.get(), S::consolidatedStdPrice.get(), C::AggregateFirstPart,
                          run.partNumbers, U_val(0));
  // The tilt is stored as text, and lines takes the leading number of that text for the "Angle"
  // field.
  C::consolidateAngles(buckets, C::AngleTilt, S::consolidatedAngle.get(), kMaxTextLength, C::LimitUtf16Units, 0, false,
                       false);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanNothing, kMaxTextLength, C::LimitUtf16Units, 0,
                             false);
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    bucket->setAtKey(
        S::consolidatedDescription.get(),
        textVal(C::cutText(C::countedDescription(bucket, C::CleanNothing), kMaxTextLength, C::LimitUtf16Units)));
    bucket->setAtKey(S::consolidatedManufacturer.get(), textVal(manufacturer(bucket, run.partNumbers)));
    // Stored with its unit, as in "76 mm"; lines depends on the number coming first.
    bucket->setAtKey(S::consolidatedSize.get(),
                     textVal(C::cutText(millimetreSize(bucket), kMaxTextLength, C::LimitUtf16Units)));
    bucket->setAtKey(S::consolidatedTrackName.get(), U_val(0));
  }
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
}

void Vey_pyroSoftExporter::lines(Vey_exportRun& run, U_array* groups) {
  U_val plan = U_val::newArray();
  // Counts rows, not buckets, across all groups, so that a single message after the loop covers
  // the whole script.
  int32_t badPrices = 0;
  U_map* badPriceRow = nullptr;
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; group && i < group->length(); ++i) {
      U_map* bucket = mapAt(group, i);
      if (!bucket) continue;
      double price = 0;
      U_val stdPrice = bucket->valAtKey(S::consolidatedStdPrice.get());
      // Anything but an int or a double, such as a missing price, leaves the price at 0 without a
      // report. Only a number that is infinite or NaN is reported.
      if (stdPrice.isDouble() || stdPrice.isInt()) price = stdPrice.doublePermissiveZ();
      if (!std::isfinite(price)) {
        // JSON has no word for it: the price is written as 0 and reported.
        price = 0;
        U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
        // Only the first bad bucket supplies the row shown in the message. A bucket of three rows
        // then adds 3 to the count.
        if (badPrices == 0) badPriceRow = mapAt(rows, 0);
        badPrices += rows ? int32_t(rows->length()) : 0;
      }
      const int32_t eventTime = intAt(bucket, S::bucketEventTime.get());
      const int32_t actionTime = intAt(bucket, S::bucketActionTime.get());
      const char16_t* rail = C::firstBucketText(bucket, S::bucketRailAddresses.get());

      U_val record = U_val::newMap();
      record.setAtKey(key(u"Angle"), U_val(leadingNumber(C::textAt(bucket, S::consolidatedAngle.get()))));
      record.setAtKey(key(u"Commentaire d'installation"), textVal(C::textAt(bucket, S::consolidatedNotes.get())));
      record.setAtKey(key(u"Effet"), textVal(C::textAt(bucket, S::consolidatedDescription.get())));
      record.setAtKey(key(u"Fabricant"), textVal(C::textAt(bucket, S::consolidatedManufacturer.get())));
      record.setAtKey(key(u"Nombre d'effets"), U_val(intAt(bucket, S::bucketNumDevices.get())));
      // The box number is the leading number of the rail address, so "12-3" gives 12. Without a
      // rail address it is 0.
      record.setAtKey(key(u"N\u00B0 Boitier"), U_val(leadingNumber(rail ? rail : u"")));
      record.setAtKey(key(u"N\u00B0 Ligne"), U_val(leadingNumber(C::textAt(bucket, S::consolidatedPinName.get()))));
      record.setAtKey(key(u"Position"), textVal(C::textAt(bucket, S::consolidatedPositionName.get())));
      record.setAtKey(key(u"Prix"), U_val(price));
      record.setAtKey(key(u"R\u00E9f\u00E9rence effet"), textVal(C::textAt(bucket, S::consolidatedPartNumber.get())));
      record.setAtKey(key(u"Temps de tir"), U_val(eventTime));
      // The lead time between firing and effect: event time 10000 and action time 12500 give 2500.
      // An action time at or before the event time gives 0, never a negative number.
      record.setAtKey(key(u"Pr\u00E9tir"), U_val(actionTime > eventTime ? actionTime - eventTime : 0));
      const std::u16string size = C::textAt(bucket, S::consolidatedSize.get());
      const char16_t* end = nullptr;
      // Reads the digits ahead of " mm", so "76 mm" becomes the number 76.
      record.setAtKey(key(u"Calibre"), U_val(U_char::fastWcstoi(size.c_str(), &end)));
      plan.push(record);
    }
  }
  if (badPrices > 0)
    run.problems.push(Vey_exportRows::eventMessage(run.show, u"||Invalid price", badPrices, badPriceRow));

  // Without a path there is no name and the field becomes empty text. The buffer belongs to this
  // method and is released with delete[] after the project map has taken its text; deleting null
  // is harmless.
  char16_t* name = !run.path.empty() ? K_file::newFilenameFromPathname(run.path.c_str()) : nullptr;
  U_val project = U_val::newMap();
  project.setAtKey(key(u"fireworkName"), U_val::newText(name ? name : u""));
  delete[] name;
  project.setAtKey(key(u"psoftVersion"), U_val::newText(kFormatVersion));
  project.setAtKey(key(u"fireworkPlan"), plan);
  U_val json(false, U::newJsonText(project, 0));
  // The whole document is one entry of run.lines.
  run.lines.push_back(json.stringOrArrayStringBuffer());
}
