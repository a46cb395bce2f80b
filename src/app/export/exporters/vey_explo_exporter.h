// Vey_exploExporter: the show file of Explo controllers, a tab-separated
// table with German headings: a head (the exporter's line and the mp3 file
// named after the script), one line per pin and effect time (box and pin,
// effect time, gap to the next line, description, lift and burn times with
// a decimal comma, part type, devices, angle mark, size, group, tilt,
// position, part number), and a closing "Ende" line. Times are hundredths
// of a second, ordered and written by effect time.
//
// The file holds minutes, seconds and hundredths only: a show whose effects
// reach one hour is refused rather than written with times that wrap.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_exploExporter : public Vey_stagedExporter {
 public:
  Vey_exploExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
