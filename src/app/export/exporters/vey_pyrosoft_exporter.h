// Vey_pyroSoftExporter: the project file of the PyroSoftware controller, one
// line of JSON: the file's name, the format version and the firing plan,
// one record per firing output with French field names ("Temps de tir",
// "N° Boitier", "N° Ligne" ...). Times count milliseconds. Every output has
// one record, at the earliest firing time of its rows; chain followers count
// among its effects.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_pyroSoftExporter : public Vey_stagedExporter {
 public:
  Vey_pyroSoftExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
