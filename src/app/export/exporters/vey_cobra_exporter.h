// Vey_cobraExporter: the firing script of Cobra controllers, a
// comma-separated text with CR LF line ends: with a show, a block of its
// launch positions and the modules at each; then one section per track (a
// header and one cue line per pin and firing time: time, module channel,
// cue, description, and with hundredths the lockout and the pulse
// duration); and "end".
//
// The first row's module type decides the time unit (tenths or hundredths)
// and whether the script runs semi-automatically: then every track's times
// count from its first cue; a fully automatic script puts every cue on
// track 1 with absolute times.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_cobraExporter : public Vey_stagedExporter {
 public:
  Vey_cobraExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
