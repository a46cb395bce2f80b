// Completing a rebuilt import row from its effect text: the row's vdl or
// description (with its size, 3 inches when it has none) is parsed into a
// part template, whose values fill the empty cells the analysis allows
// (ImportCsvInfo's fill flags). In chain mode (show imports) a row of a
// chain takes its part of a "+" list as its device's effect.
#pragma once

#include <cstdint>
#include <map>

#include "app/partsimport/vey_import_analysis.h"
#include "u/value/u_val.h"

class Vdl_builder;

namespace Vey_partsImport {

struct ImportCompletionArgs {
  // key symbol -> column of the rebuilt table (ImportAnalysis::keyColumns).
  U_val keyColumns;
  const ImportCsvInfo* info = nullptr;
  bool chainMode = false;
  // Chain number -> the rows of that chain seen so far (chain mode).
  std::map<int32_t, int32_t>* chainDevices = nullptr;
  int32_t prefireUnits = 0;
  bool fromHbs = false;
};

// Fills the row in place; always Ok.
int completeRowFromDescription(U_array* row, Vdl_builder& builder, const ImportCompletionArgs& args);

}  // namespace Vey_partsImport
