// Text and CSV files: the platform's readers that decode a whole file (or a
// gzip-compressed one) to text and split it into a CSV value, and the two
// script functions that read CSV values from a file or a text.
#include "k/files/k_file_text.h"

#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/files/k_gzip.h"
#include "k/platform/k_platform_api.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// Takes over bytes and frees them whether or not decoding gave a text, so both readers below can
// return its result directly. The text returned is the caller's to delete[]. An encodingKind
// outside 1 to 4 is passed on as 0: 3 stays 3, but 7 becomes 0.
char16_t* newDecoded(uint8_t* bytes, uint32_t length, int encodingKind) {
  char16_t* text = U_string::newInternalWcsFromEncodedText(bytes, length, K_file::isValidEncodingKind(encodingKind),
                                                           nullptr, nullptr, nullptr);
  delete[] bytes;
  return text;
}

// True for a known extension of csv in any letter case.
bool isCsvExtension(const char16_t* ext) {
  const char16_t* csv = u"csv";
  // Setting bit 0x20 folds an ASCII capital to its small letter, 'C' (0x43) to 'c' (0x63). The
  // first mismatch returns, so a short extension is not read past its ending 0: for "cs" the third
  // unit gives 0x20, which is not 'v'.
  for (size_t i = 0; i < 3; ++i)
    if (!ext || (ext[i] | 0x20) != csv[i]) return false;
  return ext[3] == 0;
}

// Starts at 1 because argument 0 is the text itself. Symbols are compared by pointer.
bool hasKeyword(const U_array* arguments, const U_symbol* keyword) {
  for (uint32_t i = 1; i < arguments->length(); ++i)
    if (arguments->symbolAtIndexZ(i) == keyword) return true;
  return false;
}

}  // namespace

char16_t* K_fileText::newTextFromFile(K_platformApi& platform, const char16_t* pathname, int encodingKind) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!pathname || platform.newReadBinaryFile(&bytes, &length, pathname) != Ok) return nullptr;
  return newDecoded(bytes, length, encodingKind);
}

char16_t* K_fileText::newDecodedFileText(K_platformApi& platform, const char16_t* pathname, int encodingKind) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!pathname || K_gzip::readFileGunzipping(platform, &bytes, &length, pathname) != Ok) return nullptr;
  return newDecoded(bytes, length, encodingKind);
}

U_array* K_fileText::newCsvFromFile(K_platformApi& platform, const char16_t* pathname, int encodingKind,
                                    bool stripQuotes, bool dropEmptyRows) {
  char16_t* text = newTextFromFile(platform, pathname, encodingKind);
  if (!text) return nullptr;
  // The name alone decides: without a csv extension, commas stay inside their fields.
  int kind = isCsvExtension(K_fileNames::knownExtension(pathname)) ? K_file::CsvDetect : K_file::CsvTab;
  U_array* csv = K_file::newCsvFromText(text, kind, stripQuotes);
  // The cells hold texts of their own by now, so the CSV outlives this buffer.
  delete[] text;
  // This can remove a blank first row too, and the next row then becomes the header.
  if (csv && dropEmptyRows) K_file::removeEmptyCsvRows(csv);
  return csv;
}

U_val K_file::csvFromFile(K_platformApi* platform, const U_array* arguments) {
  const char16_t* path = arguments && arguments->length() > 0 ? fieldText(arguments->elementAsValue(0)) : nullptr;
  if (!platform || !path) return U_val(S::error.get());
  int encoding = arguments->length() > 1 ? readEncodingKind(arguments->symbolAtIndexZ(1)) : 0;
  U_array* csv = K_fileText::newCsvFromFile(*platform, path, encoding, true, false);
  return csv ? U_val(false, csv) : U_val(S::error.get());
}

U_val K_file::csvFromText(const U_array* arguments) {
  const char16_t* text = arguments && arguments->length() > 0 ? fieldText(arguments->elementAsValue(0)) : nullptr;
  // No text gives a default value, while a text that exceeds the read budget gives the error
  // symbol below.
  if (!text) return U_val();
  int kind = hasKeyword(arguments, S::kw_allowCommaSeparation.get()) ? CsvDetect : CsvTab;
  // This matters for tab-separated lines only; comma and semicolon lines have their quotes
  // resolved either way.
  bool stripQuotes = !hasKeyword(arguments, S::kw_preserveQuotes.get());
  U_array* csv = newCsvFromText(text, kind, stripQuotes);
  return csv ? U_val(false, csv) : U_val(S::error.get());
}
