// Vey_pyroneoExporter: the firing script of the Pyroneo controller, a text
// of comment lines (";", and "#m" with the script's pathname) and data
// lines of ten fields separated by "|": show number, sequence (the track),
// flags, time in milliseconds (from its track's start when tracks are
// used), module, on-duration, channel, group (the lockout), position and
// name, each quoted the spreadsheet way when it holds a quote or a "|".
// A lockout outside 0 to 9 is written as group 9 and reported.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_pyroneoExporter : public Vey_stagedExporter {
 public:
  Vey_pyroneoExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
  bool withTracks_ = false;
};
