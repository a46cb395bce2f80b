// The Galaxis exporter (see vey_galaxis_exporter.h).
#include "app/export/exporters/vey_galaxis_exporter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/export/vey_pin_buckets.h"
#include "app/show/vey_show_functions.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/math/u_math.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using Vey_exportHelpers::decimalText;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// The module type bases, each class in this order, and the four classes.
const char16_t* const kBases[] = {u"5ch", u"10ch", u"50ch", u"100ch", u"5x10ch", u"10x10ch", u"flame"};
// The index is the class number that consolidate() tests: 1 and 3 have steppers, 2 and 3 are
// version 2.6. Reordering these suffixes would change the format chosen.
const char16_t* const kClassSuffixes[] = {u"", u"_steppers", u"_v2p6", u"_steppers_v2p6"};
constexpr int kClasses = 4;

constexpr int32_t kMaxTextLength = 80;
// At the default unit of hundredths this is 0.3 s; in another unit the same count is a different
// time.
constexpr int32_t kFlameGap = 30;          // time units between two shots of a flame unit
constexpr int64_t kStepperWindowMs = 300;  // a stepper cue's steps follow within this
// The record at index 0 has id 10000. The same base serves the ids in the records and the step
// references, which must agree.
constexpr int32_t kRecordIdBase = 10000;
constexpr int kRecordLines = 70;
// The fixed tables of version 2.6.
constexpr int32_t kRecordCount = 15000;
// Gives the length of the position tables and also of the lockout table, which has one line per
// module number.
constexpr int32_t kTableLines = 1000;
constexpr int32_t kModulesPerPosition = 10;
constexpr const char16_t* kTooManyPositions =
    u"||Too many positions for this file; positions after the first 1000 are left out.";
constexpr int32_t kTrailingLines = 18775;

// A constant, so the second line of the file does not change with the time of the export.
const char16_t* const kDate = u"8/27/2009-4:42:18 PM";

// A time in the digit-only form without leading zeros ("400" for 4 s).
std::u16string hhmmssdd(int64_t ms) { return Vey_exportHelpers::takeText(U_string::newFormatMsVariableHHMMSSDD(ms)); }

std::u16string textOf(U_map* bucket, U_symbol* key) { return C::textAt(bucket, key); }
void setText(U_map* bucket, U_symbol* key, const std::u16string& text) {
  bucket->setAtKey(key, U_val::newText(text.c_str(), int(text.size())));
}

// The whole number a text reads as (a real rounded), when it reads as one.
bool readsAsNumber(const std::u16string& text, int32_t* out) {
  // The empty text is turned away first because it marks a record that has no cue number or no
  // step.
  return !text.empty() && K_string::readIntRounding(out, text.c_str()) == Ok;
}

// The whole number of a name when it is one and not 0; else 0.
int32_t nonZeroNumber(const std::u16string& name) {
  // Returning 0 for "no number" lets callers test the result directly; a name such as "12a" fails
  // the strict read and gives 0 too.
  int32_t n = 0;
  return K_string::readIntStrictInRange(&n, name.c_str()) == Ok ? n : 0;
}

// The first value of the bucket's array at the key, cleaned, without a
// leading count, "(<n>) <text> ..." for n values, cut.
std::u16string countedText(U_map* bucket, U_symbol* key) {
  return C::cutText(C::countedDescription(bucket, C::CleanSeparators, key), kMaxTextLength, C::LimitUtf16Units);
}

// The bucket's first row's tilt as "<degrees>dH" (up) or "<degrees>dF";
// empty when it rounds to 0.
std::u16string angleText(U_map* bucket) {
  U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
  if (!rows || !rows->length()) return u"";
  // The order is pan, tilt, spin, so index 1 is the tilt.
  double angles[3] = {0, 0, 0};
  Vey_functions::panTiltSpinTripleFromRow(mapAt(rows, 0), angles);
  const double tilt = angles[1];
  // Rounds half up before comparing: a tilt of 0.4 or -0.5 gives an empty text, while 0.5 is kept.
  if (std::floor(tilt + 0.5) == 0) return u"";
  // The sign is carried by the letter alone: 45 becomes "45dH" and -45 becomes "45dF".
  U_val whole = K_string::formatNumberRound0(U_val(std::fabs(tilt)));
  const char16_t* digits = whole.stringOrArrayStringBuffer();
  return C::cutText(
      C::cleanedText((std::u16string(digits ? digits : u"") + (tilt > 0 ? u"dH" : u"dF")).c_str(), C::CleanSeparators),
      kMaxTextLength, C::LimitUtf16Units);
}

// The duration of the bucket's first row that has one, as seconds with a
// comma and two decimals; "0,00" without one.
std::u16string durationText(U_map* bucket) {
  U_array* rows = bucket->arrayAtKey(S::bucketEvents.get());
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    int32_t ms = 0;
    // Rows without a readable duration are passed over; 1500 ms in the first readable one gives
    // "1,50".
    if (U_map* row = mapAt(rows, i); row && row->intAtKeyPermissive(S::duration.get(), &ms) == Ok)
      return Vey_exportHelpers::takeText(K_string::newFormatMsSfNDigits(ms, u',', 2));
  }
  return u"0,00";
}

bool isSetTrack(const U_val& track) {
  // A track whose text is empty counts as unset. Otherwise two neighbouring buckets without a
  // track would compare equal and be joined into one cue.
  if (track.isUndefined()) return false;
  return !Vey_exportHelpers::textOfValue(track).empty();
}

// Cue numbers and steps: buckets at one event time (with steppers: within
// 0.3 s of the cue's first, or on the previous bucket's track) share a cue;
// a cue's first bucket carries the time to the next cue.
void numberCues(U_array* buckets, int timeUnit, bool steppers) {
  // Expects the buckets in ascending event time, since each is compared only with the current
  // cue's start and with the bucket before it. It leaves either a cue number or a step cue with a
  // delay on each bucket, never both; addStartShow() and addStepReferences() build on that.
  int32_t cue = 0;
  U_map* groupStart = nullptr;
  U_map* previous = nullptr;
  int64_t groupStartMs = 0, previousMs = 0;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    const int64_t e = Vey_exportHelpers::msOfUnitCount(intAt(bucket, S::bucketEventTime.get()), timeUnit);
    const int64_t a = Vey_exportHelpers::msOfUnitCount(intAt(bucket, S::bucketActionTime.get()), timeUnit);
    setText(bucket, S::eventTimeAlternateFormat.get(), hhmmssdd(e));
    setText(bucket, S::actionTimeAlternateFormat.get(), hhmmssdd(a));
    std::u16string number, stepCue, stepDelay;
    bool joins = false;
    // The first bucket has nothing to join and so opens cue 1.
    if (previous) {
      if (steppers) {
        const U_val track = bucket->valAtKey(S::bucketFirstTrack.get());
        // The window counts from the cue's start and not from the previous bucket: after a start
        // at 1000 ms, 1299 ms joins and 1300 ms opens a new cue. The track test compares with the
        // previous bucket instead, so a chain on one track may run past the window.
        joins = e - groupStartMs < kStepperWindowMs ||
                (isSetTrack(track) && U_val::equalDeep(track, previous->valAtKey(S::bucketFirstTrack.get())));
      } else {
        // Without steppers a joining bucket has the time of the cue's start as well, so the step
        // branch below is reached with steppers only.
        joins = e == previousMs;
      }
    }
    // A bucket at the very start of the cue fires with it and repeats its number.
    if (joins && e == groupStartMs) {
      number = decimalText(cue);
    } else if (joins) {
      // A later bucket becomes a step: with the cue starting at 1000 ms and the step at 1200 ms,
      // the delay is 200 ms, written "20", and the cue number stays empty.
      stepCue = decimalText(cue);
      stepDelay = hhmmssdd(e - groupStartMs);
    } else {
      number = decimalText(++cue);
      // Runs before groupStart moves on, so the time goes to the cue that ends here: starts at 4 s
      // and 8 s give the earlier one "400". The last cue keeps an empty text.
      if (groupStart) setText(groupStart, S::dt.get(), hhmmssdd(e - groupStartMs));
      groupStart = bucket;
      groupStartMs = e;
    }
    setText(bucket, S::uniqueEventTimeCount.get(), number);
    setText(bucket, S::stepCue.get(), stepCue);
    setText(bucket, S::stepDelay.get(), stepDelay);
    setText(bucket, S::dt.get(), u"");  // a cue's first gets its dt when the next cue opens
    previous = bucket;
    previousMs = e;
  }
}

// A show that does not start at 0 opens with a record of its own: the cue
// numbers move up by one.
void addStartShow(U_val* buckets, int timeUnit) {
  // The buckets are in time order, so the first one tells when the show starts. With no first
  // bucket, or a start at 0, nothing is added.
  U_map* first = mapAt(buckets->getArrayZ(), 0);
  if (!first || intAt(first, S::bucketEventTime.get()) == 0) return;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets->getArrayZ(), i);
    if (!bucket) continue;
    // Cue numbers and step cues move together, so a step still names its own cue. The step cues
    // must still be plain numbers here; once addStepReferences() has added a record id they no
    // longer read as numbers.
    for (U_symbol* key : {S::uniqueEventTimeCount.get(), S::stepCue.get()}) {
      int32_t n = 0;
      if (readsAsNumber(textOf(bucket, key), &n)) setText(bucket, key, decimalText(int64_t(n) + 1));
    }
  }
  U_val start = U_val::newMap();
  U_map* s = start.getMapZ();
  setText(s, S::uniqueEventTimeCount.get(), u"1");
  // The new record is cue 1 and waits until the former first cue, now cue 2: a first event at 5 s
  // gives "500".
  setText(s, S::dt.get(), hhmmssdd(Vey_exportHelpers::msOfUnitCount(intAt(first, S::bucketEventTime.get()), timeUnit)));
  setText(s, S::eventTimeAlternateFormat.get(), u"0");
  setText(s, S::actionTimeAlternateFormat.get(), u"0");
  setText(s, S::consolidatedDelay.get(), u"0,00");
  setText(s, S::consolidatedDuration.get(), u"0,00");
  setText(s, S::consolidatedDescription.get(), u"Start Show");
  // The remaining columns get empty texts. The empty module name also keeps the record out of the
  // module facts that lines() collects.
  for (U_symbol* key : {S::stepCue.get(), S::stepDelay.get(), S::consolidatedPartType.get(), S::consolidatedVdl.get(),
                        S::consolidatedSize.get(), S::bucketNumDevices.get(), S::consolidatedPositionName.get(),
                        S::consolidatedAngle.get(), S::consolidatedModuleName.get(), S::consolidatedPinName.get(),
                        S::consolidatedPartNumber.get()})
    setText(s, key, u"");
  // The start record goes in front, which moves each later bucket up by one index and therefore by
  // one record id.
  U_val all = U_val::newArray({start});
  for (uint32_t i = 0; i < buckets->length(); ++i) all.push(buckets->getArrayZ()->valAtIndex(i));
  *buckets = all;
}

// A step's cue becomes "<cue>:<the record id of the cue's first record>".
void addStepReferences(U_array* buckets) {
  // Steps have an empty cue number and do not enter the map. As emplace leaves an existing key
  // alone, the first record of a cue is the one kept when several share its number.
  std::map<int32_t, int32_t> recordOfCue;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    int32_t n = 0;
    if (U_map* bucket = mapAt(buckets, i); bucket && readsAsNumber(textOf(bucket, S::uniqueEventTimeCount.get()), &n))
      recordOfCue.emplace(n, int32_t(i) + kRecordIdBase);
  }
  // A second pass over the finished map: a step of cue 3, whose first record has index 7, becomes
  // "3:10007".
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    int32_t n = 0;
    if (!bucket || !readsAsNumber(textOf(bucket, S::stepCue.get()), &n)) continue;
    auto found = recordOfCue.find(n);
    if (found == recordOfCue.end()) {
      // The step is logged and keeps its bare cue number, and the export goes on.
      U_LOG(u"Unexpected: stepCue referenced unknown cue.");
      continue;
    }
    setText(bucket, S::stepCue.get(), decimalText(n) + u":" + decimalText(found->second));
  }
}

// What the records tell of each module number: used, its device kind and
// its greatest lockout letter.
struct ModuleFacts {
  bool used = false;
  int32_t deviceKind = 0;
  char16_t lockout = 0;
};

// Appends lines to the text: each value and a line feed.
class Lines {
 public:
  // Keeps only a pointer, so the text has to outlive this object.
  explicit Lines(std::u16string* text) : text_(text) {}
  void add(const std::u16string& line) {
    *text_ += line;
    text_->push_back(u'\n');
  }
  void add(const char16_t* line) {
    *text_ += line;
    text_->push_back(u'\n');
  }
  // A count of 0 or less appends nothing, which lets callers pass a difference without testing it.
  void empty(int64_t count) {
    if (count > 0) text_->append(size_t(count), u'\n');
  }

 private:
  std::u16string* text_;
};

}  // namespace

// Combines each of the seven bases with each of the four suffixes, 28 types such as
// "galaxis_10ch_steppers_v2p6". Each class becomes one compatible group, and consolidate() later
// looks the deciding type up in these same groups.
Vey_galaxisExporter::Vey_galaxisExporter() {
  values_.incompatibleModuleTypes.resize(kClasses);
  for (int c = 0; c < kClasses; ++c) {
    for (const char16_t* base : kBases) {
      // Types are interned because they are later compared by pointer.
      U_symbol* type = U::internSymbol((std::u16string(u"galaxis_") + base + kClassSuffixes[c]).c_str());
      values_.acceptedModuleTypes.push_back(type);
      values_.incompatibleModuleTypes[size_t(c)].push_back(type);
      // Collects the flame type of each class; these are the units that consolidate() spaces out
      // by kFlameGap.
      if (std::u16string_view(base) == u"flame") flameTypes_.push_back(type);
    }
  }
  values_.controller = S::galaxis.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitHundredths;
  // One bucket per pin in every mode.
  for (int mode = ExportModeExport; mode <= ExportModeUnalignedTimes; ++mode)
    values_.bucketing[mode] = {Vey_pinBuckets::ByPin, mode != ExportModeEffectTimeConflicts,
                               mode == ExportModeEffectTimeConflicts};
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: Galaxis; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: Galaxis; modules: {{~p}}; pins: {{~p}}";
}

// The order of steps matters: times are separated before cues are numbered, modules are counted
// before the start record is added, and step references come last, when the indexes are final.
void Vey_galaxisExporter::consolidate(Vey_exportRun& run) {
  // The first row's module type chooses the format.
  U_symbol* deciding = Vey_exportRows::firstModuleTypeOfRows(run.rows.getArrayZ(), run.defaultModuleType);
  // Without a deciding type no class matches, which leaves version 2 without steppers.
  const auto inClass = [&](int c) {
    const auto& types = values_.incompatibleModuleTypes[size_t(c)];
    return deciding && std::find(types.begin(), types.end(), deciding) != types.end();
  };
  steppers_ = inClass(1) || inClass(3);
  version26_ = inClass(2) || inClass(3);

  U_array* buckets = run.buckets.getArrayZ();
  C::consolidateModuleName(buckets);
  C::consolidateModuleType(buckets, C::AggregateFirst);
  C::consolidateSymbolKey(buckets, S::lockout.get(), S::consolidatedLockout.get(), C::AggregateFirst,
                          C::CleanSeparators, INT32_MAX, C::LimitCodeUnits, 0, false);
  U_val flames = U_val::newArray();
  for (U_symbol* type : flameTypes_) flames.push(U_val(type));
  bool moved = false;
  // May move times, so it has to precede numberCues(), which derives the cues, delays and printed
  // times from them.
  Vey_exportStages::separateBucketTimes(run.show, buckets, S::bucketEventTime.get(), S::bucketActionTime.get(), 1,
                                        flames.getArrayZ(), kFlameGap, 0, &moved, run.problems.getArrayZ());
  C::consolidatePinName(buckets, C::AggregateFirst, C::kWholeNumberForm, 0, false, true);
  numberCues(buckets, run.timeUnit, steppers_);
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    setText(bucket, S::consolidatedDescription.get(), countedText(bucket, S::bucketDescriptions.get()));
    setText(bucket, S::consolidatedVdl.get(), countedText(bucket, S::bucketVdl.get()));
    // The first part type may be held as a text or as a symbol. The text is tried first, then the
    // symbol's name, and without either the column is empty.
    const char16_t* partType = C::firstBucketText(bucket, S::bucketPartTypes.get());
    U_array* partTypes = bucket->arrayAtKey(S::bucketPartTypes.get());
    U_symbol* partTypeSymbol = nullptr;
    if (!partType && partTypes && partTypes->length()) partTypes->getSymbolAtIndex(0, &partTypeSymbol);
    setText(bucket, S::consolidatedPartType.get(),
            C::cutText(C::cleanedText(partType         ? partType
                                      : partTypeSymbol ? partTypeSymbol->name_
                                                       : u"",
                                      C::CleanSeparators),
                       kMaxTextLength, C::LimitUtf16Units));
    setText(bucket, S::consolidatedAngle.get(), angleText(bucket));
    setText(bucket, S::consolidatedDuration.get(), durationText(bucket));
  }
  C::consolidateDelay(buckets, 1, 0, u"0,00", run.timeUnit);
  C::consolidateSymbolKey(buckets, S::partNumber.get(), S::consolidatedPartNumber.get(), C::AggregateFirst,
                          C::CleanSeparators, kMaxTextLength, C::LimitUtf16Units, 0, false);
  C::consolidateSize(buckets, C::AggregateFirst, C::SizeAsTyped, kMaxTextLength, C::LimitUtf16Units, 0, false);
  C::consolidatePositionName(buckets, C::AggregateDistinct, C::CleanSeparators, kMaxTextLength, C::LimitUtf16Units, 0,
                             false);
  // Counted before addStartShow() adds a record that belongs to no module.
  run.moduleCount = Vey_exportHelpers::countModuleNames(buckets);
  addStartShow(&run.buckets, run.timeUnit);
  // Needs the final list: record ids follow the index, and the start record has just shifted them.
  addStepReferences(run.buckets.getArrayZ());
}

// Works through run.buckets and ignores the groups, as record ids depend on the order of that
// list. The whole file is pushed as one entry of run.lines with its line feeds inside, the last
// one included.
void Vey_galaxisExporter::lines(Vey_exportRun& run, U_array*) {
  U_array* buckets = run.buckets.getArrayZ();
  const int32_t records = int32_t(buckets->length());
  std::u16string text;
  // Only an estimate to avoid repeated growth. Version 2.6 pads its tables with empty lines, each
  // a single character, hence one per record line plus some room for text.
  text.reserve(version26_ ? size_t(kRecordCount) * kRecordLines + 64 * 1024 : size_t(records) * 120 + 64);
  Lines out(&text);
  out.add(version26_ ? u"V2.6" : u"V2");
  out.add(kDate);
  // One past the last id in use: 12 records have the ids 10000 to 10011, and 10012 is written.
  out.add(decimalText(int64_t(records) + kRecordIdBase));

  std::map<int32_t, ModuleFacts> modules;
  Vey_exportCatalogueApi* catalogue = run.catalogue;
  for (int32_t r = 0; r < records; ++r) {
    U_map* bucket = mapAt(buckets, uint32_t(r));
    // A missing bucket still takes its 70 lines, so the records after it stay in the places their
    // ids imply.
    if (!bucket) {
      out.empty(kRecordLines);
      continue;
    }
    // Becomes 0 when the name is no whole number; the module column is then left empty.
    const int32_t module = nonZeroNumber(textOf(bucket, S::consolidatedModuleName.get()));
    const int32_t pin = nonZeroNumber(textOf(bucket, S::consolidatedPinName.get()));
    // Lines 1 to 70: the listed ones hold values, the others stay empty.
    out.add(textOf(bucket, S::uniqueEventTimeCount.get()));
    out.add(textOf(bucket, S::dt.get()));
    out.add(textOf(bucket, S::eventTimeAlternateFormat.get()));
    out.add(textOf(bucket, S::actionTimeAlternateFormat.get()));
    out.add(textOf(bucket, S::consolidatedDelay.get()));
    out.add(textOf(bucket, S::consolidatedDuration.get()));
    out.empty(2);  // 7, 8
    out.add(textOf(bucket, S::stepCue.get()));
    out.add(textOf(bucket, S::stepDelay.get()));
    out.add(textOf(bucket, S::consolidatedPartType.get()));
    out.add(textOf(bucket, S::consolidatedDescription.get()));
    out.add(textOf(bucket, S::consolidatedVdl.get()));
    out.add(textOf(bucket, S::consolidatedSize.get()));
    out.empty(7);  // 15 to 21
    out.add(Vey_exportHelpers::textAtKey(bucket, S::bucketNumDevices.get()));
    out.add(textOf(bucket, S::consolidatedPositionName.get()));
    out.add(textOf(bucket, S::consolidatedAngle.get()));
    out.empty(4);  // 25 to 28
    out.add(module ? decimalText(module) : u"");
    out.add(pin ? decimalText(pin) : u"");
    // Uses index plus base just as addStepReferences() did, so the list must not be reordered
    // between the two.
    out.add(decimalText(int64_t(r) + kRecordIdBase));
    out.empty(11);  // 32 to 42
    out.add(textOf(bucket, S::consolidatedPartNumber.get()));
    // The last 27 empty lines complete the 70. A value added to the record must take the place of
    // an empty line, or each later record and table would shift.
    out.empty(kRecordLines - 43);

    // The start record and modules without a number have nothing to add to the tables.
    if (!module) continue;
    ModuleFacts& facts = modules[module];
    facts.used = true;
    U_symbol* type = bucket->symbolAtKey(S::consolidatedModuleType.get());
    U_map* info = catalogue && type ? catalogue->moduleTypeInfo(type) : nullptr;
    // A missing catalogue, type or entry gives kind 0. When a module has several buckets, the last
    // one decides.
    facts.deviceKind = info ? intAt(info, S::galaxisDeviceNameInt.get()) : 0;
    std::u16string lockout = textOf(bucket, S::consolidatedLockout.get());
    // Upper case comes first, so that "c" counts as C. Only a single letter from A to P is
    // accepted, and the greatest is kept: C and F on one module give F.
    U_string::toUpperCaseUnicodeInPlace(lockout.data());
    if (lockout.size() == 1 && lockout[0] >= u'A' && lockout[0] <= u'P')
      facts.lockout = std::max(facts.lockout, lockout[0]);
  }
  // Version 2 ends with one empty line after its records and has none of the tables below.
  if (!version26_) {
    out.empty(1);
    run.lines.push_back(std::move(text));
    return;
  }

  // Fills the record table up to its fixed 15000: with 200 records, 14800 x 70 = 1036000 empty
  // lines follow.
  out.empty(int64_t(kRecordCount - records) * kRecordLines);
  // The positions, sorted, each with its module numbers in ascending order.
  // The tables hold 1000 positions; the user is told when more are left out,
  // since the file then lacks part of the show's positions.
  U_val byPosition = Vey_exportHelpers::newPositionKeyValues(buckets, S::consolidatedModuleName.get());
  std::vector<std::pair<U_symbol*, std::vector<int32_t>>> positions;
  for (U_mapIterator it = byPosition.getMapZ()->begin(); !it.atEnd(); it.next()) {
    // Tested before a position is added, so exactly 1000 positions raise no message; the 1001st
    // does, and ends the loop.
    if (int32_t(positions.size()) == kTableLines) {
      run.problems.push(U_val::newText(kTooManyPositions));
      break;
    }
    std::vector<int32_t> numbers;
    U_val names = it.getValue();
    for (uint32_t i = 0; i < names.length(); ++i)
      if (int32_t n = nonZeroNumber(Vey_exportHelpers::textOfValue(names[U_val(int(i))]))) numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    // Cut after sorting, so the ten lowest module numbers are the ones that stay.
    if (numbers.size() > size_t(kModulesPerPosition)) numbers.resize(size_t(kModulesPerPosition));
    const U_val key = it.getKey();
    positions.push_back(
        {key.isSymbol() ? key.getSymbolZ() : U::internSymbol(Vey_exportHelpers::textOfValue(key).c_str()), numbers});
  }
  // Each table below is filled up by this number: 3 positions leave 997 places.
  const int64_t unusedPositions = kTableLines - int64_t(positions.size());
  for (const auto& [name, numbers] : positions) out.add(C::cleanedText(name->name_, C::CleanSeparators));
  out.empty(unusedPositions);
  // One block is the ten lines of an unused position, so 997 of them add 9970 zeros.
  const auto zeroBlocks = [&](int64_t blocks) {
    for (int64_t i = 0; i < blocks * kModulesPerPosition; ++i) out.add(u"0");
  };
  // Ten lines per position: modules 3 and 12 give "3", "12" and eight zeros.
  for (const auto& [name, numbers] : positions) {
    for (int32_t n : numbers) out.add(decimalText(n));
    for (size_t k = numbers.size(); k < size_t(kModulesPerPosition); ++k) out.add(u"0");
  }
  zeroBlocks(unusedPositions);
  // Has the same shape as the table before it, so a device kind stands at the same place as its
  // module number. The test with count() keeps the [] operator from adding a module that no record
  // mentioned.
  for (const auto& [name, numbers] : positions) {
    for (int32_t n : numbers) out.add(decimalText(modules.count(n) ? modules[n].deviceKind : 0));
    for (size_t k = numbers.size(); k < size_t(kModulesPerPosition); ++k) out.add(u"0");
  }
  zeroBlocks(unusedPositions);
  // The place in the table is the module number itself, so a module that is not used needs its
  // empty line to hold the place.
  for (int32_t m = 1; m <= kTableLines; ++m) {
    auto found = modules.find(m);
    if (found == modules.end() || !found->second.used) {
      out.empty(1);
      continue;
    }
    // A module that is used but has no lockout letter holds 0, and the maximum turns that into A.
    const char16_t letter = std::max(found->second.lockout, u'A');
    out.add(std::u16string(1, letter));
  }
  // Headings and coordinates of the positions the show has.
  std::vector<Vey_exportShowApi::Position> placed;
  // Without a show the list stays empty, and each position gets 0 in all four columns.
  if (run.show) placed = run.show->representedPositions();
  // Compares symbols by pointer, which is why position keys that were not symbols were interned
  // above. The result points into placed, which must stay unchanged while it is used.
  const auto placeOf = [&](U_symbol* name) -> const Vey_exportShowApi::Position* {
    for (const auto& p : placed)
      if (p.name == name) return &p;
    return nullptr;
  };
  // Halves go towards the greater number: 2.5 gives 3 and -2.5 gives -2.
  const auto roundedHalfUp = [](double x) { return decimalText(int64_t(std::floor(x + 0.5))); };
  // The columns are four tables one after another, not side by side: headings, then x, y and z,
  // each filled up to 1000 lines.
  for (int column = 0; column < 4; ++column) {
    for (const auto& [name, numbers] : positions) {
      const Vey_exportShowApi::Position* p = placeOf(name);
      double value = 0;
      if (p && column == 0) {
        double heading = 0, pitch = 0, roll = 0;
        // All three angles come back from the conversion, but only the heading is written.
        U_math::hprDegreesFromQuaternion(p->rotation, heading, pitch, roll);
        value = U_math::wrapDegrees360(heading);
      } else if (p) {
        // Coordinates are scaled by 1000 before rounding, so 1.25 is written 1250.
        value = (column == 1 ? p->x : column == 2 ? p->y : p->z) * 1000;
      }
      // A value that is not finite is written as 0, because converting it to an integer is
      // undefined.
      out.add(std::isfinite(value) ? roundedHalfUp(value) : u"0");
    }
    out.empty(unusedPositions);
  }
  // A fixed number of empty lines closes the file, whatever the show holds.
  out.empty(kTrailingLines);
  run.lines.push_back(std::move(text));
}
