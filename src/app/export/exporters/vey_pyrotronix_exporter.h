// Vey_pyrotronixExporter: the firing script of the Pyrotronix controller in
// one of two formats, chosen by the group's deciding module type (the one
// that decides the time unit): the PTX format, eighteen semicolon-separated
// fields a cue without a header, for the first-generation modules; and the
// PTX2 format, an INI-like file with a project section, the DMX devices and
// the ignition data, for the second-generation modules, which also drive DMX
// devices and fire in sequences ("1.1" to "4.32", from the tracks). A group
// may not mix the two generations. Times count hundredths of a second;
// shots closer than the modules' frame (30 or 60 ms) are moved apart.
//
// A sequence is a firing address of its own: when the group fires in
// sequences, an event whose track names no valid sequence is refused with
// the script rather than fired in another one.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_pyrotronixExporter : public Vey_stagedExporter {
 public:
  Vey_pyrotronixExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
  // Of the run under way: the PTX2 format, and sequences.
  bool ptx2_ = false;
  bool withSequences_ = false;
};
