// Vey_exporter: the export manager. It turns the script of an addressed show
// into firing-script files, one file (or one set of files) per universe and
// controller: it forms the export units, picks each unit's exporter from the
// controller of its module type, calls the exporter, encodes the text by the
// controller's encoding and writes the files so that a failure never costs
// the user the previous ones. Check runs (modes 2 to 7, or messages only)
// take the same road and write nothing.
//
// Vey_simpleExporterApi is the interface every firing system's exporter
// implements. The manager keeps one exporter per controller index (1 to 23),
// starting with the exporters built so far; an index without an exporter
// answers "not supported" (result 1).
//
// Messages are texts beginning with "||" (the translation prefix). Out
// values are new values the caller owns. Everything runs on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/export/vey_export_sources.h"
#include "u/value/u_val.h"

class K_platformApi;
class Vey_exporter;
class Vey_apexAtfExporter;
class Vey_cobraExporter;
class Vey_csvExporter;
class Vey_exploExporter;
class Vey_pyromacExporter;
class Vey_fireControlExporter;
class Vey_firePioneerExporter;
class Vey_firelinxLtExporter;
class Vey_fireTekExporter;
class Vey_fireOneExporter;
class Vey_pyrotronixExporter;
class Vey_rfremotechExporter;
class Vey_rjequipamentosExporter;
class Vey_starfireExporter;
class Vey_pyrodigitalExporter;
class Vey_pyroledaExporter;
class Vey_pyroseekingExporter;
class Vey_pyroneoExporter;
class Vey_galaxisExporter;
class Vey_parenteExporter;
class Vey_piroshowExporter;
class Vey_pirotexExporter;
class Vey_pyroSoftExporter;

// Run modes: 1 export; the check modes 2 event-time conflicts, 3 effect-time
// conflicts, 4 invalid module types, 5 invalid addresses, 6 missing part
// numbers, 7 unaligned times.
enum Vey_exportMode : int32_t {
  ExportModeExport = 1,
  ExportModeEventTimeConflicts = 2,
  ExportModeEffectTimeConflicts = 3,
  ExportModeInvalidModuleTypes = 4,
  ExportModeInvalidAddresses = 5,
  ExportModeMissingPartNumbers = 6,
  ExportModeUnalignedTimes = 7,
};

// An exporter's statuses and the marker of a run that reached its end.
enum Vey_exportStatus : int32_t { ExportStatusDone = 1, ExportStatusDoneWithMessages = 2, ExportStatusFailed = 3 };
constexpr int32_t kExportEndMarker = 12345;

class Vey_simpleExporterApi {
 public:
  // Exports the rows of one group. path is the output pathname with the
  // group's extension, or an empty text. Out pointers may be null; fileText
  // is null in a run that only collects messages. status: 1 done, 2 done
  // with messages, 3 failed; endMarker 12345 when the run reached its end.
  // 0 when the exporter ran, non-zero when it cannot run at all. This base
  // does nothing and answers 1 (not supported).
  virtual int exportUniverse(Vey_exporter& exporter, Vey_exportShowApi* show, U_array* rows,
                             const char16_t* customModuleRailAddressTemplate, U_symbol* customModuleControllerType,
                             U_symbol* defaultModuleType, U_symbol* customModuleTimeUnit, U_map* partNumbers,
                             int32_t offsetMs, const char16_t* path, U_val* problems, U_val* summary, U_val* fileText,
                             int32_t* status, int32_t* endMarker, int32_t mode, int32_t groupCount,
                             int32_t universeIndex);
  virtual ~Vey_simpleExporterApi() = default;
  // True for an exporter whose text may hold several files, each led by a
  // "#{name}#" marker at the start of a line; the text of any other
  // exporter is always one file.
  virtual bool writesSeveralFiles() const { return false; }
};

class Vey_exporter {
 public:
  static constexpr int kNumExporters = 23;

  // The manager owns the catalogue; the platform is borrowed.
  Vey_exporter(K_platformApi* platform, std::unique_ptr<Vey_exportCatalogueApi> catalogue);
  ~Vey_exporter();
  Vey_exporter(const Vey_exporter&) = delete;
  Vey_exporter& operator=(const Vey_exporter&) = delete;

  Vey_exportCatalogueApi* catalogue() const { return catalogue_.get(); }
  K_platformApi* platform() const { return platform_; }
  // The exporter of a controller index (borrowed; null gives the index back
  // to "not supported"). Indexes outside 1 to 23 are ignored.
  void setExporter(int index, Vey_simpleExporterApi* exporter);
  Vey_simpleExporterApi* exporter(int index) const;

  // ---- The exporter table ------------------------------------------------
  // The controller of an index 1 to 23 (null otherwise), the index of a
  // controller (0 for none), and the encoding kind of an index: 1 ASCII, 2
  // code page 1252, 3 code page 1252 with line feeds kept, 4 UTF-8, 5 the
  // Access route (0 for no index).
  static U_symbol* controllerOfIndex(int index);
  static int indexOfController(U_symbol* controller);
  static int encodingKindOfIndex(int index);

  // ---- The export ---------------------------------------------------------
  // The whole export (checkOnly false, mode 1, a path) or check. status: 1
  // done (or every unit's files written), 2 a check run that found problems,
  // 3 failed (nothing to export, or a unit that could not be written). 1
  // (outs unset) when an exporter could not run.
  int exportScript(Vey_exportShowApi* show, const char16_t* path, U_val* problems, U_val* summary, int32_t* status,
                   bool checkOnly, int32_t mode);
  // The controller index (1 to 23) of a unit's rows, or 0 with the row whose
  // module type has no exporter (undefined when none is known).
  // (Also known as the index of a unit's events.)
  int exporterIndexForEvents(U_array* rows, U_symbol* defaultModuleType, U_symbol* customModuleControllerType,
                             U_symbol* customModuleTimeUnit, U_symbol** outControllerType, bool* outSemiAuto,
                             U_val* outOffendingRow, U_symbol** outModuleType);
  // The module type's script extension (its own, else its controller's
  // semi-automatic or fully automatic one); 1, *out untouched, when it has
  // no controller. (fileExtensionForEvents elsewhere.)
  int exportFileExtension(U_symbol** outExtension, U_symbol* moduleType, U_symbol* customModuleControllerType,
                          U_symbol* customModuleTimeUnit, bool customModuleIsSemiAuto);
  // The time-unit code and semi-automatic flag of a module type (custom_module
  // takes the given unit and flag); 1, outs untouched, for a null module type.
  int timeUnitOfModuleType(int* outCode, bool* outSemiAuto, U_symbol* moduleType, U_symbol* customModuleTimeUnit,
                           bool customModuleIsSemiAuto);

  // Runs one group: calls the exporter, encodes its text and writes the
  // file(s). 0 when the exporter ran (the outs hold its result or the write
  // failure); 1 when it could not (outs untouched).
  int writeExport(Vey_simpleExporterApi* exporter, Vey_exportShowApi* show,
                  const char16_t* customModuleRailAddressTemplate, U_symbol* customModuleControllerType,
                  U_symbol* defaultModuleType, U_symbol* customModuleTimeUnit, U_map* partNumbers, int encodingKind,
                  U_array* rows, int32_t offsetMs, const char16_t* basePath, U_val* problems, U_val* summary,
                  int32_t* status, bool messagesOnly, int32_t mode, int32_t groupCount, const char16_t* extension,
                  int32_t groupIndex);

  // The bytes of a script text in an encoding kind (1 to 4 above; line
  // feeds become CR LF but in kind 3; characters the encoding cannot hold
  // become "?"), as the write step writes them. 1 with *outMessage the
  // problem's text when the text cannot be encoded.
  static int encodeScriptText(std::vector<uint8_t>* out, const char16_t** outMessage, const char16_t* text,
                              size_t length, int encodingKind);

  // The save dialog's filter ("Galaxis\*.gs2\\": backslashes separate the
  // entries) and the default extension of the show's export. Always 0.
  int exportFileFilter(Vey_exportShowApi* show, U_val* outFilter, U_val* outDefaultExtension);
  // A group's pathname: the base itself for fewer than two groups, else the
  // base without its known extension, "_", index + 1 and the extension.
  // (universeExportPath elsewhere.)
  U_val universePathname(const char16_t* basePath, int32_t groupIndex, int32_t groupCount);
  // The universes (arrays of rows), each split by the controller of its
  // rows' module types in order of first appearance; rows without a
  // controller form a group of their own. (universeControllerGroups.)
  U_val splitGroupsByController(U_symbol* customModuleControllerType, U_array* universes, U_symbol* defaultModuleType);

  // ---- Stages every exporter runs --------------------------------------------
  // Keeps in rows (in place, sorted by actionTime) the rows that are no chain
  // follower, have a part number, an accepted module type and an address that
  // reads; reports the others by mode. Chain followers go into
  // *outChainFollowers (int chainRef -> array of rows). (checkExportRows.)
  int validateEvents(Vey_exportShowApi* show, const char16_t* customModuleRailAddressTemplate,
                     U_symbol* customModuleControllerType, U_symbol* defaultModuleType, U_array* rows,
                     U_array* acceptedModuleTypes, U_symbol* exporterController, U_array* messages, int32_t mode,
                     U_array* incompatibleClasses, U_val* outChainFollowers);
  // Rounds each bucket's time (ms + offset) to the time unit, keeping
  // buckets of one collision group apart (mode 1 all, 2 same module, 3 same
  // rail), and stores the count of units at the time key.
  int roundBucketTimes(Vey_exportShowApi* show, U_array* buckets, U_symbol* timeKey, U_symbol* secondKey, int timeUnit,
                       int32_t offsetMs, U_array* messages, int collisionMode, int32_t mode);
  // Moves times (counts of units) that lie closer than the minimum gap apart,
  // allowing shotsPerTimeLimit buckets on one time.
  static int separateBucketTimes(Vey_exportShowApi* show, U_array* buckets, U_symbol* timeKey, U_symbol* secondKey,
                                 int groupingMode, U_array* moduleTypes, int32_t minimumGap, int32_t shotsPerTimeLimit,
                                 bool* outChanged, U_array* messages);

  // ---- Pin buckets (vey_pin_buckets.h) ------------------------------------------
  // The pin of a slatted module counted through the whole module (pins per
  // rail x slat + pin, in the template's pin form), for controllers none of
  // whose module types address slats. Ok when *out was replaced; 1 (the
  // caller's value kept) when the row's addresses, template or controller
  // do not allow it.
  int adjustedPinAddress(U_val* out, U_map* row, const char16_t* customModuleRailAddressTemplate,
                         U_symbol* defaultModuleType, U_symbol* customModuleControllerType);
  // Appends, for every bucket present at the start, the DMX buckets of its
  // rows (addDmxBucketsOfBucket). customCountsAsDmx takes custom_module rows
  // as DMX devices too. Always 0. (expandDmxPatchBuckets elsewhere.)
  int addDmxBuckets(const char16_t* customModuleRailAddressTemplate, U_symbol* defaultModuleType,
                    U_symbol* customModuleControllerType, bool customCountsAsDmx, U_map* partNumbers, U_array* buckets,
                    U_array* dmxModuleTypes, U_map* positions, int32_t minimumDurationMs);
  // The DMX buckets of one bucket's DMX device rows whose part has a
  // dmxPatch: simpleBeginPatch (channel value ...) and simpleEndPatch pairs
  // give one start or end bucket each, simpleBeginEndPatch triples (channel
  // start end ...) both; channels count from the position's dmxChannelBase.
  // An end lies the row's duration (at least the minimum) after the
  // bucket's action time. Incomplete or non-integer groups add nothing.
  int addDmxBucketsOfBucket(U_array* outBuckets, U_map* bucket, const char16_t* customModuleRailAddressTemplate,
                            U_symbol* defaultModuleType, U_symbol* customModuleControllerType, bool customCountsAsDmx,
                            U_map* partNumbers, U_array* dmxModuleTypes, U_map* positions, int32_t minimumDurationMs);

  // ---- Rows, texts and files --------------------------------------------------
  // A new message about a row: "<time text> (<count>) <message>", the "||"
  // prefix kept in front; count -1 leaves out the count. Without a show:
  // "Show=NULL (test case) <message>". (newRowMessage elsewhere.)
  static U_val eventMessage(Vey_exportShowApi* show, const char16_t* message, int32_t count, U_map* row);
  // The rows of the show's script that have a module type, sorted by
  // actionTime, position and sid; the rows left out are counted and the
  // first of them given. (exportableEvents elsewhere.)
  static U_val scriptRowsForExport(Vey_exportShowApi* show, int32_t* outMissingCount, U_val* outFirstMissingRow,
                                   U_symbol* defaultModuleType);
  // Splits encoded bytes at "#{name}#" markers: appends each part's bytes to
  // *texts and its pathname "<basePath><name>.<extension>" to *names. 0 when
  // at least one marker was found; 1 otherwise and for kinds other than 1 to
  // 3 or the extensions sem, fir and mdb.
  static int extractMultiPartFiles(U_array* texts, U_array* names, const uint8_t* bytes, uint32_t byteCount,
                                   const char16_t* basePath, const char16_t* extension, int encodingKind);

 private:
  // The Access route of one group (extensions fir, sem and mdb).
  int writeAccessDatabase(const char16_t* pathname, const char16_t* extension, const char16_t* rowsText);

  K_platformApi* platform_;
  std::unique_ptr<Vey_exportCatalogueApi> catalogue_;
  Vey_simpleExporterApi notSupported_;
  std::unique_ptr<Vey_apexAtfExporter> apexAtf_;
  std::unique_ptr<Vey_cobraExporter> cobra_;
  std::unique_ptr<Vey_csvExporter> csv_;
  std::unique_ptr<Vey_exploExporter> explo_;
  std::unique_ptr<Vey_pyromacExporter> pyromac_;
  std::unique_ptr<Vey_fireControlExporter> fireControl_;
  std::unique_ptr<Vey_firePioneerExporter> firePioneer_;
  std::unique_ptr<Vey_firelinxLtExporter> firelinxLt_;
  std::unique_ptr<Vey_fireTekExporter> fireTek_;
  std::unique_ptr<Vey_fireOneExporter> fireOne_;
  std::unique_ptr<Vey_pyrotronixExporter> pyrotronix_;
  std::unique_ptr<Vey_rfremotechExporter> rfremotech_;
  std::unique_ptr<Vey_rjequipamentosExporter> rjequipamentos_;
  std::unique_ptr<Vey_starfireExporter> starfire_;
  std::unique_ptr<Vey_pyrodigitalExporter> pyrodigital_;
  std::unique_ptr<Vey_pyroledaExporter> pyroleda_;
  std::unique_ptr<Vey_pyroseekingExporter> pyroseeking_;
  std::unique_ptr<Vey_pyroneoExporter> pyroneo_;
  std::unique_ptr<Vey_galaxisExporter> galaxis_;
  std::unique_ptr<Vey_parenteExporter> parente_;
  std::unique_ptr<Vey_piroshowExporter> piroshow_;
  std::unique_ptr<Vey_pirotexExporter> pirotex_;
  std::unique_ptr<Vey_pyroSoftExporter> pyroSoft_;
  std::array<Vey_simpleExporterApi*, kNumExporters + 1> exporters_{};
};

// The module-type functions of rows, shared by the manager and the exporters.
namespace Vey_exportRows {
// The row's moduleType; else the default when its pinAddress is present and
// not blank; else null.
U_symbol* moduleTypeOfRow(U_map* row, U_symbol* defaultModuleType);
// The first module type among the rows that is not custom_module, or null.
U_symbol* firstModuleTypeOfRows(U_array* rows, U_symbol* defaultModuleType);
// Counts the (row, group) pairs whose group (an array of module types)
// holds the row's module type but is not the first such group met; the first
// row of such a pair (undefined for none). Always 0.
int moduleTypeGroupConflicts(int32_t* outCount, U_val* outFirstRow, U_array* rows, U_array* groups,
                             U_symbol* defaultModuleType);
// Counts the rows whose module type lies in another class than that of the
// first classified row; the first such row (undefined for none).
int countIncompatibleModuleTypes(int32_t* outCount, U_val* outFirstRow, U_array* rows, U_array* classes,
                                 U_symbol* defaultModuleType);
// True for a missing value, or a text of blanks only.
bool isBlankText(const U_val& value);
}  // namespace Vey_exportRows
