// libFuzzer target for Galaxis show files: the first byte picks the
// reader. Either the whole file (the rest of the input, UTF-8) turned into
// a table text in either mode, which then splits into rows and goes
// through the Galaxis column map (with the third bit, the text is the
// start of a file of all its cue records, and what follows a NUL byte its
// position blocks); or the block reader alone, with its
// delimiter, field counts and trimming from the next bytes. A block read
// that fails leaves its output and count as they were.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/addressing/vey_galaxis_import.h"
#include "app/addressing/vey_import_columns.h"
#include "k/files/k_file.h"
#include "u/text/u_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const uint8_t choice = data[0];
  if (choice & 1) {
    const char16_t delimiter = data[1] % 4 == 0 ? u'\n' : char16_t(data[1]);
    const int32_t outFields = int8_t(data[2]);
    const int32_t inFields = int8_t(data[3]);
    const int32_t groups = int8_t(data[4]);
    const bool trim = data[5] & 1;
    char16_t* text = U_string::newInternalWcsFromUtf8EncodedText(data + 6, size - 6);
    std::u16string input(text ? text : u"");
    delete[] text;
    std::u16string output = u"kept";
    int32_t count = -7;
    int status = Vey_functions::readFieldsAndExtend(&output, &count, delimiter, outFields, input, inFields, groups,
                                                    trim, (data[5] & 2) ? u"0" : nullptr);
    if (status != Ok && (output != u"kept" || count != -7)) std::abort();
    if (status == Ok && count < 0) std::abort();
    return 0;
  }
  char16_t* text = U_string::newInternalWcsFromUtf8EncodedText(data + 1, size - 1);
  std::u16string file(text ? text : u"");
  delete[] text;
  if (choice & 4) {
    // A whole file: the text before a NUL holds the version line, the two
    // header lines and the first cue lines, padded with empty lines to all
    // the cue records; the text after it follows as the position blocks.
    // Without blocks the padding is left out: the reader stops at the first
    // empty record either way, and a million empty lines per input would
    // take most of the run.
    size_t nul = file.find(u'\0');
    std::u16string blocks = nul == std::u16string::npos ? std::u16string() : file.substr(nul + 1);
    file.resize(std::min(file.size(), nul));
    size_t lines = 0;
    for (char16_t c : file) lines += c == u'\n';
    const size_t all = 3 + size_t(Vey_functions::kGalaxisRecords) * Vey_functions::kGalaxisFieldsPerRecord;
    if (!blocks.empty() && lines < all) file.append(all - lines, u'\n');
    file += blocks;
  }
  std::u16string table = Vey_functions::importGalaxisPositions(file, choice & 2);
  U_array* rows = K_file::newCsvFromText(table.c_str(), K_file::CsvDetect, false);
  if (rows) {
    Vey_functions::galaxisImportColumns(rows);
    U_array::release(rows);
  }
  return 0;
}
