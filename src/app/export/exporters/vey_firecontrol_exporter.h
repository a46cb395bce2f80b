// Vey_fireControlExporter: the firing script of the FireControl controller,
// an XML cue list: one CUE element per fired pin and firing time, in firing
// order, with its time in milliseconds, the effect's note, the module and
// the output (pins counted from 0, a letter by its place in the alphabet).
// Lines end in CR LF, the last one too.
//
// A note is cut to 999 UTF-8 bytes before it is escaped, so a cut never
// splits an entity and the list always reads as XML.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_fireControlExporter : public Vey_stagedExporter {
 public:
  Vey_fireControlExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
