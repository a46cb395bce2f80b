// Vey_pyromacExporter: the firing script of the Pyromac controller, a
// semicolon-separated text of cues: cue number, time, delay, address
// (module and pin, or for DMX devices 900 + channel and the value), the
// effect's note and, for DMX devices, the pulse duration; two header lines
// before and "end" after. Times count hundredths of a second.
//
// The controller's modules are numbered 1 to 99: a bucket whose module
// number lies above that is not written; it is reported as an invalid
// address and the script is refused rather than firing another module.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_pyromacExporter : public Vey_stagedExporter {
 public:
  Vey_pyromacExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
