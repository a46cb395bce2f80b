// Vey_showExportSource: the show document as an export reads it. The
// settings come from the show's per-show settings record, the parts and
// positions from the key-index maps of those tables, the rows and the
// selection from the script table's row store, and a row's time text is its
// actionTime in the show's time format.
#pragma once

#include "app/export/vey_export_sources.h"

class Vey_show;

class Vey_showExportSource : public Vey_exportShowApi {
 public:
  explicit Vey_showExportSource(Vey_show* show);
  const Vey_perShowSettingsRecord& perShowSettings() override;
  int perShowSettingValue(U_symbol* name, U_val* out) override;
  U_map* partNumbersMap() override;
  U_map* positionsMap() override;
  std::vector<Position> representedPositions() override;
  U_array* scriptRows() override;
  void setRowSelected(U_map* row, bool selected) override;
  void setRowsSelected(U_array* rows, bool selected) override;
  U_val actionTimeText(int sid) override;
  U_val timeText(int32_t ms) override;

 private:
  Vey_show* show_;
  U_val noRows_;
  U_val noParts_;
};
