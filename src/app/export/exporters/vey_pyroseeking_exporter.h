// Vey_pyroseekingExporter: the rows of a Pyroseeking script database, one
// SQL value tuple a firing output (flow index, host, blast time in
// milliseconds, module and output as two-digit texts), which the manager's
// write step inserts into the template database's tb_Layout table.
//
// Modules and outputs are numbered 0 to 99: an address outside that range,
// or one that is no whole number, is never written as another ('00'): the
// script is refused.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_pyroseekingExporter : public Vey_stagedExporter {
 public:
  Vey_pyroseekingExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
