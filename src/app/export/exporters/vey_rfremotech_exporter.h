// Vey_rfremotechExporter: the firing script of the RFRemotech controller, a
// comma-separated file with a header and one line per firing point: the
// point's cue (A1 to D8 for the pins 1 to 32), its module logic id (master
// M01 to M99 and slat S001 to S999), the sequence (the track, or the running
// number of firing times) and the time in milliseconds.
//
// An address the script cannot carry (a module outside 1-99, a slat outside
// 1-999, a pin outside 1-32, or one that is not a number) is never written
// as another: the script is refused and the rows are reported, as are events
// whose track names no sequence. Free texts lose their commas, tabs and line
// ends, so that no column shifts.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_rfremotechExporter : public Vey_stagedExporter {
 public:
  Vey_rfremotechExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
  bool withTracks_ = false;  // of the run under way
};
