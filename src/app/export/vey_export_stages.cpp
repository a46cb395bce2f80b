// The stages every exporter runs on its rows and buckets before it writes
// lines: validation of the rows, rounding of times to the controller's time
// unit, and separation of times that lie too close together; and the common
// stages in their order (see vey_export_stages.h).
#include "app/export/vey_export_stages.h"

#include <algorithm>
#include <map>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/export/vey_firing_checks.h"
#include "app/export/vey_pin_buckets.h"
#include "app/export/vey_simple_exporter_api.h"
#include "app/show/vey_show_functions.h"
#include "k/files/k_file.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// Turns script rows into timed buckets and an export result, one stage after another, with
// Vey_exportRun carrying the state between them. Rows are filtered first, then grouped into
// buckets; bucket times are then rewritten in place from milliseconds to counts of the
// controller's time unit, so later stages read the same keys in another unit.
// Vey_stagedExporter::runStages fixes the order and stops early for the check modes, while
// exportUniverse resets the run before it and builds status, summary and text after it. Problems
// gather in one array along the way.
const char16_t* textAt(U_map* map, U_symbol* key) { return map ? map->wcsAtKey(key) : nullptr; }

// Sorts an array of maps in place by the int at the key (stable).
void sortByIntKey(U_array* array, U_symbol* key) {
  std::vector<U_val> items;
  for (uint32_t i = 0; array && i < array->length(); ++i) items.push_back(array->valAtIndex(i));
  // Stability matters: buckets or rows with equal times keep the order they came in, so the output
  // does not shuffle from run to run.
  std::stable_sort(items.begin(), items.end(), [key](const U_val& a, const U_val& b) {
    return intAt(a.isMap() ? a.getMapZ() : nullptr, key) < intAt(b.isMap() ? b.getMapZ() : nullptr, key);
  });
  for (uint32_t i = 0; i < items.size(); ++i) array->setAtIndex(i, items[i]);
}

bool holdsSymbol(U_array* list, U_symbol* symbol) {
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_symbol* s = nullptr;
    if (list->getSymbolAtIndex(i, &s) == Ok && s == symbol) return true;
  }
  return false;
}

// One class of rows the validation leaves out: its count and first row.
struct Rejected {
  // The rows are held as bare pointers and are still used after validateEvents has shortened its
  // array, so something else must keep them alive. As the rows are added in actionTime order,
  // first is the earliest one, and the message names its time.
  int32_t count = 0;
  U_map* first = nullptr;
  std::vector<U_map*> rows;
  void add(U_map* row) {
    if (count++ == 0) first = row;
    rows.push_back(row);
  }
};

int64_t unitCount(int32_t ms, int unit) {
  int64_t count = 0;
  Vey_showFunctions::msToTimeUnitCount(&count, ms, unit);
  return count;
}

// A bucket remembers one row for its event time and one for its action time; this picks the row
// that goes with the time being changed. Any key but bucketEventTime gives the action time's row.
U_symbol* eventRowKey(U_symbol* timeKey) {
  return timeKey == S::bucketEventTime.get() ? S::bucketEventForBucketEventTime.get()
                                             : S::bucketEventForBucketActionTime.get();
}

}  // namespace

namespace Vey_exportStages {

// Sorts rows by actionTime and filters them in place, so the caller's array changes. Each row ends
// in exactly one place: chain follower, empty event, invalid module type, invalid address or kept,
// tested in that order. A row with neither a part number nor a valid type is therefore counted
// once, as empty. With null rows the outputs are left untouched.
int validateEvents(const Vey_exportRun& run, U_array* rows, U_array* acceptedModuleTypes, U_symbol* exporterController,
                   U_array* messages, U_array* incompatibleClasses, U_val* outChainFollowers,
                   U_val* outUnreadableAddresses, int32_t* outLeftOut) {
  if (!rows) return Ok;
  Vey_exportShowApi* show = run.show;
  const char16_t* customModuleRailAddressTemplate = run.customModuleRailAddressTemplate;
  U_symbol* customModuleControllerType = run.customModuleControllerType;
  U_symbol* defaultModuleType = run.defaultModuleType;
  const int32_t mode = run.mode;
  // A chain is the rows that share a chainRef; its first row by actionTime
  // (then sid) leads it and the others follow.
  U_val leaders(false, Vey_functions::newChainLeaderSidMap(rows));
  sortByIntKey(rows, S::actionTime.get());
  U_val followers = U_val::newMap();
  Rejected invalidModuleType, invalidAddress, emptyEvent;
  std::vector<U_val> kept;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = mapAt(rows, i);
    if (!row) continue;
    int32_t sid = 0, leader = 0;
    // A leader maps to its own sid and goes on to the checks below. Followers skip those checks,
    // are not counted as left out, and are handed back in lists keyed by chainRef.
    if (row->intAtKeyPermissive(S::sid.get(), &sid) == Ok &&
        leaders.getMapZ()->intAtKeyPermissive(sid, &leader) == Ok && leader != sid) {
      int32_t chainRef = intAt(row, S::chainRef.get());
      U_val list = followers.getOrSetAtKey(U_val(chainRef), U_val::newArray());
      list.push(U_val(true, row));
      continue;
    }
    U_symbol* type = Vey_exportRows::moduleTypeOfRow(row, defaultModuleType);
    bool typeInvalid = !type;
    // A custom module is judged by its controller, not by the accepted list: the run's custom
    // controller must be the exporter's own.
    if (type == S::custom_module.get()) typeInvalid = customModuleControllerType != exporterController;
    else if (type) typeInvalid = !holdsSymbol(acceptedModuleTypes, type);
    if (!row->containsKey(S::partNumber.get())) {
      emptyEvent.add(row);
      continue;
    }
    if (typeInvalid) {
      invalidModuleType.add(row);
      continue;
    }
    U_symbol* pinKey = nullptr;
    // The address is read under the row's type, so this comes after the type test; an address
    // under a type that is not accepted is never reported as a second problem.
    if (run.catalogue->pinKeyOfAddress(&pinKey, customModuleRailAddressTemplate, defaultModuleType, type,
                                       textAt(row, S::railAddress.get()), textAt(row, S::pinAddress.get())) != Ok ||
        !pinKey) {
      invalidAddress.add(row);
      continue;
    }
    kept.push_back(U_val(true, row));
  }
  // There are never more kept rows than rows, so writing from the front stays within the array;
  // setLength then cuts off the leftovers.
  for (uint32_t i = 0; i < kept.size(); ++i) rows->setAtIndex(i, kept[i]);
  rows->setLength(uint32_t(kept.size()));

  if (show) {
    // Each row-check mode selects the rows of its own class in the script table; every other mode
    // selects nothing.
    const Rejected* selected = mode == ExportModeInvalidModuleTypes   ? &invalidModuleType
                               : mode == ExportModeInvalidAddresses   ? &invalidAddress
                               : mode == ExportModeMissingPartNumbers ? &emptyEvent
                                                                      : nullptr;
    for (U_map* row : selected ? selected->rows : std::vector<U_map*>()) show->setRowSelected(row, true);
  }
  // These modes ask about times only, so row problems would drown their answer; the rows are
  // filtered all the same.
  const bool silent =
      mode == ExportModeEventTimeConflicts || mode == ExportModeEffectTimeConflicts || mode == ExportModeUnalignedTimes;
  if (messages && !silent) {
    auto report = [&](const Rejected& r, const char16_t* message) {
      if (r.count > 0) messages->push(Vey_exportRows::eventMessage(show, message, r.count, r.first));
    };
    // When the caller takes the list of unreadable addresses, it does the reporting itself, and a
    // summary message here would repeat it.
    if (mode != ExportModeInvalidModuleTypes && mode != ExportModeMissingPartNumbers && !outUnreadableAddresses)
      report(invalidAddress, u"||Invalid address");
    if (mode != ExportModeInvalidAddresses && mode != ExportModeMissingPartNumbers)
      report(invalidModuleType, u"||Invalid module type");
    if (incompatibleClasses) {
      int32_t count = 0;
      U_val first;
      // Runs on the shortened array, so rows already rejected for type or address cannot add a
      // conflict.
      Vey_exportRows::countIncompatibleModuleTypes(&count, &first, rows, incompatibleClasses, defaultModuleType);
      if (count > 0)
        messages->push(Vey_exportRows::eventMessage(show, u"||Module or slat type incompatible with others", count,
                                                    first.isMap() ? first.getMapZ() : nullptr));
    }
    if (mode != ExportModeInvalidModuleTypes && mode != ExportModeInvalidAddresses)
      report(emptyEvent, u"||Empty event");
  }
  if (outChainFollowers) *outChainFollowers = followers;
  if (outUnreadableAddresses) {
    *outUnreadableAddresses = U_val::newArray();
    for (U_map* row : invalidAddress.rows) outUnreadableAddresses->push(U_val(true, row));
  }
  // Unreadable addresses count only when they are not handed over. With 2 empty events, 1 bad type
  // and 3 bad addresses the result is 6 without the list and 3 with it.
  if (outLeftOut)
    *outLeftOut = emptyEvent.count + invalidModuleType.count + (outUnreadableAddresses ? 0 : invalidAddress.count);
  return Ok;
}

// Replaces the milliseconds under timeKey, and under secondKey if given, with unit counts that
// include the run's offset. It must run once per set of buckets: a second pass would take the
// counts for milliseconds. Rows are reported as rounded when their count does not convert back to
// the exact shifted time.
int roundBucketTimes(const Vey_exportRun& run, U_array* buckets, U_symbol* timeKey, U_symbol* secondKey, int timeUnit,
                     U_array* messages, int collisionMode) {
  if (!buckets) return Ok;
  Vey_exportShowApi* show = run.show;
  const int32_t offsetMs = run.offsetMs;
  const int32_t mode = run.mode;
  // The collision step below compares each bucket with the one before it, which needs ascending
  // times.
  sortByIntKey(buckets, timeKey);
  int32_t roundedRows = 0;
  U_map* roundedRow = nullptr;
  int32_t roundedMs = 0;
  U_map* previous = nullptr;
  int64_t previousShifted = 0, previousCount = 0;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    const int32_t t = intAt(bucket, timeKey);
    // Added in 64 bits, so offset plus time cannot overflow before it is clamped to 0..INT32_MAX.
    // An offset of -500 with a time of 300 gives -200 and becomes 0.
    int64_t shifted = int64_t(offsetMs) + t;
    if (shifted < 0) shifted = 0;
    if (shifted > INT32_MAX) shifted = INT32_MAX;
    const int64_t d = unitCount(int32_t(shifted), timeUnit);
    U_array* rails = bucket->arrayAtKey(S::bucketRailAddresses.get());
    const char16_t* rail = rails && rails->length() ? rails->wcsAtIndexZ(0) : nullptr;
    // Decides whether two neighbouring buckets must not share a count: in mode 1 always, in mode 2
    // when the text before the first '-' of their first rails matches ("12-3" and "12-4" both give
    // "12"), in mode 3 when the whole rail texts match. Other values keep no buckets apart, and in
    // modes 2 and 3 a missing rail matches nothing.
    bool sameGroup = false;
    if (previous) {
      U_array* previousRails = previous->arrayAtKey(S::bucketRailAddresses.get());
      const char16_t* previousRail = previousRails && previousRails->length() ? previousRails->wcsAtIndexZ(0) : nullptr;
      auto moduleOf = [](const char16_t* text) {
        std::u16string s = text ? text : u"";
        return s.substr(0, s.find(u'-'));
      };
      if (collisionMode == 1) sameGroup = true;
      else if (collisionMode == 2) sameGroup = rail && previousRail && moduleOf(rail) == moduleOf(previousRail);
      else if (collisionMode == 3) sameGroup = rail && previousRail && std::u16string_view(rail) == previousRail;
    }
    // Within a group, equal times keep equal counts and different times get different ones. If
    // 1010 and 1020 ms both count as 10, the first gets 10 and the second 11; another bucket at
    // 1020 gets 11 too, and a later time that counts as 11 is pushed on to 12.
    int64_t a = d;
    if (previous && sameGroup)
      a = shifted == previousShifted ? previousCount : d > previousCount ? d : previousCount + 1;
    int64_t back = 0;
    Vey_showFunctions::timeUnitCountToMs(&back, int32_t(a), timeUnit);
    // Compared with the sum before clamping, so a time pulled up to 0 or pushed on by a collision
    // counts as rounded too, not just one that falls between two units.
    if (back != int64_t(offsetMs) + t) {
      U_array* events = bucket->arrayAtKey(S::bucketEvents.get());
      // The message counts events, not buckets, so a bucket with three events adds 3.
      roundedRows += events ? int32_t(events->length()) : 0;
      if (!roundedRow) {
        roundedRow = bucket->mapAtKey(eventRowKey(timeKey));
        // The bucket's own time before offset and rounding, which is the time the user sees in the
        // show.
        roundedMs = t;
      }
      if (mode == ExportModeUnalignedTimes && show && events) show->setRowsSelected(events, true);
    }
    bucket->setAtKey(timeKey, U_val(int32_t(a)));
    if (secondKey) {
      const int32_t o = intAt(bucket, secondKey);
      // The second time is placed by its distance from the first, so it moves along with any
      // offset or push. With t 1000 and o 800, the count for 200 ms is taken from a. The distance
      // is converted as a positive number and its sign applied afterwards; a result below 0
      // becomes 0.
      int64_t second = o < t ? a - unitCount(t - o, timeUnit) : a + unitCount(o - t, timeUnit);
      if (second < 0) second = 0;
      bucket->setAtKey(secondKey, U_val(int32_t(second)));
    }
    previous = bucket;
    previousShifted = shifted;
    previousCount = a;
  }
  // Each names the time that was rounded: the effect time, or the firing
  // time, which is earlier than the row's effect time by its prefire.
  if (roundedRows > 0 && messages)
    messages->push(
        timeKey == S::bucketActionTime.get()
            ? Vey_exportRows::eventMessage(show, u"||Effect time rounded to resolution", roundedRows, roundedRow)
            : Vey_exportRows::eventMessageAtTime(show, u"||Event time rounded to resolution", roundedRows, roundedMs));
  return Ok;
}

// Pushes buckets of one group later until they lie at least minimumGap apart, letting up to
// shotsPerTimeLimit buckets share a time. The gap is in the unit the key holds at the time of the
// call, and the buckets must already be in ascending order of timeKey. A gap of 0 turns the stage
// off.
int separateBucketTimes(Vey_exportShowApi* show, U_array* buckets, U_symbol* timeKey, U_symbol* secondKey,
                        int groupingMode, U_array* moduleTypes, int32_t minimumGap, int32_t shotsPerTimeLimit,
                        bool* outChanged, U_array* messages) {
  bool changed = false;
  if (minimumGap == 0 || !buckets) {
    if (outChanged) *outChanged = false;
    return Ok;
  }
  std::vector<std::pair<U_val, std::vector<U_map*>>> groups;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    // Buckets of other module types are left out of the groups altogether: they keep their times
    // and do not hold others back.
    if (moduleTypes && !holdsSymbol(moduleTypes, bucket->symbolAtKey(S::consolidatedModuleType.get()))) continue;
    // In mode 2 every bucket gets the same undefined name and so falls into one group; otherwise
    // each consolidated module has its own.
    U_val name = groupingMode == 2 ? U_val() : bucket->valAtKey(S::consolidatedModuleName.get());
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return U_val::equalDeep(g.first, name); });
    if (it == groups.end()) it = groups.insert(groups.end(), {name, {}});
    it->second.push_back(bucket);
  }
  int32_t moved = 0;
  U_map* movedRow = nullptr;
  int32_t movedRowTime = 0;
  for (auto& [name, members] : groups) {
    // p is the previous bucket's original time, q the time last given out, k how many more buckets
    // share q. With gap 5 and limit 2, the times 10, 10, 10, 12, 30 become 10, 10, 15, 20, 30: the
    // third exceeds the limit, the fourth is too close to 15, and 30 is far enough to stay.
    int32_t p = 0, q = 0, k = 0;
    for (size_t i = 0; i < members.size(); ++i) {
      U_map* bucket = members[i];
      const int32_t t = intAt(bucket, timeKey);
      if (i == 0) {
        q = t;
        k = 0;
      } else if (t == p && k + 1 < shotsPerTimeLimit) {
        // Tested against the original time p, so buckets that started together stay together after
        // a push: 10, 12, 12 with gap 5 and limit 2 become 10, 15, 15.
        ++k;
      } else if (t - q >= minimumGap) {
        if (t != q) k = 0;
        q = t;
      } else {
        q += minimumGap;
        k = 0;
        changed = true;
      }
      if (q != t) {
        ++moved;
        // Groups are walked one after another, so the earliest new time is searched across all of
        // them to choose the row the message names.
        if (!movedRow || q < movedRowTime) {
          movedRow = bucket->mapAtKey(eventRowKey(timeKey));
          movedRowTime = q;
        }
      }
      bucket->setAtKey(timeKey, U_val(q));
      // Shifted by the same amount, which keeps the distance between the two times.
      if (secondKey && q != t) bucket->setAtKey(secondKey, U_val(intAt(bucket, secondKey) + (q - t)));
      p = t;
    }
  }
  if (moved > 0 && messages)
    messages->push(Vey_exportRows::eventMessage(show,
                                                groupingMode == 2
                                                    ? u"||Times slightly separated because too close together"
                                                    : u"||Times slightly separated because shots-on-module limitation",
                                                moved, movedRow));
  if (outChanged) *outChanged = changed;
  // A pushed bucket may now lie behind buckets of other groups, and later stages expect time
  // order.
  if (changed) sortByIntKey(buckets, timeKey);
  return Ok;
}

// Turns a bucket's counts back into milliseconds with the run's unit, so it gives real times only
// once roundTimes has stored counts under these keys. The action and event times are always
// filled; cueKey chooses what the cue time follows.
Vey_bucketTimesMs bucketTimesMs(const Vey_exportRun& run, U_map* bucket, U_symbol* cueKey) {
  Vey_bucketTimesMs times;
  times.actionMs = Vey_exportHelpers::msOfUnitCount(intAt(bucket, S::bucketActionTime.get()), run.timeUnit);
  times.eventMs = Vey_exportHelpers::msOfUnitCount(intAt(bucket, S::bucketEventTime.get()), run.timeUnit);
  times.cueMs = cueKey == S::bucketEventTime.get()
                    ? times.eventMs
                    : Vey_exportHelpers::msOfUnitCount(intAt(bucket, cueKey), run.timeUnit);
  return times;
}

// A null module type gives 1 and leaves the outputs alone. A type the catalogue does not know
// still gives Ok, with the code for a null unit and semi-auto false.
int timeUnitOfModuleType(const Vey_exportRun& run, int* outCode, bool* outSemiAuto, U_symbol* moduleType,
                         bool customModuleIsSemiAuto) {
  if (!moduleType) return 1;
  U_symbol* unit = nullptr;
  bool semiAuto = false;
  if (moduleType == S::custom_module.get()) {
    unit = run.customModuleTimeUnit;
    semiAuto = customModuleIsSemiAuto;
  } else if (U_map* info = run.catalogue->moduleTypeInfo(moduleType)) {
    unit = info->symbolAtKey(S::timeUnit.get());
    semiAuto = info->boolAtKey(S::isSemiAuto.get());
  }
  if (outCode) *outCode = Vey_exportHelpers::timeUnitCodeOfSymbol(unit);
  if (outSemiAuto) *outSemiAuto = semiAuto;
  return Ok;
}

}  // namespace Vey_exportStages

// ---- The common stages ---------------------------------------------------------------------

Vey_exportStageValues::Vey_exportStageValues() {
  // Each conflict mode turns on just its own report. Effect time conflicts also split buckets by
  // time.
  bucketing[ExportModeEventTimeConflicts] = {Vey_pinBuckets::ByPin, true, false};
  bucketing[ExportModeEffectTimeConflicts] = {Vey_pinBuckets::ByPinAndTime, false, true};
}

void Vey_exportStageValues::bucketByPinAlone() {
  // The loop covers the effect-conflict mode as well, so the line after it must come second to
  // restore that mode's own report. It relies on the modes being consecutive numbers.
  for (int mode = ExportModeExport; mode <= ExportModeUnalignedTimes; ++mode)
    bucketing[mode] = {Vey_pinBuckets::ByPin, true, false};
  bucketing[ExportModeEffectTimeConflicts] = {Vey_pinBuckets::ByPin, false, true};
}

namespace {

U_val newSymbolArray(const std::vector<U_symbol*>& symbols) {
  U_val out = U_val::newArray();
  for (U_symbol* s : symbols) out.push(U_val(s));
  return out;
}

// The modes whose whole answer comes from validate; runStages builds no buckets for them.
bool isRowCheckMode(int32_t mode) {
  return mode == ExportModeInvalidModuleTypes || mode == ExportModeInvalidAddresses ||
         mode == ExportModeMissingPartNumbers;
}

std::u16string textOf(const U_val& v) {
  const char16_t* text = v.stringOrArrayStringBuffer();
  return text ? text : u"";
}

}  // namespace

namespace Vey_exportStages {

// A null type, an unknown controller or a missing record counts as able to fire
// semi-automatically; only a record that denies it gives false.
bool controllerFiresSemiAuto(const Vey_exportRun& run, U_symbol* moduleType) {
  Vey_exportCatalogueApi* catalogue = run.catalogue;
  U_symbol* controller =
      moduleType ? catalogue->controllerTypeOfModuleType(moduleType, run.customModuleControllerType) : nullptr;
  U_map* info = controller ? catalogue->controllerInfo(controller) : nullptr;
  return !info || info->boolAtKey(S::supportsSemiAuto.get());
}

U_val sequencedGroups(Vey_exportRun& run, U_symbol* moduleType, int32_t lastTrack, bool* outWithTracks) {
  int32_t fallbacks = 0;
  U_val groups = Vey_bucketConsolidation::groupBucketsByTracks(
      run.show, run.buckets.getArrayZ(), controllerFiresSemiAuto(run, moduleType), 1, lastTrack,
      run.problems.getArrayZ(), run.mode, outWithTracks, &fallbacks);
  // Only ever sets the flag, so one refused grouping marks the whole run; exportUniverse then
  // returns a failed status instead of a text.
  if (fallbacks > 0) run.refused = true;
  return groups;
}

// Must run before validate, which reads the list. Custom modules are accepted only when the run
// has an address template for them.
void acceptModuleTypes(Vey_exportRun& run, const Vey_exportStageValues& values) {
  run.acceptedModuleTypes = newSymbolArray(values.acceptedModuleTypes);
  if (run.customModuleRailAddressTemplate) run.acceptedModuleTypes.push(U_val(S::custom_module.get()));
}

void validate(Vey_exportRun& run, const Vey_exportStageValues& values) {
  U_val classes;
  if (!values.incompatibleModuleTypes.empty()) {
    classes = U_val::newArray();
    for (const auto& group : values.incompatibleModuleTypes) classes.push(newSymbolArray(group));
  }
  // An export names every row whose address does not read (checkFiring);
  // the check modes count them.
  const bool exporting = run.mode == ExportModeExport;
  // Cleared first, so that in a check mode it stays undefined and no list of an earlier validation
  // is taken for this one.
  run.unreadableAddressRows = U_val();
  validateEvents(run, run.rows.getArrayZ(), run.acceptedModuleTypes.getArrayZ(), values.controller,
                 run.problems.getArrayZ(), classes.isArray() ? classes.getArrayZ() : nullptr, &run.chainFollowers,
                 exporting ? &run.unreadableAddressRows : nullptr, &run.rowsLeftOut);
}

void checkFiring(Vey_exportRun& run, const Vey_exportStageValues& values) {
  if (run.mode != ExportModeExport) return;
  Vey_firingChecks::checkRows(run, values,
                              run.unreadableAddressRows.isArray() ? run.unreadableAddressRows.getArrayZ() : nullptr);
}

// Takes the unit of the first row with a module type other than custom_module and looks no
// further. When there is none, or its unit gives code 0, the exporter's default applies, so
// roundTimes has a unit to work with.
void chooseTimeUnit(Vey_exportRun& run, const Vey_exportStageValues& values) {
  run.timeUnit = 0;
  U_array* rows = run.rows.getArrayZ();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_symbol* type = Vey_exportRows::moduleTypeOfRow(mapAt(rows, i), run.defaultModuleType);
    if (!type || type == S::custom_module.get()) continue;
    bool semiAuto = false;
    timeUnitOfModuleType(run, &run.timeUnit, &semiAuto, type, false);
    break;
  }
  if (run.timeUnit == 0) run.timeUnit = values.defaultTimeUnit;
}

void makeBuckets(Vey_exportRun& run, const Vey_exportStageValues& values) {
  // A mode outside 1 to 7 uses the export rule, which keeps the index within the table.
  const Vey_bucketingRule& rule = values.bucketing[run.mode >= 1 && run.mode <= 7 ? run.mode : ExportModeExport];
  run.buckets = Vey_pinBuckets::bucketEventsByPin(run, run.rows.getArrayZ(), run.problems.getArrayZ(),
                                                  rule.reportEventTimes, rule.reportEffectTimes, rule.kind,
                                                  run.chainFollowers.isMap() ? run.chainFollowers.getMapZ() : nullptr);
  // Counted before addDmxBuckets, so the buckets that stage adds are not in these numbers.
  run.bucketCount = int32_t(run.buckets.length());
  run.pinCount = run.bucketCount;
}

void addDmxBuckets(Vey_exportRun& run, const Vey_exportStageValues& values) {
  // Without DMX module types and without custom DMX modules there is nothing to add, and the
  // buckets stay as they are.
  if (values.dmxModuleTypes.empty() && !values.customModulesAreDmx) return;
  U_val dmxTypes = newSymbolArray(values.dmxModuleTypes);
  Vey_pinBuckets::addDmxBuckets(run, values.customModulesAreDmx, run.buckets.getArrayZ(), dmxTypes.getArrayZ(),
                                run.show ? run.show->positionsMap() : nullptr, values.minimumDmxDurationMs);
}

void roundTimes(Vey_exportRun& run, const Vey_exportStageValues& values) {
  roundBucketTimes(run, run.buckets.getArrayZ(), values.roundingTimeKey, values.roundingSecondKey, run.timeUnit,
                   run.problems.getArrayZ(), values.roundingCollisionMode);
}

}  // namespace Vey_exportStages

// ---- The staged exporter ------------------------------------------------------------------

U_val Vey_stagedExporter::tracks(Vey_exportRun& run) {
  // One group holding the whole bucket array, for an exporter that does not divide its events into
  // tracks.
  U_val groups = U_val::newArray();
  groups.push(run.buckets);
  return groups;
}

// Returns true when a check mode has its answer and no file text is due, false after the lines
// were written. The order is binding: validation needs the accepted types, rounding needs the time
// unit, and the lines need consolidated buckets.
bool Vey_stagedExporter::runStages(Vey_exportRun& run) {
  using namespace Vey_exportStages;
  const Vey_exportStageValues& v = values();
  acceptModuleTypes(run, v);
  validate(run, v);
  checkFiring(run, v);
  chooseTimeUnit(run, v);
  if (isRowCheckMode(run.mode)) return true;
  makeBuckets(run, v);
  // Time conflicts are reported while the buckets are made, so these modes end before rounding can
  // move any time.
  if (run.mode == ExportModeEventTimeConflicts || run.mode == ExportModeEffectTimeConflicts) return true;
  addDmxBuckets(run, v);
  roundTimes(run, v);
  // roundTimes has already selected and reported the unaligned rows, which is all this mode asks
  // for.
  if (run.mode == ExportModeUnalignedTimes) return true;
  consolidate(run);
  U_val groups = tracks(run);
  lines(run, groups.isArray() ? groups.getArrayZ() : nullptr);
  return false;
}

int Vey_stagedExporter::exportUniverse(Vey_exportRun& run) {
  // The stages filter and sort the rows they keep: a copy, never the
  // caller's array. A run starts with nothing of an earlier one.
  run.rows = U_val::newArray();
  // A null groupRows gives an empty run, which still yields a result with its status and summary.
  for (uint32_t i = 0; run.groupRows && i < run.groupRows->length(); ++i) run.rows.push(run.groupRows->valAtIndex(i));
  run.chainFollowers = U_val();
  run.problems = U_val::newArray();
  run.buckets = U_val::newArray();
  run.acceptedModuleTypes = U_val();
  run.unreadableAddressRows = U_val();
  run.rowsLeftOut = 0;
  run.timeUnit = 0;
  run.bucketCount = run.moduleCount = run.pinCount = 0;
  run.lines.clear();
  run.refused = false;

  U_val summaryLines = U_val::newArray();
  // Reads the run when it is called, not when it is defined, so the sorted problems set further
  // down are the ones that reach the result. The file text is set only when it was asked for.
  auto finish = [&](int32_t finalStatus, const std::u16string& text) {
    run.result.problems = run.problems;
    run.result.summary = summaryLines;
    if (run.textWanted) run.result.fileText = U_val::newText(text.c_str(), int(text.size()));
    run.result.status = finalStatus;
    run.result.endMarker = kExportEndMarker;
    run.result.rowsLeftOut = run.rowsLeftOut > 0;
    return Ok;
  };
  // A check mode returns its problems in the order the stages found them, with an empty summary.
  if (runStages(run)) return finish(ExportStatusDone, u"");

  const Vey_exportStageValues& v = values();
  // A refused script already says why it has no events.
  if (run.bucketCount == 0 && !run.refused) run.problems.push(U_val::newText(u"||No addressed events"));
  if (!run.path.empty()) {
    char16_t* name = K_file::newFilenameFromPathname(run.path.c_str());
    // The universe index counts from 0 and is shown from 1. The name is a new array owned here, so
    // it is freed only after the summary has been formatted.
    summaryLines.push(U_val::newFormatted(v.summaryWithFile, {U_val(run.universeIndex + 1), U_val(name ? name : u""),
                                                              U_val(run.moduleCount), U_val(run.pinCount)}));
    delete[] name;
  } else {
    summaryLines.push(U_val::newFormatted(v.summaryWithoutFile,
                                          {U_val(run.universeIndex + 1), U_val(run.moduleCount), U_val(run.pinCount)}));
  }
  std::vector<std::u16string> messages;
  for (uint32_t i = 0; i < run.problems.length(); ++i) messages.push_back(textOf(run.problems[U_val(int(i))]));
  // Plain order by character code, not by time value: a message starting with "10" comes before
  // one starting with "2".
  std::sort(messages.begin(), messages.end());
  run.problems = U_val::newArray();
  for (const std::u16string& m : messages) run.problems.push(U_val::newText(m.c_str(), int(m.size())));

  // The problems still go out with the failed status, but the text stays empty even if some lines
  // were already made. A run that wants no text goes on and ends like any other.
  if (run.refused && run.textWanted) return finish(ExportStatusFailed, u"");
  std::u16string text;
  for (size_t i = 0; i < run.lines.size(); ++i) {
    if (i) text.push_back(u'\n');
    text += run.lines[i];
  }
  // Line feeds stand between lines, so "a" and "b" give "a\nb", and "a\nb\n" with finalLineFeed;
  // an export without lines stays empty either way.
  if (v.finalLineFeed && !run.lines.empty()) text.push_back(u'\n');
  return finish(messages.empty() ? ExportStatusDone : ExportStatusDoneWithMessages, text);
}
