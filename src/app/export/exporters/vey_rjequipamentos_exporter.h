// Vey_rjequipamentosExporter: the firing script of the RJ Equipamentos
// controllers, a comma-separated file with a header and one line per firing
// output: a running cue number, the shot and burst times as millisecond
// counts of at least seven digits, the module, the channel and a comment.
// The file is written in code page 1252 (a character outside it becomes
// "?", as the write step does for every script in that code page).
//
// The controller does not fire semi-automatically; where the catalogue says
// a module type's controller does, tracks become sequences, and an event
// whose track names none is refused with the script rather than moved.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_rjequipamentosExporter : public Vey_stagedExporter {
 public:
  Vey_rjequipamentosExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
  bool withTracks_ = false;  // of the run under way
};
