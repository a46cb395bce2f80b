// The show the export benches hand to the exporters: rows, parts and placed
// positions, nothing else.
#pragma once

#include <vector>

#include "app/export/vey_export_sources.h"
#include "u/value/u_val.h"

class BenchShow : public Vey_exportShowApi {
 public:
  const Vey_perShowSettingsRecord& perShowSettings() override { return settings_; }
  U_map* partNumbersMap() override { return parts.getMapZ(); }
  U_map* positionsMap() override { return nullptr; }
  std::vector<Position> representedPositions() override { return positions; }
  U_array* scriptRows() override { return rows.getArrayZ(); }
  void setRowSelected(U_map*, bool) override {}
  void setRowsSelected(U_array*, bool) override {}
  U_val actionTimeText(int) override { return U_val(); }
  U_val timeText(int32_t) override { return U_val(); }

  U_val rows = U_val::newArray();
  U_val parts = U_val::newMap();
  std::vector<Position> positions;

 private:
  Vey_perShowSettingsRecord settings_;
};
