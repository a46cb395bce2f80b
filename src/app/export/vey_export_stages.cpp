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
#include "app/export/vey_exporter.h"
#include "app/export/vey_pin_buckets.h"
#include "app/show/vey_show_functions.h"
#include "k/files/k_file.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

const char16_t* textAt(U_map* map, U_symbol* key) { return map ? map->wcsAtKey(key) : nullptr; }

// Sorts an array of maps in place by the int at the key (stable).
void sortByIntKey(U_array* array, U_symbol* key) {
  std::vector<U_val> items;
  for (uint32_t i = 0; array && i < array->length(); ++i) items.push_back(array->valAtIndex(i));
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

U_symbol* eventRowKey(U_symbol* timeKey) {
  return timeKey == S::bucketEventTime.get() ? S::bucketEventForBucketEventTime.get()
                                             : S::bucketEventForBucketActionTime.get();
}

}  // namespace

int Vey_exporter::validateEvents(Vey_exportShowApi* show, const char16_t* customModuleRailAddressTemplate,
                                 U_symbol* customModuleControllerType, U_symbol* defaultModuleType, U_array* rows,
                                 U_array* acceptedModuleTypes, U_symbol* exporterController, U_array* messages,
                                 int32_t mode, U_array* incompatibleClasses, U_val* outChainFollowers) {
  if (!rows) return Ok;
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
    if (row->intAtKeyPermissive(S::sid.get(), &sid) == Ok &&
        leaders.getMapZ()->intAtKeyPermissive(sid, &leader) == Ok && leader != sid) {
      int32_t chainRef = intAt(row, S::chainRef.get());
      U_val list = followers.getOrSetAtKey(U_val(chainRef), U_val::newArray());
      list.push(U_val(true, row));
      continue;
    }
    U_symbol* type = Vey_exportRows::moduleTypeOfRow(row, defaultModuleType);
    bool typeInvalid = !type;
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
    if (catalogue_->pinKeyOfAddress(&pinKey, customModuleRailAddressTemplate, defaultModuleType, type,
                                    textAt(row, S::railAddress.get()), textAt(row, S::pinAddress.get())) != Ok ||
        !pinKey) {
      invalidAddress.add(row);
      continue;
    }
    kept.push_back(U_val(true, row));
  }
  for (uint32_t i = 0; i < kept.size(); ++i) rows->setAtIndex(i, kept[i]);
  rows->setLength(uint32_t(kept.size()));

  if (show) {
    const Rejected* selected = mode == ExportModeInvalidModuleTypes   ? &invalidModuleType
                               : mode == ExportModeInvalidAddresses   ? &invalidAddress
                               : mode == ExportModeMissingPartNumbers ? &emptyEvent
                                                                      : nullptr;
    for (U_map* row : selected ? selected->rows : std::vector<U_map*>()) show->setRowSelected(row, true);
  }
  const bool silent =
      mode == ExportModeEventTimeConflicts || mode == ExportModeEffectTimeConflicts || mode == ExportModeUnalignedTimes;
  if (messages && !silent) {
    auto report = [&](const Rejected& r, const char16_t* message) {
      if (r.count > 0) messages->push(eventMessage(show, message, r.count, r.first));
    };
    if (mode != ExportModeInvalidModuleTypes && mode != ExportModeMissingPartNumbers)
      report(invalidAddress, u"||Invalid address");
    if (mode != ExportModeInvalidAddresses && mode != ExportModeMissingPartNumbers)
      report(invalidModuleType, u"||Invalid module type");
    if (incompatibleClasses) {
      int32_t count = 0;
      U_val first;
      Vey_exportRows::countIncompatibleModuleTypes(&count, &first, rows, incompatibleClasses, defaultModuleType);
      if (count > 0)
        messages->push(eventMessage(show, u"||Module or slat type incompatible with others", count,
                                    first.isMap() ? first.getMapZ() : nullptr));
    }
    if (mode != ExportModeInvalidModuleTypes && mode != ExportModeInvalidAddresses)
      report(emptyEvent, u"||Empty event");
  }
  if (outChainFollowers) *outChainFollowers = followers;
  return Ok;
}

int Vey_exporter::roundBucketTimes(Vey_exportShowApi* show, U_array* buckets, U_symbol* timeKey, U_symbol* secondKey,
                                   int timeUnit, int32_t offsetMs, U_array* messages, int collisionMode, int32_t mode) {
  if (!buckets) return Ok;
  sortByIntKey(buckets, timeKey);
  int32_t roundedRows = 0;
  U_map* roundedRow = nullptr;
  U_map* previous = nullptr;
  int64_t previousShifted = 0, previousCount = 0;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    const int32_t t = intAt(bucket, timeKey);
    int64_t shifted = int64_t(offsetMs) + t;
    if (shifted < 0) shifted = 0;
    if (shifted > INT32_MAX) shifted = INT32_MAX;
    const int64_t d = unitCount(int32_t(shifted), timeUnit);
    U_array* rails = bucket->arrayAtKey(S::bucketRailAddresses.get());
    const char16_t* rail = rails && rails->length() ? rails->wcsAtIndexZ(0) : nullptr;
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
    int64_t a = d;
    if (previous && sameGroup)
      a = shifted == previousShifted ? previousCount : d > previousCount ? d : previousCount + 1;
    int64_t back = 0;
    Vey_showFunctions::timeUnitCountToMs(&back, int32_t(a), timeUnit);
    if (back != int64_t(offsetMs) + t) {
      U_array* events = bucket->arrayAtKey(S::bucketEvents.get());
      roundedRows += events ? int32_t(events->length()) : 0;
      if (!roundedRow) roundedRow = bucket->mapAtKey(eventRowKey(timeKey));
      if (mode == ExportModeUnalignedTimes && show && events) show->setRowsSelected(events, true);
    }
    bucket->setAtKey(timeKey, U_val(int32_t(a)));
    if (secondKey) {
      const int32_t o = intAt(bucket, secondKey);
      int64_t second = o < t ? a - unitCount(t - o, timeUnit) : a + unitCount(o - t, timeUnit);
      if (second < 0) second = 0;
      bucket->setAtKey(secondKey, U_val(int32_t(second)));
    }
    previous = bucket;
    previousShifted = shifted;
    previousCount = a;
  }
  if (roundedRows > 0 && messages)
    messages->push(eventMessage(show,
                                timeKey == S::bucketActionTime.get() ? u"||Effect time rounded to resolution"
                                                                     : u"||Event time rounded to resolution",
                                roundedRows, roundedRow));
  return Ok;
}

int Vey_exporter::separateBucketTimes(Vey_exportShowApi* show, U_array* buckets, U_symbol* timeKey, U_symbol* secondKey,
                                      int groupingMode, U_array* moduleTypes, int32_t minimumGap,
                                      int32_t shotsPerTimeLimit, bool* outChanged, U_array* messages) {
  bool changed = false;
  if (minimumGap == 0 || !buckets) {
    if (outChanged) *outChanged = false;
    return Ok;
  }
  std::vector<std::pair<U_val, std::vector<U_map*>>> groups;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    if (moduleTypes && !holdsSymbol(moduleTypes, bucket->symbolAtKey(S::consolidatedModuleType.get()))) continue;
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
    int32_t p = 0, q = 0, k = 0;
    for (size_t i = 0; i < members.size(); ++i) {
      U_map* bucket = members[i];
      const int32_t t = intAt(bucket, timeKey);
      if (i == 0) {
        q = t;
        k = 0;
      } else if (t == p && k + 1 < shotsPerTimeLimit) {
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
        if (!movedRow || q < movedRowTime) {
          movedRow = bucket->mapAtKey(eventRowKey(timeKey));
          movedRowTime = q;
        }
      }
      bucket->setAtKey(timeKey, U_val(q));
      if (secondKey && q != t) bucket->setAtKey(secondKey, U_val(intAt(bucket, secondKey) + (q - t)));
      p = t;
    }
  }
  if (moved > 0 && messages)
    messages->push(eventMessage(show,
                                groupingMode == 2 ? u"||Times slightly separated because too close together"
                                                  : u"||Times slightly separated because shots-on-module limitation",
                                moved, movedRow));
  if (outChanged) *outChanged = changed;
  if (changed) sortByIntKey(buckets, timeKey);
  return Ok;
}

// ---- The common stages ---------------------------------------------------------------------

Vey_exportStageValues::Vey_exportStageValues() {
  bucketing[ExportModeEventTimeConflicts] = {Vey_pinBuckets::ByPin, true, false};
  bucketing[ExportModeEffectTimeConflicts] = {Vey_pinBuckets::ByPinAndTime, false, true};
}

void Vey_exportStageValues::bucketByPinAlone() {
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

bool isRowCheckMode(int32_t mode) {
  return mode == ExportModeInvalidModuleTypes || mode == ExportModeInvalidAddresses ||
         mode == ExportModeMissingPartNumbers;
}

std::u16string textOf(const U_val& v) {
  const char16_t* text = v.stringOrArrayStringBuffer();
  return text ? text : u"";
}

}  // namespace

bool Vey_stagedExporter::controllerFiresSemiAuto(Vey_exportRun& run, U_symbol* moduleType) {
  Vey_exportCatalogueApi* catalogue = run.manager.catalogue();
  U_symbol* controller =
      moduleType ? catalogue->controllerTypeOfModuleType(moduleType, run.customModuleControllerType) : nullptr;
  U_map* info = controller ? catalogue->controllerInfo(controller) : nullptr;
  return !info || info->boolAtKey(S::supportsSemiAuto.get());
}

U_val Vey_stagedExporter::sequencedGroups(Vey_exportRun& run, U_symbol* moduleType, int32_t lastTrack,
                                          bool* outWithTracks) {
  int32_t fallbacks = 0;
  U_val groups = Vey_bucketConsolidation::groupBucketsByTracks(
      run.show, run.buckets.getArrayZ(), controllerFiresSemiAuto(run, moduleType), 1, lastTrack,
      run.problems.getArrayZ(), run.mode, outWithTracks, &fallbacks);
  if (fallbacks > 0) run.refused = true;
  return groups;
}

void Vey_stagedExporter::acceptModuleTypes(Vey_exportRun& run) {
  run.acceptedModuleTypes = newSymbolArray(values().acceptedModuleTypes);
  if (run.customModuleRailAddressTemplate) run.acceptedModuleTypes.push(U_val(S::custom_module.get()));
}

void Vey_stagedExporter::validate(Vey_exportRun& run) {
  const Vey_exportStageValues& v = values();
  U_val classes;
  if (!v.incompatibleModuleTypes.empty()) {
    classes = U_val::newArray();
    for (const auto& group : v.incompatibleModuleTypes) classes.push(newSymbolArray(group));
  }
  run.manager.validateEvents(run.show, run.customModuleRailAddressTemplate, run.customModuleControllerType,
                             run.defaultModuleType, run.rows.getArrayZ(), run.acceptedModuleTypes.getArrayZ(),
                             v.controller, run.problems.getArrayZ(), run.mode,
                             classes.isArray() ? classes.getArrayZ() : nullptr, &run.chainFollowers);
}

void Vey_stagedExporter::chooseTimeUnit(Vey_exportRun& run) {
  run.timeUnit = 0;
  U_array* rows = run.rows.getArrayZ();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_symbol* type = Vey_exportRows::moduleTypeOfRow(mapAt(rows, i), run.defaultModuleType);
    if (!type || type == S::custom_module.get()) continue;
    bool semiAuto = false;
    run.manager.timeUnitOfModuleType(&run.timeUnit, &semiAuto, type, run.customModuleTimeUnit, false);
    break;
  }
  if (run.timeUnit == 0) run.timeUnit = values().defaultTimeUnit;
}

void Vey_stagedExporter::makeBuckets(Vey_exportRun& run) {
  const Vey_bucketingRule& rule = values().bucketing[run.mode >= 1 && run.mode <= 7 ? run.mode : ExportModeExport];
  run.buckets = Vey_pinBuckets::bucketEventsByPin(
      run.manager, run.show, run.customModuleRailAddressTemplate, run.defaultModuleType, run.partNumbers,
      run.rows.getArrayZ(), run.problems.getArrayZ(), rule.reportEventTimes, rule.reportEffectTimes, run.mode,
      run.customModuleControllerType, rule.kind, run.chainFollowers.isMap() ? run.chainFollowers.getMapZ() : nullptr);
  run.bucketCount = int32_t(run.buckets.length());
  run.pinCount = run.bucketCount;
}

void Vey_stagedExporter::addDmxBuckets(Vey_exportRun& run) {
  const Vey_exportStageValues& v = values();
  if (v.dmxModuleTypes.empty() && !v.customModulesAreDmx) return;
  U_val dmxTypes = newSymbolArray(v.dmxModuleTypes);
  run.manager.addDmxBuckets(run.customModuleRailAddressTemplate, run.defaultModuleType, run.customModuleControllerType,
                            v.customModulesAreDmx, run.partNumbers, run.buckets.getArrayZ(), dmxTypes.getArrayZ(),
                            run.show ? run.show->positionsMap() : nullptr, v.minimumDmxDurationMs);
}

void Vey_stagedExporter::roundTimes(Vey_exportRun& run) {
  const Vey_exportStageValues& v = values();
  run.manager.roundBucketTimes(run.show, run.buckets.getArrayZ(), v.roundingTimeKey, v.roundingSecondKey, run.timeUnit,
                               run.offsetMs, run.problems.getArrayZ(), v.roundingCollisionMode, run.mode);
}

U_val Vey_stagedExporter::tracks(Vey_exportRun& run) {
  U_val groups = U_val::newArray();
  groups.push(run.buckets);
  return groups;
}

bool Vey_stagedExporter::runStages(Vey_exportRun& run) {
  acceptModuleTypes(run);
  validate(run);
  chooseTimeUnit(run);
  if (isRowCheckMode(run.mode)) return true;
  makeBuckets(run);
  if (run.mode == ExportModeEventTimeConflicts || run.mode == ExportModeEffectTimeConflicts) return true;
  addDmxBuckets(run);
  roundTimes(run);
  if (run.mode == ExportModeUnalignedTimes) return true;
  consolidate(run);
  U_val groups = tracks(run);
  lines(run, groups.isArray() ? groups.getArrayZ() : nullptr);
  return false;
}

int Vey_stagedExporter::exportUniverse(Vey_exporter& exporter, Vey_exportShowApi* show, U_array* rows,
                                       const char16_t* customModuleRailAddressTemplate,
                                       U_symbol* customModuleControllerType, U_symbol* defaultModuleType,
                                       U_symbol* customModuleTimeUnit, U_map* partNumbers, int32_t offsetMs,
                                       const char16_t* path, U_val* problems, U_val* summary, U_val* fileText,
                                       int32_t* status, int32_t* endMarker, int32_t mode, int32_t,
                                       int32_t universeIndex) {
  Vey_exportRun run(exporter);
  run.show = show;
  run.customModuleRailAddressTemplate = customModuleRailAddressTemplate;
  run.customModuleControllerType = customModuleControllerType;
  run.defaultModuleType = defaultModuleType;
  run.customModuleTimeUnit = customModuleTimeUnit;
  run.partNumbers = partNumbers;
  run.offsetMs = offsetMs;
  run.path = path ? path : u"";
  run.mode = mode;
  run.universeIndex = universeIndex;
  run.textWanted = fileText != nullptr;
  // The stages filter and sort the rows they keep: a copy, never the
  // caller's array.
  run.rows = U_val::newArray();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) run.rows.push(rows->valAtIndex(i));
  run.problems = U_val::newArray();
  run.buckets = U_val::newArray();

  U_val summaryLines = U_val::newArray();
  auto finish = [&](int32_t finalStatus, const std::u16string& text) {
    if (problems) *problems = run.problems;
    if (summary) *summary = summaryLines;
    if (fileText) *fileText = U_val::newText(text.c_str(), int(text.size()));
    if (status) *status = finalStatus;
    if (endMarker) *endMarker = kExportEndMarker;
    return Ok;
  };
  if (runStages(run)) return finish(ExportStatusDone, u"");

  const Vey_exportStageValues& v = values();
  if (run.bucketCount == 0) run.problems.push(U_val::newText(u"||No addressed events"));
  if (*run.path) {
    char16_t* name = K_file::newFilenameFromPathname(run.path);
    summaryLines.push(U_val::newFormatted(v.summaryWithFile, {U_val(universeIndex + 1), U_val(name ? name : u""),
                                                              U_val(run.moduleCount), U_val(run.pinCount)}));
    delete[] name;
  } else {
    summaryLines.push(U_val::newFormatted(v.summaryWithoutFile,
                                          {U_val(universeIndex + 1), U_val(run.moduleCount), U_val(run.pinCount)}));
  }
  std::vector<std::u16string> messages;
  for (uint32_t i = 0; i < run.problems.length(); ++i) messages.push_back(textOf(run.problems[U_val(int(i))]));
  std::sort(messages.begin(), messages.end());
  run.problems = U_val::newArray();
  for (const std::u16string& m : messages) run.problems.push(U_val::newText(m.c_str(), int(m.size())));

  if (run.refused && run.textWanted) return finish(ExportStatusFailed, u"");
  std::u16string text;
  for (size_t i = 0; i < run.lines.size(); ++i) {
    if (i) text.push_back(u'\n');
    text += run.lines[i];
  }
  if (v.finalLineFeed && !run.lines.empty()) text.push_back(u'\n');
  return finish(messages.empty() ? ExportStatusDone : ExportStatusDoneWithMessages, text);
}
