// Vey_apexAtfExporter: the firing script of ATF and Apex controllers, a
// comma-separated text: a head of the music file, the areas (positions),
// calibers and modules the script uses, then one line per pin (area,
// caliber, module, slat, pin, time HH:MM:SS:FF at 30 frames per second,
// description).
//
// The controller fires each pin once: rows are bucketed by pin alone, at the
// earliest firing time of the pin. Two pins of one module never fire in the
// same frame and at most 20 pins fire in one frame, so times are moved apart
// by whole frames where needed (and reported).
#pragma once

#include "app/export/vey_export_stages.h"

class Vey_apexAtfExporter : public Vey_stagedExporter {
 public:
  Vey_apexAtfExporter();

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override;
  void lines(Vey_exportRun& run, U_array* groups) override;

 private:
  Vey_exportStageValues values_;
};
