// libFuzzer target for the firing-system table imports: the first byte
// picks PyroTronix (the header line put before the text, semicolons made
// tabs), Explo (the text after its second line) or a plain table, whose
// rows then go through that system's column map (Galaxis for the plain
// table) and the multi-table header test. A map that succeeds leaves a
// header of exactly its columns.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/addressing/vey_import_columns.h"
#include "app/addressing/vey_import_readers.h"
#include "k/files/k_file.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"

namespace {

uint32_t mapLength(const char16_t* map) {
  U_val pairs = U::read(map);
  return pairs.isArray() ? pairs.getArrayZ()->length() : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int system = data[0] % 3;
  char16_t* decoded = U_string::newInternalWcsFromEncodedText(data + 1, size - 1, 0, nullptr, nullptr, nullptr);
  U_val text = U_val::newText(decoded ? decoded : u"");
  delete[] decoded;
  const char16_t* units = text.stringOrArrayStringBuffer();
  if (system == 0) text = Vey_functions::newTabTableFromPtxText(units);
  if (system == 1) text = Vey_functions::textAfterSecondLine(units);
  if (!text.isDefined()) std::abort();
  U_array* rows = K_file::newCsvFromText(text.stringOrArrayStringBuffer(), K_file::CsvDetect, system == 2);
  if (!rows) return 0;
  Vey_functions::hasHashHeaderRow(rows);
  static U_val parts = U::read(
      u"{[\"E-40\" {[partNumber \"E-40\"] [category \"Explo flame\"] [customPartField \"40\"] [duration 1500] "
      u"[height 12]}] [\"E-7\" {[partNumber \"E-7\"] [category \"Explo\"] [customPartField 7.4]}]}");
  int status = system == 0   ? Vey_functions::pyrotronixImportColumns(rows)
               : system == 1 ? Vey_functions::exploImportColumns(rows, parts.getMapZ())
                             : Vey_functions::galaxisImportColumns(rows);
  const char16_t* map = system == 0   ? Vey_functions::kPyrotronixImportColumns
                        : system == 1 ? Vey_functions::kExploImportColumns
                                      : Vey_functions::kGalaxisImportColumns;
  if (status == Ok && rows->length() && (!rows->arrayAtIndexZ(0) || rows->arrayAtIndexZ(0)->length() != mapLength(map)))
    std::abort();
  U_array::release(rows);
  return 0;
}
