// The common stages of an exporter, written once. Every exporter runs the
// same road: the accepted module types, validation of (a copy of) the rows,
// in an export the firing checks (vey_firing_checks.h), the choice of the
// time unit, an early finish in the modes that check only
// rows (4 to 6), pin buckets, an early finish in the conflict modes (2, 3),
// DMX buckets, rounding of times to the unit, an early finish in mode 7,
// then the exporter's own consolidation, tracks and lines, and the finish
// with its summary line and sorted messages.
//
// An exporter derives from Vey_stagedExporter, fills a Vey_exportStageValues
// record with its values and supplies the three hooks. One whose stages
// come in another order overrides runStages and calls the same stage
// functions (Vey_exportStages) in its own order. Everything a stage needs
// comes in the run: no stage calls back into the export manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/export/vey_export_sources.h"
#include "app/export/vey_simple_exporter_api.h"
#include "u/value/u_val.h"

class K_platformApi;

// How the rows become buckets in one run mode.
struct Vey_bucketingRule {
  int kind = 2;  // Vey_pinBuckets::Kind
  bool reportEventTimes = false;
  bool reportEffectTimes = false;
};

// What an exporter gives the common stages.
struct Vey_exportStageValues {
  // Accepted module types, in order; custom_module joins them when the show
  // has a custom module template.
  std::vector<U_symbol*> acceptedModuleTypes;
  U_symbol* controller = nullptr;
  // Groups of mutually incompatible module types (none: empty).
  std::vector<std::vector<U_symbol*>> incompatibleModuleTypes;
  // The time-unit code when no row's module type names one.
  int defaultTimeUnit = 0;
  // Index: the run mode (1 to 7). The standard rule keys by pin alone in
  // mode 2 (reporting multiple event times), by pin and firing time
  // otherwise (reporting multiple effect times in mode 3).
  Vey_bucketingRule bucketing[8];
  // DMX device module types (none: no DMX buckets), custom modules counted
  // as DMX devices, and the shortest DMX pulse.
  std::vector<U_symbol*> dmxModuleTypes;
  bool customModulesAreDmx = false;
  int32_t minimumDmxDurationMs = 0;
  // Rounding: the time key, the second key (may be null) and the collision
  // mode of Vey_exportStages::roundBucketTimes.
  U_symbol* roundingTimeKey = nullptr;
  U_symbol* roundingSecondKey = nullptr;
  int roundingCollisionMode = 0;
  // The summary line with the file name (group, file, modules, pins) and
  // without it (group, modules, pins).
  const char16_t* summaryWithFile = u"";
  const char16_t* summaryWithoutFile = u"";
  // A line feed after the last line of the file text.
  bool finalLineFeed = false;
  // The firing checks: no effect at or past the controller's longest show
  // (ms, the offset added); pins numbered from 1 whatever the template
  // reads; module numbers the script takes past the template's module
  // field; module types whose outputs may fire at several times (DMX
  // devices are such without being named here).
  int64_t longestShowMs = kLongestShowMs;
  bool pinsCountFromOne = false;
  bool anyModuleNumber = false;
  std::vector<U_symbol*> repeatableModuleTypes;

  // A day: no controller runs a show that long, and every script's time
  // field holds it. Formats that drop the hours hold one hour only.
  static constexpr int64_t kLongestShowMs = 24 * 3600 * 1000;
  static constexpr int64_t kOneHourMs = 3600 * 1000;

  Vey_exportStageValues();
  // One bucket per pin in every mode (a pin fires once): several event
  // times reported in every mode but 3, several effect times in mode 3.
  void bucketByPinAlone();
};

// What an exporter hands back from one run.
struct Vey_exportResult {
  U_val problems;  // the messages (an array), or undefined
  U_val summary;   // the summary lines (an array), or undefined
  U_val fileText;  // the file text; set only when the run wants a text
  int32_t status = 0;
  int32_t endMarker = 0;  // kExportEndMarker when the run reached its end
  // Rows the checks left out with a warning: the script written without
  // them is "done with warnings", never "done".
  bool rowsLeftOut = false;
};

// One run of one group: what the manager gives every exporter (the
// catalogue, the platform, the show's settings and the group), what the
// stages make of it, and what the exporter hands back. The manager fills the
// given part; nothing here points back at the manager.
struct Vey_exportRun {
  Vey_exportCatalogueApi* catalogue = nullptr;
  K_platformApi* platform = nullptr;  // may be null
  Vey_exportShowApi* show = nullptr;
  const char16_t* customModuleRailAddressTemplate = nullptr;
  U_symbol* customModuleControllerType = nullptr;
  U_symbol* defaultModuleType = nullptr;
  U_symbol* customModuleTimeUnit = nullptr;
  U_map* partNumbers = nullptr;
  U_val ownPartNumbers;  // holds partNumbers when the show has none
  int32_t offsetMs = 0;
  int32_t mode = ExportModeExport;
  // The group: its rows (the caller's; the stages never change them), its
  // output pathname with the group's extension (or an empty text), the
  // number of groups and its index among them.
  U_array* groupRows = nullptr;
  std::u16string path;
  int32_t groupCount = 1;
  int32_t universeIndex = 0;
  // False in a run that only collects messages.
  bool textWanted = true;
  // False in a run that makes the text and its verdict but writes no file
  // (the first pass over the universes of a script written whole); true
  // again with madeBefore set, the file is written from that text without
  // running the exporter a second time.
  bool writeFile = true;
  bool madeBefore = false;

  // What the stages make of the group; a staged exporter starts every run
  // with none of it.
  U_val rows;            // the validated copy of the rows
  U_val chainFollowers;  // chainRef -> the chain's other rows
  U_val problems;        // the messages found
  U_val buckets;         // the pin buckets, later the DMX buckets too
  U_val acceptedModuleTypes;
  // In an export, the rows the validation found with addresses that do not
  // read: the firing checks name each of them.
  U_val unreadableAddressRows;
  // The rows the validation left out with a warning.
  int32_t rowsLeftOut = 0;
  int timeUnit = 0;
  int32_t bucketCount = 0;  // the buckets made from the rows
  int32_t moduleCount = 0;  // for the summary; the hooks set it
  int32_t pinCount = 0;     // for the summary; bucketCount unless a hook says
  std::vector<std::u16string> lines;
  // Set by a hook when the script must not be written: a full run then
  // answers status 3 and no text.
  bool refused = false;

  Vey_exportResult result;
};

class Vey_stagedExporter : public Vey_simpleExporterApi {
 public:
  int exportUniverse(Vey_exportRun& run) final;

 protected:
  // The exporter's values; read once per run.
  virtual const Vey_exportStageValues& values() const = 0;
  // Stage 10: the consolidated... keys of the buckets (and the module count).
  virtual void consolidate(Vey_exportRun& run) = 0;
  // Stage 11: the tracks; a new array of bucket groups in line order. This
  // base gives one group: all buckets in their order.
  virtual U_val tracks(Vey_exportRun& run);
  // Stage 12: the lines of the file text into run.lines.
  virtual void lines(Vey_exportRun& run, U_array* groups) = 0;

  // The stages in order; true when the run finished early.
  virtual bool runStages(Vey_exportRun& run);
};

// A bucket's times in milliseconds, as the lines of a script give them: its
// action (effect) time, its event (firing) time, the time it is cued at,
// and the delay of the effect after the firing (0 when it comes first).
struct Vey_bucketTimesMs {
  int64_t actionMs = 0;
  int64_t eventMs = 0;
  int64_t cueMs = 0;
  int64_t delayMs() const { return actionMs > eventMs ? actionMs - eventMs : 0; }
};

// The stages, over one run. The show's settings come from the run; an
// exporter's values are passed where a stage needs them.
namespace Vey_exportStages {

// The stage functions, in the order of runStages.
void acceptModuleTypes(Vey_exportRun& run, const Vey_exportStageValues& values);
void validate(Vey_exportRun& run, const Vey_exportStageValues& values);
// In an export (mode 1) only: the firing checks of the validated rows; a row
// that breaks one is taken out, named, and refuses the script.
void checkFiring(Vey_exportRun& run, const Vey_exportStageValues& values);
void chooseTimeUnit(Vey_exportRun& run, const Vey_exportStageValues& values);
void makeBuckets(Vey_exportRun& run, const Vey_exportStageValues& values);
void addDmxBuckets(Vey_exportRun& run, const Vey_exportStageValues& values);
void roundTimes(Vey_exportRun& run, const Vey_exportStageValues& values);

// Whether the catalogue lets the controller of the module type (custom
// modules: the show's custom controller) fire semi-automatically; true
// without a module type or catalogue entry.
bool controllerFiresSemiAuto(const Vey_exportRun& run, U_symbol* moduleType);

// Stage 11 of exporters whose tracks are the whole numbers 1 to lastTrack:
// the buckets grouped by track when the module type's controller fires
// semi-automatically and a row names a track (*outWithTracks), else one
// group. A bucket whose track is not valid is reported and refuses the
// script: it is never fired in another sequence.
U_val sequencedGroups(Vey_exportRun& run, U_symbol* moduleType, int32_t lastTrack, bool* outWithTracks);

// The bucket's times (counts of the run's time unit) in milliseconds; the
// cue time is the one at cueKey (bucketEventTime, or bucketTrackDelayTime
// for a script with tracks).
Vey_bucketTimesMs bucketTimesMs(const Vey_exportRun& run, U_map* bucket, U_symbol* cueKey);

// The time-unit code and semi-automatic flag of a module type (custom_module
// takes the run's custom time unit and the given flag); 1, outs untouched,
// for a null module type.
int timeUnitOfModuleType(const Vey_exportRun& run, int* outCode, bool* outSemiAuto, U_symbol* moduleType,
                         bool customModuleIsSemiAuto);

// Keeps in rows (in place, sorted by actionTime) the rows that are no chain
// follower, have a part number, an accepted module type and an address that
// reads; reports the others by the run's mode. Chain followers go into
// *outChainFollowers (int chainRef -> array of rows). With
// outUnreadableAddresses the rows whose addresses do not read are handed
// out there (a new array) instead of being reported; *outLeftOut counts the
// rows left out with a warning.
int validateEvents(const Vey_exportRun& run, U_array* rows, U_array* acceptedModuleTypes, U_symbol* exporterController,
                   U_array* messages, U_array* incompatibleClasses, U_val* outChainFollowers,
                   U_val* outUnreadableAddresses = nullptr, int32_t* outLeftOut = nullptr);
// Rounds each bucket's time (ms + the run's offset) to the time unit,
// keeping buckets of one collision group apart (mode 1 all, 2 same module, 3
// same rail), and stores the count of units at the time key.
int roundBucketTimes(const Vey_exportRun& run, U_array* buckets, U_symbol* timeKey, U_symbol* secondKey, int timeUnit,
                     U_array* messages, int collisionMode);
// Moves times (counts of units) that lie closer than the minimum gap apart,
// allowing shotsPerTimeLimit buckets on one time.
int separateBucketTimes(Vey_exportShowApi* show, U_array* buckets, U_symbol* timeKey, U_symbol* secondKey,
                        int groupingMode, U_array* moduleTypes, int32_t minimumGap, int32_t shotsPerTimeLimit,
                        bool* outChanged, U_array* messages);

}  // namespace Vey_exportStages
