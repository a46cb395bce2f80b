// Vey_parenteExporter: the firing script of the Firemaster controller, a
// semicolon-separated text of sequences and their steps: the cue, the
// sequence number (shifted by the show's firemasterSequenceNumberOffset),
// the step's delay within its sequence, the lockout group, the channel
// address ((module - 1) x 24 + pin) and the sequence's start. Five header
// lines come first. Times count hundredths of a second; a gap of a second
// or more between two firing times opens the next sequence.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_parenteExporter : public Vey_stagedExporter {
 public:
  Vey_parenteExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
