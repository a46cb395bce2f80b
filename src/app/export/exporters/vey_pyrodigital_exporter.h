// Vey_pyrodigitalExporter: the firing script of the Pyrodigital field
// modules (FC-A and FC-3 controllers), a text of fixed-width hexadecimal
// records: one "N3" record per firing output with its time code at the
// modules' frame rate, the effect's internal delay, module, pin, cue and
// lockout, each closed by a checksum byte, and a closing "N9" record.
// Times count frames (24, 25, 30 or 29.97 drop frame).
//
// A record holds a module of two hexadecimal digits and a pin of one. An
// address it cannot carry (a pin of 16 or more, a module or pin that is no
// hexadecimal number) is never replaced by another: the script is refused.
// Modules are written by their lowest 8 bits (section numbering); two
// modules of one script that would be written alike are refused too. A
// lockout outside 0 to 16 is written 16 and reported.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_pyrodigitalExporter : public Vey_stagedExporter {
 public:
  Vey_pyrodigitalExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
