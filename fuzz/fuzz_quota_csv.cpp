// libFuzzer target for quota files and usage tables: the input is a CSV
// file (the first byte picks the ways of counting chains), read into
// quotas and, as a usage table, recombined into assortments of the parts
// it names. Quotas are never negative, and a recombination that fails
// leaves the table as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/show/parts/vey_show_quotas.h"
#include "k/files/k_file.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool csvCountsChains = data[0] & 1, userCountsDevices = data[0] & 2;
  char16_t* text = U_string::newInternalWcsFromEncodedText(data + 1, size - 1, 0, nullptr, nullptr, nullptr);
  U_val csv(false, K_file::newCsvFromText(text ? text : u"", K_file::CsvDetect, true));
  delete[] text;
  U_array* rows = csv.getArrayZ();
  static U_val numDevices = [] {
    U_val devices = U_val::newMap();
    devices.getMapZ()->setAtKey(U::internSymbol(u"A"), U_val(3));
    devices.getMapZ()->setAtKey(U::internSymbol(u"A-1"), U_val(0));
    devices.getMapZ()->setAtKey(U::internSymbol(u"B"), U_val(-2.5));
    devices.getMapZ()->setAtKey(U::internSymbol(u"C"), U_val(1e300));
    return devices;
  }();
  std::vector<Vey_quotas::QuotaEntry> quotas;
  if (Vey_quotas::readQuotaCsv(&quotas, rows, numDevices.getMapZ(), csvCountsChains, userCountsDevices) == Ok)
    for (const Vey_quotas::QuotaEntry& q : quotas)
      if (!q.partNumber || q.quota < 0) std::abort();

  // The parts the usage table names, as part rows: assortments among them.
  U_val parts = U_val::newArray();
  for (uint32_t r = 1; r < rows->length(); ++r) {
    U_array* row = rows->arrayAtIndexZ(r);
    for (uint32_t f = 0; row && f < row->length() && f < 2; ++f) {
      const char16_t* cell = K_file::fieldText(row->valAtIndex(f));
      if (!cell) continue;
      U_val part = U_val::newMap();
      part.getMapZ()->setAtKey(S::partNumber.get(), U_val::newText(cell));
      parts.getArrayZ()->push(part);
    }
  }
  U_val assortments = Vey_quotas::newAssortments(parts.getArrayZ());
  U_val before(false, U::newStringifiedText(csv));
  if (Vey_quotas::recombineAssortmentQuantities(rows, assortments.isArray() ? assortments.getArrayZ() : nullptr) !=
      Ok) {
    U_val after(false, U::newStringifiedText(csv));
    if (std::u16string(after.getArrayZ()->stringBuffer()) != before.getArrayZ()->stringBuffer()) std::abort();
  }
  return 0;
}
