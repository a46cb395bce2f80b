// Pin buckets (see vey_pin_buckets.h): the buckets of rows, the
// slat-adjusted pins and the DMX buckets.
#include "app/export/vey_pin_buckets.h"

#include <string>
#include <vector>

#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "app/export/vey_export_rows.h"
#include "app/export/vey_export_stages.h"
#include "u/array/u_array.h"
#include "u/value/u_intern_shortcuts.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

const char16_t* textAt(U_map* map, U_symbol* key) { return map ? map->wcsAtKey(key) : nullptr; }

// A failed lookup comes back as null, so a caller either tests the part or passes it straight to
// intOr, which accepts null.
U_map* partOf(U_map* row, U_map* partNumbers) {
  U_map* part = nullptr;
  return Vey_functions::partRowOfRow(&part, row, partNumbers) == Ok ? part : nullptr;
}

// The fallback also covers a null map, which lets callers chain lookups such as a part's delay or
// a position's channel base without testing each step.
int32_t intOr(U_map* map, U_symbol* key, int32_t fallback) {
  int32_t v = fallback;
  if (map) map->intAtKeyPermissive(key, &v);
  return v;
}

// A value for a key that holds no array is dropped without notice. The lists newPinBucket makes
// must therefore exist before any row is added.
void pushAt(U_map* bucket, U_symbol* key, const U_val& value) {
  if (U_array* list = bucket->arrayAtKey(key)) list->push(value);
}

// Keeps the smallest time of the bucket's rows at the key, the row that gave
// it (the first of equal ones), and whether the rows disagree.
void keepSmallestTime(U_map* bucket, U_map* row, int32_t time, U_symbol* key, U_symbol* rowKey, U_symbol* flagKey) {
  // No readable time at the key means this is the bucket's first row, which sets time and row
  // together and cannot disagree with anything.
  int32_t held = 0;
  if (bucket->intAtKeyPermissive(key, &held) != Ok) {
    bucket->setAtKey(key, U_val(time));
    bucket->setAtKey(rowKey, U_val(true, row));
    return;
  }
  // Equal times leave before the flag is set, so the first row stays. With times 500, 300 and 300,
  // the second row replaces the first and sets the flag, and the third changes nothing.
  if (held == time) return;
  // The flag is set whether the new time is earlier or later, and nothing here clears it again, so
  // a later agreeing row cannot hide a conflict.
  bucket->setAtKey(flagKey, U_val(true));
  if (time < held) {
    bucket->setAtKey(key, U_val(time));
    bucket->setAtKey(rowKey, U_val(true, row));
  }
}

// The row's devices: its numDevices (1 when absent) and those of the chain's
// followers.
int32_t devicesOfRow(U_map* row, U_map* chainFollowers) {
  // A leader with 2 devices and two followers, one with 1 and one without a count, gives 2 + 1 + 1
  // = 4.
  int32_t devices = intOr(row, S::numDevices.get(), 1);
  int32_t chainRef = 0;
  // Without a follower map, or for a row outside any chain, only the row's own devices count.
  if (!chainFollowers || row->intAtKeyPermissive(S::chainRef.get(), &chainRef) != Ok) return devices;
  U_array* followers = chainFollowers->arrayAtKey(chainRef);
  for (uint32_t i = 0; followers && i < followers->length(); ++i) {
    U_map* follower = nullptr;
    if (followers->getMapAtIndex(i, &follower) == Ok) devices += intOr(follower, S::numDevices.get(), 1);
  }
  return devices;
}

// Symbols are compared by pointer. A null symbol never matches, so a row without a module type is
// not taken for a listed one.
bool holdsSymbol(U_array* list, U_symbol* symbol) {
  for (uint32_t i = 0; symbol && list && i < list->length(); ++i) {
    U_symbol* s = nullptr;
    if (list->getSymbolAtIndex(i, &s) == Ok && s == symbol) return true;
  }
  return false;
}

}  // namespace

namespace Vey_pinBuckets {

// The lists start empty but present, because pushAt only adds to existing arrays. The time keys
// are left out on purpose of the logic in keepSmallestTime, which takes a missing time as the sign
// of a first row.
U_val newPinBucket() {
  U_val bucket = U_val::newMap();
  for (U_symbol* key :
       {S::bucketSizes.get(), S::bucketUniquePositions.get(), S::bucketRailAddresses.get(), S::bucketPinAddresses.get(),
        S::bucketAdjustedPinAddresses.get(), S::bucketDescriptions.get(), S::bucketVdl.get(), S::bucketPartTypes.get(),
        S::bucketCustomPartFields.get(), S::bucketModuleTypes.get(), S::bucketEvents.get()})
    bucket.setAtKey(key, U_val::newArray());
  bucket.setAtKey(S::bucketNumDevices.get(), U_val(0));
  return bucket;
}

int32_t firingTimeOfRow(U_map* row, U_map* partNumbers) {
  // A chain's followers were set aside before the buckets are made, so a
  // chained row here leads its chain, and the chain fires at the leader's
  // time less its part's delay, as the script table shows it. The row is the
  // stored one: a delay it held before it was chained is not the chain's.
  int32_t chain = 0;
  const bool chained = row && row->intAtKeyPermissive(S::chainRef.get(), &chain) == Ok;
  int32_t time = 0;
  Vey_functions::fireTimeFromActionTime(&time, row, intOr(partOf(row, partNumbers), S::internalDelay.get(), 0),
                                        chained);
  return time;
}

// Adds one row to the bucket's lists, running device count and smallest times. A row lacking a
// field adds nothing to that field's list, so the lists may differ in length and must not be
// matched up by index.
int addEventToBucket(const Vey_exportRun& run, U_map* bucket, U_map* row, U_map* chainFollowers, U_symbol* pinKey) {
  if (!bucket || !row) return Ok;
  U_symbol* defaultModuleType = run.defaultModuleType;
  U_map* partNumbers = run.partNumbers;
  pushAt(bucket, S::bucketEvents.get(), U_val(true, row));
  // DMX buckets are filled with a null pin key and so carry no signature.
  if (pinKey) bucket->setAtKey(S::bucketNonDmxAddressSignature.get(), U_val(pinKey));
  // Positions are kept once each, compared by deep equality, whereas rails, pins and module types
  // below are pushed for every row, repeats included.
  if (row->containsKey(S::position.get())) {
    U_val position = row->valAtKey(S::position.get());
    U_array* positions = bucket->arrayAtKey(S::bucketUniquePositions.get());
    bool seen = false;
    for (uint32_t i = 0; positions && i < positions->length() && !seen; ++i)
      seen = U_val::equalDeep(positions->valAtIndex(i), position);
    if (!seen) pushAt(bucket, S::bucketUniquePositions.get(), position);
  }
  if (row->containsKey(S::railAddress.get()))
    pushAt(bucket, S::bucketRailAddresses.get(), row->valAtKey(S::railAddress.get()));
  if (row->containsKey(S::pinAddress.get())) {
    // The plain pin is pushed before adjustedPinAddress may overwrite the local value. When no
    // adjustment applies the value is untouched, so the adjusted list receives the plain pin and
    // both lists grow together.
    U_val pin = row->valAtKey(S::pinAddress.get());
    pushAt(bucket, S::bucketPinAddresses.get(), pin);
    adjustedPinAddress(run, &pin, row);
    pushAt(bucket, S::bucketAdjustedPinAddresses.get(), pin);
  }
  if (U_symbol* type = Vey_exportRows::moduleTypeOfRow(row, defaultModuleType))
    pushAt(bucket, S::bucketModuleTypes.get(), U_val(type));
  // A row whose action time cannot be read takes part with time 0.
  keepSmallestTime(bucket, row, intOr(row, S::actionTime.get(), 0), S::bucketActionTime.get(),
                   S::bucketEventForBucketActionTime.get(), S::bucketHasMultipleActionTimes.get());
  // Only this row's total is added to the running count: a bucket at 3 that receives a leader
  // whose chain totals 2 ends at 5.
  bucket->setAtKey(S::bucketNumDevices.get(),
                   U_val(intOr(bucket, S::bucketNumDevices.get(), 0) + devicesOfRow(row, chainFollowers)));
  if (U_map* part = partOf(row, partNumbers)) {
    const std::pair<U_symbol*, U_symbol*> partValues[] = {
        {S::size.get(), S::bucketSizes.get()},
        {S::description.get(), S::bucketDescriptions.get()},
        {S::vdl.get(), S::bucketVdl.get()},
        {S::partType.get(), S::bucketPartTypes.get()},
        {S::customPartField.get(), S::bucketCustomPartFields.get()},
    };
    for (const auto& [partKey, bucketKey] : partValues)
      if (part->containsKey(partKey)) pushAt(bucket, bucketKey, part->valAtKey(partKey));
  }
  keepSmallestTime(bucket, row, firingTimeOfRow(row, partNumbers), S::bucketEventTime.get(),
                   S::bucketEventForBucketEventTime.get(), S::bucketHasMultipleEventTimes.get());
  // The first row that has a track decides it; later rows with another track do not replace it.
  if (U_symbol* track = row->symbolAtKey(S::track.get()); track && !bucket->containsKey(S::bucketFirstTrack.get()))
    bucket->setAtKey(S::bucketFirstTrack.get(), U_val(track));
  return Ok;
}

// Groups rows by pin, or by pin and firing time, then gathers time conflicts from the flags
// keepSmallestTime left on the buckets. Any other kind yields an empty array. Buckets come out in
// the order their first rows were met.
U_val bucketEventsByPin(const Vey_exportRun& run, U_array* rows, U_array* problems, bool reportEventTimes,
                        bool reportEffectTimes, int kind, U_map* chainFollowers) {
  Vey_exportShowApi* show = run.show;
  U_symbol* defaultModuleType = run.defaultModuleType;
  U_map* partNumbers = run.partNumbers;
  const int32_t mode = run.mode;
  U_val byKey = U_val::newMap();
  std::vector<U_map*> order;
  for (uint32_t i = 0; rows && (kind == ByPin || kind == ByPinAndTime) && i < rows->length(); ++i) {
    U_map* row = nullptr;
    if (rows->getMapAtIndex(i, &row) != Ok) continue;
    U_symbol* type = Vey_exportRows::moduleTypeOfRow(row, defaultModuleType);
    U_symbol* pinKey = nullptr;
    // A row whose address gives no pin key joins no bucket, and no problem is pushed for it here.
    if (run.catalogue->pinKeyOfAddress(&pinKey, run.customModuleRailAddressTemplate, defaultModuleType, type,
                                       textAt(row, S::railAddress.get()), textAt(row, S::pinAddress.get())) != Ok ||
        !pinKey)
      continue;
    // With ByPinAndTime, one pin firing at 1000 and at 2000 gets two buckets; with ByPin it gets
    // one, flagged for multiple event times. As the time in the key is the one addEventToBucket
    // compares, event times cannot conflict within a ByPinAndTime bucket, though effect times
    // still may.
    U_symbol* key = kind == ByPin ? pinKey
                                  : U::internSymbolFormat(u"~p##~d", U_val(pinKey->name_),
                                                          U_val(firingTimeOfRow(row, partNumbers)));
    U_map* bucket = byKey.getMapZ()->mapAtKey(key);
    if (!bucket) {
      U_val made = newPinBucket();
      bucket = made.getMapZ();
      byKey.setAtKey(key, made);
      // The vector records first-met order and holds plain pointers, so byKey must outlive the
      // loops that use it.
      order.push_back(bucket);
    }
    addEventToBucket(run, bucket, row, chainFollowers, pinKey);
  }

  // Buckets whose rows disagree on a time: their rows counted, the row of
  // the earliest such bucket kept.
  struct Conflicts {
    int32_t count = 0;
    U_map* row = nullptr;
    int32_t time = 0;
  };
  Conflicts eventTimes, effectTimes;
  auto note = [show](Conflicts& c, U_map* bucket, U_symbol* timeKey, U_symbol* rowKey, bool select) {
    U_array* events = bucket->arrayAtKey(S::bucketEvents.get());
    const int32_t time = intOr(bucket, timeKey, 0);
    // The count test lets the first conflicting bucket in whatever its time, since the initial 0
    // would otherwise beat every positive time. Buckets at 3000 and then 1200 leave the row of the
    // 1200 one; on a tie the earlier bucket stays.
    if (c.count == 0 || time < c.time) {
      c.row = bucket->mapAtKey(rowKey);
      c.time = time;
    }
    // All rows of the bucket count, not just the odd ones out: times 100, 100 and 200 add 3.
    c.count += events ? int32_t(events->length()) : 0;
    // Selecting rows in the show depends on the export mode alone, so it happens even when the
    // matching report flag is off.
    if (select && show && events) show->setRowsSelected(events, true);
  };
  U_val buckets = U_val::newArray();
  for (U_map* bucket : order) {
    buckets.push(U_val(true, bucket));
    if (bucket->boolAtKey(S::bucketHasMultipleEventTimes.get()))
      note(eventTimes, bucket, S::bucketEventTime.get(), S::bucketEventForBucketEventTime.get(),
           mode == ExportModeEventTimeConflicts);
    if (bucket->boolAtKey(S::bucketHasMultipleActionTimes.get()))
      note(effectTimes, bucket, S::bucketActionTime.get(), S::bucketEventForBucketActionTime.get(),
           mode == ExportModeEffectTimeConflicts);
  }
  // However many buckets conflict, one message is pushed for each kind of time, with the total row
  // count and the earliest bucket's row.
  if (problems && reportEventTimes && eventTimes.count > 0)
    problems->push(
        Vey_exportRows::eventMessage(show, u"||Multiple event times on same pin", eventTimes.count, eventTimes.row));
  if (problems && reportEffectTimes && effectTimes.count > 0)
    problems->push(
        Vey_exportRows::eventMessage(show, u"||Multiple effect times on same pin", effectTimes.count, effectTimes.row));
  return buckets;
}

// ---- Slat-adjusted pins and DMX buckets ------------------------------------------------------

int adjustedPinAddress(const Vey_exportRun& run, U_val* out, U_map* row) {
  // Folds the slat part of the rail into the pin number. Every path that returns 1 leaves the
  // output as it was, and addEventToBucket relies on this to fall back to the plain pin.
  Vey_exportCatalogueApi* catalogue = run.catalogue;
  U_symbol* defaultModuleType = run.defaultModuleType;
  U_symbol* type = Vey_exportRows::moduleTypeOfRow(row, defaultModuleType);
  if (!type) return 1;
  U_symbol* controller = catalogue->controllerTypeOfModuleType(type, run.customModuleControllerType);
  U_map* info = catalogue->controllerInfo(controller);
  // A controller with module types that support addressed slats keeps its pins unadjusted, as does
  // a type whose controller has no info.
  if (!info || info->boolAtKey(S::someModuleTypesSupportAddressedSlats.get())) return 1;
  const char16_t* railText = textAt(row, S::railAddress.get());
  const char16_t* pinText = textAt(row, S::pinAddress.get());
  uint32_t rail = 0;
  int32_t pin = 0;
  const char16_t* templateText = nullptr;
  if (!railText || !pinText ||
      catalogue->readRailAndPinAddress(run.customModuleRailAddressTemplate, defaultModuleType, type, railText, pinText,
                                       &rail, &pin, &templateText) != Ok ||
      !templateText || !Vey_functions::templateHasSlatPart(templateText))
    return 1;
  const int32_t pinsPerRail = Vey_firingCatalogue::numPinsPerRailFromRat(templateText);
  if (pinsPerRail <= 0) return 1;
  // The last two decimal digits of the rail are the slat. Rail 1203 with 32 pins per rail and pin
  // 5 gives 32 * 3 + 5 = 101. The 64-bit product cannot wrap before the range test below.
  const int64_t adjusted = int64_t(pinsPerRail) * (rail % 100) + pin;
  if (adjusted > INT32_MAX) return 1;
  const std::u16string text = Vey_functions::formatPinNumber(int32_t(adjusted), templateText);
  *out = U_val::newText(text.c_str(), int(text.size()));
  return Ok;
}

int addDmxBuckets(const Vey_exportRun& run, bool customCountsAsDmx, U_array* buckets, U_array* dmxModuleTypes,
                  U_map* positions, int32_t minimumDurationMs) {
  // The length is taken before the loop because new DMX buckets are appended to the same array.
  // They hold the same DMX rows, so visiting them too would expand them again without end.
  const uint32_t present = buckets ? buckets->length() : 0;
  for (uint32_t i = 0; i < present; ++i) {
    U_map* bucket = nullptr;
    if (buckets->getMapAtIndex(i, &bucket) == Ok)
      addDmxBucketsOfBucket(run, buckets, bucket, customCountsAsDmx, dmxModuleTypes, positions, minimumDurationMs);
  }
  return Ok;
}

// Turns each DMX row's patch into one bucket per channel value and appends it to the output; the
// source bucket is only read. Rows of other module types, or with no patch, add nothing.
int addDmxBucketsOfBucket(const Vey_exportRun& run, U_array* outBuckets, U_map* bucket, bool customCountsAsDmx,
                          U_array* dmxModuleTypes, U_map* positions, int32_t minimumDurationMs) {
  U_symbol* defaultModuleType = run.defaultModuleType;
  U_map* partNumbers = run.partNumbers;
  U_array* rows = bucket ? bucket->arrayAtKey(S::bucketEvents.get()) : nullptr;
  // This is the smallest action time in the source bucket, not each row's own, and it is used only
  // for end values. Begin values keep the times addEventToBucket takes from the row.
  const int32_t start = intOr(bucket, S::bucketActionTime.get(), 0);
  for (uint32_t r = 0; outBuckets && rows && r < rows->length(); ++r) {
    U_map* row = nullptr;
    if (rows->getMapAtIndex(r, &row) != Ok) continue;
    U_symbol* type = Vey_exportRows::moduleTypeOfRow(row, defaultModuleType);
    if (!holdsSymbol(dmxModuleTypes, type) && !(customCountsAsDmx && type == S::custom_module.get())) continue;
    U_map* part = partOf(row, partNumbers);
    U_array* patch = part ? part->arrayAtKey(S::dmxPatch.get()) : nullptr;
    if (!patch || patch->length() == 0) continue;
    int32_t duration = intOr(row, S::duration.get(), 0);
    // Short or missing durations are raised to the minimum: 0 with a minimum of 100 becomes 100.
    if (duration < minimumDurationMs) duration = minimumDurationMs;
    U_map* position = positions && row->containsKey(S::position.get())
                          ? positions->mapAtKey(row->valAtKey(S::position.get()))
                          : nullptr;
    // A row without a known position, or a position without a base, uses its patch channels as
    // they stand.
    const int32_t base = intOr(position, S::dmxChannelBase.get(), 0);

    auto add = [&](int32_t channel, int32_t value, bool atEnd) {
      U_val made = newPinBucket();
      U_map* dmx = made.getMapZ();
      // No chain followers are passed, so the device count covers this row alone.
      addEventToBucket(run, dmx, row, nullptr, nullptr);
      // End values replace the row's own times after the row is added, so the order matters. A
      // start of 2000 and a duration of 500 put both action and event time at 2500, with no part
      // delay taken off.
      if (atEnd) {
        const int32_t end = start + duration;
        dmx->setAtKey(S::bucketActionTime.get(), U_val(end));
        dmx->setAtKey(S::bucketEventTime.get(), U_val(end));
        dmx->setAtKey(S::bucketEventForBucketActionTime.get(), U_val(true, row));
        dmx->setAtKey(S::bucketEventForBucketEventTime.get(), U_val(true, row));
        dmx->setAtKey(S::bucketHasMultipleEventTimes.get(), U_val(false));
      }
      dmx->setAtKey(S::bucketDmxChannel.get(), U_val(base + channel));
      dmx->setAtKey(S::bucketDmxValue.get(), U_val(value));
      outBuckets->push(made);
    };
    // The first element names the patch kind and so the group size: channel, begin and end value,
    // or channel and one value. Any other kind gives width 0 and skips the loop.
    U_symbol* kind = nullptr;
    patch->getSymbolAtIndex(0, &kind);
    const uint32_t width = kind == S::simpleBeginEndPatch.get()                                   ? 3
                           : kind == S::simpleBeginPatch.get() || kind == S::simpleEndPatch.get() ? 2
                                                                                                  : 0;
    // Groups start after the kind, and an incomplete last group is ignored. With width 3 and
    // length 8, groups start at 1 and 4, and the element at 7 is left over.
    for (uint32_t i = 1; width && i + width <= patch->length(); i += width) {
      int32_t v[3] = {0, 0, 0};
      bool integers = true;
      for (uint32_t k = 0; k < width; ++k) {
        U_val element = patch->valAtIndex(i + k);
        integers = integers && element.isInt();
        if (element.isInt()) v[k] = element.getIntZ();
      }
      // One element that is not an integer drops its whole group, while the groups after it are
      // still read.
      if (!integers) continue;
      if (kind == S::simpleBeginEndPatch.get()) {
        // A group of 4, 255, 0 makes two buckets on channel base + 4: value 255 at the row's time
        // and value 0 at the end.
        add(v[0], v[1], false);
        add(v[0], v[2], true);
      } else {
        add(v[0], v[1], kind == S::simpleEndPatch.get());
      }
    }
  }
  return Ok;
}

}  // namespace Vey_pinBuckets
