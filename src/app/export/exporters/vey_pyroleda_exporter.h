// Vey_pyroledaExporter: the firing script of the Pyroleda controllers in
// one of two formats, chosen by the module type that decides the group's
// time unit: the F3 script (one "@" line per firing output with its cue,
// time, firing mode, track, module, pin, position and description, and
// "@END"), or the SQ3 tables, one file per module (each line a pin and
// its firing time split into hours, minutes, seconds and milliseconds),
// returned as one text of "#{-<module>}#" parts that the write step puts
// into files of their own. Times are whole milliseconds.
//
// An SQ3 file names its module by its number: a module that is no whole
// number would land in the file of module 0, so such a script is refused.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_pyroledaExporter : public Vey_stagedExporter {
 public:
  Vey_pyroledaExporter();

  // The SQ3 text of the last run is several files.
  bool writesSeveralFiles() const override { return sq3_; }

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  bool runStages(Vey_exportRun& run) override;
  void consolidate(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  void f3Lines(Vey_exportRun& run, U_array* buckets);
  void sq3Lines(Vey_exportRun& run, U_array* buckets);

  Vey_exportStageValues values_;
  // The format of the run under way (or the last one).
  bool sq3_ = false;
};
