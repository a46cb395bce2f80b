// Vey_csvExporter: the firing script of the generic controller csv, a
// tab-separated table: a heading line, one line per pin and firing time
// (cue, firing time, lift delay, effect time, duration, devices,
// description, size, position, rail and pin address, angle, hazard, notes,
// part number), and an empty line. Times are milliseconds.
//
// When rows carry tracks the cue is the track and each track's times count
// from its first cue; otherwise cues number the distinct firing times and
// the times are absolute. No text field holds a tab or a line break, so no
// field can break the table.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_csvExporter : public Vey_stagedExporter {
 public:
  Vey_csvExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
