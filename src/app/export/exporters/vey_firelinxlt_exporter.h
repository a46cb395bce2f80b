// Vey_firelinxLtExporter: the firing script of the FirelinxLT controller:
// "#" lines naming every hazard word of the show with its bit value, then a
// tab-separated table of one line per fired pin and firing time, grouped by
// cue (the track), with its times, delay, duration, devices, description,
// size, position, address, angle marks, the bits of its hazard words, notes
// and part number.
//
// A script holds at most 31 hazard words (the bits of a 32-bit number): one
// with more is refused rather than written with words that no bit stands for.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_firelinxLtExporter : public Vey_stagedExporter {
 public:
  Vey_firelinxLtExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
  // Of the run under way: hazard word -> bit value, and whether tracks are used.
  U_val hazardBits_;
  bool withTracks_ = false;
};
