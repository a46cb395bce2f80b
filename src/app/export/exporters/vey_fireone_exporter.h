// Vey_fireOneExporter: the rows of a FireOne script database, one SQL value
// tuple of 17 fields a line (position, quantity, priority, launch time,
// slat, cue, description, comment, product number, size, script time,
// delay within the event, event, effects), which the manager's write step
// inserts into the template database's FireData table. Times count
// hundredths of a second, written as milliseconds. A semi-automatic
// universe numbers its events by the tracks; a fully automatic one has
// event 0.
//
// Slats are written modulo 100 (section numbering): two pins whose written
// slat and cue would be alike are refused with the script rather than
// merged. A priority outside 1 to 16 is written 16 and reported.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_fireOneExporter : public Vey_stagedExporter {
 public:
  Vey_fireOneExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
