// Vey_piroshowExporter: the firing script of the Piroshow controller, a
// comma-separated text whose first line names the soundtrack (the script's
// pathname with the extension "wav") and whose other lines each fire one
// output (time, module, pin, effect) or set one DMX channel (time, channel,
// value, "@DMX512 " and the effect). Times count milliseconds, written as
// minutes within the hour, seconds and milliseconds; with tracks the lines
// come track by track, each timed from its track's first firing.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_piroshowExporter : public Vey_stagedExporter {
 public:
  Vey_piroshowExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
  bool withTracks_ = false;  // of the run under way
};
