// Vey_firePioneerExporter: the firing script of the Fire Pioneer controller,
// a header line and one line of 28 semicolon-separated fields per fired pin
// and effect time: running number, effect, script and firing times, position,
// angle marks, quantity, the four-digit address (module x 100 + pin),
// priority, segment (the track, used only by controllers that fire semi-
// automatically), notes, part data and prices.
//
// Two different pins whose addresses would write alike (a pin above 99) are
// refused with the script rather than merged; a priority outside 0 to 8 is
// written 8 and reported.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_firePioneerExporter : public Vey_stagedExporter {
 public:
  Vey_firePioneerExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  bool runStages(Vey_exportRun& run) override;
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
  // Of the run under way: whether its controller may use tracks.
  bool semiAutoController_ = false;
  bool withTracks_ = false;
};
