// Completing a rebuilt import row from its effect text: the row's vdl or
// description (with its size, 3 inches when it has none) is parsed into a
// part template, whose values fill the empty cells the analysis allows
// (ImportCsvInfo's fill flags). In chain mode (show imports) a row of a
// chain takes its part of a "+" list as its device's effect.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "app/partsimport/vey_import_analysis.h"
#include "u/value/u_val.h"

class Vdl_builder;

namespace Vey_partsImport {

// The part templates of one import by parse text: rows that read the same
// text share one read of it (the template is only read from, never
// changed). At most kMaxTexts are held; past that they are read again.
class ImportTemplates {
 public:
  static constexpr size_t kMaxTexts = 20000;
  // The template of the text, read with the builder the first time.
  U_val templateOf(Vdl_builder& builder, const std::u16string& parseText);
  // How many texts were read (not found held).
  int32_t reads() const { return reads_; }

 private:
  std::unordered_map<std::u16string, U_val> byText_;
  int32_t reads_ = 0;
};

struct ImportCompletionArgs {
  // key symbol -> column of the rebuilt table (ImportAnalysis::keyColumns).
  U_val keyColumns;
  const ImportCsvInfo* info = nullptr;
  bool chainMode = false;
  // Chain number -> the rows of that chain seen so far (chain mode).
  std::map<int32_t, int32_t>* chainDevices = nullptr;
  int32_t prefireUnits = 0;
  bool fromHbs = false;
  // The import's templates read so far; null reads every row's text afresh.
  ImportTemplates* templates = nullptr;
};

// Fills the row in place; always Ok.
int completeRowFromDescription(U_array* row, Vdl_builder& builder, const ImportCompletionArgs& args);

}  // namespace Vey_partsImport
