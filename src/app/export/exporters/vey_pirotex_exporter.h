// Vey_pirotexExporter: the firing script of the Pirotex controller, one
// tab-separated line per firing output: the time, the module, the output
// (the pin, or the slat of an AKM-10 sequencer, or the position's
// customPositionField when that is a number above 0) and the effect. Fields
// holding a double quote are quoted the spreadsheet way. Times count
// milliseconds, or hundredths for the 10 ms module types.
//
// An AKM-10 slat fires its ten pins one after the other: a slat whose pins
// are fired out of ascending order over time is reported.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_pirotexExporter : public Vey_stagedExporter {
 public:
  Vey_pirotexExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
