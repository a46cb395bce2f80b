// The face of a firing system's exporter, as the export manager calls it:
// the run modes, an exporter's statuses and the interface every exporter
// implements. An exporter gets one run (vey_export_stages.h) that carries
// all it needs, and never calls back into the manager.
#pragma once

#include <cstdint>

struct Vey_exportRun;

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
  // Exports the rows of one group (run.groupRows) by the run's settings and
  // mode; run.path is the output pathname with the group's extension, or an
  // empty text; run.textWanted is false in a run that only collects
  // messages. The result goes into run.result: status 1 done, 2 done with
  // messages, 3 failed; endMarker 12345 when the run reached its end. 0 when
  // the exporter ran, non-zero when it cannot run at all. This base does
  // nothing and answers 1 (not supported).
  virtual int exportUniverse(Vey_exportRun&) { return 1; }
  virtual ~Vey_simpleExporterApi() = default;
  // True for an exporter whose text may hold several files, each led by a
  // "#{name}#" marker at the start of a line; the text of any other
  // exporter is always one file.
  virtual bool writesSeveralFiles() const { return false; }
};
