// Vey_galaxisExporter: the firing script of the Galaxis controller, a text
// with every value on a line of its own. After three header lines (the
// format version, a fixed date and the record count plus 10000) each cue
// takes a record of 70 lines: its cue number, the time to the next cue, the
// event and effect times, the delay and duration, the step of a stepper
// group, the effect's texts, the devices, the position, the angle, the
// module, the pin, the record's id and the part number. A show that does
// not start at 0 opens with a "Start Show" record.
//
// The module type of the first row chooses the format: version 2.4, or
// version 2.6 (module types ending in "_v2p6"), whose file has a fixed size:
// 15000 records, then tables of the positions, their modules, device kinds,
// each module's lockout letter, the positions' headings and coordinates.
// Module types with steppers join firings less than 0.3 s after a cue's
// first into that cue as its steps. Flame units fire at most every 0.3 s.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_galaxisExporter : public Vey_stagedExporter {
 public:
  Vey_galaxisExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
  std::vector<U_symbol*> flameTypes_;
  // Of the run under way: the format chosen by the first row.
  bool steppers_ = false;
  bool version26_ = false;
};
