// Vey_fireTekExporter: the firing script of the FireTek controller, comma-
// separated, in one of two layouts chosen by the group's first module type:
// the pin layout (module, slat, pin, ignition time) for plain modules, and
// the DMX layout, where module pins and the channels of DMX devices share
// one table with a sequence (the track) and the DMX value. A device's rows
// become start and end channel lines by its part's DMX patch.
//
// Modules are written modulo 100 (section numbering): two pins of one group
// whose addresses would write alike are refused with the script rather than
// merged. The module column of a DMX device line is no firing address and
// is written as it comes.
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_fireTekExporter : public Vey_stagedExporter {
 public:
  Vey_fireTekExporter();

 protected:
  const Vey_exportStageValues& values() const override { return *current_; }
  bool runStages(Vey_exportRun& run) override;
  void consolidate(Vey_exportRun& run) override;
  U_val tracks(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues pinValues_;
  Vey_exportStageValues dmxValues_;
  // Of the run under way: the layout's values, and whether tracks are used.
  const Vey_exportStageValues* current_ = &pinValues_;
  bool withTracks_ = false;
};
