// Vey_starfireExporter: the firing script of the Starfire controller, a
// tab-separated file with a header and one line per pin (a pin fired at
// several times keeps its earliest): module, cue, fire and display times in
// seconds and hundredths, quantity, part number, description, type, size
// and disable type. When the show uses tracks each track is a semi-automatic
// sequence, and three more columns name its event, page and number.
//
// A sequence is addressed by its page (1 to 9) and its number (1 to 32),
// from the track's hundreds and the rest (track 201: page 2, number 1). A
// track that names no such sequence is never folded onto another: the
// events are reported and the script is refused.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_starfireExporter : public Vey_stagedExporter {
 public:
  Vey_starfireExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
  bool withTracks_ = false;  // of the run under way
};
